// The real program started headless: what reaches its front surface is written as a BMP at the
// end (TEEMARK_SCREENSHOT) and where the input script asks ("shot").
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/teststart.h"
#include "startfolder.h"
#include "support/process.h"
#include "winlog.h"

namespace {

using testsupport::Child;
using testsupport::FileExists;
using testsupport::ReadFile;
using testsupport::TempFolder;
using testsupport::WriteFile;

// Runs the game binary headless in a temporary start folder and checks that its last frame is the
// demo logo as a 16-bit surface would show it. Game builds the folder, and its Run writes the
// script, starts the child and blocks until it exits, so screenshots are read only afterwards. The
// expected colours come from the logo TGA, decoded here and narrowed by Through16. The actual ones
// come from the BMP through BmpPixel. Both sides meet as ScreenBgr values, once for each pixel
// format.
uint32_t U32At(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  // Little-endian, so the highest byte goes in first. The cast matters where char is signed: a
  // byte of 0x80 or more would otherwise spread ones over the upper bits.
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
  return value;
}
uint16_t U16At(const std::string& bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1])
                                                                     << 8);
}

// Blue comes first, as in the bytes of both file formats. The fields are int so that they print as
// numbers, not characters.
struct ScreenBgr {
  int blue = 0;
  int green = 0;
  int red = 0;
  bool operator==(const ScreenBgr&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ScreenBgr& p) {
  return out << "(b " << p.blue << ", g " << p.green << ", r " << p.red << ")";
}

ScreenBgr BmpPixel(const std::string& bmp, int x, int y) {
  // Rows are stored bottom first: y 479 starts the pixel data and y 0 lies 479 * 1920 bytes
  // further on. A row of 1920 bytes is a multiple of 4, so BMP adds no padding. The coordinates
  // are not range-checked.
  const size_t at = U32At(bmp, 10) + static_cast<size_t>(479 - y) * 640 * 3 + x * 3;
  return {static_cast<uint8_t>(bmp[at]), static_cast<uint8_t>(bmp[at + 1]),
          static_cast<uint8_t>(bmp[at + 2])};
}

// A true-colour TGA (types 2 and 10, 24 or 32 bits) as rows of pixels, top row first.
std::optional<std::vector<std::vector<ScreenBgr>>> ReadTga(const std::string& file) {
  if (file.size() < 18) return std::nullopt;
  const int type = static_cast<uint8_t>(file[2]);
  const int width = U16At(file, 12);
  const int height = U16At(file, 14);
  const int bytes = static_cast<uint8_t>(file[16]) / 8;
  const bool topFirst = (static_cast<uint8_t>(file[17]) & 0x20) != 0;
  if ((type != 2 && type != 10) || (bytes != 3 && bytes != 4)) return std::nullopt;
  // The pixels follow the 18-byte header and an ID field whose length is in byte 0.
  size_t at = 18 + static_cast<uint8_t>(file[0]);
  std::vector<ScreenBgr> pixels;
  // Takes the next pixel and moves on by its full size, so a 32-bit pixel's fourth byte is
  // skipped. Gives nothing if the file ends first.
  auto take = [&]() -> std::optional<ScreenBgr> {
    if (at + bytes > file.size()) return std::nullopt;
    const ScreenBgr p{static_cast<uint8_t>(file[at]), static_cast<uint8_t>(file[at + 1]),
                static_cast<uint8_t>(file[at + 2])};
    at += bytes;
    return p;
  };
  // Widened before multiplying, since two 16-bit sizes can overflow an int.
  const size_t total = static_cast<size_t>(width) * height;
  while (pixels.size() < total) {
    if (type == 2) {
      const auto p = take();
      if (!p) return std::nullopt;
      pixels.push_back(*p);
      continue;
    }
    if (at >= file.size()) return std::nullopt;
    const int packet = static_cast<uint8_t>(file[at++]);
    // The low seven bits hold the count less one: 0x83 repeats one pixel four times, 0x03 is
    // followed by four separate pixels.
    const int count = (packet & 127) + 1;
    if (packet & 128) {
      const auto p = take();
      if (!p) return std::nullopt;
      for (int i = 0; i < count; ++i) pixels.push_back(*p);
    } else {
      for (int i = 0; i < count; ++i) {
        const auto p = take();
        if (!p) return std::nullopt;
        pixels.push_back(*p);
      }
    }
  }
  std::vector<std::vector<ScreenBgr>> rows(height);
  for (int y = 0; y < height; ++y) {
    const int source = topFirst ? y : height - 1 - y;
    rows[y].assign(pixels.begin() + source * width, pixels.begin() + (source + 1) * width);
  }
  return rows;
}

// What a 24-bit colour looks like after the trip through a 16-bit surface and the BMP writer.
int Through(int value, int bits) {
  // For 200 in 5 bits: the field is 25, wide is 200, and its top bits fill the low ones, giving
  // 206. In 6 bits it gives 203.
  const int field = value >> (8 - bits);
  const int wide = field << (8 - bits);
  return wide | (wide >> bits);
}
ScreenBgr Through16(const ScreenBgr& p, bool fiveSixFive) {
  return {Through(p.blue, 5), Through(p.green, fiveSixFive ? 6 : 5), Through(p.red, 5)};
}

struct Game {
  TempFolder start;
  TempFolder home;

  Game() {
    EXPECT_TRUE(testsupport::WriteTestStartFolder(start.path()));
    // The demo data's pictures, where the start folder's teemark.ini looks for them.
    const std::string data = std::string(TEEMARK_DATA_DIR) + "/DATA";
    if (std::filesystem::exists(data))
      std::filesystem::create_directory_symlink(data, start / "DATA");
    // The sound banks the sound start-up loads.
    std::filesystem::create_directory_symlink(std::string(TEEMARK_DATA_DIR) + "/SFX", start / "SFX");
  }

  // The environment is a copy, and the entries set here replace the caller's. Returns the exit
  // code and leaves the program's text in output.
  int Run(const std::string& script, std::map<std::string, std::string> env) {
    WriteFile(start / "script.txt", script);
    env["TEEMARK_HOME"] = home.path();
    env["SDL_VIDEODRIVER"] = "offscreen";
    env["SDL_AUDIODRIVER"] = "dummy";
    env["TEEMARK_INPUT"] = start / "script.txt";
    env["TEEMARK_SCREENSHOT"] = "end.bmp";
    Child game(TEEMARK_BINARY, {"-wireplay"}, start.path(), env);
    EXPECT_TRUE(game.started());
    const int code = game.Wait();
    output = game.Output();
    return code;
  }

  std::string output;
};

void ExpectScreenBmp(const std::string& bmp) {
  // 54 bytes of headers, then 921600 of pixels.
  ASSERT_EQ(bmp.size(), 54u + 640 * 480 * 3);
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  EXPECT_EQ(U32At(bmp, 18), 640u);
  EXPECT_EQ(U32At(bmp, 22), 480u);
  EXPECT_EQ(U16At(bmp, 28), 24);
}

class ScreenShots : public ::testing::TestWithParam<const char*> {};

// On the title card, which the test screen "title" leaves in place of the main menu.
TEST_P(ScreenShots, EndAndScriptShotsShowTheLogo) {
  SKIP_UNLESS_TEST_BUILD();
  Game game;
  const bool fiveSixFive = std::string(GetParam()) == "565";
  ASSERT_EQ(game.Run("ready\nwait 200\nshot during.bmp\nquit\n",
                     {{"TEEMARK_PIXEL_FORMAT", GetParam()}, {"TEEMARK_TEST_SCREEN", "title"}}),
            0)
      << game.output;
  ASSERT_TRUE(FileExists(game.start / "end.bmp")) << game.output;
  ASSERT_TRUE(FileExists(game.start / "during.bmp")) << game.output;
  const std::string end = ReadFile(game.start / "end.bmp");
  ExpectScreenBmp(end);
  ExpectScreenBmp(ReadFile(game.start / "during.bmp"));

  const std::string logoFile = std::string(TEEMARK_DATA_DIR) + "/DATA/VOSTRA.TGA";
  ASSERT_TRUE(FileExists(logoFile)) << "the demo data has no logo";
  const auto logo = ReadTga(ReadFile(logoFile));
  ASSERT_TRUE(logo.has_value());
  // These sizes keep the indexing below in range.
  ASSERT_EQ(logo->size(), 480u);
  ASSERT_EQ(logo->front().size(), 640u);
  // The corners and a spread of places between them, away from the pointer in the middle.
  for (int y : {0, 1, 97, 200, 333, 478, 479}) {
    for (int x : {0, 1, 160, 300, 421, 638, 639}) {
      EXPECT_EQ(BmpPixel(end, x, y), Through16((*logo)[y][x], fiveSixFive)) << x << "," << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, ScreenShots, ::testing::Values("565", "555"),
                         [](const auto& info) { return std::string("Format") + info.param; });

}  // namespace
