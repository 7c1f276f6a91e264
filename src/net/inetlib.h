// The internet library: the small set of socket calls that the remote lobby-server logon and
// the web announce share.
//
// A TCP connect that can go once through a SOCKS4 firewall (`Vostra_TCP_Set_Socks4` arms it
// for the next connection only; nothing in the game arms it, but the contract holds), one
// send, one time-limited receive, the logon hash `MakeHash`, and a uniform trace: every call
// ends with "Function Exit - name [result]", every failing socket call traces
// "WSAError in name - [error]". The trace lines go to the network's trace output, which writes
// nothing unless a test asks for it.
//
// Receive time-outs are milliseconds.
#pragma once

#include "core/types.h"
#include "platform/sockets.h"

// Results of Vostra_TCP_Connect.
inline constexpr i32 kVostraConnected = 0;
inline constexpr i32 kVostraDirectFailed = 121;
inline constexpr i32 kVostraSocksFailed = 122;

// Starts and stops the sockets ("Starting WSA" / "Stopping WSA"); 0 on success.
i32 Vostra_InetInit();
void Vostra_InetClose();

// Clears the SOCKS4 settings; a server with non-zero port and address is stored with the user
// id (at most 8 characters kept) and used for the next connection only.
void Vostra_TCP_Set_Socks4(const ws::SockAddrIn* server, const char* userId);

// 0 connected, 121 the direct connect failed, 122 the SOCKS server could not be reached or
// refused. The use-once SOCKS setting is cleared in every case.
i32 Vostra_TCP_Connect(ws::SOCKET s, const ws::SockAddrIn* target);

// One send of the whole block: 0, or the socket error.
i32 Vostra_TCP_Send(ws::SOCKET s, const void* data, i32 length);

// Waits up to `timeoutMs` for data, then one receive into `buffer` of at most *length bytes;
// *length gets the count. 0 with data, 1 on time-out (count 0), else the socket error (the
// peer's orderly close is 0 with count 0).
i32 Vostra_TCP_Recv(ws::SOCKET s, void* buffer, i32* length, u32 timeoutMs);

// The MD5 digest of the 28-byte block: `random` little-endian, the 8-byte challenge, and the two
// names each formatted "%-8s" and cut to 8 characters.
void MakeHash(u32 random, const u8* challenge8, const char* firstName, const char* secondName,
              u8* digest16);

// The trace: the text and a line end; a block as rows of 16 "%02X " bytes and its printable
// characters between "[" and "]".
void Vostra_Trace(const char* text);
void Vostra_Tracef(const char* format, ...) __attribute__((format(printf, 1, 2)));
void TraceHex(const void* data, u32 length);

// Trace lines go to the network's trace (NETDebugPrint, silent unless TEEMARK_NET_TRACE names a
// file) and to a sink a test may install (null: none).
using VostraTraceSink = void (*)(const char* line);
void VostraSetTraceSink(VostraTraceSink sink);
