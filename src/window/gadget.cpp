/*
 * Provides the window procedures of radio buttons, radio groups and filled rectangles, and finds
 * the procedure for the other gadget classes by id. A radio button or rectangle keeps its state in
 * a memory record allocated at creation, with the handle in data word 0; functions load a copy,
 * change it and store it back, after a check that the block has the expected owner. The radio
 * pictures are shared by all radio buttons, so GadInitialise must run before one is sized or
 * painted. The helpers at the end serve other gadget modules as well.
 */
#include "window/gadget.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/entry.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/gamecfg.h"
#include "core/memory.h"
#include "display/draw.h"
#include "display/picture.h"
#include "display/screen.h"
#include "platform/system.h"
#include "window/editbox.h"
#include "window/listview.h"
#include "window/winlooks.h"
#include "window/slider.h"
#include "window/wingeom.h"
#include "platform/statereset.h"
#include "window/winclassids.h"

namespace {

// A frame strip read at start-up: frames one above the other, each width x height pixels.
struct GadStrip {
  // 0 while no picture is loaded, in which case DrawStripFrame draws nothing.
  MemHandle pixels = 0;
  u16 width = 0;
  u16 height = 0;  // one frame
  u16 frames = 0;
};

// The module's state: one struct, which the tests' one reset makes fresh.
struct GadgetState {
  std::array<GadStrip, kGadRadioPictureCount> radioPictures{};
  u16 bytesPerPixel = 2;
};
GadgetState gGadget;

// Radio button record (MID_RADIO_B).
struct RadioData {
  u16 unused = 0;
  u16 style = 0;     // low 3 bits: the picture
  u16 selected = 0;  // 0 or 1
};

// Filled rectangle record (MID_RECT_INFO).
struct RectData {
  u16 unused = 0;
  u16 flags = 0;
  u8 colour = 0;
  // Its meaning depends on the flags: the frame's thickness when only framed, but a colour when
  // filled and framed or when bevelled.
  i16 second = 0;
};

// The first failure is reported and stops the loop, so the pictures after it stay empty.
void LoadRadioPictures() {
  for (u16 i = 0; i < kGadRadioPictureCount; ++i) {
    char name[16];
    // The index counts from 0 but the file names from 1: index 0 reads RADB0011.EGB and index 6
    // reads RADB0071.EGB.
    std::snprintf(name, sizeof name, "RADB00%u1.EGB", static_cast<unsigned>(i + 1));
    const std::string path = std::string(GcfGetDataPath(0)) + name;
    GadStrip& strip = gGadget.radioPictures[i];
    AnmHeader header{};
    const ErrorCode code = ScrLoadAnm(path.c_str(), &strip.pixels, &header);
    if (code != kErrNone) {
      GadFailPicture(code, path.c_str());
      return;
    }
    strip.width = header.width;
    strip.height = header.height;
    strip.frames = header.frames;
    // Painting reads frame 1 (selected): a strip of fewer frames would be read past its end.
    if (strip.frames < 2) {
      GadFailPicture(kErrBadPicture, path.c_str());
      return;
    }
  }
}

void FreeRadioPictures() {
  for (GadStrip& strip : gGadget.radioPictures) {
    MemFreeMemory(&strip.pixels);
    // Clears the sizes and the frame count as well, so nothing goes on using the dimensions of a
    // freed picture.
    strip = GadStrip{};
  }
}

// Draws one frame of a strip at (x, y), skipping key-colour pixels.
void DrawStripFrame(const GadStrip& strip, u16 frame, i16 x, i16 y) {
  if (strip.pixels == 0 || frame >= strip.frames) return;
  const u32 frameBytes = static_cast<u32>(strip.width) * strip.height * gGadget.bytesPerPixel;
  // The block must hold every frame up to the wanted one. With frames of 20 by 10 at 2 bytes a
  // pixel, frame 1 starts at byte 400 and needs 800 bytes in all.
  if (MemGetSizeofMemoryBlock(strip.pixels) < frameBytes * (frame + 1u)) return;
  const u8* pixels = nullptr;
  MemGetPointerFromID(strip.pixels, &pixels);
  ScrBlitMasked(pixels + frameBytes * frame, x, y, static_cast<i16>(strip.width),
                static_cast<i16>(strip.height));
}

// ---- radio buttons ------------------------------------------------------------------------------

MemHandle RadioRecord(WinHandle hwnd) { return GadGetCheckedRecord(hwnd, 0, MID_RADIO_B); }

// Style bits 0-2 pick one of the seven pictures; the eighth value has none and shows the first.
const GadStrip& RadioPicture(u16 style) {
  return gGadget.radioPictures[(style & 7) % kGadRadioPictureCount];
}

void PaintRadio(WinHandle hwnd, u16 wParam) {
  // Without a record RadioRecord would be fatal, so a window whose data word is still 0 is simply
  // not painted.
  if (!WinIsWindowVisible(hwnd) || WinGetDataWord(hwnd, 0) == 0) return;
  const RadioData radio = GadLoadRecord<RadioData>(RadioRecord(hwnd));
  GadPreparePaint(wParam);
  const WindowRecord& window = WinGetRecord(hwnd);
  DrawStripFrame(RadioPicture(radio.style), radio.selected ? 1 : 0, static_cast<i16>(window.x),
                 static_cast<i16>(window.y));
  ScrClearWriteToDisplay(0);
}

// ---- filled rectangles --------------------------------------------------------------------------

MemHandle RectRecord(WinHandle hwnd) { return GadGetCheckedRecord(hwnd, 0, MID_RECT_INFO); }

// The flags can be combined and are drawn in a fixed order: fill, frame, bevel. The children come
// last so that they lie on top.
void PaintRect(WinHandle hwnd, u16 wParam, u32 lParam) {
  if (!WinIsWindowVisible(hwnd) || WinGetDataWord(hwnd, 0) == 0) return;
  const RectData rect = GadLoadRecord<RectData>(RectRecord(hwnd));
  GadPreparePaint(wParam);
  const WindowRecord& window = WinGetRecord(hwnd);
  const i16 x = static_cast<i16>(window.x);
  const i16 y = static_cast<i16>(window.y);
  const i16 w = static_cast<i16>(window.w);
  const i16 h = static_cast<i16>(window.h);
  if ((rect.flags & kGadRectFilled) != 0) ScrFillRect(0, rect.colour, x, y, w, h);
  if ((rect.flags & kGadRectFramed) != 0) {
    if ((rect.flags & kGadRectFilled) != 0) {
      // With a fill, colour is already used for the inside, so second supplies the frame's colour
      // and the thickness is fixed at 1.
      GadFrameRect(static_cast<u8>(rect.second), x, y, w, h, 1);
    } else {
      // Without a fill, second is the thickness. The clamp turns 0 or a negative value into a
      // one-pixel frame.
      const i16 thickness = std::clamp<i16>(rect.second, 1, 250);
      GadFrameRect(rect.colour, x, y, w, h, thickness);
    }
  }
  // Three one-pixel frames, each a pixel further in, coloured 1, second and 1, give the bevelled
  // edge.
  if ((rect.flags & kGadRectBevelled) != 0) {
    GadFrameRect(1, x, y, w, h, 1);
    GadFrameRect(static_cast<u8>(rect.second), static_cast<i16>(x + 1), static_cast<i16>(y + 1),
                 static_cast<i16>(w - 2), static_cast<i16>(h - 2), 1);
    GadFrameRect(1, static_cast<i16>(x + 2), static_cast<i16>(y + 2), static_cast<i16>(w - 4),
                 static_cast<i16>(h - 4), 1);
    // The three frames take 3 pixels from each side: a 20 by 10 window leaves 14 by 4 to fill, and
    // one of 6 or less in either direction leaves nothing.
    if (w > 6 && h > 6) {
      ScrFillRect(0, rect.colour, static_cast<i16>(x + 3), static_cast<i16>(y + 3),
                  static_cast<i16>(w - 6), static_cast<i16>(h - 6));
    }
  }
  ScrClearWriteToDisplay(0);
  GadForEachChild(hwnd, [wParam, lParam](WinHandle child) {
    if (WinIsWindowVisible(child)) WinSendMessage(child, kWmPaint, wParam, lParam);
  });
}

}  // namespace

// ---- start-up and shutdown ------------------------------------------------------------------

ErrorCode GadInitialise() {
  // Falls back to 2 when the display reports 0, since a zero would make every frame size 0.
  gGadget.bytesPerPixel = ScrGetBytesPerPixel() != 0 ? ScrGetBytesPerPixel() : 2;
  // Releases the pictures of an earlier call, so initialising again does not lose their blocks.
  FreeRadioPictures();
  LoadRadioPictures();
  // Only the slider's result is returned; a failing radio picture has already been reported
  // through GadFailPicture.
  return GadLoadSliderPictures();
}

void GadShutdown() {
  FreeRadioPictures();
  GadFreeSliderPictures();
}

// Returns null for a class that is not listed, so the caller must test the result before calling
// through it.
WindowProc GadGetClassProc(u16 classId) {
  switch (classId) {
    case kWcSlider:
      return &GadSliderBarProc;
    case kWcSliderArrow:
      return &GadSliderArrowProc;
    case kWcSliderTrack:
      return &GadSliderTrackProc;
    case kWcSliderThumb:
      return &GadSliderThumbProc;
    case kWcRadio:
      return &GadRadioButtonProc;
    case kWcRect:
      return &GadRectProc;
    case kWcRadioGroup:
      return &GadRadioGroupProc;
    case kWcEditBox:
      return &GadEditBoxProc;
    case kWcHandleList:
      return &GadHandleListProc;
    case kWcListView:
      return &GadListViewProc;
    case kWcListScroll:
      return &GadListViewScrollProc;
    case kWcListRow:
      return &GadListViewRowWindowProc;
    default:
      return nullptr;
  }
}

void GadFreeGadgetRecord(MemHandle record) {
  u8 owner = 0;
  MemGetMemoryID(record, &owner);
  // A slider's record has a value table of its own, which must be freed while the record can still
  // be read.
  if (owner == MID_SLIDERBAR) GadFreeSliderValueTable(record);
  // record is this function's own copy, so a data word that held the handle keeps the old value
  // and must be dealt with by the caller.
  MemFreeMemory(&record);
}

// ---- radio buttons ------------------------------------------------------------------------------

i16 GadRadioButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  switch (msg) {
    case kWmCreate:
      GadAllocateRecord(hwnd, 0, sizeof(RadioData), MID_RADIO_B);
      return 1;
    case kWmPaint:
      PaintRadio(hwnd, wParam);
      return 0;
    case kWmLeftUp: {
      // The click flips the state through the same command that selecting and deselecting send, so
      // the record's selected field is written in one place.
      const u16 selected = GadGetRadioState(hwnd) ? 0 : 1;
      WinSendMessage(hwnd, kWmCommand, kGadRadioSetState, selected);
      WinRepaintWindow(hwnd);
      return 0;
    }
    case kWmSelect:
      // The default handling comes first for the window itself; the record is then brought into
      // line.
      WinDefWindowProc(hwnd, msg, wParam, lParam);
      WinSendMessage(hwnd, kWmCommand, kGadRadioSetState, 1);
      return 0;
    case kWmDeselect:
      WinDefWindowProc(hwnd, msg, wParam, lParam);
      WinSendMessage(hwnd, kWmCommand, kGadRadioSetState, 0);
      return 0;
    case kWmCommand:
      if (wParam == kGadRadioSetState) {
        const MemHandle handle = RadioRecord(hwnd);
        RadioData radio = GadLoadRecord<RadioData>(handle);
        // Any non-zero value is stored as 1, because PaintRadio takes the picture frame from this
        // field.
        radio.selected = lParam != 0 ? 1 : 0;
        GadStoreRecord(handle, radio);
        return 0;
      }
      return WinDefWindowProc(hwnd, msg, wParam, lParam);
    default:
      return WinDefWindowProc(hwnd, msg, wParam, lParam);
  }
}

u16 GadGetRadioState(WinHandle hwnd) {
  return GadLoadRecord<RadioData>(RadioRecord(hwnd)).selected;
}

// Sets the picture style and leaves the selected field alone. The window takes the size of one
// frame, so with pictures not yet loaded it would become 0 by 0.
void GadSetRadioState(WinHandle hwnd, u16 style) {
  const MemHandle handle = RadioRecord(hwnd);
  RadioData radio = GadLoadRecord<RadioData>(handle);
  radio.style = style;
  GadStoreRecord(handle, radio);
  const GadStrip& strip = RadioPicture(style);
  WinSetWindowSize(hwnd, strip.width, strip.height);
}

i16 GadRadioGroupProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  switch (msg) {
    case kWmEnable:
    case kWmDisable:
      // With wParam 1 the message goes to the children and the group's own style stays as it is;
      // with other values only the group's enabled bit changes.
      if (wParam == 1) {
        WinSendMessageToChildren(hwnd, msg, wParam, lParam);
      } else {
        const u32 style = WinGetWindowStyle(hwnd);
        WinSetWindowStyle(hwnd, msg == kWmEnable ? (style | kWsEnabled) : (style & ~kWsEnabled));
      }
      return 1;
    case kWmCommand:
      if (wParam == kGadRadioSelect) {
        // The low 16 bits carry the chosen child. Every other child is told to deselect, so a
        // handle that is no child of the group, such as 0, deselects them all.
        const WinHandle chosen = static_cast<WinHandle>(lParam & 0xFFFF);
        GadForEachChild(hwnd, [chosen](WinHandle child) {
          WinSendMessage(child, child == chosen ? kWmSelect : kWmDeselect, 0, 0);
        });
        return 0;
      }
      return WinDefWindowProc(hwnd, msg, wParam, lParam);
    default:
      return WinDefWindowProc(hwnd, msg, wParam, lParam);
  }
}

// Returns the first selected child in slot order, or 0 when there is none.
WinHandle GadGetSelectedChild(WinHandle hwnd) {
  u16 count = 0;
  const u16* slots = WinGetChildSlots(hwnd, &count);
  for (u16 i = 0; i < count; ++i) {
    const WinHandle child = slots[i];
    if (child != 0 && WinIsValidHandle(child) && (WinGetWindowStyle(child) & kWsSelected) != 0) {
      return child;
    }
  }
  return 0;
}

// ---- filled rectangles --------------------------------------------------------------------------

i16 GadRectProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  switch (msg) {
    case kWmCreate:
      GadAllocateRecord(hwnd, 0, sizeof(RectData), MID_RECT_INFO);
      return 1;
    case kWmEnable:
    case kWmDisable:
      // Enable and disable messages are swallowed, so a rectangle's style does not follow those
      // sent to its parent's children.
      return 0;
    case kWmPaint:
      PaintRect(hwnd, wParam, lParam);
      return 0;
    case kWmCommand:
      if (wParam == kGadRectSurround) {
        const WinHandle other = static_cast<WinHandle>(lParam & 0xFFFF);
        const WindowRecord& around = WinGetRecord(other);
        WindowRecord& self = WinGetRecord(hwnd);
        // Places the rectangle one pixel outside the other window on each side: around 50 by 20 at
        // (100, 80) it becomes 52 by 22 at (99, 79). The record is written directly and no repaint
        // is requested.
        self.x = static_cast<u16>(around.x - 1);
        self.y = static_cast<u16>(around.y - 1);
        self.w = static_cast<u16>(around.w + 2);
        self.h = static_cast<u16>(around.h + 2);
        return 0;
      }
      if (wParam == kGadRectPutAway) {
        // Calls the default procedure directly, since a disable message sent to this window would
        // be swallowed by the case above.
        WinDefWindowProc(hwnd, kWmHide, 0, 0);
        WinDefWindowProc(hwnd, kWmDisable, 0, 0);
        return 0;
      }
      return WinDefWindowProc(hwnd, msg, wParam, lParam);
    default:
      return WinDefWindowProc(hwnd, msg, wParam, lParam);
  }
}

// Replaces all three values together. Nothing is repainted here, so the change shows at the next
// paint.
void GadSetRectInfo(WinHandle hwnd, u16 flags, u8 colour, i16 second) {
  const MemHandle handle = RectRecord(hwnd);
  RectData rect = GadLoadRecord<RectData>(handle);
  rect.flags = flags;
  rect.colour = colour;
  rect.second = second;
  GadStoreRecord(handle, rect);
}

void GadSetRectColour(WinHandle hwnd, u8 colour) {
  const MemHandle handle = RectRecord(hwnd);
  RectData rect = GadLoadRecord<RectData>(handle);
  rect.colour = colour;
  GadStoreRecord(handle, rect);
}

u8 GadGetRectColour(WinHandle hwnd) { return GadLoadRecord<RectData>(RectRecord(hwnd)).colour; }

// Draws four bars that do not overlap: the top and bottom run the full width and the sides fill
// the height between them. At 100 by 50 and thickness 3 the sides are 44 high, starting 3 below
// the top.
void GadFrameRect(u8 colour, i16 x, i16 y, i16 width, i16 height, i16 thickness) {
  const i32 side = static_cast<i32>(height) - 2 * static_cast<i32>(thickness);
  // A bar whose size comes out negative (a rectangle thinner than twice the thickness) is
  // skipped rather than handed to the fill routine.
  const auto bar = [colour](i32 bx, i32 by, i32 bw, i32 bh) {
    if (bw <= 0 || bh <= 0) return;
    ScrFillRect(0, colour, static_cast<i16>(bx), static_cast<i16>(by), static_cast<i16>(bw),
                static_cast<i16>(bh));
  };
  bar(x, y, width, thickness);
  bar(x, y + thickness, thickness, side);
  bar(x + width - thickness, y + thickness, thickness, side);
  bar(x, y + height - thickness, width, thickness);
}

// ---- helpers ----------------------------------------------------------------------------------

ErrorCode GadLoadTextFile(WinHandle hwnd, u16 pathIndex, const char* name) {
  char path[1024];
  std::snprintf(path, sizeof path, "%s%s", GcfGetDataPath(pathIndex), name);
  u32 size = 0;
  if (FilGetFileSize(path, &size) != kErrNone) {
    ErrFatalMessage("Problem with using %s\n", path);
    return kErrFreeText;
  }
  int handle = -1;
  if (const ErrorCode code = FilOpen(&handle, path, kFilRead); code != kErrNone) return code;
  MemHandle block = 0;
  char* text = nullptr;
  // The extra byte holds the terminator that the file itself lacks.
  if (MemAllocateMemory(size + 1, &block, &text, MID_WIN, 0) != kErrNone) {
    FilClose(handle);
    ErrFatalMessage("Problem with using %s\n", path);
    return kErrFreeText;
  }
  // An empty file is not read at all; the zero-filled block already stands for an empty text.
  const i32 read = size > 0 ? FilRead(handle, text, size) : 0;
  FilClose(handle);
  // The block is zero-filled: a short read ends the text where the file's bytes did.
  if (read > 0 && static_cast<u32>(read) < size) text[read] = '\0';
  WinSetWindowString(hwnd, text, kTxfTight);
  MemFreeMemory(&block);
  return kErrNone;
}

void GadWaitForObject(os::Event* object) {
  if (object == nullptr) return;
  // Short slices with the pump between them, as the memory lock's wait does.
  while (!os::WaitEvent(object, 5)) {
    // Only the main thread pumps messages; other threads just go on waiting for the event.
    if (os::IsMainThread()) SysPumpMessages();
  }
}

// ---- for the gadget modules ---------------------------------------------------------------------

MemHandle GadGetCheckedRecord(WinHandle hwnd, u16 word, MemoryId owner) {
  const MemHandle handle = WinGetDataWord(hwnd, word);
  u8 id = 0;
  // The owner id catches a window of another class passed by mistake: its data word may hold a
  // valid block, but not one of this layout.
  if (handle == 0 || MemGetMemoryID(handle, &id) != kErrNone || id != owner) {
    ErrFatalError(kErrBadWindowHandle);
    return 0;
  }
  return handle;
}

// The record's fields are not set here. The block starts zero-filled, so a new radio button has
// style 0 and is not selected.
MemHandle GadAllocateRecord(WinHandle hwnd, u16 word, u32 size, MemoryId owner) {
  MemHandle handle = 0;
  if (const ErrorCode code =
          MemAllocateMemory(size, &handle, static_cast<void**>(nullptr), owner, 0);
      code != kErrNone) {
    ErrFatalError(code);
    return 0;
  }
  WinSetDataWord(hwnd, word, handle);
  return handle;
}

void GadPreparePaint(u16 wParam) {
  // Paint messages with wParam 2 leave the write-to-display setting as the sender arranged it; for
  // any other value it is cleared before drawing.
  if (wParam != 2) ScrClearWriteToDisplay(0);
}

u16 GadGetBytesPerPixel() { return gGadget.bytesPerPixel; }

// Turns a loader's code into a fatal error that names the file. Any code other than a failed open
// or a bad picture is reported as an allocation failure.
void GadFailPicture(ErrorCode code, const char* path) {
  if (code == kErrOpenFile) {
    ErrFatalError(kErrOpenFileNamed, path);
  } else if (code == kErrBadPicture) {
    ErrFatalError(kErrIncompatibleFile, path);
  } else {
    ErrFatalError(kErrAllocNamed, path);
  }
}
// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kGadgetReset(kStateLayerWindow, [] { gGadget = GadgetState{}; });
