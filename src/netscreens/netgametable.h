// The network screens' side of the game: the table the game calls through (play/gamnet.h),
// filled here with the screens' own functions. The process entry installs it once at start-up,
// beside the window system's table (netscreens/netwindow.h), before the main routine runs.
#pragma once

// Puts the network screens' table in force in the game.
void NetInstallGameTable();
