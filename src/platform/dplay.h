// A DirectPlay-like session service of our own, for the DirectPlay link driver.
//
// One `DirectPlay` object is one machine's view of the service: it lists the service providers
// (EnumConnections), binds to one of them (InitializeConnection), finds the sessions hosted on
// it (EnumSessions), hosts a session or joins one (Open), makes its one local player
// (CreatePlayer), sends messages to players and takes the messages sent to its own (Send,
// Receive), and leaves the session (Close). The results are the service's 32-bit numbers: 0,
// E_FAIL (0x80004005) for every failure, "no messages" and "buffer too small" (the size needed
// then comes back in *size and the message stays at the head of the queue).
//
// The providers:
//   - "TCP/IP", on our own sockets. A host answers session queries on UDP port 2916 (a query
//     goes to 255.255.255.255, so TEEMARK_NET_BROADCAST lists where it really goes in tests;
//     TEEMARK_DPLAY_PORT moves the port) and listens for its players on TCP, on the same port
//     number. Enumeration in asynchronous mode answers the sessions heard so far at once; every
//     call takes the answers that have come in and, once a second of the process clock, asks
//     again; a session not heard for five seconds is forgotten. A joining player holds one TCP
//     connection to the host, which gives it its player id (the host's server player is 1) and
//     relays messages between players. Every message on the connection is a frame: a 4-byte
//     little-endian length, then the frame; a length over 64 KB closes the connection.
//   - "LOOPBACK", in-process, listed only when a test registers it (under any provider GUID,
//     so that the link driver makes records of every kind): two objects in one process host
//     and join through a table of the process.
//
// The object is thread-safe: the link driver's receive thread and its send worker call it at
// the same time as the main thread. Hosting and joined objects run one service thread each
// (accepting, reading the connections, answering queries), joined at Close.
//
// Wire formats of the "TCP/IP" provider (all numbers little-endian):
//   query    (UDP) "TMDQ", application GUID (16)                                    20 bytes
//   answer   (UDP) "TMDA", instance (16), application (16), flags, max players, current players,
//                  user 1, 2, 3 (u32 each), TCP port (u16), name length n (u8, < 64), name
//   join     (TCP) 'J', application (16), instance (16)
//   welcome  (TCP) 'W', the player id given (u32)          refusal 'R'
//   message  (TCP) 'D', from (u32), to (u32), the message (at most 64 KB)
#pragma once

#include <cstdint>
#include <memory>

namespace os {
struct Event;
}

namespace dp {

using HRESULT = uint32_t;
using DPID = uint32_t;

inline constexpr HRESULT DP_OK = 0;
inline constexpr HRESULT DPERR_GENERIC = 0x80004005u;  // E_FAIL
inline constexpr HRESULT DPERR_NOMESSAGES = 0x887700BEu;
inline constexpr HRESULT DPERR_BUFFERTOOSMALL = 0x8877001Eu;

inline constexpr DPID DPID_ALLPLAYERS = 0;
inline constexpr DPID DPID_SERVERPLAYER = 1;

inline constexpr uint32_t DPOPEN_JOIN = 1;
inline constexpr uint32_t DPOPEN_CREATE = 2;
inline constexpr uint32_t DPENUMSESSIONS_ASYNC = 16;
inline constexpr uint32_t DPESC_TIMEDOUT = 1;     // the enumeration callback's last call
inline constexpr uint32_t DPPLAYER_SERVERPLAYER = 256;
inline constexpr uint32_t DPRECEIVE_ALL = 1;
inline constexpr uint32_t DPSESSION_KEEPALIVE = 64;  // accepted; the connections themselves tell

// Bounds.
inline constexpr uint32_t kMaxMessage = 65536;    // one message
inline constexpr uint32_t kMaxSessions = 16;      // sessions an enumeration keeps
inline constexpr uint32_t kMaxProviders = 8;
inline constexpr uint32_t kNameSize = 64;         // session and player names, terminator included
inline constexpr uint32_t kMaxInbox = 1024;       // messages waiting for one player
inline constexpr uint16_t kDiscoveryPort = 2916;  // UDP queries and the host's TCP listener
inline constexpr uint32_t kRefreshMs = 1000;      // an asynchronous enumeration asks again
inline constexpr uint32_t kForgetMs = 5000;       // a session not heard for so long is forgotten

struct Guid {
  uint8_t b[16] = {};
  friend bool operator==(const Guid&, const Guid&) = default;
};

// Our own values, compared only: the four kinds of provider the link driver knows, the
// in-process provider, and the game's application (the sessions it hosts and looks for).
inline constexpr Guid kGuidProviderIpx{{0x54, 0x4D, 0x44, 0x50, 0x00, 0x00, 0x4E, 0x31, 0x9A, 0x10, 0x49, 0x50, 0x58, 0x00, 0x00, 0x01}};
inline constexpr Guid kGuidProviderTcpip{{0x54, 0x4D, 0x44, 0x50, 0x00, 0x00, 0x4E, 0x31, 0x9A, 0x10, 0x54, 0x43, 0x50, 0x00, 0x00, 0x02}};
inline constexpr Guid kGuidProviderModem{{0x54, 0x4D, 0x44, 0x50, 0x00, 0x00, 0x4E, 0x31, 0x9A, 0x10, 0x4D, 0x44, 0x4D, 0x00, 0x00, 0x03}};
inline constexpr Guid kGuidProviderSerial{{0x54, 0x4D, 0x44, 0x50, 0x00, 0x00, 0x4E, 0x31, 0x9A, 0x10, 0x53, 0x45, 0x52, 0x00, 0x00, 0x04}};
inline constexpr Guid kGuidProviderLoopback{{0x54, 0x4D, 0x44, 0x50, 0x00, 0x00, 0x4E, 0x31, 0x9A, 0x10, 0x4C, 0x4F, 0x4F, 0x00, 0x00, 0x05}};
inline constexpr Guid kGuidTeemark{{0x7E, 0xE3, 0xA2, 0x4B, 0x61, 0x0F, 0x4C, 0x5D, 0x8E, 0x27, 0x19, 0x97, 0x47, 0x4F, 0x4C, 0x46}};

struct SessionDesc {
  Guid instance{};      // given by the host when it creates the session
  Guid application{};
  char name[kNameSize] = {};
  uint32_t flags = 0;
  uint32_t maxPlayers = 0;  // 0: no limit but the provider's own (32)
  uint32_t currentPlayers = 0;
  uint32_t user1 = 0;
  uint32_t user2 = 0;
  uint32_t user3 = 0;
};

// Called once per provider with its connection data (what InitializeConnection takes); true to
// go on.
using EnumConnectionsCallback = bool (*)(const Guid& provider, const void* connection, uint32_t size,
                                         const char* name, uint32_t flags, void* context);
// Called once per session found, then once with a null session and DPESC_TIMEDOUT; true to go
// on.
using EnumSessionsCallback = bool (*)(const SessionDesc* session, uint32_t* timeout, uint32_t flags,
                                      void* context);

class DirectPlay {
 public:
  // The service's object, bound to no provider yet.
  static HRESULT Create(std::unique_ptr<DirectPlay>* out);
  ~DirectPlay();
  DirectPlay(const DirectPlay&) = delete;
  DirectPlay& operator=(const DirectPlay&) = delete;

  HRESULT EnumConnections(const Guid* application, EnumConnectionsCallback callback, void* context,
                          uint32_t flags);
  HRESULT InitializeConnection(const void* connection, uint32_t size, uint32_t flags);
  // `desc.application` names the sessions looked for. Without DPENUMSESSIONS_ASYNC the call asks
  // and listens for `timeout` ms (1000 when 0, at most 5000) before it answers.
  HRESULT EnumSessions(const SessionDesc& desc, uint32_t timeout, EnumSessionsCallback callback, void* context,
                       uint32_t flags);
  // DPOPEN_CREATE hosts `desc` (its name, application, flags, maximum and user words; the
  // instance is made here); DPOPEN_JOIN joins the session `desc.instance` found by enumeration.
  HRESULT Open(const SessionDesc& desc, uint32_t flags);
  // The object's one player: the host's with DPPLAYER_SERVERPLAYER is 1, a joined player's is
  // the id its host gave. `event` (may be null) is set whenever a message for it arrives.
  HRESULT CreatePlayer(DPID* id, const char* shortName, os::Event* event, uint32_t flags);
  // To a player of the session, or DPID_ALLPLAYERS (every player but the sender's).
  HRESULT Send(DPID from, DPID to, uint32_t flags, const void* data, uint32_t size);
  // The next message for the local player: DPERR_NOMESSAGES when none, DPERR_BUFFERTOOSMALL
  // with the size needed (the message stays), else its bytes, sender and size.
  HRESULT Receive(DPID* from, DPID* to, uint32_t flags, void* buffer, uint32_t* size);
  // Leaves or ends the session; messages still waiting are dropped. The provider stays bound.
  HRESULT Close();

  struct Impl;

 private:
  DirectPlay();
  std::unique_ptr<Impl> impl_;
};

// ---- the providers EnumConnections lists ------------------------------------------------------------
enum class Transport { Tcpip, Loopback };
// Tests: the list emptied, and providers added (false when 8 are listed or the GUID is).
void ClearProviders();
bool RegisterProvider(const Guid& guid, const char* name, Transport transport);
// The providers of a real machine listed again: "TCP/IP" alone, as at the start.
void UseMachineProviders();

// The discovery port: TEEMARK_DPLAY_PORT, else 2916.
uint16_t DiscoveryPort();

// ---- for tests ------------------------------------------------------------------------------------
// TCP connections of the "TCP/IP" provider open in this process (hosts' players and joined
// players' hosts), and the bytes waiting in inboxes and unfinished frames.
uint32_t ConnectionCount();
uint64_t BufferedBytes();

}  // namespace dp
