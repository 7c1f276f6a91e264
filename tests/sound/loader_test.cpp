// The sound file loader and the bank reader: the cache, the fatal texts, and damaged banks.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>

#include "platform/files.h"
#include "sounds.h"
#include "soundfixture.h"
#include "support/fatal.h"

namespace {

using testsupport::ExpectFatal;

using testsupport::ReadFile;
using testsupport::TempFolder;
using testsupport::WriteFile;

// A start folder with its own SFX folder, and the loader started on it.
class SoundLoader : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_.path());
    std::filesystem::create_directory("SFX");
    SndLoaderStart();
  }
  void TearDown() override {
    SndLoaderFreeAll();
    std::filesystem::current_path(previous_);
  }
  TempFolder folder_;
  std::filesystem::path previous_;
};

TEST_F(SoundLoader, OneBankLoadedTwiceIsReadOnce) {
  WriteFile("SFX/PHYSICAL.22C", ReadFile(soundtest::DemoSfx("PHYSICAL.22C")));
  SndFileEntry* first = SndLoadFile(1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->size, std::filesystem::file_size("SFX/PHYSICAL.22C"));
  // Gone from the disc: the second request does not look there.
  std::filesystem::remove("SFX/PHYSICAL.22C");
  EXPECT_EQ(SndLoadFile(1), first);
  EXPECT_EQ(SndLoaderReadCount(), 1u);
}

TEST_F(SoundLoader, AFreedEntryIsTheNextOneTaken) {
  for (const char* name : {"PHYSICAL.44C", "PHYSICAL.22C", "PHYSICAL.11C"}) {
    WriteFile(std::string("SFX/") + name, "bank");
  }
  SndFileEntry* a = SndLoadFile(0);
  SndFileEntry* b = SndLoadFile(1);
  SndFreeFileEntry(a);
  SndFileEntry* c = SndLoadFile(2);
  EXPECT_EQ(c, a);
  EXPECT_NE(c, b);
}

TEST_F(SoundLoader, AMissingBankIsFatal) {
  ExpectFatal([] { SndLoadFile(5); }, "Unable to find file SFX/COMMENTS.22C");
}

// No packing method exists: a packed bank would load into a block never filled.
TEST_F(SoundLoader, APackedBankIsRefused) {
  WriteFile("SFX/AMBIENTS.22C", std::string("CMP1\x10\x00\x00\x00", 8) + std::string(16, 'x'));
  ExpectFatal([] { SndLoadFile(9); }, "Unable to read file SFX/AMBIENTS.22C");
}

TEST_F(SoundLoader, AShortReadIsFatal) {
  WriteFile("SFX/AMBIENTS.11C", std::string(100, 'x'));
  fs::SetReadHook([](size_t length) { return length < 50; });
  ExpectFatal([] { SndLoadFile(10); }, "Unable to read file SFX/AMBIENTS.11C");
  fs::SetReadHook({});
}

// ---- damaged banks ------------------------------------------------------------------------------

std::vector<u8> Le32Bytes(u32 v) {
  return {static_cast<u8>(v), static_cast<u8>(v >> 8), static_cast<u8>(v >> 16), static_cast<u8>(v >> 24)};
}

std::vector<u8> Bank(u32 count, const std::vector<std::vector<u32>>& records, const std::vector<u32>& lengths) {
  std::vector<u8> bank(12, 0);
  for (u8 b : Le32Bytes(count)) bank.push_back(b);
  for (int i = 0; i < 4; ++i) bank.push_back(0);
  for (size_t r = 0; r < records.size(); ++r) {
    for (u32 field : records[r]) {
      for (u8 b : Le32Bytes(field)) bank.push_back(b);
    }
    // The predictor (sample 0, step index 0) and then codes of +1.
    for (u32 i = 0; i < lengths[r]; ++i) bank.push_back(i < 4 ? 0 : 0x11);
  }
  return bank;
}

TEST(SoundBank, DamagedBanksAreRefusedWhole) {
  struct Case {
    const char* name;
    std::vector<u8> bank;
    bool good;
  };
  std::vector<u8> cut = Bank(1, {{3, 40, 22050, 1, 1}}, {40});
  cut.resize(cut.size() - 1);
  const std::vector<Case> cases = {
      {"one good record", Bank(1, {{3, 40, 22050, 1, 1}}, {40}), true},
      {"no records", Bank(0, {}, {}), true},
      {"header only 19 bytes", std::vector<u8>(19, 0), false},
      {"count past the file", Bank(2, {{3, 40, 22050, 1, 1}}, {40}), false},
      {"huge count", Bank(0xFFFFFFFF, {{3, 40, 22050, 1, 1}}, {40}), false},
      {"length past the file", cut, false},
      {"length 0xFFFFFFF0", Bank(1, {{3, 0xFFFFFFF0, 22050, 1, 1}}, {40}), false},
      {"coded record of 7 bytes", Bank(1, {{3, 7, 22050, 1, 1}}, {7}), false},
      {"coded record of 8 bytes", Bank(1, {{3, 8, 22050, 1, 1}}, {8}), true},
      {"plain record of 2 bytes", Bank(1, {{3, 2, 22050, 1, 0}}, {2}), true},
      {"slot 37", Bank(1, {{37, 40, 22050, 1, 1}}, {40}), true},
      {"slot 38", Bank(1, {{38, 40, 22050, 1, 1}}, {40}), false},
      {"slot 0xFFFFFFFF", Bank(1, {{0xFFFFFFFF, 40, 22050, 1, 1}}, {40}), false},
      {"step index 61", [] {
         std::vector<u8> bank = Bank(1, {{3, 40, 22050, 1, 1}}, {40});
         bank[40 + 2] = 61;
         return bank;
       }(), false},
  };
  for (const Case& c : cases) {
    const SndSampleSlot before = SndDrvGetSlot(3);
    EXPECT_EQ(SndDrvRegisterBank(0, c.bank.data(), c.bank.size(), 0), c.good) << c.name;
    if (!c.good) {
      EXPECT_EQ(SndDrvGetSlot(3).data, before.data) << c.name << ": a slot changed";
    }
    SndDrvUnregisterBank(0);
  }
}

// The manager names the damaged bank and ends the program.
TEST_F(SoundLoader, ADamagedBankEndsTheProgramNamingIt) {
  for (const char* name : {"PHYSICAL.22C", "AMBIENTS.22C", "COMMENTS.22C"}) {
    WriteFile(std::string("SFX/") + name, ReadFile(soundtest::DemoSfx(name)));
  }
  std::string damaged = ReadFile("SFX/AMBIENTS.22C");
  damaged[12] = 9;  // nine records claimed, two present
  WriteFile("SFX/AMBIENTS.22C", damaged);
  ExpectFatal(
      [] {
        aud::SetManualMode(true, 22050);
        SndInit(22050);
      },
      "Damaged sound bank SFX/AMBIENTS.22C");
}

// 300 garbled copies of the demo's physical bank: refused or registered, and what registers
// plays through the decoder without reading outside the bank.
TEST(SoundBank, GarbledCopiesNeverCrash) {
  const std::string text = ReadFile(soundtest::DemoSfx("PHYSICAL.5C"));
  const std::vector<u8> original(text.begin(), text.end());
  u32 seed = 2024;
  auto next = [&] {
    seed = seed * 1664525 + 1013904223;
    return seed >> 8;
  };
  int good = 0;
  for (int copy = 0; copy < 300; ++copy) {
    std::vector<u8> bank = original;
    const int kind = copy % 3;
    if (kind == 0) {
      for (int i = 0; i < 8; ++i) bank[next() % bank.size()] = static_cast<u8>(next());
    } else if (kind == 1) {
      bank.resize(next() % bank.size());
    } else {
      // A header or length field hit: the fields of the first records.
      bank[12 + (next() % 64)] = static_cast<u8>(next());
    }
    // Heap copy of the exact size, so that a read past it is caught.
    std::vector<u8> exact(bank);
    if (SndDrvRegisterBank(0, exact.data(), exact.size(), 0)) {
      ++good;
      for (u32 slot = 0; slot < 36; ++slot) {
        const SndSampleSlot& s = SndDrvGetSlot(slot);
        if (s.data == nullptr) continue;
        ASSERT_GE(s.data, exact.data());
        const size_t bytes = s.compressed ? size_t{s.length} * 4 : size_t{s.length} * 2;
        ASSERT_LE(s.data + bytes, exact.data() + exact.size()) << "copy " << copy << " slot " << slot;
        if (!s.compressed) continue;
        std::vector<i16> out(size_t{s.length} * 8);
        SndDecodeWords(s.data, s.length, SndCodecState(s.sample0, s.step0), out.data());
      }
    }
    SndDrvUnregisterBank(0);
  }
  EXPECT_GT(good, 0);
}

// Every bank the data maker writes reads back: the slots it should hold, at its rate.
TEST(SoundBank, TheDemoBanksHoldTheirSlots) {
  const char* const rates[] = {"44C", "22C", "11C", "5C"};
  const u32 hz[] = {44100, 22050, 11025, 5512};
  for (int r = 0; r < 4; ++r) {
    for (const char* group : {"PHYSICAL", "AMBIENTS", "COMMENTS"}) {
      const std::string text = ReadFile(soundtest::DemoSfx(std::string(group) + "." + rates[r]));
      const std::vector<u8> bank(text.begin(), text.end());
      ASSERT_TRUE(SndDrvRegisterBank(0, bank.data(), bank.size(), 0)) << group << rates[r];
      const std::string name = group;
      const u32 first = name == "PHYSICAL" ? 0 : 36;
      const u32 last = name == "PHYSICAL" ? 35 : name == "AMBIENTS" ? 37 : 0;
      for (u32 slot = first; name != "COMMENTS" && slot <= last; ++slot) {
        EXPECT_EQ(SndDrvGetSlot(slot).rate, hz[r]) << group << rates[r] << " slot " << slot;
        EXPECT_EQ(SndDrvGetSlot(slot).bankSlot, 0u);
      }
      if (name == "COMMENTS") {
        EXPECT_EQ(bank.size(), 20u);
      }
      SndDrvUnregisterBank(0);
    }
  }
}

}  // namespace
