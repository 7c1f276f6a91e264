// Match settings: the record and its round trip, upgrades, acceptance and validation, the
// derived and extended options, and the tournament block on disk.
#include "sim/matchsettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/errors.h"
#include "core/files.h"
#include "support/process.h"

namespace {

// Exercises the match settings as one live state shared by the whole process, which is why the
// fixture resets it before each test. The tests change that state through numbered options, copy
// it out as a 128-byte record, and feed altered or stored records back through loading, validation
// or direct takeover. Tests that need files run in a temporary current folder, where the settings
// record comes first and the tournament block follows it. An older record is upgraded on its way
// in, so the order of reading, validating and taking over matters.
class Match : public ::testing::Test {
 protected:
  void SetUp() override { MatchResetSettings(); }
  static MatchRecordBytes Live() {
    MatchRecordBytes bytes;
    MatchCopySettings(&bytes);
    return bytes;
  }
  // Decodes a copy of the live settings, lets the callback alter it and encodes the result, so the
  // other fields keep their live values and a refusal can be put down to the one change. The
  // callback is a plain function pointer, so a lambda passed here cannot capture.
  static MatchRecordBytes With(void (*change)(MatchSettingsRecord*)) {
    MatchSettingsRecord r;
    MatchDecodeRecord(Live(), &r);
    change(&r);
    MatchRecordBytes out;
    MatchEncodeRecord(r, &out);
    return out;
  }
};

TEST_F(Match, StartValuesAndTheirBytes) {
  const u32 expected[] = {0, 3, 18, 46, 3, 0, 0, 18, 8, 8, 66, 0, 0, 1};
  for (u16 option = 0; option < 14; ++option) EXPECT_EQ(MatchGetOption(option), expected[option]) << option;
  EXPECT_EQ(MatchGetOption(19), 1u);
  const MatchRecordBytes b = Live();
  EXPECT_EQ(b[0], 2);   // version 2.2
  EXPECT_EQ(b[2], 2);
  // Options are 16-bit values stored low byte first from offset 4, so option 10 lies at 4 + 2 x 10
  // = 24.
  EXPECT_EQ(b[4 + 2 * 10], 66);  // option 10 at offset 24
  // Option 13 does not follow that spacing, which would put it at offset 30; it is the first of
  // the group options, kept near the end of the record.
  EXPECT_EQ(b[102], 1);          // option 13
  EXPECT_EQ(b[110], 1);          // rounds
  for (size_t i = 114; i < 128; ++i) EXPECT_EQ(b[i], 0);
}

TEST_F(Match, RecordRoundTripsThroughItsBytes) {
  MatchSetOption(0, 2);
  MatchSetOption(8, 77);
  MatchSetOption(16, 0x1234);
  MatchSetOption(17, 1);
  MatchSetHoleInPlay(4, 1);
  MatchSetHoleInPlay(17, 1);
  MatchSaveHoles();
  const MatchRecordBytes before = Live();
  MatchSettingsRecord decoded;
  MatchDecodeRecord(before, &decoded);
  MatchRecordBytes again;
  MatchEncodeRecord(decoded, &again);
  EXPECT_EQ(again, before);
  // The reset wipes the values set above, so the load has to bring them back from the bytes.
  MatchResetSettings();
  EXPECT_EQ(MatchLoadSettings(before), 1);
  EXPECT_EQ(Live(), before);
  EXPECT_EQ(MatchGetOption(17), 1u);
  EXPECT_EQ(MatchGetOption(23), 2u);
  EXPECT_EQ(MatchGetOption(6), 2u);
}

TEST_F(Match, SettingOptionSixRecountsTheHolesLeft) {
  for (u16 h : {0, 3, 9}) MatchSetHoleInPlay(h, 1);
  // The 17 is not stored: the option takes the number of holes in play, 3 here, and option 7
  // starts from the same count.
  MatchSetOption(6, 17);
  EXPECT_EQ(MatchGetOption(6), 3u);
  EXPECT_EQ(MatchGetOption(7), 3u);
  // The return value is the count before the step: it gives 3 and leaves option 7 at 2.
  EXPECT_EQ(MatchCountDownHolesLeft(), 3);
  EXPECT_EQ(MatchGetOption(7), 2u);
  EXPECT_EQ(MatchGetOption(24), 0u);  // the extended options have their own reader
  EXPECT_EQ(MatchGetOption(40), 0u);
}

TEST_F(Match, UnacceptableRecordsChangeNothing) {
  const MatchRecordBytes before = Live();
  void (*bad[])(MatchSettingsRecord*) = {
      [](MatchSettingsRecord* r) { r->options[0] = 9; },
      [](MatchSettingsRecord* r) { r->options[1] = 6; },
      [](MatchSettingsRecord* r) { r->options[2] = 2; },
      [](MatchSettingsRecord* r) { r->options[3] = 47; },
      [](MatchSettingsRecord* r) { r->options[10] = 50; },
      [](MatchSettingsRecord* r) { r->options[4] = 5; },
      [](MatchSettingsRecord* r) { r->options[8] = 101; },
      [](MatchSettingsRecord* r) { r->options[9] = 101; },
  };
  for (auto change : bad) {
    EXPECT_EQ(MatchLoadSettings(With(change)), 0);
    // Comparing the whole record also catches a load that stores some fields before it meets the
    // bad one.
    EXPECT_EQ(Live(), before);
  }
}

TEST_F(Match, OlderRecordsAreUpgraded) {
  // 1.x: one player per side, no extras, one round.
  const MatchRecordBytes v1 = With([](MatchSettingsRecord* r) {
    r->versionMajor = 1;
    r->versionMinor = 5;
    // None of these values is what the upgrade gives, so one carried over from the 1.5 record
    // would show in the checks below.
    r->groupOptions = {4, 2, 7, 9};
    r->rounds = 4;
    r->roundsLeft = 3;
  });
  ASSERT_EQ(MatchLoadSettings(v1), 1);
  EXPECT_EQ(MatchGetOption(13), 1u);
  EXPECT_EQ(MatchGetOption(14), 0u);
  EXPECT_EQ(MatchGetOption(16), 0u);
  EXPECT_EQ(MatchGetOption(19), 1u);
  // 2.1 keeps its groups but gets one round; 2.2 keeps everything.
  const MatchRecordBytes v21 = With([](MatchSettingsRecord* r) {
    // The major version needs no change: the live record was marked 2.2 when the 1.5 record was
    // upgraded.
    r->versionMinor = 1;
    r->groupOptions = {3, 0, 0, 0};
    r->rounds = 4;
  });
  MatchSetFromRecord(v21);
  EXPECT_EQ(MatchGetOption(13), 3u);
  EXPECT_EQ(MatchGetOption(19), 1u);
  // Marked 2.2 once upgraded: written and read again it keeps what was set since.
  MatchSetOption(19, 4);
  // Without this mark the next takeover would treat the record as 2.1 again and cut the four
  // rounds back to one.
  EXPECT_EQ(Live()[2], 2);
  MatchSetFromRecord(Live());
  EXPECT_EQ(MatchGetOption(19), 4u);
}

TEST_F(Match, ValidationRefusesWhatASavedGameCannotHold) {
  // The unchanged record has to pass first, or the refusals below could come from something other
  // than the altered field.
  EXPECT_EQ(MatchValidateRecord(Live()), kErrNone);
  void (*bad[])(MatchSettingsRecord*) = {
      [](MatchSettingsRecord* r) { r->versionMajor = 1; },
      [](MatchSettingsRecord* r) { r->versionMinor = 0; },
      [](MatchSettingsRecord* r) { r->options[0] = 3; },
      [](MatchSettingsRecord* r) { r->options[1] = 6; },
      [](MatchSettingsRecord* r) { r->options[2] = 4; },
      [](MatchSettingsRecord* r) { r->options[3] = 1; },
      [](MatchSettingsRecord* r) { r->options[4] = 5; },
      [](MatchSettingsRecord* r) { r->options[6] = 19; },
      [](MatchSettingsRecord* r) { r->options[7] = 19; },
      [](MatchSettingsRecord* r) { r->options[8] = 101; },
      [](MatchSettingsRecord* r) { r->options[9] = 101; },
      [](MatchSettingsRecord* r) { r->options[10] = 99; },
      [](MatchSettingsRecord* r) { r->groupOptions[0] = 2; },
      [](MatchSettingsRecord* r) { r->groupOptions[1] = 1; },
      [](MatchSettingsRecord* r) { r->groupOptions[2] = 1; },
      [](MatchSettingsRecord* r) { r->groupOptions[3] = 1; },
  };
  for (size_t i = 0; i < std::size(bad); ++i) {
    EXPECT_EQ(MatchValidateRecord(With(bad[i])), kErrIncompatibleFile) << i;
  }
  // A format other than stroke play is refused while a tournament is on.
  MatchSetExtOption(24, 1);
  EXPECT_EQ(MatchValidateRecord(With([](MatchSettingsRecord* r) { r->options[0] = 1; })),
            kErrIncompatibleFile);
}

TEST_F(Match, TournamentSwitchSetsItsOptions) {
  // These three start at values the switch has to replace, so the checks show that it overwrites
  // them.
  MatchSetOption(0, 1);
  MatchSetOption(13, 3);
  MatchSetOption(14, 2);
  MatchSetExtOption(24, 1);
  EXPECT_EQ(MatchGetOption(0), 0u);
  EXPECT_EQ(MatchGetOption(13), 1u);
  EXPECT_EQ(MatchGetOption(14), 0u);
  EXPECT_EQ(MatchGetOption(19), 4u);
  EXPECT_EQ(MatchGetExtOption(25), 2);
  EXPECT_EQ(MatchGetExtOption(29), 3);  // the group size chosen before the switch
  EXPECT_EQ(MatchGetChangedFlag(), 1);
  MatchSetExtOption(24, 0);
  EXPECT_EQ(MatchGetOption(19), 1u);
}

TEST_F(Match, FieldSizeAndGroups) {
  // The first factor follows extended option 25 (4 for 2, 2 for 1) and the second follows option
  // 13 (15 for 3, 16 for 2), so both are set before the field size is read.
  MatchSetExtOption(25, 2);
  MatchSetOption(13, 3);
  EXPECT_EQ(MatchGetExtOption(31), 60);  // 4 x 15
  MatchSetExtOption(25, 1);
  MatchSetOption(13, 2);
  EXPECT_EQ(MatchGetExtOption(31), 32);  // 2 x 16
  MatchSetExtOption(29, 3);
  // Rounded up: ten groups of 3 hold 30 players, and the remaining 2 need an eleventh.
  EXPECT_EQ(MatchGetExtOption(32), 11);  // (32 + 2) / 3
  MatchSetExtOption(29, 0);
  EXPECT_EQ(MatchGetExtOption(32), 0);  // no division by a group size of 0
  MatchSetOption(13, 0);
  EXPECT_EQ(MatchGetOption(21), 0u);
}

TEST_F(Match, OptionThirtyThroughTheSixteenBitReaderIsFatal) {
  testsupport::TempFolder folder;
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(folder.path());
  // The statement runs in a child process, so its exit with code 91 does not end the test run.
  // What remains to check is the message it leaves in error.txt in the current folder.
  EXPECT_EXIT(
      {
        std::freopen("out.txt", "w", stdout);
        MatchGetExtOption(30);
      },
      ::testing::ExitedWithCode(91), "");
  EXPECT_EQ(testsupport::ReadFile("error.txt"), "Cannot return this as a USHORT - its too big.");
  // The old folder is restored before the temporary one goes out of scope, so later tests do not
  // inherit a current folder that may be gone.
  std::filesystem::current_path(previous);
}

TEST_F(Match, PresetsAndMaxPlayers) {
  MatchApplyPreset(2);
  EXPECT_EQ(MatchGetOption(1), 3u);
  EXPECT_EQ(MatchGetOption(8), 24u);
  EXPECT_EQ(MatchGetOption(12), 12u);
  MatchApplyPreset(7);  // any other level is level 0
  EXPECT_EQ(MatchGetOption(3), 61u);
  MatchSetOption(13, 3);
  EXPECT_EQ(MatchGetMaxPlayers(), 8u);  // 12, but 8 unless option 14 is 1
  MatchSetOption(14, 1);
  EXPECT_EQ(MatchGetMaxPlayers(), 12u);
  // Option 14 is still 1, so the drop from 12 to 6 comes from option 0 alone.
  MatchSetOption(0, 1);
  EXPECT_EQ(MatchGetMaxPlayers(), 6u);
}

class MatchFile : public Match {
 protected:
  void SetUp() override {
    // The override replaces the base set-up, so it is called by hand; without it settings would
    // leak in from the test before.
    Match::SetUp();
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_.path());
  }
  // Runs before the fixture's members are destroyed, so the process has left the temporary folder
  // by the time folder_ goes.
  void TearDown() override { std::filesystem::current_path(previous_); }
  static int Open(const char* name, u16 mode) {
    char path[64];
    // Names of up to 63 characters fit; a longer one is cut without an error.
    std::snprintf(path, sizeof path, "%s", name);
    int handle = -1;
    // An ASSERT cannot be used in a function that returns a value, so after a failed open the test
    // carries on with whatever the handle holds, -1 if it was not set.
    EXPECT_EQ(FilOpen(&handle, path, mode), kErrNone);
    return handle;
  }
  testsupport::TempFolder folder_;
  std::filesystem::path previous_;
};

TEST_F(MatchFile, SettingsAndTournamentBlockRoundTrip) {
  MatchSetExtOption(24, 1);
  MatchSetExtOption(26, 5);
  // Needs all 32 bits, so a seed cut to 16 bits on its way through the file would show. It is read
  // back below through its own function because the 16-bit reader is fatal for option 30.
  MatchSetExtOption(30, 0xDEADBEEF);
  MatchSetExtOption(33, 1);
  MatchSetOption(17, 1);
  int f = Open("GAME.SAV", 0);
  EXPECT_EQ(MatchWriteSettings(f, 0), kErrNone);
  EXPECT_EQ(MatchWriteTournamentBlock(f), kErrNone);
  FilClose(f);
  EXPECT_EQ(std::filesystem::file_size("GAME.SAV"), 128u + 64u);

  MatchResetSettings();
  f = Open("GAME.SAV", kFilRead);
  MatchRecordBytes record;
  // Reads must follow the order of writing, since the block starts where the record ends. The
  // record comes back as bytes for the caller to take over, while the block sets the extended
  // options itself; they must survive the takeover that follows.
  EXPECT_EQ(MatchReadSettings(f, &record), kErrNone);
  EXPECT_EQ(MatchReadTournamentBlock(f), kErrNone);
  FilClose(f);
  MatchSetFromRecord(record);
  EXPECT_EQ(MatchGetOption(17), 0u);  // the score-card flags are cleared on reading
  EXPECT_EQ(MatchGetOption(19), 4u);
  EXPECT_EQ(MatchGetExtOption(24), 1);
  EXPECT_EQ(MatchGetExtOption(26), 5);
  EXPECT_EQ(MatchGetTournamentSeed(), 0xDEADBEEFu);
  EXPECT_EQ(MatchGetExtOption(33), 0);  // cleared on reading
}

// A saved game's stored record keeps its version through the reader, so that validation still
// refuses 1.x and 2.0 (error 90) while 2.1 passes; its fields come up upgraded all the same.
TEST_F(MatchFile, AStoredOlderRecordIsReadUpgradedButValidatedAsStored) {
  struct Case {
    u16 major, minor;
    ErrorCode validation;
  };
  for (const Case c : {Case{1, 5, kErrIncompatibleFile}, Case{2, 0, kErrIncompatibleFile},
                       Case{2, 1, kErrNone}}) {
    SCOPED_TRACE(testing::Message() << c.major << "." << c.minor);
    MatchResetSettings();
    MatchSettingsRecord stored;
    MatchDecodeRecord(Live(), &stored);
    stored.versionMajor = c.major;
    stored.versionMinor = c.minor;
    // Four rounds is a value the upgrade changes, so reading back 1 proves that it ran.
    stored.rounds = 4;
    MatchRecordBytes bytes;
    MatchEncodeRecord(stored, &bytes);
    int f = Open("OLD.SAV", 0);
    // Written as raw bytes because MatchWriteSettings saves the live settings, and taking this
    // record over would already have marked it 2.2.
    ASSERT_EQ(FilWrite(f, bytes.data(), kMatchRecordSize), static_cast<i32>(kMatchRecordSize));
    FilClose(f);

    f = Open("OLD.SAV", kFilRead);
    MatchRecordBytes read;
    EXPECT_EQ(MatchReadSettings(f, &read), kErrNone);
    FilClose(f);
    MatchSettingsRecord back;
    MatchDecodeRecord(read, &back);
    EXPECT_EQ(back.versionMajor, c.major);
    EXPECT_EQ(back.versionMinor, c.minor);
    EXPECT_EQ(back.rounds, 1);  // below 2.2: one round
    // Validation has to see the bytes as read: once taken over, the record would carry 2.2 and the
    // refusal of 1.5 and 2.0 would be lost.
    EXPECT_EQ(MatchValidateRecord(read), c.validation);
  }
}

TEST_F(MatchFile, ATournamentSavedAndReloadedKeepsItsRounds) {
  // Taken from an upgraded 2.1 record, then set to four rounds: saved, read and taken again,
  // the live record must not be upgraded a second time.
  MatchSettingsRecord older;
  MatchDecodeRecord(Live(), &older);
  older.versionMinor = 1;
  MatchRecordBytes olderBytes;
  MatchEncodeRecord(older, &olderBytes);
  MatchSetFromRecord(olderBytes);
  // Set after the takeover, because the upgrade from 2.1 puts the rounds at one.
  MatchSetOption(19, 4);
  int f = Open("TOUR.SAV", 0);
  ASSERT_EQ(MatchWriteSettings(f, 0), kErrNone);
  FilClose(f);
  // Puts the rounds back to 1, so the 4 expected at the end can come only from the file.
  MatchResetSettings();
  f = Open("TOUR.SAV", kFilRead);
  MatchRecordBytes read;
  ASSERT_EQ(MatchReadSettings(f, &read), kErrNone);
  FilClose(f);
  EXPECT_EQ(MatchValidateRecord(read), kErrNone);
  MatchSetFromRecord(read);
  EXPECT_EQ(MatchGetOption(19), 4u);
}

TEST_F(MatchFile, BadTournamentBlocksAreRefused) {
  struct Case {
    const char* what;
    u32 size;
    u16 v1, v2;
    size_t bytes;  // how many bytes the file holds
  };
  // The accepted pair of versions is 257 and 257. The first two rows break one half of it each, a
  // size of 3 ends before the versions at bytes 4 to 7, and the last two promise more bytes than
  // the file has: 64 against 40, 200 against 100.
  const Case cases[] = {
      {"newer", 64, 257, 258, 64}, {"older", 64, 256, 257, 64}, {"size below the versions", 3, 257, 257, 64},
      {"cut short", 64, 257, 257, 40}, {"longer than its file", 200, 257, 257, 100},
  };
  for (const Case& c : cases) {
    std::string bytes(c.bytes, '\0');
    // The size is stored low byte first and counts the block from its own first byte; 200 becomes
    // C8 00 00 00.
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(c.size >> (8 * i));
    if (c.bytes >= 8) {
      bytes[4] = static_cast<char>(c.v1);
      bytes[5] = static_cast<char>(c.v1 >> 8);
      bytes[6] = static_cast<char>(c.v2);
      bytes[7] = static_cast<char>(c.v2 >> 8);
    }
    testsupport::WriteFile("T.BLK", bytes);
    const int f = Open("T.BLK", kFilRead);
    EXPECT_EQ(MatchReadTournamentBlock(f), kErrIncompatibleFile) << c.what;
    FilClose(f);
  }
  // A longer block (a later version's) is read, and what follows it comes from its own place.
  std::string longer(80 + 2, '\0');
  longer[0] = 80;
  longer[4] = longer[6] = 1;
  longer[5] = longer[7] = 1;  // 257
  longer[8] = 1;              // option 24
  // The first byte after the 80-byte block. A reader that stopped at the usual 64 would leave the
  // file on a zero byte, so reading 0x5A shows that the 16 extra bytes were skipped.
  longer[80] = 0x5A;
  testsupport::WriteFile("L.BLK", longer);
  const int f = Open("L.BLK", kFilRead);
  EXPECT_EQ(MatchReadTournamentBlock(f), kErrNone);
  EXPECT_EQ(MatchGetExtOption(24), 1);
  unsigned char next = 0;
  EXPECT_EQ(FilRead(f, &next, 1), 1);
  EXPECT_EQ(next, 0x5A);
  FilClose(f);
}

}  // namespace
