// The DirectPlay-like session service; see dplay.h.
//
// Locks: the loopback table's lock is taken before an object's own, never after it; a
// connection's send lock is taken alone. Callbacks run with no lock held.
#include "platform/dplay.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/sockets.h"
#include "platform/statereset.h"
#include "platform/system.h"

namespace dp {

namespace {

using Bytes = std::vector<uint8_t>;

// This bounds the length prefix, which leaves out its own four bytes: 1 + 4 + 4 + 65536 = 65545.
// ReadConn compares against it before waiting for the rest of a frame.
constexpr uint32_t kMaxFrame = 9 + kMaxMessage;  // 'D', from, to and the message
constexpr uint32_t kMaxConnections = 31;         // a host's players besides its own
// Four bytes of tag, two GUIDs (32), six numbers (24), the port (2) and the name's length (1) make
// 63. The offsets in TakeAnswers follow from the same sum.
constexpr uint32_t kAnswerFixed = 63;            // an answer without its name
constexpr auto kJoinWait = std::chrono::seconds(5);
// The service thread waits at most this long, a tenth of a second, before it looks at `stop`
// again.
constexpr long kSliceUs = 100000;

std::atomic<uint32_t> gConnections{0};
// Signed, because additions and subtractions come from different threads. Code that adds bytes to
// an inbox or to `pending` adds them here, and whoever removes them must subtract the same number.
std::atomic<int64_t> gBuffered{0};

// Low byte first, whatever the machine's own order: 2916 (0x0B64) becomes 64 0B 00 00.
void PutU32(Bytes* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Each byte is widened before its shift, so a top byte of 0x80 or more does not run into a signed
// int's sign bit. The caller must have checked that four bytes are there.
uint32_t GetU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
void PutGuid(Bytes* out, const Guid& g) { out->insert(out->end(), g.b, g.b + 16); }
Guid GetGuid(const uint8_t* p) {
  Guid g;
  std::memcpy(g.b, p, 16);
  return g;
}

// Copies a name bounded and terminated.
void CopyName(char (&to)[kNameSize], const char* from, size_t length = kNameSize) {
  // Clearing the whole array supplies the terminator and leaves no old bytes behind a shorter
  // name. A null source therefore gives an empty name.
  std::memset(to, 0, kNameSize);
  if (from == nullptr) return;
  size_t n = 0;
  while (n < length && n + 1 < kNameSize && from[n] != '\0') ++n;
  // The loop stops at 63 characters at the latest, so the last byte stays zero even if the source
  // has no terminator.
  std::memcpy(to, from, n);
}

// ---- providers -------------------------------------------------------------------------------------

struct Provider {
  Guid guid{};
  char name[kNameSize] = {};
  Transport transport = Transport::Tcpip;
};

struct ProviderTable {
  std::mutex lock;
  std::vector<Provider> list;
  ProviderTable() { Reset(); }
  // Callers hold `lock`, except the constructor, when no other thread can see the table yet.
  void Reset() {
    list.clear();
    Provider tcpip;
    tcpip.guid = kGuidProviderTcpip;
    CopyName(tcpip.name, "TCP/IP");
    list.push_back(tcpip);
  }
};
// The process's tables live as long as the process: an object destroyed late at exit may still
// look at them.
ProviderTable& Providers() {
  static ProviderTable* table = new ProviderTable();
  return *table;
}

// ---- messages and connections ----------------------------------------------------------------------

struct Message {
  DPID from = 0;
  DPID to = 0;
  Bytes bytes;
};

// One TCP connection: a host's to one of its players, or a joined player's to its host.
struct Conn {
  // Atomic because the service thread reads it while another thread may shut the connection.
  // INVALID_SOCKET means already closed.
  std::atomic<ws::SOCKET> socket{ws::INVALID_SOCKET};
  std::atomic<DPID> id{0};  // the player's, once welcomed (on a player's side: its own)
  bool refused = false;
  Bytes pending;            // an unfinished frame (service thread only)
  // Callers of Send and the service thread may write to the same socket; this keeps one frame's
  // bytes from landing inside another's.
  std::mutex sendLock;
  // The connection owns the socket from here on, so dropping the last ConnPtr closes it.
  explicit Conn(ws::SOCKET s) : socket(s) { ++gConnections; }
  ~Conn() {
    Shut();
    gBuffered -= static_cast<int64_t>(pending.size());
    --gConnections;
  }
  void Shut() {
    // The exchange hands the socket to exactly one caller, so shutting twice, or from two threads,
    // closes it once.
    const ws::SOCKET s = socket.exchange(ws::INVALID_SOCKET);
    if (s != ws::INVALID_SOCKET) ws::closesocket(s);
  }
  // One frame: its type, then `head` and `body`.
  bool SendFrame(uint8_t type, const Bytes& head, const void* body = nullptr, uint32_t size = 0) {
    Bytes frame;
    frame.reserve(5 + head.size() + size);
    // The length counts the type, head and body but not itself. A 10-byte message has 1 + 8 + 10 =
    // 19 here and takes 23 bytes on the wire; a welcome has 1 + 4 = 5, which PlayerFrame checks.
    PutU32(&frame, static_cast<uint32_t>(1 + head.size() + size));
    frame.push_back(type);
    frame.insert(frame.end(), head.begin(), head.end());
    if (size != 0) frame.insert(frame.end(), static_cast<const uint8_t*>(body), static_cast<const uint8_t*>(body) + size);
    std::lock_guard<std::mutex> guard(sendLock);
    const ws::SOCKET s = socket.load();
    // A send that takes only part of the frame counts as a failure, just like a closed socket.
    return s != ws::INVALID_SOCKET && ws::send(s, frame.data(), static_cast<int>(frame.size()), 0) ==
                                          static_cast<int>(frame.size());
  }
};
using ConnPtr = std::shared_ptr<Conn>;

// A session heard from the network. The address is the one the answer came from, while the port is
// read from the answer itself; `heard` is the tick of the latest answer and drives the forgetting.
struct Cached {
  SessionDesc desc;
  uint32_t addr = 0;  // network order
  uint16_t port = 0;  // host order
  uint32_t heard = 0;
};

// Only the port is converted, since the address is already in network order.
ws::SockAddrIn Endpoint(uint32_t addr, uint16_t port) {
  ws::SockAddrIn a;
  a.addr = addr;
  a.port = ws::HostToNet16(port);
  return a;
}

}  // namespace

// ---- the object --------------------------------------------------------------------------------------

struct DirectPlay::Impl {
  // Open needs Idle, and Leave is what restores it. Lost means the host went away: Send and
  // CreatePlayer then fail, messages already queued can still be received, and Close is needed
  // before another Open.
  enum class Mode { Idle, Hosting, Joined, Lost };

  std::mutex lock;  // everything below but what is marked otherwise
  bool bound = false;
  Provider provider;
  Mode mode = Mode::Idle;
  SessionDesc session;
  // Zero until CreatePlayer has run. Since 0 is also DPID_ALLPLAYERS, the code tests for it before
  // comparing a destination with it.
  DPID localId = 0;
  bool hasPlayer = false;
  DPID joinedId = 0;  // the id a joined player's host gave
  os::Event* event = nullptr;
  std::deque<Message> inbox;
  // Numbering starts at 2 because 0 addresses all players and 1 is the server player.
  DPID nextId = 2;

  // Loopback: under the loopback table's lock.
  std::vector<std::pair<DPID, Impl*>> loopPlayers;
  // A plain pointer, like those in `loopPlayers`: neither side owns the other. Leave clears both
  // directions under the table's lock, so an object is out of these lists before it is destroyed.
  Impl* loopHost = nullptr;

  // TCP/IP.
  ws::SOCKET enumSocket = ws::INVALID_SOCKET;
  // Needed beside `lastQuery`, because 0 is a valid tick and cannot stand for "never asked".
  bool queried = false;
  uint32_t lastQuery = 0;
  std::vector<Cached> cache;
  ws::SOCKET udp = ws::INVALID_SOCKET;       // a host's discovery socket
  ws::SOCKET listener = ws::INVALID_SOCKET;  // a host's player listener
  std::vector<ConnPtr> conns;                // a host's players, or a joined player's host
  std::condition_variable joined;            // a join's answer came, or its connection ended
  std::thread service;
  std::atomic<bool> stop{false};

  ~Impl() {
    // This comes first because it joins the service thread, which uses the members. The
    // enumeration socket is not part of a session: it outlives Leave and is closed only here.
    Leave();
    if (enumSocket != ws::INVALID_SOCKET) ws::closesocket(enumSocket);
  }

  // Puts a message into the local player's queue and wakes its event.
  void Deliver(DPID from, DPID to, const uint8_t* data, uint32_t size) {
    os::Event* wake = nullptr;
    {
      std::lock_guard<std::mutex> guard(lock);
      if (inbox.size() >= kMaxInbox) return;  // a flooding peer loses its messages, not our memory
      inbox.push_back(Message{from, to, Bytes(data, data + size)});
      gBuffered += size;
      // The event is read under the lock but set after it is released, so the woken thread does
      // not run straight into a held lock.
      wake = event;
    }
    if (wake != nullptr) os::SetEvent(wake);
  }

  // The caller holds `lock`. The bytes are subtracted before the messages go, since their sizes
  // are lost afterwards.
  void ClearInbox() {
    for (const Message& m : inbox) gBuffered -= static_cast<int64_t>(m.bytes.size());
    inbox.clear();
  }

  // ---- TCP/IP: the service thread --------------------------------------------------------------

  // Reads what a connection has: false when it ended or sent what it may not.
  template <typename Handle>
  bool ReadConn(const ConnPtr& conn, Handle handle) {
    uint8_t chunk[4096];
    const ws::SOCKET s = conn->socket.load();
    // One recv per call, made after select reported the socket readable. A result of 0 is the
    // peer's orderly close and ends the connection just as an error does.
    const int n = s == ws::INVALID_SOCKET ? -1 : ws::recv(s, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    conn->pending.insert(conn->pending.end(), chunk, chunk + n);
    gBuffered += n;
    size_t at = 0;
    bool ok = true;
    while (ok && conn->pending.size() - at >= 4) {
      const uint32_t length = GetU32(conn->pending.data() + at);
      // An empty frame is refused too, because both handlers read `frame[0]` without checking the
      // length.
      if (length == 0 || length > kMaxFrame) {
        ok = false;  // a frame past any message: the connection is closed before anything is kept
        break;
      }
      // The rest has not arrived yet, so the frame waits in `pending` for a later call. The loop's
      // condition guarantees at least four bytes, so the subtraction cannot wrap.
      if (conn->pending.size() - at - 4 < length) break;
      // The pointer leads into `pending` and is good only during the call; a handler must copy
      // what it keeps and must not change `pending`.
      ok = handle(conn, conn->pending.data() + at + 4, length);
      at += 4 + length;
    }
    // Finished frames are removed in one go. With a 9-byte welcome and 3 bytes of the next frame,
    // `at` ends at 9 and the 3 bytes stay.
    conn->pending.erase(conn->pending.begin(), conn->pending.begin() + static_cast<long>(at));
    gBuffered -= static_cast<int64_t>(at);
    return ok;
  }

  void AnswerQuery() {
    uint8_t query[64];
    ws::SockAddrIn from;
    const int n = ws::recvfrom(udp, query, sizeof query, 0, &from);
    // A query is exactly the tag and one GUID, 4 + 16 bytes. Other datagrams get no reply.
    if (n != 20 || std::memcmp(query, "TMDQ", 4) != 0) return;
    Bytes answer{'T', 'M', 'D', 'A'};
    uint16_t port = 0;
    {
      std::lock_guard<std::mutex> guard(lock);
      if (!(GetGuid(query + 4) == session.application)) return;
      PutGuid(&answer, session.instance);
      PutGuid(&answer, session.application);
      // The order is part of the format: TakeAnswers reads these six at offsets 36 to 56.
      for (uint32_t v : {session.flags, session.maxPlayers, session.currentPlayers, session.user1, session.user2,
                         session.user3}) {
        PutU32(&answer, v);
      }
      // The TCP listener is bound to the same number as the discovery socket, so this is also
      // where players connect.
      port = DiscoveryPort();
      // At most 63, so it fits the single length byte and passes the reader's check. The longest
      // answer is 63 + 63 = 126 bytes, within the reader's 256.
      const size_t nameLength = strnlen(session.name, kNameSize - 1);
      answer.push_back(static_cast<uint8_t>(port));
      answer.push_back(static_cast<uint8_t>(port >> 8));
      answer.push_back(static_cast<uint8_t>(nameLength));
      answer.insert(answer.end(), session.name, session.name + nameLength);
    }
    ws::sendto(udp, answer.data(), static_cast<int>(answer.size()), 0, &from);
  }

  void Accept() {
    ws::SockAddrIn from;
    const ws::SOCKET s = ws::accept(listener, &from);
    if (s == ws::INVALID_SOCKET) return;
    std::lock_guard<std::mutex> guard(lock);
    // The host takes one of the places: a maximum of 4 leaves room for 3 connections, a maximum of
    // 1 for none, and 0 means 31. Connections that have not sent their join yet count as well.
    const uint32_t room = session.maxPlayers == 0 ? kMaxConnections : std::min(kMaxConnections, session.maxPlayers - 1);
    if (conns.size() >= room) {
      ws::closesocket(s);
      return;
    }
    conns.push_back(std::make_shared<Conn>(s));
  }

  ConnPtr FindConn(DPID id) {
    for (const ConnPtr& c : conns) {
      if (c->id.load() == id) return c;
    }
    return nullptr;
  }

  // A frame from one of a host's players.
  bool HostFrame(const ConnPtr& conn, const uint8_t* frame, uint32_t length) {
    if (frame[0] == 'J') {
      // The type and two GUIDs make 33 bytes. A connection that already has its id may not join
      // again.
      if (length != 33 || conn->id.load() != 0) return false;
      DPID id = 0;
      {
        std::lock_guard<std::mutex> guard(lock);
        // The instance is compared as well as the application, since a player may be joining from
        // an old answer about a session that has been replaced.
        if (GetGuid(frame + 1) == session.application && GetGuid(frame + 17) == session.instance) {
          id = nextId++;
          ++session.currentPlayers;
        }
      }
      if (id == 0) {
        conn->SendFrame('R', {});
        // Returning false makes Serve close the connection, after the refusal has been sent.
        return false;
      }
      conn->id = id;
      Bytes head;
      PutU32(&head, id);
      return conn->SendFrame('W', head);
    }
    if (frame[0] != 'D' || length < 9 || conn->id.load() == 0) return false;
    // The sender is the connection's player, whatever the frame claims.
    Route(conn->id.load(), GetU32(frame + 5), frame + 9, length - 9);
    // Route's result is dropped on purpose: a message to a player who has just left must not cost
    // the sender its connection.
    return true;
  }

  // A message from player `from` (one of a host's, or the host's own) to `to`: 0 when delivered
  // or sent somewhere.
  HRESULT Route(DPID from, DPID to, const uint8_t* data, uint32_t size) {
    DPID own = 0;
    std::vector<ConnPtr> targets;
    {
      // The targets are gathered under the lock and written to without it. The shared pointers
      // keep a connection's object alive even if Serve removes it in between.
      std::lock_guard<std::mutex> guard(lock);
      own = localId;
      for (const ConnPtr& c : conns) {
        const DPID id = c->id.load();
        // Connections without an id have not been welcomed and get nothing, and the sender does
        // not get its own message back.
        if (id != 0 && id != from && (to == DPID_ALLPLAYERS || to == id)) targets.push_back(c);
      }
    }
    bool reached = false;
    // The host's own messages do not return to its inbox. For example, with the host as 1 and
    // players 2, 3 and 4, a message from 3 to 0 is delivered here and sent to 2 and 4.
    if (from != DPID_SERVERPLAYER && from != own &&
        (to == DPID_ALLPLAYERS || to == DPID_SERVERPLAYER || (own != 0 && to == own))) {
      Deliver(from, to, data, size);
      reached = true;
    }
    Bytes head;
    PutU32(&head, from);
    PutU32(&head, to);
    // SendFrame stands on the left of the `||` so that it runs for each target; the other way
    // round, the first success would skip the rest.
    for (const ConnPtr& c : targets) reached = c->SendFrame('D', head, data, size) || reached;
    // A broadcast succeeds even with nobody to hear it, while a message to one player fails if it
    // went nowhere.
    return reached || to == DPID_ALLPLAYERS ? DP_OK : DPERR_GENERIC;
  }

  // A frame from a joined player's host.
  bool PlayerFrame(const ConnPtr& conn, const uint8_t* frame, uint32_t length) {
    // Only the first welcome is taken. A second one falls through to the tests below and ends the
    // connection.
    if (frame[0] == 'W' && length == 5 && conn->id.load() == 0) {
      {
        std::lock_guard<std::mutex> guard(lock);
        // Stored under the lock because Open's wait reads `joinedId` under it; otherwise the
        // wakeup could be missed.
        joinedId = GetU32(frame + 1);
        conn->id = joinedId;
      }
      joined.notify_all();
      return true;
    }
    if (frame[0] == 'R') {
      // The false return lets Serve set the mode to Lost and notify, so a refused Open ends at
      // once instead of after five seconds.
      conn->refused = true;
      return false;
    }
    if (frame[0] != 'D' || length < 9 || conn->id.load() == 0) return false;
    // The sender is taken from the frame here, since the host relays for all its players and fills
    // it in itself in Route.
    Deliver(GetU32(frame + 1), GetU32(frame + 5), frame + 9, length - 9);
    return true;
  }

  void Serve(bool host) {
    while (!stop.load()) {
      ws::FdSet read;
      ws::FdZero(&read);
      std::vector<ConnPtr> list;
      {
        std::lock_guard<std::mutex> guard(lock);
        // A copy, because the handlers and Accept take the lock themselves and change `conns`. A
        // connection accepted in this round is watched from the next one.
        list = conns;
      }
      if (host) {
        ws::FdAdd(udp, &read);
        ws::FdAdd(listener, &read);
      }
      for (const ConnPtr& c : list) ws::FdAdd(c->socket.load(), &read);
      const ws::TimeVal wait{0, kSliceUs};
      if (ws::select(0, &read, nullptr, nullptr, &wait) <= 0) {
        // A player whose host is gone has no socket to watch; the pause keeps the loop from
        // spinning if select returns at once, until Leave stops the thread.
        if (!host && list.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        continue;
      }
      if (host && ws::FdIsSet(udp, &read)) AnswerQuery();
      if (host && ws::FdIsSet(listener, &read)) Accept();
      for (const ConnPtr& c : list) {
        if (!ws::FdIsSet(c->socket.load(), &read)) continue;
        const bool ok = host ? ReadConn(c, [this](const ConnPtr& k, const uint8_t* f, uint32_t n) { return HostFrame(k, f, n); })
                             : ReadConn(c, [this](const ConnPtr& k, const uint8_t* f, uint32_t n) { return PlayerFrame(k, f, n); });
        if (ok) continue;
        c->Shut();
        {
          std::lock_guard<std::mutex> guard(lock);
          conns.erase(std::remove(conns.begin(), conns.end(), c), conns.end());
          // A connection without an id was never counted, so it is not taken off. The count stays
          // at 1 or more for the host itself.
          if (host && c->id.load() != 0 && session.currentPlayers > 1) --session.currentPlayers;
          if (!host) mode = Mode::Lost;
        }
        if (!host) joined.notify_all();
      }
    }
  }

  // ---- TCP/IP: enumeration ---------------------------------------------------------------------

  bool MakeEnumSocket() {
    // The caller holds `lock`. The socket is made once and then kept for later enumerations.
    if (enumSocket != ws::INVALID_SOCKET) return true;
    const ws::SOCKET s = ws::socket(ws::kAfInet, ws::kSockDgram, 0);
    if (s == ws::INVALID_SOCKET) return false;
    const int on = 1;
    // Sending to the broadcast address needs this option.
    ws::setsockopt(s, ws::kSolSocket, ws::kSoBroadcast, &on, sizeof on);
    // Port 0 lets the system choose a free one. Hosts reply to the query's sender, so the number
    // need not be known, and the discovery port stays free for a host on the same machine.
    ws::SockAddrIn any = Endpoint(ws::kInaddrAny, 0);
    // TakeAnswers reads until nothing is left; on a blocking socket its last read would hang with
    // the lock held.
    uint32_t nonBlocking = 1;
    if (ws::bind(s, &any) != 0 || ws::ioctlsocket(s, ws::kFionbio, &nonBlocking) != 0) {
      ws::closesocket(s);
      return false;
    }
    enumSocket = s;
    return true;
  }

  // Takes every answer that has come in (under `lock`).
  void TakeAnswers() {
    uint8_t answer[256];
    for (;;) {
      ws::SockAddrIn from;
      const int n = ws::recvfrom(enumSocket, answer, sizeof answer, 0, &from);
      if (n < 0) return;
      if (static_cast<uint32_t>(n) < kAnswerFixed || std::memcmp(answer, "TMDA", 4) != 0) continue;
      const uint32_t nameLength = answer[62];
      // The datagram must be exactly as long as its name length says, so the copy below stays
      // within what was received.
      if (nameLength >= kNameSize || static_cast<uint32_t>(n) != kAnswerFixed + nameLength) continue;
      Cached c;
      c.desc.instance = GetGuid(answer + 4);
      c.desc.application = GetGuid(answer + 20);
      c.desc.flags = GetU32(answer + 36);
      c.desc.maxPlayers = GetU32(answer + 40);
      c.desc.currentPlayers = GetU32(answer + 44);
      c.desc.user1 = GetU32(answer + 48);
      c.desc.user2 = GetU32(answer + 52);
      c.desc.user3 = GetU32(answer + 56);
      c.port = static_cast<uint16_t>(answer[60] | answer[61] << 8);
      CopyName(c.desc.name, reinterpret_cast<const char*>(answer + 63), nameLength);
      c.addr = from.addr;
      c.heard = os::GetTickCount();
      // A session without a port could not be joined.
      if (c.port == 0) continue;
      // A repeated answer replaces the older entry, which refreshes its player count and `heard`.
      // When 16 sessions are kept, a new one is dropped until an old one is forgotten.
      auto it = std::find_if(cache.begin(), cache.end(), [&](const Cached& k) { return k.desc.instance == c.desc.instance; });
      if (it != cache.end()) {
        *it = c;
      } else if (cache.size() < kMaxSessions) {
        cache.push_back(c);
      }
    }
  }

  void SendQuery(const Guid& application) {
    Bytes query{'T', 'M', 'D', 'Q'};
    PutGuid(&query, application);
    const ws::SockAddrIn everyone = Endpoint(ws::kInaddrNone, DiscoveryPort());
    ws::sendto(enumSocket, query.data(), static_cast<int>(query.size()), 0, &everyone);
    // Set whether or not the send succeeded, so a failed query is also repeated only after the
    // usual interval.
    queried = true;
    lastQuery = os::GetTickCount();
  }

  // ---- leaving ---------------------------------------------------------------------------------

  void StopService() {
    stop = true;
    std::vector<ConnPtr> left;
    {
      std::lock_guard<std::mutex> guard(lock);
      // Copied so that the sockets are closed without holding the lock, which the service thread
      // needs to finish its round.
      left = conns;
    }
    for (const ConnPtr& c : left) c->Shut();
    // Must run without the lock and never on the service thread, which cannot join itself. There
    // is no thread to join for a loopback or idle object.
    if (service.joinable()) service.join();
    // Cleared again, or the next Open's service thread would end at once.
    stop = false;
    std::lock_guard<std::mutex> guard(lock);
    // A connection accepted after the copy above was made is closed here by its destructor. The
    // two host sockets wait until after the join, because Serve uses them.
    conns.clear();
    if (udp != ws::INVALID_SOCKET) ws::closesocket(udp);
    if (listener != ws::INVALID_SOCKET) ws::closesocket(listener);
    udp = listener = ws::INVALID_SOCKET;
  }

  void Leave();
};

namespace {

// ---- the loopback provider's table ---------------------------------------------------------------------

struct LoopTable {
  std::mutex lock;
  // Objects in Hosting mode, not owned: Open adds them and Leave takes them out.
  std::vector<DirectPlay::Impl*> hosts;
};
LoopTable& Loop() {
  static LoopTable* table = new LoopTable();
  return *table;
}

}  // namespace

void DirectPlay::Impl::Leave() {
  {
    // The loopback side goes first, under the table's lock, so that no other object can join, find
    // or send to this one while it is reset.
    LoopTable& loop = Loop();
    std::lock_guard<std::mutex> held(loop.lock);
    loop.hosts.erase(std::remove(loop.hosts.begin(), loop.hosts.end(), this), loop.hosts.end());
    for (auto& [id, player] : loopPlayers) {
      std::lock_guard<std::mutex> guard(player->lock);
      // With this cleared, the player's own Leave will not touch a host that no longer exists.
      player->loopHost = nullptr;
      player->mode = Mode::Lost;
    }
    loopPlayers.clear();
    if (loopHost != nullptr) {
      auto& list = loopHost->loopPlayers;
      list.erase(std::remove_if(list.begin(), list.end(), [this](const auto& p) { return p.second == this; }),
                 list.end());
      std::lock_guard<std::mutex> guard(loopHost->lock);
      if (loopHost->session.currentPlayers > 1) --loopHost->session.currentPlayers;
      loopHost = nullptr;
    }
  }
  // Called with no lock held, since it takes the object's lock itself and waits for a thread that
  // takes it too.
  StopService();
  std::lock_guard<std::mutex> guard(lock);
  // The provider, `bound` and the cached sessions are left alone, so the object can open another
  // session without being bound again.
  mode = Mode::Idle;
  session = SessionDesc{};
  hasPlayer = false;
  localId = 0;
  joinedId = 0;
  event = nullptr;
  nextId = 2;
  ClearInbox();
}

// ---- the object's calls ------------------------------------------------------------------------------

DirectPlay::DirectPlay() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete, because unique_ptr needs its destructor. Destroying the
// object also leaves the session.
DirectPlay::~DirectPlay() = default;

HRESULT DirectPlay::Create(std::unique_ptr<DirectPlay>* out) {
  if (out == nullptr) return DPERR_GENERIC;
  out->reset(new DirectPlay());
  return DP_OK;
}

HRESULT DirectPlay::EnumConnections(const Guid* /*application*/, EnumConnectionsCallback callback, void* context,
                                    uint32_t flags) {
  if (callback == nullptr) return DPERR_GENERIC;
  // Copied so that the callback may call InitializeConnection, which takes the same table lock.
  std::vector<Provider> list;
  {
    ProviderTable& table = Providers();
    std::lock_guard<std::mutex> guard(table.lock);
    list = table.list;
  }
  for (const Provider& p : list) {
    // The connection data is the provider's GUID: all InitializeConnection needs.
    if (!callback(p.guid, p.guid.b, sizeof p.guid.b, p.name, flags, context)) break;
  }
  return DP_OK;
}

HRESULT DirectPlay::InitializeConnection(const void* connection, uint32_t size, uint32_t /*flags*/) {
  if (connection == nullptr || size != 16) return DPERR_GENERIC;
  const Guid guid = GetGuid(static_cast<const uint8_t*>(connection));
  ProviderTable& table = Providers();
  std::lock_guard<std::mutex> held(table.lock);
  for (const Provider& p : table.list) {
    if (!(p.guid == guid)) continue;
    std::lock_guard<std::mutex> guard(impl_->lock);
    // The provider cannot change during a session; a lost one must be closed first.
    if (impl_->mode != Impl::Mode::Idle) return DPERR_GENERIC;
    impl_->provider = p;
    impl_->bound = true;
    // Sessions heard under the earlier binding are dropped, and with `queried` false the next
    // asynchronous enumeration asks at once.
    impl_->cache.clear();
    impl_->queried = false;
    return DP_OK;
  }
  return DPERR_GENERIC;
}

HRESULT DirectPlay::EnumSessions(const SessionDesc& desc, uint32_t timeout, EnumSessionsCallback callback,
                                 void* context, uint32_t flags) {
  if (callback == nullptr) return DPERR_GENERIC;
  std::vector<SessionDesc> found;
  Impl& m = *impl_;
  Guid own{};
  {
    std::lock_guard<std::mutex> guard(m.lock);
    if (!m.bound) return DPERR_GENERIC;
    // A host's own discovery socket may answer its query, so its instance is remembered and left
    // out of the results.
    if (m.mode == Impl::Mode::Hosting) own = m.session.instance;
  }
  if (m.provider.transport == Transport::Loopback) {
    LoopTable& loop = Loop();
    std::lock_guard<std::mutex> held(loop.lock);
    for (Impl* host : loop.hosts) {
      if (host == &m || !(host->provider.guid == m.provider.guid)) continue;
      std::lock_guard<std::mutex> guard(host->lock);
      if (host->session.application == desc.application && found.size() < kMaxSessions) {
        found.push_back(host->session);
      }
    }
  } else {
    std::unique_lock<std::mutex> guard(m.lock);
    if (!m.MakeEnumSocket()) return DPERR_GENERIC;
    m.TakeAnswers();
    if ((flags & DPENUMSESSIONS_ASYNC) != 0) {
      // This mode does not wait: a first call usually finds nothing and later calls collect the
      // answers. The unsigned difference survives the tick's wrap: from 0xFFFFFF00 to 0x00000200
      // is 768 ms, so no new query yet.
      if (!m.queried || os::GetTickCount() - m.lastQuery >= kRefreshMs) m.SendQuery(desc.application);
    } else {
      m.SendQuery(desc.application);
      const uint32_t ms = timeout == 0 ? 1000 : std::min<uint32_t>(timeout, 5000);
      const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
      while (std::chrono::steady_clock::now() < end) {
        // The lock is released while sleeping, so other threads can go on using the object during
        // the wait.
        guard.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        guard.lock();
        m.TakeAnswers();
      }
    }
    const uint32_t now = os::GetTickCount();
    std::erase_if(m.cache, [now](const Cached& c) { return now - c.heard >= kForgetMs; });
    for (const Cached& c : m.cache) {
      if (c.desc.application == desc.application && !(c.desc.instance == own)) found.push_back(c.desc);
    }
  }
  uint32_t wait = timeout;
  for (const SessionDesc& s : found) {
    // A callback that returns false ends the enumeration without the closing null call.
    if (!callback(&s, &wait, 0, context)) return DP_OK;
  }
  callback(nullptr, &wait, DPESC_TIMEDOUT, context);
  return DP_OK;
}

HRESULT DirectPlay::Open(const SessionDesc& desc, uint32_t flags) {
  Impl& m = *impl_;
  {
    std::lock_guard<std::mutex> guard(m.lock);
    if (!m.bound || m.mode != Impl::Mode::Idle) return DPERR_GENERIC;
  }
  const bool loopback = m.provider.transport == Transport::Loopback;
  if (flags & DPOPEN_CREATE) {
    SessionDesc session = desc;
    // The copy above took the caller's name as it was; this bounds and terminates it before
    // strnlen and the answers use it.
    CopyName(session.name, desc.name);
    if (!os::RandomBytes(session.instance.b, sizeof session.instance.b)) return DPERR_GENERIC;
    session.currentPlayers = 1;
    if (loopback) {
      LoopTable& loop = Loop();
      std::lock_guard<std::mutex> held(loop.lock);
      std::lock_guard<std::mutex> guard(m.lock);
      m.session = session;
      m.mode = Impl::Mode::Hosting;
      // Listed in the same hold of the table's lock that sets the session and mode, so a joiner
      // cannot find a half-made host.
      loop.hosts.push_back(&m);
      return DP_OK;
    }
    const ws::SOCKET udp = ws::socket(ws::kAfInet, ws::kSockDgram, 0);
    const ws::SOCKET listener = ws::socket(ws::kAfInet, ws::kSockStream, 0);
    const int on = 1;
    ws::setsockopt(listener, ws::kSolSocket, ws::kSoReuseAddr, &on, sizeof on);
    const ws::SockAddrIn at = Endpoint(ws::kInaddrAny, DiscoveryPort());
    // If one step fails, both sockets are closed and the object has not been changed, so it stays
    // Idle and Open can be tried again.
    if (udp == ws::INVALID_SOCKET || listener == ws::INVALID_SOCKET || ws::bind(udp, &at) != 0 ||
        ws::bind(listener, &at) != 0 || ws::listen(listener, 8) != 0) {
      if (udp != ws::INVALID_SOCKET) ws::closesocket(udp);
      if (listener != ws::INVALID_SOCKET) ws::closesocket(listener);
      return DPERR_GENERIC;
    }
    {
      std::lock_guard<std::mutex> guard(m.lock);
      m.session = session;
      m.mode = Impl::Mode::Hosting;
      // Stored before the thread starts, because Serve reads both sockets without the lock.
      m.udp = udp;
      m.listener = listener;
    }
    m.service = std::thread([&m] { m.Serve(true); });
    return DP_OK;
  }
  if ((flags & DPOPEN_JOIN) == 0) return DPERR_GENERIC;
  if (loopback) {
    LoopTable& loop = Loop();
    std::lock_guard<std::mutex> held(loop.lock);
    for (Impl* host : loop.hosts) {
      if (host == &m || !(host->provider.guid == m.provider.guid)) continue;
      std::lock_guard<std::mutex> hostGuard(host->lock);
      if (!(host->session.instance == desc.instance)) continue;
      if (host->session.maxPlayers != 0 && host->session.currentPlayers >= host->session.maxPlayers) {
        return DPERR_GENERIC;
      }
      const DPID id = host->nextId++;
      ++host->session.currentPlayers;
      host->loopPlayers.emplace_back(id, &m);
      std::lock_guard<std::mutex> guard(m.lock);
      m.loopHost = host;
      m.joinedId = id;
      // Copied after the count was raised, so the player's copy includes itself. It is a snapshot
      // and does not follow later joins.
      m.session = host->session;
      m.mode = Impl::Mode::Joined;
      return DP_OK;
    }
    return DPERR_GENERIC;
  }
  Cached target;
  {
    std::lock_guard<std::mutex> guard(m.lock);
    // Only sessions in the cache can be joined, so EnumSessions must have heard this one first;
    // the cache holds the address to connect to.
    auto it = std::find_if(m.cache.begin(), m.cache.end(), [&](const Cached& c) { return c.desc.instance == desc.instance; });
    if (it == m.cache.end()) return DPERR_GENERIC;
    target = *it;
  }
  const ws::SOCKET s = ws::socket(ws::kAfInet, ws::kSockStream, 0);
  const ws::SockAddrIn host = Endpoint(target.addr, target.port);
  if (s == ws::INVALID_SOCKET || ws::connect(s, &host) != 0) {
    if (s != ws::INVALID_SOCKET) ws::closesocket(s);
    return DPERR_GENERIC;
  }
  // From here the connection object owns the socket, so the early return below closes it.
  auto conn = std::make_shared<Conn>(s);
  Bytes head;
  PutGuid(&head, target.desc.application);
  PutGuid(&head, target.desc.instance);
  if (!conn->SendFrame('J', head)) return DPERR_GENERIC;
  {
    std::lock_guard<std::mutex> guard(m.lock);
    m.conns.push_back(conn);
    m.session = target.desc;
    m.mode = Impl::Mode::Joined;
  }
  m.service = std::thread([&m] { m.Serve(false); });
  bool welcomed = false;
  {
    std::unique_lock<std::mutex> guard(m.lock);
    // The wait releases the lock so the service thread can store the id. It ends on a welcome, on
    // a refusal or closed connection (mode Lost), or after five seconds; a welcome followed by a
    // loss still counts as failure.
    welcomed = m.joined.wait_for(guard, kJoinWait, [&] { return m.joinedId != 0 || m.mode != Impl::Mode::Joined; }) &&
               m.joinedId != 0 && m.mode == Impl::Mode::Joined;
  }
  if (!welcomed) {
    // Stops the thread and returns the object to Idle, so the caller can try again without Close.
    m.Leave();
    return DPERR_GENERIC;
  }
  return DP_OK;
}

HRESULT DirectPlay::CreatePlayer(DPID* id, const char* /*shortName*/, os::Event* event, uint32_t flags) {
  Impl& m = *impl_;
  bool waiting = false;
  {
    std::lock_guard<std::mutex> guard(m.lock);
    if (id == nullptr || m.hasPlayer) return DPERR_GENERIC;
    if (m.mode == Impl::Mode::Hosting) {
      // A host that does not ask for the server player takes the next free id, 2 if nobody has
      // joined. The player count is unchanged, since Open already counted the host.
      m.localId = (flags & DPPLAYER_SERVERPLAYER) != 0 ? DPID_SERVERPLAYER : m.nextId++;
    } else if (m.mode == Impl::Mode::Joined) {
      m.localId = m.joinedId;
    } else {
      return DPERR_GENERIC;
    }
    m.hasPlayer = true;
    m.event = event;
    *id = m.localId;
    // Messages can arrive before the player exists, when Deliver had no event to set. Setting it
    // below makes up for that.
    waiting = !m.inbox.empty();
  }
  if (waiting && event != nullptr) os::SetEvent(event);
  return DP_OK;
}

HRESULT DirectPlay::Send(DPID from, DPID to, uint32_t /*flags*/, const void* data, uint32_t size) {
  Impl& m = *impl_;
  if (size > kMaxMessage || (data == nullptr && size != 0)) return DPERR_GENERIC;
  const auto* bytes = static_cast<const uint8_t*>(data);
  if (m.provider.transport == Transport::Loopback) {
    LoopTable& loop = Loop();
    // Held through the deliveries, so none of the objects pointed to can leave and be destroyed
    // meanwhile.
    std::lock_guard<std::mutex> held(loop.lock);
    Impl::Mode mode;
    DPID own = 0;
    {
      // Released before Deliver, which locks the receiving object itself.
      std::lock_guard<std::mutex> guard(m.lock);
      mode = m.mode;
      own = m.localId;
    }
    if (mode == Impl::Mode::Hosting) {
      bool reached = false;
      for (auto& [id, player] : m.loopPlayers) {
        if (to == DPID_ALLPLAYERS || to == id) {
          // Until the host has made its player, the caller's `from` is used as the sender.
          player->Deliver(own != 0 ? own : from, to, bytes, size);
          reached = true;
        }
      }
      return reached || to == DPID_ALLPLAYERS ? DP_OK : DPERR_GENERIC;
    }
    if (mode != Impl::Mode::Joined || m.loopHost == nullptr) return DPERR_GENERIC;
    Impl* host = m.loopHost;
    DPID hostId = 0;
    {
      std::lock_guard<std::mutex> guard(host->lock);
      hostId = host->localId;
    }
    bool reached = false;
    if (to == DPID_ALLPLAYERS || to == DPID_SERVERPLAYER || (hostId != 0 && to == hostId)) {
      host->Deliver(own, to, bytes, size);
      reached = true;
    }
    for (auto& [id, player] : host->loopPlayers) {
      if (player != &m && (to == DPID_ALLPLAYERS || to == id)) {
        player->Deliver(own, to, bytes, size);
        reached = true;
      }
    }
    return reached ? DP_OK : DPERR_GENERIC;
  }
  ConnPtr hostConn;
  DPID own = 0;
  {
    std::lock_guard<std::mutex> guard(m.lock);
    own = m.localId;
    // The copied pointer keeps the connection alive after the lock is released.
    if (m.mode == Impl::Mode::Joined && !m.conns.empty()) hostConn = m.conns.front();
    if (m.mode != Impl::Mode::Hosting && !hostConn) return DPERR_GENERIC;
  }
  if (hostConn) {
    Bytes head;
    PutU32(&head, own);
    PutU32(&head, to);
    // A joined player sends everything to its host, which routes it. DP_OK means the frame was
    // written, not that the addressee exists.
    return hostConn->SendFrame('D', head, bytes, size) ? DP_OK : DPERR_GENERIC;
  }
  return m.Route(own != 0 ? own : DPID_SERVERPLAYER, to, bytes, size);
}

HRESULT DirectPlay::Receive(DPID* from, DPID* to, uint32_t /*flags*/, void* buffer, uint32_t* size) {
  if (size == nullptr) return DPERR_GENERIC;
  Impl& m = *impl_;
  std::lock_guard<std::mutex> guard(m.lock);
  if (m.inbox.empty()) return DPERR_NOMESSAGES;
  Message& first = m.inbox.front();
  const auto length = static_cast<uint32_t>(first.bytes.size());
  // A null buffer just asks for the size. For a 10-byte message and `*size` of 4, the caller gets
  // 10 back and can call again with enough room.
  if (buffer == nullptr || *size < length) {
    *size = length;
    return DPERR_BUFFERTOOSMALL;
  }
  if (length != 0) std::memcpy(buffer, first.bytes.data(), length);
  *size = length;
  if (from != nullptr) *from = first.from;
  if (to != nullptr) *to = first.to;
  gBuffered -= length;
  // Last, because `first` refers to the queue's front and is gone after this.
  m.inbox.pop_front();
  return DP_OK;
}

HRESULT DirectPlay::Close() {
  {
    std::lock_guard<std::mutex> guard(impl_->lock);
    // A lost session still has to be closed. The lock is released before Leave, which takes the
    // loopback table's lock first.
    if (impl_->mode == Impl::Mode::Idle) return DPERR_GENERIC;
  }
  impl_->Leave();
  return DP_OK;
}

// ---- providers and test counters ----------------------------------------------------------------

void ClearProviders() {
  ProviderTable& table = Providers();
  std::lock_guard<std::mutex> guard(table.lock);
  // Objects already bound are not affected, since each keeps its own copy of its provider.
  table.list.clear();
}

bool RegisterProvider(const Guid& guid, const char* name, Transport transport) {
  ProviderTable& table = Providers();
  std::lock_guard<std::mutex> guard(table.lock);
  if (table.list.size() >= kMaxProviders) return false;
  for (const Provider& p : table.list) {
    // InitializeConnection looks providers up by GUID alone, so a second one with the same GUID
    // could never be chosen.
    if (p.guid == guid) return false;
  }
  Provider p;
  p.guid = guid;
  CopyName(p.name, name);
  p.transport = transport;
  table.list.push_back(p);
  return true;
}

void UseMachineProviders() {
  ProviderTable& table = Providers();
  std::lock_guard<std::mutex> guard(table.lock);
  table.Reset();
}

uint16_t DiscoveryPort() {
  // Read anew on each call, so a change applies to the next query or Open but not to sockets
  // already bound.
  const char* text = std::getenv("TEEMARK_DPLAY_PORT");
  if (text != nullptr && *text != '\0') {
    const long port = std::strtol(text, nullptr, 10);
    // Text that is not a number parses as 0 and falls back to the default, as do 0, negative
    // numbers and 65536 and up.
    if (port > 0 && port < 65536) return static_cast<uint16_t>(port);
  }
  return kDiscoveryPort;
}

uint32_t ConnectionCount() { return gConnections.load(); }
// The clamp keeps a negative total from turning into a huge unsigned number.
uint64_t BufferedBytes() { return static_cast<uint64_t>(std::max<int64_t>(0, gBuffered.load())); }

namespace {
// Constructed during static initialization. Providers() makes its table on first use, so it does
// not matter how early the function given here is called.
const StateReset kDplayReset(kStateLayerPlatform, UseMachineProviders);
}  // namespace

}  // namespace dp
