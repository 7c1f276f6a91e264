// The layout check over the screens as the game builds them (the test build's TEEMARK_LAYOUT:
// at every `shot` the window system lists each shown window outside the screen or outside its
// parent, each two shown siblings that overlap in part, each text wider than its window, and
// each caption the drawn pointer covers; window/winlayout.h). Tours through the real program,
// each in a 640x480 window and full screen: the front end (main menu, both pages of the options,
// the mouse calibration, hall of fame, load, course select, match set-up, player select and
// creation, play options, and a tournament's set-up and player select), a quick start (the
// hole's preview, the address, the in-game menu, the after-shot panel, the card with the pointer
// where the game parks it on Next, and the standings), practice (the lesson holes and a spot's
// play screen) and the test build's score card of four players. A fault fails the test unless
// it is one of the placements below that are meant so, each with its reason.
// TEEMARK_KEEP_SHOTS names a folder that keeps the screenshots for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/options.h"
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
    {"overlap 6040 at 360,128 244x69 and ", "tournament set-up: the field levels' list reaches up under its "
                                            "\"Field level\" heading bar, its first row below the bar"},
    {"overlap 277 at 83,452 120x22 and 359 at", "the swing bar runs along the screen's foot from x 138 under the "
                                                "lie box and the club button's lower rows, as the bar is placed; "
                                                "their captions stand above its 20 rows (the camera box and the "
                                                "distance panel stand above it)"},
    {"overlap 359 at 138,460 480x20 and 212 at 594,441", "the same: the club button"},
    {"overlap 359 at 138,460 480x20 and 215 at 603,471", "the same: the club button's shadow"},
    {"overlap 204 at 248,440 132x34 and 359 at", "the same over the Swing button's lower rows while a swing runs; "
                                                 "its caption stands above the bar"},
    {"overlap 6078 at 360,83 230x162 and 6082 at ", "a tournament's player select: the group's list holds 8 rows and "
                                                   "shows the group's (the group-size spinner grows it in place); the "
                                                   "field's frame stands over the rows beyond the group"},
    {"*and 1264 at 40,7 300x38", "practice: its plate lies over the play screen's own at the same place, as the "
                                 "play screen's strip over its plate"},
    {"*and 1260 at 213,27 190x19", "the same: the practice plate's strip"},
    {"overlap 1264 at 40,7 300x38 and 1260 at 213,27", "the same"},

};

// A score card's grid: its cells stand 19 apart with 20-pixel frames, the row under sharing its
// upper rule with the row over it, and the handicap's cell runs 13 pixels under the row label's
// (its figures stand right in it, the label's text left in the other). Told by the two boxes.
bool CardGridShare(const std::string& fault) {
  int ax, ay, aw, ah, bx, by, bw, bh;
  if (std::sscanf(fault.c_str(), "overlap %*u at %d,%d %dx%d and %*u at %d,%d %dx%d", &ax, &ay, &aw, &ah, &bx, &by,
                  &bw, &bh) != 8) {
    return false;
  }
  const int rows = std::min(ay + ah, by + bh) - std::max(ay, by);
  const int columns = std::min(ax + aw, bx + bw) - std::max(ax, bx);
  const bool sharedRule = ah == 20 && bh == 20 && rows == 1;
  const bool handicapUnderLabel = ah == 20 && bh == 20 && ax == 139 && aw == 49 && bx == 175 && columns == 13;
  return sharedRule || handicapUnderLabel;
}

bool Matches(const std::string& fault, const Allowed* table, size_t n) {
  return std::any_of(table, table + n, [&](const Allowed& a) {
    return a.fault[0] == '*' ? fault.find(a.fault + 1) != std::string::npos : fault.rfind(a.fault, 0) == 0;
  });
}

// The faults of a run's output, each with the shot it was found at; on a shot whose name
// starts with "card" the grid's shared rules are meant so.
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
    if (shot.rfind("card", 0) == 0 && CardGridShare(rest)) continue;
    faults.push_back(shot + ": " + rest);
  }
  return faults;
}

// A row of buttons at the screen's right stands on a plate drawn into the screen's picture,
// which the window check does not see: at row y the last button (its blue, 33, 69, 115) ends
// before x 628, and right of it the plate's dark rim (every channel below 30) stands before
// x 634, so that the plate ends inside the screen with its rim and a margin. (Player creation's
// Accept ran to 637 on a plate cut by the screen's edge; the card's Next to 636, over its
// plate's rim.)
void ExpectButtonPlateInside(const shots::Screenshot& shot, int y) {
  const auto blue = [](shots::Bgr p) { return p.blue > 100 && p.blue > p.red + 50; };
  const auto dark = [](shots::Bgr p) { return p.red < 30 && p.green < 30 && p.blue < 30; };
  int lastBlue = -1;
  for (int x = 560; x < 640; ++x) lastBlue = blue(shot.At(x, y)) ? x : lastBlue;
  int rim = -1;
  for (int x = lastBlue + 1; x < 640 && rim < 0; ++x) rim = dark(shot.At(x, y)) ? x : -1;
  EXPECT_LT(lastBlue, 628) << "row " << y;
  EXPECT_GE(rim, 0) << "row " << y;
  EXPECT_LT(rim, 634) << "row " << y;
}

// Each tour runs in a 640x480 window and full screen (the game's default).
class Layout : public ::testing::TestWithParam<bool> {
 protected:
  std::map<std::string, std::string> LayoutEnv(const char* testScreen = nullptr) const {
    auto env = shots::kGameEnv;
    env["TEEMARK_LAYOUT"] = "1";
    if (GetParam()) env["TEEMARK_WINDOWED"] = "1";
    if (testScreen != nullptr) env["TEEMARK_TEST_SCREEN"] = testScreen;
    return env;
  }
  std::string Prefix() const { return GetParam() ? "layout-windowed-" : "layout-full-"; }
};

std::string Shot(const std::string& name) { return "moveto 630 470\nsettle 30000\nshot " + name + "\n"; }
// A screen that never settles (the calibration's moving mouse, the play screen's flag and wind)
// is taken a moment after it came.
std::string ShotNow(const std::string& name) { return "moveto 630 470\nwait 400\nshot " + name + "\n"; }

TEST_P(Layout, TheFrontEndScreensFit) {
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
                             "click 532 422\nsettle 30000\n" + Shot("playoptions.bmp") +
                             // Back to the main menu; the options' mouse calibration, left by Esc.
                             "key Escape\nsettle 30000\nkey Escape\nsettle 30000\nkey Escape\nsettle 30000\n"
                             "key Escape\nsettle 30000\n" + Shot("menu2.bmp") +
                             "click 150 333\nsettle 30000\nclick 436 327\nwait 1500\n" + ShotNow("calibration.bmp") +
                             "key Escape\nsettle 30000\nkey Escape\nsettle 30000\n" + Shot("menu3.bmp") +
                             // A tournament: course, set-up, format, player select.
                             "click 122 296\nsettle 30000\nclick 552 403\nsettle 30000\n" + Shot("tournament.bmp") +
                             "click 552 362\nsettle 30000\nclick 552 362\nsettle 30000\n" + Shot("field.bmp") +
                             // The group-size spinner's upper arrow: a group of two.
                             "click 530 359\nsettle 30000\n" + Shot("field2.bmp") + "quit\n";
  const std::vector<std::string> names = {"menu.bmp",     "options.bmp",     "sound.bmp",   "halloffame.bmp",
                                          "load.bmp",     "course.bmp",      "match.bmp",   "select.bmp",
                                          "create.bmp",   "playoptions.bmp", "menu2.bmp",   "calibration.bmp",
                                          "menu3.bmp",    "tournament.bmp",  "field.bmp",   "field2.bmp"};
  run.Run(script, LayoutEnv(), {"-wireplay"}, std::chrono::seconds(150));
  roads::Keep(run, Prefix(), names);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  std::set<std::string> shots;
  const std::vector<std::string> faults = Faults(run.output, &shots);
  EXPECT_EQ(shots.size(), names.size()) << run.output;
  for (const std::string& fault : faults) ADD_FAILURE() << fault;
  // Player creation: the handicap's bevelled frame (160, 203, 43 x 21) has a near-white fill
  // (163, 206, 37 x 15) that its figure's dark box must cover whole; a column of it left bare
  // beside the figure read as a second text caret. The figure's ink is yellow (little blue).
  const shots::Screenshot create = run.Shot("create.bmp");
  ASSERT_TRUE(create.Valid());
  ExpectButtonPlateInside(create, 405);  // Back and Accept
  EXPECT_EQ(create.Count(163, 206, 200, 221, [](shots::Bgr p) { return p.blue > 200 && p.green > 200 && p.red > 200; }), 0);
  // A tournament's player select, the group grown from one to two: the field's pale frame
  // stands a row (20 pixels) lower, from 125, its dark heading on its top rows, and where its
  // top stood (105 to 124) the group's second row shows. The frame used to move alone, unseen
  // until something else repainted it, its heading left over the group's rows.
  const shots::Screenshot field = run.Shot("field.bmp");
  const shots::Screenshot grown = run.Shot("field2.bmp");
  ASSERT_TRUE(field.Valid() && grown.Valid());
  const auto pale = [](shots::Bgr p) { return p.red > 200 && p.green > 200 && p.blue > 190; };
  const auto ink = [](shots::Bgr p) { return p.red < 90 && p.green < 90 && p.blue < 90; };
  EXPECT_GT(field.Count(362, 106, 500, 124, pale), 1000);
  EXPECT_LT(grown.Count(362, 106, 500, 124, pale), 100);
  EXPECT_GT(grown.Count(362, 126, 500, 144, pale), 1000);
  EXPECT_GT(grown.Count(362, 128, 480, 143, ink), 60);
  // Free places of the group (its first row, 85 to 100) and of the field (the list's first row
  // inside the frame, 148 to 159) are rows nobody can take: drawn in the disabled rows' dim ink
  // (92, 104, 120 on 20, 24, 30), never the near-white of a player's row. The screen's enabling
  // of all its children used to turn the rows shown at the time into players' rows.
  const auto white = [](shots::Bgr p) { return p.red > 200 && p.green > 200 && p.blue > 190; };
  for (const shots::Screenshot* shot : {&field, &grown}) {
    EXPECT_EQ(shot->Count(364, 85, 564, 101, white), 0);
    EXPECT_EQ(shot->Count(364, 148, 504, 160, white), 0);
  }
}

// The play screen's tour also takes the in-game menu (the Options button at 40, 462), which Esc
// closes again: the photograph under it comes back as the address showed it, and no question
// of quitting comes up over the view.
TEST_P(Layout, ThePlayScreenPreviewMenuAndPanelFit) {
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
                             // The ball holed from where it lies ("plan"), its panel's continue, the
                             // card: taken first as it comes, the pointer where the game parks it on
                             // Next (no label may lie under it), then Next to the standings.
                             "click 306 344\ncue address 60000\nwait 600\nplan\ncue panel 60000\nsettle 30000\n"
                             "click 306 344\nuntil card 60000\nsettle 30000\nshot cardparked.bmp\n" +
                             Shot("card.bmp") + "click 576 466\nsettle 30000\n" + Shot("cardstandings.bmp") + "quit\n";
  const std::vector<std::string> names = {"preview.bmp", "address.bmp",    "menu.bmp", "closed.bmp",
                                          "panel.bmp",   "cardparked.bmp", "card.bmp", "cardstandings.bmp"};
  run.Run(script, LayoutEnv(), {"-wireplay"}, std::chrono::seconds(150), {{"play: card hole ", 1, "card"}});
  roads::Keep(run, Prefix(), names);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  std::set<std::string> shots;
  const std::vector<std::string> faults = Faults(run.output, &shots);
  EXPECT_EQ(shots.size(), names.size()) << run.output;
  ASSERT_NE(run.output.find("play: result "), std::string::npos) << run.output;
  for (const std::string& fault : faults) ADD_FAILURE() << fault;
  // The menu's rows stand over the view's lower left (10 to 140, 320 to 450); the quit question
  // would stand in the middle of the view.
  const shots::Screenshot address = run.Shot("address.bmp");
  const shots::Screenshot menu = run.Shot("menu.bmp");
  const shots::Screenshot closed = run.Shot("closed.bmp");
  ASSERT_TRUE(address.Valid() && menu.Valid() && closed.Valid());
  const shots::Screenshot card = run.Shot("card.bmp");
  ASSERT_TRUE(card.Valid());
  ExpectButtonPlateInside(card, 462);  // the card's button row with Next
  EXPECT_GT(shots::Differ(menu, address, 10, 320, 140, 450), 2000);
  EXPECT_LT(shots::Differ(closed, address, 10, 320, 140, 450), 100);
  EXPECT_LT(shots::Differ(closed, address, 180, 150, 460, 260), 100);
}

// The swing bar shown as the golfer addresses the ball for a swing (system option 4, a player
// below the professionals' level): it runs along the screen's foot, and the camera box and the distance panel stand
// clear of it, above it and its second meter row, their figures whole.
TEST_P(Layout, TheSwingBarAtTheAddressCoversNoBox) {
  shots::GameRun run;
  roads::SetUp setUp;
  roads::Prepare(run, setUp);
  {
    const std::lock_guard<std::mutex> turn(roads::SetUpTurn());
    OptSetDefaults();
    OptSetOption(4, 1);
    const std::array<u8, kOptFileSize> options = OptEncodeRecord();
    testsupport::WriteFile(run.start / "SYSOPTS.CFG", std::string(options.begin(), options.end()));
  }
  // The Swing button brings the golfer to the address, the bar shown; the shot is taken with
  // the pointer left where it is (a move would start the swing).
  const std::string script = "settle 30000\nclick 176 164\n" + std::string(shots::kPreviewSkipped) +
                             "cue address 60000\nwait 600\nclick 312 457\nwait 1500\nshot addressbar.bmp\nquit\n";
  run.Run(script, LayoutEnv(), {"-wireplay"}, std::chrono::seconds(120));
  roads::Keep(run, Prefix(), {"addressbar.bmp"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  std::set<std::string> shots;
  for (const std::string& fault : Faults(run.output, &shots)) ADD_FAILURE() << fault;
  EXPECT_EQ(shots.size(), 1u) << run.output;
  // The bar is shown: the window check lists it (359) under the lie box, which the placements
  // meant so allow.
  EXPECT_NE(run.output.find(" and 359 at 138,460"), std::string::npos) << run.output;
}

// Practice: the lesson holes, and a spot's play screen with its plate, level buttons, lie box,
// wind box and the Swing button over the swing bar.
TEST_P(Layout, ThePracticeScreensFit) {
  shots::GameRun run;
  shots::LinkCourseData(run);
  std::filesystem::create_directory_symlink(std::string(TEEMARK_DATA_DIR) + "/COURSES", run.start / "COURSES");
  for (const char* folder : {"LESSONS"}) {
    std::filesystem::create_directory_symlink(std::string(TEEMARK_DATA_DIR) + "/" + folder, run.start / folder);
  }
  const std::string script = "settle 30000\nclick 118 223\nwait 1500\n" + ShotNow("practice.bmp") +
                             "click 413 154\nuntil spot 30000\nwait 1500\n" + ShotNow("spot.bmp") + "quit\n";
  // The spot's button (1202) builds its play screen as it reports the click.
  run.Run(script, LayoutEnv(), {"-wireplay"}, std::chrono::seconds(120), {{"lesson: button 1202", 1, "spot"}});
  roads::Keep(run, Prefix(), {"practice.bmp", "spot.bmp"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  std::set<std::string> shots;
  for (const std::string& fault : Faults(run.output, &shots)) ADD_FAILURE() << fault;
  EXPECT_EQ(shots.size(), 2u) << run.output;
}

// A tournament's first hole played (the field's computer golfers, with their generated names,
// in the standings beside the person): the card and its standings page.
TEST_P(Layout, TheTournamentStandingsFit) {
  shots::GameRun run;
  roads::SetUp setUp;
  roads::Prepare(run, setUp);
  std::filesystem::copy_file(std::string(TEEMARK_DATA_DIR) + "/golfers.ini", run.start / "golfers.ini",
                             std::filesystem::copy_options::skip_existing);
  // Main menu's tournament, course select, tournament and match set-up, the saved player into
  // the field, play options' Start, the round's box, the standings' Next, the hole's preview;
  // the ball holed from a short putt, its card and the standings page.
  const std::string script = "settle 30000\nclick 110 297\nsettle 30000\nclick 552 403\nsettle 30000\n"
                             "click 552 362\nsettle 30000\nclick 552 362\nsettle 30000\nclick 200 92\nsettle 30000\n"
                             "click 532 422\nsettle 30000\nclick 563 418\nsettle 30000\nkey Return\nsettle 30000\n"
                             "click 576 466\n" + std::string(shots::kPreviewSkipped) + "cue address 60000\nwait 600\n"
                             "place pin 0.3\ncue address 60000\nwait 600\nplan\ncue panel 60000\nsettle 30000\n"
                             "click 306 344\nuntil card 60000\nsettle 30000\n" + Shot("cardtour.bmp") +
                             "click 440 464\nsettle 30000\n" + Shot("cardtourstandings.bmp") + "quit\n";
  run.Run(script, LayoutEnv(), {"-wireplay"}, std::chrono::seconds(150), {{"play: card hole ", 1, "card"}});
  roads::Keep(run, Prefix(), {"cardtour.bmp", "cardtourstandings.bmp"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  std::set<std::string> shots;
  for (const std::string& fault : Faults(run.output, &shots)) ADD_FAILURE() << fault;
  EXPECT_EQ(shots.size(), 2u) << run.output;
}

// The test build's score card of four players after seven holes: the group page and the
// standings.
TEST_P(Layout, TheScoreCardFits) {
  shots::GameRun run;
  shots::LinkCourseData(run);
  std::filesystem::create_directory_symlink(std::string(TEEMARK_DATA_DIR) + "/COURSES", run.start / "COURSES");
  run.Run("moveto 630 300\nsettle 30000\nshot cardgroup.bmp\nclick 440 464\nsettle 30000\nmoveto 630 300\n"
          "settle 30000\nshot cardstandings.bmp\nquit\n",
          LayoutEnv("scorecard"));
  roads::Keep(run, Prefix(), {"cardgroup.bmp", "cardstandings.bmp"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  std::set<std::string> shots;
  for (const std::string& fault : Faults(run.output, &shots)) ADD_FAILURE() << fault;
  EXPECT_EQ(shots.size(), 2u) << run.output;
}

// The network game's room as its creator sees it (the test build's room: users, members, the
// choose and start controls, the chat with its choices of whom to talk to) and as a joiner sees it
// (the same room without the creator's controls, the room's note of what he waits for). The
// lamps of the chat's choices stand beside their words, the start button clear of them.
TEST_P(Layout, TheGameRoomFits) {
  for (const char* screen : {"gameroom", "gameroomjoiner"}) {
    SCOPED_TRACE(screen);
    shots::GameRun run;
    const std::string name = std::string(screen) + ".bmp";
    run.Run("wait 1500\n" + ShotNow(name) + "quit\n", LayoutEnv(screen));
    roads::Keep(run, Prefix(), {name});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::set<std::string> shots;
    for (const std::string& fault : Faults(run.output, &shots)) ADD_FAILURE() << fault;
    EXPECT_EQ(shots.size(), 1u) << run.output;
  }
}

// The hall of fame with more saved players than its list's 15 lines: the list's slider shows
// beside them, inside the list's panel; a player's statistics beside it.
TEST_P(Layout, TheHallOfFamesLongListFits) {
  shots::GameRun run;
  roads::SetUp setUp;
  setUp.players = 18;
  roads::Prepare(run, setUp);
  run.Run("settle 30000\nclick 150 353\nsettle 30000\n" + Shot("hofplayers.bmp") + "click 120 108\nsettle 30000\n" +
              Shot("hofstatistics.bmp") + "quit\n",
          LayoutEnv(), {"-wireplay"}, std::chrono::seconds(120));
  roads::Keep(run, Prefix(), {"hofplayers.bmp", "hofstatistics.bmp"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  std::set<std::string> shots;
  for (const std::string& fault : Faults(run.output, &shots)) ADD_FAILURE() << fault;
  EXPECT_EQ(shots.size(), 2u) << run.output;
}

// A drive's flight with the fly-over's inset following it (system option 6): the inset stands
// in the view, clear of the plates over it (the player's plate, the stroke strip, the wind box).
TEST_P(Layout, TheFlightsInsetFits) {
  shots::GameRun run;
  roads::SetUp setUp;
  setUp.holes = "1";
  roads::Prepare(run, setUp);
  roads::WriteFlightViewOptions(run, 2);
  const std::string script = std::string("settle 30000\nclick 176 164\n") + shots::kPreviewSkipped +
                             "cue address 60000\nwait 600\nstrike 1.0 0 0\ncue flight 60000\nwait 300\n"
                             "shot flight1.bmp\nwait 300\nshot flight2.bmp\ncue rest 60000\nshot rest.bmp\nquit\n";
  run.Run(script, LayoutEnv(), {"-wireplay"}, std::chrono::seconds(120));
  roads::Keep(run, Prefix(), {"flight1.bmp", "flight2.bmp", "rest.bmp"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  std::set<std::string> shots;
  for (const std::string& fault : Faults(run.output, &shots)) ADD_FAILURE() << fault;
  EXPECT_EQ(shots.size(), 3u) << run.output;
}

INSTANTIATE_TEST_SUITE_P(WindowedAndFullScreen, Layout, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Windowed" : "FullScreen");
                         });

}  // namespace

#endif
