#include "play/savedgames.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ai/aiplayers.h"
#include "core/automsg.h"
#include "core/bytes.h"
#include "core/errors.h"
#include "core/files.h"
#include "course/course.h"
#include "play/media.h"
#include "display/font.h"
#include "platform/system.h"
#include "play/game.h"
#include "play/holeplay.h"
#include "sim/clubdist.h"
#include "sim/matchsettings.h"
#include "play/player.h"
#include "play/savedrounds.h"
#include "play/savefolders.h"
#include "sim/scoring.h"
#include "play/shotfiles.h"
#include "play/gamscreens.h"
#include "play/screenids.h"
#include "sim/standings.h"
#include "sound/commentary.h"
#include "window/dialogue.h"
#include "window/window.h"
#include "play/courseplay.h"

namespace {

constexpr u32 kCountAt = 2086;
constexpr u32 kOldTableSize = kPlrSlotCount * kPlrRecordSize;  // 28416
constexpr u16 kSavDialogSlots = 4;
// A game read whole that cannot be taken up (its course cannot be had); the code has no text.
constexpr ErrorCode kErrCannotApplyGame = 85;

bool InTournament() { return MatchGetExtOption(kMoTournament) != 0; }

bool Write(int handle, const void* data, u32 length) {
  return length == 0 || FilWrite(handle, data, length) == static_cast<i32>(length);
}

bool Read(int handle, void* data, u32 length) {
  return length == 0 || FilRead(handle, data, length) == static_cast<i32>(length);
}

// Bytes left from the file's position to its end.
u32 Left(int handle) {
  const i32 at = FilTell(handle);
  const i32 length = FilLength(handle);
  return at < 0 || length < at ? 0u : static_cast<u32>(length - at);
}

// One used slot of a saved table.
struct SavedSlot {
  u16 slot = 0;
  PlayerRecord record;
  PlrAiRecord ai{};
  bool hasAi = false;
};

// The player table as the file holds it: the current slot, the count and the used slots. 90
// for a table that does not fit the file, 59 for a slot outside the table.
ErrorCode ReadTable(int handle, u16 version, u16* current, std::vector<SavedSlot>* slots) {
  std::array<u8, kGameTableHeaderSize> head{};
  if (Left(handle) < kGameTableHeaderSize || !Read(handle, head.data(), kGameTableHeaderSize)) {
    return kErrIncompatibleFile;
  }
  *current = ReadLeU16(head.data());
  const u16 count = ReadLeU16(head.data() + 2);
  if (count > kPlrSlotCount) return kErrIncompatibleFile;
  std::array<u8, kPlrRecordSize> bytes{};
  if (version < kGameVersion) {
    // The whole table, used or not.
    if (Left(handle) < kOldTableSize) return kErrIncompatibleFile;
    for (u16 s = 0; s < kPlrSlotCount; ++s) {
      if (!Read(handle, bytes.data(), kPlrRecordSize)) return kErrIncompatibleFile;
      SavedSlot entry;
      entry.slot = s;
      entry.record = PlrDecodeRecord(bytes);
      if (entry.record.state != 0) slots->push_back(entry);
    }
    return kErrNone;
  }
  for (u16 i = 0; i < count; ++i) {
    std::array<u8, 4> slot{};
    if (Left(handle) < 4 + kPlrRecordSize || !Read(handle, slot.data(), 4)) return kErrIncompatibleFile;
    const u32 s = ReadLeU32(slot.data());
    if (s >= kPlrSlotCount) return kErrReadFileNamed;
    if (!Read(handle, bytes.data(), kPlrRecordSize)) return kErrIncompatibleFile;
    SavedSlot entry;
    entry.slot = static_cast<u16>(s);
    entry.record = PlrDecodeRecord(bytes);
    for (const SavedSlot& seen : *slots) {
      if (seen.slot == entry.slot) return kErrReadFileNamed;
    }
    if (entry.record.details.type == kPlrTypeComputer) {
      if (Left(handle) < kPlrAiRecordSize || !Read(handle, entry.ai.data(), kPlrAiRecordSize)) {
        return kErrIncompatibleFile;
      }
      entry.hasAi = true;
    }
    slots->push_back(entry);
  }
  return kErrNone;
}

// A profile read back from a saved game: its type settled, an old profile converted, and its
// statistics those of the player's own file when that still is the same player (the file is
// newer); otherwise the game keeps no statistics for him.
void SettleRecord(PlayerRecord* r) {
  PlrFixDetailsType(&r->details);
  if (r->details.version < kPlrDetailsVersion) PlrConvertDetails(&r->details);
  const u8 type = r->details.type;
  PlayerDetails file;
  if ((type == kPlrTypeHuman || type == kPlrTypeComputer) &&
      PlrReadPlayerFile(r->details.fileNumber, type, &file) == kErrNone && file.uniqueId == r->details.uniqueId &&
      file.uniqueId != 0) {
    r->details.statistics = file.statistics;
  } else {
    r->statisticsOff = 1;
  }
}

ErrorCode WriteShotFile(int out, u16 slot) {
  char name[64];
  SavTempShotFileName(name, sizeof name, slot);
  int in = -1;
  if (FilAccess(name, 0) != 0 || FilOpen(&in, name, kFilRead) != kErrNone) {
    std::array<u8, kShotTempHeaderSize> fresh{};
    EncodeShotTempHeader(ShotTempHeader{}, fresh);
    return Write(out, fresh.data(), kShotTempHeaderSize) ? kErrNone : kErrWriteFileNamed;
  }
  std::vector<u8> buffer(2000);
  ErrorCode result = kErrNone;
  for (;;) {
    const i32 got = FilRead(in, buffer.data(), static_cast<u32>(buffer.size()));
    if (got < 0) result = kErrWriteFileNamed;
    if (got <= 0) break;
    if (!Write(out, buffer.data(), static_cast<u32>(got))) {
      result = kErrWriteFileNamed;
      break;
    }
  }
  FilClose(in);
  return result;
}

}  // namespace

void EncodeGameRecord(const GameRecord& r, std::span<u8, kGameRecordSize> out) {
  std::fill(out.begin(), out.end(), u8{0});
  ByteWriter w(out);
  w.U16(r.version);
  w.U16(0);  // the count lives at +2086
  for (const auto& name : r.names) w.Bytes(std::span<const u8>(reinterpret_cast<const u8*>(name.data()), 32));
  w.U32(r.course);
  w.Bytes(std::span<const u8>(reinterpret_cast<const u8*>(r.courseName.data()), 20));
  w.U16(r.currentHole);
  w.U16(r.holesLeft);
  w.U16(r.tee);
  w.U16(r.format);
  w.U16(r.timesLoaded);
  w.U16(r.playerCount);
  w.U16(r.marker);
  w.Skip(12);
  w.U32(r.savedAt);
}

ErrorCode DecodeGameRecord(std::span<const u8> bytes, GameRecord* record) {
  if (bytes.size() < kGameRecordSize) return kErrIncompatibleFile;
  ByteReader r(bytes.first(kGameRecordSize));
  GameRecord g;
  g.version = r.U16();
  const u16 oldCount = r.U16();
  for (auto& name : g.names) r.Bytes(std::span<u8>(reinterpret_cast<u8*>(name.data()), 32));
  g.course = r.U32();
  r.Bytes(std::span<u8>(reinterpret_cast<u8*>(g.courseName.data()), 20));
  g.currentHole = r.U16();
  g.holesLeft = r.U16();
  g.tee = r.U16();
  g.format = r.U16();
  g.timesLoaded = r.U16();
  const u16 count = r.U16();
  g.marker = r.U16();
  r.Skip(12);
  g.savedAt = r.U32();
  if (!r.Ok() || g.marker > kGameVersion) return kErrIncompatibleFile;
  g.playerCount = g.version >= kGameVersion ? count : oldCount;
  if (g.playerCount > kGameNameCount) return kErrIncompatibleFile;
  *record = g;
  return kErrNone;
}

void SavGameFileName(char* name, std::size_t size, u16 slot, u16 tournament) {
  const unsigned number = static_cast<unsigned>(slot) + 1;
  if (tournament != 0) {
    std::snprintf(name, size, "SAVED\\TOURNEY\\GOLF%02u.TRN", number);
  } else {
    std::snprintf(name, size, "SAVED\\GAMES\\GAME%02u.SA2", number);
  }
}

void SavFillGameRecord(GameRecord* out) {
  GameRecord r;
  u16 n = 0;
  for (u16 s = 0; s < kPlrSlotCount && n < kGameNameCount; ++s) {
    const PlayerRecord* p = PlrGetSlotRecord(s);
    if (p == nullptr || p->state == 0) continue;
    // The whole name: the save screen tells its slots apart by these, and the part after the
    // first blank alone reads "1" for "Player 1".
    const char* name = p->details.name.data();
    const std::size_t length = std::min<std::size_t>(strnlen(name, kPlrNameSize), r.names[n].size() - 1);
    std::memcpy(r.names[n].data(), name, length);
    ++n;
    if (n == 1) r.timesLoaded = p->savedMarker;
  }
  r.playerCount = n;
  r.course = CrsGetCurrentCourse();
  if (const char* course = CrsGetCourseName(0); course != nullptr) std::strncpy(r.courseName.data(), course, 20);
  r.currentHole = CrsGetCurrentHole();
  r.holesLeft = static_cast<u16>(MatchGetOption(kMoHolesLeft));
  r.tee = static_cast<u16>(MatchGetOption(kMoTee));
  r.format = static_cast<u16>(MatchGetOption(kMoFormat));
  *out = r;
}

ErrorCode SavSaveGame(u16 slot, GameRecord* record) {
  const bool tournament = InTournament();
  char name[64];
  SavGameFileName(name, sizeof name, slot, tournament ? 1 : 0);
  int handle = -1;
  if (ErrorCode e = FilOpen(&handle, name, 0); e != kErrNone) return e;
  record->version = kGameVersion;
  record->savedAt = static_cast<u32>(os::CalendarSeconds());
  record->marker = kGameOldVersion;
  std::array<u8, kGameRecordSize> bytes{};
  EncodeGameRecord(*record, bytes);
  bool ok = !tournament || MatchWriteTournamentBlock(handle) == kErrNone;
  ok = ok && Write(handle, bytes.data(), kGameRecordSize);
  ok = ok && MatchWriteSettings(handle, 0) == kErrNone;
  // The player table.
  std::array<u8, kGameTableHeaderSize> head{};
  WriteLeU16(head.data(), PlrGetCurrentPlayer());
  WriteLeU16(head.data() + 2, PlrGetNumPlayers());
  ok = ok && Write(handle, head.data(), kGameTableHeaderSize);
  for (u16 s = 0; s < kPlrSlotCount && ok; ++s) {
    const PlayerRecord* p = PlrGetSlotRecord(s);
    if (p == nullptr || p->state == 0) continue;
    std::array<u8, 4 + kPlrRecordSize> entry{};
    WriteLeU32(entry.data(), s);
    PlrEncodeRecord(*p, std::span<u8, kPlrRecordSize>(entry.data() + 4, kPlrRecordSize));
    ok = Write(handle, entry.data(), static_cast<u32>(entry.size()));
    if (ok && p->details.type == kPlrTypeComputer) {
      PlrAiRecord ai{};
      AIPlrGetRecordBytes(s, ai);
      ok = Write(handle, ai.data(), kPlrAiRecordSize);
    }
  }
  ok = ok && CmntSaveState(handle) == kErrNone;
  ok = ok && (!tournament || PlrWriteTournamentOrder(handle) == kErrNone);
  for (u16 s = 0; s < kPlrSlotCount && ok; ++s) {
    const PlayerRecord* p = PlrGetSlotRecord(s);
    if (p == nullptr || p->state == 0 || p->group != 0) continue;
    ok = WriteShotFile(handle, s) == kErrNone;
  }
  FilClose(handle);
  if (!ok) {
    FilRemove(name);
    return kErrWriteFileNamed;
  }
  return kErrNone;
}

ErrorCode SavReadSavedGame(u16 slot, GameRecord* out, u16 full) {
  const bool tournament = InTournament();
  char name[64];
  SavGameFileName(name, sizeof name, slot, tournament ? 1 : 0);
  int handle = -1;
  if (FilAccess(name, 0) != 0) return kErrOpenFile;
  if (ErrorCode e = FilOpen(&handle, name, kFilRead); e != kErrNone) return e;
  auto fail = [&](ErrorCode e) {
    FilClose(handle);
    return e;
  };
  if (tournament && MatchReadTournamentBlock(handle) != kErrNone) return fail(kErrIncompatibleFile);
  const i32 recordAt = FilTell(handle);
  std::array<u8, kGameRecordSize> bytes{};
  GameRecord record;
  if (Left(handle) < kGameRecordSize || !Read(handle, bytes.data(), kGameRecordSize) ||
      DecodeGameRecord(bytes, &record) != kErrNone) {
    return fail(kErrIncompatibleFile);
  }
  MatchRecordBytes settings{};
  if (MatchReadSettings(handle, &settings) != kErrNone || MatchValidateRecord(settings) != kErrNone) {
    return fail(kErrIncompatibleFile);
  }
  if (!full) {
    MatchLoadSettings(settings);
    *out = record;
    return fail(kErrNone);
  }
  // Everything else is read and checked before any of it is taken over.
  u16 current = 0;
  std::vector<SavedSlot> slots;
  if (ErrorCode e = ReadTable(handle, record.version, &current, &slots); e != kErrNone) return fail(e);
  // This load counts; the file is told only once all of it has been read, so that a file
  // refused part way through keeps the count it had.
  record.timesLoaded = static_cast<u16>(record.timesLoaded + 1);
  MatchSetFromRecord(settings);
  PlrClearAll(1);
  for (SavedSlot& entry : slots) {
    SettleRecord(&entry.record);
    u16 at = entry.slot;
    if (PlrAddPlayer(&entry.record, entry.hasAi ? entry.ai.data() : nullptr, &at) != kErrNone) {
      return fail(kErrReadFileNamed);
    }
    // Adding a player starts his statistics afresh; a stale profile keeps them off.
    PlrGetSlotRecord(at)->statisticsOff = entry.record.statisticsOff;
  }
  PlrMarkSavedGameLoaded(record.timesLoaded);
  // The commentary block is checked here, so that a damaged one is an error, not the end.
  std::array<u8, 10> cmtsHead{};
  if (Left(handle) < cmtsHead.size() || !Read(handle, cmtsHead.data(), 10)) return fail(kErrIncompatibleFile);
  const u16 cmtsPlayers = ReadLeU16(cmtsHead.data() + 8);
  if (cmtsPlayers > kPlrSlotCount) return fail(kErrIncompatibleFile);
  std::vector<u8> cmts(CmntStateSize(cmtsPlayers));
  std::copy(cmtsHead.begin(), cmtsHead.end(), cmts.begin());
  if (Left(handle) < cmts.size() - 10 || !Read(handle, cmts.data() + 10, static_cast<u32>(cmts.size() - 10))) {
    return fail(kErrIncompatibleFile);
  }
  std::string cmtsError;
  if (!CmntDecodeState(cmts, &cmtsError)) return fail(kErrIncompatibleFile);
  if (tournament && PlrReadTournamentOrder(handle) != kErrNone) return fail(kErrIncompatibleFile);
  SavDeleteTempShotFiles();
  for (const SavedSlot& entry : slots) {
    if (entry.record.group != 0) continue;
    if (ErrorCode e = SavRestoreShotFile(handle, entry.slot); e != kErrNone) return fail(e);
  }
  FilClose(handle);
  if (FilOpen(&handle, name, kFilReadWrite) == kErrNone) {
    EncodeGameRecord(record, bytes);
    // The stored count word stays as the file had it for older files.
    if (record.version < kGameVersion) WriteLeU16(bytes.data() + 2, record.playerCount);
    if (FilSeek(handle, recordAt, SEEK_SET) == recordAt) Write(handle, bytes.data(), kGameRecordSize);
    FilClose(handle);
  }
  if (current < kPlrSlotCount && PlrGetPlayerRecord(current).state != 0) PlrSelectPlayer(current);
  *out = record;
  return kErrNone;
}

u16 SavApplyLoadedGame(const GameRecord& record) {
  if (CrsOpenCourse(record.course, record.currentHole) == 0) return 0;
  CrsSetCurrentHole(static_cast<u8>(record.currentHole));
  if (!InTournament()) {
    const u8 next = GamPickNextHole(static_cast<u8>(record.currentHole));
    if (next != 0 && CrsOpenCourse(record.course, next) == 0) {
      CrsShowDiscMessage(0, kWinRootHandle, 1);
    }
  }
  CrsLoadCourseData(record.course);
  // The clubs' distances for this course and the loaded game's ground, as the start of a round
  // loads them: a game loaded at start-up had none, and every club was chosen as if each
  // reached nowhere (the driver for a ball 162 yds out in the rough).
  MouLoadClubDistances();
  if (ErrorCode e = PlrSetCurrentPlayer(0, 1); e != kErrNone) ErrFatalError(e);
  GamMoveToNextHole();
  return 1;
}

void SavGetSummaryCounts(const GameRecord& record, u16* played, u16* next) {
  const u32 round = MatchGetOption(kMoHolesOfRound);
  // A garbled count of holes left must not show a count that wrapped below 0.
  *played = static_cast<u16>(record.holesLeft < round ? round - record.holesLeft : 0);
  *next = 0;
  const u16 current = record.currentHole >= 1 && record.currentHole <= 18 ? record.currentHole : 0;
  for (u16 i = 1; i <= 18 && *next == 0; ++i) {
    const u16 index = static_cast<u16>((current + i - 1) % 18);
    if (MatchGetHoleInPlay(index) != 0) *next = static_cast<u16>(index + 1);
  }
}

u16 SavSelectedDialogSlot() {
  for (u16 slot = 0; slot < kSavDialogSlots; ++slot) {
    const WindowID line = static_cast<WindowID>(kSaveFirstSlot + slot);
    if (WinWindowIDExists(line) != 0 && (WinGetWindowStyle(WinGetWinHandleFromWindowID(line)) & kWsSelected) != 0) {
      return slot;
    }
  }
  return 0;
}

ErrorCode SavSaveGameFromDialog() {
  const u16 slot = SavSelectedDialogSlot();
  GameRecord record;
  SavFillGameRecord(&record);
  // A failed save must not end the program: the round in hand is still there to be played.
  if (const ErrorCode error = SavSaveGame(slot, &record); error != kErrNone) {
    WinMessageBox("Unable to save partially completed round!");
    return error;
  }
  // The line is made again from the file; reading it loads the saved settings, which are the
  // game's own, so the live ones are kept aside meanwhile.
  const WindowID line = static_cast<WindowID>(kSaveFirstSlot + slot);
  if (WinWindowIDExists(line) != 0 && WinWindowIDExists(kSaveSlotList) != 0) {
    WinHandle old = WinGetWinHandleFromWindowID(line);
    WinDestroyWindow(&old);
    MatchSaveSettings();
    const ErrorCode error = GamScreens().showSavedGameDetails(WinGetWinHandleFromWindowID(kSaveSlotList), slot);
    MatchRestoreSettings();
    ScrSetFont(kFontSmall);
    if (error != kErrNone) ErrFatalError(error);
    WinSendMessageToWindowID(line, kWmSelect, 0, 0);
  }
  return kErrNone;
}

ErrorCode SavLoadGameFromDialog() {
  GameRecord record;
  if (const ErrorCode error = SavReadSavedGame(SavSelectedDialogSlot(), &record, 1); error != kErrNone) return error;
  if (record.playerCount == 0) return kErrIncompatibleFile;
  if (const ErrorCode error = GamScreens().createPlayScreen(); error != kErrNone) ErrFatalError(error);
  WinSendMessageToWindowID(kScrPlay, kWmShow, 0, 0);
  ScreenSetCurrentID(kScrPlay);
  if (SavApplyLoadedGame(record) == 0) {
    WinHandle play = WinGetWinHandleFromWindowID(kScrPlay);
    WinDestroyWindow(&play);
    ScreenSetCurrentID(kSaveScreen);
    return kErrCannotApplyGame;
  }
  WinSendMessageToWindowID(kSaveScreen, kWmDestroy, 0, 0);
  return kErrNone;
}
