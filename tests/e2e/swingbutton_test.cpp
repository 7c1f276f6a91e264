// The Swing button and the swing bar: the bar runs along the foot of the play screen from y 460
// while a swing is made (a computer golfer's whole turn too), and the button (from y 440) stood
// under it with its caption half hidden. While the bar shows the button stands above it, and it
// goes back once the bar is hidden. Told by the test build's layout check at each screenshot
// (TEEMARK_LAYOUT): two shown siblings that overlap in part are a fault line naming both.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "screenshot.h"
#include "shotroads.h"

#ifdef TEEMARK_TEST_BUILD

namespace {

// The layout lines printed after "layout: shot NAME", up to the next shot's.
std::string LayoutOf(const std::string& output, const std::string& name) {
  std::istringstream in(output);
  std::string lines;
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("layout: shot ", 0) == 0) {
      inside = line == "layout: shot " + name;
      continue;
    }
    if (inside && line.rfind("layout: ", 0) == 0) lines += line + "\n";
  }
  return lines;
}

bool ButtonMeetsBar(const std::string& layout) {
  std::istringstream in(layout);
  for (std::string line; std::getline(in, line);) {
    if (line.find("overlap ") != std::string::npos && line.find(" 204 at ") != std::string::npos &&
        line.find(" 359 at ") != std::string::npos) {
      return true;
    }
  }
  return false;
}

TEST(SwingButton, StandsAboveTheSwingBarWhileItShowsAndGoesBackAfter) {
  shots::GameRun run;
  roads::SetUp setUp;
  setUp.holes = "2";
  roads::Prepare(run, setUp);
  std::map<std::string, std::string> env = roads::kEnv;
  env["TEEMARK_LAYOUT"] = "1";
  const std::string script =
      "settle 30000\nclick 176 164\ncue preview-frame 60000\nclick 100 400\ncue preview-stopped 60000\n"
      "cue address 60000\nsettle 30000\nshot address.bmp\nstrike 0.3 0 0\ncue swing 60000\nshot swing.bmp\n"
      "cue panel 60000\nsettle 30000\nshot panel.bmp\nquit\n";
  run.Run(script, env, {"-wireplay"}, std::chrono::seconds(120));
  roads::Keep(run, "swingbutton-", {"address.bmp", "swing.bmp", "panel.bmp"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  ASSERT_NE(run.output.find("play: strike "), std::string::npos) << run.output;
  for (const char* shot : {"address.bmp", "swing.bmp", "panel.bmp"}) {
    SCOPED_TRACE(shot);
    ASSERT_NE(run.output.find(std::string("layout: shot ") + shot), std::string::npos) << run.output;
    EXPECT_FALSE(ButtonMeetsBar(LayoutOf(run.output, shot))) << LayoutOf(run.output, shot);
  }
  // The swing's screenshot shows the bar: its shot is the one the rule is about.
  const shots::Screenshot swing = run.Shot("swing.bmp");
  const shots::Screenshot address = run.Shot("address.bmp");
  ASSERT_TRUE(swing.Valid() && address.Valid());
  EXPECT_GT(shots::Differ(address, swing, 138, 460, 618, 480), 480 * 20 / 4) << "no bar in the swing's shot";
}

}  // namespace

#endif  // TEEMARK_TEST_BUILD
