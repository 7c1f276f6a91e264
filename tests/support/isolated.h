// The test suites that still run each test in a process of its own (a child forked from the
// tests' main): they use modules whose state has not yet joined the one reset
// (platform/statereset.h), so that a test would see what an earlier one left behind. A suite
// leaves this list when its modules have joined and the binary passes with
// TEEMARK_TESTS_SHARED=1 in shuffled order. Patterns as GoogleTest's filter ('*', '?').
#pragma once

namespace testsupport {

inline constexpr const char* kIsolatedSuites[] = {
#ifdef TEEMARK_ISOLATE_EVERY_SUITE
    // Folders not yet tried in one process: every suite.
    "*",
#endif
    // window: the picture readers' files.
    "Files/MissingPicture",
};

}  // namespace testsupport
