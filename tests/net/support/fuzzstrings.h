// The bad input the codec and the router are fed: seeded random strings, half of them pure
// noise (with a believable packet prefix now and then, so that the element walk is reached),
// half a valid routed packet with bytes changed and often cut short. Both tests draw the same
// strings from the same seed.
#pragma once

#include <random>
#include <vector>

#include "core/types.h"

namespace nettest {

inline constexpr int kFuzzStrings = 100000;

// A packet to this machine's game client (class 8) from {0, 0xBEEF}, as the peer builds it.
inline std::vector<u8> FuzzTemplate() {
  return {0x23, 0x07,                                    // prefix 35, sequence byte
          0x02, 0x01, 0xCC,                              // command
          0x0B, 0x86, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,      // destination: every machine
          0x0B, 0x87, 0, 0xEF, 0xBE, 0, 0, 0, 0, 0, 0, 0,  // source
          0x02, 0x88, 0x08,                              // route class 8
          0x04, 0x0B, 1, 2, 3};                          // payload
}

inline std::vector<u8> FuzzString(std::mt19937& random, int i) {
  std::vector<u8> b;
  if (i % 2 == 0) {
    b.resize(1 + random() % 47);
    for (u8& x : b) x = static_cast<u8>(random());
    if (i % 4 == 0) b[0] = static_cast<u8>(b.size() > 1 ? b.size() - 1 : 1);
  } else {
    b = FuzzTemplate();
    for (int k = 1 + random() % 3; k > 0; --k) b[random() % b.size()] = static_cast<u8>(random());
    if (random() % 4 == 0) b.resize(1 + random() % (b.size() - 1));
  }
  return b;
}

}  // namespace nettest
