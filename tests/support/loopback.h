// Loopback addresses of a test's own: 127.N.M.x, so that the tests ctest runs side by side (each
// in its own process) never share an address, and a port of the process's own
// (LoopbackGamePort) where the game would listen on its standard one. Network tests talk to
// these addresses only.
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

// The port this process's programs and drivers listen on in place of the game's standard one
// (which a copy of the game being played on the machine may hold on every address): found once,
// at run time, free for TCP and UDP on this process's address 1 (a socket on every address at
// that port would make the binds fail). It lies below the system's range of ports for outgoing
// connections, so that no connection of a program picks it as its own port first. Written into
// the GOLFLNK.INI of every program and in-process driver a test starts (its LISTENPORT), so
// that every machine of a test meets the others there, and two runs of the suite, each on
// loopback addresses of its own, never meet at all.
// `which` 1, 2 or 3 gives further ports of the process's own, each free both ways and unlike the
// others (a host and a joiner listening on ports of their own).
inline uint16_t LoopbackGamePort(unsigned which = 0) {
  static pid_t owner = 0;
  static uint16_t ports[4] = {};
  if (owner != getpid()) {
    for (uint16_t& p : ports) p = 0;
    owner = getpid();
  }
  which = which < 4 ? which : 3;
  if (ports[which] != 0) return ports[which];
  const unsigned pair = LoopbackPair();
  const auto bindable = [pair](int type, uint16_t candidate) {
    const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr a{};
    a.sa_family = AF_INET;
    const unsigned char bytes[6] = {static_cast<unsigned char>(candidate >> 8), static_cast<unsigned char>(candidate & 0xff),
                                    127, static_cast<unsigned char>(1 + pair / 254),
                                    static_cast<unsigned char>(1 + pair % 254), 1};
    for (int i = 0; i < 6; ++i) a.sa_data[i] = static_cast<char>(bytes[i]);
    const bool free = ::bind(fd, &a, sizeof a) == 0 && (type != SOCK_STREAM || ::listen(fd, 1) == 0);
    ::close(fd);
    return free;
  };
  const auto taken = [](uint16_t candidate) {
    for (uint16_t p : ports) {
      if (p == candidate) return true;
    }
    return false;
  };
  // From a place of this process's own in 20000..29999, the first port free both ways (bounded).
  const unsigned first = (pair * 7u + which * 101u) % 10000u;
  ports[which] = static_cast<uint16_t>(20000 + first);
  for (unsigned step = 0; step < 10000u; ++step) {
    const uint16_t candidate = static_cast<uint16_t>(20000 + (first + step) % 10000u);
    if (!taken(candidate) && bindable(SOCK_STREAM, candidate) && bindable(SOCK_DGRAM, candidate)) {
      ports[which] = candidate;
      break;
    }
  }
  return ports[which];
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
