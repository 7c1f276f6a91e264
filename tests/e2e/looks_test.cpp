// The real program on the looks test screen (test build): buttons clicked, pressed and left,
// the message dialogue's notices and question answered through the input script, and what the
// screenshots show of faces blended over the picture, a pressed face and a disabled button.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "display/picture.h"
#include "display/tga.h"
#include "screenshot.h"
#include "winlog.h"

namespace {

using winlog::LogLine;
using winlog::ParseLog;

// Screen 9200's ids and log messages (src/testscreens/looksscreen.h).
constexpr unsigned kScreen = 9200;
constexpr unsigned kOk = 9213;
constexpr unsigned kAnswer = 1100;
constexpr unsigned kStyle = 1101;

std::vector<unsigned> Answers(const std::vector<LogLine>& log) {
  std::vector<unsigned> out;
  for (const LogLine& l : log) {
    if (l.wid == kScreen && l.msg == kAnswer) out.push_back(l.wParam);
  }
  return out;
}

// A TGA of the demo data as 24-bit pixels (blue, green, red) and, for 32-bit files, its alpha.
struct Picture {
  int width = 0;
  std::vector<uint8_t> bgr;
  std::vector<uint8_t> alpha;
  shots::Bgr At(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * width + x) * 3;
    return {bgr[i], bgr[i + 1], bgr[i + 2]};
  }
};

class LooksRun : public shots::ReaderTest {
 protected:
  Picture Load(const std::string& path) {
    PictureRecord record{};
    record.format = PicSetFormatBytes(0, 3);
    EXPECT_EQ(TgaLoadPicture(path.c_str(), &record), 0) << path;
    Picture p;
    p.width = record.width;
    const u8* pixels = nullptr;
    MemGetPointerFromID(record.pixels, &pixels);
    p.bgr.assign(pixels, pixels + size_t{record.width} * record.height * 3);
    if (record.extra == kPicExtraMask) {
      const u8* mask = nullptr;
      MemGetPointerFromID(record.mask, &mask);
      p.alpha.assign(mask, mask + size_t{record.width} * record.height);
    }
    ScrFreePicture(&record);
    return p;
  }
  // A 24-bit colour as the 5-6-5 screen shows it.
  static shots::Bgr OnScreen(const shots::Bgr& c) {
    return shots::FromColour(c.blue, c.green, c.red, true);
  }
  static void ExpectNear(const shots::Bgr& got, const shots::Bgr& want, int tolerance,
                         const char* what) {
    EXPECT_LE(std::abs(got.blue - want.blue), tolerance) << what << ": " << got << " vs " << want;
    EXPECT_LE(std::abs(got.green - want.green), tolerance) << what << ": " << got << " vs " << want;
    EXPECT_LE(std::abs(got.red - want.red), tolerance) << what << ": " << got << " vs " << want;
  }
};

TEST_F(LooksRun, ButtonsClickPressAndLeaveAndTheDialogueAnswers) {
  SKIP_UNLESS_TEST_BUILD();
  shots::GameRun run;
  run.Run(
      "wait 1200\n"
      "shot looks.bmp\n"
      "moveto 238 102\n"   // the OK push button (type 3) at 204, 90, 68 x 24
      "wait 200\n"
      "down left\n"
      "wait 200\n"
      "shot pressed.bmp\n"
      "up left\n"          // a click: command 273 to the screen
      "wait 300\n"
      "down left\n"
      "wait 200\n"
      "moveto 400 400\n"   // pressed, left and released elsewhere: no click
      "wait 200\n"
      "up left\n"
      "wait 300\n"
      "key q\n"            // the question of mode 6, the pointer on its left button
      "wait 600\n"
      "shot question.bmp\n"
      "click 373 237\n"    // the right button: 2
      "wait 400\n"
      "key m\n"            // 79 characters: the big frame
      "wait 600\n"
      "shot notice.bmp\n"
      "key Escape\n"
      "wait 400\n"
      "key s\n"            // 78 characters: the small frame
      "wait 600\n"
      "shot small.bmp\n"
      "key Escape\n"
      "wait 400\n"
      "quit\n",
      {{"TEEMARK_TEST_SCREEN", "looks"}});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::vector<LogLine> log = ParseLog(run.output);

  int clicks = 0;
  for (const LogLine& l : log) clicks += l.wid == kScreen && l.msg == 273 && l.wParam == kOk;
  EXPECT_EQ(clicks, 1) << run.output;
  EXPECT_EQ(Answers(log), (std::vector<unsigned>{2, 2, 2})) << run.output;
  // After the question every child has its style back: enabled, but the disabled button.
  int restored = 0;
  for (const LogLine& l : log) {
    if (l.msg != kStyle) continue;
    EXPECT_EQ(l.wParam, l.wid == 9232 ? 0u : 2u) << l.wid;
    ++restored;
  }
  EXPECT_EQ(restored, 3 * 8);

  const std::string data = std::string(TEEMARK_DATA_DIR) + "/DATA/";
  const Picture card = Load(data + "VOSTRA.TGA");

  // The two-state button at (40, 140) is its picture blended through its alpha over the card.
  const shots::Screenshot looks = run.Shot("looks.bmp");
  ASSERT_TRUE(looks.Valid());
  const Picture nav = Load(data + "XBUTTUPN.TGA");
  int checked = 0;
  for (int y = 4; y < 20; y += 5) {
    const int x = 40;  // left of the text
    const size_t i = static_cast<size_t>(y) * nav.width + 10;
    const int a = nav.alpha.at(i);
    if (a == 0 || a == 255) continue;
    const shots::Bgr face = nav.At(10, y);
    const shots::Bgr back = card.At(x + 10, 140 + y);
    const shots::Bgr blend{(face.blue * a + back.blue * (255 - a)) / 255,
                           (face.green * a + back.green * (255 - a)) / 255,
                           (face.red * a + back.red * (255 - a)) / 255};
    ExpectNear(looks.At(x + 10, 140 + y), OnScreen(blend), 12, "blended face");
    ++checked;
  }
  EXPECT_GT(checked, 0);

  // The pressed OK button shows the down picture.
  const shots::Screenshot pressed = run.Shot("pressed.bmp");
  const Picture down = Load(data + "BUTTDNN.TGA");
  const Picture up = Load(data + "BUTTUPN.TGA");
  ExpectNear(pressed.At(204 + 6, 90 + 20), OnScreen(down.At(6, 20)), 0, "pressed face");
  ExpectNear(looks.At(204 + 6, 90 + 20), OnScreen(up.At(6, 20)), 0, "raised face");

  // The disabled three-state button is grey; its enabled neighbour is blue.
  const shots::Bgr disabled = looks.At(150 + 6, 190 + 20);
  const shots::Bgr enabled = looks.At(40 + 6, 190 + 20);
  EXPECT_LT(std::abs(disabled.blue - disabled.red), 24) << disabled;
  EXPECT_GT(enabled.blue, enabled.red + 30) << enabled;

  // The frames: the big one at (120, 130), the small one at (180, 150).
  const Picture big = Load(std::string(TEEMARK_DATA_DIR) + "/BIGDIALG.TGA");
  const Picture small = Load(std::string(TEEMARK_DATA_DIR) + "/DIALGW.TGA");
  const shots::Screenshot notice = run.Shot("notice.bmp");
  ExpectNear(notice.At(120 + 10, 130 + 100), OnScreen(big.At(10, 100)), 0, "big frame");
  ExpectNear(notice.At(120 + 1, 130 + 1), OnScreen(big.At(1, 1)), 0, "big frame's rim");
  const shots::Screenshot smallShot = run.Shot("small.bmp");
  ExpectNear(smallShot.At(180 + 10, 150 + 90), OnScreen(small.At(10, 90)), 0, "small frame");
  ExpectNear(smallShot.At(125, 135), OnScreen(card.At(125, 135)), 0, "no big frame");
  const shots::Screenshot question = run.Shot("question.bmp");
  ExpectNear(question.At(180 + 10, 150 + 90), OnScreen(small.At(10, 90)), 0, "question frame");
}

TEST(LooksAutomatic, WithAutomsgANoticeClosesItselfAfterOneAndAHalfSeconds) {
  SKIP_UNLESS_TEST_BUILD();
  testsupport::TempFolder start;
  testsupport::TempFolder home;
  ASSERT_TRUE(MkWriteStartFolder(start.path()));
  std::filesystem::create_directory_symlink(std::string(TEEMARK_DATA_DIR) + "/DATA", start / "DATA");
  std::filesystem::create_directory_symlink(std::string(TEEMARK_DATA_DIR) + "/SFX", start / "SFX");
  testsupport::WriteFile(start / "input.txt", "ready\nwait 200\nkey m\nwait 2500\nquit\n");
  testsupport::Child game(TEEMARK_BINARY, {"-automsg", "-wireplay"}, start.path(),
                          {{"TEEMARK_HOME", home.path()},
                           {"TEEMARK_INPUT", start / "input.txt"},
                           {"TEEMARK_TEST_SCREEN", "looks"},
                           {"SDL_VIDEODRIVER", "offscreen"},
                           {"SDL_AUDIODRIVER", "dummy"}});
  ASSERT_TRUE(game.started());
  ASSERT_EQ(game.Wait(std::chrono::seconds(90)), 0) << game.Output();
  const std::string output = game.Output();
  // The key's line and the answer's: at least 1.5 s apart, answered with Esc's 2.
  long keyAt = -1, answerAt = -1;
  unsigned answer = 0;
  for (const LogLine& l : ParseLog(output)) {
    if (l.msg == 258 && l.wParam == 'm' && l.wid == kScreen && keyAt < 0) keyAt = l.ms;
    if (l.msg == kAnswer && answerAt < 0) answerAt = l.ms, answer = l.wParam;
  }
  ASSERT_GE(keyAt, 0) << output;
  ASSERT_GE(answerAt, 0) << output;
  EXPECT_GE(answerAt - keyAt, 1500);
  EXPECT_EQ(answer, 2u);
}

}  // namespace
