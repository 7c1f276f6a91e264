// The network set-up screen; see netsetup.h.
#include "netscreens/netsetup.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/automsg.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/gamecfg.h"
#include "core/memory.h"
#include "core/memoryids.h"
#include "core/settings.h"
#include "core/setup.h"
#include "core/textids.h"
#include "display/font.h"
#include "net/linkbook.h"
#include "net/linkpanels.h"
#include "net/router.h"
#include "netscreens/connect.h"
#include "netscreens/dplaypanels.h"
#include "netscreens/lobby.h"
#include "netscreens/lobbylinkpanel.h"
#include "netscreens/netcontrols.h"
#include "netscreens/tcpippanel.h"
#include "platform/statereset.h"
#include "window/dialogue.h"
#include "window/gadget.h"
#include "window/slider.h"
#include "window/winclasses.h"
#include "window/wingeom.h"
#include "window/winlooks.h"
#include "window/winloop.h"
#include "window/winclassids.h"

namespace {

constexpr const char* kLinkFile = "GOLFLNK.INI";
constexpr u16 kScreenClass = kWcNetSetupScreen, kLeaveClass = kWcNetSetupLeave, kLineClass = kWcNetSetupLine, kSliderClass = kWcNetSetupSlider;
constexpr u16 kTextClass = kWcText, kListClass = kWcRadioGroup, kPanelClass = kWcPanel;
constexpr u16 kKeyEscape = 27;
constexpr u16 kSliderThickness = 17;
// The description box, and the most of a description file that is read.
constexpr u16 kDescX = 120, kDescY = 150, kDescW = 440, kDescH = 60;
constexpr u32 kDescriptionMost = 65536;

struct NetSetupState {
  // This counts available links only, so it differs from the link table's index, which
  // NETGetCurrentLink and NETEnableLink use. TableIndexOfAvailable converts it.
  u16 selected = kNscNoLink;  // among the available links
};
NetSetupState gNetSetup;
void ResetNetSetup() { gNetSetup = NetSetupState{}; }
const StateReset kNetSetupReset(kStateLayerScreens, ResetNetSetup);

WinHandle Screen() { return NscWindow(kNscSetupScreenId); }

// The slider exists only when there are more links than lines. Without it the value is 0 and the
// list starts at the first link.
u16 SliderValue() {
  const WinHandle slider = NscWindow(kNscLinkSlider);
  return slider != 0 ? static_cast<u16>(GadGetSliderValue(slider)) : 0;
}

// The table index of the n-th available link, kNoLink when there is none.
u16 TableIndexOfAvailable(u16 n) {
  // The records are matched by address, not by content, so two links with equal fields stay
  // distinct. A null record skips the loop.
  const LinkRecord* record = NETGetActiveLink(n);
  for (u32 i = 0; record != nullptr && NETGetLinkRecord(i) != nullptr; ++i) {
    if (NETGetLinkRecord(i) == record) return static_cast<u16>(i);
  }
  return kNoLink;
}

// The current link's place among the available links, 10 when it is none of them.
u16 CurrentAsAvailable() {
  const u16 current = NETGetCurrentLink();
  for (u16 n = 0; n < NETCountActiveLinks(); ++n) {
    if (TableIndexOfAvailable(n) == current) return n;
  }
  return kNscNoLink;
}

// A link's name as its line shows it: at most 62 characters.
std::string LineName(const char* name) { return std::string(name, strnlen(name, 62)); }

// Marks the selected link's line through the frame (none when it is not shown).
void MarkSelectedLine() {
  // A selected link that is scrolled out of view gives window 0, so all the shown lines get the
  // unselected colour 48. With link 4 selected and the slider at 2, the third line gets colour 35.
  WindowID line = 0;
  const WinHandle frame = NscWindow(kNscLinkFrame);
  if (frame == 0) return;
  const WinHandle chosen = NscLinkLineVisible(gNetSetup.selected, &line) != 0 ? NscWindow(line) : 0;
  WinSendMessage(frame, kWmCommand, kGadRadioSelect, chosen);
  for (u16 i = 0; i < kNscLinkLines; ++i) {
    const WinHandle l = NscWindow(static_cast<WindowID>(kNscFirstLinkLine + i));
    if (l != 0) WinSetTextColour(l, l == chosen ? 35 : 48);
  }
}

// The three lines show the links from the slider's value on.
void RefillLinkLines() {
  // With five links and the slider at 2, the lines show links 2, 3 and 4. A line without a link is
  // disabled as well as hidden, because LinkLineProc acts on a click only while the line is
  // enabled. The line windows stay the same and only their texts change, so the caller must mark
  // the selection again afterwards.
  const u16 first = SliderValue();
  const u16 count = NETCountActiveLinks();
  ScrSetFont(kFontFutBcn10);
  for (u16 i = 0; i < kNscLinkLines; ++i) {
    const WinHandle line = NscWindow(static_cast<WindowID>(kNscFirstLinkLine + i));
    if (line == 0) continue;
    const LinkRecord* link = first + i < count ? NETGetActiveLink(first + i) : nullptr;
    if (link == nullptr) {
      WinSendMessage(line, kWmDisable, 0, 0);
      WinSendMessage(line, kWmHide, 0, 0);
      continue;
    }
    WinReplaceWindowString(line, LineName(link->name).c_str());
    WinSendMessage(line, kWmShow, 0, 0);
    WinSendMessage(line, kWmEnable, 0, 0);
  }
  ScrSetFont(kFontSmall);
}

// Reads a whole file (at most kDescriptionMost bytes) into `text`; false when it cannot.
bool ReadDescription(const char* path, std::string* text) {
  char name[1024];
  std::snprintf(name, sizeof name, "%s", path);
  u32 size = 0;
  if (FilStatAnyCDROM(name) != 0 || FilGetFileSize(name, &size) != kErrNone) return false;
  // A longer file is cut here, not refused.
  size = std::min(size, kDescriptionMost);
  int handle = -1;
  if (FilOpen(&handle, name, kFilRead) != kErrNone) return false;
  MemHandle block = 0;
  char* bytes = nullptr;
  // The extra byte keeps the request above zero for an empty file.
  if (MemAllocateMemory(size + 1, &block, &bytes, MID_NETSETUP, 0) != kErrNone) {
    FilClose(handle);
    return false;
  }
  const i32 read = size > 0 ? FilRead(handle, bytes, size) : 0;
  FilClose(handle);
  // The length comes from the read count and not from the file size, so a short read adds no
  // unread bytes to the text.
  text->assign(bytes, read > 0 ? static_cast<size_t>(read) : 0);
  MemFreeMemory(&block);
  return true;
}

// ---- the controls' procedures -----------------------------------------------------------------------

i16 LinkLineProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  // The line's colour shows its state: 20 under the pointer, 35 when selected, 48 otherwise. A
  // link is chosen when the left button is released, so presses, holds and the right button's
  // release are swallowed.
  switch (msg) {
    case kWmPointerEnter:
      WinSetTextColour(hwnd, 20);
      WinRepaintWindow(hwnd);
      return 0;
    case kWmPointerLeave:
      // The pointer's colour replaced the selection's, so the right one is worked out again from
      // the style bit.
      WinSetTextColour(hwnd, (WinGetWindowStyle(hwnd) & kWsSelected) != 0 ? 35 : 48);
      WinRepaintWindow(hwnd);
      return 0;
    case kWmSelect:
    case kWmDeselect:
      WinDefWindowProc(hwnd, msg, wParam, lParam);
      WinSetTextColour(hwnd, msg == kWmSelect ? 35 : 48);
      return 0;
    case kWmHide:
      // A command still waiting for this line must not reach it once it is hidden.
      WinRemoveDelayedMessages(hwnd, kWmCommand);
      return WinTextWindowProc(hwnd, msg, wParam, lParam);
    case kWmLeftDown:
    case kWmLeftHeld:
    case kWmRightUp:
      return 0;
    case kWmLeftUp: {
      if ((WinGetWindowStyle(hwnd) & kWsEnabled) == 0) return 0;
      // The link is worked out at the click, because the same line stands for different links as
      // the slider moves.
      const u16 link = NscLineToLinkIndex(WinGetWindowIDFromWinHandle(hwnd));
      const LinkRecord* record = NETGetActiveLink(link);
      if (record == nullptr) return 0;
      const u32 pair[2] = {record->driverId, record->instance};
      // A link that fails this test only brings up the dialogue; the earlier selection and its
      // panel stay.
      if (NETIsTcpipSetupLink(pair) == 0) {
        WinCreateMessageDialog(Screen(), 4, WinGetTextFromID(kTxtLinkNotUsable));
        WinRepaintAll();
        return 0;
      }
      // The selection is stored first because MarkSelectedLine reads it.
      gNetSetup.selected = link;
      MarkSelectedLine();
      if (const ErrorCode e = NscOpenLinkPanel(link); e != kErrNone) ErrFatalError(e);
      WinRepaintAll();
      return 0;
    }
    default:
      return WinTextWindowProc(hwnd, msg, wParam, lParam);
  }
}

i16 LinkSliderProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  // Only the slider's own commands, from step down to drag end, are watched for a change of value;
  // the rest goes straight to the slider bar.
  if (msg != kWmCommand || wParam < kGadSliderStepDown || wParam > kGadSliderDragEnd) {
    return GadSliderBarProc(hwnd, msg, wParam, lParam);
  }
  // The value is read before and after the slider bar handles the command, so the list is refilled
  // only when it has moved. The mark must follow the links: when the value goes from 1 to 2,
  // selected link 3 moves from the third line to the second.
  const u16 before = SliderValue();
  const i16 result = GadSliderBarProc(hwnd, msg, wParam, lParam);
  if (SliderValue() != before) {
    RefillLinkLines();
    MarkSelectedLine();
    WinRepaintAll();
  }
  return result;
}

i16 LeaveButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  // Until NscWayOutClicked reports a completed click, its result is this procedure's answer.
  if (i16 result = 0; !NscWayOutClicked(hwnd, msg, wParam, lParam, &result)) return result;
  // The choice is applied before the connection screen is made, so that screen is built with the
  // new link already current.
  NscApplyLinkChoice();
  if (const ErrorCode e = CnxCreateConnectionScreen(); e != kErrNone) ErrFatalError(e);
  CnxShowConnectionScreen();
  // The old screen goes last. This button is its child, so `hwnd` must not be used after this.
  if (const WinHandle screen = Screen(); screen != 0) WinSendMessage(screen, kWmDestroy, 0, 0);
  return 0;
}

// ---- building ---------------------------------------------------------------------------------------

ErrorCode MakeVersionLine(WinHandle screen) {
  char text[64];
  // The two numbers print as 2.01; the second is padded to two digits.
  std::snprintf(text, sizeof text, "%s %u.%02u", WinGetTextFromID(kTxtVersionWord), 2u, 1u);
  ScrSetFont(kFontFutBcn10);
  // The text is passed as characters and not as a text number, hence the cleared kTxfTextId flag.
  return NscMakeString(screen, 0, kTextClass, 0, 532, 52, 0, 0, text, 0x1800 & ~kTxfTextId, 70, 22);
}

// Opens the chosen link's panel at entry, or the first link's; without links no description.
void SelectInitialLink() {
  const u16 count = NETCountActiveLinks();
  if (count != 0) {
    // A selection that is missing or past the end of the list falls back to the first link.
    // NscOpenLinkPanel also fills the description box, so this branch needs no separate call for
    // it.
    if (gNetSetup.selected == kNscNoLink || gNetSetup.selected >= count) gNetSetup.selected = 0;
    if (const ErrorCode e = NscOpenLinkPanel(gNetSetup.selected); e != kErrNone) ErrFatalError(e);
    MarkSelectedLine();
  } else {
    NscSend(kNscDescription, kWmHide);
  }
  WinRepaintAll();
}

}  // namespace

void NscRegisterNetSetupClasses() {
  WinRegisterClass(kScreenClass, 4, &NscNetSetupScreenProc);
  WinRegisterClass(kLeaveClass, 4, &LeaveButtonProc);
  WinRegisterClass(kLineClass, 2, &LinkLineProc);
  WinRegisterClass(kSliderClass, 2, &LinkSliderProc);
  LinkPanelTable panels;
  // The panel arrives as a plain number that holds a window handle. Each builder gets the address
  // of a local copy, so a change it makes to the handle does not reach the caller. Only instances
  // 4 and 5 build a panel here.
  panels.tcpip = [](u32 instance, u32 panel) -> u16 {
    WinHandle handle = static_cast<WinHandle>(panel);
    if (instance == 4) return TCPIPSetupPanel(&handle);
    if (instance == 5) return CwnCreateLinkBookPanel(&handle);
    return 0;
  };
  panels.directPlay = [](u32 instance, u32 panel) -> u16 {
    WinHandle handle = static_cast<WinHandle>(panel);
    return DIREPBuildPanel(instance, &handle);
  };
  NETInstallLinkPanels(&panels);
}

ErrorCode NscCreateNetSetupScreen() {
  WinHandle screen = 0;
  if (const ErrorCode e = NscMakeScreen(kNscSetupScreenId, kScreenClass, "NETSETUP.TGA", 24, &screen);
      e != kErrNone) {
    return e;
  }
  if (const ErrorCode e = NscMakeTitle(screen, kTxtNetSetupTitle, kTxtNetSetupSubtitle); e != kErrNone) return e;
  if (const ErrorCode e = MakeVersionLine(screen); e != kErrNone) return e;
  // The leave button carries kNscLeaveButton, the id by which NscOpenLinkPanel and the Esc key
  // find it.
  const NscControl controls[] = {
      {kNscChooseHeading, kTextClass, NscKind::kText, 0, 95, 50, 0, 0, 0, kFontFutBcn12, kTxtChooseLink, 0x1800, 28, 89},
      {kNscLeaveButton, kLeaveClass, NscKind::kThreeState, kWsEnabled, 527, 454, 0, 0, 0, kFontFutBcn10, kTxtBack, 0x1A08, 32, 47},
  };
  if (const ErrorCode e = NscMakeControls(screen, controls); e != kErrNone) return e;
  LbkLoad();
  u16 count = 0;
  const ErrorCode e = NscBuildLinkList(screen, &count);
  // The small font is set again whether or not the list could be built.
  ScrSetFont(kFontSmall);
  return e;
}

// Builds the frame, a line for each link up to kNscLinkLines, a slider if more links remain, and
// the description box. The other methods look these windows up by id and cope with a missing line
// or slider, since a short list creates neither. The lines are 17 high and 19 apart, at 78, 97 and
// 116.
ErrorCode NscBuildLinkList(WinHandle screen, u16* count) {
  *count = NETCountActiveLinks();
  WinHandle frame = 0;
  if (const ErrorCode e = WinCreateWindow(&frame, kNscLinkFrame, kListClass, kWsEnabled, 91, 78, 400, 57, screen,
                                          kNscLinkLines);
      e != kErrNone) {
    return e;
  }
  ScrSetFont(kFontFutBcn10);
  for (u16 i = 0; i < kNscLinkLines && i < *count; ++i) {
    if (const ErrorCode e = NscMakeString(frame, static_cast<WindowID>(kNscFirstLinkLine + i), kLineClass, kWsEnabled,
                                          91, static_cast<u16>(78 + 19 * i), 400, 17,
                                          LineName(NETGetActiveLink(i)->name).c_str(), 0x801, 48, 6);
        e != kErrNone) {
      return e;
    }
  }
  if (*count > kNscLinkLines) {
    WinHandle slider = 0;
    if (const ErrorCode e = WinCreateWindow(&slider, kNscLinkSlider, kSliderClass, kWsEnabled, 491, 78,
                                            kSliderThickness, 55, screen, 4);
        e != kErrNone) {
      return e;
    }
    if (const ErrorCode e = GadDefineSliderBar(slider, kGadSliderVertical, 1, 0); e != kErrNone) return e;
    // The steps depend on the number of links and are set once the bar is defined.
    if (const ErrorCode e = NscSetListSliderSteps(kNscLinkSlider, 0, kNscLinkLines, *count); e != kErrNone) return e;
  }
  WinHandle description = 0;
  if (const ErrorCode e = NscMakeString(screen, kNscDescription, kTextClass, 0, kDescX, kDescY, kDescW, kDescH, "",
                                        0x801, 48, 67, &description);
      e != kErrNone) {
    return e;
  }
  // The size is set here and again after each change of text, so the box stays 440 by 60 whatever
  // it holds.
  WinSetWindowSize(description, kDescW, kDescH);
  // No link is chosen yet, so the general description is shown first.
  return NscShowLinkDescription(-1, -1);
}

ErrorCode NscShowNetSetupScreen() {
  if (const ErrorCode e = NscCreateNetSetupScreen(); e != kErrNone) return e;
  NscHandOverTo(kNscSetupScreenId);
  // Each entry starts from the link in use and drops an earlier selection that was not applied. If
  // the available links have table indexes 1, 4 and 7 and the current one is 4, the selection is
  // 1.
  gNetSetup.selected = CurrentAsAvailable();
  // This needs the finished screen, because the panel becomes its child and the lines must exist
  // to be marked.
  SelectInitialLink();
  ScreenSetCurrentID(kNscSetupScreenId);
  NscLogScreen(kNscSetupScreenId);
  return kErrNone;
}

ErrorCode NscOpenLinkPanel(u16 link) {
  // Every link's panel uses the same window id, so the old one must go before the next is made;
  // otherwise a lookup by id could find the wrong one.
  if (WinHandle old = NscWindow(kNscPanel); old != 0) WinDestroyWindow(&old);
  // The way out is restored with each new panel, whatever state the button was in.
  NscSend(kNscLeaveButton, kWmEnable);
  NscSend(kNscLeaveButton, kWmShow);
  WinHandle panel = 0;
  if (const ErrorCode e = WinCreateWindow(&panel, kNscPanel, kPanelClass, kWsEnabled, 70, 230, 536, 190, Screen(), 40);
      e != kErrNone) {
    return e;
  }
  if (const u16 e = NETConfigureActiveLink(panel, link); e != 0) return e;
  ScrSetFont(kFontSmall);
  const LinkRecord* record = NETGetActiveLink(link);
  if (record == nullptr) return NscShowLinkDescription(-1, -1);
  // The file name has room for two digits. A larger instance is passed as -1 and becomes XX, which
  // also avoids converting a large unsigned value to a signed one.
  return NscShowLinkDescription(static_cast<i32>(record->driverId),
                                record->instance > 99 ? -1 : static_cast<i32>(record->instance));
}

// Driver 3 with instance 4 gives NDSC0304, and -1 with -1 gives NDSCXXXX, the general file. A
// number outside 0 to 99 becomes XX, so the part before the dot always has eight characters.
void NscDescriptionFileName(i32 driverId, i32 instance, const char* extension, char* out, u32 size) {
  char driver[8] = "XX", number[8] = "XX";
  if (driverId >= 0 && driverId <= 99) std::snprintf(driver, sizeof driver, "%02d", driverId);
  if (instance >= 0 && instance <= 99) std::snprintf(number, sizeof number, "%02d", instance);
  std::snprintf(out, size, "NDSC%s%s.%s", driver, number, extension);
}

// Keeps whole lines from the top for as long as they fit the height; a line that is too wide is
// cut, not wrapped. The extents are measured in the current font, so the caller must set the
// drawing font first.
void NscFitTextToBox(const char* text, u16 w, u16 h, char* out, u32 size) {
  if (size == 0) return;
  out[0] = '\0';
  std::string kept;
  std::string rest = text != nullptr ? text : "";
  // Carriage returns of a DOS file are not drawn.
  rest.erase(std::remove(rest.begin(), rest.end(), '\r'), rest.end());
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    std::string line = rest.substr(0, end);
    rest = end == std::string::npos ? std::string() : rest.substr(end + 1);
    // The line cut at its last character that fits the width.
    u16 lw = 0, lh = 0;
    // A failed measurement also removes a character, so the loop ends at the latest when the line
    // is empty.
    while (!line.empty() && (ScrGetTextExtent(line.c_str(), &lw, &lh) != kErrNone || lw > w)) {
      line.pop_back();
    }
    // While nothing is kept no line break is added, so blank lines at the top disappear; later
    // ones stay.
    const std::string candidate = kept.empty() ? line : kept + "\n" + line;
    u16 cw = 0, ch = 0;
    if (ScrGetTextExtent(candidate.c_str(), &cw, &ch) != kErrNone || ch > h) break;
    kept = candidate;
  }
  std::snprintf(out, size, "%s", kept.c_str());
}

ErrorCode NscShowLinkDescription(i32 driverId, i32 instance) {
  const WinHandle box = NscWindow(kNscDescription);
  if (box == 0) return kErrNone;
  // Folder and file name are joined without a separator, so the path must already end in one.
  const std::string folder = GcfGetDataPath(0);
  char name[32];
  NscDescriptionFileName(driverId, instance, SetupGetTextLangExt(), name, sizeof name);
  std::string text;
  // The link's own file is tried first, then the general NDSCXXXX file. Only when both fail is the
  // fatal message raised.
  if (!ReadDescription((folder + name).c_str(), &text)) {
    NscDescriptionFileName(-1, -1, SetupGetTextLangExt(), name, sizeof name);
    if (!ReadDescription((folder + name).c_str(), &text)) {
      ErrFatalMessage("Problems using Network description file\n");
      return kErrFreeText;
    }
  }
  // A NUL inside the file ends the text, as the text window would read it.
  text.resize(std::strlen(text.c_str()));
  // NscFitTextToBox measures in the current font, so this must come before it.
  ScrSetFont(kFontFutBcn10);
  // Fitting only removes characters, so the original length plus the terminator is always enough.
  std::vector<char> fitted(text.size() + 1);
  // Inside the text's margins (6 at either side, 4 above and below).
  NscFitTextToBox(text.c_str(), kDescW - 12, kDescH - 8, fitted.data(), static_cast<u32>(fitted.size()));
  const ErrorCode e = WinReplaceWindowString(box, fitted.data());
  WinSetWindowSize(box, kDescW, kDescH);
  ScrSetFont(kFontSmall);
  return e;
}

// With the slider at 2, the second line stands for link 3. The result is not checked against the
// number of links; LinkLineProc relies on NETGetActiveLink returning null for that.
u16 NscLineToLinkIndex(WindowID line) { return static_cast<u16>(line - kNscFirstLinkLine + SliderValue()); }

// The reverse of NscLineToLinkIndex. `line` is written only when the answer is 1, so callers set
// it to 0 beforehand or test the result.
u16 NscLinkLineVisible(u16 link, WindowID* line) {
  const u16 first = SliderValue();
  if (link >= NETCountActiveLinks() || link < first || link >= first + kNscLinkLines) return 0;
  *line = static_cast<WindowID>(kNscFirstLinkLine + link - first);
  return 1;
}

u16 NscIsSelectedLinkCurrent() {
  // The selection is converted to a table index first, since the current link is given as one.
  return gNetSetup.selected != kNscNoLink && TableIndexOfAvailable(gNetSetup.selected) == NETGetCurrentLink() ? 1 : 0;
}

u16 NscGetSelectedLink() { return gNetSetup.selected; }

// Makes the selected link the current one and records it in the link file. The old link's section
// gets ENABLED=NO and the new one's YES, then three of the new section's values are copied to
// GLOBAL. With no selection, or with the current link chosen again, neither the links nor the file
// are touched.
void NscApplyLinkChoice() {
  const u16 current = NETGetCurrentLink();
  const u16 chosen = gNetSetup.selected == kNscNoLink ? kNoLink : TableIndexOfAvailable(gNetSetup.selected);
  if (chosen == kNoLink || chosen == current) return;
  // The name serves as the section's title in the file, so a link without one cannot be written.
  if (current != kNoLink && NETGetLinkName(current) != nullptr) {
    NETDisableLink(current);
    IniWriteString(kLinkFile, NETGetLinkName(current), "ENABLED", "NO");
  }
  // The old link is disabled before the new one is enabled, so this method never has both enabled
  // at once.
  NETEnableLink(chosen);
  NETSetCurrentLink(chosen);
  const char* section = NETGetLinkName(chosen);
  IniWriteString(kLinkFile, section, "ENABLED", "YES");
  char value[kIniValueSize] = {};
  // An empty value counts as missing and is replaced by the language's default text.
  const bool description = IniGetString(kLinkFile, section, "DESCRIPTION", value) == 1 && value[0] != '\0';
  IniWriteString(kLinkFile, "GLOBAL", "DESCRIPTION",
                 description ? value : WinGetTextFromID(kTxtDefaultLinkDescription));
  // The buffer serves three reads and is cleared between them, so nothing of the description can
  // pass for the link's name.
  std::memset(value, 0, sizeof value);
  const bool name = IniGetString(kLinkFile, section, "LINKNAME", value) == 1 && value[0] != '\0';
  IniWriteString(kLinkFile, "GLOBAL", "LINKNAME", name ? value : WinGetTextFromID(kTxtNoLinkName));
  std::memset(value, 0, sizeof value);
  // Here only the key's presence counts: an empty value is copied as it is, and "3" is written
  // only when the key is missing.
  const bool windows = IniGetString(kLinkFile, section, "ConnectWindows", value) == 1;
  IniWriteString(kLinkFile, "GLOBAL", "ConnectWindows", windows ? value : "3");
}

i16 NscNetSetupScreenProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg == kWmChar && wParam == kKeyEscape) {
    // Esc closes an open dialogue first and leaves the screen only on a further press.
    if (WinIsMessageDialogOpen() != 0) {
      WinCloseMessageDialog();
    } else if (const WinHandle leave = NscWindow(kNscLeaveButton);
               leave != 0 && (WinGetWindowStyle(leave) & kWsEnabled) != 0) {
      // Leaving goes through the button's own procedure, so the link choice is applied as with a
      // click. The screen may be destroyed during this call, so `hwnd` is not used afterwards.
      WinSendMessage(leave, kWmLeftUp, 0, 0);
    }
    return 0;
  }
  return WinBitmapWindowProc(hwnd, msg, wParam, lParam);
}
