/*
 * Lays out sliders, an edit box, two lists, a radio group and a text channel on one screen and
 * logs how they react to input. The window classes registered here wrap the standard gadget
 * procedures: the wrapper lets the gadget handle a message, then looks at its new state to print a
 * value, a finished text or a group choice. Text in the channel is advanced by a delayed message
 * that the screen keeps sending itself until the channel is done. Value labels are found from
 * slider ids, so those ids must stay consecutive and in the order of the label array.
 */
#include "testscreens/gadgetscreen.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/errors.h"
#include "core/memory.h"
#include "display/draw.h"
#include "display/font.h"
#include "anim/teletype.h"
#include "platform/system.h"
#include "window/editbox.h"
#include "window/gadget.h"
#include "window/listview.h"
#include "window/slider.h"
#include "window/window.h"
#include "window/wingeom.h"
#include "window/winlooks.h"
#include "window/winloop.h"
#include "window/winclassids.h"
#include "platform/statereset.h"

namespace {

constexpr u16 kScreenClass = kWcTest504;
constexpr u16 kSliderClass = kWcTest505;
constexpr u16 kEditClass = kWcTest506;
constexpr u16 kRadioClass = kWcTest507;
constexpr u16 kChannelClass = kWcTest508;
constexpr WindowMessage kTick = 1100;
constexpr u32 kTickMs = 30;

constexpr WindowID kChannelWindow = 1227;
constexpr WindowID kPanelWindow = 1237;

// Palette indices of the interface palette.
constexpr u8 kInkBackground = 67;
constexpr u8 kInkText = 32;
constexpr u8 kInkHighlight = 20;
constexpr u8 kInkPanel = 196;
constexpr u8 kInkDark = 1;
constexpr u8 kInkDisabled = 12;
constexpr u8 kInkPointer = 33;
constexpr u16 kLabelFont = kFontFutBcn10;

// The last ending printed for the text channel, kept so that an ending reported again on later
// ticks is printed once. It is -1 while none has been printed.
i16 g_lastReport = -1;
std::array<WinHandle, 3> g_valueLabels{};
const StateReset kGadgetScreenReset(kStateLayerTestScreens, [] {
  g_lastReport = -1;
  g_valueLabels = {};
});

void Log(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  std::printf("WINLOG %ld %u %u %u %u\n", os::ClockMs(),
              static_cast<unsigned>(WinGetWindowIDFromWinHandle(hwnd)), static_cast<unsigned>(msg),
              static_cast<unsigned>(wParam), static_cast<unsigned>(lParam));
  std::fflush(stdout);
}

WinHandle Create(WindowID wid, u16 classId, u32 style, u16 x, u16 y, u16 w, u16 h,
                 WinHandle parent, u16 maxChildren = 0) {
  WinHandle hwnd = 0;
  if (const ErrorCode error =
          WinCreateWindow(&hwnd, wid, classId, style, x, y, w, h, parent, maxChildren);
      error != kErrNone) {
    ErrFatalError(error);
  }
  return hwnd;
}

// The label font is selected before the window is created and given its text, so a label does not
// depend on whichever font the caller left current.
WinHandle Label(WinHandle parent, u16 x, u16 y, const char* text, u8 colour = kInkText) {
  ScrSetFont(kLabelFont);
  const WinHandle label = Create(WinGetUniqueWindowID(), 4, kWsEnabled, x, y, 0, 0, parent);
  WinSetWindowString(label, text, kTxfTight | kTxfLeft);
  WinSetTextColours(label, colour, kInkBackground);
  return label;
}

void ShowValue(WinHandle slider) {
  const WindowID wid = WinGetWindowIDFromWinHandle(slider);
  // The id's distance from the first slider is the label index. An id just below the first wraps
  // to 65535 in 16 bits, so the single upper bound check in the next line rejects ids on both
  // sides. A handle of 0 means that the label has not been made yet.
  const u16 index = static_cast<u16>(wid - kGadgetSteppedId);
  if (index >= g_valueLabels.size() || g_valueLabels[index] == 0) return;
  char text[32];
  std::snprintf(text, sizeof text, "Value %u", static_cast<unsigned>(GadGetSliderValue(slider)));
  WinSetWindowString(g_valueLabels[index], text, kTxfTight | kTxfLeft);
}

i16 ScreenProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  // Ticks are handled ahead of the logging below; otherwise a line would be printed every 30 ms
  // and bury the messages of interest.
  if (msg == kTick) {
    const i16 report = TtyUpdateChannel(0, nullptr);
    // Running (0 or 2, by whether the channel waited this time) is not news; the ends are.
    if ((report == kTtyTextDoneSpeaking || report == kTtyAllDone) && report != g_lastReport) {
      std::printf("TTYLOG %ld %d\n", os::ClockMs(), report);
      std::fflush(stdout);
      g_lastReport = report;
    }
    // Each tick posts the next one, so the chain ends by itself once everything is done. The end
    // of speech alone does not stop it.
    if (report != kTtyAllDone) WinPostDelayedMessage(kTickMs, hwnd, kTick, 0, 0);
    return 0;
  }
  Log(hwnd, msg, wParam, lParam);
  if (msg == kWmPaint && WinIsWindowVisible(hwnd)) {
    ScrFillRect(0, kInkBackground, 0, 0, 640, 480);
    ScrSetFont(kLabelFont);
    ScrSetTextColour(kInkHighlight);
    ScrSetTextSecondColour(kInkBackground);
    ScrDrawTextLine("Dialog gadgets", 40, 16, nullptr);
  }
  return WinDefWindowProc(hwnd, msg, wParam, lParam);
}

i16 SliderProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  // Paint messages go straight to the gadget, unlogged, so repaints do not fill the log.
  if (msg == kWmPaint) return GadSliderBarProc(hwnd, msg, wParam, lParam);
  Log(hwnd, msg, wParam, lParam);
  const i16 result = GadSliderBarProc(hwnd, msg, wParam, lParam);
  // The range test relies on the slider command codes lying together between these two. Such a
  // command is logged twice: first as it arrived, and here, after the gadget has acted on it, with
  // the slider's new value in place of lParam.
  if (msg == kWmCommand && wParam >= kGadSliderStepDown && wParam <= kGadSliderDragEnd) {
    Log(hwnd, msg, wParam, GadGetSliderValue(hwnd));
    ShowValue(hwnd);
    WinRepaintAll();
  }
  return result;
}

i16 EditProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg == kWmPaint) return GadEditBoxProc(hwnd, msg, wParam, lParam);
  Log(hwnd, msg, wParam, lParam);
  // The edit state is read before and after the gadget sees the message. A typed character that
  // takes it from editing to not editing has finished the entry, and just then is the text
  // printed; an edit ended in another way prints nothing.
  const u16 wasEditing = GadGetEditState(nullptr);
  const i16 result = GadEditBoxProc(hwnd, msg, wParam, lParam);
  if (msg == kWmChar && wasEditing && GadGetEditState(nullptr) == 0) {
    u32 length = 0;
    WinGetWindowTextLength(hwnd, &length);
    // One byte more than the length leaves room for the closing zero, so an empty box still has a
    // valid buffer.
    std::string text(length + 1, '\0');
    WinGetWindowText(hwnd, text.data());
    std::printf("GADTEXT %u %s\n", static_cast<unsigned>(WinGetWindowIDFromWinHandle(hwnd)),
                text.c_str());
    std::fflush(stdout);
  }
  return result;
}

// A screen's radio button: a click toggles it, and one that comes on is made the group's only
// choice.
i16 RadioProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  const i16 result = GadRadioButtonProc(hwnd, msg, wParam, lParam);
  if (msg == kWmLeftUp && GadGetRadioState(hwnd) != 0) {
    // The button's parent is the group window. It gets the handle of the button that came on,
    // which tells it which one to keep.
    WinSendMessage(WinGetParent(hwnd), kWmCommand, kGadRadioSelect, hwnd);
    WinRepaintAll();
  }
  return result;
}

// Rows are called with their key first. The standard row procedure takes no key, so this adapter
// drops it.
i16 RowProc(u32 /*key*/, WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  return GadListViewRowProc(hwnd, msg, wParam, lParam);
}

WinHandle Slider(WindowID wid, WinHandle parent, u16 x, u16 y, u16 w, u16 h, u16 flags,
                 u16 steps, u16 position) {
  const WinHandle slider = Create(wid, kSliderClass, kWsEnabled, x, y, w, h, parent, 4);
  GadDefineSliderBar(slider, flags, steps, position);
  return slider;
}

// A row takes two memory blocks: one for the text, whose handle is stored in the row, and one for
// the encoded row, whose handle goes to the list. Neither is freed here, because the list goes on
// using them after this returns.
void AddRow(WindowID list, u32 key, const std::string& text) {
  ListViewRow row;
  row.key = key;
  row.textFlags = kTxfTight | kTxfLeft;
  char* raw = nullptr;
  if (const ErrorCode error = MemAllocateMemory(static_cast<u32>(text.size() + 1), &row.text, &raw,
                                                MID_WIN, 0);
      error != kErrNone) {
    ErrFatalError(error);
  }
  std::memcpy(raw, text.c_str(), text.size() + 1);
  row.state = kGadRowEnabled;
  row.colours = {kInkHighlight, kInkPointer, kInkText, kInkPanel, kInkDisabled, kInkPanel};
  MemHandle item = 0;
  u8* data = nullptr;
  if (const ErrorCode error = MemAllocateMemory(kListViewRowSize, &item, &data, MID_WIN, 0);
      error != kErrNone) {
    ErrFatalError(error);
  }
  GadEncodeListRow(row, data);
  GadListViewAddItem(list, item, 2);
}

WinHandle List(WindowID wid, WinHandle parent, u16 left, u16 top, u16 right, u16 bottom,
               u16 rows, const char* name) {
  // A bevelled panel behind the list, not enabled so that clicks pass through it to the list.
  const WinHandle panel = Create(WinGetUniqueWindowID(), 20, 0,
                                 static_cast<u16>(left - 4), static_cast<u16>(top - 4),
                                 static_cast<u16>(right - left + 8),
                                 static_cast<u16>(bottom - top + 10), parent);
  // The panel stands out 4 pixels at the left, top and right and 6 at the bottom: a list from (40,
  // 224) to (240, 324) gets a panel at (36, 220), 208 by 110.
  GadSetRectInfo(panel, kGadRectBevelled, kInkPanel, kInkDark);
  ListViewHeader header;
  // Five rows show at a time, so the list of 3 leaves space empty while the list of 12 has to
  // scroll.
  header.visibleRows = 5;
  header.rowProc = &RowProc;
  header.rowFont = static_cast<u8>(kLabelFont);
  WinHandle list = 0;
  if (const ErrorCode error =
          GadCreateListView(wid, &list, parent, left, top, right, bottom, &header, 5, 6);
      error != kErrNone) {
    ErrFatalError(error);
  }
  for (u16 i = 0; i < rows; ++i) {
    // Keys and the numbers in the text both count from 1: the first row of the short list has key
    // 1 and reads "Short row 1".
    AddRow(wid, i + 1u, std::string(name) + " row " + std::to_string(i + 1));
  }
  // One refresh after the last row is enough for the whole list.
  WinSendMessage(list, kWmCommand, kGadListRefresh, 0);
  return list;
}

// The stand-in panel behind the text channel: a picture of its own, made here in the screen's
// pixels, framed and shaded from top to bottom.
void MakePanel(WinHandle parent) {
  constexpr u16 kW = 240;
  constexpr u16 kH = 84;
  const WinHandle panel = Create(kPanelWindow, 2, kWsEnabled, 30, 360, 0, 0, parent);
  MemHandle pixels = 0;
  u8* data = nullptr;
  // Two bytes a pixel: 240 * 84 * 2 = 40320 bytes.
  if (const ErrorCode error = MemAllocateMemory(kW * kH * 2, &pixels, &data, MID_WIN, 0);
      error != kErrNone) {
    ErrFatalError(error);
  }
  for (u16 y = 0; y < kH; ++y) {
    for (u16 x = 0; x < kW; ++x) {
      // The border is two pixels wide. Inside it the shade follows the row in whole-number steps:
      // row 2 gives 197, row 42 gives 201 and row 81 gives 204.
      const bool edge = x < 2 || y < 2 || x >= kW - 2 || y >= kH - 2;
      // The slate ramp runs from 192; 196 is a named colour of its own and is skipped.
      const u8 colour = edge ? kInkHighlight : static_cast<u8>(197 + y * 8 / kH);
      // The picture holds screen pixels, not palette indices, so each colour is converted before
      // it is stored.
      const u16 pixel = ScrColourToPixel(colour);
      std::memcpy(data + (y * kW + x) * 2u, &pixel, 2);
    }
  }
  BitmapInfo info;
  info.format = WinScreenFormatCode();
  info.width = kW;
  info.height = kH;
  info.pixels = pixels;
  WinSetWindowImage(panel, &info);
  // The channel's window sits at the panel's offset (9, 16), where its background comes from.
  Create(kChannelWindow, kChannelClass, kWsEnabled, 39, 376, 196, 52, parent);
}

}  // namespace

// Window creation and allocation errors go to ErrFatalError in the helpers, so the one value
// returned here is kErrNone.
ErrorCode WinOpenGadgetScreen() {
  WinRegisterClass(kScreenClass, 0, &ScreenProc);
  WinRegisterClass(kSliderClass, 2, &SliderProc);
  WinRegisterClass(kEditClass, 2, &EditProc);
  WinRegisterClass(kRadioClass, 2, &RadioProc);
  WinRegisterClass(kChannelClass, 2, &TtyWindowProc);
  const WinHandle screen = Create(kGadgetScreenId, kScreenClass, kWsEnabled, 0, 0, 640, 480,
                                  kWinRootHandle, 40);

  // Sliders, their names and values.
  Label(screen, 40, 48, "Stepped 10, 20, 30");
  const WinHandle stepped = Slider(kGadgetSteppedId, screen, 40, 70, 240, 17, 0, 3, 0);
  u16 count = 0;
  MemHandle table = 0;
  // The slider's own step table is fetched and overwritten in place with three 32-bit values. The
  // count of 3 given to Slider above must match this array, or the copy would not fit the table.
  // The thumb is updated afterwards, since it was placed before these values were there.
  GadGetSliderSteps(stepped, &count, &table);
  u8* values = nullptr;
  MemGetPointerFromID(table, &values);
  const u32 steps[3] = {10, 20, 30};
  std::memcpy(values, steps, sizeof steps);
  GadUpdateSliderThumb(stepped);
  g_valueLabels[0] = Label(screen, 290, 70, "");

  Label(screen, 40, 98, "Continuous 10 to 20");
  const WinHandle continuous = Slider(kGadgetContinuousId, screen, 40, 120, 240, 17, 1, 0, 0);
  // The last argument picks the end of the range: 0 sets the lower limit, 1 the upper.
  GadSetSliderLimit(continuous, 10, 0);
  GadSetSliderLimit(continuous, 20, 1);
  // 50 lies above the upper limit of 20, so the label beside this slider shows what the gadget
  // makes of a value out of range.
  GadSetSliderValue(continuous, 50);
  g_valueLabels[1] = Label(screen, 290, 120, "");

  const WinHandle vertical =
      Slider(kGadgetVerticalId, screen, 360, 60, 17, 150, kGadSliderVertical, 0, 0);
  GadSetSliderLimit(vertical, 0, 0);
  GadSetSliderLimit(vertical, 100, 1);
  g_valueLabels[2] = Label(screen, 340, 214, "");
  // The labels are created empty and after their sliders, so they are filled here, once all three
  // handles are stored.
  for (const WinHandle slider : {stepped, continuous, vertical}) ShowValue(slider);

  // The edit box.
  Label(screen, 40, 148, "Name");
  ScrSetFont(kLabelFont);
  const WinHandle edit = Create(kGadgetEditId, kEditClass, kWsEnabled, 40, 166, 240, 20, screen);
  WinSetWindowString(edit, "", kTxfTight | 1);
  WinSetTextColours(edit, kInkText, kInkDark);
  WinSetTextThirdColour(edit, kInkHighlight);

  // The lists.
  List(kGadgetShortListId, screen, 40, 224, 240, 324, 3, "Short");
  List(kGadgetLongListId, screen, 320, 250, 560, 350, 12, "Long");

  // The radio group in its frame.
  const WinHandle group = Create(kGadgetRadioGroupId, 22, kWsEnabled, 420, 60, 180, 96, screen, 6);
  static constexpr const char* kChoices[3] = {"Links", "Parkland", "Desert"};
  for (u16 i = 0; i < 3; ++i) {
    const u16 y = static_cast<u16>(70 + i * 28);
    const WinHandle radio =
        Create(WinGetUniqueWindowID(), kRadioClass, kWsEnabled, 432, y, 0, 0, group);
    // The loop index doubles as the starting state, so the buttons begin in states 0, 1 and 2.
    GadSetRadioState(radio, i);
    Label(group, 456, y, kChoices[i]);
  }
  // The frame is created without a size and then told to surround the group, which must therefore
  // exist already. It is not enabled, so clicks reach the buttons inside it.
  const WinHandle frame = Create(kGadgetFrameId, 20, 0, 0, 0, 0, 0, screen);
  GadSetRectInfo(frame, kGadRectFramed, kInkHighlight, 2);
  WinSendMessage(frame, kWmCommand, kGadRectSurround, group);

  // The text channel over its panel.
  MakePanel(screen);
  TtyInitChannels();
  TtyClearChannel(0);
  // The start folder's own file, as the lessons' texts are.
  TtyLoadChannelText(0, "TTYTEST.TXT", "Gadgets");
  // Cleared before the first tick so that opening the screen again prints the endings again.
  g_lastReport = -1;
  WinPostDelayedMessage(kTickMs, screen, kTick, 0, 0);

  WinRepaintAll();
  return kErrNone;
}
