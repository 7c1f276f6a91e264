// The lobby screen (window 1107): who is in the current lobby, which lobbies and games there are.
//
// It never talks to the network itself. List changes arrive as message 576 with event codes 0 to
// 5 (a lobby, user or game listed; one removed); the screen parks them in the NetQ queues
// (netscreens/netnames.h: 0 users, 2 lobbies, 3 games) and applies them every 500 ms (command 42
// to itself) to the lobby list tables (netscreens/lobbylists.h: 0 users, 2 lobbies, 3 games),
// keeping the part of each list on show steady: an entry added or removed above it moves the
// shown index with it. Requests go to window 3992 (join a game: 14, create one: 15, return to a
// lobby: 14) and their answer comes back as event 6, which acts on the request state (the network
// stage word) set with the request. Event 29 (the session closed) goes back to the connection
// screen.
//
// The screen shows eight user lines (class 306: a click chooses or drops the user as a chat
// partner, address list 1, shown by the speech bubble), four lobby boxes (308) and four game
// boxes (309: a click asks to join, a right click names the game's address to the lobby client);
// each list gets its slider once it holds more than it shows. The four line classes are shared
// with the game room, which also makes member lines (307) with NscCreateMemberLine.
#pragma once

#include "core/types.h"
#include "net/netaddress.h"
#include "window/window.h"

inline constexpr WindowID kLobbyScreenId = 1107;
inline constexpr WindowID kLobbyLeaveButton = 1130;
inline constexpr WindowID kLobbyCreateButton = 1133;
inline constexpr WindowID kLobbyUserPanel = 3200;
inline constexpr WindowID kLobbyFirstUserLine = 3201;
inline constexpr WindowID kLobbyFirstLobbyBox = 3301;
inline constexpr WindowID kLobbyFirstGameBox = 3331;
inline constexpr WindowID kLobbyUserSlider = 3400;
inline constexpr WindowID kLobbyLobbySlider = 3410;
inline constexpr WindowID kLobbyGameSlider = 3415;
inline constexpr WindowID kLobbyNoLobbies = 3130;
inline constexpr WindowID kLobbyWaiting = 3132;
inline constexpr WindowID kLobbyNoGames = 3134;
// The first id of the chat and option row (the row's first window).
inline constexpr WindowID kLobbyChatRow = 3110;
inline constexpr u16 kLobbyUserLines = 8;
inline constexpr u16 kLobbyBoxes = 4;
inline constexpr u16 kLobbyCmdRefresh = 42;

// Request states of the network stage word while the lobby waits for an answer.
enum : u32 {
  kLobbyJoinGameRoom = 4,
  kLobbyCreateGame = 5,
  kLobbyReturnOwn = 6,
  kLobbyJoinOther = 8,
  kLobbyReturnOther = 9,
};

// Registers the screen's classes and the list-line classes.
void NscRegisterLobbyClasses();
void NscRegisterListLineClasses();
// Builds the screen (hidden); the first failing window call's code.
ErrorCode NscCreateLobbyScreen();
// Hands over to the screen and starts its refresh.
void NscShowLobbyScreen();
// Starts the screen's refresh and the live lamp's frames again, after a round that was quit
// beneath the screen took every delayed message with it (the game's screens going back to it).
void NscResumeLobbyScreen();
i16 NscLobbyScreenProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);

// The requests.
void NscRequestJoinGame(const NetAddress& address);
// A new game of the creation panel's name (32 bytes are sent) and player count.
void NscRequestCreateGame();
void NscRequestReturnToLobby(const NetAddress& address);
void NscLeaveLobby();

// The list lines: the label size the next lines are made with, and their makers.
void NscSetListLineSize(u16 width, u16 height);
ErrorCode NscCreateUserLine(WinHandle parent, WindowID wid, u16 x, u16 y, u32 style);
ErrorCode NscCreateMemberLine(WinHandle parent, WindowID wid, u16 classId, u16 x, u16 y, u32 style);
ErrorCode NscCreateLobbyBox(WinHandle parent, WindowID wid, u16 x, u16 y, u32 style);
ErrorCode NscCreateGameBox(WinHandle parent, WindowID wid, u16 x, u16 y, u32 style);
// Steps of a list's slider for `entries` of which `visible` show, on the step that shows the
// entry `index` first.
ErrorCode NscSetListSliderSteps(WindowID slider, u16 index, u16 visible, u16 entries);
// The notices of no lobbies and no games, by the network's counts.
void NscUpdateEmptyListNotices();
// Redraws the three lists from their tables (and the sliders' visibility).
ErrorCode NscShowUserList();
ErrorCode NscShowLobbyList();
ErrorCode NscShowGameList();
