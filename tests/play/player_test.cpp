// Player details and player files: a new player's profile, saving with a unique id, reading
// older and damaged files, the saved-player lists and the detail options.
#include "play/player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/bytes.h"
#include "core/errors.h"
#include "core/gamecfg.h"
#include "core/memory.h"
#include "core/options.h"
#include "course/course.h"
#include "sim/matchsettings.h"
#include "platform/system.h"
#include "support/process.h"
#include "window/window.h"

namespace {

using testsupport::ReadFile;
using testsupport::TempFolder;
using testsupport::WriteFile;

class PlayerFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ::testing::FLAGS_gtest_death_test_style = "fast";
    os::MarkMainThread();
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_.path());
    std::filesystem::create_directories("SAVED/PLAYERS");
    if (!MemIsInitialised()) MemInit(0x880000, 17301504);
    WinInitialiseWithoutData();
    GcfSetDataPath(0, (std::string(TEEMARK_DATA_DIR) + "/DATA/").c_str());
    ASSERT_EQ(WinLoadTextForTests(), 0);
    PlrFreeSavedPlayerLists();
  }
  void TearDown() override {
    GcfSetDataPath(0, "");
    std::filesystem::current_path(previous_);
  }

  static std::string Path(u16 n, const char* ext) {
    char name[64];
    std::snprintf(name, sizeof name, "SAVED/PLAYERS/%08u%s", n, ext);
    return name;
  }
  // A 286-byte profile as a file would hold it.
  static std::vector<u8> Bytes(const PlayerDetails& d) {
    std::vector<u8> bytes(kPlrDetailsSize);
    PlrEncodeDetails(d, std::span<u8, kPlrDetailsSize>(bytes.data(), kPlrDetailsSize));
    return bytes;
  }
  static void WriteBytes(const std::string& path, const std::vector<u8>& bytes) {
    WriteFile(path, std::string(bytes.begin(), bytes.end()));
  }

  TempFolder folder_;
  std::filesystem::path previous_;
};

TEST_F(PlayerFiles, ANewHumanSavesWithTheDefaultsAndAUniqueIdKeptByLaterSaves) {
  // Ids start at 1: 0 means a profile not yet saved.
  const u32 firstId = std::max<u32>(1, OptGetNextPlayerNumber());
  ASSERT_EQ(PlrCreateNewPlayer(kPlrTypeHuman), 0);
  ASSERT_EQ(PlrSavePlayerDetails(PlrGetDetailsBuffer().fileNumber, kPlrTypeHuman), 0);
  const std::string file = ReadFile(Path(1, ".PLR"));
  ASSERT_EQ(file.size(), 286u);
  const u8* b = reinterpret_cast<const u8*>(file.data());
  EXPECT_EQ(ReadLeU16(b + 0), 514);
  EXPECT_EQ(ReadLeU16(b + 2), 1);
  EXPECT_EQ(ReadLeU32(b + 4), firstId);
  EXPECT_STREQ(reinterpret_cast<const char*>(b + 8), "Player 1");  // text 450, a blank, 1
  EXPECT_EQ(b[40], 0xC7);  // flag bits 0, 1, 2, 6, 7
  EXPECT_EQ(b[41], 1);
  EXPECT_EQ(ReadLeU16(b + 42), 793);  // trunc(125 x 16^(2/3)) = trunc(793.7)
  EXPECT_EQ(b[44], 2);
  EXPECT_EQ(b[45], 2);
  EXPECT_EQ(ReadLeU32(b + 46), 0x7FF15u);
  EXPECT_EQ(ReadLeI16(b + 50), 280);
  EXPECT_EQ(ReadLeU16(b + 52), 4580);
  EXPECT_EQ(b[102], 2);
  for (u32 offset : {138u, 140u, 142u, 178u, 270u, 280u}) EXPECT_EQ(ReadLeU16(b + offset), 30583) << offset;
  for (u32 h = 1; h <= 17; ++h) {
    EXPECT_EQ(ReadLeU16(b + 142 + 2 * h), 0xFFFF) << h;
    EXPECT_EQ(ReadLeU16(b + 178 + 2 * h), 0xFFFF) << h;
  }
  EXPECT_EQ(ReadLeU16(b + 282), 0xFFFF);
  EXPECT_EQ(ReadLeU16(b + 284), 0xFFFF);
  for (u32 offset = 54; offset < 138; offset += 2) {
    if (offset == 100) continue;
    if (offset == 102) continue;
    EXPECT_EQ(ReadLeU16(b + offset), 0) << offset;  // history, reserved, counters
  }
  EXPECT_EQ(OptGetNextPlayerNumber(), firstId + 1);
  // A later save keeps the id; the next new player takes the next number and id.
  PlrSetPlayerName("Jane Doe");
  ASSERT_EQ(PlrSavePlayerDetails(1, kPlrTypeHuman), 0);
  EXPECT_EQ(ReadLeU32(reinterpret_cast<const u8*>(ReadFile(Path(1, ".PLR")).data()) + 4), firstId);
  PlrCreateNewPlayer(kPlrTypeHuman);
  EXPECT_EQ(PlrGetDetailsBuffer().fileNumber, 2);
  EXPECT_STREQ(PlrGetDetailsBuffer().name.data(), "Player 2");
  PlrSavePlayerDetails(2, kPlrTypeHuman);
  EXPECT_EQ(PlrGetDetailsBuffer().uniqueId, firstId + 1);
  // And it reads back as it was written.
  ASSERT_EQ(PlrLoadPlayerDetails(1, kPlrTypeHuman), 0);
  EXPECT_STREQ(PlrGetDetailsBuffer().name.data(), "Jane Doe");
  EXPECT_EQ(PlrGetDetailsBuffer().uniqueId, firstId);
}

TEST_F(PlayerFiles, AFreedNumberIsReusedAndTheListsFollowSavesAndDeletes) {
  for (int i = 0; i < 3; ++i) {
    PlrCreateNewPlayer(kPlrTypeHuman);
    PlrSavePlayerDetails(PlrGetDetailsBuffer().fileNumber, kPlrTypeHuman);
  }
  ASSERT_EQ(PlrGetNumSavedPlayers(kPlrTypeHuman), 3);
  EXPECT_EQ(PlrGetNumSavedPlayers(kPlrTypeComputer), 0);
  PlrSetPlayerToDelete(2, kPlrTypeHuman);
  EXPECT_EQ(PlrCommitPlayerDelete(0), kPlrTypeHuman);  // not confirmed: nothing goes
  EXPECT_EQ(PlrSavedPlayerExists(2, kPlrTypeHuman), 1);
  PlrSetPlayerToDelete(2, kPlrTypeHuman);
  EXPECT_EQ(PlrCommitPlayerDelete(1), kPlrTypeHuman);
  EXPECT_EQ(PlrSavedPlayerExists(2, kPlrTypeHuman), 0);
  ASSERT_EQ(PlrGetNumSavedPlayers(kPlrTypeHuman), 2);
  EXPECT_EQ(PlrGetSavedPlayerNumber(0, kPlrTypeHuman), 1);
  EXPECT_EQ(PlrGetSavedPlayerNumber(1, kPlrTypeHuman), 3);
  EXPECT_EQ(PlrGetSavedPlayerNumber(2, kPlrTypeHuman), 0);
  EXPECT_EQ(PlrGetNewFileNumber(kPlrTypeHuman), 2);
  PlrNewPlayerDetails(kPlrTypeHuman);
  EXPECT_STREQ(PlrGetDetailsBuffer().name.data(), "Player 2");
  // Names that are not numbers, 0, 65534 and files too short are never listed; the order is
  // the file names' order whatever order they were written in.
  WriteFile(Path(0, ".PLR"), std::string(286, '\0'));
  WriteFile("SAVED/PLAYERS/NOTES.PLR", std::string(286, '\0'));
  WriteFile(Path(65534, ".PLR"), std::string(286, '\0'));
  WriteFile(Path(7, ".PLR"), std::string(285, '\0'));
  WriteBytes(Path(12, ".PLR"), Bytes(PlrGetDetailsBuffer()));
  WriteBytes(Path(9, ".PLR"), Bytes(PlrGetDetailsBuffer()));
  PlrBuildSavedPlayerList(kPlrTypeHuman);
  ASSERT_EQ(PlrGetNumSavedPlayers(kPlrTypeHuman), 4);
  const u16 expected[] = {1, 3, 9, 12};
  for (u16 i = 0; i < 4; ++i) EXPECT_EQ(PlrGetSavedPlayerNumber(i, kPlrTypeHuman), expected[i]);
}

TEST_F(PlayerFiles, AnOlderProfileIsConvertedAndTypeZeroReadsByItsFlag) {
  // Version 513: best holes of two courses, 18 words each at 142 and 178, score in bits 0-3.
  PlayerDetails old;
  old.version = 513;
  old.type = kPlrTypeHuman;
  std::strcpy(old.name.data(), "Old Timer");
  PlrSetStatisticWord(&old, 142 + 2 * 4, 4);   // course 1, hole 5
  PlrSetStatisticWord(&old, 178 + 2 * 4, 6);   // course 2, hole 5
  PlrSetStatisticWord(&old, 142 + 2 * 17, 3);  // hole 18
  PlrSetStatisticWord(&old, 178 + 2 * 17, 5);
  PlrSetStatisticWord(&old, 142 + 2 * 5, 0x0F);  // hole 6: none on course 1
  PlrSetStatisticWord(&old, 178 + 2 * 5, 0x07);
  WriteBytes(Path(4, ".PLR"), Bytes(old));
  ASSERT_EQ(PlrLoadPlayerDetails(4, kPlrTypeHuman), 0);
  const PlayerDetails& d = PlrGetDetailsBuffer();
  EXPECT_EQ(d.version, 514);
  EXPECT_EQ(PlrGetStatisticWord(d, 142 + 2 * 5), 0xFF64);
  EXPECT_EQ(PlrGetStatisticWord(d, 142 + 2 * 6), 0xFF7F);
  EXPECT_EQ(PlrGetStatisticWord(d, 282), 0xFF53);
  EXPECT_EQ(PlrGetStatisticWord(d, 284), 0xFFFF);
  EXPECT_EQ(PlrGetStatisticWord(d, 178 + 2 * 5), 0xFFFF);
  EXPECT_EQ(PlrGetStatisticWord(d, 142), 30583);
  EXPECT_EQ(PlrGetStatisticWord(d, 178), 30583);
  EXPECT_EQ(PlrGetStatisticWord(d, 270), 30583);
  EXPECT_STREQ(d.name.data(), "Old Timer");
  // Type 0: a human with flag bit 6, else the player of a recorded round.
  PlayerDetails typeless;
  typeless.type = kPlrTypeOld;
  typeless.flags = 0x40;
  WriteBytes(Path(5, ".PLR"), Bytes(typeless));
  typeless.flags = 0x00;
  WriteBytes(Path(6, ".PLR"), Bytes(typeless));
  PlayerDetails read;
  ASSERT_EQ(PlrReadPlayerFile(5, kPlrTypeHuman, &read), 0);
  EXPECT_EQ(read.type, kPlrTypeHuman);
  ASSERT_EQ(PlrReadPlayerFile(6, kPlrTypeHuman, &read), 0);
  EXPECT_EQ(read.type, kPlrTypeReplay);
}

TEST_F(PlayerFiles, ShortLongNamedAndGarbledFilesAreRefusedOrReadSafely) {
  PlrNewPlayerDetails(kPlrTypeHuman);
  const PlayerDetails before = PlrGetDetailsBuffer();
  std::vector<u8> bytes = Bytes(before);
  bytes.pop_back();
  WriteBytes(Path(3, ".PLR"), bytes);
  EXPECT_EQ(PlrLoadPlayerDetails(3, kPlrTypeHuman), kErrIncompatibleFile);
  PlayerDetails read;
  EXPECT_EQ(PlrReadPlayerFile(3, kPlrTypeHuman, &read), kErrIncompatibleFile);
  EXPECT_EQ(PlrReadPlayerFile(30, kPlrTypeHuman, &read), kErrOpenFile);
  EXPECT_EQ(PlrGetDetailsBuffer().name, before.name);
  // A computer golfer's file needs its 56 attribute bytes too, and keeps them.
  PlayerDetails computer = before;
  computer.type = kPlrTypeComputer;
  std::vector<u8> aip = Bytes(computer);
  for (u8 i = 0; i < 55; ++i) aip.push_back(i);
  WriteBytes(Path(3, ".AIP"), aip);
  EXPECT_EQ(PlrLoadPlayerDetails(3, kPlrTypeComputer), kErrIncompatibleFile);
  EXPECT_EQ(PlrGetNumSavedPlayers(kPlrTypeComputer), 0);
  aip.push_back(55);
  WriteBytes(Path(3, ".AIP"), aip);
  ASSERT_EQ(PlrLoadPlayerDetails(3, kPlrTypeComputer), 0);
  ASSERT_EQ(PlrSavePlayerDetails(8, kPlrTypeComputer), 0);
  EXPECT_EQ(ReadFile(Path(8, ".AIP")).substr(286), std::string(aip.begin() + 286, aip.end()));
  PlrBuildSavedPlayerList(kPlrTypeComputer);
  EXPECT_EQ(PlrGetNumSavedPlayers(kPlrTypeComputer), 2);
  // A name that fills its 32 bytes ends inside them.
  std::vector<u8> named = Bytes(before);
  for (int i = 8; i < 40; ++i) named[i] = 'A';
  WriteBytes(Path(4, ".PLR"), named);
  ASSERT_EQ(PlrLoadPlayerDetails(4, kPlrTypeHuman), 0);
  EXPECT_EQ(std::string(PlrGetDetailsBuffer().name.data()), std::string(31, 'A'));
  char name[kPlrNameSize];
  PlrGetPlayerName(name);
  EXPECT_EQ(std::string(name), std::string(31, 'A'));
  // Random files of random lengths: read or refused, never more.
  uint32_t random = 99;
  for (int round = 0; round < 300; ++round) {
    random = random * 1664525u + 1013904223u;
    std::vector<u8> junk((random >> 8) % 400);
    for (u8& byte : junk) {
      random = random * 1664525u + 1013904223u;
      byte = static_cast<u8>(random >> 24);
    }
    WriteBytes(Path(5, ".PLR"), junk);
    const ErrorCode code = PlrLoadPlayerDetails(5, kPlrTypeHuman);
    ASSERT_TRUE(code == 0 || code == kErrIncompatibleFile) << round;
    EXPECT_EQ(code == 0, junk.size() >= 286) << round;
    EXPECT_LT(std::strlen(PlrGetDetailsBuffer().name.data()), 32u);
  }
}

TEST_F(PlayerFiles, ARecordFromAFileCarriesTheProfileAndTheComputerGolfersAttributes) {
  PlrNewPlayerDetails(kPlrTypeComputer);
  PlrSetPlayerName("Robo");
  std::vector<u8> aip = Bytes(PlrGetDetailsBuffer());
  for (u8 i = 0; i < 56; ++i) aip.push_back(static_cast<u8>(i + 1));
  WriteBytes(Path(6, ".AIP"), aip);
  PlayerRecord r;
  r.group = 9;
  EXPECT_EQ(PlrLoadPlayerRecord(&r, nullptr, 6, kPlrTypeComputer), kErrReadFileNamed);
  EXPECT_EQ(r.group, 9);  // left alone
  PlrAiRecord ai;
  ai.fill(0xEE);
  ASSERT_EQ(PlrLoadPlayerRecord(&r, &ai, 6, kPlrTypeComputer), 0);
  EXPECT_STREQ(r.details.name.data(), "Robo");
  EXPECT_EQ(r.group, 0);  // the record zeroed
  for (u32 i = 0; i < 56; ++i) EXPECT_EQ(ai[i], i + 1) << i;
  for (u32 i = 56; i < kPlrAiRecordSize; ++i) EXPECT_EQ(ai[i], 0) << i;
  // Too short for the attributes: refused, the record as it was.
  aip.pop_back();
  WriteBytes(Path(6, ".AIP"), aip);
  r.group = 4;
  EXPECT_EQ(PlrLoadPlayerRecord(&r, &ai, 6, kPlrTypeComputer), kErrIncompatibleFile);
  EXPECT_EQ(r.group, 4);
  // From the buffer: the attributes last read go into the AI record.
  aip.push_back(56);
  WriteBytes(Path(6, ".AIP"), aip);
  ASSERT_EQ(PlrLoadPlayerDetails(6, kPlrTypeComputer), 0);
  ai.fill(0xEE);
  PlrGetPlayerFromNewPlayer(&r, &ai);
  EXPECT_STREQ(r.details.name.data(), "Robo");
  for (u32 i = 0; i < 56; ++i) EXPECT_EQ(ai[i], i + 1) << i;
  EXPECT_EQ(ai[56], 0);
}

TEST_F(PlayerFiles, DetailOptionsReadSetAndToggleTheirBits) {
  PlrNewPlayerDetails(kPlrTypeHuman);
  EXPECT_EQ(PlrGetBufferDetail(2), 1);  // right-handed
  EXPECT_EQ(PlrToggleDetail(2), 0);
  EXPECT_EQ(PlrGetDetailsBuffer().flags, 0xC5);
  EXPECT_EQ(PlrToggleDetail(5), 1);
  EXPECT_EQ(PlrToggleDetail(5), 2);
  EXPECT_EQ(PlrToggleDetail(5), 0);
  EXPECT_EQ(PlrToggleDetail(12), 2);  // answers without changing
  EXPECT_EQ(PlrToggleDetail(9), 0);
  PlrSetBufferDetail(11, 0xFF);
  EXPECT_EQ(PlrGetBufferDetail(11), 0x7F);  // bit 7 kept (clear)
  PlrSetBufferDetail(8, 9);
  EXPECT_EQ(PlrGetBufferDetail(8), 1);  // read only
  PlrSetBufferDetail(10, static_cast<u16>(-35));
  EXPECT_EQ(PlrGetDetailsBuffer().handicap, -35);
  PlrSetBufferDetail(6, kPlrTypeReplay);
  EXPECT_EQ(PlrGetBufferDetail(6), kPlrTypeReplay);
  EXPECT_EQ(PlrGetBufferDetail(99), 0);
}

TEST_F(PlayerFiles, MisuseIsFatalWithItsMessage) {
  struct Case {
    const char* what;
    void (*run)();
    std::string message;
  };
  const Case cases[] = {
      {"a name of 32 characters", [] { PlrSetPlayerName("0123456789012345678901234567890X"); },
       "Setting a player name too long"},
      {"a type other than the buffer's",
       [] {
         PlrNewPlayerDetails(kPlrTypeHuman);
         PlrSavePlayerDetails(1, kPlrTypeComputer);
       },
       "Doh! Player type mismatch in PlrSavePlayerDetails"},
      {"a file that is not there", [] { PlrLoadPlayerDetails(9, kPlrTypeHuman); },
       "Failed to open SAVED\\PLAYERS\\00000009.PLR\n"},
      {"a record from a file that is not there",
       [] {
         PlayerRecord r;
         PlrLoadPlayerRecord(&r, nullptr, 9, kPlrTypeHuman);
       },
       "Failed to open SAVED\\PLAYERS\\00000009.PLR\n"},
      {"a new computer golfer without his AI record",
       [] {
         PlrNewPlayerDetails(kPlrTypeComputer);
         PlayerRecord r;
         PlrGetPlayerFromNewPlayer(&r, nullptr);
       },
       "NULL pointer passed to PlrGetPlayerFromNewPlayer"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove("error.txt");
    EXPECT_EXIT(
        {
          std::freopen("out.txt", "w", stdout);
          c.run();
        },
        ::testing::ExitedWithCode(91), "")
        << c.what;
    EXPECT_EQ(ReadFile("error.txt"), c.message) << c.what;
  }
  // 31 characters are fine.
  PlrSetPlayerName("0123456789012345678901234567890");
  EXPECT_EQ(std::strlen(PlrGetDetailsBuffer().name.data()), 31u);
}

}  // namespace

namespace {

// The players of a game's list (as the quick start keeps it) come from their files, in list
// order, with this game's course, Mulligans and gimme.
TEST_F(PlayerFiles, ListedPlayersAreLoadedInOrderWithTheGamesSettings) {
  for (const char* name : {"Ann Able", "Bob Baker", "Cy Cole"}) {
    ASSERT_EQ(PlrCreateNewPlayer(kPlrTypeHuman), 0);
    PlrSetPlayerName(name);
    ASSERT_EQ(PlrSavePlayerDetails(PlrGetDetailsBuffer().fileNumber, kPlrTypeHuman), 0);
  }
  MatchSetOption(2, 3);   // three Mulligans
  MatchSetOption(3, 50);  // gimmes inside 50 cm
  // An old table is replaced whole.
  PlrResetAll();
  PlrAddPlayerFromDetails();
  PlrAddPlayerFromDetails();
  const PlrListedPlayer list[] = {{3, kPlrTypeHuman}, {1, kPlrTypeHuman}};
  ASSERT_EQ(PlrAddListedPlayers(list), kErrNone);
  EXPECT_EQ(PlrGetNumPlayers(), 2);
  EXPECT_EQ(PlrGetCurrentPlayer(), 0);
  const char* names[] = {"Cy Cole", "Ann Able"};
  for (u16 slot = 0; slot < 2; ++slot) {
    const PlayerRecord r = PlrGetPlayerRecord(slot);
    EXPECT_STREQ(r.details.name.data(), names[slot]);
    EXPECT_EQ(r.group, 0);
    EXPECT_EQ(r.mulligans, 3);
    EXPECT_EQ(r.gimme, 50);
    EXPECT_EQ(r.holeWord >> 5, CrsGetCurrentCourse());
    EXPECT_EQ(r.lie >> 8 & 0x7F, 13);  // in the hole until a hole starts
  }
  EXPECT_EQ(PlrGetPlayerRecord(2).state, 0);
  // A damaged file (shorter than a profile) stops the list there: the players before it stay,
  // its error comes back.
  WriteFile(Path(9, ".PLR"), std::string(100, 'x'));
  const PlrListedPlayer broken[] = {{2, kPlrTypeHuman}, {9, kPlrTypeHuman}, {1, kPlrTypeHuman}};
  EXPECT_EQ(PlrAddListedPlayers(broken), 90);
  EXPECT_EQ(PlrGetNumPlayers(), 1);
  EXPECT_STREQ(PlrGetPlayerRecord(0).details.name.data(), "Bob Baker");
  // The quick start's list is empty until the quick-start settings exist: an empty table.
  EXPECT_EQ(PlrAddQuickstartPlayers(), kErrNone);
  EXPECT_EQ(PlrGetNumPlayers(), 0);
  PlrClearAll(1);
}

}  // namespace
