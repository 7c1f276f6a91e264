// The start-up screen of the real program, headless: the logo fills the screen and the arrow
// cursor follows the pointer with its hot spot on it, leaving nothing behind where it was. The
// expected screens are built from the demo data with the game's own picture readers.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "display/picture.h"
#include "display/tga.h"
#include "screenshot.h"
#include "winlog.h"

namespace {

using shots::FromScreenPixel;

struct Point {
  int x = 0;
  int y = 0;
};

// The arrow, cursor 0, and its hot spot inside the picture.
constexpr const char* kArrowFile = "CURSOR1.P24";
constexpr Point kArrowHotSpot{5, 1};

std::vector<u16> Pixels(MemHandle block, size_t count) {
  const u16* pixels = nullptr;
  EXPECT_EQ(MemGetPointerFromID(block, &pixels), 0);
  return pixels != nullptr ? std::vector<u16>(pixels, pixels + count) : std::vector<u16>{};
}

class StartScreen : public shots::ReaderTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    shots::ReaderTest::SetUp();
    fiveSixFive_ = std::string(GetParam()) == "565";
    UseFormat(fiveSixFive_);

    PictureRecord logo{};
    logo.format = PicSetFormatBytes(0, 2);
    ASSERT_EQ(TgaLoadPicture(shots::DemoData("VOSTRA.TGA").c_str(), &logo), 0);
    ASSERT_EQ(logo.width, 640);
    ASSERT_EQ(logo.height, 480);
    logo_ = Pixels(logo.pixels, 640 * 480);
    MemFreeMemory(&logo.pixels);
    if (logo.extra == kPicExtraMask) MemFreeMemory(&logo.mask);

    MemHandle arrow = 0;
    PcxHeader header{};
    ASSERT_EQ(ScrLoadPcx(shots::DemoData(kArrowFile).c_str(), &arrow, &header), 0);
    arrowWidth_ = header.xmax;
    arrowHeight_ = header.ymax;
    arrow_ = Pixels(arrow, static_cast<size_t>(arrowWidth_) * arrowHeight_);
    MemFreeMemory(&arrow);
  }

  // The logo with the arrow's hot spot at `pointer`: the arrow covers the logo except where it
  // holds the key colour, and whatever falls off the screen is cut.
  std::vector<u16> Expected(Point pointer) const {
    const u16 key = fiveSixFive_ ? 0xF81F : 0x7C1F;
    std::vector<u16> screen = logo_;
    for (int row = 0; row < arrowHeight_; ++row) {
      for (int column = 0; column < arrowWidth_; ++column) {
        const int x = pointer.x - kArrowHotSpot.x + column;
        const int y = pointer.y - kArrowHotSpot.y + row;
        const u16 pixel = arrow_[row * arrowWidth_ + column];
        if (x < 0 || y < 0 || x >= 640 || y >= 480 || pixel == key) continue;
        screen[y * 640 + x] = pixel;
      }
    }
    return screen;
  }

  // Every pixel of the shot against the expected screen; the first few differences are named.
  void ExpectScreen(const shots::Screenshot& shot, const std::vector<u16>& expected) const {
    ASSERT_TRUE(shot.Valid());
    int wrong = 0;
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 640; ++x) {
        const shots::Bgr want = FromScreenPixel(expected[y * 640 + x], fiveSixFive_);
        if (shot.At(x, y) == want) continue;
        if (++wrong <= 5) {
          ADD_FAILURE() << "at " << x << "," << y << ": " << shot.At(x, y) << " instead of "
                        << want;
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }

  bool fiveSixFive_ = true;
  std::vector<u16> logo_;
  std::vector<u16> arrow_;
  int arrowWidth_ = 0;
  int arrowHeight_ = 0;
};

// The title card stays when no screen opens over it: the test screen "title".
TEST_P(StartScreen, LogoFillsTheScreenAndTheArrowFollowsThePointer) {
  SKIP_UNLESS_TEST_BUILD();
  // The arrow must show on the logo at all, or the comparison proves nothing of it.
  const Point middle{320, 240};
  int arrowShows = 0;
  const std::vector<u16> withArrow = Expected(middle);
  for (size_t i = 0; i < withArrow.size(); ++i) arrowShows += withArrow[i] != logo_[i];
  ASSERT_GT(arrowShows, 40);

  shots::GameRun run;
  // The pointer starts in the middle of the screen; it is moved away and back so that the
  // first shot is taken once the game reads its input. The last two places are the screen's
  // corners, where the arrow is cut by its edges.
  run.Run(
      "moveto 330 250\nmoveto 320 240\nwait 200\nshot start.bmp\n"
      "moveto 200 150\nwait 200\nshot first.bmp\n"
      "moveto 437 301\nwait 200\nshot second.bmp\n"
      "moveto 639 479\nwait 200\nshot corner.bmp\n"
      "moveto 2 0\nwait 200\nshot topleft.bmp\n"
      "quit\n",
      {{"TEEMARK_PIXEL_FORMAT", GetParam()}, {"TEEMARK_TEST_SCREEN", "title"}});
  ASSERT_EQ(run.exitCode, 0) << run.output;

  const std::pair<const char*, Point> shotsTaken[] = {
      {"start.bmp", middle}, {"first.bmp", {200, 150}}, {"second.bmp", {437, 301}},
      {"corner.bmp", {639, 479}}, {"topleft.bmp", {2, 0}}};
  for (const auto& [file, pointer] : shotsTaken) {
    SCOPED_TRACE(file);
    ExpectScreen(run.Shot(file), Expected(pointer));
  }
}

TEST_P(StartScreen, AStartFolderWhoseIniNamesADataTreeElsewhereShowsTheLogo) {
  SKIP_UNLESS_TEST_BUILD();
  // The data tree lies in a folder of its own; the start folder holds only teemark.ini (whose
  // data paths name that tree) and WARNINGS.TXT. Fonts, palettes, the logo and the cursors
  // must all come from where the ini says, not from a DATA beside the program.
  testsupport::TempFolder elsewhere;
  std::filesystem::create_directory_symlink(std::string(TEEMARK_DATA_DIR) + "/DATA",
                                            elsewhere / "DATA");
  ASSERT_TRUE(MkWriteStartFolder(elsewhere.path()));
  shots::GameRun run;
  std::filesystem::remove(run.start / "DATA");
  std::filesystem::copy_file(elsewhere / "teemark.ini", run.start / "teemark.ini",
                             std::filesystem::copy_options::overwrite_existing);
  ASSERT_FALSE(std::filesystem::exists(run.start / "DATA"));
  run.Run("moveto 330 250\nmoveto 320 240\nwait 200\nshot start.bmp\nquit\n",
          {{"TEEMARK_PIXEL_FORMAT", GetParam()}, {"TEEMARK_TEST_SCREEN", "title"}});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  ExpectScreen(run.Shot("start.bmp"), Expected({320, 240}));
}

INSTANTIATE_TEST_SUITE_P(Formats, StartScreen, ::testing::Values("565", "555"),
                         [](const auto& info) { return std::string("Format") + info.param; });

}  // namespace
