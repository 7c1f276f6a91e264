// The TCP/IP link driver's settings and its choice of partner.
//
// The driver offers two links, each a section of GOLFLNK.INI named by its language text: the
// direct link (instance 4, text 497), on which players reach each other by a UDP broadcast on
// the local network or by a TCP connection to a chosen address, and the lobby-server link
// (instance 5, text 485), which logs on to a remote lobby server first. This module reads their
// settings at network start and decides where the direct link connects; the connections, threads
// and the link-table entries join it with the router.
//
// A link whose section is missing gets ENABLED=NO written and nothing else, so a damaged file
// leaves the network unusable rather than half set up; the lobby-server link writes its
// SERVERNAME, SERVERADDR and LISTENPORT the next time, when the section exists. LISTENPORT (2914
// by default) is read from the lobby-server link's section and used driver-wide.
#pragma once

#include "core/types.h"
#include "platform/sockets.h"

#include <atomic>
#include <vector>

inline constexpr u16 kTcpDirectInstance = 4;
inline constexpr u16 kTcpLobbyInstance = 5;
inline constexpr u16 kTcpDefaultPort = 2914;
inline constexpr u32 kTcpMaxRemoteAddresses = 100;
inline constexpr u32 kTcpTargetSize = 64;
// The target of a broadcast on the local network.
inline constexpr const char* kTcpBroadcastTarget = "255.255.255.255";

// The GOLFLNK.INI section of a link: its language text.
const char* TcpLinkSection(u16 instance);

// Reads (and completes) the settings of one link; 1 in *enabled when ENABLED is exactly "YES".
void TcpReadLinkSettings(u16 instance, u16* enabled);

u16 TcpGetListenPort();
const char* TcpGetServerName();
const char* TcpGetServerAddr();
u32 TcpGetRemoteAddressCount();
const char* TcpGetRemoteAddress(u32 index);

// GOLFLNK.INI [GLOBAL] HostingGame is exactly "YES": this machine hosts on the direct link.
bool TcpIsHosting();

// Where the direct link connects: "255.255.255.255" for the broadcast socket, else a host text
// or dotted address (at most 63 characters) in `target`, and in *port (when given) the port to
// connect to there: the chosen link-book entry's (2914 when the entry holds none) in the
// link-book mode, the listen port otherwise. 1 to go on, 0 when the player cancelled the address
// prompt.
u16 TcpConnectMode(u16 instance, char (&target)[kTcpTargetSize], u16* port = nullptr);

// A listening TCP socket (SO_REUSEADDR, SO_KEEPALIVE) bound to INADDR_ANY and `port` (0: the
// system picks), backlog 20; `bound` gets the address it was bound to. INVALID_SOCKET on failure.
ws::SOCKET TcpMakeListener(u16 port, ws::SockAddrIn* bound);
// The direct link's outgoing socket for `target`: a TCP connection to the target (a dotted
// address or a host name) at `port` (0: the listen port), or, for "255.255.255.255", the UDP
// broadcast socket (SO_BROADCAST, SO_KEEPALIVE, SO_REUSEADDR) bound to INADDR_ANY and the listen
// port, which never connects. INVALID_SOCKET when the target cannot be resolved or reached.
ws::SOCKET TcpMakeDirectSocket(const char* target, u16 port = 0);

// The lobby-server link's connection: the default server entry of the link book (kind 0) logs
// on to SERVERADDR at the listen port; the logged-on socket, or INVALID_SOCKET with the logon's
// result in *result (a book entry that cannot be had gives 1).
ws::SOCKET TcpMakeLobbySocket(i32* result);

// Results of TcpReadStreamPacket.
inline constexpr i32 kTcpReadOk = 0;
inline constexpr i32 kTcpReadClosed = 1;    // the peer closed the connection (or it was shut down)
inline constexpr i32 kTcpReadFailed = 2;    // a socket error; WSAGetLastError tells which
inline constexpr i32 kTcpReadTooLarge = 3;  // the prefix promises more than kTcpMaxPacket
// The largest packet a TCP connection may carry; a longer prefix closes the connection before
// anything is allocated.
inline constexpr u32 kTcpMaxPacket = 65536;

// Reads one whole packet from a TCP connection: its length prefix byte by byte (however the
// bytes arrive), then the rest. `packet` gets prefix and body. When `begunAt` is given it holds
// the os::GetTickCount time (never 0) from the packet's first byte until the packet is whole,
// and 0 otherwise, so that another thread can close a connection whose peer stops half-way.
i32 TcpReadStreamPacket(ws::SOCKET s, std::vector<u8>* packet, std::atomic<u32>* begunAt = nullptr);

// What the driver asks of the screens while it opens the direct link from the connection
// screen: the host's address (the prompt over the connection screen; 1 OK, 0 cancelled), the
// address typed there, and the connect message once the attempt starts. The network screens
// install the table at start-up (the network stands below them); without it the driver takes
// the direct link's SpecificAddress as it stands and shows nothing.
struct TcpPromptTable {
  u16 (*askSpecificAddress)(u32 ignored, u16 skip) = nullptr;
  void (*getSpecificAddress)(char* target, u32 size) = nullptr;
  void (*showStartMessage)() = nullptr;
};
// Copies the table; null takes it away.
void TcpInstallPromptTable(const TcpPromptTable* table);
void TcpShowStartMessage();
u16 TcpAskSpecificAddress(char (&address)[kTcpTargetSize]);
// DEFAULTSERVERUSER of the direct link: the default kind-1 link-book entry; 0 when missing or at
// or past the count of kind-1 entries, -1 when there are none.
i32 TCPIPGetDefaultServerUser();
// DEFAULTSERVERUSER of the lobby-server link: the default kind-0 entry; 0 when missing or at or
// past the count of kind-0 entries.
u16 CwnGetDefaultServerUser();
