/*
 * Lets the player set up a round: wind, gusts, a third stepped slider, tees, holes, mulligans,
 * gimmes and two handicap boxes, with Start and Back. The settings themselves live in the match
 * options and the hole table. The builders read them to place the controls, and the window
 * procedures write them back and then bring the dependent controls into line. Selecting a line
 * runs the same procedure as a click does, so building the screen also writes options, and the
 * order of the builders matters. Start copies the options to the players, agrees the holes with
 * the other machines of a network game, opens the course and replaces this screen with the play
 * screen.
 */
#include "screens/playoptions.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/automsg.h"
#include "core/errors.h"
#include "core/memory.h"
#include "core/textids.h"
#include "course/course.h"
#include "play/media.h"
#include "display/font.h"
#include "display/screen.h"
#include "net/forward.h"
#include "net/gameclient.h"
#include "net/netcore.h"
#include "net/netstage.h"
#include "net/router.h"
#include "netscreens/chat.h"
#include "platform/system.h"
#include "play/game.h"
#include "play/gametexts.h"
#include "play/holeplay.h"
#include "play/holestart.h"
#include "sim/matchsettings.h"
#include "play/player.h"
#include "sim/standings.h"
#include "sim/swing.h"
#include "sim/wind.h"
#include "screens/frontend.h"
#include "screens/playerselect.h"
#include "screens/playscreen.h"
#include "screens/plsetup.h"
#include "screens/quickstart.h"
#include "sound/commentary.h"
#include "window/buttons.h"
#include "window/gadget.h"
#include "window/slider.h"
#include "window/winclasses.h"
#include "window/wingeom.h"
#include "window/winloop.h"
#include "window/winlooks.h"
#include "window/window.h"
#include "window/winclassids.h"
#include "play/courseplay.h"

namespace {

constexpr u16 kFontScreen = kFontFutBcn10;
constexpr u16 kFontHeading = kFontFutBcn12;
constexpr u16 kBusyCursor = 8;
constexpr u16 kTextClass = kWcText;
constexpr u16 kPictureClass = kWcPicture;
constexpr u16 kRectClass = kWcRect;
constexpr u16 kRadioGroupClass = kWcRadioGroup;
constexpr u16 kSpinnerFlags = 12;
constexpr u16 kSpinnerHeight = 34;
constexpr u16 kSliderHeight = 17;
constexpr u16 kValueFlags = 0xA01;
constexpr u16 kLabelFlags = 0x1801;
constexpr u16 kHoleCount = 18;
// Corner of the hole panel. The panel's children are given places that include this corner, not
// offsets from it, so moving the panel means changing these two values and also the two joining
// pieces, which have fixed numbers.
constexpr u16 kX0 = 294;
constexpr u16 kY0 = 167;
constexpr u8 kChosenColour = 35;
constexpr u8 kLineColour = 32;
constexpr u8 kPointerColour = 20;
// Used on the "Play for handicap" label while GscPlayForHandicapAllowed says no; the normal colour
// there is 32.
constexpr u8 kGreyedText = 12;  // a label whose control cannot be used now
constexpr WindowID kPoPlayForHandicapLabel = 960;
constexpr WindowID kPoPlayForHandicapWhy1 = 966;
constexpr WindowID kPoPlayForHandicapWhy2 = 967;
constexpr u16 kWhyFlags = 0x1900;  // a text id, left, no ground
constexpr u16 kCmdChooseLine = 21;
// How long GwpQuickSaveButtonProc waits with the busy cursor shown before it saves. The window
// procedure does not return during that time.
constexpr u32 kQuickSaveWaitMs = 500;
// Hole indices from 0, so that std::none_of can use MatchGetHoleInPlay itself as the test of
// whether the hole table is empty.
constexpr std::array<u16, 18> kAllHoles = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};

bool InTournament() { return MatchGetExtOption(kMoTournament) != 0; }

#ifdef TEEMARK_TEST_BUILD
// The play options as they hold now, for the whole-program tests: a line when the screen shows
// ("shown"), after every change ("changed", once for each new set) and at Start ("start"), so
// that the machines of a network game can be compared.
struct OptionsTrace {
  // Set while the screen is being built. Selecting the stored lines then runs their procedures,
  // which call TraceOptions("changed") although the player has changed nothing.
  bool building = false;
  // The line printed last, whatever its occasion, so a "changed" that leaves the settings as they
  // were when shown prints nothing.
  std::string last;
};
OptionsTrace gOptionsTrace;

void TraceOptions(const char* when) {
  if (gOptionsTrace.building) return;
  std::string holes;
  // Holes are written counting from 1: with indices 0, 1 and 9 in play the text is "1,2,10".
  for (u16 h = 0; h < 18; ++h) {
    if (MatchGetHoleInPlay(h) != 0) holes += (holes.empty() ? "" : ",") + std::to_string(h + 1);
  }
  char line[360];
  // Two words differ from what the option's name suggests: "ground" is the value of
  // kPoSkillSlider, and "row" is kMoSkill, the chosen line of the holes list from 0 to 3.
  std::snprintf(line, sizeof line,
                "players %u kind %u tee %u wind %u gusts %u ground %u mulligans %u gimme %u strict %u strokes %u row %u holes %s",
                static_cast<unsigned>(PlrGetNumPlayers()), static_cast<unsigned>(PlrGetLowestHandicapKind()),
                static_cast<unsigned>(MatchGetOption(kMoTee)), static_cast<unsigned>(MatchGetOption(kMoWindSpeed)),
                static_cast<unsigned>(MatchGetOption(kMoGusts)), static_cast<unsigned>(MatchGetOption(kMoGround)),
                static_cast<unsigned>(MatchGetOption(kMoMulligans)), static_cast<unsigned>(MatchGetOption(kMoGimme)),
                static_cast<unsigned>(MatchGetOption(kMoStrictRules)),
                static_cast<unsigned>(MatchGetOption(kMoHandicapStrokes)), static_cast<unsigned>(MatchGetOption(kMoSkill)),
                holes.c_str());
  // Procedures may report a change after messages that changed nothing, so repeats are dropped
  // here. "shown" and "start" print even when the line is the same as before.
  const bool changed = std::strcmp(when, "changed") == 0;
  if (changed && gOptionsTrace.last == line) return;
  gOptionsTrace.last = line;
  std::printf("options: %s %s\n", when, line);
  // Flushed at once so that a test reading the output sees the line while the program is still
  // running.
  std::fflush(stdout);
}
void TraceBuilding(bool building) { gOptionsTrace.building = building; }
#else
void TraceOptions(const char*) {}
void TraceBuilding(bool) {}
#endif

ErrorCode Text(WinHandle parent, WindowID wid, u16 x, u16 y, u16 w, u16 h, TextID text, u16 flags,
               u8 c1, u8 c2, u32 style = kWsEnabled, u16 classId = kTextClass) {
  return GscCreateTextControl(parent, {wid, classId, x, y, w, h, style, 0, text, flags, c1, c2});
}

// A stepped slider over option choices (the match settings give them as 16-bit words).
ErrorCode Stepped(WinHandle parent, WindowID wid, u16 classId, u16 x, u16 y, u16 w, u16 h, u16 flags,
                  const u16* values, u16 count, u16 position) {
  // The slider takes 32-bit values, so the choices are widened into a local table. The count is
  // cut to the table's 18 entries first; the position is passed on unchecked and must be below the
  // count.
  std::array<u32, kHoleCount> wide{};
  count = std::min<u16>(count, kHoleCount);
  for (u16 i = 0; i < count; ++i) wide[i] = values[i];
  return PlsSteppedSlider(parent, wid, classId, x, y, w, h, flags, wide.data(), count, position);
}

// The step of the first choice at or above the value (the last one when none is).
u16 StepOf(const u16* choices, u16 count, u32 value) {
  // Needs the choices in ascending order and at least one of them, since a count of 0 would turn
  // the last line into 65535. With 0, 1, 3, 5, 9, 18, 127 a value of 4 gives step 3 (the 5), and
  // 200 gives step 6.
  for (u16 i = 0; i < count; ++i) {
    if (choices[i] >= value) return i;
  }
  return static_cast<u16>(count - 1);
}

void SetText(WindowID wid, const char* text) {
  // A control that does not exist is passed over, so options can be changed while the screen is
  // only partly built. A failure to set the text of an existing one goes to PlsFatal.
  if (const WinHandle hwnd = PlsHandle(wid); hwnd != 0) {
    PlsFatal(WinSetWindowString(hwnd, text, kValueFlags));
    WinRepaintWindow(hwnd);
  }
}

void ShowMulligans(u16 value) {
  char text[16];
  GwpFormatMulligans(text, sizeof text, value);
  SetText(kPoMulliganValue, text);
}

void ShowGimme(u16 centimetres) {
  char text[32];
  // Centimetres become metres in 65536ths: 61 gives 61 * 65536 / 100 = 39976. The LL matters
  // because a large u16 times 65536 does not fit in 32 signed bits.
  GamFormatDistance(text, sizeof text, static_cast<i32>(centimetres * 65536LL / 100), 16);
  SetText(kPoGimmeValue, text);
}

// A slider set to the step whose value is `value`.
void PlaceSlider(WindowID wid, u32 value) {
  // Looks the value up among the slider's steps rather than computing a position, since the steps
  // need not be evenly spaced. When no step has the value, the position stays where it was.
  const WinHandle slider = PlsHandle(wid);
  if (slider == 0) return;
  u16 steps = 0;
  MemHandle table = 0;
  if (GadGetSliderSteps(slider, &steps, &table) != kErrNone) return;
  for (u16 i = 0; i < steps; ++i) {
    if (PlsGetSliderStepValue(slider, i) == value) {
      GadSetSliderPosition(slider, i);
      break;
    }
  }
  GadUpdateSliderThumb(slider);
}

void SelectCell(u16 hole, bool inPlay) {
  // Changes only how the cell looks. The hole table is separate, so a caller that changes one has
  // to change the other as well.
  PlsSendTo(static_cast<WindowID>(kPoFirstCell + hole), inPlay ? kWmSelect : kWmDeselect);
}

void RefreshCells() {
  // Brings all cells into line with the hole table. A cell out of play gets its par colour again
  // through its own deselect handling.
  for (u16 h = 0; h < kHoleCount; ++h) SelectCell(h, MatchGetHoleInPlay(h) != 0);
}

void SetHoles(u16 first, u16 last) {
  // Both ends are indices from 0 and included: SetHoles(9, 17) puts holes 10 to 18 in play and
  // takes the first nine out. The cells are not touched; whoever shows the panel calls
  // RefreshCells.
  for (u16 h = 0; h < kHoleCount; ++h) MatchSetHoleInPlay(h, h >= first && h <= last ? 1 : 0);
  // Recounts after the table was written directly. It has to come before PlaceSlider, which reads
  // the new count.
  GwpChangeHoleInPlay(0, 0);
  PlaceSlider(kPoCountSlider, MatchGetOption(kMoHolesInPlay));
}

// One hole into or out of play by the count slider: the lowest free hole on, the highest out.
void StepHoleCount(bool on) {
  // With holes 1, 2 and 5 in play, a step on adds hole 3 and a step off removes hole 5. The count
  // option is not renewed here; the caller does that with GwpChangeHoleInPlay(0, 0).
  if (on) {
    for (u16 h = 0; h < kHoleCount; ++h) {
      if (MatchGetHoleInPlay(h) == 0) {
        MatchSetHoleInPlay(h, 1);
        SelectCell(h, true);
        return;
      }
    }
    return;
  }
  // One hole has to stay in play, so the last one cannot be stepped out.
  if (MatchGetOption(kMoHolesInPlay) <= 1) return;
  // The test compares before it decrements, so the body sees 17 down to 0 and the unsigned index
  // never enters it wrapped round.
  for (u16 h = kHoleCount; h-- > 0;) {
    if (MatchGetHoleInPlay(h) != 0) {
      MatchSetHoleInPlay(h, 0);
      SelectCell(h, false);
      return;
    }
  }
}

// A line of the tee or holes list: highlighted under the pointer, chosen by a click.
i16 ListLine(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam, bool* chosenNow) {
  *chosenNow = false;
  // Read before the message is handled. It decides the colour handed to GscLightTextLine and makes
  // a click on the line already chosen do nothing.
  const bool chosen = (WinGetWindowStyle(hwnd) & kWsSelected) != 0;
  if (GscLightTextLine(hwnd, msg, kPointerColour, chosen ? kChosenColour : kLineColour)) return 0;
  switch (msg) {
    case kWmLeftUp:
      if (!chosen) {
        if (const WinHandle parent = WinGetParent(hwnd); parent != 0) {
          // The click does not select the line by itself: it tells the parent group which line was
          // hit. The option is written only when kWmSelect arrives, so a click and a selection
          // sent by the builders take the same path.
          WinSendMessage(parent, kWmCommand, kCmdChooseLine, hwnd);
        }
        WinRepaintAll();
      }
      return 0;
    case kWmSelect:
      // The default procedure handles the selection first, then the colour is set. chosenNow is
      // set in this case alone, and the callers write their option on it.
      WinDefWindowProc(hwnd, msg, wParam, lParam);
      WinSetTextColour(hwnd, kChosenColour);
      *chosenNow = true;
      return 0;
    case kWmDeselect:
      WinDefWindowProc(hwnd, msg, wParam, lParam);
      WinSetTextColour(hwnd, kLineColour);
      return 0;
    default:
      return WinTextWindowProc(hwnd, msg, wParam, lParam);
  }
}

ErrorCode BuildWindPanel(WinHandle screen) {
  WinHandle picture = 0;
  ErrorCode error = PlsMake(screen, 0, kPictureClass, kWsEnabled, 294, 68, 0, 0, 1, &picture);
  if (error == kErrNone) error = WinSetWindowBitmap(picture, 0, "UNDTTL1.TGA", 0);
  ScrSetFont(kFontHeading);
  if (error == kErrNone) error = Text(picture, 0, 300, 70, 0, 0, kTxtWindSkillHeading, 0x1800, 91, 92);
  ScrSetFont(kFontScreen);
  if (error == kErrNone) error = PlsFrame(screen, 294, 88, 315, 69, kGadRectFramed, 52, 1);
  const struct {
    WindowID low, high, slider;
    TextID lowText;
    u16 y;
    u16 option;
  } kRows[] = {{904, 905, kPoWindSlider, kTxtWindLow, 92, 8},
               {906, 907, kPoGustSlider, kTxtGustsLow, 113, 9},
               {908, 909, kPoSkillSlider, kTxtComputerSkillLow, 134, 10}};
  for (const auto& row : kRows) {
    // From here on each step runs only while no error has occurred, so the first failing code is
    // the one returned.
    if (error == kErrNone) {
      error = Text(screen, row.low, 298, row.y, 80, 19, row.lowText, 0x1C00, 53, 32);
    }
    if (error == kErrNone) {
      // The text for the high end is taken as the id right after the low one, so these text ids
      // must stay in pairs.
      error = Text(screen, row.high, 526, row.y, 83, 19, static_cast<TextID>(row.lowText + 1),
                   0x1800, 53, 32);
    }
    if (error != kErrNone) return error;
    // Wind and gusts get plain bars running from 0 to 100; the row with option 10 gets a bar with
    // fixed steps instead.
    if (row.option != 10) {
      WinHandle slider = 0;
      if (error = PlsMake(screen, row.slider, 67, kWsEnabled, 381, static_cast<u16>(row.y + 1), 141,
                       kSliderHeight, 4, &slider);
          error != kErrNone) {
        return error;
      }
      if (error = GadDefineSliderBar(slider, 0, 0, 0); error != kErrNone) return error;
      // With the limits at 0 and 100 the bar's value is the option itself, and
      // GwpPlayOptionsSliderProc stores it without converting.
      GadSetSliderLimit(slider, 0, 0);
      GadSetSliderLimit(slider, 100, 1);
      GadSetSliderPercent(slider, MatchGetOption(row.option));
      GadUpdateSliderThumb(slider);
    } else {
      u16 choices[4] = {0, 33, 66, 100};
      // The count is held between 1 and 4. More would read past the array, and 0 would make StepOf
      // return a step that does not exist.
      const u16 count = std::max<u16>(1, std::min<u16>(4, MatchGetOptionChoices(choices, 0, 10)));
      if (error = Stepped(screen, row.slider, 67, 381, static_cast<u16>(row.y + 1), 141,
                          kSliderHeight, 0, choices, count,
                          StepOf(choices, count, MatchGetOption(kMoGround)));
          error != kErrNone) {
        return error;
      }
    }
  }
  return error;
}

ErrorCode BuildTees(WinHandle screen) {
  ScrSetFont(kFontHeading);
  ErrorCode error = Text(screen, 930, 45, 69, 141, 20, kTxtTeesHeading, 0x1800, 91, 92);
  ScrSetFont(kFontScreen);
  WinHandle list = 0;
  if (error == kErrNone) error = PlsMake(screen, 0, kRadioGroupClass, kWsEnabled, 186, 69, 101, 105, 5, &list);
  for (u16 i = 0; i < 5 && error == kErrNone; ++i) {
    WinHandle line = 0;
    // Line i has the window id kPoFirstTee + i, and GwpTeeLineProc gets the tee back by
    // subtracting, so the ids must stay consecutive and in tee order. The same holds for the text
    // ids below.
    error = PlsMake(list, static_cast<WindowID>(kPoFirstTee + i), 174, kWsEnabled, 186,
                 static_cast<u16>(69 + 21 * i), 101, 20, 0, &line);
    if (error == kErrNone) error = WinSetWindowText(line, static_cast<TextID>(kTxtTeeWomen + i), kLabelFlags);
    if (error == kErrNone) WinSetTextColours(line, kLineColour, 62);
  }
  if (error != kErrNone) return error;
  // Four tees are offered.
  PlsSendTo(kPoFirstTee + 4, kWmHide);
  // The fifth line is hidden and also disabled, so it neither shows nor takes clicks.
  PlsSendTo(kPoFirstTee + 4, kWmDisable);
  // The third column only fills the fields at creation; GscShowCourseRatings writes the course's
  // own figures at the end of this function.
  const struct {
    TextID label;
    WindowID value;
    u16 y;
    const char* first;
  } kRatings[] = {{kTxtParLabel, kPoParValue, 99, "72"},
                  {kTxtCourseRatingLabel, kPoCourseRatingValue, 117, "72.0"},
                  {kTxtSlopeLabel, kPoSlopeValue, 135, "113"}};
  for (const auto& r : kRatings) {
    if (error == kErrNone) error = Text(screen, 0, 45, r.y, 86, 17, r.label, kLabelFlags, 32, 52);
    if (error == kErrNone) error = PlsString(screen, r.value, 131, r.y, 44, 17, r.first, kValueFlags, 35, 62);
  }
  if (error != kErrNone) return error;
  // The tee is capped at 3 so that the hidden fifth line cannot be selected. The selection also
  // runs GwpTeeLineProc, which stores the capped tee, so the ratings read on the next line match
  // the line that is lit.
  PlsSendTo(static_cast<WindowID>(kPoFirstTee + std::min<u32>(MatchGetOption(kMoTee), 3)), kWmSelect);
  return GscShowCourseRatings(static_cast<u16>(MatchGetOption(kMoTee)));
}

ErrorCode BuildHoles(WinHandle screen) {
  ScrSetFont(kFontHeading);
  ErrorCode error = Text(screen, 803, 45, 191, 141, 19, kTxtHolesHeading, 0x1800, 91, 92);
  ScrSetFont(kFontScreen);
  WinHandle list = 0;
  if (error == kErrNone) error = PlsMake(screen, 0, kRadioGroupClass, kWsEnabled, 186, 191, 101, 80, 4, &list);
  for (u16 i = 0; i < 4 && error == kErrNone; ++i) {
    WinHandle line = 0;
    // Line i has the id kPoFirstHoles + i, which GwpRatingLineProc turns back into 0 to 3. No line
    // is selected here, because that procedure works on the hole panel, which is built later.
    error = PlsMake(list, static_cast<WindowID>(kPoFirstHoles + i), 162, kWsEnabled, 186,
                 static_cast<u16>(191 + 20 * i), 101, 19, 0, &line);
    if (error == kErrNone) error = WinSetWindowText(line, static_cast<TextID>(kTxtHolesAll18 + i), kLabelFlags);
    if (error == kErrNone) WinSetTextColours(line, kLineColour, 62);
  }
  return error;
}

ErrorCode BuildHandicapBlock(WinHandle screen) {
  ScrSetFont(kFontHeading);
  ErrorCode error = Text(screen, 0, 402, 310, 145, 19, kTxtMulligansLabel, kLabelFlags, 32, 61);
  u16 mulligans[7] = {0, 1, 3, 5, 9, 18, 127};
  // The listed choices are only starting values that MatchGetOptionChoices may replace. The count
  // is held to 1 to 7 to suit both the array and StepOf.
  const u16 mulliganCount = std::max<u16>(1, std::min<u16>(7, MatchGetOptionChoices(mulligans, 0, 2)));
  if (error == kErrNone) {
    error = Stepped(screen, kPoMulliganSlider, 176, 592, 302, 0, kSpinnerHeight, kSpinnerFlags,
                    mulligans, mulliganCount, StepOf(mulligans, mulliganCount, MatchGetOption(kMoMulligans)));
  }
  if (error == kErrNone) error = PlsString(screen, kPoMulliganValue, 547, 310, 45, 19, "", kValueFlags, 35, 62);
  if (error == kErrNone) error = Text(screen, 0, 402, 337, 145, 19, kTxtGimmesLabel, kLabelFlags, 32, 61);
  // Gimme distances in centimetres, as ShowGimme expects them. The first choice is 0, the value
  // GwpMulliganRadioProc sets the slider to.
  u16 gimmes[5] = {0, 16, 31, 46, 61};
  const u16 gimmeCount = std::max<u16>(1, std::min<u16>(5, MatchGetOptionChoices(gimmes, 0, 3)));
  if (error == kErrNone) {
    error = Stepped(screen, kPoGimmeSlider, 177, 592, 338, 0, kSpinnerHeight, kSpinnerFlags, gimmes,
                    gimmeCount, StepOf(gimmes, gimmeCount, MatchGetOption(kMoGimme)));
  }
  if (error == kErrNone) error = PlsString(screen, kPoGimmeValue, 547, 337, 45, 19, "", kValueFlags, 35, 62);
  if (error == kErrNone) {
    error = Text(screen, kPoPlayForHandicapLabel, 186, 310, 145, 19, kTxtPlayForHandicap, kLabelFlags, 32, 61);
  }
  // Under the holes list: why the box is greyed, shown only while it is.
  if (error == kErrNone) {
    error = Text(screen, kPoPlayForHandicapWhy1, 45, 232, 141, 17, kTxtHandicapPlayWhy1, kWhyFlags, 32, 61, kWsHidden);
  }
  if (error == kErrNone) {
    error = Text(screen, kPoPlayForHandicapWhy2, 45, 249, 141, 17, kTxtHandicapPlayWhy2, kWhyFlags, 32, 61, kWsHidden);
  }
  if (error == kErrNone) error = PlsFrame(screen, 331, 310, 22, 19, kGadRectFilled, 12, 0);
  WinHandle box = 0;
  if (error == kErrNone) error = PlsMake(screen, kPoPlayForHandicap, 241, kWsEnabled, 336, 313, 0, 0, 0, &box);
  if (error == kErrNone) {
    GadSetRadioState(box, 0);
    // The box is set by command, not by a click: GwpMulliganRadioProc acts on kWmLeftUp alone, so
    // the mulligan and gimme options are left as they are here.
    WinSendMessage(box, kWmCommand, kGadRadioSetState, MatchGetOption(kMoStrictRules) == 1 ? 1 : 0);
    error = Text(screen, 0, 186, 335, 145, 19, kTxtHandicapStrokesLabel, kLabelFlags, 32, 61);
  }
  if (error == kErrNone) error = PlsFrame(screen, 331, 335, 22, 19, kGadRectFilled, 12, 0);
  if (error == kErrNone) error = PlsMake(screen, kPoHandicapStrokes, 242, kWsEnabled, 336, 338, 0, 0, 0, &box);
  if (error == kErrNone) {
    GadSetRadioState(box, 0);
    WinSendMessage(box, kWmCommand, kGadRadioSetState, MatchGetOption(kMoHandicapStrokes) != 0 ? 1 : 0);
  }
  ScrSetFont(kFontScreen);
  if (error != kErrNone) return error;
  // The two value fields were created empty and get their first text here.
  ShowMulligans(static_cast<u16>(MatchGetOption(kMoMulligans)));
  ShowGimme(static_cast<u16>(MatchGetOption(kMoGimme)));
  // Both spinners are locked under strict rules, where the values are 0, and also while a replay
  // player is in the game. GwpMulliganRadioProc respects the second reason when it unlocks them.
  if (MatchGetOption(kMoStrictRules) == 1 || PlrAnyReplayPlayers() != 0) {
    PlsSendTo(kPoMulliganSlider, kWmDisable, 1);
    PlsSendTo(kPoGimmeSlider, kWmDisable, 1);
  }
  return kErrNone;
}

ErrorCode BuildButtons(WinHandle screen) {
  const bool network = NETIsStarted() != 0;
  ErrorCode error = kErrNone;
  if (!InTournament()) {
    // Quick start is left out altogether in a tournament, but in a network game it is created
    // hidden.
    const u32 style = network ? kWsHidden : kWsEnabled;
    error = Text(screen, 990, 186, 363, 184, 19, kTxtQuickStartLabel, 0x1800, 32, 50, style);
    if (error == kErrNone) {
      error = GscCreateButton(screen, {kPoQuickSave, 175, 370, 360, 0, 0, style, 0, kTxtSave, 0x1210,
                                       32, 33},
                              GscButtonKind::kPush);
    }
  }
  if (error == kErrNone) {
    // Only a network machine that is not the host gets a hidden Start; a local game and the host
    // show it. Back, below, is hidden on every network machine, the host included.
    const u32 style = network && NETIsHost() == 0 ? kWsHidden : kWsEnabled;
    error = GscCreateButton(screen, {kPoStart, 173, 505, 404, 0, 0, style, 0, kTxtStart, 0x1210, 32, 47},
                            GscButtonKind::kThreeState);
    // Start's plate on a follower: whose Start it waits for.
    if (error == kErrNone && style == kWsHidden) error = GscCreateFollowerNote(screen, 398, 410, 236);
  }
  if (error == kErrNone) {
    error = GscCreateButton(screen, {kPoBack, 173, 400, 404, 0, 0, network ? kWsHidden : kWsEnabled,
                                     0, kTxtBack, 0x1208, 32, 47},
                            GscButtonKind::kThreeState);
  }
  return error;
}

ErrorCode BuildPlayOptions() {
  WinHandle screen = 0;
  // Created hidden, so the caller decides when it appears.
  ErrorCode error = GscCreateScreenWindow(kPoScreen, 211, kWsHidden, 13, "PLAYOPT1.TGA", &screen);
  if (error == kErrNone) {
    error = GscCreateScreenTitle(screen, 950, 952, 954, kTxtPlayOptionsTitle, kTxtPlayOptionsSubtitle,
                                 53, 18);
  }
  ScrSetFont(kFontScreen);
  if (error == kErrNone) error = BuildWindPanel(screen);
  if (error == kErrNone) error = BuildTees(screen);
  GscFeedSound();
  if (error == kErrNone) error = BuildHoles(screen);
  if (error == kErrNone) error = GscCreateHoleCountPanel(screen);
  if (error != kErrNone) return error;
  // A network game opens with all eighteen holes whatever line was stored. Otherwise the stored
  // line is used, capped at the fourth and last one.
  const u32 row = NETIsStarted() != 0 ? 0 : std::min<u32>(MatchGetOption(kMoSkill), 3);
  // Has to follow GscCreateHoleCountPanel: the selection runs GwpRatingLineProc, which shows or
  // hides the panel, writes the holes in play and moves the count slider.
  PlsSendTo(static_cast<WindowID>(kPoFirstHoles + row), kWmSelect);
  GscFeedSound();
  if (error = BuildHandicapBlock(screen); error != kErrNone) return error;
  // A screen opened on nine holes shows the box greyed at once, not after a change.
  GscUpdatePlayForHandicapBox();
  return BuildButtons(screen);
}

}  // namespace

// ---- building ------------------------------------------------------------------------------------

ErrorCode GscCreatePlayOptionsScreen() {
  // Repainting and tracing are held back for the whole build. The building is a function of its
  // own so that its early returns still come back through the two lines that release them.
  WinLockRepaint();
  TraceBuilding(true);
  const ErrorCode error = BuildPlayOptions();
  TraceBuilding(false);
  WinUnlockRepaint();
  ScrSetFont(kFontSmall);
  if (error == kErrNone) TraceOptions("shown");
  return error;
}

ErrorCode GscCreateHoleCountPanel(WinHandle parent) {
  // With a replay player in the game the cells and the random button are created without the
  // enabled style, so they take no clicks.
  const u32 active = PlrAnyReplayPlayers() != 0 ? 0u : u32{kWsEnabled};
  WinHandle panel = 0;
  ErrorCode error = PlsMake(parent, kPoHolePanel, 246, kWsEnabled, kX0, kY0, 228, 127, 22, &panel);
  if (error != kErrNone) return error;
  // A plate of its own: the panel shows only while holes are chosen one by one.
  GadSetRectInfo(panel, kGadRectFilled | kGadRectFramed, 6, 52);
  // The two pieces that join the panel to the holes list's last line.
  if (error = PlsFrame(panel, 185, 250, 110, 21, kGadRectFramed, 52, 1); error != kErrNone) return error;
  if (error = PlsFrame(panel, 287, 251, 7, 19, kGadRectFilled, 62, 0); error != kErrNone) return error;
  for (u16 h = 0; h < kHoleCount; ++h) {
    WinHandle cell = 0;
    // Two rows of nine cells. Index 12, hole 13, is column 3 of row 1: x = 294 + 8 + 72 = 374 and
    // y = 167 + 8 + 20 = 195.
    const u16 x = static_cast<u16>(kX0 + 8 + 24 * (h % 9));
    const u16 y = static_cast<u16>(kY0 + 8 + 20 * (h / 9));
    if (error = PlsMake(panel, static_cast<WindowID>(kPoFirstCell + h), 165, active, x, y, 22, 16, 0, &cell);
        error != kErrNone) {
      return error;
    }
    char text[8];
    std::snprintf(text, sizeof text, "%2u", static_cast<unsigned>(h + 1));
    if (error = WinSetWindowString(cell, text, kValueFlags); error != kErrNone) return error;
    WinSetTextColours(cell, 32, 52);
  }
  // Replaces the colours just given: cells in play get the chosen colour, the others the colour of
  // their par.
  RefreshCells();
  WinHandle picture = 0;
  if (error = PlsMake(panel, 0, kPictureClass, kWsEnabled, kX0 + 8, kY0 + 54, 0, 0, 2, &picture);
      error != kErrNone) {
    return error;
  }
  if (error = WinSetWindowBitmap(picture, 0, "HOLECNT.TGA", 0); error != kErrNone) return error;
  if (error = Text(picture, 864, kX0 + 11, kY0 + 54, 0, 0, kTxtHoleCountHeading, 0x1800, 32, 31);
      error != kErrNone) {
    return error;
  }
  char count[8];
  std::snprintf(count, sizeof count, "%u", static_cast<unsigned>(MatchGetOption(kMoHolesInPlay)));
  if (error = PlsString(picture, kPoCountText, kX0 + 94, kY0 + 54, 22, 14, count, kValueFlags, 35, 62);
      error != kErrNone) {
    return error;
  }
  if (error = PlsFrame(panel, kX0 + 8, kY0 + 69, 191, 25, kGadRectFramed, 52, 1); error != kErrNone) {
    return error;
  }
  u16 holes[kHoleCount];
  // Step i stands for i + 1 holes, so the position passed below is the count less one: nine holes
  // are step 8.
  for (u16 i = 0; i < kHoleCount; ++i) holes[i] = static_cast<u16>(i + 1);
  // Clamped to at least 1, since a count of 0 would give step 65535 after the subtraction.
  const u16 present = static_cast<u16>(std::clamp<u32>(MatchGetOption(kMoHolesInPlay), 1, kHoleCount));
  if (error = Stepped(panel, kPoCountSlider, 70, kX0 + 13, kY0 + 73, 181, kSliderHeight, 0, holes,
                      kHoleCount, static_cast<u16>(present - 1));
      error != kErrNone) {
    return error;
  }
  // The random order toggle exists only in a tournament without an active network session.
  if (InTournament() && NETIsSessionActive() == 0) {
    if (error = GscCreateLabelledToggle(panel, 166, 860, 861, 862, kX0 + 8, kY0 + 102, 96, 17);
        error != kErrNone) {
      return error;
    }
    PlsFatal(WinSetWindowText(PlsHandle(860), kTxtRandomOrder, kLabelFlags));
    WinSetTextColours(PlsHandle(860), 32, 61);
    // Sets the box without a click, so GwpRandomHolesRadioProc does not write the option back.
    PlsSendTo(862, kWmCommand, kGadRadioSetState, MatchGetOption(kMoRandomHoles) != 0 ? 1 : 0);
  }
  WinHandle button = 0;
  if (error = PlsMake(panel, kPoRandomButton, 164, active, kX0 + 140, kY0 + 101, 70, 20, 1, &button);
      error != kErrNone) {
    return error;
  }
  GadSetRectInfo(button, kGadRectBevelled, 52, 58);
  // Its label is its own decoration (it never takes the pointer).
  return Text(button, 0, kX0 + 140, kY0 + 103, 70, 17, kTxtRandomHoles, 0x1A00, 58, 52, 0);
}

ErrorCode GscShowCourseRatings(u16 tee) {
  // The fields may not exist, for instance when a tee is chosen while the screen is not built;
  // that counts as success.
  if (WinWindowIDExists(kPoParValue) == 0) return kErrNone;
  char text[24];
  // The first argument picks the figure: 1 the par, 2 the course rating, 3 the slope.
  std::snprintf(text, sizeof text, "%02u", static_cast<unsigned>(CrsGetCourseInfo(1, 0, tee)));
  if (const ErrorCode error = WinSetWindowString(PlsHandle(kPoParValue), text, kValueFlags); error != kErrNone) {
    return error;
  }
  // The rating comes in hundredths, so 7230 is written "72.30". A negative one is shown as 0.00,
  // because the cast to unsigned would otherwise make it huge.
  const u32 rating = static_cast<u32>(std::max<i32>(0, CrsGetCourseInfo(2, 0, tee)));
  std::snprintf(text, sizeof text, "%-u.%02u", static_cast<unsigned>(rating / 100),
                static_cast<unsigned>(rating % 100));
  if (const ErrorCode error = WinSetWindowString(PlsHandle(kPoCourseRatingValue), text, kValueFlags); error != kErrNone) {
    return error;
  }
  std::snprintf(text, sizeof text, "%3u", static_cast<unsigned>(CrsGetCourseInfo(3, 0, tee)));
  return WinSetWindowString(PlsHandle(kPoSlopeValue), text, kValueFlags);
}

// Format 1 is also the one for which Start builds the tournament field outside a tournament.
bool GscPlayForHandicapAllowed(u32 holes, u32 format) { return holes == 18 && format != 1; }

// A greyed "Play for handicap" looks it (its label grey) and says why under the holes.
void ShowPlayForHandicapAllowed(bool allowed) {
  if (const WinHandle label = PlsHandle(kPoPlayForHandicapLabel); label != 0) {
    WinSetTextColours(label, allowed ? 32 : kGreyedText, 61);
  }
  for (const WindowID wid : {kPoPlayForHandicapWhy1, kPoPlayForHandicapWhy2}) {
    PlsSendTo(wid, allowed ? kWmHide : kWmShow);
  }
}

void GscUpdatePlayForHandicapBox() {
  const WinHandle box = PlsHandle(kPoPlayForHandicap);
  // Selecting the first holes line during the build leads here before the box has been made;
  // BuildPlayOptions calls again once it exists.
  if (box == 0) return;
  const bool allowed = GscPlayForHandicapAllowed(MatchGetOption(kMoHolesInPlay), MatchGetOption(kMoFormat));
  ShowPlayForHandicapAllowed(allowed);
  if (allowed) {
    WinSendMessage(box, kWmEnable, 0, 0);
    return;
  }
  // A click is sent instead of just clearing the option, because GwpMulliganRadioProc then unticks
  // the box, clears strict rules and unlocks the mulligan and gimme spinners. It goes out before
  // the box is disabled, and once the option is 0 later calls send no further click.
  if (MatchGetOption(kMoStrictRules) != 0) WinSendMessage(box, kWmLeftUp, 0, 0);
  WinSendMessage(box, kWmDisable, 0, 0);
}

void GwpApplyPlayOptions() {
  // The setters below work on the current player, so each player is made current in turn and the
  // one found here is put back at the end.
  const u16 current = PlrGetCurrentPlayer();
  const u16 count = PlrGetNumPlayers();
  // Player numbers count from 1.
  for (u16 n = 1; n <= count; ++n) {
    PlsFatal(PlrSetCurrentPlayer(PlrGetIndexFromNumber(n), 0));
    PlrSetPlayOption(static_cast<u8>(MatchGetOption(kMoMulligans)));
    PlrSetGimmeDistance(static_cast<u8>(MatchGetOption(kMoGimme)));
    PlrSetHoleWordHigh(static_cast<u16>(CrsGetCurrentCourse()));
  }
  // Restored only if there was a current player and the index is a real slot.
  if (current != kPlrNoCurrent && current < kPlrSlotCount) PlsFatal(PlrSetCurrentPlayer(current, 0));
}

void GwpPickRandomHoles(std::array<u8, 18>* flags, u32 count) {
  // Earlier contents are thrown away; afterwards exactly count flags are 1, or 18 if more were
  // asked for.
  flags->fill(0);
  // More than eighteen would find no free flag: every hole is then in play once.
  count = std::min<u32>(count, 18);
  u32 p = 0;
  for (u32 i = 0; i < count; ++i) {
    // Each draw moves on from the last place, and a taken hole passes the pick to the next free
    // one, going from 17 round to 0. From p = 5 a draw of 20 gives 25 % 18 = 7; if 7 and 8 are
    // taken, 9 is picked.
    p = (p + static_cast<u32>(os::Rand())) % 18;
    while ((*flags)[p] != 0) p = (p + 1) % 18;
    (*flags)[p] = 1;
  }
}

void GwpFormatMulligans(char* out, u32 size, u16 value) {
  if (value == kPoUnlimited) {
    std::snprintf(out, size, "%c", kPoInfinity);
  } else {
    std::snprintf(out, size, "%2u", static_cast<unsigned>(value));
  }
}

void GwpChangeHoleInPlay(i16 change, u16 hole) {
  // A positive change puts the hole in play, a negative one takes it out. Change 0 touches no
  // hole: callers that wrote the table themselves use it to renew the count and its text.
  if (change != 0 && hole < kHoleCount) MatchSetHoleInPlay(hole, change > 0 ? 1 : 0);
  MatchSetOption(kMoHolesInPlay, 0);  // the count follows the table
  char text[8];
  std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(MatchGetOption(kMoHolesInPlay)));
  SetText(kPoCountText, text);
}

// ---- procedures ------------------------------------------------------------------------------------

i16 GwpPlayOptionsSliderProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  // A thumb dragged on the host ends at a place the other machines cannot know for sure (of the
  // pointer's steps on the way only some reach them): the value it ended at goes after it, as a
  // drag's end that carries it (value + 1), and sets the slider there on every machine.
  // The value carried is the option itself: the thumb's place, read back, can fall one short of it
  // (a percentage turned into the thumb's 65536 places and back), and the host's own drag would
  // then end one lower than where it let go, on every machine.
  const bool dragEnd = msg == kWmCommand && wParam == kGadSliderDragEnd;
  // The value travels as value + 1 so that 0 can mean that none is carried: a bar let go at 0
  // sends 1, one at 55 sends 56. What comes back is capped at 100.
  const bool carried = dragEnd && lParam != 0;
  const u32 carriedValue = carried ? std::min<u32>(lParam - 1, 100) : 0;
  if (carried) {
    GadSetSliderPercent(hwnd, carriedValue);
    GadUpdateSliderThumb(hwnd);
  }
  // A drag's end without its value, on a machine that follows the host: its thumb never moved
  // here, so it says nothing; the carried end that follows sets the value.
  const bool bareNetworkEnd = dragEnd && lParam == 0 && NETIsStarted() != 0;
  if (bareNetworkEnd && NETIsHost() == 0) {
    return GadSliderBarProc(hwnd, msg, wParam, lParam);
  }
  const i16 result = GadSliderBarProc(hwnd, msg, wParam, lParam);
  // Relies on the slider's command numbers being consecutive from step down to drag end. Other
  // messages cannot change the value and leave the options alone.
  if (msg != kWmCommand || wParam < kGadSliderStepDown || wParam > kGadSliderDragEnd) return result;
  // For a carried end the value from the message is stored, not the thumb's place read back, which
  // may be one lower.
  const u32 value = carried ? carriedValue : GadGetSliderValue(hwnd);
  if (bareNetworkEnd && NETIsHost() != 0) {
    // Posted rather than sent, so it is handled after this call is done. When it arrives it has a
    // value in lParam, so it counts as carried and is not posted again.
    WinPostDelayedMessage(0, hwnd, kWmCommand, kGadSliderDragEnd, value + 1);
  }
  switch (WinGetWindowIDFromWinHandle(hwnd)) {
    case kPoWindSlider: MatchSetOption(kMoWindSpeed, static_cast<u16>(value)); break;
    case kPoGustSlider: MatchSetOption(kMoGusts, static_cast<u16>(value)); break;
    // This slider writes kMoGround. kMoSkill, despite its name, holds the line of the holes list
    // and is written by GwpRatingLineProc.
    case kPoSkillSlider: MatchSetOption(kMoGround, static_cast<u16>(value)); break;
    default: break;
  }
  WinRepaintAll();
  TraceOptions("changed");
  return result;
}

i16 GwpHoleCountSliderProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  const i16 result = GadSliderBarProc(hwnd, msg, wParam, lParam);
  if (msg != kWmCommand || wParam < kGadSliderStepDown || wParam > kGadSliderDragEnd) return result;
  const u32 wanted = GadGetSliderValue(hwnd);
  // Steps until the count equals the slider's value (one step for the arrows).
  for (u16 guard = 0; guard < kHoleCount && MatchGetOption(kMoHolesInPlay) != wanted; ++guard) {
    // With holes 1 to 9 in play and the slider at 12, three rounds add holes 10, 11 and 12. The
    // guard ends the loop after 18 rounds even if the count cannot reach the wanted value.
    StepHoleCount(MatchGetOption(kMoHolesInPlay) < wanted);
    // Renews the count after each step; the loop's test and the next StepHoleCount both read it.
    GwpChangeHoleInPlay(0, 0);
  }
  GscUpdatePlayForHandicapBox();
  WinRepaintAll();
  TraceOptions("changed");
  return result;
}

i16 GwpRatingLineProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  bool chosen = false;
  const i16 result = ListLine(hwnd, msg, wParam, lParam, &chosen);
  // Runs for a click even when the line was already chosen, in which case nothing below is
  // reached.
  if (msg == kWmLeftUp) GscUpdatePlayForHandicapBox();
  if (!chosen) return result;
  const u16 value = static_cast<u16>(WinGetWindowIDFromWinHandle(hwnd) - kPoFirstHoles);
  // Stores the line of the list: 0 all eighteen, 1 the first nine, 2 the last nine, 3 holes chosen
  // one by one.
  MatchSetOption(kMoSkill, value);
  // The panel is put away for every line first, and only the last one brings it back.
  PlsSendTo(kPoHolePanel, kWmHide, 1);
  PlsSendTo(kPoHolePanel, kWmDisable, 1);
  switch (value) {
    case 0: SetHoles(0, 17); break;
    case 1: SetHoles(0, 8); break;
    case 2: SetHoles(9, 17); break;
    default:
      // Nothing chosen yet: the panel starts from every hole.
      if (MatchGetOption(kMoHolesInPlay) == 0 || std::none_of(kAllHoles.begin(), kAllHoles.end(), MatchGetHoleInPlay)) {
        SetHoles(0, 17);
      }
      PlsSendTo(kPoHolePanel, kWmShow, 1);
      // With a replay player in the game the panel can be looked at but stays disabled.
      if (PlrAnyReplayPlayers() == 0) PlsSendTo(kPoHolePanel, kWmEnable, 1);
      RefreshCells();
      break;
  }
  GscUpdatePlayForHandicapBox();
  TraceOptions("changed");
  return result;
}

i16 GwpHoleButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  // The button's label is its first child and is recoloured along with the frame.
  const WinHandle text = WinGetChildWindow(hwnd, 0);
  switch (msg) {
    case kWmPointerEnter:
      GadSetRectInfo(hwnd, kGadRectBevelled, 52, 20);
      WinRepaintAll();
      return 0;
    case kWmPointerLeave:
      GadSetRectInfo(hwnd, kGadRectBevelled, 52, 58);
      if (text != 0) WinSetTextColour(text, 58);
      WinRepaintAll();
      return 0;
    case kWmLeftDown:
      GadSetRectInfo(hwnd, kGadRectBevelled, 52, 33);
      WinRepaintAll();
      return 0;
    case kWmLeftUp:
      break;
    default:
      // Messages other than the pointer's go to the rectangle procedure through
      // PlsDecoratedControl; only a released click continues below.
      return PlsDecoratedControl(hwnd, msg, wParam, lParam, &GadRectProc);
  }
  std::array<u8, 18> pick{};
  // The number of holes is kept and only which ones changes, so the count slider needs no move. At
  // least one hole is picked.
  const u32 count = std::max<u32>(1, MatchGetOption(kMoHolesInPlay));
  GwpPickRandomHoles(&pick, count);
  // Only the host of a session sends its pick, and does so before the animation, so the message is
  // under way while the cells flash.
  if (NETIsSessionActive() != 0 && NETIsHost() != 0) NETSendShuffle(pick.data());
  // A short shuffle on the cells before the pick shows.
  for (u16 round = 0; round < 8; ++round) {
    std::array<u8, 18> flash{};
    // Twelve cells are lit in each of the eight rounds, whatever the real count. These picks go
    // only to the cells and not to the hole table.
    GwpPickRandomHoles(&flash, 12);
    for (u16 h = 0; h < kHoleCount; ++h) SelectCell(h, flash[h] != 0);
    WinRepaintAll();
    // Eight waits of 60 ms keep this procedure busy for about half a second.
    WinWaitMilliseconds(60);
  }
  // Outside a session this second pick is the one used. In a session the array is handed to
  // GclWaitForShuffle next, so that all machines end with the holes the host sent.
  GwpPickRandomHoles(&pick, count);
  if (NETIsSessionActive() != 0) {
    GclWaitForShuffle(pick.data());
    NETWaitSemaphore(kSemaphoreShuffle, kPoScreen);
  }
  for (u16 h = 0; h < kHoleCount; ++h) {
    // Table and cell are set together, as SelectCell alone would leave the hole table behind.
    MatchSetHoleInPlay(h, pick[h]);
    SelectCell(h, pick[h] != 0);
  }
  GwpChangeHoleInPlay(0, 0);
  GadSetRectInfo(hwnd, kGadRectBevelled, 52, 58);
  WinRepaintAll();
  TraceOptions("changed");
  return 0;
}

i16 GwpHoleCountTextProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  const u16 hole = static_cast<u16>(WinGetWindowIDFromWinHandle(hwnd) - kPoFirstCell);
  switch (msg) {
    case kWmSelect:
      WinDefWindowProc(hwnd, msg, wParam, lParam);
      WinSetTextColour(hwnd, kChosenColour);
      return 0;
    case kWmDeselect: {
      WinDefWindowProc(hwnd, msg, wParam, lParam);
      // Course holes count from 1, cells from 0. The par is read for the tee in the options, so a
      // new tee has to be stored before the cells are deselected again.
      const i32 par = CrsGetCourseInfo(5, static_cast<u16>(hole + 1), static_cast<u16>(MatchGetOption(kMoTee)));
      // Cells out of play are coloured by par: 85 for par 3, 87 for par 5 and 86 for anything
      // else.
      WinSetTextColour(hwnd, static_cast<u8>(par == 3 ? 85 : par == 5 ? 87 : 86));
      return 0;
    }
    case kWmLeftUp:
      break;
    default:
      return WinTextWindowProc(hwnd, msg, wParam, lParam);
  }
  // The message changes the cell's look and GwpChangeHoleInPlay the table and count; both are
  // needed.
  if (MatchGetHoleInPlay(hole) == 0) {
    WinSendMessage(hwnd, kWmSelect, 0, 0);
    GwpChangeHoleInPlay(1, hole);
  } else if (MatchGetOption(kMoHolesInPlay) > 1) {
    WinSendMessage(hwnd, kWmDeselect, 0, 0);
    GwpChangeHoleInPlay(-1, hole);
  }
  PlaceSlider(kPoCountSlider, MatchGetOption(kMoHolesInPlay));
  GscUpdatePlayForHandicapBox();
  WinRepaintAll();
  TraceOptions("changed");
  return 0;
}

i16 GwpRandomHolesRadioProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  const i16 result = GadRadioButtonProc(hwnd, msg, wParam, lParam);
  // The option is read from the box after GadRadioButtonProc has handled the click, so it holds
  // the new state.
  if (msg == kWmLeftUp) MatchSetOption(kMoRandomHoles, GadGetRadioState(hwnd) != 0 ? 1 : 0);
  TraceOptions("changed");
  return result;
}

namespace {

// In a network game the play options are the host's: every other machine follows the host's
// actions on its own screen. At Start the host's holes in play (the game server's machine) go
// once more to every machine in the holes message, and each, the host too, takes them before the
// first hole is picked, so that all play the same holes whatever a follower made of the actions
// it was sent. A machine whose game has ended meanwhile keeps its own.
void AgreeHolesInPlay() {
  // Filled with this machine's own holes first, so if the wait brings nothing the same holes are
  // written back.
  std::array<u8, kHoleCount> holes{};
  for (u16 h = 0; h < kHoleCount; ++h) holes[h] = MatchGetHoleInPlay(h) != 0 ? 1 : 0;
  // One machine sends, the one running the game server, and every machine including that one then
  // waits for the message.
  if (NETIsRoleRunning(kRoleGameServer) != 0) NETSendShuffle(holes.data());
  GclWaitForShuffle(holes.data());
  // An empty set is not taken over: a round needs at least one hole for GamPickNextHole to choose
  // from.
  if (std::none_of(holes.begin(), holes.end(), [](u8 in) { return in != 0; })) return;
  for (u16 h = 0; h < kHoleCount; ++h) MatchSetHoleInPlay(h, holes[h] != 0 ? 1 : 0);
  MatchSetOption(kMoHolesInPlay, 0);  // the count follows the table
}

}  // namespace

i16 GwpPlayOptionsStartProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  const i16 result = WinThreeStateButtonProc(hwnd, msg, wParam, lParam);
  if (msg != kWmLeftUp) return result;
  // Disabled at once so that a second click cannot run this again while the course loads. The
  // failure path below enables it again.
  WinSendMessage(hwnd, kWmDisable, 0, 0);
  ScrSetCursor(kBusyCursor);
  // Focus and pointer are let go before the windows they may refer to are destroyed.
  WinSetFocusWindow(0);
  WinResetPointerWindow();
  if (WinGetWindowIDFromWinHandle(hwnd) == kPoBack) {
    if (InTournament()) {
      // Back outside a tournament leaves building, filling and entering the screen to
      // GwpEnterPlayerSelectAgain; in a tournament the two steps are done here.
      PlsFatal(GscCreatePlayerSelectScreen());
      GamEnterPlayerSelect();
    } else {
      GwpEnterPlayerSelectAgain(0);
    }
    WinHandle screen = PlsHandle(kPoScreen);
    // The button belongs to the screen destroyed here, so hwnd must not be used after this line.
    if (screen != 0) WinDestroyWindow(&screen);
    ScrSetCursor(0);
    return 0;
  }
  WndSetStrengthFromOptions();
  if (InTournament() || MatchGetOption(kMoFormat) == 1) PlrBuildTournamentField();
  // The table is compacted after the field has been built and before the options are applied, so
  // that player numbers 1 to the count reach everyone who will play.
  PlrCompactTable();
  PlsFatal(PlrSetCurrentPlayer(0, 1));
  GwpApplyPlayOptions();
  if (NETIsSessionActive() != 0) AgreeHolesInPlay();
  TraceOptions("start");
  // Comes after the holes have been agreed: machines with different holes in play could pick
  // different first holes.
  CrsSetCurrentHole(GamPickNextHole(0));
  const u32 course = CrsGetCurrentCourse();
  // A result of 0 means the course could not be opened. The screen is then made usable again with
  // a message, and pressing Start once more goes through all the steps above again.
  if (CrsOpenCourse(course, CrsGetCurrentHole()) == 0) {
    if (NscGetControlState() <= 1) {
      PlsSendTo(kPoScreen, kWmDisable, 1);
      PlsSendTo(kPoScreen, kWmEnable);
      ScrShowCursor();
    }
    // The leave message comes first so that the button drops its highlighted look before it is
    // enabled.
    WinSendMessage(hwnd, kWmPointerLeave, 0, 0);
    WinSendMessage(hwnd, kWmEnable, 0, 0);
    CrsShowDiscMessage(4, PlsHandle(kPoScreen), 0);
    ScrSetCursor(0);
    return 0;
  }
  // In a network game the machines meet here, after each has opened its course and before the
  // course data is loaded.
  if (NETIsSessionActive() != 0) NETWaitSemaphore(kSemaphorePlayOptions, kPoScreen);
  GclSetMsgFilterMode(2);
  CrsLoadCourseData(course);
  // Saves the holes only now, when they are final for this round.
  MatchSaveHoles();
  PlsFatal(GscCreatePlayScreen());
  // The play screen is the screen from the first tee on; the options screen goes.
  PlsSendTo(kPsScreen, kWmShow);
  // The play screen is shown and made the current one before GamStartRound, while the options
  // screen still exists and is destroyed last.
  ScreenSetCurrentID(kPsScreen);
  PlsFatal(GamStartRound());
  if (NETIsSessionActive() != 0) {
    ChtCreateChatWindows(kPsScreen);
    ChtPlaceChatPanel(kPsScreen, 0);
  }
  CmntEndOfHole(998);
  WinHandle screen = PlsHandle(kPoScreen);
  if (screen != 0) WinDestroyWindow(&screen);
  ScrSetCursor(0);
  WinRepaintAll();
  return 0;
}

i16 GwpTeeLineProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  bool chosen = false;
  const i16 result = ListLine(hwnd, msg, wParam, lParam, &chosen);
  if (!chosen) return result;
  const u16 tee = static_cast<u16>(WinGetWindowIDFromWinHandle(hwnd) - kPoFirstTee);
  // Stored before the cells are refreshed, because their deselect handling reads the tee from the
  // options to find the par.
  MatchSetOption(kMoTee, tee);
  PlsFatal(GscShowCourseRatings(tee));
  // The cells of holes out of play show each hole's par for this tee.
  for (u16 h = 0; h < kHoleCount; ++h) {
    // Cells in play keep the chosen colour for any tee, so only the others need a new one.
    if (MatchGetHoleInPlay(h) == 0) SelectCell(h, false);
  }
  TraceOptions("changed");
  return result;
}

i16 GwpQuickSaveButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  const i16 result = WinPushButtonProc(hwnd, msg, wParam, lParam);
  if (msg != kWmLeftUp) return result;
  ScrSetCursor(kBusyCursor);
  WinWaitMilliseconds(kQuickSaveWaitMs);
  QckSaveQuickstartData();
  ScrSetCursor(0);
  return 0;
}

i16 GwpMulliganSliderProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  const i16 result = GadSliderBarProc(hwnd, msg, wParam, lParam);
  if (msg == kWmCommand && wParam >= kGadSliderStepDown && wParam <= kGadSliderDragEnd) {
    // A stepped slider returns the choice itself, not the number of its step, so the value goes
    // straight into the option.
    const u16 value = static_cast<u16>(GadGetSliderValue(hwnd));
    MatchSetOption(kMoMulligans, value);
    ShowMulligans(value);
    TraceOptions("changed");
  }
  return result;
}

i16 GwpGimmeSliderProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  const i16 result = GadSliderBarProc(hwnd, msg, wParam, lParam);
  if (msg == kWmCommand && wParam >= kGadSliderStepDown && wParam <= kGadSliderDragEnd) {
    // The value is in centimetres, both for the option and for ShowGimme.
    const u16 value = static_cast<u16>(GadGetSliderValue(hwnd));
    MatchSetOption(kMoGimme, value);
    ShowGimme(value);
    TraceOptions("changed");
  }
  return result;
}

i16 GwpMulliganRadioProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  const i16 result = GadRadioButtonProc(hwnd, msg, wParam, lParam);
  if (msg != kWmLeftUp) return result;
  // The state is read after GadRadioButtonProc has handled the click. This is the "Play for
  // handicap" box, and the option behind it is kMoStrictRules.
  if (GadGetRadioState(hwnd) != 0) {
    MatchSetOption(kMoStrictRules, 1);
    // Strict rules allow neither mulligans nor gimmes, so options, sliders and value texts all go
    // to 0 together, and the spinners are locked to keep them there.
    MatchSetOption(kMoMulligans, 0);
    MatchSetOption(kMoGimme, 0);
    PlaceSlider(kPoMulliganSlider, 0);
    PlaceSlider(kPoGimmeSlider, 0);
    PlsSendTo(kPoMulliganSlider, kWmDisable, 1);
    PlsSendTo(kPoGimmeSlider, kWmDisable, 1);
    ShowMulligans(0);
    ShowGimme(0);
  } else {
    // The earlier mulligan and gimme values are not brought back: both stay at 0 until the player
    // sets them again.
    MatchSetOption(kMoStrictRules, 0);
    // A replay player keeps the spinners locked even without strict rules, as in
    // BuildHandicapBlock.
    if (PlrAnyReplayPlayers() == 0) {
      PlsSendTo(kPoMulliganSlider, kWmEnable, 1);
      PlsSendTo(kPoGimmeSlider, kWmEnable, 1);
    }
  }
  WinRepaintAll();
  TraceOptions("changed");
  return result;
}

i16 GwpHandicapRadioProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  const i16 result = GadRadioButtonProc(hwnd, msg, wParam, lParam);
  if (msg == kWmLeftUp) {
    // Handicap strokes stand on their own: this box changes no other option and locks no control.
    MatchSetOption(kMoHandicapStrokes, GadGetRadioState(hwnd) != 0 ? 1 : 0);
    WinRepaintAll();
    TraceOptions("changed");
  }
  return result;
}

i16 GwpHoleCountBoxProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  switch (msg) {
    case kWmEnable:
    case kWmDisable:
      // These two pass by the rectangle procedure and go straight to the default one; other
      // messages except painting go to the rectangle procedure alone.
      return WinDefWindowProc(hwnd, msg, wParam, lParam);
    case kWmPaint: {
      // The frame under, its cells and slider over it.
      const i16 result = GadRectProc(hwnd, msg, wParam, lParam);
      WinDefWindowProc(hwnd, msg, wParam, lParam);
      return result;
    }
    default:
      return GadRectProc(hwnd, msg, wParam, lParam);
  }
}
