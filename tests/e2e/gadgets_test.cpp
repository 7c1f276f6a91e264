// The real program, headless, on the gadget test screen: a slider moved by its arrow, a page
// click and a thumb drag; an edit box typed into, kept with Enter and restored with Escape; a
// list scrolled; a radio button chosen; and a text channel typing the test's own section.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "display/font.h"
#include "display/tga.h"
#include "screenshot.h"
#include "uiart.h"
#include "winlog.h"

namespace {

using winlog::LogLine;
using winlog::ParseLog;

// The values logged after the slider handled each of its commands, in order: every command is
// logged on arrival (lParam 0) and again once handled, with the slider's value.
std::vector<std::pair<unsigned, unsigned>> SliderResults(const std::vector<LogLine>& log,
                                                         unsigned wid) {
  std::vector<std::pair<unsigned, unsigned>> results;
  for (size_t i = 0; i + 1 < log.size(); ++i) {
    const LogLine& a = log[i];
    const LogLine& b = log[i + 1];
    if (a.wid == wid && a.msg == 273 && a.wParam >= 15 && a.wParam <= 19 && b.wid == wid &&
        b.msg == 273 && b.wParam == a.wParam) {
      results.emplace_back(b.wParam, b.lParam);
      ++i;
    }
  }
  return results;
}

std::vector<std::string> Lines(const std::string& output, const std::string& tag) {
  std::vector<std::string> lines;
  std::istringstream in(output);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(tag, 0) == 0) lines.push_back(line);
  }
  return lines;
}

class Gadgets : public shots::ReaderTest {};

TEST_F(Gadgets, TheGadgetScreenAnswersThePointerAndTheKeys) {
  SKIP_UNLESS_TEST_BUILD();
  shots::GameRun run;
  testsupport::WriteFile(run.start / "TTYTEST.TXT",
                         "[Intro] x\nnot this one\n[gadgets] hello\n"
                         "Typed word by word. ~Then a pause,\\and a new line.\n[Next] y\nno\n");
  run.Run(
      "wait 1500\n"
      "click 270 78\n"       // the stepped slider's right arrow: 10 -> 20
      "wait 200\n"
      "click 230 78\n"       // the track right of the thumb: a page up, 20 -> 30
      "wait 200\n"
      "moveto 255 78\n"      // on the thumb (x 251..262)
      "down left\n"
      "wait 150\n"
      "moveto 100 78\n"      // dragged to the left end
      "wait 150\n"
      "up left\n"            // dropped: 10
      "wait 200\n"
      "click 100 176\n"      // into the edit box
      "wait 100\n"
      "text Jane\n"
      "wait 200\n"
      "shot editing.bmp\n"
      "key Return\n"
      "wait 100\n"
      "click 100 176\n"
      "text Bob\n"
      "key Escape\n"         // back to Jane
      "wait 200\n"
      "click 551 343\n"      // the long list's lower arrow: one row down
      "wait 200\n"
      "click 440 106\n"      // the second radio button
      "wait 2500\n"
      "shot end.bmp\n"
      "quit\n",
      {{"TEEMARK_TEST_SCREEN", "gadgets"}});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::vector<LogLine> log = ParseLog(run.output);

  // Arrow, page and drag, each with the slider's value once handled.
  EXPECT_EQ(SliderResults(log, 9301),
            (std::vector<std::pair<unsigned, unsigned>>{{16, 20}, {18, 30}, {19, 10}}))
      << run.output;
  // Enter keeps the typed text; Escape brings it back after more typing.
  EXPECT_EQ(Lines(run.output, "GADTEXT"),
            (std::vector<std::string>{"GADTEXT 9304 Jane", "GADTEXT 9304 Jane"}));
  // The channel typed the whole section (the section's name matched without case) and ended.
  EXPECT_EQ(Lines(run.output, "TTYLOG").size(), 1u) << run.output;
  EXPECT_NE(run.output.find("TTYLOG"), std::string::npos);
  EXPECT_NE(Lines(run.output, "TTYLOG").at(0).find(" 3"), std::string::npos);

  const auto ui = MkUiPalette();
  const shots::Bgr highlight = shots::FromColour(ui[20 * 3 + 2], ui[20 * 3 + 1], ui[20 * 3], true);

  // While editing, the caret stands in the highlight colour right after "Jane" in font 6, from
  // the box's top + 1 to its bottom - 3 (the box is 240 x 20 at (40, 166)).
  const shots::Screenshot editing = run.Shot("editing.bmp");
  ASSERT_TRUE(editing.Valid());
  ASSERT_EQ(ScrLoadFont(6, shots::DemoData(ScrGetFontFileName(6)).c_str()), 0);
  ScrSetFont(6);
  u16 width = 0, height = 0;
  ASSERT_EQ(ScrGetTextExtent("Jane", &width, &height), 0);
  EXPECT_EQ(editing.At(40 + 6 + width, 183), highlight);
  EXPECT_EQ(editing.At(40 + 6 + width, 167), highlight);
  ScrFreeFonts();

  const shots::Screenshot end = run.Shot("end.bmp");
  ASSERT_TRUE(end.Valid());
  // The vertical slider (at (360, 60), 150 high) stands at position 0: its thumb at the bottom
  // of the track (77 + 116 - 12 = 181), drawn from SLDMKVT1.TGA.
  PictureRecord thumb{};
  UseFormat(true);
  ASSERT_EQ(TgaLoadPicture(shots::DemoData("SLDMKVT1.TGA").c_str(), &thumb), 0);
  const u16* pixels = nullptr;
  MemGetPointerFromID(thumb.pixels, &pixels);
  EXPECT_EQ(end.At(360 + 8, 181 + 6), shots::FromScreenPixel(pixels[6 * thumb.width + 8], true));
  MemFreeMemory(&thumb.pixels);
  // Three rows in five windows: the fourth and fifth row windows (y 284 and 304) show only the
  // panel behind them.
  EXPECT_EQ(end.At(60, 290), end.At(200, 290));
  EXPECT_EQ(end.At(60, 310), end.At(200, 310));
  // The channel's window (196 x 52 at (39, 376)) holds text in the highlight colour.
  int ink = 0;
  for (int y = 376; y < 428; ++y) {
    for (int x = 39; x < 235; ++x) ink += end.At(x, y) == highlight ? 1 : 0;
  }
  EXPECT_GT(ink, 40);  // full-ink pixels of the anti-aliased letters; none without text
}

}  // namespace
