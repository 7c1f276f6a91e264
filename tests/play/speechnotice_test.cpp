// The play window's message 528 after a shot: the notice that a phrase of the commentary has
// ended. It reaches the commentator's say-if-quiet, but the commentator has his say on the
// shot once: while the after-shot panel waits for the player he does not repeat himself, and
// the chain of notices comes to an end. The commentary runs from rule files and samples made
// for the test (the commentary tests' fixture), the window system on the settable test clock.
#include <gtest/gtest.h>

#include <vector>

#include "play/game.h"
#include "play/holeplay.h"
#include "sound/commentaryfixture.h"
#include "window/window.h"
#include "window/winloop.h"

namespace {

constexpr u16 kPanelClass = 32;

class SpeechNotice : public cmnttest::CommentaryTest {
 protected:
  void SetUp() override {
    CommentaryTest::SetUp();
    WinInitialiseWithoutData();
    ASSERT_EQ(WinCreateRootWindow(8), 0);
    WinRegisterClass(kPanelClass, 4, &GamPanelWindowProc);
    ASSERT_EQ(WinCreateWindow(&play_, 200, kPanelClass, kWsEnabled, 0, 0, 640, 480, kWinRootHandle, 0), 0);
    slot_ = AddPlayer("Ann");
    ASSERT_EQ(PlrSetCurrentPlayer(slot_, 0), 0);
    CmntStartRound();
    CmntSetPhraseObserver(&Observe);
    said().clear();
  }
  void TearDown() override {
    WinRemoveDelayedMessages(32767, 32767);
    WinInitialiseWithoutData();
    CommentaryTest::TearDown();
  }
  static std::vector<i16>& said() {
    static std::vector<i16> list;
    return list;
  }
  static void Observe(i16 event, u32, const i32*, u32) { said().push_back(event); }
  // Runs the window system's timer for `ms` in steps of 10 ms.
  void Run(u32 ms) {
    for (u32 t = 0; t < ms; t += 10) {
      AdvanceMs(10);
      WinDeliverDelayedMessages(0);
    }
  }
  static u32 Count(i16 event) {
    u32 n = 0;
    for (const i16 e : said()) n += e == event ? 1 : 0;
    return n;
  }
  WinHandle play_ = 0;
  u16 slot_ = 0;
};

// The shot's result was said at rest; the hand-over 1800 ms later finds the commentator still
// speaking or just done. A minute with the panel open: not one more word, and no notice left.
TEST_F(SpeechNotice, AfterTheResultIsSaidTheCommentatorStaysQuietWhileThePanelWaits) {
  ASSERT_GT(CmntSay(4, kCmntNoLimitMs), 0u);
  WinPostDelayedMessage(1800, play_, 528, 4, 0);
  Run(60'000);
  EXPECT_EQ(Count(4), 1u);
  EXPECT_EQ(WinCountDelayedMessages(), 0);
}

// Nothing was said at rest (the flight was silent and long over): the notice finds him quiet
// for more than 2 s and asks once; he says the result, and the chain ends with that.
TEST_F(SpeechNotice, AResultNotYetSaidIsSaidOnceWhenTheCommentatorIsQuiet) {
  AdvanceMs(10'000);
  WinPostDelayedMessage(1800, play_, 528, 4, 0);
  Run(60'000);
  EXPECT_EQ(Count(4), 1u);
  EXPECT_EQ(WinCountDelayedMessages(), 0);
}

// The pre-shot remark's own notice (event 0) does not bring a second remark at the address.
TEST_F(SpeechNotice, ThePreShotRemarkIsNotRepeatedAtTheAddress) {
  CmntSayPreShot(kCmntNoLimitMs);
  ASSERT_EQ(Count(0), 1u);
  Run(60'000);
  EXPECT_EQ(Count(0), 1u);
  EXPECT_EQ(WinCountDelayedMessages(), 0);
}

// With commentary off nothing is said and no notice follows.
TEST_F(SpeechNotice, WithTheCommentaryOffTheNoticeEndsAtOnce) {
  CmntShutdown();
  AdvanceMs(10'000);
  WinPostDelayedMessage(1800, play_, 528, 4, 0);
  Run(10'000);
  EXPECT_TRUE(said().empty());
  EXPECT_EQ(WinCountDelayedMessages(), 0);
}

}  // namespace
