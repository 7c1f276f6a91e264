/*
 * Builds, fills and runs the screen on which a human player or a computer golfer is set up. The
 * choices live in the player detail buffer rather than in the windows: the fill copies the buffer
 * into the controls, and the window procedures write clicks and keys back to it, then refresh
 * whatever depends on the change. The screen must be built and the buffer loaded before the fill.
 * Controls for both sorts of player are built together, and the fill shows the set that fits. An
 * open handicap question and a chosen given name are not in the buffer, so the procedures share
 * them through one small struct.
 */
#include "screens/plrcreate.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "ai/aiplayers.h"
#include "anim/golferlist.h"
#include "core/errors.h"
#include "core/memory.h"
#include "core/textids.h"
#include "course/course.h"
#include "display/draw.h"
#include "display/font.h"
#include "display/screen.h"
#include "platform/statereset.h"
#include "play/game.h"
#include "play/gametexts.h"
#include "sim/handicaps.h"
#include "play/player.h"
#include "screens/frontend.h"
#include "screens/datamgmt.h"
#include "screens/playerselect.h"
#include "screens/plsetup.h"
#include "window/buttons.h"
#include "window/dialogue.h"
#include "window/editbox.h"
#include "window/gadget.h"
#include "window/slider.h"
#include "window/winclasses.h"
#include "window/wingeom.h"
#include "window/winloop.h"
#include "window/winlooks.h"
#include "window/window.h"
#include "window/winclassids.h"

namespace {

// A colour rectangle's command (message 273): its colour := lParam.
constexpr u16 kRectCmdSetColour = 23;

constexpr u16 kFontScreen = kFontFutBcn10;
constexpr u16 kTextClass = kWcText;
constexpr u16 kTitleClass = kWcTitleText;
constexpr u16 kPictureClass = kWcPicture;
constexpr u16 kRectClass = kWcRect;
constexpr u16 kRadioClass = kWcRadio;
constexpr u16 kSpinnerFlags = 12;
constexpr u16 kSpinnerHeight = 34;
constexpr u16 kLabelFlags = 0x1801;
constexpr u8 kChosenColour = 35;
constexpr u8 kOtherColour = 12;
constexpr u8 kPointerColour = 20;
constexpr u16 kKeyEnter = 13;
constexpr u16 kKeyEscape = 27;
constexpr u16 kKeyBackspace = 8;
constexpr u16 kKeyDelete = 211;
// Back (94 wide) and Accept (118 wide) on their plate, which ends at 626 with its rim inside the
// screen: at 421 and 519 Accept reached 637 and the plate ran off the screen's right edge.
constexpr u16 kBackX = 400;
// Back ends at 400 + 94 = 494, which leaves a gap of 4 before Accept; Accept ends at 498 + 118 =
// 616, 10 short of the plate's end at 626.
constexpr u16 kAcceptX = 498;
// The shirt palette's entries the colour row offers.
constexpr std::array<u8, kPcShirtCount> kShirts = {0, 2, 3, 5, 7, 9, 12, 15};
// In centimetres, the unit of the short game detail: 4580 is 45.8 metres. The values are given to
// the slider's steps one by one, so their number must match kPcShortGameSteps.
constexpr std::array<u16, kPcShortGameSteps> kShortGame = {3000, 3500, 4000, 4580, 5000, 5500, 6000};
// The windows only a person has, and those only a computer golfer has.
constexpr WindowID kHumanOnly[] = {686, 687, 688, 605, 606, 608, 707, 708, 610, 615,
                                   616, 716, 717, 718, kPcTrialFrame, kPcClubNoteFrame};
// ShowKindWindows shows one of these two lists and hides the other, so a window added to the
// screen for one sort of player has to be entered here or handled there.
constexpr WindowID kComputerOnly[] = {kPcComputerHeading, kPcAttributesLink};

// The player creation screen's state: one struct, which the tests' one reset makes fresh.
struct PlrCreateState {
  // The kinds run from 0 to 2, so 0 cannot stand for "none" and -1 does. A click on a skill line
  // sets it before the question opens, and the dialogue's OK button uses it and puts it back to
  // -1.
  i16 pendingKind = -1;  // the skill kind the handicap question is about, while it is open
  // The name box was entered holding a new player's given name ("Player 3"): it stands chosen,
  // and the first key typed replaces it rather than adding to it.
  bool defaultNameChosen = false;
};
PlrCreateState gPlrCreate;

// Style 0 in place of the default leaves the text without kWsEnabled, so the pointer goes through
// to the control under it. The club cells and the attributes link need that for their captions.
ErrorCode Label(WinHandle parent, WindowID wid, u16 x, u16 y, u16 w, u16 h, TextID text,
                u8 c1 = 32, u8 c2 = 61, u16 classId = kTitleClass, u16 flags = kLabelFlags,
                u32 style = kWsEnabled) {
  return GscCreateTextControl(parent, {wid, classId, x, y, w, h, style, 0, text, flags, c1, c2});
}

// A window that does not exist is passed over, while a failure to set the text goes to PlsFatal,
// as the callers have no error to return.
void SetString(WindowID wid, const char* text, u16 flags) {
  if (const WinHandle hwnd = PlsHandle(wid); hwnd != 0) PlsFatal(WinSetWindowString(hwnd, text, flags));
}

// This goes as a command, and the radio procedures below write to the buffer only on kWmLeftUp.
// Showing the buffer's state in a radio therefore cannot write back to the buffer.
void SetRadio(WindowID wid, bool on) { PlsSendTo(wid, kWmCommand, kGadRadioSetState, on ? 1 : 0); }

// Label `first`, its frame and its button: first + 1 and first + 2 unless given.
ErrorCode Toggle(WinHandle parent, u16 buttonClass, WindowID first, u16 x, u16 y, u16 w, u16 h,
                 TextID text, WindowID frame = 0, WindowID button = 0) {
  // With first = 666 the frame gets 667 and the button 668. The switch for the mouse buttons
  // passes both ids itself because its three do not follow one another.
  if (const ErrorCode error = GscCreateLabelledToggle(
          parent, buttonClass, first, frame != 0 ? frame : static_cast<WindowID>(first + 1),
          button != 0 ? button : static_cast<WindowID>(first + 2), x, y, w, h);
      error != kErrNone) {
    return error;
  }
  const WinHandle label = PlsHandle(first);
  if (const ErrorCode error = WinSetWindowText(label, text, kLabelFlags); error != kErrNone) {
    return error;
  }
  // The frame only draws: disabled, it lets the pointer through to the button over it.
  const WinHandle box = PlsHandle(frame != 0 ? frame : static_cast<WindowID>(first + 1));
  if (box != 0) WinSetWindowStyle(box, WinGetWindowStyle(box) & ~u32{kWsEnabled});
  WinSetTextColours(label, 32, 61);
  return kErrNone;
}

// A picture window with its heading over it (the UNDTTL1 strips).
ErrorCode Underlined(WinHandle parent, WindowID wid, u16 x, u16 y, TextID heading,
                     u32 style = kWsEnabled) {
  WinHandle picture = 0;
  if (const ErrorCode error = PlsMake(parent, wid, kPictureClass, style, x, y, 0, 0, 1, &picture);
      error != kErrNone) {
    return error;
  }
  if (const ErrorCode error = WinSetWindowBitmap(picture, 0, "UNDTTL1.TGA", 0); error != kErrNone) {
    return error;
  }
  // Child windows are placed in screen coordinates, not relative to their parent: a picture at
  // 444, 59 has its heading at 450, 61. The heading has id 0, so the pair is addressed through the
  // picture's id.
  return Label(picture, 0, static_cast<u16>(x + 6), static_cast<u16>(y + 2), 0, 0, heading, 32, 31,
               kTitleClass, 0x1800);
}

// The name on its green field (44): the normal text colour at rest and the typed colour of the
// network's name fields while it is edited, both readable on the green (the slate and the near
// black the field once had, 6 and 2, were all but lost in it).
constexpr u8 kPcNameField = 44;
constexpr u8 kPcNameText = 32;
constexpr u8 kPcNameTyped = 3;
// The name box takes this colour too while a given name stands chosen in it.
constexpr u8 kPcHintText = 20;
constexpr const char* kPcNameHintText = "Type the name, then press Return";

// Called with true when a click starts the typing and with false when the typing ends. The whole
// screen is repainted so that the background comes back where the line was hidden.
void ShowNameHint(bool shown) {
  PlsSendTo(kPcNameHint, shown ? kWmShow : kWmHide, 0, 0);
  if (const WinHandle screen = PlsHandle(kPcScreen); screen != 0) WinRepaintWindow(screen);
}

// Stops at the first error and returns it. Windows made up to then are not destroyed here.
ErrorCode BuildLeftColumn(WinHandle screen) {
  ErrorCode error = Label(screen, 660, 34, 61, 115, 18, kTxtNameLabel);
  if (error == kErrNone) error = PlsFrame(screen, 149, 59, 145, 22, kGadRectBevelled, kPcNameField, 60);
  WinHandle name = 0;
  // The box lies inside its bevelled frame (149, 59, 145 x 22) with 4 pixels free on the left and
  // 3 on the other sides, so the bevel stays visible while the text is redrawn.
  if (error == kErrNone) error = PlsMake(screen, kPcName, 240, kWsEnabled, 153, 62, 138, 16, 0, &name);
  // A placeholder, like the handicap's 28.0 further down: GscFillPlayerCreateScreen writes the
  // buffer's values over both.
  if (error == kErrNone) error = WinSetWindowString(name, "Player 1 ", 0x800);
  if (error != kErrNone) return error;
  WinSetTextColours(name, kPcNameText, kPcNameField);
  WinSetTextThirdColour(name, kPcNameTyped);
  // While the name is typed the pointer is hidden and held in the box: the line under it says how
  // to go on (a newcomer took the buttons round it for broken). Hidden and disabled at rest.
  WinHandle hint = 0;
  if (error = PlsMake(screen, kPcNameHint, kTitleClass, kWsHidden, 40, 138, 250, 16, 0, &hint); error != kErrNone) {
    return error;
  }
  if (error = WinSetWindowString(hint, kPcNameHintText, kTxfLeft | kTxfTight); error != kErrNone) return error;
  WinSetTextColours(hint, kPcHintText, kPcHintText);
  if (error = Label(screen, 664, 34, 89, 76, 19, kTxtGenderLabel); error != kErrNone) return error;
  // Both buttons of a pair have the same class, because RadioPair tells them apart by window id.
  // The same holds for the two hands below.
  if (error = Toggle(screen, 74, 666, 110, 89, 70, 19, kTxtGenderMale); error != kErrNone) return error;
  if (error = Toggle(screen, 74, 670, 202, 89, 70, 19, kTxtGenderFemale); error != kErrNone) {
    return error;
  }
  if (error = Label(screen, 674, 34, 112, 76, 19, kTxtPlaysLabel); error != kErrNone) return error;
  if (error = Toggle(screen, 75, 676, 110, 112, 70, 19, kTxtPlaysRightHanded); error != kErrNone) {
    return error;
  }
  if (error = Toggle(screen, 75, 680, 202, 112, 70, 19, kTxtPlaysLeftHanded); error != kErrNone) {
    return error;
  }
  if (error = Label(screen, 0, 34, 158, 126, 19, kTxtGolferLabel); error != kErrNone) return error;
  if (error = PlsString(screen, kPcGolferName, 164, 158, 113, 19, "", 0x800, 53, 32);
      error != kErrNone) {
    return error;
  }
  WinHandle slider = 0;
  if (error = PlsMake(screen, kPcGolferSlider, 181, kWsEnabled, 277, 151, 0, kSpinnerHeight, 4, &slider);
      error != kErrNone) {
    return error;
  }
  // One step is enough here, since the number of golfers depends on the sex in the buffer.
  // FillGolferSlider sets the real count.
  if (error = GadDefineSliderBar(slider, kSpinnerFlags, 1, 0); error != kErrNone) return error;
  if (error = Toggle(screen, 76, 686, 34, 181, 126, 18, kTxtPlayerSwitch166); error != kErrNone) {
    return error;
  }
  SetRadio(kPcOwnClubSwitch, true);
  if (error = Label(screen, 690, 34, 204, 126, 19, kTxtHandicapLabel); error != kErrNone) return error;
  if (error = PlsFrame(screen, 160, 203, 43, 21, kGadRectBevelled, 18, 6); error != kErrNone) return error;
  WinHandle handicap = 0;
  // The figure's box covers the bevelled frame's pale fill (160, 203, 43 x 21: the fill from
  // 163, 206, 37 x 15) exactly: a column of the fill left beside it read as a text caret.
  if (error = PlsMake(screen, kPcHandicap, kTextClass, kWsEnabled, 163, 206, 37, 15, 0, &handicap);
      error != kErrNone) {
    return error;
  }
  if (error = WinSetWindowString(handicap, " 28.0", 0x801); error != kErrNone) return error;
  WinSetTextColours(handicap, 35, 62);
  if (error = Label(screen, 692, 34, 250, 126, 19, kTxtSkillLevelLabel); error != kErrNone) {
    return error;
  }
  // Window ids, text ids and skill kinds all run in step: line i is kPcFirstSkill + i, and
  // GwpPlrDetailTextProc gets the kind back by subtracting. The lines stand 20 apart, at 250, 270
  // and 290.
  for (u16 i = 0; i < 3; ++i) {
    char text[48];
    std::snprintf(text, sizeof text, "%s", WinGetTextFromID(static_cast<TextID>(kTxtLevelBeginner + i)));
    WinHandle line = 0;
    if (error = PlsMake(screen, static_cast<WindowID>(kPcFirstSkill + i), 77, kWsEnabled, 160,
                     static_cast<u16>(250 + 20 * i), 134, 19, 0, &line);
        error != kErrNone) {
      return error;
    }
    if (error = WinSetWindowString(line, text, 0x800); error != kErrNone) return error;
    WinSetTextColours(line, 53, 32);
  }
  if (error = Label(screen, 694, 34, 316, 125, 18, kTxtColourLabel); error != kErrNone) return error;
  if (error = PlsFrame(screen, 160, 316, 134, 18, 5, 62, 255); error != kErrNone) return error;
  for (u16 i = 0; i < kPcShirtCount; ++i) {
    WinHandle box = 0;
    // Just the first box has an id. MarkShirt reaches the others as children of the same parent
    // with class 72, so no other child of the screen may use that class unless it is to be treated
    // as a shirt box.
    if (error = PlsMake(screen, i == 0 ? kPcColour : 0, 72, kWsEnabled,
                     static_cast<u16>(162 + 16 * i), 318, 14, 14, 0, &box);
        error != kErrNone) {
      return error;
    }
    // The box's own fill colour is its value: a click reads it back and stores it, so no table
    // from box to colour is needed.
    GadSetRectInfo(box, 5, kShirts[i], 62);
  }
  return kErrNone;
}

// The controls of the human player and of the computer golfer share this side of the screen and
// partly the same area. The computer golfer's are created hidden, and ShowKindWindows later
// decides between the two sets.
ErrorCode BuildRightColumn(WinHandle screen) {
  ErrorCode error = Underlined(screen, 605, 444, 59, kTxtSwingHeading);
  WinHandle mouse = 0;
  if (error == kErrNone) error = PlsMake(screen, 606, kPictureClass, kWsEnabled, 444, 81, 0, 0, 3, &mouse);
  if (error == kErrNone) error = WinSetWindowBitmap(mouse, 0, "MSEDIRN.TGA", 0);
  WinHandle half = 0;
  // The two halves meet at 444 + 81 = 525 and together cover the mouse picture's width of 162.
  // They are children of the picture, as is the marker.
  if (error == kErrNone) error = PlsMake(mouse, kPcBackSwingLeft, 71, kWsEnabled, 444, 80, 81, 33, 0, &half);
  if (error == kErrNone) error = PlsMake(mouse, kPcBackSwingRight, 71, kWsEnabled, 525, 80, 81, 33, 0, &half);
  WinHandle marker = 0;
  if (error == kErrNone) {
    // The marker starts around the left half, one pixel outside it on every side (443, 79, 83 x 35
    // against 444, 80, 81 x 33). Its style 0 keeps it from taking the clicks meant for the half
    // beneath.
    error = PlsMake(mouse, kPcMouseMarker, kRectClass, 0, 443, 79, 83, 35, 0, &marker);
  }
  if (error != kErrNone) return error;
  GadSetRectInfo(marker, kGadRectFramed, 20, 2);
  if (error = Toggle(screen, 78, 608, 444, 120, 140, 18, kTxtLeftButtonSwings, 707, kPcButtonSwitch); error != kErrNone) {
    return error;
  }
  if (error = PlsFrame(screen, 444, 144, 140, 20, kGadRectBevelled, 52, 58, kPcTrialFrame);
      error != kErrNone) {
    return error;
  }
  WinHandle trial = 0;
  if (error = PlsMake(screen, kPcTrialButton, 159, kWsEnabled, 444, 144, 140, 20, 0, &trial);
      error != kErrNone) {
    return error;
  }
  if (error = WinSetWindowText(trial, kTxtTrialSwing, 0x1A00); error != kErrNone) return error;
  WinSetTextColours(trial, 58, 52);
  if (error = Underlined(screen, 615, 444, 191, kTxtClubsHeading); error != kErrNone) return error;
  if (error = PlsFrame(screen, 444, 298, 162, 20, kGadRectBevelled, 52, 60, kPcClubNoteFrame);
      error != kErrNone) {
    return error;
  }
  if (error = Label(screen, kPcClubNote, 449, 300, 0, 0, kTxtClubChoiceNote, 18, 54, kTitleClass,
                    0x1800);
      error != kErrNone) {
    return error;
  }
  // The warning stands on the same plate and at the same height as the note above, so the two
  // would overlap if both were shown. It therefore starts hidden.
  if (error = Label(screen, kPcClubWarning, 457, 300, 0, 0, kTxtClubLimitWarning, 20, 54,
                    kTitleClass, 0x1800, kWsHidden | kWsEnabled);
      error != kErrNone) {
    return error;
  }
  // The cells fill rows of four from left to right. Club 5 is in column 1 of row 1, so it goes to
  // x = 444 + 41 = 485 and y = 212 + 17 = 229. The index c is also the club's number in the buffer
  // and its offset in the short names, so the order of all three must agree.
  for (u16 c = 0; c < kPcClubCount; ++c) {
    const u16 x = static_cast<u16>(444 + 41 * (c % 4));
    const u16 y = static_cast<u16>(212 + 17 * (c / 4));
    WinHandle cell = 0;
    if (error = PlsMake(screen, static_cast<WindowID>(kPcFirstClub + c), 160, kWsEnabled, x, y, 39, 16,
                     2, &cell);
        error != kErrNone) {
      return error;
    }
    WinHandle mark = 0;
    if (error = PlsMake(cell, 0, kRadioClass, 0, x, y, 0, 0, 0, &mark); error != kErrNone) return error;
    GadSetRadioState(mark, 2);
    // The mark only shows the cell's state: the cell takes the clicks.
    WinSetWindowStyle(mark, WinGetWindowStyle(mark) & ~u32{kWsEnabled});
    if (error = Label(cell, 0, static_cast<u16>(x + 16), y, 23, 16,
                      static_cast<TextID>(kTxtClubShort0 + c), 32, 52, kTextClass, 0x1900, 0);
        error != kErrNone) {
      return error;
    }
  }
  if (error = Label(screen, 716, 444, 338, 96, 18, kTxtSwingPowerLabel, 32, 61, kTextClass);
      error != kErrNone) {
    return error;
  }
  if (error = PlsString(screen, kPcShortGameValue, 540, 338, 50, 18, "", 0xA01, 35, 62);
      error != kErrNone) {
    return error;
  }
  WinHandle slider = 0;
  if (error = PlsMake(screen, kPcShortGameSlider, 199, kWsEnabled, 590, 330, 0, kSpinnerHeight, 4,
                   &slider);
      error != kErrNone) {
    return error;
  }
  if (error = GadDefineSliderBar(slider, kSpinnerFlags, kPcShortGameSteps, 3); error != kErrNone) {
    return error;
  }
  // The steps carry distances instead of their indexes, so the fill can set the slider directly
  // from the buffer's value.
  for (u16 i = 0; i < kPcShortGameSteps; ++i) PlsSetSliderStepValue(slider, i, kShortGame[i]);
  GadUpdateSliderThumb(slider);
  // The computer golfer's own heading and the link to his attributes.
  if (error = Underlined(screen, kPcComputerHeading, 444, 109, kTxtComputerGolferHeading,
                         kWsHidden | kWsEnabled);
      error != kErrNone) {
    return error;
  }
  WinHandle link = 0;
  if (error = PlsMake(screen, kPcAttributesLink, 329, kWsHidden | kWsEnabled, 444, 130, 140, 20, 1,
                   &link);
      error != kErrNone) {
    return error;
  }
  GadSetRectInfo(link, kGadRectBevelled, 52, 58);
  return Label(link, kPcAttributesLabel, 444, 132, 140, 17, kTxtAttributes, 58, 52, kTextClass,
               0x1A00, 0);
}

ErrorCode BuildPlayerCreate() {
  WinHandle screen = 0;
  // The screen is created hidden, so it is not seen while its windows are still being added and
  // hold placeholder text.
  if (const ErrorCode error =
          GscCreateScreenWindow(kPcScreen, 209, kWsHidden, 33, "PLRCRT.TGA", &screen);
      error != kErrNone) {
    return error;
  }
  if (const ErrorCode error = GscCreateScreenTitle(screen, 650, kPcTitle, kPcSubtitle,
                                                   kTxtNewComputerTitle, kTxtNewComputerSubtitle,
                                                   40, 12);
      error != kErrNone) {
    return error;
  }
  ScrSetFont(kFontScreen);
  if (const ErrorCode error = BuildLeftColumn(screen); error != kErrNone) return error;
  GscFeedSound();
  if (const ErrorCode error = BuildRightColumn(screen); error != kErrNone) return error;
  if (const ErrorCode error = GscCreateButton(
          screen, {kPcAccept, 158, kAcceptX, 391, 0, 0, kWsEnabled, 0, kTxtAccept, 0x1A10, 32, 47},
          GscButtonKind::kThreeState);
      error != kErrNone) {
    return error;
  }
  return GscCreateButton(screen,
                         {kPcBack, 158, kBackX, 391, 0, 0, kWsEnabled, 0, kTxtBack, 0x1208, 32, 47},
                         GscButtonKind::kThreeState);
}

// ---- filling ---------------------------------------------------------------------------------------

void ShowHandicap(i16 tenths) {
  // The value is in tenths, so 280 reads as 28.0.
  char text[16];
  GwpFormatHandicap(text, sizeof text, tenths);
  SetString(kPcHandicap, text, 0x801);
}

// Brings the colour and the selected style of the three lines into agreement with the buffer, so
// the buffer must be written first. A level outside 0 to 2 leaves all three unchosen. Nothing is
// repainted here; the click procedures do that afterwards.
void RewriteSkillLines() {
  const u16 chosen = PlrGetBufferDetail(kPlrDetailSkillLevel);
  for (u16 i = 0; i < 3; ++i) {
    const WinHandle line = PlsHandle(static_cast<WindowID>(kPcFirstSkill + i));
    if (line == 0) continue;
    WinSetTextColour(line, i == chosen ? kChosenColour : kOtherColour);
    if (i == chosen) {
      WinSetWindowStyle(line, WinGetWindowStyle(line) | kWsSelected);
    } else {
      WinSetWindowStyle(line, WinGetWindowStyle(line) & ~u32{kWsSelected});
    }
  }
}

// Data management's swing-set button follows the golfer: his set's code has bit 7 for a woman.
void RefreshSwingButton() {
  const WinHandle screen = PlsHandle(kPcScreen);
  if (screen == 0) return;
  // Golfer 3 gives 0x03 for a man and 0x83 for a woman. The mask 0x7F keeps the golfer's number
  // out of bit 7, which carries the sex alone.
  const u16 woman = PlrGetBufferDetail(kPlrDetailMale) == 0 ? 0x80 : 0;
  PlsFatal(DmCreateSwingButton(screen, static_cast<u8>((PlrGetBufferDetail(kPlrDetailGolfer) & 0x7F) | woman)));
}

// The golfer slider offers the golfers of the chosen sex; it keeps the buffer's golfer when he is
// one of them, else the first.
void FillGolferSlider() {
  const WinHandle slider = PlsHandle(kPcGolferSlider);
  if (slider == 0) return;
  const u16 sex = PlrGetBufferDetail(kPlrDetailMale);
  // At least one step is kept even if no golfer is found for the sex, so the slider never has zero
  // steps and golfer 1 stays within its range.
  const u16 count = std::max<u16>(AnimGetGolferCount(sex), 1);
  u16 golfer = PlrGetBufferDetail(kPlrDetailGolfer);
  if (golfer < 1 || golfer > count) golfer = 1;
  // The number is written back because it may have just been corrected. Filling the slider can
  // thus change the buffer, and RefreshSwingButton at the end reads the corrected golfer.
  PlrSetBufferDetail(kPlrDetailGolfer, golfer);
  // Golfers count from 1 and slider positions from 0: golfer 3 stands at position 2, and the loop
  // below gives that step the value 3.
  PlsFatal(GadSetSliderSteps(slider, count, static_cast<u16>(golfer - 1)));
  for (u16 i = 0; i < count; ++i) PlsSetSliderStepValue(slider, i, i + 1u);
  GadUpdateSliderThumb(slider);
  // Zero-filled, so the text is empty and still terminated if the lookup writes nothing.
  std::array<char, 64> name{};
  AnimFindGolfer(name, sex, golfer);
  SetString(kPcGolferName, name.data(), 0x800);
  RefreshSwingButton();
}

// The half is chosen from the buffer, so a caller that changes the back swing must store it before
// calling this.
void PlaceMouseMarker() {
  const WinHandle marker = PlsHandle(kPcMouseMarker);
  const WinHandle half = PlsHandle(PlrGetBufferDetail(kPlrDetailBackSwingRight) != 0 ? kPcBackSwingRight : kPcBackSwingLeft);
  if (marker == 0 || half == 0) return;
  WinSendMessage(marker, kWmCommand, kGadRectSurround, half);
  WinSendMessage(marker, kWmShow, 0, 0);
}

// GadSetRectInfo takes fill and rim together, so each box gets its own colour back along with the
// new rim: 20 for the chosen shirt, 62 for the rest. If the buffer holds a colour that is not
// offered, no box is marked.
void MarkShirt() {
  const u16 chosen = PlrGetBufferDetail(kPlrDetailShirtColour);
  const WinHandle first = PlsHandle(kPcColour);
  if (first == 0) return;
  const WinHandle screen = WinGetParent(first);
  GadForEachChild(screen, [chosen](WinHandle child) {
    if (WinGetWindowClass(child) != 72) return;
    const u8 colour = GadGetRectColour(child);
    GadSetRectInfo(child, 5, colour, colour == chosen ? 20 : 62);
  });
}

void ShowKindWindows(bool computer) {
  for (const WindowID wid : kHumanOnly) {
    // Hiding and disabling go together, so that a window that is out of sight does not take the
    // pointer either.
    PlsSendTo(wid, computer ? kWmHide : kWmShow, 1);
    PlsSendTo(wid, computer ? kWmDisable : kWmEnable, 1);
  }
  // The club cells are not in kHumanOnly because their ids run on from kPcFirstClub and a loop
  // reaches them.
  for (u16 c = 0; c < kPcClubCount; ++c) {
    PlsSendTo(static_cast<WindowID>(kPcFirstClub + c), computer ? kWmHide : kWmShow, 1);
  }
  for (const WindowID wid : kComputerOnly) {
    PlsSendTo(wid, computer ? kWmShow : kWmHide, 1);
    PlsSendTo(wid, computer ? kWmEnable : kWmDisable, 1);
  }
  // The bag's warning only shows while a fifteenth club is refused, the name's hint while the
  // name is typed.
  PlsSendTo(kPcClubWarning, kWmHide);
  PlsSendTo(kPcNameHint, kWmHide);
  PlsSendTo(kPcNameHint, kWmDisable);
}

}  // namespace

// The build changes the current font, which the rest of the program shares. It is put back here
// whether the build succeeded or stopped halfway.
ErrorCode GscCreatePlayerCreateScreen() {
  const u16 font = ScrGetFont();
  const ErrorCode error = BuildPlayerCreate();
  ScrSetFont(font);
  return error;
}

// The argument decides only which set of windows is shown; every value comes from the buffer,
// which must already hold the player. Without the screen the call does nothing, so it may come
// before the screen is built.
void GscFillPlayerCreateScreen(u16 kind) {
  if (WinWindowIDExists(kPcScreen) == 0) return;
  char name[kPlrNameSize];
  PlrGetPlayerName(name);
  SetString(kPcName, name, 0x800);
  // A flag left over from the last player would make the first key wipe out the name just written.
  gPlrCreate.defaultNameChosen = false;
  const bool male = PlrGetBufferDetail(kPlrDetailMale) != 0;
  SetRadio(kPcMale, male);
  // The states are set by command, which does not switch the partner off, so both halves of a pair
  // are sent their state.
  SetRadio(kPcFemale, !male);
  const bool right = PlrGetBufferDetail(kPlrDetailRightHanded) != 0;
  SetRadio(kPcRightHanded, right);
  SetRadio(kPcLeftHanded, !right);
  SetRadio(kPcOwnClubSwitch, PlrGetBufferDetail(kPlrDetailOwnClubSwitch) != 0);
  SetRadio(kPcButtonSwitch, PlrGetBufferDetail(kPlrDetailButtonSwitch) != 0);
  ShowHandicap(static_cast<i16>(PlrGetBufferDetail(kPlrDetailHandicap)));
  RewriteSkillLines();
  FillGolferSlider();
  MarkShirt();
  PlaceMouseMarker();
  for (u16 c = 0; c < kPcClubCount; ++c) {
    PlsSendTo(static_cast<WindowID>(kPcFirstClub + c),
           PlrDetailsHasClub(static_cast<u8>(c)) != 0 ? kWmSelect : kWmDeselect);
  }
  const u16 shortGame = PlrGetBufferDetail(kPlrDetailShortGame);
  if (const WinHandle slider = PlsHandle(kPcShortGameSlider); slider != 0) {
    GadSetSliderValue(slider, shortGame);
    GadUpdateSliderThumb(slider);
  }
  // The figure is taken from the buffer and not from the slider, so it shows the stored distance
  // even if no step has exactly that value.
  PlsShowShortGameDistance(shortGame);
  // This has to come last: PlaceMouseMarker shows the marker for either kind, and for a computer
  // golfer it is this call that hides the mouse picture the marker belongs to.
  ShowKindWindows(kind == kPlrTypeComputer);
}

// Takes down this screen and the player selection screen. Either may be missing, so the call can
// be repeated.
void GscDestroyPlayerScreens() {
  for (const WindowID wid : {kPcScreen, kSelScreen}) {
    if (WinWindowIDExists(wid) == 0) continue;
    WinHandle hwnd = WinGetWinHandleFromWindowID(wid);
    WinDestroyWindow(&hwnd);
  }
}

// All three lines are enabled first, so nothing remains from an earlier call. Type 0 or 1 then
// disables the third line and type 2 the first two, while another type leaves all three enabled.
void GscDisablePlayerTypeButtons(u16 type) {
  for (u16 i = 0; i < 3; ++i) PlsSendTo(static_cast<WindowID>(kPcFirstSkill + i), kWmEnable);
  if (type == 0 || type == 1) PlsSendTo(static_cast<WindowID>(kPcFirstSkill + 2), kWmDisable);
  if (type == 2) {
    PlsSendTo(kPcFirstSkill, kWmDisable);
    PlsSendTo(static_cast<WindowID>(kPcFirstSkill + 1), kWmDisable);
  }
}

void PlsShowShortGameDistance(u16 centimetres) {
  char text[32];
  // Converts centimetres to metres with 16 fractional bits: 4580 becomes 4580 * 65536 / 100 =
  // 3001548, or 45.8 metres. The product needs 64 bits, since from 32768 centimetres on it passes
  // the i32 range; after the division even 65535 fits.
  GamFormatDistance(text, sizeof text, static_cast<i32>(centimetres * 65536LL / 100), 1);
  SetString(kPcShortGameValue, text, 0xA01);
  if (const WinHandle value = PlsHandle(kPcShortGameValue); value != 0) WinRepaintWindow(value);
}

// ---- procedures ---------------------------------------------------------------------------------------

i16 GwpPlrDetail7ButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  // Serves both halves of the mouse picture. It selects the half released on, deselects the other
  // and stores the choice before the marker is moved, because PlaceMouseMarker reads the buffer.
  if (msg != kWmLeftUp) return WinDefWindowProc(hwnd, msg, wParam, lParam);
  const bool right = WinGetWindowIDFromWinHandle(hwnd) == kPcBackSwingRight;
  PlsSendTo(right ? kPcBackSwingRight : kPcBackSwingLeft, kWmSelect);
  PlsSendTo(right ? kPcBackSwingLeft : kPcBackSwingRight, kWmDeselect);
  // Detail 7 set: the swing turns the mouse's direction round, so the back swing is a slide to
  // the right.
  PlrSetBufferDetail(kPlrDetailBackSwingRight, right ? 1 : 0);
  PlaceMouseMarker();
  WinRepaintAll();
  return 0;
}

i16 GwpPlrColourBoxProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  switch (msg) {
    case kWmPaint: {
      // The fill colours are entries of the shirt palette, so it is selected just for this paint.
      // Palette 0 must be back before returning, or windows painted next would draw with the shirt
      // colours.
      ScrSelectPalette(1);
      const i16 result = GadRectProc(hwnd, msg, wParam, lParam);
      ScrSelectPalette(0);
      return result;
    }
    case kWmLeftUp:
      // The palette entry is stored, not the box's place in the row: the fourth box stores 5.
      // MarkShirt compares the same entries.
      PlrSetBufferDetail(kPlrDetailShirtColour, GadGetRectColour(hwnd));
      MarkShirt();
      WinRepaintAll();
      return 0;
    case kWmCommand:
      if (wParam == kRectCmdSetColour) {
        GadSetRectColour(hwnd, static_cast<u8>(lParam));
        return 0;
      }
      return GadRectProc(hwnd, msg, wParam, lParam);
    default:
      return PlsDecoratedControl(hwnd, msg, wParam, lParam, &GadRectProc);
  }
}

namespace {

// A pair of choices: the one clicked is on, its partner off, and the detail follows.
i16 RadioPair(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam, WindowID first,
              WindowID second, u16 detail) {
  // The gadget handles the message first, and on a release both states are then set outright. A
  // click on the button that is already on therefore leaves it on, and the pair cannot end with
  // both on or both off. The detail is 1 for the first button and 0 for the second.
  const i16 result = GadRadioButtonProc(hwnd, msg, wParam, lParam);
  if (msg != kWmLeftUp) return result;
  const bool isFirst = WinGetWindowIDFromWinHandle(hwnd) == first;
  SetRadio(first, isFirst);
  SetRadio(second, !isFirst);
  PlrSetBufferDetail(detail, isFirst ? 1 : 0);
  WinRepaintAll();
  return result;
}

i16 Switch(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam, u16 detail) {
  // The gadget must see the release before its state is read below, so that the detail takes the
  // new state and not the old one.
  const i16 result = GadRadioButtonProc(hwnd, msg, wParam, lParam);
  if (msg != kWmLeftUp) return result;
  PlrSetBufferDetail(detail, GadGetRadioState(hwnd) != 0 ? 1 : 0);
  WinRepaintAll();
  return result;
}

}  // namespace

i16 GwpPlrDetail1RadioProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  const i16 result = RadioPair(hwnd, msg, wParam, lParam, kPcMale, kPcFemale, 1);
  // RadioPair has stored the new sex by now. FillGolferSlider needs that, as it takes the list of
  // golfers, the name and the swing button from the buffer.
  if (msg == kWmLeftUp) {
    // Another sex offers other golfers: the first of them is taken.
    PlrSetBufferDetail(kPlrDetailGolfer, 1);
    FillGolferSlider();
    WinRepaintAll();
  }
  return result;
}

i16 GwpPlrDetail2RadioProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  return RadioPair(hwnd, msg, wParam, lParam, kPcRightHanded, kPcLeftHanded, 2);
}

i16 GwpPlrDetail4RadioProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  return Switch(hwnd, msg, wParam, lParam, 4);
}

i16 GwpPlrDetail3RadioProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  return Switch(hwnd, msg, wParam, lParam, 3);
}

i16 GwpPlrDetailTextProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  const u16 kind = static_cast<u16>(WinGetWindowIDFromWinHandle(hwnd) - kPcFirstSkill);
  const bool chosen = kind == PlrGetBufferDetail(kPlrDetailSkillLevel);
  // The resting colour passed along is the one RewriteSkillLines gives this line, so the chosen
  // line keeps its own colour once the pointer has left.
  if (GscLightTextLine(hwnd, msg, kPointerColour, chosen ? kChosenColour : kOtherColour)) return 0;
  switch (msg) {
    case kWmSelect:
      // A select message sets the kind outright, without the question or the handicap check that a
      // click goes through.
      PlrSetBufferDetail(kPlrDetailSkillLevel, kind);
      RewriteSkillLines();
      return 0;
    case kWmLeftUp:
      break;
    default:
      return WinTextWindowProc(hwnd, msg, wParam, lParam);
  }
  if (PlrGetBufferDetail(kPlrDetailType) == kPlrTypeComputer) {
    // For a computer golfer a new level replaces his settings with that level's defaults, so the
    // player is asked first. Any answer but 1 leaves the buffer and the lines as they were.
    if (WinAskQuestion(3, WinGetTextFromID(kTxtResetGolferQuestion)) != 1) return 0;
    AIPlrSetDefaultNewPlr(kind);
    // The handicap is read back from the buffer because the defaults have just been loaded there.
    ShowHandicap(static_cast<i16>(PlrGetBufferDetail(kPlrDetailHandicap)));
    PlrSetBufferDetail(kPlrDetailSkillLevel, kind);
  } else {
    // The buffer holds unsigned 16-bit values. The cast brings a negative handicap back: -15 is
    // stored as 65521 and reads as -15 again.
    const i16 handicap = static_cast<i16>(PlrGetBufferDetail(kPlrDetailHandicap));
    // The clamp returns a handicap unchanged when it is within the kind's range, so a different
    // result means that it does not fit.
    if (HcpClampHandicapValue(kind, handicap) != handicap) {
      // The handicap does not fit the kind: the kind changes only when the player agrees to
      // the handicap being brought into its range.
      gPlrCreate.pendingKind = static_cast<i16>(kind);
      WinCreateMessageDialog(PlsHandle(kPcScreen), 3, WinGetTextFromID(kTxtHandicapQuestion), 243);
      return 0;
    }
    PlrSetBufferDetail(kPlrDetailSkillLevel, kind);
  }
  RewriteSkillLines();
  WinRepaintAll();
  return 0;
}

i16 GwpHandicapOkButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg != kWmLeftUp) return WinDialogButtonProc(hwnd, msg, wParam, lParam);
  // The dialogue's own handling comes first, and hwnd is not used after it, so the rest does not
  // depend on the button still existing.
  WinDialogButtonProc(hwnd, msg, wParam, lParam);
  if (gPlrCreate.pendingKind >= 0) {
    const u16 kind = static_cast<u16>(gPlrCreate.pendingKind);
    // The clamp is worked out again from the buffer, since the click kept only the kind. Handicap
    // and kind are then stored together, so the buffer does not keep a handicap outside the range
    // of its kind.
    const i16 clamped = HcpClampHandicapValue(kind, static_cast<i16>(PlrGetBufferDetail(kPlrDetailHandicap)));
    PlrSetBufferDetail(kPlrDetailHandicap, static_cast<u16>(clamped));
    PlrSetBufferDetail(kPlrDetailSkillLevel, kind);
    ShowHandicap(clamped);
    // Cleared so that a later OK does not apply this kind a second time.
    gPlrCreate.pendingKind = -1;
  }
  RewriteSkillLines();
  WinRepaintAll();
  return 0;
}

i16 GwpGolferSliderProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  const i16 result = GadSliderBarProc(hwnd, msg, wParam, lParam);
  // Only the slider's own commands, from a step down to the end of a drag, can have changed the
  // value. The test relies on those constants lying in one unbroken range. The gadget has already
  // handled the message, so the value read next is the new one.
  if (msg != kWmCommand || wParam < kGadSliderStepDown || wParam > kGadSliderDragEnd) return result;
  // The step's value is the golfer's number itself, counted from 1, as FillGolferSlider set it.
  const u16 golfer = static_cast<u16>(GadGetSliderValue(hwnd));
  PlrSetBufferDetail(kPlrDetailGolfer, golfer);
  std::array<char, 64> name{};
  AnimFindGolfer(name, PlrGetBufferDetail(kPlrDetailMale), golfer);
  SetString(kPcGolferName, name.data(), 0x800);
  RefreshSwingButton();
  WinRepaintAll();
  return result;
}

namespace {

// Whether `text` is the name a new player is given: the new human's or computer golfer's word,
// a space and his file number.
bool IsGivenName(const char* text) {
  // With the word "Player", the text "Player 3" matches: a space follows the six letters, then one
  // digit and nothing more. Spaces after the number are allowed, so "Player 1 " matches too, but
  // "Player 3b" and "Player" alone do not. An empty word is skipped, as otherwise a space and a
  // number would pass.
  for (const TextID word : {kTxtNewHumanName, kTxtNewComputerName}) {
    const char* prefix = WinGetTextFromID(word);
    const size_t n = std::strlen(prefix);
    if (n == 0 || std::strncmp(text, prefix, n) != 0 || text[n] != ' ') continue;
    const char* digits = text + n + 1;
    const size_t count = std::strspn(digits, "0123456789");
    if (count > 0 && std::strspn(digits + count, " ") == std::strlen(digits + count)) return true;
  }
  return false;
}

// The given name is let go: the box shows the typed colour again.
void UnchooseGivenName(WinHandle hwnd) {
  gPlrCreate.defaultNameChosen = false;
  WinSetTextColour(hwnd, kPcNameTyped);
  WinRepaintWindow(hwnd);
}

}  // namespace

// A click starts the typing, and keys then reach the edit box through here. The typing ends on
// Return, on Escape or when the name reaches its limit. Until then the text is in the box alone;
// the buffer's name changes only at the end, and only if the text is usable.
i16 GwpPlayerNameEditProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg == kWmLeftUp) {
    u16 before = 0;
    // Noted before the gadget handles the click, because afterwards the box is being edited in
    // either case. A second click, made to move the caret, must not choose the name again and let
    // the next key erase it.
    const bool wasEditing = GadGetEditState(&before) != 0 && before == hwnd;
    const i16 result = GadEditBoxProc(hwnd, msg, wParam, lParam);
    u16 typing = 0;
    if (GadGetEditState(&typing) != 0 && typing == hwnd) {
      ShowNameHint(true);
      char text[128] = "";
      WinGetWindowText(hwnd, text);
      if (!wasEditing && IsGivenName(text)) {
        // Shown chosen (the hint's amber): the first key typed takes its place.
        gPlrCreate.defaultNameChosen = true;
        WinSetTextColour(hwnd, kPcHintText);
        WinRepaintWindow(hwnd);
      }
    }
    return result;
  }
  if (msg != kWmChar) return GadEditBoxProc(hwnd, msg, wParam, lParam);
  u16 edited = 0;
  GadGetEditState(&edited);
  // Keys for a box that is not being edited go to the gadget untouched, so the rules below do not
  // apply to them.
  if (edited != hwnd) return GadEditBoxProc(hwnd, msg, wParam, lParam);
  const u16 key = wParam;
  // Return and Escape leave the chosen name alone: Return takes it as it stands, and Escape goes
  // back to the stored name.
  if (gPlrCreate.defaultNameChosen && key != kKeyEnter && key != kKeyEscape) {
    // A character, Backspace or Delete replaces the chosen given name; a key that moves the
    // caret keeps it to be edited.
    const bool moves = GadIsEditKey(key) != 0 && key != kKeyBackspace && key != kKeyDelete;
    if (!moves) PlsFatal(WinSetWindowString(hwnd, "", 0x800));
    UnchooseGivenName(hwnd);
    // Backspace and Delete are done once the box is empty, so they stop here. A character goes on
    // and becomes the first letter of the new name, and a key that moves the caret goes on with
    // the old text still in place.
    if (!moves && GadIsEditKey(key) != 0) return 0;
  }
  if (key == kKeyEnter || key == kKeyEscape) gPlrCreate.defaultNameChosen = false;
  // Return and Escape are held back so that the text can be checked first. The gadget gets them
  // once, further down, where the typing is closed.
  if (key != kKeyEnter && key != kKeyEscape) GadEditBoxProc(hwnd, msg, wParam, lParam);
  char text[128] = "";
  WinGetWindowText(hwnd, text);
  // Two limits apply: the width of the box and the storage. A name of kPlrNameSize characters is
  // already too long, since the terminating zero needs a place too.
  bool tooLong = GwpFitNameToBox(text) != 0 || std::strlen(text) >= kPlrNameSize;
  if (tooLong && key != kKeyBackspace && GadIsEditKey(key) == 0) {
    // The character that broke the box's rule goes again: the name stops at the rule.
    GadEditBoxProc(hwnd, kWmChar, kKeyBackspace, 0);
    WinGetWindowText(hwnd, text);
    tooLong = true;
  }
  // Within the limits the typing goes on. A name that has reached a limit falls through and is
  // finished as if Return had been pressed, after the surplus character has been removed.
  if (!tooLong && key != kKeyEnter && key != kKeyEscape) return 0;
  GadEditBoxProc(hwnd, kWmChar, key == kKeyEscape ? kKeyEscape : kKeyEnter, 0);
  ShowNameHint(false);
  WinSetTextColour(hwnd, kPcNameText);
  WinGetWindowText(hwnd, text);
  // all_of is true for an empty range, so an empty name counts as blank just like one made of
  // spaces.
  const bool blank = std::all_of(text, text + std::strlen(text), [](char c) { return c == ' '; });
  if (key != kKeyEscape && !blank && std::strlen(text) < kPlrNameSize) {
    PlrSetPlayerName(text);
    WinRepaintWindow(hwnd);
  } else {
    // After Escape, or with a blank or overlong name, the buffer is left as it was and the box
    // shows its name again.
    char stored[kPlrNameSize];
    PlrGetPlayerName(stored);
    PlsFatal(WinSetWindowString(hwnd, stored, 0x800));
    if (const WinHandle parent = WinGetParent(hwnd); parent != 0) WinRepaintWindow(parent);
  }
  return 0;
}

i16 GwpAIStatsLinkProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  switch (msg) {
    case kWmPointerEnter:
      // While the pointer is over the link its rim has colour 20 in place of 58.
      GadSetRectInfo(hwnd, kGadRectBevelled, 52, 20);
      WinRepaintAll();
      return 0;
    case kWmPointerLeave:
      GadSetRectInfo(hwnd, kGadRectBevelled, 52, 58);
      WinRepaintAll();
      return 0;
    case kWmLeftUp:
      // The resting rim is restored before the other screen is entered, so the link does not stay
      // lit if no leave message comes for it.
      GadSetRectInfo(hwnd, kGadRectBevelled, 52, 58);
      GamEnterAIStatsScreen();
      return 0;
    default:
      return PlsDecoratedControl(hwnd, msg, wParam, lParam, &GadRectProc);
  }
}

// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kPlrCreateReset(kStateLayerScreens, [] { gPlrCreate = PlrCreateState{}; });
