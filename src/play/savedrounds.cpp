/*
 * Writes the current player's round into a numbered file, reads such files back, and sets one up
 * so that its shots can be played again. Saving and loading mirror each other: summary, settings
 * and player record lie at fixed places, and the shot file is copied whole between the round file
 * and the slot's temporary shot file. One module state joins the parts: saving rebuilds the cached
 * list, deleting or freeing marks it stale, and the filter queries rebuild a stale list before
 * they look at it. A replay's back-tee answer is also kept there, so it describes the last round
 * loaded with success.
 */
#include "play/savedrounds.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/bytes.h"
#include "core/errors.h"
#include "core/files.h"
#include "course/course.h"
#include "platform/system.h"
#include "sim/matchsettings.h"
#include "play/savedshots.h"
#include "play/savefolders.h"
#include "sim/scoring.h"
#include "play/shotfiles.h"
#include "platform/statereset.h"

namespace {

// Shot files are copied through a buffer of this many bytes, so the memory needed does not grow
// with the file.
constexpr u32 kCopyPiece = 2000;

// The module's state: one struct, which the tests' one reset makes fresh.
struct SavedRoundsState {
  std::vector<SavedRoundEntry> rounds;
  // Starts true so that the first request for the list reads the folder.
  bool roundsStale = true;
  u32 filterKey = 0;
  u16 filterValue = 0;
  // 0 means no deletion is pending; round numbers start at 1.
  u16 roundToDelete = 0;
  u16 lastSaved = 0;
  u16 recordedBackTee = 0;
};
SavedRoundsState gSavedRounds;

// Succeeds only if the seek lands exactly on `at` and the full length is read, so a short read
// counts as a failure.
bool ReadAt(int handle, u32 at, void* buffer, u32 length) {
  if (FilSeek(handle, static_cast<i32>(at), SEEK_SET) != static_cast<i32>(at)) return false;
  return length == 0 || FilRead(handle, buffer, length) == static_cast<i32>(length);
}

bool Write(int handle, const void* buffer, u32 length) {
  return length == 0 || FilWrite(handle, buffer, length) == static_cast<i32>(length);
}

// At most 32 characters are copied into a zeroed array of 33, so the last byte stays 0 and a
// longer name is cut but still ended.
void CopyName(std::array<char, 33>* out, const char* in) {
  out->fill(0);
  std::strncpy(out->data(), in, 32);
}

// The round as the file holds it, checked against the file's length. `shotFileAt` gets where
// the player's shot file starts.
ErrorCode ReadRound(int handle, RoundSummary* summary, std::array<u8, 128>* settings,
                    PlayerRecord* record, u32* shotFileAt) {
  // The caller's summary, settings and record are filled only after every check has passed, so an
  // error leaves them as they were.
  const i32 length = FilLength(handle);
  if (length < static_cast<i32>(kRoundShotFileAt)) return kErrIncompatibleFile;
  std::array<u8, kRoundSummarySize> head{};
  if (!ReadAt(handle, 0, head.data(), kRoundSummarySize)) return kErrIncompatibleFile;
  RoundSummary s;
  if (ErrorCode e = DecodeRoundSummary(head, &s); e != kErrNone) return e;
  std::array<u8, 128> m{};
  if (!ReadAt(handle, kRoundSettingsAt, m.data(), 128)) return kErrIncompatibleFile;
  std::array<u8, kRoundOldRecordSize + 4> bytes{};
  // Reads four bytes past an old record if the file has them, but never past its end. A file of
  // exactly 664 bytes gives 664 - 220 = 444 bytes here, too few for the zero-word test below, so
  // only its version can then make it an old one.
  const u32 available = std::min<u32>(static_cast<u32>(length) - kRoundRecordAt, kRoundOldRecordSize + 4);
  if (!ReadAt(handle, kRoundRecordAt, bytes.data(), available)) return kErrIncompatibleFile;
  // Older files kept four more bytes at 304 of the record; they are told apart by their
  // version, or by the zero words where a current file's shot file begins with 0x0101.
  const bool old = s.version < 513 ||
                   (available >= kPlrRecordSize + 4 && ReadLeU16(bytes.data() + kPlrRecordSize) == 0 &&
                    ReadLeU16(bytes.data() + kPlrRecordSize + 2) == 0);
  std::array<u8, kPlrRecordSize> plain{};
  if (old) {
    if (available < kRoundOldRecordSize) return kErrIncompatibleFile;
    std::memcpy(plain.data(), bytes.data(), 304);
    // Leaves out the four extra bytes at 304 to 307, so the fields after them move down to where
    // the current record layout has them.
    std::memcpy(plain.data() + 304, bytes.data() + 308, kPlrRecordSize - 304);
  } else {
    std::memcpy(plain.data(), bytes.data(), kPlrRecordSize);
  }
  *summary = s;
  *settings = m;
  *record = PlrDecodeRecord(plain);
  *shotFileAt = kRoundRecordAt + (old ? kRoundOldRecordSize : kPlrRecordSize);
  return kErrNone;
}

}  // namespace

void EncodeRoundSummary(const RoundSummary& s, std::span<u8, kRoundSummarySize> out) {
  // Zeroing first gives the 12 bytes skipped below a fixed value. The fields take 76 bytes, the
  // gap brings that to 88, and the time of saving fills the last four of the 92.
  std::fill(out.begin(), out.end(), u8{0});
  ByteWriter w(out);
  w.U16(s.version);
  w.Bytes(std::span<const u8>(reinterpret_cast<const u8*>(s.playerName.data()), 32));
  w.U32(s.course);
  w.Bytes(std::span<const u8>(reinterpret_cast<const u8*>(s.courseName.data()), 20));
  w.U16(s.holes);
  w.U16(s.tee);
  // A negative score is stored as its 16-bit pattern, -3 as 0xFFFD, and the decoder's cast to i16
  // brings it back.
  w.U16(static_cast<u16>(s.score));
  w.U16(static_cast<u16>(s.handicap));
  w.U16(s.mulligansTaken);
  w.U16(s.savedMarker);
  w.U16(s.format);
  w.U16(s.handicapsApply);
  w.U16(s.backTee);
  w.Skip(12);
  w.U32(s.savedAt);
}

// Must read the fields in the order EncodeRoundSummary writes them. The version is passed on
// unjudged, since ReadRound and SavLoadRoundForReplay choose by it.
ErrorCode DecodeRoundSummary(std::span<const u8> bytes, RoundSummary* summary) {
  if (bytes.size() < kRoundSummarySize) return kErrIncompatibleFile;
  ByteReader r(bytes.first(kRoundSummarySize));
  RoundSummary s;
  s.version = r.U16();
  // The array has 33 bytes and starts zeroed, so a name that fills all 32 bytes in the file is
  // still ended.
  r.Bytes(std::span<u8>(reinterpret_cast<u8*>(s.playerName.data()), 32));
  s.course = r.U32();
  r.Bytes(std::span<u8>(reinterpret_cast<u8*>(s.courseName.data()), 20));
  s.holes = r.U16();
  s.tee = r.U16();
  s.score = static_cast<i16>(r.U16());
  s.handicap = static_cast<i16>(r.U16());
  s.mulligansTaken = r.U16();
  s.savedMarker = r.U16();
  s.format = r.U16();
  s.handicapsApply = r.U16();
  s.backTee = r.U16();
  r.Skip(12);
  s.savedAt = r.U32();
  if (!r.Ok()) return kErrIncompatibleFile;
  *summary = s;
  return kErrNone;
}

void SavRoundFileName(char* name, std::size_t size, u16 number) {
  std::snprintf(name, size, "SAVED\\ROUNDS\\RND%05u.RND", static_cast<unsigned>(number));
}

// Finds the block with the highest offset and measures to its end, because blocks need not lie in
// hole order. With a 224-byte header and blocks at 224 (100 bytes) and 324 (50 bytes), the end is
// 374 and the result 150. An offset of 0 means the hole has no block. The result is also 0 when
// the header does not decode, so a caller who must tell the two apart decodes it first.
u32 SavShotFileDataSize(std::span<const u8> header) {
  ShotTempHeader h;
  if (DecodeShotTempHeader(header, &h) != kErrNone) return 0;
  u64 end = kShotTempHeaderSize;
  u32 highest = 0;
  for (u16 i = 0; i < kShotTempHoles; ++i) {
    if (h.blockOffset[i] != 0 && h.blockOffset[i] >= highest) {
      highest = h.blockOffset[i];
      // The sum is made in 64 bits so that a large offset plus size cannot wrap round to a small
      // end and pass the check below.
      end = static_cast<u64>(h.blockOffset[i]) + h.blockSize[i];
    }
  }
  if (end < kShotTempHeaderSize || end > 0xFFFFFFFFull) return 0;
  return static_cast<u32>(end - kShotTempHeaderSize);
}

ErrorCode SavRestoreShotFile(int handle, u16 slot) {
  std::array<u8, kShotTempHeaderSize> header{};
  // The copy starts at the handle's current position, so the caller must already have moved it to
  // the shot file's header.
  const i32 at = FilTell(handle);
  const i32 length = FilLength(handle);
  if (at < 0 || length < 0 || static_cast<u64>(at) + kShotTempHeaderSize > static_cast<u64>(length)) {
    return kErrIncompatibleFile;
  }
  if (FilRead(handle, header.data(), kShotTempHeaderSize) != static_cast<i32>(kShotTempHeaderSize)) {
    return kErrIncompatibleFile;
  }
  ShotTempHeader decoded;
  // Checked here because SavShotFileDataSize answers 0 for a bad header, which would otherwise
  // pass for a shot file without data.
  if (DecodeShotTempHeader(header, &decoded) != kErrNone) return kErrIncompatibleFile;
  u32 data = SavShotFileDataSize(header);
  // The header's sizes must fit what the saved file still holds.
  if (static_cast<u64>(at) + kShotTempHeaderSize + data > static_cast<u64>(length)) {
    return kErrIncompatibleFile;
  }
  char name[64];
  SavTempShotFileName(name, sizeof name, slot);
  int out = -1;
  // The slot's file is opened only after the header and its sizes have been checked, so a refused
  // shot file leaves the slot's earlier one alone.
  if (FilOpen(&out, name, 0) != kErrNone) return kErrWriteFileNamed;
  bool ok = Write(out, header.data(), kShotTempHeaderSize);
  std::vector<u8> buffer(kCopyPiece);
  while (ok && data > 0) {
    const u32 piece = std::min(data, kCopyPiece);
    ok = FilRead(handle, buffer.data(), piece) == static_cast<i32>(piece) && Write(out, buffer.data(), piece);
    data -= piece;
  }
  FilClose(out);
  if (!ok) {
    FilRemove(name);
    return kErrIncompatibleFile;
  }
  return kErrNone;
}

ErrorCode SavSaveRound() {
  char name[64];
  u16 number = 0;
  // The counter is 32 bits wide so that it can pass 0xFFFF and end the loop when every number is
  // taken. The first gap is used, so a deleted round's number is given out again.
  for (u32 n = 1; n <= 0xFFFF && number == 0; ++n) {
    SavRoundFileName(name, sizeof name, static_cast<u16>(n));
    if (FilAccess(name, 0) != 0) number = static_cast<u16>(n);
  }
  if (number == 0) return kErrWriteFileNamed;
  const u16 slot = PlrGetCurrentPlayer();
  // Works on a copy, so the changes made to the record further down stay out of the game's own
  // player.
  PlayerRecord record = PlrGetPlayerRecord(slot);
  RoundSummary s;
  char whole[kPlrNameSize] = {};
  PlrGetCurrentPlayerName(whole, 0);
  CopyName(&s.playerName, whole);
  s.course = CrsGetCurrentCourse();
  if (const char* course = CrsGetCourseName(0); course != nullptr) {
    std::strncpy(s.courseName.data(), course, 20);
  }
  s.holes = static_cast<u16>(MatchGetOption(kMoHolesOfRound));
  s.tee = static_cast<u16>(MatchGetOption(kMoTee));
  s.score = record.score;
  s.handicap = record.details.handicap;
  s.mulligansTaken = record.mulligansTaken;
  s.savedMarker = record.savedMarker;
  s.format = static_cast<u16>(MatchGetOption(kMoFormat));
  s.handicapsApply = static_cast<u16>(MatchGetOption(kMoHandicapStrokes));
  s.backTee = PlrUseBackTee() != 0 ? 1 : 0;
  s.savedAt = static_cast<u32>(os::CalendarSeconds());
  std::array<u8, kRoundSummarySize> head{};
  EncodeRoundSummary(s, head);
  // The settings with the holes still to play replaced by the round's own holes.
  MatchRecordBytes live{};
  MatchCopySettings(&live);
  MatchSettingsRecord settings;
  MatchDecodeRecord(live, &settings);
  settings.holesToPlay = settings.roundHoles;
  MatchEncodeRecord(settings, &live);
  // The player as a recorded-round player, his scores cleared.
  record.details.type = kPlrTypeReplay;
  record.details.flags = static_cast<u8>(record.details.flags & ~0x40);
  record.holeStrokes.fill(0);
  std::array<u8, kPlrRecordSize> rec{};
  PlrEncodeRecord(record, rec);

  char temp[64];
  SavTempShotFileName(temp, sizeof temp, slot);
  // A player without a shot file gets one holding just a header, because a reader expects a shot
  // file header after the record.
  if (FilAccess(temp, 0) != 0) {
    ShotTempHeader fresh;
    fresh.blockOffset[0] = kShotTempHeaderSize;
    std::array<u8, kShotTempHeaderSize> bytes{};
    EncodeShotTempHeader(fresh, bytes);
    int t = -1;
    if (FilOpen(&t, temp, 0) != kErrNone) return kErrWriteFileNamed;
    const bool written = Write(t, bytes.data(), kShotTempHeaderSize);
    FilClose(t);
    if (!written) return kErrWriteFileNamed;
  }
  int handle = -1;
  if (FilOpen(&handle, name, 0) != kErrNone) return kErrWriteFileNamed;
  // The order and sizes make the fixed offsets true: 92 + 128 = 220 for the record, and 220 + 444
  // = 664 for the shot file.
  bool ok = Write(handle, head.data(), kRoundSummarySize) && Write(handle, live.data(), 128) &&
            Write(handle, rec.data(), kPlrRecordSize);
  int in = -1;
  if (ok && FilOpen(&in, temp, kFilRead) == kErrNone) {
    std::vector<u8> buffer(kCopyPiece);
    for (;;) {
      const i32 got = FilRead(in, buffer.data(), kCopyPiece);
      if (got < 0) ok = false;
      if (got <= 0) break;
      if (!Write(handle, buffer.data(), static_cast<u32>(got))) {
        ok = false;
        break;
      }
    }
    FilClose(in);
  } else {
    ok = false;
  }
  FilClose(handle);
  if (!ok) {
    FilRemove(name);
    return kErrWriteFileNamed;
  }
  // Reached only when the whole file was written, so a failed save leaves the last saved number
  // and the list unchanged.
  gSavedRounds.lastSaved = number;
  SavBuildRoundList();
  return kErrNone;
}

u16 SavGetLastSavedRound() { return gSavedRounds.lastSaved; }

ErrorCode SavReadRoundFile(u16 number, RoundSummary* summary, std::array<u8, 128>* settings,
                           PlayerRecord* record) {
  char name[64];
  SavRoundFileName(name, sizeof name, number);
  int handle = -1;
  if (FilAccess(name, 0) != 0 || FilOpen(&handle, name, kFilRead) != kErrNone) return kErrOpenFile;
  u32 shotsAt = 0;
  const ErrorCode e = ReadRound(handle, summary, settings, record, &shotsAt);
  FilClose(handle);
  return e;
}

ErrorCode SavLoadRoundPlayer(PlayerRecord* out, u16 number) {
  RoundSummary s;
  std::array<u8, 128> settings{};
  PlayerRecord record;
  if (ErrorCode e = SavReadRoundFile(number, &s, &settings, &record); e != kErrNone) return e;
  // The player starts the new game level: his round's score is the summary's, not the game's.
  record.score = 0;
  *out = record;
  return kErrNone;
}

ErrorCode SavLoadRoundForReplay(u16 number, u16 slot) {
  // Refuses a slot that has no temporary shot file before anything is opened.
  if (slot >= kSavTempShotFileCount) return kErrIncompatibleFile;
  char name[64];
  SavRoundFileName(name, sizeof name, number);
  int handle = -1;
  if (FilAccess(name, 0) != 0 || FilOpen(&handle, name, kFilRead) != kErrNone) return kErrOpenFile;
  RoundSummary s;
  std::array<u8, 128> settings{};
  PlayerRecord record;
  u32 shotsAt = 0;
  ErrorCode e = ReadRound(handle, &s, &settings, &record, &shotsAt);
  // The settings are validated before the shot file is restored, so a round with bad settings does
  // not replace the slot's shots.
  if (e == kErrNone && MatchValidateRecord(settings) != kErrNone) e = kErrIncompatibleFile;
  if (e == kErrNone && FilSeek(handle, static_cast<i32>(shotsAt), SEEK_SET) != static_cast<i32>(shotsAt)) {
    e = kErrIncompatibleFile;
  }
  if (e == kErrNone) e = SavRestoreShotFile(handle, slot);
  FilClose(handle);
  if (e != kErrNone) return e;
  // The match settings change only from here on, when nothing read from the round file can fail
  // any more.
  MatchSetFromRecordKeepFormat(settings);
  MatchSetOption(kMoHolesInPlay, 0);  // the count of holes still to play follows the record's table
  // The round's holes are its own, whatever its holes line said (a quick start's round says
  // "all 18" over its chosen holes): as chosen holes the play options keep them, where a
  // line would put other holes in play, whose shots the round does not hold.
  MatchSetOption(kMoSkill, 3);
  if (s.version >= 514) {
    gSavedRounds.recordedBackTee = s.backTee != 0 ? 1 : 0;
  } else {
    // Older rounds did not say; a low-handicap round from tee 3 whose fifth hole started high
    // up was played from the back tee.
    gSavedRounds.recordedBackTee = 0;
    // Handicaps are in tenths, so below 81 means 8.0 or less. The shot is read from the slot's
    // restored file, so this has to come after SavRestoreShotFile. If hole 5 has no readable first
    // shot, the answer stays 0.
    if (s.tee == 3 && s.handicap < 81) {
      u32 kind = 0;
      if (SavReadShot(slot, 5, 1, &kind, kSavReadPosition) == kErrNone && ShotKindFixedSize(kind) < 0 &&
          SavGetReadPosition().y > 20 * 65536) {
        gSavedRounds.recordedBackTee = 1;
      }
    }
  }
  return kErrNone;
}

u16 SavGetRecordedBackTee() { return gSavedRounds.recordedBackTee; }

// ---- the list ---------------------------------------------------------------------------------

void SavBuildRoundList() {
  gSavedRounds.rounds.clear();
  FilFindRecord found;
  FilFindHandle find = nullptr;
  for (u16 more = FilFindFirst("SAVED\\ROUNDS\\RND*.RND", kFilFindFiles, &found, &find); more != 0;
       more = FilFindNext(find, &found)) {
    const char* p = found.name;
    if (std::strncmp(p, "RND", 3) != 0) continue;
    p += 3;
    u32 n = 0;
    bool digits = false;
    // Stopping once n reaches 100000 keeps a long run of digits from overflowing. RND00012.RND
    // gives 12, while a name with digits left over fails the test for the dot.
    for (; *p >= '0' && *p <= '9' && n < 100000; ++p) {
      n = n * 10 + static_cast<u32>(*p - '0');
      digits = true;
    }
    if (!digits || *p != '.' || n == 0 || n > 0xFFFF) continue;
    RoundSummary s;
    std::array<u8, 128> settings{};
    PlayerRecord record;
    if (SavReadRoundFile(static_cast<u16>(n), &s, &settings, &record) != kErrNone) continue;
    gSavedRounds.rounds.push_back({static_cast<u16>(n), s.handicap, s.course, s.tee, s.score});
  }
  // The folder search promises no order, so the entries are sorted by number; SavGetMatchingRound
  // counts in this order.
  std::sort(gSavedRounds.rounds.begin(), gSavedRounds.rounds.end(),
            [](const SavedRoundEntry& a, const SavedRoundEntry& b) { return a.number < b.number; });
  gSavedRounds.roundsStale = false;
}

void SavMarkRoundList() { gSavedRounds.roundsStale = true; }

// The reference is to the module's own list, whose entries change or go when the list is rebuilt
// or freed, so it should not be kept across a save or SavFreeRoundLists.
const std::vector<SavedRoundEntry>& SavGetRoundList() {
  if (gSavedRounds.roundsStale) SavBuildRoundList();
  return gSavedRounds.rounds;
}

void SavFreeRoundLists() {
  gSavedRounds.rounds.clear();
  gSavedRounds.rounds.shrink_to_fit();
  // Marks the emptied list stale, so the next request reads the folder again instead of finding no
  // rounds.
  gSavedRounds.roundsStale = true;
}

void SavSetRoundFilterKey(u32 course) { gSavedRounds.filterKey = course; }
void SavSetRoundFilterValue(u16 value) { gSavedRounds.filterValue = value; }
u16 SavGetRoundFilterValue() { return gSavedRounds.filterValue; }

u16 SavRoundMatchesFilter(const SavedRoundEntry& entry) {
  // The value is compared as a signed number, so 0xFFFF stands for -1 and lets a handicap of 0
  // through. The limit itself is excluded: with 80 set, a round of 80 fails and one of 81 matches.
  return entry.course == gSavedRounds.filterKey && entry.handicap > static_cast<i16>(gSavedRounds.filterValue) ? 1 : 0;
}

u16 SavCountMatchingRounds() {
  const auto& list = SavGetRoundList();
  return static_cast<u16>(std::count_if(list.begin(), list.end(),
                                        [](const SavedRoundEntry& e) { return SavRoundMatchesFilter(e) != 0; }));
}

u16 SavGetMatchingRound(u16 n) {
  for (const SavedRoundEntry& e : SavGetRoundList()) {
    if (SavRoundMatchesFilter(e) == 0) continue;
    // n goes down only on matching rounds. With matches 3, 7 and 9 and n = 1, round 3 lowers n to
    // 0 and round 7 is returned. The list never holds number 0, so 0 can mean none.
    if (n-- == 0) return e.number;
  }
  return 0;
}

u16 SavIsRoundMatching(u16 number) {
  for (const SavedRoundEntry& e : SavGetRoundList()) {
    if (e.number == number) return SavRoundMatchesFilter(e);
  }
  return 0;
}

void SavSetRoundToDelete(u16 number) { gSavedRounds.roundToDelete = number; }

void SavCommitRoundDelete(u16 confirm) {
  // Without a number set beforehand a confirmation does nothing, and since the number is cleared
  // below, a second confirmation cannot delete again.
  if (confirm != 0 && gSavedRounds.roundToDelete != 0) {
    char name[64];
    SavRoundFileName(name, sizeof name, gSavedRounds.roundToDelete);
    FilRemove(name);
    gSavedRounds.roundsStale = true;
  }
  gSavedRounds.roundToDelete = 0;
}
// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kSavedRoundsReset(kStateLayerPlay, [] { gSavedRounds = SavedRoundsState{}; });
