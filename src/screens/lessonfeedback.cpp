#include "screens/lessonfeedback.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "core/clock.h"
#include "core/memory.h"
#include "core/utility.h"
#include "course/course.h"
#include "anim/teletype.h"
#include "sim/ballflight.h"
#include "play/player.h"
#include "sim/swing.h"
#include "play/swingctl.h"
#include "screens/lesson.h"
#include "screens/lessonfiles.h"
#include "core/lessonstate.h"
#include "sound/manager.h"
#include "window/screenids.h"
#include "window/window.h"
#include "window/wingeom.h"
#include "platform/input.h"
#include "platform/statereset.h"
#include "platform/system.h"

namespace {

// ---- the table -----------------------------------------------------------------------------------

// A run of levels lo..hi at one priority.
struct Span {
  u8 priority, lo, hi;
};
struct RowSpec {
  const char* key;
  u32 holdOff;
  std::initializer_list<Span> spans;
};

// Levels 21 to 29 are 0 in every row.
const RowSpec kRows[kLesFeedbackRowCount] = {
    {"BETTER", 3, {{10, 0, 1}, {10, 3, 16}, {10, 20, 20}}},
    {"GREAT", 3, {{10, 0, 1}, {10, 3, 16}, {10, 20, 20}}},
    {"NICE", 3, {{10, 0, 1}, {10, 3, 16}, {10, 20, 20}}},
    {"GOOD", 3, {{10, 0, 1}, {10, 3, 16}, {10, 20, 20}}},
    {"WELLDONE", 3, {{10, 0, 1}, {10, 3, 16}, {10, 20, 20}}},
    {"EXCELLENT", 3, {{10, 3, 3}, {10, 5, 7}}},
    {"NOTHING", 3, {{50, 0, 16}, {50, 20, 20}}},
    {"NOBUTTON1", 3, {{10, 1, 16}, {10, 20, 20}}},
    {"NORHYTHM", 3, {{10, 0, 16}, {10, 20, 20}}},
    {"BUTTONS1", 3, {{50, 0, 16}, {50, 20, 20}}},
    {"MOUSEUPDOWN", 3, {{50, 0, 16}, {50, 20, 20}}},
    {"MOUSEDIR", 3, {{50, 0, 16}, {50, 20, 20}}},
    {"SLOWERSWING", 3, {{10, 5, 7}}},
    {"MOREBACKSWING", 3, {{60, 0, 16}, {60, 20, 20}}},
    {"NOBUTTON2", 3, {{10, 1, 16}, {10, 20, 20}}},
    {"CLUBOPEN", 10, {{20, 3, 5}, {20, 7, 10}, {20, 14, 15}, {20, 20, 20}, {9, 6, 6}}},
    {"CLUBCLOSED", 10, {{20, 3, 5}, {20, 7, 10}, {20, 14, 15}, {20, 20, 20}, {9, 6, 6}}},
    {"DIRCHANGE", 3, {}},
    {"FIRE1", 3, {}},
    {"SWINGRUSHED", 3, {}},
    {"BUTTONLETGO1", 3, {{10, 1, 16}, {10, 20, 20}}},
    {"FEEBLE", 3, {{50, 0, 16}, {50, 20, 20}}},
    {"SLOW", 3, {{50, 0, 16}, {50, 20, 20}}},
    {"SWINGTHRU", 3, {{50, 0, 10}, {50, 14, 16}, {50, 20, 20}}},
    {"FOLLOWTHRU1", 3, {{50, 0, 10}, {50, 14, 16}, {50, 20, 20}}},
    {"FOLLOWTHRU2", 3, {{50, 0, 10}, {50, 14, 16}, {50, 20, 20}}},
    {"RECAL1", 3, {}},
    {"RECAL2", 3, {}},
    {"MOUSECLICK", 3, {{50, 0, 16}, {50, 20, 20}}},
    {"BUTTONLETGO2", 3, {{10, 1, 16}, {10, 20, 20}}},
    {"EXPLAINMOVE", 7, {}},
    {"FIRE2", 3, {}},
    {"NORHYTHM2", 3, {{10, 1, 16}, {10, 20, 20}}},
    {"POWERGREAT", 3, {{10, 1, 1}, {10, 3, 16}, {10, 20, 20}, {20, 2, 2}}},
    {"POWERLONG", 3, {{10, 1, 1}, {10, 3, 16}, {10, 20, 20}, {20, 2, 2}}},
    {"POWERBACKSWING", 3, {{50, 1, 16}, {50, 20, 20}}},
    {"POWERFAST1", 3, {{50, 1, 16}, {50, 20, 20}}},
    {"POWERFAST2", 3, {{50, 1, 16}, {50, 20, 20}}},
    {"CURVEFADE", 1000, {{100, 3, 3}, {50, 5, 5}, {50, 20, 20}}},
    {"CURVEDRAW", 1000, {{100, 3, 3}, {50, 5, 5}, {50, 20, 20}}},
    {"LOFTEARLY", 3, {{60, 4, 4}, {50, 5, 10}, {50, 13, 16}, {50, 20, 20}}},
    {"LOFTLATE", 3, {{60, 4, 4}, {50, 5, 10}, {50, 13, 16}, {50, 20, 20}}},
    {"TOHITBALL", 3, {{20, 1, 16}, {20, 20, 20}}},
    {"NICE1", 3, {{10, 1, 3}, {10, 5, 7}}},
    {"LIKESWING", 3, {{10, 0, 3}, {10, 5, 7}}},
    {"STRIKEWELL", 3, {{10, 1, 3}, {10, 5, 7}}},
    {"SLOWERSWING1", 3, {}},
    {"SLOWERSWING2", 3, {}},
    {"HANDSFAST", 3, {}},
    {"MOUSECLICK1", 3, {{50, 5, 7}}},
    {"MOUSEDIR1", 3, {{50, 5, 7}}},
    {"CLUBOPEN1", 3, {}},
    {"CLUBCLOSED1", 3, {{20, 16, 16}}},
    {"WIDEOPEN", 3, {{20, 3, 3}, {20, 5, 5}, {20, 7, 7}, {9, 6, 6}}},
    {"VERYCLOSED", 3, {{20, 3, 3}, {20, 5, 5}, {20, 7, 7}, {20, 16, 16}, {9, 6, 6}}},
    {"EXPLAINMOVE1", 3, {{20, 3, 3}, {20, 5, 5}, {20, 7, 7}, {9, 6, 6}}},
    {"CHANGEANGLE", 3, {}},
    {"WRISTSLOCKED", 3, {{20, 3, 3}, {20, 5, 5}, {20, 7, 7}}},
    {"JERKY1", 3, {{10, 0, 0}}},
    {"JERKY2", 3, {{10, 0, 0}}},
    {"JERKY3", 3, {{10, 0, 0}}},
    {"BUTTONLETGO3", 3, {}},
    {"TIMID", 3, {{10, 0, 0}}},
    {"HITTHRU", 3, {{10, 0, 0}, {50, 1, 10}, {50, 14, 16}, {50, 20, 20}}},
    {"TEE2A", 3, {{60, 4, 4}, {50, 6, 6}}},
    {"TEE2B", 3, {{10, 4, 4}, {10, 6, 6}}},
    {"TEE2C", 3, {{10, 4, 4}, {10, 6, 6}}},
    {"TEE2D", 3, {{60, 4, 4}, {50, 6, 6}, {50, 14, 14}, {50, 17, 19}}},
    {"TEE3A", 3, {{50, 7, 7}}},
    {"TEE3B", 2, {{50, 7, 7}}},
    {"TEE3C", 3, {{20, 7, 7}}},
    {"ROUGH2A", 3, {{20, 9, 9}}},
    {"ROUGH2B", 3, {{50, 9, 9}}},
    {"ROUGH2C", 3, {{50, 9, 9}}},
    {"ROUGH3A", 3, {{20, 10, 10}}},
    {"PUTTING1A", 3, {{10, 11, 11}}},
    {"PUTTING1B", 3, {{50, 11, 11}}},
    {"PUTTING1C", 3, {{50, 11, 11}}},
    {"PUTTING1D", 3, {{50, 11, 11}}},
    {"PUTTING1E", 3, {{50, 11, 11}}},
    {"PUTTING2A", 3, {{20, 12, 12}, {20, 16, 16}}},
    {"PUTTING2B", 3, {{50, 12, 12}, {20, 16, 16}}},
    {"APPROACH1A", 3, {{50, 14, 14}, {20, 16, 16}}},
    {"APPROACH1B", 3, {{20, 14, 14}, {20, 16, 16}}},
    {"APPROACH1C", 3, {{50, 14, 14}, {20, 16, 16}}},
    {"APPROACH1D", 3, {{20, 8, 8}, {20, 11, 16}, {10, 17, 19}}},
    {"APPROACH1E", 3, {{20, 8, 8}, {20, 11, 16}, {10, 17, 19}}},
    {"APPROACH1F", 3, {{20, 8, 8}, {20, 11, 16}, {10, 17, 19}}},
    {"APPROACH2A", 3, {{30, 15, 15}}},
    {"APPROACH2B", 3, {{50, 15, 15}}},
    {"BUNKER1A", 3, {{20, 17, 18}}},
    {"BUNKER1B", 3, {{20, 17, 18}}},
    {"BUNKERSHORT", 3, {{50, 17, 18}}},
    {"BUNKERFAR", 3, {{50, 17, 18}}},
    {"BUNKER3A", 3, {{20, 19, 19}}},
    {"BUNKER3B", 3, {{20, 19, 19}}},
    {"BUNKER3C", 3, {{50, 19, 19}}},
    {"BUNKER3D", 3, {{50, 14, 14}, {50, 17, 19}}},
};

std::array<FeedbackRow, kLesFeedbackRowCount> BuildRows() {
  std::array<FeedbackRow, kLesFeedbackRowCount> rows{};
  for (u16 i = 0; i < kLesFeedbackRowCount; ++i) {
    FeedbackRow& r = rows[i];
    std::strncpy(r.key.data(), kRows[i].key, kLesKeySize - 1);
    r.holdOff = kRows[i].holdOff;
    for (const Span& s : kRows[i].spans) {
      for (u8 level = s.lo; level <= s.hi; ++level) r.priority[level] = s.priority;
    }
  }
  return rows;
}

// Row indices the analyses name.
enum Row : u16 {
  BETTER = 0, GREAT, NICE, GOOD, WELLDONE, EXCELLENT, NOTHING, NOBUTTON1, NORHYTHM, BUTTONS1,
  MOUSEUPDOWN, MOUSEDIR, SLOWERSWING, MOREBACKSWING, NOBUTTON2, CLUBOPEN, CLUBCLOSED, DIRCHANGE,
  FIRE1, SWINGRUSHED, BUTTONLETGO1, FEEBLE, SLOW, SWINGTHRU, FOLLOWTHRU1, FOLLOWTHRU2, RECAL1,
  RECAL2, MOUSECLICK, BUTTONLETGO2, EXPLAINMOVE, FIRE2, NORHYTHM2, POWERGREAT, POWERLONG,
  POWERBACKSWING, POWERFAST1, POWERFAST2, CURVEFADE, CURVEDRAW, LOFTEARLY, LOFTLATE, TOHITBALL,
  NICE1, LIKESWING, STRIKEWELL, SLOWERSWING1, SLOWERSWING2, HANDSFAST, MOUSECLICK1, MOUSEDIR1,
  CLUBOPEN1, CLUBCLOSED1, WIDEOPEN, VERYCLOSED, EXPLAINMOVE1, CHANGEANGLE, WRISTSLOCKED, JERKY1,
  JERKY2, JERKY3, BUTTONLETGO3, TIMID, HITTHRU, TEE2A, TEE2B, TEE2C, TEE2D, TEE3A, TEE3B, TEE3C,
  ROUGH2A, ROUGH2B, ROUGH2C, ROUGH3A, PUTTING1A, PUTTING1B, PUTTING1C, PUTTING1D, PUTTING1E,
  PUTTING2A, PUTTING2B, APPROACH1A, APPROACH1B, APPROACH1C, APPROACH1D, APPROACH1E, APPROACH1F,
  APPROACH2A, APPROACH2B, BUNKER1A, BUNKER1B, BUNKERSHORT, BUNKERFAR, BUNKER3A, BUNKER3B,
  BUNKER3C, BUNKER3D,
};

constexpr Fixed kMetre = 65536;
constexpr u32 kSecond = 1193046;
constexpr u32 kCommentGap = 1789570;     // 1.5 s after a comment's speech
// How long the comment's box stands empty before a new comment's words come: long enough to be
// seen, so that a comment in the same words as the last is seen to come.
constexpr u32 kCommentBlank = 357913;    // 0.3 s
constexpr u32 kCancelPause = 35791395;   // 30 s before a cancelled capture may end
// A text that should end by itself but has not after this long is given up.
constexpr u32 kTextLimit = 20 * kSecond;

constexpr WindowID kFeedbackTextWindow = kLesFeedbackText;
constexpr WindowID kBackMarker = 1233;
constexpr WindowID kDownMarker = 1234;
constexpr WindowID kBackBall = 1231;
constexpr WindowID kDownBall = 1232;
constexpr WindowID kBackPictures = 1240;
constexpr WindowID kDownPictures = 1250;

struct LessonFeedbackState {
  std::array<FeedbackRow, kLesFeedbackRowCount> rows = BuildRows();
  std::array<i16, kLesCaptureSize> samples{};
  u16 count = 0;
  u16 overflow = 0;
  // Set when the capture's "move the mouse" comment ended it: a movement after it takes the
  // end back, so the press of Swing still counts for a player who read before moving.
  u16 stillEnded = 0;
  u16 origin = 392;
  i16 backPosition = 240;
  i16 downPosition = 240;
  i16 backMarkerX = 392;
  i16 downMarkerX = 392;
  i16 backExtreme = 240;
  i16 downExtreme = 240;
  i16 furthestDown = 0;
  i16 lastDown = 240;
  i16 largestMovement = 0;
  f32 largestSpeed = 0;
  u8 rhythm[2] = {0, 0};
  u16 goodSwings = 0;
  std::array<i16, 10> given = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  i16 unspoken = -1;
  i16 current = -1;
  u16 due = 1;
  // Set once the comment given last stands typed and shown in its box.
  u16 commentShown = 1;
  // Set while a comment just given waits behind its emptied box (until `blankUntil`), and once
  // that empty box has been put on the screen.
  u16 blanking = 0;
  u16 blankShown = 0;
  u32 blankUntil = 0;
  u32 nextTime = 0;
  // When a capture that has overflowed may end (a cancel puts it 30 s ahead). It is not the
  // time before which no comment is given: a swing taken at once after Swing is commented on.
  u32 dueTime = 0;
  WorldPos start{};
  WorldPos rest{};
  u16 problem = 0;
  u8 side = 0;
  u16 sideFlag = 0;
  u16 pictureFlag = 0;
  u16 gauges = 0;
  u16 mousePictures = 0;
  u16 pictureIndex = 0;
  i16 handForTests = -1;
};
LessonFeedbackState gLessonFeedback;

i16 Hand() {
  if (gLessonFeedback.handForTests >= 0) return gLessonFeedback.handForTests;
  return PlrGetCurrentPlayer() < 64 ? static_cast<i16>(PlrGetDetail(kPlrDetailBackSwingRight, 0)) : 0;
}

// A marker position as its window's x.
i16 MarkerX(i32 position) { return static_cast<i16>(Hand() != 1 ? 632 - position : position); }

i32 HorizontalDistance(const WorldPos& a, const WorldPos& b) {
  const f64 dx = (static_cast<f64>(a.x) - b.x) / kMetre;
  const f64 dz = (static_cast<f64>(a.z) - b.z) / kMetre;
  return static_cast<i32>(std::sqrt(dx * dx + dz * dz) * kMetre);
}

// The window of an id, 0 when there is none (the panels exist only during lessons).
WinHandle Window(WindowID wid) {
  if (WinIsInitialised() == 0 || WinWindowIDExists(wid) == 0) return 0;
  return WinGetWinHandleFromWindowID(wid);
}

void PlaceWindow(WindowID wid, i16 x, i16 y, bool shown) {
  const WinHandle hwnd = Window(wid);
  if (hwnd == 0) return;
  WinSetWindowPos(hwnd, static_cast<u16>(std::clamp<i16>(x, 0, 639)), static_cast<u16>(y));
  WinSendMessage(hwnd, shown ? kWmShow : kWmHide, 0, 0);
}

u16 YOf(WindowID wid) {
  u16 x = 0, y = 0, w = 0, h = 0;
  if (WinGetWindowRectFromWindowID(wid, &x, &y, &w, &h) != 0) return 0;
  return y;
}

// The mouse pictures follow the markers; only while the panels exist.
void RedrawBackPictures() {
  if (gLessonFeedback.mousePictures == 0 || Window(kBackMarker) == 0) return;
  const i16 x = gLessonFeedback.backMarkerX;
  const WindowID shown = static_cast<WindowID>((gLessonFeedback.pictureFlag != 0 ? 1245 : kBackPictures) + gLessonFeedback.pictureIndex);
  for (WindowID wid : {1240, 1241, 1242, 1245, 1246, 1247}) {
    if (Window(wid) == 0) continue;
    PlaceWindow(wid, static_cast<i16>(x - 16), static_cast<i16>(YOf(wid)), wid == shown);
  }
  PlaceWindow(kBackBall, static_cast<i16>(gLessonFeedback.origin - 4), static_cast<i16>(YOf(kBackBall)), true);
  PlaceWindow(kBackMarker, static_cast<i16>(x - 6), static_cast<i16>(YOf(kBackMarker)),
              LesGetLevel() >= 4 && LesGetLessonKind() != 0);
}

void RedrawDownPictures() {
  if (gLessonFeedback.gauges == 0 || Window(kDownMarker) == 0) return;
  const i16 x = gLessonFeedback.downMarkerX;
  const WindowID shown = static_cast<WindowID>((gLessonFeedback.sideFlag != 0 ? 1255 : kDownPictures) + gLessonFeedback.side);
  for (WindowID wid : {1250, 1251, 1252, 1255, 1256, 1257}) {
    if (Window(wid) == 0) continue;
    PlaceWindow(wid, static_cast<i16>(x - 16), static_cast<i16>(YOf(wid)), wid == shown);
  }
  PlaceWindow(kDownBall, static_cast<i16>(gLessonFeedback.origin - 4), static_cast<i16>(YOf(kDownBall)), true);
  PlaceWindow(kDownMarker, static_cast<i16>(x - 6), static_cast<i16>(YOf(kDownMarker)), LesGetLevel() >= 4);
  if (const WinHandle h = Window(1230); h != 0) WinRepaintWindow(h);
}

i32 MarkerPosition(f32 speed) {
  return speed > 0 ? 240 + static_cast<i32>(204 * speed) : 240 + static_cast<i32>(52 * speed);
}

void Mark(u16 row) { gLessonFeedback.rows[row].wanted = 1; }
void Mark(std::initializer_list<u16> rows) {
  for (u16 r : rows) Mark(r);
}
void MarkPraise() { Mark({GREAT, NICE, GOOD, EXCELLENT, NICE1, LIKESWING, STRIKEWELL}); }

bool AnyRowWanted() {
  for (const FeedbackRow& r : gLessonFeedback.rows) {
    if (r.wanted != 0) return true;
  }
  return false;
}

// The wanted row of the highest priority at the level, hold-offs and the pause ignored (the
// first in table order among ties); -1 when none has a priority there.
i16 BestWantedRow(u8 level) {
  const u8 column = std::min<u8>(level, kLesLevelColumns - 1);
  i16 best = -1;
  for (u16 i = 0; i < kLesFeedbackRowCount; ++i) {
    const FeedbackRow& r = gLessonFeedback.rows[i];
    if (r.wanted != 0 && r.priority[column] > 0 && (best < 0 || r.priority[column] > gLessonFeedback.rows[static_cast<u16>(best)].priority[column])) {
      best = static_cast<i16>(i);
    }
  }
  return best;
}

// Level 0: the rhythm of the captured samples.
void MarkRhythm() {
  const u8 rhythm = LesRhythmClass();
  const u8 previous = gLessonFeedback.rhythm[0];
  if (rhythm == 1) {
    // Two clean rhythms in a row earn praise; the first after a poor one is an improvement.
    if (previous == 1) {
      MarkPraise();
      ++gLessonFeedback.goodSwings;
      LesSetNextAllowed(1);
    } else {
      Mark({BETTER, WELLDONE});
    }
  } else if (rhythm == 3 && gLessonFeedback.largestMovement != 0) {
    Mark(NORHYTHM);
  }
  gLessonFeedback.rhythm[1] = gLessonFeedback.rhythm[0];
  gLessonFeedback.rhythm[0] = rhythm;
  if (gLessonFeedback.largestMovement >= 1 && gLessonFeedback.largestMovement <= 4) Mark({FEEBLE, SLOW});
  if (gLessonFeedback.largestSpeed > 0.05f && gLessonFeedback.largestSpeed < 0.5f) {
    Mark(MOREBACKSWING);
  } else if (gLessonFeedback.largestSpeed > 0.5f && gLessonFeedback.downPosition >= 221 && gLessonFeedback.downPosition <= 239) {
    Mark({SWINGTHRU, HITTHRU, FOLLOWTHRU1, FOLLOWTHRU2});
  }
  if (gLessonFeedback.largestMovement == 0 || AnyRowWanted()) return;
  // The rules above speak of faults; a swing made as the step's words ask (slid aside, swept
  // back through and let go, the hand at rest when the swing ends) has none of them, and its
  // pupil heard nothing, swing after swing. A movement is always answered: one that never came
  // back through the ball is told to, an uneven one to keep its rhythm, a quick smooth one is
  // praised.
  if (gLessonFeedback.furthestDown <= 240) {
    Mark({SWINGTHRU, HITTHRU});
  } else if (rhythm >= 2) {
    Mark(NORHYTHM);
  } else if (gLessonFeedback.largestSpeed <= 0.05f) {
    Mark({FEEBLE, SLOW});
  } else {
    MarkPraise();
  }
}

// Types a row's words into the box, in place of the comment there. The box shows one comment at
// a time: the last one's lines would leave the new one's start under a fragment of it. Only the
// lines go: a clear would also stop the swing's and the ball's sounds, which may still play when
// a comment comes.
void TypeRow(const FeedbackRow& r, const char* how) {
  TtyClearLines(kLesFeedbackChannel);
  LesLoadText(kLesFeedbackChannel, r.key.data());
#ifdef TEEMARK_TEST_BUILD
  // The whole-program tests read which comment the player's swing was given.
  std::printf("lesson: feedback %s%s\n", r.key.data(), how);
  std::fflush(stdout);
#else
  (void)how;
#endif
  // The whole-program roads wait on it: how soon after a swing its comment comes.
  in::RaiseScriptCue("lesson-comment");
  gLessonFeedback.commentShown = 0;
  // Its words wait a moment behind the emptied box (the steps below show it): typed at once,
  // a comment in the last one's words left the box as it was, and the pupil saw no sign that
  // his swing had been answered.
  gLessonFeedback.blanking = 1;
  gLessonFeedback.blankShown = 0;
  gLessonFeedback.blankUntil = SysGetTicks32() + kCommentBlank;
}

#ifdef TEEMARK_TEST_BUILD
// The whole-program roads read when the comment's box was seen empty and when with its words.
void PrintBox(const char* what) {
  std::printf("lesson: comment box %s %ld\n", what, os::ClockMs());
  std::fflush(stdout);
}
#else
void PrintBox(const char*) {}
#endif

// Puts the comment's box on the screen as it stands now.
void ShowBox(const char* what) {
  const WinHandle box = Window(kFeedbackTextWindow);
  if (box == 0 || WinIsWindowShownOnScreen(box) == 0) return;
  WinRepaintWindow(box);
  if (what != nullptr) PrintBox(what);
}

// One step of the comment's channel. While a comment given waits behind its blank the channel
// is not advanced (it is still giving its comment: running), and the emptied box is shown once.
i16 StepComment() {
  // A comment cleared meanwhile (a new step, a cancel), or one without words, has none to wait.
  if (TtyIsChannelIdle(kLesFeedbackChannel) != 0) gLessonFeedback.blanking = 0;
  if (gLessonFeedback.blanking != 0) {
    if (gLessonFeedback.blankShown == 0) {
      gLessonFeedback.blankShown = 1;
      ShowBox("empty");
    }
    if (!SysTicksReached32(SysGetTicks32(), gLessonFeedback.blankUntil)) return kTtyRunning;
    gLessonFeedback.blanking = 0;
  }
  return TtyUpdateChannel(kLesFeedbackChannel, nullptr);
}

// Gives a row: its text into channel 2, its speech, and the pause before the next comment.
void GiveRow(u16 row) {
  FeedbackRow& r = gLessonFeedback.rows[row];
  TypeRow(r, "");
  const u32 duration = LesStartSpeech(r.speechLength, &r.speech);
  gLessonFeedback.nextTime = SysGetTicks32() + duration + kCommentGap;
  gLessonFeedback.due = 0;
}

// A swing whose comment the rules hold back (said too lately, or still within its hold-off)
// still gets its words: they are typed into the box, not spoken, and count as no choice
// (no hold-off, no ring, not current), so the pupil is never left swinging at an empty box.
void ShowRowUnspoken(u16 row) {
  TypeRow(gLessonFeedback.rows[row], " unspoken");
  gLessonFeedback.unspoken = static_cast<i16>(row);
}

i16 StepFeedbackUntilDone() {
  return LesRunTextUntil(&LesStepFeedbackText, 1u << kTtyAllDone, 0, kTextLimit);
}

}  // namespace

// ---- the table ---------------------------------------------------------------------------------------

const FeedbackRow& LesGetFeedbackRow(u16 row) { return gLessonFeedback.rows[std::min<u16>(row, kLesFeedbackRowCount - 1)]; }

i16 LesFindFeedbackRow(const char* key) {
  for (u16 i = 0; i < kLesFeedbackRowCount; ++i) {
    if (std::strncmp(gLessonFeedback.rows[i].key.data(), key, kLesKeySize) == 0) return static_cast<i16>(i);
  }
  return -1;
}

// ---- capture -------------------------------------------------------------------------------------------

void LesResetSwingCapture() {
  gLessonFeedback.downPosition = 240;
  gLessonFeedback.downMarkerX = static_cast<i16>(gLessonFeedback.origin);
  gLessonFeedback.largestMovement = 0;
  gLessonFeedback.count = 0;
}

i16 LesCaptureSample(i16 sample) {
  if (gLessonFeedback.count >= kLesCaptureSize) {
    gLessonFeedback.overflow = 1;
  } else {
    gLessonFeedback.samples[gLessonFeedback.count++] = sample;
  }
  constexpr u16 kEighth = kLesCaptureSize / 8;  // 374
  if (gLessonFeedback.stillEnded != 0 && (sample != 0 || gLessonFeedback.largestMovement != 0)) {
    // The player has done what the comment asked: it is no longer the current one, which would
    // swallow the comment on the swing he is making now.
    gLessonFeedback.stillEnded = 0;
    gLessonFeedback.overflow = 0;
    gLessonFeedback.current = -1;
  }
  if (gLessonFeedback.count <= kEighth) {
    // A swing that starts by pushing forward is no swing to comment on.
    if (gLessonFeedback.downPosition < 240 && sample < 1) gLessonFeedback.overflow = 1;
  } else if (gLessonFeedback.largestMovement == 0) {
    Mark(NOTHING);
    LesChooseFeedback(LesGetLevel());
    gLessonFeedback.count = 0;
    gLessonFeedback.overflow = 1;
    gLessonFeedback.stillEnded = 1;
  }
  return LesStepFeedbackText();
}

void LesTrackBackSwing(u16 hand, f32 speed) {
  const i32 position = MarkerPosition(speed);
  if (hand != 0) gLessonFeedback.backExtreme = static_cast<i16>(gLessonFeedback.backExtreme - 3);
  gLessonFeedback.backPosition = static_cast<i16>(position);
  gLessonFeedback.backExtreme = static_cast<i16>(std::min<i32>(gLessonFeedback.backExtreme, position));
  gLessonFeedback.backMarkerX = MarkerX(std::clamp<i32>(position, 188, 444));
  RedrawBackPictures();
}

void LesTrackDownSwing(u16 hand, f32 speed) {
  const i32 position = MarkerPosition(speed);
  if (hand != 0) {
    gLessonFeedback.downExtreme = static_cast<i16>(gLessonFeedback.downExtreme - 3);
    gLessonFeedback.lastDown = static_cast<i16>(position);
  }
  const i32 movement = std::abs(position - gLessonFeedback.lastDown);
  gLessonFeedback.largestMovement = static_cast<i16>(std::max<i32>(gLessonFeedback.largestMovement, movement));
  gLessonFeedback.lastDown = static_cast<i16>(position);
  gLessonFeedback.largestSpeed = std::max(gLessonFeedback.largestSpeed, speed);
  gLessonFeedback.furthestDown = static_cast<i16>(std::max<i32>(gLessonFeedback.furthestDown, position));
  gLessonFeedback.downExtreme = static_cast<i16>(std::max<i32>(gLessonFeedback.downExtreme, position));
  gLessonFeedback.downPosition = static_cast<i16>(position);
  gLessonFeedback.downMarkerX = MarkerX(position);
  RedrawDownPictures();
}

void LesSetSwingSide(u16 flag, i16 dx, i16 dy) {
  gLessonFeedback.sideFlag = flag;
  if (LesGetLevel() < 3) {
    gLessonFeedback.side = 0;
    return;
  }
  const i32 sideways = dx >= 0 ? -dy : dy;
  const bool swap = Hand() == 1;
  if (sideways >= -5 && sideways <= 5) {
    gLessonFeedback.side = 0;
  } else if (sideways < -12) {
    gLessonFeedback.side = swap ? 2 : 1;
  } else if (sideways > 12) {
    gLessonFeedback.side = swap ? 1 : 2;
  }
  RedrawDownPictures();
}

void LesSetPictureFlag(u16 flag) {
  gLessonFeedback.pictureFlag = flag;
  RedrawBackPictures();
}

u16 LesIsEarlyLevel() { return LesGetLevel() < 3 ? 1 : 0; }

void LesGiveSwingFeedback() {
  gLessonFeedback.downMarkerX = static_cast<i16>(gLessonFeedback.origin);
  gLessonFeedback.backMarkerX = static_cast<i16>(gLessonFeedback.origin);
  LesAnalyseSwing(0);
  gLessonFeedback.count = 0;
  gLessonFeedback.overflow = 0;
  gLessonFeedback.stillEnded = 0;
}

void LesAfterSwingFeedback() {
  LesGiveSwingFeedback();
  LesRunTextUntil(&LesStepLessonAndFeedbackText, 1u << kTtyAllDone, kSecond, kTextLimit);
}

u16 LesFinishPendingText() {
  if (!SysTicksReached32(SysGetTicks32(), gLessonFeedback.dueTime) || gLessonFeedback.overflow == 0) return 0;
  LesRunTextUntil(&LesStepLessonAndFeedbackText, 1u << kTtyAllDone, 0, kTextLimit);
  return 1;
}

void LesSweptWithoutButton() {
  // A comment still typing (the stillness's, say) finishes first; this one must be heard, not
  // dropped for coming within the pause after it.
  StepFeedbackUntilDone();
  gLessonFeedback.current = -1;
  gLessonFeedback.due = 1;
  Mark({NOBUTTON1, NOBUTTON2});
  LesChooseFeedback(LesGetLevel());
  StepFeedbackUntilDone();
  gLessonFeedback.overflow = 0;
  gLessonFeedback.stillEnded = 0;
  LesResetSwingCapture();
}

void LesShotResult(const WorldPos* rest) {
  const u8 kind = LesGetLessonKind();
  WorldPos start{};
  if (PlrGetCurrentPlayer() < 64) PlrGetBallPosition(&start);
  if (LesIsLessonActive() != 0 && kind == 3) {
    StepFeedbackUntilDone();
    LesRecordShotPoints(&start, rest);
    LesAnalyseSwing(LesGetLevel());
    StepFeedbackUntilDone();
    // The shot is judged: the next address starts a capture of its own. Kept, the swing's and
    // the flight's samples would already count past an eighth with the analysis's movement
    // cleared, and the next address would hear "Move the mouse to swing." at its first samples.
    LesResetSwingCapture();
  } else if (LesIsLessonActive() != 0 && kind == 0) {
    LesRunTextUntil(&LesStepLessonText, 1u << kTtyAllDone, 0, kTextLimit);
  } else if (LesIsCourseLesson() != 0) {
    // On a lesson hole the player plays freely and is shown how far his shot went.
    LesRecordShotPoints(&start, rest);
    LesShowDistance(LesGatherShotFacts().distance);
  }
}

void LesSwingProblem(u16 code) {
  const u8 kind = LesGetLessonKind();
  if (LesIsLessonActive() == 0 || (kind != 2 && kind != 3)) {
    gLessonFeedback.problem = 0;
    return;
  }
  if (code == 16 || code > 20) {
    gLessonFeedback.problem = 0;
    return;
  }
  gLessonFeedback.problem = code;
  if (code != 0 && LesStepFeedbackText() == kTtyAllDone) {
    switch (code) {
      case 1: Mark({MOUSECLICK, BUTTONS1}); break;
      case 2: Mark(MOUSEDIR); break;
      case 3: Mark(MOUSEUPDOWN); break;
      case 4: case 5: Mark({RECAL1, RECAL2}); break;
      case 6: Mark(MOREBACKSWING); break;
      case 7: Mark(TOHITBALL); break;
      case 8: Mark({TOHITBALL, BUTTONLETGO1}); break;
      case 9: case 19: Mark({TOHITBALL, BUTTONLETGO2}); break;
      case 10: Mark(CURVEFADE); break;
      case 11: Mark(CURVEDRAW); break;
      case 12: Mark({WIDEOPEN, CLUBOPEN1, CLUBOPEN}); break;
      case 13: Mark({VERYCLOSED, CLUBCLOSED1, CLUBCLOSED}); break;
      case 14: case 15: Mark({WRISTSLOCKED, EXPLAINMOVE1, TEE3A}); break;
      case 17: case 18: Mark({JERKY1, JERKY2, JERKY3, NORHYTHM}); break;
      default: break;
    }
    if (code <= 9 || code == 17 || code == 18) LesChooseFeedback(LesGetLevel());
  }
  LesChooseFeedback(LesGetLevel());
  LesRunTextUntil(&LesStepFeedbackText, (1u << kTtyTextDoneSpeaking) | (1u << kTtyAllDone), 0, kTextLimit);
}

// ---- analysis -------------------------------------------------------------------------------------------

LesShotFacts LesGatherShotFacts() {
  LesShotFacts f;
  WorldPos pin{};
  CrsGetPinPos(&pin);
  f.distance = HorizontalDistance(gLessonFeedback.start, gLessonFeedback.rest);
  f.startToPin = HorizontalDistance(gLessonFeedback.start, pin);
  f.restToPin = HorizontalDistance(gLessonFeedback.rest, pin);
  f.fault = MouGetLastSwingFault();
  const LieWord lie = BflGetLie();
  f.holed = ((lie >> 8) & 0x7F) == kBflLieClassHoled ? 1 : 0;
  f.restSurface = static_cast<u8>(lie & 0xFF);
  f.rollShare = BflGetShotStatistic(3);
  for (u16 i = 0; i < 3; ++i) f.measure[i] = MouGetSwingMeasure(i);
  return f;
}

u8 LesRhythmClass() {
  if (gLessonFeedback.count <= 2) return 0;
  u16 i = 0;
  while (i < gLessonFeedback.count && gLessonFeedback.samples[i] >= 0) ++i;
  // A still sample has no sign: the hand resting for a sample (at the top, or a slow slide read
  // between two of the mouse's reports) is no change of direction. Counted as one, a smooth slow
  // back swing read as jerky, and the pupil was told to keep an even rhythm.
  u16 changes = 0;
  bool negative = true;
  for (u16 k = static_cast<u16>(i + 1); k < gLessonFeedback.count; ++k) {
    const i16 sample = gLessonFeedback.samples[k];
    if (sample == 0) continue;
    if ((sample < 0) != negative) ++changes;
    negative = sample < 0;
  }
  if (changes >= 5) return 3;
  if (changes >= 2) return 2;
  return gLessonFeedback.downPosition < 200 ? 1 : 0;
}

namespace {

bool CleanStrike(const LesShotFacts& f) { return f.fault < 10 || f.fault >= 16; }

}  // namespace

u16 LesMarkRowsForShot(u8 level, const LesShotFacts& f) {
  const bool clean = CleanStrike(f);
  const i32 d = f.distance;
  const i32 percent = f.startToPin == 0
                          ? 100
                          : static_cast<i32>(100 * static_cast<i64>(f.restToPin) / f.startToPin);
  const bool onGreen = f.restSurface == 1;
  const bool shortOfPin = f.startToPin > d + kMetre;
  const bool longOfPin = f.startToPin + kMetre < d;
  // Levels 4, 6 and 20 read the loft marker by the swing's own direction; 14 to 19 read the
  // window's x as it stands.
  const i32 loft = gLessonFeedback.downPosition;
  const i32 x = gLessonFeedback.downMarkerX;
  u16 success = 0;
  switch (level) {
    case 0:
      MarkRhythm();
      break;
    case 1:
      if (d > 200 * kMetre && clean) {
        MarkPraise();
        Mark(POWERLONG);
        success = 1;
      }
      break;
    case 2:
    case 7:
      if (gLessonFeedback.furthestDown >= 421 && d > 200 * kMetre && clean) {
        Mark({POWERLONG, POWERGREAT, TEE3C});
        MarkPraise();
        success = 1;
      } else if (gLessonFeedback.furthestDown > 400) {
        Mark(TEE3B);
      } else if (gLessonFeedback.furthestDown < 400) {
        Mark(POWERBACKSWING);
      }
      break;
    case 3:
    case 5:
      if (clean && d > 100 * kMetre) {
        MarkPraise();
        success = 1;
      }
      break;
    case 4:
    case 6:
    case 20:
      if (loft >= 401) {
        Mark({TEE2A, LOFTEARLY});
      } else if (loft >= 215) {
        if (d > 200 * kMetre) Mark(TEE2B);
        if (loft > 300) Mark(TEE2C);
        success = 1;
      } else {
        Mark({TEE2D, LOFTLATE});
      }
      break;
    case 8:
      if (f.holed != 0) {
        Mark(APPROACH1F);
      } else if (percent < 8) {
        Mark({APPROACH1D, APPROACH1E});
      }
      break;
    case 9:
      if (f.measure[0] > 0.065) {
        Mark(ROUGH2C);
      } else if (f.measure[0] > 0.0) {
        Mark(ROUGH2A);
      } else {
        Mark(ROUGH2B);
      }
      break;
    case 10:
      if (f.rollShare >= 24 && d > 140 * kMetre) Mark(ROUGH3A);
      break;
    case 11:
    case 12:
    case 13:
      if (f.startToPin == f.restToPin) break;
      if (f.holed == 0 && !clean) {
        Mark(PUTTING1A);
      } else if (f.holed != 0) {
        Mark({APPROACH1D, APPROACH1E, APPROACH1F});
      } else if (f.startToPin <= d + kMetre) {
        if (longOfPin) Mark(PUTTING1B);
      } else {
        const f64 ratio = f.measure[1] == 0 ? 1.0 : f.measure[2] / f.measure[1];
        if (ratio > 1.5) {
          Mark({PUTTING1D, PUTTING1E});
        } else {
          Mark(PUTTING1C);
        }
      }
      break;
    case 14:
      if (f.holed != 0) {
        Mark(APPROACH1F);
      } else if (percent < 8 && onGreen) {
        Mark({APPROACH1D, APPROACH1E});
      } else if (shortOfPin && x > 270) {
        Mark(APPROACH1A);
      } else if (x < 230) {
        Mark({APPROACH1C, TEE2D, LOFTLATE});
      }
      break;
    case 15:
      if (f.holed != 0) {
        Mark(APPROACH1F);
      } else if (x < 240 && onGreen) {
        if (percent < 3) Mark(APPROACH2A);
        if (percent < 8) Mark({APPROACH1D, APPROACH1E});
      } else if (x > 240) {
        Mark(APPROACH2B);
      }
      break;
    case 16:
      if (f.holed != 0) {
        Mark(APPROACH1F);
      } else if (x > 270 && onGreen && (f.fault == 10 || f.fault == 14)) {
        gLessonFeedback.problem = f.fault;
        if (percent < 3) {
          Mark({APPROACH1D, APPROACH1E});
        } else if (percent < 8) {
          Mark({PUTTING2A, APPROACH1B});
        }
      } else if (shortOfPin && x > 270) {
        Mark({PUTTING2B, APPROACH1A});
      } else if (x < 230) {
        Mark(APPROACH1C);
      }
      break;
    case 17:
    case 18:
    case 19:
      if (f.holed != 0) {
        Mark(APPROACH1F);
      } else if (f.restToPin < kMetre) {
        Mark({APPROACH1D, APPROACH1E});
      } else if (f.restToPin < 3 * kMetre && x > 270) {
        Mark({BUNKER1A, BUNKER3A});
      } else if (f.restToPin < 3 * kMetre) {
        Mark({BUNKER1B, BUNKER3B});
      } else if (shortOfPin && x > 270) {
        Mark(BUNKERSHORT);
      } else if (longOfPin && x > 270) {
        Mark(BUNKERFAR);
      } else if (x < 230) {
        Mark({TEE2D, BUNKER3D});
      }
      break;
    default:
      break;
  }
  if (success != 0) LesSetNextAllowed(1);
  return success;
}

void LesAnalyseSwingWith(u8 level, const LesShotFacts& facts) {
  if (gLessonFeedback.current != -1) {
    gLessonFeedback.current = -1;
    return;
  }
  if (LesStepFeedbackText() != kTtyAllDone) return;
  LesMarkRowsForShot(level, facts);
  // Most levels measure only what stands out (the rough lesson only a ball near the pin): a
  // pupil who struck the ball cleanly as the words asked would hear nothing and could not tell
  // whether the lesson saw his swing at all. The clean strike itself is praised.
  if (level != 0 && !AnyRowWanted() && CleanStrike(facts)) MarkPraise();
  const i16 wanted = BestWantedRow(level);
  gLessonFeedback.unspoken = -1;
  if (LesChooseFeedback(level) == -1 && wanted >= 0) ShowRowUnspoken(static_cast<u16>(wanted));
  gLessonFeedback.problem = 0;
  gLessonFeedback.furthestDown = 0;
  gLessonFeedback.largestMovement = 0;
  gLessonFeedback.largestSpeed = 0;
}

void LesAnalyseSwing(u8 level) {
  // The rhythm needs no shot; only the other levels look at the ground and the pin.
  LesAnalyseSwingWith(level, level == 0 ? LesShotFacts{} : LesGatherShotFacts());
}

void LesMarkFeedback(const char* key) {
  const i16 row = LesFindFeedbackRow(key);
  if (row >= 0) Mark(static_cast<u16>(row));
}

i16 LesChooseFeedback(u8 level) {
  const u8 column = std::min<u8>(level, kLesLevelColumns - 1);
  if (gLessonFeedback.due == 0 && !SysTicksReached32(SysGetTicks32(), gLessonFeedback.nextTime)) {
    gLessonFeedback.current = -1;
    for (FeedbackRow& r : gLessonFeedback.rows) r.wanted = 0;
    return -1;
  }
  gLessonFeedback.due = 1;
  std::array<u16, kLesFeedbackRowCount> tied{};
  u16 tiedCount = 0;
  u8 best = 0;
  for (u16 i = 0; i < kLesFeedbackRowCount; ++i) {
    FeedbackRow& r = gLessonFeedback.rows[i];
    if (r.holdOffLeft == 0 && r.wanted != 0) {
      const u8 p = r.priority[column];
      if (p > best) {
        best = p;
        tiedCount = 0;
      }
      if (p == best && p > 0) tied[tiedCount++] = i;
    }
    r.wanted = 0;
  }
  i16 picked = -1;
  if (best > 0 && tiedCount > 0) {
    picked = static_cast<i16>(tied[(UtlRandom() >> 16) % tiedCount]);
    std::copy_backward(gLessonFeedback.given.begin(), gLessonFeedback.given.end() - 1, gLessonFeedback.given.end());
    gLessonFeedback.given[0] = picked;
    GiveRow(static_cast<u16>(picked));
    gLessonFeedback.rows[static_cast<u16>(picked)].holdOffLeft = gLessonFeedback.rows[static_cast<u16>(picked)].holdOff;
  }
  // Only the row this choice gave is spared the count. Sparing the newest of the ring whether
  // or not it was given now held a row for ever once nothing else came: a chip short of the pin
  // again and again wants that one row alone, and the pupil heard it once in the whole step.
  for (u16 i = 0; i < kLesFeedbackRowCount; ++i) {
    if (static_cast<i16>(i) == picked) continue;
    if (gLessonFeedback.rows[i].holdOffLeft > 0) --gLessonFeedback.rows[i].holdOffLeft;
  }
  gLessonFeedback.current = picked;
  return picked;
}

void LesResetFeedback() {
  gLessonFeedback.problem = 0;
  for (FeedbackRow& r : gLessonFeedback.rows) r.holdOffLeft = 0;
  gLessonFeedback.given.fill(-1);
}

void LesCancelFeedback() {
  gLessonFeedback.dueTime = SysGetTicks32() + kCancelPause;
  gLessonFeedback.rhythm[0] = gLessonFeedback.rhythm[1] = 0;
  gLessonFeedback.goodSwings = 0;
  TtyClearChannel(kLesFeedbackChannel);
}

i16 LesStepFeedbackText() {
  const i16 result = StepComment();
  if (result == kTtyTextDoneSpeaking || result == kTtyAllDone) {
    ShowBox(gLessonFeedback.commentShown == 0 ? "words" : nullptr);
    gLessonFeedback.commentShown = 1;
  }
  return result;
}

void LesShowGivenComment() {
  LesRunTextUntil(&LesStepFeedbackText, (1u << kTtyTextDoneSpeaking) | (1u << kTtyAllDone), 0, kTextLimit);
}

i16 LesStepLessonAndFeedbackText() {
  // The comment's box is shown once its words are all typed; the wait calls this every
  // millisecond, and the screen need not be shown again each time while the speech plays.
  const i16 comment = StepComment();
  if ((comment == kTtyTextDoneSpeaking || comment == kTtyAllDone) && gLessonFeedback.commentShown == 0) {
    gLessonFeedback.commentShown = 1;
    ShowBox("words");
  }
  return LesStepLessonText();
}

void LesPrepareFeedbackSpeech() {
  const u8 column = std::min<u8>(LesGetLevel(), kLesLevelColumns - 1);
  for (FeedbackRow& r : gLessonFeedback.rows) {
    if (r.priority[column] != 0 && r.speech == 0) {
      LesLoadText(kLesFeedbackChannel, r.key.data());
      if (TtyIsChannelIdle(kLesFeedbackChannel) == 0) r.speechLength = LesLoadSpeech(TtyGetTextBuffer(), &r.speech);
    } else if (r.priority[column] == 0 && r.speech != 0) {
      MemUnLockMemoryBlock(r.speech);
      MemFreeMemory(&r.speech);
      r.speech = 0;
      r.speechLength = 0;
    }
  }
  TtyClearChannel(kLesFeedbackChannel);
}

void LesFreeSpeech() {
  SndStopAllEffects();
  if (MemHandle* step = LesGetLessonSpeech(); *step != 0) {
    MemUnLockMemoryBlock(*step);
    MemFreeMemory(step);
    *step = 0;
  }
  for (FeedbackRow& r : gLessonFeedback.rows) {
    if (r.speech != 0) {
      MemUnLockMemoryBlock(r.speech);
      MemFreeMemory(&r.speech);
    }
    r.speech = 0;
    r.speechLength = 0;
  }
}

void LesClearFeedbackSpeechHandles() {
  for (FeedbackRow& r : gLessonFeedback.rows) {
    r.speech = 0;
    r.speechLength = 0;
  }
}

// ---- state ---------------------------------------------------------------------------------------------

void LesSetCaptureOrigin(u16 x) { gLessonFeedback.origin = x; }
u16 LesGetCaptureOrigin() { return gLessonFeedback.origin; }

void LesSetPictureState(u16 gauges, u16 mousePictures, u16 pictureIndex) {
  gLessonFeedback.gauges = gauges;
  gLessonFeedback.mousePictures = mousePictures;
  gLessonFeedback.pictureIndex = std::min<u16>(pictureIndex, 2);
  gLessonFeedback.downMarkerX = static_cast<i16>(gLessonFeedback.origin);
  gLessonFeedback.backMarkerX = static_cast<i16>(gLessonFeedback.origin);
  RedrawBackPictures();
  RedrawDownPictures();
}

i16 LesGetCurrentFeedbackRow() { return gLessonFeedback.current; }
void LesClearCurrentFeedbackRow() { gLessonFeedback.current = -1; }
u16 LesGetProblemCode() { return gLessonFeedback.problem; }
u8 LesGetSwingSide() { return gLessonFeedback.side; }

void LesRecordShotPoints(const WorldPos* start, const WorldPos* rest) {
  if (start != nullptr) gLessonFeedback.start = *start;
  if (rest != nullptr) gLessonFeedback.rest = *rest;
}

LesCaptureView LesGetCaptureView() {
  LesCaptureView v;
  v.count = gLessonFeedback.count;
  v.overflow = gLessonFeedback.overflow;
  v.backPosition = gLessonFeedback.backPosition;
  v.downPosition = gLessonFeedback.downPosition;
  v.backMarkerX = gLessonFeedback.backMarkerX;
  v.downMarkerX = gLessonFeedback.downMarkerX;
  v.furthestDown = gLessonFeedback.furthestDown;
  v.largestMovement = gLessonFeedback.largestMovement;
  v.largestSpeed = gLessonFeedback.largestSpeed;
  v.rhythm[0] = gLessonFeedback.rhythm[0];
  v.rhythm[1] = gLessonFeedback.rhythm[1];
  v.goodSwings = gLessonFeedback.goodSwings;
  v.given = gLessonFeedback.given;
  v.unspoken = gLessonFeedback.unspoken;
  v.due = gLessonFeedback.due;
  v.nextTime = gLessonFeedback.nextTime;
  v.dueTime = gLessonFeedback.dueTime;
  return v;
}

void LesSetHandForTests(i16 detail7) { gLessonFeedback.handForTests = detail7; }
bool LesPanelMirrored() { return Hand() != 1; }

void LesSetSamplesForTests(const i16* samples, u16 count) {
  gLessonFeedback.count = std::min<u16>(count, kLesCaptureSize);
  std::copy(samples, samples + gLessonFeedback.count, gLessonFeedback.samples.begin());
}

// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kLessonFeedbackReset(kStateLayerScreens, [] { gLessonFeedback = LessonFeedbackState{}; });
