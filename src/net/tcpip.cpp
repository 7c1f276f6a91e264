// The TCP/IP link driver's settings from GOLFLNK.INI and the direct link's connect mode.
#include "net/tcpip.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "core/settings.h"
#include "core/textids.h"
#include "net/linkbook.h"
#include "net/netstage.h"
#include "net/zamp.h"
#include "net/lobbylogon.h"
#include "net/webannounce.h"
#include "window/window.h"
#include "platform/statereset.h"
#include "platform/system.h"

namespace {

// Reads a link's settings from the INI file into one shared record and turns them into sockets.
// TcpReadLinkSettings fills the record; TcpConnectMode then picks a target and port, which
// TcpMakeDirectSocket can turn into a TCP connection or the broadcast socket, while
// TcpMakeLobbySocket gets its socket from a lobby logon instead. TcpReadStreamPacket cuts a
// connected stream into whole packets. Screens are reached only through an installed table of
// callbacks, so the connect path also works without them.
constexpr const char* kLinkFile = "GOLFLNK.INI";
// The deployment's lobby server: this machine until one is configured.
constexpr const char* kDefaultServerName = "localhost";
constexpr const char* kDefaultServerAddr = "127.0.0.1";
constexpr WindowID kConnectionScreen = 1100;

// These initial values stand until TcpReadLinkSettings finds a usable key, and a reset returns to
// them.
struct Settings {
  char serverName[64] = "localhost";  // the deployment's lobby server: this machine until configured
  char serverAddr[64] = "127.0.0.1";
  u16 listenPort = kTcpDefaultPort;
  char remote[kTcpMaxRemoteAddresses][128] = {};
  u32 remoteCount = 0;
};

// Not recursive: code that holds it must not call TcpGetListenPort, which takes it too.
std::mutex settingsLock;
Settings settings;

// Decides whether TcpConnectMode may involve the player: the address prompt, the start message and
// a host's web announcement all depend on it.
bool OnConnectionScreen() { return WinWindowIDExists(kConnectionScreen) != 0; }

// A value outside 0 to 65535 counts as missing instead of being cut to 16 bits: 70000 gives the
// fallback, not 4464.
u16 ReadNumber(const char* section, const char* key, u16 fallback) {
  i32 value = 0;
  return IniGetLong(kLinkFile, section, key, &value) == 0 && value >= 0 && value <= 0xFFFF ? static_cast<u16>(value)
                                                                                            : fallback;
}

}  // namespace

// Any instance other than the lobby one gets the direct link's section.
const char* TcpLinkSection(u16 instance) {
  return WinGetTextFromID(instance == kTcpLobbyInstance ? kTxtLobbyServerLinkName : kTxtDirectLinkName);
}

void TcpReadLinkSettings(u16 instance, u16* enabled) {
  std::lock_guard<std::mutex> guard(settingsLock);
  const char* section = TcpLinkSection(instance);
  *enabled = 0;
  if (!IniSectionExists(kLinkFile, section)) {
    IniWriteString(kLinkFile, section, "ENABLED", "NO");
    return;
  }
  char value[kIniValueSize];
  if (!IniGetString(kLinkFile, section, "ENABLED", value)) {
    IniWriteString(kLinkFile, section, "ENABLED", "NO");
  } else {
    *enabled = std::strcmp(value, "YES") == 0 ? 1 : 0;
  }
  if (instance == kTcpDirectInstance) {
    // Cleared first, so that a second read does not keep addresses that have left the file.
    settings.remoteCount = 0;
    for (u32 i = 0; i < kTcpMaxRemoteAddresses; ++i) {
      char key[16];
      std::snprintf(key, sizeof key, "REMOTEADDR%03u", i);
      // The list ends at the first missing number: with REMOTEADDR000, 001 and 003 present, two
      // addresses are read and 003 is never looked at.
      if (!IniGetString(kLinkFile, section, key, value)) break;
      std::snprintf(settings.remote[i], sizeof settings.remote[i], "%s", value);
      settings.remoteCount = i + 1;
    }
  } else if (instance == kTcpLobbyInstance) {
    if (!IniGetString(kLinkFile, section, "SERVERNAME", value)) {
      IniWriteString(kLinkFile, section, "SERVERNAME", kDefaultServerName);
    } else {
      std::snprintf(settings.serverName, sizeof settings.serverName, "%s", value);
    }
    if (!IniGetString(kLinkFile, section, "SERVERADDR", value)) {
      IniWriteString(kLinkFile, section, "SERVERADDR", kDefaultServerAddr);
    } else {
      std::snprintf(settings.serverAddr, sizeof settings.serverAddr, "%s", value);
    }
    i32 port = 0;
    // A missing key is written with the port now in use. A key that is present but outside 1 to
    // 65535 is neither used nor rewritten, and the port already held stays.
    if (IniGetLong(kLinkFile, section, "LISTENPORT", &port) != 0) {
      char text[16];
      std::snprintf(text, sizeof text, "%hd", static_cast<short>(settings.listenPort));
      IniWriteString(kLinkFile, section, "LISTENPORT", text);
    } else if (port > 0 && port <= 0xFFFF) {
      settings.listenPort = static_cast<u16>(port);
    }
  }
}

u16 TcpGetListenPort() {
  std::lock_guard<std::mutex> guard(settingsLock);
  return settings.listenPort;
}

const char* TcpGetServerName() { return settings.serverName; }
const char* TcpGetServerAddr() { return settings.serverAddr; }
u32 TcpGetRemoteAddressCount() { return settings.remoteCount; }
// An index at or past the count gives an empty text, so slots left from an earlier, longer list
// are never handed out.
const char* TcpGetRemoteAddress(u32 index) { return index < settings.remoteCount ? settings.remote[index] : ""; }

// Asks the settings file on each call and keeps no copy in the shared record.
bool TcpIsHosting() {
  char value[kIniValueSize];
  return IniGetString(kLinkFile, "GLOBAL", "HostingGame", value) && std::strcmp(value, "YES") == 0;
}

// The port starts as the listen port and only the link-book mode replaces it. Hosting is tested
// before ConnectToMode, so a host broadcasts whatever mode is stored.
u16 TcpConnectMode(u16 instance, char (&target)[kTcpTargetSize], u16* port) {
  target[0] = 0;
  if (port != nullptr) *port = TcpGetListenPort();
  if (instance != kTcpDirectInstance) return 0;
  char value[kIniValueSize];
  if (TcpIsHosting()) {
    // A host waits for the others on the broadcast socket and never connects.
    std::snprintf(target, kTcpTargetSize, "%s", kTcpBroadcastTarget);
    NscSetNetStage(2);
    if (OnConnectionScreen()) NETWebAnnounce(kWebAnnounce, TcpGetListenPort());
    return 1;
  }
  const char* section = TcpLinkSection(kTcpDirectInstance);
  // 0 takes the link-book entry, 1 broadcasts and 2 uses a specific address; a missing or larger
  // value counts as 2.
  u16 mode = ReadNumber(section, "ConnectToMode", 2);
  if (mode >= 3) mode = 2;
  if (mode == 0) {
    LbkLoad();
    LinkBookEntry entry;
    if (const i32 chosen = TCPIPGetDefaultServerUser(); chosen >= 0 && LbkGetEntry(1, static_cast<u16>(chosen), &entry) == 0) {
      char host[64];
      LbkEntryHost(entry, host);
      // The entry's host text wins; its numeric address is used only when that text is empty.
      std::snprintf(target, kTcpTargetSize, "%s", host[0] ? host : ws::inet_ntoa(LbkEntryAddress(entry)));
      // The partner is reached at the port its entry names (an entry without one: the standard).
      if (port != nullptr) *port = LbkEntryPort(entry) != 0 ? LbkEntryPort(entry) : kTcpDefaultPort;
    }
  } else if (mode == 1) {
    std::snprintf(target, kTcpTargetSize, "%s", kTcpBroadcastTarget);
  } else {
    // Only the connection screen can ask the player. Elsewhere the stored address is used, or the
    // broadcast target when none is stored.
    if (OnConnectionScreen()) {
      if (!TcpAskSpecificAddress(target)) return 0;
    } else {
      if (!IniGetString(kLinkFile, section, "SpecificAddress", value)) {
        std::snprintf(value, sizeof value, "%s", kTcpBroadcastTarget);
      }
      std::snprintf(target, kTcpTargetSize, "%s", value);
    }
  }
  // Comes after the prompt, so a cancelled attempt shows no message.
  if (OnConnectionScreen()) TcpShowStartMessage();
  return 1;
}

namespace {

bool SetOption(ws::SOCKET s, int option) {
  const int on = 1;
  return ws::setsockopt(s, ws::kSolSocket, option, &on, sizeof on) == 0;
}

}  // namespace

ws::SOCKET TcpMakeListener(u16 port, ws::SockAddrIn* bound) {
  const ws::SOCKET s = ws::socket(ws::kAfInet, ws::kSockStream, 0);
  if (s == ws::INVALID_SOCKET) return s;
  ws::SockAddrIn address;
  address.addr = ws::kInaddrAny;
  address.port = ws::HostToNet16(port);
  // The options must be set before bind, as address reuse has no effect on a bind already made.
  // getsockname follows bind because with port 0 only then is the chosen port known; `bound` holds
  // it in network order. A failure at any step closes the socket.
  if (!SetOption(s, ws::kSoReuseAddr) || !SetOption(s, ws::kSoKeepAlive) || ws::bind(s, &address) != 0 ||
      ws::getsockname(s, bound ? bound : &address) != 0 || ws::listen(s, 20) != 0) {
    ws::closesocket(s);
    return ws::INVALID_SOCKET;
  }
  return s;
}

ws::SOCKET TcpMakeDirectSocket(const char* target, u16 port) {
  ws::SockAddrIn address;
  address.port = ws::HostToNet16(port != 0 ? port : TcpGetListenPort());
  // Compared as text before inet_addr sees it: that call answers kInaddrNone both for this address
  // and for text it cannot parse, so a broadcast would end up in the name lookup.
  if (std::strcmp(target, kTcpBroadcastTarget) == 0) {
    const ws::SOCKET s = ws::socket(ws::kAfInet, ws::kSockDgram, 0);
    if (s == ws::INVALID_SOCKET) return s;
    address.addr = ws::kInaddrAny;
    // Replaces the port computed above: the broadcast socket ignores the `port` argument.
    address.port = ws::HostToNet16(TcpGetListenPort());
    if (!SetOption(s, ws::kSoBroadcast) || !SetOption(s, ws::kSoKeepAlive) || !SetOption(s, ws::kSoReuseAddr) ||
        ws::bind(s, &address) != 0) {
      ws::closesocket(s);
      return ws::INVALID_SOCKET;
    }
    return s;
  }
  address.addr = ws::inet_addr(target);
  // Not a dotted address, so it is looked up as a host name.
  if (address.addr == ws::kInaddrNone) {
    const ws::HostEnt* host = ws::gethostbyname(target);
    if (!host) return ws::INVALID_SOCKET;  // "Cannot resolve address"
    address.addr = host->addr;
  }
  const ws::SOCKET s = ws::socket(ws::kAfInet, ws::kSockStream, 0);
  if (s == ws::INVALID_SOCKET) return s;
  if (!SetOption(s, ws::kSoReuseAddr) || !SetOption(s, ws::kSoKeepAlive) || ws::connect(s, &address) != 0) {
    ws::closesocket(s);
    return ws::INVALID_SOCKET;
  }
  return s;
}

ws::SOCKET TcpMakeLobbySocket(i32* result) {
  *result = 1;
  LbkLoad();
  LinkBookEntry entry;
  ws::SOCKET s = ws::INVALID_SOCKET;
  if (LbkGetEntry(0, CwnGetDefaultServerUser(), &entry) == 0) {
    char user[9], password[64];
    LbkEntryUser(entry, user);
    LbkEntryPassword(entry, password);
    char server[64];
    // Fetched before the block below, which takes the same lock.
    const u16 port = TcpGetListenPort();
    {
      // Copied out so that the lock is not held during the logon.
      std::lock_guard<std::mutex> guard(settingsLock);
      std::snprintf(server, sizeof server, "%s", settings.serverAddr);
    }
    char external[16] = "0.0.0.0";
    *result = Lobby_Connect(server, &port, ws::kIpProtoTcp, 1, 2, 2, user, password, external);
    // The returned socket, not *result alone, tells whether there is a connection: a logon that
    // succeeded but yields no socket leaves *result at 0.
    if (*result == 0 && Lobby_GetSocket(&s) != 0) s = ws::INVALID_SOCKET;
  }
  LbkFree();
  return s;
}

namespace {

// Waits for data, then reads up to `length` bytes: the count, 0 when closed, -1 on an error.
int ReadSome(ws::SOCKET s, u8* into, int length) {
  ws::FdSet read;
  ws::FdZero(&read);
  ws::FdAdd(s, &read);
  // No time limit is given, so a silent peer keeps the calling thread here.
  if (ws::select(0, &read, nullptr, nullptr, nullptr) < 0) return -1;
  return ws::recv(s, into, length, 0);
}

// Fills `into` with exactly `length` bytes: kTcpReadOk, kTcpReadClosed or kTcpReadFailed.
i32 ReadExactly(ws::SOCKET s, u8* into, u32 length) {
  u32 have = 0;
  // TCP may deliver fewer bytes than asked: if 4 of 10 arrive, the next read asks for 6 at offset
  // 4. A length of 0 succeeds without touching the socket, which one-byte prefixes and empty
  // bodies rely on.
  while (have < length) {
    const int n = ReadSome(s, into + have, static_cast<int>(length - have));
    if (n == 0) return kTcpReadClosed;
    if (n < 0) return kTcpReadFailed;
    have += static_cast<u32>(n);
  }
  return kTcpReadOk;
}

}  // namespace

i32 TcpReadStreamPacket(ws::SOCKET s, std::vector<u8>* packet, std::atomic<u32>* begunAt) {
  packet->clear();
  if (begunAt != nullptr) begunAt->store(0);
  u8 prefix[4];
  // One byte first, since its value tells how many more the prefix has. kTcpReadOk is 0, so any
  // nonzero result leaves at once.
  if (const i32 r = ReadExactly(s, prefix, 1)) return r;
  // Setting the lowest bit keeps a tick count of 0 from reading as "no packet begun"; the time is
  // at most 1 ms off.
  if (begunAt != nullptr) begunAt->store(os::GetTickCount() | 1u);
  const u32 size = ZampPrefixExtraBytes(prefix[0]) + 1;
  if (const i32 r = ReadExactly(s, prefix + 1, size - 1)) return r;
  const u32 value = ZampPrefixValue(prefix);
  // Prefix and body count together: a 2-byte prefix with a 65534-byte body just fits, one byte
  // more is refused.
  if (size + value > kTcpMaxPacket) return kTcpReadTooLarge;
  packet->assign(prefix, prefix + size);
  packet->resize(size + value);
  const i32 r = ReadExactly(s, packet->data() + size, value);
  if (begunAt != nullptr) begunAt->store(0);
  return r;
}

namespace {
// Each callback may be null, so it is tested before use.
TcpPromptTable prompt;
}  // namespace

void TcpInstallPromptTable(const TcpPromptTable* table) { prompt = table != nullptr ? *table : TcpPromptTable{}; }

void TcpShowStartMessage() {
  if (prompt.showStartMessage != nullptr) prompt.showStartMessage();
}

u16 TcpAskSpecificAddress(char (&address)[kTcpTargetSize]) {
  // Both callbacks are needed, one to ask and one to fetch the answer; otherwise the stored
  // address is used.
  if (prompt.askSpecificAddress != nullptr && prompt.getSpecificAddress != nullptr) {
    if (prompt.askSpecificAddress(0, 0) != 1) return 0;
    prompt.getSpecificAddress(address, kTcpTargetSize);
    return 1;
  }
  char value[kIniValueSize];
  if (!IniGetString(kLinkFile, TcpLinkSection(kTcpDirectInstance), "SpecificAddress", value)) {
    std::snprintf(value, sizeof value, "%s", kTcpBroadcastTarget);
  }
  std::snprintf(address, kTcpTargetSize, "%s", value);
  return 1;
}

// Counts the entries of the link book, so TcpConnectMode loads the book first. With 3 entries, a
// stored 5 gives 0.
i32 TCPIPGetDefaultServerUser() {
  const u16 entries = LbkCount(1);
  if (entries == 0) return -1;
  const u16 index = ReadNumber(TcpLinkSection(kTcpDirectInstance), "DEFAULTSERVERUSER", 0);
  return index < entries ? index : 0;
}

u16 CwnGetDefaultServerUser() {
  const u16 index = ReadNumber(TcpLinkSection(kTcpLobbyInstance), "DEFAULTSERVERUSER", 0);
  // An empty book also gives 0, so it is LbkGetEntry in TcpMakeLobbySocket that finds the entry
  // missing.
  return index < LbkCount(0) ? index : 0;
}

// Joins the tests' one reset of every module (platform/statereset.h): the settings back to their
// defaults.
const StateReset kTcpipReset(kStateLayerNet, [] {
  std::lock_guard<std::mutex> guard(settingsLock);
  // Only memory is reset; the INI file keeps its values for the next TcpReadLinkSettings.
  settings = Settings{};
});
