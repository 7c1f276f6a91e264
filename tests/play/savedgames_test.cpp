// Saved rounds (RNDnnnnn.RND), saved games (GAMEnn.SA2) and saved tournaments (GOLFnn.TRN):
// byte positions of the round summary and the game record worked by hand from their layouts,
// files written and read back, the older layouts (448-byte round records, version-256 games
// with the whole 64-slot table), and every reader meeting files cut at every length and
// garbled copies: 59, 60 or 90, never a crash or a read outside the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "core/bytes.h"
#include "core/errors.h"
#include "core/memory.h"
#include "play/game.h"
#include "sim/matchsettings.h"
#include "play/player.h"
#include "play/savedgames.h"
#include "play/savedrounds.h"
#include "play/savedshots.h"
#include "play/savefolders.h"
#include "play/shotfiles.h"
#include "platform/system.h"
#include "sound/commentary.h"
#include "support/process.h"

namespace {

namespace fsys = std::filesystem;

std::vector<u8> ReadAll(const fsys::path& path) {
  const std::string s = testsupport::ReadFile(path.string());
  return {s.begin(), s.end()};
}
void WriteAll(const fsys::path& path, const std::vector<u8>& bytes) {
  testsupport::WriteFile(path.string(), std::string(bytes.begin(), bytes.end()));
}
std::string Text(const u8* p, std::size_t n) { return std::string(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p), n)); }

// A file cut at every length, the longest first, a reader run at each: every cut only shortens
// what the one before left, which the test found as it should be, so cutting the file stands
// for writing it anew, and the check reads into one buffer kept throughout. (A fresh file and
// fresh buffers at each of a few thousand lengths were two thirds of these tests' time.)
class Shortening {
 public:
  Shortening(const fsys::path& path, const std::vector<u8>& whole) : path_(path), whole_(whole) {
    WriteAll(path, whole);
    fd_ = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  }
  ~Shortening() {
    if (fd_ >= 0) close(fd_);
  }
  Shortening(const Shortening&) = delete;
  Shortening& operator=(const Shortening&) = delete;

  // The file cut to its first `length` bytes (no longer than it is).
  bool CutTo(std::size_t length) { return fd_ >= 0 && ftruncate(fd_, static_cast<off_t>(length)) == 0; }

  // Whether the file holds exactly the whole's first `length` bytes.
  bool Holds(std::size_t length) {
    const int fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    buffer_.resize(whole_.size() + 1);
    std::size_t have = 0;
    for (;;) {
      const ssize_t got = read(fd, buffer_.data() + have, buffer_.size() - have);
      if (got <= 0) break;
      have += static_cast<std::size_t>(got);
      if (have == buffer_.size()) break;
    }
    close(fd);
    return have == length && std::memcmp(buffer_.data(), whole_.data(), length) == 0;
  }

 private:
  fsys::path path_;
  const std::vector<u8>& whole_;
  std::vector<u8> buffer_;
  int fd_ = -1;
};

class SavedData : public ::testing::Test {
 protected:
  void SetUp() override {
    os::MarkMainThread();
    if (!MemIsInitialised()) MemInit(0x880000, 17301504);
    previous_ = fsys::current_path();
    fsys::current_path(folder_.path());
    ASSERT_EQ(SavCreateFolders(), kErrNone);
    MatchResetSettings();
    MatchSetExtOption(24, 0);
    PlrResetAll();
    GamClearPlayerSlotTable();
    SavSetRoundFilterKey(0);
    SavSetRoundFilterValue(0);
    SavMarkRoundList();
  }
  void TearDown() override {
    PlrClearAll(1);
    MatchSetExtOption(24, 0);
    MatchResetSettings();
    fsys::current_path(previous_);
  }
  // Stored human player n, named "First<n> Last<n>", handicap `handicap` tenths, added to the
  // game.
  static void AddHuman(u16 n, i16 handicap) {
    PlrNewPlayerDetails(kPlrTypeHuman);
    PlrSetPlayerName(("First" + std::to_string(n) + " Last" + std::to_string(n)).c_str());
    PlrGetDetailsBuffer().handicap = handicap;
    ASSERT_EQ(PlrSavePlayerDetails(n, kPlrTypeHuman), 0);
    PlrAddPlayerFromDetails();
  }
  // A stored shot whose header starts at height `y` metres, of `extra` bytes after the header.
  static std::vector<u8> StoredShot(f64 y, u8 hole, std::size_t extra) {
    ShotHeader h;
    h.hole = hole;
    h.start = {1 << 16, static_cast<i32>(y * 65536), 3 << 16};
    std::vector<u8> bytes(kShotHeaderSize + extra, 0x5A);
    EncodeShotHeader(h, std::span<u8, kShotHeaderSize>(bytes.data(), kShotHeaderSize));
    return bytes;
  }
  testsupport::TempFolder folder_;
  fsys::path previous_;
};

// ---- the round summary and round files ----------------------------------------------------------

TEST(RoundSummaryLayout, FieldsLieWhereTheLayoutPutsThem) {
  RoundSummary s;
  std::strcpy(s.playerName.data(), "Ann Example");
  s.course = 0x01020304;
  std::strcpy(s.courseName.data(), "Demo Links");
  s.holes = 18;
  s.tee = 3;
  s.score = -2;
  s.handicap = 125;
  s.mulligansTaken = 1;
  s.savedMarker = 4;
  s.format = 7;
  s.handicapsApply = 1;
  s.backTee = 1;
  s.savedAt = 0xA1B2C3D4;
  std::array<u8, kRoundSummarySize> b{};
  EncodeRoundSummary(s, b);
  EXPECT_EQ(ReadLeU16(b.data()), 514);
  EXPECT_EQ(Text(b.data() + 2, 32), "Ann Example");
  EXPECT_EQ(ReadLeU32(b.data() + 34), 0x01020304u);
  EXPECT_EQ(Text(b.data() + 38, 20), "Demo Links");
  const std::pair<u32, u16> words[] = {{58, 18}, {60, 3}, {62, 0xFFFE}, {64, 125}, {66, 1},
                                       {68, 4},  {70, 7}, {72, 1},      {74, 1}};
  for (const auto& [at, value] : words) EXPECT_EQ(ReadLeU16(b.data() + at), value) << at;
  for (u32 at = 76; at < 88; ++at) EXPECT_EQ(b[at], 0) << at;
  EXPECT_EQ(ReadLeU32(b.data() + 88), 0xA1B2C3D4u);
  RoundSummary back;
  ASSERT_EQ(DecodeRoundSummary(b, &back), kErrNone);
  EXPECT_EQ(back.score, -2);
  EXPECT_EQ(std::string(back.courseName.data()), "Demo Links");
  // A name that fills its field still ends; a cut summary is refused.
  std::fill(b.begin() + 2, b.begin() + 34, 'x');
  ASSERT_EQ(DecodeRoundSummary(b, &back), kErrNone);
  EXPECT_EQ(std::string(back.playerName.data()).size(), 32u);
  EXPECT_EQ(DecodeRoundSummary(std::span<const u8>(b.data(), 91), &back), kErrIncompatibleFile);
}

// A saved round: summary, settings with the round's holes as the holes to play, the record as
// a recorded-round player (type 1, flag bit 6 clear, hole scores zero), then the shot file.
TEST_F(SavedData, ASavedRoundHoldsSummarySettingsRecordAndShotFile) {
  AddHuman(1, 123);
  ASSERT_EQ(PlrSetCurrentPlayer(0, 0), 0);
  PlrGetSlotRecord(0)->holeStrokes[0] = 5;
  PlrGetSlotRecord(0)->score = 3;
  MatchSetOption(0, 0);
  ASSERT_EQ(SavAppendShotEntry(0, 1, 0, StoredShot(2.0, 1, 40)), kErrNone);
  ASSERT_EQ(SavAppendShotEntry(0, 1, 3, {}), kErrNone);
  const std::vector<u8> temp = ReadAll("SAVED/TEMP/PLR00000.TMP");
  ASSERT_EQ(SavSaveRound(), kErrNone);
  EXPECT_EQ(SavGetLastSavedRound(), 1);
  const std::vector<u8> file = ReadAll("SAVED/ROUNDS/RND00001.RND");
  ASSERT_EQ(file.size(), 664 + temp.size());
  EXPECT_EQ(ReadLeU16(file.data()), 514);
  EXPECT_EQ(Text(file.data() + 2, 32), "First1 Last1");
  EXPECT_EQ(static_cast<i16>(ReadLeU16(file.data() + 62)), 3);
  EXPECT_EQ(static_cast<i16>(ReadLeU16(file.data() + 64)), 123);
  // The settings: holes still to play (at +66 of the record) equal the round's holes (+30).
  EXPECT_TRUE(std::equal(file.begin() + 92 + 30, file.begin() + 92 + 66, file.begin() + 92 + 66));
  const PlayerRecord r = PlrDecodeRecord(std::span<const u8, kPlrRecordSize>(file.data() + 220, kPlrRecordSize));
  EXPECT_EQ(r.details.type, kPlrTypeReplay);
  EXPECT_EQ(r.details.flags & 0x40, 0);
  EXPECT_EQ(r.holeStrokes[0], 0);
  EXPECT_EQ(std::vector<u8>(file.begin() + 664, file.end()), temp);
  // Numbers are reused: the second is 2; after 1 is deleted the next is 1 again.
  ASSERT_EQ(SavSaveRound(), kErrNone);
  EXPECT_EQ(SavGetLastSavedRound(), 2);
  SavSetRoundToDelete(1);
  SavCommitRoundDelete(1);
  EXPECT_FALSE(fsys::exists("SAVED/ROUNDS/RND00001.RND"));
  ASSERT_EQ(SavSaveRound(), kErrNone);
  EXPECT_EQ(SavGetLastSavedRound(), 1);
  // A player without a shot file saves a fresh header: 0x0101 and hole 1's offset 224.
  fsys::remove("SAVED/TEMP/PLR00000.TMP");
  ASSERT_EQ(SavSaveRound(), kErrNone);
  const std::vector<u8> bare = ReadAll("SAVED/ROUNDS/RND00003.RND");
  ASSERT_EQ(bare.size(), 664u + 224u);
  EXPECT_EQ(ReadLeU16(bare.data() + 664), 0x0101);
  EXPECT_EQ(ReadLeU32(bare.data() + 664 + 6), 224u);
}

// A round taken up for replay restores its shot file into the slot's temporary file; its
// player reads back as stored.
TEST_F(SavedData, ARoundForReplayRestoresItsShotFile) {
  AddHuman(1, 100);
  PlrSetCurrentPlayer(0, 0);
  ASSERT_EQ(SavAppendShotEntry(0, 2, 0, StoredShot(1.0, 2, 10)), kErrNone);
  const std::vector<u8> temp = ReadAll("SAVED/TEMP/PLR00000.TMP");
  ASSERT_EQ(SavSaveRound(), kErrNone);
  ASSERT_EQ(SavLoadRoundForReplay(1, 5), kErrNone);
  EXPECT_EQ(ReadAll("SAVED/TEMP/PLR00005.TMP"), temp);
  PlayerRecord r;
  ASSERT_EQ(SavLoadRoundPlayer(&r, 1), kErrNone);
  EXPECT_EQ(std::string(r.details.name.data()), "First1 Last1");
  EXPECT_EQ(r.details.type, kPlrTypeReplay);
  EXPECT_EQ(SavLoadRoundPlayer(&r, 9), kErrOpenFile);
}

// Builds a round file by hand: summary of `version`, tee `tee`, handicap `handicap`; a record
// of 444 bytes, or 448 with four bytes 0xEE at 304 (older files); then a shot file whose hole 5
// starts at height `y`.
std::vector<u8> HandMadeRound(u16 version, u16 tee, i16 handicap, u16 backTee, bool oldRecord, f64 y) {
  RoundSummary s;
  s.version = version;
  s.tee = tee;
  s.handicap = handicap;
  s.backTee = backTee;
  std::strcpy(s.playerName.data(), "Old Timer");
  std::vector<u8> file(92);
  EncodeRoundSummary(s, std::span<u8, kRoundSummarySize>(file.data(), kRoundSummarySize));
  MatchRecordBytes settings{};
  MatchCopySettings(&settings);
  file.insert(file.end(), settings.begin(), settings.end());
  PlayerRecord r;
  std::strcpy(r.details.name.data(), "Old Timer");
  r.details.type = kPlrTypeReplay;
  r.strokes = 0x0B0A;  // at 312 of the record: after the four extra bytes in an old file
  std::array<u8, kPlrRecordSize> rec{};
  PlrEncodeRecord(r, rec);
  file.insert(file.end(), rec.begin(), rec.begin() + 304);
  if (oldRecord) file.insert(file.end(), 4, 0xEE);
  file.insert(file.end(), rec.begin() + 304, rec.end());
  // The shot file: hole 5's block at 224, one shot entry.
  const std::vector<u8> shot = [&] {
    ShotHeader h;
    h.start = {0, static_cast<i32>(y * 65536), 0};
    std::vector<u8> b(kShotHeaderSize + 8, 0);
    EncodeShotHeader(h, std::span<u8, kShotHeaderSize>(b.data(), kShotHeaderSize));
    return b;
  }();
  ShotTempHeader th;
  th.blockOffset[4] = 224;
  th.blockSize[4] = static_cast<u32>(shot.size() + 12);
  th.shots[4] = 1;
  std::array<u8, kShotTempHeaderSize> head{};
  EncodeShotTempHeader(th, head);
  file.insert(file.end(), head.begin(), head.end());
  file.insert(file.end(), shot.begin(), shot.end());
  std::array<u8, 12> entry{};
  EncodeShotIndexEntry({static_cast<u32>(shot.size()), 0, 0}, entry);
  file.insert(file.end(), entry.begin(), entry.end());
  return file;
}

// The back-tee answer: the stored word from version 514 on; before it, tee 3 with a handicap
// below 81 whose hole 5 started above 20.0 m (worked from the hole-5 rule).
TEST_F(SavedData, TheBackTeeAnswerOfOlderRoundsComesFromHoleFive) {
  const struct {
    u16 version, tee;
    i16 handicap;
    u16 stored;
    bool old;
    f64 y;
    u16 answer;
  } cases[] = {
      {514, 3, 50, 1, false, 0.0, 1},   {514, 3, 50, 0, false, 25.0, 0},  {513, 3, 80, 0, false, 20.5, 1},
      {513, 3, 80, 1, false, 19.5, 0},  {513, 3, 81, 0, false, 25.0, 0},  {513, 2, 50, 0, false, 25.0, 0},
      {512, 3, 10, 0, true, 30.0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version * 1000 + c.handicap);
    WriteAll("SAVED/ROUNDS/RND00007.RND", HandMadeRound(c.version, c.tee, c.handicap, c.stored, c.old, c.y));
    ASSERT_EQ(SavLoadRoundForReplay(7, 3), kErrNone);
    EXPECT_EQ(SavGetRecordedBackTee(), c.answer);
  }
}

// An older round's 448-byte record is read with bytes 304-307 dropped.
TEST_F(SavedData, AnOlderRoundsRecordDropsItsFourExtraBytes) {
  for (const bool old : {false, true}) {
    SCOPED_TRACE(old);
    WriteAll("SAVED/ROUNDS/RND00004.RND", HandMadeRound(old ? 512 : 514, 0, 0, 0, old, 0));
    PlayerRecord r;
    ASSERT_EQ(SavLoadRoundPlayer(&r, 4), kErrNone);
    EXPECT_EQ(std::string(r.details.name.data()), "Old Timer");
    EXPECT_EQ(r.strokes, 0x0B0A);
  }
}

// The list of saved rounds and its filter: the course must be the key, the handicap above the
// value.
TEST_F(SavedData, TheRoundListShowsTheRoundsOfTheCourseAboveTheFilter) {
  const struct {
    u16 number;
    u32 course;
    i16 handicap;
  } rounds[] = {{1, 3, 150}, {2, 3, 90}, {3, 4, 200}, {5, 3, 121}};
  for (const auto& r : rounds) {
    std::vector<u8> file = HandMadeRound(514, 0, r.handicap, 0, false, 0);
    WriteLeU32(file.data() + 34, r.course);
    char name[64];
    SavRoundFileName(name, sizeof name, r.number);
    std::string path = name;
    std::replace(path.begin(), path.end(), '\\', '/');
    WriteAll(path, file);
  }
  WriteAll("SAVED/ROUNDS/RND00009.RND", std::vector<u8>(50, 1));  // not a round: left out
  SavBuildRoundList();
  EXPECT_EQ(SavGetRoundList().size(), 4u);
  SavSetRoundFilterKey(3);
  SavSetRoundFilterValue(120);
  EXPECT_EQ(SavCountMatchingRounds(), 2);
  EXPECT_EQ(SavGetMatchingRound(0), 1);
  EXPECT_EQ(SavGetMatchingRound(1), 5);
  EXPECT_EQ(SavGetMatchingRound(2), 0);
  EXPECT_EQ(SavIsRoundMatching(2), 0);
  SavSetRoundFilterValue(80);
  EXPECT_EQ(SavCountMatchingRounds(), 3);
}

// A round file cut at every length, and garbled copies: 90 (or 0 for a copy that still reads),
// and a refused file leaves no shot file behind.
TEST_F(SavedData, CutAndGarbledRoundFilesGiveAClearError) {
  AddHuman(1, 100);
  PlrSetCurrentPlayer(0, 0);
  ASSERT_EQ(SavAppendShotEntry(0, 1, 0, StoredShot(1.0, 1, 30)), kErrNone);
  ASSERT_EQ(SavAppendShotEntry(0, 2, 0, StoredShot(1.0, 2, 30)), kErrNone);
  ASSERT_EQ(SavSaveRound(), kErrNone);
  const std::vector<u8> good = ReadAll("SAVED/ROUNDS/RND00001.RND");
  for (std::size_t cut = 0; cut < good.size(); ++cut) {
    WriteAll("SAVED/ROUNDS/RND00001.RND", std::vector<u8>(good.begin(), good.begin() + cut));
    fsys::remove("SAVED/TEMP/PLR00009.TMP");
    ASSERT_EQ(SavLoadRoundForReplay(1, 9), kErrIncompatibleFile) << cut;
    EXPECT_FALSE(fsys::exists("SAVED/TEMP/PLR00009.TMP")) << cut;
    PlayerRecord r;
    const ErrorCode e = SavLoadRoundPlayer(&r, 1);
    EXPECT_EQ(e, cut < 664 ? kErrIncompatibleFile : kErrNone) << cut;
  }
  std::mt19937 random(2906);
  for (int copy = 0; copy < 300; ++copy) {
    std::vector<u8> bad = good;
    for (int n = 0; n < 4; ++n) bad[random() % bad.size()] = static_cast<u8>(random());
    WriteAll("SAVED/ROUNDS/RND00001.RND", bad);
    const ErrorCode e = SavLoadRoundForReplay(1, 9);
    EXPECT_TRUE(e == kErrNone || e == kErrIncompatibleFile) << copy << " gave " << e;
    SavBuildRoundList();
  }
}

// ---- the game record and saved games -----------------------------------------------------------

TEST(GameRecordLayout, FieldsLieWhereTheLayoutPutsThem) {
  GameRecord g;
  g.playerCount = 2;
  std::strcpy(g.names[0].data(), "Smith");
  std::strcpy(g.names[1].data(), "Jones");
  g.course = 0x0A0B0C0D;
  std::strcpy(g.courseName.data(), "Demo Links");
  g.currentHole = 7;
  g.holesLeft = 11;
  g.tee = 2;
  g.format = 1;
  g.timesLoaded = 3;
  g.savedAt = 0x11223344;
  std::array<u8, kGameRecordSize> b{};
  EncodeGameRecord(g, b);
  EXPECT_EQ(ReadLeU16(b.data()), 257);
  EXPECT_EQ(ReadLeU16(b.data() + 2), 0);  // the count is kept at +2086
  EXPECT_EQ(Text(b.data() + 4, 32), "Smith");
  EXPECT_EQ(Text(b.data() + 36, 32), "Jones");
  EXPECT_EQ(ReadLeU32(b.data() + 2052), 0x0A0B0C0Du);
  EXPECT_EQ(Text(b.data() + 2056, 20), "Demo Links");
  const std::pair<u32, u16> words[] = {{2076, 7}, {2078, 11}, {2080, 2}, {2082, 1}, {2084, 3}, {2086, 2}, {2088, 256}};
  for (const auto& [at, value] : words) EXPECT_EQ(ReadLeU16(b.data() + at), value) << at;
  EXPECT_EQ(ReadLeU32(b.data() + 2102), 0x11223344u);
  GameRecord back;
  ASSERT_EQ(DecodeGameRecord(b, &back), kErrNone);
  EXPECT_EQ(back.playerCount, 2);
  // Version 256 takes its count from +2.
  WriteLeU16(b.data(), 256);
  WriteLeU16(b.data() + 2, 5);
  ASSERT_EQ(DecodeGameRecord(b, &back), kErrNone);
  EXPECT_EQ(back.playerCount, 5);
  // Refused: a marker above 257, a count above 64, a cut record.
  std::array<u8, kGameRecordSize> bad = b;
  WriteLeU16(bad.data() + 2088, 258);
  EXPECT_EQ(DecodeGameRecord(bad, &back), kErrIncompatibleFile);
  bad = b;
  WriteLeU16(bad.data() + 2, 65);
  EXPECT_EQ(DecodeGameRecord(bad, &back), kErrIncompatibleFile);
  EXPECT_EQ(DecodeGameRecord(std::span<const u8>(b.data(), 2105), &back), kErrIncompatibleFile);
}

class SavedGames : public SavedData {
 protected:
  // Two stored humans in the game, each with a shot in hole 1; the second is current.
  void TwoPlayersPlaying() {
    AddHuman(1, 100);
    AddHuman(2, 200);
    PlrGetSlotRecord(1)->strokes = 4;
    ASSERT_EQ(SavAppendShotEntry(0, 1, 0, StoredShot(1.0, 1, 20)), kErrNone);
    ASSERT_EQ(SavAppendShotEntry(1, 1, 0, StoredShot(1.0, 1, 30)), kErrNone);
    ASSERT_EQ(PlrSetCurrentPlayer(1, 0), 0);
    MatchSetOption(8, 12);
  }
  static fsys::path GameFile(u16 slot, bool tournament) {
    char name[64];
    SavGameFileName(name, sizeof name, slot, tournament ? 1 : 0);
    std::string path = name;
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
  }
};

// What the save screen's summary shows for a saved game: the holes of its round played so far
// and the hole it goes on at. Each case is a round part-played as the end of a hole leaves it
// (the hole taken out of play, the holes left counted down), worked by hand: seven of 18 holes
// leave 11 and go on at 8; of holes 3 and 11, after 3, one is played and 11 is next; the back
// nine after 12 has three played and goes on at 13; holes 17, 18 and 1 after 18 wrap round to 1;
// a garbled count of holes left larger than the round shows none played.
TEST_F(SavedGames, TheSummaryShowsTheHolesPlayedAndTheNextHole) {
  const struct {
    std::vector<u16> round;
    std::vector<u16> played;
    u16 current;
    u16 holesLeft;  // as the record keeps it; 0 for what play leaves
    u16 wantPlayed, wantNext;
  } cases[] = {
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}, {1, 2, 3, 4, 5, 6, 7}, 7, 0, 7, 8},
      {{3, 11}, {3}, 3, 0, 1, 11},
      {{10, 11, 12, 13, 14, 15, 16, 17, 18}, {10, 11, 12}, 12, 0, 3, 13},
      {{17, 18, 1}, {17, 18}, 18, 0, 2, 1},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 2}, 2, 40, 0, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.current);
    MatchResetSettings();
    for (u16 h = 0; h < 18; ++h) MatchSetHoleInPlay(h, 0);
    for (const u16 h : c.round) MatchSetHoleInPlay(static_cast<u16>(h - 1), 1);
    MatchSaveHoles();
    MatchSetOption(6, 0);
    for (const u16 h : c.played) {
      MatchSetHoleInPlay(static_cast<u16>(h - 1), 0);
      MatchCountDownHolesLeft();
    }
    GameRecord record;
    record.currentHole = c.current;
    record.holesLeft = c.holesLeft != 0 ? c.holesLeft : static_cast<u16>(MatchGetOption(7));
    u16 played = 99, next = 99;
    SavGetSummaryCounts(record, &played, &next);
    EXPECT_EQ(played, c.wantPlayed);
    EXPECT_EQ(next, c.wantNext);
  }
}

// A game saved to slot 0 (GAME01.SA2) reloads the same table, settings and shot files; a
// preview leaves the file as it was, a full load adds one to its times loaded.
TEST_F(SavedGames, AGameSavedToASlotReloadsTheSameGame) {
  TwoPlayersPlaying();
  const std::vector<u8> temp0 = ReadAll("SAVED/TEMP/PLR00000.TMP");
  const std::vector<u8> temp1 = ReadAll("SAVED/TEMP/PLR00001.TMP");
  GameRecord record;
  SavFillGameRecord(&record);
  EXPECT_EQ(record.playerCount, 2);
  // The whole name: the save screen tells slots apart by it ("Last1" alone, or "1" of "Player 1",
  // does not).
  EXPECT_EQ(std::string(record.names[0].data()), "First1 Last1");
  ASSERT_EQ(SavSaveGame(0, &record), kErrNone);
  const fsys::path file = GameFile(0, false);
  EXPECT_EQ(file, "SAVED/GAMES/GAME01.SA2");
  const std::vector<u8> saved = ReadAll(file);
  ASSERT_GT(saved.size(), kGameRecordSize + 128 + 16);
  EXPECT_EQ(ReadLeU16(saved.data() + 2086), 2);
  EXPECT_EQ(ReadLeU16(saved.data() + kGameRecordSize + 128 + 2), 2);  // the table's count

  // The game changes; the preview brings back the settings and leaves the file alone.
  MatchSetOption(8, 3);
  GameRecord preview;
  ASSERT_EQ(SavReadSavedGame(0, &preview, 0), kErrNone);
  EXPECT_EQ(ReadAll(file), saved);
  EXPECT_EQ(MatchGetOption(8), 12u);
  EXPECT_EQ(preview.playerCount, 2);

  PlrClearAll(1);
  SavDeleteTempShotFiles();
  GameRecord loaded;
  ASSERT_EQ(SavReadSavedGame(0, &loaded, 1), kErrNone);
  EXPECT_EQ(loaded.timesLoaded, 1);
  EXPECT_EQ(ReadLeU16(ReadAll(file).data() + 2084), 1);
  EXPECT_EQ(PlrGetNumPlayers(), 2);
  EXPECT_EQ(PlrGetCurrentPlayer(), 1);
  EXPECT_EQ(PlrGetPlayerRecord(1).strokes, 4);
  EXPECT_EQ(std::string(PlrGetPlayerRecord(0).details.name.data()), "First1 Last1");
  EXPECT_EQ(PlrGetPlayerRecord(0).savedMarker, 1);
  EXPECT_EQ(ReadAll("SAVED/TEMP/PLR00000.TMP"), temp0);
  EXPECT_EQ(ReadAll("SAVED/TEMP/PLR00001.TMP"), temp1);
  // A second load counts again.
  ASSERT_EQ(SavReadSavedGame(0, &loaded, 1), kErrNone);
  EXPECT_EQ(loaded.timesLoaded, 2);
}

// A tournament's game goes to SAVED\TOURNEY\GOLFnn.TRN with the tournament block first, and
// reads back with its group size.
TEST_F(SavedGames, ATournamentGameKeepsItsBlockAndOrder) {
  MatchSetExtOption(24, 1);
  MatchSetExtOption(29, 2);
  TwoPlayersPlaying();
  GameRecord record;
  SavFillGameRecord(&record);
  ASSERT_EQ(SavSaveGame(2, &record), kErrNone);
  const fsys::path file = GameFile(2, true);
  EXPECT_EQ(file, "SAVED/TOURNEY/GOLF03.TRN");
  const std::vector<u8> saved = ReadAll(file);
  EXPECT_EQ(ReadLeU32(saved.data()), 64u);  // the block's size
  EXPECT_EQ(ReadLeU16(saved.data() + 64), 257);
  MatchSetExtOption(29, 4);
  PlrClearAll(1);
  GameRecord loaded;
  ASSERT_EQ(SavReadSavedGame(2, &loaded, 1), kErrNone);
  EXPECT_EQ(MatchGetExtOption(29), 2);
  EXPECT_EQ(PlrGetNumPlayers(), 2);
}

// A saved tournament cut at every length, with its tournament block, its order block (the
// group order after the commentary state, before the shot files) garbled where its sizes lie,
// and 300 garbled copies: 90 or 59 (0 for a copy that still reads), never a crash. The order
// block of two players is 20 bytes (size n + 18, two version words, the count, the rounds, the
// order and three counters), placed by hand from the file's end less the two shot files.
TEST_F(SavedGames, CutAndGarbledTournamentsGiveAClearError) {
  MatchSetExtOption(24, 1);
  MatchSetExtOption(29, 2);
  TwoPlayersPlaying();
  const std::size_t shotFiles = ReadAll("SAVED/TEMP/PLR00000.TMP").size() + ReadAll("SAVED/TEMP/PLR00001.TMP").size();
  GameRecord record;
  SavFillGameRecord(&record);
  ASSERT_EQ(SavSaveGame(1, &record), kErrNone);
  const fsys::path file = GameFile(1, true);
  const std::vector<u8> good = ReadAll(file);
  const std::size_t order = good.size() - shotFiles - 20;
  ASSERT_EQ(ReadLeU32(good.data() + order), 20u);
  ASSERT_EQ(ReadLeU16(good.data() + order + 8), 2);
  GameRecord loaded;
  const struct {
    std::size_t at;
    u32 value;
    int width;
    const char* what;
  } garbles[] = {
      {4, 256, 2, "tournament block written by an older version"},
      {6, 258, 2, "tournament block readable only by a newer version"},
      {order, 0, 4, "order size below its header"},
      {order, 0x7FFFFFFF, 4, "order size past the file"},
      {order + 6, 0xFFFF, 2, "order version"},
      {order + 8, 65, 2, "order count past 64"},
      {order + 8, 0xFFFF, 2, "order count"},
  };
  for (const auto& g : garbles) {
    std::vector<u8> bad = good;
    if (g.width == 4) {
      WriteLeU32(bad.data() + g.at, g.value);
    } else {
      WriteLeU16(bad.data() + g.at, static_cast<u16>(g.value));
    }
    WriteAll(file, bad);
    EXPECT_EQ(SavReadSavedGame(1, &loaded, 1), kErrIncompatibleFile) << g.what;
  }
  // Cut: the preview reads as far as the settings (64 + 2106 + 128 bytes), a full load needs
  // everything. An empty file cannot even be opened (60).
  auto refused = [](ErrorCode e, std::size_t cut) {
    return e == kErrIncompatibleFile || (cut == 0 && e == kErrOpenFile);
  };
  // (Neither the refused load nor the preview writes to the file: the next cut finds it whole.)
  Shortening cuts(file, good);
  for (std::size_t cut = good.size(); cut-- > 0;) {
    ASSERT_TRUE(cuts.CutTo(cut)) << cut;
    const ErrorCode full = SavReadSavedGame(1, &loaded, 1);
    ASSERT_TRUE(refused(full, cut)) << cut << " gave " << full;
    ASSERT_TRUE(cuts.Holds(cut)) << cut << ": the refused load or the last preview changed the file";
    const ErrorCode preview = SavReadSavedGame(1, &loaded, 0);
    if (cut < 64 + kGameRecordSize + 128) {
      ASSERT_TRUE(refused(preview, cut)) << cut << " gave " << preview;
    } else {
      ASSERT_EQ(preview, kErrNone) << cut;
    }
  }
  std::mt19937 random(2934);
  for (int copy = 0; copy < 300; ++copy) {
    std::vector<u8> bad = good;
    for (int n = 0; n < 4; ++n) bad[random() % bad.size()] = static_cast<u8>(random());
    WriteAll(file, bad);
    const ErrorCode e = SavReadSavedGame(1, &loaded, copy % 2);
    EXPECT_TRUE(e == kErrNone || e == kErrIncompatibleFile || e == kErrReadFileNamed) << copy << " gave " << e;
  }
}

// A player whose file still has the saved unique id takes the file's statistics; one whose
// file is gone keeps none.
TEST_F(SavedGames, StatisticsComeFromTheSamePlayersFileOnly) {
  TwoPlayersPlaying();
  GameRecord record;
  SavFillGameRecord(&record);
  ASSERT_EQ(SavSaveGame(0, &record), kErrNone);
  // Player 1's file gains statistics since; player 2's file is gone.
  ASSERT_EQ(PlrLoadPlayerDetails(1, kPlrTypeHuman), 0);
  PlrSetStatisticWord(&PlrGetDetailsBuffer(), 200, 4242);
  ASSERT_EQ(PlrSavePlayerDetails(1, kPlrTypeHuman), 0);
  std::string gone = PlrGetPlayerFileName(2, kPlrTypeHuman);
  std::replace(gone.begin(), gone.end(), '\\', '/');
  ASSERT_TRUE(fsys::remove(gone));
  PlrClearAll(1);
  ASSERT_EQ(SavReadSavedGame(0, &record, 1), kErrNone);
  EXPECT_EQ(PlrGetStatisticWord(PlrGetPlayerRecord(0).details, 200), 4242);
  EXPECT_EQ(PlrGetPlayerRecord(0).statisticsOff, 0);
  EXPECT_EQ(PlrGetPlayerRecord(1).statisticsOff, 1);
}

// A version-256 game holds the whole 64-slot table (28416 bytes) and still loads.
TEST_F(SavedGames, AVersion256GameWithTheWholeTableLoads) {
  TwoPlayersPlaying();
  GameRecord record;
  SavFillGameRecord(&record);
  ASSERT_EQ(SavSaveGame(0, &record), kErrNone);
  const std::vector<u8> saved = ReadAll(GameFile(0, false));
  // Rebuild it the old way: version 256, count at +2, the whole table after the header.
  std::vector<u8> old(saved.begin(), saved.begin() + kGameRecordSize + 128 + 16);
  WriteLeU16(old.data(), 256);
  WriteLeU16(old.data() + 2, 2);
  for (u16 s = 0; s < 64; ++s) {
    std::array<u8, kPlrRecordSize> rec{};
    if (s < 2) PlrEncodeRecord(PlrGetPlayerRecord(s), rec);
    old.insert(old.end(), rec.begin(), rec.end());
  }
  const std::size_t rest = kGameRecordSize + 128 + 16 + 2 * (4 + kPlrRecordSize);
  old.insert(old.end(), saved.begin() + rest, saved.end());
  ASSERT_EQ(old.size(), saved.size() - 2 * (4 + kPlrRecordSize) + 28416);
  WriteAll(GameFile(0, false), old);
  PlrClearAll(1);
  GameRecord loaded;
  ASSERT_EQ(SavReadSavedGame(0, &loaded, 1), kErrNone);
  EXPECT_EQ(loaded.playerCount, 2);
  EXPECT_EQ(PlrGetNumPlayers(), 2);
  EXPECT_EQ(std::string(PlrGetPlayerRecord(1).details.name.data()), "First2 Last2");
}

// A saved game cut at every length, with a slot outside the table, and garbled: 59 or 90 (0
// for a copy that still reads), never a crash.
TEST_F(SavedGames, CutAndGarbledGamesGiveAClearError) {
  TwoPlayersPlaying();
  GameRecord record;
  SavFillGameRecord(&record);
  ASSERT_EQ(SavSaveGame(0, &record), kErrNone);
  const fsys::path file = GameFile(0, false);
  const std::vector<u8> good = ReadAll(file);
  // The second player's shot file ends the saved game.
  const std::size_t lastShots = good.size() - ReadAll("SAVED/TEMP/PLR00001.TMP").size();
  GameRecord loaded;
  // A slot number of 64 in the table.
  std::vector<u8> slot = good;
  WriteLeU32(slot.data() + kGameRecordSize + 128 + 16, 64);
  WriteAll(file, slot);
  EXPECT_EQ(SavReadSavedGame(0, &loaded, 1), kErrReadFileNamed);
  // Cut at every length: past the times loaded (+2084), in the table, the commentary block or
  // the last shot file, the refused load leaves the file as it was, its count unchanged.
  Shortening cuts(file, good);
  for (std::size_t cut = good.size(); cut-- > 0;) {
    ASSERT_TRUE(cuts.CutTo(cut)) << cut;
    const ErrorCode e = SavReadSavedGame(0, &loaded, 1);
    ASSERT_EQ(e, kErrIncompatibleFile) << cut;
    ASSERT_TRUE(cuts.Holds(cut)) << cut << ": the refused load changed the file";
    // The load that failed left a table the next load replaces.
  }
  // A shot file's header garbled (its hole sizes beyond the file): refused, the count kept.
  std::vector<u8> garbled = good;
  WriteLeU32(garbled.data() + lastShots + 2, 0x7FFFFFFF);
  WriteAll(file, garbled);
  EXPECT_EQ(SavReadSavedGame(0, &loaded, 1), kErrIncompatibleFile);
  EXPECT_EQ(ReadAll(file), garbled);
  std::mt19937 random(29);
  for (int copy = 0; copy < 300; ++copy) {
    std::vector<u8> bad = good;
    for (int n = 0; n < 4; ++n) bad[random() % bad.size()] = static_cast<u8>(random());
    WriteAll(file, bad);
    const ErrorCode e = SavReadSavedGame(0, &loaded, copy % 2);
    EXPECT_TRUE(e == kErrNone || e == kErrIncompatibleFile || e == kErrReadFileNamed) << copy << " gave " << e;
  }
  EXPECT_EQ(SavReadSavedGame(5, &loaded, 1), kErrOpenFile);
}

}  // namespace
