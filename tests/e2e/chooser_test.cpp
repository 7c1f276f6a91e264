// The colour chooser on its test screen: a click on the stand-in swatch opens the panel of 24
// boxes at their places, with only the current colour framed in 255; a click on a box sends
// its colour to the swatch and the panel goes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screenshot.h"
#include "winlog.h"

namespace {

using winlog::LogLine;
using winlog::ParseLog;

constexpr int kStartColour = 7;  // the swatch's colour when the screen opens

// Box i's top-left corner: two rows of 12, 11 pixels apart, from (161, 339).
int BoxX(int i) { return (i % 12) * 11 + 161; }
int BoxY(int i) { return (2 * i / 24) * 11 + 339; }

bool Same(const shots::Bgr& a, const shots::Bgr& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

class Chooser : public shots::ReaderTest {};

TEST_F(Chooser, ASwatchOpensTheChooserAndABoxSendsItsColour) {
  SKIP_UNLESS_TEST_BUILD();
  shots::GameRun run;
  run.Run(
      "wait 1200\n"
      "shot before.bmp\n"
      "click 110 310\n"  // the swatch
      "moveto 600 40\n"  // the pointer away from the panel
      "wait 300\n"
      "shot open.bmp\n"
      "click 221 344\n"  // box 5: (5 x 11 + 161, 339), 10 pixels square
      "moveto 600 40\n"
      "wait 300\n"
      "shot closed.bmp\n"
      "quit\n",
      {{"TEEMARK_TEST_SCREEN", "chooser"}});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const shots::Screenshot before = run.Shot("before.bmp");
  const shots::Screenshot open = run.Shot("open.bmp");
  const shots::Screenshot closed = run.Shot("closed.bmp");
  ASSERT_TRUE(before.Valid() && open.Valid() && closed.Valid()) << run.output;

  // Every box's corner is frame: the current colour's in one colour (255), all others in
  // another (252). Box 11 is at (282, 339) and box 12 at (161, 350).
  ASSERT_EQ(BoxX(11), 282);
  ASSERT_EQ(BoxY(12), 350);
  const shots::Bgr current = open.At(BoxX(kStartColour), BoxY(kStartColour));
  const shots::Bgr other = open.At(BoxX(0), BoxY(0));
  EXPECT_FALSE(Same(current, other));
  for (int i = 0; i < 24; ++i) {
    const shots::Bgr corner = open.At(BoxX(i), BoxY(i));
    EXPECT_TRUE(Same(corner, i == kStartColour ? current : other)) << "box " << i;
    // Box corners and the opposite corners frame the same box: 10 x 10.
    EXPECT_TRUE(Same(open.At(BoxX(i) + 9, BoxY(i) + 9), corner)) << "box " << i;
  }
  // Between boxes 10 and 11, and above the panel, the screen shows through as before.
  EXPECT_TRUE(Same(open.At(281, 340), before.At(281, 340)));
  EXPECT_FALSE(Same(before.At(282, 339), other));
  // The boxes' insides are the first 24 colours of the second palette: not all the same.
  int differing = 0;
  for (int i = 1; i < 24; ++i) {
    differing += Same(open.At(BoxX(i) + 5, BoxY(i) + 5), open.At(BoxX(0) + 5, BoxY(0) + 5)) ? 0 : 1;
  }
  EXPECT_GT(differing, 15);

  // The click on box 5 reached the swatch as command 23 with colour 5, and the panel is gone.
  const std::vector<LogLine> log = ParseLog(run.output);
  int commands = 0;
  for (const LogLine& line : log) {
    if (line.wid == 695 && line.msg == 273) {
      ++commands;
      EXPECT_EQ(line.wParam, 23u);
      EXPECT_EQ(line.lParam, 5u);
    }
  }
  EXPECT_EQ(commands, 1);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().msg, 15u);
  EXPECT_EQ(log.back().wParam, 0u) << "window 704 still exists";
  for (int i = 0; i < 24; ++i) {
    EXPECT_TRUE(Same(closed.At(BoxX(i), BoxY(i)), before.At(BoxX(i), BoxY(i)))) << "box " << i;
  }
  // The swatch shows the chosen colour: box 5's inside.
  EXPECT_TRUE(Same(closed.At(120, 310), open.At(BoxX(5) + 5, BoxY(5) + 5)));
}

}  // namespace
