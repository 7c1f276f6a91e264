// The message dialogue: its modes, frames and buttons, the saved window states, the answers of
// its buttons and Esc, and the modal wait (driven from inside the wait by a hook).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/automsg.h"
#include "core/files.h"
#include "core/gamecfg.h"
#include "core/textids.h"
#include "display/font.h"
#include "display/screen.h"
#include "play/media.h"
#include "window/buttons.h"
#include "window/dialogue.h"
#include "window/looksfixture.h"
#include "window/winclasses.h"
#include "window/wingeom.h"
#include "window/winloop.h"
#include "window/winlooks.h"

namespace {

class Dialogue : public wintest::DemoLooksTest {
 protected:
  void SetUp() override {
    DemoLooksTest::SetUp();
    ASSERT_EQ(WinLoadPushButtonPictures(), 0);
    ASSERT_TRUE(wintest::UseDialogueFrames());
    screen_ = CreateOf(1, 900, 0, 0, 640, 480, kWinRootHandle, 3);
    a_ = CreateOf(1, 901, 10, 10, 50, 50, screen_);
    b_ = CreateOf(1, 902, 70, 10, 50, 50, screen_);
    WinSetWindowStyle(b_, kWsEnabled | kWsSelected);
    ScreenSetCurrentID(900);
  }
  void TearDown() override {
    WinSetDialogWaitHookForTests(nullptr);
    AutoMsgSetEnabled(0);
    ScreenSetCurrentID(0);
    DemoLooksTest::TearDown();
  }

  static WinHandle Frame() { return WinGetWinHandleFromWindowID(kWinDialogueId); }
  // The frame's buttons (its children after the text label).
  static std::vector<WinHandle> ButtonsOf(WinHandle frame) {
    std::vector<WinHandle> out;
    u16 count = 0;
    const u16* slots = WinGetChildSlots(frame, &count);
    for (u16 i = 1; i < count; ++i) {
      if (slots[i] != 0) out.push_back(slots[i]);
    }
    return out;
  }
  static TextID TextOf(WinHandle button) {
    TextInfo info;
    EXPECT_TRUE(WinReadTextInfo(WinGetTextInfoHandle(button, 0), &info));
    return info.text;
  }
  static std::string LabelOf(WinHandle frame) {
    const WinHandle label = WinGetChildWindow(frame, 0);
    u32 length = 0;
    WinGetWindowTextLength(label, &length);
    std::string text(length, '\0');
    WinGetWindowText(label, text.data());
    if (!text.empty()) text.pop_back();
    return text;
  }

  WinHandle screen_ = 0, a_ = 0, b_ = 0;
};
using DialogueDeathTest = Dialogue;

// ---- modes and frames ---------------------------------------------------------------------------

TEST_F(Dialogue, EachModeHasItsButtonsAndDefault) {
  // Text ids left to right, the default button's index among them, and whether it repaints.
  struct Case {
    u16 mode;
    std::vector<TextID> texts;
    int defaultIndex;  // -1: none
  };
  std::vector<Case> cases = {
      {1, {kTxtDlgYes, kTxtDlgNo}, 1},      {2, {kTxtDlgYes, kTxtDlgNo}, 0},
      {3, {kTxtDlgOk, kTxtDlgClose}, 1},    {4, {kTxtDlgOk}, 0},
      {5, {}, -1},                          {6, {kTxtDlgOk, kTxtDlgCancel}, 0},
      {7, {kTxtDlgClose}, 0},               {8, {kTxtDlgCancel}, 0},
      {0, {}, -1},                          {32 + 6, {kTxtDlgOk, kTxtDlgCancel}, 0},
  };
  for (u16 mode = 9; mode < 32; ++mode) cases.push_back({mode, {}, -1});
  for (const Case& c : cases) {
    ASSERT_EQ(WinCreateMessageDialog(screen_, c.mode, "A question?"), 0) << c.mode;
    const WinHandle frame = Frame();
    EXPECT_EQ(WinGetParent(frame), screen_);
    EXPECT_EQ(LabelOf(frame), "A question?");
    const std::vector<WinHandle> buttons = ButtonsOf(frame);
    ASSERT_EQ(buttons.size(), c.texts.size()) << c.mode;
    for (size_t i = 0; i < buttons.size(); ++i) {
      EXPECT_EQ(WinGetWindowClass(buttons[i]), 23);
      EXPECT_EQ(TextOf(buttons[i]), c.texts[i]) << c.mode;
      u16 x, y, w, h;
      WinGetWindowRect(buttons[i], &x, &y, &w, &h);
      // Small frame: left 233, right 339, single 286, all at 225.
      EXPECT_EQ(x, buttons.size() == 1 ? 286 : (i == 0 ? 233 : 339)) << c.mode;
      EXPECT_EQ(y, 225);
    }
    if (c.defaultIndex >= 0) {
      u16 x, y, w, h;
      WinGetWindowRect(buttons[c.defaultIndex], &x, &y, &w, &h);
      i16 cx = 0, cy = 0;
      ScrGetCursorHotSpot(&cx, &cy);
      // The pointer rests on the default button at its middle height, right of its caption (the
      // caption centred: it ends at x + (w + caption) / 2), so that the drawn arrow, which hangs
      // right of and below its point, leaves the caption readable.
      u16 caption = 0, th = 0;
      const u16 font = ScrGetFont();
      TextInfo info;
      ASSERT_TRUE(WinReadTextInfo(WinGetTextInfoHandle(buttons[c.defaultIndex], 0), &info));
      ScrSetFont(info.font);
      ASSERT_EQ(ScrGetTextExtent(WinTextOfRecord(info), &caption, &th), 0);
      ScrSetFont(font);
      EXPECT_GT(cx, x + (w + caption) / 2) << c.mode;
      EXPECT_LT(cx, x + w) << c.mode;
      EXPECT_EQ(cy, y + h / 2) << c.mode;
      EXPECT_EQ(WinGetInputWindow(), buttons.back()) << c.mode;  // the last one made
    }
    // The screen's children are disabled while it is open.
    EXPECT_EQ(WinGetWindowStyle(a_) & kWsEnabled, 0u);
    WinRestoreChildWindows(screen_);
    EXPECT_EQ(WinWindowIDExists(kWinDialogueId), 0);
    EXPECT_EQ(WinGetWindowStyle(a_), kWsEnabled);
    EXPECT_EQ(WinGetWindowStyle(b_), kWsEnabled | kWsSelected);
    EXPECT_EQ(WinGetInputWindow(), screen_);
  }
}

TEST_F(Dialogue, SeventyNineCharactersTakeTheBigFrameAndSeventyEightTheSmallOne) {
  const std::string text78(78, 'a');
  const std::string text79(79, 'a');
  struct Case {
    const std::string* text;
    u32 style;
    const char* picture;
    u16 x, y, buttonY, left;
  };
  const Case cases[] = {
      {&text79, 1, "BIGDIALG.TGA", 120, 130, 244, 223},
      {&text78, 1, "DIALGW.TGA", 180, 150, 225, 233},
      {&text78, 0, "DIALOGUE.TGA", 180, 150, 225, 233},
  };
  for (const Case& c : cases) {
    WinSetDialogueFrameStyle(c.style);
    ASSERT_EQ(WinCreateMessageDialog(screen_, 6, c.text->c_str()), 0);
    BitmapInfo info;
    ASSERT_EQ(WinGetWindowImage(Frame(), &info), 0);
    EXPECT_STREQ(info.fileName.data(), c.picture);
    u16 x, y, w, h;
    WinGetWindowRect(Frame(), &x, &y, &w, &h);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
    WinGetWindowRect(ButtonsOf(Frame())[0], &x, &y, &w, &h);
    EXPECT_EQ(x, c.left);
    EXPECT_EQ(y, c.buttonY);
    // The text 24 pixels below the frame's top, in font 6.
    const WinHandle label = WinGetChildWindow(Frame(), 0);
    WinGetWindowRect(label, &x, &y, &w, &h);
    EXPECT_EQ(y, c.y + 24);
    EXPECT_EQ(WinGetWindowFont(label), 6);
    WinRestoreChildWindows(screen_);
  }
  WinSetDialogueFrameStyle(1);
}

TEST_F(Dialogue, OpeningASecondDialogueClosesTheFirstAndShowsNothing) {
  ASSERT_EQ(WinCreateMessageDialog(screen_, 4, "First"), 0);
  ASSERT_EQ(WinCreateMessageDialog(screen_, 6, "Second"), 0);
  EXPECT_EQ(WinIsMessageDialogOpen(), 0);
  EXPECT_EQ(WinGetWindowStyle(a_), kWsEnabled);
  EXPECT_EQ(WinGetSavedScreen(), 0);
}

// ---- answers ------------------------------------------------------------------------------------

TEST_F(Dialogue, TheFirstButtonAnswersOneTheOtherTwoAndEscTwo) {
  struct Case {
    int which;  // 0 left, 1 right, 2 Esc to the frame
    u16 answer;
  };
  for (const Case c : {Case{0, 1}, Case{1, 2}, Case{2, 2}}) {
    ASSERT_EQ(WinCreateMessageDialog(screen_, 6, "Which?"), 0);
    WinSetDialogResult(0);
    const std::vector<WinHandle> buttons = ButtonsOf(Frame());
    if (c.which < 2) {
      // The button ends the dialogue, itself included, inside its own click.
      WinSendMessage(buttons[c.which], kWmLeftDown, 0, 0);
      WinSendMessage(buttons[c.which], kWmLeftUp, buttons[c.which], 0);
      EXPECT_EQ(WinIsValidHandle(buttons[c.which]), 0);
    } else {
      // Esc reaches the frame from the focused button through the parent chain.
      WinSendMessage(WinGetInputWindow(), kWmChar, 27, 0);
    }
    EXPECT_EQ(WinGetDialogResult(), c.answer) << c.which;
    EXPECT_EQ(WinIsMessageDialogOpen(), 0);
    EXPECT_EQ(WinGetWindowStyle(b_), kWsEnabled | kWsSelected);
    EXPECT_EQ(WinGetPointerWindow(), kWinRootHandle);
    EXPECT_EQ(WinGetCaptureWindow(), 0);
  }
}

// Return presses the mode's default button (the defaults of the button table: Yes/No's No in
// mode 1, its Yes in mode 2, OK in mode 4), from the button under the pointer as from the root,
// where a key lands when the pointer stands over the disabled screen behind the box.
TEST_F(Dialogue, ReturnPressesTheDefaultButtonFromTheBoxOrFromTheRoot) {
  struct Case {
    u16 mode;
    bool fromRoot;
    u16 answer;
  };
  for (const Case c : {Case{1, false, 2}, Case{2, false, 1}, Case{4, false, 1}, Case{1, true, 2},
                       Case{2, true, 1}, Case{4, true, 1}}) {
    ASSERT_EQ(WinCreateMessageDialog(screen_, c.mode, "Which?"), 0);
    WinSetDialogResult(0);
    const WinHandle target = c.fromRoot ? kWinRootHandle : ButtonsOf(Frame()).back();
    WinSendMessage(target, kWmChar, 13, 0);
    EXPECT_EQ(WinGetDialogResult(), c.answer) << c.mode << " " << c.fromRoot;
    EXPECT_EQ(WinIsMessageDialogOpen(), 0) << c.mode << " " << c.fromRoot;
    EXPECT_EQ(WinGetWindowStyle(b_), kWsEnabled | kWsSelected);
  }
  // With no box open Return on the root does nothing.
  WinSetDialogResult(0);
  EXPECT_EQ(WinPressDialogueDefault(), 0);
  WinSendMessage(kWinRootHandle, kWmChar, 13, 0);
  EXPECT_EQ(WinGetDialogResult(), 0);
}

TEST_F(DialogueDeathTest, AChildAddedDuringTheDialogueMakesTheRestoreFatal) {
  ASSERT_EQ(WinCreateMessageDialog(screen_, 4, "Wait"), 0);
  CreateOf(1, 903, 0, 0, 5, 5, screen_);
  const WinHandle ok = ButtonsOf(Frame())[0];
  EXPECT_FATAL_TEXT(WinSendMessage(ok, kWmLeftUp, ok, 0), "Restored window style table mismatch");
  EXPECT_FATAL_TEXT(WinRestoreChildWindows(a_), "Invalid restoration of disabled window state!");
}

TEST_F(DialogueDeathTest, ACallersTableIsRestoredFreedAndCleared) {
  MemHandle table = 0;
  WinSaveAndDisableChildWindows(screen_, &table);
  ASSERT_NE(table, 0);
  EXPECT_EQ(WinGetWindowStyle(b_), kWsSelected);
  WinRestoreSavedChildWindows(screen_, &table);
  EXPECT_EQ(table, 0);
  EXPECT_EQ(WinGetWindowStyle(b_), kWsEnabled | kWsSelected);
  WinSaveAndDisableChildWindows(screen_, &table);
  CreateOf(1, 904, 0, 0, 5, 5, screen_);  // in the slot that was empty
  EXPECT_FATAL_TEXT(WinRestoreSavedChildWindows(screen_, &table),
                    "Restored window style table mismatch");
}

// A request's notice: a bare frame over a screen whose maker keeps the children's styles in its
// own table (the lobby's join and create requests). Closing it restores nothing of the global
// table, and the maker's own restore still matches (the frame's slot is empty by then).
TEST_F(Dialogue, ClosingABareFrameOnlyTakesItAwayAndTheMakersTableStillRestores) {
  WinHandle frame = 0;
  ASSERT_EQ(WinCreateDialogueFrame(screen_, &frame, "Contacting"), 0);
  MemHandle table = 0;
  WinSaveAndDisableChildWindows(screen_, &table);
  EXPECT_EQ(WinIsMessageDialogOpen(), 1);
  WinCloseMessageDialog();
  EXPECT_EQ(WinIsMessageDialogOpen(), 0);
  EXPECT_EQ(WinGetWindowStyle(b_), kWsSelected);  // still the maker's to give back
  WinRestoreSavedChildWindows(screen_, &table);
  EXPECT_EQ(table, 0);
  EXPECT_EQ(WinGetWindowStyle(b_), kWsEnabled | kWsSelected);
}

// A screen that goes while its dialogue is open (the network replaced it) takes the saved table
// with it: the next dialogue over another screen opens, instead of restoring a window that is gone.
TEST_F(Dialogue, AScreenDestroyedUnderItsDialogueLeavesNoTableBehind) {
  ASSERT_EQ(WinCreateMessageDialog(screen_, 4, "Not connected"), 0);
  WinHandle gone = screen_;
  WinDestroyWindow(&gone);
  EXPECT_EQ(WinGetSavedScreen(), 0);
  const WinHandle next = CreateOf(1, 910, 0, 0, 640, 480, kWinRootHandle, 3);
  const WinHandle child = CreateOf(1, 911, 10, 10, 50, 50, next);
  ASSERT_EQ(WinCreateMessageDialog(next, 4, "Back in the lobby"), 0);
  EXPECT_EQ(WinIsMessageDialogOpen(), 1);
  EXPECT_EQ(WinGetWindowStyle(child) & kWsEnabled, 0u);
  WinCloseMessageDialog();
  EXPECT_EQ(WinGetWindowStyle(child) & kWsEnabled, static_cast<u32>(kWsEnabled));
}

// ---- the modal wait -----------------------------------------------------------------------------

int g_passes = 0;
int g_clickAfter = 0;
int g_clickWhich = 0;  // 0 left, 1 right, 2 close the frame without an answer

void ClickFromInsideTheWait() {
  if (++g_passes != g_clickAfter || !WinIsMessageDialogOpen()) return;
  const WinHandle frame = WinGetWinHandleFromWindowID(kWinDialogueId);
  if (g_clickWhich == 2) {
    WinHandle f = frame;
    WinDestroyWindow(&f);
    return;
  }
  u16 count = 0;
  const u16* slots = WinGetChildSlots(frame, &count);
  const WinHandle button = slots[1 + g_clickWhich];
  WinSendMessage(button, kWmLeftDown, 0, 0);
  WinSendMessage(button, kWmLeftUp, button, 0);
}

void ArmClick(int which, int after = 3) {
  g_passes = 0;
  g_clickAfter = after;
  g_clickWhich = which;
  WinSetDialogWaitHookForTests(&ClickFromInsideTheWait);
}

TEST_F(Dialogue, TheWaitEndsWithTheAnswerOrWithTwoWhenTheDialogueGoesUnanswered) {
  struct Case {
    int which;
    u16 answer;
  };
  for (const Case c : {Case{0, 1}, Case{1, 2}, Case{2, 2}}) {
    ASSERT_EQ(WinCreateMessageDialog(screen_, 6, "Wait for me"), 0);
    ArmClick(c.which);
    EXPECT_EQ(WinWaitForDialogResult(), c.answer) << c.which;
    EXPECT_GE(g_passes, 3);
    // Answered or not, the screen's children have their styles back.
    EXPECT_EQ(WinGetSavedScreen(), 0);
    EXPECT_EQ(WinGetWindowStyle(b_), kWsEnabled | kWsSelected);
  }
  // A message box while a dialogue is open shows nothing and does not wait for ever.
  ASSERT_EQ(WinCreateMessageDialog(screen_, 4, "Open"), 0);
  ASSERT_EQ(WinIsMessageDialogOpen(), 1);
  WinSetDialogWaitHookForTests(nullptr);
  EXPECT_EQ(WinMessageBox("Never shown"), 2);
}

TEST_F(Dialogue, TheRetryQuestionAndTheDiscPromptAreAnsweredByAClick) {
  ArmClick(0);
  EXPECT_EQ(FilAskRetry(), 1);
  ArmClick(1);
  EXPECT_EQ(FilAskRetry(), 0);
  ArmClick(0);
  EXPECT_EQ(CrsAskForCourseDisc(), 1u);
  ArmClick(1);
  EXPECT_EQ(CrsAskForCourseDisc(), 0u);
}

std::string g_seenText;
WinHandle g_seenParent = 0;
void NoteTheQuestion() {
  if (!WinIsMessageDialogOpen()) return;
  const WinHandle frame = WinGetWinHandleFromWindowID(kWinDialogueId);
  g_seenParent = WinGetParent(frame);
  const WinHandle label = WinGetChildWindow(frame, 0);
  char text[512];
  WinGetWindowText(label, text);
  g_seenText = text;
  WinSendMessage(frame, kWmChar, 27, 0);
}

TEST_F(Dialogue, WithNoCurrentScreenTheQuestionStandsOverTheRoot) {
  ScreenSetCurrentID(0);
  WinSetDialogWaitHookForTests(&NoteTheQuestion);
  EXPECT_EQ(FilAskRetry(), 0);  // Esc answers no
  EXPECT_EQ(g_seenParent, kWinRootHandle);
  EXPECT_EQ(g_seenText, WinGetTextFromID(kTxtRetryRead));
  ScreenSetCurrentID(900);
  EXPECT_EQ(CrsAskForCourseDisc(), 0u);
  EXPECT_EQ(g_seenParent, screen_);
  EXPECT_EQ(g_seenText.rfind(WinGetTextFromID(kTxtInsertCourseDisc), 0), 0u) << g_seenText;
}

TEST_F(Dialogue, InAutomaticMessageModeAMessageBoxClosesItselfWithEsc) {
  AutoMsgSetEnabled(1);
  const long start = os::ClockMs();
  EXPECT_EQ(WinMessageBox("Closing by itself"), 2);
  EXPECT_GE(os::ClockMs() - start, 1500);
  EXPECT_EQ(WinIsMessageDialogOpen(), 0);
  EXPECT_EQ(WinGetWindowStyle(b_), kWsEnabled | kWsSelected);
}

}  // namespace
