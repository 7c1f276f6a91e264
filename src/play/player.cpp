/*
 * Keeps the golfers of a round: a table of player slots with ball, lie, club and score, and one
 * details buffer in which a profile is created, edited, loaded and saved. A saved golfer travels
 * from a numbered file through decoded bytes into a record, and adding that record to a slot gives
 * it a commentary block of its own. Much of the code works on the record that the table's current
 * index selects, so a slot must be selected before the shot functions are used. The shot setting
 * is held once for the module, not per player, and is therefore stored and restored along with a
 * shot. Other modules call in through the service tables filled at the end.
 */
#include "play/player.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <vector>

#include "core/services.h"
#include "course/borders.h"
#include "ai/aiplayers.h"
#include "anim/golfer.h"
#include "anim/swingtable.h"
#include "core/bytes.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/memory.h"
#include "core/memoryids.h"
#include "core/options.h"
#include "core/textids.h"
#include "course/camera.h"
#include "course/course.h"
#include "scene/photodb.h"
#include "net/gameclient.h"
#include "sim/ballflight.h"
#include "sim/clubdist.h"
#include "sim/matchsettings.h"
#include "play/game.h"
#include "play/holestart.h"
#include "play/savedrounds.h"
#include "play/gamscreens.h"
#include "sim/scoring.h"
#include "sim/simservices.h"
#include "core/lessonstate.h"
#include "sim/standings.h"
#include "sound/commentary.h"
#include "window/window.h"
#include "window/winloop.h"
#include "net/netcore.h"
#include "net/router.h"
#include "platform/statereset.h"
#include "anim/animservices.h"
#include "scene/camerascene.h"
#include "play/courseplay.h"
#include "ai/aiservices.h"
#include "sound/soundservices.h"

// Projects the ball to the screen and takes the golfer's size there as a percentage from the
// depth. The mode then decides how the left and right edges are found; a mode without a case gives
// a box of no width at the ball. On an error return nothing has been written to the output.
u16 PlrGetGolferScreenBox(PlrGolferBox* out, u16 mode) {
  WorldPos ball;
  PlrGetBallPosition(&ball);
  CamScreenPoint at;
  if (CamProjectPoint(&ball, &at, 0) == kClipBehind) return kErrPositionNotInPhoto;
  // Must directly follow the projection, since it asks for the depth of the last point projected.
  const i32 depth = CamGetLastDepth();
  const i32 s = CamGolferPercent(depth);
  // At zero percent the golfer would have no size, so this counts as not visible, just like a ball
  // behind the camera.
  if (s == 0) return kErrPositionNotInPhoto;
  out->x = at.x;
  out->y = at.y;
  out->depth = depth;
  out->scale = static_cast<i16>(s);
  switch (mode) {
    case 2: PlrGetSwingExtent(at.x, s, 180, 20, &out->left, &out->right); break;
    case 4: PlrGetSwingExtent(at.x, s, 60, 8, &out->left, &out->right); break;
    case 3: {
      // The animation frame beside the ball: the golfer's offset in the frame, scaled.
      u16 width = 0;
      u16 height = 0;
      AnimGetFrameSize(&width, &height);
      i16 offsetX = 0;
      u16 offsetY = 0;
      AnimGetGolferPos(&offsetX, &offsetY);
      // The handedness mirrors the frame about the ball. A frame 200 wide with offset 50 at 50
      // percent gives w = 100 and o = 25; with the ball at 300 a right-handed golfer spans 225 to
      // 325 and a left-handed one 275 to 375.
      const i32 w = width * s / 100;
      const i32 o = offsetX * s / 100;
      if (PlrIsRightHanded() != 0) {
        out->right = static_cast<i16>(at.x + o);
        out->left = static_cast<i16>(out->right - w);
      } else {
        out->left = static_cast<i16>(at.x - o);
        out->right = static_cast<i16>(out->left + w);
      }
      break;
    }
    default: out->left = out->right = at.x; break;
  }
  return kErrNone;
}

// Projects the ball once and derives the second box from the first, replacing its edges by those
// that mode 4 would compute. The figures 60 and 8 must therefore stay equal to the ones in that
// case. If the first box fails, the other three outputs are left unwritten.
u16 PlrGetGolferBoxes(PlrGolferBox* box2, PlrGolferBox* box4, i16* x, i32* depth) {
  if (const u16 error = PlrGetGolferScreenBox(box2, 2); error != kErrNone) return error;
  *box4 = *box2;
  PlrGetSwingExtent(box2->x, box2->scale, 60, 8, &box4->left, &box4->right);
  *x = box2->x;
  *depth = box2->depth;
  return kErrNone;
}

// ---- player details and player files ------------------------------------------------------------

namespace {

constexpr const char* kPlayersFolder = "SAVED\\PLAYERS\\";

// The module's state: one struct, which the tests' one reset makes fresh.
struct PlayerState {
  // A network game's players: the records that came from the game server before this machine
  // had sent its own wait apart (they would take the slots of the players still being chosen
  // here), until it has.
  bool netSeated = false;
  // Pairs of slot and record in order of arrival. They are seated in that order, so of two records
  // for one slot the later one stays.
  std::vector<std::pair<u16, PlayerRecord>> netHeld;
  // The one details buffer: saving writes from it, loading fills it, and the option functions read
  // and write it.
  PlayerDetails details;
  u16 newPlayerCounter = 1;
  // As the set-up file reader hands it over (1 until it does).
  u8 defaultLeftHanded = 1;
  // Per type 0..3: the saved players' file numbers and whether the list must be rebuilt.
  std::array<std::vector<u16>, 4> lists;
  // True at the start, so that the first question about a type searches the folder instead of
  // reporting an empty list.
  std::array<bool, 4> listStale = {true, true, true, true};
  u16 deleteNumber = 0;
  u8 deleteType = kPlrTypeHuman;
  // Bit 15 is the flag that PlrToggleShotSettingFlag flips. The word belongs to whoever is
  // playing, so a change of club or a restored shot has to bring it up to date.
  u16 shotSetting = kPlrShotSettingAtStart;
};
PlayerState gPlayer;
// Detail option 12 of a record given the default profile; nothing sets it yet.
u8 g_defaultOption12 = 0;

const char* Extension(u8 type) {
  if (type == kPlrTypeHuman) return ".PLR";
  if (type == kPlrTypeComputer) return ".AIP";
  return "";
}

// A computer golfer's file is the profile followed directly by the attribute block; for the other
// types the profile is the whole record.
u32 FileSize(u8 type) { return kPlrDetailsSize + (type == kPlrTypeComputer ? kPlrAiBlockSize : 0); }

// The old type did not tell humans from replays, so flag bit 0x40 decides: set means human, clear
// means replay. Details of another type pass through unchanged.
void FixType(PlayerDetails* d) {
  if (d->type == kPlrTypeOld) d->type = (d->flags & 0x40) != 0 ? kPlrTypeHuman : kPlrTypeReplay;
}

}  // namespace

void PlrSetDefaultLeftHanded(u8 flag) { gPlayer.defaultLeftHanded = flag; }
u8 PlrGetDefaultLeftHanded() { return gPlayer.defaultLeftHanded; }

PlayerDetails& PlrGetDetailsBuffer() { return gPlayer.details; }

// The number is padded to eight digits, so human player 12 is stored as
// SAVED\PLAYERS\00000012.PLR. The padding also makes the order of names the order of numbers.
std::string PlrGetPlayerFileName(u16 fileNumber, u8 type) {
  char name[64];
  std::snprintf(name, sizeof name, "%s%08u%s", kPlayersFolder, static_cast<unsigned>(fileNumber),
                Extension(type));
  return name;
}

// Tries the numbers from 1 upwards and takes the first without a file, so gaps left by deleted
// players are used again. Nothing is reserved: until a file is saved, a second call gives the same
// number. When no number is free the answer is kPlrNoFileNumber.
u16 PlrGetNewFileNumber(u8 type) {
  for (u32 n = 1; n < kPlrNoFileNumber; ++n) {
    if (FilAccess(PlrGetPlayerFileName(static_cast<u16>(n), type).c_str(), 0) != 0) {
      return static_cast<u16>(n);
    }
  }
  return kPlrNoFileNumber;
}

// Builds the profile in a local copy and puts it in the buffer in one piece, replacing whatever
// was being edited. The name ends in the file number just found, so a new golfer with file 7 is
// shown with a 7.
void PlrNewPlayerDetails(u8 type) {
  PlayerDetails d;
  d.fileNumber = PlrGetNewFileNumber(type);
  const TextID text = type == kPlrTypeHuman ? kTxtNewHumanName : kTxtNewComputerName;
  std::snprintf(d.name.data(), d.name.size(), "%s %-u", WinGetTextFromID(text),
                static_cast<unsigned>(d.fileNumber));
  d.version = kPlrDetailsVersion;
  PlrSetProfileDefaults(&d, type, 2, 2);
  PlrSetNewProfileStatistics(&d);
  gPlayer.details = d;
  // The defaults give the new golfer his level and the handicap of his ability: the buffer must
  // hold him first.
  if (type == kPlrTypeComputer) AIPlrSetDefaultNewPlr(0);
}

ErrorCode PlrCreateNewPlayer(u8 type) {
  PlrNewPlayerDetails(type);
  ++gPlayer.newPlayerCounter;
  return kErrNone;
}

// Takes back only the count; the details buffer still holds the golfer that was cancelled.
ErrorCode PlrCancelNewPlayer() {
  --gPlayer.newPlayerCounter;
  return kErrNone;
}

u16 PlrGetNewPlayerCounter() { return gPlayer.newPlayerCounter; }

void PlrSetPlayerName(const char* text) {
  // Refusing a length equal to the buffer size keeps room for the closing zero.
  if (std::strlen(text) >= kPlrNameSize) {
    ErrFatalMessage("Setting a player name too long");
    return;
  }
  // Clearing the whole field first stops the tail of a longer old name from remaining behind the
  // new one and being saved with it.
  gPlayer.details.name.fill(0);
  std::memcpy(gPlayer.details.name.data(), text, std::strlen(text));
}

ErrorCode PlrGetPlayerName(char out[kPlrNameSize]) {
  std::memcpy(out, gPlayer.details.name.data(), kPlrNameSize);
  out[kPlrNameSize - 1] = 0;
  return kErrNone;
}

u16 PlrGetBufferDetail(u16 option) { return PlrGetProfileOption(gPlayer.details, option); }
void PlrSetBufferDetail(u16 option, u16 value) { PlrSetProfileOption(&gPlayer.details, option, value); }

// Options 1 to 4 and 7 flip their lowest bit, and option 5 steps through 0, 1, 2 and back to 0.
// Option 12 is only reported. The answer is read back after the write, so it shows what the
// profile really holds.
u16 PlrToggleDetail(u16 option) {
  switch (option) {
    case 1: case 2: case 3: case 4: case 7:
      PlrSetBufferDetail(option, PlrGetBufferDetail(option) ^ 1);
      return PlrGetBufferDetail(option);
    case 5:
      PlrSetBufferDetail(5, static_cast<u16>((PlrGetBufferDetail(5) + 1) % 3));
      return PlrGetBufferDetail(5);
    case 12: return gPlayer.details.option12;
    default: return 0;
  }
}

// Saves through the details buffer, which afterwards holds this profile instead of its former
// contents. For a computer golfer the attributes come from the current player, so that player must
// be the one whose profile is saved.
ErrorCode PlrSaveProfile(PlayerDetails* details) {
  gPlayer.details = *details;
  if (details->type == kPlrTypeComputer) AIPlrLoadCurrentAttributes(PlrGetCurrentPlayer());
  const ErrorCode error = PlrSavePlayerDetails(details->fileNumber, details->type);
  // The first save may have given the golfer an id. Without this copy the caller's details would
  // still hold 0 and would be given another id at the next save.
  if (error == kErrNone) details->uniqueId = gPlayer.details.uniqueId;
  return error;
}

ErrorCode PlrSavePlayerDetails(u16 fileNumber, u8 type) {
  if (type != gPlayer.details.type) {
    ErrFatalMessage("Doh! Player type mismatch in PlrSavePlayerDetails");
    return kErrNone;
  }
  // The profile carries its own file number, so saving under another number has to change it
  // before the bytes are encoded.
  gPlayer.details.fileNumber = fileNumber;
  if (gPlayer.details.uniqueId == 0) {
    // 0 means "not yet given": a counter that stands at 0 moves on first, or the id would be
    // given again at the next save.
    if (OptGetNextPlayerNumber() == 0) OptAdvancePlayerNumber();
    gPlayer.details.uniqueId = OptGetNextPlayerNumber();
    OptAdvancePlayerNumber();
  }
  std::vector<u8> bytes(FileSize(type));
  PlrEncodeDetails(gPlayer.details, std::span<u8, kPlrDetailsSize>(bytes.data(), kPlrDetailsSize));
  if (type == kPlrTypeComputer) {
    // The attribute block is taken from the current attributes, not from the details buffer;
    // whoever saves a computer golfer must have them loaded by now.
    AIPlrWriteCurrentAttributes(std::span<u8, kPlrAiBlockSize>(bytes.data() + kPlrDetailsSize, kPlrAiBlockSize));
  }
  FilSaveFile(bytes.data(), static_cast<u32>(bytes.size()), PlrGetPlayerFileName(fileNumber, type).c_str());
  // The file may be new, so the list of this type is searched again at the next request rather
  // than now.
  if (type < gPlayer.listStale.size()) gPlayer.listStale[type] = true;
  return kErrNone;
}

namespace {

// Reads player file n of type t: the profile (type fixed, version converted) and, for a
// computer golfer, the AI attribute block. 60 when it cannot be opened, 90 when it is shorter
// than its record.
ErrorCode ReadPlayerBytes(u16 fileNumber, u8 type, PlayerDetails* out,
                          std::array<u8, kPlrAiBlockSize>* ai) {
  std::vector<u8> bytes;
  if (!FilReadWholeFile(PlrGetPlayerFileName(fileNumber, type).c_str(), &bytes)) return kErrOpenFile;
  // A longer file is accepted and the bytes beyond the record are ignored. The size must be
  // checked first, because the fixed-size spans below assume that the bytes exist.
  if (bytes.size() < FileSize(type)) return kErrIncompatibleFile;
  PlayerDetails d = PlrDecodeDetails(std::span<const u8, kPlrDetailsSize>(bytes.data(), kPlrDetailsSize));
  // The output is written only after the type and the version have been put right, so a caller
  // sees either a current profile or its own untouched data.
  FixType(&d);
  if (d.version < kPlrDetailsVersion) PlrConvertDetails(&d);
  *out = d;
  if (ai != nullptr && type == kPlrTypeComputer) {
    std::copy(bytes.begin() + kPlrDetailsSize, bytes.begin() + kPlrDetailsSize + kPlrAiBlockSize, ai->begin());
  }
  return kErrNone;
}

// The same for the loaders, to which a file that cannot be opened is fatal.
ErrorCode LoadPlayerBytes(u16 fileNumber, u8 type, PlayerDetails* out,
                          std::array<u8, kPlrAiBlockSize>* ai) {
  const ErrorCode error = ReadPlayerBytes(fileNumber, type, out, ai);
  if (error == kErrOpenFile) {
    ErrFatalMessage("Failed to open %s\n", PlrGetPlayerFileName(fileNumber, type).c_str());
  }
  return error;
}

}  // namespace

// For looking at a saved player without loading him: the details buffer and the current AI
// attributes stay as they are, and a file that cannot be opened is returned as an error instead of
// being fatal.
ErrorCode PlrReadPlayerFile(u16 fileNumber, u8 type, PlayerDetails* out) {
  return ReadPlayerBytes(fileNumber, type, out, nullptr);
}

// Reads into local copies first, so an error leaves both the details buffer and the current
// attributes unchanged.
ErrorCode PlrLoadPlayerDetails(u16 fileNumber, u8 type) {
  PlayerDetails d;
  std::array<u8, kPlrAiBlockSize> ai{};
  if (const ErrorCode error = LoadPlayerBytes(fileNumber, type, &d, &ai); error != kErrNone) {
    return error;
  }
  if (type == kPlrTypeComputer) AIPlrReadCurrentAttributes(ai);
  gPlayer.details = d;
  return kErrNone;
}

u16 PlrSavedPlayerExists(u16 fileNumber, u8 type) {
  return FilAccess(PlrGetPlayerFileName(fileNumber, type).c_str(), 0) == 0 ? 1 : 0;
}

void PlrFixDetailsType(PlayerDetails* d) { FixType(d); }

// Turns two old tables, one score word per hole and course, into one word per hole with both
// courses side by side. Scores of 4 and 5 for hole 3 become 0xFF54 at offset 148: the first course
// in bits 0-3, the second in bits 4-7, and the high byte all ones.
void PlrConvertDetails(PlayerDetails* d) {
  // The old profile kept 18 words a course for two courses, score in bits 0-3; every old word
  // is read before any is written.
  std::array<u16, 19> course1{};
  std::array<u16, 19> course2{};
  for (u32 h = 1; h <= 18; ++h) {
    course1[h] = PlrGetStatisticWord(*d, 142 + 2 * (h - 1)) & 0xF;
    course2[h] = PlrGetStatisticWord(*d, 178 + 2 * (h - 1)) & 0xF;
  }
  d->version = kPlrDetailsVersion;
  // Hole h moves from 142 + 2(h - 1) to 142 + 2h, which is where the old table kept hole h + 1.
  // Writing while still reading would therefore destroy the next hole's score. The former second
  // table is filled with ones.
  for (u32 h = 1; h <= 17; ++h) {
    PlrSetStatisticWord(d, 142 + 2 * h, static_cast<u16>(course1[h] | (course2[h] << 4) | 0xFF00));
    PlrSetStatisticWord(d, 178 + 2 * h, 0xFFFF);
  }
  // Hole 18 cannot follow the others: 142 + 36 is 178, where the second table begins. It has its
  // pair of words at 282 and 284 instead.
  PlrSetStatisticWord(d, 282, static_cast<u16>(course1[18] | (course2[18] << 4) | 0xFF00));
  PlrSetStatisticWord(d, 284, 0xFFFF);
  // The first word of both old tables has no hole in the new layout, so it is marked as holding no
  // statistic.
  PlrSetStatisticWord(d, 142, kPlrNoStatistic);
  PlrSetStatisticWord(d, 178, kPlrNoStatistic);
  for (u32 i = 0; i < 6; ++i) PlrSetStatisticWord(d, 270 + 2 * i, kPlrNoStatistic);
}

// Rebuilds one type's list from the names in the folder; the files themselves are not opened. A
// file counts if its name is a plain number followed by the extension and its size is large
// enough.
void PlrBuildSavedPlayerList(u8 type) {
  if (type >= gPlayer.lists.size()) return;
  std::vector<u16>& list = gPlayer.lists[type];
  list.clear();
  const std::string pattern = std::string(kPlayersFolder) + "*" + Extension(type);
  FilFindRecord record;
  FilFindHandle find = nullptr;
  // The search gives the names in order, so the list is the same on every machine.
  for (u16 more = FilFindFirst(pattern.c_str(), kFilFindFiles, &record, &find); more != 0;
       more = FilFindNext(find, &record)) {
    const char* name = record.name;
    u32 n = 0;
    bool digits = false;
    // The limit on n stops a long row of digits from overflowing. Such a name is then refused
    // below, either because the next character is not the dot or because the number is too large.
    for (; *name >= '0' && *name <= '9' && n < 100000; ++name) {
      n = n * 10 + static_cast<u32>(*name - '0');
      digits = true;
    }
    // Zero is refused because PlrGetSavedPlayerNumber answers 0 for no player and the delete
    // functions take 0 as nothing chosen.
    if (!digits || *name != '.' || n == 0 || n >= kPlrNoFileNumber) continue;
    // A file too short for its record is no player.
    if (record.data.size < FileSize(type)) continue;
    list.push_back(static_cast<u16>(n));
  }
  gPlayer.listStale[type] = false;
}

// The list is searched for only when it is stale, so repeated calls cost nothing until a save, a
// delete or a clearing marks it again.
u16 PlrGetNumSavedPlayers(u8 type) {
  if (type >= gPlayer.lists.size()) return 0;
  if (gPlayer.listStale[type]) PlrBuildSavedPlayerList(type);
  return static_cast<u16>(gPlayer.lists[type].size());
}

u16 PlrGetSavedPlayerNumber(u16 index, u8 type) {
  // Asking for the count also rebuilds a stale list, so the index is checked against the same list
  // that is read on the next line.
  if (type >= gPlayer.lists.size() || index >= PlrGetNumSavedPlayers(type)) return 0;
  return gPlayer.lists[type][index];
}

// First half of a delete: it only notes the choice. PlrCommitPlayerDelete does the work or drops
// the choice.
void PlrSetPlayerToDelete(u16 fileNumber, u8 type) {
  gPlayer.deleteNumber = fileNumber;
  gPlayer.deleteType = type;
}

// Deletes the noted player only for a confirm value of exactly 1. The choice is forgotten either
// way, so a second call cannot delete again. The answer is the type that had been noted, read
// before the reset.
u8 PlrCommitPlayerDelete(u16 confirm) {
  const u8 type = gPlayer.deleteType;
  if (confirm == 1 && gPlayer.deleteNumber != 0) {
    FilRemove(PlrGetPlayerFileName(gPlayer.deleteNumber, type).c_str());
    GamScreens().forgetGuestPlayer(gPlayer.deleteNumber);
    if (type < gPlayer.listStale.size()) {
      gPlayer.listStale[type] = true;
      PlrBuildSavedPlayerList(type);
    }
  }
  gPlayer.deleteNumber = 0;
  gPlayer.deleteType = kPlrTypeHuman;
  return type;
}

void PlrFreeSavedPlayerLists() {
  for (size_t t = 0; t < gPlayer.lists.size(); ++t) {
    gPlayer.lists[t].clear();
    // An emptied list that was not marked stale would be taken as a folder without players.
    gPlayer.listStale[t] = true;
  }
}

// ---- the player table ----------------------------------------------------------------------------

namespace {


constexpr u16 kLieClassHoled = 13;

// The current player's record (sim/playertable.h: a free record while none is current).
PlayerRecord& Current() { return PlrGetCurrentRecord(); }

// The guarded accessors: fatal without a current player.
bool Guard() { return PlrGuardCurrentPlayer(); }

// A lie word holds the surface in bits 0-7, the class in bits 8-14 and a separate flag in bit 15,
// which is masked off here. 0x8003 is surface 3 in class 0; 0x8D03 is the same surface in class
// 13, holed.
u16 LieClass(LieWord lie) { return (lie >> 8) & 0x7F; }

// Record byte 46: bit 7 the inverse of flag bit 0, bits 0-6 the figure.
void MarkGolferByte(PlayerRecord& r) {
  // A golfer figure of 5 becomes 0x85 while flag bit 0 is clear and 0x05 while it is set. The byte
  // is what the swing table is loaded by, so it must be renewed when that flag changes.
  r.details.golfer = static_cast<u8>((r.details.golfer & 0x7F) | ((r.details.flags & 1) == 0 ? 0x80 : 0));
}

// A record copied in carries the handle of wherever it came from (another slot, another
// machine): it is not this slot's, so a fresh record is allocated in its place.
void AllocateCommentary(PlayerRecord& r) {
  // The copied handle is dropped, not freed: the block belongs to the record it was copied from. A
  // handle that belongs to this slot must be freed by the caller before the record is overwritten.
  r.commentary = 0;
  void* block = nullptr;
  const ErrorCode error = MemAllocateMemory(kPlrCommentaryRecordSize, &r.commentary, &block, MID_CMNT_PP, 0);
  if (error != kErrNone) ErrFatalError(error);
  CmntClearPlayerRecord(r.commentary);
}

// Clubs are numbered 0 to 18; a larger number is taken as 18.
u8 ToClub(u16 n) { return static_cast<u8>(std::min<u16>(n, 18)); }

}  // namespace

// Writes the record in a fixed little-endian layout, used for sending players between machines.
// Offsets are packed, some of them odd, so values are written through the byte helpers. A change
// here needs the same change in PlrDecodeRecord.
void PlrEncodeRecord(const PlayerRecord& r, std::span<u8, kPlrRecordSize> out) {
  // Byte 303 belongs to no field; clearing the block first gives it and other gaps a fixed value.
  std::fill(out.begin(), out.end(), u8{0});
  u8* p = out.data();
  WriteLeU16(p + 0, r.state);
  PlrEncodeDetails(r.details, std::span<u8, kPlrDetailsSize>(p + 2, kPlrDetailsSize));
  std::copy(r.address.begin(), r.address.end(), p + 288);
  p[298] = r.group;
  p[299] = r.swingId;
  p[300] = r.mulligans;
  p[301] = r.gimme;
  p[302] = r.club;
  WriteLeU16(p + 304, r.lie);
  WriteLeU16(p + 306, r.swingPhoto);
  WriteLeU16(p + 308, r.photo);
  WriteLeU16(p + 310, r.holeWord);
  WriteLeU16(p + 312, r.strokes);
  // Both positions go out as one run of six words, from byte 314 to byte 337.
  const i32 ball[] = {r.ball.x, r.ball.y, r.ball.z, r.ballBefore.x, r.ballBefore.y, r.ballBefore.z};
  for (int i = 0; i < 6; ++i) WriteLeU32(p + 314 + 4 * i, static_cast<u32>(ball[i]));
  WriteLeU16(p + 338, r.settingBefore);
  WriteLeU16(p + 340, r.lieBefore);
  WriteLeU16(p + 342, r.aimXBefore);
  p[344] = r.clubBefore;
  WriteLeU16(p + 345, r.photoBefore);
  p[347] = r.shotStored;
  p[348] = static_cast<u8>(r.tee);
  WriteLeU32(p + 349, static_cast<u32>(r.distanceToPin));
  WriteLeU16(p + 353, r.commentary);
  // Two tables of 18 bytes stand one behind the other: strokes from 355 to 372 and status from 373
  // to 390.
  for (int h = 0; h < 18; ++h) {
    p[355 + h] = static_cast<u8>(r.holeStrokes[h]);
    p[373 + h] = static_cast<u8>(r.holeStatus[h]);
  }
  WriteLeU16(p + 391, static_cast<u16>(r.score));
  WriteLeU16(p + 393, static_cast<u16>(r.aimBearing));
  WriteLeU16(p + 395, r.teeOrder);
  WriteLeU16(p + 397, r.savedMarker);
  p[399] = r.statisticsOff;
  WriteLeU16(p + 400, r.mulligansTaken);
  WriteLeU16(p + 402, r.spare);
}

// The mirror of PlrEncodeRecord. Fields that can be negative, such as the tee, the score and the
// strokes per hole, are read as signed.
PlayerRecord PlrDecodeRecord(std::span<const u8, kPlrRecordSize> bytes) {
  const u8* p = bytes.data();
  PlayerRecord r;
  r.state = ReadLeU16(p + 0);
  r.details = PlrDecodeDetails(std::span<const u8, kPlrDetailsSize>(p + 2, kPlrDetailsSize));
  std::copy(p + 288, p + 298, r.address.begin());
  r.group = p[298];
  r.swingId = p[299];
  r.mulligans = p[300];
  r.gimme = p[301];
  r.club = p[302];
  r.lie = ReadLeU16(p + 304);
  r.swingPhoto = ReadLeU16(p + 306);
  r.photo = ReadLeU16(p + 308);
  r.holeWord = ReadLeU16(p + 310);
  r.strokes = ReadLeU16(p + 312);
  r.ball = {ReadLeI32(p + 314), ReadLeI32(p + 318), ReadLeI32(p + 322)};
  r.ballBefore = {ReadLeI32(p + 326), ReadLeI32(p + 330), ReadLeI32(p + 334)};
  r.settingBefore = ReadLeU16(p + 338);
  r.lieBefore = ReadLeU16(p + 340);
  r.aimXBefore = ReadLeU16(p + 342);
  r.clubBefore = p[344];
  r.photoBefore = ReadLeU16(p + 345);
  r.shotStored = p[347];
  r.tee = static_cast<i8>(p[348]);
  r.distanceToPin = ReadLeI32(p + 349);
  // This handle had its meaning in the table of the sender. PlrAddPlayer and PlrSetPlayerRecord
  // replace it when the record is put into a slot.
  r.commentary = ReadLeU16(p + 353);
  for (int h = 0; h < 18; ++h) {
    r.holeStrokes[h] = static_cast<i8>(p[355 + h]);
    r.holeStatus[h] = static_cast<i8>(p[373 + h]);
  }
  r.score = ReadLeI16(p + 391);
  r.aimBearing = ReadLeI16(p + 393);
  r.teeOrder = ReadLeU16(p + 395);
  r.savedMarker = ReadLeU16(p + 397);
  r.statisticsOff = p[399];
  r.mulligansTaken = ReadLeU16(p + 400);
  r.spare = ReadLeU16(p + 402);
  return r;
}

// ---- table and selection ------------------------------------------------------------------------

void PlrResetAll() {
  AIPlrNormaliseScoreTables();
  PlrClearAll(1);
  PlrNewPlayerDetails(kPlrTypeHuman);
  PlrGetTable().currentIndex = 0;
  PlrGetTable().count = 0;
}

// Mode 1 frees the commentary blocks before the records go; the other modes overwrite the handles
// without freeing them, so mode 1 is the one for a table whose slots own blocks. Mode 0 also
// forgets the lists of saved players.
void PlrClearAll(u16 mode) {
  for (PlayerRecord& r : PlrGetTable().slots) {
    if (mode == 1) MemFreeMemory(&r.commentary);
    r = PlayerRecord{};
  }
  if (mode == 0) {
    for (u8 t = 0; t < gPlayer.listStale.size(); ++t) {
      gPlayer.lists[t].clear();
      gPlayer.listStale[t] = true;
    }
  }
  PlrGetTable().currentIndex = 0;
  PlrGetTable().count = 0;
}

// Copies a record into a slot and completes it there. The slot argument goes both ways:
// kPlrFirstFreeSlot asks for the first empty one, and the slot used is handed back. A slot named
// by the caller must be empty, because its commentary handle is not freed and the count rises in
// any case.
ErrorCode PlrAddPlayer(const PlayerRecord* record, const void* aiData, u16* slot) {
  u16 at = *slot;
  if (at == kPlrFirstFreeSlot) {
    at = kPlrNoSlot;
    for (u16 s = 0; s < kPlrSlotCount; ++s) {
      if (PlrGetTable().slots[s].state == 0) {
        at = s;
        break;
      }
    }
  }
  // Catches both a full table and a slot number that is out of range; the table has not been
  // touched yet.
  if (at >= kPlrSlotCount) {
    *slot = 0;
    return kErrTooManyPlayers;
  }
  PlayerRecord& r = PlrGetTable().slots[at];
  r = *record;
  if (r.details.type == kPlrTypeComputer) {
    // A computer golfer added without its record (from the details buffer) takes the current
    // attribute block, as a new golfer does.
    PlrAiRecord fromCurrent{};
    if (aiData == nullptr) {
      AIPlrWriteCurrentAttributes(std::span<u8, kPlrAiBlockSize>(fromCurrent.data(), kPlrAiBlockSize));
      aiData = fromCurrent.data();
    }
    // The AI records are kept under the same slot numbers as the players, so the two must move
    // together, as they do in PlrCompactTable.
    AIPlrSetPlayer(aiData, at);
  }
  MarkGolferByte(r);
  r.statisticsOff = 0;
  // A slot counts as used when its state is not 0. State 2 is kept and any other value becomes 1,
  // so a record straight from a file is seen as used.
  if (r.state != 2) r.state = 1;
  AllocateCommentary(r);
  // In the hole until PlrStartHole puts him on the tee, so that he is not chosen before.
  r.lie = static_cast<LieWord>((r.lie & 0x8000) | (kLieClassHoled << 8) | (r.lie & 0xFF));
  ++PlrGetTable().count;
  *slot = at;
  return kErrNone;
}

// Puts a record into the exact slot given, replacing a player who is there. Unlike PlrAddPlayer it
// keeps the lie as it came and sets no AI record.
ErrorCode PlrSetPlayerRecord(u16 slot, const PlayerRecord* record) {
  if (slot >= kPlrSlotCount) return kErrTooManyPlayers;
  PlayerRecord& r = PlrGetTable().slots[slot];
  MemFreeMemory(&r.commentary);  // the slot's own record, if it held one
  r = *record;
  MarkGolferByte(r);
  if (r.state != 2) r.state = 1;
  AllocateCommentary(r);
  // The count is the highest slot filled plus one, not the number of calls. A record for slot 2
  // that comes first makes it 3, and a repeat for the same slot does not raise it.
  PlrGetTable().count = std::max<u16>(PlrGetTable().count, static_cast<u16>(slot + 1));
  return kErrNone;
}

void PlrSetDefaultDetails(PlayerRecord* record) {
  PlrSetProfileDefaults(&record->details, kPlrTypeHuman, 1, g_defaultOption12);
  record->mulligans = 0;
  record->gimme = 0;
  record->club = 0;
  record->commentary = static_cast<MemHandle>(record->commentary & 0xFF00);
}

// Makes a record out of the details buffer. Everything outside the profile is at its default, so
// group, address and match options are for the caller to set. A computer golfer also needs room
// for his AI record; a human does not.
void PlrGetPlayerFromNewPlayer(PlayerRecord* out, PlrAiRecord* aiData) {
  if (gPlayer.details.type == kPlrTypeComputer) {
    if (aiData == nullptr) {
      ErrFatalMessage("NULL pointer passed to PlrGetPlayerFromNewPlayer");
      return;
    }
    aiData->fill(0);
    AIPlrWriteCurrentAttributes(std::span<u8, kPlrAiBlockSize>(aiData->data(), kPlrAiBlockSize));
  }
  *out = PlayerRecord{};
  out->details = gPlayer.details;
}

// Goes from file to record without passing through the details buffer. The outputs are written
// only once the file has been read and checked. A null aiData is accepted unless the golfer is a
// computer player.
ErrorCode PlrLoadPlayerRecord(PlayerRecord* out, PlrAiRecord* aiData, u16 fileNumber, u8 type) {
  PlayerDetails d;
  std::array<u8, kPlrAiBlockSize> ai{};
  if (const ErrorCode error = LoadPlayerBytes(fileNumber, type, &d, &ai); error != kErrNone) {
    return error;
  }
  if (type == kPlrTypeComputer) {
    if (aiData == nullptr) return kErrReadFileNamed;
    // The attributes are the first 14 words of the computer golfer's record.
    aiData->fill(0);
    std::copy(ai.begin(), ai.end(), aiData->begin());
  }
  *out = PlayerRecord{};
  out->details = d;
  return kErrNone;
}

void PlrAddPlayerFromDetails() {
  PlayerRecord r;
  PlrSetDefaultDetails(&r);
  // Replaces the default profile set just above, so of the defaults only the fields outside the
  // profile remain.
  r.details = gPlayer.details;
  r.group = 0;
  NETGetOwnAddress(&r.address);
  u16 slot = kPlrFirstFreeSlot;
  // No AI record is passed, so PlrAddPlayer takes the current attributes for a computer golfer.
  // With a full table nothing is added and the current player stays.
  if (PlrAddPlayer(&r, nullptr, &slot) != kErrNone) return;
  if (const ErrorCode error = PlrSetCurrentPlayer(slot, 1); error != kErrNone) ErrFatalError(error);
}

// Replaces the table with the listed players in their order and makes the first one current. It
// stops at the first error; the players added before it then remain, and none has been selected.
ErrorCode PlrAddListedPlayers(std::span<const PlrListedPlayer> players) {
  // The old table goes whole, commentary records too.
  PlrClearAll(1);
  u16 first = kPlrSlotCount;
  for (const PlrListedPlayer& listed : players) {
    PlayerRecord r;
    PlrAiRecord ai{};
    if (const ErrorCode error = PlrLoadPlayerRecord(&r, &ai, listed.fileNumber, listed.type); error != kErrNone) {
      return error;
    }
    NETGetOwnAddress(&r.address);
    r.group = 0;
    // The hole is in bits 0-4 and the course above them: course 3 with hole 7 is 3 * 32 + 7 = 103.
    r.holeWord = static_cast<u16>((r.holeWord & 0x1F) | (CrsGetCurrentCourse() << 5));
    // Mulligans and gimme come from the match settings, so the whole list plays under the same
    // ones.
    r.mulligans = static_cast<u8>(MatchGetOption(kMoMulligans));
    r.gimme = static_cast<u8>(MatchGetOption(kMoGimme));
    u16 slot = kPlrFirstFreeSlot;
    if (const ErrorCode error = PlrAddPlayer(&r, &ai, &slot); error != kErrNone) return error;
    if (first == kPlrSlotCount) first = slot;
  }
  if (first != kPlrSlotCount) {
    if (const ErrorCode error = PlrSetCurrentPlayer(first, 1); error != kErrNone) ErrFatalError(error);
  }
  return kErrNone;
}

ErrorCode PlrAddQuickstartPlayers() {
  std::vector<PlrListedPlayer> players;
  for (u16 i = 0; i < GamScreens().quickStartPlayerCount(); ++i) players.push_back({GamScreens().quickStartPlayerFileNumber(i), GamScreens().quickStartPlayerType(i)});
  return PlrAddListedPlayers(players);
}

// Empties the slot but does not choose another player or close the gap. The current index still
// points at the empty slot, so the caller has to select someone before using the current record.
void PlrRemoveCurrentPlayer() {
  if (PlrGetTable().currentIndex >= kPlrSlotCount || PlrGetTable().slots[PlrGetTable().currentIndex].state == 0) return;
  PlayerRecord& r = PlrGetTable().slots[PlrGetTable().currentIndex];
  MemFreeMemory(&r.commentary);
  r = PlayerRecord{};
  --PlrGetTable().count;
}

// Moves the used slots down over the empty ones in their old order: players in slots 0, 2 and 3
// end in 0, 1 and 2. The target is never above the source, so no unread slot is overwritten. The
// current index is not adjusted.
void PlrCompactTable() {
  u16 free = 0;
  for (u16 s = 0; s < kPlrSlotCount; ++s) {
    if (PlrGetTable().slots[s].state == 0) continue;
    if (s != free) {
      PlrGetTable().slots[free] = PlrGetTable().slots[s];
      if (PlrGetTable().slots[free].details.type == kPlrTypeComputer) AIPlrCopyRecord(s, free);
      // The source is reset without freeing its commentary block, because the handle has moved
      // with the record and now belongs to the lower slot.
      PlrGetTable().slots[s] = PlayerRecord{};
    }
    ++free;
  }
}

// Does more than PlrSelectPlayer: it can load the golfer's swing table and it informs the network.
// If the selection fails, neither happens. Passing 0 for loadSwing leaves the loaded swing table
// in place.
ErrorCode PlrSetCurrentPlayer(u16 index, u16 loadSwing) {
  if (const ErrorCode error = PlrSelectPlayer(index); error != kErrNone) return error;
  PlayerRecord& r = PlrGetTable().slots[index];
  if (loadSwing != 0) {
    if (const ErrorCode error = AnimLoadSwingTable(r.details.golfer); error != kErrNone) ErrFatalError(error);
  }
  // The game server names this machine in the releases of the turn's semaphores.
  NETNoteCurrentPlayer(r.address);
  // In a session or a running game the host follows the turn: it is set to the address of the
  // player who is now current.
  if (NETIsSessionActive() != 0 || NETIsGameActive() != 0) NETSetHost(r.address);
  return kErrNone;
}


// Part 1 is the text before the first blank, part 2 the text after it, and other values give the
// whole name. For "Red Fox Two" these are "Red" and "Fox Two". A name without a blank has an empty
// part 1 and is whole in part 2. With no current player, part 1 of "No Player" keeps its blank.
void PlrGetCurrentPlayerName(char out[kPlrNameSize], u16 part) {
  const bool used = PlrGetTable().currentIndex < kPlrSlotCount && PlrGetTable().slots[PlrGetTable().currentIndex].state != 0;
  const std::string name = used ? std::string(PlrGetTable().slots[PlrGetTable().currentIndex].details.name.data()) : "No Player";
  const size_t blank = name.find(' ');
  std::string answer = name;
  if (part == 1) answer = blank == std::string::npos ? "" : name.substr(0, blank + (used ? 0 : 1));
  if (part == 2) answer = blank == std::string::npos ? name : name.substr(blank + 1);
  std::snprintf(out, kPlrNameSize, "%s", answer.c_str());
}

// ---- turn order -----------------------------------------------------------------------------------

void PlrChooseNextPlayer(u16* out) {
  u16 best = kPlrNoSlot;
  for (u16 s = 0; s < kPlrSlotCount; ++s) {
    const PlayerRecord& r = PlrGetTable().slots[s];
    if (r.state == 0 || r.group != 0 || LieClass(r.lie) == kLieClassHoled) continue;
    if (best == kPlrNoSlot) {
      best = s;
      continue;
    }
    const PlayerRecord& b = PlrGetTable().slots[best];
    // Farthest first; at the same distance the lower tee order, then the lower slot.
    if (r.distanceToPin > b.distanceToPin || (r.distanceToPin == b.distanceToPin && r.teeOrder < b.teeOrder)) {
      best = s;
    }
  }
  *out = best;
}

// Also answers 1 when the table holds no player of group 0, since there is nobody left to choose
// then either.
u16 PlrAllHoledOut() {
  u16 next = 0;
  PlrChooseNextPlayer(&next);
  return next == kPlrNoSlot ? 1 : 0;
}

// Puts the players of group 0 on the tee one after another and then selects the one who begins.
// During a lesson or a saved shot the lie and the club are left as they are. If no photo is found
// for a player it returns at once, with that player selected and the later ones not yet set up.
ErrorCode PlrStartHole() {
  u16 tee = static_cast<u16>(MatchGetOption(kMoTee));
  CmntAddPhraseAge(5);
  // The back tee takes precedence over the tee in the match settings.
  if (PlrUseBackTee() == 1) tee = 4;
  const bool lesson = LesIsLessonActive() != 0 || LesIsCourseLesson() != 0 || GamIsSavedShotPlayback() != 0;
  for (u16 s = 0; s < kPlrSlotCount; ++s) {
    PlayerRecord& r = PlrGetTable().slots[s];
    if (r.state == 0 || r.group != 0) continue;
    // PlrChooseClub and the functions it calls work on the current record, so each player is made
    // current while he is set up. The plain selection is enough here; swing tables are not needed
    // yet.
    PlrSelectPlayer(s);
    r.tee = static_cast<i8>(tee);
    CrsGetTeePos(&r.ball, tee);
    // Must be known before the club is chosen below, and also before the next player is chosen. A
    // negative distance counts as 0.
    r.distanceToPin = std::max(0, CrsDistanceToPin(&r.ball));
    r.strokes = 1;
    if (!lesson) {
      r.lie = 0x8003;  // the tee: class 0, surface type 3, in play
      CmntSetFact(10, 3);
      CmntSetFact(11, 0);
      // The tee is a new lie: the club for it is chosen, not the one the last hole ended with.
      PlrChooseClub();
    }
    r.holeWord = static_cast<u16>((r.holeWord & ~0x1F) | (CrsGetCurrentHole() & 0x1F));
    // Otherwise a shot stored on the last hole could still be offered as this hole's position
    // before the shot.
    r.shotStored = 0;
    u16 photo = 0;
    if (const ErrorCode error = PhoFindForPosition(&r.ball, &photo, kPhoKindOrdinary, 3); error != kErrNone) {
      return error;
    }
    r.photo = photo;
    CmntStartPlayerTurn();
  }
  u16 next = kPlrNoSlot;
  PlrChooseNextPlayer(&next);
  // Here the full selection is used, because this golfer is about to be shown and needs his swing
  // table.
  if (next != kPlrNoSlot) PlrSetCurrentPlayer(next, 1);
  return kErrNone;
}

// Numbers the players from 1 in slot order, without regard to scores; PlrSetHonourOrder then works
// from these numbers.
void PlrNumberTeeOrder() {
  u16 order = 1;
  for (PlayerRecord& r : PlrGetTable().slots) {
    if (r.state != 0 && r.group == 0) r.teeOrder = order++;
  }
}

// Orders the players for the tee by their strokes on the hole in their hole word. With 5, 4 and 5
// strokes and old tee orders 1, 2 and 3, the new orders are 2, 1 and 3. It must run before
// PlrStartHole, which writes the new hole into that word.
void PlrSetHonourOrder() {
  std::array<bool, kPlrSlotCount> numbered{};
  std::array<u16, kPlrSlotCount> order{};
  auto strokes = [](const PlayerRecord& r) -> i32 {
    const u16 hole = r.holeWord & 0x1F;
    // A hole number outside 1 to 18 has no score, and counts as 0 rather than reading beyond the
    // table.
    return hole >= 1 && hole <= 18 ? r.holeStrokes[hole - 1] : 0;
  };
  u16 next = 1;
  for (;;) {
    // The lowest score among those not yet numbered; its players in their old tee order.
    i32 lowest = INT32_MAX;
    for (u16 s = 0; s < kPlrSlotCount; ++s) {
      const PlayerRecord& r = PlrGetTable().slots[s];
      if (r.state != 0 && r.group == 0 && !numbered[s]) lowest = std::min(lowest, strokes(r));
    }
    if (lowest == INT32_MAX) break;
    for (;;) {
      u16 pick = kPlrNoSlot;
      for (u16 s = 0; s < kPlrSlotCount; ++s) {
        const PlayerRecord& r = PlrGetTable().slots[s];
        if (r.state == 0 || r.group != 0 || numbered[s] || strokes(r) != lowest) continue;
        if (pick == kPlrNoSlot || r.teeOrder < PlrGetTable().slots[pick].teeOrder) pick = s;
      }
      if (pick == kPlrNoSlot) break;
      numbered[pick] = true;
      order[pick] = next++;
    }
  }
  for (u16 s = 0; s < kPlrSlotCount; ++s) {
    // The old numbers settle ties in the loops above, so the new ones are kept aside and stored
    // only after the last comparison.
    if (numbered[s]) PlrGetTable().slots[s].teeOrder = order[s];
  }
}

u16 PlrGetTeeOrder() { return Current().teeOrder; }

// Made for stepping through the other players' balls: start from 0, then from the returned slot
// plus 1, until kPlrNoSlot comes back. The position is written only when a ball is found.
u16 PlrGetNextBallInPlay(WorldPos* out, u16 from) {
  for (u16 s = from; s < kPlrSlotCount; ++s) {
    const PlayerRecord& r = PlrGetTable().slots[s];
    if (r.state == 0 || r.group != 0 || s == PlrGetTable().currentIndex) continue;
    const u16 c = LieClass(r.lie);
    // Leaves out class 0, which PlrStartHole gives on the tee, holed balls, and balls on surface
    // 1.
    if (c == 0 || c == kLieClassHoled || (r.lie & 0xFF) == 1) continue;
    *out = r.ball;
    return s;
  }
  return kPlrNoSlot;
}

// With a replay player in the table the recorded choice counts, so the replay starts where the
// round did. Otherwise there must be a human player, no human may have a handicap above 80, the
// tee setting must be 3 and the strict rules setting must not be 1.
u16 PlrUseBackTee() {
  if (PlrAnyReplayPlayers() != 0) return SavGetRecordedBackTee();
  bool human = false;
  for (const PlayerRecord& r : PlrGetTable().slots) {
    if (r.state == 0 || r.details.type != kPlrTypeHuman) continue;
    human = true;
    if (r.details.handicap > 80) return 0;
  }
  if (!human) return 0;
  return MatchGetOption(kMoTee) == 3 && MatchGetOption(kMoStrictRules) != 1 ? 1 : 0;
}

// ---- the current player's state ---------------------------------------------------------------------





void PlrClearShotState() {
  if (Guard()) Current().shotStored = 0;
}

// Answers 1 only when a shot has been stored and the ball has left that spot since. Passing null
// just asks whether there is such a position.
u16 PlrGetPreShotPosition(WorldPos* out) {
  if (!Guard()) return 0;
  const PlayerRecord& r = Current();
  const bool moved = r.ball.x != r.ballBefore.x || r.ball.y != r.ballBefore.y || r.ball.z != r.ballBefore.z;
  if (r.shotStored == 0 || !moved) return 0;
  if (out != nullptr) *out = r.ballBefore;
  return 1;
}

void PlrSetPhoto(u16 photo) { Current().photo = photo; }
void PlrSetHole(u8 hole) {
  PlayerRecord& r = Current();
  r.holeWord = static_cast<u16>((r.holeWord & ~0x1F) | (hole & 0x1F));
}
void PlrSetHoleWordHigh(u16 course) {
  PlayerRecord& r = Current();
  r.holeWord = static_cast<u16>((r.holeWord & 0x1F) | (course << 5));
}

void PlrSetClub(u8 club) {
  PlayerRecord& r = Current();
  r.club = ToClub(club);
  // The shot flag stays only with the irons and wedges off the path.
  if (!(r.club >= 10 && r.club <= 17 && LieClass(r.lie) != 8)) gPlayer.shotSetting &= 0x7FFF;
  // Comes after the flag has been settled, since the setting is handed over with that flag in it.
  MouDefaultShotSetting(&gPlayer.shotSetting, r.club, static_cast<u8>(LieClass(r.lie)));
  CmntSetFact(8, r.club);
}


// Setting the lie through this function keeps the commentary's surface and class facts in step; a
// direct write to the record does not.
void PlrSetLie(LieWord lie) {
  Current().lie = lie;
  CmntSetFact(10, lie & 0xFF);
  CmntSetFact(11, LieClass(lie));
}

void PlrGetShotSetting(u16* out) { *out = gPlayer.shotSetting; }
void PlrSetShotSetting(const u16* in) { gPlayer.shotSetting = *in; }
void PlrToggleShotSettingFlag() {
  if (!Guard()) return;
  gPlayer.shotSetting ^= 0x8000;
  // Setting the same club again refreshes the rest of the setting and clears the flag at once if
  // this club and lie do not allow it.
  PlrSetClub(Current().club);
}

u8 PlrChooseSwing(u8 club) {
  PlayerRecord& r = Current();
  const i16 x = GamGetAimScreenX();
  const i16 angle = PlrGetAimAngleFromView(&r.ball, x);
  // The club is the situation kind the swing table lists swings for.
  r.swingId = CamChooseSwingForLie(&r.ball, club, angle);
  // Converts radians to whole degrees and cuts off the fraction: a bearing of 0.5 is 28.6 degrees
  // and is stored as 28.
  r.aimBearing = static_cast<i16>(CamScreenXToBearing(&r.ball, x, 0) * 180 / 3.1415927);
  return r.swingId;
}

// Chooses the club whose full distance from this lie is nearest to the distance to the pin.
// Surfaces 1 and 2 get club 18 without a search. The lie and the distance must be set first. A
// player who keeps his own club is overruled only on surface 1.
void PlrChooseClub() {
  PlayerRecord& r = Current();
  const u16 surface = r.lie & 0xFF;
  if (surface == 1) {
    PlrSetClub(18);
    return;
  }
  if ((r.details.flags & 0x08) != 0) return;  // the player keeps his club choice
  i64 d = r.distanceToPin;
  // Begins without the flag, so that one left from the previous shot does not carry over; the
  // cases below set it again where it applies.
  gPlayer.shotSetting &= 0x7FFF;
  std::array<i32, kMouClubCount> full{};
  MouGetClubDistancesForLie(full, LieClass(r.lie));
  // Reckons with 5 percent more than the real distance, so 100 is treated as 105 and the choice
  // leans towards the longer club.
  d = static_cast<i64>(static_cast<f64>(d) * 1.05);
  // Cuts the wanted distance to what the given club reaches from this lie. The search then finds
  // no reason to prefer a longer club than that, which is how the poorer surfaces rule out the
  // long ones.
  auto limit = [&](u16 club) { d = std::clamp<i64>(d, 0, full[club]); };
  switch (surface) {
    case 2: PlrSetClub(18); return;
    case 3: break;
    case 5: case 8: limit(4); break;
    case 6: limit(11); break;
    case 7: case 11: limit(13); break;
    default: limit(2); break;
  }
  // Distances have 16 fraction bits, so this is 50 whole units. Without club 17 in the bag the
  // flag stays set and the ordinary search follows.
  if (surface == 8 && d < 50 * 65536) {
    gPlayer.shotSetting |= 0x8000;
    if (PlrHasClub(17) != 0) {
      PlrSetClub(17);
      return;
    }
  }
  // Club 0 is the starting point and another club must be strictly nearer to replace it, so a tie
  // keeps the lower number. For a distance of 105, a club reaching 110 loses to one reaching 102.
  // Clubs 17 and 18 take no part.
  u8 chosen = 0;
  for (u8 club = 1; club <= 16; ++club) {
    if (PlrHasClub(club) != 0 && std::llabs(full[club] - d) < std::llabs(full[chosen] - d)) chosen = club;
  }
  // The fraction is dropped before the conversion, so 40.7 gives 4000. The flag is then set if the
  // player's short game figure is above 4000. PlrSetClub runs last and takes the flag away again
  // if the chosen club does not allow it.
  const i64 centimetres = (d >> 16) * 100;
  if (centimetres < 6412 && centimetres < r.details.shortGame) gPlayer.shotSetting |= 0x8000;
  PlrSetClub(chosen);
}

void PlrGetNetAddress(NetAddress* out) { *out = Current().address; }
u8 PlrGetPlayOption() { return Current().mulligans; }
void PlrSetPlayOption(u8 mulligans) { Current().mulligans = mulligans; }
void PlrSetGimmeDistance(u8 centimetres) { Current().gimme = centimetres; }
u16 PlrIsDetail10Unset() { return Current().details.handicap < 1 ? 1 : 0; }
u16 PlrIsReplayPlayer() { return Current().details.type == kPlrTypeReplay ? 1 : 0; }
u16 PlrIsComputerDriven() { return PlrIsReplayPlayer() | PlrIsAI(); }
u16 PlrAnyReplayPlayers() {
  return std::any_of(PlrGetTable().slots.begin(), PlrGetTable().slots.end(),
                     [](const PlayerRecord& r) { return r.state != 0 && r.details.type == kPlrTypeReplay; })
             ? 1
             : 0;
}
// Looks at the bag in the details buffer, the golfer being edited, and not at the current
// player's.
u16 PlrDetailsHasClub(u8 club) { return club < 19 && ((gPlayer.details.bag >> club) & 1) != 0 ? 1 : 0; }
u16 PlrCountClubs(u16 source) {
  // The mask keeps 19 bits, one for each club from 0 to 18, so other bits of the word are not
  // counted.
  const u32 bag = (source == 0 ? Current().details.bag : gPlayer.details.bag) & 0x7FFFF;
  return static_cast<u16>(std::popcount(bag));
}
// Counts from 1: with clubs 0, 3 and 5 in the bag, n = 2 gives club 3. When there is no such club
// the answer is 0, which is also the number of a club.
u8 PlrGetNthBagClub(u16 n) {
  u16 seen = 0;
  for (u8 club = 0; club < 19; ++club) {
    if (PlrHasClub(club) != 0 && ++seen == n) return club;
  }
  return 0;
}
// Counts from 0, unlike PlrGetNthBagClub: with clubs 0, 3 and 5 in the bag, club 5 has index 2 and
// is found again with n = 3. A club that is not in the bag gives 0.
u16 PlrGetCurrentClubBagIndex() {
  const u8 club = Current().club;
  if (PlrHasClub(club) == 0) return 0;
  u16 before = 0;
  for (u8 c = 0; c < club; ++c) before += PlrHasClub(c);
  return before;
}
void PlrSetBagClub(u8 club, u16 on) {
  if (club >= 19) return;
  if (on == 1) {
    gPlayer.details.bag |= 1u << club;
  } else {
    gPlayer.details.bag &= ~(1u << club);
  }
}
u16 PlrGetClubClass(u8 club) {
  if (club <= 6) return 0;
  if (club <= 16) return 1;
  return club == 17 ? 2 : 3;
}

// Source 0 reads the current player, any other source the details buffer. Options 15, 32 and 33
// come from the shot setting and the record instead of the profile; other options above 14 give 0.
u16 PlrGetDetail(u16 option, u16 source) {
  if (source != 0) return PlrGetBufferDetail(option);
  const PlayerRecord& r = Current();
  switch (option) {
    case 15: return (gPlayer.shotSetting >> 15) & 1;
    case 32: return r.group;
    case 33: return static_cast<u16>(r.aimBearing);
    default: {
      // The option reader works on the details buffer, so the player's profile is lent to it and
      // the golfer being edited is put back afterwards.
      const PlayerDetails kept = gPlayer.details;
      gPlayer.details = r.details;
      const u16 value = PlrGetBufferDetail(option);
      gPlayer.details = kept;
      return option <= 14 ? value : 0;
    }
  }
}

// Without a record the change goes to the details buffer itself. With one, the record's profile
// passes through the buffer and the former contents are restored.
void PlrSetDetail(PlayerRecord* record, u16 option, u16 value) {
  if (record == nullptr) {
    PlrSetBufferDetail(option, value);
    return;
  }
  const PlayerDetails kept = gPlayer.details;
  gPlayer.details = record->details;
  PlrSetBufferDetail(option, value);
  record->details = gPlayer.details;
  gPlayer.details = kept;
}

// Options 6 and 8 are not changed for a player in the table; such calls are ignored.
void PlrSetCurrentPlayerDetail(u16 option, u16 value) {
  if (option == 6 || option == 8) return;
  PlayerRecord& r = Current();
  PlrSetDetail(&r, option, value);
  // Brings bit 7 of the golfer byte back into line with flag bit 0 after option 11 has been
  // written.
  if (option == 11) MarkGolferByte(r);
}

// Keeps one earlier state per player, so each call replaces the one before. Strokes and score are
// not part of it.
void PlrSaveShotState() {
  if (!Guard()) return;
  PlayerRecord& r = Current();
  r.ballBefore = r.ball;
  r.settingBefore = gPlayer.shotSetting;
  r.clubBefore = r.club;
  r.lieBefore = r.lie;
  r.photoBefore = r.photo;
  r.aimXBefore = static_cast<u16>(GamGetAimScreenX());
  r.shotStored = 1;
}

// Writes the fields directly instead of calling PlrSetClub, which would work out a new shot
// setting over the restored one. It does not ask whether a shot was stored, so PlrSaveShotState
// must have run for this player.
void PlrRestoreShotState() {
  if (!Guard()) return;
  PlayerRecord& r = Current();
  r.ball = r.ballBefore;
  gPlayer.shotSetting = r.settingBefore;
  r.club = r.clubBefore;
  r.lie = r.lieBefore;
  r.photo = r.photoBefore;
  GamSetAimScreenX(static_cast<i16>(r.aimXBefore));
}

// Like PlrSaveShotState, but into memory of the caller, so it leaves the player's own stored shot
// alone.
void PlrStoreBallState(PlrBallState* out) {
  const PlayerRecord& r = Current();
  out->ball = r.ball;
  out->lie = r.lie;
  out->club = r.club;
  out->shotSetting = gPlayer.shotSetting;
  out->aimScreenX = GamGetAimScreenX();
  out->photo = r.photo;
}

// The state goes to whoever is current now, so the same player must be selected as when it was
// stored.
void PlrRestoreBallState(const PlrBallState* in) {
  PlrSetBallPosition(&in->ball);
  PlayerRecord& r = Current();
  r.lie = in->lie;
  r.club = in->club;
  gPlayer.shotSetting = in->shotSetting;
  GamSetAimScreenX(in->aimScreenX);
  r.photo = in->photo;
}

void PlrSaveSwingPhoto(u16 photo) { Current().swingPhoto = photo; }

// More than the reverse of PlrSaveSwingPhoto: going back to the swing photo also calls
// PlrCountStroke.
void PlrRestoreSwingPhoto() {
  Current().photo = Current().swingPhoto;
  PlrCountStroke();
}

u16 PlrGetSwingPhoto() { return Current().swingPhoto; }

void PlrSetLieFromBorder() {
  PlayerRecord& r = Current();
  // The new lie has to be in the record before the club is chosen, because the choice reads
  // surface and class from it.
  PlrSetLie(BorderGetSurfaceCode(&r.ball));
  PlrChooseClub();
  GamSetAimScreenX(static_cast<i16>(PhoGetCurrentPhotoField()));
}

MemHandle PlrGetCommentaryHandle() { return Current().commentary; }


void PlrReadSavedPlayerName(u16 fileNumber, char out[kPlrNameSize], u8 type) {
  PlayerDetails d;
  if (PlrReadPlayerFile(fileNumber, type, &d) != kErrNone) {
    // An empty name tells the caller that the file could not be read.
    out[0] = 0;
    return;
  }
  std::memcpy(out, d.name.data(), kPlrNameSize);
}

// An unreadable file gives 0, which cannot be told apart from a real handicap of 0.
i16 PlrReadSavedPlayerHandicap(u16 fileNumber, u8 type) {
  PlayerDetails d;
  return PlrReadPlayerFile(fileNumber, type, &d) == kErrNone ? d.handicap : 0;
}

void PlrGetPhotoAndHole(u16 out[2]) {
  const PlayerRecord& r = Current();
  out[0] = r.photo;
  // Keeps the hole and eight bits of the course and drops the top three bits: 0xE067 becomes
  // 0x0067, course 3 and hole 7.
  out[1] = static_cast<u16>((r.holeWord & 0x1F) | (((r.holeWord >> 5) & 0xFF) << 5));
}

void PlrSendLocalPlayer() {
  if (NETIsSessionActive() == 0 && NETIsGameActive() == 0) return;
  // Every player chosen at this machine goes, not slot 0 alone: two players at one machine both
  // play. The game server numbers the records as they reach it, and every machine (this one
  // too) puts them into those slots, so all hold the same players in the same order.
  // The table is then the game's alone: what the server has numbered so far, the rest as it
  // comes.
  const u16 count = PlrGetTable().count;
  // Goes through the first slots up to the count, so the local players must stand without gaps
  // from slot 0 when this is called.
  for (u16 slot = 0; slot < count; ++slot) {
    MemFreeMemory(&PlrGetTable().slots[slot].commentary);
    std::array<u8, kPlrRecordSize> bytes{};
    PlrEncodeRecord(PlrGetTable().slots[slot], bytes);
    NETPlayerSend(bytes);
  }
  // The table must be emptied before the held records are seated, or this call would wipe them out
  // as well.
  PlrClearAll(1);
  gPlayer.netSeated = true;
  // The list is taken over and emptied before the records are seated, so nothing remains in it to
  // be seated a second time.
  const auto held = std::move(gPlayer.netHeld);
  gPlayer.netHeld.clear();
  for (const auto& [slot, record] : held) PlrSetPlayerRecord(slot, &record);
}

// Until this machine has sent its own players the record is only held back; afterwards it goes
// straight into its slot. No more records are held than there are slots.
ErrorCode PlrReceiveNetworkPlayer(u16 slot, const PlayerRecord* record) {
  if (slot >= kPlrSlotCount) return kErrTooManyPlayers;
  if (gPlayer.netSeated) return PlrSetPlayerRecord(slot, record);
  if (gPlayer.netHeld.size() >= kPlrSlotCount) return kErrTooManyPlayers;
  gPlayer.netHeld.emplace_back(slot, *record);
  return kErrNone;
}

// Has to run before the players of a new network game arrive. If the mark from the game before
// were still set, early records would go straight into slots still used by the local players.
void PlrStartNetworkSeats() {
  gPlayer.netSeated = false;
  gPlayer.netHeld.clear();
}
// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kPlayerReset(kStateLayerPlay, [] { gPlayer = PlayerState{}; });

// Core reaches this module through its table of services (core/services.h).
const CoreServicesFiller kPlayerFillsCoreServices([](CoreServices& s) {
  s.ballPosition = PlrGetBallPositionOrDefault;
  s.setDefaultLeftHanded = PlrSetDefaultLeftHanded;
});

// The swing and the match settings reach the player table, and the network beside it, through
// the simulation's table (sim/simservices.h); the swing's waits ask the window loop whether the
// program is to quit the same way.
const SimServicesFiller kPlayerFillsSimServices([](SimServices& s) {
  s.playerCount = PlrGetNumPlayers;
  s.playerClub = PlrGetClub;
  s.setPlayerClub = PlrSetClub;
  s.playerRightHanded = PlrIsRightHanded;
  s.playerDetail = PlrGetDetail;
  s.playerLie = PlrGetLie;
  s.playerShotSetting = PlrGetShotSetting;
  s.setPlayerShotSetting = PlrSetShotSetting;
  s.playerIsAI = PlrIsAI;
  s.setPlayerBall = PlrSetBallPosition;
  s.networkStarted = NETIsStarted;
  s.networkGameActive = NETIsGameActive;
  s.networkMatchPlayQuery = NetMatchPlayQuery;
  s.networkOwnAddress = NETGetOwnAddress;
  s.networkIsOwnAddress = NETIsOwnAddress;
  s.startTournamentRound = PlrStartTournamentRound;
  s.saveProfile = PlrSaveProfile;
  s.bufferDetail = PlrGetBufferDetail;
  s.setBufferDetail = PlrSetBufferDetail;
  s.savedPlayerCount = PlrGetNumSavedPlayers;
  s.savedPlayerNumber = PlrGetSavedPlayerNumber;
  s.buildSavedPlayerList = PlrBuildSavedPlayerList;
  s.loadPlayerRecord = PlrLoadPlayerRecord;
  s.newPlayerRecord = PlrGetPlayerFromNewPlayer;
  s.addPlayer = PlrAddPlayer;
  s.clearPlayers = PlrClearAll;
  s.chooseNextPlayer = PlrChooseNextPlayer;
  // The computer golfers' records, which the game keeps beside its players (ai/aiplayers.h).
  s.aiSetAttribute = AIPlrSetPlayerAttribute;
  s.aiCreateToFill = AIPlrCreatePlrToFill;
  s.aiLoadNameFile = AIPlrLoadNameFile;
  s.aiFreeNameFile = AIPlrFreeNameFile;
  s.aiBackupRecords = AIPlrBackupRecords;
  s.aiFreeRecordBackup = AIPlrFreeRecordBackup;
  s.aiRecordBytes = AIPlrGetRecordBytes;
  s.aiCalcRoundScores = AIPlrCalcRoundScores;
  s.aiHoleScore = AIPlrGetHoleScore;
  // The lesson mode, which stands below the simulation but is reached through its table.
  s.lessonActive = LesIsLessonActive;
});

// The golfer and the previews draw the current player through the animations' table
// (anim/animservices.h).
const AnimServicesFiller kPlayerFillsAnimServices([](AnimServices& s) {
  s.currentPlayer = PlrGetCurrentPlayer;
  s.ballPosition = PlrGetBallPosition;
  s.club = PlrGetClub;
  s.rightHanded = PlrIsRightHanded;
  s.detail = PlrGetDetail;
});

// The computer golfers set the club and the lie of their shots and make new golfers in the
// details buffer through their table (ai/aiservices.h).
const AiServicesFiller kPlayerFillsAiServices([](AiServices& s) {
  // Both go through the full setters, so a computer golfer's shot updates the commentary facts and
  // the shot setting just as a human's does.
  s.setPlayerLie = PlrSetLie;
  s.setPlayerClub = PlrSetClub;
  s.playerShotSetting = PlrGetShotSetting;
  s.countClubs = PlrCountClubs;
  s.createNewPlayer = PlrCreateNewPlayer;
  // Hands out a reference to the live buffer, so what is written through it takes effect at once
  // and is what the next save stores.
  s.detailsBuffer = PlrGetDetailsBuffer;
  s.setBufferDetail = PlrSetBufferDetail;
  s.setPlayerName = PlrSetPlayerName;
});

// The commentary walks the players and reads their details through its table
// (sound/soundservices.h).
const SoundServicesFiller kPlayerFillsSoundServices([](SoundServices& s) {
  // Selecting a player moves the table's current index for the whole program, so a walk through
  // the players has to end by selecting the earlier one again.
  s.setCurrentPlayer = PlrSetCurrentPlayer;
  s.playerDetail = PlrGetDetail;
});
