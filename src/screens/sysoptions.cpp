/*
 * Builds the system options screen and turns what the player does on it into option values. Build
 * makes the hidden screen, its two tabs and both pages, reading the current options for the start
 * states; from then on the window procedures do the work, message by message. Window ids carry the
 * links between controls: a page's id is its tab's plus one, and a switch, slider or test button
 * is told apart by its id alone. Options change in memory at once but are saved only by the back
 * button or a confirmed restart. The module's own state is just the test hooks.
 */
#include "screens/sysoptions.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "core/automsg.h"
#include "core/errors.h"
#include "core/trace.h"
#include "core/memory.h"
#include "core/options.h"
#include "core/textids.h"
#include "platform/statereset.h"
#include "play/divot.h"
#include "anim/shadow.h"
#include "display/font.h"
#include "display/screen.h"
#include "net/netcore.h"
#include "play/calib.h"
#include "play/game.h"
#include "play/gamesound.h"
#include "sim/swing.h"
#include "screens/frontend.h"
#include "sound/commentary.h"
#include "sound/manager.h"
#include "sound/stream.h"
#include "window/buttons.h"
#include "window/dialogue.h"
#include "window/gadget.h"
#include "window/slider.h"
#include "window/winclasses.h"
#include "window/winloop.h"
#include "window/winlooks.h"
#include "window/wingeom.h"
#include "window/window.h"
#include "window/winclassids.h"

namespace {

constexpr u16 kScreenClass = kWcSystemOptions;
constexpr u16 kTabClass = kWcSysOptLine;
constexpr u16 kSwitchClass = kWcSysOptSwitch;
constexpr u16 kBackClass = kWcSysOptBack;
constexpr u16 kLinkClass = kWcCalibrateLink;
constexpr u16 kTestClass = kWcSoundTestButton;
constexpr u16 kSliderClass = kWcVolumeSlider;
constexpr u16 kLabelClass = kWcTitleText;
constexpr u16 kRectClass = kWcRect;
constexpr u16 kPictureClass = kWcGamePanel;
constexpr u16 kPageClass = kWcPanel;

constexpr u16 kFontTabs = kFontFutBcn12;
constexpr u16 kFontPages = kFontFutBcn10;
constexpr u16 kBusyCursor = 8;
constexpr u16 kPicturesFolder = 0;

constexpr u16 kLabelFlags = 0x1801;
constexpr u16 kHeadingFlags = 0x1800;
constexpr u16 kColumnFlags = 0x1A01;
constexpr u8 kLabelInk = 32, kLabelTab = 52;
// Under a page tab not chosen: the dark green of the title band (colour 47 is the light colour
// of a label under the pointer).
constexpr u8 kTabPaper = 89;
// The lit ink of a tab, a test button and the calibration link while the pointer is over them.
constexpr u8 kLit = 20;

// The calibration link's caption lies over the link's frame; the link answers the pointer.
constexpr WindowID kCalibrateCaption = 767;
// The game page's ten switches from the first (plan view), the units and mouse-hand pairs; the
// sound page's switches (sound, then effects, ambient and music three apart, commentary); the
// commentary-level and stream-rate sliders.
constexpr WindowID kFirstGameSwitch = 750;
// The ids from first to last must stay without gaps, since GwpSysOptSwitchProc subtracts the first
// from the clicked id to index its list of ten options.
constexpr WindowID kLastGameSwitch = 759;
// In both pairs the switch for value 0 comes first and its partner has the next id; ClickPair
// works out the partner and the value from that.
constexpr WindowID kUnitsMetric = 760;
constexpr WindowID kUnitsImperial = 761;
constexpr WindowID kMouseRightHanded = 763;
constexpr WindowID kMouseLeftHanded = 764;
constexpr WindowID kSoundSwitch = 770;
// Effects, ambient and music must stay three ids apart, in the order of their options 19 to 21,
// because the click finds the option by dividing the distance by 3.
constexpr WindowID kEffectsSwitch = 773;
constexpr WindowID kAmbientSwitch = 776;
constexpr WindowID kMusicSwitch = 779;
constexpr WindowID kCommentarySwitch = 782;
constexpr WindowID kCommentaryLevelSlider = 790;
constexpr WindowID kStreamRateSlider = 791;

constexpr SystemOption kOptUnitsOpt = 11;
constexpr SystemOption kOptMouseHand = 12;
constexpr SystemOption kOptSoundOn = 18;
constexpr SystemOption kOptEffectsOn = 19;
constexpr SystemOption kOptAmbientOn = 20;
constexpr SystemOption kOptMusicOn = 21;
constexpr SystemOption kOptCommentaryOn = 22;

// The system options screen's state: one struct, which the tests' one reset makes fresh.
struct SysOptionsState {
  // Not owned: the pointer is kept as given, so the hooks must live as long as they are set. Null
  // means the real answers throughout.
  const SysOptHooksForTests* hooks = nullptr;
};
SysOptionsState gSysOptions;

// Each hook is tested for itself, so a test may replace one answer and keep the others real.
u16 SoundAvailable() {
  return gSysOptions.hooks != nullptr && gSysOptions.hooks->soundAvailable != nullptr ? gSysOptions.hooks->soundAvailable()
                                                                  : SndIsAvailable();
}
u16 CommentaryEnabled() {
  return gSysOptions.hooks != nullptr && gSysOptions.hooks->commentaryEnabled != nullptr ? gSysOptions.hooks->commentaryEnabled()
                                                                     : CmntIsEnabled();
}
// Gives 1 only for a yes. A hook gets the same text the dialog would show, and then no dialog is
// opened.
u16 Ask(WinHandle screen, const char* text) {
  if (gSysOptions.hooks != nullptr && gSysOptions.hooks->askQuestion != nullptr) return gSysOptions.hooks->askQuestion(text);
  WinCreateMessageDialog(screen, 1, text);
  return WinWaitForDialogResult() == 1 ? 1 : 0;
}
// With a hook in place this returns to its caller, so nothing that must not run after the end of
// the program may follow the call.
void EndProgram() {
  if (gSysOptions.hooks != nullptr && gSysOptions.hooks->endProgram != nullptr) {
    gSysOptions.hooks->endProgram();
    return;
  }
  ErrFatalError(kErrNone);
}

// ---- the switches' table -----------------------------------------------------------------------

struct Switch {
  // One row for one button. Two rows may name the same option with different tickedWhen values,
  // which is how the units and mouse-hand pairs are made.
  WindowID wid;
  u16 x, y, w;
  TextID label;
  SystemOption option;
  u16 tickedWhen;  // the option's value that ticks the switch
};

// The rows need not be in id order (753 stands before 752), as they only place the buttons and set
// their first ticks. Clicks go by kFlips in GwpSysOptSwitchProc, so the option column here must
// agree with it: 754 is option 7 in both.
constexpr Switch kGameSwitches[] = {
    {750, 247, 130, 111, kTxtSysOptPlanView, 3, 1},
    {751, 383, 130, 111, kTxtSysOptSwingBar, 4, 1},
    {753, 247, 150, 111, kTxtSysOptClubPanel, 6, 1},
    {752, 383, 150, 111, kTxtSysOptPlayerPanel, 5, 1},
    {755, 247, 170, 111, kTxtSysOptShadows, 8, 1},
    {756, 383, 170, 111, kTxtSysOptSky, 9, 1},
    {754, 247, 190, 111, kTxtSysOptWindPanel, 7, 1},
    {757, 383, 190, 111, kTxtSysOptHolePreview, 10, 1},
    {758, 247, 210, 111, kTxtSysOptDivots, 23, 1},
    {759, 383, 210, 111, kTxtSysOptHotSpots, 24, 1},
    {760, 358, 246, 57, kTxtUnitsMetric, kOptUnitsOpt, 0},
    {761, 437, 246, 57, kTxtUnitsImperial, kOptUnitsOpt, 1},
    // Option 12 is 1 for a left-handed mouse (its buttons swapped), so 0 is the right hand.
    {763, 358, 298, 57, kTxtMouseRightHanded, kOptMouseHand, 0},
    {764, 437, 298, 57, kTxtMouseLeftHanded, kOptMouseHand, 1},
};

// Ties together the three controls of one sound: the switch, the slider for its volume and the
// test button, each with its own id.
struct SoundRow {
  u16 y;
  WindowID switchWid;
  TextID label;
  SystemOption switchOption;
  WindowID sliderWid;
  SystemOption volumeOption;
  WindowID testWid;
};

// The switch and slider ids here are matched again by GwpSysOptSwitchProc and SliderOption, and
// the test ids by the cases of RunSoundTest. A changed id must be changed there too.
constexpr SoundRow kSoundRows[] = {
    {130, 770, kTxtSoundRowSound, kOptSoundOn, 771, 13, 772},
    {154, 773, kTxtSoundRowEffects, kOptEffectsOn, 774, 14, 775},
    {174, 776, kTxtSoundRowAmbient, kOptAmbientOn, 777, 15, 778},
    {194, 779, kTxtSoundRowMusic, kOptMusicOn, 780, 16, 781},
    {214, 782, kTxtSoundRowCommentary, kOptCommentaryOn, 783, 17, 784},
};

// The option a volume or level slider writes; 0xFFFF for a slider that is none of them.
SystemOption SliderOption(WindowID wid) {
  // Slider 774, for example, is found in the second row and gives option 14, the effects volume.
  for (const SoundRow& row : kSoundRows) {
    if (row.sliderWid == wid) return row.volumeOption;
  }
  if (wid == kCommentaryLevelSlider) return 25;
  if (wid == kStreamRateSlider) return 26;
  return 0xFFFF;
}

// ---- building ----------------------------------------------------------------------------------

ErrorCode Rect(WinHandle parent, WindowID wid, u16 x, u16 y, u16 w, u16 h, u16 flags, u8 colour,
               u16 slots = 0, u8 second = 0) {
  // Frames only draw: never enabled (a rectangle keeps its style through the hand-over's
  // enable), so the pointer finds the controls inside them.
  WinHandle hwnd = 0;
  // An id of 0 asks for a fresh unique one, for frames that nobody needs to find again. The tab
  // marker and its end piece pass real ids because the tabs move them later.
  if (const ErrorCode error = WinCreateWindow(&hwnd, wid != 0 ? wid : WinGetUniqueWindowID(),
                                              kRectClass, 0, x, y, w, h, parent, slots);
      error != kErrNone) {
    return error;
  }
  GadSetRectInfo(hwnd, flags, colour, second);
  return kErrNone;
}

ErrorCode Label(WinHandle parent, WindowID wid, u16 x, u16 y, u16 w, u16 h, TextID text, u16 flags,
                u8 ink = kLabelInk, u8 paper = kLabelTab) {
  return GscCreateTextControl(parent, {wid, kLabelClass, x, y, w, h, 0, 0, text, flags, ink, paper});
}

// A switch: its label, its frame and its button, ticked when the option has the given value.
ErrorCode MakeSwitch(WinHandle page, WindowID wid, u16 x, u16 y, u16 w, TextID text,
                     SystemOption option, u16 tickedWhen) {
  // The label gets its own id just so that its handle can be looked up after the toggle is made,
  // to give it text and colours.
  const WindowID labelWid = WinGetUniqueWindowID();
  if (const ErrorCode error =
          GscCreateLabelledToggle(page, kSwitchClass, labelWid, 0, wid, x, y, w, 17);
      error != kErrNone) {
    return error;
  }
  const WinHandle label = WinGetWinHandleFromWindowID(labelWid);
  if (const ErrorCode error = WinSetWindowText(label, text, kLabelFlags); error != kErrNone) {
    return error;
  }
  WinSetTextColours(label, kLabelInk, kLabelTab);
  const WinHandle button = WinGetWinHandleFromWindowID(wid);
  // Only a matching option sends the tick; otherwise the button stays as it was created. With
  // option 11 at 1, button 761 is ticked and 760 is not.
  if (OptGetOption(option) == tickedWhen) {
    WinSendMessage(button, kWmCommand, kGadRadioSetState, 1);
  }
  WinSendMessage(button, kWmEnable, 0, 0);
  return kErrNone;
}

// A stepped slider of `steps` values value(i), on the step that `start` names.
ErrorCode MakeSlider(WinHandle page, WindowID wid, u16 x, u16 y, u16 w, u16 steps, u16 start,
                     u32 (*value)(u16)) {
  WinHandle slider = 0;
  if (const ErrorCode error =
          WinCreateWindow(&slider, wid, kSliderClass, kWsEnabled, x, y, w, 15, page, 4);
      error != kErrNone) {
    return error;
  }
  // The bar must be defined with its number of steps before its table can be fetched and filled
  // below.
  if (const ErrorCode error = GadDefineSliderBar(slider, 0, steps, start); error != kErrNone) {
    return error;
  }
  // The loop runs to the count the slider reports, not to the steps asked for, so the writes stay
  // within the table it describes.
  u16 count = 0;
  MemHandle table = 0;
  if (const ErrorCode error = GadGetSliderSteps(slider, &count, &table); error != kErrNone) {
    return error;
  }
  u8* data = nullptr;
  MemGetPointerFromID(table, &data);
  for (u16 i = 0; data != nullptr && i < count; ++i) {
    const u32 v = value(i);
    // The table is reached as bytes, four to a value. Copying the bytes makes no demand on the
    // alignment of the address.
    std::memcpy(data + 4 * i, &v, sizeof v);
  }
  // Comes after the values are in place, so that the thumb is worked out from the finished table.
  GadUpdateSliderThumb(slider);
  return kErrNone;
}

// With the 21 steps given in BuildSoundPage, steps 0 to 20 give 0 to 100.
u32 LevelStepValue(u16 step) { return 5u * step; }
// With its 6 steps, steps 0 to 5 give 0, 20, 40, 60, 80 and 100.
u32 QualityStepValue(u16 step) { return 20u * step; }

// The picture beside a page tab that says what the page holds (a flag on a green, a
// loudspeaker), in the 20 x 19 square before the tab's name.
ErrorCode TabPicture(WinHandle screen, u16 y, const char* picture) {
  // The picture stands at x 74 and is 20 wide, so it ends at 94, where BuildSelector starts the
  // tab's text.
  WinHandle hwnd = 0;
  if (const ErrorCode error = WinCreateWindow(&hwnd, WinGetUniqueWindowID(), kPictureClass, 0, 74, y, 0, 0, screen, 0);
      error != kErrNone) {
    return error;
  }
  return WinSetWindowBitmap(hwnd, kPicturesFolder, picture, 0);
}

// Each step runs only if those before it succeeded, and the first failure is what is returned. The
// tabs' font is current only while they are made; the pages' font is set again on failure too.
ErrorCode BuildSelector(WinHandle screen) {
  ScrSetFont(kFontTabs);
  ErrorCode error = TabPicture(screen, 108, "TABGAME.TGA");
  if (error == kErrNone) {
    error = GscCreateTextControl(screen, {kSysOptGameTab, kTabClass, 94, 108, 119, 19, kWsEnabled, 0,
                                          kTxtGameTab, kLabelFlags, 32, kTabPaper});
  }
  if (error == kErrNone) error = TabPicture(screen, 130, "TABSOUND.TGA");
  if (error == kErrNone) {
    error = GscCreateTextControl(screen, {kSysOptSoundTab, kTabClass, 94, 130, 119, 19, kWsEnabled,
                                          0, kTxtSoundTab, kLabelFlags, 32, kTabPaper});
  }
  ScrSetFont(kFontPages);
  return error;
}

// Positions are on the same scale as the page's own (230, 98), not counted from the page's corner.
// Moving the page therefore means moving every number here as well.
ErrorCode BuildGamePage(WinHandle page) {
  // The frames go round the ten switches, the units row and the mouse rows. The first runs from y
  // 126 to 231, round switches that start at 130 to 210.
  for (const auto& [x, y, w, h] : {std::array<u16, 4>{243, 126, 278, 105},
                                   std::array<u16, 4>{243, 242, 278, 25},
                                   std::array<u16, 4>{243, 294, 278, 48}}) {
    if (const ErrorCode error = Rect(page, 0, x, y, w, h, kGadRectFramed, 52); error != kErrNone) {
      return error;
    }
  }
  for (const u16 y : {109, 277}) {
    WinHandle picture = 0;
    if (const ErrorCode error = WinCreateWindow(&picture, WinGetUniqueWindowID(), kPictureClass, 0,
                                                243, y, 0, 0, page, 0);
        error != kErrNone) {
      return error;
    }
    if (const ErrorCode error = WinSetWindowBitmap(picture, kPicturesFolder, "SYSHEAD.TGA", 0);
        error != kErrNone) {
      return error;
    }
    // The heading is chosen by the y of its bar, so a change to the first number of the loop has
    // to be made here as well.
    const TextID heading = y == 109 ? kTxtGameOptionsHeading : kTxtMouseHeading;
    if (const ErrorCode error =
            Label(page, 0, 249, static_cast<u16>(y + 1), 0, 0, heading, kHeadingFlags, 91, 92);
        error != kErrNone) {
      return error;
    }
  }
  if (const ErrorCode error = Label(page, 0, 247, 246, 111, 17, kTxtUnitsLabel, kLabelFlags);
      error != kErrNone) {
    return error;
  }
  if (const ErrorCode error = Label(page, 0, 247, 298, 111, 17, kTxtMouseHandLabel, kLabelFlags);
      error != kErrNone) {
    return error;
  }
  for (const Switch& s : kGameSwitches) {
    if (const ErrorCode error =
            MakeSwitch(page, s.wid, s.x, s.y, s.w, s.label, s.option, s.tickedWhen);
        error != kErrNone) {
      return error;
    }
  }
  WinHandle link = 0;
  if (const ErrorCode error = WinCreateWindow(&link, kSysOptCalibrate, kLinkClass, kWsEnabled, 358,
                                              318, 157, 20, page, 0);
      error != kErrNone) {
    return error;
  }
  // These are the colours that GwpCalibrateLinkProc puts back when the pointer leaves, so the two
  // places must be changed together.
  GadSetRectInfo(link, kGadRectBevelled, 52, 58);
  // The caption is not enabled, so that the pointer finds the link under it.
  return GscCreateTextControl(page, {kCalibrateCaption, kLabelClass, 358, 319, 157, 18, 0, 0,
                                     kTxtCalibrateMouse, 0x1A00, kLabelInk, kLabelTab});
}

// Uses the same scale of positions as the game page. The first frame holds the sound row alone,
// the second the other four (y 150 to 235 round rows at 154 to 214), and the last two the level
// sliders.
ErrorCode BuildSoundPage(WinHandle page) {
  for (const auto& [y, h] : {std::array<u16, 2>{126, 25}, std::array<u16, 2>{150, 85},
                             std::array<u16, 2>{256, 25}, std::array<u16, 2>{287, 25}}) {
    if (const ErrorCode error = Rect(page, 0, 243, y, 338, h, kGadRectFramed, 52);
        error != kErrNone) {
      return error;
    }
  }
  struct Column {
    u16 x, w;
    TextID text;
  };
  for (const Column& c : {Column{243, 89, kTxtSoundColumnSound}, Column{333, 32, kTxtSoundColumnOn},
                          Column{366, 138, kTxtSoundColumnVolume},
                          Column{505, 76, kTxtSoundColumnTest}}) {
    if (const ErrorCode error = Label(page, 0, c.x, 109, c.w, 17, c.text, kColumnFlags);
        error != kErrNone) {
      return error;
    }
  }
  // All five rows have 33 slider steps, because GscVolumeStepValue reaches its top of 127 at step
  // 32.
  for (const SoundRow& row : kSoundRows) {
    if (const ErrorCode error =
            MakeSwitch(page, row.switchWid, 247, row.y, 91, row.label, row.switchOption, 1);
        error != kErrNone) {
      return error;
    }
    if (const ErrorCode error =
            MakeSlider(page, row.sliderWid, 360, row.y, 150, 33,
                       GscVolumeStartStep(OptGetOption(row.volumeOption)), GscVolumeStepValue);
        error != kErrNone) {
      return error;
    }
    if (const ErrorCode error = GscCreateButton(
            page, {row.testWid, kTestClass, 511, static_cast<u16>(row.y - 1), 0, 0, kWsEnabled, 0,
                   kTxtSoundTest, 0x1208, 32, 33},
            GscButtonKind::kPush);
        error != kErrNone) {
      return error;
    }
  }
  struct Level {
    u16 y;
    TextID label, low, high;
    WindowID slider;
    u16 steps, start;
    u32 (*value)(u16);
  };
  // Filled while the page is built, so the sliders start on the options as they are now. The
  // division undoes the step value and rounds down: a level of 45 gives step 9, and so does 47.
  const Level levels[] = {
      {260, kTxtCommentaryLevelLabel, kTxtCommentaryLevelLow, kTxtCommentaryLevelHigh, 790, 21,
       static_cast<u16>(OptGetOption(25) / 5), LevelStepValue},
      {291, kTxtStreamRateLabel, kTxtStreamRateLow, kTxtStreamRateHigh, 791, 6,
       static_cast<u16>(OptGetOption(26) / 20), QualityStepValue},
  };
  for (const Level& l : levels) {
    ErrorCode error = Label(page, 0, 247, l.y, 89, 17, l.label, kLabelFlags);
    if (error == kErrNone) error = Label(page, 0, 337, l.y, 49, 17, l.low, 0x1C01);
    if (error == kErrNone) error = MakeSlider(page, l.slider, 387, l.y, 145, l.steps, l.start, l.value);
    if (error == kErrNone) error = Label(page, 0, 533, l.y, 46, 17, l.high, 0x1901);
    if (error != kErrNone) return error;
  }
  return kErrNone;
}

// The tabs, the marker, its end piece and both pages must all stand before the two messages at the
// end, which reach them by id. The first failure ends the building and its code goes to the
// caller.
ErrorCode Build() {
  WinHandle screen = 0;
  if (const ErrorCode error = GscCreateScreenWindow(kSysOptScreen, kScreenClass, kWsHidden, 14,
                                                    "SYSBACK.TGA", &screen);
      error != kErrNone) {
    return error;
  }
  if (const ErrorCode error = GscCreateScreenTitle(screen, 731, 732, 733, kTxtSystemOptionsTitle,
                                                   kTxtSystemOptionsSubtitle, 73, 58);
      error != kErrNone) {
    return error;
  }
  if (const ErrorCode error = BuildSelector(screen); error != kErrNone) return error;
  ScrSetFont(kFontPages);
  // The marker and the end piece start where choosing the game tab puts them: the tab is at (94,
  // 108), so the marker is at (94 - 22, 108 - 2) = (72, 106) and the end piece at (94 + 119, 108)
  // = (213, 108).
  ErrorCode error = Rect(screen, kSysOptTabMarker, 72, 106, 159, 23, kGadRectFramed, 52, 1);
  if (error == kErrNone) error = Rect(screen, kSysOptTabEnd, 213, 108, 16, 19, kGadRectFilled, 31);
  if (error == kErrNone) error = Rect(screen, 0, 230, 98, 363, 257, kGadRectFramed, 52);
  if (error == kErrNone) {
    error = GscCreateButton(screen, {kSysOptBack, kBackClass, 424, 381, 0, 0, kWsEnabled, 0,
                                     kTxtAccept, 0x1A10, 32, 47},
                            GscButtonKind::kThreeState);
  }
  if (error != kErrNone) return error;
  GscFeedSound();
  WinHandle gamePage = 0;
  if (error = WinCreateWindow(&gamePage, kSysOptGamePage, kPageClass, kWsEnabled, 230, 98, 363, 255,
                              screen, 54);
      error != kErrNone) {
    return error;
  }
  if (error = BuildGamePage(gamePage); error != kErrNone) return error;
  GscFeedSound();
  WinHandle soundPage = 0;
  // Lies at the same place as the game page, so it is made hidden; the two must never be shown
  // together.
  if (error = WinCreateWindow(&soundPage, kSysOptSoundPage, kPageClass, kWsHidden, 230, 98, 363,
                              235, screen, 48);
      error != kErrNone) {
    return error;
  }
  if (error = BuildSoundPage(soundPage); error != kErrNone) return error;
  // The game page is the one shown first.
  WinSendMessageToWindowID(kSysOptSoundTab, kWmDeselect, 0, 0);
  // Sent after the sound tab's deselect, in the same order as a click on a tab: hide first, then
  // show.
  WinSendMessageToWindowID(kSysOptGameTab, kWmSelect, 0, 0);
  return kErrNone;
}

// The sound test: what a row plays, and how long it lets it play while sound is on.
void RunSoundTest(WindowID wid) {
  const u32 rate = GamGetSoundOutputRate();
  char ambience[32];
  // The ending of the file name is the output rate in units of 11025: 22050 gives am2 and 44100
  // gives am4. Even a ten-digit number would fit in the 32 characters.
  std::snprintf(ambience, sizeof ambience, "sfx\\test_amb.am%u", static_cast<unsigned>(rate / 11025));
  u16 wait = 0;
  switch (wid) {
    // The test of the whole sound plays ambience, speech and an effect together without asking
    // their own switches; each other row plays only if its own option is 1.
    case 772:
      SndPlayStreamFile(ambience, 0, 0, 0);
      CmntPlayTestPhrase();
      SndPlayEffect(1, 0, 127, -2);
      wait = 2000;
      break;
    case 775:
      if (OptGetOption(kOptEffectsOn) == 1) {
        SndPlayEffect(1, 0, 127, -2);
        wait = 800;
      }
      break;
    case 778:
      if (OptGetOption(kOptAmbientOn) == 1) {
        SndPlayStreamFile(ambience, 0, 0, 0);
        wait = 2000;
      }
      break;
    case 781:
      if (OptGetOption(kOptMusicOn) == 1) {
        // The music file is played in its own format, which is why the format is set back to the
        // output rate at the end.
        SndSetStreamFormat(44100, 60);
        SndPlayStreamFile("sfx\\test_mus.am4", 1, 0, 0);
        wait = 2000;
      }
      break;
    case 784:
      if (OptGetOption(kOptCommentaryOn) == 1) {
        CmntPlayTestPhrase();
        wait = 1500;
      }
      break;
    // An id that is no test button plays nothing, but the stream is still stopped and its format
    // set again below.
    default:
      break;
  }
  // With sound switched off there is no wait, and the stream is stopped at once. Otherwise it gets
  // its time first, as the stop below would cut it short.
  if (wait != 0 && OptGetOption(kOptSoundOn) == 1) WinWaitMilliseconds(wait);
  SndStopStream();
  SndSetStreamFormat(rate, 60);
}

// Switching sound or commentary on where it cannot start now: the player is told the program
// must start again, and a yes keeps the choice for the next start and ends the program.
void AskToRestart(WinHandle hwnd, SystemOption option, TextID note) {
  // A text too long for the buffer is cut at 511 characters, still ended by a zero.
  char text[512];
  std::snprintf(text, sizeof text, "%s\n   %s", WinGetTextFromID(kTxtQuitQuestion),
                WinGetTextFromID(note));
  // The button's parent is the page and the page's parent is the screen, which the dialog is
  // given. Any answer but yes leaves the option and the stored file as they were.
  if (Ask(WinGetParent(WinGetParent(hwnd)), text) != 1) return;
  if (option == kOptSoundOn) {
    // The options module keeps sound off while no sound system runs; the stored record takes
    // the switch as it is meant for the next start.
    auto record = OptEncodeRecord();
    // The shift comes to 4, so bit 4 of byte 5 is set and its other bits are kept: 0x03 becomes
    // 0x13.
    record[5] = static_cast<u8>(record[5] | (1u << (kOptSoundOn - 18 + 4)));
    OptDecodeRecord(record);
  } else {
    // A toggle is enough to switch it on, because the caller comes here only while commentary is
    // not on.
    OptToggleOption(option);
  }
  // The tick is drawn and left in view for half a second before the program ends.
  WinSendMessage(hwnd, kWmCommand, kGadRadioSetState, 1);
  WinRepaintAll();
  WinWaitMilliseconds(500);
  // Must come before EndProgram, which does not come back in the real game; the choice would be
  // lost.
  OptSaveOptions();
  EndProgram();
}

// A pair of switches for one option (units, mouse hand): the click acts only when it changes
// the option; this switch is then ticked and its partner not.
void ClickPair(WinHandle hwnd, WindowID wid, WindowID first, SystemOption option) {
  // Clicking 761 while option 11 is 0 gives wanted 1: the option is set, 760 loses its tick and
  // 761 gets one. Clicking it again changes nothing and only sets its tick once more.
  const u16 wanted = wid == first ? 0 : 1;
  if (OptGetOption(option) != wanted) {
    OptSetOption(option, wanted);
    const WindowID partner = wid == first ? static_cast<WindowID>(first + 1) : first;
    // The partner is looked for first, so the option can still be changed when only one button of
    // the pair exists.
    if (WinWindowIDExists(partner) != 0) {
      WinSendMessageToWindowID(partner, kWmCommand, kGadRadioSetState, 0);
    }
  }
  WinSendMessage(hwnd, kWmCommand, kGadRadioSetState, 1);
}

}  // namespace

void SysOptShowChosenPage() {
  for (const WindowID tab : {kSysOptGameTab, kSysOptSoundTab}) {
    const WindowID page = static_cast<WindowID>(tab + 1);
    // A tab without its page, or a page without its tab, is passed over, so this may be called
    // while the screen is not fully there.
    if (WinWindowIDExists(tab) == 0 || WinWindowIDExists(page) == 0) continue;
    const bool chosen = (WinGetWindowStyle(WinGetWinHandleFromWindowID(tab)) & kWsSelected) != 0;
    WinSendMessageToWindowID(page, chosen ? kWmShow : kWmHide, 0, 0);
    // Both pages cover the same place, so the one not chosen is disabled as well as hidden, to
    // keep its controls from answering.
    WinSendMessageToWindowID(page, chosen ? kWmEnable : kWmDisable, 0, 0);
  }
}

// Step 31 gives 124; step 32 would give 128, so it is held at 127, as is anything above it.
u32 GscVolumeStepValue(u16 step) { return step >= 32 ? 127u : 4u * step; }

// The added 1 brings the top value back to its step: 127 gives 128 / 4 = 32, where plain division
// would give 31. The other step values also return to their own steps, as 124 gives 125 / 4 = 31.
u16 GscVolumeStartStep(u16 volume) { return static_cast<u16>((volume + 1) / 4); }

ErrorCode GscCreateSystemOptionsScreen() {
  ScrSetFont(kFontPages);
  const ErrorCode error = Build();
  // Reached after a failure too, so the caller finds the same font current either way.
  ScrSetFont(kFontSmall);
  return error;
}

// ---- window procedures ---------------------------------------------------------------------------

i16 GwpSysOptLineProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  const WindowID wid = WinGetWindowIDFromWinHandle(hwnd);
  const WindowID page = static_cast<WindowID>(wid + 1);
  switch (msg) {
    case kWmPointerEnter:
      WinSetTextColour(hwnd, kLit);
      WinRepaintWindow(hwnd);
      return 0;
    case kWmPointerLeave:
      // Both the chosen and the unchosen look use ink 32, so the colour can be put back without
      // asking which one this tab has.
      WinSetTextColour(hwnd, 32);
      WinRepaintWindow(hwnd);
      return 0;
    case kWmLeftUp:
      // A click on the chosen tab does nothing, which spares hiding and showing the same page.
      if ((WinGetWindowStyle(hwnd) & kWsSelected) != 0) return 0;
      // Both tabs are deselected without asking which was chosen, hiding both pages. The select
      // must follow, or no page would be left in view.
      WinSendMessageToWindowID(kSysOptGameTab, kWmDeselect, 0, 0);
      WinSendMessageToWindowID(kSysOptSoundTab, kWmDeselect, 0, 0);
      WinSendMessage(hwnd, kWmSelect, 0, 0);
      WinRepaintAll();
      return 0;
    case kWmSelect: {
      // Nothing in this procedure sets kWsSelected itself, so the default procedure has to get the
      // message as well as the work done below.
      WinDefWindowProc(hwnd, msg, wParam, lParam);
      // Paper 31 is also the fill of the end piece moved below, so tab and end piece join in one
      // colour.
      WinSetTextColours(hwnd, 32, 31);
      u16 x = 0, y = 0, w = 0, h = 0;
      WinGetWindowRect(hwnd, &x, &y, &w, &h);
      // A move carries x in the low 16 bits and y in the high 16. For the sound tab at (94, 130)
      // the marker goes to (72, 128) and the end piece to (213, 130).
      WinSendMessageToWindowID(kSysOptTabMarker, kWmMove, 0,
                               static_cast<u32>(x - 22) | static_cast<u32>(y - 2) << 16);
      WinSendMessageToWindowID(kSysOptTabEnd, kWmMove, 0,
                               static_cast<u32>(x + 119) | static_cast<u32>(y) << 16);
      if (WinWindowIDExists(page) != 0) {
        WinSendMessageToWindowID(page, kWmShow, 0, 0);
        WinSendMessageToWindowID(page, kWmEnable, 0, 0);
      }
      return 0;
    }
    case kWmDeselect:
      WinDefWindowProc(hwnd, msg, wParam, lParam);
      WinSetTextColours(hwnd, 32, kTabPaper);
      if (WinWindowIDExists(page) != 0) {
        WinSendMessageToWindowID(page, kWmHide, 0, 0);
        WinSendMessageToWindowID(page, kWmDisable, 0, 0);
      }
      return 0;
    default:
      return WinTextWindowProc(hwnd, msg, wParam, lParam);
  }
}

i16 GwpSysOptSwitchProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  // Only the release of the left button changes an option; drawing, enabling and setting the tick
  // stay with the radio button's own procedure.
  if (msg != kWmLeftUp) return GadRadioButtonProc(hwnd, msg, wParam, lParam);
  const WindowID wid = WinGetWindowIDFromWinHandle(hwnd);
  // In the order of the ids from 750, not of the rows on the page: 758 has index 8 and so flips
  // option 23.
  static constexpr SystemOption kFlips[] = {3, 4, 5, 6, 7, 8, 9, 10, 23, 24};
  if (wid >= kFirstGameSwitch && wid <= kLastGameSwitch) {
    // The button takes the click itself, then the option is flipped to follow it. This relies on
    // the tick and the option agreeing beforehand, which MakeSwitch sets up.
    GadRadioButtonProc(hwnd, msg, wParam, lParam);
    OptToggleOption(kFlips[wid - kFirstGameSwitch]);
  } else if (wid == kEffectsSwitch || wid == kAmbientSwitch || wid == kMusicSwitch) {
    GadRadioButtonProc(hwnd, msg, wParam, lParam);
    // For the music switch, (779 - 773) / 3 is 2, and 19 + 2 is option 21.
    OptToggleOption(static_cast<SystemOption>(kOptEffectsOn + (wid - kEffectsSwitch) / 3));
  } else if (wid == kUnitsMetric || wid == kUnitsImperial) {
    ClickPair(hwnd, wid, kUnitsMetric, kOptUnitsOpt);
  } else if (wid == kMouseRightHanded || wid == kMouseLeftHanded) {
    ClickPair(hwnd, wid, kMouseRightHanded, kOptMouseHand);
  } else if (wid == kSoundSwitch) {
    // The question comes only when switching on without a sound system; switching off goes the
    // plain way. After a no, the line before the repaint sets the tick again from the option,
    // still 0.
    if (SoundAvailable() == 0 && OptGetOption(kOptSoundOn) == 0) {
      AskToRestart(hwnd, kOptSoundOn, kTxtSoundRestartNote);
    } else {
      GadRadioButtonProc(hwnd, msg, wParam, lParam);
      OptToggleOption(kOptSoundOn);
    }
  } else if (wid == kCommentarySwitch) {
    if (CommentaryEnabled() == 0 && OptGetOption(kOptCommentaryOn) != 1) {
      AskToRestart(hwnd, kOptCommentaryOn, kTxtCommentaryRestartNote);
    } else {
      GadRadioButtonProc(hwnd, msg, wParam, lParam);
      OptToggleOption(kOptCommentaryOn);
    }
  } else {
    // Ids not known here keep plain radio button behaviour, with no option written and no full
    // repaint.
    return GadRadioButtonProc(hwnd, msg, wParam, lParam);
  }
  // A switch shows what its option now holds, whatever the options module allowed.
  if (wid == kSoundSwitch) WinSendMessage(hwnd, kWmCommand, kGadRadioSetState, OptGetOption(kOptSoundOn));
  WinRepaintAll();
  return 0;
}

i16 GwpSysOptBackProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  // The button's own procedure gets every message first, the release included, so its look is
  // dealt with before the screen is left.
  const i16 result = WinThreeStateButtonProc(hwnd, msg, wParam, lParam);
  if (msg != kWmLeftUp) return result;
  WinSendMessage(hwnd, kWmDisable, 0, 0);
  // The one place where ordinary changes are saved. It comes before the steps that leave the
  // screen.
  OptSaveOptions();
  // Tells whether the play screen exists. If so, shadows, divots and shot windows are brought up
  // to date with the new options; if not, the music is started.
  const bool inGame = WinWindowIDExists(kScrPlay) != 0;
  if (inGame) {
    ShdMarkRebuild();
    DivApplyOptions();
    GamRefreshShotWindows();
  } else {
    GamStartMusic(0);
  }
  // The pointer window and the focus may still name a control of this screen, so both are cleared
  // before it is destroyed.
  WinResetPointerWindow();
  WinSetFocusWindow(0);
  WinHandle screen = WinWindowIDExists(kSysOptScreen) != 0
                         ? WinGetWinHandleFromWindowID(kSysOptScreen)
                         : 0;
  // The way back depends on the screen this one was opened from, not on inGame. The next screen is
  // entered before this one is destroyed.
  if (ScreenGetPreviousID() != kScrMainMenu) {
    GamEnterPlayScreen();
    // The button that got this message goes with its screen, so hwnd must not be used from here
    // on.
    if (screen != 0) WinDestroyWindow(&screen);
    // Polling is touched only in a network session, as the second call is not made otherwise. A
    // result of 0 from it is noted in the trace.
    if (NETIsSessionActive() != 0 && NETSuspendPolling(0) == 0) {
      char trace[64];
      std::snprintf(trace, sizeof trace, "Underflow %s %d", "sysoptions.cpp", 92);
      SysTraceCheckpoint(trace);
    }
  } else {
    GamEnterMainMenu();
    if (screen != 0) WinDestroyWindow(&screen);
  }
  WinRepaintAll();
  return 0;
}

i16 GwpCalibrateLinkProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  // The caption is not enabled and gets no pointer messages of its own, so the link colours it
  // along with its frame. The handle is looked up each time, and a missing caption is passed over.
  const auto caption = [](u8 colour) {
    if (WinWindowIDExists(kCalibrateCaption) == 0) return;
    const WinHandle text = WinGetWinHandleFromWindowID(kCalibrateCaption);
    WinSetTextColour(text, colour);
  };
  switch (msg) {
    case kWmPointerEnter:
      GadSetRectInfo(hwnd, kGadRectBevelled, 52, kLit);
      caption(kLit);
      WinRepaintAll();
      return 0;
    case kWmPointerLeave:
      GadSetRectInfo(hwnd, kGadRectBevelled, 52, 58);
      caption(kLabelInk);
      WinRepaintAll();
      return 0;
    case kWmLeftUp:
      // The cursor is hidden while the calibration runs and shown again afterwards, and the
      // pointer is then put back on the link. Hiding and showing must stay paired.
      ScrHideCursor();
      MouCalibrate(0);
      ScrShowCursor();
      WinCentrePointerOnWindow(kSysOptCalibrate);
      WinRepaintAll();
      return 0;
    default:
      return GadRectProc(hwnd, msg, wParam, lParam);
  }
}

// The pointer messages only change the ink here and still go on to the push button's procedure.
i16 GwpSoundTestButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  switch (msg) {
    case kWmPointerEnter:
      WinSetTextColour(hwnd, kLit);
      break;
    case kWmPointerLeave:
      WinSetTextColour(hwnd, 32);
      break;
    default:
      break;
  }
  const i16 result = WinPushButtonProc(hwnd, msg, wParam, lParam);
  if (msg != kWmLeftUp) return result;
  // The busy cursor stays for the whole test, including the wait of up to two seconds in
  // RunSoundTest, and cursor 0 is set again afterwards.
  ScrSetCursor(kBusyCursor);
  RunSoundTest(WinGetWindowIDFromWinHandle(hwnd));
  ScrSetCursor(0);
  return 0;
}

i16 GwpVolumeSliderProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  // Comes first so that the slider has already moved when its value is read below.
  const i16 result = GadSliderBarProc(hwnd, msg, wParam, lParam);
  // Compares the command with a range, so the slider's codes from step down to drag end must stay
  // consecutive. Other messages and commands write no option.
  if (msg != kWmCommand || wParam < kGadSliderStepDown || wParam > kGadSliderDragEnd) return result;
  const SystemOption option = SliderOption(WinGetWindowIDFromWinHandle(hwnd));
  // A slider of this class whose id SliderOption does not know is treated as a fatal error, and no
  // option is written for it.
  if (option == 0xFFFF) {
    ErrFatalMessage("An invalid slider bar has been operated in the volume controls");
    return result;
  }
  // The value stored is the one MakeSlider put in the table, not the step number: step 10 of a
  // volume slider stores 40.
  OptSetOption(option, static_cast<u16>(GadGetSliderValue(hwnd)));
  WinRepaintWindow(hwnd);
  return result;
}

void SysOptSetHooksForTests(const SysOptHooksForTests* hooks) { gSysOptions.hooks = hooks; }

// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kSysOptionsReset(kStateLayerScreens, [] { gSysOptions = SysOptionsState{}; });
