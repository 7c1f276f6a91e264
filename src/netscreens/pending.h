// Network-screen services that the display and window system calls: placeholders until the
// chat panel, the lobby list tables, the network message screens and the screen-control state
// are written.
//
// Each of those modules, when it is written, takes its functions from here: it moves the
// declaration into its own header, deletes the placeholder from this file, and callers change
// only their #include. Until then the program runs as one outside any network game: the chat
// does nothing, the lists store nothing, no lobby or connection result is shown, and the
// screen-control state keeps its start value 3 (controls enabled).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/types.h"

// One entry of a network slot list as the network hands it over: 60 bytes, kept as they come.
using NetSlotEntry = std::array<u8, 60>;

// ---- Chat ---------------------------------------------------------------------------------------------
// Placeholder: there is never a network game, so there is no chat.

// In a network game opens the chat panel when the chat window (4001) is hidden, else closes it;
// 0 outside network games.
i32 ChtToggleChat(WinHandle currentScreen);
// Refreshes the chat state and repaints the chat window when it is shown.
i16 ChtRefreshChatWindow();
// 1 while the chat window is shown over a screen; never outside network games.
u16 ChtIsChatVisible();
// Closes the chat panel of the current screen.
void ChtCloseChatPanel();

// ---- Slot lists -----------------------------------------------------------------------------------
// Placeholder: the five lists do not exist yet and store nothing.

// Inserts the entry into list 0..4; 4 when added (its position in *position), 2 when the list
// could not grow. The placeholder stores nothing and answers 2.
u32 NetSlotListAdd(u16 list, const NetSlotEntry* entry, u16* position);
// Removes the entry that the three key values (the 10-byte address: u32, u32, u16) name; 3 when
// removed (its position in *position), 2 when the list could not shrink, 4 when it is not there.
u32 NetSlotListRemove(u16 list, u32 key0, u32 key1, u16 key2, u16* position);

// ---- Network results on screen -------------------------------------------------------------------
// Placeholder: no network result ever arrives.

// Creates and shows the lobby screen, destroys `hwnd` and resets the player table; returns 0.
i32 NmwReturnToLobby(u16 code, WinHandle hwnd);
// Shows a connection result as a modal message over the current screen.
void NmwShowConnectionResult(u32 kind, u32 code);
// Placeholder: the lobby screen is not built; creating it makes nothing (0) and showing it shows
// nothing. Only a network game's order to go back to the lobby asks for it.
ErrorCode NscCreateLobbyScreen();
void NscShowLobbyScreen();

// ---- The network message windows' calls -----------------------------------------------------------
// Placeholder: the chat display, the live indicator, the end of a network game and the way back
// to the lobby belong to network screens not built yet; window 3990 calls these, which do
// nothing but note the call (the tests read the notes). The block handed to a call stays the
// caller's. (The lobby client's senders are net/lobbyclient.h's.)
void ChtShowReceivedMessage(MemHandle block);
void NscSetLiveDeadline(u32 ms);
void NmwEndNetworkGame(u16 reason, MemHandle block);
void NmwRejoinLobby();
// The names of the placeholder calls made since the last look, oldest first.
std::vector<std::string> NscTakePlaceholderCalls();

// ---- Registrars --------------------------------------------------------------------------------
// Placeholder: the connection screen's and the lobby's classes are registered by nothing yet; the
// chat registrar registers only the chat panel's class 95 (a picture window for now), since the
// game creates the panel 4000 at every start.
void CnxRegisterClasses();
void NscRegisterLobbyClasses();
void ChtRegisterClasses();

// ---- The connection screen, the live icon and the chat windows on a new screen ------------------
// Placeholder: the connection screen is not built yet: its creator makes only its top window 1100
// (class 1, the whole screen, hidden and empty) and showing it hands over to it like any
// screen. The live icon and the chat windows exist only in a network game, which never starts,
// so moving them does nothing.
ErrorCode CnxCreateConnectionScreen();
ErrorCode CnxShowConnectionScreen();
void NscMoveLiveIcon(WindowID screen);
void ChtCreateChatWindows(WindowID screen);
void ChtPlaceChatPanel(WindowID screen, u16 mode);
// Placeholder: closes the network session after the connection broke; there is none.
void CnxCloseNetworkSession();
