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

#include <string>
#include <vector>

#include "core/types.h"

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

// ---- The game room, the game creation panel and the chat strip, as the lobby calls them -------
// Placeholder: the game room, the creation panel behind the lobby's button 1133 and the chat strip
// are built with the game room: opening the room and the panel does nothing (0), the lobby's
// chat strip is not made, and the creation panel registers no classes.
ErrorCode GrmOpenGameRoom();
void GrmShowCreatorControls(u16 flag);
ErrorCode NscCreateGameCreationPanel(WinHandle lobby);
void NscRegisterGameCreationClasses();
ErrorCode ChtCreateChatPanel(WinHandle parent, u16 rows);

// ---- The network message windows' calls -----------------------------------------------------------
// Placeholder: the chat display belongs to the chat panel, not built yet; window 3990 calls it,
// and it does nothing but note the call (the tests read the notes). The block handed to a call
// stays the caller's. (The lobby client's senders are net/lobbyclient.h's; the live deadline, the
// end of a game and the rejoin are netscreens/liveicon.h's and netmsgwin.h's.)
void ChtShowReceivedMessage(MemHandle block);
// The names of the placeholder calls made since the last look, oldest first.
std::vector<std::string> NscTakePlaceholderCalls();

// ---- Registrars --------------------------------------------------------------------------------
// Placeholder: the chat registrar registers only the chat panel's class 95 (a picture window for
// now), since the game creates the panel 4000 at every start. (The connection screen's are
// netscreens/connect.h's, the lobby's netscreens/lobby.h's.)
void ChtRegisterClasses();

// ---- The chat windows on a new screen ------------------------------------------------------------
// Placeholder: the chat windows exist only in a network game, which never starts, so moving them
// does nothing. (The connection screen is netscreens/connect.h's, the live icon
// netscreens/liveicon.h's.)
void ChtCreateChatWindows(WindowID screen);
void ChtPlaceChatPanel(WindowID screen, u16 mode);
