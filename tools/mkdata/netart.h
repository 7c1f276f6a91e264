// The network screens' small pictures: the address prompt's and the start panel's frame
// (GAMECRT.TGA), the lobby box's clubhouse (LOBBYICN.TGA), the chosen chat partner's speech
// bubble (CHATON.TGA), the member not yet connected (NOCONN.TGA), the game box's status frames
// (NETGAME.EGB: 0 open, 1 filling, 2 full, 3 playing) and the 'live' lamp (NETLIVE.EGB, 8 frames
// of a green lamp pulsing). The small ones are keyed: magenta (255, 0, 255) is transparent. The
// two screen backgrounds, CONNECT.TGA and LOBBY.TGA, are screen layouts (screenart.h).
#pragma once

#include <string>
#include <vector>

#include "pictures.h"

inline constexpr int kMkPromptWidth = 280;
inline constexpr int kMkPromptHeight = 152;
inline constexpr int kMkLiveFrames = 8;
inline constexpr int kMkGameBoxFrames = 4;

MkImage MkDrawPromptFrame();
MkImage MkDrawLobbyIcon();
MkImage MkDrawChatOn();
MkImage MkDrawNoConnection();
std::vector<MkImage> MkDrawGameBoxFrames();
std::vector<MkImage> MkDrawLiveLamp();
// Writes them all into the main data folder.
bool MkWriteNetworkArt(const std::string& dataFolder);
