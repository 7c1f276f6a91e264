// The standard button pictures, the button texts and faces, and the button and labelled-control
// classes, on the demo data's pictures.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "buttonart.h"
#include "core/errors.h"
#include "core/gamecfg.h"
#include "core/memory.h"
#include "core/textids.h"
#include "display/picture.h"
#include "window/buttons.h"
#include "window/looksfixture.h"
#include "window/winclasses.h"
#include "window/wingeom.h"

namespace {

using wintest::Plain;
using wintest::WriteTga;

const std::string kDemoData = std::string(TEEMARK_DATA_DIR) + "/DATA/";

class Buttons : public wintest::DemoLooksTest {
 protected:
  void SetUp() override {
    DemoLooksTest::SetUp();
    ASSERT_EQ(WinLoadPushButtonPictures(), 0);
    ASSERT_EQ(WinLoadButtonPictureSets(), 0);
    ASSERT_EQ(WinLoadLabelledControlPictures(), 0);
  }

  static BitmapInfo Face(WinHandle hwnd) { return Picture(hwnd, 1); }
  static u16 Pixel(MemHandle block, u32 index) {
    const u16* p = nullptr;
    MemGetPointerFromID(block, &p);
    return p[index];
  }
  static const PictureRecord& Standard(WinButtonSet set, u16 index) {
    return *WinGetButtonPicture(set, index);
  }
  // A raw-text block (the button setters take a handle for raw texts).
  static u16 Raw(const char* text) {
    MemHandle block = 0;
    char* data = nullptr;
    EXPECT_EQ(MemAllocateMemory(static_cast<u32>(std::strlen(text) + 1), &block, &data, MID_WIN, 0),
              0);
    std::memcpy(data, text, std::strlen(text) + 1);
    return block;
  }
};
using ButtonsDeathTest = Buttons;

// A 320 x 200 picture window of one colour with a push button of type `type` on it.
WinHandle Backdrop(u16 r, u16 g, u16 b) {
  WriteTga("BACK.TGA", Plain(320, 200, static_cast<uint8_t>(r), static_cast<uint8_t>(g),
                             static_cast<uint8_t>(b)));
  WinHandle hwnd = 0;
  EXPECT_EQ(WinCreateWindow(&hwnd, 600, 2, kWsEnabled, 0, 0, 0, 0, kWinRootHandle, 8), 0);
  EXPECT_EQ(WinSetWindowBitmap(hwnd, wintest::kHerePath, "BACK.TGA", 0), 0);
  return hwnd;
}

// ---- loading ---------------------------------------------------------------------------------------

TEST_F(Buttons, TheStandardSetsHoldEveryTypeWithTheirBlends) {
  for (u16 i = 0; i < kWinPushTypes; ++i) {
    for (WinButtonSet set : {WinButtonSet::kPushUp, WinButtonSet::kPushDown}) {
      const PictureRecord& p = Standard(set, i);
      EXPECT_NE(p.pixels, 0);
      EXPECT_EQ(p.extra, kPicExtraKey);  // drawn as they are: level 255
      EXPECT_EQ(p.mask, 255);
    }
  }
  for (u16 i = 0; i < kWinNavTypes; ++i) {
    EXPECT_EQ(Standard(WinButtonSet::kNavUp, i).extra, kPicExtraMask);
    EXPECT_NE(Standard(WinButtonSet::kNavDown, i).mask, 0);
  }
  for (u16 i = 0; i < kWinThreeTypes; ++i) {
    for (WinButtonSet set : {WinButtonSet::kThreeNormal, WinButtonSet::kThreePressed,
                             WinButtonSet::kThreeDisabled}) {
      EXPECT_EQ(Standard(set, i).extra, kPicExtraMask) << i;
    }
  }
  // The bars give their masks back and forget them.
  EXPECT_EQ(Standard(WinButtonSet::kBar, 1).mask, 0);
  const BitmapInfo* box = WinGetBoxStrip(1);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->paintH * 3, box->height);  // three frames
  EXPECT_EQ(WinGetButtonPicture(WinButtonSet::kPushUp, 3), nullptr);
  EXPECT_EQ(WinGetBoxStrip(2), nullptr);
}

TEST_F(Buttons, TheDialogueCaptionsFitTheTypeThreeButtonInEveryFont) {
  // The dialogue's buttons take whatever font is current; BUTTUPN must hold each caption.
  const PictureRecord& button = Standard(WinButtonSet::kPushUp, 2);
  for (u16 font = 0; font < kScrFontCount; ++font) {
    for (TextID id : {kTxtDlgYes, kTxtDlgNo, kTxtDlgOk, kTxtDlgCancel, kTxtDlgClose}) {
      const auto [w, h] = Extent(WinGetTextFromID(id), font);
      EXPECT_LE(w, button.width) << "font " << font << " text " << WinGetTextFromID(id);
      EXPECT_LE(h, button.height) << "font " << font << " text " << WinGetTextFromID(id);
    }
  }
}

// A missing or damaged picture ends the start-up naming the file.
class MissingPicture : public Buttons, public ::testing::WithParamInterface<const char*> {};

TEST_P(MissingPicture, EndsTheStartUpNamingIt) {
  const std::string folder = std::filesystem::current_path().string() + "/DATA/";
  std::filesystem::create_directories(folder);
  for (const auto& entry : std::filesystem::directory_iterator(kDemoData)) {
    std::filesystem::create_symlink(entry.path(), folder + entry.path().filename().string());
  }
  const std::string name = GetParam();
  const bool damaged = name.front() == '!';
  const std::string file = damaged ? name.substr(1) : name;
  std::filesystem::remove(folder + file);
  if (damaged) {
    // The header of a bigger picture over a few bytes of pixels.
    std::string bytes = testsupport::ReadFile(kDemoData + file);
    testsupport::WriteFile(folder + file, bytes.substr(0, 40));
  }
  GcfSetDataPath(0, folder.c_str());
  const std::string text =
      std::string(damaged ? "Error reading file (" : "Unable to open file (") + folder + file + ")";
  EXPECT_EXIT(
      {
        std::freopen("out.txt", "w", stdout);
        WinLoadPushButtonPictures();
        WinLoadButtonPictureSets();
        WinLoadLabelledControlPictures();
        std::exit(0);
      },
      ::testing::ExitedWithCode(damaged ? kErrReadFileNamed : kErrOpenFileNamed), "");
  EXPECT_EQ(testsupport::ReadFile("error.txt"), text);
}

INSTANTIATE_TEST_SUITE_P(Files, MissingPicture,
                         ::testing::Values("BUTTDNM.TGA", "!BUTTUPN.TGA", "XBUTTUPR.TGA",
                                           "!NAV2B.TGA", "SCROL2.TGA", "STRKBAR2.TGA",
                                           "!STRKBAR1.TGA", "STRK0021.EGB", "!STRK0011.EGB"),
                         [](const auto& info) {
                           std::string name = info.param;
                           std::string out = name.front() == '!' ? "damaged_" : "missing_";
                           for (char c : name) {
                             if (std::isalnum(static_cast<unsigned char>(c))) out += c;
                           }
                           return out;
                         });

// ---- texts -------------------------------------------------------------------------------------

TEST_F(ButtonsDeathTest, ATextOnePixelWiderThanTheButtonIsFatal) {
  // Type 2 takes the size of BUTTUPM whatever its text; find the widest text that fits and one
  // exactly a pixel wider, from the font's own measurements.
  const PictureRecord& m = Standard(WinButtonSet::kPushUp, 1);
  std::string fits, over;
  u16 fitsWidth = 0;
  for (int wide = 0; wide < 10 && (fits.empty() || over.empty()); ++wide) {
    for (int middle = 0; middle < 12; ++middle) {
      for (int narrow = 0; narrow < 30; ++narrow) {
        const std::string text =
            std::string(wide, 'W') + std::string(middle, 'n') + std::string(narrow, 'i');
        const u16 w = Extent(text.c_str(), 6).first;
        if (w <= m.width && w > fitsWidth) fits = text, fitsWidth = w;
        if (w == m.width + 1 && over.empty()) over = text;
      }
    }
  }
  ASSERT_GE(fitsWidth, m.width - 2);
  ASSERT_FALSE(over.empty());
  const WinHandle a = CreateOf(5, 700, 10, 10, 300, 300);
  ASSERT_EQ(WinSetPushButtonText(a, Raw(fits.c_str()), 0x210), 0);
  u16 x, y, w, h;
  WinGetWindowRect(a, &x, &y, &w, &h);
  EXPECT_EQ(w, m.width);
  EXPECT_EQ(h, m.height);
  const WinHandle b = CreateOf(5, 701);
  EXPECT_FATAL_TEXT(WinSetPushButtonText(b, Raw(over.c_str()), 0x210),
                    "Button text too big for button " + over);
}

TEST_F(ButtonsDeathTest, ATypeOutsideItsTableIsFatalNamingTheWindow) {
  struct Case {
    u16 classId;
    u16 flags;
    std::string text;
  };
  const Case cases[] = {
      {5, 0x1000, "Button type 0 is not one of the 3 of window 702"},
      {6, 0x1000 | (0 << 3), "Button type 0 is not one of the 7 of window 702"},
      {19, 0x1000 | (9 << 3), "Button type 9 is not one of the 8 of window 702"},
  };
  for (const Case& c : cases) {
    const WinHandle hwnd = CreateOf(c.classId, 702);
    EXPECT_FATAL_TEXT(
        {
          if (c.classId == 5) WinSetPushButtonText(hwnd, kTxtDlgOk, c.flags);
          if (c.classId == 6) WinSetNavButtonText(hwnd, kTxtDlgOk, c.flags);
          if (c.classId == 19) WinSetThreeStateButtonText(hwnd, kTxtDlgOk, c.flags);
        },
        c.text);
    WinHandle gone = hwnd;
    WinDestroyWindow(&gone);
  }
}

TEST_F(Buttons, ASecondTextKeepsTheFirstFlagsAndTheFacesTakeTheirForms) {
  const WinHandle push = CreateOf(5, 700);
  ASSERT_EQ(WinSetPushButtonText(push, kTxtDlgOk, 0x1218), 0);
  ASSERT_EQ(WinSetPushButtonText(push, kTxtDlgCancel, 0x1108), 0);  // type 1 asked: ignored
  EXPECT_EQ(Text(push).flags, 0x1218);
  EXPECT_EQ(Text(push).text, kTxtDlgCancel);
  u16 x, y, w, h;
  WinGetWindowRect(push, &x, &y, &w, &h);
  EXPECT_EQ(w, Standard(WinButtonSet::kPushUp, 2).width);
  BitmapInfo face = Face(push);
  EXPECT_EQ(face.format & 0xE0, 0xA0);  // keyed, constant level
  EXPECT_EQ(face.mask, 255);
  EXPECT_EQ(MemGetSizeofMemoryBlock(face.pixels), u32{w} * h * 2);

  const WinHandle three = CreateOf(19, 701);
  ASSERT_EQ(WinSetThreeStateButtonText(three, Raw("Go"), 0x0A08), 0);
  face = Face(three);
  EXPECT_EQ(face.format & 0xE0, 0xC0);  // keyed, weight mask
  const PictureRecord& nav1 = Standard(WinButtonSet::kThreeNormal, 0);
  WinGetWindowRect(three, &x, &y, &w, &h);
  EXPECT_EQ(w, nav1.width);
  EXPECT_EQ(MemGetSizeofMemoryBlock(face.mask), u32{w} * h);
  const u8* a = nullptr;
  const u8* b = nullptr;
  MemGetPointerFromID(face.mask, &a);
  MemGetPointerFromID(nav1.mask, &b);
  EXPECT_EQ(std::memcmp(a, b, u32{w} * h), 0);
}

// ---- faces -------------------------------------------------------------------------------------

TEST_F(Buttons, FetchZeroBlendsOverTheLastBackgroundAndFetchOneOverTheAncestorPicture) {
  const WinHandle backdrop = Backdrop(200, 0, 0);  // red
  WinHandle button = 0;
  ASSERT_EQ(WinCreateWindow(&button, 700, 6, kWsEnabled, 40, 30, 0, 0, backdrop, 0), 0);
  ASSERT_EQ(WinSetNavButtonText(button, kTxtDlgOk, 0x1208), 0);
  const BitmapInfo face = Face(button);
  const PictureRecord& up = Standard(WinButtonSet::kNavUp, 0);
  const u8* weights = nullptr;
  MemGetPointerFromID(up.mask, &weights);
  // A pixel of the body: neither transparent nor solid.
  u32 at = 0;
  while (at < u32{up.width} * up.height && (weights[at] == 0 || weights[at] == 255)) ++at;
  ASSERT_LT(at, u32{up.width} * up.height);
  const u8 weight = weights[at];
  u8 source[3];
  ScrUnpackPixel(Pixel(up.pixels, at), 16, source);
  // (face x w + background x (255 - w)) / 255 per 8-bit channel, as the blend is defined.
  auto blend = [&](u8 face8, u8 back8) { return static_cast<u8>((face8 * weight + back8 * (255 - weight)) / 255); };

  // Fetch 0 over the new face's pixels, all zero: black shows through.
  ASSERT_EQ(WinComposeButtonFace(button, WinGetBitmapInfoHandle(button, 1), 0), 0);
  u8 got[3];
  ScrUnpackPixel(Pixel(face.pixels, at), 16, got);
  EXPECT_NEAR(got[0], blend(source[0], 0), 8);
  EXPECT_NEAR(got[2], blend(source[2], 0), 8);
  // Fetch 1: the backdrop's red under the button.
  ASSERT_EQ(WinSendMessage(button, kWmCommand, kCmdComposeFace, 1), 1);
  ScrUnpackPixel(Pixel(face.pixels, at), 16, got);
  EXPECT_NEAR(got[2], blend(source[2], 200), 8);
  EXPECT_NEAR(got[0], blend(source[0], 0), 8);
  // Fetch 0 again blends over that last background, not over the picture afresh: the face
  // source goes over the already blended pixel.
  const u8 before = got[2];
  ASSERT_EQ(WinComposeButtonFace(button, WinGetBitmapInfoHandle(button, 1), 0), 0);
  ScrUnpackPixel(Pixel(face.pixels, at), 16, got);
  EXPECT_NEAR(got[2], blend(source[2], before), 8);
  // A fully transparent pixel becomes the key colour and is skipped when drawn.
  u32 clear = 0;
  while (weights[clear] != 0) ++clear;
  EXPECT_EQ(Pixel(face.pixels, clear), ScrGetKeyColour());
}

TEST_F(Buttons, ComposingNeverBlendsMoreThanTheFaceHoldsAndNeedsAnAncestorPicture) {
  const WinHandle backdrop = Backdrop(10, 200, 10);
  WinHandle button = 0;
  ASSERT_EQ(WinCreateWindow(&button, 700, 5, kWsEnabled, 10, 10, 0, 0, backdrop, 0), 0);
  ASSERT_EQ(WinSetPushButtonText(button, kTxtDlgOk, 0x1218), 0);
  // The screen makes the button bigger than its face afterwards.
  WinSetWindowSize(button, 200, 100);
  EXPECT_EQ(WinSendMessage(button, kWmCommand, kCmdComposeFace, 1), 1);
  EXPECT_EQ(WinComposeButtonFace(button, 0, 1), 0);
  // Without a picture above it nothing is fetched or blended.
  const WinHandle loose = CreateOf(5, 701);
  ASSERT_EQ(WinSetPushButtonText(loose, kTxtDlgOk, 0x1218), 0);
  const BitmapInfo face = Face(loose);
  std::vector<u16> before(MemGetSizeofMemoryBlock(face.pixels) / 2);
  for (u32 i = 0; i < before.size(); ++i) before[i] = Pixel(face.pixels, i);
  EXPECT_EQ(WinComposeButtonFace(loose, WinGetBitmapInfoHandle(loose, 1), 1), 0);
  for (u32 i = 0; i < before.size(); ++i) ASSERT_EQ(Pixel(face.pixels, i), before[i]);
}

// ---- the classes -----------------------------------------------------------------------------

u16 g_clicks = 0;
i16 CountingPush(WinHandle h, WindowMessage m, u16 w, u32 l) {
  if (m == kWmLeftUp) ++g_clicks;
  return WinPushButtonProc(h, m, w, l);
}

TEST_F(Buttons, APressedButtonLeftByThePointerComesBackUpWithoutAClick) {
  WinRegisterClass(320, 4, &CountingPush);
  const WinHandle backdrop = Backdrop(0, 0, 0);
  WinHandle button = 0;
  ASSERT_EQ(WinCreateWindow(&button, 700, 320, kWsEnabled, 50, 50, 0, 0, backdrop, 0), 0);
  ASSERT_EQ(WinSetPushButtonText(button, kTxtDlgOk, 0x1218), 0);
  g_clicks = 0;
  WinSendMessage(button, kWmLeftDown, 0, 0);
  EXPECT_EQ(Text(button).pressed, 1);
  // The face shows the down picture, drawn at the button.
  EXPECT_EQ(Back(50 + 30, 50 + 20), Pixel(Standard(WinButtonSet::kPushDown, 2).pixels, 20 * 68 + 30));
  WinSendMessage(button, kWmPointerLeave, 0, 0);
  EXPECT_EQ(Text(button).pressed, 0);
  EXPECT_EQ(g_clicks, 0);
  EXPECT_EQ(Back(50 + 30, 50 + 20), Pixel(Standard(WinButtonSet::kPushUp, 2).pixels, 20 * 68 + 30));
  WinSendMessage(button, kWmLeftDown, 0, 0);
  WinSendMessage(button, kWmLeftUp, button, 0);
  EXPECT_EQ(g_clicks, 1);
  EXPECT_EQ(Text(button).pressed, 0);
}

TEST_F(Buttons, ADisabledThreeStateButtonShowsItsDisabledPictureAndKeepsTheNormalFace) {
  const WinHandle backdrop = Backdrop(0, 0, 0);
  WinHandle button = 0;
  ASSERT_EQ(WinCreateWindow(&button, 700, 19, 0, 20, 20, 0, 0, backdrop, 0), 0);
  ASSERT_EQ(WinSetThreeStateButtonText(button, Raw("Go"), 0x0A08), 0);
  WinSendMessage(button, kWmPaint, 0, 0);
  const PictureRecord& disabled = Standard(WinButtonSet::kThreeDisabled, 0);
  const PictureRecord& normal = Standard(WinButtonSet::kThreeNormal, 0);
  // Over black, the blended disabled grey: red and blue about equal; the normal picture is bluer.
  u8 shown[3];
  ScrUnpackPixel(Back(20 + 4, 20 + 13), 16, shown);
  u8 grey[3], blue[3];
  ScrUnpackPixel(Pixel(disabled.pixels, 13 * disabled.width + 4), 16, grey);
  ScrUnpackPixel(Pixel(normal.pixels, 13 * normal.width + 4), 16, blue);
  EXPECT_LT(std::abs(shown[0] - shown[2]), 16);
  EXPECT_GT(blue[0], blue[2] + 30);
  // The face's source is the normal picture again.
  const BitmapInfo face = Face(button);
  EXPECT_EQ(Pixel(face.face, 13 * normal.width + 4), Pixel(normal.pixels, 13 * normal.width + 4));
}

std::vector<u16> g_codes;
i16 RecordingControl(WinHandle h, WindowMessage m, u16 w, u32 l) {
  if (m == kWmCommand) g_codes.push_back(w);
  return WinLabelledControlProc(h, m, w, l);
}

TEST_F(Buttons, ALabelledControlSitsBesideItsBoxAndTellsItsControlWhatTheBoxSees) {
  // A screen's control class extends class 11 and hears the box's commands.
  WinRegisterClass(322, 4, &RecordingControl);
  WinHandle control = 0;
  ASSERT_EQ(WinCreateWindow(&control, 801, 322, kWsEnabled, 100, 200, 0, 0, kWinRootHandle, 0), 0);
  const WinHandle box = WinGetChildWindow(control, 0);
  const WinHandle label = WinGetChildWindow(control, 1);
  ASSERT_EQ(WinGetWindowClass(box), 13);
  ASSERT_EQ(WinGetWindowClass(label), 12);
  ASSERT_EQ(WinSetLabelledControlText(control, kTxtDlgOk, 0x1910), 0);
  EXPECT_EQ(WinGetLabelledControlType(control), 1);
  u16 bx, by, bw, bh, lx, ly, lw, lh;
  WinGetWindowRect(box, &bx, &by, &bw, &bh);
  WinGetWindowRect(label, &lx, &ly, &lw, &lh);
  EXPECT_EQ(bw, WinGetBoxStrip(0)->paintW);
  EXPECT_EQ(lx, bx + bw + 4);
  EXPECT_EQ(lw, Standard(WinButtonSet::kBar, 0).width);

  // The box's frame: 1 normal, 2 pressed, 0 when disabled; a frame beyond the strip is 0.
  auto frameOffset = [&] {
    BitmapInfo info;
    WinReadBitmapInfo(WinGetBitmapInfoHandle(box, 0), &info);
    return info.paintY;
  };
  EXPECT_EQ(frameOffset(), bh);
  g_codes.clear();
  WinSendMessage(label, kWmLeftDown, 0, 0);  // handed on to the box
  EXPECT_EQ(frameOffset(), 2 * bh);
  WinSendMessage(box, kWmLeftUp, 0, 0);
  EXPECT_EQ(frameOffset(), bh);
  WinSendMessage(box, kWmCommand, kCmdSelectFrame, 7);
  EXPECT_EQ(frameOffset(), 0);
  WinSendMessage(box, kWmPointerEnter, 0, 0);
  EXPECT_EQ(Text(label).colour1, 20);
  WinSendMessage(box, kWmPointerLeave, 0, 0);
  EXPECT_EQ(Text(label).colour1, 32);
  WinSendMessage(box, kWmRightUp, 0, 0);
  // Pressed 7, clicked 9, (select 3 is the box's own), entered 13, left 14, right release 11.
  EXPECT_EQ(g_codes, (std::vector<u16>{kCmdBoxPressed, kCmdBoxClicked, kCmdBoxEntered,
                                       kCmdBoxLeft, kCmdBoxRightUp}));
  WinSendMessage(control, kWmDisable, 1, 0);
  EXPECT_EQ(Text(label).colour1, 12);
  WinSendMessage(box, kWmCommand, kCmdSelectFrame, 2);
  EXPECT_EQ(frameOffset(), 0);
}

}  // namespace
