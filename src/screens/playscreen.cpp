// The play screen's creators: the screen, its panels, the after-shot and shot-info panels and the
// in-game menu. The procedures of the screen's controls are in playscreenproc.cpp.
#include "screens/playscreen.h"

#include <cstdio>
#include <cstring>

#include "anim/preview.h"
#include "core/errors.h"
#include "core/textids.h"
#include "core/memory.h"
#include "course/camera.h"
#include "anim/shadow.h"
#include "display/font.h"
#include "anim/teletype.h"
#include "net/netstage.h"
#include "play/game.h"
#include "play/dropback.h"
#include "play/player.h"
#include "sim/scoring.h"
#include "screens/clubpanel.h"
#include "screens/fbbar.h"
#include "window/buttons.h"
#include "window/gadget.h"
#include "window/slider.h"
#include "window/winclasses.h"
#include "window/window.h"
#include "window/wingeom.h"
#include "window/winlooks.h"
#include "window/winclassids.h"

namespace {

#define PS_TRY(expr)                                            \
  do {                                                          \
    if (const ErrorCode psError = (expr); psError != kErrNone) { \
      return psError;                                           \
    }                                                           \
  } while (0)

constexpr u16 kDataFolder = 0;
// The preview's text area is a teletype channel window; the class table leaves its class out.
constexpr u16 kPreviewTextClass = kWcPlayPreviewText;

// Styles as the screens pass them.
constexpr u32 kDisabled = 0;
constexpr u32 kHidden = kWsHidden;
constexpr u32 kEnabled = kWsEnabled;

ErrorCode Create(WinHandle* out, WindowID wid, u16 classId, u32 style, u16 x, u16 y, u16 w, u16 h,
                 WinHandle parent, u16 slots) {
  *out = 0;
  return WinCreateWindow(out, wid, classId, style, x, y, w, h, parent, slots);
}

// Pictures are drawn keyed: their corners and cut-outs show the photograph behind them.
ErrorCode Picture(WinHandle hwnd, const char* name) {
  return WinSetWindowBitmap(hwnd, kDataFolder, name, 1);
}
ErrorCode Strip(WinHandle hwnd, const char* name) {
  return WinSetWindowAnimBitmap(hwnd, kDataFolder, name, 1);
}

// A text window takes the font that is current when its text is first set.
ErrorCode IdText(WinHandle hwnd, TextID text, u16 flags, u16 font, u8 colour1, u8 colour2) {
  ScrSetFont(font);
  PS_TRY(WinSetWindowText(hwnd, text, static_cast<u16>(flags | kTxfTextId)));
  WinSetTextColours(hwnd, colour1, colour2);
  return kErrNone;
}
ErrorCode RawText(WinHandle hwnd, const char* text, u16 flags, u16 font, u8 colour1, u8 colour2) {
  ScrSetFont(font);
  PS_TRY(WinSetWindowString(hwnd, text, flags));
  WinSetTextColours(hwnd, colour1, colour2);
  return kErrNone;
}

ErrorCode PictureWindow(WinHandle* out, WindowID wid, u16 classId, u32 style, u16 x, u16 y,
                        WinHandle parent, u16 slots, const char* picture, bool strip) {
  PS_TRY(Create(out, wid, classId, style, x, y, 0, 0, parent, slots));
  return strip ? Strip(*out, picture) : Picture(*out, picture);
}

ErrorCode TextWindow(WinHandle* out, WindowID wid, u16 classId, u32 style, u16 x, u16 y, u16 w,
                     u16 h, WinHandle parent, const char* text, u16 flags, u16 font, u8 colour1,
                     u8 colour2) {
  PS_TRY(Create(out, wid, classId, style, x, y, w, h, parent, 0));
  return RawText(*out, text, flags, font, colour1, colour2);
}

ErrorCode IdTextWindow(WinHandle* out, WindowID wid, u16 classId, u32 style, u16 x, u16 y, u16 w,
                       u16 h, WinHandle parent, TextID text, u16 flags, u16 font, u8 colour1,
                       u8 colour2) {
  PS_TRY(Create(out, wid, classId, style, x, y, w, h, parent, 0));
  return IdText(*out, text, flags, font, colour1, colour2);
}

// A button's text sizes the button to its standard picture. The play screen's buttons are
// two-state buttons: their pictures are blended over the photograph behind them.
ErrorCode ButtonText(WinHandle hwnd, TextID text, u16 flags, u16 font, u8 colour1, u8 colour2) {
  ScrSetFont(font);
  PS_TRY(WinSetNavButtonText(hwnd, text, static_cast<u16>(flags | kTxfTextId)));
  WinSetTextColours(hwnd, colour1, colour2);
  return kErrNone;
}

ErrorCode FlagWindows(WinHandle screen) {
  WinHandle area = 0;
  WinHandle hwnd = 0;
  PS_TRY(Create(&area, 340, 36, kHidden, 320, 108, 0, 0, screen, 0));
  PS_TRY(PictureWindow(&hwnd, 341, 32, kHidden, 320, 108, area, 0, "FLAGPOLE.TGA", false));
  PS_TRY(PictureWindow(&hwnd, 342, 86, kHidden, 320, 80, area, 0, "FLAGTOP.P24", false));
  PS_TRY(PictureWindow(&hwnd, 343, 32, kHidden, 20, 160, screen, 0, "FLAGLEFT.P24", false));
  return PictureWindow(&hwnd, 345, 32, kHidden, 590, 160, screen, 0, "FLAGRGHT.P24", false);
}

ErrorCode LieWindows(WinHandle screen) {
  WinHandle picture = 0;
  WinHandle name = 0;
  PS_TRY(PictureWindow(&picture, kPsLiePicture, 2, kDisabled, 83, 452, screen, 1, "LIES0001.EGB",
                       true));
  // The lie indicator writes the lie's name as raw text; the tee's name stands until then.
  return TextWindow(&name, kPsLieName, 34, kDisabled, 86, 455, 0, 0, picture,
                    WinGetTextFromID(51), 0x900, 7, 20, 6);
}

ErrorCode OptionsButton(WinHandle screen) {
  WinHandle button = 0;
  WinHandle first = 0;
  WinHandle second = 0;
  PS_TRY(Create(&button, kPsOptionsButton, 49, kEnabled, 14, 452, 0, 0, screen, 2));
  PS_TRY(IdTextWindow(&first, 248, 34, kDisabled, 14, 452, 0, 0, button, 172, 0x1901, 10, 31, 34));
  u16 fx = 0, fy = 0, fw = 0, fh = 0;
  WinGetWindowRect(first, &fx, &fy, &fw, &fh);
  // The caption's box is filled with its second colour: the dark of the marker beside it, so
  // that the light caption reads (on the gold of the shown values it was lost).
  PS_TRY(IdTextWindow(&second, 249, 34, kDisabled, static_cast<u16>(14 + fw), 452, 0, fh, button, 12,
                      0x1901, 7, 32, 31));
  u16 sx = 0, sy = 0, sw = 0, sh = 0;
  WinGetWindowRect(second, &sx, &sy, &sw, &sh);
  WinSetWindowSize(button, static_cast<u16>(fw + sw), static_cast<u16>(fh > sh ? fh : sh));
  return kErrNone;
}

ErrorCode WindPanel(WinHandle screen) {
  WinHandle panel = 0;
  WinHandle hwnd = 0;
  PS_TRY(PictureWindow(&panel, kPsWindPanel, 58, kDisabled, 524, 7, screen, 3, "WINDPAN.TGA", false));
  PS_TRY(TextWindow(&hwnd, 210, 34, kDisabled, 547, 11, 0, 0, panel, " ", 0x800, 8, 29, 28));
  PS_TRY(TextWindow(&hwnd, 211, 34, kDisabled, 519, 11, 0, 0, panel, " ", 0x800, 8, 29, 28));
  return PictureWindow(&hwnd, 209, 2, kDisabled, 585, 11, panel, 0, "WIND0001.EGB", true);
}

// The camera box and the distance panel stand above the swing bar (from y 460 along the
// screen's foot): at y 451 the bar, shown at the address, covered their lower rows, figures
// and all. Both keep their x and stand 31 pixels higher, under the practice screen's strip
// (to y 420) and clear of the bar.
constexpr u16 kAboveBar = 31;

ErrorCode ViewToggle(WinHandle screen) {
  WinHandle toggle = 0;
  WinHandle number = 0;
  PS_TRY(PictureWindow(&toggle, kPsViewToggle, 32, kEnabled, 439, 451 - kAboveBar, screen, 1, "TOGLVIEW.TGA",
                       false));
  WinSendMessage(toggle, kWmCommand, kCmdComposeFace, 1);
  return TextWindow(&number, 339, 34, kDisabled, 475, 453 - kAboveBar, 0, 0, toggle, "1", 0x800, 6, 32, 33);
}

ErrorCode ClubButton(WinHandle screen) {
  WinHandle hwnd = 0;
  WinHandle button = 0;
  PS_TRY(PictureWindow(&hwnd, kPsClubShadow, 2, kDisabled, 603, 471, screen, 0, "CBGPSHAD.TGA", false));
  PS_TRY(PictureWindow(&button, kPsClubButton, 89, kEnabled, 594, 441, screen, 2, "CBGP0001.EGB", true));
  // The club's name is centred in a box as wide as the button's field: "Putter" fits it only
  // with the tight margins of a placed text.
  return TextWindow(&hwnd, kPsClubName, 4, kDisabled, 596, 448, 40, 0, button, " 1W ", 0xA00, 7, 20, 6);
}

ErrorCode ChipBar(WinHandle screen) {
  WinHandle bar = 0;
  WinHandle hwnd = 0;
  PS_TRY(PictureWindow(&bar, kPsChipBar, 32, kHidden, 460, 302, screen, 5, "CHIPBAR.EGB", false));
  PS_TRY(IdTextWindow(&hwnd, WinGetUniqueWindowID(), 4, kDisabled, 483, 307, 0, 0, bar, 250, 0x1800,
                      6, 32, 18));
  PS_TRY(Create(&hwnd, kPsShotSettingButton, 91, kEnabled, 580, 308, 0, 0, bar, 0));
  GadSetRadioState(hwnd, 0);
  PS_TRY(PictureWindow(&hwnd, kPsShowStance, 150, kDisabled, 618, 306, bar, 0, "SHOWSTNC.EGB", false));
  PS_TRY(PictureWindow(&hwnd, kPsHideStance, 150, kHidden, 618, 306, bar, 0, "HIDESTNC.EGB", false));
  return PictureWindow(&hwnd, kPsClubBag, 2, kHidden, 460, 325, screen, 17, "CLBBAG.TGA", false);
}

// A slider's value table: 32-bit values, byte by byte (the block need not be aligned).
template <typename Value>
ErrorCode FillSteps(MemHandle table, u16 steps, Value value) {
  u8* bytes = nullptr;
  PS_TRY(MemGetPointerFromID(table, &bytes));
  for (u16 i = 0; i < steps; ++i) {
    const i32 v = value(i);
    std::memcpy(bytes + 4u * i, &v, sizeof v);
  }
  return kErrNone;
}

ErrorCode VideoFrame(WinHandle screen) {
  WinHandle frame = 0;
  // The inset stands at the top of the 3-D view (y 60), under the player's plate, the stroke
  // strip and the wind box: from y 24 it covered the wind box and the strip's "yds".
  PS_TRY(PictureWindow(&frame, kPsVideoFrame, 35, kHidden, 360, 60, screen, 0, "VIDEDGE.P24", false));
  // The inset video shows through camera viewport 2, inside the frame's 4-pixel edge.
  u16 x = 0, y = 0, w = 0, h = 0;
  WinGetWindowRect(frame, &x, &y, &w, &h);
  CamSetViewport(static_cast<i16>(w - 8), static_cast<i16>(h - 8), static_cast<i16>(x + 4),
                 static_cast<i16>(y + 4), 2);
  return kErrNone;
}

}  // namespace

// ---- the shot-setting word ------------------------------------------------------------------------

i16 PsGetStanceField(u16 word, u16 shift) {
  const u16 raw = static_cast<u16>((word >> shift) & 0x3F);
  return static_cast<i16>(raw >= 32 ? raw - 64 : raw);
}

u16 PsSetStanceField(u16 word, u16 shift, i16 value) {
  const u16 field = static_cast<u16>(static_cast<u16>(value) & 0x3F);
  return static_cast<u16>((word & ~(0x3F << shift)) | (field << shift));
}

u16 PsGetTeeStep(u16 word) { return static_cast<u16>((word >> 12) & 7); }

u16 PsSetTeeStep(u16 word, u16 step) {
  return static_cast<u16>((word & ~0x7000) | ((step & 7) << 12));
}

// ---- the panels ---------------------------------------------------------------------------------------

ErrorCode GscCreateTracePanel(WinHandle parent) {
  WinHandle hwnd = 0;
  PS_TRY(TextWindow(&hwnd, 203, 34, kDisabled, 605, 0, 0, 0, parent, "000", 0x801, 0, 32, 1));
  PS_TRY(TextWindow(&hwnd, 229, 34, kDisabled, 470, 37, 0, 0, parent, "000.0 000.0 000.0", 0x801, 0,
                    32, 1));
  return TextWindow(&hwnd, 205, 34, kDisabled, 590, 48, 0, 0, parent, "00000", 0x801, 0, 32, 1);
}

// The plate's names are two fixed stand-ins: the game writes the player's name over them before
// the screen is shown.
ErrorCode GscCreateHoleInfoPanel(WinHandle parent) {
  WinHandle number = 0;
  WinHandle plate = 0;
  WinHandle blue = 0;
  WinHandle hwnd = 0;
  PS_TRY(PictureWindow(&number, 224, 2, kDisabled, 11, 8, parent, 1, "HOLENR.TGA", false));
  // The hole number in the plate's font size: two figures fit the 20-pixel box.
  PS_TRY(TextWindow(&hwnd, 225, 34, kDisabled, 19, 20, 20, 18, number, "18", 0xC00, 9, 32, 35));
  PS_TRY(PictureWindow(&plate, 201, 2, kDisabled, 40, 7, parent, 4, "NAME_SM.TGA", false));
  // The score against par is rewritten as raw text by the game (level, "+3", "-2").
  PS_TRY(TextWindow(&hwnd, 227, 34, kDisabled, 279, 9, 0, 0, plate, WinGetTextFromID(171), 0x800, 8,
                    20, 35));
  // The names and the par sit close to one another on the plate: their boxes hug their texts
  // (tight, from the left), so that the surname can stand right after the first name.
  PS_TRY(TextWindow(&hwnd, 228, 34, kDisabled, 83, 8, 0, 0, plate, "Player", 0x900, 9, 32, 35));
  PS_TRY(TextWindow(&hwnd, 202, 34, kDisabled, 121, 8, 0, 0, plate, "One", 0x900, 9, 32, 35));
  PS_TRY(TextWindow(&hwnd, 226, 34, kDisabled, 43, 22, 0, 0, plate, "PAR 6", 0x900, 6, 33, 35));
  PS_TRY(PictureWindow(&blue, 269, 2, kDisabled, 213, 27, parent, 4, "BLUEPAN.TGA", false));
  WinHandle label = 0;
  PS_TRY(IdTextWindow(&label, 270, 34, kDisabled, 222, 28, 0, 0, blue, 169, 0x1800, 6, 33, 35));
  u16 lx = 0, ly = 0, lw = 0, lh = 0;
  WinGetWindowRect(label, &lx, &ly, &lw, &lh);
  PS_TRY(TextWindow(&hwnd, 271, 34, kDisabled, static_cast<u16>(lx + lw), 28, 0, 0, blue, " 1", 0x800,
                    6, 32, 35));
  return TextWindow(&hwnd, 265, 34, kDisabled, 320, 28, 0, 0, blue, "500 Yds", 0x800, 6, 32, 35);
}

ErrorCode GscCreateHeightPanel(WinHandle parent) {
  WinHandle panel = 0;
  WinHandle hwnd = 0;
  PS_TRY(PictureWindow(&panel, 284, 2, kDisabled, 510, 451 - kAboveBar, parent, 3, "HGT_PAN.TGA", false));
  PS_TRY(PictureWindow(&hwnd, 285, 2, kDisabled, 517, 453 - kAboveBar, panel, 0, "HGHT0001.EGB", true));
  return TextWindow(&hwnd, 287, 4, kDisabled, 548, 455 - kAboveBar, 36, 18, panel, "0.00", 0xC00, 6, 32, 35);
}

ErrorCode GscCreateStancePanel(WinHandle parent) {
  WinHandle box = 0;
  WinHandle hwnd = 0;
  PS_TRY(PictureWindow(&box, kPsStancePanel, 32, kHidden, 460, 238, parent, 6, "STNCBOX.TGA", false));
  PS_TRY(PictureWindow(&hwnd, 328, 32, kDisabled, 470, 246, box, 0, "STANCE.TGA", false));
  PS_TRY(PictureWindow(&hwnd, 333, 32, kDisabled, 565, 244, box, 0, "STNCSMBK.TGA", false));
  // Ball position: nine steps of 4 from -16 to 16, starting one step right of the middle.
  WinHandle slider = 0;
  PS_TRY(Create(&slider, kPsStanceSlider, 151, kEnabled, 567, 246, 0, 55, box, 4));
  PS_TRY(GadDefineSliderBar(slider, kGadSliderVertical | 1, 9, 5));
  MemHandle table = 0;
  u16 steps = 0;
  PS_TRY(GadGetSliderSteps(slider, &steps, &table));
  PS_TRY(FillSteps(table, steps, [](u16 i) { return 4 * static_cast<i32>(i) - 16; }));
  GadUpdateSliderThumb(slider);
  PS_TRY(PictureWindow(&hwnd, 335, 32, kDisabled, 589, 244, box, 0, "STNCSMBK.TGA", false));
  // Tee height: six steps 0 to 5, no marks, starting at step 3.
  WinHandle tee = 0;
  PS_TRY(Create(&tee, kPsTeeSlider, 152, kEnabled, 591, 246, 0, 55, box, 4));
  PS_TRY(GadDefineSliderBar(tee, kGadSliderVertical | kGadSliderNoThumb | 1, 6, 3));
  PS_TRY(GadGetSliderSteps(tee, &steps, &table));
  PS_TRY(FillSteps(table, steps, [](u16 i) { return static_cast<i32>(i); }));
  GadUpdateSliderThumb(tee);
  PS_TRY(PictureWindow(&hwnd, kPsTeePicture, 2, kDisabled, 590, 267, box, 0, "TEES.EGB", true));
  WinSendMessage(hwnd, kWmCommand, kCmdSelectFrame, 3);
  PS_TRY(PictureWindow(&hwnd, kPsStanceOpen, 153, kHidden, 480, 263, box, 0, "STNCOPEN.EGB", true));
  PS_TRY(PictureWindow(&hwnd, kPsStanceClosed, 153, kHidden, 529, 256, box, 0, "STNCCLOS.EGB", true));
  PS_TRY(PictureWindow(&hwnd, kPsLeftFoot, 2, kDisabled, 492, 256, box, 0, "FOOTLEFT.EGB", true));
  return PictureWindow(&hwnd, kPsRightFoot, 2, kDisabled, 494, 281, box, 0, "FOOTRGHT.TGA", false);
}

// ---- the screen ---------------------------------------------------------------------------------------

ErrorCode GscCreatePlayScreen() {
  WinRegisterClass(kPreviewTextClass, 2, &TtyWindowProc);
  WinHandle screen = 0;
  PS_TRY(Create(&screen, kPsScreen, 214, kHidden, 0, 0, 640, 480, kWinRootHandle, 32));
  if (GamGetTraceDisplay() != 0) PS_TRY(GscCreateTracePanel(screen));
  PS_TRY(FlagWindows(screen));
  WinHandle hwnd = 0;
  PS_TRY(Create(&hwnd, 242, 31, kDisabled, 0, 0, 0, 0, screen, 1));
  // His shadow lies on the ground beside him: behind every panel built after it (the plan inset,
  // the lie box, the Swing button), in a paint of the whole screen as in its own paint alone.
  PS_TRY(ShdCreateWindow(screen));
  PS_TRY(PictureWindow(&hwnd, 246, 87, kHidden, 0, 0, screen, 0, "GOLFBALL.TGA", false));
  PS_TRY(Create(&hwnd, kPsPlanView, 46, kHidden, 520, 100, 0, 0, screen, 0));
  WinHandle preview = 0;
  PS_TRY(PictureWindow(&preview, kPsPreview, 33, kHidden, 250, 50, screen, 0, "ECBEDGE.TGA", false));
  PS_TRY(Create(&hwnd, 297, kPreviewTextClass, kHidden, 262, 264, 236, 56, preview, 0));
  // The preview takes 20 seconds and more: the player is told at once how to go on.
  PS_TRY(IdTextWindow(&hwnd, kEcbSkipWindow, 34, kHidden, 250, 326, 264, 16, preview, kTxtPreviewSkip,
                      kTxfCentre | kTxfTight, 6, 32, 35));
  PS_TRY(PictureWindow(&hwnd, kPsAimMarker, 88, kHidden, 0, 0, screen, 0, "AIM.ANM", true));
  PS_TRY(GscCreateHoleInfoPanel(screen));
  if (PlrAnyReplayPlayers() != 0) {
    PS_TRY(PictureWindow(&hwnd, kPsReplaySymbol, 251, kHidden, 2, 2, screen, 0, "RECSYMB.EGB", true));
  }
  PS_TRY(GscCreateHeightPanel(screen));
  PS_TRY(LieWindows(screen));
  PS_TRY(Create(&hwnd, kPsBackFromPlan, 55, kHidden, 248, 440, 0, 0, screen, 0));
  PS_TRY(ButtonText(hwnd, 23, 0x1208, 8, 32, 33));
  PS_TRY(Create(&hwnd, kPsSwingButton, 48, kEnabled, 248, 440, 0, 0, screen, 0));
  PS_TRY(ButtonText(hwnd, 189, 0x1238, 8, 32, 33));
  WinSendMessage(hwnd, kWmCommand, kCmdComposeFace, 1);
  PS_TRY(FbbCreateBar(kPsScreen));
  PS_TRY(OptionsButton(screen));
  PS_TRY(WindPanel(screen));
  PS_TRY(ViewToggle(screen));
  PS_TRY(DrpCreateDropBackWindows(screen));
  PS_TRY(ClubButton(screen));
  PS_TRY(ChipBar(screen));
  PS_TRY(GscCreateStancePanel(screen));
  PS_TRY(Create(&hwnd, kPsView, 250, kHidden | kEnabled, 0, 60, 640, 360, screen, 0));
  // The view lies under every panel over it, also those built later (the after-shot panel, the
  // in-game menu): it takes the pointer only where none of them does.
  WinSetWindowLayer(hwnd, 1);
  PS_TRY(VideoFrame(screen));
  ScrSetFont(kFontSmall);
  return kErrNone;
}
// ---- the after-shot panel --------------------------------------------------------------------------

namespace {

constexpr u32 kMatchResultBits = 0x7E0;
constexpr u32 kHoleWon = 32;
constexpr u32 kHoleHalved = 64;
constexpr u32 kHoleLost = 128;

// The line beside PICK UP that says why it is greyed.
constexpr WindowID kPsPickUpWhy = 261;

// A button of the after-shot panel: its class, style and place, a text and its flags.
ErrorCode PanelButton(WinHandle panel, WindowID wid, u16 classId, u32 style, u16 x, u16 y,
                      TextID text, u16 flags, u8 colour1, u8 colour2) {
  WinHandle hwnd = 0;
  PS_TRY(Create(&hwnd, wid, classId, style, x, y, 0, 0, panel, 0));
  return ButtonText(hwnd, text, flags, 8, colour1, colour2);
}

}  // namespace

PsAfterShotLayout PsGetAfterShotLayout(u32 flags, i32 controlState, u8 playOption) {
  PsAfterShotLayout layout{};
  const u32 kind = flags & ~kMatchResultBits & 0x1F;
  const u32 result = flags & kMatchResultBits;
  const u32 active = controlState >= 2 ? u32{kWsEnabled} : u32{0};
  layout.background = kind == 0 ? "AFTERBK.EGB" : kind == 1 ? "AFTERBKN.EGB" : "AFTERBKU.EGB";
  u16 n = 0;
  layout.buttons[n++] = {256, 53, active, 248, 221, 19, 0x3808, 32, 33};
  layout.buttons[n++] = {258, 51, playOption != 0 ? active : 0, 248, 201, 20, 0x3808, 32, 33};
  if (kind == 2) {
    layout.buttons[n++] = {295, 60, active, 248, 241, 183, 0x3808, 32, 33};
    layout.buttons[n++] = {296, 61, active, 248, 181, 184, 0x3808, 32, 33};
  } else {
    layout.buttons[n++] = {254, 54, active, 248, 264, 18, 0x3810, 32, 47};
    layout.buttons[n++] = {260, 52, 0, 248, 181, 22, 0x3808, 32, 33};
    const bool match = result != 0;
    const TextID text = result & kHoleWon ? 273 : result & kHoleHalved ? 274 : result & kHoleLost ? 275 : 4;
    layout.buttons[n++] = {262, static_cast<u16>(match ? 94 : 56),
                           controlState >= 2 ? u32{kWsEnabled} : u32{kWsHidden},
                           static_cast<u16>(match ? 262 : 272),
                           static_cast<u16>(match ? 332 : kind == 3 ? 257 : 332), text,
                           static_cast<u16>(match ? 0x1238 : 0x1210), 32, 33};
  }
  layout.count = n;
  return layout;
}

// The shot's figures sit in dark value boxes, as the strokes and the lie do on INFOPAN2 beside
// them: labels in the normal text colour, the figures in the colour of shown values. (The
// palette's 35 and 46 are light text colours here; as box backgrounds they made glaring
// blocks.) The "Result" title stands on the top strip, centred: at its place among the buttons
// the pick-up and drop buttons covered it.
ErrorCode GscCreateShotInfoPanel(WinHandle panel) {
  constexpr u8 kText = 32, kValue = 35, kBox = 62, kTitle = 1;
  WinHandle hwnd = 0;
  PS_TRY(PictureWindow(&hwnd, 272, 2, kDisabled, 276, 115, panel, 0, "INFOPAN2.TGA", false));
  PS_TRY(IdTextWindow(&hwnd, 289, 34, kDisabled, 344, 115, 0, 0, panel, 180, 0x1900, 6, 32, 35));
  char strokes[16];
  std::snprintf(strokes, sizeof strokes, "%2u", static_cast<unsigned>(PlrGetStrokes()));
  PS_TRY(TextWindow(&hwnd, 273, 34, kDisabled, 406, 115, 0, 0, panel, strokes, 0x900, 8, 20, 35));
  PS_TRY(PictureWindow(&hwnd, 292, 2, kDisabled, 276, 145, panel, 0, "INFOPAN2.TGA", false));
  // The shot's row starts under the title strip (96 to 110).
  PS_TRY(IdTextWindow(&hwnd, 274, 34, kDisabled, 221, 110, 47, 18, panel, 170, 0x1801, 6, kText, kBox));
  PS_TRY(TextWindow(&hwnd, 275, 34, kDisabled, 268, 110, 66, 18, panel, " 333 yds", 0xC01, 8, kValue, kBox));
  PS_TRY(IdTextWindow(&hwnd, 291, 34, kDisabled, 221, 138, 47, 18, panel, 182, 0x1801, 6, kText, kBox));
  PS_TRY(TextWindow(&hwnd, 268, 34, kDisabled, 268, 138, 66, 18, panel, " 333 yds", 0xC01, 8, kValue, kBox));
  // The lie indicator writes the lie's name into 294 as raw text, as into 278.
  PS_TRY(TextWindow(&hwnd, 294, 34, kDisabled, 344, 145, 0, 0, panel, WinGetTextFromID(51), 0x900, 7,
                    20, 45));
  // The title fills the strip's 14 rows in the 11-point face: the 12-point one's line is taller
  // than the strip, and a 12-row window cut its letters at the top.
  return IdTextWindow(&hwnd, 276, 34, kDisabled, 205, 96, 230, 14, panel, 41, 0x1A00, 7, kTitle, 35);
}

ErrorCode GscCreateAfterShotPanel(WindowID screen, u32 flags) {
  const PsAfterShotLayout layout = PsGetAfterShotLayout(
      flags, NscGetControlState(), PlrGetCurrentPlayer() < 64 ? PlrGetPlayOption() : 0);
  WinHandle panel = 0;
  PS_TRY(PictureWindow(&panel, kPsAfterShotPanel, 2, kHidden, 205, 96,
                       WinGetWinHandleFromWindowID(screen), 11, layout.background, false));
  WinHandle hwnd = 0;
  // The title strip lies on the panel's top rows: above them (at 84) the panel's rim cut the
  // "Result" written on it in half.
  PS_TRY(PictureWindow(&hwnd, 252, 2, kDisabled, 205, 96, panel, 0, "TOPSTRP.TGA", false));
  PS_TRY(GscCreateShotInfoPanel(panel));
  for (u16 i = 0; i < layout.count; ++i) {
    const PsPanelButton& b = layout.buttons[i];
    PS_TRY(PanelButton(panel, b.wid, b.classId, b.style, b.x, b.y, b.text, b.flags, b.colour1, b.colour2));
  }
  // Beside PICK UP, hidden until the game says why it cannot be taken (outside the gimme).
  if ((flags & ~kMatchResultBits & 0x1F) != 2) {
    PS_TRY(TextWindow(&hwnd, kPsPickUpWhy, 34, kHidden, 318, 181, 112, 19, panel, " ", 0x900, 6, 32, 35));
  }
  ScrSetFont(kFontSmall);
  return kErrNone;
}

// ---- the in-game menu ----------------------------------------------------------------------------

namespace {

struct MenuItem {
  WindowID wid;   // 0: a unique id
  u16 classId;
  const char* picture;
  TextID text;
  u16 font;
  u8 colour1;
  u8 colour2;
};
// Bits 1 (the distance row, built apart), 2 to 1024. The items that open a view of their own
// (plan view, pin photos, preview) have the blue plate; every item's caption is in the play
// screen's button font (FUTBCN12), so that the menu reads as one.
constexpr MenuItem kMenuItems[11] = {
    {0, 0, nullptr, 241, 6, 35, 34},
    {240, 50, "OPT_BUTT.TGA", 17, 8, 32, 35},
    {241, 34, "OPT_BUTT.TGA", 187, 8, 32, 35},
    {238, 34, "OPT_BUTT.TGA", 16, 8, 32, 35},
    {795, 244, "OPT_BUTO.TGA", 220, 8, 32, 53},
    {151, 245, "OPT_BUTO.TGA", 248, 8, 32, 53},
    {347, 34, "OPT_BUTT.TGA", 183, 8, 32, 35},
    {346, 34, "OPT_BUTT.TGA", 184, 8, 32, 35},
    {219, 220, "OPT_BUTO.TGA", 269, 8, 32, 53},
    {0, 144, "OPT_BUTT.TGA", 276, 8, 32, 35},
    {348, 34, "OPT_BUTT.TGA", 362, 8, 32, 35},
};

ErrorCode DistanceRow(WinHandle strip, u16 x, u16 y) {
  WinHandle hwnd = 0;
  PS_TRY(IdTextWindow(&hwnd, WinGetUniqueWindowID(), 4, kDisabled, static_cast<u16>(x + 23),
                      static_cast<u16>(y + 3), 104, 18, strip, 241, 0x1801, 6, 35, 34));
  PS_TRY(Create(&hwnd, WinGetUniqueWindowID(), 20, kDisabled, static_cast<u16>(x + 19),
                static_cast<u16>(y + 3), 4, 18, strip, 0));
  GadSetRectInfo(hwnd, kGadRectFilled, 34, 0);
  // A unique id: 238 is the options item's (bit 8), and both may be asked for together.
  return TextWindow(&hwnd, WinGetUniqueWindowID(), 4, kDisabled, static_cast<u16>(x + 55),
                    static_cast<u16>(y + 3), 0, 0, strip, " 100 Yds", 0x800, 6, 31, 34);
}

ErrorCode ItemRow(WinHandle strip, const MenuItem& item, u16 x, u16 y) {
  WinHandle hwnd = 0;
  PS_TRY(PictureWindow(&hwnd, WinGetUniqueWindowID(), 2, kDisabled, static_cast<u16>(x + 18),
                       static_cast<u16>(y + 3), strip, 0, item.picture, false));
  const WindowID wid = item.wid != 0 ? item.wid : WinGetUniqueWindowID();
  return IdTextWindow(&hwnd, wid, item.classId, kEnabled, static_cast<u16>(x + 18),
                      static_cast<u16>(y + 3), 94, 19, strip, item.text, 0x1A00, item.font,
                      item.colour1, item.colour2);
}

}  // namespace

ErrorCode GscCreateOptionsScreen(WinHandle parent, u16 expected, u32 mask) {
  u16 px = 0, py = 0, pw = 0, ph = 0;
  WinGetWindowRect(parent, &px, &py, &pw, &ph);
  WinHandle menu = 0;
  PS_TRY(Create(&menu, kPsMenu, 1, kEnabled, px, py, pw, ph, parent, expected));
  constexpr u16 kX = 14;
  i32 y = 420;
  u16 rows = 0;
  for (u16 bit = 0; bit < 11; ++bit) {
    if ((mask & (1u << bit)) == 0) continue;
    WinHandle strip = 0;
    PS_TRY(PictureWindow(&strip, WinGetUniqueWindowID(), 2, kEnabled, kX, static_cast<u16>(y), menu, 3,
                         "OPTBOX.EGB", false));
    PS_TRY(bit == 0 ? DistanceRow(strip, kX, static_cast<u16>(y))
                    : ItemRow(strip, kMenuItems[bit], kX, static_cast<u16>(y)));
    u16 sw = 0, sh = 0;
    WinGetWindowSize(strip, &sw, &sh);
    y -= sh - 2;
    ++rows;
  }
  ScrSetFont(kFontSmall);
  if (rows != expected) ErrFatalMessage("Option count and required option list mismatch!");
  return kErrNone;
}
