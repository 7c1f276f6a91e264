// The data-file cipher, writing side, for the demo data set.
//
// Course and hole files, club tables, materials and the other data files the game deciphers
// are written here in the "EnCr" form: magic, seed, the plain words each XORed with the key
// stream, a check word, then the last 0 to 3 plain bytes as they are. The key stream is a
// copy of the game's 32-bit generator (x 1664525 + 1013904223), re-seeded from each cipher
// word; it is kept here, apart from the game's code, so that a test can check the two against
// each other.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The generator state the enciphering draws from and leaves behind, as the game's global
// state would be.
struct MkCipherRandom {
  uint32_t state = 0;
  uint32_t Next();
};

// The enciphered form of `plain` (12 bytes longer), drawing from `random`.
std::vector<uint8_t> MkEncipherBytes(std::span<const uint8_t> plain, MkCipherRandom& random);

// Enciphers `plain` into the file `path` (replacing it). The seed of the generator is taken
// from `state`, so that the same inputs always give the same file. False when the file cannot
// be written.
bool MkWriteEncipheredFile(const std::string& path, std::span<const uint8_t> plain,
                           uint32_t state = 0x5EED7EE5u);
