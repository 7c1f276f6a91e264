// Window looks: picture and text records, their setters and checks, the drawing of a window's
// text and picture (classes 2 and 4), and the byte masks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/errors.h"
#include "core/gamecfg.h"
#include "core/memory.h"
#include "core/textids.h"
#include "play/game.h"
#include "window/looksfixture.h"
#include "window/winclasses.h"
#include "window/wingeom.h"

namespace {

using wintest::kHerePath;
using wintest::Plain;
using wintest::WriteTga;

using Looks = wintest::DemoLooksTest;
using LooksDeathTest = Looks;

// ---- texts -----------------------------------------------------------------------------------------

TEST_F(Looks, ALabelGrowsToItsTextPlusTheMarginsOfItsFlags) {
  // Margins as the looks give them: none of the tight flag 20 and 20; tight alone 12 and 2;
  // tight with a placement 2 and 2.
  struct Case {
    u16 flags;
    u16 marginW;
    u16 marginH;
  };
  const Case cases[] = {{0x1000, 20, 20}, {0x1100, 20, 20}, {0x1800, 12, 2},
                        {0x1900, 2, 2},   {0x1A00, 2, 2},   {0x1C00, 2, 2}};
  WindowID wid = 500;
  for (const Case& c : cases) {
    const WinHandle label = CreateOf(4, wid++);
    ASSERT_EQ(WinSetWindowText(label, kTxtDlgCancel, c.flags), 0);
    const auto [w, h] = Extent("Cancel", 6);
    u16 x, y, width, height;
    WinGetWindowRect(label, &x, &y, &width, &height);
    EXPECT_EQ(width, w + c.marginW) << std::hex << c.flags;
    EXPECT_EQ(height, h + c.marginH) << std::hex << c.flags;
  }
}

TEST_F(Looks, ALabelOnlyGrows) {
  const WinHandle label = CreateOf(4, 500, 0, 0, 300, 60);
  ASSERT_EQ(WinSetWindowString(label, "Hi", 0x800), 0);
  u16 x, y, w, h;
  WinGetWindowRect(label, &x, &y, &w, &h);
  EXPECT_EQ(w, 300);
  EXPECT_EQ(h, 60);
  const char* longer = "A text a good deal wider than three hundred pixels in this font";
  ASSERT_EQ(WinSetWindowString(label, longer, 0x800), 0);
  WinGetWindowRect(label, &x, &y, &w, &h);
  EXPECT_EQ(w, Extent(longer, 6).first + 12);
  EXPECT_EQ(h, 60);
  ASSERT_EQ(WinSetWindowString(label, "Hi", 0x800), 0);
  WinGetWindowRect(label, &x, &y, &w, &h);
  EXPECT_EQ(w, Extent(longer, 6).first + 12);
}

// A value box rewritten by the game keeps the margins of the flags it was made with: a tight
// placed label (margins 2 and 2) stays text + 2 high when its text is replaced, where a second
// WinSetWindowString with flags 0 would grow it by the untight margins (20 and 20).
TEST_F(Looks, AReplacedTextIsMeasuredWithTheLabelsOwnFlags) {
  const WinHandle label = CreateOf(4, 500);
  ASSERT_EQ(WinSetWindowString(label, "1", 0x900), 0);
  ASSERT_EQ(WinReplaceWindowString(label, "Player"), 0);
  const auto [w, h] = Extent("Player", 6);
  u16 x, y, width, height;
  WinGetWindowRect(label, &x, &y, &width, &height);
  EXPECT_EQ(width, w + 2);
  EXPECT_EQ(height, h + 2);
  // A window without a text yet takes it as an untight one.
  const WinHandle bare = CreateOf(4, 501);
  ASSERT_EQ(WinReplaceWindowString(bare, "Player"), 0);
  WinGetWindowRect(bare, &x, &y, &width, &height);
  EXPECT_EQ(width, w + 20);
  EXPECT_EQ(height, h + 20);
}

TEST_F(Looks, ANewRecordTakesTheDefaultColoursOfItsKindAndASecondTextKeepsTheFirstFlags) {
  struct Case {
    u16 kind;
    u8 c1, c2, c3;
  };
  const Case cases[] = {{1, 7, 4, 50}, {2, 7, 4, 5}, {0, 18, 6, 20}, {5, 18, 6, 20}};
  WindowID wid = 500;
  for (const Case& c : cases) {
    const WinHandle label = CreateOf(4, wid++);
    ScrSetFont(3);
    ASSERT_EQ(WinSetWindowText(label, kTxtDlgOk, static_cast<u16>(0x1000 | c.kind)), 0);
    TextInfo info = Text(label);
    EXPECT_EQ(info.colour1, c.c1);
    EXPECT_EQ(info.colour2, c.c2);
    EXPECT_EQ(info.colour3, c.c3);
    EXPECT_EQ(info.font, 3);  // the current font when the record was made
    ScrSetFont(6);
    ASSERT_EQ(WinSetWindowText(label, kTxtDlgCancel, 0x1A02), 0);
    info = Text(label);
    EXPECT_EQ(info.flags, 0x1000 | c.kind);
    EXPECT_EQ(info.colour1, c.c1);
    EXPECT_EQ(info.text, kTxtDlgCancel);
    EXPECT_EQ(info.font, 3);
    char buffer[64];
    u32 length = 0;
    ASSERT_EQ(WinGetWindowTextLength(label, &length), 0);
    EXPECT_EQ(length, 7u);
    ASSERT_EQ(WinGetWindowText(label, buffer), 0);
    EXPECT_STREQ(buffer, "Cancel");
  }
}

TEST_F(LooksDeathTest, ATextOfTheOtherFormIsFatal) {
  const WinHandle raw = CreateOf(4, 500);
  ASSERT_EQ(WinSetWindowString(raw, "raw", 0), 0);
  EXPECT_FATAL_TEXT(WinSetWindowText(raw, kTxtDlgOk, 0x1000),
                    "Text box should be ID based, not raw text");
  const WinHandle byId = CreateOf(4, 501);
  ASSERT_EQ(WinSetWindowText(byId, kTxtDlgOk, 0x1000), 0);
  EXPECT_FATAL_TEXT(WinSetWindowString(byId, "raw", 0), "Text box should be raw text, not ID");
  // A picture window's word 0 is its picture record, not a text record.
  WriteTga("PIC.TGA", Plain(2, 2, 1, 2, 3));
  const WinHandle picture = CreateOf(2, 502);
  ASSERT_EQ(WinSetWindowBitmap(picture, kHerePath, "PIC.TGA", 0), 0);
  EXPECT_FATAL_TEXT(WinSetTextColour(picture, 4), "Invalid window for colour setting!");
}

TEST_F(LooksDeathTest, CapitalsOf120CharactersOrMoreAreFatal) {
  const WinHandle label = CreateOf(4, 500);
  const std::string text(120, 'a');
  ASSERT_EQ(WinSetWindowString(label, text.substr(0, 60).c_str(), 0x2000), 0);
  WinDrawWindowText(GetIndexFromWinHandle(label), WinGetTextInfoHandle(label, 0));
  EXPECT_FATAL_TEXT(
      {
        WinSetWindowString(label, text.c_str(), 0x2000);
        WinDrawWindowText(GetIndexFromWinHandle(label), WinGetTextInfoHandle(label, 0));
      },
      "Capitalisation of longer text not handled yet!");
}

TEST_F(Looks, ACentredTextWiderThanItsWindowStartsLeftOfIt) {
  const char* text = "A centred text much wider than its window";
  const WinHandle label = CreateOf(4, 500, 200, 100);
  ASSERT_EQ(WinSetWindowString(label, text, 0xA00), 0);
  WinSetWindowSize(label, 10, 20);
  const i32 tw = Extent(text, 6).first;
  // (w - tw) / 2 - 1 from the window's left, the division truncating toward zero.
  const i32 start = 200 + (10 - tw) / 2 - 1;
  ASSERT_LT(start, 200);
  WinSendMessage(label, kWmPaint, 0, 0);
  int leftmost = 640;
  int rightmost = -1;
  for (int y = 100; y < 120; ++y) {
    for (int x = 0; x < 640; ++x) {
      if (Back(x, y) != wintest::kScreenFill) {
        leftmost = std::min(leftmost, x);
        rightmost = std::max(rightmost, x);
      }
    }
  }
  EXPECT_GE(leftmost, start);
  EXPECT_LE(leftmost, start + 2);  // the first glyph's own space before it
  EXPECT_GT(rightmost, 210);
}

TEST_F(Looks, ColoursFontAndButtonTypeOperateOnTheTextRecordAlone) {
  const WinHandle plain = CreateOf(4, 500);
  WinSetTextColours(plain, 1, 2);  // no record: left alone
  EXPECT_EQ(WinGetTextColour(plain), 0);
  ASSERT_EQ(WinSetWindowText(plain, kTxtDlgOk, 0x1019), 0);
  WinSetTextColours(plain, 32, 33);
  WinSetTextThirdColour(plain, 34);
  EXPECT_EQ(WinGetTextColour(plain), 32);
  EXPECT_EQ(WinGetTextThirdColour(plain), 34);
  EXPECT_EQ(WinGetButtonType(plain), 0x18);
  WinSetTextKind(plain, 1);
  EXPECT_EQ(Text(plain).flags & 7, 2);
  WinSetTextKind(plain, 0);
  EXPECT_EQ(Text(plain).flags & 7, 1);
  // A bigger font grows the window to the text (no margins added), never shrinks it.
  u16 x, y, w0, h0, w, h;
  WinGetWindowRect(plain, &x, &y, &w0, &h0);
  WinSetWindowSize(plain, 1, 1);
  WinSetWindowFont(plain, 2);
  EXPECT_EQ(WinGetWindowFont(plain), 2);
  WinGetWindowRect(plain, &x, &y, &w, &h);
  EXPECT_EQ(w, Extent("OK", 2).first);
  EXPECT_EQ(h, Extent("OK", 2).second);
  i16 tw = 0, th = 0;
  ASSERT_EQ(WinGetWindowTextSize(plain, &tw, &th), 0);
  EXPECT_EQ(tw, Extent("OK", 2).first);
  EXPECT_EQ(ScrGetFont(), 6);  // the measurement put the current font back
}

// ---- pictures --------------------------------------------------------------------------------------

TEST_F(Looks, APictureSizesAWindowOfNoSizeAndLeavesASizedOneAlone) {
  WriteTga("PIC.TGA", Plain(12, 7, 200, 10, 10));
  const WinHandle bare = CreateOf(2, 500);
  ASSERT_EQ(WinSetWindowBitmap(bare, kHerePath, "PIC.TGA", 0), 0);
  u16 x, y, w, h;
  WinGetWindowRect(bare, &x, &y, &w, &h);
  EXPECT_EQ(w, 12);
  EXPECT_EQ(h, 7);
  const BitmapInfo info = Picture(bare);
  EXPECT_EQ(info.format, 6);  // two bytes a pixel on this screen
  EXPECT_STREQ(info.fileName.data(), "PIC.TGA");
  EXPECT_EQ(info.pathIndex, kHerePath);
  EXPECT_EQ(info.width, 12);
  EXPECT_EQ(info.paintW, 0);

  const WinHandle sized = CreateOf(2, 501, 0, 0, 30, 40);
  ASSERT_EQ(WinSetWindowBitmap(sized, kHerePath, "PIC.TGA", 1), 0);
  WinGetWindowRect(sized, &x, &y, &w, &h);
  EXPECT_EQ(w, 30);
  EXPECT_EQ(h, 40);
  EXPECT_EQ(Picture(sized).format, 0x86);
  EXPECT_EQ(WinWindowIDHasImage(501), 1);
  EXPECT_EQ(WinWindowIDHasImage(1), 0);
}

TEST_F(Looks, AnAlphaPictureKeepsAFaceCopyAndItsWeightsAndAnotherPictureReusesTheBlocks) {
  WriteTga("ALPHA.TGA", Plain(5, 4, 10, 200, 10, 128), 32);
  WriteTga("OPAQUE.TGA", Plain(5, 4, 10, 10, 200));
  const WinHandle hwnd = CreateOf(2, 500);
  ASSERT_EQ(WinSetWindowBitmap(hwnd, kHerePath, "ALPHA.TGA", 0), 0);
  BitmapInfo info = Picture(hwnd);
  EXPECT_EQ(info.format, 0x46);
  ASSERT_NE(info.face, 0);
  ASSERT_NE(info.mask, 0);
  EXPECT_EQ(MemGetSizeofMemoryBlock(info.face), MemGetSizeofMemoryBlock(info.pixels));
  const u8* mask = nullptr;
  MemGetPointerFromID(info.mask, &mask);
  EXPECT_EQ(mask[0], 128);
  const MemHandle pixels = info.pixels;
  ASSERT_EQ(WinSetWindowBitmap(hwnd, kHerePath, "OPAQUE.TGA", 0), 0);
  info = Picture(hwnd);
  EXPECT_EQ(info.pixels, pixels);
  EXPECT_EQ(info.format, 6);
}

TEST_F(LooksDeathTest, NamesOf32CharactersOrMoreAreFatal) {
  const std::string name31 = std::string(27, 'N') + ".TGA";
  const std::string name32 = std::string(28, 'N') + ".TGA";
  WriteTga(name31, Plain(2, 2, 1, 2, 3));
  const WinHandle hwnd = CreateOf(2, 500);
  EXPECT_EQ(WinSetWindowBitmap(hwnd, kHerePath, name31.c_str(), 0), 0);
  EXPECT_FATAL_TEXT(WinSetWindowBitmap(hwnd, kHerePath, name32.c_str(), 0),
                    "Setting window bitmap with too long a filename " + name32);
  EXPECT_FATAL_TEXT(WinSetWindowAnimBitmap(hwnd, kHerePath, name32.c_str(), 0),
                    "Setting anim window bitmap with too long a filename " + name32);
  EXPECT_EXIT(
      {
        std::freopen("out.txt", "w", stdout);
        WinSetWindowBitmap(hwnd, kHerePath, "MISSING.TGA", 0);
      },
      ::testing::ExitedWithCode(kErrOpenFileNamed), "");
  EXPECT_EQ(testsupport::ReadFile("error.txt"), "Unable to open file (MISSING.TGA)");
}

TEST_F(Looks, AnAnimationFrameAtOrBeyondTheCountSelectsFrameZero) {
  std::vector<MkImage> frames = {Plain(4, 2, 255, 0, 0), Plain(4, 2, 0, 255, 0),
                                 Plain(4, 2, 0, 0, 255)};
  ASSERT_TRUE(MkWriteBytes("STRIP.EGB", MkEncodeEgb(frames, MkEgbOptions{})));
  const WinHandle hwnd = CreateOf(2, 500, 50, 60);
  ASSERT_EQ(WinSetWindowAnimBitmap(hwnd, kHerePath, "STRIP.EGB", 0), 0);
  u16 x, y, w, h;
  WinGetWindowRect(hwnd, &x, &y, &w, &h);
  EXPECT_EQ(w, 4);
  EXPECT_EQ(h, 2);
  u16 count = 0;
  ASSERT_EQ(WinGetWindowAnimFrame(hwnd, &count, 1), 0);
  EXPECT_EQ(count, 3);
  struct Case {
    u16 frame;
    u16 offset;
  };
  for (const Case c : {Case{1, 2}, Case{2, 4}, Case{3, 0}, Case{2, 4}, Case{40000, 0}}) {
    ASSERT_EQ(WinSetWindowAnimFrame(hwnd, c.frame), 0);
    EXPECT_EQ(Picture(hwnd).paintY, c.offset) << c.frame;
  }
  // Command 3 selects a frame too, and painting draws that frame's rows at the window.
  WinSendMessage(hwnd, kWmCommand, kCmdSelectFrame, 1);
  u16 frame = 9;
  ASSERT_EQ(WinGetWindowAnimFrameFromWindowID(500, &frame, 0), 0);
  EXPECT_EQ(frame, 1);
  WinSendMessage(hwnd, kWmPaint, 0, 0);
  EXPECT_EQ(Back(50, 60), ScrPack565(0, 255, 0));
  EXPECT_EQ(Back(53, 61), ScrPack565(0, 255, 0));
  EXPECT_EQ(Back(50, 62), wintest::kScreenFill);
  EXPECT_EQ(WinSetWindowAnimFrame(CreateOf(4, 501), 1), kErrBadWindowHandle);
}

TEST_F(Looks, TheBitmapRectIsClippedToThePictureOnEverySide) {
  // A 4 x 3 picture whose pixel (c, r) holds 1 + 4r + c, at window position (10, 20).
  BitmapInfo info;
  info.format = 6;
  info.width = 4;
  info.height = 3;
  ASSERT_EQ(MemAllocateMemory(24, &info.pixels, static_cast<void**>(nullptr), MID_WIN, 0), 0);
  u16* p = nullptr;
  MemGetPointerFromID(info.pixels, &p);
  for (u16 i = 0; i < 12; ++i) p[i] = static_cast<u16>(1 + i);
  const WinHandle hwnd = CreateOf(2, 500, 10, 20);
  ASSERT_EQ(WinSetWindowImage(hwnd, &info), 0);

  struct Case {
    i16 x, y, w, h;
    std::vector<u16> expected;
  };
  const Case cases[] = {
      {11, 21, 2, 2, {6, 7, 10, 11}},
      {9, 19, 2, 2, {0, 0, 0, 1}},       // over the left and top edges
      {13, 22, 2, 2, {12, 0, 0, 0}},     // over the right and bottom edges
      {14, 23, 2, 1, {0, 0}},            // wholly outside
      {10, 20, 4, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
  };
  for (const Case& c : cases) {
    std::vector<u16> out(c.expected.size(), 0xEEEE);
    ASSERT_EQ(WinGetWindowBitmapRect(hwnd, c.x, c.y, c.w, c.h, out.data()), 0);
    EXPECT_EQ(out, c.expected) << c.x << "," << c.y;
  }
  std::vector<u16> none(4, 0xEEEE);
  ASSERT_EQ(WinGetWindowBitmapRect(CreateOf(4, 501), 0, 0, 2, 2, none.data()), 0);
  EXPECT_EQ(none, std::vector<u16>(4, 0));
}

TEST_F(Looks, ALentPictureIsNeverFreedNorWrittenByTheWindow) {
  MemHandle photo = 0;
  u8* bytes = nullptr;
  ASSERT_EQ(MemAllocateMemory(64, &photo, &bytes, MID_WIN, 0), 0);
  std::memset(bytes, 0x5A, 64);
  WinHandle hwnd = CreateOf(2, 500);
  ASSERT_EQ(WinSetWindowImageHandle(hwnd, photo), 0);
  MemHandle got = 0;
  ASSERT_EQ(WinGetWindowImageHandle(hwnd, &got), 0);
  EXPECT_EQ(got, photo);
  EXPECT_EQ(WinGetWindowImageHandle(CreateOf(4, 501), &got), kErrNoWindowBitmap);
  EXPECT_EQ(got, 0);
  // A picture of the window's own goes into a block of its own.
  WriteTga("PIC.TGA", Plain(4, 4, 0, 0, 0));
  ASSERT_EQ(WinSetWindowBitmap(hwnd, kHerePath, "PIC.TGA", 0), 0);
  EXPECT_NE(Picture(hwnd).pixels, photo);
  EXPECT_EQ(bytes[0], 0x5A);
  ASSERT_EQ(WinSetWindowImageHandle(hwnd, photo), 0);
  WinDestroyWindow(&hwnd);
  EXPECT_EQ(MemGetSizeofMemoryBlock(photo), 64u);
  MemFreeMemory(&photo);
}

// ---- painting -----------------------------------------------------------------------------------

TEST_F(Looks, APictureWindowPaintsItsPictureMaskedOrNotThenItsVisibleChildren) {
  MkImage art = Plain(6, 4, 255, 0, 0);
  art.Set(1, 1, 255, 0, 255);  // the key colour
  WriteTga("ART.TGA", art);
  const WinHandle opaque = CreateOf(2, 500, 10, 10);
  ASSERT_EQ(WinSetWindowBitmap(opaque, kHerePath, "ART.TGA", 0), 0);
  const WinHandle masked = CreateOf(2, 501, 30, 10);
  ASSERT_EQ(WinSetWindowBitmap(masked, kHerePath, "ART.TGA", 1), 0);
  const WinHandle child = CreateOf(4, 502, 12, 12, 0, 0, opaque);
  ASSERT_EQ(WinSetWindowString(child, "x", 0x801), 0);
  WinSetTextBackColour(child, 9);

  const u16 red = ScrPack565(0, 0, 255);
  WinSendMessage(opaque, kWmPaint, 0, 0);
  WinSendMessage(masked, kWmPaint, 0, 0);
  EXPECT_EQ(Back(10, 10), red);
  EXPECT_EQ(Back(11, 11), ScrGetKeyColour());
  EXPECT_EQ(Back(31, 11), wintest::kScreenFill);  // skipped
  EXPECT_EQ(Back(35, 13), red);
  EXPECT_EQ(Back(36, 13), wintest::kScreenFill);
  EXPECT_NE(Back(13, 12), red);  // the child's solid background over the picture

  // Without child painting only the picture is drawn; a hidden picture window draws nothing.
  surfaces_.back.assign(640 * 480, wintest::kScreenFill);
  WinSetBitmapChildPaint(0);
  WinSendMessage(opaque, kWmPaint, 0, 0);
  WinSetBitmapChildPaint(1);
  EXPECT_EQ(Back(13, 12), red);
  surfaces_.back.assign(640 * 480, wintest::kScreenFill);
  WinSendMessage(opaque, kWmHide, 0, 0);
  EXPECT_EQ(WinSendMessage(opaque, kWmPaint, 0, 0), 0);
  EXPECT_EQ(Back(10, 10), wintest::kScreenFill);
}

TEST_F(Looks, APlayPanelPaintsItsPictureLikeAPictureWindow) {
  WinRegisterClass(32, 4, &GamPanelWindowProc);
  WriteTga("PANEL.TGA", Plain(8, 8, 0, 255, 0));
  const WinHandle panel = CreateOf(32, 500, 300, 200);
  ASSERT_EQ(WinSetWindowBitmap(panel, kHerePath, "PANEL.TGA", 0), 0);
  WinSendMessage(panel, kWmPaint, 0, 0);
  EXPECT_EQ(Back(307, 207), ScrPack565(0, 255, 0));
}

TEST_F(Looks, PaintingAPartDrawsOnlyThatPartAndLeavesThePaintRectangle) {
  WriteTga("ART.TGA", Plain(20, 10, 0, 0, 255));
  const WinHandle hwnd = CreateOf(2, 500, 100, 100);
  ASSERT_EQ(WinSetWindowBitmap(hwnd, kHerePath, "ART.TGA", 1), 0);
  const WinHandle child = CreateOf(4, 501, 100, 100, 0, 0, hwnd);
  ASSERT_EQ(WinSetWindowString(child, "x", 0x801), 0);
  const u16 blue = ScrPack565(255, 0, 0);
  // The part over the child: the child is not painted over the picture.
  ASSERT_EQ(WinPaintBitmapRect(hwnd, 100, 100, 5, 5), 0);
  EXPECT_EQ(Back(101, 101), blue);
  EXPECT_EQ(Back(105, 101), wintest::kScreenFill);
  // Part over the picture's right and bottom edges: only what the picture holds is drawn.
  ASSERT_EQ(WinPaintBitmapRect(hwnd, 115, 105, 30, 30), 0);
  EXPECT_EQ(Back(115, 105), blue);
  EXPECT_EQ(Back(119, 109), blue);
  EXPECT_EQ(Back(114, 105), wintest::kScreenFill);
  EXPECT_EQ(Back(115, 104), wintest::kScreenFill);
  EXPECT_EQ(Back(120, 105), wintest::kScreenFill);
  EXPECT_EQ(Back(115, 110), wintest::kScreenFill);
  EXPECT_EQ(Picture(hwnd).paintW, 0);
  EXPECT_EQ(WinPaintBitmapRect(CreateOf(4, 502), 0, 0, 1, 1), kErrNoBitmapInWindow);
}

TEST_F(Looks, ATextLabelDrawsItsTextWhenVisible) {
  const WinHandle label = CreateOf(4, 500, 40, 40);
  ASSERT_EQ(WinSetWindowText(label, kTxtDlgOk, 0x1801), 0);
  WinSetTextColours(label, 32, 9);
  EXPECT_EQ(WinSendMessage(label, kWmPaint, 0, 0), 1);
  EXPECT_EQ(Back(40, 40), ScrColourToPixel(9));  // the solid background
  int inked = 0;
  for (int x = 40; x < 70; ++x)
    for (int y = 40; y < 60; ++y) inked += Back(x, y) == ScrColourToPixel(32);
  EXPECT_GT(inked, 5);
  surfaces_.back.assign(640 * 480, wintest::kScreenFill);
  WinSendMessage(label, kWmHide, 0, 0);
  EXPECT_EQ(WinSendMessage(label, kWmPaint, 0, 0), 0);
  EXPECT_EQ(Back(40, 40), wintest::kScreenFill);
}

// ---- other ---------------------------------------------------------------------------------------

TEST_F(Looks, AWindowIsNotItsOwnDescendant) {
  const WinHandle a = CreateOf(1, 500);
  const WinHandle b = CreateOf(1, 501, 0, 0, 0, 0, a);
  const WinHandle c = CreateOf(1, 502, 0, 0, 0, 0, b);
  EXPECT_EQ(WinIsDescendant(c, a), 1);
  EXPECT_EQ(WinIsDescendant(c, kWinRootHandle), 1);
  EXPECT_EQ(WinIsDescendant(a, c), 0);
  EXPECT_EQ(WinIsDescendant(a, a), 0);
  EXPECT_EQ(WinIsDescendant(0, a), 0);
}

TEST_F(Looks, MaskRectWritesInsideOrOutsideTheMarkedPartWithFlags0To3) {
  // Area 4 x 3 at (0, 0); the marked rectangle covers columns 1-2 of rows 1-2.
  const i16 area[4] = {0, 0, 3, 2};
  const i16 marked[4] = {1, 1, 2, 5};
  MemHandle mask = 0;
  u8* bytes = nullptr;
  ASSERT_EQ(MemAllocateMemory(12, &mask, &bytes, MID_WIN, 0), 0);
  // 'i' bytes inside the marked part, 'o' outside; '.' left as it was (7).
  struct Case {
    u16 flags;
    const char* rows;
  };
  const Case cases[] = {
      {0, "255 255 255 255 / 255 . . 255 / 255 . . 255"},
      {1, ". . . . / . 255 255 . / . 255 255 ."},
      {2, "0 0 0 0 / 0 . . 0 / 0 . . 0"},
      {3, ". . . . / . 0 0 . / . 0 0 ."},
  };
  for (const Case& c : cases) {
    std::memset(bytes, 7, 12);
    ASSERT_EQ(WinMaskRect(area, marked, mask, c.flags), 0);
    std::string got;
    for (int i = 0; i < 12; ++i) {
      got += bytes[i] == 7 ? "." : std::to_string(bytes[i]);
      got += i == 11 ? "" : (i % 4 == 3 ? " / " : " ");
    }
    EXPECT_EQ(got, c.rows) << c.flags;
  }
  // Rectangles that only meet at the area's top row do not overlap (area top < marked bottom
  // fails): flag 1 writes nothing, flag 0 the whole mask.
  const i16 above[4] = {0, -5, 3, 0};
  std::memset(bytes, 7, 12);
  ASSERT_EQ(WinMaskRect(area, above, mask, 1), 0);
  EXPECT_EQ(bytes[0], 7);
  ASSERT_EQ(WinMaskRect(area, above, mask, 0), 0);
  EXPECT_EQ(bytes[0], 255);
  EXPECT_EQ(bytes[11], 255);
  // A mask block too small for the area is refused.
  const i16 big[4] = {0, 0, 9, 9};
  EXPECT_NE(WinMaskRect(big, marked, mask, 0), 0);
  MemFreeMemory(&mask);
}

}  // namespace
