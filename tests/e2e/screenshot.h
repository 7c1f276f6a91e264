// What the whole-program display tests share: a start folder that reads the demo data, a
// headless run of the real program under an input script, the BMP screenshots it writes, and
// the game's own readers (fonts, palettes, pictures) in the test process to say what the
// screenshots ought to hold.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <thread>
#include <vector>

#include "support/teststart.h"
#include "core/memory.h"
#include "display/screen.h"
#include "platform/system.h"
#include "startfolder.h"
#include "support/loopback.h"
#include "support/process.h"

// A road that reads what only the test build prints (or uses its script verbs or test screens)
// skips itself in other builds.
#ifdef TEEMARK_TEST_BUILD
#define TEEMARK_SKIP_WITHOUT_TEST_BUILD() static_cast<void>(0)
#else
#define TEEMARK_SKIP_WITHOUT_TEST_BUILD() GTEST_SKIP() << "needs the test build (TEEMARK_TEST_BUILD)"
#endif

namespace shots {

inline uint32_t U32At(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

struct Bgr {
  int blue = 0;
  int green = 0;
  int red = 0;
  bool operator==(const Bgr&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Bgr& p) {
  return out << "(b " << p.blue << ", g " << p.green << ", r " << p.red << ")";
}

// A 640x480 24-bit screenshot as the display writes it (rows bottom first).
class Screenshot {
 public:
  explicit Screenshot(std::string bytes) : bytes_(std::move(bytes)) {}
  bool Valid() const {
    return bytes_.size() == 54u + 640 * 480 * 3 && bytes_.compare(0, 2, "BM") == 0 &&
           U32At(bytes_, 18) == 640 && U32At(bytes_, 22) == 480;
  }
  Bgr At(int x, int y) const {
    const size_t at = U32At(bytes_, 10) + static_cast<size_t>(479 - y) * 640 * 3 + x * 3;
    return {static_cast<uint8_t>(bytes_[at]), static_cast<uint8_t>(bytes_[at + 1]),
            static_cast<uint8_t>(bytes_[at + 2])};
  }
  // How many pixels of the box [x0, x1) x [y0, y1) the test says yes to.
  template <class Test>
  int Count(int x0, int y0, int x1, int y1, Test test) const {
    int n = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) n += test(At(x, y)) ? 1 : 0;
    }
    return n;
  }

 private:
  std::string bytes_;
};

// A screen pixel as the screenshot shows it: each field widened to 8 bits with its top bits
// repeated.
inline int Widen(int field, int bits) {
  const int wide = field << (8 - bits);
  return wide | (wide >> bits);
}
inline Bgr FromScreenPixel(uint16_t pixel, bool fiveSixFive) {
  if (fiveSixFive) {
    return {Widen(pixel & 31, 5), Widen((pixel >> 5) & 63, 6), Widen(pixel >> 11, 5)};
  }
  return {Widen(pixel & 31, 5), Widen((pixel >> 5) & 31, 5), Widen((pixel >> 10) & 31, 5)};
}
// An 8-bit colour after the trip through a 16-bit surface.
inline Bgr FromColour(int blue, int green, int red, bool fiveSixFive) {
  return {Widen(blue >> 3, 5), fiveSixFive ? Widen(green >> 2, 6) : Widen(green >> 3, 5),
          Widen(red >> 3, 5)};
}

// The real program in a start folder of its own whose DATA is the demo data's.
struct GameRun {
  testsupport::TempFolder start;
  testsupport::TempFolder home;
  int exitCode = -1;
  std::string output;

  GameRun() {
    EXPECT_TRUE(testsupport::WriteTestStartFolder(start.path()));
    std::filesystem::create_directory_symlink(std::string(TEEMARK_DATA_DIR) + "/DATA",
                                              start / "DATA");
    // The sound start-up loads its banks from SFX.
    std::filesystem::create_directory_symlink(std::string(TEEMARK_DATA_DIR) + "/SFX", start / "SFX");
  }

  // A cue ends a script's "until FILE MS": once `text` has appeared `count` times in the
  // program's output, the run makes `file` in the start folder.
  struct Cue {
    std::string text;
    size_t count = 1;
    std::string file;
  };

  // Every script starts with "ready": its first step waits until the game reads the pointer,
  // that is until start-up (whose music fade pumps messages for a second or more) is over.
  // The game starts without its opening ("-wireplay") unless other arguments are given; a run
  // with the opening watches the opening itself, so its script starts with the first pump.
  void Run(const std::string& script, std::map<std::string, std::string> env,
           const std::vector<std::string>& args = {"-wireplay"},
           std::chrono::seconds limit = std::chrono::seconds(90), const std::vector<Cue>& cues = {}) {
    const bool opening = std::find(args.begin(), args.end(), "-wireplay") == args.end();
    testsupport::WriteFile(start / "input.txt", (opening ? "" : "ready\n") + script);
    // The start folder is the player's folder too, as in the layout before the data was read-only
    // to the game: the roads read back what the game wrote beside what they gave it. The roads of
    // the player's own folders (userfolders_test.cpp) give homes of their own.
    env.try_emplace("TEEMARK_HOME", start.path());
    env["TEEMARK_INPUT"] = start / "input.txt";
    env["SDL_VIDEODRIVER"] = "offscreen";
    env.try_emplace("SDL_AUDIODRIVER", "dummy");
    // Even a road that never means to reach the network keeps to this test's own address.
    env.try_emplace("TEEMARK_NET_BIND", testsupport::LoopbackAddress(1));
    env.try_emplace("TEEMARK_NET_BROADCAST", testsupport::LoopbackAddress(1));
    testsupport::Child game(TEEMARK_BINARY, args, start.path(), env);
    ASSERT_TRUE(game.started());
    const auto end = std::chrono::steady_clock::now() + limit;
    std::vector<bool> made(cues.size(), false);
    while (std::find(made.begin(), made.end(), false) != made.end() && game.Running() &&
           std::chrono::steady_clock::now() < end) {
      const std::string output = game.Output();
      for (size_t i = 0; i < cues.size(); ++i) {
        size_t seen = 0;
        for (size_t at = output.find(cues[i].text); at != std::string::npos; at = output.find(cues[i].text, at + 1)) {
          ++seen;
        }
        if (!made[i] && seen >= cues[i].count) {
          testsupport::WriteFile(start / cues[i].file, "");
          made[i] = true;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    exitCode = game.Wait(std::chrono::duration_cast<std::chrono::milliseconds>(
        std::max(end - std::chrono::steady_clock::now(), std::chrono::steady_clock::duration::zero())));
    output = game.Output();
  }

  Screenshot Shot(const std::string& name) const {
    return Screenshot(testsupport::ReadFile(start / name));
  }
};

// Links the demo course's folders (and the golfers') into a run's start folder, for the test
// screens that show the course.
inline void LinkCourseData(GameRun& run) {
  for (const char* folder : {"cd", "coursexx", "course03", "aidata", "SWINGS"}) {
    std::filesystem::create_directory_symlink(std::string(TEEMARK_DATA_DIR) + "/" + folder, run.start / folder);
  }
}

// A script's lines for the hole preview that opens a hole from the quick start: Esc as it shows
// its first frame, and the script held until it has stopped (the preview's own cues), so that
// the Esc neither comes before the preview, which would then play on, nor waits longer than the
// preview takes to start.
inline constexpr const char* kPreviewSkipped = "cue preview-frame 60000\nkey Escape\ncue preview-stopped 60000\n";

// A script's line that holds it until the program has carried out and drawn what the lines
// before it set off (its window loop has found nothing more to do; "settle"): in place of a wait
// of a guessed length after a click that opens a screen or turns a page. The limit only stops a
// program that never settles.
inline constexpr const char* kSettle = "settle 30000\n";

// The game's environment in a whole-program run: 5-6-5 pixels, so that expected colours are
// exact, and the fixed calendar, so that the clouds and the times of saving are the same each run.
inline const std::map<std::string, std::string> kGameEnv = {{"TEEMARK_PIXEL_FORMAT", "565"},
                                                            {"TEEMARK_FIXED_TIME", "1000000"}};

// A test screen's environment: the game's, with the screen named.
inline std::map<std::string, std::string> TestScreenEnv(const char* screen) {
  auto env = kGameEnv;
  env["TEEMARK_TEST_SCREEN"] = screen;
  return env;
}

// How many pixels of the box [x0, x1) x [y0, y1), clipped to the screen, two screenshots differ in.
inline int Differ(const Screenshot& a, const Screenshot& b, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = std::max(y0, 0); y < std::min(y1, 480); ++y) {
    for (int x = std::max(x0, 0); x < std::min(x1, 640); ++x) n += a.At(x, y) == b.At(x, y) ? 0 : 1;
  }
  return n;
}

// The photo screen's bare tee photograph, the pointer waiting in the sky's top right corner.
inline Screenshot BareTeePhotograph() {
  GameRun bare;
  LinkCourseData(bare);
  bare.Run("moveto 630 5\nwait 2500\nshot photo.bmp\nquit\n", TestScreenEnv("photo"));
  EXPECT_EQ(bare.exitCode, 0) << bare.output;
  return bare.Shot("photo.bmp");
}

// The aim marker's yellow: a ring with a cross, 24 x 24.
inline bool MarkerYellow(const Bgr& p) { return p.red > 200 && p.green > 170 && p.blue < 100; }

// The marker's columns in the view (rows 60 to 420) that the bare photograph does not have
// yellow in, as (first, last); (-1, -1) without any.
inline std::pair<int, int> MarkerColumns(const Screenshot& shot, const Screenshot& bare) {
  int first = -1, last = -1;
  for (int x = 0; x < 640; ++x) {
    for (int y = 60; y < 420; ++y) {
      if (MarkerYellow(shot.At(x, y)) && !MarkerYellow(bare.At(x, y))) {
        if (first < 0) first = x;
        last = x;
        break;
      }
    }
  }
  return {first, last};
}

inline std::string DemoData(const std::string& name) {
  return std::string(TEEMARK_DATA_DIR) + "/DATA/" + name;
}

// The memory manager and the screen's mode words, for the game's readers in the test process.
class ReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    os::MarkMainThread();
    if (!MemIsInitialised()) {
      ASSERT_EQ(MemInit(0x880000, 17301504), 0);
    }
  }
  void TearDown() override { ScrSetModeWordsForTests(2, 16, 4, 1); }
  // The readers convert to what the screen uses: 2 bytes a pixel in 5-6-5 or 5-5-5.
  static void UseFormat(bool fiveSixFive) {
    ScrSetModeWordsForTests(2, fiveSixFive ? 16 : 15, 4, 1);
  }
};

}  // namespace shots
