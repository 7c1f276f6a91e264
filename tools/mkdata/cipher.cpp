/*
 * Turns plain bytes into the enciphered file form and writes the result to disk. Next steps the
 * generator, MkEncipherBytes draws the seed, the keys and the check word from it in that order,
 * and MkWriteEncipheredFile starts it from the caller's state. An extra or missing draw shifts the
 * values that follow, so the order of the draws is part of the format.
 */
#include "cipher.h"

#include <fstream>

namespace {

constexpr uint8_t kMagic[4] = {'E', 'n', 'C', 'r'};

void AppendLittleEndian(std::vector<uint8_t>& out, uint32_t word) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(word >> shift));
}

uint32_t LittleEndianAt(std::span<const uint8_t> bytes, size_t offset) {
  uint32_t word = 0;
  for (int i = 3; i >= 0; --i) word = (word << 8) | bytes[offset + static_cast<size_t>(i)];
  return word;
}

}  // namespace

uint32_t MkCipherRandom::Next() {
  state = static_cast<uint32_t>(static_cast<uint64_t>(state) * 1664525u + 1013904223u);
  return state;
}

std::vector<uint8_t> MkEncipherBytes(std::span<const uint8_t> plain, MkCipherRandom& random) {
  std::vector<uint8_t> out;
  out.reserve(plain.size() + 12);
  random.Next();  // one value is drawn and thrown away before the seed
  const uint32_t seed = random.Next();
  out.insert(out.end(), std::begin(kMagic), std::end(kMagic));
  AppendLittleEndian(out, seed);

  const size_t wholeWords = plain.size() / 4;
  uint32_t previous = seed;
  for (size_t word = 0; word < wholeWords; ++word) {
    const uint32_t key = random.Next();
    previous = key ^ LittleEndianAt(plain, word * 4);
    AppendLittleEndian(out, previous);
    random.state = previous;  // the cipher text re-seeds the key stream
  }
  // The last cipher word, or the seed when `plain` has under four bytes, sets how many draws are
  // dropped: one that leaves 5 modulo 8 drops five and the sixth is written.
  for (uint32_t skip = previous % 8; skip > 0; --skip) random.Next();
  AppendLittleEndian(out, random.Next());
  out.insert(out.end(), plain.begin() + static_cast<std::ptrdiff_t>(wholeWords * 4), plain.end());
  return out;
}

bool MkWriteEncipheredFile(const std::string& path, std::span<const uint8_t> plain,
                           uint32_t state) {
  MkCipherRandom random{state};
  const std::vector<uint8_t> bytes = MkEncipherBytes(plain, random);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) return false;
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  // Flushing here brings buffered write errors into the result.
  return static_cast<bool>(file.flush());
}
