// The chat: short lines typed between the players of network play.
//
// It has two faces over one text store. On the lobby screen and in the game room it is a fixed
// strip (ChtCreateChatPanel): an entry box (4030), a text window of five rows (4004) and a
// slider (4031), moved from one screen to the other when the player goes between them. During a
// network game it lives in the chat panel 4000 (CHAT.TGA, made hidden at start-up and moved to
// each game screen by ChtPlaceChatPanel): four member lines naming the machines of the game
// (4010-4013) with a turn indicator beside each (4020-4023), the entry, a text window of four
// rows and the slider. Each game screen holds two small windows of the chat (ChtCreateChatWindows):
// 4001, whose hidden bit says whether the chat is open and which paints the panel over the
// screen, and the chat icon 4033 (CHATICON.TGA), shown when a line arrives while the panel is
// closed. The key "c" opens and closes the panel (ChtToggleChat).
//
// A typed line leaves as a 172-byte LobbyMessageBlock posted to the network request window 3992
// (code 8) with the list of its addressees, which depend on the screen and its radio buttons
// (ChtSendTypedLine). Lines come back through the network message window 3990 (code 8) and are
// shown by ChtShowReceivedLine: the sender's name in colour 25 (this machine) or 75, a column
// code, the text; a line wider than the text window is broken once at its last blank that lets
// the first row fit, the second row indented by six blanks. Lines are kept in a ring of 4096
// bytes (tail: the oldest kept row; head: where the next byte goes); when a line does not fit,
// whole oldest rows are dropped first, so that the newest line is always kept whole and nothing
// reads past the head.
//
// Texts are at most 127 bytes and names 31: longer ones, and control bytes inside them, are cut
// or blanked before a line is built, whatever a peer sends. Main thread only; the chat's windows
// stay local under window-message forwarding, so its keys are never replayed elsewhere.
#pragma once

#include <string>

#include "core/types.h"
#include "net/netaddress.h"
#include "window/screenids.h"
#include "window/winclassids.h"

// Window ids.
enum : WindowID {
  kChtText = 4004,
  kChtFirstMemberLine = 4010,
  kChtFirstTurnIndicator = 4020,
  kChtEntry = 4030,
  kChtSlider = 4031,
};

// Window classes.
enum : u16 {
  kChtPanelClass = kWcChatPanel,
  kChtEntryClass = kWcChatEntry,
  kChtMemberLineClass = kWcChatMemberLine,
  kChtSliderClass = kWcChatSlider,
  kChtIconClass = kWcChatIcon,
  kChtWindowClass = kWcChatWindow,
};

inline constexpr u32 kChtStoreSize = 4096;
inline constexpr u32 kChtTextMax = 127;
inline constexpr u32 kChtNameMax = 31;
inline constexpr u16 kChtMembers = 4;
inline constexpr u16 kChtPanelRows = 4;
inline constexpr u16 kChtStripRows = 5;
// Name colours: a line of another machine, a line of this one.
inline constexpr u8 kChtOtherColour = 75;
inline constexpr u8 kChtOwnColour = 25;
// One formatted line: a 127-byte text, a 31-byte name, the codes (colours, column, text mark),
// the newline, the wrap's seven bytes and the terminator.
inline constexpr u32 kChtLineSize = kChtTextMax + kChtNameMax + 32;

// ---- start-up and the game screens -----------------------------------------------------------------

// Registers 95 the panel, 100 the chat window, 96 the entry, 97 member lines, 98 the slider, 99
// the icon.
void ChtRegisterClasses();
// The panel 4000 with CHAT.TGA (start folder), hidden, at 160,120: once at start-up.
ErrorCode ChtCreatePanelWindow(WinHandle parent);
// (Re)creates 4001 and 4033 on a game screen; each stays open (or hidden) as its predecessor was.
ErrorCode ChtCreateChatWindows(WindowID screen);
// Moves the panel to its place on the screen (mode 2: the play screen's lower corner and the
// score card's).
void ChtPlaceChatPanel(WindowID screen, u16 mode);
// At the start of a network game: the member table from the game's members and the panel's
// contents, given back to the current screen on closing. A window error is fatal.
void ChtStartGameChat();
// 0 outside a network game; else closes an open panel or opens a closed one (building its
// contents first when they are not built), and answers 1.
i32 ChtToggleChat(WinHandle focus);
u16 ChtIsChatVisible();
// Closes an open panel; 0.
i16 ChtCloseChatPanel();
// At an address, whose view the panel does not stand in: an open panel (shown, or stepped aside
// and still chosen) is closed as Esc closes it, the cursor left as the address has it.
void ChtCloseForAddress();
// The members of the game changed during it: the member table, lines and addressees again.
ErrorCode ChtRefreshMembers();
WinHandle ChtGetFocusReturn();
void ChtSetFocusReturn(WinHandle hwnd);

// ---- the lobby and game-room strip -------------------------------------------------------------------

// Makes (or moves from the other screen) the strip on `parent` with `rows` visible rows; the
// text is emptied either way.
ErrorCode ChtCreateChatPanel(WinHandle parent, u16 rows);

// ---- lines -------------------------------------------------------------------------------------------

// A received line (window 3990, code 8). Nothing without a text window.
void ChtShowReceivedLine(const NetAddress& sender, const char* text, const char* name);
// The same from a 172-byte message block (text 0, sender 128, name 140); a short block is
// dropped. The block stays the caller's.
void ChtShowReceivedBlock(MemHandle block);
// Sends a typed line to the addressees of the current screen and its radio buttons.
void ChtSendTypedLine(const char* text);
// Builds the message block and posts it to 3992: to `single` when toList is 0, else to every
// address of address list `list` (nothing when it is empty). A failed allocation sends nothing.
void ChtSendChatMessage(const char* text, const NetAddress& single, u16 list, u16 toList);

// ---- the store and the line format (the windows use them; tests too) -------------------------------------

// Empties the store (and hides the slider when it exists).
void ChtClearChatText();
// Appends a formatted line (ending in a newline) whole, first dropping as many of the oldest
// rows as it needs; a line of the store's size or more is refused (0). 1 when stored.
u16 ChtStoreLine(const char* line);
u16 ChtCountRows();
// The rows from `skip` rows past the tail, at most `rows` of them (the last newline included).
std::string ChtGetRows(u16 skip, u16 rows);
u16 ChtGetStoreTail();
u16 ChtGetStoreHead();
// "\2<colour>\66<name> :\3<column>\2\60\66\1<text>" in `out` (kChtLineSize bytes), the name and
// the text cut and cleaned first.
void ChtFormatLine(char* out, const char* name, u8 colour, u16 column, const char* text);
// Ends the line with a newline, then breaks it once when it is wider than `width` pixels in the
// current font: at the last blank of the text that lets the first row fit, else inside a word at
// the last character that fits; the second row starts with six blanks. `out` holds kChtLineSize.
void ChtWrapLine(char* line, u16 width);
// The visible rows of the text window and the slider's steps for the store.
void ChtUpdateChatSlider(u16 fromStart);
void ChtDrawChatText();
