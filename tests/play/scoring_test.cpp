// The score, the handicaps and the standings with the game around them: the profile the score
// saves reaches the player's file, which rounds change an index (the update after a round, which
// brings up the handicap panel) and the panel's texts. Their rules and arithmetic link the
// simulation alone (tests/sim/scoring_test.cpp).
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>

#include "core/gamecfg.h"
#include "core/memory.h"
#include "course/course.h"
#include "platform/system.h"
#include "play/hcppanel.h"
#include "sim/handicaps.h"
#include "sim/matchsettings.h"
#include "sim/scoring.h"
#include "play/player.h"
#include "support/players.h"
#include "support/process.h"
#include "support/tableplayers.h"
#include "window/window.h"
#include "buttonart.h"

namespace {

using testsupport::ReadFile;
using testsupport::TempFolder;

class Scoring : public ::testing::Test {
 protected:
  void SetUp() override {
    ::testing::FLAGS_gtest_death_test_style = "fast";
    os::MarkMainThread();
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_.path());
    std::filesystem::create_directories("SAVED/PLAYERS");
    if (!MemIsInitialised()) MemInit(0x880000, 17301504);
    WinInitialiseWithoutData();
    ASSERT_EQ(WinCreateRootWindow(4), 0);
    GcfSetDataPath(0, (std::string(TEEMARK_DATA_DIR) + "/DATA/").c_str());
    ASSERT_EQ(WinLoadTextForTests(), 0);
    // The handicap panel, which a changed index brings up, in the dialogue's frame.
    WinRegisterClass(kHcpPanelClass, 4, &HcpPanelProc);
    ASSERT_TRUE(MkWriteDialogueFrames("."));
    PlrFreeSavedPlayerLists();
    MatchResetSettings();
    MatchSetOption(1, 1);
    CrsGetHoleRecord()->pin = {0, 0, 0};
    testsupport::SetScoringCourse();
    PlrResetAll();
  }
  void TearDown() override {
    PlrClearAll(1);
    GcfSetDataPath(0, "");
    std::filesystem::current_path(previous_);
  }

  // A new human (or computer golfer) with a handicap index, on hole `hole`; his slot.
  static u16 Add(const char* name, i16 index = 280, u8 type = kPlrTypeHuman, u8 group = 0) {
    return testsupport::AddPlayer(name, index, type, group);
  }
  static PlayerRecord& Rec(u16 slot) { return *PlrGetSlotRecord(slot); }

  TempFolder folder_;
  std::filesystem::path previous_;
};

// ---- the profile saved --------------------------------------------------------------------------------

TEST_F(Scoring, TheProfileTheScoreSavesReachesThePlayersFile) {
  // The score hands the current player's profile to the game to save (sim/simservices.h): his
  // file then holds the record's profile byte for byte, the statistic changed with it.
  const u16 s = Add("Putter");
  PlayerRecord& r = Rec(s);
  r.details.fileNumber = 7;
  PlrGetDetailsBuffer() = r.details;
  ASSERT_EQ(PlrSavePlayerDetails(7, kPlrTypeHuman), 0);
  r.details = PlrGetDetailsBuffer();
  ASSERT_EQ(PlrSelectPlayer(s), 0);
  PlrSetStatisticLong(&r.details, kStatBirdies, 5);
  PlrSaveCurrentPlayerStats();
  std::string expected(kPlrDetailsSize, '\0');
  PlrEncodeDetails(r.details, std::span<u8, kPlrDetailsSize>(reinterpret_cast<u8*>(expected.data()), kPlrDetailsSize));
  EXPECT_EQ(ReadFile("SAVED/PLAYERS/00000007.PLR"), expected);
  EXPECT_EQ(PlrGetStatisticLong(r.details, kStatBirdies), 5u);
}

// ---- handicaps after a round ------------------------------------------------------------------

TEST_F(Scoring, NineHoleAndMatchPlayRoundsChangeNoIndex) {
  MatchSetOption(12, 1);  // people are updated too
  const u16 a = Add("A", 150);
  Add("B", 150);
  for (u16 s = 0; s < 2; ++s) {
    Rec(s).holeStrokes.fill(5);
    Rec(s).details.roundsCounted = 6;
  }
  struct {
    u16 holes;
    u16 format;
    i16 expected;
  } cases[] = {{9, kFormatStroke, 150}, {18, kFormatMatch, 150}};
  for (const auto& c : cases) {
    std::array<u16, 18> none{};
    for (u16 h = 0; h < 18; ++h) MatchSetHoleInPlay(h, h < c.holes ? 1 : 0);
    MatchSaveHoles();
    MatchRestoreHolesInPlay();
    MatchSetOption(0, c.format);
    ASSERT_EQ(MatchGetOption(23), c.holes);
    EXPECT_EQ(HcpUpdateAfterRound(0), 0);
    EXPECT_EQ(Rec(a).details.handicap, c.expected);
    (void)none;
  }
  // A stroke-play round of 18 holes does change it.
  for (u16 h = 0; h < 18; ++h) MatchSetHoleInPlay(h, 1);
  MatchSaveHoles();
  MatchRestoreHolesInPlay();
  MatchSetOption(0, kFormatStroke);
  HcpUpdateAfterRound(0);
  EXPECT_NE(Rec(a).details.handicap, 150);
}

TEST_F(Scoring, ThePanelTexts) {
  EXPECT_EQ(HcpFormatPanelText("Jane", 128, 0, 0), "Jane new handicap index  12.8");
  EXPECT_EQ(HcpFormatPanelText("Jane", -25, 0, 2), "Jane new handicap index  +2.5");
  EXPECT_EQ(HcpFormatPanelText("Jane", 128, 1, 1), "Jane Amateur level,\nnew handicap index  12.8");
}

}  // namespace
