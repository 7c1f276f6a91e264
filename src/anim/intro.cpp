// The opening sequence; see intro.h.
#include "anim/intro.h"

#include "anim/animservices.h"
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "anim/video.h"
#include "core/automsg.h"
#include "core/bytes.h"
#include "core/clock.h"
#include "core/entry.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/gamecfg.h"
#include "core/input.h"
#include "core/memory.h"
#include "core/services.h"
#include "platform/input.h"
#include "platform/system.h"
#include "sound/manager.h"
#include "sound/stream.h"
#include "window/dialogue.h"
#include "window/winclasses.h"
#include "window/wingeom.h"
#include "window/winlooks.h"
#include "window/winloop.h"
#include "platform/statereset.h"
#include "display/screen.h"
#include "window/winclassids.h"

namespace {

constexpr u16 kIntroClass = kWcIntro;
constexpr u16 kTitleClass = kWcGamePanel;
constexpr u16 kVideoClass = kWcVideo;
constexpr u16 kCommand = 273;
constexpr u32 kTicksPerMs = 1193;
constexpr u32 kTwelfthSecond = 99420;  // ticks
constexpr u16 kVideoWidth = 230;
constexpr u16 kVideoHeight = 172;

// The opening's state: one struct, which the tests' one reset makes fresh.
struct IntroState {
  u16 enabled = 0;
  WinHandle window = 0;
  u16 videoPlaying = 0;
  u32 reference = 0;
  // The schedule's time of the last wait since the reference (ms), for the quick pace.
  u32 scheduled = 0;
  WindowID notedScreen = 0;
  // The skip was a mouse button while the next screen dissolved in: the person clicked what he
  // saw there, and the click goes on to it.
  bool buttonSkip = false;
  u32 presses = 0;  // the mouse's count of presses at the last look for a skip
  IntroRunView view;
};
IntroState gIntro;

WinHandle Handle(WindowID wid) { return WinGetWinHandleFromWindowID(wid); }

void Feed() { SndFeedStream(); }

void Service() {
  CoreServiceSound();
}

// The whole-program roads' cue for the step the opening has reached ("intro5" while "presents"
// shows, "intro10" while the video sting plays; in::RaiseScriptCue).
void RaiseStepCue() {
  char cue[32];
  std::snprintf(cue, sizeof cue, "intro%u", static_cast<unsigned>(gIntro.view.lastStep));
  in::RaiseScriptCue(cue);
}

ErrorCode Show(WindowID wid, const char* picture) {
  const ErrorCode error = WinSetWindowBitmap(Handle(wid), 0, picture, 0);
  if (error != kErrNone) return error;
  WinRepaintWindow(Handle(wid));
  return kErrNone;
}

u16* PixelsOf(WindowID wid, u16* width, u16* height) {
  BitmapInfo info{};
  if (WinGetWindowImage(Handle(wid), &info) != kErrNone || info.pixels == 0) return nullptr;
  *width = info.width;
  *height = info.height;
  return MemPointer<u16>(info.pixels);
}

// The length of an .am4 stream in samples: every chunk of S bytes gives 4S - 16 bytes of
// 16-bit samples. 0 when the file cannot be read.
u32 StreamSamples(const char* name) {
  char path[512];
  std::snprintf(path, sizeof path, "%s", name);
  int file = -1;
  if (FilOpen(&file, path, kFilRead) != kErrNone || file < 0) return 0;
  u8 header[16] = {};
  const i32 got = FilRead(file, header, sizeof header);
  FilClose(file);
  if (got != 16 || ReadLeU32(header) != kSndStreamMagic) return 0;
  u64 bytes = 0;
  for (int part = 0; part < 2; ++part) {
    const u64 count = ReadLeU16(header + 4 + 2 * part);
    const u64 size = ReadLeU32(header + 8 + 4 * part);
    if (size >= 4) bytes += count * (4 * size - 16);
  }
  return static_cast<u32>(std::min<u64>(bytes / 2, 0xFFFFFFFFu));
}

// One batch of a dissolve's pixels after another, with the sound, a repaint and a skip check
// between batches; a batch that took longer than a twelfth of a second makes the next larger.
template <typename Step>
ErrorCode Dissolve(u32 firstBatch, Step step) {
  f64 batch = firstBatch;
  for (bool first = true;; first = false) {
    const u32 started = SysGetTicks32();
    const bool done = step(static_cast<u32>(batch));
    Service();
    WinRepaintWindow(gIntro.window);
    if (done) return kErrNone;
    // The system's events keep coming while it dissolves, so that a click on it is seen.
    SysPumpMessages();
    if (first) RaiseStepCue();
    if (IntroSkipRequested() != kErrNone) return kErrEscapePressed;
    if (SysGetTicks32() - started > kTwelfthSecond) batch *= 1.2;
  }
}

ErrorCode DissolveTitle() {
  u16 tw = 0, th = 0, ow = 0, oh = 0;
  const u16* from = PixelsOf(kIntroTitleWindow, &tw, &th);
  u16* to = PixelsOf(kIntroWindow, &ow, &oh);
  if (from == nullptr || to == nullptr) return kErrNone;
  const u32 start = (static_cast<u32>(os::Rand()) & 0xFFFF) | 1;
  u32 s = start;
  const ErrorCode result = Dissolve(8192, [&](u32 count) {
    for (u32 i = 0; i < count; ++i) {
      const u32 x = 65 + (s & 511), y = 172 + ((s >> 9) & 255);
      if (x < tw && y < th && x < ow && y < oh) to[y * ow + x] = from[y * tw + x];
      s = IntroTitleStep(s);
      if (s == start) return true;
    }
    return false;
  });
  if (result != kErrNone) return result;
  if (tw == ow && th == oh) std::memcpy(to, from, static_cast<size_t>(tw) * th * 2);
  WinRepaintWindow(gIntro.window);
  return kErrNone;
}

ErrorCode DissolveScreen() {
  u16 tw = 0, th = 0, ow = 0, oh = 0;
  const u16* from = PixelsOf(kIntroTitleWindow, &tw, &th);
  u16* to = PixelsOf(kIntroWindow, &ow, &oh);
  if (from == nullptr || to == nullptr) return kErrNone;
  const u32 total = std::min<u32>(static_cast<u32>(tw) * th, static_cast<u32>(ow) * oh);
  const u32 start = (static_cast<u32>(os::Rand()) & 0xFFFF) | 1;
  u32 s = start;
  const ErrorCode result = Dissolve(16384, [&](u32 count) {
    for (u32 i = 0; i < count; ++i) {
      if (s < total) to[s] = from[s];
      s = IntroScreenStep(s);
      if (s == start) return true;
    }
    return false;
  });
  if (result != kErrNone) return result;
  if (total > 0) to[0] = from[0];
  WinRepaintWindow(gIntro.window);
  return kErrNone;
}

ErrorCode PlaySting() {
  if (VidIsOpen() == 0) return kErrNone;
  gIntro.videoPlaying = 1;
  VidSetStopFlag(0);
  VidSetFrameRate(20.0f);
  VidLockBuffer();
  VidTouchBuffer();
  Feed();
  VidSetKeyedDraw(0);
  const WinHandle video = Handle(kIntroVideoWindow);
  const u32 lParam = static_cast<u32>(VidGetFrameCount()) << 16;
  WinSendMessage(video, kCommand, 39, lParam);
  WinRepaintWindow(video);
  ErrorCode result = kErrNone;
  for (u32 pumps = 0; VidIsNotStopped() != 0 && VidIsOpen() != 0; ++pumps) {
    SysPumpMessages();
    if (IntroSkipRequested() != kErrNone) {
      result = kErrEscapePressed;
      break;
    }
    if (pumps == 0) RaiseStepCue();
    Feed();
    WinSendMessage(video, kCommand, 40, lParam);
    os::Sleep(1);
  }
  VidClose();
  VidSetKeyedDraw(1);
  gIntro.videoPlaying = 0;
  return result;
}

#define INTRO_STEP(n) gIntro.view.lastStep = (n)
#define INTRO_WAIT(ms)                                      \
  if (const ErrorCode e = IntroWaitUntil(ms); e != kErrNone) \
  return e

ErrorCode RunSequence() {
  // 1. The sting video, read in steps with the screen and the sound kept alive.
  INTRO_STEP(1);
  gIntro.notedScreen = ScreenGetCurrentID();
  char name[512];
  std::snprintf(name, sizeof name, "%sSTING.EVF", GcfGetDataPath(0));
  if (VidOpen(name) == kErrNone) {
    while (VidLoadStep() == 0) {
      SysPumpMessages();
      if (IntroSkipRequested() != kErrNone) {
        VidClose();
        return kErrEscapePressed;
      }
    }
  }
  Feed();
  // 2. The opening's window becomes the screen.
  INTRO_STEP(2);
  if (gIntro.notedScreen != 0) {
    WinSendMessageToWindowID(gIntro.notedScreen, kWmDisable, 0, 0);
    WinSendMessageToWindowID(gIntro.notedScreen, kWmHide, 0, 0);
  }
  WinSendMessage(gIntro.window, kWmEnable, 0, 0);
  WinSendMessage(gIntro.window, kWmShow, 0, 0);
  ScreenSetCurrentID(kIntroWindow);
  WinRepaintAll();
  // 3. The logo stays up for its time.
  INTRO_STEP(3);
  INTRO_WAIT(2000);
  // 4. The sound sting.
  INTRO_STEP(4);
  static constexpr const char* kSting = "sfx\\sting.am4";
  gIntro.view.stingSamples = StreamSamples(kSting);
  SndPlayStreamFile(kSting, 1, 0, 1);
  Feed();
  if (IntroSkipRequested() != kErrNone) return kErrEscapePressed;
  const u32 length = std::max<u32>(gIntro.view.stingSamples, 44100);
  // 5. "Presents" while the sting sounds.
  INTRO_STEP(5);
  IntroMarkTime();
  WinRepaintAll();
  Feed();
  if (const ErrorCode e = Show(kIntroWindow, "PRESENTS.TGA"); e != kErrNone) return e;
  INTRO_WAIT(static_cast<u32>(length / 44.1));
  // 6. Blank; every later wait counts from here.
  INTRO_STEP(6);
  IntroMarkTime();
  WinRepaintAll();
  Feed();
  if (const ErrorCode e = Show(kIntroWindow, "BLANK.TGA"); e != kErrNone) return e;
  INTRO_WAIT(3000);
  // 7. The title's background.
  INTRO_STEP(7);
  WinRepaintAll();
  Feed();
  if (const ErrorCode e = Show(kIntroWindow, "TITLEBG.TGA"); e != kErrNone) return e;
  INTRO_WAIT(4000);
  WinRepaintAll();
  INTRO_WAIT(5800);
  // 8. The title dissolves in.
  INTRO_STEP(8);
  if (const ErrorCode e = DissolveTitle(); e != kErrNone) return e;
  // 9. The video window over the title.
  INTRO_STEP(9);
  Feed();
  if (VidIsOpen() != 0) {
    // The inset shows the sting's first frame from the moment it appears: its own picture is
    // only the frame round an empty field, which once stood alone until the sting played.
    VidSetKeyedDraw(0);
    WinSendMessage(Handle(kIntroVideoWindow), kCommand, 39, static_cast<u32>(VidGetFrameCount()) << 16);
    VidSetKeyedDraw(1);
  }
  WinSendMessage(Handle(kIntroVideoWindow), kWmEnable, 0, 0);
  WinSendMessage(Handle(kIntroVideoWindow), kWmShow, 0, 0);
  WinRepaintWindow(Handle(kIntroVideoWindow));
  Feed();
  INTRO_WAIT(11500);
  // 10. The video sting.
  INTRO_STEP(10);
  if (const ErrorCode e = PlaySting(); e != kErrNone) return e;
  // 11. Its last frame stays in the opening's picture.
  INTRO_STEP(11);
  {
    u16 vw = 0, vh = 0, ow = 0, oh = 0;
    const u16* from = PixelsOf(kIntroVideoWindow, &vw, &vh);
    u16* to = PixelsOf(kIntroWindow, &ow, &oh);
    if (from != nullptr && to != nullptr) {
      for (u32 r = 0; r < vh && r < oh; ++r) {
        for (u32 c = 0; c < vw && kIntroVideoX + c < ow; ++c) to[r * ow + kIntroVideoX + c] = from[r * vw + c];
      }
    }
  }
  // 12. The background of the screen that comes next.
  INTRO_STEP(12);
  const char* next = AnimGetServices().calibrationNeeded() != 0 ? "CALIB_BD.P24"
                     : AnimGetServices().lessonFileExists() != 0 ? "INTROBG.TGA"
                                                   : "MENUBACK.TGA";
  if (const ErrorCode e = WinSetWindowBitmap(Handle(kIntroTitleWindow), 0, next, 0); e != kErrNone) return e;
  // 13.
  INTRO_STEP(13);
  WinSendMessage(Handle(kIntroVideoWindow), kWmHide, 0, 0);
  INTRO_WAIT(23500);
  WinRepaintAll();
  // 14. The dissolve to it.
  INTRO_STEP(14);
  if (const ErrorCode e = DissolveScreen(); e != kErrNone) return e;
  // 15.
  INTRO_STEP(15);
  Feed();
  return kErrNone;
}

#undef INTRO_WAIT
#undef INTRO_STEP

ErrorCode CreateWindows() {
  if (gIntro.window != 0 && WinIsValidHandle(gIntro.window) != 0) return kErrNone;
  WinHandle intro = 0, title = 0, video = 0;
  if (const ErrorCode e = WinCreateWindow(&intro, kIntroWindow, kIntroClass, kWsHidden, 0, 0, 640, 480,
                                          kWinRootHandle, 2);
      e != kErrNone) {
    return e;
  }
  gIntro.window = intro;
  if (const ErrorCode e = WinSetWindowBitmap(intro, 0, "BLANK.TGA", 0); e != kErrNone) return e;
  if (const ErrorCode e = WinCreateWindow(&title, kIntroTitleWindow, kTitleClass, kWsHidden, 0, 0, 640, 480, intro, 0);
      e != kErrNone) {
    return e;
  }
  if (const ErrorCode e = WinSetWindowBitmap(title, 0, "TITLESCN.TGA", 0); e != kErrNone) return e;
  if (const ErrorCode e = WinCreateWindow(&video, kIntroVideoWindow, kVideoClass, kWsHidden, kIntroVideoX, 0,
                                          kVideoWidth, kVideoHeight, intro, 0);
      e != kErrNone) {
    return e;
  }
  return WinSetWindowBitmap(video, 0, "INTRO.TGA", 0);
}

}  // namespace

void IntroEnable() { gIntro.enabled = 1; }
void IntroDisable() { gIntro.enabled = 0; }

void IntroCreateWindows() {
  if (gIntro.enabled == 0) return;
  if (const ErrorCode e = CreateWindows(); e != kErrNone) ErrFatalError(e);
}

ErrorCode IntroRun() {
  if (gIntro.enabled == 0) return kErrNone;
  gIntro.view = {};
  gIntro.buttonSkip = false;
  gIntro.presses = in::MouseButtonPresses();
  if (const ErrorCode e = CreateWindows(); e != kErrNone) return e;
  const u16 service = SndGetStreamService();
  SndSetStreamService(1);
  const ErrorCode result = RunSequence();
  // A button that skipped the opening is let go before the first screen reads the pointer: held
  // on (a person's click during the logo), it reached the menu as a fresh press and its release
  // clicked whatever entry lay under the pointer.
  // The dissolve to the first screen is that screen to a person: a click on it is his click on
  // the entry he sees, so its press and release are left to the screen.
  if (result == kErrEscapePressed && !(gIntro.buttonSkip && gIntro.view.lastStep >= 14)) WinWaitForButtonsUp();
  SndSetStreamService(service);
  gIntro.view.result = result;
#ifdef TEEMARK_TEST_BUILD
  // Where the opening ended and why, for the whole-program tests; a player's run keeps quiet.
  std::printf("Intro ended at step %u with %u.\n", static_cast<unsigned>(gIntro.view.lastStep), static_cast<unsigned>(result));
  std::fflush(stdout);
#endif
  in::RaiseScriptCue("intro-end");
  if (result != kErrNone && result != kErrEscapePressed) ErrFatalError(result);
  VidClose();
  gIntro.videoPlaying = 0;
  return kErrNone;
}

void IntroDestroy() {
  if (gIntro.enabled == 0) return;
  if (gIntro.window != 0 && WinIsValidHandle(gIntro.window) != 0) WinDestroyWindow(&gIntro.window);
  gIntro.window = 0;
  // The screen the opening covered is given back.
  if (gIntro.notedScreen != 0 && WinWindowIDExists(gIntro.notedScreen) != 0) {
    WinSendMessageToWindowID(gIntro.notedScreen, kWmEnable, 0, 0);
    WinSendMessageToWindowID(gIntro.notedScreen, kWmShow, 0, 0);
    ScreenSetCurrentID(gIntro.notedScreen);
  } else if (ScreenGetCurrentID() == kIntroWindow) {
    ScreenSetCurrentID(0);
  }
  KeyClearLastKey();
  WinRepaintAll();
}

void IntroMarkTime() {
  gIntro.reference = SysGetTicks32();
  gIntro.scheduled = 0;
}

ErrorCode IntroWaitUntil(u32 ms) {
  // At the quick pace of the whole-program tests a pause is a tenth of its place in the
  // schedule, counted from where the wait begins: the dissolves and the video sting run at
  // their own speed, and the pause after each is shortened, not swallowed by it.
  const u32 end = SysQuickPace() ? SysGetTicks32() + SysPaceMs(ms > gIntro.scheduled ? ms - gIntro.scheduled : 0) * kTicksPerMs
                                 : gIntro.reference + ms * kTicksPerMs;
  gIntro.scheduled = std::max(gIntro.scheduled, ms);
  // Two pumps at least, however late the wait begins: the first shows the step's picture, the
  // step's cue is raised after it, and what a road's script does on that cue (a screenshot)
  // is done at the second, while the step still shows.
  for (u32 pumps = 0; pumps < 2 || static_cast<i32>(SysGetTicks32() - end) < 0; ++pumps) {
    SysPumpMessages();
    if (IntroSkipRequested() != kErrNone) return kErrEscapePressed;
    Service();
    Feed();
    if (pumps == 0) RaiseStepCue();
    os::Sleep(2);
  }
  return kErrNone;
}

ErrorCode IntroSkipRequested() {
  // A quit asked from outside (a closed window, SIGTERM, the script) ends the opening as Esc does.
  if (WinQuitAsked() != 0) return kErrEscapePressed;
  // A click is a click however short: one pressed and let go since the last look shows in the
  // count of presses though no button is down now (on a busy machine most quick clicks did not
  // show). The click's records stay for the pointer: one on the menu dissolving in reaches it.
  const u32 presses = in::MouseButtonPresses();
  const bool pressed = presses != gIntro.presses;
  gIntro.presses = presses;
  u16 buttons = 0;
  InpGetMouseButtons(&buttons);
  gIntro.buttonSkip = buttons != 0 || pressed;
  if (gIntro.buttonSkip) return kErrEscapePressed;
  if (KeyIsKeyReady() != 0 && KeyGetLastChar() == 27) return kErrEscapePressed;
  return kErrNone;
}

WinHandle IntroGetWindow() { return gIntro.window; }
u16 IntroIsVideoPlaying() { return gIntro.videoPlaying; }

i16 IntroWindowProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg == kWmChar && wParam == 27) {
    if (WinIsMessageDialogOpen() != 0) WinCloseMessageDialog();
    WinSetDialogResult(2);
    return 0;
  }
  return WinBitmapWindowProc(hwnd, msg, wParam, lParam);
}

// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kIntroReset(kStateLayerAnim, [] { gIntro = IntroState{}; });

// The opening times itself from the logo the screen's start-up shows (display/screen.h).
const ScrServicesFiller kIntroFillsScrServices([](ScrServices& s) { s.logoShown = IntroMarkTime; });
