// The network's screens as the game sees them: one table of functions that the network screens
// install at start-up, beside the window system's (window/winnet.h). The game stands a floor
// below the network screens (docs/design.md, "Floors"), so it never includes their headers: it
// registers their window classes in its class table's order, makes the hidden chat panel, opens
// the connection screen, moves the live lamp and the chat windows onto each screen it shows,
// places the chat panel, starts a game's chat, toggles it from the game menu and closes it at an
// address through this table alone.
//
// Until a table is installed (unit tests of the game, a program started without the network
// screens) every entry answers as a program without them: no classes, no windows made or moved,
// no connection screen to open, the chat never shown.
#pragma once

#include "core/types.h"
#include "window/window.h"

struct GamNetScreenTable {
  // Their window classes, each registered where the game's class table names it.
  void (*registerConnectionClasses)() = nullptr;  // the connection screen and its dialogue buttons
  void (*registerLobbyClasses)() = nullptr;       // the lobby
  void (*registerChatClasses)() = nullptr;        // the chat panel
  void (*registerGameRoomClasses)() = nullptr;    // the game room
  // The chat panel, made once and hidden, under `parent`.
  ErrorCode (*createChatPanel)(WinHandle parent) = nullptr;
  // The connection screen made and shown (leaving a network game, the main menu's button).
  ErrorCode (*openConnectionScreen)() = nullptr;
  // In a network game: the live lamp and the chat windows follow `screen`; the chat panel is
  // placed there in `mode` (0 beside the screen's controls, 2 over the play view).
  i32 (*moveLiveIcon)(WindowID screen) = nullptr;
  ErrorCode (*createChatWindows)(WindowID screen) = nullptr;
  void (*placeChatPanel)(WindowID screen, u16 mode) = nullptr;
  // A network game's chat starts (the course selection after the game room).
  void (*startGameChat)() = nullptr;
  // The game menu's chat entry, with the window that has the focus.
  i32 (*toggleChat)(WinHandle focus) = nullptr;
  // An open chat panel closed at an address (the cursor left as it is).
  void (*closeChatForAddress)() = nullptr;
};

// Installs the network screens' table (copied); null puts back the answers of a program without
// them.
void GamInstallNetScreenTable(const GamNetScreenTable* table);
// The table in force: every entry is set (the installed one's, or the neutral answer).
const GamNetScreenTable& GamNetScreens();
