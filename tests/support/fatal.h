// A fatal error ends the program with code 91 after writing its message to error.txt in the
// current folder: this runs an action in a death-test child and checks that text exactly.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "support/process.h"

namespace testsupport {

inline void ExpectFatal(const std::function<void()>& action, const std::string& message) {
  EXPECT_EXIT(
      {
        // The child's own output would only clutter the death test's report.
        std::freopen("out.txt", "w", stdout);
        action();
      },
      ::testing::ExitedWithCode(91), "");
  EXPECT_EQ(ReadFile("error.txt"), message);
}

}  // namespace testsupport
