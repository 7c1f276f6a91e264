// Quick start: the record's bytes, the file's text both ways, the reader's keys and versions,
// bad and hostile files (cut, garbled, out of range), and the reset box on the main menu.
#include "screens/quickstart.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/bytes.h"
#include "core/textids.h"
#include "core/memory.h"
#include "core/utility.h"
#include "course/course.h"
#include "sim/matchsettings.h"
#include "play/player.h"
#include "screenfixture.h"
#include "support/process.h"
#include "window/dialogue.h"

namespace {

using testsupport::ReadFile;
using testsupport::WriteFile;

// A record with every field set to something that shows where it lands.
QckRecord Sample() {
  QckRecord r;
  r.versionMajor = 1;
  r.versionMinor = 2;
  r.course = 3;
  WriteLeU16(r.match.data() + 0, 2);   // match version 2.2
  WriteLeU16(r.match.data() + 2, 2);
  WriteLeU16(r.match.data() + 4, 1);   // option 0: match play
  WriteLeU16(r.match.data() + 6, 2);   // option 1: tees
  WriteLeU16(r.match.data() + 16, 3);  // option 6: three holes to play
  WriteLeU16(r.match.data() + 18, 3);  // option 7: three left
  WriteLeU16(r.match.data() + 66, 1);  // holes 1, 3, 18
  WriteLeU16(r.match.data() + 70, 1);
  WriteLeU16(r.match.data() + 100, 1);
  r.numPlayers = 2;
  r.players[0].details.fileNumber = 7;
  r.players[0].details.type = kPlrTypeHuman;
  std::strcpy(r.players[0].details.name.data(), "Ann Able");
  r.players[0].details.flags = 3;
  r.players[0].details.golfer = 5;
  r.players[1].details.fileNumber = 12;
  r.players[1].details.type = kPlrTypeComputer;
  return r;
}

// What the reader starts from: the four version words marked unread.
QckRecord Unread() {
  QckRecord r;
  r.versionMajor = r.versionMinor = 12345;
  WriteLeU16(r.match.data(), 12345);
  WriteLeU16(r.match.data() + 2, 12345);
  return r;
}

TEST(QuickStartRecord, FieldsLandAtTheirOffsetsAndComeBackEqual) {
  const QckRecord r = Sample();
  std::array<u8, kQckRecordSize> bytes{};
  QckEncodeRecord(r, bytes);
  // Offsets from the record's table: versions 0/2, course 4, match record 8 (its option 0 at
  // 12, option 6 at 24, hole 1's flag at 74), players' count 140, players from 142 by 444.
  EXPECT_EQ(ReadLeU16(&bytes[0]), 1);
  EXPECT_EQ(ReadLeU16(&bytes[2]), 2);
  EXPECT_EQ(ReadLeU32(&bytes[4]), 3u);
  EXPECT_EQ(ReadLeU16(&bytes[12]), 1);
  EXPECT_EQ(ReadLeU16(&bytes[24]), 3);
  EXPECT_EQ(ReadLeU16(&bytes[74]), 1);
  EXPECT_EQ(ReadLeU16(&bytes[140]), 2);
  EXPECT_EQ(ReadLeU16(&bytes[142 + 4]), 7);
  EXPECT_STREQ(reinterpret_cast<const char*>(&bytes[142 + 10]), "Ann Able");
  EXPECT_EQ(bytes[142 + 42] & 3, 3);
  EXPECT_EQ(bytes[142 + 46], 5);
  EXPECT_EQ(bytes[142 + 104], kPlrTypeHuman);
  EXPECT_EQ(ReadLeU16(&bytes[142 + 444 + 4]), 12);
  EXPECT_EQ(bytes[142 + 444 + 104], kPlrTypeComputer);
  std::array<u8, kQckRecordSize> again{};
  QckEncodeRecord(QckDecodeRecord(bytes), again);
  EXPECT_EQ(bytes, again);
}

TEST(QuickStartText, TheWriterFollowsTheKeyTableAndTheReaderGivesTheRecordBack) {
  const std::string text = QckFormatText(Sample());
  // Worked from the key table: keys 0, 1, 2, 4-10, 12-17, 18, then 20 and 21 per player; the
  // type line ends in a bare line feed.
  const std::string expected =
      "Quickstart Version=1.02\r\nCourseID=3\r\nMatchVersion=2.02\r\nMatchType=1\r\nTees=2\r\n"
      "Mulligans=0\r\nGimmies=0\r\nHole Selection=0\r\nRandomise Holes=0\r\nNumber Of Holes=3\r\n"
      "Wind Speed=0\r\nWind Variability=0\r\nWeather Dryness=0\r\nUse Handicaps=0\r\n"
      "Play For Handicaps=0\r\nPlayable Holes=1, 3, 18\r\nNumber Of Players=2\r\n"
      "PlayerFileNr=00000007\r\nPlayerType=002\nPlayerFileNr=00000012\r\nPlayerType=003\n";
  EXPECT_EQ(text, expected);
  QckRecord back = Unread();
  ASSERT_EQ(QckParseText(text, &back), 1);
  const QckRecord sample = Sample();
  EXPECT_EQ(back.versionMajor, 1);
  EXPECT_EQ(back.versionMinor, 2);
  EXPECT_EQ(back.course, 3u);
  // The match record comes back whole but for the holes-left word the writer does not keep.
  MatchRecordBytes want = sample.match;
  WriteLeU16(want.data() + 18, 0);
  EXPECT_EQ(back.match, want);
  EXPECT_EQ(back.numPlayers, 2);
  EXPECT_EQ(back.players[0].details.fileNumber, 7);
  EXPECT_EQ(back.players[1].details.fileNumber, 12);
  EXPECT_EQ(back.players[1].details.type, kPlrTypeComputer);
}

struct ParseCase {
  const char* text;
  u16 result;
  u16 players;
};

TEST(QuickStartText, ParserTable) {
  const std::string head = "Quickstart Version=1.02\nMatchVersion=2.02\n";
  const ParseCase cases[] = {
      {"Quickstart Version=1.02\nMatchVersion=2.02\n", 1, 1},
      {"Quickstart Version=1.01\nMatchVersion=2.02\n", 0, 1},
      {"Quickstart Version=2.00\nMatchVersion=2.02\n", 1, 1},
      {"Quickstart Version=0.09\nMatchVersion=2.02\n", 0, 1},
      {"MatchVersion=2.02\n", 0, 1},                                      // no version line
      {"Quickstart Version=1.02\n", 0, 1},                                // no match version
      {"; a comment\nQuickstart Version=1.02 ; 1.01\nMatchVersion=2.02\n", 1, 1},
      {"Quickstart Version=1.02\nColour=12\nMatchVersion=2.02\n", 1, 1},  // unknown key skipped
      {"Quickstart Version=1.02\nMatchVersion=2.02\nNumber Of Players=2\nPlayerFileNr=1\n"
       "PlayerType=002\nPlayerFileNr=2\nPlayerType=3\n", 1, 2},
      // Reading stops with the last player: what follows is not read.
      {"Quickstart Version=1.02\nMatchVersion=2.02\nPlayerFileNr=4\nPlayerType=2\nPlayerName=x\n", 1, 1},
  };
  for (const ParseCase& c : cases) {
    QckRecord r = Unread();
    EXPECT_EQ(QckParseText(c.text, &r), c.result) << c.text;
    if (c.result == 1) {
      EXPECT_EQ(r.numPlayers, c.players) << c.text;
    }
  }
  QckRecord r = Unread();
  ASSERT_EQ(QckParseText(head + "Playable Holes=1, 3, 18 ; the rest\nMulligans=127\n", &r), 1);
  for (u32 h = 0; h < 18; ++h) EXPECT_EQ(ReadLeU16(r.match.data() + 66 + 2 * h), h == 0 || h == 2 || h == 17) << h;
  EXPECT_EQ(ReadLeU16(r.match.data() + 16), 3);   // the count
  EXPECT_EQ(ReadLeU16(r.match.data() + 8), 127);  // option 2, offset 4 + 2 x 6 in the record
}

TEST(QuickStartText, HostileLinesGiveZero) {
  const std::string head = "Quickstart Version=1.02\nMatchVersion=2.02\n";
  const std::vector<std::string> lines = {
      "Playable Holes=0\n", "Playable Holes=19\n", "Playable Holes=1, x\n", "Number Of Players=5\n",
      "PlayerName=Bob\n", "PlayerSex=1\n", "PlayerHanded=1\n", "PlayerMouseDir=1\n", "PlayerMouseSwap=1\n",
      "CourseID=99999999999\n", "Tees=70000\n", "PlayerFileNr=1\nPlayerType=009\n",
      "Wind Speed=" + std::string(5000, '1') + "\n", "Tees=" + std::string(300, ' ') + "1\n",
      "Tees=2x\n", "Tees=\x01" "2\n", "Tees=\xe9\n", "MatchType=\n"};
  for (const std::string& line : lines) {
    QckRecord r = Unread();
    EXPECT_EQ(QckParseText(head + line, &r), 0) << line;
    EXPECT_LE(r.numPlayers, 4);
  }
}

class QuickStart : public screentest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    std::filesystem::create_directories("SAVED/PLAYERS");
    PlrFreeSavedPlayerLists();
    QckForgetForTests();
  }
  void TearDown() override {
    QckForgetForTests();
    PlrClearAll(1);
    ScreenTest::TearDown();
  }
  // Saves human players 1..n named after their number.
  static void SavePlayers(u16 n) {
    for (u16 i = 1; i <= n; ++i) {
      PlrNewPlayerDetails(kPlrTypeHuman);
      ASSERT_EQ(PlrSavePlayerDetails(i, kPlrTypeHuman), 0);
    }
  }
  static std::string Enciphered(const std::string& text) {
    MemHandle handle = 0;
    void* p = nullptr;
    EXPECT_EQ(MemAllocateMemory(static_cast<u32>(text.size() + 1), &handle, &p, MID_QSTART, 0), 0);
    std::memcpy(p, text.c_str(), text.size() + 1);
    u32 length = static_cast<u32>(text.size() + 1);
    UtlEncipherFile(&handle, &length);
    MemGetPointerFromID(handle, &p);
    std::string out(static_cast<const char*>(p), length);
    MemFreeMemory(&handle);
    return out;
  }
};

TEST_F(QuickStart, AWrittenFileIsReadBackAndMadeLive) {
  SavePlayers(2);
  QckRecord r = Sample();
  r.players[0].details.fileNumber = 2;
  r.players[1].details.fileNumber = 1;
  r.players[1].details.type = kPlrTypeHuman;
  QckWriteQuickstartFile(r);
  const std::string stored = ReadFile(kQckFileName);
  // The file is enciphered: the text does not show.
  EXPECT_EQ(stored.find("CourseID"), std::string::npos);
  ASSERT_EQ(QckLoadQuickstartData(), 1);
  EXPECT_EQ(CrsGetCurrentCourse(), 3u);
  EXPECT_EQ(MatchGetOption(0), 1);
  EXPECT_EQ(MatchGetOption(1), 2);
  EXPECT_EQ(MatchGetHoleInPlay(0), 1);
  EXPECT_EQ(MatchGetHoleInPlay(1), 0);
  EXPECT_EQ(MatchGetHoleInPlay(17), 1);
  EXPECT_EQ(QckGetNumPlayers(), 2);
  EXPECT_EQ(QckGetPlayerFileNumber(0), 2);
  EXPECT_EQ(QckGetPlayerFileNumber(1), 1);
  EXPECT_EQ(QckGetPlayerType(1), kPlrTypeHuman);
  EXPECT_EQ(QckGetPlayerFileNumber(4), 0);  // past the list
  // The players come from their files through the player table.
  ASSERT_EQ(PlrAddQuickstartPlayers(), 0);
  EXPECT_EQ(PlrGetNumPlayers(), 2);
  EXPECT_EQ(PlrGetPlayerRecord(0).details.fileNumber, 2);
  // A plain file (no cipher mark) is read as well.
  WriteFile(kQckFileName, QckFormatText(r));
  QckForgetForTests();
  EXPECT_EQ(QckLoadQuickstartData(), 1);
  // A missing player file refuses the quick start.
  ASSERT_TRUE(std::filesystem::remove("SAVED/PLAYERS/00000002.PLR"));
  QckForgetForTests();
  EXPECT_EQ(QckLoadQuickstartData(), 0);
}

TEST_F(QuickStart, TheResetMakesFileOneAndCourseThreeAndIsNotReadAgain) {
  EXPECT_EQ(QckLoadQuickstartData(), 0);  // no file
  QckResetQuickstartData();
  EXPECT_EQ(PlrSavedPlayerExists(1, kPlrTypeHuman), 1);
  EXPECT_EQ(CrsGetCurrentCourse(), 3u);
  EXPECT_EQ(QckGetNumPlayers(), 1);
  EXPECT_EQ(QckGetPlayerFileNumber(0), 1);
  const std::string name = std::string(WinGetTextFromID(kTxtNewHumanName)) + " 1";
  EXPECT_EQ(QckGetPlayerName(0), name);
  // The record of this run is used as it stands, without a file.
  EXPECT_EQ(QckLoadQuickstartData(), 1);
  // One player set whole: the accessors read his flags and golfer.
  PlayerRecord p;
  p.details.fileNumber = 9;
  p.details.type = kPlrTypeHuman;
  p.details.flags = 2;
  p.details.golfer = 4;
  std::array<u8, kPlrRecordSize> bytes{};
  PlrEncodeRecord(p, bytes);
  QckSetSinglePlayer(bytes);
  EXPECT_EQ(QckGetNumPlayers(), 1);
  EXPECT_EQ(QckGetPlayerFileNumber(0), 9);
  EXPECT_EQ(QckGetPlayerFlagBit0(0), 0);
  EXPECT_EQ(QckGetPlayerFlagBit1(0), 1);
  EXPECT_EQ(QckGetPlayerGolfer(0), 4);
}

TEST_F(QuickStart, CutAndGarbledFilesGiveZero) {
  SavePlayers(1);
  QckRecord r = Sample();
  r.numPlayers = 1;
  r.players[0].details.fileNumber = 1;
  const std::string text = QckFormatText(r);
  const std::string full = Enciphered(text);
  WriteFile(kQckFileName, full);
  QckForgetForTests();
  ASSERT_EQ(QckLoadQuickstartData(), 1);
  // Every cut of the enciphered file fails its check (or reads as plain text with no version).
  for (size_t n = 0; n < full.size(); ++n) {
    WriteFile(kQckFileName, full.substr(0, n));
    QckForgetForTests();
    EXPECT_EQ(QckLoadQuickstartData(), 0) << n;
  }
  // A plain file cut before the match version's line is whole has no versions; any cut is safe.
  // ("MatchVersion=2." is 15 characters: a cut there or before leaves the minor number unread.)
  const size_t versions = text.find("MatchVersion=") + 15;
  for (size_t n = 0; n < text.size(); ++n) {
    WriteFile(kQckFileName, text.substr(0, n));
    QckForgetForTests();
    const u16 result = QckLoadQuickstartData();
    if (n <= versions) {
      EXPECT_EQ(result, 0) << n;
    }
  }
  // Garbled copies never crash. The cipher's check word covers the end of its chain only, so a
  // change inside one word of the text can leave a well-formed file (a digit for a digit); the
  // reader refuses everything that is not the writer's printable key=value lines, which is
  // nearly every copy.
  std::mt19937 random(26);
  int refused = 0;
  for (int copy = 0; copy < 300; ++copy) {
    std::string garbled = full;
    const int flips = 1 + static_cast<int>(random() % 8);
    for (int i = 0; i < flips; ++i) garbled[random() % garbled.size()] ^= static_cast<char>(1 + random() % 255);
    WriteFile(kQckFileName, garbled);
    QckForgetForTests();
    refused += QckLoadQuickstartData() == 0 ? 1 : 0;
  }
  EXPECT_GE(refused, 285);
}

TEST_F(QuickStart, TheResetBoxAsksAndItsFirstButtonResets) {
  WinHandle menu = 0;
  ASSERT_EQ(WinCreateWindow(&menu, 2, 1, kWsEnabled, 0, 0, 640, 480, kWinRootHandle, 4), 0);
  ASSERT_EQ(QckConfirmReset(), 1);
  EXPECT_EQ(WinIsMessageDialogOpen(), 1);
  EXPECT_EQ(PlrSavedPlayerExists(1, kPlrTypeHuman), 0);
  // The dialogue's first button: the quick start is reset (player file 1 made).
  // The dialogue frame is the menu's child; its first button of class 219 is the reset.
  WinHandle first = 0;
  for (u16 i = 0; i < 64 && first == 0; ++i) {
    const WinHandle child = WinGetChildWindow(menu, i);
    if (child == 0) break;
    for (u16 j = 0; j < 8 && first == 0; ++j) {
      const WinHandle button = WinGetChildWindow(child, j);
      if (button != 0 && WinGetWindowClass(button) == 219) first = button;
    }
  }
  ASSERT_NE(first, 0);
  WinSendMessage(first, kWmLeftUp, 0, 0);
  EXPECT_EQ(PlrSavedPlayerExists(1, kPlrTypeHuman), 1);
  EXPECT_EQ(QckLoadQuickstartData(), 1);
}

}  // namespace
