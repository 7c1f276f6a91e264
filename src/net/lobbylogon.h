// The logon to a remote lobby server, with which the lobby-server link of the TCP/IP driver
// begins: over one TCP connection a hail that names the game, the server's answer (a challenge,
// or a redirect to another server), a response that proves the password without sending it (the
// logon hash of the internet library) and the server's verdict. Once logged on, the connection's
// socket becomes the link's outgoing connection and carries ZAMP packets like any other.
//
// Every message is one ZAMP packet, read whole within the time-out (9000 ms) however the bytes
// arrive, and refused when it would pass 1024 bytes. The hail carries game id, game version,
// protocol version 49 and the language, one byte each; the fifth redirect in a row gives up.
#pragma once

#include "core/types.h"
#include "platform/sockets.h"

// Lobby state word.
inline constexpr u16 kLobbyUninitialised = 1;
inline constexpr u16 kLobbyNotConnected = 2;
inline constexpr u16 kLobbyEstablished = 3;

// Results of Lobby_Connect.
inline constexpr i32 kLobbyOk = 0;
inline constexpr i32 kLobbyBadState = 201;
inline constexpr i32 kLobbyHostNotFound = 202;
inline constexpr i32 kLobbyBadPort = 203;
inline constexpr i32 kLobbyNoSocket = 204;
inline constexpr i32 kLobbyConnectFailed = 205;
inline constexpr i32 kLobbyBuildFailed = 206;
inline constexpr i32 kLobbySendFailed = 207;
inline constexpr i32 kLobbyNoAnswer = 208;
inline constexpr i32 kLobbyBadAnswer = 209;
inline constexpr i32 kLobbyServerDown = 210;
inline constexpr i32 kLobbyServerBusy = 211;
inline constexpr i32 kLobbyUnknownCommand = 212;
inline constexpr i32 kLobbyElementMissing = 213;
inline constexpr i32 kLobbyBadRedirect = 214;
inline constexpr i32 kLobbyTooManyRedirects = 215;
inline constexpr i32 kLobbyAuthFailed = 216;
inline constexpr i32 kLobbyUnexpected = 222;
inline constexpr i32 kLobbyDuplicateUser = 225;

// The goodbye of Lobby_Finished.
inline constexpr u8 kLobbyGoodbye = 6;

// Logs on to `host` (dotted or a name) at *port. The TCP/IP driver passes socket type 6,
// language 1, game id 2, game version 2, the default server entry's user and password and
// "0.0.0.0" as the external address (`externalAddress`, 16 characters, gets this machine's end
// of the connection). 0 when logged on (or already), else one of the results above; a failed
// logon leaves the state below 3 and no socket open.
i32 Lobby_Connect(const char* host, const u16* port, u8 socketType, u8 language, u8 gameId, u8 gameVersion,
                  const char* user, const char* password, char* externalAddress);
// 0 and the logged-on connection's socket; 1 in any other state (traced).
i32 Lobby_GetSocket(ws::SOCKET* socket);
// Logged on: sends the goodbye, closes the socket, state 2.
void Lobby_Finished();
u16 LobbyGetState();
