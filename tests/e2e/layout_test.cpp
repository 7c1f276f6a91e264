// The layout check over the screens as the game builds them (the test build's TEEMARK_LAYOUT:
// at every `shot` the window system lists each shown window outside the screen or outside its
// parent, each two shown siblings that overlap in part, and each text wider than its window;
// window/winlayout.h). Two tours through the real program: the front end (main menu, both pages
// of the options, hall of fame, load, course select, match set-up, player select and creation,
// play options) and a quick start (the hole's preview, the address, the after-shot panel). A
// fault fails the test unless it is one of the placements below that are meant so, each with
// its reason. TEEMARK_KEEP_SHOTS names a folder that keeps the screenshots for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "screenshot.h"
#include "shotroads.h"

#ifdef TEEMARK_TEST_BUILD

namespace {

// A fault line without its "layout: " head, matched by its beginning (the windows' ids and
// places, which the faults name first), or anywhere in it when it starts with '*' (windows that
// take unique ids, which differ from run to run).
struct Allowed {
  const char* fault;
  const char* reason;
};

// Placements meant so: the screens place these windows so, and what the player sees is right.
constexpr Allowed kMeantSo[] = {
    {"overlap 741 at 72,", "the options' tab marker runs one pixel into the page frame, so tab and page read as one"},
    {"*22x17 and ", "a switch's light stands at (x + w + 5, y + 3) on its 17-pixel frame, two pixels below it"},
    {"*22x18 and ", "the same on player creation's 18-pixel frames"},
    {"*at 243,126 338x25 and ", "the sound page's first frame and the volume rows' frame share their edge row"},
    {"outside parent 252 at 205,84", "the after-shot panel's title strip sits on the panel's top edge"},
    {"outside parent 276 at 205,84", "the after-shot panel's title text, on that strip"},
    {"overlap 201 at 40,7 300x38 and 269 at", "the stroke strip lies over the player bar's lower edge, as one panel"},
    {"outside parent 211 at 519,11", "the wind's figure (\"%4.0f\") starts five pixels left of its panel: its leading blanks "
                                     "stand there, the digits fall inside"},
    {"overlap 215 at 603,471", "the club button's shadow lies under the button's lower edge, as a shadow does"},
    {"*and 152 at ", "the golfer's shadow (window 152) lies on the photograph's ground round his ball: on a short putt "
                     "the flag's area stands in it, and the shadow leaves the flag's pixels undarkened"},
    {"overlap 152 at ", "the golfer's shadow is drawn into the photograph's ground: a panel over the view, as the "
                        "after-shot panel, stands over it as it stands over the ball"},
    {"overlap 272 at 276,115", "the after-shot panel's figure strips start under the shot's length box: their left part "
                               "is clear, their field begins at 340, right of it"},
    {"overlap 292 at 276,145", "the same for the distance to the pin"},
    {"outside parent 512 at 124,250", "player select: the edit button stands two pixels left of its panel, an unpainted "
                                      "holder; it lies inside the list's painted frame"},
    {"overlap 519 at 126,83 210x260 and 570", "player select: the add arrow stands on the right of the people's panel, an "
                                              "unpainted holder, between the two painted lists"},
    {"outside parent 700 at 444,80", "player creation: the mouse-direction halves sit one pixel above their picture, "
                                     "the marker one pixel round the chosen half"},
    {"outside parent 701 at 525,80", "the same"},
    {"outside parent 702 at ", "the same marker"},
    {"overlap 700 at 444,80 81x33 and 702", "the marker round the right half runs one pixel into the left half"},
    {"overlap 701 at 525,80 81x33 and 702", "the marker round the left half runs one pixel into the right half"},
    {"*at 185,250 110x21 parent 858 ", "play options: the frame that joins the hole grid's panel to its \"Choose holes\" "
                                       "line reaches out of the panel to that line"},
    {"*at 287,251 7x19 parent 858 ", "the same join's bridge piece"},
    {"*124x25 and ", "the in-game menu's rows stand 23 apart, as the menu stacks them, and their 25-pixel "
                     "pictures overlap by their two-pixel rims: one dark rim shows between two rows"},
};

bool Matches(const std::string& fault, const Allowed* table, size_t n) {
  return std::any_of(table, table + n, [&](const Allowed& a) {
    return a.fault[0] == '*' ? fault.find(a.fault + 1) != std::string::npos : fault.rfind(a.fault, 0) == 0;
  });
}

// The faults of a run's output, each with the shot it was found at.
std::vector<std::string> Faults(const std::string& output, std::set<std::string>* shots) {
  std::vector<std::string> faults;
  std::istringstream in(output);
  std::string shot;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("layout: ", 0) != 0) continue;
    const std::string rest = line.substr(8);
    if (rest.rfind("shot ", 0) == 0) {
      shot = rest.substr(5);
      shots->insert(shot);
      continue;
    }
    if (Matches(rest, kMeantSo, std::size(kMeantSo))) continue;
    faults.push_back(shot + ": " + rest);
  }
  return faults;
}

std::map<std::string, std::string> LayoutEnv() {
  auto env = shots::kGameEnv;
  env["TEEMARK_LAYOUT"] = "1";
  return env;
}

std::string Shot(const std::string& name) { return "moveto 630 470\nsettle 30000\nshot " + name + "\n"; }

TEST(Layout, TheFrontEndScreensFit) {
  shots::GameRun run;
  shots::LinkCourseData(run);
  std::filesystem::create_directory_symlink(std::string(TEEMARK_DATA_DIR) + "/COURSES", run.start / "COURSES");
  std::filesystem::copy_file(std::string(TEEMARK_DATA_DIR) + "/golfers.ini", run.start / "golfers.ini",
                             std::filesystem::copy_options::skip_existing);
  // Each click is followed by the program's settling: the screen it opens built and drawn.
  const std::string script = "settle 30000\n" + Shot("menu.bmp") +
                             "click 150 333\nsettle 30000\n" + Shot("options.bmp") +     // options, game page
                             "click 150 139\nsettle 30000\n" + Shot("sound.bmp") +       // sound page
                             "key Escape\nsettle 30000\nclick 150 353\nsettle 30000\n" + Shot("halloffame.bmp") +
                             "key Escape\nsettle 30000\nclick 150 204\nsettle 30000\n" + Shot("load.bmp") +
                             "key Escape\nsettle 30000\nclick 130 184\nsettle 30000\n" + Shot("course.bmp") +
                             "click 552 403\nsettle 30000\n" + Shot("match.bmp") +
                             "click 552 362\nsettle 30000\n" + Shot("select.bmp") +     // player select
                             "click 200 286\nsettle 30000\n" + Shot("create.bmp") +     // a new player
                             "click 577 405\nsettle 30000\nclick 200 92\nsettle 30000\n"  // saved, into the game
                             "click 532 422\nsettle 30000\n" + Shot("playoptions.bmp") + "quit\n";
  run.Run(script, LayoutEnv());
  roads::Keep(run, "layout-", {"menu.bmp", "options.bmp", "sound.bmp", "halloffame.bmp", "load.bmp", "course.bmp",
                               "match.bmp", "select.bmp", "create.bmp", "playoptions.bmp"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  std::set<std::string> shots;
  const std::vector<std::string> faults = Faults(run.output, &shots);
  EXPECT_EQ(shots.size(), 10u) << run.output;
  for (const std::string& fault : faults) ADD_FAILURE() << fault;
}

// The play screen's tour also takes the in-game menu (the Options button at 40, 462), which Esc
// closes again: the photograph under it comes back as the address showed it, and no question
// of quitting comes up over the view.
TEST(Layout, ThePlayScreenPreviewMenuAndPanelFit) {
  shots::GameRun run;
  roads::SetUp setUp;
  setUp.gimme = 61;
  roads::Prepare(run, setUp);
  // Quick start; the preview as it plays; a click ends it; the address; the in-game menu and
  // Esc; a short putt's panel. The steps wait on the program's cues (the preview's frame and
  // end, the address, the panel) and its settling; the address is taken once the aim marker
  // has hidden itself (600 ms after the view's reveal, which the address's cue follows), and
  // so is the putt after the place's fresh address.
  const std::string script = "settle 30000\nclick 176 164\ncue preview-chalked 60000\nshot preview.bmp\nclick 100 400\n"
                             "cue preview-stopped 60000\ncue address 60000\nwait 600\n" +
                             Shot("address.bmp") + "click 40 462\nsettle 30000\n" + Shot("menu.bmp") +
                             "key Escape\nsettle 30000\n" + Shot("closed.bmp") +
                             "place pin 0.5\ncue address 60000\nwait 600\nstrike 0.01 90 0\ncue panel 60000\n" + Shot("panel.bmp") +
                             "quit\n";
  run.Run(script, LayoutEnv(), {"-wireplay"}, std::chrono::seconds(120));
  roads::Keep(run, "layout-", {"preview.bmp", "address.bmp", "menu.bmp", "closed.bmp", "panel.bmp"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  std::set<std::string> shots;
  const std::vector<std::string> faults = Faults(run.output, &shots);
  EXPECT_EQ(shots.size(), 5u) << run.output;
  ASSERT_NE(run.output.find("play: result "), std::string::npos) << run.output;
  for (const std::string& fault : faults) ADD_FAILURE() << fault;
  // The menu's rows stand over the view's lower left (10 to 140, 320 to 450); the quit question
  // would stand in the middle of the view.
  const shots::Screenshot address = run.Shot("address.bmp");
  const shots::Screenshot menu = run.Shot("menu.bmp");
  const shots::Screenshot closed = run.Shot("closed.bmp");
  ASSERT_TRUE(address.Valid() && menu.Valid() && closed.Valid());
  EXPECT_GT(shots::Differ(menu, address, 10, 320, 140, 450), 2000);
  EXPECT_LT(shots::Differ(closed, address, 10, 320, 140, 450), 100);
  EXPECT_LT(shots::Differ(closed, address, 180, 150, 460, 260), 100);
}

}  // namespace

#endif
