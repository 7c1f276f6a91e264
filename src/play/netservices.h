// What the game lends the network's game client: the player table, the aim and the replay of a
// swing that arrived from another machine (net/gameclient.h). The process entry installs it at
// start-up, beside the window system's network table.
#pragma once

void GamInstallNetworkServices();
