// Waiting for what other threads or programs do: a bounded loop on the real clock that stops by
// itself, asking the condition every few milliseconds.
#pragma once

#include <chrono>
#include <thread>

namespace testsupport {

// True as soon as `done()` holds; false when `limit` passed first.
template <typename Done>
bool Until(Done done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

}  // namespace testsupport
