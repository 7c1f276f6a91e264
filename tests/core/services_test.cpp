// Core's table of services from the floors above: filled by the modules a program holds, and
// answering as a program without them where an entry is empty.
#include "core/services.h"

#include <gtest/gtest.h>

#include <thread>

#include "play/media.h"
#include "net/zamp.h"
#include "play/player.h"
#include "sound/manager.h"
#include "sound/stream.h"

namespace {

// Empties the table for one test and puts the program's own back afterwards.
class EmptyServices : public ::testing::Test {
 protected:
  void SetUp() override {
    kept_ = CoreGetServices();
    CoreGetServices() = CoreServices{};
  }
  void TearDown() override { CoreGetServices() = kept_; }
  CoreServices kept_;
};

// This test program links the whole game, so every module that serves core has filled its
// entries before the first test.
TEST(CoreServices, TheGamesModulesFillTheirEntries) {
  const CoreServices& s = CoreGetServices();
  EXPECT_EQ(s.serviceSound, &SndService);
  EXPECT_EQ(s.feedStream, &SndFeedStream);
  EXPECT_EQ(s.soundAvailable, &SndIsAvailable);
  EXPECT_EQ(s.setStreamVolumes, &SndSetStreamVolumes);
  EXPECT_EQ(s.networkMemory, &ZampMemoryUsage);
  EXPECT_EQ(s.askForCourseDisc, &CrsAskForCourseDisc);
  EXPECT_EQ(s.ballPosition, &PlrGetBallPositionOrDefault);
  EXPECT_NE(s.askRetryRead, nullptr);
}

// Without the modules: no sound card, no network memory, no disc asked for, no retry, and the
// ball at the player table's own default of 15.0 m (0xF0000) on each axis; the calls that only
// service something do nothing.
TEST_F(EmptyServices, AnEmptyEntryAnswersAsAProgramWithoutItsModule) {
  EXPECT_EQ(CoreSoundAvailable(), 0);
  EXPECT_EQ(CoreNetworkMemory(), 0);
  EXPECT_EQ(CoreAskForCourseDisc(), 0u);
  EXPECT_EQ(CoreAskRetryRead(), 0);
  i32 out[3] = {1, 2, 3};
  const i32* ball = CoreBallPosition(out);
  EXPECT_EQ(ball, out);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(out[i], kPlrDefaultBallCoordinate);
  CoreServiceSound();
  CoreFeedStream();
  CoreSetStreamVolumes();
}

// The sound is serviced only on the thread the main routine named (a thread of its own here,
// so that the name does not outlive the test).
TEST_F(EmptyServices, TheSoundIsServicedOnTheSoundThreadOnly) {
  static int serviced = 0;
  serviced = 0;
  CoreGetServices().serviceSound = [] { ++serviced; };
  std::thread([] {
    CoreServiceSound();
    EXPECT_EQ(serviced, 0);
    CoreSetSoundServiceThread();
    CoreServiceSound();
    EXPECT_EQ(serviced, 1);
  }).join();
}

}  // namespace
