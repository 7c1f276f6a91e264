// Two programs through the network game's room: the host creates a game in the creation panel
// and enters its room as creator; the joiner clicks the game box, sees text 516 and enters the
// room; the joiner's line loses its not-connected mark at the host when its validation (19)
// arrives; a chat line typed in the joiner's room reaches both rooms, the sender's name in 75 at
// the host and in 25 at the joiner.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "netrun.h"
#include "screenshot.h"
#include "support/process.h"

namespace {

using shots::GameRun;

void SetGlobal(const GameRun& run, const std::string& lines) {
  std::string ini = testsupport::ReadFile(run.start / "GOLFLNK.INI");
  const size_t begin = ini.find("[GLOBAL]");
  ASSERT_NE(begin, std::string::npos);
  const size_t end = ini.find("\n[", begin);
  ini.replace(begin, end == std::string::npos ? std::string::npos : end + 1 - begin, "[GLOBAL]\n" + lines);
  testsupport::WriteFile(run.start / "GOLFLNK.INI", ini);
}

TEST(GameRoom, TwoProgramsMeetInTheHostsRoomAndChat) {
  TEEMARK_SKIP_WITHOUT_TEST_BUILD();
  shots::NetRun run;
  const std::string host =
      "click 140 262\nuntil shown 30000\nclick 265 408\nuntil hostlobby 30000\nwait 800\n"
      "click 518 155\nwait 400\nclick 380 180\ntext Sunday\nkey Return\nwait 300\nshot create.bmp\n"
      "click 300 232\nuntil hostroom 30000\nwait 500\nshot hostroom.bmp\n"
      "until validated 60000\nwait 600\nshot hostroom2.bmp\nuntil chatline 30000\nwait 400\nshot hostchat.bmp\n"
      "wait 3000\nquit\n";
  run.AddProgram(1, host);
  std::string joiner =
      "click 140 262\nuntil shown 30000\nuntil hostroom 60000\nclick 265 408\nuntil prompt 30000\n"
      "click 388 172\nkey End\n";
  for (int i = 0; i < 20; ++i) joiner += "key BackSpace\n";
  joiner += "text " + run.program(0).address() +
            "\nkey Return\nclick 294 231\nuntil listed 30000\nwait 800\nshot lobby.bmp\nclick 323 195\nwait 200\n"
            "shot joining.bmp\nuntil joinerroom 30000\nwait 800\nshot joinerroom.bmp\nclick 300 395\ntext Hello host\n"
            "key Return\nuntil ownline 30000\nwait 400\nshot joinerchat.bmp\nquit\n";
  run.AddProgram(2, joiner);
  for (size_t i : {0u, 1u}) run.program(i).env["TEEMARK_NET_TRACE"] = run.program(i).run->start / "trace.txt";
  SetGlobal(*run.program(0).run, "ConnectWindows=31\nConnectTimeOut=60\nHostingGame=YES\nAnnounceOnWeb=NO\nConnectedID=Hoster\n");
  SetGlobal(*run.program(1).run, "ConnectWindows=31\nConnectTimeOut=60\nHostingGame=NO\nAnnounceOnWeb=NO\nConnectedID=Joiner\n");
  for (size_t i : {0u, 1u}) run.AddCue({false, i, " 1100\n", 1, run.ProgramFile(i, "shown")});
  run.AddCue({false, 0, " 1107\n", 1, run.ProgramFile(0, "hostlobby")});
  for (size_t i : {0u, 1u}) run.AddCue({false, 0, " 3600\n", 1, run.ProgramFile(i, "hostroom")});
  run.AddCue({false, 1, " 4650\n", 1, run.ProgramFile(1, "prompt")});
  run.AddCue({false, 1, " 1107 2 ", 1, run.ProgramFile(1, "listed")});
  run.AddCue({false, 1, " 3600\n", 1, run.ProgramFile(1, "joinerroom")});
  run.AddCue({false, 0, " 3600 19 ", 1, run.ProgramFile(0, "validated")});
  run.AddCue({false, 0, " 4004 8 75\n", 1, run.ProgramFile(0, "chatline")});
  run.AddCue({false, 1, " 4004 8 25\n", 1, run.ProgramFile(1, "ownline")});
  run.Run(std::chrono::seconds(120));
  for (size_t i : {0u, 1u}) EXPECT_EQ(run.program(i).exitCode, 0) << run.program(i).output;
  EXPECT_NE(run.program(0).output.find(" 3600\n"), std::string::npos) << run.program(0).output;
  EXPECT_NE(run.program(1).output.find(" 3600\n"), std::string::npos) << run.program(1).output;
  EXPECT_NE(run.program(0).output.find(" 3600 19 "), std::string::npos);
  EXPECT_NE(run.program(0).output.find(" 4004 8 75\n"), std::string::npos);
  EXPECT_NE(run.program(1).output.find(" 4004 8 25\n"), std::string::npos);
  if (::testing::Test::HasFailure()) {
    for (size_t i : {0u, 1u}) {
      std::printf("---- program %zu\n%s\n---- its trace\n%s\n", i, run.program(i).output.c_str(),
                  testsupport::ReadFile(run.program(i).run->start / "trace.txt").c_str());
    }
  }
}

}  // namespace
