// Loopback addresses of a test's own: 127.N.M.x with N and M from the process id, so that the
// tests ctest runs side by side (each in its own process) never share an address, and each may
// listen on the game's fixed ports. Network tests talk to these addresses only.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <string>

namespace testsupport {

// "127.N.M." for this process: N in 1..254, M in 1..254.
inline std::string LoopbackPrefix() {
  const unsigned pid = static_cast<unsigned>(getpid());
  const unsigned n = 1 + (pid / 254) % 254;
  const unsigned m = 1 + pid % 254;
  return "127." + std::to_string(n) + "." + std::to_string(m) + ".";
}

// The process's loopback address number `host` (1..254) as text.
inline std::string LoopbackAddress(int host) { return LoopbackPrefix() + std::to_string(host); }

// The same address in network byte order.
inline uint32_t LoopbackAddressValue(int host) {
  const unsigned pid = static_cast<unsigned>(getpid());
  const uint32_t n = 1 + (pid / 254) % 254;
  const uint32_t m = 1 + pid % 254;
  const uint8_t bytes[4] = {127, static_cast<uint8_t>(n), static_cast<uint8_t>(m), static_cast<uint8_t>(host)};
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | bytes[i];
  return v;
}

}  // namespace testsupport
