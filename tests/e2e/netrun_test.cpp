// The helper that runs several programs and peers side by side.
#include "netrun.h"

#include <gtest/gtest.h>

#include "support/loopback.h"
#include "support/process.h"

namespace {

using shots::NetRun;

// Two programs and a peer at once: each program waits on a cue made from the peer's output and
// then shows its screen. A second program sharing the first's TEEMARK_HOME would end at once
// (one instance only) without a screenshot, so two screenshots show that both ran side by side.
TEST(NetRun, TwoProgramsAndAPeerRunSideBySideOnAddressesOfTheirOwn) {
  NetRun run;
  for (int host : {1, 2}) run.AddProgram(host, "until peerup 30000\nshot up.bmp\nquit\n");
  NetRun::Peer& peer = run.AddPeer("zamppeer.py", {"--bind", testsupport::LoopbackAddress(3), "--commands",
                                                   "commands.txt", "--lifetime", "40"});
  testsupport::WriteFile(peer.folder / "commands.txt", "listen " + testsupport::LoopbackAddress(3) + " 0\n");
  for (size_t i : {0u, 1u}) run.AddCue({true, 0, "listening tcp", 1, run.ProgramFile(i, "peerup")});
  run.Run(std::chrono::seconds(60));
  for (size_t i : {0u, 1u}) {
    EXPECT_EQ(run.program(i).exitCode, 0) << run.program(i).output;
    EXPECT_TRUE(testsupport::FileExists(run.program(i).run->start / "up.bmp")) << "program " << i;
    EXPECT_EQ(run.program(i).env.at("TEEMARK_NET_BIND"), testsupport::LoopbackAddress(static_cast<int>(i) + 1));
    // Their broadcasts reach the run's two programs and nobody else.
    EXPECT_EQ(run.program(i).env.at("TEEMARK_NET_BROADCAST"),
              testsupport::LoopbackAddress(1) + "," + testsupport::LoopbackAddress(2));
  }
  EXPECT_NE(run.peer(0).output.find("listening tcp " + testsupport::LoopbackAddress(3)), std::string::npos)
      << run.peer(0).output;
}

}  // namespace
