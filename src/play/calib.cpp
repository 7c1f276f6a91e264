// Mouse calibration.
#include "play/calib.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "core/automsg.h"
#include "core/entry.h"
#include "core/errors.h"
#include "core/gamecfg.h"
#include "core/input.h"
#include "core/memory.h"
#include "core/setup.h"
#include "core/textids.h"
#include "display/draw.h"
#include "display/font.h"
#include "display/picture.h"
#include "display/screen.h"
#include "net/netcore.h"
#include "net/router.h"
#include "platform/input.h"
#include "platform/system.h"
#include "window/window.h"
#include "window/winloop.h"
#include "anim/animservices.h"

namespace {

// Where each way's fastest report starts. The swing divides every sample by these limits, so a
// way still at its start (a slow slide gives reports of a few counts) would make any swing of
// ordinary speed the strongest: a round ends only once every way went quicker than this.
constexpr i16 kStartExtreme = 25;
// The pad shows each way's fastest report at a pixel for two counts, up to 96 pixels from its
// centre.
constexpr i32 kCountsPerPixel = 2;
constexpr u8 kFrameColour = 12;
constexpr u8 kFrameReachedColour = 20;
constexpr u8 kTextColour = 20;
constexpr u8 kTextShade = 45;
constexpr u8 kTitleColour = 32;
constexpr u8 kTitleShade = 35;
constexpr u16 kTitleFont = kFontFutXb14;
constexpr u16 kTextFont = kFontFutBcn10;
// The instruction panel's first text line and its row height.
constexpr i16 kPanelLeft = 302;
constexpr i16 kPanelTop = 94;
constexpr i16 kPanelRow = 12;
constexpr i16 kCentreX = 157;
constexpr i16 kCentreY = 198;
// The pad's face inside its rims (the backdrop's pale square, 40..275 by 90..307).
constexpr i16 kPadLeft = 42, kPadTop = 92, kPadRight = 273, kPadBottom = 303;

struct Picture {
  MemHandle pixels = 0;
  u16 width = 0;
  u16 height = 0;
};

struct Screen {
  Picture backdrop;
  std::array<Picture, 4> mice;  // pushed left, right, forward, back
  // The fastest single report each way (median of three), min x, max x, min y, max y: what the
  // swing reader takes as the mouse's range.
  std::array<i16, 4> extremes{};
  bool allReached = false;
  // A button was pressed before every way had gone quicker than its start: the panel asks for
  // quicker sweeps until they have.
  bool tooSlow = false;
  bool confirming = false;
  bool done = false;
};

void Load(const char* name, Picture* picture) {
  PcxHeader header;
  const std::string path = std::string(GcfGetDataPath(0)) + name;
  if (const ErrorCode error = ScrLoadP24(path.c_str(), &picture->pixels, &header); error != kErrNone) {
    ErrFatalMessage("Cannot load %s (%d)", name, static_cast<int>(error));
  }
  picture->width = header.xmax;
  picture->height = header.ymax;
}

void Free(Screen* s) {
  MemFreeMemory(&s->backdrop.pixels);
  for (Picture& p : s->mice) MemFreeMemory(&p.pixels);
}

void Text(TextID id, i16 x, i16 y, u16 font, u8 colour, u8 shade) {
  ScrSetFont(font);
  ScrSetTextColour(colour);
  ScrSetTextSecondColour(shade);
  u16 height = 0;
  ScrDrawTextLine(WinGetTextFromID(id), x, y, &height);
}

// Lines of the instruction panel from its top, one text row apart; 0 leaves a half row between
// two groups.
void DrawLines(const std::vector<TextID>& lines) {
  i16 y = kPanelTop;
  for (const TextID id : lines) {
    if (id == 0) {
      y = static_cast<i16>(y + kPanelRow / 2);
      continue;
    }
    Text(id, kPanelLeft, y, kTextFont, kTextColour, kTextShade);
    y = static_cast<i16>(y + kPanelRow);
  }
}

// A marker on the pad for a fastest report of `counts` (negative left or forward), kept on the
// pad; a way still at its start stands at the start frame's edge.
i16 Marker(i16 centre, i32 counts) {
  const i32 shown = std::max(std::abs(counts) / kCountsPerPixel, i32{12});
  return static_cast<i16>(centre + std::min(shown, i32{96}) * (counts < 0 ? -1 : 1));
}
i16 MarkerX(i32 counts) { return Marker(kCentreX, counts); }
i16 MarkerY(i32 counts) { return Marker(kCentreY, counts); }

// Whether way k (left, right, forward, back) has gone quicker than its start.
bool Reached(const Screen& s, size_t k) { return std::abs(s.extremes[k]) > kStartExtreme; }

// The frame through the four ways' fastest reports, one pixel wide.
void MouDrawCalibrationFrame(const Screen& s, u8 colour) {
  const i16 left = MarkerX(s.extremes[0]), right = MarkerX(s.extremes[1]);
  const i16 top = MarkerY(s.extremes[2]), bottom = MarkerY(s.extremes[3]);
  const i16 w = static_cast<i16>(right - left + 1), h = static_cast<i16>(bottom - top + 1);
  ScrFillRect(0, colour, left, top, w, 1);
  ScrFillRect(0, colour, left, bottom, w, 1);
  ScrFillRect(0, colour, left, top, 1, h);
  ScrFillRect(0, colour, right, top, 1, h);
}

// The whole screen as it stands: backdrop, texts, the frame and a mouse at each extreme.
void Draw(const Screen& s) {
  ScrDrawBitmap(s.backdrop.pixels, 0, 0, static_cast<i16>(s.backdrop.width), static_cast<i16>(s.backdrop.height));
  Text(kTxtCalibrateTitle, 39, 23, kTitleFont, kTitleColour, kTitleShade);
  // What the panel says now, read from its top line down: the steps while measuring (and the
  // word that the movement is enough under them), then the question, then the result. Each
  // state starts at the panel's top, where the eye looks first, rather than low in an empty panel.
  std::vector<TextID> lines;
  if (s.done) {
    lines = {kTxtCalibrateDone};
  } else if (s.confirming) {
    lines = {kTxtCalibrateRangeOk, 0, kTxtCalibrateConfirm1, kTxtCalibrateConfirm2};
  } else {
    lines = {kTxtCalibrateStep1, kTxtCalibrateStep2, kTxtCalibrateStep3, kTxtCalibrateStep4};
  }
  DrawLines(lines);
  if (!s.done && !s.confirming) {
    // Under the steps, how fast each way has gone (the fastest report, as stored), then whether
    // that is enough or, after a click that came too soon, what is missing.
    i16 y = static_cast<i16>(kPanelTop + 4 * kPanelRow + kPanelRow / 2);
    char text[96];
    std::snprintf(text, sizeof text, WinGetTextFromID(kTxtCalibrateSpeedsX), std::abs(s.extremes[0]), std::abs(s.extremes[1]));
    ScrSetFont(kTextFont);
    ScrSetTextColour(kTitleColour);
    ScrSetTextSecondColour(kTitleShade);
    u16 height = 0;
    ScrDrawTextLine(text, kPanelLeft, y, &height);
    y = static_cast<i16>(y + kPanelRow);
    std::snprintf(text, sizeof text, WinGetTextFromID(kTxtCalibrateSpeedsY), std::abs(s.extremes[2]), std::abs(s.extremes[3]));
    ScrDrawTextLine(text, kPanelLeft, y, &height);
    y = static_cast<i16>(y + kPanelRow + kPanelRow / 2);
    if (s.allReached) {
      Text(kTxtCalibrateRangeOk, kPanelLeft, y, kTextFont, kTextColour, kTextShade);
    } else if (s.tooSlow) {
      Text(kTxtCalibrateTooSlow1, kPanelLeft, y, kTextFont, kTextColour, kTextShade);
      Text(kTxtCalibrateTooSlow2, kPanelLeft, static_cast<i16>(y + kPanelRow), kTextFont, kTextColour, kTextShade);
    }
  }
  MouDrawCalibrationFrame(s, s.allReached || s.confirming ? kFrameReachedColour : kFrameColour);
  const std::array<std::array<i16, 2>, 4> at = {{{MarkerX(s.extremes[0]), kCentreY},
                                                 {MarkerX(s.extremes[1]), kCentreY},
                                                 {kCentreX, MarkerY(s.extremes[2])},
                                                 {kCentreX, MarkerY(s.extremes[3])}}};
  for (size_t k = 0; k < 4; ++k) {
    const Picture& m = s.mice[k];
    // A quick sweep takes the marker near the pad's edge; the mouse and its arrow stand round it
    // and would run over the rim, so the picture stops at the pad's face.
    const i16 w = static_cast<i16>(m.width), h = static_cast<i16>(m.height);
    const i16 x = std::clamp<i16>(static_cast<i16>(at[k][0] - w / 2), kPadLeft, std::max<i16>(kPadLeft, static_cast<i16>(kPadRight + 1 - w)));
    const i16 y = std::clamp<i16>(static_cast<i16>(at[k][1] - h / 2), kPadTop, std::max<i16>(kPadTop, static_cast<i16>(kPadBottom + 1 - h)));
    ScrDrawMaskedBitmap(m.pixels, x, y, w, h);
  }
  ScrUpdateScreen();
}

// The input script's cue "calib" (in::RaiseScriptCue): the screen has drawn a state and emptied
// the mouse buffer for it (the introduction, a round's start, all four ways reached, the
// confirmation), so a script's clicks and slides sent after it are the state's own, however
// late a busy machine gets there.
void CueState() { in::RaiseScriptCue("calib"); }

void Pump() {
  SysPumpMessages();
  if (NETIsStarted()) NETPoll();
  os::Sleep(1);
}

// A closed window or a script's quit leaves the calibration as Esc does, so that the window
// loop behind it can end the program.
bool EscapePressed() {
  if (WinQuitAsked() != 0) return true;
  return KeyIsKeyReady() != 0 && KeyWaitForKey() == in::kDikEscape;
}

// Waits until no button is held; false on Esc.
bool WaitForRelease(u16 buttons) {
  i16 sample[3];
  while (buttons != 0) {
    Pump();
    if (EscapePressed()) return false;
    while (InpReadMouseBuffer(sample) != 0) buttons = static_cast<u16>(sample[2]) & 3;
  }
  return true;
}

// Waits for a button to go down; its buttons (bit 0 left), or 0 on Esc.
u16 WaitForPress() {
  i16 sample[3];
  for (;;) {
    Pump();
    if (EscapePressed()) return 0;
    while (InpReadMouseBuffer(sample) != 0) {
      if ((sample[2] & 3) != 0) return static_cast<u16>(sample[2]) & 3;
    }
  }
}

i16 Median(const std::array<i16, 3>& v) {
  return std::max(std::min(v[0], v[1]), std::min(std::max(v[0], v[1]), v[2]));
}

}  // namespace

u16 MouCalibrationNeeded() {
  const SetupMouseRange* range = SetupGetMouseRange();
  const i16 limits[4] = {static_cast<i16>(range->minX), static_cast<i16>(range->maxX),
                         static_cast<i16>(range->minY), static_cast<i16>(range->maxY)};
  u32 status = 0;
  PtrGetMouseStatus(&status);
  const bool plausible = limits[0] < -19 && limits[1] >= 20 && limits[2] < -19 && limits[3] >= 20;
  if (!plausible || range->mouseType != status) return 1;
  InpSetMouseRange(limits);
  return 0;
}

u16 MouWaitForStill(i16 sample[3]) {
  for (;;) {
    Pump();
    if (EscapePressed()) {
      // The developer trace is standard output.
      ErrDeveloperTrace("ESCAPE KEY PRESSED !!\n");
      return 0;
    }
    while (InpReadMouseBuffer(sample) != 0) {
      if (sample[0] != 0 || sample[1] != 0) return 1;
    }
  }
}

namespace {

// The calibration measures the hand's raw movement, unbounded by the screen's edges.
struct RawMotionHold {
  RawMotionHold() { InpSetRawMotion(1); }
  ~RawMotionHold() { InpSetRawMotion(0); }
  RawMotionHold(const RawMotionHold&) = delete;
  RawMotionHold& operator=(const RawMotionHold&) = delete;
};

}  // namespace

ErrorCode MouCalibrate(u16 showIntro) {
  const RawMotionHold raw;
  SetupMouseRange* range = SetupGetMouseRange();
  Screen s;
  Load("CALIB_BD.P24", &s.backdrop);
  static constexpr const char* kMice[4] = {"CAL_MSE1.P24", "CAL_MSE2.P24", "CAL_MSE3.P24", "CAL_MSE4.P24"};
  for (size_t k = 0; k < 4; ++k) Load(kMice[k], &s.mice[k]);
  auto escaped = [&]() {
    Free(&s);
    return kMouCalibrationEscaped;
  };

  InpEndSwingSampling();
  if (showIntro == 1) {
    // The introduction stands in the instruction panel, under the title.
    ScrDrawBitmap(s.backdrop.pixels, 0, 0, 640, 480);
    Text(kTxtCalibrateTitle, 39, 23, kTitleFont, kTitleColour, kTitleShade);
    DrawLines({kTxtCalibrateIntro1, 0, kTxtCalibrateIntro2, kTxtCalibrateIntro3});
    ScrUpdateScreen();
    InpFlushMouseBuffer();
    CueState();
    const u16 pressed = WaitForPress();
    if (pressed == 0 || !WaitForRelease(pressed)) return escaped();
  }

  for (;;) {
    // A round: fresh extremes, and the first movement.
    s.extremes = {-kStartExtreme, kStartExtreme, -kStartExtreme, kStartExtreme};
    s.allReached = false;
    s.tooSlow = false;
    s.confirming = false;
    Draw(s);
    if (const u16 code = InpFlushMouseBuffer(); code != 0) {
      Free(&s);
      return code;
    }
    CueState();
    i16 sample[3];
    if (MouWaitForStill(sample) == 0) return escaped();

    std::array<i16, 3> lastX{}, lastY{};
    bool pressed = false;
    u16 buttons = 0;
    bool first = true;
    while (!(s.allReached && pressed)) {
      if (!first) {
        Pump();
        if (EscapePressed()) return escaped();
      }
      bool changed = false;
      const bool reachedBefore = s.allReached;
      const bool slowBefore = s.tooSlow;
      while (first || InpReadMouseBuffer(sample) != 0) {
        first = false;
        lastX = {lastX[1], lastX[2], sample[0]};
        lastY = {lastY[1], lastY[2], sample[1]};
        const i16 mx = Median(lastX), my = Median(lastY);
        const std::array<i16, 4> before = s.extremes;
        // The median of the last three of the axis: one wild report sets no extreme.
        if (sample[0] < 0 && mx < s.extremes[0]) s.extremes[0] = mx;
        if (sample[0] > 0 && mx > s.extremes[1]) s.extremes[1] = mx;
        if (sample[1] < 0 && my < s.extremes[2]) s.extremes[2] = my;
        if (sample[1] > 0 && my > s.extremes[3]) s.extremes[3] = my;
        if (s.extremes != before) changed = true;
        const u16 held = static_cast<u16>(sample[2]) & 3;
        if (held != 0 && buttons == 0 && !s.allReached && !s.tooSlow) {
          // A click before every way went quicker than its start is not taken: the panel says
          // which figure is missing and asks for quicker sweeps.
          s.tooSlow = true;
          changed = true;
        }
        buttons = held;
        if (buttons != 0 && s.allReached) pressed = true;
        if (!s.allReached && Reached(s, 0) && Reached(s, 1) && Reached(s, 2) && Reached(s, 3)) {
          s.allReached = true;
          changed = true;
        }
        if (s.allReached && pressed) break;
      }
      if (changed) Draw(s);
      if ((s.allReached && !reachedBefore) || (s.tooSlow && !slowBefore)) CueState();
    }
    if (!WaitForRelease(buttons)) return escaped();

    s.confirming = true;
    Draw(s);
    CueState();
    const u16 answer = WaitForPress();
    if (answer == 0) return escaped();
    if (answer == 1) {
      range->minX = static_cast<u16>(s.extremes[0]);
      range->maxX = static_cast<u16>(s.extremes[1]);
      range->minY = static_cast<u16>(s.extremes[2]);
      range->maxY = static_cast<u16>(s.extremes[3]);
      s.confirming = false;
      s.done = true;
      Draw(s);
      Free(&s);
      u32 status = 0;
      PtrGetMouseStatus(&status);
      range->mouseType = status;
      const i16 limits[4] = {s.extremes[0], s.extremes[1], s.extremes[2], s.extremes[3]};
      InpSetMouseRange(limits);
      SetupStoreMouseRange(range);
      SetupWriteIniFile();
      WaitForRelease(answer);
      return kErrNone;
    }
    // Any other button measures again.
    if (!WaitForRelease(answer)) return escaped();
  }
}

// The opening asks whether the calibration comes next (anim/animservices.h).
const AnimServicesFiller kCalibFillsAnimServices([](AnimServices& s) { s.calibrationNeeded = MouCalibrationNeeded; });
