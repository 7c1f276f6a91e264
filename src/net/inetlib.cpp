// The internet library: SOCKS4 connect, send and timed receive, the logon hash, the trace.
#include "net/inetlib.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "net/nettrace.h"
#include "platform/crypto.h"
#include "platform/statereset.h"

namespace {

// The SOCKS4 settings: one copy, set by Vostra_TCP_Set_Socks4, used by the next connection.
struct Socks4Settings {
  ws::SockAddrIn server;
  char userId[9] = {};
  bool useOnce = false;
};
// Guards socks alone. It is held just long enough to store or copy the settings, never across a
// network call, so a slow connection can't block a thread that sets them.
std::mutex socksLock;
Socks4Settings socks;

std::atomic<VostraTraceSink> traceSink{nullptr};

// Passes the result through unchanged, so a return statement can trace its function's end and
// return in one expression.
i32 Exit(const char* function, i32 result) {
  Vostra_Tracef("Function Exit - %s [%d]", function, result);
  return result;
}

i32 SocketError(const char* call) {
  // Read before the trace runs, because a later system call may replace the thread's last error.
  const int error = ws::WSAGetLastError();
  Vostra_Tracef("WSAError in %s - [%d]", call, error);
  return error;
}

// The SOCKS4 exchange on a socket connected to the SOCKS server: 0 when the tunnel to `target`
// stands, else 122.
i32 Socks4Request(ws::SOCKET s, const ws::SockAddrIn& target, const char* userId) {
  // Eight fixed bytes, then at most 8 id characters and their zero. The settings cut the id to 8,
  // which keeps the copy below inside the array; "bob" makes a request of 8 + 3 + 1 = 12 bytes.
  u8 request[8 + 9];
  request[0] = 4;  // version
  request[1] = 1;  // CONNECT
  std::memcpy(request + 2, &target.port, 2);  // both already in network order
  std::memcpy(request + 4, &target.addr, 4);
  const size_t idLength = std::strlen(userId);
  std::memcpy(request + 8, userId, idLength + 1);
  if (Vostra_TCP_Send(s, request, static_cast<i32>(8 + idLength + 1)) != 0) return kVostraSocksFailed;

  u8 reply[8] = {};
  i32 got = 0;
  // The reply is 8 bytes; take them as they come within the time-out (a reply split over two
  // reads is still one reply).
  while (got < 8) {
    i32 length = 8 - got;
    // The 2000 ms apply to each read, not to the whole reply, so one that trickles in byte by byte
    // may take up to 8 waits. A count of 0 with result 0 is the peer's close; without that test
    // the loop would spin on a closed socket.
    if (Vostra_TCP_Recv(s, reply + got, &length, 2000) != 0 || length == 0) break;
    got += length;
  }
  // Only the first two bytes, version and result code, are looked at, so a reply cut short after
  // them is still judged by its code.
  if (got < 2) {
    Vostra_Trace("Problem getting Socks4 Server Reply");
    return kVostraSocksFailed;
  }
  if (reply[0] != 0) {
    Vostra_Trace("Problem in Socks Server Reply");
    return kVostraSocksFailed;
  }
  switch (reply[1]) {
    case 90:
      Vostra_Trace("Connection through Socks4 firewall established");
      return kVostraConnected;
    case 91: Vostra_Trace("Socks Connection Refused/Failed"); break;
    case 92: Vostra_Trace("Socks Requires identd on host"); break;
    case 93: Vostra_Trace("Socks identd reply incorrect"); break;
    default: Vostra_Trace("Socks Reply invalid"); break;
  }
  return kVostraSocksFailed;
}

}  // namespace

i32 Vostra_InetInit() {
  Vostra_Trace("Starting WSA");
  return Exit("Vostra_InetInit", ws::WSAStartup(0x0101) == 0 ? 0 : 1);
}

void Vostra_InetClose() {
  Vostra_Trace("Stopping WSA");
  ws::WSACleanup();
  Vostra_Trace("Function Exit - Vostra_InetClose");
}

void Vostra_TCP_Set_Socks4(const ws::SockAddrIn* server, const char* userId) {
  std::lock_guard<std::mutex> guard(socksLock);
  // Cleared before the checks, so a null server or a zero port or address disarms an earlier
  // setting and leaves no old user id behind.
  socks = Socks4Settings{};
  if (server && server->port != 0 && server->addr != 0) {
    socks.server = *server;
    if (userId) std::snprintf(socks.userId, sizeof socks.userId, "%.8s", userId);
    socks.useOnce = true;
    Vostra_Trace("Socks4 server will be used on next connection");
  } else {
    Vostra_Trace("Socks4 server will NOT be used on next connection - not set");
  }
  Vostra_Trace("Function Exit - Vostra_TCP_Set_Socks4");
}

i32 Vostra_TCP_Connect(ws::SOCKET s, const ws::SockAddrIn* target) {
  Socks4Settings use;
  {
    // Copying and disarming under one lock lets only one of two simultaneous connects take the
    // setting. It is spent before the attempt, so a failed connect uses it up too.
    std::lock_guard<std::mutex> guard(socksLock);
    use = socks;
    socks.useOnce = false;
  }
  if (!use.useOnce) {
    Vostra_Trace("Making Direct Connection");
    if (ws::connect(s, target) != 0) {
      SocketError("connect");
      return Exit("Vostra_TCP_Connect", kVostraDirectFailed);
    }
    return Exit("Vostra_TCP_Connect", kVostraConnected);
  }
  Vostra_Trace("Making Connection via Socks4 server");
  // The socket itself connects to the SOCKS server; the target's address travels only inside the
  // request.
  if (ws::connect(s, &use.server) != 0) {
    SocketError("connect");
    return Exit("Vostra_TCP_Connect", kVostraSocksFailed);
  }
  return Exit("Vostra_TCP_Connect", Socks4Request(s, *target, use.userId));
}

i32 Vostra_TCP_Send(ws::SOCKET s, const void* data, i32 length) {
  if (ws::send(s, data, length, 0) != length) return Exit("Vostra_TCP_Send", SocketError("send"));
  return Exit("Vostra_TCP_Send", 0);
}

i32 Vostra_TCP_Recv(ws::SOCKET s, void* buffer, i32* length, u32 timeoutMs) {
  Vostra_Tracef("Waiting for up to %u millisecs for data on tcp socket %u", timeoutMs, s);
  // The caller's length is both input and output: the room is saved first, then the count zeroed,
  // so every early return reports 0 bytes.
  const i32 room = *length;
  *length = 0;
  ws::FdSet read;
  ws::FdZero(&read);
  ws::FdAdd(s, &read);
  // Whole seconds and the rest in microseconds: 1500 ms gives 1 and 500000.
  ws::TimeVal wait{static_cast<long>(timeoutMs / 1000), static_cast<long>(timeoutMs % 1000) * 1000};
  const int ready = ws::select(0, &read, nullptr, nullptr, &wait);
  if (ready < 0) return Exit("Vostra_TCP_Recv", SocketError("select"));
  if (ready == 0) return Exit("Vostra_TCP_Recv", 1);
  const int n = ws::recv(s, buffer, room, 0);
  if (n < 0) return Exit("Vostra_TCP_Recv", SocketError("recv"));
  *length = n;
  return Exit("Vostra_TCP_Recv", 0);
}

void MakeHash(u32 random, const u8* challenge8, const char* firstName, const char* secondName,
              u8* digest16) {
  u8 block[28];
  // Shifting fixes the byte order whatever the host's: 0x12345678 is stored as 78 56 34 12.
  for (int i = 0; i < 4; ++i) block[i] = static_cast<u8>(random >> (8 * i));
  std::memcpy(block + 4, challenge8, 8);
  // "%-8s", then the first 8 characters: a short name is padded with blanks, a long one cut.
  char name[9];
  // A null name counts as empty and gives eight blanks. The ninth byte holds the terminator, which
  // is not copied into the block.
  std::snprintf(name, sizeof name, "%-8.8s", firstName ? firstName : "");
  std::memcpy(block + 12, name, 8);
  std::snprintf(name, sizeof name, "%-8.8s", secondName ? secondName : "");
  std::memcpy(block + 20, name, 8);
  os::Md5(block, sizeof block, digest16);
}

void Vostra_Trace(const char* text) {
  NETDebugPrint("%s\n", text);
  // Loaded once into a local, so a sink removed by another thread between the test and the call
  // can't lead to a call through null.
  if (VostraTraceSink sink = traceSink.load()) sink(text);
}

void Vostra_Tracef(const char* format, ...) {
  char line[512];
  va_list args;
  va_start(args, format);
  // Text beyond 511 characters is cut, and the line still ends in a zero.
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  Vostra_Trace(line);
}

void TraceHex(const void* data, u32 length) {
  if (!data) {
    Vostra_Trace("TraceHex is tracing a NULL packet of data");
    return;
  }
  const u8* bytes = static_cast<const u8*>(data);
  for (u32 row = 0; row < length; row += 16) {
    // A full row fills this exactly: 48 for the hex, 16 characters, two brackets and the zero make
    // 67.
    char line[16 * 3 + 16 + 3];
    size_t at = 0;
    // The last row may be short: 20 bytes give rows of 16 and 4. A length of 0 traces nothing.
    const u32 end = row + 16 < length ? row + 16 : length;
    for (u32 i = row; i < end; ++i) at += std::snprintf(line + at, sizeof line - at, "%02X ", bytes[i]);
    line[at++] = '[';
    for (u32 i = row; i < end; ++i) line[at++] = bytes[i] >= 32 && bytes[i] < 127 ? static_cast<char>(bytes[i]) : '.';
    line[at++] = ']';
    line[at] = 0;
    Vostra_Trace(line);
  }
}

void VostraSetTraceSink(VostraTraceSink sink) { traceSink.store(sink); }
// Joins the tests' one reset of every module (platform/statereset.h).
// Only the proxy to use is state of its own; the trace sink is set by whoever traces.
const StateReset kInetLibReset(kStateLayerNet, [] {
  std::lock_guard<std::mutex> guard(socksLock);
  socks = Socks4Settings{};
});
