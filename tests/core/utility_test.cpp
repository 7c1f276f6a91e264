// The program's random generator, the 16.16 and byte-order helpers, and the data-file cipher,
// checked against vectors worked out from the generator's recurrence and the file layout, and
// against the demo data writer's own enciphering.
#include "core/utility.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "cipher.h"
#include "core/errors.h"
#include "core/memory.h"
#include "support/process.h"

namespace {

constexpr MemoryId kFileLoadOwner = MID_FILELOAD;  // what a whole-file load is tagged with

// A block holding `bytes`, as a whole-file load would leave it.
MemHandle BlockOf(const std::vector<u8>& bytes) {
  MemHandle handle = 0;
  void* pointer = nullptr;
  EXPECT_EQ(MemAllocateMemory(static_cast<u32>(bytes.size()), &handle, &pointer, kFileLoadOwner, 0),
            kErrNone);
  std::memcpy(pointer, bytes.data(), bytes.size());
  return handle;
}

std::vector<u8> BytesOf(MemHandle handle, u32 length) {
  void* pointer = nullptr;
  MemGetPointerFromID(handle, &pointer);
  const u8* bytes = static_cast<const u8*>(pointer);
  return std::vector<u8>(bytes, bytes + length);
}

std::vector<u8> Bytes(const std::string& text) { return std::vector<u8>(text.begin(), text.end()); }

std::vector<u8> FromHex(const char* hex) {
  std::vector<u8> bytes;
  for (size_t i = 0; hex[i] != '\0' && hex[i + 1] != '\0'; i += 2) {
    bytes.push_back(static_cast<u8>(std::stoul(std::string(hex + i, 2), nullptr, 16)));
  }
  return bytes;
}

// "ABCDEFGHIJKLM" enciphered with the generator seeded 0, worked through by hand from the
// layout (u32 words little-endian, states by the recurrence below):
//   x1 = 0x3C6EF35F is drawn and dropped; seed = x2 = 0x47502932
//   word 1: key = next(seed)   = 0xD1CCF6E9, XOR "ABCD" 0x44434241 = 0x958FB4A8
//   word 2: key = next(word 1) = 0xBB1E0FE7, XOR "EFGH" 0x48474645 = 0xF35949A2
//   word 3: key = next(word 2) = 0x5C203C99, XOR "IJKL" 0x4C4B4A49 = 0x106B76D0
//   0x106B76D0 AND 7 = 0 values skipped; check = next(word 3) = 0x7D8ADBEF; then "M".
const char* const kVectorPlain = "ABCDEFGHIJKLM";
const char* const kVectorCipher = "456e437232295047a8b48f95a24959f3d0766b10efdb8a7d4d";
constexpr u32 kVectorCheck = 0x7D8ADBEF;

u32 NextState(u32 state) { return state * 1664525u + 1013904223u; }

// ---- generator --------------------------------------------------------------------------

TEST(UtilityRandom, SequenceFromKnownSeeds) {
  // x' = x * 1664525 + 1013904223 mod 2^32, carried out in exact integer arithmetic: from 0,
  // x1 = 1013904223 (the addend alone), x2 = 1013904223 * 1664526 mod 2^32 = 1196435762, and
  // so on; from 12345, x1 = 20548561125 + 1013904223 mod 2^32 = 87628868.
  const struct {
    u32 seed;
    std::vector<u32> sequence;
  } cases[] = {
      {0, {1013904223u, 1196435762u, 3519870697u, 2868466484u, 1649599747u}},
      {12345, {87628868u, 71072467u, 2332836374u}},
  };
  for (const auto& c : cases) {
    UtlSeedRandom(c.seed);
    for (u32 expected : c.sequence) EXPECT_EQ(UtlRandom(), expected) << "seed " << c.seed;
  }
}

TEST(UtilityRandom, RangeScalesTheNewState) {
  UtlSeedRandom(0);
  EXPECT_EQ(UtlRandomRange(10), 2);     // 10 x 1013904223 / 2^32 = 2.36
  EXPECT_EQ(UtlRandomRange(10), 2);     // 10 x 1196435762 / 2^32 = 2.79
  EXPECT_EQ(UtlRandomRange(-7), -5);    // -7 x 3519870697 / 2^32 = -5.74, truncated toward 0
  EXPECT_EQ(UtlRandom(), 2868466484u);  // each call advanced the one state once

  UtlSeedRandom(1013904223u * 0xFEE058C5u * 0xFFFFFFFFu);  // the predecessor of state 0
  EXPECT_EQ(UtlRandomRange(10), 0);
  for (u32 seed = 1; seed < 2000; ++seed) {
    UtlSeedRandom(seed * 2654435761u);
    const i32 value = UtlRandomRange(10);
    ASSERT_GE(value, 0);
    ASSERT_LE(value, 9);
  }
  // The largest state, 2^32 - 1, must still give n - 1, not n. Its predecessor is
  // (2^32 - 1 - 1013904223) x 0xFEE058C5 (the multiplier's inverse mod 2^32) = 653637408.
  ASSERT_EQ(NextState(653637408u), 0xFFFFFFFFu);
  UtlSeedRandom(653637408u);
  EXPECT_EQ(UtlRandomRange(32767), 32766);
}

// ---- fixed point and byte order ---------------------------------------------------------

TEST(UtilityFixed, ArithmeticTable) {
  EXPECT_EQ(UtlFixedMul(3 * kFixedOne, kFixedOne / 2), 3 * kFixedOne / 2);
  EXPECT_EQ(UtlFixedMul(-3 * kFixedOne, kFixedOne / 2), -3 * kFixedOne / 2);
  EXPECT_EQ(UtlFixedMul(-1, 1), -1);  // an arithmetic shift rounds toward minus infinity
  EXPECT_EQ(UtlFixedMul(0x7FFF0000, 0x10000), 0x7FFF0000);  // needs the 64-bit product

  EXPECT_EQ(UtlApproxLength(3, -4), 5);  // 4 + 3 / 2 (shifted)
  EXPECT_EQ(UtlApproxLength(-10, 0), 10);
  EXPECT_EQ(UtlApproxLength(7, 7), 10);
  EXPECT_EQ(UtlApproxLength(std::numeric_limits<i32>::min(), 0), std::numeric_limits<i32>::min());

  const struct {
    f32 value;
    i32 fixed;
  } conversions[] = {
      {-1.5f, -98304},
      {0.5f, 32768},
      {0.0f, 0},
      {1.0f / 131072.0f, 1},    // half up
      {-1.0f / 131072.0f, -1},  // half away from zero
      {1.0f / 262144.0f, 0},
      {100.25f, 6569984},
      {1e12f, std::numeric_limits<i32>::max()},
      {-1e12f, std::numeric_limits<i32>::min()},
      {std::nanf(""), 0},
  };
  for (const auto& c : conversions) EXPECT_EQ(UtlFloatToFixed(&c.value), c.fixed) << c.value;
}

TEST(UtilityFixed, MatrixProductShiftsEachTerm) {
  constexpr i32 F = kFixedOne;
  // A scale-and-translate matrix times a flip-and-translate one, worked by hand.
  i32 a[4][4] = {{2 * F, 0, 0, 0}, {0, F / 2, 0, 0}, {0, 0, F, 0}, {3 * F / 2, -2 * F, 3 * F, F}};
  const i32 b[4][4] = {{F, 0, 0, 0}, {0, F, 0, 0}, {0, 0, -F, 0}, {4 * F, 5 * F, 6 * F, F}};
  const i32 expected[4][4] = {
      {2 * F, 0, 0, 0}, {0, F / 2, 0, 0}, {0, 0, -F, 0}, {11 * F / 2, 3 * F, 3 * F, F}};
  i32 result[4][4];
  UtlFixedMatrixMul(result, a, b);
  EXPECT_EQ(std::memcmp(result, expected, sizeof result), 0);
  UtlFixedMatrixMul(a, a, b);  // the result may be one of the factors
  EXPECT_EQ(std::memcmp(a, expected, sizeof a), 0);

  // Four products of half a unit each: shifted one by one they are all 0; a sum shifted once
  // would give 2.
  i32 halves[4][4] = {};
  i32 units[4][4] = {};
  for (int k = 0; k < 4; ++k) {
    halves[0][k] = 0x8000;
    units[k][0] = 1;
  }
  UtlFixedMatrixMul(result, halves, units);
  EXPECT_EQ(result[0][0], 0);
}

TEST(UtilityByteOrder, SwappedValuesTable) {
  const u32 word = 0x11223344u;
  EXPECT_EQ(UtlSwapBytes32(&word), 0x44332211u);
  const u8 onePointFive[4] = {0x3F, 0xC0, 0x00, 0x00};  // 1.5f stored big-endian
  EXPECT_EQ(UtlReadSwappedFloat(onePointFive), 1.5f);
  const u32 stored = 0x0000C03Fu;  // the same four bytes read as a little-endian word
  EXPECT_EQ(UtlSwapToFloat(&stored), 1.5f);
  const u8 minusTwo[4] = {0xC0, 0x00, 0x00, 0x00};
  EXPECT_EQ(UtlSwappedFloatToFixed(minusTwo), -2 * kFixedOne);
  const f32 half = 0.5f;
  EXPECT_EQ(UtlFloatToSwappedFixed(&half), 0x00800000u);  // 0x00008000 reversed
}

TEST(UtilityGeometry, DistanceAndUnitScale) {
  const i32 a[3] = {0, 0, 0};
  const i32 b[3] = {3 * kFixedOne, -4 * kFixedOne, 12 * kFixedOne};
  EXPECT_DOUBLE_EQ(UtlDistance3D(a, b), 13.0 * kFixedOne);
  // Differences of extreme coordinates do not overflow when squared as doubles.
  const i32 low[3] = {std::numeric_limits<i32>::min(), 0, 0};
  const i32 high[3] = {std::numeric_limits<i32>::max(), 0, 0};
  EXPECT_DOUBLE_EQ(UtlDistance3D(low, high), 4294967295.0);
  f64 scale = 7.5;
  EXPECT_EQ(UtlSetUnitScale(&scale), 1);
  EXPECT_EQ(scale, 1.0);
}

// ---- cipher -----------------------------------------------------------------------------

TEST(UtilityCipher, ThirteenBytesEncipherToTheWorkedVector) {
  // 13 bytes become 25: magic, seed, three words, check word, one plain byte.
  UtlSeedRandom(0);
  MemHandle handle = BlockOf(Bytes(kVectorPlain));
  u32 length = 13;
  UtlEncipherFile(&handle, &length);
  ASSERT_EQ(length, 25u);
  EXPECT_EQ(BytesOf(handle, length), FromHex(kVectorCipher));
  u8 owner = 0;
  MemGetMemoryID(handle, &owner);
  EXPECT_EQ(owner, kFileLoadOwner);
  // The generator is left at the check word.
  EXPECT_EQ(UtlRandom(), NextState(kVectorCheck));
  MemFreeMemory(&handle);
}

TEST(UtilityCipher, SkipsAsManyValuesAsTheLastWordSays) {
  // "WIND:" from seed 0: the one word is x3 0xD1CCF6E9 XOR "WIND" 0x444E4957 = 0x9582BFBE,
  // whose low three bits (6) skip six values after re-seeding; the seventh, 0x9886F023, is
  // the check word, and ":" follows.
  UtlSeedRandom(0);
  MemHandle handle = BlockOf(Bytes("WIND:"));
  u32 length = 5;
  UtlEncipherFile(&handle, &length);
  EXPECT_EQ(BytesOf(handle, length), FromHex("456e437232295047bebf829523f086983a"));
  EXPECT_EQ(UtlRandom(), NextState(0x9886F023u));
  ASSERT_EQ(UtlDecipherFile(&handle, &length), kErrNone);
  EXPECT_EQ(BytesOf(handle, length), Bytes("WIND:"));
  MemFreeMemory(&handle);
}

TEST(UtilityCipher, DecipheringTheVectorRestoresTheTextAndMovesTheGenerator) {
  UtlSeedRandom(99);
  MemHandle handle = BlockOf(FromHex(kVectorCipher));
  u32 length = 25;
  ASSERT_EQ(UtlDecipherFile(&handle, &length), kErrNone);
  EXPECT_EQ(length, 13u);
  EXPECT_EQ(BytesOf(handle, length), Bytes(kVectorPlain));
  u8 owner = 0;
  MemGetMemoryID(handle, &owner);
  EXPECT_EQ(owner, kFileLoadOwner);
  // Loading an enciphered file changes the program's random state, whatever it was before.
  EXPECT_EQ(UtlRandom(), NextState(kVectorCheck));
  MemFreeMemory(&handle);
}

TEST(UtilityCipherDeathTest, EncipherRefusesALengthPastItsBlock) {
  const std::filesystem::path before = std::filesystem::current_path();
  testsupport::TempFolder folder;  // the fatal path leaves its report in the current folder
  std::filesystem::current_path(folder.path());
  MemHandle handle = BlockOf(Bytes("short"));
  u32 length = 6;
  EXPECT_EXIT(
      {
        std::freopen("out.txt", "w", stdout);
        UtlEncipherFile(&handle, &length);
      },
      testing::ExitedWithCode(91), "");
  EXPECT_EQ(testsupport::ReadFile(folder / "out.txt")
                .rfind("UtlEncipherFile: length 6 is past the end of block 21\n", 0),
            0u);
  MemFreeMemory(&handle);
  std::filesystem::current_path(before);
}

TEST(UtilityCipher, RoundTripsWithTheDemoDataWriter) {
  std::mt19937 fill(7);
  for (u32 size = 1; size <= 41; ++size) {
    std::vector<u8> plain(size);
    for (u8& byte : plain) byte = static_cast<u8>(fill());
    const u32 start = fill();

    // The demo data writer enciphers exactly as the game does from the same state...
    MkCipherRandom random{start};
    const std::vector<u8> written = MkEncipherBytes(plain, random);
    ASSERT_EQ(written.size(), size + 12u);
    UtlSeedRandom(start);
    MemHandle handle = BlockOf(plain);
    u32 length = size;
    UtlEncipherFile(&handle, &length);
    ASSERT_EQ(BytesOf(handle, length), written) << "size " << size;
    EXPECT_EQ(UtlRandom(), random.Next()) << "both leave the generator in one state";
    MemFreeMemory(&handle);

    // ...and the game deciphers what it wrote.
    handle = BlockOf(written);
    length = static_cast<u32>(written.size());
    ASSERT_EQ(UtlDecipherFile(&handle, &length), kErrNone) << "size " << size;
    ASSERT_EQ(length, size);
    EXPECT_EQ(BytesOf(handle, length), plain);
    MemFreeMemory(&handle);
  }
}

TEST(UtilityCipher, DecipherReadsTheWritersFile) {
  testsupport::TempFolder folder;
  const std::string path = folder / "HOLE01.INF";
  const std::vector<u8> plain = Bytes("Demo Links\r\nBEARING:12.5\r\nPIN:10.0,-3.5\r\n");
  ASSERT_TRUE(MkWriteEncipheredFile(path, plain));
  std::FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  std::vector<u8> loaded(plain.size() + 100);
  loaded.resize(std::fread(loaded.data(), 1, loaded.size(), file));
  std::fclose(file);
  ASSERT_EQ(loaded.size(), plain.size() + 12);

  MemHandle handle = BlockOf(loaded);
  u32 length = static_cast<u32>(loaded.size());
  ASSERT_EQ(UtlDecipherFile(&handle, &length), kErrNone);
  EXPECT_EQ(BytesOf(handle, length), plain);
  MemFreeMemory(&handle);
}

// The block a failed decipher was given must come back as it was, under the same handle.
void ExpectRefused(const std::vector<u8>& file, u32 length, ErrorCode expected) {
  MemHandle handle = BlockOf(file);
  const MemHandle before = handle;
  u32 inOut = length;
  EXPECT_EQ(UtlDecipherFile(&handle, &inOut), expected) << "length " << length;
  EXPECT_EQ(handle, before);
  EXPECT_EQ(inOut, length);
  EXPECT_EQ(BytesOf(handle, static_cast<u32>(file.size())), file);
  MemFreeMemory(&handle);
}

TEST(UtilityCipher, RefusesFilesWithoutTheMarkOrTooShort) {
  const std::vector<u8> cipher = FromHex(kVectorCipher);
  std::vector<u8> plainText = Bytes("Plain text of a materials file\r\n");
  UtlSeedRandom(5);
  ExpectRefused(plainText, static_cast<u32>(plainText.size()), kErrNotEnciphered);
  EXPECT_EQ(UtlRandom(), NextState(5)) << "a plain file leaves the generator alone";

  std::vector<u8> wrongMark = cipher;
  wrongMark[3] = 'R';  // "EnCR"
  ExpectRefused(wrongMark, 25, kErrNotEnciphered);

  // 12 bytes is a well-formed cipher of nothing, but the game wants at least one plain byte.
  MkCipherRandom random{1};
  ExpectRefused(MkEncipherBytes({}, random), 12, kErrNotEnciphered);
  ExpectRefused(std::vector<u8>(cipher.begin(), cipher.begin() + 3), 3, kErrNotEnciphered);

  // A length the block does not hold would have the decipher read past its end.
  ExpectRefused(cipher, 26, kErrNotEnciphered);
  ExpectRefused(cipher, 0xFFFFFFFFu, kErrNotEnciphered);
}

TEST(UtilityCipher, ChangedCheckOrLastWordGivesChecksumError) {
  const std::vector<u8> cipher = FromHex(kVectorCipher);
  for (size_t at : {16u, 17u, 19u, 20u, 23u}) {  // the last cipher word and the check word
    std::vector<u8> garbled = cipher;
    garbled[at] ^= 0x10;
    ExpectRefused(garbled, 25, kErrChecksum);
  }
}

TEST(UtilityCipher, TruncatedFilesAreRefusedOrLoseOnlyTheirTail) {
  // Every cut of the 25-byte vector. Below 13 bytes the file is refused at once. A cut inside
  // the words moves the check word, which no longer matches. Only the tail bytes lie beyond
  // the check word, so a cut there cannot be seen; it must still give the intact plain prefix.
  const std::vector<u8> cipher = FromHex(kVectorCipher);
  const std::vector<u8> plain = Bytes(kVectorPlain);
  for (u32 cut = 0; cut < 25; ++cut) {
    const std::vector<u8> truncated(cipher.begin(), cipher.begin() + cut);
    if (cut < 13) {
      ExpectRefused(truncated.empty() ? std::vector<u8>{0} : truncated, cut, kErrNotEnciphered);
      continue;
    }
    MemHandle handle = BlockOf(truncated);
    u32 length = cut;
    const ErrorCode result = UtlDecipherFile(&handle, &length);
    if (cut == 24) {
      ASSERT_EQ(result, kErrNone);
      EXPECT_EQ(BytesOf(handle, length), std::vector<u8>(plain.begin(), plain.begin() + 12));
    } else {
      EXPECT_EQ(result, kErrChecksum) << "cut " << cut;
      EXPECT_EQ(length, cut);
    }
    MemFreeMemory(&handle);
  }
}

TEST(UtilityCipher, GarbledFilesNeverReadOutsideTheirBlock) {
  // Random damage anywhere: the answer is an error with the block unchanged, or a plain block
  // 12 bytes shorter. Run under the address sanitizer, any read past a block shows here.
  std::mt19937 noise(2024);
  MkCipherRandom random{77};
  std::vector<u8> plain(200);
  for (u8& byte : plain) byte = static_cast<u8>(noise());
  const std::vector<u8> cipher = MkEncipherBytes(plain, random);
  for (int round = 0; round < 300; ++round) {
    std::vector<u8> damaged(cipher.begin(), cipher.begin() + 1 + noise() % cipher.size());
    const int flips = static_cast<int>(noise() % 4);
    for (int f = 0; f < flips; ++f)
      damaged[noise() % damaged.size()] ^= static_cast<u8>(1 + noise() % 255);
    MemHandle handle = BlockOf(damaged);
    const MemHandle before = handle;
    u32 length = static_cast<u32>(damaged.size());
    const ErrorCode result = UtlDecipherFile(&handle, &length);
    if (result == kErrNone) {
      EXPECT_EQ(length, damaged.size() - 12);
    } else {
      EXPECT_TRUE(result == kErrNotEnciphered || result == kErrChecksum) << result;
      EXPECT_EQ(handle, before);
      EXPECT_EQ(BytesOf(handle, length), damaged);
    }
    MemFreeMemory(&handle);
  }
}

}  // namespace
