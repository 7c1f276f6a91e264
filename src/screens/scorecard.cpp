/*
 * Builds the score card window and carries the game on from it: to the next hole, the next round
 * or the end. ScdCreateScoreCard keeps one screen and makes a fresh page in it, for the group on
 * the course or for the sorted standings, and ScdRefreshScoreCard fills that page from the player
 * and match modules. gScorecard holds the page, the scroll position and the tournament countdown
 * between rebuilds. Builders and refreshers meet only through window ids computed from line and
 * row numbers, so both must use the same arithmetic. Reading a player's figures moves the shared
 * current player, who has to be put back afterwards.
 */
#include "screens/scorecard.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/automsg.h"
#include "core/errors.h"
#include "core/memory.h"
#include "core/textids.h"
#include "course/course.h"
#include "play/media.h"
#include "display/font.h"
#include "display/screen.h"
#include "net/gameclient.h"
#include "net/netcore.h"
#include "net/netstage.h"
#include "netscreens/lobby.h"
#include "play/game.h"
#include "play/gamesound.h"
#include "play/gametexts.h"
#include "play/hcppanel.h"
#include "sim/handicaps.h"
#include "play/holeplay.h"
#include "play/holestart.h"
#include "sim/matchsettings.h"
#include "play/player.h"
#include "play/savedrounds.h"
#include "play/savefolders.h"
#include "sim/scoring.h"
#include "sim/standings.h"
#include "screens/frontend.h"
#include "screens/playscreen.h"
#include "screens/savescreen.h"
#include "window/dialogue.h"
#include "window/slider.h"
#include "window/winclasses.h"
#include "window/wingeom.h"
#include "window/winloop.h"
#include "window/winlooks.h"
#include "window/window.h"
#include "platform/statereset.h"
#include "window/winclassids.h"

namespace {

constexpr u16 kScreenClass = kWcScoreCard;
constexpr u16 kPageClass = kWcScoreCardPage;
constexpr u16 kTextClass = kWcText;
constexpr u16 kPictureClass = kWcPicture;
constexpr u16 kHoleSliderClass = kWcScoreCardHoleSlider;
constexpr u16 kRowSliderClass = kWcScoreCardRowSlider;
constexpr u16 kContinueClass = kWcScoreCardContinueButton;
constexpr u16 kQuitClass = kWcScoreCardQuitButton;
constexpr u16 kSaveClass = kWcScoreCardSaveButton;
constexpr u16 kSaveRoundClass = kWcScoreCardSaveRoundButton;
constexpr u16 kPageButtonClass = kWcScoreCardPageButton;
constexpr u16 kSaveRoundYesClass = kWcScoreCardSaveRoundYes;
constexpr u16 kQuitYesClass = kWcQuitYesButton;
constexpr u16 kDialogueCloseClass = kWcDialogueCloseButton;
constexpr WindowID kPlayWindow = 200;
constexpr WindowID kChatPanel = 4000;
constexpr WindowID kPanel3006 = 3006;
constexpr WindowID kPanel3008 = 3008;

constexpr u16 kFontCells = kFontFutBcn10;
constexpr u16 kFontTitle = kFontFutXb14Italic;
constexpr u16 kBusyCursor = 8;
constexpr u16 kKeyEscape = 27;
constexpr u16 kKeyEnter = 13;
constexpr u16 kProgramFolder = 11;  // names relative to the start folder
constexpr u16 kClickMessage = 52;
constexpr u32 kAutoClickMs = 100;
constexpr u16 kCellFlags = 0xA00;   // centred, tight
constexpr u16 kNameFlags = 0x900;   // left, tight
constexpr u16 kHeadingFlags = 0x1A00;
constexpr u16 kButtonFlags = 0x1210;
constexpr u16 kStatusFlags = 0x1A01;
constexpr u8 kCellColour = 20;
// The most rows a page of standings can show. With more players than this the row slider gets more
// than one step.
constexpr u16 kVisibleRows = 16;
constexpr u16 kHoleColumns = 9;
// The first column is counted from 0, so its highest value 9 puts hole 10 on the left and hole 18
// in the ninth column.
constexpr u16 kLastFirstColumn = 9;
// This limit and the next count the closing zero byte, so the texts hold at most 199 and 99
// characters.
constexpr std::size_t kTournamentMessageSize = 200;
constexpr std::size_t kLeadersSize = 100;

// Grid geometry: the hole cells start at x 234 and stand 32 apart; rows stand 19 apart.
constexpr u16 kRowPitch = 19;
constexpr u16 kCellX = 234;
constexpr u16 kCellW = 32;
constexpr u16 kCellH = 20;
constexpr u16 kTotalX = kCellX + kHoleColumns * kCellW;  // 522
constexpr u16 kTotalW = 40;
constexpr u16 kLabelX = 175;
constexpr u16 kLabelW = 50;
constexpr u16 kGroupX = 17;
constexpr u16 kNameX = 50;
constexpr u16 kNameW = 89;
// The handicap cell starts where the name cell ends (50 + 89 = 139). The numbers are written out,
// not derived, so moving one means moving the other.
constexpr u16 kHandicapX = 139;
constexpr u16 kHandicapW = 49;
// The gap under a group's block by players per group 1..4.
constexpr std::array<u16, 4> kGroupGap = {2, 3, 4, 3};

// The cell type by format (0..7) and row kind: 2 gross, 3 net, 4 the hole's value.
constexpr std::array<std::array<u16, 2>, 8> kCellTypes = {{
    {3, 2}, {4, 3}, {4, 3}, {4, 3}, {4, 3}, {4, 3}, {2, 3}, {3, 2},
}};

// What outlives a page: switching pages destroys and rebuilds the page window, and the new one
// takes its column, row and kind from here.
struct ScorecardState {
  // 1 shows the group on the course, 0 the standings of the whole field.
  u16 pageFlag = 1;
  // The page the player last chose with a mouse click. A page change made by the program through
  // kWmSelect leaves it alone, so that mode 2 of ScdCreateScoreCard can return to the player's own
  // choice.
  u16 rememberedPage = 1;
  // Counted from 0 and kept within 0 to 9: column i shows hole firstColumn + i + 1.
  i16 firstColumn = 0;
  // Index into the sorted standings of the player on the top line. The group page does not use it
  // when choosing its players.
  i16 firstRow = 0;
  // Player rows of the current page including those scrolled out of sight; RowSliderSteps works
  // out the slider's range from it.
  u16 rowCount = 64;
  // Follows pageFlag and is set with it in ScdCreateScoreCard. A refresh does nothing while no
  // window with this id exists.
  WindowID pageId = kScdGroupPage;
  // Timer ticks left until the simulated groups play on. Starting at 1 makes the first tick that
  // counts advance them at once.
  i32 countdown = 1;
};
ScorecardState gScorecard;

// For calls whose failure cannot be handed back, such as those in window procedures. kErrNone
// passes through without effect.
void Fatal(ErrorCode error) {
  if (error != kErrNone) ErrFatalError(error);
}

bool Exists(WindowID wid) { return WinWindowIDExists(wid) != 0; }
// Gives 0 for a window that does not exist, and callers use that as their test, so the id is
// checked before the handle is asked for.
WinHandle Handle(WindowID wid) { return Exists(wid) ? WinGetWinHandleFromWindowID(wid) : 0; }
WinHandle Screen() { return Handle(kScdScreen); }

u16 Format() { return MatchGetFormat(); }
bool InTournament() { return MatchGetExtOption(kMoTournament) != 0; }
// Just the value 1 counts as playing with handicap strokes here, whereas ScdComputeLayout asks
// whether the option is 0.
bool Handicaps() { return MatchGetOption(kMoHandicapStrokes) == 1; }
// Used for the buttons that would change the course of the game. A control state of 2 or more gets
// them enabled; below that they are made with style 1 in its place.
u32 ActiveStyle() { return NscGetControlState() > 1 ? kWsEnabled : 1u; }

// In a network game only the machine that controls the screens takes the game on from the card.
bool ControlledElsewhere() { return NETIsGameActive() != 0 && NscGetControlState() < 2; }

// A window that is not there is skipped without an error, so refresh code can write to cells that
// the present layout did not build.
void SetString(WindowID wid, const char* text, u16 flags) {
  if (const WinHandle hwnd = Handle(wid); hwnd != 0) Fatal(WinSetWindowString(hwnd, text, flags));
}

void Repost(WinHandle hwnd, WindowMessage msg, u32 delay) {
  // Removing what is pending first leaves one message of this kind waiting for the window. Without
  // it, a second start of the timer would set two chains of ticks running side by side.
  WinRemoveDelayedMessages(hwnd, msg);
  WinPostDelayedMessage(delay, hwnd, msg, 0, 0);
}

// In automatic-message mode continue is clicked by itself shortly after.
void AutoClickContinue() {
  // Runs from RefreshTitle, so it can be reached many times for one card; Repost keeps that to a
  // single waiting click.
  if (AutoMsgIsEnabled() == 0 || !Exists(kScdContinueButton)) return;
  Repost(Handle(kScdContinueButton), kClickMessage, kAutoClickMs);
}
void DropAutoClicks() {
  if (AutoMsgIsEnabled() != 0 && Exists(kScdContinueButton)) {
    // A click queued while the round was still on would otherwise dismiss the summary the moment
    // it appears.
    WinRemoveDelayedMessages(Handle(kScdContinueButton), kClickMessage);
  }
}

// The slots of the group on the course, in table order.
std::vector<u16> GroupSlots() {
  std::vector<u16> slots;
  for (u16 s = 0; s < kPlrSlotCount; ++s) {
    const PlayerRecord* r = PlrGetSlotRecord(s);
    // State 0 marks a slot without a player, and group 0 is the group on the course; the other
    // groups belong to the rest of the field.
    if (r != nullptr && r->state != 0 && r->group == 0) slots.push_back(s);
  }
  return slots;
}

// The holes of the round (1..18), in order.
std::vector<u16> RoundHoles() {
  std::array<u16, kMatchHoleCount> saved{};
  MatchGetSavedHoles(&saved);
  std::vector<u16> holes;
  // The saved list is indexed from 0 and the result counts from 1: a mark at index 9 becomes hole
  // 10.
  for (u16 h = 0; h < kMatchHoleCount; ++h) {
    if (saved[h] != 0) holes.push_back(static_cast<u16>(h + 1));
  }
  return holes;
}

}  // namespace

u16 ScdHoleOfRound() {
  // Counts the round's holes that are out of play, plus the current one, which counts once whether
  // or not it is still in play. With holes 1 to 4 done and hole 5 being played the answer is 5.
  // With hole 0 current and every hole still in play it is 0, which BuildPageFoot words
  // differently.
  const std::vector<u16> holes = RoundHoles();
  const u16 current = CrsGetCurrentHole();
  u16 n = 0;
  for (const u16 h : holes) {
    if (MatchGetHoleInPlay(static_cast<u16>(h - 1)) == 0 || h == current) ++n;
  }
  return n;
}

namespace {

// Item 5 of the course information is the hole's par and depends on the tee; RefreshParRows reads
// the same item for the par row.
i16 ParOf(u16 hole) { return static_cast<i16>(CrsGetCourseInfo(5, hole, static_cast<u16>(MatchGetOption(kMoTee)))); }

// ---- bounded texts ------------------------------------------------------------------------------

// A text that never grows past `limit` - 1 bytes: what does not fit is left out.
struct Bounded {
  // Counts the closing zero byte a C string of this text would need.
  std::size_t limit;
  std::string text;
  // The + 1 is that zero byte. With a limit of 100 and 90 characters held, 9 more fit (90 + 9 + 1
  // = 100) and 10 do not.
  bool Fits(std::size_t more) const { return text.size() + more + 1 <= limit; }
  void Add(const std::string& part) {
    // Comparing before subtracting keeps the unsigned result from wrapping round to a huge room
    // once the text is full; a full text then takes nothing more.
    const std::size_t room = limit - 1 > text.size() ? limit - 1 - text.size() : 0;
    text += part.substr(0, room);
  }
};

// The language line cut at its first "%s, %s": the part before and the part after (the part
// after keeps its own format). A line without it is a broken language file.
void SplitAtNameList(TextID id, std::string* before, std::string* after) {
  const std::string line = WinGetTextFromID(id);
  const std::size_t at = line.find("%s, %s");
  // The two assignments that follow still cope with a missing list, should this call return: the
  // whole line becomes the part before and the part after stays empty. Otherwise the part after
  // starts 6 characters on, the length of "%s, %s".
  if (at == std::string::npos) ErrFatalMessage("Illegal text string in language file GOLFTXT.***");
  *before = line.substr(0, at == std::string::npos ? line.size() : at);
  *after = at == std::string::npos ? "" : line.substr(at + 6);
}

// Language lines are data: only the one conversion the line is meant to hold is honoured.
std::string Guarded(const char* format, const char* allowed, ...) {
  // `allowed` spells the expected conversions by letter: "s" for one string, "dd" for two ints.
  // Variable arguments are not checked by the compiler, so what a caller passes must agree with it
  // in number and type. The result is limited to this buffer of 256 bytes.
  char out[256];
  va_list args;
  va_start(args, allowed);
  ErrFormatGuarded(out, sizeof out, format, allowed, args);
  va_end(args);
  return out;
}
// The type of the last argument selects the overload: a C string goes with "s", an int with "d". A
// u16 count is promoted to int and so takes the second form.
std::string FormatWith(const std::string& format, const char* name) { return Guarded(format.c_str(), "s", name); }
std::string FormatWith(const std::string& format, int number) { return Guarded(format.c_str(), "d", number); }
std::string FormatLine(TextID id, const char* name) { return FormatWith(WinGetTextFromID(id), name); }
std::string FormatLine(TextID id, int number) { return FormatWith(WinGetTextFromID(id), number); }

// head, the names each joined by `separator` (or, with `trailing`, each followed by it), then
// the tail; when the names do not all fit, those that do and ", ..." stand for the rest.
void AppendNameList(Bounded* out, const std::vector<std::string>& names, bool trailing,
                    const std::string& tail) {
  // Both forms are five characters, differing in where the separator stands: "Ann, ..." before a
  // tail that brings its own punctuation, "Ann, ..., " before a tail that follows a separator.
  const std::string ellipsis = trailing ? "..., " : ", ...";
  std::string list;
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::string next = trailing ? names[i] + ", " : (i == 0 ? names[i] : ", " + names[i]);
    const bool last = i + 1 == names.size();
    // Room for the tail is set aside for every name, and room for the ellipsis too unless the name
    // is the last. So whenever a name is accepted, cutting the list at the next one is still
    // possible. With a limit of 200, 60 characters written and a tail of 20, a name that is not
    // the last is accepted while the list with it stays within 114 (60 + 114 + 20 + 5 + 1 = 200).
    const std::size_t reserve = tail.size() + (last ? 0 : ellipsis.size());
    if (!out->Fits(list.size() + next.size() + reserve)) {
      // When not even the first name fits there is nothing to separate from, so the plain form
      // drops its leading comma.
      list += (list.empty() && !trailing) ? "..." : ellipsis;
      break;
    }
    list += next;
  }
  out->Add(list);
  out->Add(tail);
}

// ---- building ----------------------------------------------------------------------------------

ErrorCode MakeWindow(WinHandle parent, WindowID wid, u16 classId, u32 style, u16 x, u16 y, u16 w,
                     u16 h, u16 slots, WinHandle* made = nullptr) {
  WinHandle hwnd = 0;
  // An id of 0 asks for a unique one, for windows nobody looks up again, such as frames and fixed
  // labels. Windows the refresh writes to need an id of their own.
  const ErrorCode error = WinCreateWindow(&hwnd, wid != 0 ? wid : WinGetUniqueWindowID(), classId,
                                          style, x, y, w, h, parent, slots);
  if (made != nullptr) *made = hwnd;
  return error;
}

ErrorCode MakePicture(WinHandle parent, WindowID wid, u16 x, u16 y, const char* file) {
  WinHandle hwnd = 0;
  if (const ErrorCode e = MakeWindow(parent, wid, kPictureClass, 0, x, y, 0, 0, 0, &hwnd); e != kErrNone) return e;
  return WinSetWindowBitmap(hwnd, 0, file, 0);
}

// A text window holding a raw string (set later by the refresh).
ErrorCode MakeText(WinHandle parent, WindowID wid, u16 x, u16 y, u16 w, u16 h, u16 flags, u8 colour1,
                   u8 colour2, const char* text = "") {
  // Made in two steps, window and then string, so an error from either ends the building and goes
  // back to the caller.
  WinHandle hwnd = 0;
  if (const ErrorCode e = MakeWindow(parent, wid, kTextClass, 0, x, y, w, h, 0, &hwnd); e != kErrNone) return e;
  // A raw string: the flags' text-id bit would read the string's handle as a line number.
  if (const ErrorCode e = WinSetWindowString(hwnd, text, flags & ~kTxfTextId); e != kErrNone) return e;
  WinSetTextColours(hwnd, colour1, colour2);
  return kErrNone;
}

ErrorCode MakeIdText(WinHandle parent, WindowID wid, u16 x, u16 y, u16 w, u16 h, TextID text,
                     u16 flags, u8 colour1, u8 colour2) {
  return GscCreateTextControl(parent, {wid, kTextClass, x, y, w, h, 0, 0, text, flags, colour1, colour2});
}

ErrorCode BuildScreen() {
  // The screen window outlives its pages: when the player switches pages it is found here and
  // kept, and only the page inside it is replaced.
  if (Exists(kScdScreen)) return kErrNone;
  WinHandle screen = 0;
  if (const ErrorCode e = MakeWindow(kWinRootHandle, kScdScreen, kScreenClass, kWsEnabled, 0, 0, 640, 480,
                                     157, &screen);
      e != kErrNone) {
    return e;
  }
  return WinSetWindowBitmap(screen, 0, "NEWSCORE.TGA", 0);
}

ErrorCode BuildHeader(WinHandle page) {
  // A game of several rounds takes another panel picture and gets two more fields, the rounds
  // label and the round number.
  const bool rounds = MatchGetOption(kMoRounds) > 1;
  if (const ErrorCode e = MakePicture(page, 0, 213, 32, rounds ? "GRNPAN2.TGA" : "GRNPAN.TGA"); e != kErrNone) {
    return e;
  }
  char text[64];
  // The name can come back null, and passing null to a "%s" is undefined, hence the empty string
  // below.
  const char* name = CrsGetCourseName(0);
  std::snprintf(text, sizeof text, "%s: %s", WinGetTextFromID(kTxtCourseNameLabel), name != nullptr ? name : "");
  if (const ErrorCode e = MakeText(page, 0, 220, 36, 96, 16, 0x900, 32, 0, text); e != kErrNone) return e;
  if (const ErrorCode e = MakeIdText(page, 0, 330, 36, 28, 16, kTxtParLabel, 0x1900, 32, 0); e != kErrNone) return e;
  std::snprintf(text, sizeof text, "%2u",
                static_cast<unsigned>(CrsGetCourseInfo(1, 1, static_cast<u16>(MatchGetOption(kMoTee)))));
  if (const ErrorCode e = MakeText(page, 0, 358, 36, 30, 16, 0x900, 20, 0, text); e != kErrNone) return e;
  if (!rounds) return kErrNone;
  if (const ErrorCode e = MakeIdText(page, 0, 390, 36, 50, 16, kTxtRoundsLabel, 0x1900, 32, 0); e != kErrNone) {
    return e;
  }
  // The "1" just stands there until ScdRefreshScoreCard writes the real round number into this
  // window, which it finds by its id.
  return MakeText(page, kScdRoundNumber, 442, 36, 20, 16, 0x900, 20, 0, "1");
}

// The frame of one grid row: its label picture, nine hole cells and the total cells.
ErrorCode BuildRowFrame(WinHandle page, u16 y, bool split) {
  if (const ErrorCode e = MakePicture(page, 0, kLabelX, y, "GROSS.TGA"); e != kErrNone) return e;
  // The frames stand 32 apart from x 234, so the ninth starts at 490 and ends at 522, where the
  // total begins.
  for (u16 i = 0; i < kHoleColumns; ++i) {
    if (const ErrorCode e = MakePicture(page, 0, static_cast<u16>(kCellX + kCellW * i), y, "GRIDNORM.TGA");
        e != kErrNone) {
      return e;
    }
  }
  // The row of kind 0 has two figures at its end, the total and the score against par, so its
  // picture is divided. The other kind leaves the second cell empty.
  return MakePicture(page, 0, kTotalX, y, split ? "TOTASPLT.TGA" : "GRIDTOTA.TGA");
}

// The twelve windows of a row, under its cell key.
void BuildRowCells(WinHandle page, u16 key, u16 y) {
  // The ids in a row are fixed offsets from its base: 0 to 8 the holes, 9 the total, 10 the score
  // against par, 11 the label. FillRow writes by the same offsets, so a change here must be made
  // there as well.
  const WindowID base = static_cast<WindowID>(kScdCellIdBase + key);
  for (u16 i = 0; i < kHoleColumns; ++i) {
    Fatal(MakeText(page, static_cast<WindowID>(base + i), static_cast<u16>(kCellX + kCellW * i), y, kCellW, kCellH,
                   kCellFlags, kCellColour, 0));
  }
  Fatal(MakeText(page, static_cast<WindowID>(base + 9), kTotalX, y, kTotalW, kCellH, kCellFlags, kCellColour, 0));
  Fatal(MakeText(page, static_cast<WindowID>(base + 10), kTotalX + kTotalW, y, kTotalW - 1, kCellH, kCellFlags,
                 kCellColour, 0));
  Fatal(MakeText(page, static_cast<WindowID>(base + 11), kLabelX, y, kLabelW, kCellH, kCellFlags, 32, 0));
}

ErrorCode BuildPlayerLine(WinHandle page, u16 line, u16 y) {
  if (const ErrorCode e = MakePicture(page, 0, kNameX, y, "PLAYERNM.TGA"); e != kErrNone) return e;
  if (const ErrorCode e = MakePicture(page, 0, kHandicapX, y, "HCAP.TGA"); e != kErrNone) return e;
  const WindowID id = static_cast<WindowID>(kScdNameIdBase + 2 * line);
  // The width kNameW - 6 (83 pixels) is the room FillPlayerLine cuts a long name down to; both
  // places must state the same width.
  if (const ErrorCode e = MakeText(page, id, kNameX + 4, y, kNameW - 6, kCellH, kNameFlags, 32, 0); e != kErrNone) {
    return e;
  }
  return MakeText(page, static_cast<WindowID>(id + 1), kHandicapX, y, kHandicapW, kCellH, kCellFlags, 32, 0);
}

ErrorCode BuildParRows(WinHandle page, u16 top) {
  // Row 0 holds the pars and row 1 the stroke indexes. Their cells are made empty and filled by
  // RefreshParRows.
  for (u16 row = 0; row < 2; ++row) {
    const u16 y = static_cast<u16>(top + row * kRowPitch);
    if (const ErrorCode e = MakePicture(page, static_cast<WindowID>(1351 + row), 125, y, "PAR_SI.TGA"); e != kErrNone) {
      return e;
    }
    const TextID label = row == 0 ? kTxtParLabel : kTxtStrokeIndexLabel;
    if (const ErrorCode e = MakeIdText(page, 0, 130, y, 96, kCellH, label, 0x1900, 32, 0); e != kErrNone) return e;
    for (u16 i = 0; i < kHoleColumns; ++i) {
      const u16 x = static_cast<u16>(kCellX + kCellW * i);
      if (const ErrorCode e = MakePicture(page, 0, x, y, "GRIDNORM.TGA"); e != kErrNone) return e;
      const WindowID id = static_cast<WindowID>((row == 0 ? kScdParFirst : kScdStrokeIndexFirst) + i);
      if (const ErrorCode e = MakeText(page, id, x, y, kCellW, kCellH, kCellFlags, 90, 68);
          e != kErrNone) {
        return e;
      }
    }
  }
  // The par row alone gets a total, since a sum of stroke indexes would mean nothing. This window
  // also tells RefreshParRows whether the card has par rows at all.
  if (const ErrorCode e = MakePicture(page, 0, kTotalX, top, "GRIDTOTA.TGA"); e != kErrNone) return e;
  return MakeText(page, kScdParTotal, kTotalX, top, kTotalW, kCellH, kCellFlags, 20, 90);
}

ErrorCode BuildSlider(WinHandle page, WindowID wid, u16 classId, u16 x, u16 y, u16 w, u16 h, u16 flags,
                      u16 steps, u16 position) {
  WinHandle slider = 0;
  const u32 style = NscGetControlState() > 1 ? kWsEnabled : 0u;
  if (const ErrorCode e = MakeWindow(page, wid, classId, style, x, y, w, h, 4, &slider); e != kErrNone) return e;
  // The bar has to be defined before its step table is fetched below, because the table is then
  // overwritten with this card's own values.
  if (const ErrorCode e = GadDefineSliderBar(slider, flags, steps, position); e != kErrNone) return e;
  u16 count = 0;
  MemHandle table = 0;
  if (const ErrorCode e = GadGetSliderSteps(slider, &count, &table); e != kErrNone) return e;
  u8* data = nullptr;
  MemGetPointerFromID(table, &data);
  // The values run from the last step down to 0: the thumb at the start shows the first column
  // (or, vertical, at the top the first row).
  for (u16 i = 0; data != nullptr && i < count; ++i) {
    // With 10 steps the values run 9, 8, down to 0. The hole slider at position 0 therefore reads
    // 9, and ScdHoleSliderProc turns that into column 9 - 9 = 0.
    const u32 value = static_cast<u32>(count - 1 - i);
    // Copied byte by byte because the table is reached through a byte pointer, whose alignment for
    // a 32-bit write is not known.
    std::memcpy(data + 4 * i, &value, 4);
  }
  GadSetSliderPosition(slider, position);
  GadUpdateSliderThumb(slider);
  return kErrNone;
}

// One step for each possible top row. With 40 rows there are 25 steps, and the last, row 24, shows
// rows 24 to 39. Up to 16 rows give a single step, so the slider has nowhere to go.
u16 RowSliderSteps() { return gScorecard.rowCount > kVisibleRows ? static_cast<u16>(gScorecard.rowCount - kVisibleRows + 1) : 1; }

// ---- refresh ------------------------------------------------------------------------------------

void SetTitle(TextID id) {
  const WinHandle title = Handle(kScdTitle);
  if (title == 0) return;
  // The title has its own font, set just for this text. On return kFontSmall is current, whatever
  // was current before, so a caller that needs another font has to choose it again.
  ScrSetFont(kFontTitle);
  Fatal(WinSetWindowText(title, id, 0x1800));
  ScrSetFont(kFontSmall);
}

// The summary of a finished round with more to come.
void PrepareRoundSummary() {
  DropAutoClicks();
  if (NETIsGameActive() != 0) NETWaitSemaphore(kSemaphoreScoreCard, kScdScreen);
}

// The summary of the finished game: handicaps, the leader-board music, continue offered.
void PrepareGameSummary() {
  DropAutoClicks();
  // In a network game the machines wait on the score card's semaphore before the summary goes on.
  if (NETIsGameActive() != 0) {
    NETWaitSemaphore(kSemaphoreScoreCard, kScdScreen);
    // Only the game server ends the game.
    const bool host = NETIsHost() != 0;
    WinSendMessageToWindowID(kScdContinueButton, host ? kWmShow : kWmHide, 0, 0);
    WinSendMessageToWindowID(kScdContinueButton, host ? kWmEnable : kWmDisable, 0, 0);
  }
  // A tournament leaves the handicaps alone at this point.
  if (!InTournament()) HcpUpdateAfterRound(0);
  GamStartMusic(1);
  if (Exists(kScdContinueButton)) WinCentrePointerOnWindow(kScdContinueButton);
  // This mark keeps the steps above to one run: RefreshTitle is called at each refresh, and
  // without it scrolling the finished card would update the handicaps again and restart the music.
  // Continue() also reads it to learn whether the summary has been seen.
  MatchSetOption(kMoSummaryShown, 1);
}

void RefreshTitle() {
  const bool groupPage = gScorecard.pageFlag != 0;
  // The cases are tried in order: play still going on or other groups still to play, then a
  // finished round with more to come, then the finished game. Only the first of them sets off the
  // automatic click.
  if (PlrGroupsCanAdvance() != 0 || GamIsRoundOver() == 0) {
    SetTitle(groupPage ? kTxtScoreCardTitle : kTxtScoreCardTitle3);
    AutoClickContinue();
    return;
  }
  if (MatchGetOption(kMoRoundsLeft) != 0) {
    if (MatchGetOption(kMoSummaryShown) == 0) PrepareRoundSummary();
    SetTitle(groupPage ? kTxtScoreCardRoundOver : kTxtScoreCardNextRound);
    return;
  }
  if (groupPage) {
    SetTitle(kTxtScoreCardGroup);
    return;
  }
  // The summary belongs to the standings page; the group page returned above. Continue() relies on
  // this: while the summary has not been shown it switches from the group page to the standings,
  // and the refresh there ends up here.
  if (MatchGetOption(kMoSummaryShown) == 0) PrepareGameSummary();
  SetTitle(kTxtScoreCardFinal);
}

void RefreshParRows() {
  // Only a compact card has par rows, and the total cell stands for all of them.
  if (!Exists(kScdParTotal)) return;
  const u16 tee = static_cast<u16>(MatchGetOption(kMoTee));
  unsigned total = 0;
  char text[16];
  for (u16 i = 0; i < kHoleColumns; ++i) {
    const u16 hole = static_cast<u16>(gScorecard.firstColumn + i + 1);
    const unsigned par = static_cast<unsigned>(CrsGetCourseInfo(5, hole, tee));
    // The total covers the nine holes in view, not the course: with first column 9 it is the par
    // of holes 10 to 18.
    total += par;
    std::snprintf(text, sizeof text, "%2u", par);
    SetString(static_cast<WindowID>(kScdParFirst + i), text, kCellFlags);
    std::snprintf(text, sizeof text, "%2u", static_cast<unsigned>(CrsGetCourseInfo(6, hole, tee)));
    SetString(static_cast<WindowID>(kScdStrokeIndexFirst + i), text, kCellFlags);
  }
  std::snprintf(text, sizeof text, "%2u", total);
  SetString(kScdParTotal, text, kCellFlags);
}

void RefreshHoleNumbers() {
  char text[8];
  for (u16 i = 0; i < kHoleColumns; ++i) {
    std::snprintf(text, sizeof text, "%d", gScorecard.firstColumn + i + 1);
    // The nine number cells have the ids just below the first score cell: column 0 is the base
    // minus 9, column 8 the base minus 1.
    SetString(static_cast<WindowID>(kScdCellIdBase - kHoleColumns + i), text, 0xA00);
  }
}

void FillPlayerLine(u16 line, u16 slot) {
  const WindowID id = static_cast<WindowID>(kScdNameIdBase + 2 * line);
  if (!Exists(id)) return;
  const PlayerRecord* r = PlrGetSlotRecord(slot);
  // A line with no player is blanked, not skipped, because it may still show someone from before
  // the list was scrolled.
  if (r == nullptr || r->state == 0) {
    SetString(id, "", kNameFlags);
    SetString(static_cast<WindowID>(id + 1), "", kCellFlags);
    return;
  }
  char text[64];
  ScdGetPlayerName(text, sizeof text, slot);
  // A long name (a computer golfer's) is cut to its cell with a closing "..", so that it never
  // runs into the handicap beside it and reads as one word with it. A tight text's window grows
  // to its text (never back): it is made small before each text, so that it takes that text's
  // width, and the name is cut until that fits the cell it was made with. (Measured in a window
  // that had grown, any name seemed to fit once a long one had been shown.)
  const WinHandle hwnd = Handle(id);
  const u16 cellW = kNameW - 6;
  // Testing a text also puts it in the window, so whatever was tried last is what the player sees.
  // That is why nothing is set again once the loop has ended.
  const auto fits = [hwnd, cellW](const std::string& shown) {
    WinSetWindowSize(hwnd, 0, 0);
    Fatal(WinSetWindowString(hwnd, shown.c_str(), kNameFlags));
    u16 w = 0, h = 0;
    WinGetWindowSize(hwnd, &w, &h);
    return w <= cellW;
  };
  if (hwnd != 0 && !fits(text)) {
    std::string name = text;
    while (!name.empty()) {
      // Spaces and commas at the cut go too, so "Smith, John" shortens to "Smith.." and not to
      // "Smith,..". If the name runs out altogether, ".." is tried once and the loop ends.
      name.pop_back();
      while (!name.empty() && (name.back() == ' ' || name.back() == ',')) name.pop_back();
      if (fits(name + "..")) break;
    }
  }
  // Recorded rounds, computer golfers and people each in their own colour.
  const u8 colour = r->details.type == kPlrTypeReplay ? 95 : r->details.type == kPlrTypeComputer ? 93 : 32;
  WinSetTextColour(Handle(id), colour);
  ScdFormatHandicap(text, sizeof text, HcpCourseHandicap(r->details.handicap));
  SetString(static_cast<WindowID>(id + 1), text, kCellFlags);
}

void FillRow(u16 key, u16 slot, u16 rowKind) {
  const WindowID base = static_cast<WindowID>(kScdCellIdBase + key);
  // The twelve windows of a row are made together, so the first one answers for all.
  if (!Exists(base)) return;
  const PlayerRecord* r = PlrGetSlotRecord(slot);
  const bool used = r != nullptr && r->state != 0;
  char text[32];
  // Columns 0 to 10 hold figures; offset 11, the label, is written after the loop.
  for (u16 column = 0; column <= 10; ++column) {
    u8 colour = kCellColour;
    if (used) {
      colour = ScdFormatScoreCell(text, sizeof text, slot, rowKind, column);
    } else {
      // A row without a player is written over with empty texts, so that no scores remain from
      // whoever stood there before.
      text[0] = '\0';
    }
    const WindowID wid = static_cast<WindowID>(base + column);
    SetString(wid, text, kCellFlags);
    WinSetTextColour(Handle(wid), colour);
  }
  if (used) {
    ScdFormatRowLabel(text, sizeof text, rowKind);
  } else {
    text[0] = '\0';
  }
  SetString(static_cast<WindowID>(base + 11), text, kCellFlags);
}

// The players of the page, line by line.
std::vector<u16> PageSlots(const ScdLayout& layout) {
  std::vector<u16> slots;
  if (gScorecard.pageFlag != 0) {
    slots = GroupSlots();
  } else {
    // The positions read below come from the sorted order, so the field is sorted first, at each
    // refresh of the standings page.
    PlrSortStandings();
    const u16 n = PlrGetNumPlayers();
    for (u16 p = static_cast<u16>(gScorecard.firstRow); p < n; ++p) slots.push_back(static_cast<u16>(PlrGetSortedPlayer(p)));
  }
  // The smaller of the two sizes means this can shorten the list but not pad it. Lines beyond its
  // end are handed kPlrNoSlot in RefreshCells and come out blank.
  slots.resize(std::min<std::size_t>(slots.size(), layout.playersPerGroup * layout.groups));
  return slots;
}

void RefreshCells() {
  // Worked out afresh and not kept from the building, so the match options must not change between
  // the two, or the keys below would point at other rows.
  const ScdLayout layout = ScdComputeLayout(gScorecard.pageFlag);
  const std::vector<u16> slots = PageSlots(layout);
  const u16 P = layout.playersPerGroup;
  for (u16 group = 0; group < layout.groups; ++group) {
    for (u16 i = 0; i < P; ++i) {
      const u16 line = static_cast<u16>(group * P + i);
      FillPlayerLine(line, line < slots.size() ? slots[line] : kPlrNoSlot);
    }
    for (u16 s = 0; s < layout.sides; ++s) {
      // A side's rows are those of its first player.
      const u16 line = static_cast<u16>(group * P + std::min<u16>(s, static_cast<u16>(P - 1)));
      const u16 slot = line < slots.size() ? slots[line] : kPlrNoSlot;
      for (u16 r = 0; r < layout.rounds; ++r) {
        for (u16 k = 0; k < layout.rowKinds; ++k) {
          // Numbers the rows through group, side, round and kind, the kind running fastest. With 2
          // sides, 1 round and 2 kinds, group 1, side 1, kind 1 is row ((1 * 2 + 1) * 1 + 0) * 2 +
          // 1 = 7. BuildGroupBlock gives out ids by the same formula.
          const u16 key = static_cast<u16>((((group * layout.sides + s) * layout.rounds + r) * layout.rowKinds + k) *
                                           kScdCellsPerRow);
          FillRow(key, slot, k);
        }
      }
    }
  }
}

// ---- continue ---------------------------------------------------------------------------------------

void LeaveCard() {
  WinHandle screen = Screen();
  // Comes before the window is destroyed, because stopping the timer looks the screen up by its
  // id.
  ScdStopTournamentTimer();
  if (screen != 0) WinDestroyWindow(&screen);
  // The pointer or the focus may still refer to a window that has just gone, typically the button
  // whose press led here.
  WinResetPointerWindow();
  WinSetFocusWindow(0);
}

void StartNextRound() {
  // The holes of the finished round are out of play; they have to be put back before a first hole
  // can be picked below.
  MatchRestoreHolesInPlay();
  CrsSetCurrentHole(0);
  // The end of the round may have switched to the standings without the player asking. In that
  // case the card is rebuilt on the page he chose himself; otherwise new figures on the standing
  // page are enough.
  if (gScorecard.rememberedPage != gScorecard.pageFlag) {
    Fatal(ScdCreateScoreCard(2));
    WinRepaintAll();
  } else {
    ScdRefreshScoreCard();
  }
  // A tournament stays on the card, where the timer lets the simulated groups start the round.
  // Other games go straight to the first tee.
  if (InTournament()) {
    GamShowTournamentRoundMessage();
    ScdStartTournamentTimer();
    return;
  }
  // Picking from hole 0 gives the first hole of the new round, since no hole has been played yet.
  GamSetHole(GamPickNextHole(0));
  Fatal(GamStartHole());
}

void EndOfGame() {
  GamFadeOutMusic(3);
  GamStartMusic(0);
  // With a network session the card stays up after the end has been sent, and GwpScoreCardProc
  // takes it down when the return to the lobby is announced. Continue is disabled so that it
  // cannot be pressed again meanwhile.
  if (NETIsSessionActive() != 0) {
    ScdStopTournamentTimer();
    NETSendEndGame();
    WinSendMessageToWindowID(kScdContinueButton, kWmDisable, 0, 0);
    return;
  }
  GamQuitRound();
  LeaveCard();
}

void Continue() {
  ScrSetCursor(kBusyCursor);
  // The path for a hole that everyone has finished. It may end here, after advancing the field,
  // showing the summary, starting a round or ending the game; if the round is still going on it
  // falls through to the choice of the next hole below.
  if (PlrAllHoledOut() != 0) {
    if (InTournament() && PlrGroupsCanAdvance() != 0) {
      MatchSetExtOption(kMoFieldAdvanced, 1);
      while (ScdAdvanceTournament() != 0) WinProcessInput(22);
      // The other groups have just finished the round, so the press stops here and leaves the new
      // standings on view. The next press carries on from the round's end.
      if (GamIsRoundOver() != 0) {
        ScrSetCursor(0);
        WinRepaintAll();
        return;
      }
    }
    if (GamIsRoundOver() != 0) {
      // Nobody leaves a finished round without seeing the summary: the first press turns to the
      // standings, the next goes on. kWmSelect is sent in place of a click so that the switch is
      // not taken for the player's own choice of page.
      if (gScorecard.pageFlag != 0 && MatchGetOption(kMoSummaryShown) == 0) {
        ScrSetCursor(0);
        WinSendMessageToWindowID(kScdPageButton, kWmSelect, 0, 0);
        return;
      }
      PlrClearRoundScores();
      SavDeleteTempShotFiles();
      // Non-zero means another round has been set up. The old round's scores and temporary shot
      // files are cleared above in either case, so nothing after that point can show them.
      if (MatchStartRoundHoles(0) != 0) {
        StartNextRound();
        ScrSetCursor(0);
        return;
      }
      EndOfGame();
      ScrSetCursor(0);
      return;
    }
  }
  if (ScdGetContinueAction() == 0) {
    const u8 next = GamPickNextHole(CrsGetCurrentHole());
    // A result of 0 means the next hole's course could not be opened. The player is then asked for
    // the disc that holds it and the card stays; ScdDiscAnsweredProc presses continue again after
    // his answer.
    if (next != 0 && CrsOpenCourse(CrsGetCurrentCourse(), next) == 0) {
      ScrSetCursor(0);
      CrsSetNeededDisc(static_cast<u16>(CrsGetCourseInfo(4, next, 0)));
      CrsShowDiscMessage(4, Screen(), 0);
      return;
    }
  }
  // The card goes before play advances, so that what GamAdvancePlay puts up does not share the
  // screen with it.
  LeaveCard();
  GamAdvancePlay();
  ScrSetCursor(0);
}

// ---- the tournament timer -------------------------------------------------------------------------

void TimerTick() {
  // Each tick is a single delayed message, so the timer lives only as long as a tick posts the
  // next one. A path that returns without posting ends it.
  const WinHandle screen = Screen();
  if (screen == 0) return;
  // A tick under an open dialogue is put off without being counted, so the field does not move on
  // while the player is reading.
  if (WinIsMessageDialogOpen() != 0) {
    WinPostDelayedMessage(kScdTimerMs, screen, kScdTimerMessage, 0, 0);
    return;
  }
  if (PlrGroupsCanAdvance() != 0 || MatchGetOption(kMoRoundMessageShown) == 0) {
    // After a refill of 6 the field next plays on at the sixth tick, after 3 at the third and
    // after 2 at the second. For another field kind the count is not refilled and stays at or
    // below 0, so each tick advances the field.
    if (--gScorecard.countdown <= 0) {
      ScdAdvanceTournament();
      switch (MatchGetExtOption(kMoFieldKind)) {
        case 0: gScorecard.countdown = 6; break;
        case 1: gScorecard.countdown = 3; break;
        case 2: gScorecard.countdown = 2; break;
        default: break;
      }
    }
    // The screen is looked up again and not taken from `screen`, because advancing the tournament
    // can show messages and refresh the card in between.
    if (Exists(kScdScreen)) WinPostDelayedMessage(kScdTimerMs, Screen(), kScdTimerMessage, 0, 0);
  }
  // The groups have played as far as they can before the player's first hole. kMoFieldAdvanced
  // makes this a single notice for the round, and Continue() sets the same mark when it advances
  // the field itself.
  if (CrsGetCurrentHole() == 0 && PlrGroupsCanAdvance() == 0 && MatchGetExtOption(kMoFieldAdvanced) == 0) {
    // Takes back the tick that may have been posted a few lines above; the timer has nothing more
    // to do here.
    if (Exists(kScdScreen)) WinRemoveDelayedMessages(Screen(), kScdTimerMessage);
    MatchSetExtOption(kMoFieldAdvanced, 1);
    WinMessageBox(WinGetTextFromID(kTxtFirstHoleMessage));
    if (AutoMsgIsEnabled() != 0) AutoClickContinue();
  }
}

// Saves the round of the current player: the save-round button goes and the player is told.
bool SaveRound() {
  // A failed save returns before the button is touched, so it stays there for another try. After a
  // successful one it is hidden and disabled, so the same round is not saved twice from it.
  if (SavSaveRound() != kErrNone) return false;
  if (Exists(kScdSaveRoundButton)) {
    WinSendMessageToWindowID(kScdSaveRoundButton, kWmHide, 0, 0);
    WinSendMessageToWindowID(kScdSaveRoundButton, kWmDisable, 0, 0);
  }
  return true;
}

}  // namespace

// ---- layout ---------------------------------------------------------------------------------------------

ScdLayout ScdComputeLayout(u16 groupPage) {
  ScdLayout l;
  // The limits matter further down: this number divides the group size and the visible rows, and
  // picks an entry from the four in kGroupGap.
  l.playersPerGroup = static_cast<u16>(std::clamp<u32>(MatchGetOption(kMoPlayersPerSide), 1, 4));
  l.sides = static_cast<u16>(std::clamp<u32>(MatchGetOption(kMoSides), 1, 4));
  const u16 P = l.playersPerGroup;
  const u16 groups = static_cast<u16>(MatchGetOption(kMoGroups));
  if (groupPage != 0) {
    // In a tournament the group page shows just the group on the course, its size divided into
    // blocks of P players. In other games all groups appear.
    l.groups = InTournament() ? static_cast<u16>(std::max<i32>(MatchGetExtOption(kMoGroupSize), 0) / P) : groups;
  } else {
    // More than 16 players are cut to whole blocks: with 3 in a block, 16 / 3 gives 5 blocks or 15
    // rows, and the slider reaches the rest.
    l.groups = P * groups > kVisibleRows ? static_cast<u16>(kVisibleRows / P) : groups;
  }
  l.groups = std::clamp<u16>(l.groups, 1, kVisibleRows);
  const u16 format = Format();
  // Format 7 is the one that gives each round a row of its own, up to four of them.
  l.rounds = format == 7 ? static_cast<u16>(std::clamp<u32>(MatchGetOption(kMoRounds), 1, 4)) : 1;
  // Two kinds of row appear on the group page alone, and there not for stroke play without
  // handicap strokes nor for format 7.
  if (groupPage == 0) {
    l.rowKinds = 1;
  } else if (format == kFormatStroke && MatchGetOption(kMoHandicapStrokes) == 0) {
    l.rowKinds = 1;
  } else {
    l.rowKinds = format != 7 ? 2 : 1;
  }
  // A block must be high enough for its score rows and for its player lines, whichever needs more:
  // 4 players sharing 2 score rows still take 4 rows.
  l.blockRows = std::max<u16>(static_cast<u16>(l.sides * l.rounds * l.rowKinds), P);
  // For the standings this counts the whole field and not just the blocks that fit, because the
  // slider's range depends on it.
  l.rowCount = static_cast<u16>(P * (groupPage != 0 ? l.groups : groups));
  // Up to 12 rows leave space under the grid for the par and stroke index rows, which BuildSliders
  // adds to a compact card.
  l.compact = groupPage != 0 && l.groups * l.blockRows < 13;
  // Every row more moves the grid up by 5 pixels: 8 rows start at 124 - 35 = 89, and 12 rows at
  // 124 - 55 = 69, the top of the full layout.
  l.gridTop = l.compact ? static_cast<u16>(124 - (l.groups * l.blockRows - 1) * 5) : 69;
  return l;
}

u16 ScdBlockTop(const ScdLayout& layout, u16 group) {
  // The spread-out layout leaves 5 more pixels between blocks; the full one fits 16 rows
  // between the top bar and y 425.
  const u16 step = static_cast<u16>(kRowPitch * layout.blockRows + kGroupGap[layout.playersPerGroup - 1] +
                                    (layout.compact ? 5 : 0));
  // The 20 is the heading bar above the first block. With one player and 2 rows to a block, a
  // compact card whose grid starts at 89 has a step of 38 + 2 + 5 = 45, so group 1 begins at 89 +
  // 20 + 45 = 154.
  return static_cast<u16>(layout.gridTop + 20 + group * step);
}

// The place one block past the last, which is where the next group would have begun.
u16 ScdParRowsTop(const ScdLayout& layout) { return ScdBlockTop(layout, layout.groups); }

// ---- cells ---------------------------------------------------------------------------------------

u16 ScdCellType(u16 format, u16 rowKind) {
  // An unknown format is treated as stroke play, so the table is not read past its eighth entry.
  // Any row kind other than 0 counts as 1.
  if (format > 7) format = kFormatStroke;
  return kCellTypes[format][rowKind != 0 ? 1 : 0];
}

u8 ScdScoreColourIndex(i16 score, i16 par) {
  // The character codes themselves are the colour numbers, G being 71 and M 77. Level par gives J
  // (74), one under I (73), and four over is held at three over, M.
  const int d = std::clamp(score - par, -3, 3);
  return static_cast<u8>("GHIJKLM"[d + 3]);
}

// Writes the text and returns its colour. Columns 0 to 8 are the holes in view, 9 is the total and
// 10 the score against par. A cell with nothing to show comes back as an empty text in the
// ordinary colour.
u8 ScdFormatScoreCell(char* out, std::size_t size, u16 slot, u16 rowKind, u16 column) {
  out[0] = '\0';
  const PlayerRecord* r = PlrGetSlotRecord(slot);
  if (r == nullptr || r->state == 0 || size == 0) return kCellColour;
  // The score functions work on the current player, so the wanted one is selected for the length
  // of this call and the previous one selected again at the end. Otherwise painting the card would
  // change whose turn it is.
  const u16 previous = PlrGetCurrentPlayer();
  PlrSelectPlayer(slot);
  const u16 format = Format();
  const u16 type = ScdCellType(format, rowKind);
  const bool match = format == kFormatMatch;
  u8 colour = kCellColour;
  if (column < kHoleColumns) {
    const u16 hole = static_cast<u16>(gScorecard.firstColumn + column + 1);
    const i16 score = PlrGetHoleScore(hole);
    // A score of 0 means the hole has not been played, and the cell stays empty.
    if (score != 0) {
      // In match play a played hole with status 0 shows a dash in place of its strokes. A row of
      // hole values is decided before the dash is looked at, so it keeps its figure.
      const bool dash = match && PlrGetHoleStatus(hole) == 0;
      if (type == 4) {
        // The hole's value; format 3 shows none (its row has no label either).
        if (format != 3) std::snprintf(out, size, "%2d", PlrGetHolePoints(hole));
      } else if (type == 3 && !dash && Handicaps()) {
        std::snprintf(out, size, "%2d", PlrGetNetHoleScore(hole));
      } else if (dash) {
        std::snprintf(out, size, " -");
      } else {
        std::snprintf(out, size, "%2d", score);
        // Only strokes shown as played in stroke play are coloured against par; net scores, hole
        // values and the other formats keep the ordinary colour.
        if (format == kFormatStroke) colour = ScdScoreColourIndex(score, ParOf(hole));
      }
    }
  } else if (column == kHoleColumns) {
    if (type == 4) {
      std::snprintf(out, size, "%2d", PlrGetTotalToPar());
    } else if (type == 3 && match) {
      // Holes decide a match, so its net row has no total.
      out[0] = '\0';
    } else {
      // The argument 1 asks for the net total. Without handicap strokes a row of type 3 falls back
      // to the gross total, just as its hole cells do.
      std::snprintf(out, size, "%2d", PlrGetRoundTotal(type == 3 && Handicaps() ? 1 : 0));
    }
  } else if (rowKind == 0) {
    // The plus in the format keeps the sign visible: "+3", "-2", and "+0" for level par. The
    // second row of a player leaves this column blank.
    std::snprintf(out, size, "%+2d", PlrGetTotalToPar());
  }
  if (previous < kPlrSlotCount) PlrSelectPlayer(previous);
  return colour;
}

void ScdFormatRowLabel(char* out, std::size_t size, u16 rowKind) {
  if (size == 0) return;
  const u16 format = Format();
  const char* text = "";
  // The label must agree with the figures ScdFormatScoreCell puts in the row: a type 3 row is
  // called net only when handicap strokes are on, since otherwise it shows gross scores.
  switch (ScdCellType(format, rowKind)) {
    case 2: text = WinGetTextFromID(kTxtRowLabelScore); break;
    case 4:
      text = format == 3 ? "" : format == 5 ? "$" : WinGetTextFromID(kTxtRowLabelPoints);
      break;
    default:
      text = WinGetTextFromID(Handicaps() ? kTxtRowLabelNet : kTxtRowLabelScore);
      break;
  }
  std::snprintf(out, size, "%s", text);
}

void ScdGetPlayerName(char* out, std::size_t size, u16 slot) {
  if (size == 0) return;
  const u16 previous = PlrGetCurrentPlayer();
  PlrSelectPlayer(slot);
  char first[kPlrNameSize], last[kPlrNameSize];
  // Part 1 is the first name and part 2 the surname; part 0, used for the messages further down,
  // gives the name in one piece.
  PlrGetCurrentPlayerName(first, 1);
  PlrGetCurrentPlayerName(last, 2);
  // A default player's "surname" is his number ("Player 1"): "1, Player" would read wrong.
  const bool numbered = last[0] != '\0' && std::strspn(last, "0123456789") == std::strlen(last);
  if (first[0] != '\0' && last[0] != '\0' && numbered) {
    std::snprintf(out, size, "%s %s", first, last);
  } else if (first[0] != '\0' && last[0] != '\0') {
    // Ordinary names are turned round, "Smith, John", with the surname first where the eye looks
    // for it in a list.
    std::snprintf(out, size, "%s, %s", last, first);
  } else {
    // With one of the two parts missing, the one that exists stands alone without a comma.
    std::snprintf(out, size, "%s", first[0] != '\0' ? first : last);
  }
  if (previous < kPlrSlotCount) PlrSelectPlayer(previous);
}

void ScdFormatHandicap(char* out, std::size_t size, i32 tenths) {
  // Handicaps are held in tenths, and one below zero is written with a plus, as golfers do: -23
  // becomes "+2.3", while 184 becomes "18.4". Dividing by -10 makes the number positive so that
  // the format supplies the plus.
  if (tenths < 0) {
    std::snprintf(out, size, "%+5.1f", tenths / -10.0);
  } else {
    std::snprintf(out, size, "%5.1f", tenths / 10.0);
  }
}

// ---- building ------------------------------------------------------------------------------------

// ---- the card's creator, step by step -----------------------------------------------------------

namespace {

// The headings over the grid, on the top bar: (wid, x, width, text); the hole numbers follow.
struct GridHeading {
  WindowID wid;
  u16 x;
  u16 w;
  TextID text;
};
// The first two entries repeat kNameX, kNameW and kHandicapX, kHandicapW as plain numbers, so a
// change to those columns has to be carried over here.
constexpr GridHeading kGridHeadings[] = {
    {5002, 50, 89, kTxtHeadingPlayer},
    {5003, 139, 49, kTxtHeadingHandicap},
    {5013, 537, 66, kTxtHeadingTotal},
};

// The page's frame: Quit, Continue, the title, the course's logo and the header lines.
ErrorCode BuildPageFrame(WinHandle page, u32 active) {
  if (const ErrorCode e = GscCreateButton(page, {0, kQuitClass, 141, 454, 0, 0, active, 0, kTxtQuitRound,
                                                 kButtonFlags, 32, 33},
                                          GscButtonKind::kPush);
      e != kErrNone) {
    return e;
  }
  // Our continue tab is 120 by 28: it stands inside the button row's plate, whose rim ends 14
  // pixels in from the right edge (at 524 it ran off the screen, at 516 it stood over the
  // plate's rim at the screen's edge), and on the bottom edge (at 456 the edge cut its lower 4
  // rows).
  if (const ErrorCode e = GscCreateButton(page, {kScdContinueButton, kContinueClass, 500, 452, 0, 0, active, 0,
                                                 kTxtNext, kButtonFlags, 32, 47},
                                          GscButtonKind::kThreeState);
      e != kErrNone) {
    return e;
  }
  ScrSetFont(kFontTitle);
  const ErrorCode error = MakeIdText(page, kScdTitle, 63, 8, 0, 0, kTxtScoreCardTitle, 0x1800, 20, 89);
  // The font goes back before the error is looked at, so the cell font is current again on failure
  // too.
  ScrSetFont(kFontCells);
  if (error != kErrNone) return error;
  char logo[48];
  // The remainder keeps the number to two digits, as the picture names expect: course 7 asks for
  // "07", and a course 107 would share that picture.
  std::snprintf(logo, sizeof logo, "COURSES\\%sCSSMLG%02u.TGA", "",
                static_cast<unsigned>(CrsGetCurrentCourse() % 100));
  WinHandle hwnd = 0;
  if (const ErrorCode e = MakeWindow(page, 0, kPictureClass, 0, 566, 7, 0, 0, 0, &hwnd); e != kErrNone) return e;
  if (const ErrorCode e = WinSetWindowBitmap(hwnd, kProgramFolder, logo, 0); e != kErrNone) return e;
  return BuildHeader(page);
}

// The top bar above the grid (its top at `top`) with the headings and the hole columns' numbers.
ErrorCode BuildGridHeadings(WinHandle page, u16 top) {
  if (const ErrorCode e = MakePicture(page, kScdTopBar, 13, static_cast<u16>(top - 1), "TOPBAR.TGA"); e != kErrNone) {
    return e;
  }
  const u16 barY = static_cast<u16>(top - 1);
  for (const GridHeading& heading : kGridHeadings) {
    if (const ErrorCode e = MakeIdText(page, heading.wid, heading.x, barY, heading.w, 20, heading.text,
                                       kHeadingFlags, 53, 0);
        e != kErrNone) {
      return e;
    }
  }
  for (u16 i = 0; i < kHoleColumns; ++i) {
    // Made empty with the ids just below the score cells; RefreshHoleNumbers writes the numbers
    // and rewrites them whenever the columns scroll.
    if (const ErrorCode e = MakeText(page, static_cast<WindowID>(kScdCellIdBase - kHoleColumns + i),
                                     static_cast<u16>(kCellX + kCellW * i), barY, kCellW, 20, 0xA00, 53, 0);
        e != kErrNone) {
      return e;
    }
  }
  return kErrNone;
}

// One group's block: its picture, its players' lines and its rows (each side, round and kind of
// row, the last kind first), with their cells.
ErrorCode BuildGroupBlock(WinHandle page, const ScdLayout& layout, u16 group) {
  const u16 P = layout.playersPerGroup;
  const u16 blockTop = ScdBlockTop(layout, group);
  char picture[16];
  // The group pictures are picked by height from 1 to 4 rows; a higher block makes do with the
  // fourth.
  std::snprintf(picture, sizeof picture, "GRP%u.TGA", static_cast<unsigned>(std::min<u16>(layout.blockRows, 4)));
  if (const ErrorCode e = MakePicture(page, 0, kGroupX, blockTop, picture); e != kErrNone) return e;
  for (u16 i = 0; i < P; ++i) {
    if (const ErrorCode e = BuildPlayerLine(page, static_cast<u16>(group * P + i),
                                            static_cast<u16>(blockTop + i * kRowPitch));
        e != kErrNone) {
      return e;
    }
  }
  u16 row = 0;
  for (u16 s = 0; s < layout.sides; ++s) {
    for (u16 r = 0; r < layout.rounds; ++r) {
      // Counts down with a signed type, because the loop ends when k passes below 0. So kind 1
      // stands above kind 0, and the divided total belongs to the lower of the two rows.
      for (i16 k = static_cast<i16>(layout.rowKinds - 1); k >= 0; --k) {
        const u16 y = static_cast<u16>(blockTop + row * kRowPitch);
        Fatal(BuildRowFrame(page, y, k == 0));
        // The key follows the kind, not the place on the screen, which runs the other way.
        // RefreshCells can thus find a row without knowing in what order the rows were drawn.
        const u16 key = static_cast<u16>((((group * layout.sides + s) * layout.rounds + r) * layout.rowKinds + k) *
                                         kScdCellsPerRow);
        BuildRowCells(page, key, y);
        ++row;
      }
    }
  }
  return kErrNone;
}

// The par rows of a compact card, the hole slider under the grid and, on the standings page, the
// row slider beside it.
ErrorCode BuildSliders(WinHandle page, const ScdLayout& layout) {
  u16 sliderY = 425;
  if (layout.compact) {
    const u16 parTop = ScdParRowsTop(layout);
    if (const ErrorCode e = BuildParRows(page, parTop); e != kErrNone) return e;
    // Below the two par rows with 4 pixels to spare. Without par rows the slider keeps y 425, the
    // lower edge of the full grid.
    sliderY = static_cast<u16>(parTop + 2 * kRowPitch + 4);
  }
  // Ten steps for first columns 0 to 9, with the thumb placed at the present column so that a
  // rebuilt page does not jump.
  if (const ErrorCode e = BuildSlider(page, kScdHoleSlider, kHoleSliderClass, 240, sliderY, 311, 19, 0,
                                      kLastFirstColumn + 1, static_cast<u16>(gScorecard.firstColumn));
      e != kErrNone) {
    return e;
  }
  if (gScorecard.pageFlag == 0) {
    const u16 steps = RowSliderSteps();
    // The vertical slider counts from the bottom, so the position is turned round: with 25 steps
    // and first row 0 it is 24, the top of the bar. Its value table runs the other way again and
    // gives back row 0.
    if (const ErrorCode e = BuildSlider(page, kScdRowSlider, kRowSliderClass, 619, 77, 17, 342, kGadSliderVertical,
                                        steps, static_cast<u16>(steps - 1 - gScorecard.firstRow));
        e != kErrNone) {
      return e;
    }
  }
  return kErrNone;
}

// The buttons along the bottom: saving the game while the round goes on, saving the round once
// it is over outside a tournament (both stand at one place, so only one of them shows), the
// other page; then the status line.
ErrorCode BuildPageFoot(WinHandle page, u32 active) {
  // The round is over for the card only once the simulated groups have finished too; until then
  // the game can still be saved.
  const bool roundOver = GamIsRoundOver() != 0 && PlrGroupsCanAdvance() == 0;
  // A round with recorded players in it is not offered for saving.
  const bool saveRound = roundOver && !InTournament() && PlrAnyReplayPlayers() == 0;
  // Only the offered one is made: the card is shown and enabled with all its children, which
  // would bring a hidden one back under the other and let it take the click.
  if (!roundOver) {
    // Enabled whatever the control state, unlike quit, continue and the page button, which take
    // the style passed in.
    if (const ErrorCode e = GscCreateButton(page, {kScdSaveButton, kSaveClass, 41, 454, 0, 0, kWsEnabled, 0,
                                                   kTxtSaveGame, kButtonFlags, 32, 33},
                                            GscButtonKind::kPush);
        e != kErrNone) {
      return e;
    }
  }
  if (saveRound) {
    if (const ErrorCode e = GscCreateButton(page, {kScdSaveRoundButton, kSaveRoundClass, 41, 454, 0, 0, kWsEnabled,
                                                   0, kTxtSaveRoundButton, kButtonFlags, 32, 33},
                                            GscButtonKind::kPush);
        e != kErrNone) {
      return e;
    }
  }
  if (const ErrorCode e = GscCreateButton(page, {kScdPageButton, kPageButtonClass, 404, 453, 0, 0, active, 0,
                                                 gScorecard.pageFlag != 0 ? kTxtPageToStandings : kTxtPageToGroups,
                                                 kButtonFlags, 32, 33},
                                          GscButtonKind::kPush);
      e != kErrNone) {
    return e;
  }
  // A tournament's round opens on its standings before any hole: "Hole 0 of 18" reads as a
  // hole that does not exist.
  const int hole = ScdHoleOfRound();
  const int holes = static_cast<int>(MatchGetOption(kMoHolesOfRound));
  const std::string status = hole == 0 ? FormatLine(kTxtScoreCardBeforeRound, holes)
                                       : Guarded(WinGetTextFromID(kTxtScoreCardStatus), "dd", hole, holes);
  return MakeText(page, 0, 260, 455, 144, 17, kStatusFlags, 18, 62, status.c_str());
}

}  // namespace

// Mode 0 opens the group page, 2 the page the player last chose, and any other value the
// standings. An existing card keeps its screen and gets a new page, so this also serves to switch
// pages and to start a round.
ErrorCode ScdCreateScoreCard(u32 mode) {
  if (mode == 2) {
    gScorecard.pageFlag = gScorecard.rememberedPage;
  } else {
    gScorecard.pageFlag = mode == 0 ? 1 : 0;
  }
  gScorecard.pageId = gScorecard.pageFlag != 0 ? kScdGroupPage : kScdStandingsPage;
  if (const ErrorCode e = BuildScreen(); e != kErrNone) return e;
  const WinHandle screen = Screen();
  // Both kinds are looked for, because after a switch the page left over is the other one. A
  // caller that is itself a button of the old page loses its window here.
  for (const WindowID old : {kScdGroupPage, kScdStandingsPage}) {
    if (WinHandle hwnd = Handle(old); hwnd != 0) WinDestroyWindow(&hwnd);
  }
  WinHandle page = 0;
  if (const ErrorCode e = MakeWindow(screen, gScorecard.pageId, kPageClass, kWsEnabled, 0, 0, 640, 480, 13, &page);
      e != kErrNone) {
    return e;
  }
  ScrSetFont(kFontCells);
  const u32 active = ActiveStyle();
  if (const ErrorCode e = BuildPageFrame(page, active); e != kErrNone) return e;

  const ScdLayout layout = ScdComputeLayout(gScorecard.pageFlag);
  gScorecard.rowCount = gScorecard.pageFlag != 0 ? layout.rowCount
                               : static_cast<u16>(layout.playersPerGroup * MatchGetOption(kMoGroups));
  // Must follow the new row count, from which RowSliderSteps takes the range. A row kept from a
  // longer list would otherwise start past the end of a shorter one.
  gScorecard.firstRow = std::clamp<i16>(gScorecard.firstRow, 0, static_cast<i16>(RowSliderSteps() - 1));
  if (const ErrorCode e = BuildGridHeadings(page, layout.gridTop); e != kErrNone) return e;
  for (u16 group = 0; group < layout.groups; ++group) {
    if (const ErrorCode e = BuildGroupBlock(page, layout, group); e != kErrNone) return e;
    GscFeedSound();
  }
  if (const ErrorCode e = BuildSliders(page, layout); e != kErrNone) return e;
  // The cells have no text until now. The continue button already exists at this point, which the
  // refresh needs, since it may show it, enable it or queue its click.
  ScdRefreshScoreCard();
  const ErrorCode error = BuildPageFoot(page, active);
  ScrSetFont(kFontSmall);
  return error;
}

void ScdShowHoleLengths(WindowID first) {
  const u16 tee = static_cast<u16>(MatchGetOption(kMoTee));
  char text[16];
  for (u16 i = 0; i < kHoleColumns; ++i) {
    const WindowID wid = static_cast<WindowID>(first + i);
    // Ids that are not on the screen are passed over, so a caller may have fewer than nine of
    // these windows.
    if (!Exists(wid)) continue;
    const u16 hole = static_cast<u16>(gScorecard.firstColumn + i + 1);
    GamFormatCourseLength(text, sizeof text, hole, tee, kGamDistanceNoUnit | 1);
    SetString(wid, text, kCellFlags);
  }
}

void ScdRefreshScoreCard() {
  // Makes the call harmless without a card, so the slider and tournament code need not ask first.
  if (!Exists(gScorecard.pageId)) return;
  // Sorting the field and formatting the cells both work through the players, so the current one
  // is noted before anything else.
  const u16 previous = PlrGetCurrentPlayer();
  RefreshTitle();
  if (MatchGetOption(kMoRounds) > 1 && Exists(kScdRoundNumber)) {
    char text[8];
    // Rounds left do not include the one being played: with 4 rounds and 3 left this is round 1.
    std::snprintf(text, sizeof text, "%1u", static_cast<unsigned>(MatchGetOption(kMoRounds) - MatchGetOption(kMoRoundsLeft)));
    SetString(kScdRoundNumber, text, 0x900);
  }
  RefreshHoleNumbers();
  RefreshParRows();
  RefreshCells();
  // The card only reads the players: the one whose turn it is stays current.
  if (previous < kPlrSlotCount) PlrSelectPlayer(previous);
}

void ScdScrollToCurrentHole() {
  const std::vector<u16> holes = RoundHoles();
  const int firstPlayed = holes.empty() ? 1 : holes.front();
  // Before the first hole the current hole is 0, which is treated as hole 1.
  const int hole = std::max<int>(CrsGetCurrentHole(), 1);
  // The holes played so far up to the current one, as far as nine columns reach, but none
  // before the round's first hole.
  int first = std::clamp(hole - static_cast<int>(kHoleColumns), 0, static_cast<int>(kLastFirstColumn));
  // In a full round, hole 12 gives 12 - 9 = 3, so holes 4 to 12 are in view. In a round that
  // starts at hole 10 the first column is raised to 9 and holes 10 to 18 appear. Taking the
  // smaller with hole - 1 keeps the current hole from being pushed off the left edge.
  first = std::max(first, std::min(firstPlayed - 1, hole - 1));
  gScorecard.firstColumn = static_cast<i16>(std::clamp(first, 0, static_cast<int>(kLastFirstColumn)));
  if (const WinHandle slider = Handle(kScdHoleSlider); slider != 0) {
    GadSetSliderPosition(slider, static_cast<u16>(gScorecard.firstColumn));
    GadUpdateSliderThumb(slider);
  }
  ScdRefreshScoreCard();
}

// ---- continue ------------------------------------------------------------------------------------

u16 ScdDecideContinueAction(const ScdContinueFacts& f) {
  // The first rule that applies wins, so their order matters. 0 means the next hole's course is
  // opened from the card before play goes on, 1 that saving the round may be offered, and 2 that
  // play simply continues. Continue() asks for 0 and ScdOfferSaveRound for 1.
  if (f.allHoledOut && f.matchPlay && f.matchDecided) return 2;
  if (f.allHoledOut && !f.lastHole && f.offline) return 0;
  if (!f.lastHole && (!f.humanPlays || f.matchPlay)) return 2;
  if (!f.drivesScreens) return 2;
  // Reached only on a machine that drives the screens, at the last hole or with a person at play
  // outside match play. A tournament does not get the offer to save the round.
  return f.tournament ? 2 : 1;
}

ScdContinueFacts ScdGatherContinueFacts() {
  ScdContinueFacts f;
  u16 next = 0;
  PlrChooseNextPlayer(&next);
  // No next player to choose means everyone has finished the hole.
  f.allHoledOut = next == kPlrNoSlot;
  const u8 hole = CrsGetCurrentHole();
  const u8 nextHole = GamPickNextHole(hole);
  // The last hole of the whole game, not of a round: no rounds may be left, and the choice of the
  // next hole must give nothing or the same hole again.
  f.lastHole = MatchGetOption(kMoRoundsLeft) == 0 && (nextHole == 0 || nextHole == hole);
  f.offline = NETIsSessionActive() == 0 && NETIsGameActive() == 0;
  f.humanPlays = PlrGetCurrentPlayer() < kPlrSlotCount && PlrIsComputerDriven() == 0;
  f.drivesScreens = NscGetControlState() >= 2;
  f.matchPlay = MatchGetOption(kMoFormat) == kFormatMatch;
  // The question is put only in match play with two players or more; the checks before it keep it
  // from being asked otherwise.
  f.matchDecided = f.matchPlay && PlrGetNumPlayers() >= 2 && PlrIsMatchDecided() != 0;
  f.tournament = InTournament();
  return f;
}

u16 ScdGetContinueAction() { return ScdDecideContinueAction(ScdGatherContinueFacts()); }

// ---- the tournament ---------------------------------------------------------------------------------

u16 ScdAdvanceTournament() {
  // Returns 1 while simulated groups still have holes to play, and 0 when there is nothing left to
  // advance. Continue() calls it in a loop until 0, the timer once for each countdown that runs
  // out.
  if (PlrAllHoledOut() == 0) return 0;
  if (PlrGroupsCanAdvance() != 0) {
    ScrSetCursor(kBusyCursor);
    ScrUpdateScreen();
    PlrAdvanceSimulatedGroups();
    // The simulated groups appear on the standings only, so the group page needs no new figures at
    // this point.
    if (gScorecard.pageFlag == 0) ScdRefreshScoreCard();
    ScrSetCursor(0);
    WinRepaintAll();
    if (PlrGroupsCanAdvance() != 0) return 1;
  }
  // Announced once per round. The mark set below also lets the timer end, since TimerTick renews
  // itself only while groups can advance or this message is still due.
  if (GamIsRoundOver() != 0 && MatchGetOption(kMoRoundMessageShown) == 0 && MatchGetOption(kMoGroups) > 1) {
    const std::string message = ScdFormatTournamentMessage();
    MatchSetOption(kMoRoundMessageShown, 1);
    WinMessageBox(message.c_str());
    ScdRefreshScoreCard();
  }
  return 0;
}

void ScdStartTournamentTimer() {
  if (const WinHandle screen = Screen(); screen != 0) Repost(screen, kScdTimerMessage, kScdTimerMs);
}

void ScdStopTournamentTimer() {
  if (const WinHandle screen = Screen(); screen != 0) WinRemoveDelayedMessages(screen, kScdTimerMessage);
}

i32 ScdGetTournamentCountdown() { return gScorecard.countdown; }
void ScdSetTournamentCountdown(i32 steps) { gScorecard.countdown = steps; }

std::string ScdComposeTournamentMessage(u16 roundsLeft, u16 fieldSize, const std::vector<ScdLeader>& leaders) {
  Bounded out{kTournamentMessageSize, {}};
  if (roundsLeft != 0) {
    out.Add(WinGetTextFromID(kTxtRoundOverMoreToCome));
    return out.text;
  }
  out.Add(WinGetTextFromID(kTxtTournamentOver));
  out.Add("\n");
  const u16 c = static_cast<u16>(leaders.size());
  std::vector<std::string> humans;
  std::vector<std::string> others;
  // Splits the leaders, still in standing order, into people of the group on the course and
  // everyone else; the wording depends on how many there are of each.
  for (const ScdLeader& l : leaders) (l.humanOnCourse ? humans : others).push_back(l.name);
  const u16 h = static_cast<u16>(humans.size());
  if (c == 0) return out.text;
  // When the whole field is level no names are given, and this is decided before the number of
  // people among the leaders is looked at.
  if (c == fieldSize) {
    out.Add(WinGetTextFromID(kTxtAllLevelTournament));
  } else if (h == 0) {
    out.Add(c == 1 ? FormatLine(kTxtTournamentWinner, leaders[0].name.c_str()) : FormatLine(kTxtTournamentTie, c));
  } else if (h == 1) {
    out.Add(FormatLine(c == 1 ? kTxtTournamentWinnerYou : kTxtTournamentTieYou, humans[0].c_str()));
  } else {
    std::string before, after;
    // True with at most one leader from outside the group. With 3 leaders of whom 2 are people
    // here, the third is named at the end; with 4 leaders the 2 others are only counted.
    if (c < h + 2) {
      SplitAtNameList(kTxtLeadersNamed, &before, &after);
      // One name is held apart for the end: the one leader who is not of the group on the
      // course, or the last of them when all are.
      std::vector<std::string> listed = humans;
      std::string kept;
      if (!others.empty()) {
        kept = others.front();
      } else {
        kept = listed.back();
        listed.pop_back();
      }
      out.Add(before);
      // The part after the names already contains the last name when it is passed on, so
      // AppendNameList can set aside its true length and shorten the list instead of the ending.
      AppendNameList(&out, listed, false, FormatWith(after, kept.c_str()));
    } else {
      SplitAtNameList(kTxtLeadersCounted, &before, &after);
      out.Add(before);
      // The number given is the leaders not named: 5 level with 2 people here gives 3.
      AppendNameList(&out, humans, true, FormatWith(after, static_cast<int>(c - h)));
    }
  }
  return out.text;
}

std::string ScdComposeLeaders(u16 fieldSize, const std::vector<ScdLeader>& leaders) {
  Bounded out{kLeadersSize, {}};
  const u16 c = static_cast<u16>(leaders.size());
  if (c == 0) return out.text;
  u16 h = 0;
  for (const ScdLeader& l : leaders) h = static_cast<u16>(h + (l.humanOnCourse ? 1 : 0));
  if (c == fieldSize) {
    out.Add(WinGetTextFromID(kTxtAllLevel));
  } else if (c == 1) {
    if (h == 1) {
      out.Add(FormatLine(kTxtRoundWinnerYou, leaders[0].name.c_str()));
    } else {
      out.Add(leaders[0].name + " " + WinGetTextFromID(kTxtWinsWord));
    }
  } else {
    std::string before, after;
    SplitAtNameList(kTxtLeadersNamed, &before, &after);
    std::vector<std::string> listed;
    // All but the last leader go into the list; the last takes the place of the line's second
    // "%s", after its joining word.
    for (u16 i = 0; i + 1 < c; ++i) listed.push_back(leaders[i].name);
    out.Add(before);
    AppendNameList(&out, listed, false, FormatWith(after, leaders[c - 1].name.c_str()));
  }
  return out.text;
}

namespace {

// The players level at the head of the standings as last sorted.
std::vector<ScdLeader> Leaders() {
  u16 humans = 0;
  const u16 c = PlrCountLeaders(&humans);
  std::vector<ScdLeader> leaders;
  const u16 previous = PlrGetCurrentPlayer();
  for (u16 i = 0; i < c; ++i) {
    const u16 slot = static_cast<u16>(PlrGetSortedPlayer(i));
    const PlayerRecord* r = PlrGetSlotRecord(slot);
    // An empty slot is passed over, so the list can come out shorter than the count.
    if (r == nullptr) continue;
    PlrSelectPlayer(slot);
    char name[kPlrNameSize];
    PlrGetCurrentPlayerName(name, 0);
    // Counts as one of the people here only if he is a human player and in the group on the
    // course; a computer golfer in that group does not.
    leaders.push_back({name, r->details.type == kPlrTypeHuman && r->group == 0});
  }
  if (previous < kPlrSlotCount) PlrSelectPlayer(previous);
  return leaders;
}

}  // namespace

std::string ScdFormatTournamentMessage() {
  // The leaders are looked up only once no rounds are left. The order of the last sort is used as
  // it stands, whereas ScdFormatLeaders sorts first.
  return ScdComposeTournamentMessage(static_cast<u16>(MatchGetOption(kMoRoundsLeft)), static_cast<u16>(MatchGetOption(kMoGroups)),
                                     MatchGetOption(kMoRoundsLeft) != 0 ? std::vector<ScdLeader>{} : Leaders());
}

void ScdFormatLeaders(char* out, std::size_t size) {
  PlrSortStandings();
  const std::string text = ScdComposeLeaders(static_cast<u16>(MatchGetOption(kMoGroups)), Leaders());
  std::snprintf(out, size, "%s", text.c_str());
}

void ScdFormatLeaderLine(char* out, std::size_t size) {
  const u16 slot = PlrGetPlayerAtPosition(1);
  // The leader stays the current player when this returns; ScdShowRoundResult, which calls it,
  // sets the previous one again.
  PlrSetCurrentPlayer(slot, 0);
  char name[kPlrNameSize];
  PlrGetCurrentPlayerName(name, 0);
  // In match play this figure is the lead in holes, so its size alone is shown and 0 means a
  // halved match.
  const unsigned m = static_cast<unsigned>(std::abs(PlrGetTotalToPar()));
  const u32 left = MatchGetOption(kMoHolesLeft);
  if (m == 0) {
    std::snprintf(out, size, "%s", WinGetTextFromID(kTxtMatchHalved));
  } else if (left != 0) {
    std::snprintf(out, size, "%s %s\n              %u %s %u", name, WinGetTextFromID(kTxtWinsWord), m,
                  WinGetTextFromID(kTxtAndWord), static_cast<unsigned>(left));
  } else {
    std::snprintf(out, size, "%s %s\n                %u %s", name, WinGetTextFromID(kTxtWinsWord), m,
                  WinGetTextFromID(kTxtUpWord));
  }
}

// ---- messages ----------------------------------------------------------------------------------

u16 ScdOfferSaveRound() {
  // Returns 1 if the question went up and 0 if there is nothing to ask. Fewer than nine holes in
  // play do not make a round worth saving, and without a card there is no window to put the
  // question on.
  if (ScdGetContinueAction() != 1 || MatchGetOption(kMoHolesInPlay) < 9 || Screen() == 0) return 0;
  char text[160];
  std::snprintf(text, sizeof text, "%s", WinGetTextFromID(kTxtSaveRoundQuestion));
  WinCreateMessageDialog(Screen(), 1, text, kSaveRoundYesClass, 0);
  return 1;
}

void ScdShowRoundResult() {
  const u16 previous = PlrGetCurrentPlayer();
  char text[kLeadersSize];
  if (MatchGetOption(kMoFormat) == kFormatMatch) {
    ScdFormatLeaderLine(text, sizeof text);
  } else {
    ScdFormatLeaders(text, sizeof text);
  }
#ifdef TEEMARK_TEST_BUILD
  // The whole-program tests wait for the round's end and read its result.
  std::string line = text;
  std::replace(line.begin(), line.end(), '\n', ' ');
  std::printf("play: round over %s\n", line.c_str());
  std::fflush(stdout);
#endif
  WinMessageBox(text);
  // Marks the round as announced, so that ScdAdvanceTournament does not bring up its own message
  // for it.
  MatchSetOption(kMoRoundMessageShown, 1);
  if (previous < kPlrSlotCount) PlrSetCurrentPlayer(previous, 0);
  WinRepaintAll();
}

void ScdShowMatchResult() {
  if (PlrGetNumPlayers() < 2) return;
  const u16 previous = PlrGetCurrentPlayer();
  const u16 second = PlrGetPlayerAtPosition(2);
  const u16 first = PlrGetPlayerAtPosition(1);
  const PlayerRecord* a = PlrGetSlotRecord(second);
  const PlayerRecord* b = PlrGetSlotRecord(first);
  char text[kLeadersSize];
  // Equal scores, or a missing record for either of the two leading players, give the all-square
  // text. Otherwise the player in first position is named as the winner.
  if (a == nullptr || b == nullptr || a->score == b->score) {
    std::snprintf(text, sizeof text, "%s", WinGetTextFromID(kTxtMatchAllSquare));
  } else {
    PlrSelectPlayer(first);
    char name[kPlrNameSize];
    PlrGetCurrentPlayerName(name, 0);
    std::snprintf(text, sizeof text, "%s %s", name, WinGetTextFromID(kTxtWinsWord));
  }
  if (previous < kPlrSlotCount) PlrSetCurrentPlayer(previous, 0);
  if (Screen() != 0) WinCreateMessageDialog(Screen(), 4, text);
}

u16 GwpShowMatchStrokes() {
  // Returns 1 when a message was shown, and 0 outside match play, without a valid current player
  // or when no strokes change hands on this hole.
  if (MatchGetOption(kMoFormat) != kFormatMatch || PlrGetCurrentPlayer() >= kPlrSlotCount) return 0;
  const i16 strokes = PlrGetMatchStrokes(CrsGetCurrentHole());
  if (strokes == 0) return 0;
  // The sign chooses between receiving and giving, so the number itself is shown without it: -2
  // reads as giving 2 strokes.
  const int shown = strokes > 0 ? strokes : -strokes;
  char text[160];
  std::snprintf(text, sizeof text, "%s\n     %d %s\n",
                WinGetTextFromID(strokes > 0 ? kTxtMatchStrokesReceive : kTxtMatchStrokesGive), shown,
                WinGetTextFromID(shown == 1 ? kTxtOneStroke : kTxtStrokes));
  // The play window carries the message if it exists, and the current screen otherwise.
  const WinHandle play = Handle(kPlayWindow);
  WinCreateMessageDialog(play != 0 ? play : WinGetCurrentScreenWindow(), 4, text, kDialogueCloseClass, 0);
  return 1;
}

// ---- window procedures --------------------------------------------------------------------------

i16 GwpScoreCardProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  switch (msg) {
    case kWmChar:
      if (wParam == kKeyEscape) {
        // Escape first closes an open message. Without one it stands for the continue button, and
        // only on a machine whose control state lets it take the game on.
        if (WinIsMessageDialogOpen() != 0) {
          WinCloseMessageDialog();
        } else if (NscGetControlState() > 1 && Exists(kScdContinueButton)) {
          WinSendMessageToWindowID(kScdContinueButton, kClickMessage, 0, 0);
        }
        return 0;
      }
      break;
    case kScdTimerMessage:
      TimerTick();
      return 0;
    case kWmNetEvent:
      if (wParam == kNetEventReturnToLobby) {
        // The card is still there at this point; once it has been destroyed its timer could no
        // longer be found through the screen's id.
        ScdStopTournamentTimer();
        WinSendMessageToWindowID(kChatPanel, kWmCommand, kCmdBroadcast, kWmDestroy);
        Fatal(NscCreateLobbyScreen());
        NscShowLobbyScreen();
        // Quitting the round takes this card down with it; its handle may already belong to a
        // window of the lobby's, so nothing is sent to it from here on.
        GamQuitRound();
        NscResumeLobbyScreen();
        return 0;
      }
      break;
    case kWmDestroy:
      // A card taken down takes its timer with it: a later window in the same slot must not
      // receive the tournament's ticks.
      WinRemoveDelayedMessages(hwnd, kScdTimerMessage);
      break;
    default:
      break;
  }
  return WinBitmapWindowProc(hwnd, msg, wParam, lParam);
}

i16 GwpScoreCardPageProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  // The page has no picture of its own (the screen's lies under it), and a picture window
  // without one paints nothing, children included: the page paints its children itself.
  if (msg == kWmPaint && WinGetBitmapInfoHandle(hwnd, 0) == 0) {
    // A hidden page must not paint its children either, though the message counts as dealt with in
    // both cases.
    if ((WinGetWindowStyle(hwnd) & kWsHidden) == 0) WinSendMessageToChildren(hwnd, kWmPaint, wParam, lParam);
    return 1;
  }
  return WinBitmapWindowProc(hwnd, msg, wParam, lParam);
}

namespace {

// A slider command moved the thumb: the first column (or row) follows the rule, the thumb
// follows the column.
void SyncSlider(WinHandle slider, u16 position) {
  // The thumb is set back to a whole step from the column or row, so at either end it cannot stand
  // where no column begins.
  GadSetSliderPosition(slider, position);
  GadUpdateSliderThumb(slider);
  ScdRefreshScoreCard();
  WinRepaintAll();
}

}  // namespace

i16 ScdHoleSliderProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  // The slider's own procedure runs first, so that after a drag the value read below is already
  // the new one.
  const i16 result = GadSliderBarProc(hwnd, msg, wParam, lParam);
  // The test takes the slider commands as one unbroken range from step down to drag end; other
  // messages and commands do not touch the card.
  if (msg != kWmCommand || wParam < kGadSliderStepDown || wParam > kGadSliderDragEnd) return result;
  if (wParam == kGadSliderStepDown) {
    if (gScorecard.firstColumn > 0) --gScorecard.firstColumn;
  } else if (wParam == kGadSliderStepUp) {
    if (gScorecard.firstColumn < kLastFirstColumn) ++gScorecard.firstColumn;
  } else {
    // The table holds its values in falling order, so they are turned round here: a value of 4
    // gives column 9 - 4 = 5.
    gScorecard.firstColumn = static_cast<i16>(std::clamp<i32>(kLastFirstColumn - static_cast<i32>(GadGetSliderValue(hwnd)), 0,
                                                     kLastFirstColumn));
  }
  SyncSlider(hwnd, static_cast<u16>(gScorecard.firstColumn));
  return result;
}

i16 ScdRowSliderProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  const i16 result = GadSliderBarProc(hwnd, msg, wParam, lParam);
  if (msg != kWmCommand || wParam < kGadSliderStepDown || wParam > kGadSliderDragEnd) return result;
  const i16 last = static_cast<i16>(RowSliderSteps() - 1);
  // The vertical slider runs from the bottom, so a step down moves to later rows, the reverse of
  // the hole slider, where a step down goes back a hole.
  if (wParam == kGadSliderStepDown) {
    if (gScorecard.firstRow < last) ++gScorecard.firstRow;
  } else if (wParam == kGadSliderStepUp) {
    if (gScorecard.firstRow > 0) --gScorecard.firstRow;
  } else {
    // The value is the row itself: position and value table are both turned round, which cancels
    // out. The limit holds the last page full.
    gScorecard.firstRow = static_cast<i16>(std::clamp<i32>(static_cast<i32>(GadGetSliderValue(hwnd)), 0, last));
  }
  SyncSlider(hwnd, static_cast<u16>(last - gScorecard.firstRow));
  return result;
}

i16 ScdContinueButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  // The controlling machine builds its card with the button enabled, and that enabling reaches
  // the other machines as forwarded messages: there it would wake a button whose press ran the
  // next hole on that machine alone, leaving the others on their cards.
  if (msg == kWmEnable && ControlledElsewhere()) return 0;
  const i16 result = WinThreeStateButtonProc(hwnd, msg, wParam, lParam);
  // The controlling machine's press is forwarded (it owns the turn), so it runs here too, as
  // replaying: a press of this machine's own would be the game going on here alone.
  if (msg == kWmLeftUp && ControlledElsewhere() && NETIsReplaying() == 0) return result;
  // Comes after the button's own handling, because Continue() can destroy the card and this button
  // with it; nothing but the saved result is used afterwards.
  if (msg == kWmLeftUp) Continue();
  return result;
}

i16 ScdQuitButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  const i16 result = WinPushButtonProc(hwnd, msg, wParam, lParam);
  // Nothing is given up yet: this only puts the question, and its yes button does the leaving.
  if (msg == kWmLeftUp && Screen() != 0) GwpAskQuitRound(Screen(), kQuitYesClass);
  return result;
}

i16 ScdSaveButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  const i16 result = WinPushButtonProc(hwnd, msg, wParam, lParam);
  if (msg != kWmLeftUp) return result;
  WinResetPointerWindow();
  WinSetFocusWindow(0);
  // The timer belongs to the card, which is about to be hidden but not destroyed, so it has to be
  // stopped explicitly or the field would play on behind the save screen.
  ScdStopTournamentTimer();
  Fatal(InTournament() ? GscOpenTournamentSaveScreen(1) : GscOpenSaveScreen(1));
  // The card alone is disabled, not each of its buttons: a disabled window takes no click for
  // any window under it, and the save screen's Back enables the card alone again, so the
  // buttons come back as they stood (Next greyed only where the card itself greys it).
  WinSendMessageToWindowID(kScdScreen, kWmDisable, 0, 0);
  WinSendMessageToWindowID(kScdScreen, kWmHide, 0, 0);
  WinRepaintAll();
  return result;
}

i16 ScdSaveRoundButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  const i16 result = WinPushButtonProc(hwnd, msg, wParam, lParam);
  if (msg != kWmLeftUp) return result;
  WinResetPointerWindow();
  // The player is told only when the round was really written; after a failure the button stays as
  // it was.
  if (SaveRound() && Screen() != 0) WinCreateMessageDialog(Screen(), 4, WinGetTextFromID(kTxtRoundSaved));
  return result;
}

i16 ScdPageButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  const i16 result = WinPushButtonProc(hwnd, msg, wParam, lParam);
  // A click and a kWmSelect from Continue() both switch the page, but only the click below is
  // remembered as the player's wish.
  if (msg != kWmLeftUp && msg != kWmSelect) return result;
  gScorecard.pageFlag = gScorecard.pageFlag != 0 ? 0 : 1;
  if (msg == kWmLeftUp) gScorecard.rememberedPage = gScorecard.pageFlag;
  WinSetFocusWindow(0);
  WinResetPointerWindow();
  // The button is part of the page it rebuilds: nothing of it is touched from here on.
  Fatal(ScdCreateScoreCard(gScorecard.pageFlag != 0 ? 0 : 1));
  WinRepaintAll();
  return result;
}

i16 ScdSaveRoundYesProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  // Enter is turned into a click and so takes the same path as the mouse; Escape closes the
  // question without saving.
  if (msg == kWmChar && wParam == kKeyEnter) msg = kWmLeftUp;
  if (msg == kWmChar && wParam == kKeyEscape) {
    WinCloseMessageDialog();
    return 0;
  }
  if (msg != kWmLeftUp) return WinDialogButtonProc(hwnd, msg, wParam, lParam);
  WinCloseMessageDialog();
  WinResetPointerWindow();
  SaveRound();
  if (Exists(kScdContinueButton)) WinCentrePointerOnWindow(kScdContinueButton);
  return 0;
}

i16 ScdDiscAnsweredProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  const i16 result = WinDialogButtonProc(hwnd, msg, wParam, lParam);
  if (msg != kWmLeftUp) return result;
  // The next hole is worked out again, since Continue() kept nothing when it stopped to ask for
  // the disc. Clicking continue afterwards repeats the whole decision, and should the course still
  // not open, the question comes up once more.
  const u8 next = GamPickNextHole(CrsGetCurrentHole());
  if (next != 0) CrsOpenCourse(CrsGetCurrentCourse(), next);
  WinSendMessageToWindowID(kScdContinueButton, kClickMessage, 0, 0);
  return result;
}

i16 ScdQuitConfirmProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  const i16 result = WinDialogButtonProc(hwnd, msg, wParam, lParam);
  if (msg != kWmLeftUp) return result;
  WinCloseMessageDialog();
  // The round is given up first and the card removed second, the same order as at the end of a
  // game without a network. LeaveCard accepts a screen that has already gone.
  GamQuitRound();
  LeaveCard();
  return result;
}

i16 ScdPanelRadioProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg == kWmLeftUp) {
    // Both panels are hidden before one is shown, so the two do not appear together. The button's
    // own id decides: an even one shows panel 3006, an odd one 3008.
    for (const WindowID wid : {kPanel3006, kPanel3008}) {
      if (Exists(wid)) WinSendMessageToWindowID(wid, kWmHide, 0, 0);
    }
    const WindowID shown = WinGetWindowIDFromWinHandle(hwnd) % 2 == 0 ? kPanel3006 : kPanel3008;
    if (Exists(shown)) WinSendMessageToWindowID(shown, kWmShow, 0, 0);
  }
  return WinDefWindowProc(hwnd, msg, wParam, lParam);
}

void GscRegisterScoreCardClasses() {
  // Windows are created by class number, so these classes have to be registered before the first
  // card is built.
  WinRegisterClass(kHoleSliderClass, 2, &ScdHoleSliderProc);
  WinRegisterClass(kRowSliderClass, 2, &ScdRowSliderProc);
  WinRegisterClass(kPageButtonClass, 4, &ScdPageButtonProc);
  WinRegisterClass(kSaveClass, 4, &ScdSaveButtonProc);
  WinRegisterClass(kSaveRoundClass, 4, &ScdSaveRoundButtonProc);
  WinRegisterClass(kWcScoreCardDiscAnswered, 4, &ScdDiscAnsweredProc);
  WinRegisterClass(kWcScoreCardQuitConfirm, 4, &ScdQuitConfirmProc);
  WinRegisterClass(kWcScoreCardPanelRadio, 2, &ScdPanelRadioProc);
}

u16 ScdGetPageFlag() { return gScorecard.pageFlag; }
// Counted from 0, like the row below: 0 means that hole 1 is the leftmost column.
u16 ScdGetFirstColumn() { return static_cast<u16>(gScorecard.firstColumn); }
u16 ScdGetFirstRow() { return static_cast<u16>(gScorecard.firstRow); }
u16 ScdGetRowCount() { return gScorecard.rowCount; }
// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kScorecardReset(kStateLayerScreens, [] { gScorecard = ScorecardState{}; });
