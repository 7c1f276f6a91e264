// The remote lobby-server logon: hail, challenge or redirect, hashed response, verdict.
#include "net/lobbylogon.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "net/inetlib.h"
#include "net/zamp.h"
#include "platform/system.h"
#include "platform/statereset.h"

namespace {

// Element ids of the logon.
enum : u8 {
  kElCommand = 1,
  kElGameId = 2,
  kElGameVer = 3,
  kElProtocolVer = 4,
  kElRandom = 5,
  kElSessionId = 6,
  kElAddress = 7,
  kElPort = 8,
  kElResponse = 14,
  kElUserName = 15,
  kElLanguage = 19,
  kElSockType = 24,
};

// Commands.
enum : u8 {
  kCmdHail = 1,
  kCmdConnected = 2,
  kCmdResponse = 3,
  kCmdLoggedOn = 4,
  kCmdAuthFailed = 5,
  kCmdDuplicate = 15,
  kCmdRedirect = 100,
  kCmdDown = 101,
  kCmdBusy = 102,
  kCmdError = 111,
};

constexpr u8 kProtocolVersion = 49;
constexpr u32 kAnswerTimeoutMs = 9000;
constexpr u32 kAnswerMax = 1024;
// The count goes up before it is compared, so four redirects are followed and the fifth ends the
// logon: at most five servers are tried in one call.
constexpr int kRedirectLimit = 5;
constexpr int kUserSlots = 16;
constexpr int kUserSlotSize = 62;

// The logon record: one copy.
struct Logon {
  u16 state = kLobbyUninitialised;
  char user[9] = {};
  char password[9] = {};
  // Converted to a number with ZampGetU32, while `session` keeps its 8 bytes as received; MakeHash
  // takes both in these forms.
  u32 random = 0;
  u8 session[8] = {};
  // Stays owned by this record after Lobby_GetSocket has handed it out: Lobby_Finished sends the
  // goodbye on it and closes it.
  ws::SOCKET socket = ws::INVALID_SOCKET;
  u8 userSlots[kUserSlots][kUserSlotSize] = {};
};

// Guards the whole record. Lobby_Connect holds it through its network waits, so LobbyGetState and
// the other entry points block until the attempt ends. The helpers in this namespace rely on their
// caller holding it and must not lock it again, since std::mutex is not recursive.
std::mutex logonLock;
Logon logon;

i32 Exit(const char* function, i32 result) {
  Vostra_Tracef("Function Exit - %s [%d]", function, result);
  return result;
}

// Builds and sends one packet of (id, data, length) elements: 0, 206 or 207.
struct Element {
  u8 id;
  // Borrowed, not owned: callers pass addresses of their locals, which must live until SendPacket
  // returns.
  const void* data;
  u32 length;
};
// Adds the elements in the order of the list. Success is 0 and every failure is non-zero, which
// lets the callers test and return the result in one `if`.
i32 SendPacket(ws::SOCKET s, std::initializer_list<Element> elements) {
  u8* packet = nullptr;
  u32 length = 0;
  i16 e = StartPacket(&packet, &length);
  if (e < 0) {
    Vostra_Tracef("ZAMP Error in %s - [%d]", "StartPacket", e);
    return kLobbyBuildFailed;
  }
  for (const Element& element : elements) {
    e = AddElement(&packet, &length, element.id, element.data, element.length);
    if (e < 0) {
      Vostra_Tracef("ZAMP Error in %s - [%d]", "AddElement", e);
      return kLobbyBuildFailed;
    }
  }
  e = FinishPacket(&packet, &length);
  if (e < 0) {
    Vostra_Tracef("ZAMP Error in %s - [%d]", "FinishPacket", e);
    return kLobbyBuildFailed;
  }
  const i32 sent = Vostra_TCP_Send(s, packet, static_cast<i32>(length));
  // Released before the send result is looked at, so that a refused send frees the packet too.
  FreePacket(&packet, &length);
  if (sent != 0) {
    Vostra_Trace("ZAMP Packet Send Failed");
    return kLobbySendFailed;
  }
  return 0;
}

// Reads one whole packet within the time-out and parses it: 0 with *record, 208 or 209.
i32 ReceivePacket(ws::SOCKET s, ZampParsedPacket** record) {
  u8 buffer[kAnswerMax];
  u32 have = 0;
  // One deadline for the whole packet, not one for each read: a server that sends a byte now and
  // then cannot stretch the wait.
  const u32 deadline = os::GetTickCount() + kAnswerTimeoutMs;
  u32 whole = 0;  // the packet's length once its prefix is complete
  for (;;) {
    if (have > 0) {
      // The first byte tells how many more bytes the length prefix has. With 1 extra byte the
      // prefix is 2 bytes; if its value is then 10, the whole packet is 12 bytes.
      const u32 prefix = ZampPrefixExtraBytes(buffer[0]) + 1;
      if (have >= prefix) {
        whole = prefix + ZampPrefixValue(buffer);
        // Must come before the body is read: the reads below go up to `whole`, and the buffer
        // holds kAnswerMax bytes.
        if (whole > kAnswerMax) {
          Vostra_Trace("Packet Format error");
          return kLobbyBadAnswer;
        }
        if (have >= whole) break;
      }
    }
    // The signed difference stays right when the tick counter wraps: with the deadline at 1000 and
    // the clock at 0xFFFFFF00, 1256 ms are left.
    const i32 left = static_cast<i32>(deadline - os::GetTickCount());
    // Read no further than this packet: what follows it belongs to the link afterwards.
    i32 length = static_cast<i32>((whole ? whole : have + 1) - have);
    // `length` goes in as the bytes wanted and comes back as the bytes read. Until the prefix is
    // complete one byte is asked for at a time; after that the rest of the packet, so 10 bytes for
    // a packet of 12 with 2 read. A short read goes round again, while a read of nothing counts as
    // no answer.
    if (left <= 0 || Vostra_TCP_Recv(s, buffer + have, &length, static_cast<u32>(left)) != 0 || length == 0) {
      Vostra_Trace("ZAMP Packet Recv Failed");
      return kLobbyNoAnswer;
    }
    have += static_cast<u32>(length);
  }
  const i16 e = ParsePacket(record, buffer, whole);
  if (e < 0) {
    Vostra_Tracef("ZAMP Error in %s - [%d]", "ParsePacket", e);
    Vostra_Trace("Packet Format error");
    return kLobbyBadAnswer;
  }
  return 0;
}

// The element `id` of exactly `size` bytes copied to `out`; false when absent or of another size.
bool TakeElement(const ZampParsedPacket* record, u8 id, void* out, u32 size) {
  u8* data = nullptr;
  u32 length = 0;
  if (GetElement(record, id, &data, &length) < 0) {
    Vostra_Tracef("ZAMP Error in %s - [%d]", "GetElement", id);
    return false;
  }
  // The exact match protects the callers' fixed buffers, such as the 4 bytes for the random number
  // or the 8 of the session. The element is freed whether it matched or not.
  const bool ok = length == size;
  if (ok) std::memcpy(out, data, size);
  FreeElement(&data);
  return ok;
}

void CloseLogonSocket() {
  if (logon.socket != ws::INVALID_SOCKET) ws::closesocket(logon.socket);
  // Marks the record as holding no socket, so that a second call does not close the same handle
  // again.
  logon.socket = ws::INVALID_SOCKET;
}

// The exchange from the first hail to the verdict. Leaves the socket open only on success.
i32 Connect(ws::SockAddrIn target, u8 socketType, u8 language, u8 gameId, u8 gameVersion, char* externalAddress) {
  // Each pass of the loop deals with one server. A redirect goes round again, a challenge breaks
  // out to the response, and anything else returns. The error returns leave the socket as it is;
  // Lobby_Connect closes it on any non-zero result.
  int redirects = 0;
  for (;;) {
    Vostra_Tracef("Actual Destination %s:%d", ws::inet_ntoa(target.addr), ws::NetToHost16(target.port));
    logon.socket = ws::socket(ws::kAfInet, ws::kSockStream, 0);
    if (logon.socket == ws::INVALID_SOCKET) {
      Vostra_Tracef("WSAError in %s - [%d]", "socket", ws::WSAGetLastError());
      return kLobbyNoSocket;
    }
    if (Vostra_TCP_Connect(logon.socket, &target) != 0) return kLobbyConnectFailed;

    const u8 hail = kCmdHail, protocol = kProtocolVersion;
    if (const i32 e = SendPacket(logon.socket, {{kElCommand, &hail, 1},
                                                {kElGameId, &gameId, 1},
                                                {kElGameVer, &gameVersion, 1},
                                                {kElProtocolVer, &protocol, 1},
                                                {kElLanguage, &language, 1}})) {
      return e;
    }
    ZampParsedPacket* answer = nullptr;
    if (const i32 e = ReceivePacket(logon.socket, &answer)) return e;
    u8 command = 0;
    // Results from 0 up are returned once the answer is freed; -1 means that the challenge was
    // taken and the logon goes on. Each branch below sets it or goes round the loop, so the 0
    // given here is not returned.
    i32 result = 0;
    if (!TakeElement(answer, kElCommand, &command, 1)) {
      result = kLobbyElementMissing;
    } else if (command == kCmdConnected) {
      u8 random[4];
      if (TakeElement(answer, kElRandom, random, 4) && TakeElement(answer, kElSessionId, logon.session, 8)) {
        Vostra_Trace("Made connection to Lobby Server");
        logon.random = ZampGetU32(random);
        u32 a = 0;
        // The session id is split into three numbers for the trace alone; the hash works on the
        // raw bytes.
        std::memcpy(&a, logon.session, 4);
        u16 c = 0, d = 0;
        std::memcpy(&c, logon.session + 4, 2);
        std::memcpy(&d, logon.session + 6, 2);
        Vostra_Tracef("Session Id = %ld:%d:%d", static_cast<long>(a), c, d);
        result = -1;  // go on to log on
      } else {
        result = kLobbyElementMissing;
      }
    } else if (command == kCmdRedirect) {
      Vostra_Trace("Lobby Server wants to redirect us");
      u32 address = 0;
      u8 port[2];
      if (++redirects >= kRedirectLimit) {
        Vostra_Trace("Redirected too often");
        result = kLobbyTooManyRedirects;
      } else if (!TakeElement(answer, kElAddress, &address, 4) || !TakeElement(answer, kElPort, port, 2)) {
        result = kLobbyBadRedirect;
      } else {
        target.addr = address;  // raw bytes, network order
        // ZampGetU16 yields a plain number, so the port has to be put into network order, unlike
        // the address above.
        target.port = ws::HostToNet16(ZampGetU16(port));
        // The answer and the old connection have to go before the next pass, which overwrites both
        // `answer` and `logon.socket`.
        FreeParsedPacket(&answer);
        CloseLogonSocket();
        continue;
      }
    } else if (command == kCmdDown || command == kCmdError) {
      result = kLobbyServerDown;
    } else if (command == kCmdBusy) {
      result = kLobbyServerBusy;
    } else {
      Vostra_Trace("Unknown Command from Lobby Server");
      result = kLobbyUnknownCommand;
    }
    FreeParsedPacket(&answer);
    if (result >= 0) return result;
    break;
  }

  // The response: the hash, the user name, this machine's end of the connection, the socket type.
  u8 response[16];
  // Needs the random number and session id of the challenge just received, so the response cannot
  // be prepared earlier. The password enters the hash and is not itself sent.
  MakeHash(logon.random, logon.session, logon.user, logon.password, response);
  ws::SockAddrIn local;
  ws::getsockname(logon.socket, &local);
  Vostra_Tracef("My end of the lobby connection is %s:%d", ws::inet_ntoa(local.addr), ws::NetToHost16(local.port));
  // 16 characters hold the longest dotted address, 15 and the terminator. It is written before the
  // verdict, so a refused logon has changed the caller's text too.
  if (externalAddress) std::snprintf(externalAddress, 16, "%s", ws::inet_ntoa(local.addr));
  u8 port[2];
  u32 portLength = 0;
  ZampPutU16(port, &portLength, ws::NetToHost16(local.port));
  const u8 command = kCmdResponse;
  // Any socket type other than UDP is announced as TCP.
  const u8 sockType = socketType == ws::kIpProtoUdp ? ws::kIpProtoUdp : ws::kIpProtoTcp;
  if (const i32 e = SendPacket(logon.socket, {{kElCommand, &command, 1},
                                              {kElResponse, response, 16},
                                              {kElUserName, logon.user, static_cast<u32>(std::strlen(logon.user))},
                                              {kElAddress, &local.addr, 4},
                                              {kElPort, port, portLength},
                                              {kElSockType, &sockType, 1}})) {
    return e;
  }
  ZampParsedPacket* verdict = nullptr;
  if (const i32 e = ReceivePacket(logon.socket, &verdict)) return e;
  u8 answer = 0;
  // The command is copied out, so the packet can be freed before the verdict is judged. A verdict
  // without a command falls through to kLobbyUnexpected, like an unknown one.
  const bool has = TakeElement(verdict, kElCommand, &answer, 1);
  FreeParsedPacket(&verdict);
  if (has && answer == kCmdLoggedOn) {
    Vostra_Trace("Made connection to Lobby Server");
    return 0;
  }
  if (has && answer == kCmdAuthFailed) {
    Vostra_Trace("Failed Authentication to Lobby Server");
    return kLobbyAuthFailed;
  }
  if (has && answer == kCmdDuplicate) {
    Vostra_Trace("Duplicate User already logged on");
    return kLobbyDuplicateUser;
  }
  Vostra_Trace("Unexpected command received during lobby authentication");
  return kLobbyUnexpected;
}

}  // namespace

i32 Lobby_Connect(const char* host, const u16* port, u8 socketType, u8 language, u8 gameId, u8 gameVersion,
                  const char* user, const char* password, char* externalAddress) {
  std::lock_guard<std::mutex> guard(logonLock);
  // An existing logon is kept whatever host, user or password is passed now, and `externalAddress`
  // is left untouched.
  if (logon.state == kLobbyEstablished) {
    Vostra_Trace("Lobby Connection Already Established");
    return Exit("Lobby_Connect", kLobbyOk);
  }
  if (logon.state != kLobbyUninitialised && logon.state != kLobbyNotConnected) {
    Vostra_Trace("Lobby Service State bad - in Connect");
    return Exit("Lobby_Connect", kLobbyBadState);
  }
  // A missing port counts as 0 and is refused further down, after the host lookup: an unknown host
  // with port 0 gives 202, not 203.
  const u16 serverPort = port ? *port : 0;
  Vostra_Tracef("Lobby Destination %s:%d", host ? host : "", serverPort);
  ws::SockAddrIn target;
  target.addr = ws::inet_addr(host);
  // The host is tried as a dotted address first; a name lookup follows only when that fails.
  if (target.addr == ws::kInaddrNone) {
    const ws::HostEnt* found = ws::gethostbyname(host);
    if (!found) return Exit("Lobby_Connect", kLobbyHostNotFound);
    target.addr = found->addr;
  }
  if (serverPort == 0) {
    Vostra_Trace("Invalid Port Number");
    return Exit("Lobby_Connect", kLobbyBadPort);
  }
  target.port = ws::HostToNet16(serverPort);
  // The names go into 9-byte fields: at most 8 characters each.
  std::snprintf(logon.user, sizeof logon.user, "%.8s", user ? user : "");
  std::snprintf(logon.password, sizeof logon.password, "%.8s", password ? password : "");

  const i32 result = Connect(target, socketType, language, gameId, gameVersion, externalAddress);
  if (result == 0) {
    logon.state = kLobbyEstablished;
  } else {
    CloseLogonSocket();
    // State 2 is one of the two states from which Lobby_Connect may be called again, so a failed
    // logon can be retried.
    logon.state = kLobbyNotConnected;
  }
  for (auto& slot : logon.userSlots) slot[0] = 0;  // all free
  return Exit("Lobby_Connect", result);
}

// `*socket` is written only in the established state; on a result of 1 the caller's variable is
// unchanged.
i32 Lobby_GetSocket(ws::SOCKET* socket) {
  std::lock_guard<std::mutex> guard(logonLock);
  switch (logon.state) {
    case kLobbyEstablished: *socket = logon.socket; return Exit("Lobby_GetSocket", 0);
    case kLobbyUninitialised: Vostra_Trace("Lobby Uninitialised"); break;
    case kLobbyNotConnected: Vostra_Trace("Lobby UnConnected"); break;
    default: Vostra_Trace("Lobby Service State bad - in GetSocket"); break;
  }
  return Exit("Lobby_GetSocket", 1);
}

void Lobby_Finished() {
  std::lock_guard<std::mutex> guard(logonLock);
  if (logon.state == kLobbyEstablished) {
    const u8 goodbye = kLobbyGoodbye;
    // The result is ignored on purpose: the socket is closed and the state changed even when the
    // goodbye cannot be sent.
    SendPacket(logon.socket, {{kElCommand, &goodbye, 1}});
    CloseLogonSocket();
    logon.state = kLobbyNotConnected;
    Vostra_Trace("Lobby Connection Closed");
  } else if (logon.state == kLobbyUninitialised) {
    Vostra_Trace("Lobby Still Uninitialised");
  } else {
    Vostra_Trace("Lobby Connection Already Closed");
  }
  Vostra_Trace("Function Exit - Lobby_Finished");
}

u16 LobbyGetState() {
  std::lock_guard<std::mutex> guard(logonLock);
  return logon.state;
}

// Joins the tests' one reset of every module (platform/statereset.h): the state back to
// uninitialised, a socket still open closed.
const StateReset kLobbyLogonReset(kStateLayerNet, [] {
  std::lock_guard<std::mutex> guard(logonLock);
  // Has to come before the record is replaced, which would lose the socket's handle. No goodbye is
  // sent here.
  CloseLogonSocket();
  logon = Logon{};
});
