// Depth masks on the real screen: the masks test screen draws a red square 10 m behind the
// nearest tree of the first hole's tee photograph, over the tree's left edge, and another at half
// the tree's distance below it. Shot headless, the first keeps the photograph's pixels where the
// tree (or anything nearer) stands in front of it and is red elsewhere; the second is red all
// over. The photo screen's shot of the same photograph gives the pixels the mask must keep.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "screenshot.h"

#ifdef TEEMARK_TEST_BUILD

namespace {

using shots::Bgr;

struct Square {
  std::string name;
  int left = 0, top = 0, size = 0;
  long hidden = 0;
};

std::vector<Square> Squares(const std::string& output) {
  std::vector<Square> squares;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("MASKS ", 0) != 0) continue;
    std::istringstream fields(line.substr(6));
    Square s;
    fields >> s.name >> s.left >> s.top >> s.size >> s.hidden;
    squares.push_back(s);
  }
  return squares;
}

bool Red(const Bgr& p) { return p.red >= 240 && p.green < 8 && p.blue < 8; }

shots::Screenshot RunScreen(const char* name, std::string* output) {
  shots::GameRun run;
  // The hole loader reads the course from the start folder's course folders and the borders
  // from its aidata folder, as an installed game has them beside DATA.
  for (const char* folder : {"cd", "coursexx", "course03", "aidata"}) {
    std::filesystem::create_directory_symlink(std::string(TEEMARK_DATA_DIR) + "/" + folder,
                                              run.start / folder);
  }
  // A fixed calendar time: the clouds are the same in both runs.
  run.Run("wait 1500\nshot screen.bmp\nquit\n", {{"TEEMARK_TEST_SCREEN", name},
                                                 {"TEEMARK_PIXEL_FORMAT", "565"},
                                                 {"TEEMARK_FIXED_TIME", "1765497600"}});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  if (output != nullptr) *output = run.output;
  return run.Shot("screen.bmp");
}

TEST(MasksScreen, ATreeHidesTheSquareBehindItAndNotTheOneInFront) {
  std::string output;
  const shots::Screenshot masks = RunScreen("masks", &output);
  ASSERT_TRUE(masks.Valid()) << output;
  const shots::Screenshot photo = RunScreen("photo", nullptr);
  ASSERT_TRUE(photo.Valid());
  const std::vector<Square> squares = Squares(output);
  ASSERT_EQ(squares.size(), 2u) << output;

  const Square& behind = squares[0];
  ASSERT_EQ(behind.name, "behind");
  const long area = static_cast<long>(behind.size) * behind.size;
  EXPECT_GT(behind.hidden, area / 10) << "the tree covers part of it";
  EXPECT_LT(behind.hidden, area * 9 / 10) << "and not all of it";
  long red = 0, kept = 0;
  for (int y = behind.top; y < behind.top + behind.size; ++y) {
    for (int x = behind.left; x < behind.left + behind.size; ++x) {
      if (Red(masks.At(x, y))) {
        ++red;
      } else if (masks.At(x, y) == photo.At(x, y)) {
        ++kept;
      }
    }
  }
  EXPECT_EQ(red, area - behind.hidden);
  EXPECT_EQ(kept, behind.hidden) << "the hidden pixels show the photograph";

  const Square& front = squares[1];
  ASSERT_EQ(front.name, "front");
  EXPECT_EQ(front.hidden, 0);
  long whole = 0;
  for (int y = front.top; y < front.top + front.size; ++y) {
    for (int x = front.left; x < front.left + front.size; ++x) whole += Red(masks.At(x, y)) ? 1 : 0;
  }
  EXPECT_EQ(whole, static_cast<long>(front.size) * front.size);

  // Outside the squares the screen is the photograph.
  long same = 0, total = 0;
  for (int y = 0; y < 480; y += 7) {
    for (int x = 0; x < 640; x += 7) {
      bool inside = false;
      for (const Square& s : squares) {
        inside = inside || (x >= s.left && x < s.left + s.size && y >= s.top && y < s.top + s.size);
      }
      if (inside) continue;
      ++total;
      same += masks.At(x, y) == photo.At(x, y) ? 1 : 0;
    }
  }
  EXPECT_GT(same, total * 95 / 100);
}

}  // namespace

#endif
