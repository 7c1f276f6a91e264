// The match settings record, the tournament block and their files.
#include "sim/matchsettings.h"

#include <algorithm>

#include "core/bytes.h"
#include "core/errors.h"
#include "core/files.h"
#include "course/course.h"
#include "sim/simservices.h"
#include "platform/statereset.h"

namespace {

// The values options 2, 3 and 10 may take. MatchLoadSettings and MatchValidateRecord refuse a
// record holding anything else, so the start values and presets below must be drawn from these
// lists.
constexpr std::array<u16, 7> kChoicesOption2 = {0, 1, 3, 5, 9, 18, 127};
constexpr std::array<u16, 5> kChoicesOption3 = {0, 16, 31, 46, 61};
constexpr std::array<u16, 4> kChoicesOption10 = {0, 33, 66, 100};

// Indexed by option number. Slots 6 and 7 hold the hole count and the holes left, both 18 at the
// start.
constexpr std::array<u16, 13> kStartOptions = {0, 3, 18, 46, 3, 0, 18, 18, 8, 8, 66, 0, 0};

// Options 1, 2, 3, 8, 9, 10, 11, 12 of the three quick set-up levels.
constexpr std::array<u16, 8> kPresetOptions = {1, 2, 3, 8, 9, 10, 11, 12};
// Each column belongs to the option at the same place in kPresetOptions, so the two tables must
// change together.
constexpr std::array<std::array<u16, 8>, 3> kPresetValues = {{
    {1, 18, 61, 8, 8, 66, 0, 0},
    {2, 9, 46, 16, 16, 66, 0, 0},
    {3, 0, 0, 24, 24, 66, 1, 12},
}};

// The module's state: one struct, which the tests' one reset makes fresh.
struct MatchSettingsState {
  MatchSettingsRecord live;
  MatchTournamentBlock tournament;
  MatchSettingsRecord savedRecord;
  MatchTournamentBlock savedTournament;
  // The hole selection that MatchRestoreHolesInPlay goes back to. It is kept apart from
  // savedRecord, so MatchSaveSettings does not touch it.
  std::array<u16, kMatchHoleCount> savedHoles{};
  std::array<MatchSettingsRecord, 3> presets;
  // Raised when the tournament switch is set either way, and cleared by a reset or by applying a
  // preset.
  u16 changedFlag = 0;
  // False until the start values are built. The module reset clears it, so the next call that goes
  // through EnsureStarted builds them again.
  bool started = false;
};
MatchSettingsState gMatchSettings;

// Counts the holes whose entry is not 0; the size of an entry does not matter.
u16 CountNonZero(const std::array<u16, kMatchHoleCount>& holes) {
  return static_cast<u16>(std::count_if(holes.begin(), holes.end(), [](u16 h) { return h != 0; }));
}

std::span<const u16> ChoiceList(u16 option) {
  switch (option) {
    case 2: return kChoicesOption2;
    case 3: return kChoicesOption3;
    case 10: return kChoicesOption10;
    // An option without a list gets an empty one: no value is then in the list and
    // MatchGetOptionChoices writes nothing.
    default: return {};
  }
}

bool InList(u16 value, u16 option) {
  const std::span<const u16> list = ChoiceList(option);
  return std::find(list.begin(), list.end(), value) != list.end();
}

void StartRecord(MatchSettingsRecord* record) {
  *record = MatchSettingsRecord{};
  record->options = kStartOptions;
  record->groupOptions = {1, 0, 0, 0};
  record->rounds = 1;
}

void EnsureStarted() {
  if (!gMatchSettings.started) MatchResetSettings();
}

u32 VersionOf(const MatchSettingsRecord& record) {
  // The major number sits in the high half, so plain comparison orders versions: 1.9 is 0x10009
  // and comes before 2.0, 0x20000.
  return (static_cast<u32>(record.versionMajor) << 16) | record.versionMinor;
}

bool ReadExactly(int file, void* buffer, u32 length) {
  // A short read counts as a failure just like an error answer, so callers never decode a partly
  // filled buffer as whole.
  return FilRead(file, buffer, length) == static_cast<i32>(length);
}

}  // namespace

// ---- encoding -------------------------------------------------------------------------------

void MatchEncodeRecord(const MatchSettingsRecord& record, MatchRecordBytes* out) {
  // Zeroed first so that bytes no field covers have a fixed value. The 13 options fill 4 to 29,
  // the two hole lists 30 to 65 and 66 to 101, and the group options 102 to 109. MatchDecodeRecord
  // must use the same offsets.
  out->fill(0);
  u8* p = out->data();
  WriteLeU16(p + 0, record.versionMajor);
  WriteLeU16(p + 2, record.versionMinor);
  for (size_t i = 0; i < record.options.size(); ++i) WriteLeU16(p + 4 + 2 * i, record.options[i]);
  for (size_t i = 0; i < kMatchHoleCount; ++i) {
    WriteLeU16(p + 30 + 2 * i, record.roundHoles[i]);
    WriteLeU16(p + 66 + 2 * i, record.holesToPlay[i]);
  }
  for (size_t i = 0; i < record.groupOptions.size(); ++i) {
    WriteLeU16(p + 102 + 2 * i, record.groupOptions[i]);
  }
  p[110] = record.rounds;
  p[111] = record.roundsLeft;
  WriteLeU16(p + 112, record.flags);
}

// Takes the values as stored, with no range check or upgrade; those are left to the callers, which
// need them in different orders.
void MatchDecodeRecord(std::span<const u8, kMatchRecordSize> bytes, MatchSettingsRecord* out) {
  const u8* p = bytes.data();
  out->versionMajor = ReadLeU16(p + 0);
  out->versionMinor = ReadLeU16(p + 2);
  for (size_t i = 0; i < out->options.size(); ++i) out->options[i] = ReadLeU16(p + 4 + 2 * i);
  for (size_t i = 0; i < kMatchHoleCount; ++i) {
    out->roundHoles[i] = ReadLeU16(p + 30 + 2 * i);
    out->holesToPlay[i] = ReadLeU16(p + 66 + 2 * i);
  }
  for (size_t i = 0; i < out->groupOptions.size(); ++i) {
    out->groupOptions[i] = ReadLeU16(p + 102 + 2 * i);
  }
  out->rounds = p[110];
  out->roundsLeft = p[111];
  out->flags = ReadLeU16(p + 112);
}

void MatchEncodeTournamentBlock(const MatchTournamentBlock& block, MatchTournamentBytes* out) {
  out->fill(0);
  u8* p = out->data();
  WriteLeU32(p + 0, block.size);
  WriteLeU16(p + 4, block.version1);
  WriteLeU16(p + 6, block.version2);
  for (size_t i = 0; i < block.options.size(); ++i) WriteLeU16(p + 8 + 2 * i, block.options[i]);
  // Option 30 is the one setting stored in 32 bits. It lies at offset 18, which is not a multiple
  // of 4, so the block goes field by field and not as a struct.
  WriteLeU32(p + 18, block.option30);
  WriteLeU16(p + 22, block.option29);
  WriteLeU16(p + 24, block.flags);
}

void MatchDecodeTournamentBlock(std::span<const u8, kMatchTournamentBlockSize> bytes,
                                MatchTournamentBlock* out) {
  const u8* p = bytes.data();
  out->size = ReadLeU32(p + 0);
  out->version1 = ReadLeU16(p + 4);
  out->version2 = ReadLeU16(p + 6);
  for (size_t i = 0; i < out->options.size(); ++i) out->options[i] = ReadLeU16(p + 8 + 2 * i);
  out->option30 = ReadLeU32(p + 18);
  out->option29 = ReadLeU16(p + 22);
  out->flags = ReadLeU16(p + 24);
}

// ---- start -----------------------------------------------------------------------------------

void MatchResetSettings() {
  gMatchSettings.started = true;
  StartRecord(&gMatchSettings.live);
  gMatchSettings.tournament = MatchTournamentBlock{};
  // The saved copies start equal to the live settings, so a restore before any save gives the
  // start values.
  gMatchSettings.savedRecord = gMatchSettings.live;
  gMatchSettings.savedTournament = gMatchSettings.tournament;
  gMatchSettings.savedHoles.fill(0);
  for (size_t level = 0; level < gMatchSettings.presets.size(); ++level) {
    // Each level starts as a full start record and then has its eight options replaced, though
    // MatchApplyPreset copies only those eight.
    StartRecord(&gMatchSettings.presets[level]);
    for (size_t i = 0; i < kPresetOptions.size(); ++i) {
      gMatchSettings.presets[level].options[kPresetOptions[i]] = kPresetValues[level][i];
    }
  }
  gMatchSettings.changedFlag = 0;
}

// ---- options ---------------------------------------------------------------------------------

u16 MatchGetFormat() {
  const u32 format = MatchGetOption(kMoFormat);
  // MatchLoadSettings lets a format of 8 through; here it reads as 0, as does anything above 7.
  return format <= 7 ? static_cast<u16>(format) : u16{0};
}

u32 MatchGetOption(u16 option) {
  EnsureStarted();
  // Options 0 to 5 and 7 to 12 are plain slots and 13 to 16 are the four group options. The rest
  // are worked out below, and numbers from 24 on belong to MatchGetExtOption.
  if (option <= 5 || (option >= 7 && option <= 12)) return gMatchSettings.live.options[option];
  if (option >= 13 && option <= 16) return gMatchSettings.live.groupOptions[option - 13];
  switch (option) {
    // Counted afresh from the holes in play, so it is right even when slot 6 has not been updated
    // since MatchSetHoleInPlay.
    case 6: return CountNonZero(gMatchSettings.live.holesToPlay);
    case 17: return gMatchSettings.live.flags & 1u;
    case 18: return (gMatchSettings.live.flags >> 1) & 1u;
    case 19: return gMatchSettings.live.rounds;
    // The players per group count only when group option 1 is 2; otherwise the answer is 1.
    case 20: return gMatchSettings.live.groupOptions[1] == 2 ? gMatchSettings.live.groupOptions[0] : 1u;
    case 21:
      // A record from a file may hold 0 players per group: no groups then, not a division by 0.
      return gMatchSettings.live.groupOptions[0] == 0 ? 0u : SimPlayerCount() / gMatchSettings.live.groupOptions[0];
    // The stored count has a meaning only while the tournament switch is on, so it reads 0 without
    // one.
    case 22: return gMatchSettings.tournament.options[0] == 0 ? 0u : gMatchSettings.live.roundsLeft;
    case 23: return CountNonZero(gMatchSettings.live.roundHoles);
    default: return 0;
  }
}

void MatchSetOption(u16 option, u16 value) {
  EnsureStarted();
  if (option <= 5 || (option >= 7 && option <= 12)) {
    gMatchSettings.live.options[option] = value;
  } else if (option >= 13 && option <= 16) {
    gMatchSettings.live.groupOptions[option - 13] = value;
  } else if (option == 6) {
    // The value passed in is ignored: setting option 6 recounts the holes in play and restarts the
    // holes-left count in slot 7 from the result.
    const u16 count = CountNonZero(gMatchSettings.live.holesToPlay);
    gMatchSettings.live.options[6] = count;
    gMatchSettings.live.options[7] = count;
  } else if (option == 17 || option == 18) {
    const u16 bit = option == 17 ? 1 : 2;
    // Any nonzero value sets the bit, so a value of 2 does not spill into the neighbouring flag.
    gMatchSettings.live.flags = value ? (gMatchSettings.live.flags | bit) : (gMatchSettings.live.flags & ~bit);
  } else if (option == 19) {
    // Held in one byte, so only the low 8 bits of the value are kept. Options 20 to 23 are derived
    // and setting them does nothing.
    gMatchSettings.live.rounds = static_cast<u8>(value);
  }
}

i32 MatchGetExtOption(u16 option) {
  EnsureStarted();
  if (option >= 24 && option <= 28) return gMatchSettings.tournament.options[option - 24];
  switch (option) {
    case 29: return gMatchSettings.tournament.option29;
    case 30:
      // Option 30 is a full 32-bit value; MatchGetTournamentSeed is the way to read it.
      ErrFatalMessage("Cannot return this as a USHORT - its too big.");
      return 0;
    case 31: {
      // Option 25 values 0, 1 and 2 stand for 1, 2 and 4. With 2 the field is 4 x 16 = 64, or 4 x
      // 15 = 60 when there are three per group, which divides evenly by 3.
      const i32 rounds = gMatchSettings.tournament.options[1] + 1 + (gMatchSettings.tournament.options[1] == 2 ? 1 : 0);
      return rounds * (gMatchSettings.live.groupOptions[0] == 3 ? 15 : 16);
    }
    case 32: {
      // A group size of 0 from a damaged block makes no groups rather than dividing by 0.
      if (gMatchSettings.tournament.option29 == 0) return 0;
      // Rounds up so that a last, partly filled group counts: a field of 64 in groups of 3 makes
      // (64 + 2) / 3 = 22.
      return (MatchGetExtOption(kMoFieldSize) + gMatchSettings.tournament.option29 - 1) / gMatchSettings.tournament.option29;
    }
    case 33: return gMatchSettings.tournament.flags & 1;
    default: return 0;
  }
}

void MatchSetExtOption(u16 option, u32 value) {
  EnsureStarted();
  if (option == 24) {
    // The group size is the players per group chosen before the switch forces one per side.
    const u16 groupSize = gMatchSettings.live.groupOptions[0];
    gMatchSettings.tournament.options[0] = static_cast<u16>(value);
    // Turning the tournament on or off puts the match back to format 0 with one player per group,
    // so choices of these made earlier do not survive the switch.
    gMatchSettings.live.options[0] = 0;
    gMatchSettings.live.groupOptions[0] = 1;
    gMatchSettings.live.groupOptions[1] = 0;
    if (value != 0) {
      // The value 2 means four rounds to MatchGetExtOption, matching the 4 set in the live record
      // on the next line; the two must agree.
      gMatchSettings.tournament.options[1] = 2;
      gMatchSettings.live.rounds = 4;
      gMatchSettings.tournament.options[2] = gMatchSettings.tournament.options[3] = gMatchSettings.tournament.options[4] = 0;
      gMatchSettings.tournament.option29 = groupSize;
    } else {
      // Only the round count goes back; the tournament block keeps its other values, which matter
      // again only once the switch is on.
      gMatchSettings.live.rounds = 1;
    }
    gMatchSettings.live.groupOptions[2] = gMatchSettings.live.groupOptions[3] = 0;
    gMatchSettings.changedFlag = 1;
  } else if (option >= 25 && option <= 28) {
    gMatchSettings.tournament.options[option - 24] = static_cast<u16>(value);
  } else if (option == 29) {
    gMatchSettings.tournament.option29 = static_cast<u16>(value);
  } else if (option == 30) {
    gMatchSettings.tournament.option30 = value;
  } else if (option == 33) {
    // Options 31 and 32 are computed from the others, so a request to set them falls through
    // without effect.
    gMatchSettings.tournament.flags = value ? (gMatchSettings.tournament.flags | 1u) : (gMatchSettings.tournament.flags & ~1u);
  }
}

u32 MatchGetTournamentSeed() {
  EnsureStarted();
  return gMatchSettings.tournament.option30;
}

u16 MatchGetHoleInPlay(u16 hole) {
  EnsureStarted();
  return hole < kMatchHoleCount ? gMatchSettings.live.holesToPlay[hole] : 0;
}

void MatchSetHoleInPlay(u16 hole, u16 value) {
  EnsureStarted();
  if (hole < kMatchHoleCount) gMatchSettings.live.holesToPlay[hole] = value;
}

u16 MatchCountDownHolesLeft() {
  EnsureStarted();
  const u16 old = gMatchSettings.live.options[7];
  if (old != 0) gMatchSettings.live.options[7] = static_cast<u16>(old - 1);
  // Answers the count before this hole was taken off: 1 for the last hole, and 0 from then on, as
  // the count stops there and does not wrap.
  return old;
}

void MatchSaveHoles() {
  EnsureStarted();
  // Two copies are made: savedHoles is for MatchRestoreHolesInPlay, while roundHoles is part of
  // the record and goes into files. The holes-left count in slot 7 is not changed.
  gMatchSettings.savedHoles = gMatchSettings.live.holesToPlay;
  gMatchSettings.live.roundHoles = gMatchSettings.live.holesToPlay;
  gMatchSettings.live.options[6] = CountNonZero(gMatchSettings.live.holesToPlay);
}

void MatchGetSavedHoles(std::array<u16, kMatchHoleCount>* out) {
  EnsureStarted();
  *out = gMatchSettings.savedHoles;
}

void MatchRestoreHolesInPlay() {
  EnsureStarted();
  gMatchSettings.live.holesToPlay = gMatchSettings.savedHoles;
  // Slot 6 must follow the holes just put back, because the encoder writes the slot and not a
  // fresh count.
  gMatchSettings.live.options[6] = CountNonZero(gMatchSettings.live.holesToPlay);
}

u16 MatchGetOptionChoices(std::span<u16> out, u16 first, u16 option) {
  const std::span<const u16> list = ChoiceList(option);
  u16 written = 0;
  // Copies from place `first` until the list or the buffer ends: option 10 from place 2 gives 66
  // and 100 and answers 2. A start beyond the list answers 0.
  for (size_t i = first; i < list.size() && written < out.size(); ++i) out[written++] = list[i];
  return written;
}

u16 MatchIsInChoiceList(u16 value, u16 option) { return InList(value, option) ? 1 : 0; }

// ---- whole records ----------------------------------------------------------------------------

void MatchCopySettings(MatchRecordBytes* out) {
  EnsureStarted();
  MatchEncodeRecord(gMatchSettings.live, out);
}

// Fills in what older records did not hold. One before 2.0 gets both steps, one of 2.1 only the
// rounds. The version words are left alone, so calling this again repeats the same resets until
// MarkCurrent has run.
void MatchUpgradeRecord(MatchSettingsRecord* record) {
  const u32 version = VersionOf(*record);
  if (version < 0x20000) {
    record->groupOptions = {1, 0, 0, 0};
  }
  if (version < 0x20002) {
    record->rounds = 1;
    record->roundsLeft = 0;
  }
}

namespace {

// The live record, once upgraded, is what this version writes: marked so, it is not upgraded a
// second time when written and read back (which would throw away the rounds of a tournament
// set up since). A record read from a file keeps its own version, so that validation still
// sees what was stored.
void MarkCurrent(MatchSettingsRecord* record) {
  // A record already at 2.2 or later keeps the version it came with.
  if (VersionOf(*record) < 0x20002) {
    record->versionMajor = kMatchVersionMajor;
    record->versionMinor = kMatchVersionMinor;
  }
}

}  // namespace

u16 MatchLoadSettings(std::span<const u8, kMatchRecordSize> bytes) {
  EnsureStarted();
  MatchSettingsRecord record;
  MatchDecodeRecord(bytes, &record);
  const auto& o = record.options;
  // Checked before anything is stored, so a refused record leaves the live settings as they were.
  // Options 5, 6, 7, 11 and 12 are taken without a check.
  if (o[0] >= 9 || o[1] >= 6 || !InList(o[2], 2) || !InList(o[3], 3) || !InList(o[10], 10) ||
      o[4] > 4 || o[8] > 100 || o[9] > 100) {
    return 0;
  }
  // The upgrade goes first because it decides by the version words that MarkCurrent replaces.
  MatchUpgradeRecord(&record);
  MarkCurrent(&record);
  gMatchSettings.live = record;
  return 1;
}

ErrorCode MatchValidateRecord(std::span<const u8, kMatchRecordSize> bytes) {
  EnsureStarted();
  MatchSettingsRecord record;
  MatchDecodeRecord(bytes, &record);
  const auto& o = record.options;
  const auto& g = record.groupOptions;
  // Stricter than MatchLoadSettings: version 2.1 or later, format 0 to 2, at most one player per
  // group and the other group options 0. The answer also depends on the live tournament switch,
  // since with it on only format 0 passes. Nothing is changed.
  const bool bad =
      record.versionMajor < 2 || (record.versionMajor == 2 && record.versionMinor == 0) ||
      o[0] > 2 || (o[0] != 0 && gMatchSettings.tournament.options[0] != 0) || o[1] > 5 || !InList(o[2], 2) ||
      !InList(o[3], 3) || o[4] > 4 || o[6] > 18 || o[7] > 18 || o[8] > 100 || o[9] > 100 ||
      !InList(o[10], 10) || g[0] > 1 || g[1] != 0 || g[2] != 0 || g[3] != 0;
  return bad ? kErrIncompatibleFile : kErrNone;
}

void MatchSetFromRecord(std::span<const u8, kMatchRecordSize> bytes) {
  EnsureStarted();
  // Decodes straight into the live record without checks, so a caller that needs a refusal must
  // run MatchValidateRecord first.
  MatchDecodeRecord(bytes, &gMatchSettings.live);
  MatchUpgradeRecord(&gMatchSettings.live);
  MarkCurrent(&gMatchSettings.live);
  // The holes of the round, not the holes still in play, become the saved selection, so that a
  // later restore brings back the whole round.
  gMatchSettings.savedHoles = gMatchSettings.live.roundHoles;
}

void MatchSetFromRecordKeepFormat(std::span<const u8, kMatchRecordSize> bytes) {
  EnsureStarted();
  // Taken before the call below overwrites the live record; everything else comes from the stored
  // one.
  const u16 format = gMatchSettings.live.options[0];
  MatchSetFromRecord(bytes);
  gMatchSettings.live.options[0] = format;
}

ErrorCode MatchWriteSettings(int file, u16 withSavedHoles) {
  EnsureStarted();
  // Works on a copy, so putting the saved holes into roundHoles changes the file and not the live
  // record.
  MatchSettingsRecord record = gMatchSettings.live;
  if (withSavedHoles) record.roundHoles = gMatchSettings.savedHoles;
  MatchRecordBytes bytes;
  MatchEncodeRecord(record, &bytes);
  return FilWrite(file, bytes.data(), kMatchRecordSize) == static_cast<i32>(kMatchRecordSize)
             ? kErrNone
             : kErrWriteFileNamed;
}

ErrorCode MatchReadSettings(int file, MatchRecordBytes* out) {
  // Reads into a local buffer and leaves both *out and the live settings alone when the file is
  // too short.
  MatchRecordBytes bytes{};
  if (!ReadExactly(file, bytes.data(), kMatchRecordSize)) return kErrIncompatibleFile;
  MatchSettingsRecord record;
  MatchDecodeRecord(bytes, &record);
  MatchUpgradeRecord(&record);
  // Clears the flags of options 17 and 18, which therefore never come back from a file by this
  // path. The version stays as stored for MatchValidateRecord to judge.
  record.flags &= static_cast<u16>(~3u);
  MatchEncodeRecord(record, out);
  return kErrNone;
}

void MatchApplyPreset(u16 level) {
  EnsureStarted();
  // A level above 2 uses the first preset. Only the eight listed options are copied; format,
  // holes, groups and rounds stay as the player set them.
  const MatchSettingsRecord& preset = gMatchSettings.presets[level <= 2 ? level : 0];
  for (const u16 option : kPresetOptions) gMatchSettings.live.options[option] = preset.options[option];
  gMatchSettings.changedFlag = 0;
}

u16 MatchGetChangedFlag() { return gMatchSettings.changedFlag; }
void MatchSetChangedFlag(u16 changed) { gMatchSettings.changedFlag = changed; }

u32 MatchGetMaxPlayers() {
  EnsureStarted();
  const u32 perSide = gMatchSettings.live.groupOptions[0];
  // Format 7 shares 16 places among the rounds, rounding down: 3 rounds allow 5 players. A round
  // count of 0 allows 16, which avoids dividing by 0.
  if (gMatchSettings.live.options[0] == 7) return gMatchSettings.live.rounds == 0 ? 16u : 16u / gMatchSettings.live.rounds;
  if (gMatchSettings.live.options[0] == 1) return perSide * 2;
  const u32 players = perSide * 4;
  // Four groups' worth of players, held to 8 unless group option 1 is 1: four per group would make
  // 16 and gives 8.
  return (players > 8 && gMatchSettings.live.groupOptions[1] != 1) ? 8u : players;
}

u32 MatchStartRoundHoles(u16 first) {
  EnsureStarted();
  // The flags of options 33, 17 and 18 are cleared on every call, even one that then answers 0
  // because no round is left.
  gMatchSettings.tournament.flags &= static_cast<u16>(~1u);
  gMatchSettings.live.flags &= static_cast<u16>(~3u);
  if (first == 1) {
    MatchSaveHoles();
    // This round is already taken off: a four-round event starts with 3 left, so three later calls
    // answer 1 and the next answers 0.
    gMatchSettings.live.roundsLeft = static_cast<u8>(gMatchSettings.live.rounds == 0 ? 0 : gMatchSettings.live.rounds - 1);
    // A tournament's first round starts like every later one: its groups are ordered (at
    // random, the arrangement's table says for a first round) and the field's rounds are
    // simulated. Without it the order stayed all zeros, every place the group on the course,
    // so no other group ever played a hole and the field stood at 0 with empty cards.
    if (gMatchSettings.tournament.options[0] != 0) SimStartTournamentRound();
    return 1;
  }
  if (gMatchSettings.tournament.options[0] == 0 || gMatchSettings.live.roundsLeft == 0) return 0;
  --gMatchSettings.live.roundsLeft;
  SimStartTournamentRound();
  CrsSetCurrentHole(0);
  return 1;
}

void MatchSaveSettings() {
  EnsureStarted();
  gMatchSettings.savedRecord = gMatchSettings.live;
  // The tournament block is saved only while the switch is on; otherwise the copy from an earlier
  // save stays.
  if (gMatchSettings.tournament.options[0] != 0) gMatchSettings.savedTournament = gMatchSettings.tournament;
}

void MatchRestoreSettings() {
  EnsureStarted();
  gMatchSettings.live = gMatchSettings.savedRecord;
  // Decided by the switch as it stands now, not by the saved one, so outside a tournament a
  // restore cannot turn one on.
  if (gMatchSettings.tournament.options[0] != 0) gMatchSettings.tournament = gMatchSettings.savedTournament;
}

ErrorCode MatchWriteTournamentBlock(int file) {
  EnsureStarted();
  // The size and both versions are stamped into the live block at each write, so the file carries
  // values that MatchReadTournamentBlock accepts, whatever was loaded before.
  gMatchSettings.tournament.size = kMatchTournamentBlockSize;
  gMatchSettings.tournament.version1 = gMatchSettings.tournament.version2 = kMatchTournamentVersion;
  MatchTournamentBytes bytes;
  MatchEncodeTournamentBlock(gMatchSettings.tournament, &bytes);
  return FilWrite(file, bytes.data(), kMatchTournamentBlockSize) ==
                 static_cast<i32>(kMatchTournamentBlockSize)
             ? kErrNone
             : kErrWriteFileNamed;
}

ErrorCode MatchReadTournamentBlock(int file) {
  EnsureStarted();
  // The block in force stays until a good one is read: it holds the tournament switch, and a
  // refused file must leave the player among the tournaments' files.
  MatchTournamentBytes bytes{};
  if (!ReadExactly(file, bytes.data(), 4)) return kErrIncompatibleFile;
  const u32 size = ReadLeU32(bytes.data());
  // A size below 8 cannot hold the version words; a size above 64 belongs to a longer block
  // whose extra bytes are skipped, so that the record after it is read from its own offset.
  if (size < 8) return kErrIncompatibleFile;
  // A shorter block fills only part of the zeroed buffer: with a size of 24 another 20 bytes are
  // read, and the flags at offset 24 decode as 0.
  const u32 body = std::min(size, kMatchTournamentBlockSize) - 4;
  if (!ReadExactly(file, bytes.data() + 4, body)) return kErrIncompatibleFile;
  if (size > kMatchTournamentBlockSize) {
    // Without the limit a size near 4 billion would turn negative in the cast and pass the length
    // test below.
    const i32 extra = static_cast<i32>(std::min<u32>(size - kMatchTournamentBlockSize, 1u << 30));
    const i32 here = FilTell(file);
    if (here < 0 || FilLength(file) - here < extra ||
        FilSeek(file, extra, 1) != here + extra) {
      return kErrIncompatibleFile;
    }
  }
  MatchTournamentBlock block;
  MatchDecodeTournamentBlock(bytes, &block);
  // The two versions form a range: the block is accepted when version2 is not above, and version1
  // not below, the version this code writes.
  if (block.version2 > kMatchTournamentVersion || block.version1 < kMatchTournamentVersion) {
    return kErrIncompatibleFile;
  }
  // Option 33 is not carried over from a file, in the same way as MatchReadSettings drops options
  // 17 and 18.
  block.flags &= static_cast<u16>(~1u);
  gMatchSettings.tournament = block;
  return kErrNone;
}

u16 MatchIsFormatAllowed(u16 format, u16 playersPerSide) {
  if (format == 1) {
    // Format 1 has two sides, so two players per side allow at most 4 in all. In a network game it
    // also needs the answer 2 from the query.
    if (SimPlayerCount() > 2u * playersPerSide) return 0;
    if (SimNetworkGameActive() && SimNetworkMatchPlayQuery() != 2) return 0;
  }
  if (format == 7 && playersPerSide != 1) return 0;
  return 1;
}
// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kMatchSettingsReset(kStateLayerSim, [] { gMatchSettings = MatchSettingsState{}; });
