// Windows Sockets 1.1 as the network drivers use it, on POSIX sockets.
//
// A SOCKET is not a file descriptor: it is an index into our own table together with a
// generation, so a number that was closed never names a newer socket, even when another
// thread still holds the old number in a blocked call. The link drivers end their blocked
// reader and accept threads by closing the socket from elsewhere, as Winsock allows: here
// `closesocket` shuts the socket down first, which wakes `accept`, `select` and `recv` in other
// threads; those calls then fail with WSAEINTR (10004), and the descriptor itself is closed
// when the last call using it has returned. Errors are Winsock's numbers, read per thread with
// `WSAGetLastError`. Writing to a connection the peer has closed is an error, never a signal.
//
// Test hooks (read here only, so that whole-program tests can run several programs on one
// machine): TEEMARK_NET_BIND=ADDR binds every socket to that IPv4 address (a socket bound to
// INADDR_ANY, or connected or sending without a bind, takes it instead); TEEMARK_NET_BROADCAST=
// ADDR,... sends a datagram for 255.255.255.255 once to each listed address instead;
// TEEMARK_NET_PORTMAP=80=PORT[,FROM=TO...] moves connections for a port to another.
#pragma once

#include <cstdint>

namespace ws {

using SOCKET = uint32_t;
inline constexpr SOCKET INVALID_SOCKET = 0xFFFFFFFFu;
inline constexpr int SOCKET_ERROR = -1;

// Winsock's error numbers, as WSAGetLastError gives them.
inline constexpr int WSAEINTR = 10004;
inline constexpr int WSAEBADF = 10009;
inline constexpr int WSAEACCES = 10013;
inline constexpr int WSAEFAULT = 10014;
inline constexpr int WSAEINVAL = 10022;
inline constexpr int WSAEMFILE = 10024;
inline constexpr int WSAEWOULDBLOCK = 10035;
inline constexpr int WSAEINPROGRESS = 10036;
inline constexpr int WSAEALREADY = 10037;
inline constexpr int WSAENOTSOCK = 10038;
inline constexpr int WSAEMSGSIZE = 10040;
inline constexpr int WSAEOPNOTSUPP = 10045;
inline constexpr int WSAEAFNOSUPPORT = 10047;
inline constexpr int WSAEADDRINUSE = 10048;
inline constexpr int WSAEADDRNOTAVAIL = 10049;
inline constexpr int WSAENETDOWN = 10050;
inline constexpr int WSAENETUNREACH = 10051;
inline constexpr int WSAECONNABORTED = 10053;
inline constexpr int WSAECONNRESET = 10054;
inline constexpr int WSAENOBUFS = 10055;
inline constexpr int WSAEISCONN = 10056;
inline constexpr int WSAENOTCONN = 10057;
inline constexpr int WSAESHUTDOWN = 10058;
inline constexpr int WSAETIMEDOUT = 10060;
inline constexpr int WSAECONNREFUSED = 10061;
inline constexpr int WSAEHOSTUNREACH = 10065;
inline constexpr int WSANOTINITIALISED = 10093;
inline constexpr int WSAHOST_NOT_FOUND = 11001;

// Address family, socket types and protocols, options, with Winsock's values.
inline constexpr uint16_t kAfInet = 2;
inline constexpr int kSockStream = 1;
inline constexpr int kSockDgram = 2;
inline constexpr int kIpProtoTcp = 6;
inline constexpr int kIpProtoUdp = 17;
inline constexpr int kSolSocket = 0xFFFF;
inline constexpr int kSoReuseAddr = 0x0004;
inline constexpr int kSoKeepAlive = 0x0008;
inline constexpr int kSoBroadcast = 0x0020;
inline constexpr long kFionbio = static_cast<long>(0x8004667Eu);
inline constexpr uint32_t kInaddrAny = 0;
inline constexpr uint32_t kInaddrNone = 0xFFFFFFFFu;  // also 255.255.255.255

// `sockaddr_in`: family, port and IPv4 address in network order, 8 zero bytes (16 bytes).
struct SockAddrIn {
  uint16_t family = kAfInet;
  uint16_t port = 0;
  uint32_t addr = 0;
  uint8_t zero[8] = {};
};
static_assert(sizeof(SockAddrIn) == 16);

// `fd_set` the Winsock way: a count and the sockets themselves.
inline constexpr int kFdSetSize = 64;
struct FdSet {
  uint32_t count = 0;
  SOCKET sockets[kFdSetSize] = {};
};
void FdZero(FdSet* set);
void FdAdd(SOCKET s, FdSet* set);
bool FdIsSet(SOCKET s, const FdSet* set);

struct TimeVal {
  long sec = 0;
  long usec = 0;
};

// `hostent` reduced to what the game reads: the first IPv4 address, network order.
struct HostEnt {
  uint32_t addr = 0;
};

int WSAStartup(uint16_t version);
int WSACleanup();
int WSAGetLastError();

SOCKET socket(int family, int type, int protocol);
int bind(SOCKET s, const SockAddrIn* address);
int listen(SOCKET s, int backlog);
// `address` (may be null) receives the peer's address.
SOCKET accept(SOCKET s, SockAddrIn* address);
int connect(SOCKET s, const SockAddrIn* address);
int getsockname(SOCKET s, SockAddrIn* address);
int setsockopt(SOCKET s, int level, int name, const void* value, int length);
int ioctlsocket(SOCKET s, long command, uint32_t* argument);
// `nfds` is ignored, as in Winsock; a null time-out waits for ever. On return each set holds
// only its ready sockets.
int select(int nfds, FdSet* read, FdSet* write, FdSet* except, const TimeVal* timeout);
// A blocking socket sends everything (or fails); a non-blocking one what fits now.
int send(SOCKET s, const void* data, int length, int flags);
int recv(SOCKET s, void* buffer, int length, int flags);
int sendto(SOCKET s, const void* data, int length, int flags, const SockAddrIn* to);
int recvfrom(SOCKET s, void* buffer, int length, int flags, SockAddrIn* from);
int closesocket(SOCKET s);

// The host's first IPv4 address, or null (WSAHOST_NOT_FOUND). The record is the calling
// thread's own until its next call.
const HostEnt* gethostbyname(const char* name);
// Dotted text to a network-order address; kInaddrNone when the text is not one.
uint32_t inet_addr(const char* text);
// A network-order address as dotted text, in the calling thread's own buffer.
const char* inet_ntoa(uint32_t address);

// Winsock's htons, ntohs, htonl and ntohl (the host is little-endian, so each swaps the bytes),
// under names of our own: with optimisation the C library defines its calls of those names as
// macros, which would rewrite ours in every file that includes both headers.
constexpr uint16_t HostToNet16(uint16_t v) { return static_cast<uint16_t>((v << 8) | (v >> 8)); }
constexpr uint16_t NetToHost16(uint16_t v) { return HostToNet16(v); }
constexpr uint32_t HostToNet32(uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}
constexpr uint32_t NetToHost32(uint32_t v) { return HostToNet32(v); }

// For tests: sockets of the table now open (closed ones whose last call has not returned
// count too), and the calls in progress on a socket (0 for a number that names nothing).
int OpenSocketCount();
int CallsInProgress(SOCKET s);

}  // namespace ws
