// The network test screen in the whole program: a game of one machine on the INTERNAL link, its
// game server on the server thread, releases semaphore 7 to this machine (code 25 at window 3990,
// the turn here), and the program ends through message 18 with exit code 0.
#include <gtest/gtest.h>

#include "screenshot.h"
#include "winlog.h"

namespace {

using shots::GameRun;
using shots::TestScreenEnv;

TEST(NetScreen, AOneMachineGameReleasesTheTurnHereAndQuits) {
  SKIP_UNLESS_TEST_BUILD();
  GameRun run;
  run.Run("key o\nuntil turnhere 30000\nquit\n", TestScreenEnv("net"), {"-wireplay"}, std::chrono::seconds(60),
          {{"NETLOG", 1, "turnhere"}});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const auto log = winlog::ParseNetLog(run.output);
  ASSERT_FALSE(log.empty()) << run.output;
  EXPECT_EQ(log[0].wid, 3990u);
  EXPECT_EQ(log[0].code, 25u);  // the turn here, and nothing before it
}

}  // namespace
