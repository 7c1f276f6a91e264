// The network tests' outside programs: the Python peers and stand-ins of tests/net/peers, and a
// real SOCKS4 firewall (danted) with a configuration of the test's own. Each is started on this
// process's loopback addresses, waited for until it listens (bounded), and stopped by its
// process id when the object goes, also when the test fails.
#pragma once

#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/sockets.h"
#include "support/loopback.h"
#include "support/process.h"

namespace nettest {

inline ws::SockAddrIn Endpoint(int host, uint16_t port) {
  ws::SockAddrIn a;
  a.addr = testsupport::LoopbackAddressValue(host);
  a.port = ws::HostToNet16(port);
  return a;
}

// A port nobody listens on at this process's address `host` (the system's pick, released).
inline uint16_t FreePort(int host, bool udp = false) {
  const ws::SOCKET s = ws::socket(ws::kAfInet, udp ? ws::kSockDgram : ws::kSockStream, 0);
  ws::SockAddrIn a = Endpoint(host, 0);
  ws::bind(s, &a);
  ws::getsockname(s, &a);
  ws::closesocket(s);
  return ws::NetToHost16(a.port);
}

// True once a TCP connection to host:port succeeds, trying for at most `limit`.
inline bool WaitForListener(int host, uint16_t port, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    const ws::SOCKET s = ws::socket(ws::kAfInet, ws::kSockStream, 0);
    ws::SockAddrIn a = Endpoint(host, port);
    const bool up = ws::connect(s, &a) == 0;
    ws::closesocket(s);
    if (up) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// A program of its own, asked to end with SIGTERM (then SIGKILL) when the object goes.
class Process {
 public:
  Process(const std::string& program, const std::vector<std::string>& args, const std::string& folder)
      : child_(std::make_unique<testsupport::Child>(program, args, folder, std::map<std::string, std::string>{})) {}
  ~Process() { Stop(); }
  bool started() const { return child_->started(); }
  void Stop() {
    if (!child_ || !child_->started()) return;
    child_->Signal(SIGTERM);
    child_->Wait(std::chrono::seconds(3));
    child_.reset();  // kills it for good when it did not end
  }

 private:
  std::unique_ptr<testsupport::Child> child_;
};

// A Python program of tests/net/peers.
inline std::unique_ptr<Process> StartPeer(const std::string& script, const std::vector<std::string>& args,
                                          const std::string& folder) {
  std::vector<std::string> all{std::string(TEEMARK_PEERS_DIR) + "/" + script};
  all.insert(all.end(), args.begin(), args.end());
  return std::make_unique<Process>(TEEMARK_PYTHON, all, folder);
}

inline constexpr const char* kDanted = "/usr/sbin/danted";

// danted on this process's address `host`, port `port`, letting loopback clients connect to
// loopback targets with SOCKS4 and no authentication; run as the invoking user.
inline std::unique_ptr<Process> StartDanted(int host, uint16_t port, const std::string& folder) {
  const passwd* user = getpwuid(getuid());
  const std::string name = user ? user->pw_name : "root";
  const std::string address = testsupport::LoopbackAddress(host);
  testsupport::WriteFile(folder + "/danted.conf",
                         "logoutput: " + folder + "/danted.log\n"
                         "internal: " + address + " port = " + std::to_string(port) + "\n"
                         "external: " + address + "\n"
                         "socksmethod: none\n"
                         "clientmethod: none\n"
                         "user.privileged: " + name + "\n"
                         "user.unprivileged: " + name + "\n"
                         "client pass { from: 127.0.0.0/8 to: 0.0.0.0/0 }\n"
                         "socks pass { from: 127.0.0.0/8 to: 127.0.0.0/8 command: connect }\n");
  return std::make_unique<Process>(kDanted, std::vector<std::string>{"-f", folder + "/danted.conf", "-p",
                                                                     folder + "/danted.pid", "-N", "1"},
                                   folder);
}

}  // namespace nettest
