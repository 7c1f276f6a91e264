// The handicap panel on the real looks: it comes over the screen of the moment in the message
// dialogue's frame with the news of one player's new index, a click on it (or the back action)
// takes it away, and a second player's news takes the place of the first.
#include <gtest/gtest.h>

#include <string>

#include "core/automsg.h"
#include "play/game.h"
#include "play/hcppanel.h"
#include "screens/screenfixture.h"
#include "window/winlooks.h"

namespace {

class HandicapPanel : public screentest::ScreenTest {
 protected:
  // The panel's one text.
  static std::string PanelText() {
    u16 count = 0;
    const u16* slots = WinGetChildSlots(Handle(kHcpPanelId), &count);
    if (slots == nullptr || count == 0 || !WinIsValidHandle(slots[0])) return "";
    u32 length = 0;
    if (WinGetWindowTextLength(slots[0], &length) != 0 || length == 0) return "";
    std::string text(length, '\0');
    WinGetWindowText(slots[0], text.data());
    text.pop_back();
    return text;
  }
};

TEST_F(HandicapPanel, ItComesOverTheScreenAndGoesOnAClickOrTheBackAction) {
  const WinHandle screen = Create(kScrScoreCard, kWinRootHandle, 0, 0, 640, 480, 4);
  ScreenSetCurrentID(kScrScoreCard);
  EXPECT_EQ(GscHandicapPanelBack(), 0) << "no panel up: the back action is the screen's";

  const std::string first = HcpFormatPanelText("Jane Doe", 128, 0, 1);
  ASSERT_EQ(GscShowHandicapPanel(first.c_str()), 0);
  ASSERT_TRUE(WinWindowIDExists(kHcpPanelId));
  EXPECT_EQ(WinGetParent(Handle(kHcpPanelId)), screen);
  EXPECT_EQ(WinGetWindowClass(Handle(kHcpPanelId)), kHcpPanelClass);
  EXPECT_TRUE(WinIsWindowIDVisible(kHcpPanelId));
  EXPECT_EQ(PictureOf(kHcpPanelId), "DIALGW.TGA");
  EXPECT_EQ(PanelText(), first);

  // The next player's news replaces it: one panel, the new text.
  const std::string second = HcpFormatPanelText("John Roe", 45, 1, 2);
  ASSERT_EQ(GscShowHandicapPanel(second.c_str()), 0);
  EXPECT_EQ(PanelText(), second);

  // A click takes it away; the back action too, once, and then it is the screen's again.
  WinSendMessageToWindowID(kHcpPanelId, kWmLeftUp, 0, 0);
  EXPECT_FALSE(WinIsWindowIDVisible(kHcpPanelId));
  ASSERT_EQ(GscShowHandicapPanel(first.c_str()), 0);
  EXPECT_EQ(GscHandicapPanelBack(), 1);
  EXPECT_FALSE(WinIsWindowIDVisible(kHcpPanelId));
  EXPECT_EQ(GscHandicapPanelBack(), 0);
}

}  // namespace
