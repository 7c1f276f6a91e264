// The DirectDraw-like surfaces: formats, locks, rectangle copies and the front-surface BMP.

#include "platform/display.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/input.h"
#include "support/process.h"

namespace {

using testsupport::ReadFile;
using testsupport::TempFolder;

// Assembles a little-endian value byte by byte, so the result does not depend on the host's byte
// order. Each char goes through uint8_t first, because a signed char of 0x80 or more would spread
// its sign over the higher bits. The top byte is widened before its shift to keep it out of an
// int's sign bit. The string must hold at least at + 4 bytes.
uint32_t U32At(const std::string& bytes, size_t at) {
  return static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8 |
         static_cast<uint8_t>(bytes[at + 2]) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24;
}

struct Bgr {
  int blue;
  int green;
  int red;
  bool operator==(const Bgr&) const = default;
};

// The pixel at screen (x, y) of a 640x480 24-bit BMP written bottom row first.
Bgr BmpPixel(const std::string& bmp, int x, int y) {
  // The word at 10 is where the pixels start. A row is 640 * 3 = 1920 bytes, already a multiple of
  // 4, so BMP row padding never arises. With pixels starting at 54, screen (0, 0) lies at 54 + 479
  // * 1920 = 919734.
  const size_t at = U32At(bmp, 10) + static_cast<size_t>(479 - y) * 640 * 3 + x * 3;
  return {static_cast<uint8_t>(bmp[at]), static_cast<uint8_t>(bmp[at + 1]),
          static_cast<uint8_t>(bmp[at + 2])};
}

class Surfaces : public ::testing::Test {
 protected:
  // Values inherited from the shell would otherwise change the format or make a release write a
  // file.
  void SetUp() override {
    unsetenv("TEEMARK_PIXEL_FORMAT");
    unsetenv("TEEMARK_SCREENSHOT");
  }
  // The screenshot variable goes first, because releasing the surfaces writes the front surface to
  // the path it names.
  void TearDown() override {
    unsetenv("TEEMARK_SCREENSHOT");
    disp::ReleaseSurfaces();
    unsetenv("TEEMARK_PIXEL_FORMAT");
  }

  // The pointer is used after the unlock, so the tests rely on the pixel memory staying in place
  // until the surfaces are released. EXPECT does not stop the test: a lock that fails without
  // storing an address gives the caller null.
  static uint16_t* Pixels(disp::Surface surface) {
    uint16_t* pixels = nullptr;
    int pitch = 0;
    EXPECT_TRUE(disp::LockSurface(surface, &pixels, &pitch));
    EXPECT_TRUE(disp::UnlockSurface(surface));
    return pixels;
  }
  static void Fill(disp::Surface surface, uint16_t value) {
    uint16_t* pixels = Pixels(surface);
    for (int i = 0; i < 640 * 480; ++i) pixels[i] = value;
  }
};

TEST_F(Surfaces, FormatIsFiveSixFiveUnlessTheEnvironmentAsksForFiveFiveFive) {
  struct Case {
    const char* env;
    disp::PixelFormat expected;
  };
  // Both formats report 16 bits, though 555 uses only 15 of them: its masks together make 0x7FFF.
  // A null env means the variable is unset.
  const Case cases[] = {
      {nullptr, {16, 0xF800, 0x07E0, 0x001F}},
      {"565", {16, 0xF800, 0x07E0, 0x001F}},
      {"555", {16, 0x7C00, 0x03E0, 0x001F}},
  };
  for (const Case& c : cases) {
    if (c.env) {
      setenv("TEEMARK_PIXEL_FORMAT", c.env, 1);
    } else {
      unsetenv("TEEMARK_PIXEL_FORMAT");
    }
    ASSERT_TRUE(disp::CreateSurfaces());
    disp::PixelFormat format;
    ASSERT_TRUE(disp::GetPixelFormat(&format));
    EXPECT_EQ(format.rgbBitCount, c.expected.rgbBitCount) << (c.env ? c.env : "default");
    EXPECT_EQ(format.redMask, c.expected.redMask);
    EXPECT_EQ(format.greenMask, c.expected.greenMask);
    EXPECT_EQ(format.blueMask, c.expected.blueMask);
    // Without this the next case would meet existing surfaces, and CreateSurfaces keeps what those
    // hold.
    disp::ReleaseSurfaces();
  }
}

TEST_F(Surfaces, LocksGiveDistinctBlackSurfacesWithARowStepOf1280AndNest) {
  disp::PixelFormat format;
  uint16_t* pixels = nullptr;
  int pitch = 0;
  // Before CreateSurfaces there is nothing to describe, lock or restore, and each call reports
  // that by returning false.
  EXPECT_FALSE(disp::GetPixelFormat(&format));
  EXPECT_FALSE(disp::LockSurface(disp::Surface::kBack, &pixels, &pitch));
  EXPECT_FALSE(disp::RestoreSurface(disp::Surface::kBack));

  ASSERT_TRUE(disp::CreateSurfaces());
  ASSERT_TRUE(disp::LockSurface(disp::Surface::kBack, &pixels, &pitch));
  // The pitch is in bytes, 640 pixels of 2 bytes, while the pixel pointer steps in uint16_t.
  EXPECT_EQ(pitch, 1280);
  EXPECT_EQ(pixels[0], 0);
  EXPECT_EQ(pixels[640 * 480 - 1], 0);
  uint16_t* again = nullptr;
  // Locks are counted: after two locks the first unlock leaves the surface locked, the second
  // frees it and a third is refused.
  ASSERT_TRUE(disp::LockSurface(disp::Surface::kBack, &again, &pitch));
  EXPECT_EQ(again, pixels);
  EXPECT_TRUE(disp::UnlockSurface(disp::Surface::kBack));
  EXPECT_TRUE(disp::IsSurfaceLocked(disp::Surface::kBack));
  EXPECT_TRUE(disp::UnlockSurface(disp::Surface::kBack));
  EXPECT_FALSE(disp::IsSurfaceLocked(disp::Surface::kBack));
  EXPECT_FALSE(disp::UnlockSurface(disp::Surface::kBack));

  EXPECT_NE(Pixels(disp::Surface::kFront), pixels);
  EXPECT_TRUE(disp::RestoreSurface(disp::Surface::kFront));
  // Making them again keeps what they hold.
  pixels[7] = 0x1234;
  ASSERT_TRUE(disp::CreateSurfaces());
  EXPECT_EQ(Pixels(disp::Surface::kBack)[7], 0x1234);
}

TEST_F(Surfaces, BltCopiesExactlyTheRectangle) {
  ASSERT_TRUE(disp::CreateSurfaces());
  uint16_t* back = Pixels(disp::Surface::kBack);
  // Since 7 is odd, the 16-bit values repeat only after 65536 pixels, so a copy that is off by a
  // column or a row shows up.
  for (int i = 0; i < 640 * 480; ++i) back[i] = static_cast<uint16_t>(i * 7 + 1);
  // Right and bottom are exclusive: columns 10 to 12 and rows 20 to 21, which makes the 6 pixels
  // counted below.
  const disp::Rect rect{10, 20, 13, 22};
  ASSERT_TRUE(disp::Blt(disp::Surface::kFront, rect, disp::Surface::kBack, rect));
  const uint16_t* front = Pixels(disp::Surface::kFront);
  int copied = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const bool inside = x >= 10 && x < 13 && y >= 20 && y < 22;
      const uint16_t expected = inside ? back[y * 640 + x] : 0;
      ASSERT_EQ(front[y * 640 + x], expected) << x << "," << y;
      copied += inside;
    }
  }
  EXPECT_EQ(copied, 6);

  // The whole screen, and a copy within one surface that overlaps itself.
  const disp::Rect all{0, 0, 640, 480};
  ASSERT_TRUE(disp::Blt(disp::Surface::kFront, all, disp::Surface::kBack, all));
  EXPECT_EQ(front[479 * 640 + 639], back[479 * 640 + 639]);
  // The copy moves rows 1 to 478 down to rows 2 to 479, so row 2 must end with what row 1 held:
  // 640 * 7 + 1 = 4481 in its first pixel.
  const uint16_t below = back[1 * 640 + 0];
  ASSERT_TRUE(
      disp::Blt(disp::Surface::kBack, {0, 2, 640, 480}, disp::Surface::kBack, {0, 1, 640, 479}));
  EXPECT_EQ(back[2 * 640 + 0], below);
}

TEST_F(Surfaces, BltRefusesRectanglesItCannotCopyAndCopiesNothing) {
  ASSERT_TRUE(disp::CreateSurfaces());
  // White against the black front surface makes a single wrongly copied pixel visible.
  Fill(disp::Surface::kBack, 0xFFFF);
  // In order: each edge just outside the screen, then no width, no height, and left beyond right.
  const disp::Rect bad[] = {
      {-1, 0, 10, 10}, {0, -1, 10, 10}, {630, 0, 641, 10}, {0, 470, 10, 481},
      {5, 5, 5, 10},   {5, 5, 10, 5},   {10, 10, 5, 20},
  };
  for (const disp::Rect& r : bad) {
    EXPECT_FALSE(disp::Blt(disp::Surface::kFront, r, disp::Surface::kBack, r))
        << r.left << "," << r.top << "," << r.right << "," << r.bottom;
  }
  // Both rectangles fit the screen, but their widths differ, and Blt does not stretch.
  EXPECT_FALSE(
      disp::Blt(disp::Surface::kFront, {0, 0, 10, 10}, disp::Surface::kBack, {0, 0, 20, 10}));
  const uint16_t* front = Pixels(disp::Surface::kFront);
  for (int i = 0; i < 640 * 480; ++i) ASSERT_EQ(front[i], 0) << i;
}

TEST_F(Surfaces, FrontBmpWidensEachFieldSoWhiteStaysWhite) {
  struct Case {
    const char* format;
    uint16_t white, red, green, blue, grey;
    Bgr greyBgr;
  };
  // A 5-bit field v widens to v << 3 | v >> 2, so 31 gives 248 + 7 = 255 and 16 gives 128 + 4 =
  // 132. A 6-bit field uses v << 2 | v >> 4, so 32 gives 128 + 2 = 130.
  const Case cases[] = {
      // 0x8410: red 16, green 32, blue 16 -> 132, 130, 132 with the top bits repeated.
      {"565", 0xFFFF, 0xF800, 0x07E0, 0x001F, 0x8410, {132, 130, 132}},
      {"555", 0x7FFF, 0x7C00, 0x03E0, 0x001F, 0x4210, {132, 132, 132}},
  };
  for (const Case& c : cases) {
    setenv("TEEMARK_PIXEL_FORMAT", c.format, 1);
    ASSERT_TRUE(disp::CreateSurfaces());
    uint16_t* front = Pixels(disp::Surface::kFront);
    // A different colour in each corner exposes flipped rows, mirrored columns or swapped
    // channels.
    front[0] = c.white;               // top left
    front[639] = c.red;               // top right
    front[479 * 640] = c.green;       // bottom left
    front[479 * 640 + 639] = c.blue;  // bottom right
    front[240 * 640 + 320] = c.grey;
    TempFolder folder;
    const std::string file = folder / "front.bmp";
    ASSERT_TRUE(disp::WriteFrontBmp(file.c_str()));
    const std::string bmp = ReadFile(file);
    // A 14-byte file header and a 40-byte info header come before the pixels.
    ASSERT_EQ(bmp.size(), 54u + 640 * 480 * 3) << c.format;
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    // The BMP header keeps the file size at 2, the width at 18, the height at 22 and the bits per
    // pixel at 28. A positive height means the bottom row comes first.
    EXPECT_EQ(U32At(bmp, 2), bmp.size());
    EXPECT_EQ(U32At(bmp, 18), 640u);
    EXPECT_EQ(U32At(bmp, 22), 480u);
    EXPECT_EQ(static_cast<uint8_t>(bmp[28]), 24);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(BmpPixel(bmp, 0, 0), (Bgr{255, 255, 255})) << c.format;
    EXPECT_EQ(BmpPixel(bmp, 639, 0), (Bgr{0, 0, 255}));
    EXPECT_EQ(BmpPixel(bmp, 0, 479), (Bgr{0, 255, 0}));
    EXPECT_EQ(BmpPixel(bmp, 639, 479), (Bgr{255, 0, 0}));
    EXPECT_EQ(BmpPixel(bmp, 320, 240), c.greyBgr);
    EXPECT_EQ(BmpPixel(bmp, 1, 1), (Bgr{0, 0, 0}));
    disp::ReleaseSurfaces();
  }
}

TEST_F(Surfaces, ScreenshotIsWrittenOnReleaseAndByTheInputScript) {
  TempFolder folder;
  const std::string atEnd = folder / "end.bmp";
  const std::string byScript = folder / "script.bmp";
  EXPECT_FALSE(disp::WriteFrontBmp(atEnd.c_str()));  // no surfaces yet

  setenv("TEEMARK_SCREENSHOT", atEnd.c_str(), 1);
  ASSERT_TRUE(disp::CreateSurfaces());
  Pixels(disp::Surface::kFront)[5] = 0xFFFF;
  ASSERT_TRUE(in::LoadScript("shot " + byScript + "\n", "test"));
  // The bound makes a script that never finishes fail the test instead of hanging it.
  for (int i = 0; i < 5 && !in::ScriptFinished(); ++i) in::PumpScript();
  ASSERT_TRUE(testsupport::FileExists(byScript));
  EXPECT_EQ(BmpPixel(ReadFile(byScript), 5, 0), (Bgr{255, 255, 255}));
  EXPECT_FALSE(testsupport::FileExists(atEnd));

  // Painted after the script's shot, so finding it in the second file shows that the release wrote
  // the surface as it was at that moment.
  Pixels(disp::Surface::kFront)[6] = 0xF800;
  disp::ReleaseSurfaces();
  ASSERT_TRUE(testsupport::FileExists(atEnd));
  EXPECT_EQ(BmpPixel(ReadFile(atEnd), 6, 0), (Bgr{0, 0, 255}));
  // Released twice: nothing more happens.
  std::filesystem::remove(atEnd);
  disp::ReleaseSurfaces();
  EXPECT_FALSE(testsupport::FileExists(atEnd));
}

TEST_F(Surfaces, HeadlessWindowPresentsAndHasNoVerticalBlank) {
  EXPECT_FALSE(disp::WaitForVerticalBlank());  // no window
  ASSERT_TRUE(disp::CreateSurfaces());
  disp::PresentFront();  // no window: nothing to show, nothing breaks
  ASSERT_TRUE(disp::CreateMainWindow("The Teemark", nullptr));
  Fill(disp::Surface::kBack, 0x07E0);
  ASSERT_TRUE(
      disp::Blt(disp::Surface::kFront, {0, 0, 640, 480}, disp::Surface::kBack, {0, 0, 640, 480}));
  disp::PresentFront();
  disp::PumpEvents();
  // Even with a window open the headless driver has no blank to wait for, so the result stays
  // false.
  EXPECT_FALSE(disp::WaitForVerticalBlank());
  disp::DestroyMainWindow();
}

// SDL falls back to its offscreen driver when no display answers, and the game then ran unseen.
// A window is headless only when a headless driver is asked for by name (as the tests ask for
// theirs); otherwise a display that does not answer, or none at all, fails the window, which the
// game reports as the window it could not open. Display :9997 is one nobody serves.
TEST_F(Surfaces, AWindowNoDisplayShowsFailsUnlessHeadlessWasAskedFor) {
  // An unset variable and an empty one are different states, so a flag records which it was. The
  // value is copied because later setenv and unsetenv calls may invalidate getenv's pointer.
  struct Saved {
    const char* name;
    std::string value;
    bool set;
  };
  std::vector<Saved> saved;
  for (const char* name : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    saved.push_back({name, value ? value : "", value != nullptr});
  }
  unsetenv("SDL_VIDEODRIVER");
  unsetenv("WAYLAND_DISPLAY");
  // The cast gives both list elements the type const char*; a bare nullptr would leave the list's
  // type undeducible.
  for (const char* display : {":9997", static_cast<const char*>(nullptr)}) {
    SCOPED_TRACE(display ? display : "no DISPLAY");
    if (display) {
      setenv("DISPLAY", display, 1);
    } else {
      unsetenv("DISPLAY");
    }
    // EXPECT rather than ASSERT, so that a failure still reaches the loop that restores the
    // environment.
    EXPECT_FALSE(disp::CreateMainWindow("The Teemark", nullptr));
  }
  // DISPLAY is still unset from the last pass, so the driver's name alone makes this window
  // succeed.
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  EXPECT_TRUE(disp::CreateMainWindow("The Teemark", nullptr));
  disp::DestroyMainWindow();
  for (const Saved& s : saved) {
    if (s.set) {
      setenv(s.name, s.value.c_str(), 1);
    } else {
      unsetenv(s.name);
    }
  }
}

}  // namespace
