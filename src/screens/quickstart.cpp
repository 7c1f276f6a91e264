/*
 * Keeps the last game set-up in one record, gRecord, and moves it between the running game and an
 * enciphered text file. Saving collects course, match settings and players, formats them as
 * key=value lines and enciphers them; loading goes the other way, first laying down the defaults
 * and then parsing the file on top. A successful load also makes the course current and the match
 * settings live, so its steps depend on their order. After a reset gFresh lets the next load
 * accept the record in memory without reading the file, until a write clears it. The confirm box
 * at the end runs that reset and then clicks the quick-start button.
 */
#include "screens/quickstart.h"

#include <cstdio>
#include <cstring>

#include "core/bytes.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/memory.h"
#include "core/textids.h"
#include "core/utility.h"
#include "course/course.h"
#include "display/screen.h"
#include "window/dialogue.h"
#include "window/winclasses.h"
#include "window/winloop.h"
#include "window/wingeom.h"
#include "platform/statereset.h"
#include "window/winclassids.h"
#include "play/courseplay.h"

namespace {

// Shared by the functions below that take no record of their own. A failed load leaves it partly
// filled, so its contents count only after a load has answered 1 or a reset or save has filled it.
QckRecord gRecord;
// Set by the reset: the record then holds this run's data and need not be read again.
u16 gFresh = 0;

// Placed in the version fields before a file is parsed; if it is still there afterwards, the
// version line was missing. A file that really gave 12345 would be refused as well.
constexpr u16 kUnread = 12345;
constexpr u16 kMainMenuWindow = 2;
constexpr WindowID kQuickStartButton = 3;
constexpr u16 kConfirmClass = kWcQuickStartConfirmButton;
// The longest line the reader looks at; anything past it is not a line the writer makes.
constexpr size_t kMaxLine = 256;

// The file's keys in the order of the game's key table; the index is what the reader acts on.
constexpr std::array<const char*, 26> kKeys = {
    "Quickstart Version=", "CourseID=",          "MatchVersion=",     "not used 1",
    "MatchType=",          "Tees=",              "Mulligans=",        "Gimmies=",
    "Hole Selection=",     "Randomise Holes=",   "Number Of Holes=",  "not used 2",
    "Wind Speed=",         "Wind Variability=",  "Weather Dryness=",  "Use Handicaps=",
    "Play For Handicaps=", "Playable Holes=",    "Number Of Players=", "PlayerName=",
    "PlayerFileNr=",       "PlayerType=",        "PlayerSex=",        "PlayerHanded=",
    "PlayerMouseDir=",     "PlayerMouseSwap="};
// These are positions in kKeys, so moving or inserting a key there means renumbering here. Keys 3
// to 16 also turn their index into a storage offset.
enum : u16 {
  kKeyVersion = 0, kKeyCourse = 1, kKeyMatchVersion = 2, kKeyHoles = 17, kKeyPlayers = 18,
  kKeyPlayerName = 19, kKeyFileNr = 20, kKeyType = 21
};
// Offset in the record of the still-to-play flags and of the holes-still-to-play count.
constexpr u32 kFlagsOffset = 74;
constexpr u32 kCountKey = 10;
constexpr u32 kLeftKey = 11;

// The u16 that a key of index 3-16 stores in; all of them lie in the match settings.
u8* KeyWord(QckRecord* r, u32 index) { return r->match.data() + (4 + 2 * index - 8); }
// Key k lies at byte 4 + 2k of the encoded record, and the match settings begin at byte 8 there.
// Key 10, the number of holes, is thus at record byte 24 and match byte 16.
const u8* KeyWord(const QckRecord& r, u32 index) { return r.match.data() + (4 + 2 * index - 8); }
// Holes count from 0 here: hole 0 is at match byte 66 and hole 17 at match byte 100. The file's
// text counts them from 1.
u8* FlagWord(QckRecord* r, u32 hole) { return r->match.data() + (kFlagsOffset - 8 + 2 * hole); }

// A decimal number at the start of `s` (blanks skipped); false when there is none or it does
// not fit `limit`.
bool ParseNumber(std::string_view* s, u32 limit, u32* out) {
  // Both the view and the output change only on success. From "  12, 5" it takes 12 and leaves ",
  // 5" for the next call.
  size_t i = 0;
  while (i < s->size() && ((*s)[i] == ' ' || (*s)[i] == '\t')) ++i;
  u32 value = 0;
  size_t digits = 0;
  while (i < s->size() && (*s)[i] >= '0' && (*s)[i] <= '9') {
    value = value * 10 + static_cast<u32>((*s)[i] - '0');
    // Checking after each digit also prevents wrap-around: with a limit of 65535 the next step
    // reaches at most 655359, well inside 32 bits.
    if (value > limit) return false;
    ++i;
    ++digits;
  }
  if (digits == 0) return false;
  s->remove_prefix(i);
  *out = value;
  return true;
}

// "major.minor": two numbers around one separator character.
bool ParseVersion(std::string_view s, u16* major, u16* minor) {
  // The parts are separate whole numbers, not a decimal fraction: "1.02" and "1.2" both give minor
  // 2, while "1.20" gives 20. The outputs are written only when both parts were read.
  u32 a = 0;
  u32 b = 0;
  if (!ParseNumber(&s, 0xFFFF, &a) || s.empty()) return false;
  s.remove_prefix(1);
  if (!ParseNumber(&s, 0xFFFF, &b)) return false;
  *major = static_cast<u16>(a);
  *minor = static_cast<u16>(b);
  return true;
}

// A piece longer than 95 characters is cut off, so text of unbounded length, such as the hole
// list, has to be added in several calls.
void Append(std::string* text, const char* format, auto... values) {
  char line[96];
  std::snprintf(line, sizeof line, format, values...);
  *text += line;
}

// A stand-by golfer for when player file 1 cannot be loaded; the name is the game's text for a new
// human followed by 1, cut to the size of the name field.
PlayerRecord DefaultPlayer() {
  PlayerRecord player;
  player.details.fileNumber = 1;
  player.details.type = kPlrTypeHuman;
  std::snprintf(player.details.name.data(), player.details.name.size(), "%s %u",
                WinGetTextFromID(kTxtNewHumanName), 1u);
  return player;
}

}  // namespace

void QckEncodeRecord(const QckRecord& r, std::span<u8, kQckRecordSize> out) {
  // Clearing first gives a defined value to bytes that no field below covers.
  std::fill(out.begin(), out.end(), 0);
  u8* p = out.data();
  WriteLeU16(p + 0, r.versionMajor);
  WriteLeU16(p + 2, r.versionMinor);
  WriteLeU32(p + 4, r.course);
  std::memcpy(p + 8, r.match.data(), r.match.size());
  std::memcpy(p + 136, r.spare.data(), r.spare.size());
  WriteLeU16(p + 140, r.numPlayers);
  // The players start at byte 142, and 1918 - 142 leaves 1776 bytes, which is four records of 444.
  // All four slots are stored, whatever numPlayers says.
  for (u32 i = 0; i < kQckMaxPlayers; ++i) {
    PlrEncodeRecord(r.players[i], std::span<u8, kPlrRecordSize>(p + 142 + i * kPlrRecordSize, kPlrRecordSize));
  }
}

// Uses the same offsets as QckEncodeRecord; a change to one must be made in both. Nothing is
// checked here, so numPlayers comes back exactly as stored.
QckRecord QckDecodeRecord(std::span<const u8, kQckRecordSize> bytes) {
  const u8* p = bytes.data();
  QckRecord r;
  r.versionMajor = ReadLeU16(p + 0);
  r.versionMinor = ReadLeU16(p + 2);
  r.course = ReadLeU32(p + 4);
  std::memcpy(r.match.data(), p + 8, r.match.size());
  std::memcpy(r.spare.data(), p + 136, r.spare.size());
  r.numPlayers = ReadLeU16(p + 140);
  for (u32 i = 0; i < kQckMaxPlayers; ++i) {
    r.players[i] =
        PlrDecodeRecord(std::span<const u8, kPlrRecordSize>(p + 142 + i * kPlrRecordSize, kPlrRecordSize));
  }
  return r;
}

std::string QckFormatText(const QckRecord& r) {
  std::string text;
  // The minor number is padded to two digits, so version 1.2 is written as "1.02", which
  // ParseVersion reads back as 1 and 2.
  Append(&text, "%s%d.%02d\r\n", kKeys[kKeyVersion], r.versionMajor, r.versionMinor);
  Append(&text, "%s%d\r\n", kKeys[kKeyCourse], static_cast<int>(r.course));
  Append(&text, "%s%d.%02d\r\n", kKeys[kKeyMatchVersion], ReadLeU16(r.match.data()), ReadLeU16(r.match.data() + 2));
  for (u32 k = 4; k <= 16; ++k) {
    // The holes-still-to-play count is left out because a quick start begins a new round; the
    // loader sets it from the number of holes.
    if (k == kLeftKey) continue;
    Append(&text, "%s%d\r\n", kKeys[k], ReadLeU16(KeyWord(r, k)));
  }
  text += kKeys[kKeyHoles];
  bool first = true;
  for (u32 h = 0; h < kMatchHoleCount; ++h) {
    // Only flagged holes are listed, numbered from 1: flags on holes 0, 1 and 4 give "1, 2, 5".
    // With no flag set the key stands alone on its line.
    if (ReadLeU16(r.match.data() + (kFlagsOffset - 8 + 2 * h)) == 0) continue;
    Append(&text, first ? "%d" : ", %d", static_cast<int>(h + 1));
    first = false;
  }
  text += "\r\n";
  Append(&text, "%s%d\r\n", kKeys[kKeyPlayers], r.numPlayers);
  const u16 count = std::min<u16>(r.numPlayers, kQckMaxPlayers);
  for (u16 i = 0; i < count; ++i) {
    // The file number must come before the type, because the parser takes the type line as the end
    // of a player and moves on to the next one.
    Append(&text, "%s%08lu\r\n", kKeys[kKeyFileNr], static_cast<unsigned long>(r.players[i].details.fileNumber));
    // The player's type line ends with a bare line feed, as files of the game always have.
    Append(&text, "%s%03ld\n", kKeys[kKeyType], static_cast<long>(r.players[i].details.type));
  }
  return text;
}

// Fields are stored as their lines are read, so a refusal can leave the record half changed. Keys
// that do not appear keep what the record held before, which is why the loader fills in defaults
// first.
u16 QckParseText(std::string_view text, QckRecord* r) {
  u16 wanted = 1;
  u16 completed = 0;
  // One player is expected until the player-count line says otherwise. Reading stops once that
  // many type lines have been seen, and whatever follows is not even checked.
  while (!text.empty() && completed < wanted) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // The last line may lack its line feed; the rest of the text is then taken as that line and
    // the loop ends.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.size() > kMaxLine) return 0;
    // The writer makes printable lines only; other bytes are a damaged file.
    for (const char c : line) {
      const auto b = static_cast<unsigned char>(c);
      if ((b < 32 && c != '\r' && c != '\t') || b > 126) return 0;
    }
    // A semicolon starts a remark that runs to the end of the line. It is cut only after the
    // length and character checks, so those apply to the remark too.
    if (const size_t semi = line.find(';'); semi != std::string_view::npos) line = line.substr(0, semi);
    u32 key = kKeys.size();
    for (u32 k = 0; k < kKeys.size(); ++k) {
      if (line.starts_with(kKeys[k])) {
        key = k;
        break;
      }
    }
    // Blank lines and unknown keys are skipped, whereas a known key with a bad value refuses the
    // whole text. Keys must start the line and match in upper and lower case.
    if (key == kKeys.size()) continue;
    std::string_view value = line.substr(std::strlen(kKeys[key]));
    // What follows a value may only be blanks: anything else is a damaged line.
    while (!value.empty() && (value.back() == '\r' || value.back() == ' ' || value.back() == '\t')) {
      value.remove_suffix(1);
    }
    // A minus sign or a letter is refused here, before a number parser could stop in front of it
    // and accept the digits already read.
    for (const char c : value) {
      if (c != ' ' && c != ',' && c != '.' && c != '\t' && (c < '0' || c > '9')) return 0;
    }
    u32 number = 0;
    switch (key) {
      case kKeyVersion:
        if (!ParseVersion(value, &r->versionMajor, &r->versionMinor)) return 0;
        if (r->versionMajor == 0) return 0;
        // Versions 1.0 and 1.1 are refused; 1.2 and later, including a higher major number, pass.
        if (r->versionMajor == 1 && r->versionMinor < 2) return 0;
        break;
      case kKeyCourse:
        if (!ParseNumber(&value, 0xFFFF, &number)) return 0;
        r->course = number;
        break;
      case kKeyMatchVersion: {
        u16 major = 0;
        u16 minor = 0;
        if (!ParseVersion(value, &major, &minor)) return 0;
        WriteLeU16(r->match.data(), major);
        WriteLeU16(r->match.data() + 2, minor);
        break;
      }
      case kKeyHoles: {
        // The old flags go first, otherwise holes from the defaults would stay in play beside
        // those the line names.
        for (u32 h = 0; h < kMatchHoleCount; ++h) WriteLeU16(FlagWord(r, h), 0);
        u16 count = 0;
        for (;;) {
          while (!value.empty() && (value.front() == ' ' || value.front() == ',' || value.front() == '\t')) {
            value.remove_prefix(1);
          }
          if (value.empty() || value.front() == '\r') break;
          // Zero is refused separately because number - 1 would wrap round and address memory far
          // outside the flags.
          if (!ParseNumber(&value, kMatchHoleCount, &number) || number == 0) return 0;
          // A hole named twice is still one hole.
          if (ReadLeU16(FlagWord(r, number - 1)) == 0) ++count;
          WriteLeU16(FlagWord(r, number - 1), 1);
        }
        // The count comes from the list itself: "1, 2, 2, 5" gives 3. It replaces the value of the
        // number-of-holes line, which the writer puts earlier in the file.
        WriteLeU16(KeyWord(r, kCountKey), count);
        break;
      }
      case kKeyPlayers:
        if (!ParseNumber(&value, kQckMaxPlayers, &number)) return 0;
        r->numPlayers = static_cast<u16>(number);
        wanted = r->numPlayers;
        break;
      case kKeyFileNr:
        if (completed >= kQckMaxPlayers || !ParseNumber(&value, 0xFFFF, &number)) return 0;
        r->players[completed].details.fileNumber = static_cast<u16>(number);
        break;
      case kKeyType:
        if (completed >= kQckMaxPlayers || !ParseNumber(&value, 3, &number)) return 0;
        if (number != kPlrTypeHuman && number != kPlrTypeComputer) return 0;
        r->players[completed].details.type = static_cast<u8>(number);
        // The type line closes a player: later file-number and type lines go to the next slot.
        ++completed;
        break;
      case kKeyPlayerName:
      case 22: case 23: case 24: case 25:
        // Lines the game never writes: a hand-made file, not one to start a game from.
        return 0;
      default:
        if (!ParseNumber(&value, 0xFFFF, &number)) return 0;
        // The remaining keys, 3 to 16, are stored as plain 16-bit words with no check of their
        // meaning beyond the 65535 limit.
        WriteLeU16(KeyWord(r, key), static_cast<u16>(number));
        break;
    }
  }
  // The number of finished players replaces the announced one, so a text announcing three but
  // holding two type lines gives 2. With none finished, the player already in slot 0 stands.
  r->numPlayers = completed == 0 ? 1 : completed;
  // This notices missing version lines only if the caller put kUnread in these four fields
  // beforehand, as the loader does.
  if (r->versionMajor == kUnread || r->versionMinor == kUnread || ReadLeU16(r->match.data()) == kUnread ||
      ReadLeU16(r->match.data() + 2) == kUnread) {
    return 0;
  }
  return 1;
}

void QckWriteQuickstartFile(const QckRecord& record) {
  FilStream* stream = nullptr;
  if (FilOpenStream(&stream, kQckFileName, kFilStreamWrite | kFilStreamBinary) != kErrNone) return;
  const std::string text = QckFormatText(record);
  MemHandle handle = 0;
  void* pointer = nullptr;
  // The length includes the terminating zero, which the loader demands at the end of an enciphered
  // text.
  const u32 size = std::max<u32>(2000, static_cast<u32>(text.size() + 1));
  if (MemAllocateMemory(size, &handle, &pointer, MID_QSTART, 0) != kErrNone) {
    FilCloseStream(stream);
    ErrFatalMessage("Cannot save quickstart file!");
    return;
  }
  std::memcpy(pointer, text.c_str(), text.size() + 1);
  u32 length = static_cast<u32>(text.size() + 1);
  UtlEncipherFile(&handle, &length);
  // The cipher receives the handle and the length by address and may change both, so the pointer
  // is fetched again rather than reused.
  if (const ErrorCode error = MemGetPointerFromID(handle, &pointer); error != kErrNone) ErrFatalError(error);
  FilStreamWrite(pointer, 1, length, stream);
  FilCloseStream(stream);
  MemFreeMemory(&handle);
  // From here the file is the source again, so the next load reads it instead of accepting the
  // record in memory.
  gFresh = 0;
}

void QckSaveQuickstartData() {
  gRecord.versionMajor = kQckVersionMajor;
  gRecord.versionMinor = kQckVersionMinor;
  gRecord.course = CrsGetCurrentCourse();
  MatchCopySettings(&gRecord.match);
  const u16 count = std::min<u16>(PlrGetNumPlayers(), kQckMaxPlayers);
  gRecord.numPlayers = count;
  for (u16 i = 0; i < count; ++i) {
    // Player numbers start at 1, while the record's slots start at 0.
    PlayerRecord slot = PlrGetPlayerRecord(PlrGetIndexFromNumber(static_cast<u16>(i + 1)));
    const u8 type = slot.details.type == kPlrTypeComputer ? kPlrTypeComputer : kPlrTypeHuman;
    PlrAiRecord ai{};
    PlayerRecord saved;
    // The stored player file is preferred to the golfer in play; if there is none or it cannot be
    // read, the live record is kept.
    if (PlrSavedPlayerExists(slot.details.fileNumber, type) != 0 &&
        PlrLoadPlayerRecord(&saved, &ai, slot.details.fileNumber, type) == kErrNone) {
      slot = saved;
    }
    slot.details.type = type;
    gRecord.players[i] = slot;
  }
  QckWriteQuickstartFile(gRecord);
}

void QckResetQuickstartData() {
  gRecord = QckRecord{};
  gRecord.versionMajor = kQckVersionMajor;
  gRecord.versionMinor = kQckVersionMinor;
  gRecord.course = 3;
  // The course and the holes in play must be settled before MatchCopySettings takes its copy, or
  // the record would miss them. A course that fails to load is not made current, but the reset
  // goes on.
  CrsUnloadCourse();
  if (CrsLoadCourseFile(gRecord.course) == kErrNone) CrsSetCurrentCourse(gRecord.course);
  // Before any match set-up no hole is in play; the standard quick start is the whole course.
  bool anyHole = false;
  for (u16 h = 0; h < kMatchHoleCount; ++h) anyHole = anyHole || MatchGetHoleInPlay(h) != 0;
  if (!anyHole) {
    for (u16 h = 0; h < kMatchHoleCount; ++h) MatchSetHoleInPlay(h, 1);
  }
  MatchCopySettings(&gRecord.match);
  gRecord.numPlayers = 1;
  gRecord.players[0] = DefaultPlayer();
  // Player file 1 is created only when absent, so an existing golfer is not overwritten.
  if (PlrSavedPlayerExists(1, kPlrTypeHuman) == 0) {
    PlrResetAll();
    PlrNewPlayerDetails(kPlrTypeHuman);
    if (const ErrorCode error = PlrSavePlayerDetails(1, kPlrTypeHuman); error != kErrNone) ErrFatalError(error);
  }
  PlrAiRecord ai{};
  PlayerRecord saved;
  if (PlrLoadPlayerRecord(&saved, &ai, 1, kPlrTypeHuman) == kErrNone) gRecord.players[0] = saved;
  gRecord.players[0].details.fileNumber = 1;
  gRecord.players[0].details.type = kPlrTypeHuman;
  // Only memory has been reset at this point; the settings file is untouched, and this mark keeps
  // the next load from reading it over the defaults.
  gFresh = 1;
}

u16 QckLoadQuickstartData() {
  if (gFresh != 0) return 1;
  // Supplies values for whatever the file leaves out, such as course 3 when it has no course line.
  // The reset marks the record as fresh, which has to be undone because the file is still to be
  // read.
  QckResetQuickstartData();
  gFresh = 0;
  gRecord.versionMajor = kUnread;
  gRecord.versionMinor = kUnread;
  WriteLeU16(gRecord.match.data(), kUnread);
  WriteLeU16(gRecord.match.data() + 2, kUnread);
  MemHandle handle = 0;
  if (FilLoadFile(kQckFileName, &handle, 0) == 0) return 0;
  u32 length = FilGetLastLoadSize();
  const ErrorCode cipher = UtlDecipherFile(&handle, &length);
  // A file that was never enciphered is accepted as plain text; any other cipher error ends the
  // load.
  if (cipher != kErrNone && cipher != kErrNotEnciphered) {
    MemFreeMemory(&handle);
    return 0;
  }
  void* pointer = nullptr;
  std::string text;
  if (MemGetPointerFromID(handle, &pointer) == kErrNone && pointer != nullptr) {
    text.assign(static_cast<const char*>(pointer), length);
  }
  // The text has been copied by now, so the block can be released before the checks that may
  // return early.
  MemFreeMemory(&handle);
  // The writer enciphers the text with its terminating zero: an enciphered text without it at
  // its end is damaged. A plain file ends where it ends, or at a zero.
  if (cipher == kErrNone && (text.empty() || text.find('\0') != text.size() - 1)) return 0;
  if (const size_t zero = text.find('\0'); zero != std::string::npos) text.resize(zero);
  if (QckParseText(text, &gRecord) == 0) return 0;
  CrsUnloadCourse();
  if (CrsLoadCourseFile(gRecord.course) != kErrNone) return 0;
  CrsSetCurrentCourse(gRecord.course);
  // The file does not carry the holes-still-to-play count, so it starts equal to the number of
  // holes. This must precede MatchLoadSettings, which receives the record's settings.
  WriteLeU16(KeyWord(&gRecord, kLeftKey), ReadLeU16(KeyWord(gRecord, kCountKey)));
  if (MatchLoadSettings(gRecord.match) == 0) return 0;
  for (u16 h = 0; h < kMatchHoleCount; ++h) MatchSetHoleInPlay(h, ReadLeU16(FlagWord(&gRecord, h)));
  for (u16 i = 0; i < gRecord.numPlayers; ++i) {
    // By now the course and match settings are already live, and a missing player file does not
    // undo them. A caller that gets 0 must not assume the earlier state.
    if (PlrSavedPlayerExists(gRecord.players[i].details.fileNumber, gRecord.players[i].details.type) == 0) return 0;
  }
  return 1;
}

u16 QckGetNumPlayers() { return std::min<u16>(gRecord.numPlayers, kQckMaxPlayers); }

namespace {
// The getters below go through this bounds check: an index at or past the player count gives null,
// which they turn into 0 or an empty string.
const PlayerDetails* Player(u16 index) {
  return index < QckGetNumPlayers() ? &gRecord.players[index].details : nullptr;
}
}  // namespace

u16 QckGetPlayerFileNumber(u16 index) { return Player(index) ? Player(index)->fileNumber : 0; }
u8 QckGetPlayerType(u16 index) { return Player(index) ? Player(index)->type : 0; }
const char* QckGetPlayerName(u16 index) { return Player(index) ? Player(index)->name.data() : ""; }
u16 QckGetPlayerFlagBit0(u16 index) { return Player(index) ? (Player(index)->flags & 1) : 0; }
u16 QckGetPlayerFlagBit1(u16 index) { return Player(index) ? ((Player(index)->flags >> 1) & 1) : 0; }
u8 QckGetPlayerGolfer(u16 index) { return Player(index) ? Player(index)->golfer : 0; }

// Replaces the player in memory only; the file and the fresh mark stay as they are. The other
// slots keep their data but are hidden by the count of 1.
void QckSetSinglePlayer(std::span<const u8, kPlrRecordSize> record) {
  gRecord.players[0] = PlrDecodeRecord(record);
  gRecord.numPlayers = 1;
}

u16 QckStoredSettingsExist() { return FilAccess(kQckFileName, 0) == 0 ? 1 : 0; }

// Both buttons get the same class, so their shared procedure can tell them apart only by their
// order in the dialogue. The answer says whether the box was opened, not which button was chosen.
u16 QckConfirmReset() {
  char text[512];
  std::snprintf(text, sizeof text, "%s\n%s", WinGetTextFromID(kTxtQuickStartResetIntro),
                WinGetTextFromID(kTxtQuickStartResetQuestion));
  const WinHandle screen =
      WinWindowIDExists(kMainMenuWindow) ? WinGetWinHandleFromWindowID(kMainMenuWindow) : WinGetCurrentScreenWindow();
  // Yes (the reset, which goes on to the first tee) is the default: the pointer rests on it.
  return WinCreateMessageDialog(screen, 2, text, kConfirmClass, kConfirmClass) == kErrNone ? 1 : 0;
}

i16 QckConfirmButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg != kWmLeftUp) return WinDialogButtonProc(hwnd, msg, wParam, lParam);
  const WinHandle dialog = WinGetParent(hwnd);
  // The dialogue's text comes first among its children; the reset is its first button.
  WinHandle firstButton = 0;
  for (u16 i = 0; dialog != 0 && firstButton == 0; ++i) {
    const WinHandle child = WinGetChildWindow(dialog, i);
    if (child == 0) break;
    if (WinGetWindowClass(child) == kConfirmClass) firstButton = child;
  }
  // Which button was clicked is settled before the dialogue's own handler runs, since the child
  // list may not outlast that call.
  const bool first = firstButton == hwnd;
  WinDialogButtonProc(hwnd, msg, wParam, lParam);
  const WinHandle screen = WinGetSavedScreen();
  if (screen != 0) WinRestoreChildWindows(screen);
  if (first) {
    QckResetQuickstartData();
    if (WinWindowIDExists(kQuickStartButton)) {
      // Acts as a click on the quick-start button. The reset has just set gFresh, so a load made
      // in response answers 1 without touching the unreadable file.
      WinSendMessage(WinGetWinHandleFromWindowID(kQuickStartButton), kWmLeftUp, 0, 0);
    }
  } else {
    WinResetPointerWindow();
    WinRepaintAll();
  }
  return 1;
}

// Returns the module to its state at program start, so the next load has to go to the file.
void QckForgetForTests() {
  gRecord = QckRecord{};
  gFresh = 0;
}
// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kQuickStartReset(kStateLayerScreens, QckForgetForTests);
