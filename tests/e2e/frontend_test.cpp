// The front end through the real program: from the main menu a single round reaches course
// select (the demo course's picture and logo in place, its description shown), next the match
// set-up (the chosen format's description from the start, pointing at another format shows
// its description, leaving shows the chosen one's again), and Esc walks back to
// the main menu, where Esc and yes quit with 0. The tournament road goes through its own set-up
// screen, whose field-size arrows change the field shown.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "screenshot.h"
#include "winlog.h"

namespace {

using shots::Bgr;
using shots::Screenshot;

// A pixel of a 24-bit TGA that mkdata wrote (top row first), as a 5-6-5 screen shows it.
class Tga {
 public:
  explicit Tga(const std::string& path) : bytes_(testsupport::ReadFile(path)) {}
  int Width() const { return Byte(12) | Byte(13) << 8; }
  Bgr At(int x, int y) const {
    const int height = Byte(14) | Byte(15) << 8;
    const int row = (Byte(17) & 0x20) != 0 ? y : height - 1 - y;
    const size_t at = 18 + Byte(0) + (static_cast<size_t>(row) * Width() + x) * 3;
    return shots::FromColour(Byte(at), Byte(at + 1), Byte(at + 2), true);
  }

 private:
  int Byte(size_t at) const { return static_cast<uint8_t>(bytes_.at(at)); }
  std::string bytes_;
};

// Points of the screen no control of these screens covers (corners and edges).
constexpr int kSamples[][2] = {{4, 470}, {636, 8}, {320, 3}, {3, 240}, {636, 300}, {200, 470}};

// Whether the shot shows the background (at least five of the six sample points agree: the
// pointer may stand over one).
bool ShowsBackground(const Screenshot& shot, const std::string& name) {
  const Tga background(shots::DemoData(name));
  int same = 0;
  for (const auto& p : kSamples) same += shot.At(p[0], p[1]) == background.At(p[0], p[1]) ? 1 : 0;
  return same >= 5;
}

// Pixels of the highlight colour (20, amber) in a rectangle: text written in it.
int AmberPixels(const Screenshot& shot, int x0, int y0, int x1, int y1) {
  int count = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const Bgr p = shot.At(x, y);
      count += p.red > 180 && p.green > 130 && p.blue < 110 ? 1 : 0;
    }
  }
  return count;
}

bool SameArea(const Screenshot& a, const Screenshot& b, int x0, int y0, int x1, int y1) {
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      if (!(a.At(x, y) == b.At(x, y))) return false;
    }
  }
  return true;
}

class FrontEndRun : public ::testing::Test {
 protected:
  void Start(const std::string& script) {
    shots::LinkCourseData(run_);
    std::filesystem::create_directory_symlink(std::string(TEEMARK_DATA_DIR) + "/COURSES",
                                              run_.start / "COURSES");
    run_.Run(script, shots::kGameEnv);
  }
  shots::GameRun run_;
};

TEST_F(FrontEndRun, SingleRoundToMatchSetUpAndBackWithEsc) {
  Start(
      "wait 300\nshot menu.bmp\n"
      "click 130 184\nwait 700\nmoveto 630 470\nwait 200\nshot course.bmp\n"  // single round
      "click 552 403\nwait 700\nmoveto 630 470\nwait 300\nshot chosen.bmp\n"    // next
      "moveto 110 126\nwait 900\nshot described.bmp\n"   // format row 1 (match play)
      "moveto 630 470\nwait 300\nshot left.bmp\n"
      "key Escape\nwait 700\nshot back.bmp\n"            // back to course select
      "key Escape\nwait 700\nshot home.bmp\n"            // back to the main menu
      "key Escape\nwait 300\nclick 266 237\n");          // quit: yes
  ASSERT_EQ(run_.exitCode, 0) << run_.output;

  const Screenshot menu = run_.Shot("menu.bmp");
  ASSERT_TRUE(menu.Valid());
  EXPECT_TRUE(ShowsBackground(menu, "MENUBACK.TGA"));
  // The entries are written over their panel: light text at the single-round entry.
  int light = 0;
  for (int x = 112; x < 200; ++x) {
    for (int y = 176; y < 192; ++y) light += menu.At(x, y).green > 150 ? 1 : 0;
  }
  EXPECT_GT(light, 40);

  const Screenshot course = run_.Shot("course.bmp");
  ASSERT_TRUE(course.Valid());
  EXPECT_TRUE(ShowsBackground(course, "CRSSEL.TGA"));
  const Tga picture(std::string(TEEMARK_DATA_DIR) + "/COURSES/COURSE03.TGA");
  const Tga logo(std::string(TEEMARK_DATA_DIR) + "/COURSES/CSLOGO03.TGA");
  for (const auto& p : {std::pair{40, 30}, std::pair{100, 90}, std::pair{170, 120}}) {
    EXPECT_EQ(course.At(265 + p.first, 106 + p.second), picture.At(p.first, p.second));
  }
  EXPECT_EQ(course.At(460 + 62, 105 + 26), logo.At(62, 26));  // the roundel's middle
  EXPECT_GT(AmberPixels(course, 270, 264, 558, 354), 60);      // the description

  // The description box (74, 245, 334 x 82): stroke play's (the format chosen) before any
  // row is pointed at and again once the pointer leaves the rows; match play's under the
  // pointer, other words.
  const Screenshot chosen = run_.Shot("chosen.bmp");
  const Screenshot described = run_.Shot("described.bmp");
  const Screenshot left = run_.Shot("left.bmp");
  ASSERT_TRUE(chosen.Valid() && described.Valid() && left.Valid());
  EXPECT_TRUE(ShowsBackground(described, "MATCH2.TGA"));
  EXPECT_GT(AmberPixels(chosen, 74, 245, 408, 327), 60);
  EXPECT_GT(AmberPixels(described, 74, 245, 408, 327), 60);
  EXPECT_GT(shots::Differ(described, chosen, 74, 245, 408, 327), 200);
  EXPECT_TRUE(SameArea(left, chosen, 74, 245, 408, 327));

  // Back on course select its description is there again: the match set-up has loaded the
  // course, whose data path then names the course's own folder, and the box read nothing there.
  const Screenshot back = run_.Shot("back.bmp");
  ASSERT_TRUE(back.Valid());
  EXPECT_TRUE(ShowsBackground(back, "CRSSEL.TGA"));
  EXPECT_GT(AmberPixels(back, 270, 264, 558, 354), 60);
  EXPECT_TRUE(ShowsBackground(run_.Shot("home.bmp"), "MENUBACK.TGA"));
}

// Esc on Choose players goes back a screen, to the match set-up, as on the other set-up screens
// (outside a network game), wherever the pointer stands when it is pressed: over the screen's
// default button, as it comes, or over its list of players.
TEST_F(FrontEndRun, EscOnChoosePlayersGoesBackToTheMatchSetUp) {
  Start(
      "wait 300\n"
      "click 130 184\nsettle 30000\n"                  // single round
      "click 552 403\nsettle 30000\n"                  // next: the match set-up
      "click 552 365\nsettle 30000\nshot select.bmp\n"  // next: Choose players
      "key Escape\nsettle 30000\nmoveto 630 470\nsettle 30000\nshot escaped.bmp\n"
      "click 552 365\nsettle 30000\nmoveto 150 100\nsettle 30000\n"  // again, over the list
      "key Escape\nsettle 30000\nmoveto 630 470\nsettle 30000\nshot escaped2.bmp\n"
      "quit\n");
  ASSERT_EQ(run_.exitCode, 0) << run_.output;
  const Screenshot select = run_.Shot("select.bmp");
  ASSERT_TRUE(select.Valid()) << run_.output;
  EXPECT_TRUE(ShowsBackground(select, "PLRSEL1.TGA"));
  EXPECT_TRUE(ShowsBackground(run_.Shot("escaped.bmp"), "MATCH2.TGA"));
  EXPECT_TRUE(ShowsBackground(run_.Shot("escaped2.bmp"), "MATCH2.TGA"));
}

// While a new player's name is typed the pointer is hidden and held in the box until Return:
// the line under the name says so (amber text in the row between "Plays" and "Golfer") while
// the name is typed, and is gone before and after.
TEST_F(FrontEndRun, TheNameBoxSaysHowToGoOnWhileANameIsTyped) {
  // Player creation names the golfers of golfers.ini.
  std::filesystem::copy_file(std::string(TEEMARK_DATA_DIR) + "/golfers.ini", run_.start / "golfers.ini");
  Start(
      "wait 300\n"
      "click 130 184\nsettle 30000\nclick 552 403\nsettle 30000\nclick 552 365\nsettle 30000\n"
      "click 218 288\nsettle 30000\nshot rest.bmp\n"   // a new player
      "click 220 70\nsettle 30000\nshot typing.bmp\n"  // the name box
      "text Ann\nkey Return\nsettle 30000\nshot named.bmp\nquit\n");
  ASSERT_EQ(run_.exitCode, 0) << run_.output;
  const Screenshot rest = run_.Shot("rest.bmp"), typing = run_.Shot("typing.bmp"), named = run_.Shot("named.bmp");
  ASSERT_TRUE(rest.Valid() && typing.Valid() && named.Valid()) << run_.output;
  EXPECT_LT(AmberPixels(rest, 40, 138, 290, 154), 10);
  EXPECT_GT(AmberPixels(typing, 40, 138, 290, 154), 100);
  EXPECT_LT(AmberPixels(named, 40, 138, 290, 154), 10);
}

TEST_F(FrontEndRun, TournamentRoadThroughItsSetUp) {
  Start(
      "wait 300\n"
      "click 110 297\nwait 700\n"                        // tournament
      "click 552 403\nwait 700\nmoveto 630 470\nwait 200\nshot tourney.bmp\n"  // next
      "click 289 132\nwait 300\nmoveto 630 470\nwait 200\nshot smaller.bmp\n"  // field size down
      "click 552 362\nwait 700\nmoveto 630 470\nwait 200\nshot match.bmp\n"    // next
      "click 430 361\nwait 700\nmoveto 630 470\nwait 200\nshot again.bmp\n"    // back
      "click 430 361\nwait 700\nmoveto 630 470\nwait 200\nshot course.bmp\n"   // back
      "quit\n");
  ASSERT_EQ(run_.exitCode, 0) << run_.output;
  const Screenshot tourney = run_.Shot("tourney.bmp");
  ASSERT_TRUE(tourney.Valid());
  EXPECT_TRUE(ShowsBackground(tourney, "TOURNEY1.TGA"));
  const Screenshot smaller = run_.Shot("smaller.bmp");
  // The field size's "%2u" changed: the value box differs, the label beside it does not.
  EXPECT_FALSE(SameArea(tourney, smaller, 258, 109, 280, 126));
  EXPECT_TRUE(SameArea(tourney, smaller, 82, 109, 250, 126));
  EXPECT_TRUE(ShowsBackground(run_.Shot("match.bmp"), "MATCH2.TGA"));
  EXPECT_TRUE(ShowsBackground(run_.Shot("again.bmp"), "TOURNEY1.TGA"));
  EXPECT_TRUE(ShowsBackground(run_.Shot("course.bmp"), "CRSSEL.TGA"));
}

}  // namespace
