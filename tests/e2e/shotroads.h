// What the whole-program roads through the play of a hole share: a start folder with the demo
// course, human players made by the game's own player-file code and a quick-start set-up; an
// input script built from the player's actions (the test build's verbs that put the ball down
// and play planned or given shots, the after-shot panel's choices); and the "play: result"
// lines the test build prints each time the after-shot panel opens. No road here swings a
// length found by trying: the mouse swing itself is tested on the swing screen (swing_test.cpp).
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "coursemodel.h"
#include "core/gamecfg.h"
#include "core/options.h"
#include "core/memory.h"
#include "platform/system.h"
#include "play/player.h"
#include "quickstartset.h"
#include "screenshot.h"
#include "window/window.h"

namespace roads {

inline const std::map<std::string, std::string>& kEnv = shots::kGameEnv;

struct SetUp {
  int matchType = 0;       // 0 stroke play, 1 match play
  int mulligans = 0;
  int gimme = 0;           // centimetres
  std::string holes = "3";  // the playable holes, as the file lists them
  int players = 1;         // human players, files 1 to n
};

// The shared quick-start set-up with this road's format, mulligans and gimme.
inline std::string QuickStartFile(const SetUp& s) {
  std::vector<int> holes;
  for (size_t at = 0; at < s.holes.size();) {
    holes.push_back(std::stoi(s.holes.substr(at)));
    at = s.holes.find(',', at);
    at = at == std::string::npos ? s.holes.size() : at + 1;
  }
  std::vector<shots::QuickStartPlayer> players;
  for (int i = 1; i <= s.players; ++i) players.push_back({i, 2});
  std::string text = shots::QuickStartSet(holes, players);
  const auto set = [&text](const std::string& key, int value) {
    const size_t at = text.find(key + "=0\r\n");
    if (at != std::string::npos) text.replace(at, key.size() + 2, key + "=" + std::to_string(value));
  };
  set("MatchType", s.matchType);
  set("Mulligans", s.mulligans);
  set("Gimmies", s.gimme);
  return text;
}

// The set-up below works through the game's own modules in this process: their state and the
// current folder are the process's, so set-ups of programs run side by side take turns.
inline std::mutex& SetUpTurn() {
  static std::mutex turn;
  return turn;
}

// A start folder with the demo course, the human players' files 1 to n made by the game's own
// player-file code (what the main menu's reset box does for player 1 on a first run, without a
// run of the program for it), and the set-up.
inline void Prepare(shots::GameRun& run, const SetUp& s) {
  shots::LinkCourseData(run);
  std::filesystem::create_directory_symlink(std::string(TEEMARK_DATA_DIR) + "/COURSES", run.start / "COURSES");
  const std::lock_guard<std::mutex> turn(SetUpTurn());
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(run.start.path());
  if (!MemIsInitialised()) {
    ASSERT_EQ(MemInit(0x880000, 17301504), 0);
  }
  WinInitialiseWithoutData();
  GcfSetDataPath(0, (std::string(TEEMARK_DATA_DIR) + "/DATA/").c_str());
  ASSERT_EQ(WinLoadTextForTests(), 0);
  PlrFreeSavedPlayerLists();
  std::filesystem::create_directories(std::filesystem::path(run.start.path()) / "SAVED" / "PLAYERS");
  for (int i = 1; i <= s.players; ++i) {
    PlrNewPlayerDetails(kPlrTypeHuman);
    // The next free file number: player i's, as the set-up lists them.
    ASSERT_EQ(PlrGetDetailsBuffer().fileNumber, static_cast<u32>(i));
    ASSERT_EQ(PlrSavePlayerDetails(static_cast<u16>(i), kPlrTypeHuman), 0);
  }
  PlrFreeSavedPlayerLists();
  GcfSetDataPath(0, "");
  std::filesystem::current_path(previous);
  testsupport::WriteFile(run.start / "QCKSTART.SET", QuickStartFile(s));
}

// SYSOPTS.CFG in the start folder: the default options with the flight's views as `views`
// says (bit 0 the cut to the landing photograph, option 5; bit 1 the fly-over follow, 6; bit 2
// the putt follow, 7).
inline void WriteFlightViewOptions(const shots::GameRun& run, unsigned views) {
  const std::lock_guard<std::mutex> turn(SetUpTurn());
  OptSetDefaults();
  std::array<u8, kOptFileSize> options = OptEncodeRecord();
  options[4] = static_cast<u8>((options[4] & ~0x70u) | ((views & 7u) << 4));
  testsupport::WriteFile(run.start / "SYSOPTS.CFG", std::string(options.begin(), options.end()));
}

// A point of the demo course's hole 3 (a par 3 with a pond across the line before the green)
// on the tee's side of the pond, `metres` short of its near bank on the line from the pin
// through the pond's middle, as "X Z" for "place": a ball struck from there towards the pin
// with the putter rolls into the water whatever the ground's speed. The pond's middle and its
// half length along the line are the course's own (mkdata's model of the hole, which the hole
// files are made from).
inline std::string BeforeThePond(double metres = 3.0) {
  const MkHoleModel& hole = MkGetDemoCourse().holes[2];
  const MkHoleModel::WaterBody& pond = hole.water.at(0);
  const double dx = pond.centre.x - hole.pin.x, dz = pond.centre.z - hole.pin.z;
  const double length = std::hypot(dx, dz);
  const double out = pond.radiusX + metres;
  std::ostringstream text;
  text << pond.centre.x + dx / length * out << " " << pond.centre.z + dz / length * out;
  return text.str();
}
// The putter's club number for "strike".
inline constexpr int kPutter = 18;

// The input script, step by step. The panel's buttons: pick up (or drop) 248, 181; mulligan
// 248, 201; retake 248, 221; replay 248, 241; continue 272, 332 (the buttons are 64 by 20 and
// 72 by 24): each is clicked in its middle.
class Script {
 public:
  // A step's pause: until the program has settled, in place of a time.
  static constexpr int kSettled = -1;
  // Main menu's quick start; the hole's preview opens the hole and Esc ends it (on the
  // preview's own cues: its first frame shown, the show stopped).
  Script() {
    text_ = std::string(shots::kSettle) + "click 176 164\n" + shots::kPreviewSkipped + "moveto 630 5\n" + shots::kSettle;
  }
  const std::vector<shots::GameRun::Cue>& Cues() const { return cues_; }
  // The test build's script verbs (docs/design.md, "Input script"): the game carries each out
  // once the player stands at his address. A shot ("plan", "strike") opens a panel: the script
  // waits until it has opened (cued by the panel's result line, at most `ms`), then a
  // screenshot unless `shot` is empty.
  Script& Plan(const std::string& target = "", const std::string& shot = "", int ms = 90000) {
    return VerbShot(target.empty() ? "plan" : "plan " + target, shot, ms);
  }
  // The same, with a screenshot `flight` of the flight's last frame: the program's own cue
  // "rest" (the ball has come to rest on the screen, the panel is not yet asked for), taken in
  // that frame however busy the machine is.
  Script& PlanInFlight(const std::string& target, const std::string& flight, const std::string& shot) {
    return VerbShot((target.empty() ? "plan" : "plan " + target) + "\ncue rest 90000\nshot " + flight, shot, 90000);
  }
  // A shot of `power`, `bearing` and `curve` ("strike"), with the club in hand or `club`.
  Script& Strike(double power, double bearing, double curve, const std::string& shot = "", int ms = 90000,
                 int club = -1) {
    std::ostringstream line;
    line << "strike " << power << " " << bearing << " " << curve;
    if (club >= 0) line << " " << club;
    return VerbShot(line.str(), shot, ms);
  }
  // The current player's ball put at rest ("place X Z" or "place pin D [DEG]"); the script
  // waits until the game has placed it and he stands at his address again.
  Script& Place(const std::string& where, int ms = 30000) {
    text_ += "place " + where + "\n";
    Until("play: placed ", ++places_, ms);
    return *this;
  }
  // Waits until `text` has appeared `count` times in the program's output (at most `ms`), e.g.
  // the "play: ready" line of an address.
  Script& Until(const std::string& text, size_t count, int ms = 30000) {
    const std::string cue = "cue" + std::to_string(++untils_);
    cues_.push_back({text, count, cue});
    text_ += "until " + cue + " " + std::to_string(ms) + "\n";
    return *this;
  }
  // A click, then until the program has carried out and drawn what it set off ("settle"), or
  // `ms` of real time where the road means a time.
  Script& Click(int x, int y, int ms = kSettled) {
    text_ += "click " + std::to_string(x) + " " + std::to_string(y) + "\n" + Pause(ms);
    return *this;
  }
  Script& Continue(int ms = kSettled) { return Click(306, 344, ms); }
  Script& PickUp(int ms = kSettled) { return Click(280, 191, ms); }
  Script& Mulligan() { return Click(280, 211); }
  Script& Replay(int ms = kSettled) { return Click(280, 251, ms); }
  // A screenshot once the pointer has left for the sky's corner and the program has settled.
  Script& Shot(const std::string& name) {
    text_ += "moveto 630 5\n" + std::string(shots::kSettle) + "shot " + name + "\n";
    return *this;
  }
  // A key, and the time the game takes over it.
  Script& Key(const std::string& name, int ms = kSettled) {
    text_ += "key " + name + "\n" + Pause(ms);
    return *this;
  }
  // A line of the script as it stands (a verb whose panel the road waits for itself).
  Script& Line(const std::string& line) {
    text_ += line + "\n";
    return *this;
  }
  // The hole's preview (after a card's next) ended with Esc on its own cues.
  Script& PreviewSkipped() {
    text_ += shots::kPreviewSkipped;
    return *this;
  }
  Script& Wait(int ms) {
    text_ += "wait " + std::to_string(ms) + "\n";
    return *this;
  }
  std::string Text() const { return text_ + "quit\n"; }

 private:
  Script& VerbShot(const std::string& line, const std::string& shot, int ms) {
    ++panels_;
    const std::string cue = "panel" + std::to_string(panels_);
    cues_.push_back({"play: result ", panels_, cue});
    text_ += line + "\nuntil " + cue + " " + std::to_string(ms) + "\n" + shots::kSettle;
    if (!shot.empty()) Shot(shot);
    return *this;
  }
  static std::string Pause(int ms) { return ms == kSettled ? shots::kSettle : "wait " + std::to_string(ms) + "\n"; }

  std::string text_;
  size_t panels_ = 0;
  size_t places_ = 0;
  size_t untils_ = 0;
  std::vector<shots::GameRun::Cue> cues_;
};

// One "play: result" line: the after-shot panel opened for this shot.
struct Result {
  unsigned hole = 0;
  unsigned player = 0;   // index in tee order
  unsigned strokes = 0;  // the stroke counter: the number of the shot just played
  unsigned lie = 0;
  unsigned flags = 0;
  double toPin = 0;      // metres
  std::string offered;   // the enabled buttons, by window id
  unsigned LieClass() const { return (lie >> 8) & 0x7F; }
  bool InPlay() const { return (lie & 0x8000) != 0; }
};

inline std::vector<Result> Results(const std::string& output) {
  std::vector<Result> results;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("play: result ", 0) != 0) continue;
    Result r;
    char offered[128] = {};
    if (std::sscanf(line.c_str(), "play: result hole %u player %u strokes %u lie %x flags %u topin %lf offered%127[ 0-9]",
                    &r.hole, &r.player, &r.strokes, &r.lie, &r.flags, &r.toPin, offered) >= 6) {
      r.offered = offered;
      if (!r.offered.empty() && r.offered[0] == ' ') r.offered.erase(0, 1);
      results.push_back(r);
    }
  }
  return results;
}

// One "play: placed" line: where a script's "place" put the ball and what it lies in.
struct Placed {
  unsigned hole = 0, player = 0, lie = 0;
  double x = 0, z = 0, toPin = 0;
  unsigned club = 0;  // the club chosen for the new lie (0 the driver to 18 the putter)
  unsigned LieClass() const { return (lie >> 8) & 0x7F; }
};

inline std::vector<Placed> Placements(const std::string& output) {
  std::vector<Placed> placed;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) {
    Placed p;
    if (std::sscanf(line.c_str(), "play: placed hole %u player %u at %lf %lf lie %x topin %lf club %u", &p.hole,
                    &p.player, &p.x, &p.z, &p.lie, &p.toPin, &p.club) >= 6) {
      placed.push_back(p);
    }
  }
  return placed;
}

// The lie's surface byte: 1 the green.
inline unsigned Surface(unsigned lie) { return lie & 0xFF; }

inline std::ostream& operator<<(std::ostream& out, const Result& r) {
  return out << "hole " << r.hole << " player " << r.player << " strokes " << r.strokes << " lie " << std::hex
             << r.lie << std::dec << " flags " << r.flags << " to pin " << r.toPin << " offered [" << r.offered
             << "]";
}

// Keeps a run's screenshots for a person to look at (TEEMARK_KEEP_SHOTS names a folder).
inline void Keep(const shots::GameRun& run, const std::string& prefix, const std::vector<std::string>& names) {
  const char* keep = std::getenv("TEEMARK_KEEP_SHOTS");
  if (keep == nullptr) return;
  for (const std::string& name : names) {
    std::error_code ignored;
    std::filesystem::copy_file(run.start / name, std::string(keep) + "/" + prefix + name,
                               std::filesystem::copy_options::overwrite_existing, ignored);
  }
}

using shots::Differ;

// A drop the test build prints as it is confirmed: kind, where it started and where the ball
// went, the pin (metres), the strokes before and after.
struct Drop {
  unsigned kind = 0;
  double fromX = 0, fromZ = 0, toX = 0, toZ = 0, pinX = 0, pinZ = 0;
  unsigned before = 0, after = 0;
};

inline std::vector<Drop> Drops(const std::string& output) {
  std::vector<Drop> drops;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) {
    Drop d;
    if (std::sscanf(line.c_str(), "drop: confirmed kind %u from %lf %lf to %lf %lf pin %lf %lf strokes %u %u", &d.kind,
                    &d.fromX, &d.fromZ, &d.toX, &d.toZ, &d.pinX, &d.pinZ, &d.before, &d.after) == 9) {
      drops.push_back(d);
    }
  }
  return drops;
}

inline int Count(const shots::Screenshot& s, const shots::Bgr& colour, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) n += s.At(x, y) == colour ? 1 : 0;
  }
  return n;
}

}  // namespace roads
