// Background loading of special animations: the demo set's putter swing at a ball in front of
// a camera, its "B1" special read, resized and installed one step per prefetch call, on a
// clock that stands still (so each call does exactly one step's work).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "anim/golfer.h"
#include "anim/swingtable.h"
#include "core/clock.h"
#include "core/gamecfg.h"
#include "core/memory.h"
#include "core/memoryids.h"
#include "core/prefetch.h"
#include "core/setup.h"
#include "course/camera.h"
#include "platform/system.h"
#include "play/player.h"
#include "support/fatal.h"
#include "support/memoryscreen.h"
#include "support/process.h"

namespace {

inline WorldPos At(double x, double y, double z) {
  return {static_cast<i32>(x * 65536), static_cast<i32>(y * 65536), static_cast<i32>(z * 65536)};
}

constexpr u32 kPutter = 13;   // PT000: the putter swings are 12 to 14
constexpr u32 kB1 = 15;       // the swing count: the loaded swing's "B1"
uint64_t gNanos = 5'000'000'000;

class SpecialLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    ::testing::FLAGS_gtest_death_test_style = "fast";
    if (!MemIsInitialised()) MemInit(0x880000, 17301504);
    os::SetTestClock(&gNanos);
    PrefInit();
    testsupport::UseMemoryBackBuffer(&screen_);
    const std::string swings = std::string(TEEMARK_DATA_DIR) + "/SWINGS/";
    GcfSetDataPath(3, swings.c_str());
    SetupAddSwing(1);
    CamInit();
    const WorldPos eye = At(0, 1.6, 0), target = At(0, 0, -20);
    CamSetFromEyeTarget(&eye, &target, 0.8f, 0);
    PlrResetAll();
    PlrAddPlayerFromDetails();
    PlrSetCurrentPlayerDetail(11, 1);
    ASSERT_EQ(AnimLoadSwingTable(1), 0);
    ASSERT_EQ(AnimGetSwingCount(), 15);
    const WorldPos ball = At(0, 0, -8);
    PlrSetBallPosition(&ball);
    ASSERT_EQ(AnimLoadSwingAnimation(kPutter), 0);
    ASSERT_EQ(AnimDrawFrame(0), 0);
  }
  void TearDown() override {
    AnimFreeGolferAnims();
    AnimFreeSwingTable();
    PlrClearAll(1);
    PrefFree();
    os::SetTestClock(nullptr);
    testsupport::UseMemoryBackBuffer(nullptr);
  }
  // One call of the prefetch list with a deadline a second ahead of the standing clock.
  static void Step() { PrefRunStep(SysGetTicks32() + 1193046); }

  testsupport::MemoryBackBuffer screen_;
};

TEST_F(SpecialLoad, ASpecialLoadsInStepsAndIsInstalledWhole) {
  ASSERT_EQ(AnimQueueSpecialLoad(kB1), 0);
  const u16 request = AnimGetSpecialRequest();
  ASSERT_NE(request, 0);
  EXPECT_STREQ(PrefGetFileName(request) + std::string(PrefGetFileName(request)).size() - 11, "PT000B1.S16");
  // The B1 special has 30 frames: reading, the index, the check, the placement and one step
  // a frame. Until the last step the putter swing stays on show.
  int steps = 0;
  while (AnimGetSpecialRequest() != 0 && steps < 200) {
    EXPECT_EQ(AnimGetLoadedSwing(), kPutter);
    EXPECT_EQ(AnimDrawFrame(0), 0);
    Step();
    ++steps;
  }
  EXPECT_GT(steps, 30);
  EXPECT_LT(steps, 200);
  EXPECT_EQ(AnimGetLoadedSwing(), kB1);
  EXPECT_EQ(AnimIsSpecialLoaded(), 1);
  EXPECT_EQ(AnimGetFrameTotal(), 30);
  EXPECT_EQ(AnimGetForceReload(), 0);
  ASSERT_EQ(AnimRestorePlacement(), 0);
  u16 frame = 0;
  ASSERT_EQ(AnimShowFrameAtTime(1000, &frame), 0);
  EXPECT_EQ(frame, 29);
  EXPECT_EQ(PrefGetState(request), kPrefStateEnded);
  AnimCancelSpecialLoad(request);
  EXPECT_EQ(PrefGetCount(), 0);
}

TEST_F(SpecialLoad, ACancelMidResizeForcesTheNextLoadToRead) {
  ASSERT_EQ(AnimQueueSpecialLoad(kB1), 0);
  for (int i = 0; i < 12; ++i) Step();  // well into the resize
  ASSERT_NE(AnimGetSpecialRequest(), 0);
  AnimCancelSpecialLoad(AnimGetSpecialRequest());
  EXPECT_EQ(AnimGetSpecialRequest(), 0);
  EXPECT_EQ(AnimGetForceReload(), 1);
  EXPECT_EQ(AnimGetLoadedSwing(), kPutter);  // nothing half made was installed
  const u32 reads = AnimGetFileReadsForTests();
  ASSERT_EQ(AnimLoadSwingAnimation(kPutter), 0);
  EXPECT_EQ(AnimGetFileReadsForTests(), reads + 1);
}

TEST_F(SpecialLoad, ALoadUsesAFinishedReadOfTheSameAnimationOnly) {
  // Read, then load the same special: the load does not open the file again.
  ASSERT_EQ(AnimQueueSpecialRead(kB1), 0);
  while (AnimGetSpecialRequest() != 0) Step();
  EXPECT_EQ(AnimIsSpecialReadDone(), 1);
  const u32 afterRead = AnimGetFileReadsForTests();
  ASSERT_EQ(AnimQueueSpecialLoad(kB1), 0);
  while (AnimGetSpecialRequest() != 0) Step();
  EXPECT_EQ(AnimGetFileReadsForTests(), afterRead);
  EXPECT_EQ(AnimGetLoadedSwing(), kB1);

  // A read of G1 cancelled before it finished, then a load of G1: read again from the start,
  // never from a closed file or a freed buffer.
  ASSERT_EQ(AnimLoadSwingAnimation(kPutter), 0);
  ASSERT_EQ(AnimQueueSpecialRead(kB1 + 1), 0);
  AnimCancelSpecialLoad(AnimGetSpecialRequest());
  EXPECT_EQ(AnimIsSpecialReadDone(), 0);
  const u32 before = AnimGetFileReadsForTests();
  ASSERT_EQ(AnimQueueSpecialLoad(kB1 + 1), 0);
  while (AnimGetSpecialRequest() != 0) Step();
  EXPECT_EQ(AnimGetFileReadsForTests(), before + 1);
  EXPECT_EQ(AnimGetLoadedSwing(), kB1 + 1);
  EXPECT_EQ(AnimReadSpecialHeader(kB1 + 1), 0);  // the demo files leave the word at 22 clear
}

// A damaged special ends the program with a message naming the file, never a read outside the
// file: its header cut short, an index past the end, frames that run past their ends, or no
// file at all.
TEST_F(SpecialLoad, ADamagedSpecialIsAClearFatalError) {
  testsupport::TempFolder folder;
  const std::string set = folder.path() + "/MPLR0001/";
  std::filesystem::create_directories(set);
  const std::string data = std::string(TEEMARK_DATA_DIR) + "/SWINGS/MPLR0001/";
  for (const char* name : {"SWING.BIN", "PT000.S16"}) std::filesystem::copy_file(data + name, set + name);
  const std::string good = testsupport::ReadFile(data + "PT000B1.S16");
  std::string garbled = good;
  for (size_t at = 48; at < garbled.size() - 200; at += 7) garbled[at] = static_cast<char>(0xFF);
  std::string pastEnd = good;
  pastEnd[26] = static_cast<char>(0xFF);  // the index offset beyond the file
  pastEnd[27] = static_cast<char>(0xFF);
  pastEnd[28] = static_cast<char>(0x7F);
  struct Case {
    const char* what;
    std::string bytes;  // "" no file
    const char* message;
  };
  const Case cases[] = {
      {"header cut short", good.substr(0, 30), "Damaged animation file "},
      {"index past the end", pastEnd, "Damaged animation file "},
      {"cut in its frames", good.substr(0, good.size() / 2), "Damaged animation file "},
      {"frames garbled", garbled, "Damaged animation file "},
      {"no file", "", "Unable to open animation file "},
  };
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(folder.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(set + "PT000B1.S16");
    if (!c.bytes.empty()) testsupport::WriteFile(set + "PT000B1.S16", c.bytes);
    testsupport::ExpectFatal(
        [&] {
          GcfSetDataPath(3, (folder.path() + "/").c_str());
          AnimQueueSpecialLoad(kB1);
          for (int i = 0; i < 200 && AnimGetSpecialRequest() != 0; ++i) Step();
          std::exit(0);  // loaded: the test fails on the exit code
        },
        // The game names it as its folders build it, with the DOS separator.
        std::string(c.message) + folder.path() + "/MPLR0001\\PT000B1.S16\n");
  }
  std::filesystem::current_path(previous);
}

}  // namespace
