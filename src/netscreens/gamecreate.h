// The network game creation panel (window 4300): the host of a new network game names it and
// chooses its number of players, over the lobby screen whose create-game button (1133) opens it.
//
// The panel (GAMECRT.TGA at 200,100) holds the title, a framed box with the number of players
// and its two arrows (2 to 4), the name field (at most 16 characters: the 16th ends the entry),
// and the create and cancel buttons; create stays hidden while the name is empty. While it
// stands, the lobby's other windows are disabled and their styles kept in the panel's own table.
// Create closes the panel, hides the lobby's create-game button and sends the lobby's create
// request (NscRequestCreateGame) with the name and the count; cancel closes it and gives the
// button back. The name and the count themselves are kept by net/localserver.h for the lobby
// server and the game room. Main thread only.
#pragma once

#include "core/types.h"

enum : WindowID {
  kNscCreatePanel = 4300,
  kNscCreateBox = 1108,
  kNscPlayerCount = 1112,
  kNscGameNameField = 1116,
  kNscMorePlayers = 1117,
  kNscFewerPlayers = 1118,
  kNscCreateButton = 4305,
  kNscCancelButton = 4306,
  kNscLobbyCreateButton = 1133,
};

inline constexpr u16 kNscGameNameMax = 16;
inline constexpr u16 kNscMinPlayers = 2;
inline constexpr u16 kNscMaxPlayers = 4;

// 135 name field, 120 more, 121 fewer, 118 create, 119 cancel.
void NscRegisterGameCreationClasses();
// Builds the panel over `screen`, disables the screen's other windows and shows the panel (not
// its whole tree): the first window error.
ErrorCode NscCreateGameCreationPanel(WinHandle screen);
// Destroys the panel and gives the screen's windows their styles back.
void NscCloseGameCreationPanel();
