// Each player's state in his own folders, through the real program. The data folder is made
// read-only and hashed before and after: a new player with a fresh home is asked to calibrate,
// changes an option, makes a player, plays a hole, saves the game and loads it again, and the
// option is still his at the next start, all of it in his home and nothing in the data. Two
// programs with two homes on the same data at the same time each calibrate, name their network
// player and choose host or join without seeing the other's. An old start folder's player files
// are taken over once. The installed game (cmake --install into a temporary prefix) starts from
// another folder and reaches the first tee. A missing data folder and a home that cannot be made
// end the start with a message naming them.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/bytes.h"
#include "screenshot.h"
#include "shotroads.h"
#include "startfolder.h"
#include "support/loopback.h"
#include "support/process.h"
#include "support/teststart.h"

namespace {

namespace stdfs = std::filesystem;
using testsupport::Child;
using testsupport::ReadFile;
using testsupport::TempFolder;
using testsupport::WriteFile;

constexpr const char* kUncalibrated = "Dirn=RIGHTHANDED\nMinX=0\nMaxX=0\nMinY=0\nMaxY=0\nMouseType=0\n";

// A program of a road: its own home, and a work folder for its script, its cue files and its
// screenshots. The game changes to its data folder as it starts, so every file the script
// names is given by its full path (Absolute below).
struct Program {
  Program(std::string home_, std::string work_, std::string script_)
      : home(std::move(home_)), work(std::move(work_)), script(std::move(script_)) {}
  std::string home;
  std::string work;
  std::string script;
  std::vector<shots::GameRun::Cue> cues;
  std::map<std::string, std::string> env;
  std::string binary = TEEMARK_BINARY;
  std::vector<std::string> args = {"-wireplay"};
  int exitCode = -1;
  std::string output;

  std::string At(const std::string& name) const { return work + "/" + name; }
  shots::Screenshot Shot(const std::string& name) const { return shots::Screenshot(ReadFile(At(name))); }
};

// The script's "shot" and "until" files under `work`.
std::string Absolute(const std::string& script, const std::string& work) {
  std::istringstream in(script);
  std::string out;
  for (std::string line; std::getline(in, line);) {
    for (const char* verb : {"shot ", "until "}) {
      const size_t length = std::strlen(verb);
      if (line.compare(0, length, verb) == 0 && line.size() > length && line[length] != '/') {
        line.insert(length, work + "/");
      }
    }
    out += line + "\n";
  }
  return out;
}

// Runs the programs side by side, each started in its work folder with TEEMARK_DATA naming
// `data`, to their own ends (at most `limit`); a cue's file is made in the program's work folder
// once its text has appeared often enough in that program's output.
void RunTogether(const std::vector<Program*>& programs, const std::string& data, std::chrono::seconds limit) {
  std::vector<std::unique_ptr<Child>> children;
  int host = 1;
  for (Program* p : programs) {
    WriteFile(p->At("input.txt"), Absolute("ready\n" + p->script, p->work));
    std::map<std::string, std::string> env = p->env;
    env["TEEMARK_HOME"] = p->home;  // "" reads as unset: the XDG folders
    env["TEEMARK_DATA"] = data;
    env["TEEMARK_INPUT"] = p->At("input.txt");
    env["SDL_VIDEODRIVER"] = "offscreen";
    env.try_emplace("SDL_AUDIODRIVER", "dummy");
    env.try_emplace("TEEMARK_NET_BIND", testsupport::LoopbackAddress(host));
    env.try_emplace("TEEMARK_NET_BROADCAST", testsupport::LoopbackAddress(host));
    ++host;
    children.push_back(std::make_unique<Child>(p->binary, p->args, p->work, env));
    ASSERT_TRUE(children.back()->started());
  }
  const auto end = std::chrono::steady_clock::now() + limit;
  std::vector<std::vector<bool>> made;
  for (Program* p : programs) made.emplace_back(p->cues.size(), false);
  for (;;) {
    bool running = false;
    for (size_t i = 0; i < programs.size(); ++i) {
      if (!children[i]->Running()) continue;
      running = true;
      const std::string output = children[i]->Output();
      for (size_t c = 0; c < programs[i]->cues.size(); ++c) {
        const shots::GameRun::Cue& cue = programs[i]->cues[c];
        size_t seen = 0;
        for (size_t at = output.find(cue.text); at != std::string::npos; at = output.find(cue.text, at + 1)) ++seen;
        if (!made[i][c] && seen >= cue.count) {
          WriteFile(programs[i]->At(cue.file), "");
          made[i][c] = true;
        }
      }
    }
    if (!running || std::chrono::steady_clock::now() >= end) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // TEEMARK_KEEP_SHOTS names a folder where a person may look at the screenshots.
  if (const char* keep = std::getenv("TEEMARK_KEEP_SHOTS"); keep != nullptr && *keep != '\0') {
    for (Program* p : programs) {
      for (const auto& entry : stdfs::directory_iterator(p->work)) {
        if (entry.path().extension() != ".bmp") continue;
        std::error_code ignored;
        stdfs::copy_file(entry.path(), stdfs::path(keep) / ("userfolders-" + entry.path().filename().string()),
                         stdfs::copy_options::overwrite_existing, ignored);
      }
    }
  }
  for (size_t i = 0; i < programs.size(); ++i) {
    const auto left = std::max(end - std::chrono::steady_clock::now(), std::chrono::steady_clock::duration::zero());
    programs[i]->exitCode = children[i]->Wait(std::chrono::duration_cast<std::chrono::milliseconds>(left));
    programs[i]->output = children[i]->Output();
  }
}

void RunOne(Program& program, const std::string& data, std::chrono::seconds limit = std::chrono::seconds(120)) {
  RunTogether({&program}, data, limit);
}

// Every entry of the data folder, not following its links: a file's bytes, a link's target,
// a folder's name; with each entry's mode, so that nothing written, made, removed or changed
// there goes unseen. The links lead to the build's shared demo data, which the road reaches
// only through this folder, where every write of the game is sent to the player's folders.
std::string TreeHash(const std::string& folder) {
  std::string listing;
  std::vector<std::string> lines;
  for (auto it = stdfs::recursive_directory_iterator(folder); it != stdfs::recursive_directory_iterator(); ++it) {
    const stdfs::path& path = it->path();
    struct stat info {};
    lstat(path.c_str(), &info);
    std::string line = path.string().substr(folder.size()) + " " + std::to_string(info.st_mode) + " ";
    if (S_ISLNK(info.st_mode)) {
      line += "-> " + stdfs::read_symlink(path).string();
    } else if (S_ISREG(info.st_mode)) {
      line += std::to_string(std::hash<std::string>{}(ReadFile(path.string()))) + " " + std::to_string(info.st_size);
    }
    lines.push_back(line);
  }
  std::sort(lines.begin(), lines.end());
  for (const std::string& line : lines) listing += line + "\n";
  return listing;
}

// The lines of one listing that the other lacks, each way: "" when the trees are the same.
std::string Changed(const std::string& before, const std::string& after) {
  const auto lines = [](const std::string& text) {
    std::vector<std::string> all;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) all.push_back(line);
    return all;
  };
  const std::vector<std::string> was = lines(before), is = lines(after);
  std::string changed;
  for (const std::string& line : was) {
    if (std::find(is.begin(), is.end(), line) == is.end()) changed += "- " + line + "\n";
  }
  for (const std::string& line : is) {
    if (std::find(was.begin(), was.end(), line) == was.end()) changed += "+ " + line + "\n";
  }
  return changed;
}

// Takes the write bits off the folder and all it holds (not what its links lead to), and
// gives them back to the owner when it goes, so that the folder can be removed.
class ReadOnly {
 public:
  explicit ReadOnly(std::string folder) : folder_(std::move(folder)) { Set(false); }
  ~ReadOnly() { Set(true); }

 private:
  void Set(bool writable) {
    std::vector<stdfs::path> entries{folder_};
    for (auto it = stdfs::recursive_directory_iterator(folder_); it != stdfs::recursive_directory_iterator(); ++it) {
      if (!it->is_symlink()) entries.push_back(it->path());
    }
    for (const stdfs::path& path : entries) {
      const auto perms = stdfs::perms::owner_write | stdfs::perms::group_write | stdfs::perms::others_write;
      stdfs::permissions(path, writable ? stdfs::perms::owner_write : perms,
                         writable ? stdfs::perm_options::add : stdfs::perm_options::remove);
    }
  }
  std::string folder_;
};

// The demo's data as the game ships it: mkdata's start-folder files (the mouse not calibrated),
// its DATA copied, the courses, golfers and sounds linked, and the default player 1 and
// quick-start set-up of two holes (3, then 11) with a 61 cm gimme. SYSOPTS.CFG: sound off (a silent run whatever
// the machine), every volume 100.
void MakeData(shots::GameRun& run) {
  roads::SetUp setUp;
  setUp.holes = "3, 11";
  setUp.gimme = 61;
  roads::Prepare(run, setUp);
  ASSERT_TRUE(testsupport::SetMouseSection(run.start.path(), kUncalibrated));
  stdfs::remove(run.start / "DATA");
  stdfs::copy(std::string(TEEMARK_DATA_DIR) + "/DATA", run.start / "DATA", stdfs::copy_options::recursive);
  stdfs::copy_file(std::string(TEEMARK_DATA_DIR) + "/golfers.ini", run.start / "golfers.ini");
  for (const char* folder : {"LESSONS"}) {
    stdfs::create_directory_symlink(std::string(TEEMARK_DATA_DIR) + "/" + folder, run.start / folder);
  }
  const unsigned char options[24] = {0, 1, 0, 0, 0xFF, 0xE7, 0x07, 100, 100, 100, 100, 100, 50, 60, 0, 1};
  WriteFile(run.start / "SYSOPTS.CFG", std::string(reinterpret_cast<const char*>(options), sizeof options));
}

std::string Moves(int dx, int dy, int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += "move " + std::to_string(dx) + " " + std::to_string(dy) + "\nwait 15\n";
  return s;
}
std::string Click(const char* button) { return std::string("down ") + button + "\nwait 60\nup " + button + "\nwait 400\n"; }

// The first-start calibration, answered: a click starts it, four slides of `counts` a report
// each way measure, a click ends the round and one at the confirmation stores the medians.
std::string Calibrate(int counts) {
  return "wait 3000\nshot calibration.bmp\n" + Click("left") + Moves(-counts, 0, 4) + Moves(counts, 0, 4) +
         Moves(0, -counts, 4) + Moves(0, counts, 4) + Click("left") + Click("left") + "wait 1500\n";
}

// The calibration's backdrop: its title band (20 60 30) across the top.
bool ShowsCalibration(const shots::Screenshot& shot) {
  for (int x = 30; x < 610; x += 50) {
    const shots::Bgr p = shot.At(x, 16);
    if (std::abs(p.red - 20) > 8 || std::abs(p.green - 60) > 8 || std::abs(p.blue - 30) > 8) return false;
  }
  return true;
}

// The [Mouse] values of a teemark.ini, as signed 16-bit numbers.
std::map<std::string, long long> MouseSection(const std::string& ini) {
  std::istringstream in(ReadFile(ini));
  std::map<std::string, long long> values;
  bool inMouse = false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '[') inMouse = line == "[Mouse]";
    const size_t eq = line.find('=');
    if (!inMouse || eq == std::string::npos || line.substr(0, eq) == "Dirn") continue;
    values[line.substr(0, eq)] = static_cast<short>(static_cast<unsigned short>(std::strtoll(line.c_str() + eq + 1, nullptr, 10)));
  }
  return values;
}

// The options screen's sound page from the main menu, a screenshot of it, Back to the menu.
// Steps: Options (150, 333), the sound tab (150, 139), the first volume slider's right arrow
// (501, 137), Back (455, 392).
std::string SoundPage(const std::string& shot, int steps) {
  std::string script = "settle 30000\nclick 150 333\nsettle 30000\nclick 150 139\nsettle 30000\n";
  for (int i = 0; i < steps; ++i) script += "click 501 137\nwait 40\n";
  return script + "moveto 630 470\nsettle 30000\nshot " + shot + "\nclick 455 392\nsettle 30000\n";
}

// Player select from the main menu (single round, course select's and match set-up's next), a
// new player named `name` accepted, then the way back to the main menu (Esc on each screen).
std::string NewPlayer(const std::string& name) {
  std::string script =
      "settle 30000\nclick 130 184\nsettle 30000\nclick 552 403\nsettle 30000\nclick 552 362\nsettle 30000\n"
      "click 200 286\nsettle 30000\nclick 220 70\nwait 100\n";
  for (int i = 0; i < 10; ++i) script += "key BackSpace\n";
  return script + "text " + name + "\nkey Return\nwait 100\nclick 577 405\nsettle 30000\nmoveto 630 470\nsettle 30000\nshot made.bmp\n";
}

// The player file in `folder` whose name (at +8) is `name`, or "".
std::string PlayerFileNamed(const std::string& folder, const std::string& name) {
  std::error_code ignored;
  for (const auto& entry : stdfs::directory_iterator(folder, ignored)) {
    const std::string bytes = ReadFile(entry.path().string());
    if (bytes.size() > 8 && std::string(bytes.c_str() + 8) == name) return entry.path().filename().string();
  }
  return "";
}

class UserFolders : public shots::ReaderTest {};

#ifdef TEEMARK_TEST_BUILD

TEST_F(UserFolders, AFreshHomeOnReadOnlyDataKeepsEverythingThePlayerDoesAndTheDataStaysAsItWas) {
  shots::GameRun data;
  MakeData(data);
  const ReadOnly readOnly(data.start.path());
  const std::string before = TreeHash(data.start.path());
  TempFolder home, work;

  // The first start: the calibration is asked and answered (+-60), the first volume is stepped
  // to its end (127) and a new player is made.
  Program first{home.path(), work.path(), Calibrate(60) + SoundPage("loud.bmp", 12) + NewPlayer("Jane Birdie") + "quit\n"};
  first.env = shots::kGameEnv;
  RunOne(first, data.start.path());
  ASSERT_EQ(first.exitCode, 0) << first.output;
  EXPECT_TRUE(ShowsCalibration(first.Shot("calibration.bmp")));

  // The second: no calibration asked; the option is kept (the slider's row as it was left); the
  // quick start's hole 3 played (a tap from 0.2 m, picked up) and the game saved on the card.
  roads::Script hole;
  hole.Place("pin 0.2").Strike(0.01, 90, 0, "", 90000, roads::kPutter);
  hole.PickUp().Continue().Until("play: card hole ", 1).Click(80, 466).Click(525, 386);
  std::string text = hole.Text();
  Program second{home.path(), work.path(), "wait 3000\nshot second.bmp\n" + SoundPage("kept.bmp", 0) + text};
  second.cues = hole.Cues();
  second.env = shots::kGameEnv;
  RunOne(second, data.start.path());
  ASSERT_EQ(second.exitCode, 0) << second.output;
  EXPECT_FALSE(ShowsCalibration(second.Shot("second.bmp")));
  EXPECT_EQ(shots::Differ(first.Shot("loud.bmp"), second.Shot("kept.bmp"), 360, 126, 515, 148), 0);
  EXPECT_NE(second.output.find("play: card hole 3"), std::string::npos) << second.output;

  // The third: the main menu's Load game (150, 204) and its Load (515, 386) take the game up at
  // its next hole.
  Program third{home.path(), work.path(),
                "settle 30000\nclick 150 204\nsettle 30000\nclick 515 386\n" + std::string(shots::kPreviewSkipped) +
                    "until ready 60000\nquit\n"};
  third.cues = {{"play: ready ", 1, "ready"}};
  third.env = shots::kGameEnv;
  RunOne(third, data.start.path());
  ASSERT_EQ(third.exitCode, 0) << third.output;
  EXPECT_NE(third.output.find("play: ready hole 11 "), std::string::npos) << third.output;

  // All of it is the player's, in his home; the data is as it was.
  const auto mouse = MouseSection(home / "teemark.ini");
  ASSERT_EQ(mouse.size(), 5u);
  EXPECT_EQ(mouse.at("MinX"), -60);
  EXPECT_EQ(mouse.at("MaxX"), 60);
  EXPECT_EQ(mouse.at("MinY"), -60);
  EXPECT_EQ(mouse.at("MaxY"), 60);
  const std::string options = ReadFile(home / "SYSOPTS.CFG");
  ASSERT_EQ(options.size(), 24u);
  EXPECT_EQ(static_cast<unsigned char>(options[7]), 127);
  EXPECT_NE(PlayerFileNamed(home / "SAVED/PLAYERS", "Jane Birdie"), "");
  // The saved game: its current hole (+2076) the one played out, one hole of two left (+2078).
  const std::string game = ReadFile(home / "SAVED/GAMES/GAME01.SA2");
  ASSERT_GT(game.size(), 2106u);
  EXPECT_EQ(ReadLeU16(reinterpret_cast<const u8*>(game.data()) + 2076), 3);
  EXPECT_EQ(ReadLeU16(reinterpret_cast<const u8*>(game.data()) + 2078), 1);
  EXPECT_EQ(Changed(before, TreeHash(data.start.path())), "");
  EXPECT_EQ(MouseSection(data.start / "teemark.ini").at("MinX"), 0);
}

// Two players on one machine, one data folder, each with his own home, at the same time: each
// calibrates, types his network name and chooses host or join on the connection screen (the
// Network entry (140, 262); the name field (437, 105); the host (378, 194) and join (378, 174)
// choices). The data says join; the first chooses host, the second host and then join again.
TEST_F(UserFolders, TwoProgramsWithTwoHomesKeepTheirOwnCalibrationNameAndHostOrJoin) {
  shots::GameRun data;
  MakeData(data);
  const ReadOnly readOnly(data.start.path());
  const std::string before = TreeHash(data.start.path());
  const auto connection = [](int counts, const std::string& name, const std::string& choices) {
    // The connection screen never settles (its lamp blinks): its steps take short waits.
    std::string script = Calibrate(counts) + "settle 30000\nclick 140 262\nuntil shown 30000\nwait 500\nclick 437 105\nkey End\n";
    for (int i = 0; i < 24; ++i) script += "key BackSpace\n";
    return script + "text " + name + "\nkey Return\nwait 300\n" + choices + "wait 300\nshot connection.bmp\nquit\n";
  };
  TempFolder homeA, homeB, workA, workB;
  Program a{homeA.path(), workA.path(), connection(60, "Alice", "click 378 194\n")};
  Program b{homeB.path(), workB.path(), connection(40, "Bob", "click 378 194\nwait 300\nclick 378 174\n")};
  for (Program* p : {&a, &b}) {
    p->env = shots::kGameEnv;
    p->cues = {{"NETSCREEN", 1, "shown"}};
  }
  RunTogether({&a, &b}, data.start.path(), std::chrono::seconds(120));
  ASSERT_EQ(a.exitCode, 0) << a.output;
  ASSERT_EQ(b.exitCode, 0) << b.output;

  struct Expected {
    const TempFolder* home;
    long long counts;
    const char* name;
    const char* hosting;
  };
  for (const Expected& e : {Expected{&homeA, 60, "Alice", "YES"}, Expected{&homeB, 40, "Bob", "NO"}}) {
    const auto mouse = MouseSection(*e.home / "teemark.ini");
    EXPECT_EQ(mouse.count("MaxX") ? mouse.at("MaxX") : 0, e.counts) << e.name;
    const std::string link = ReadFile(*e.home / "GOLFLNK.INI");
    EXPECT_NE(link.find(std::string("ConnectedID=") + e.name), std::string::npos) << link;
    EXPECT_NE(link.find(std::string("HostingGame=") + e.hosting), std::string::npos) << link;
    // The other's name never reaches this home.
    const std::string other = e.name == std::string("Alice") ? "Bob" : "Alice";
    EXPECT_EQ(link.find(other), std::string::npos) << link;
  }
  EXPECT_EQ(Changed(before, TreeHash(data.start.path())), "");
}

#endif  // TEEMARK_TEST_BUILD

// An old start folder, where the game wrote beside its data: the files written after mkdata
// made the data (newer than its stamp) are the player's, taken over into his home at the first
// start and never again; what mkdata made stays in the data. Without TEEMARK_HOME the settings
// and what the player made go to the two XDG folders. A later change in the old folder is not
// taken over again.
TEST_F(UserFolders, AnOldStartFoldersPlayerFilesAreTakenOverOnce) {
  shots::GameRun data;
  WriteFile(data.start / ".made-by-mkdata", "");
  const auto stamped = stdfs::last_write_time(data.start / ".made-by-mkdata");
  // What mkdata made: older than the stamp. What the player wrote: newer.
  stdfs::last_write_time(data.start / "teemark.ini", stamped - std::chrono::seconds(10));
  stdfs::last_write_time(data.start / "GOLFLNK.INI", stamped - std::chrono::seconds(10));
  stdfs::create_directories(data.start / "SAVED/GAMES");
  WriteFile(data.start / "SAVED/GAMES/GAME01.SA2", "his game");
  const unsigned char options[24] = {0, 1, 0, 0, 0xFF, 0xE7, 0x07, 90, 100, 100, 100, 100, 50, 60, 0, 1};
  const std::string his(reinterpret_cast<const char*>(options), sizeof options);
  WriteFile(data.start / "SYSOPTS.CFG", his);
  stdfs::last_write_time(data.start / "SAVED/GAMES/GAME01.SA2", stamped + std::chrono::seconds(10));
  stdfs::last_write_time(data.start / "SYSOPTS.CFG", stamped + std::chrono::seconds(10));

  TempFolder home, work;
  Program program{home.path(), work.path(), "wait 300\nquit\n"};
  RunOne(program, data.start.path());
  ASSERT_EQ(program.exitCode, 0) << program.output;
  EXPECT_EQ(ReadFile(home / "SAVED/GAMES/GAME01.SA2"), "his game");
  EXPECT_EQ(ReadFile(home / "SYSOPTS.CFG"), his);
  EXPECT_FALSE(stdfs::exists(home / "teemark.ini")) << "what mkdata made stays in the data";
  EXPECT_FALSE(stdfs::exists(home / "GOLFLNK.INI"));

  // Without TEEMARK_HOME the settings go to $XDG_CONFIG_HOME/teemark and what the player made
  // to $XDG_DATA_HOME/teemark.
  TempFolder config, share;
  Program xdg{"", work.path(), "wait 300\nquit\n"};
  xdg.env = {{"XDG_CONFIG_HOME", config.path()}, {"XDG_DATA_HOME", share.path()}};
  RunOne(xdg, data.start.path());
  ASSERT_EQ(xdg.exitCode, 0) << xdg.output;
  EXPECT_EQ(ReadFile(config / "teemark/SYSOPTS.CFG"), his);
  EXPECT_EQ(ReadFile(share / "teemark/SAVED/GAMES/GAME01.SA2"), "his game");
  EXPECT_FALSE(stdfs::exists(config / "teemark/SAVED"));
  EXPECT_FALSE(stdfs::exists(share / "teemark/SYSOPTS.CFG"));

  // Changed in the old folder after the takeover: the player's copy stands, nothing new comes.
  WriteFile(data.start / "SAVED/GAMES/GAME02.SA2", "later");
  stdfs::last_write_time(data.start / "SAVED/GAMES/GAME02.SA2", stamped + std::chrono::seconds(20));
  RunOne(program, data.start.path());
  ASSERT_EQ(program.exitCode, 0) << program.output;
  EXPECT_FALSE(stdfs::exists(home / "SAVED/GAMES/GAME02.SA2"));
  EXPECT_EQ(ReadFile(home / "SAVED/GAMES/GAME01.SA2"), "his game");
}

// The messages of a start that cannot have its folders: the data folder not found (TEEMARK_DATA
// naming a folder without teemark.ini), a home that cannot be made (under a file). The program
// ends at once with a code other than 0, before any window.
TEST_F(UserFolders, WithoutItsDataFolderOrAHomeTheGameSaysWhichAndEnds) {
  TempFolder work, empty;
  shots::GameRun data;
  WriteFile(work / "a-file", "");
  struct Case {
    std::string data;
    std::string home;
    std::string message;
  };
  const std::vector<Case> cases = {
      {empty.path(), work / "home", "cannot find its data folder"},
      {data.start.path(), work / "a-file/home", "cannot make the folder for the player's files, " + work / "a-file/home"},
  };
  for (const Case& c : cases) {
    Child game(TEEMARK_BINARY, {"-wireplay"}, work.path(),
               {{"TEEMARK_DATA", c.data}, {"TEEMARK_HOME", c.home}, {"SDL_VIDEODRIVER", "offscreen"},
                {"SDL_AUDIODRIVER", "dummy"}});
    ASSERT_TRUE(game.started());
    EXPECT_NE(game.Wait(), 0) << c.message;
    const std::string output = game.Output();
    EXPECT_NE(output.find(c.message), std::string::npos) << output;
    if (c.data == empty.path()) {
      EXPECT_NE(output.find(empty.path()), std::string::npos) << output;  // where it looked
    }
  }
}

#ifdef TEEMARK_TEST_BUILD

// The installed game: `cmake --install` of this build into a temporary prefix, its data made
// read-only, the program started from another folder with a fresh home that holds the player's
// own calibration, player and quick-start set-up; the quick start reaches the first tee.
TEST_F(UserFolders, TheInstalledGameStartsFromAnotherFolderAndReachesTheFirstTee) {
  TempFolder prefix, home, work;
  const auto started = std::chrono::steady_clock::now();
  Child install(TEEMARK_CMAKE, {"--install", TEEMARK_BUILD_DIR, "--prefix", prefix.path()}, work.path(), {});
  ASSERT_TRUE(install.started());
  ASSERT_EQ(install.Wait(std::chrono::seconds(120)), 0) << install.Output();
  std::printf("install: %.2f s\n", std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
  const std::string share = prefix / "share/teemark";
  ASSERT_TRUE(stdfs::exists(prefix / "bin/teemark"));
  ASSERT_TRUE(stdfs::exists(share + "/teemark.ini"));
  EXPECT_FALSE(stdfs::exists(share + "/.made-by-mkdata"));
  // The installed set-up names the installed folders.
  const std::string ini = ReadFile(share + "/teemark.ini");
  std::string dos = "C:" + share;
  for (char& c : dos) c = c == '/' ? '\\' : c;
  EXPECT_NE(ini.find("DefaultPath=" + dos + "\\DATA\\"), std::string::npos) << ini;

  // His home: his own set-up with the mouse calibrated, player 1 and a quick start of hole 3,
  // made as the player screens make them.
  WriteFile(home / "teemark.ini", ini);
  ASSERT_TRUE(testsupport::SetMouseSection(home.path(), testsupport::kCalibratedMouse));
  shots::GameRun players;
  roads::Prepare(players, roads::SetUp{});
  stdfs::create_directories(home / "SAVED/PLAYERS");
  stdfs::copy(players.start / "SAVED/PLAYERS", home / "SAVED/PLAYERS", stdfs::copy_options::recursive);
  stdfs::copy_file(players.start / "QCKSTART.SET", home / "QCKSTART.SET");

  const ReadOnly readOnly(prefix.path());
  const std::string before = TreeHash(share);
  Program program{home.path(), work.path(),
                  "settle 30000\nclick 176 164\n" + std::string(shots::kPreviewSkipped) + "until ready 60000\nquit\n"};
  program.binary = prefix / "bin/teemark";
  program.cues = {{"play: ready ", 1, "ready"}};
  program.env = shots::kGameEnv;
  // Not RunTogether, which names the data folder: the installed game finds its own.
  WriteFile(program.At("input.txt"), Absolute("ready\n" + program.script, program.work));
  std::map<std::string, std::string> env = program.env;
  env["TEEMARK_HOME"] = home.path();
  env["TEEMARK_INPUT"] = program.At("input.txt");
  env["SDL_VIDEODRIVER"] = "offscreen";
  env["SDL_AUDIODRIVER"] = "dummy";
  Child game(program.binary, program.args, work.path(), env);
  ASSERT_TRUE(game.started());
  ASSERT_TRUE(testsupport::WaitFor([&] { return game.Output().find("play: ready ") != std::string::npos || !game.Running(); },
                                   std::chrono::seconds(90)));
  WriteFile(program.At("ready"), "");
  EXPECT_EQ(game.Wait(std::chrono::seconds(60)), 0) << game.Output();
  EXPECT_NE(game.Output().find("play: ready hole 3 "), std::string::npos) << game.Output();
  EXPECT_EQ(Changed(before, TreeHash(share)), "");
}

#endif  // TEEMARK_TEST_BUILD

}  // namespace
