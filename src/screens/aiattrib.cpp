/*
 * Builds the screen on which a computer golfer's attributes are edited with sliders, and handles
 * its buttons. Opening it keeps the golfer's level and handicap, then fills the sliders from the
 * attribute block and records each slider's starting statistic. Moving a slider only clears the
 * defaults mark; the new values reach the block when accept compares each slider with its starting
 * statistic. A preset writes the block at once and reloads the sliders, while back restores the
 * block, level and handicap. Accept and back both finish by reopening player creation and
 * destroying this screen.
 */
#include "screens/aiattrib.h"

#include <algorithm>
#include <cmath>

#include "ai/aiplayers.h"
#include "core/errors.h"
#include "core/textids.h"
#include "display/font.h"
#include "platform/statereset.h"
#include "play/game.h"
#include "play/slots.h"
#include "play/player.h"
#include "screens/frontend.h"
#include "screens/plsetup.h"
#include "window/buttons.h"
#include "window/gadget.h"
#include "window/slider.h"
#include "window/winclasses.h"
#include "window/winclassids.h"
#include "window/wingeom.h"
#include "window/window.h"

namespace {

constexpr u16 kFontScreen = kFontFutBcn10;
constexpr u16 kSliderHeight = 17;
// The block keeps whether it holds a level's defaults untouched.
constexpr u16 kDefaultsMark = 9;

// The attributes screen's state: one struct, which the tests' one reset makes fresh.
struct AiAttribState {
  // The golfer's level and handicap as the screen found them: a preset changes both, back puts
  // them back with the block.
  u16 keptLevel = 0;
  u16 keptHandicap = 0;
};
AiAttribState gAiAttrib;

// A continuous slider's 0..100, rounded (its own value truncates).
i32 SliderStat(WinHandle slider) {
  // Adding half of 65535 before the division rounds to the nearest whole number: position 65300
  // gives 100, where truncation would give 99. The largest product, 6553500, fits easily in 32
  // bits.
  return static_cast<i32>((static_cast<u32>(GadGetSliderPosition(slider)) * 100 + 32767) / 65535);
}

// Sliders, names and kept statistics are numbered by screen row, but the block is numbered by
// attribute, so block access for a row goes through this mapping.
u16 AttributeOfRow(u16 row) { return static_cast<u16>(AIPlrGetAttributeOrder(row)); }

// Every slider from the block, their values kept as the statistics they started from.
void SetSlidersFromBlock() {
  for (u16 i = 0; i < kAiRows; ++i) {
    const WinHandle slider = PlsHandle(static_cast<WindowID>(kAiFirstSlider + i));
    if (slider == 0) continue;
    float attribute = 0;
    AIPlrGetNewAttribute(AttributeOfRow(i), &attribute);
    GadSetSliderPercent(slider, static_cast<u32>(AIStatFromAttribute(attribute)));
    // The statistic is read back from the slider rather than taken from the attribute, so accept
    // later compares two values that went through the same rounding.
    AIPlrSetStatValue(i, static_cast<u32>(SliderStat(slider)));
  }
}

// Player creation is activated before this screen is destroyed. The handle is a local copy because
// the destroy call takes its address.
void BackToCreation() {
  GamActivatePlrCreateWindow(kPlrTypeComputer);
  WinHandle screen = PlsHandle(kAiScreen);
  if (screen != 0) WinDestroyWindow(&screen);
  WinRepaintAll();
}

// Each step runs only while the code is still kErrNone, so the first failure is the one returned.
// The sliders are filled last, since SetSlidersFromBlock finds them by window ID and skips those
// that do not exist yet.
ErrorCode BuildScreen() {
  WinHandle screen = 0;
  ErrorCode error = GscCreateScreenWindow(kAiScreen, 330, kWsHidden, 20, "AISTATS.TGA", &screen);
  if (error == kErrNone) {
    error = GscCreateScreenTitle(screen, 0, 0, 0, kTxtAttributesTitle, kTxtAttributes, 73, 58);
  }
  ScrSetFont(kFontScreen);
  if (error == kErrNone) {
    error = GscCreateButton(screen, {kAiAccept, 331, 492, 384, 0, 0, kWsEnabled, 0, kTxtAccept,
                                     0x1A10, 32, 47},
                            GscButtonKind::kThreeState);
  }
  if (error == kErrNone) {
    error = GscCreateButton(screen, {kAiBack, 332, 382, 384, 0, 0, kWsEnabled, 0, kTxtBack, 0x1208,
                                     32, 47},
                            GscButtonKind::kThreeState);
  }
  WinHandle frame = 0;
  if (error == kErrNone) {
    error = WinCreateWindow(&frame, WinGetUniqueWindowID(), kWcRect, 0, 259, 124, 325, 175, screen, 1);
  }
  if (error != kErrNone) return error;
  GadSetRectInfo(frame, kGadRectFramed, 18, 1);
  // Indexed by row, so the order must agree with AttributeOfRow, or a name would stand beside
  // another attribute's slider.
  static constexpr TextID kNames[kAiRows] = {kTxtAttrRow0, kTxtAttrRow1, kTxtAttrRow2, kTxtAttrRow3,
                                             kTxtAttrRow4, kTxtAttrRow5, kTxtAttrRow6};
  for (u16 i = 0; i < kAiRows && error == kErrNone; ++i) {
    // Rows are 25 pixels apart, from 127 for the first to 277 for the last; each slider sits one
    // pixel lower than its texts.
    const u16 y = static_cast<u16>(127 + 25 * i);
    WinHandle slider = 0;
    error = WinCreateWindow(&slider, static_cast<WindowID>(kAiFirstSlider + i), kWcAIStatsSlider, kWsEnabled, 351,
                            static_cast<u16>(y + 1), 141, kSliderHeight, screen, 4);
    if (error == kErrNone) error = GadDefineSliderBar(slider, 0, 0, 0);
    if (error != kErrNone) break;
    GadSetSliderLimit(slider, 0, 0);
    GadSetSliderLimit(slider, 100, 1);
    // The names in gold, the end words light, straight on the panel.
    error = GscCreateTextControl(screen, {0, 4, 110, y, 148, 19, kWsEnabled, 0, kNames[i], 0x1800,
                                          91, 92});
    if (error == kErrNone) {
      // Low and high end words are reached in steps of two text IDs, so row 3 uses kTxtAttrRow0Low
      // + 6 and kTxtAttrRow0High + 6. Inserting a text in that range would shift the later rows.
      error = GscCreateTextControl(screen, {0, 4, 257, y, 90, 19, kWsEnabled, 0,
                                            static_cast<TextID>(kTxtAttrRow0Low + 2 * i), 0x1C00,
                                            32, 91});
    }
    if (error == kErrNone) {
      error = GscCreateTextControl(screen, {0, 4, 496, y, 90, 19, kWsEnabled, 0,
                                            static_cast<TextID>(kTxtAttrRow0High + 2 * i), 0x1800,
                                            32, 91});
    }
  }
  for (u16 k = 0; k < 3 && error == kErrNone; ++k) {
    // The IDs must stay consecutive and in level order, because the preset procedure gets the
    // level back by subtracting kAiFirstPreset.
    error = GscCreateButton(screen, {static_cast<WindowID>(kAiFirstPreset + k), 334,
                                     static_cast<u16>(270 + 90 * k), 340, 0, 0, kWsEnabled, 0,
                                     static_cast<TextID>(kTxtLevelBeginner + k), 0x1210, 32, 33},
                            GscButtonKind::kPush);
  }
  if (error != kErrNone) return error;
  SetSlidersFromBlock();
  return kErrNone;
}

}  // namespace

i32 AIStatFromAttribute(float attribute) {
  // Values outside 0 to 1 are clamped first, so 1.2 gives 100 and -0.1 gives 0; 0.737 rounds to
  // 74.
  return static_cast<i32>(std::lround(std::clamp(attribute, 0.0F, 1.0F) * 100.0));
}

// Does not clamp, so the caller must pass 0 to 100. The round trip loses detail: 0.737 becomes 74
// and returns as 0.74.
float AIAttributeFromStat(i32 stat) { return static_cast<float>(stat) / 100.0F; }

ErrorCode GscCreateAIStatsScreen() {
  const u16 font = ScrGetFont();
  // Read before anything is built, while no preset can yet have changed them.
  gAiAttrib.keptLevel = PlrGetBufferDetail(kPlrDetailSkillLevel);
  gAiAttrib.keptHandicap = PlrGetBufferDetail(kPlrDetailHandicap);
  WinLockRepaint();
  const ErrorCode error = BuildScreen();
  // The repaint lock and the caller's font are put back whether or not the build succeeded.
  WinUnlockRepaint();
  ScrSetFont(font);
  return error;
}

// The button's own procedure sees each message first; only a left-button release goes on to store
// the edits.
i16 GwpAIStatsOkProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  const i16 result = WinThreeStateButtonProc(hwnd, msg, wParam, lParam);
  if (msg != kWmLeftUp) return result;
  for (u16 i = 0; i < kAiRows; ++i) {
    const WinHandle slider = PlsHandle(static_cast<WindowID>(kAiFirstSlider + i));
    if (slider == 0) continue;
    // A slider left where it started keeps its attribute exactly (the slider only has whole
    // hundredths).
    const i32 stat = SliderStat(slider);
    // An attribute of 0.737 shows as 74. If the slider still reads 74, nothing is written and
    // 0.737 survives; writing it back would turn it into 0.74.
    if (static_cast<u32>(stat) != AIPlrGetStatValue(i)) AIPlrSetNewAttribute(AttributeOfRow(i), AIAttributeFromStat(stat));
  }
  BackToCreation();
  return 0;
}

i16 GwpAIStatsCancelProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  const i16 result = WinThreeStateButtonProc(hwnd, msg, wParam, lParam);
  if (msg != kWmLeftUp) return result;
  // Restoring relies on the backup made before the screen opened. All three restores come before
  // the return to player creation, so that it reopens over the old values.
  AIPlrRestoreCurrentAttributes();
  PlrSetBufferDetail(kPlrDetailSkillLevel, gAiAttrib.keptLevel);
  PlrSetBufferDetail(kPlrDetailHandicap, gAiAttrib.keptHandicap);
  BackToCreation();
  return 0;
}

i16 GwpAIStatsSliderProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  const i16 result = GadSliderBarProc(hwnd, msg, wParam, lParam);
  // Clicks, steps and drags by the user mean that the block no longer stands for a level's
  // untouched defaults. The attribute itself is not written here, so back has no slider value to
  // undo.
  if (msg == kWmCommand && (wParam == kCmdBoxClicked || (wParam >= kGadSliderStepDown && wParam <= kGadSliderDragEnd))) {
    AIPlrSetNewAttribute(kDefaultsMark, 0.0F);
    WinRepaintAll();
  }
  return result;
}

i16 GwpAIStatsDefaultProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  const i16 result = WinPushButtonProc(hwnd, msg, wParam, lParam);
  if (msg != kWmLeftUp) return result;
  // The window ID gives the level: 6331 - 6330 is 1, the middle preset.
  AIPlrSetDefaultNewPlr(static_cast<u16>(WinGetWindowIDFromWinHandle(hwnd) - kAiFirstPreset));
  WinLockRepaint();
  // This also renews the starting statistics, so accepting straight after a preset keeps its exact
  // values.
  SetSlidersFromBlock();
  // Set after the sliders have been moved, because the slider procedure clears this mark on its
  // commands.
  AIPlrSetNewAttribute(kDefaultsMark, 1.0F);
  WinUnlockRepaint();
  WinRepaintAll();
  return 0;
}

// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kAiAttribReset(kStateLayerScreens, [] { gAiAttrib = AiAttribState{}; });
