// Loopback addresses of a test's own: 127.N.M.x, so that the tests ctest runs side by side (each
// in its own process) never share an address, and each may listen on the game's fixed ports.
// Network tests talk to these addresses only.
//
// N and M come from the process id, and the process claims them for its lifetime by binding a
// socket at 127.N.M.255 on a fixed port: where process ids run past 64,516 two processes may
// fold onto the same pair, and the second then takes the next free one.
#pragma once

#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>

namespace testsupport {

// The claim's port, outside the ephemeral range; host 255 is used by no test.
inline constexpr uint16_t kLoopbackClaimPort = 64999;

// This process's (N, M) as one number 0..64515: N = 1 + value / 254, M = 1 + value % 254.
inline unsigned LoopbackPair() {
  static pid_t owner = 0;
  static unsigned pair = 0;
  if (owner == getpid()) return pair;
  // A child forked after the claim takes its parent's pair: they never run tests at once.
  if (owner == 0) {
    const unsigned first = static_cast<unsigned>(getpid()) % (254u * 254u);
    pair = first;
    for (unsigned step = 0; step < 254u * 254u; ++step) {
      const unsigned candidate = (first + step) % (254u * 254u);
      const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      if (fd < 0) break;
      // An AF_INET address by its bytes (port, then address, both most significant first), so
      // that this header brings no byte-order macros to the tests that use the game's own.
      sockaddr a{};
      a.sa_family = AF_INET;
      const unsigned char bytes[6] = {kLoopbackClaimPort >> 8, kLoopbackClaimPort & 0xff, 127,
                                      static_cast<unsigned char>(1 + candidate / 254),
                                      static_cast<unsigned char>(1 + candidate % 254), 255};
      for (int i = 0; i < 6; ++i) a.sa_data[i] = static_cast<char>(bytes[i]);
      if (::bind(fd, &a, sizeof a) == 0 && ::listen(fd, 1) == 0) {
        pair = candidate;  // held open (and so claimed) until the process ends
        break;
      }
      ::close(fd);
    }
  }
  owner = getpid();
  return pair;
}

// "127.N.M." for this process: N in 1..254, M in 1..254.
inline std::string LoopbackPrefix() {
  const unsigned pair = LoopbackPair();
  return "127." + std::to_string(1 + pair / 254) + "." + std::to_string(1 + pair % 254) + ".";
}

// The process's loopback address number `host` (1..254) as text.
inline std::string LoopbackAddress(int host) { return LoopbackPrefix() + std::to_string(host); }

// The same address in network byte order.
inline uint32_t LoopbackAddressValue(int host) {
  const unsigned pair = LoopbackPair();
  const uint8_t bytes[4] = {127, static_cast<uint8_t>(1 + pair / 254), static_cast<uint8_t>(1 + pair % 254),
                            static_cast<uint8_t>(host)};
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | bytes[i];
  return v;
}

// What every test starts with unless it sets its own: the network's sockets bound to this
// process's address 1 and its broadcasts kept there, so that nothing a test starts (the
// program, an in-process driver, a peer) listens on every address or sends a real broadcast
// that a test running beside it could hear.
inline void KeepNetworkOnLoopback() {
  setenv("TEEMARK_NET_BIND", LoopbackAddress(1).c_str(), 0);
  setenv("TEEMARK_NET_BROADCAST", LoopbackAddress(1).c_str(), 0);
}

}  // namespace testsupport
