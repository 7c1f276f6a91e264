// The DirectPlay links' set-up panels; see dplaypanels.h.
#include "netscreens/dplaypanels.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/errors.h"
#include "core/settings.h"
#include "core/textids.h"
#include "display/font.h"
#include "net/direplay.h"
#include "net/linkbook.h"
#include "net/router.h"
#include "netscreens/lbkcontrols.h"
#include "netscreens/netcontrols.h"
#include "platform/statereset.h"
#include "platform/system.h"
#include "window/editbox.h"
#include "window/gadget.h"
#include "window/winclasses.h"
#include "window/wingeom.h"
#include "window/winlooks.h"
#include "window/winloop.h"
#include "window/winclassids.h"

namespace {

// Builds the set-up panel for a DirectPlay link inside a window the caller supplies and saves what
// the player enters to GOLFLNK.INI. DIREPBuildPanel picks the panel from the link's instance. In
// the link-name panel, NameFieldProc takes the finished text and writes it to the link's section.
// In the session book's panel, the rows show kind-2 entries of the link book, and RefillRows
// copies them again whenever the slider asks for it. Window classes are registered and the book is
// loaded before windows that depend on them are made.
constexpr const char* kLinkFile = "GOLFLNK.INI";
constexpr u16 kTextClass = kWcText;
constexpr u16 kNameFieldClass = kWcDplayNameField, kRowClass = kWcLinkRow, kSliderClass = kWcLinkSlider, kNewClass = kWcLinkNew;
// Matches linkName below: 23 characters and the closing zero fill its 24 bytes, so a change here
// needs the same change there.
constexpr u32 kNameRoom = 23;
constexpr const char* kFillIn = "Fill in";

struct DplayPanelsState {
  char linkName[24] = {};
  u32 instance = 0;
};
DplayPanelsState gDplayPanels;
void ResetDplayPanels() { gDplayPanels = DplayPanelsState{}; }
const StateReset kDplayPanelsReset(kStateLayerScreens, ResetDplayPanels);

// Turns a missing link name into an empty string, so that the settings calls are not handed a null
// pointer.
const char* Section(u32 instance) {
  const char* name = NETFindLinkName(kDriverDirectPlay, instance);
  return name != nullptr ? name : "";
}

i16 NameFieldProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  std::string text;
  i16 result = 0;
  // LbkFieldKey returns false while it has dealt with the message itself, and its result is then
  // passed on. The lines below run just when it hands back a text to be kept.
  if (!LbkFieldKey(hwnd, msg, wParam, lParam, kNameRoom, &text, &result)) return result;
  WinSetTextColour(hwnd, 32);
  std::snprintf(gDplayPanels.linkName, sizeof gDplayPanels.linkName, "%s", text.c_str());
  IniWriteString(kLinkFile, Section(0), "LINKNAME", gDplayPanels.linkName);
  WinRepaintWindow(hwnd);
  return result;
}

void RefillRows() {
  // The slider's value is the entry shown in the top row, so row i stands for entry first + i.
  // With 5 entries and first = 3, rows 0 and 1 show entries 3 and 4, and the rows after them get a
  // null cell.
  const u16 n = LbkCount(2), first = LbkFirstShown(kDpSlider);
  for (u16 i = 0; i < kLbkRows; ++i) {
    LinkBookEntry e;
    if (first + i >= n || LbkGetEntry(2, static_cast<u16>(first + i), &e) != 0) {
      const std::array<const char*, 1> none = {nullptr};
      LbkShowRow(static_cast<WindowID>(kDpFirstRow + i), none);
      continue;
    }
    const std::array<const char*, 2> cells = {e.name, kFillIn};
    LbkShowRow(static_cast<WindowID>(kDpFirstRow + i), cells);
  }
}

i16 RowProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  i16 result = 0;
  // One width for each of the two cells RefillRows passes. The list starts at x 95, so the first
  // column ends at 335, beside the second heading at 336.
  const u16 widths[] = {240, 174};
  if (LbkRowMessage(hwnd, msg, wParam, lParam, widths, &result)) return result;
  // A click only marks the row (the panel's entry stays the first); in edit mode it changes
  // nothing, in delete mode nothing at all.
  const u16 mode = LbkGetEditMode();
  if (mode == kLbkModeDelete) return 0;
  if (mode != kLbkModeEdit) LbkChooseRow(hwnd);
  WinRepaintAll();
  return 0;
}

// Lends RefillRows to the shared slider code as the routine that copies the entries into the rows
// again.
i16 SliderProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  return LbkListSliderProc(hwnd, msg, wParam, lParam, &RefillRows);
}

// New clears nothing that is kept and opens no editor here: the session book is not edited.
i16 NewButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  i16 result = 0;
  if (LbkNewButtonClicked(hwnd, msg, wParam, lParam, &result)) WinRepaintAll();
  return result;
}

}  // namespace

u16 DIREPBuildPanel(u32 instance, WinHandle* panel) {
  gDplayPanels.instance = instance;
  switch (instance) {
    case 0: return DIREPLinkNamePanel(panel);
    case 1: return DIREPLinkPanelNote(panel, kTxtDirectPlayNote1);
    case 2: return DIREPLinkBookPanel(panel);
    case 3: return DIREPLinkPanelNote(panel, kTxtDirectPlayNote3);
    default: return DIREPLinkPanelNote(panel, kTxtDirectPlayNote4);
  }
}

ErrorCode DIREPLinkPanelNote(WinHandle* panel, TextID text) {
  if (panel == nullptr || *panel == 0) return kErrNone;
  const ErrorCode e =
      NscMakeControl(*panel, {kDpNote, kTextClass, NscKind::kText, 0, 120, 236, 50, 18, 0, kFontFutBcn10, text, 0x1800, 32, 6});
  // The current font is shared by the screens. The panel makers here end with the small font,
  // whatever their controls were made with.
  ScrSetFont(kFontSmall);
  return e;
}

ErrorCode DIREPLinkNamePanel(WinHandle* panel) {
  // Registered ahead of the panel check, so a call without a panel still registers the class and
  // makes no window.
  WinRegisterClass(kNameFieldClass, 2, &NameFieldProc);
  if (panel == nullptr || *panel == 0) return kErrNone;
  const char* section = Section(0);
  IniWriteString(kLinkFile, section, "DESCRIPTION", WinGetTextFromID(kTxtDefaultLinkDescription));
  if (const ErrorCode e = NscMakeControl(*panel, {0, kTextClass, NscKind::kText, 0, 98, 240, 120, 19, 0, kFontFutBcn10,
                                                  kTxtDefaultLinkDescription, 0x1801, 32, 31});
      e != kErrNone) {
    return e;
  }
  // The frame leaves 3 pixels round the field: 218 to 418 holds 221 to 415 across, and 237 to 262
  // holds 240 to 259 down.
  WinHandle frame = 0;
  if (const ErrorCode e = NscMakeRect(*panel, 0, kWsEnabled, 218, 237, 200, 25, 1, 16, 30, 46, &frame);
      e != kErrNone) {
    return e;
  }
  char value[kIniValueSize] = {};
  // A missing and an empty LINKNAME are treated alike: the computer's name takes its place and is
  // written back, so the section has a name even if the player types nothing.
  if (IniGetString(kLinkFile, section, "LINKNAME", value) != 1 || value[0] == '\0') {
    std::snprintf(value, sizeof value, "%s", os::ComputerName().c_str());
    IniWriteString(kLinkFile, section, "LINKNAME", value);
  }
  // Cut to the 23 characters the name holds.
  const size_t length = std::min(std::strlen(value), sizeof gDplayPanels.linkName - 1);
  // A name of 30 characters gives length 23: bytes 0 to 22 are copied and the closing zero goes to
  // index 22 + 1, the last byte of the buffer.
  std::memcpy(gDplayPanels.linkName, value, length);
  gDplayPanels.linkName[length] = '\0';
  WinHandle field = 0;
  const ErrorCode e =
      NscMakeString(frame, kDpNameField, kNameFieldClass, kWsEnabled, 221, 240, 194, 19, gDplayPanels.linkName, 0x800, 32, 30, &field);
  if (e == kErrNone) WinSetTextThirdColour(field, 3);
  ScrSetFont(kFontSmall);
  return e;
}

ErrorCode DIREPLinkBookPanel(WinHandle* panel) {
  WinRegisterClass(kRowClass, 0, &RowProc);
  WinRegisterClass(kSliderClass, 2, &SliderProc);
  LbkRegisterToggleClasses();
  WinRegisterClass(kNewClass, 4, &NewButtonProc);
  if (panel == nullptr || *panel == 0) return kErrNone;
  // The book must be loaded before LbkGetEntry and LbkCount are asked below. Select mode is set
  // next, so that a click in RowProc marks a row from the start.
  LbkLoad();
  LbkSetEditMode(kLbkModeSelect);
  const char* section = Section(2);
  IniWriteString(kLinkFile, section, "DESCRIPTION", WinGetTextFromID(kTxtDefaultLinkDescription));
  ScrSetFont(kFontFutBcn10);
  // The first entry stands as the link's name.
  LinkBookEntry first;
  const bool any = LbkGetEntry(2, 0, &first) == 0;
  const NscControl label = {0, kTextClass, NscKind::kText, 0, 95, 240, 120, 19, 0, kNscKeepFont,
                            kTxtDefaultLinkDescription, 0x1801, 32, 31};
  if (const ErrorCode e = NscMakeControl(*panel, label); e != kErrNone) return e;
  if (const ErrorCode e = NscMakeString(*panel, kDpEntryName, kTextClass, 0, 215, 240, 180, 19, any ? first.name : "",
                                        0x801, 35, 62);
      e != kErrNone) {
    return e;
  }
  // With an empty book neither LINKNAME is written, and the names already in the file stay.
  if (any) {
    IniWriteString(kLinkFile, section, "LINKNAME", first.name);
    IniWriteString(kLinkFile, "GLOBAL", "LINKNAME", first.name);
  }
  const NscControl headings[] = {
      {0, kTextClass, NscKind::kText, 0, 95, 304, 240, 19, 0, kFontFutBcn12, kTxtDirectPlayNameHeading, 0x1801, 32, 52},
      {0, kTextClass, NscKind::kText, 0, 336, 304, 200, 19, 0, kFontFutBcn12, kTxtDirectPlayUserHeading, 0x1801, 32, 52},
  };
  if (const ErrorCode e = NscMakeControls(*panel, headings); e != kErrNone) return e;
  const LbkListShape shape = {20, 0, 95, 324, kDpFirstRow, kRowClass, kDpSlider, kSliderClass, 515, 30};
  if (const ErrorCode e = LbkMakeEntryList(*panel, shape, LbkCount(2)); e != kErrNone) return e;
  if (const ErrorCode e = LbkCreateEditButtons(*panel, 380, 270, false, kNewClass); e != kErrNone) return e;
  // Comes after the list is made, because it reads the slider's position and writes into the rows
  // by their window IDs.
  RefillRows();
  ScrSetFont(kFontSmall);
  return kErrNone;
}
