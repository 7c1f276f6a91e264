// The score card: the grid a fixture round fills (rows, texts, colours, par rows, totals), the
// sliders and the page button, the standings of a big field, the rule continue decides by, the
// cell texts of the formats, the tournament and round messages with their bounds, the timer,
// and the match-strokes note.
#include "screens/scorecard.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ai/aiplayers.h"
#include "core/options.h"
#include "core/textids.h"
#include "course/cardyards.h"
#include "course/course.h"
#include "sim/matchsettings.h"
#include "play/player.h"
#include "sim/scoring.h"
#include "sim/standings.h"
#include "platform/system.h"
#include "sim/ballflight.h"
#include "play/game.h"
#include "play/gamesound.h"
#include "play/gametexts.h"
#include "play/holeplay.h"
#include "screens/halloffame.h"
#include "display/font.h"
#include "display/screen.h"
#include "screenfixture.h"
#include "support/players.h"
#include "support/tournament.h"
#include "window/dialogue.h"
#include "window/slider.h"
#include "window/wingeom.h"
#include "window/winloop.h"
#include "window/winlooks.h"

namespace {

// Hole h of par kPars[h - 1] and stroke index h on every tee; every tee of par 72, rating 72.0
// and slope 113, so that a course handicap equals the handicap index.
constexpr int kPars[18] = {4, 3, 5, 4, 4, 3, 4, 5, 4, 4, 3, 5, 4, 4, 3, 4, 5, 4};

void SetCourse() {
  auto* course = const_cast<CourseRecord*>(CrsGetCourseRecord());
  for (int t = 0; t < kCrsTeeCount; ++t) {
    course->teeValue1[t] = 72;
    course->teeRating[t] = 72.0f;
    course->teeValue2[t] = 113;
    for (int h = 0; h < 18; ++h) {
      course->holes[h].parAndIndex[t] = static_cast<u8>(((kPars[h] - 3) << 5) | (h + 1));
    }
  }
  std::snprintf(course->shortName, sizeof course->shortName, "Demo Links");
}

class ScoreCard : public screentest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    os::SetTestClock(&clock_);
    PlrResetAll();
    MatchResetSettings();
    MatchSetOption(1, 1);
    CrsSetCurrentCourse(3);
    SetCourse();
    for (u16 h = 0; h < kMatchHoleCount; ++h) MatchSetHoleInPlay(h, 1);
    MatchSaveHoles();
  }
  void TearDown() override {
    WinSetDialogWaitHookForTests(nullptr);
    PlrClearAll(1);
    ScreenTest::TearDown();
  }

  static u16 Add(const char* name, i16 index, u8 type = kPlrTypeHuman, u8 group = 0) {
    return testsupport::AddPlayer(name, index, type, group);
  }
  // Scores a hole through the scoring module, as the end of a hole does.
  static void Score(u16 slot, u16 hole, u16 strokes) {
    ASSERT_EQ(PlrSelectPlayer(slot), 0);
    PlrSetHole(static_cast<u8>(hole));
    PlrSetStrokes(strokes);
    PlrSetHoleStatus(1);
    PlrRecordHoleScore();
  }
  static std::string Cell(u16 key, u16 column) {
    return TextOfWindow(static_cast<WindowID>(kScdCellIdBase + key + column));
  }
  static u8 CellColour(u16 key, u16 column) {
    return WinGetTextColour(Handle(static_cast<WindowID>(kScdCellIdBase + key + column)));
  }
  static void Command(WindowID wid, u16 code) { WinSendMessageToWindowID(wid, kWmCommand, code, 0); }
  void Advance(u64 ms) { clock_ += ms * 1'000'000ull; }
  // Delivers every delayed message due by now.
  static void Deliver() {
    for (int i = 0; i < 8 && WinCountDelayedMessages() > 0; ++i) WinDeliverDelayedMessages(0);
  }

  // Text with its line breaks and runs of blanks made single blanks: a message box wraps its
  // text, so the words are what is compared.
  static std::string Words(const std::string& text) {
    std::string out;
    for (const char ch : text) {
      if (ch == '\n' || ch == ' ') {
        if (!out.empty() && out.back() != ' ') out += ' ';
      } else {
        out += ch;
      }
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
  }
  // The words of the open message dialogue's text ("" without one).
  static std::string DialogueWords() {
    if (!WinWindowIDExists(kWinDialogueId)) return "";
    const WinHandle frame = WinGetWinHandleFromWindowID(kWinDialogueId);
    std::string longest;
    for (u16 j = 0; j < 8; ++j) {
      const WinHandle h = WinGetChildWindow(frame, j);
      u32 length = 0;
      if (h == 0 || WinGetWindowClass(h) != 4 || WinGetWindowTextLength(h, &length) != 0 || length < 2) continue;
      std::string text(length, '\0');
      WinGetWindowText(h, text.data());
      text.pop_back();
      if (text.size() > longest.size()) longest = text;
    }
    return Words(longest);
  }
  // A message box waits for its answer: this hook reads each box shown and closes it, as the
  // player's OK would.
  static std::vector<std::string>& Boxes() {
    static std::vector<std::string> boxes;
    return boxes;
  }
  static void AnswerBoxes() {
    Boxes().clear();
    WinSetDialogWaitHookForTests([] {
      Boxes().push_back(DialogueWords());
      WinCloseMessageDialog();
    });
  }

  u64 clock_ = 1'000'000'000ull;
};

// ---- the group page of a fixture round ---------------------------------------------------------

TEST_F(ScoreCard, GroupPageOfAStrokePlayRoundWithHandicaps) {
  MatchSetOption(0, kFormatStroke);
  MatchSetOption(11, 1);
  // Ann plays off 1.0 (one stroke, on the hole of stroke index 1), Bob off 0.0.
  const u16 ann = Add("Ann Able", 10);
  const u16 bob = Add("Bob", 0);
  // Pars 4 3 5 4 4 3 4: Ann 2 (eagle), 2 (birdie), 5 (par), 7 (triple), 6 (double), 4 (bogey),
  // 1 (3 under); Bob 4 on hole 1 only.
  const u16 ann7[] = {2, 2, 5, 7, 6, 4, 1};
  for (u16 h = 1; h <= 7; ++h) Score(ann, h, ann7[h - 1]);
  Score(bob, 1, 4);
  PlrSelectPlayer(bob);
  CrsSetCurrentHole(7);
  ASSERT_EQ(ScdCreateScoreCard(0), 0);
  EXPECT_EQ(ScdGetPageFlag(), 1);
  EXPECT_TRUE(WinWindowIDExists(kScdGroupPage));
  EXPECT_FALSE(WinWindowIDExists(kScdRowSlider));
  // Two players of one per group: G 2, S 1, R 1, N 2 (stroke play with handicaps), B 2; G x B
  // = 4 is below 13, so the grid's top is 124 - 3 x 5 = 109 and the rows start at 129; the
  // block is 2 x 19 + 2 + 5 = 45 high.
  const ScdLayout layout = ScdComputeLayout(1);
  EXPECT_EQ(layout.groups, 2);
  EXPECT_EQ(layout.rowKinds, 2);
  EXPECT_EQ(layout.blockRows, 2);
  EXPECT_EQ(layout.gridTop, 109);
  EXPECT_EQ(ScdBlockTop(layout, 0), 129);
  EXPECT_EQ(ScdBlockTop(layout, 1), 174);
  u16 x = 0, y = 0;
  WinGetWindowPos(Handle(kScdTopBar), &x, &y);
  EXPECT_EQ(y, 108);
  // Keys (((g x S + s) x R + r) x N + k) x 12: Ann's net row (kind 0) 0, her gross row 12;
  // Bob's 24 and 36. The gross row (kind 1) stands above the net row.
  WinGetWindowPos(Handle(kScdCellIdBase + 12), &x, &y);
  EXPECT_EQ(y, 129);
  WinGetWindowPos(Handle(kScdCellIdBase + 0), &x, &y);
  EXPECT_EQ(y, 148);
  EXPECT_EQ(Cell(12, 11), "Score");
  EXPECT_EQ(Cell(0, 11), "Net");
  // Gross, coloured by the score against par: G (71) 3 or more under ... M (77) 3 or more over.
  const char* gross[] = {" 2", " 2", " 5", " 7", " 6", " 4", " 1", "", ""};
  const u8 colours[] = {'H', 'I', 'J', 'M', 'L', 'K', 'G', 20, 20};
  for (u16 c = 0; c < 9; ++c) {
    EXPECT_EQ(Cell(12, c), gross[c]) << c;
    EXPECT_EQ(CellColour(12, c), colours[c]) << c;
  }
  // Net: one stroke off hole 1 only; net cells keep colour 20.
  EXPECT_EQ(Cell(0, 0), " 1");
  EXPECT_EQ(Cell(0, 1), " 2");
  EXPECT_EQ(CellColour(0, 0), 20);
  // Totals: gross 27, net 26; running score (net against par: 26 - 27) on the net row only.
  EXPECT_EQ(Cell(12, 9), "27");
  EXPECT_EQ(Cell(0, 9), "26");
  EXPECT_EQ(Cell(0, 10), "-1");
  EXPECT_EQ(Cell(12, 10), "");
  // Bob: par on hole 1, running "+0".
  EXPECT_EQ(Cell(36, 0), " 4");
  EXPECT_EQ(CellColour(36, 0), 'J');
  EXPECT_EQ(Cell(24, 10), "+0");
  // Names and handicaps; the player line of a one-word name is the name alone.
  EXPECT_EQ(TextOfWindow(kScdNameIdBase), "Able, Ann");
  EXPECT_EQ(TextOfWindow(kScdNameIdBase + 1), "  1.0");
  EXPECT_EQ(TextOfWindow(kScdNameIdBase + 2), "Bob");
  // Par and stroke-index rows under the blocks: pars of holes 1-9 and their sum 36.
  EXPECT_EQ(TextOfWindow(kScdParFirst), " 4");
  EXPECT_EQ(TextOfWindow(kScdParFirst + 2), " 5");
  EXPECT_EQ(TextOfWindow(kScdParTotal), "36");
  EXPECT_EQ(TextOfWindow(kScdStrokeIndexFirst + 8), " 9");
  // The card only read the players: Bob is still current.
  EXPECT_EQ(PlrGetCurrentPlayer(), bob);
}

TEST_F(ScoreCard, HoleSliderArrowsStopAtTheFirstAndLastColumn) {
  Add("Ann", 0);
  Score(0, 10, 4);
  CrsSetCurrentHole(1);
  ASSERT_EQ(ScdCreateScoreCard(0), 0);
  ASSERT_EQ(ScdGetFirstColumn(), 0);
  EXPECT_EQ(TextOfWindow(kScdCellIdBase - 9), "1");
  Command(kScdHoleSlider, kGadSliderStepDown);
  EXPECT_EQ(ScdGetFirstColumn(), 0);
  for (int i = 0; i < 12; ++i) Command(kScdHoleSlider, kGadSliderStepUp);
  EXPECT_EQ(ScdGetFirstColumn(), 9);
  EXPECT_EQ(GadGetSliderPosition(Handle(kScdHoleSlider)), 9);
  // Holes 10 to 18 now: hole 10's score stands in the first column, the par row follows.
  EXPECT_EQ(TextOfWindow(kScdCellIdBase - 9), "10");
  EXPECT_EQ(TextOfWindow(kScdCellIdBase - 1), "18");
  EXPECT_EQ(Cell(0, 0), " 4");
  EXPECT_EQ(TextOfWindow(kScdParFirst + 1), " 3");  // hole 11
  Command(kScdHoleSlider, kGadSliderStepDown);
  EXPECT_EQ(ScdGetFirstColumn(), 8);
  // The thumb dragged to the left end: the value there is 9, the first column 9 - 9 = 0.
  GadSetSliderPosition(Handle(kScdHoleSlider), 0);
  Command(kScdHoleSlider, kGadSliderDragEnd);
  EXPECT_EQ(ScdGetFirstColumn(), 0);
}

TEST_F(ScoreCard, PlayerLineNames) {
  // Surname first, joined by ", "; one word alone; a default player's numbered name as written.
  struct Case {
    const char* name;
    const char* shown;
  } cases[] = {{"Ann Able", "Able, Ann"}, {"Bob", "Bob"}, {"Player 1", "Player 1"}, {"Player 1a", "1a, Player"}};
  for (const Case& c : cases) {
    PlrClearAll(1);
    const u16 slot = Add(c.name, 0);
    char text[64];
    ScdGetPlayerName(text, sizeof text, slot);
    EXPECT_STREQ(text, c.shown) << c.name;
  }
}

// A name longer than its cell (89 pixels on the card) is cut inside it and closed with "..":
// it must not run on into the handicap's cell, where name and handicap read as one word. A name
// that fits stands whole.
TEST_F(ScoreCard, ALongNameIsCutInsideItsCell) {
  MatchSetOption(0, kFormatStroke);
  const u16 longName = Add("Bartholomew Fitzwilliam-Montgomery", 253);
  Add("Ann Able", 10);
  Score(longName, 1, 4);
  CrsSetCurrentHole(1);
  ASSERT_EQ(ScdCreateScoreCard(0), 0);
  const std::string shown = TextOfWindow(kScdNameIdBase);
  ASSERT_GE(shown.size(), 3u);
  EXPECT_EQ(shown.substr(shown.size() - 2), "..");
  EXPECT_EQ(shown.rfind("Fitz", 0), 0u) << shown;  // surname first, as the card writes it
  const WinHandle cell = WinGetWinHandleFromWindowID(kScdNameIdBase);
  u16 cellW = 0, cellH = 0;
  WinGetWindowSize(cell, &cellW, &cellH);
  TextInfo info;
  ASSERT_TRUE(WinReadTextInfo(WinGetTextInfoHandle(cell, 0), &info));
  const u16 font = ScrGetFont();
  ScrSetFont(info.font);
  u16 w = 0, h = 0;
  ASSERT_EQ(ScrGetTextExtent(shown.c_str(), &w, &h), 0);
  ScrSetFont(font);
  EXPECT_LE(w, cellW);
  EXPECT_EQ(TextOfWindow(kScdNameIdBase + 2), "Able, Ann");
}

TEST_F(ScoreCard, HoleLengthsOfTheShownColumnsInThePlayersUnits) {
  // Hole h is 40 x h metres long from tee 1 (match option 1), 44 x h yards on its card. In
  // metres the texts are the whole metres; in yards the card's own yards, "%3d" (the whole
  // metres would give 43.7 yards for hole 1, 393.7 for hole 9: one yard short of the card).
  auto* course = const_cast<CourseRecord*>(CrsGetCourseRecord());
  for (int h = 0; h < 18; ++h) {
    course->holes[h].length[1] = static_cast<u16>(40 * (h + 1));
    CrsGetCardYards()->holes[h][1] = static_cast<u32>(44 * (h + 1));
  }
  Add("Ann", 0);
  CrsSetCurrentHole(1);
  ASSERT_EQ(ScdCreateScoreCard(0), 0);
  constexpr WindowID kFirst = 7000;
  for (u16 i = 0; i < 9; ++i) {
    WinHandle h = 0;
    ASSERT_EQ(WinCreateWindow(&h, static_cast<WindowID>(kFirst + i), 4, kWsEnabled, static_cast<u16>(234 + 32 * i), 440,
                              32, 20, kWinRootHandle, 0),
              0);
  }
  struct Case {
    u16 imperial;
    u16 scrolls;  // right-arrow steps of the hole slider
    std::vector<std::string> texts;
  } cases[] = {
      {0, 0, {"40", "80", "120", "160", "200", "240", "280", "320", "360"}},
      {1, 0, {" 44", " 88", "132", "176", "220", "264", "308", "352", "396"}},
      {0, 9, {"400", "440", "480", "520", "560", "600", "640", "680", "720"}},
      {1, 9, {"440", "484", "528", "572", "616", "660", "704", "748", "792"}},
  };
  for (const Case& c : cases) {
    OptSetOption(11, c.imperial);
    for (u16 i = 0; i < c.scrolls; ++i) Command(kScdHoleSlider, kGadSliderStepUp);
    ScdShowHoleLengths(kFirst);
    for (u16 i = 0; i < 9; ++i) EXPECT_EQ(TextOfWindow(static_cast<WindowID>(kFirst + i)), c.texts[i]) << i;
  }
  OptSetOption(11, 0);
  // Windows that are missing are passed over.
  WinHandle last = Handle(kFirst + 8);
  WinDestroyWindow(&last);
  ScdShowHoleLengths(kFirst);
  EXPECT_EQ(TextOfWindow(kFirst), "400");
}

TEST_F(ScoreCard, ScrollingToTheCurrentHoleKeepsItInViewFromTheRoundsFirstHole) {
  Add("Ann", 0);
  struct Case {
    u8 hole;
    u16 firstHoleOfRound;
    u16 column;
  } cases[] = {{1, 1, 0}, {7, 1, 0}, {9, 1, 0}, {12, 1, 3}, {18, 1, 9}, {12, 10, 9}, {14, 5, 5}};
  for (const Case& c : cases) {
    for (u16 h = 0; h < kMatchHoleCount; ++h) MatchSetHoleInPlay(h, h + 1 >= c.firstHoleOfRound ? 1 : 0);
    MatchSaveHoles();
    CrsSetCurrentHole(c.hole);
    ASSERT_EQ(ScdCreateScoreCard(0), 0);
    ScdScrollToCurrentHole();
    EXPECT_EQ(ScdGetFirstColumn(), c.column) << int(c.hole) << " " << c.firstHoleOfRound;
    EXPECT_EQ(GadGetSliderPosition(Handle(kScdHoleSlider)), c.column);
  }
}

// The status line under the grid counts the holes of the round played or being played; a card
// shown before the round's first hole (a tournament round opens on its standings) says how many
// there are to play instead of "Hole 0 of 18". The counts are the holes out of play plus the
// current one, worked from each case's holes.
TEST_F(ScoreCard, TheStatusLineCountsTheRoundsHolesAndBeforeTheFirstSaysHowManyThereAre) {
  Add("Ann", 0);
  MatchSetOption(kMoHolesOfRound, 18);
  const auto status = [] {
    const WinHandle page = Handle(ScdGetPageFlag() != 0 ? kScdGroupPage : kScdStandingsPage);
    u16 count = 0;
    const u16* slots = WinGetChildSlots(page, &count);
    for (u16 i = 0; slots != nullptr && i < count; ++i) {
      u16 x = 0, y = 0;
      if (slots[i] == 0 || WinGetWindowClass(slots[i]) != 4) continue;
      WinGetWindowPos(slots[i], &x, &y);
      if (x != 260 || y != 455) continue;
      u32 length = 0;
      if (WinGetWindowTextLength(slots[i], &length) != 0 || length == 0) return std::string();
      std::string text(length, '\0');
      WinGetWindowText(slots[i], text.data());
      text.pop_back();
      return text;
    }
    return std::string("(no status line)");
  };
  struct Case {
    u16 holesPlayed;  // holes 1 to this one out of play
    u8 current;
    u32 mode;
    const char* text;
  } cases[] = {
      {0, 0, 1, "Holes to play: 18"},  // the tournament's opening standings
      {0, 0, 0, "Holes to play: 18"},
      {0, 1, 0, "Hole 1 of 18"},  // the first hole under way
      {1, 1, 1, "Hole 1 of 18"},  // its card
      {6, 7, 0, "Hole 7 of 18"},
      {18, 18, 1, "Hole 18 of 18"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    for (u16 h = 0; h < kMatchHoleCount; ++h) MatchSetHoleInPlay(h, 1);
    MatchSaveHoles();
    for (u16 h = 0; h < c.holesPlayed; ++h) MatchSetHoleInPlay(h, 0);
    CrsSetCurrentHole(c.current);
    ASSERT_EQ(ScdCreateScoreCard(c.mode), 0);
    EXPECT_EQ(status(), c.text);
  }
}

// ---- the standings page --------------------------------------------------------------------------

TEST_F(ScoreCard, TwentyPlayerStandingsScrollWithTheRowSliderAndThePageButtonSwitches) {
  // Twenty players, player n with n + 1 strokes on hole 1 (par 4): the standings run from
  // "P00" (3 under) down to "P19" (16 over).
  for (int n = 0; n < 20; ++n) {
    char name[16];  // room for any int, so GCC sees no truncation
    std::snprintf(name, sizeof name, "P%02d", n);
    const u16 slot = Add(name, 0);
    Score(slot, 1, static_cast<u16>(n + 1));
  }
  CrsSetCurrentHole(1);
  ASSERT_EQ(ScdCreateScoreCard(1), 0);
  EXPECT_EQ(ScdGetPageFlag(), 0);
  EXPECT_TRUE(WinWindowIDExists(kScdStandingsPage));
  EXPECT_FALSE(WinWindowIDExists(kScdGroupPage));
  // 16 rows of one player each; the full layout starts at 69 and has no par rows.
  const ScdLayout layout = ScdComputeLayout(0);
  EXPECT_EQ(layout.groups, 16);
  EXPECT_EQ(layout.gridTop, 69);
  EXPECT_FALSE(WinWindowIDExists(kScdParTotal));
  EXPECT_EQ(ScdGetRowCount(), 20);
  EXPECT_EQ(TextOfWindow(kScdNameIdBase), "P00");
  EXPECT_EQ(TextOfWindow(kScdNameIdBase + 2 * 15), "P15");
  // 20 - 16 = 4 rows to scroll: the down arrow (15) moves on a row at a time and stops at 4.
  for (int i = 0; i < 6; ++i) Command(kScdRowSlider, kGadSliderStepDown);
  EXPECT_EQ(ScdGetFirstRow(), 4);
  EXPECT_EQ(TextOfWindow(kScdNameIdBase), "P04");
  EXPECT_EQ(TextOfWindow(kScdNameIdBase + 2 * 15), "P19");
  EXPECT_EQ(Cell(15 * 12, 9), "20");  // P19's one hole of 20 strokes
  Command(kScdRowSlider, kGadSliderStepUp);
  EXPECT_EQ(ScdGetFirstRow(), 3);
  EXPECT_EQ(TextOfWindow(kScdNameIdBase), "P03");
  // The page button: to the group page and back; the choice is remembered for mode 2.
  WinSendMessageToWindowID(kScdPageButton, kWmLeftUp, 0, 0);
  EXPECT_EQ(ScdGetPageFlag(), 1);
  EXPECT_TRUE(WinWindowIDExists(kScdGroupPage));
  EXPECT_FALSE(WinWindowIDExists(kScdStandingsPage));
  ASSERT_EQ(ScdCreateScoreCard(2), 0);
  EXPECT_EQ(ScdGetPageFlag(), 1);
  // A select (80) only flips the page.
  WinSendMessageToWindowID(kScdPageButton, kWmSelect, 0, 0);
  EXPECT_EQ(ScdGetPageFlag(), 0);
  ASSERT_EQ(ScdCreateScoreCard(2), 0);
  EXPECT_EQ(ScdGetPageFlag(), 1);
}

TEST_F(ScoreCard, SixteenPlayersLeaveTheRowSliderNothingToScroll) {
  for (int n = 0; n < 16; ++n) Add("P", 0);
  ASSERT_EQ(ScdCreateScoreCard(1), 0);
  u16 steps = 0;
  MemHandle table = 0;
  ASSERT_EQ(GadGetSliderSteps(Handle(kScdRowSlider), &steps, &table), 0);
  EXPECT_EQ(steps, 1);
  Command(kScdRowSlider, kGadSliderStepDown);
  EXPECT_EQ(ScdGetFirstRow(), 0);
}

// ---- cells ---------------------------------------------------------------------------------------

TEST_F(ScoreCard, CellTextsOfTheTypesInEachFormat) {
  // Ann (index 1.0: a stroke on hole 1) against Bob (0.0) on hole 1: Ann 5, Bob 4. Worked from
  // the rules: stroke play net 4; match play Ann's net 4 halves Bob's 4 (0 points), her
  // running score 0; points par 4 - net 4 + 2 = 2.
  MatchSetOption(11, 1);
  const u16 ann = Add("Ann", 10);
  const u16 bob = Add("Bob", 0);
  struct Case {
    u16 format;
    u16 rowKind;
    u16 type;
    const char* hole1;
    const char* total;
    const char* label;
  } cases[] = {
      {kFormatStroke, 1, 2, " 5", " 5", "Score"},
      {kFormatStroke, 0, 3, " 4", " 4", "Net"},
      {kFormatMatch, 1, 3, " 4", "", "Net"},
      {kFormatMatch, 0, 4, " 0", " 0", "Points"},
      {kFormatPoints, 1, 3, " 4", " 4", "Net"},
      {kFormatPoints, 0, 4, " 2", " 2", "Points"},
  };
  for (const Case& c : cases) {
    PlrResetAll();
    Add("Ann", 10);
    Add("Bob", 0);
    MatchSetOption(0, c.format);
    Score(bob, 1, 4);
    Score(ann, 1, 5);
    EXPECT_EQ(ScdCellType(c.format, c.rowKind), c.type);
    char text[32];
    ScdFormatScoreCell(text, sizeof text, ann, c.rowKind, 0);
    EXPECT_STREQ(text, c.hole1) << c.format << "/" << c.rowKind;
    ScdFormatScoreCell(text, sizeof text, ann, c.rowKind, 9);
    EXPECT_STREQ(text, c.total) << c.format << "/" << c.rowKind;
    PlrSelectPlayer(ann);
    ScdFormatRowLabel(text, sizeof text, c.rowKind);
    EXPECT_STREQ(text, c.label) << c.format << "/" << c.rowKind;
    // A hole not played is empty in every type.
    ScdFormatScoreCell(text, sizeof text, ann, c.rowKind, 1);
    EXPECT_STREQ(text, "");
  }
  // Without handicaps a net cell (type 3) shows the gross score and its label is "Score".
  MatchSetOption(11, 0);
  MatchSetOption(0, kFormatStroke);
  char text[32];
  ScdFormatScoreCell(text, sizeof text, ann, 0, 0);
  EXPECT_STREQ(text, " 5");
  ScdFormatRowLabel(text, sizeof text, 0);
  EXPECT_STREQ(text, "Score");
  // Match play: a hole put in the hole for him (status 0) shows " -".
  MatchSetOption(0, kFormatMatch);
  PlrGetSlotRecord(ann)->holeStatus[0] = 0;
  ScdFormatScoreCell(text, sizeof text, ann, 1, 0);
  EXPECT_STREQ(text, " -");
}

TEST_F(ScoreCard, FormatsOutsideTheTablesReadAsStrokePlay) {
  // The lessons set format 830: the tables must not be read past their end.
  for (u16 format : {u16{8}, u16{830}, u16{0xFFFF}}) {
    EXPECT_EQ(ScdCellType(format, 0), 3);
    EXPECT_EQ(ScdCellType(format, 1), 2);
  }
  EXPECT_EQ(ScdCellType(6, 0), 2);
  EXPECT_EQ(ScdCellType(5, 0), 4);
  const u16 ann = Add("Ann", 0);
  Score(ann, 1, 6);
  MatchSetOption(0, 830);
  char text[32];
  EXPECT_EQ(ScdFormatScoreCell(text, sizeof text, ann, 1, 0), 'L');  // 6 on a par 4
  EXPECT_STREQ(text, " 6");
  CrsSetCurrentHole(1);
  EXPECT_EQ(ScdCreateScoreCard(0), 0);
}

TEST_F(ScoreCard, ScoreColoursAndHandicapTexts) {
  struct Colour {
    i16 score, par;
    u8 colour;
  } colours[] = {{1, 5, 'G'}, {2, 5, 'G'}, {3, 5, 'H'}, {4, 5, 'I'}, {5, 5, 'J'},
                 {6, 5, 'K'}, {7, 5, 'L'}, {8, 5, 'M'}, {12, 4, 'M'}};
  for (const Colour& c : colours) EXPECT_EQ(ScdScoreColourIndex(c.score, c.par), c.colour) << c.score;
  struct Handicap {
    i32 tenths;
    const char* text;
  } handicaps[] = {{-25, " +2.5"}, {0, "  0.0"}, {54, "  5.4"}, {280, " 28.0"}, {-1, " +0.1"}};
  char text[16];
  for (const Handicap& h : handicaps) {
    ScdFormatHandicap(text, sizeof text, h.tenths);
    EXPECT_STREQ(text, h.text) << h.tenths;
  }
}

// ---- continue ------------------------------------------------------------------------------------

TEST(ScoreCardContinue, DecisionOverItsFiveFacts) {
  // H all holed out, L last hole, Q offline, U a person plays, C this machine drives the
  // screens. Worked from the rule: 0 when H, not L and Q; else 2 when not L and not U; else 2
  // when not C; else 1 (2 in a tournament).
  struct Row {
    bool h, l, q, u, c;
    u16 action;
  } rows[] = {
      {0, 0, 0, 0, 0, 2}, {0, 0, 0, 0, 1, 2}, {0, 0, 0, 1, 0, 2}, {0, 0, 0, 1, 1, 1},
      {0, 0, 1, 0, 0, 2}, {0, 0, 1, 0, 1, 2}, {0, 0, 1, 1, 0, 2}, {0, 0, 1, 1, 1, 1},
      {0, 1, 0, 0, 0, 2}, {0, 1, 0, 0, 1, 1}, {0, 1, 0, 1, 0, 2}, {0, 1, 0, 1, 1, 1},
      {0, 1, 1, 0, 0, 2}, {0, 1, 1, 0, 1, 1}, {0, 1, 1, 1, 0, 2}, {0, 1, 1, 1, 1, 1},
      {1, 0, 0, 0, 0, 2}, {1, 0, 0, 0, 1, 2}, {1, 0, 0, 1, 0, 2}, {1, 0, 0, 1, 1, 1},
      {1, 0, 1, 0, 0, 0}, {1, 0, 1, 0, 1, 0}, {1, 0, 1, 1, 0, 0}, {1, 0, 1, 1, 1, 0},
      {1, 1, 0, 0, 0, 2}, {1, 1, 0, 0, 1, 1}, {1, 1, 0, 1, 0, 2}, {1, 1, 0, 1, 1, 1},
      {1, 1, 1, 0, 0, 2}, {1, 1, 1, 0, 1, 1}, {1, 1, 1, 1, 0, 2}, {1, 1, 1, 1, 1, 1},
  };
  for (const Row& r : rows) {
    ScdContinueFacts f;
    f.allHoledOut = r.h;
    f.lastHole = r.l;
    f.offline = r.q;
    f.humanPlays = r.u;
    f.drivesScreens = r.c;
    const std::string which = std::to_string(r.h) + std::to_string(r.l) + std::to_string(r.q) +
                              std::to_string(r.u) + std::to_string(r.c);
    EXPECT_EQ(ScdDecideContinueAction(f), r.action) << which;
    // A tournament waits (2) where a single game waits for the player (1).
    f.tournament = true;
    EXPECT_EQ(ScdDecideContinueAction(f), r.action == 1 ? 2 : r.action) << which;
    // Match play: 2 wherever the hole is not the last and play does not simply go on.
    f.tournament = false;
    f.matchPlay = true;
    const u16 match = (r.h && !r.l && r.q) ? 0 : !r.l ? 2 : r.action;
    EXPECT_EQ(ScdDecideContinueAction(f), match) << which;
    // A decided match with everybody holed out always waits.
    f.matchDecided = true;
    EXPECT_EQ(ScdDecideContinueAction(f), r.h ? 2 : match) << which;
  }
}

// ---- messages ------------------------------------------------------------------------------------

class ScoreCardMessages : public ScoreCard {
 protected:
  static std::vector<ScdLeader> L(std::initializer_list<std::pair<const char*, bool>> list) {
    std::vector<ScdLeader> out;
    for (const auto& [name, human] : list) out.push_back({name, human});
    return out;
  }
  static std::string T(TextID id) { return WinGetTextFromID(id); }
};

TEST_F(ScoreCardMessages, TournamentEndOfRoundMessages) {
  // The texts are the demo language file's; each expectation spells the rule out with them.
  const std::string over = T(kTxtTournamentOver) + "\n";
  char buffer[256];
  struct Case {
    const char* what;
    u16 roundsLeft;
    u16 field;
    std::vector<ScdLeader> leaders;
    std::string expected;
  };
  std::vector<Case> cases;
  cases.push_back({"rounds left: 673 alone, whoever leads", 1, 32, L({{"Ann", true}}), T(kTxtRoundOverMoreToCome)});
  cases.push_back({"the whole field level: 676", 0, 3, L({{"A", true}, {"B", false}, {"C", false}}),
                   over + T(kTxtAllLevelTournament)});
  std::snprintf(buffer, sizeof buffer, T(kTxtTournamentWinner).c_str(), "Vic");
  cases.push_back({"one computer golfer leads: 677", 0, 32, L({{"Vic", false}}), over + buffer});
  std::snprintf(buffer, sizeof buffer, T(kTxtTournamentTie).c_str(), 3);
  cases.push_back({"three others tie: 678", 0, 32, L({{"V", false}, {"W", false}, {"X", false}}), over + buffer});
  std::snprintf(buffer, sizeof buffer, T(kTxtTournamentWinnerYou).c_str(), "Ann");
  cases.push_back({"the one human wins: 680", 0, 32, L({{"Ann", true}}), over + buffer});
  std::snprintf(buffer, sizeof buffer, T(kTxtTournamentTieYou).c_str(), "Ann");
  cases.push_back({"one human among leaders: 681", 0, 32, L({{"Vic", false}, {"Ann", true}}), over + buffer});
  // Two humans and one computer golfer level: the part of 682 before "%s, %s", the humans joined
  // by ", ", then the rest of 682 with the golfer's name.
  const std::string named = T(kTxtLeadersNamed);
  const std::string before = named.substr(0, named.find("%s, %s"));
  std::snprintf(buffer, sizeof buffer, named.substr(named.find("%s, %s") + 6).c_str(), "Vic");
  cases.push_back({"two humans and a golfer: 682", 0, 32, L({{"Ann", true}, {"Vic", false}, {"Bob", true}}),
                   over + before + "Ann, Bob" + buffer});
  // Three humans level alone: the last human is held apart.
  std::snprintf(buffer, sizeof buffer, named.substr(named.find("%s, %s") + 6).c_str(), "Cy");
  cases.push_back({"three humans: 682, the last kept", 0, 32, L({{"Ann", true}, {"Bob", true}, {"Cy", true}}),
                   over + before + "Ann, Bob" + buffer});
  // Two humans and three others: 683, each human followed by ", ", the rest with 3.
  const std::string counted = T(kTxtLeadersCounted);
  std::snprintf(buffer, sizeof buffer, counted.substr(counted.find("%s, %s") + 6).c_str(), 3);
  cases.push_back({"two humans and three others: 683", 0, 32,
                   L({{"Ann", true}, {"V", false}, {"W", false}, {"Bob", true}, {"X", false}}),
                   over + counted.substr(0, counted.find("%s, %s")) + "Ann, Bob, " + buffer});
  for (const Case& c : cases) {
    EXPECT_EQ(ScdComposeTournamentMessage(c.roundsLeft, c.field, c.leaders), c.expected) << c.what;
  }
}

TEST_F(ScoreCardMessages, LongListsOfLeadersStayInsideTheirBuffers) {
  // Twelve humans of 31 characters level with a golfer: the names do not fit 200 bytes; the
  // list ends with ", ..." and the golfer's part still closes the message.
  std::vector<ScdLeader> many;
  for (int i = 0; i < 12; ++i) many.push_back({std::string(30, static_cast<char>('a' + i)) + "z", true});
  many.push_back({"Vic", false});
  const std::string message = ScdComposeTournamentMessage(0, 60, many);
  EXPECT_LE(message.size(), 199u);
  EXPECT_NE(message.find(", ..."), std::string::npos);
  const std::string named = T(kTxtLeadersNamed);
  char tail[128];
  std::snprintf(tail, sizeof tail, named.substr(named.find("%s, %s") + 6).c_str(), "Vic");
  EXPECT_EQ(message.substr(message.size() - std::strlen(tail)), tail);
  EXPECT_EQ(message.find(std::string(30, 'l')), std::string::npos);
  // 683's list and the 100-byte leaders line alike.
  many.push_back({"Wes", false});
  many.push_back({"Xan", false});
  EXPECT_LE(ScdComposeTournamentMessage(0, 60, many).size(), 199u);
  const std::string leaders = ScdComposeLeaders(60, many);
  EXPECT_LE(leaders.size(), 99u);
  EXPECT_NE(leaders.find(", ..."), std::string::npos);
  // Names of the longest kind that still fit are all there.
  const std::string two = ScdComposeLeaders(60, L({{"Ann", false}, {"Bob", false}}));
  EXPECT_EQ(two.find("..."), std::string::npos);
}

TEST_F(ScoreCardMessages, LeadersOfAGameThatIsNotATournament) {
  char buffer[128];
  EXPECT_EQ(ScdComposeLeaders(2, L({{"Ann", true}, {"Bob", true}})), T(kTxtAllLevel));
  std::snprintf(buffer, sizeof buffer, T(kTxtRoundWinnerYou).c_str(), "Ann");
  EXPECT_EQ(ScdComposeLeaders(3, L({{"Ann", true}})), buffer);
  EXPECT_EQ(ScdComposeLeaders(3, L({{"Vic", false}})), "Vic " + T(kTxtWinsWord));
  const std::string named = T(kTxtLeadersNamed);
  std::snprintf(buffer, sizeof buffer, named.substr(named.find("%s, %s") + 6).c_str(), "Cy");
  EXPECT_EQ(ScdComposeLeaders(4, L({{"Ann", true}, {"Bob", false}, {"Cy", true}})),
            named.substr(0, named.find("%s, %s")) + "Ann, Bob" + buffer);
}

TEST_F(ScoreCardMessages, TheLeadersLineReadsThePlayerTableSorted) {
  // Stroke play: Bob 3 on hole 1 (par 4), Ann 5: Bob leads alone and is no person of the
  // group... he is: the round's winner line (679) names him.
  const u16 ann = Add("Ann Able", 0);
  const u16 bob = Add("Bob Baker", 0);
  Score(ann, 1, 5);
  Score(bob, 1, 3);
  char text[128];
  ScdFormatLeaders(text, sizeof text);
  char expected[128];
  std::snprintf(expected, sizeof expected, T(kTxtRoundWinnerYou).c_str(), "Bob Baker");
  EXPECT_STREQ(text, expected);
  // Match play: Ann 2 up with 3 holes left: "Ann Able wins\n... 2 and 3".
  MatchSetOption(0, kFormatMatch);
  PlrGetSlotRecord(ann)->score = 2;
  PlrGetSlotRecord(bob)->score = -2;
  MatchSetOption(7, 3);
  ScdFormatLeaderLine(text, sizeof text);
  std::snprintf(expected, sizeof expected, "Ann Able %s\n              2 %s 3", T(kTxtWinsWord).c_str(),
                T(kTxtAndWord).c_str());
  EXPECT_STREQ(text, expected);
}

TEST_F(ScoreCardMessages, MatchStrokesNote) {
  // Handicaps 12.0 against 5.0 on a course of slope 113: d = 7, one stroke on stroke index 1
  // to 7. Ann (12.0) receives one on hole 2 and Bob gives one there; hole 9 none.
  MatchSetOption(0, kFormatMatch);
  MatchSetOption(11, 1);
  const u16 ann = Add("Ann", 120);
  const u16 bob = Add("Bob", 50);
  const WinHandle play = [] {
    WinHandle h = 0;
    EXPECT_EQ(WinCreateWindow(&h, 200, 2, kWsEnabled, 0, 0, 640, 480, kWinRootHandle, 8), 0);
    return h;
  }();
  (void)play;
  struct Case {
    u16 slot;
    u8 hole;
    u16 shown;
    TextID text;
    const char* count;
  } cases[] = {{ann, 9, 0, 0, ""}, {ann, 2, 1, kTxtMatchStrokesReceive, "1"},
               {bob, 2, 1, kTxtMatchStrokesGive, "1"}};
  for (const Case& c : cases) {
    PlrSelectPlayer(c.slot);
    CrsSetCurrentHole(c.hole);
    EXPECT_EQ(GwpShowMatchStrokes(), c.shown);
    EXPECT_EQ(WinIsMessageDialogOpen(), c.shown);
    if (c.shown == 0) continue;
    // The dialogue's text label: "%s\n     %d %s\n" of the line, the count and "Stroke".
    const std::string expected = T(c.text) + "\n     " + c.count + " " + T(kTxtOneStroke) + "\n";
    EXPECT_EQ(DialogueWords(), Words(expected));
    WinCloseMessageDialog();
  }
  // Two strokes: "Strokes".
  PlrGetSlotRecord(ann)->details.handicap = 250;  // d = 20: 1 each, 2 on stroke index 1 and 2
  PlrSelectPlayer(ann);
  EXPECT_EQ(PlrGetMatchStrokes(1), 2);
  CrsSetCurrentHole(1);
  EXPECT_EQ(GwpShowMatchStrokes(), 1);
  WinCloseMessageDialog();
  // Stroke play never shows it.
  MatchSetOption(0, kFormatStroke);
  EXPECT_EQ(GwpShowMatchStrokes(), 0);
}

TEST_F(ScoreCardMessages, TheRoundResultIsShownInAMessageBox) {
  // Each case's text is built here from the rules for the leaders of a game that is not a
  // tournament, with the demo language file's texts: one person ahead names him through 679, a
  // computer golfer ahead is "%s %s" of his name and 418, everybody level is 675; match play
  // is the leader line, "%s %s\n %u %s %u" of name, 418, the margin, 421 and the holes left.
  struct Case {
    const char* what;
    u16 format;
    u8 secondType;
    i16 annScore, bobScore;  // totals to par
    std::string expected;
  };
  char buffer[160];
  std::vector<Case> cases;
  std::snprintf(buffer, sizeof buffer, T(kTxtRoundWinnerYou).c_str(), "Bob Baker");
  cases.push_back({"a person ahead", kFormatStroke, kPlrTypeHuman, 1, -1, buffer});
  cases.push_back({"a computer golfer ahead", kFormatStroke, kPlrTypeComputer, 1, -1, "Bob Baker " + T(kTxtWinsWord)});
  cases.push_back({"level", kFormatStroke, kPlrTypeHuman, 0, 0, T(kTxtAllLevel)});
  cases.push_back({"match play, 2 and 3", kFormatMatch, kPlrTypeHuman, 2, -2,
                   "Ann Able " + T(kTxtWinsWord) + " 2 " + T(kTxtAndWord) + " 3"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlrClearAll(1);
    MatchSetOption(0, c.format);
    MatchSetOption(7, 3);
    MatchSetOption(17, 0);
    const u16 ann = Add("Ann Able", 0);
    const u16 bob = Add("Bob Baker", 0, c.secondType);
    PlrGetSlotRecord(ann)->score = c.annScore;
    PlrGetSlotRecord(bob)->score = c.bobScore;
    ASSERT_EQ(ScdCreateScoreCard(0), 0);
    ScreenSetCurrentID(kScdScreen);
    // Bob is the one on the hole; Ann's name is read for the message: Bob is current after.
    PlrSelectPlayer(bob);
    AnswerBoxes();
    ScdShowRoundResult();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], Words(c.expected));
    EXPECT_EQ(WinIsMessageDialogOpen(), 0);
    EXPECT_EQ(MatchGetOption(17), 1u);
    EXPECT_EQ(PlrGetCurrentPlayer(), bob);
    WinSetDialogWaitHookForTests(nullptr);
  }
}

// ---- the end of a round ----------------------------------------------------------------------------

class ScoreCardRoundOver : public ScoreCard {
 protected:
  void SetUp() override {
    ScoreCard::SetUp();
    // Two players of a one-hole round, both holed out on hole 18, nothing left to play.
    ann_ = Add("Ann Able", 0);
    bob_ = Add("Bob Baker", 0);
    Score(ann_, 18, 3);
    Score(bob_, 18, 5);
    for (const u16 s : {ann_, bob_}) PlrGetSlotRecord(s)->lie = static_cast<LieWord>(kBflLieClassHoled << 8);
    for (u16 h = 0; h < kMatchHoleCount; ++h) MatchSetHoleInPlay(h, 0);
    CrsSetCurrentHole(18);
    PlrSelectPlayer(bob_);
  }
  u16 ann_ = 0, bob_ = 0;
};

TEST_F(ScoreCardRoundOver, SavingTheRoundIsOfferedOnlyWithNineHolesToPlay) {
  ASSERT_EQ(ScdCreateScoreCard(0), 0);
  // Nothing to play: no offer.
  EXPECT_EQ(ScdOfferSaveRound(), 0);
  EXPECT_EQ(WinIsMessageDialogOpen(), 0);
  // Nine holes still to play and Bob still on the hole: continue waits for the player (1).
  for (u16 h = 0; h < 9; ++h) MatchSetHoleInPlay(h, 1);
  PlrGetSlotRecord(bob_)->lie = 0;
  CrsSetCurrentHole(18);
  ASSERT_EQ(ScdGetContinueAction(), 1);
  EXPECT_EQ(ScdOfferSaveRound(), 1);
  EXPECT_EQ(WinIsMessageDialogOpen(), 1);
  WinCloseMessageDialog();
  // Eight holes: no offer.
  MatchSetHoleInPlay(0, 0);
  EXPECT_EQ(ScdOfferSaveRound(), 0);
}

TEST_F(ScoreCardRoundOver, TheMatchResultNamesTheLeaderOrTheHalvedMatch) {
  // Totals to par of the players at positions 1 and 2 of the card's order: different names the
  // leader ("%s %s" of his name and 418), equal gives 420; with one player nothing.
  ASSERT_EQ(ScdCreateScoreCard(0), 0);
  struct Case {
    i16 ann, bob;
    std::string expected;
  } cases[] = {{-1, 1, "Ann Able " + std::string(WinGetTextFromID(kTxtWinsWord))},
               {2, -3, "Bob Baker " + std::string(WinGetTextFromID(kTxtWinsWord))},
               {1, 1, WinGetTextFromID(kTxtMatchAllSquare)}};
  for (const Case& c : cases) {
    PlrGetSlotRecord(ann_)->score = c.ann;
    PlrGetSlotRecord(bob_)->score = c.bob;
    PlrSelectPlayer(bob_);
    ScdShowMatchResult();
    EXPECT_EQ(DialogueWords(), Words(c.expected)) << c.ann << " " << c.bob;
    EXPECT_EQ(PlrGetCurrentPlayer(), bob_);
    WinCloseMessageDialog();
  }
  PlrSelectPlayer(ann_);
  PlrRemoveCurrentPlayer();
  ASSERT_EQ(PlrGetNumPlayers(), 1);
  ScdShowMatchResult();
  EXPECT_EQ(WinIsMessageDialogOpen(), 0);
}

TEST_F(ScoreCardRoundOver, ContinueAtTheEndOfTheGameGoesToTheMainMenu) {
  // An 18-hole round of stroke play just ended (option 23: holes of the round), played alone by
  // two people of the group on the course: nothing is left to play.
  MatchSetOption(23, 18);
  ASSERT_EQ(ScdCreateScoreCard(0), 0);
  ScreenSetCurrentID(kScdScreen);
  // The first continue turns to the standings: the game summary updates the handicaps, whose
  // end shows the match result over the card (Ann 3 on the par 4 is ahead of Bob's 5), and the
  // leader-board music plays.
  WinSendMessageToWindowID(kScdContinueButton, 52, 0, 0);
  EXPECT_EQ(ScdGetPageFlag(), 0);
  EXPECT_TRUE(WinWindowIDExists(kScdStandingsPage));
  EXPECT_EQ(MatchGetOption(18), 1u);
  EXPECT_EQ(DialogueWords(), Words("Ann Able " + std::string(WinGetTextFromID(kTxtWinsWord))));
  EXPECT_STREQ(GamGetLastStreamFileForTests(), "sfx\\leader.am4");
  WinCloseMessageDialog();
  // The second ends the game: the music fades out (against the program clock: it counts its
  // steps in milliseconds, a second or so), the round is quit and the main menu stands with
  // its music; the card and its timer are gone.
  os::SetTestClock(nullptr);
  ScdStartTournamentTimer();
  WinSendMessageToWindowID(kScdContinueButton, 52, 0, 0);
  EXPECT_FALSE(WinWindowIDExists(kScdScreen));
  EXPECT_TRUE(WinWindowIDExists(kScrMainMenu));
  EXPECT_STREQ(GamGetLastStreamFileForTests(), "sfx\\glfmusic.am4");
  EXPECT_EQ(PlrGetNumPlayers(), 0);
  EXPECT_EQ(WinCountDelayedMessages(), 0u);
}

// ---- a picked-up ball through the end of the round --------------------------------------------

// A player with a file plays holes 1 to 17 at par (scored as the end of a hole scores them) and
// reaches hole 18 (par 4) in two; his third, a 150 m approach, stops 0.5 m from the pin. Picked
// up, the ball is given as holed: one stroke, the hole scored 4, and the round ends on the
// score card's continue. The rules for the statistics: a ball put in the hole for the player
// (status 0) is no holed shot, so no longest holed shot; but the hole was played (its score is
// on the card), so all 18 holes count as played; and a round with such a hole is not complete,
// so no round completed and no best round for the course. The
// same approach holed by play (3 on the hole, 71 in all) makes the shot a 150 m holed shot,
// completes the hole and the round, and 71 is the course's best round. The hall of fame shows
// what the file holds.
TEST_F(ScoreCard, APickedUpBallIsNoHoledShotAndLeavesTheRoundIncompleteForTheStatistics) {
  std::filesystem::create_directories("SAVED/PLAYERS");
  std::filesystem::create_directories("SAVED/TEMP");
  constexpr i32 kMetre = 65536;
  const WorldPos start{0, 0, 150 * kMetre};
  const WorldPos rest{0, 0, kMetre / 2};
  for (const bool pickUp : {true, false}) {
    SCOPED_TRACE(pickUp ? "picked up" : "holed");
    PlrResetAll();
    MatchResetSettings();
    MatchSetOption(1, 1);
    CrsSetCurrentCourse(3);
    SetCourse();
    CrsGetHoleRecord()->pin = {0, 0, 0};
    PlrNewPlayerDetails(kPlrTypeHuman);
    PlrSetPlayerName(pickUp ? "Pat Picker" : "Hal Holer");
    ASSERT_EQ(PlrSavePlayerDetails(PlrGetDetailsBuffer().fileNumber, kPlrTypeHuman), 0);
    const u16 file = PlrGetDetailsBuffer().fileNumber;
    PlrAddPlayerFromDetails();
    ASSERT_EQ(PlrGetNumPlayers(), 1);
    const u16 slot = PlrGetIndexFromNumber(1);
    ASSERT_EQ(PlrGetSlotRecord(slot)->details.fileNumber, file);
    for (u16 h = 1; h <= 17; ++h) Score(slot, h, static_cast<u16>(kPars[h - 1]));
    // Only hole 18 is left to play.
    for (u16 h = 0; h < kMatchHoleCount; ++h) MatchSetHoleInPlay(h, h == 17 ? 1 : 0);
    CrsSetCurrentHole(18);
    ASSERT_EQ(PlrSelectPlayer(slot), 0);
    PlrSetHole(18);
    PlrSetStrokes(3);
    ASSERT_EQ(PlrSetBallPosition(&start), 0);
    PlrSetLie(0x8104);
    BflSetBallPosition(&rest);
    if (pickUp) {
      BflSetLie(0x8101);  // at rest on the green, within a gimme
      GamPickUpBall();
    } else {
      BflSetLie(static_cast<LieWord>(0x8001 | (kBflLieClassHoled << 8)));
      GamContinueShot();
    }
    EXPECT_EQ(PlrGetSlotRecord(slot)->holeStrokes[17], pickUp ? 4 : 3);
    EXPECT_EQ(PlrGetSlotRecord(slot)->holeStatus[17], pickUp ? 0 : 1);
    // The hole ended on the score card; its continue ends the round and the game.
    ASSERT_TRUE(WinWindowIDExists(kScdScreen));
    ScreenSetCurrentID(kScdScreen);
    os::SetTestClock(nullptr);
    for (int click = 0; click < 3 && PlrGetNumPlayers() > 0; ++click) {
      WinSendMessageToWindowID(kScdContinueButton, 52, 0, 0);
      if (WinIsMessageDialogOpen() != 0) WinCloseMessageDialog();
    }
    ASSERT_EQ(PlrGetNumPlayers(), 0);
    os::SetTestClock(&clock_);

    PlayerDetails d{};
    ASSERT_EQ(PlrReadPlayerFile(file, kPlrTypeHuman, &d), 0);
    EXPECT_EQ(PlrGetStatisticLong(d, kStatRoundsCompleted), pickUp ? 0u : 1u);
    EXPECT_EQ(PlrGetStatisticLong(d, kStatHolesCompleted), 18u);
    EXPECT_EQ(PlrGetStatisticLong(d, kStatLongestHoled), pickUp ? 0u : 150u * kMetre);
    EXPECT_EQ(PlrGetStatisticWord(d, kStatBestRounds3to8), pickUp ? kPlrNoStatistic : 71);

    // The hall of fame, on this player's statistics.
    ScreenSetCurrentID(0);
    ASSERT_EQ(GscCreateHallOfFameScreen(), 0);
    WindowID line = 0;
    for (WindowID wid = 2400; wid < 2410 && WinWindowIDExists(wid); ++wid) {
      if (TextOfWindow(wid) == (pickUp ? "Pat Picker" : "Hal Holer")) line = wid;
    }
    ASSERT_NE(line, 0);
    WinSendMessage(Handle(line), kWmLeftUp, 0, 0);
    // The page's eighth line (after the level, the handicap, three counts and two distances).
    EXPECT_EQ(TextOfWindow(2207), WinGetTextFromID(kTxtStatLongestShot));
    char longest[48];
    GamFormatDistance(longest, sizeof longest, pickUp ? 0 : 150 * kMetre, 1);
    EXPECT_EQ(TextOfWindow(2257), longest);
    std::string best;
    for (WindowID wid = 2200; wid < 2249 && WinWindowIDExists(wid + 1); ++wid) {
      if (TextOfWindow(wid) == WinGetTextFromID(kTxtBestRoundLabel)) best = TextOfWindow(wid + 51);
    }
    EXPECT_EQ(best, pickUp ? std::string(WinGetTextFromID(kTxtNoneWord)) : "71");
    WinHandle hall = Handle(1910);
    WinDestroyWindow(&hall);
    PlrFreeSavedPlayerLists();
  }
}

// ---- the tournament timer ------------------------------------------------------------------------

TEST_F(ScoreCard, TournamentTimerStepsByFieldSizeAndStopsWhenDone) {
  Add("Ann", 0);
  CrsSetCurrentHole(1);
  MatchSetExtOption(33, 1);  // the first-hole message was shown
  ASSERT_EQ(ScdCreateScoreCard(0), 0);
  const WinHandle screen = Handle(kScdScreen);
  // Field size 1 restarts the countdown at 3: a step every 3 x 500 ms = 1.5 s. The countdown
  // holds 1 at start, so the first tick steps at once.
  struct Field {
    u32 option25;
    i32 restart;
  } fields[] = {{0, 6}, {1, 3}, {2, 2}};
  for (const Field& f : fields) {
    MatchSetExtOption(25, f.option25);
    ScdSetTournamentCountdown(1);
    ScdStartTournamentTimer();
    std::vector<i32> seen;
    for (int tick = 0; tick < 2 * f.restart + 1; ++tick) {
      Advance(kScdTimerMs);
      Deliver();
      seen.push_back(ScdGetTournamentCountdown());
      EXPECT_EQ(WinCountDelayedMessages(), 1u);
    }
    // After the first tick the countdown stands at the restart, then counts down to 1 and
    // restarts again: the steps fall every restart ticks.
    EXPECT_EQ(seen.front(), f.restart);
    EXPECT_EQ(seen[static_cast<size_t>(f.restart)], f.restart);
    EXPECT_EQ(seen[static_cast<size_t>(f.restart) - 1], 1);
    ScdStopTournamentTimer();
    EXPECT_EQ(WinCountDelayedMessages(), 0u);
  }
  // While a dialogue is open the timer only re-posts itself.
  ScdSetTournamentCountdown(4);
  ScdStartTournamentTimer();
  ASSERT_EQ(WinCreateMessageDialog(screen, 4, "wait"), 0);
  Advance(kScdTimerMs);
  Deliver();
  EXPECT_EQ(ScdGetTournamentCountdown(), 4);
  EXPECT_EQ(WinCountDelayedMessages(), 1u);
  WinCloseMessageDialog();
  // Once no group can advance and the end-of-round message was shown (option 17), it stops.
  MatchSetOption(17, 1);
  Advance(kScdTimerMs);
  Deliver();
  EXPECT_EQ(WinCountDelayedMessages(), 0u);
}

TEST_F(ScoreCard, NoTimerOutlivesTheCardOrTheSaveScreen) {
  Add("Ann", 0);
  ASSERT_EQ(ScdCreateScoreCard(0), 0);
  ScdStartTournamentTimer();
  ASSERT_EQ(WinCountDelayedMessages(), 1u);
  WinSendMessageToWindowID(kScdSaveButton, kWmLeftUp, 0, 0);
  EXPECT_EQ(WinCountDelayedMessages(), 0u);
  EXPECT_TRUE(WinWindowIDExists(2000));
  // Taken down with a tick pending: the tick goes with it.
  ScdStartTournamentTimer();
  ASSERT_EQ(WinCountDelayedMessages(), 1u);
  WinHandle screen = Handle(kScdScreen);
  WinDestroyWindow(&screen);
  EXPECT_EQ(WinCountDelayedMessages(), 0u);
}

// The last round of a tournament of 64 (the two people on the course and 62 computer golfers in
// groups of four) over holes 1 to 3, with the field's scores made by the computer golfers
// themselves. The card's timer steps the groups ahead of the course group before it tees off,
// the course group's holes move the field on as they load, and after its last hole the timer
// steps the rest home and says who won.
class ScoreCardTournament : public ScoreCardMessages {
 protected:
  void SetUp() override {
    ScoreCardMessages::SetUp();
    for (u16 h = 0; h < kMatchHoleCount; ++h) MatchSetHoleInPlay(h, h < 3 ? 1 : 0);
    MatchSaveHoles();
    MatchSetExtOption(24, 1);
    MatchSetExtOption(29, 4);
    MatchSetExtOption(28, 2);
    MatchSetExtOption(25, 2);  // a step every second tick
    testsupport::CopyGolferNameFiles();
    me_ = Add("Me Myself", 0);
    you_ = Add("You Yourself", 0);
    PlrBuildTournamentField();
  }
  // Starts a round of the four with `left` rounds after it: the first round's groups go out
  // in a random order, the last one's by the standings.
  void StartRound(u8 left) {
    testsupport::SetRoundsLeft(left);
    PlrStartTournamentRound();
    ScdSetTournamentCountdown(1);
  }
  void PlayTheRound();
  // The people of the course group have holed out on the hole they are on.
  void HoledOut() {
    for (const u16 s : {me_, you_}) PlrGetSlotRecord(s)->lie = static_cast<LieWord>(kBflLieClassHoled << 8);
  }
  // Runs the card's timer on the test clock until it stops; the ticks it took.
  int RunTimer() {
    int ticks = 0;
    while (WinCountDelayedMessages() > 0 && ticks < 2000) {
      Advance(kScdTimerMs);
      Deliver();
      ++ticks;
    }
    return ticks;
  }
  u16 me_ = 0, you_ = 0;
};

void ScoreCardTournament::PlayTheRound() {
  ASSERT_EQ(PlrGetNumPlayers(), 64);
  const u16 groups = static_cast<u16>(MatchGetExtOption(32));
  ASSERT_EQ(groups, 16);
  u16 ahead = 0;  // groups that start before the course group
  while (PlrGetGroupOrder()[ahead] != 0) ++ahead;
  // Before the first tee (hole 0), the card stands with its timer.
  HoledOut();
  CrsSetCurrentHole(0);
  MatchSetExtOption(33, 0);
  ASSERT_EQ(ScdCreateScoreCard(1), 0);
  ScreenSetCurrentID(kScdScreen);
  AnswerBoxes();
  ScdStartTournamentTimer();
  RunTimer();
  // Every group ahead has started (one more a step) and the course group is the next: the
  // first-hole message told the player so and took the timer away.
  EXPECT_EQ(PlrGetGroupCounters().firstPlaying + PlrGetGroupCounters().inProgress, ahead);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], Words(T(kTxtFirstHoleMessage)));
  EXPECT_EQ(MatchGetExtOption(33), 1u);
  // The course group's three holes: each hole's load moves the field on a hole; the people
  // score 6 over par on each (so that a computer golfer wins).
  for (u16 h = 1; h <= 3; ++h) {
    PlrAdvanceSimulatedGroups();
    Score(me_, h, static_cast<u16>(kPars[h - 1] + 6));
    Score(you_, h, static_cast<u16>(kPars[h - 1] + 6));
    MatchSetHoleInPlay(static_cast<u16>(h - 1), 0);
  }
  HoledOut();
  CrsSetCurrentHole(3);
  ASSERT_EQ(ScdCreateScoreCard(1), 0);
  Boxes().clear();
  ScdStartTournamentTimer();
  const int ticks = RunTimer();
  EXPECT_LT(ticks, 2000);
  // Every group has finished, every golfer of the field has his own three holes on the card,
  // and the timer stopped by itself once the end-of-round message was shown (option 17).
  EXPECT_EQ(PlrGetGroupCounters().finished, groups);
  EXPECT_EQ(PlrGroupsCanAdvance(), 0);
  EXPECT_EQ(MatchGetOption(17), 1u);
  EXPECT_EQ(WinCountDelayedMessages(), 0u);
  i16 best = 1000;
  for (u16 s = 0; s < 64; ++s) {
    const PlayerRecord* r = PlrGetSlotRecord(s);
    if (r->group != 0) {
      EXPECT_EQ(r->holeWord & 0x1F, 3) << s;
      for (u16 h = 1; h <= 3; ++h) EXPECT_EQ(r->holeStrokes[h - 1], AIPlrGetHoleScore(s, h)) << s << " " << h;
    }
    best = std::min(best, r->score);
  }
  ASSERT_EQ(Boxes().size(), 1u);
  // With rounds left the message is 673 alone, whoever leads.
  if (MatchGetOption(22) != 0) {
    EXPECT_EQ(Boxes()[0], Words(T(kTxtRoundOverMoreToCome)));
    return;
  }
  // The message, worked from the table: 674, a line break, then with no person among the
  // leaders 677 with the one leader's name, or 678 with how many share the lead.
  std::vector<u16> leaders;
  for (u16 s = 0; s < 64; ++s) {
    if (PlrGetSlotRecord(s)->score == best) leaders.push_back(s);
  }
  ASSERT_LT(best, 18);  // the people are 18 over: not among them
  char line[160];
  if (leaders.size() == 1) {
    std::snprintf(line, sizeof line, T(kTxtTournamentWinner).c_str(), PlrGetSlotRecord(leaders[0])->details.name.data());
  } else {
    std::snprintf(line, sizeof line, T(kTxtTournamentTie).c_str(), static_cast<int>(leaders.size()));
  }
  EXPECT_EQ(Boxes()[0], Words(T(kTxtTournamentOver) + "\n" + line));
}

TEST_F(ScoreCardTournament, TheFirstRoundGoesOutInARandomOrderAndEndsWithMoreToCome) {
  StartRound(3);
  PlayTheRound();
}

TEST_F(ScoreCardTournament, TheLastRoundGoesOutByTheStandingsAndNamesTheWinner) {
  StartRound(0);
  PlayTheRound();
}

}  // namespace
