// A course photograph on the real screen: the test build's photo screen, shot headless, shows
// the tee photograph of the demo course's first hole with its sky repainted (blue over the
// horizon) and the grass of the hole below, and not the start-up logo it replaces.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "display/tga.h"
#include "screenshot.h"

#ifdef TEEMARK_TEST_BUILD

namespace {

using shots::Bgr;

bool BlueDominant(const Bgr& p) { return p.blue > p.green && p.blue > p.red; }
// Clouds: light and nearly grey.
bool CloudLike(const Bgr& p) {
  const int hi = std::max({p.red, p.green, p.blue}), lo = std::min({p.red, p.green, p.blue});
  return lo > 140 && hi - lo < 40;
}
bool SkyOrCloud(const Bgr& p) { return BlueDominant(p) || CloudLike(p); }
bool GreenDominant(const Bgr& p) { return p.green > p.red && p.green > p.blue; }

// The share of the rows' pixels (0 to 1) that pass.
template <typename Test>
double Share(const shots::Screenshot& shot, int top, int bottom, Test test) {
  int passed = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = 0; x < 640; ++x) passed += test(shot.At(x, y)) ? 1 : 0;
  }
  return static_cast<double>(passed) / ((bottom - top) * 640);
}

class PhotoScreen : public shots::ReaderTest {};

TEST_F(PhotoScreen, TheTeePhotographShowsSkyAboveAndGrassBelow) {
  UseFormat(true);
  shots::GameRun run;
  // The hole loader reads the course from the start folder's course folders and the borders
  // from its aidata folder, as an installed game has them beside DATA.
  for (const char* folder : {"cd", "coursexx", "course03", "aidata"}) {
    std::filesystem::create_directory_symlink(std::string(TEEMARK_DATA_DIR) + "/" + folder,
                                              run.start / folder);
  }
  run.Run("wait 3000\nshot photo.bmp\nquit\n",
          {{"TEEMARK_TEST_SCREEN", "photo"}, {"TEEMARK_PIXEL_FORMAT", "565"},
           // The clouds are seeded from the time of day: a fixed time gives the same sky on
           // every run, so that a cloudy draw cannot cover the rows measured below.
           {"TEEMARK_FIXED_TIME", "1000000"}});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const shots::Screenshot shot = run.Shot("photo.bmp");
  ASSERT_TRUE(shot.Valid()) << run.output;

  // The top of a tee photograph is all sky or its clouds, which are scattered afresh each run;
  // the lower half all ground. (The demo's first tee shot measures about 0.9 and 1.0.)
  EXPECT_GT(Share(shot, 0, 20, SkyOrCloud), 0.6) << "sky share of the top 20 rows";
  EXPECT_GT(Share(shot, 240, 480, GreenDominant), 0.6) << "grass share of the lower half";

  // Not the logo the start-up screen shows.
  PictureRecord logo{};
  logo.format = PicSetFormatBytes(0, 2);
  ASSERT_EQ(TgaLoadPicture(shots::DemoData("VOSTRA.TGA").c_str(), &logo), 0);
  const u16* pixels = nullptr;
  ASSERT_EQ(MemGetPointerFromID(logo.pixels, &pixels), 0);
  int same = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      same += shot.At(x, y) == shots::FromScreenPixel(pixels[y * 640 + x], true) ? 1 : 0;
    }
  }
  MemFreeMemory(&logo.pixels);
  if (logo.extra == kPicExtraMask) MemFreeMemory(&logo.mask);
  EXPECT_LT(same, 640 * 480 / 20);
}

}  // namespace

#endif
