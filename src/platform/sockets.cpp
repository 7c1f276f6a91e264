// Windows Sockets 1.1 on POSIX: our socket table, the close that wakes blocked calls, the
// Winsock error numbers and the test hooks for addresses and ports.
#include "platform/sockets.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ws {

namespace {

// The table: a SOCKET is generation * kSlots + index. Generations run from 1 and stop short of
// the value that would make INVALID_SOCKET.
constexpr uint32_t kSlots = 1024;
// Generation 4194303 in slot 1023 would give 4194303 * 1024 + 1023 = 0xFFFFFFFF, which is
// INVALID_SOCKET, so the highest one handed out is 4194302.
constexpr uint32_t kMaxGeneration = 0xFFFFFFFFu / kSlots - 1;

// A slot goes from free to open in Register, to closing in closesocket, and back to free in
// FreeIfDone. While it is closing, open stays true, so Register cannot hand the slot out before
// the last call on it has ended.
struct Slot {
  int fd = -1;
  uint32_t generation = 1;
  bool open = false;     // handed out and not yet closed by closesocket
  bool closing = false;  // closesocket was called; the descriptor waits for its last user
  int users = 0;         // calls in progress on this socket
  bool nonBlocking = false;
};

// Guards the whole table. It is not recursive, so FailCall, which asks Closed(), must not run with
// it held. No call keeps it while waiting in accept, poll or recv, or closesocket could not get in
// to wake that call.
std::mutex tableLock;
std::array<Slot, kSlots> table;
// Set on failure only: a call that succeeds leaves the thread's earlier error in place, so the
// number has meaning only after a call has failed.
thread_local int lastError = 0;

int FromErrno(int e) {
  switch (e) {
    case EINTR: return WSAEINTR;
    case EBADF: return WSAEBADF;
    case EACCES: case EPERM: return WSAEACCES;
    case EFAULT: return WSAEFAULT;
    case EINVAL: return WSAEINVAL;
    case EMFILE: case ENFILE: return WSAEMFILE;
    case EAGAIN: return WSAEWOULDBLOCK;
    case EINPROGRESS: return WSAEINPROGRESS;
    case EALREADY: return WSAEALREADY;
    case ENOTSOCK: return WSAENOTSOCK;
    case EMSGSIZE: return WSAEMSGSIZE;
    case EOPNOTSUPP: return WSAEOPNOTSUPP;
    case EAFNOSUPPORT: return WSAEAFNOSUPPORT;
    case EADDRINUSE: return WSAEADDRINUSE;
    case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL;
    case ENETDOWN: return WSAENETDOWN;
    case ENETUNREACH: return WSAENETUNREACH;
    case ECONNABORTED: return WSAECONNABORTED;
    case ECONNRESET: case EPIPE: return WSAECONNRESET;
    case ENOBUFS: case ENOMEM: return WSAENOBUFS;
    case EISCONN: return WSAEISCONN;
    case ENOTCONN: return WSAENOTCONN;
    case ESHUTDOWN: return WSAESHUTDOWN;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ECONNREFUSED: return WSAECONNREFUSED;
    case EHOSTUNREACH: return WSAEHOSTUNREACH;
    default: return WSAEINVAL;
  }
}

int Fail(int error) {
  lastError = error;
  return SOCKET_ERROR;
}

// Closes the descriptor and frees the slot once it is closed and nobody uses it. Table lock held.
void FreeIfDone(Slot& slot) {
  if (!slot.closing || slot.users > 0) return;
  ::close(slot.fd);
  slot.fd = -1;
  slot.open = false;
  slot.closing = false;
  slot.nonBlocking = false;
  // Stepping the generation makes the old number stale: slot 3 at generation 5 was 5 * 1024 + 3 =
  // 5123, and its next socket is 6 * 1024 + 3 = 6147. After the maximum it starts again at 1, not
  // 0, so numbers below 1024 never name a socket.
  slot.generation = slot.generation >= kMaxGeneration ? 1 : slot.generation + 1;
}

// A call's hold on a socket: the descriptor stays valid until the hold ends.
class Use {
 public:
  // Checks the number and counts this call as a user under one lock, so closesocket cannot free
  // the slot between the two. A number that is stale, closed or closing leaves slot_ null, and
  // callers must test ok() before using anything else.
  explicit Use(SOCKET s) {
    const uint32_t index = s % kSlots;
    const uint32_t generation = s / kSlots;
    std::lock_guard<std::mutex> guard(tableLock);
    Slot& slot = table[index];
    if (s == INVALID_SOCKET || !slot.open || slot.closing || slot.generation != generation) return;
    slot.users++;
    slot_ = &slot;
    fd_ = slot.fd;
    nonBlocking_ = slot.nonBlocking;
  }
  ~Use() {
    if (!slot_) return;
    std::lock_guard<std::mutex> guard(tableLock);
    slot_->users--;
    FreeIfDone(*slot_);
  }
  Use(const Use&) = delete;
  Use& operator=(const Use&) = delete;

  bool ok() const { return slot_ != nullptr; }
  int fd() const { return fd_; }
  bool nonBlocking() const { return nonBlocking_; }
  void SetNonBlocking(bool on) {
    std::lock_guard<std::mutex> guard(tableLock);
    slot_->nonBlocking = on;
    nonBlocking_ = on;
  }
  // True once another thread has closed the socket (a woken call then reports WSAEINTR).
  bool Closed() const {
    std::lock_guard<std::mutex> guard(tableLock);
    return slot_->closing;
  }

 private:
  Slot* slot_ = nullptr;
  int fd_ = -1;
  bool nonBlocking_ = false;
};

// A failure of a call on `use`: WSAEINTR when the socket was closed under it.
int FailCall(const Use& use, int e) { return Fail(use.Closed() ? WSAEINTR : FromErrno(e)); }

// Puts a descriptor in the first free slot and returns its number. The table owns the descriptor
// from then on; with all 1024 slots taken the result is INVALID_SOCKET and the caller still has to
// close it.
SOCKET Register(int fd) {
  std::lock_guard<std::mutex> guard(tableLock);
  for (uint32_t i = 0; i < kSlots; ++i) {
    Slot& slot = table[i];
    if (slot.open) continue;
    slot.fd = fd;
    slot.open = true;
    slot.closing = false;
    slot.users = 0;
    slot.nonBlocking = false;
    return slot.generation * kSlots + i;
  }
  return INVALID_SOCKET;
}

sockaddr_in ToPosix(const SockAddrIn& a) {
  sockaddr_in out{};
  out.sin_family = AF_INET;
  out.sin_port = a.port;
  out.sin_addr.s_addr = a.addr;
  return out;
}

SockAddrIn FromPosix(const sockaddr_in& a) {
  SockAddrIn out;
  out.family = kAfInet;
  out.port = a.sin_port;
  out.addr = a.sin_addr.s_addr;
  return out;
}

// ---- test hooks ----------------------------------------------------------------------------

// TEEMARK_NET_BIND: the address every socket is bound to; 0 when unset.
uint32_t BindOverride() {
  const char* text = std::getenv("TEEMARK_NET_BIND");
  if (!text || !*text) return 0;
  in_addr a{};
  // Text that is not a dotted IPv4 address counts as unset, and so does the all-zero address.
  return ::inet_pton(AF_INET, text, &a) == 1 ? a.s_addr : 0;
}

// TEEMARK_NET_BROADCAST: the addresses a datagram for 255.255.255.255 goes to instead.
std::vector<uint32_t> BroadcastOverride() {
  std::vector<uint32_t> out;
  const char* text = std::getenv("TEEMARK_NET_BROADCAST");
  if (!text) return out;
  std::string list = text;
  size_t start = 0;
  // Items that are empty or not an address are skipped, so "A,,B" with two good addresses gives
  // two targets. The last item has no comma: end becomes the list's size and start then passes it,
  // which ends the loop.
  while (start <= list.size()) {
    size_t end = list.find(',', start);
    if (end == std::string::npos) end = list.size();
    const std::string one = list.substr(start, end - start);
    in_addr a{};
    if (!one.empty() && ::inet_pton(AF_INET, one.c_str(), &a) == 1) out.push_back(a.s_addr);
    start = end + 1;
  }
  return out;
}

// TEEMARK_NET_PORTMAP: "FROM=TO[,FROM=TO...]"; a port (host order) moved, or itself.
uint16_t MapPort(uint16_t port) {
  const char* text = std::getenv("TEEMARK_NET_PORTMAP");
  if (!text) return port;
  const char* p = text;
  // With "80=8080,443=8443", port 443 does not match the first pair, steps over the comma and
  // comes back as 8443. Text that does not parse as a pair ends the search and the port stays as
  // it is; a matching pair whose target is outside 1 to 65535 is passed over.
  while (*p) {
    char* end = nullptr;
    const long from = std::strtol(p, &end, 10);
    if (end == p || *end != '=') break;
    p = end + 1;
    const long to = std::strtol(p, &end, 10);
    if (end == p) break;
    if (from == port && to > 0 && to < 65536) return static_cast<uint16_t>(to);
    p = end;
    if (*p == ',') ++p;
  }
  return port;
}

// Binds an unbound socket to the TEEMARK_NET_BIND address before it connects or sends, so that
// its source address is the test's own. Nothing happens without the hook or when bound already.
void BindForHook(int fd) {
  const uint32_t addr = BindOverride();
  if (!addr) return;
  sockaddr_in local{};
  socklen_t length = sizeof local;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) == 0 && local.sin_port != 0) return;
  sockaddr_in bindTo{};
  bindTo.sin_family = AF_INET;
  bindTo.sin_addr.s_addr = addr;
  ::bind(fd, reinterpret_cast<sockaddr*>(&bindTo), sizeof bindTo);
}

}  // namespace

void FdZero(FdSet* set) { set->count = 0; }

void FdAdd(SOCKET s, FdSet* set) {
  if (FdIsSet(s, set) || set->count >= static_cast<uint32_t>(kFdSetSize)) return;
  set->sockets[set->count++] = s;
}

bool FdIsSet(SOCKET s, const FdSet* set) {
  for (uint32_t i = 0; i < set->count && i < static_cast<uint32_t>(kFdSetSize); ++i) {
    if (set->sockets[i] == s) return true;
  }
  return false;
}

int WSAStartup(uint16_t) { return 0; }
int WSACleanup() { return 0; }
int WSAGetLastError() { return lastError; }

SOCKET socket(int family, int type, int protocol) {
  if (family != kAfInet || (type != kSockStream && type != kSockDgram)) {
    lastError = WSAEAFNOSUPPORT;
    return INVALID_SOCKET;
  }
  const int fd = ::socket(AF_INET, (type == kSockStream ? SOCK_STREAM : SOCK_DGRAM) | SOCK_CLOEXEC,
                          protocol);
  if (fd < 0) {
    lastError = FromErrno(errno);
    return INVALID_SOCKET;
  }
  const SOCKET s = Register(fd);
  if (s == INVALID_SOCKET) {
    ::close(fd);
    lastError = WSAEMFILE;
  }
  return s;
}

int bind(SOCKET s, const SockAddrIn* address) {
  Use use(s);
  if (!use.ok()) return Fail(WSAENOTSOCK);
  if (!address) return Fail(WSAEFAULT);
  sockaddr_in a = ToPosix(*address);
  if (a.sin_addr.s_addr == INADDR_ANY) {
    if (const uint32_t hook = BindOverride()) a.sin_addr.s_addr = hook;
  }
  if (::bind(use.fd(), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return FailCall(use, errno);
  return 0;
}

int listen(SOCKET s, int backlog) {
  Use use(s);
  if (!use.ok()) return Fail(WSAENOTSOCK);
  if (::listen(use.fd(), backlog) != 0) return FailCall(use, errno);
  return 0;
}

SOCKET accept(SOCKET s, SockAddrIn* address) {
  Use use(s);
  if (!use.ok()) {
    lastError = WSAENOTSOCK;
    return INVALID_SOCKET;
  }
  for (;;) {
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    const int fd = ::accept4(use.fd(), reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR && !use.Closed()) continue;
      FailCall(use, errno);
      return INVALID_SOCKET;
    }
    // The listener may be closed just as a connection is taken. Its owner is ending the accept
    // loop, so the connection is dropped and WSAEINTR reported instead of a new socket.
    if (use.Closed()) {
      ::close(fd);
      lastError = WSAEINTR;
      return INVALID_SOCKET;
    }
    const SOCKET n = Register(fd);
    if (n == INVALID_SOCKET) {
      ::close(fd);
      lastError = WSAEMFILE;
      return INVALID_SOCKET;
    }
    if (address) *address = FromPosix(peer);
    return n;
  }
}

int connect(SOCKET s, const SockAddrIn* address) {
  Use use(s);
  if (!use.ok()) return Fail(WSAENOTSOCK);
  if (!address) return Fail(WSAEFAULT);
  sockaddr_in a = ToPosix(*address);
  // MapPort works in host order and the address holds network order, hence the swap there and
  // back. With the hook "80=8080" a connect to port 80 goes to 8080.
  a.sin_port = ::htons(MapPort(::ntohs(a.sin_port)));
  BindForHook(use.fd());
  for (;;) {
    if (::connect(use.fd(), reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return 0;
    if (errno == EINTR && !use.Closed()) {
      // An interrupted blocking connect goes on in the background: wait for its end.
      pollfd p{use.fd(), POLLOUT, 0};
      while (::poll(&p, 1, -1) < 0 && errno == EINTR && !use.Closed()) {
      }
      // Writable only means that the attempt is over; SO_ERROR tells how it ended, with 0 for
      // connected. If the socket was closed meanwhile, error may still be 0, so EINTR stands in
      // for it.
      int error = 0;
      socklen_t length = sizeof error;
      ::getsockopt(use.fd(), SOL_SOCKET, SO_ERROR, &error, &length);
      if (error == 0 && !use.Closed()) return 0;
      return FailCall(use, error ? error : EINTR);
    }
    return FailCall(use, errno);
  }
}

int getsockname(SOCKET s, SockAddrIn* address) {
  Use use(s);
  if (!use.ok()) return Fail(WSAENOTSOCK);
  if (!address) return Fail(WSAEFAULT);
  sockaddr_in a{};
  socklen_t length = sizeof a;
  if (::getsockname(use.fd(), reinterpret_cast<sockaddr*>(&a), &length) != 0) return FailCall(use, errno);
  *address = FromPosix(a);
  return 0;
}

int setsockopt(SOCKET s, int level, int name, const void* value, int length) {
  Use use(s);
  if (!use.ok()) return Fail(WSAENOTSOCK);
  if (level != kSolSocket || !value || length < static_cast<int>(sizeof(int))) return Fail(WSAEINVAL);
  int option = 0;
  switch (name) {
    case kSoReuseAddr: option = SO_REUSEADDR; break;
    case kSoKeepAlive: option = SO_KEEPALIVE; break;
    case kSoBroadcast: option = SO_BROADCAST; break;
    default: return Fail(WSAEINVAL);
  }
  int on = 0;
  std::memcpy(&on, value, sizeof on);
  on = on != 0;
  if (::setsockopt(use.fd(), SOL_SOCKET, option, &on, sizeof on) != 0) return FailCall(use, errno);
  return 0;
}

int ioctlsocket(SOCKET s, long command, uint32_t* argument) {
  Use use(s);
  if (!use.ok()) return Fail(WSAENOTSOCK);
  if (command != kFionbio || !argument) return Fail(WSAEINVAL);
  const int flags = ::fcntl(use.fd(), F_GETFL);
  const bool on = *argument != 0;
  if (flags < 0 || ::fcntl(use.fd(), F_SETFL, on ? flags | O_NONBLOCK : flags & ~O_NONBLOCK) != 0) {
    return FailCall(use, errno);
  }
  // Recorded only after fcntl has succeeded, so that the slot's flag and the descriptor agree;
  // send uses the flag to choose between sending everything and sending once.
  use.SetNonBlocking(on);
  return 0;
}

int select(int, FdSet* read, FdSet* write, FdSet* except, const TimeVal* timeout) {
  FdSet* sets[3] = {read, write, except};
  const short events[3] = {POLLIN, POLLOUT, POLLPRI};
  // The holds last until the function returns, so no descriptor can be closed and its number
  // reused while poll waits on it. They sit behind unique_ptr because a Use cannot be copied.
  std::vector<std::unique_ptr<Use>> uses;
  std::vector<pollfd> polls;
  std::vector<std::pair<int, SOCKET>> owners;  // (set, socket) per poll entry
  for (int k = 0; k < 3; ++k) {
    if (!sets[k]) continue;
    for (uint32_t i = 0; i < sets[k]->count && i < static_cast<uint32_t>(kFdSetSize); ++i) {
      auto use = std::make_unique<Use>(sets[k]->sockets[i]);
      if (!use->ok()) return Fail(WSAENOTSOCK);
      polls.push_back({use->fd(), events[k], 0});
      owners.push_back({k, sets[k]->sockets[i]});
      uses.push_back(std::move(use));
    }
  }
  // Rounded up to whole milliseconds, so that a very short wait does not become none: 1
  // microsecond gives (1 + 999) / 1000 = 1 ms, and 2 s with 1500 microseconds gives 2000 + 2 =
  // 2002 ms. Without a time-out, -1 waits for ever.
  const int wait = timeout ? static_cast<int>(timeout->sec * 1000 + (timeout->usec + 999) / 1000) : -1;
  int r;
  // After a signal only the endless wait is restarted; a timed one would begin its full time
  // again, so it ends with WSAEINTR instead.
  do {
    r = ::poll(polls.data(), polls.size(), wait);
  } while (r < 0 && errno == EINTR && timeout == nullptr);
  // This comes before the results are read, because a socket that was shut down also shows as
  // ready.
  for (const auto& use : uses) {
    if (use->Closed()) return Fail(WSAEINTR);
  }
  if (r < 0) return Fail(FromErrno(errno));
  for (FdSet* set : sets) {
    if (set) FdZero(set);
  }
  int ready = 0;
  for (size_t i = 0; i < polls.size(); ++i) {
    const short hit = polls[i].revents;
    const int k = owners[i].first;
    // A hang-up or error counts as readable and writable, so that the caller goes on to recv or
    // send and learns the outcome there.
    const bool isReady = k == 0   ? (hit & (POLLIN | POLLHUP | POLLERR)) != 0
                         : k == 1 ? (hit & (POLLOUT | POLLHUP | POLLERR)) != 0
                                  : (hit & POLLPRI) != 0;
    if (isReady) {
      FdAdd(owners[i].second, sets[k]);
      ++ready;
    }
  }
  return ready;
}

int send(SOCKET s, const void* data, int length, int) {
  Use use(s);
  if (!use.ok()) return Fail(WSAENOTSOCK);
  if (length < 0 || (length > 0 && !data)) return Fail(WSAEFAULT);
  const char* p = static_cast<const char*>(data);
  int sent = 0;
  // A blocking socket loops until all is taken: if the system takes 600 of 1000 bytes, the next
  // round sends 400 from offset 600. A non-blocking one stops after its first successful send and
  // returns that part. A length of 0 returns 0 without a system call.
  while (sent < length) {
    const ssize_t n = ::send(use.fd(), p + sent, static_cast<size_t>(length - sent), MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR && !use.Closed()) continue;
      if (use.nonBlocking() && (errno == EAGAIN || errno == EWOULDBLOCK) && sent > 0) return sent;
      return FailCall(use, errno);
    }
    sent += static_cast<int>(n);
    if (use.nonBlocking()) break;
  }
  return sent;
}

int recv(SOCKET s, void* buffer, int length, int) {
  Use use(s);
  if (!use.ok()) return Fail(WSAENOTSOCK);
  if (length < 0 || (length > 0 && !buffer)) return Fail(WSAEFAULT);
  for (;;) {
    const ssize_t n = ::recv(use.fd(), buffer, static_cast<size_t>(length), 0);
    // Checked before the result, because a socket that was shut down reads as 0 bytes, which would
    // look like the peer's orderly end.
    if (use.Closed()) return Fail(WSAEINTR);
    if (n >= 0) return static_cast<int>(n);
    if (errno == EINTR) continue;
    return FailCall(use, errno);
  }
}

int sendto(SOCKET s, const void* data, int length, int, const SockAddrIn* to) {
  Use use(s);
  if (!use.ok()) return Fail(WSAENOTSOCK);
  if (!to || length < 0 || (length > 0 && !data)) return Fail(WSAEFAULT);
  BindForHook(use.fd());
  sockaddr_in a = ToPosix(*to);
  std::vector<uint32_t> targets{a.sin_addr.s_addr};
  if (a.sin_addr.s_addr == INADDR_BROADCAST) {
    if (std::vector<uint32_t> listed = BroadcastOverride(); !listed.empty()) targets = listed;
  }
  // Starts as the full length and turns into SOCKET_ERROR for good if one target fails; the
  // remaining targets are still tried, and the last failure sets the error number.
  int result = length;
  for (uint32_t target : targets) {
    a.sin_addr.s_addr = target;
    ssize_t n;
    do {
      n = ::sendto(use.fd(), data, static_cast<size_t>(length), MSG_NOSIGNAL,
                   reinterpret_cast<sockaddr*>(&a), sizeof a);
    } while (n < 0 && errno == EINTR && !use.Closed());
    if (n < 0) result = FailCall(use, errno);
  }
  return result;
}

int recvfrom(SOCKET s, void* buffer, int length, int, SockAddrIn* from) {
  Use use(s);
  if (!use.ok()) return Fail(WSAENOTSOCK);
  if (length < 0 || (length > 0 && !buffer)) return Fail(WSAEFAULT);
  for (;;) {
    sockaddr_in peer{};
    socklen_t size = sizeof peer;
    // MSG_TRUNC reports a datagram's whole length, so a truncated one is told apart.
    const ssize_t n = ::recvfrom(use.fd(), buffer, static_cast<size_t>(length), MSG_TRUNC,
                                 reinterpret_cast<sockaddr*>(&peer), &size);
    if (use.Closed()) return Fail(WSAEINTR);
    if (n < 0) {
      if (errno == EINTR) continue;
      return FailCall(use, errno);
    }
    if (from) *from = FromPosix(peer);
    // With a 512-byte buffer and a 600-byte datagram, n is 600: the first 512 bytes and the sender
    // are delivered, the rest is lost, and the call fails with WSAEMSGSIZE.
    if (n > length) return Fail(WSAEMSGSIZE);
    return static_cast<int>(n);
  }
}

int closesocket(SOCKET s) {
  std::lock_guard<std::mutex> guard(tableLock);
  const uint32_t index = s % kSlots;
  Slot& slot = table[index];
  if (s == INVALID_SOCKET || !slot.open || slot.closing || slot.generation != s / kSlots) {
    return Fail(WSAENOTSOCK);
  }
  // Set before the shutdown and under the lock, so a woken call finds Closed() true and new calls
  // on this number fail with WSAENOTSOCK.
  slot.closing = true;
  // Shutting down wakes every call blocked on the descriptor (accept and UDP reads included);
  // the descriptor is closed by the last of them, so its number cannot be reused under them.
  ::shutdown(slot.fd, SHUT_RDWR);
  FreeIfDone(slot);
  return 0;
}

const HostEnt* gethostbyname(const char* name) {
  thread_local HostEnt host;
  if (!name || !*name) {
    lastError = WSAHOST_NOT_FOUND;
    return nullptr;
  }
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* found = nullptr;
  if (::getaddrinfo(name, nullptr, &hints, &found) != 0 || !found) {
    lastError = WSAHOST_NOT_FOUND;
    return nullptr;
  }
  // The hints ask for AF_INET only, so the cast fits the result; the address is copied out before
  // the list is freed.
  host.addr = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
  ::freeaddrinfo(found);
  return &host;
}

uint32_t inet_addr(const char* text) {
  if (!text) return kInaddrNone;
  in_addr a{};
  // inet_pton takes only the full four-part decimal form, so shortened addresses give kInaddrNone
  // too.
  return ::inet_pton(AF_INET, text, &a) == 1 ? a.s_addr : kInaddrNone;
}

const char* inet_ntoa(uint32_t address) {
  // Four numbers of up to three digits, three dots and the NUL need 12 + 3 + 1 = 16 characters.
  thread_local char text[16];
  const uint8_t* b = reinterpret_cast<const uint8_t*>(&address);
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
  return text;
}

int OpenSocketCount() {
  std::lock_guard<std::mutex> guard(tableLock);
  int count = 0;
  for (const Slot& slot : table) count += slot.open ? 1 : 0;
  return count;
}

int CallsInProgress(SOCKET s) {
  std::lock_guard<std::mutex> guard(tableLock);
  const Slot& slot = table[s % kSlots];
  // Unlike Use, this does not test closing, so calls still on their way out of a closed socket are
  // counted.
  if (s == INVALID_SOCKET || !slot.open || slot.generation != s / kSlots) return 0;
  return slot.users;
}

}  // namespace ws
