// The web announce and its HTTP/1.0 client.
#include "net/webannounce.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "core/memory.h"
#include "core/settings.h"
#include "core/textids.h"
#include "net/inetlib.h"
#include "net/netname.h"
#include "platform/statereset.h"
#include "platform/system.h"
#include "window/window.h"

namespace {

constexpr const char* kLinkFile = "GOLFLNK.INI";
constexpr const char* kDefaultWebHost = "localhost";
constexpr const char* kMeetPath = "/golf-meet/meet";
constexpr u32 kMaxBody = 1u << 20;

// The request block: host at 0 (64 characters), path and query at 64 (256), result at 320.
constexpr u32 kBlockSize = 324;
constexpr u32 kHostAt = 0;
constexpr u32 kHostSize = 64;
constexpr u32 kPathAt = 64;
constexpr u32 kPathSize = 256;
constexpr u32 kResultAt = 320;

bool KeyIsYes(const char* section, const char* key) {
  char value[kIniValueSize];
  return IniGetString(kLinkFile, section, key, value) && std::strcmp(value, "YES") == 0;
}

// Sends one request block and frees it.
void WebAnnounceThread(MemHandle block) {
  char* data = nullptr;
  if (MemGetPointerFromID(block, &data) == 0) {
    char host[kHostSize + 1] = {};
    char path[kPathSize + 1] = {};
    std::memcpy(host, data + kHostAt, kHostSize);
    std::memcpy(path, data + kPathAt, kPathSize);
    u32 result = 0;
    HTTP_Get(host, 80, path, 10, nullptr, nullptr, &result);
    std::memcpy(data + kResultAt, &result, 4);
  }
  MemFreeMemory(&block);
}

// The requests wait here and one worker sends them in the order they were made: the directory
// keeps the last word it heard, so a withdrawal that overtook its announcement (a host who
// leaves at once, a slow web server) would leave a game listed that has gone.
struct WebAnnounceState {
  MemHandle waiting[kWebAnnounceQueueSize] = {};
  u32 first = 0;
  u32 count = 0;
  bool running = false;   // a worker owns the queue; it clears this, under the lock, as it ends
  bool stopping = false;  // a reset waits for the worker: it sends no more, and nothing is queued
  os::Thread* worker = nullptr;
};
WebAnnounceState gWebAnnounce;

// Made once and kept for the process: the worker may still hold it while statics are torn down.
os::Mutex* WebAnnounceLock() {
  static os::Mutex* const lock = os::OpenMutex(nullptr);
  return lock;
}

void WebAnnounceWorker(void*) {
  for (;;) {
    MemHandle block = 0;
    {
      os::MutexLock hold(WebAnnounceLock());
      // Deciding to end under the lock is what lets the next request start a new worker
      // without one falling between the two.
      if (gWebAnnounce.count == 0 || gWebAnnounce.stopping) {
        gWebAnnounce.running = false;
        return;
      }
      block = gWebAnnounce.waiting[gWebAnnounce.first];
      gWebAnnounce.first = (gWebAnnounce.first + 1) % kWebAnnounceQueueSize;
      --gWebAnnounce.count;
    }
    WebAnnounceThread(block);
  }
}

// Queues a request block, starting the worker when none runs; the block is freed when it cannot
// be sent (queue full, no thread, a reset under way).
void QueueWebAnnounce(MemHandle block) {
  os::Thread* ended = nullptr;
  bool refused = false;
  {
    os::MutexLock hold(WebAnnounceLock());
    if (gWebAnnounce.stopping || gWebAnnounce.count == kWebAnnounceQueueSize) {
      refused = true;
    } else {
      gWebAnnounce.waiting[(gWebAnnounce.first + gWebAnnounce.count) % kWebAnnounceQueueSize] = block;
      ++gWebAnnounce.count;
      if (!gWebAnnounce.running) {
        // The last worker has given up the queue and is only returning: it is joined below.
        ended = gWebAnnounce.worker;
        gWebAnnounce.worker = os::StartJoinableThread(WebAnnounceWorker, nullptr);
        if (gWebAnnounce.worker) {
          gWebAnnounce.running = true;
        } else {
          --gWebAnnounce.count;
          refused = true;
        }
      }
    }
  }
  os::JoinThread(ended);
  if (refused) {
    Vostra_Tracef("Web announce dropped");
    MemFreeMemory(&block);
  }
}

// Waits for the worker to finish the request it is sending (HTTP_Get's time-out bounds it) and
// forgets the ones still waiting: their blocks go with the memory manager's own reset, as a
// handle kept over a fresh start of the manager may name another module's block.
void StopWebAnnounce() {
  os::Thread* worker = nullptr;
  {
    os::MutexLock hold(WebAnnounceLock());
    gWebAnnounce.stopping = true;
    worker = gWebAnnounce.worker;
    gWebAnnounce.worker = nullptr;
  }
  os::JoinThread(worker);
  os::MutexLock hold(WebAnnounceLock());
  gWebAnnounce = WebAnnounceState{};
}

// The worker sends through the memory manager and the internet library: it stops before any
// state is reset, and the reset stops it again for a reset called on its own.
const StateResetThreads kWebAnnounceThreads(StopWebAnnounce);
const StateReset kWebAnnounceReset(kStateLayerNet, StopWebAnnounce);

// Milliseconds left before `deadline` (a tick count); 0 when it has passed.
u32 Remaining(u32 deadline) {
  const u32 now = os::GetTickCount();
  const i32 left = static_cast<i32>(deadline - now);
  return left > 0 ? static_cast<u32>(left) : 0;
}

// Reads one line (up to LF, the CR removed) from the connection, through `pending` (bytes read
// but not yet used). False on time-out, close or a line over 4 KB.
bool ReadLine(ws::SOCKET s, std::string* pending, std::string* line, u32 deadline, bool* timedOut) {
  for (;;) {
    const size_t end = pending->find('\n');
    if (end != std::string::npos) {
      *line = pending->substr(0, end);
      if (!line->empty() && line->back() == '\r') line->pop_back();
      pending->erase(0, end + 1);
      return true;
    }
    if (pending->size() > 4096) return false;
    char buffer[1024];
    i32 length = sizeof buffer;
    const u32 left = Remaining(deadline);
    if (left == 0 || Vostra_TCP_Recv(s, buffer, &length, left) != 0) {
      *timedOut = true;
      return false;
    }
    if (length == 0) return false;
    pending->append(buffer, static_cast<size_t>(length));
  }
}

u32 Exchange(ws::SOCKET s, const char* host, u16 port, const char* path, u32 deadline,
             std::string* body, u32* bodyLength) {
  ws::SockAddrIn target;
  target.port = ws::HostToNet16(port);
  target.addr = ws::inet_addr(host);
  if (target.addr == ws::kInaddrNone) {
    const ws::HostEnt* found = ws::gethostbyname(host);
    if (!found) {
      Vostra_Tracef("WSAError in %s - [%d]", "gethostbyname", ws::WSAGetLastError());
      return kHttpNoHost;
    }
    target.addr = found->addr;
  }
  if (Vostra_TCP_Connect(s, &target) != 0) return kHttpConnectFailed;

  char request[kPathSize + 32];
  std::snprintf(request, sizeof request, "%s %s %s%c%c%c%c", body ? "GET" : "HEAD", path, "HTTP/1.0",
                13, 10, 13, 10);
  if (Vostra_TCP_Send(s, request, static_cast<i32>(std::strlen(request))) != 0) return kHttpSendFailed;

  std::string pending, line;
  bool timedOut = false;
  if (!ReadLine(s, &pending, &line, deadline, &timedOut)) return timedOut ? kHttpTimedOut : kHttpBadStatus;
  char ok10[16], ok11[16];
  std::snprintf(ok10, sizeof ok10, "%s 200", "HTTP/1.0");
  std::snprintf(ok11, sizeof ok11, "%s 200", "HTTP/1.1");
  if (line.compare(0, std::strlen(ok10), ok10) != 0 && line.compare(0, std::strlen(ok11), ok11) != 0) {
    return kHttpBadStatus;
  }
  long contentLength = -1;
  for (;;) {
    if (!ReadLine(s, &pending, &line, deadline, &timedOut)) return timedOut ? kHttpTimedOut : kHttpBadHeader;
    if (line.empty()) break;
    constexpr const char* kKey = "Content-Length:";
    if (strncasecmp(line.c_str(), kKey, std::strlen(kKey)) == 0) {
      char* end = nullptr;
      contentLength = std::strtol(line.c_str() + std::strlen(kKey), &end, 10);
      if (contentLength < 0 || static_cast<unsigned long>(contentLength) > kMaxBody) return kHttpBadHeader;
    }
  }
  Vostra_Tracef("Done Header - payload length is %ld", contentLength);
  if (!body) return kHttpOk;

  const size_t want = contentLength >= 0 ? static_cast<size_t>(contentLength) : kMaxBody;
  *body = pending.substr(0, want);
  while (body->size() < want) {
    char buffer[4096];
    i32 length = sizeof buffer;
    const u32 left = Remaining(deadline);
    if (left == 0 || Vostra_TCP_Recv(s, buffer, &length, left) != 0) return kHttpTimedOut;
    if (length == 0) break;  // the end of the connection ends a body without a length
    body->append(buffer, std::min(static_cast<size_t>(length), want - body->size()));
    Vostra_Tracef("[%s] %ld/%ld", path, static_cast<long>(body->size()), contentLength);
  }
  if (contentLength >= 0 && body->size() < want) return kHttpTimedOut;
  if (bodyLength) *bodyLength = static_cast<u32>(body->size());
  return kHttpOk;
}

}  // namespace

std::string WebUrlEncode(const char* text) {
  std::string out;
  for (const char* p = text; p && *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == ' ') {
      out += '+';
    } else if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  return out;
}

u32 HTTP_Get(const char* host, u16 port, const char* path, u32 timeoutSeconds, std::string* body,
             u32* bodyLength, u32* result) {
  Vostra_Tracef("getting http://%s:%d%s %s", host, port, path, body ? "GET" : "HEAD");
  if (bodyLength) *bodyLength = 0;
  const u32 deadline = os::GetTickCount() + timeoutSeconds * 1000;
  u32 r = kHttpNoSocket;
  const ws::SOCKET s = ws::socket(ws::kAfInet, ws::kSockStream, 0);
  if (s == ws::INVALID_SOCKET) {
    Vostra_Tracef("WSAError in %s - [%d]", "socket", ws::WSAGetLastError());
  } else {
    r = Exchange(s, host, port, path, deadline, body, bodyLength);
    ws::closesocket(s);
  }
  if (result) *result = r;
  Vostra_Tracef("Function Exit - %s [%u]", "HTTP_Get", r);
  return r;
}

void NETWebAnnounce(u16 action, u16 port) {
  if (!KeyIsYes("GLOBAL", "HostingGame") || !KeyIsYes("GLOBAL", "AnnounceOnWeb")) return;

  // The web server's host lives in the direct link's section.
  const char* section = WinGetTextFromID(kTxtDirectLinkName);
  char host[kIniValueSize];
  if (!IniGetString(kLinkFile, section, "WebAnnounceAddr", host) || host[0] == 0) {
    std::snprintf(host, sizeof host, "%s", kDefaultWebHost);
    IniWriteString(kLinkFile, section, "WebAnnounceAddr", host);
  }

  char path[kPathSize];
  int length = 0;
  switch (action) {
    case kWebAnnounce:
      length = std::snprintf(path, sizeof path, "%s?%s=%s&%s=%s&%s=%d&%s=%d.%02d", kMeetPath, "action",
                             "announce", "name", WebUrlEncode(CnxGetConnectedID()).c_str(), "port", port,
                             "version", 2, 1);
      break;
    case kWebRemove:
      length = std::snprintf(path, sizeof path, "%s?%s=%s", kMeetPath, "action", "remove");
      break;
    case kWebPlay:
      length = std::snprintf(path, sizeof path, "%s?%s=%s", kMeetPath, "action", "play");
      break;
    default: return;
  }
  if (length <= 0 || length >= static_cast<int>(kPathSize)) return;

  MemHandle block = 0;
  char* data = nullptr;
  if (MemAllocateMemory(kBlockSize, &block, &data, MID_NETCOMM, 0) != 0) return;
  std::snprintf(data + kHostAt, kHostSize, "%s", host);
  std::memcpy(data + kPathAt, path, static_cast<size_t>(length) + 1);
  QueueWebAnnounce(block);
}
