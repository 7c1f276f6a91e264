/*
 * Builds a slider from child windows (two arrows, a track and, unless the flags forbid it, a
 * thumb) and keeps its position in a record on the slider's window. Releases on an arrow or the
 * track become step or page commands to the slider, which GadStepSlider turns into a new position
 * and GadUpdateSliderThumb into a thumb place. A drag works the other way round: it moves the
 * thumb window first and sets the position on release. The pictures and the drag state are shared
 * by all sliders, and the pictures must be loaded before GadDefineSliderBar, which takes sizes
 * from them.
 */
#include "window/slider.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/errors.h"
#include "core/gamecfg.h"
#include "core/input.h"
#include "core/memory.h"
#include "display/draw.h"
#include "display/picture.h"
#include "display/screen.h"
#include "window/winnet.h"
#include "window/gadget.h"
#include "window/winclasses.h"
#include "window/winlooks.h"
#include "window/winloop.h"
#include "window/wingeom.h"
#include "platform/statereset.h"

namespace {

// The slider's record (MID_SLIDERBAR), in data word 0.
struct SliderData {
  u16 unused = 0;
  // Picture set and orientation, as read by SetOf and IsVertical.
  u16 flags = 0;
  u16 stepCount = 0;  // 0: continuous
  // An index into the value table when stepCount is not 0, otherwise a fraction of the range from
  // 0 to 65535.
  u16 position = 0;
  // The limits count for a continuous slider only; a stepped one takes its values from the table.
  u32 minimum = 0;
  u32 maximum = 0;
  MemHandle valueTable = 0;  // stepCount u32 values (MID_WIN)
  WinHandle firstArrow = 0;
  WinHandle secondArrow = 0;
  WinHandle track = 0;
  // Stays 0 on a slider defined with kGadSliderNoThumb, so users of it test for 0 first.
  WinHandle thumb = 0;
};

// An arrow's record (MID_SLDARROW), in data word 0.
struct ArrowData {
  u16 unused = 0;
  u16 flags = 0;  // the slider's flags, kGadArrowSecond on the second arrow
  u16 state = 0;  // 0 disabled, 1 normal, 2 pressed
  u16 unused2 = 0;
};

// An arrow strip: three frames one above the other (disabled, normal, pressed).
struct ArrowStrip {
  MemHandle pixels = 0;
  u16 width = 0;        // one frame
  u16 frameHeight = 0;
  u16 frames = 0;
};
// A piece repeated along a track.
struct TrackPiece {
  MemHandle pixels = 0;
  u16 width = 0;
  u16 height = 0;
};

// SetOf reduces the set bits modulo this number, so a set number beyond the last wraps round
// instead of indexing outside the picture tables.
constexpr u16 kSets = 2;
constexpr u16 kDirections = 4;
// Indexed by set, then by DirectionOf: 0 and 1 are the first and second arrow of a horizontal
// slider, 2 and 3 those of a vertical one.
std::array<std::array<ArrowStrip, kDirections>, kSets> g_arrows{};
// [set][0] the horizontal piece (SLBARCL), [set][1] the vertical one (SLBARRW).
std::array<std::array<TrackPiece, 2>, kSets> g_pieces{};

// The drag, one at a time.
struct DragState {
  u16 dragging = 0;
  // 65535 in both coordinates stands for no last point; EndDrag puts it back.
  u16 lastX = 65535;
  u16 lastY = 65535;
  // Distance along the slider's axis from the thumb's left or top edge to the point where it was
  // grabbed. MoveDrag subtracts it so the thumb does not jump to the pointer.
  i16 grab = 0;
  // Lets the first held message of a drag through MoveDrag even if the pointer has not moved since
  // the press.
  u16 firstMove = 0;
  u16 cursorWasShown = 0;
  // Left, top, right and bottom limits for the pointer during the drag.
  std::array<i16, 4> clip{};
};
DragState g_drag;

MemHandle SliderRecord(WinHandle hwnd) { return GadGetCheckedRecord(hwnd, 0, MID_SLIDERBAR); }
// Returns a copy: a change to it reaches the window only through GadStoreRecord.
SliderData LoadSlider(WinHandle hwnd) { return GadLoadRecord<SliderData>(SliderRecord(hwnd)); }

MemHandle ArrowRecord(WinHandle arrow) { return GadGetCheckedRecord(arrow, 0, MID_SLDARROW); }
ArrowData LoadArrow(WinHandle arrow) { return GadLoadRecord<ArrowData>(ArrowRecord(arrow)); }

u16 SetOf(u16 flags) { return (flags & kGadSliderSetMask) % kSets; }
bool IsVertical(u16 flags) { return (flags & kGadSliderVertical) != 0; }

// The orientation picks the pair and kGadArrowSecond the member of it: a vertical slider's second
// arrow gives 2 + 1 = 3.
u16 DirectionOf(u16 flags) {
  const u16 second = (flags & kGadArrowSecond) != 0 ? 1 : 0;
  return IsVertical(flags) ? static_cast<u16>(2 + second) : second;
}

const ArrowStrip& StripOf(u16 flags) { return g_arrows[SetOf(flags)][DirectionOf(flags)]; }

// The value table locked for reading or writing; a slider without one where one is needed is
// fatal 56.
u32* ValueTable(const SliderData& slider) {
  if (slider.stepCount == 0 || slider.valueTable == 0 ||
      MemGetSizeofMemoryBlock(slider.valueTable) < 4u * slider.stepCount) {
    ErrFatalError(kErrBadWindowHandle);
    return nullptr;
  }
  u8* data = nullptr;
  MemGetPointerFromID(slider.valueTable, &data);
  return reinterpret_cast<u32*>(data);
}

// Copies the bytes instead of indexing the pointer, so the read does not depend on how the block
// is aligned.
u32 ReadValue(const u32* table, u16 index) {
  u32 value = 0;
  std::memcpy(&value, reinterpret_cast<const u8*>(table) + 4u * index, sizeof value);
  return value;
}

// The new values are not filled in here. The owner gets the handle from GadGetSliderSteps and
// writes them.
MemHandle AllocateValueTable(u16 count) {
  MemHandle table = 0;
  if (const ErrorCode code =
          MemAllocateMemory(4u * count, &table, static_cast<void**>(nullptr), MID_WIN, 0);
      code != kErrNone) {
    ErrFatalError(code);
  }
  return table;
}

void Repaint(WinHandle hwnd) { WinRepaintWindow(hwnd); }

// Goes through the arrow's own procedure rather than into the record, so that the test there for a
// disabled window applies to each change of state.
void SendArrowState(WinHandle arrow, u16 state) {
  WinSendMessage(arrow, kWmCommand, kGadArrowSetState, state);
}

// ---- painting -----------------------------------------------------------------------------------

void PaintArrow(WinHandle arrow, u16 wParam) {
  // Data word 0 holds the record's handle. Before kWmCreate has allocated the record there is
  // nothing for LoadArrow to load.
  if (!WinIsWindowVisible(arrow) || WinGetDataWord(arrow, 0) == 0) return;
  const ArrowData data = LoadArrow(arrow);
  const ArrowStrip& strip = StripOf(data.flags);
  if (strip.pixels == 0 || data.state >= strip.frames) return;
  const u32 frameBytes =
      static_cast<u32>(strip.width) * strip.frameHeight * GadGetBytesPerPixel();
  // The block must reach to the end of the wanted frame. With frames of 16 by 16 at one byte per
  // pixel, state 2 starts at byte 512 and needs a block of 768.
  if (MemGetSizeofMemoryBlock(strip.pixels) < frameBytes * (data.state + 1u)) return;
  GadPreparePaint(wParam);
  const u8* pixels = nullptr;
  MemGetPointerFromID(strip.pixels, &pixels);
  const WindowRecord& window = WinGetRecord(arrow);
  ScrBlitBitmap(pixels + frameBytes * data.state, static_cast<i16>(window.x),
                static_cast<i16>(window.y), static_cast<i16>(strip.width),
                static_cast<i16>(strip.frameHeight));
  ScrClearWriteToDisplay(0);
}

void PaintTrack(WinHandle track, u16 wParam) {
  if (!WinIsWindowVisible(track)) return;
  // The track has no record of its own; orientation and set come from its parent slider.
  const WinHandle slider = WinGetParent(track);
  const SliderData data = LoadSlider(slider);
  const bool vertical = IsVertical(data.flags);
  const TrackPiece& piece = g_pieces[SetOf(data.flags)][vertical ? 1 : 0];
  const u32 pieceBytes = static_cast<u32>(piece.width) * piece.height * GadGetBytesPerPixel();
  if (piece.pixels == 0 || piece.width == 0 || piece.height == 0 ||
      MemGetSizeofMemoryBlock(piece.pixels) < pieceBytes) {
    return;
  }
  GadPreparePaint(wParam);
  const u8* pixels = nullptr;
  MemGetPointerFromID(piece.pixels, &pixels);
  const WindowRecord& window = WinGetRecord(track);
  const u16 length = vertical ? window.h : window.w;
  const u16 step = vertical ? piece.height : piece.width;
  const u16 count = length / step;
  // A track whose length is no whole number of pieces ends in one more piece laid flush with its
  // end over the one before: left bare, that stretch kept whatever was drawn there last, and a
  // thumb moved away from the end left a strip of itself behind.
  const bool rest = count != 0 && length % step != 0;
  for (u16 i = 0; i < count + (rest ? 1 : 0); ++i) {
    // With a track of 100 and pieces of 16, six pieces lie at 0 to 80 and the seventh at 100 - 16
    // = 84. A track shorter than one piece gives a count of 0 and paints nothing.
    const i32 along = i < count ? i * step : length - step;
    const i32 x = window.x + (vertical ? 0 : along);
    const i32 y = window.y + (vertical ? along : 0);
    ScrBlitBitmap(pixels, static_cast<i16>(x), static_cast<i16>(y),
                  static_cast<i16>(piece.width), static_cast<i16>(piece.height));
  }
  ScrClearWriteToDisplay(0);
}

// ---- the drag -----------------------------------------------------------------------------------

void BeginDrag(WinHandle thumb, u32 point) {
  // The thumb and track records are copied here, because the clip rectangle is worked out once for
  // the whole drag.
  const WinHandle slider = WinGetParent(thumb);
  const SliderData data = LoadSlider(slider);
  const WindowRecord track = WinGetRecord(data.track);
  const WindowRecord self = WinGetRecord(thumb);
  // A point carries x in its low 16 bits and y in its high 16 bits.
  const i16 x = static_cast<i16>(point & 0xFFFF);
  const i16 y = static_cast<i16>(point >> 16);
  g_drag.lastX = static_cast<u16>(x);
  g_drag.lastY = static_cast<u16>(y);
  // Remembered so that EndDrag does not show a cursor that was already hidden before the drag.
  g_drag.cursorWasShown = ScrIsCursorShown();
  if (g_drag.cursorWasShown) ScrHideCursor();
  if (!IsVertical(data.flags)) {
    g_drag.grab = static_cast<i16>(x - self.x);
    // The pointer is limited, not the thumb: shifting the track's range by the grab distance keeps
    // the thumb inside. With a track at 100 of width 200, a thumb of width 20 and a grab of 5, the
    // pointer may go from 105 to 285 and the thumb from 100 to 280.
    g_drag.clip = {static_cast<i16>(track.x + g_drag.grab),
                   static_cast<i16>(track.y),
                   static_cast<i16>(track.x + track.w - self.w + g_drag.grab),
                   static_cast<i16>(track.y + track.h - 1)};
  } else {
    g_drag.grab = static_cast<i16>(y - self.y);
    g_drag.clip = {static_cast<i16>(track.x),
                   static_cast<i16>(track.y + g_drag.grab),
                   static_cast<i16>(track.x + track.w - 1),
                   static_cast<i16>(track.y + track.h - self.h + g_drag.grab)};
  }
  // This clip and the divisors stay in force until EndDrag sets them back, so a drag has to finish
  // there.
  PtrSetClipRect(g_drag.clip[0], g_drag.clip[1], g_drag.clip[2], g_drag.clip[3]);
  PtrSetDivisors(2, 2);
  g_drag.dragging = 1;
  g_drag.firstMove = 1;
}

// Moves only the thumb's window. The slider's position keeps its old value until EndDrag, so
// GadGetSliderValue does not follow the thumb during a drag.
void MoveDrag(WinHandle thumb, u32 point) {
  const u16 x = static_cast<u16>(point & 0xFFFF);
  const u16 y = static_cast<u16>(point >> 16);
  if (x == g_drag.lastX && y == g_drag.lastY && !g_drag.firstMove) return;
  g_drag.firstMove = 0;
  const WinHandle slider = WinGetParent(thumb);
  const SliderData data = LoadSlider(slider);
  const WindowRecord self = WinGetRecord(thumb);
  // The coordinate across the slider's axis stays as it is; only the one along the axis follows
  // the pointer.
  u16 newX = self.x;
  u16 newY = self.y;
  if (!IsVertical(data.flags)) {
    newX = static_cast<u16>(x - g_drag.grab);
  } else {
    newY = static_cast<u16>(y - g_drag.grab);
  }
  WinSendMessage(thumb, kWmMove, 0, WinMakePoint(newX, newY));
  g_drag.lastX = x;
  g_drag.lastY = y;
  // Repaints the whole slider, since the thumb has uncovered a part of the track.
  Repaint(slider);
}

// Turns the place where the last move left the thumb into a percentage. GadSetSliderPercent then
// stores the position and moves the thumb again, so on a stepped slider it jumps to the place of
// its step.
void EndDrag(WinHandle thumb, u32 point) {
  const WinHandle slider = WinGetParent(thumb);
  const SliderData data = LoadSlider(slider);
  const WindowRecord track = WinGetRecord(data.track);
  const WindowRecord self = WinGetRecord(thumb);
  // A thumb as long as its track has nowhere to go: the slider stays where it was.
  if (!IsVertical(data.flags)) {
    const i32 room = static_cast<i32>(track.w) - self.w;
    if (room > 0) {
      // The share of the free way covered: a thumb 90 past the track's start with a room of 180
      // gives 50.
      const i32 percentage = (static_cast<i32>(self.x) - track.x) * 100 / room;
      // A negative figure would become a huge unsigned one and be cut to 100, so it is raised to 0
      // first. The upper limit is applied by GadSetSliderPercent.
      GadSetSliderPercent(slider, static_cast<u32>(std::max(percentage, 0)));
    }
  } else {
    const i32 room = static_cast<i32>(track.h) - self.h;
    if (room > 0) {
      // Measured from the bottom, because a vertical slider has its highest value at the top. With
      // a track of 200 and a thumb of 20, a thumb at the track's top gives (200 - 0 - 20) * 100 /
      // 180 = 100.
      const i32 percentage =
          (static_cast<i32>(track.h) - (static_cast<i32>(self.y) - track.y) - self.h) * 100 / room;
      GadSetSliderPercent(slider, static_cast<u32>(std::max(percentage, 0)));
    }
  }
  // The cursor is placed before it is shown, so it comes back at the point of release.
  ScrMoveCursorHotSpot(static_cast<i16>(point & 0xFFFF), static_cast<i16>(point >> 16));
  if (g_drag.cursorWasShown) ScrShowCursor();
  PtrSetClipRect(0, 0, 640, 480);
  PtrSetDivisors(1, 1);
  // Cleared before the message goes out, so a receiver that asks GadIsSliderDragging already gets
  // 0.
  g_drag.dragging = 0;
  WinSendMessage(slider, kWmCommand, kGadSliderDragEnd, 0);
  g_drag.lastX = 65535;
  g_drag.lastY = 65535;
  g_drag.firstMove = 0;
}

}  // namespace

// ---- pictures -----------------------------------------------------------------------------------

ErrorCode GadLoadSliderPictures() {
  // Drops the previous pictures first, since the loop below overwrites their handles. If a load
  // fails, what was loaded before it stays in the tables until GadFreeSliderPictures runs.
  GadFreeSliderPictures();
  const std::string folder = GcfGetDataPath(0);
  for (u16 set = 0; set < kSets; ++set) {
    for (u16 direction = 0; direction < kDirections; ++direction) {
      char name[16];
      // Set and direction count from 1 in the file names: set 0, direction 2 is SLBA0013.EGB.
      std::snprintf(name, sizeof name, "SLBA00%u%u.EGB", static_cast<unsigned>(set + 1),
                    static_cast<unsigned>(direction + 1));
      const std::string path = folder + name;
      ArrowStrip& strip = g_arrows[set][direction];
      AnmHeader header{};
      // The handle goes straight into the shared table, so GadFreeSliderPictures also finds a
      // strip that is turned down below for having too few frames.
      if (const ErrorCode code = ScrLoadAnm(path.c_str(), &strip.pixels, &header);
          code != kErrNone) {
        GadFailPicture(code, path.c_str());
        return code;
      }
      strip.width = header.width;
      strip.frameHeight = header.height;
      strip.frames = header.frames;
      // Painting reads the frame of the arrow's state, up to 2 (pressed).
      if (strip.frames < 3) {
        GadFailPicture(kErrBadPicture, path.c_str());
        return kErrBadPicture;
      }
    }
    static constexpr const char* kPieceNames[2] = {"SLBARCL%u.TGA", "SLBARRW%u.TGA"};
    for (u16 kind = 0; kind < 2; ++kind) {
      char name[16];
      std::snprintf(name, sizeof name, kPieceNames[kind], static_cast<unsigned>(set + 1));
      PictureRecord record{};
      record.dataFolder = 0;
      std::snprintf(record.fileName.data(), record.fileName.size(), "%s", name);
      const std::string path = folder + name;
      if (const ErrorCode code = ScrLoadPicture(path.c_str(), &record); code != kErrNone) {
        // The record is local and its handles are not in the shared table yet, so whatever it
        // holds has to be released before the return.
        ScrFreePicture(&record);
        GadFailPicture(code, path.c_str());
        return code;
      }
      TrackPiece& piece = g_pieces[set][kind];
      // The table takes over the pixel block here; that is why the record is not passed to
      // ScrFreePicture after a successful load.
      piece.pixels = record.pixels;
      piece.width = record.width;
      piece.height = record.height;
      // A mask the reader may have made is not used by the track.
      if (record.extra == kPicExtraMask) MemFreeMemory(&record.mask);
    }
  }
  return kErrNone;
}

void GadFreeSliderPictures() {
  for (auto& set : g_arrows) {
    for (ArrowStrip& strip : set) {
      MemFreeMemory(&strip.pixels);
      // Clearing the whole entry also resets the sizes. The painting code takes a pixel handle of
      // 0 as no picture and draws nothing.
      strip = ArrowStrip{};
    }
  }
  for (auto& set : g_pieces) {
    for (TrackPiece& piece : set) {
      MemFreeMemory(&piece.pixels);
      piece = TrackPiece{};
    }
  }
}

// Takes the handle of the record, not the window. The free works on a copy of the record, so the
// copy is stored back afterwards.
void GadFreeSliderValueTable(MemHandle record) {
  SliderData slider = GadLoadRecord<SliderData>(record);
  if (slider.valueTable != 0) {
    MemFreeMemory(&slider.valueTable);
    GadStoreRecord(record, slider);
  }
}

// ---- class procedures ---------------------------------------------------------------------------

i16 GadSliderBarProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  // Handles what the slider's own window receives and sends the mouse on to its parts by calling
  // their procedures directly.
  switch (msg) {
    case kWmCreate:
      GadAllocateRecord(hwnd, 0, sizeof(SliderData), MID_SLIDERBAR);
      return 0;
    case kWmEnable:
    case kWmDisable:
    case kWmHide:
    case kWmShow:
      // The slider's own style only: its parts keep theirs.
      WinDefWindowProc(hwnd, msg, 0, lParam);
      return 1;
    case kWmLeftHeld:
      // During a drag, a held button reported to the slider instead of the thumb still moves the
      // thumb.
      if (g_drag.dragging) {
        const WinHandle thumb = LoadSlider(hwnd).thumb;
        if (thumb != 0) return GadSliderThumbProc(thumb, msg, wParam, lParam);
        return 0;
      }
      return 1;
    case kWmLeftUp: {
      const SliderData slider = LoadSlider(hwnd);
      // A release over the slider ends a running drag first. Only without a drag does it count as
      // a click on the track, which pages.
      if (g_drag.dragging) {
        if (slider.thumb != 0) return GadSliderThumbProc(slider.thumb, msg, wParam, lParam);
        return 0;
      }
      if (slider.track != 0) return GadSliderTrackProc(slider.track, msg, wParam, lParam);
      return 0;
    }
    case kWmCommand:
      // The range test needs the step and page codes to lie together between kGadSliderStepDown
      // and kGadSliderPageUp.
      if (wParam >= kGadSliderStepDown && wParam <= kGadSliderPageUp) {
        // The answer is 1 only if the position changed; a slider already at its end answers 0 and
        // its thumb is left alone.
        if (GadStepSlider(hwnd, wParam)) {
          GadUpdateSliderThumb(hwnd);
          return 1;
        }
      }
      return 0;
    default:
      return WinDefWindowProc(hwnd, msg, wParam, lParam);
  }
}

// An arrow keeps only its look in its record. The press changes the picture and tells the slider;
// the step itself is sent on release.
i16 GadSliderArrowProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  switch (msg) {
    case kWmCreate:
      // The record has to exist before the state is sent, because handling that message loads it.
      GadAllocateRecord(hwnd, 0, sizeof(ArrowData), MID_SLDARROW);
      SendArrowState(hwnd, 1);
      return 1;
    case kWmPaint:
      PaintArrow(hwnd, wParam);
      return 0;
    case kWmLeftDown:
      SendArrowState(hwnd, 2);
      Repaint(hwnd);
      WinSendMessage(WinGetParent(hwnd), kWmCommand, kGadSliderArrowDown, 0);
      return 0;
    case kWmLeftUp: {
      SendArrowState(hwnd, 1);
      Repaint(hwnd);
      const u16 code = GadIsSecondArrow(hwnd) ? kGadSliderStepUp : kGadSliderStepDown;
      WinSendMessage(WinGetParent(hwnd), kWmCommand, code, 0);
      return 0;
    }
    // Shows the arrow as normal again once the pointer has left, without sending a step.
    case kWmPointerLeave:
      SendArrowState(hwnd, 1);
      Repaint(hwnd);
      return 1;
    case kWmCommand:
      if (wParam == kGadArrowSetState) {
        const MemHandle handle = ArrowRecord(hwnd);
        ArrowData data = GadLoadRecord<ArrowData>(handle);
        // A window without kWsEnabled gets state 0 whatever was asked for, so a press on a
        // disabled arrow still shows the disabled frame.
        data.state = (WinGetWindowStyle(hwnd) & kWsEnabled) != 0 ? static_cast<u16>(lParam) : 0;
        GadStoreRecord(handle, data);
        return 0;
      }
      return WinDefWindowProc(hwnd, msg, wParam, lParam);
    default:
      return WinDefWindowProc(hwnd, msg, wParam, lParam);
  }
}

// Turns a release on the track into a page command, up or down depending on which side of the
// thumb it fell. GadSliderBarProc also calls it directly for releases it receives itself.
i16 GadSliderTrackProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  switch (msg) {
    case kWmEnable:
    case kWmCreate:
      return 1;
    case kWmPaint:
      PaintTrack(hwnd, wParam);
      return 0;
    case kWmLeftUp: {
      const WinHandle slider = WinGetParent(hwnd);
      // Without a thumb there is no side to compare with, so the click does nothing.
      if (LoadSlider(slider).thumb != 0) {
        const u16 code = GadIsPastThumb(slider, lParam) ? kGadSliderPageUp : kGadSliderPageDown;
        WinSendMessage(slider, kWmCommand, code, 0);
      }
      return 0;
    }
    default:
      return WinDefWindowProc(hwnd, msg, wParam, lParam);
  }
}

// Runs the drag: a press starts it, held messages move the thumb and the release ends it. Held and
// release messages without a started drag are ignored.
i16 GadSliderThumbProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  switch (msg) {
    case kWmCreate:
      return 0;
    case kWmLeftDown:
      BeginDrag(hwnd, lParam);
      return 0;
    case kWmLeftHeld:
      if (g_drag.dragging) MoveDrag(hwnd, lParam);
      return 0;
    case kWmLeftUp:
      if (g_drag.dragging) EndDrag(hwnd, lParam);
      return 0;
    case kWmPointerLeave:
      // The drag keeps its messages when the pointer slips off the thumb.
      if (g_drag.dragging) WinSetFocusWindow(hwnd);
      return 0;
    default:
      return WinBitmapWindowProc(hwnd, msg, wParam, lParam);
  }
}

// Uses the slider's record as a growing list of memory handles: stepCount is the number of entries
// and valueTable holds them. Messages it does not answer itself go on to GadSliderBarProc.
i16 GadHandleListProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg == kWmCommand && wParam == kGadHandleListInsert) {
    const MemHandle record = SliderRecord(hwnd);
    SliderData slider = GadLoadRecord<SliderData>(record);
    const u16 handle = static_cast<u16>(lParam & 0xFFFF);
    // An index beyond the end is cut to the count, which appends.
    const u16 index = std::min<u16>(static_cast<u16>(lParam >> 16), slider.stepCount);
    const u32 size = 4u * (slider.stepCount + 1u);
    ErrorCode code = kErrNone;
    if (slider.valueTable == 0) {
      code = MemAllocateMemory(size, &slider.valueTable, static_cast<void**>(nullptr), MID_WIN, 0);
    } else {
      code = MemReAllocateMemory(&slider.valueTable, size);
    }
    // On failure the record has not been stored, so the count stays as it was. The caller gets the
    // error code, and 0 on success.
    if (code != kErrNone) return static_cast<i16>(code);
    // Fetched only after the block has been resized, as resizing may move it.
    u8* table = nullptr;
    MemGetPointerFromID(slider.valueTable, &table);
    // Opens a gap by shifting the tail one entry up; the ranges overlap, hence memmove. Inserting
    // at 1 into 3 entries moves 8 bytes from offset 4 to offset 8.
    std::memmove(table + 4u * (index + 1u), table + 4u * index,
                 4u * (slider.stepCount - index));
    // The low half holds the handle and the high half the index: handle 0x1234 at index 1 is
    // stored as 0x00011234.
    const u32 entry = handle | static_cast<u32>(index) << 16;
    std::memcpy(table + 4u * index, &entry, sizeof entry);
    ++slider.stepCount;
    GadStoreRecord(record, slider);
    return 0;
  }
  if (msg == kWmCommand && wParam == kGadHandleListQuery) return 0;
  // Frees the blocks the entries refer to, then lets GadSliderBarProc carry on with the
  // destruction. The table block itself is not freed here.
  if (msg == kWmDestroy) {
    const SliderData slider = LoadSlider(hwnd);
    if (slider.valueTable != 0 && slider.stepCount != 0) {
      u8* table = nullptr;
      MemGetPointerFromID(slider.valueTable, &table);
      // Bounded by the real size of the block too, so a count larger than the table cannot lead
      // the loop past its end.
      const u16 count = static_cast<u16>(
          std::min<u32>(slider.stepCount, MemGetSizeofMemoryBlock(slider.valueTable) / 4));
      for (u16 i = 0; i < count; ++i) {
        u32 entry = 0;
        std::memcpy(&entry, table + 4u * i, sizeof entry);
        MemHandle held = static_cast<MemHandle>(entry & 0xFFFF);
        MemFreeMemory(&held);
        // Takes the freed handle out of the entry and leaves only its index.
        entry = static_cast<u32>(i) << 16;
        std::memcpy(table + 4u * i, &entry, sizeof entry);
      }
    }
  }
  return GadSliderBarProc(hwnd, msg, wParam, lParam);
}

// ---- building and stepping ----------------------------------------------------------------------

ErrorCode GadDefineSliderBar(WinHandle hwnd, u16 flags, u16 stepCount, u16 position) {
  // The slider window must already have its record from kWmCreate. The parts are created as its
  // children and their handles are stored at the end.
  const MemHandle record = SliderRecord(hwnd);
  {
    SliderData slider = GadLoadRecord<SliderData>(record);
    slider.flags = flags;
    GadStoreRecord(record, slider);
  }
  const WindowRecord window = WinGetRecord(hwnd);
  // This check comes after the flags have been stored and before any part is created. Only a
  // vertical slider wider than it is high is turned down.
  if (IsVertical(flags) && window.w > window.h) {
    ErrFatalMessage("The slider bar definition probably contradicts the creation");
    return kErrFreeText;
  }
  const auto create = [hwnd](WinHandle* child, u16 classId, u32 style, u16 x, u16 y, u16 w,
                             u16 h) {
    if (const ErrorCode code = WinCreateWindow(child, WinGetUniqueWindowID(), classId, style, x,
                                               y, w, h, hwnd, 0);
        code != kErrNone) {
      ErrFatalError(code);
    }
  };
  WinHandle first = 0;
  WinHandle second = 0;
  // Both arrows are created without a size. GadSetArrowFlags gives them size and place from their
  // pictures, so their records are read only after that: the track's length depends on them.
  create(&first, 15, kWsEnabled, 0, 0, 0, 0);
  GadSetArrowFlags(first, flags);
  create(&second, 15, kWsEnabled, 0, 0, 0, 0);
  GadSetArrowFlags(second, static_cast<u16>(flags | kGadArrowSecond));

  const WindowRecord a = WinGetRecord(first);
  const WindowRecord b = WinGetRecord(second);
  WinHandle track = 0;
  if (IsVertical(flags)) {
    // The track gets what the arrows leave free along the axis, and its thickness from the track
    // picture.
    create(&track, 16, 0, window.x, static_cast<u16>(window.y + a.h),
           g_pieces[SetOf(flags)][1].width, static_cast<u16>(window.h - a.h - b.h));
  } else {
    create(&track, 16, 0, static_cast<u16>(window.x + a.w), window.y,
           static_cast<u16>(window.w - a.w - b.w), g_pieces[SetOf(flags)][0].height);
  }

  WinHandle thumb = 0;
  if ((flags & kGadSliderNoThumb) == 0) {
    // Only the coordinate across the axis is right at this point; GadUpdateSliderThumb works out
    // the other one.
    create(&thumb, 17, kWsEnabled, IsVertical(flags) ? window.x : 0,
           IsVertical(flags) ? 0 : window.y, 0, 0);
    // Once the network is started, the slider's window id is mapped to the thumb, not to the
    // slider's own handle.
    if (WinNetwork().isStarted()) WinNetwork().addWindowIdMapping(window.wid, thumb);
    char name[16];
    std::snprintf(name, sizeof name, IsVertical(flags) ? "SLDMKVT%1u.TGA" : "SLDMKHZ%1u.TGA",
                  static_cast<unsigned>(SetOf(flags) + 1));
    WinSetWindowBitmap(thumb, 0, name, 1);
  }

  // Loaded afresh, so the flags stored at the start are kept.
  SliderData slider = GadLoadRecord<SliderData>(record);
  slider.firstArrow = first;
  slider.secondArrow = second;
  slider.track = track;
  slider.thumb = thumb;
  // When a slider is defined again, its former table is released before the handle is overwritten.
  if (slider.stepCount != 0 && slider.valueTable != 0) MemFreeMemory(&slider.valueTable);
  slider.valueTable = 0;
  slider.stepCount = stepCount;
  slider.position = position;
  if (stepCount > 0) slider.valueTable = AllocateValueTable(stepCount);
  GadStoreRecord(record, slider);

  // A reference this time, so the change lands in the window's own record. The slider grows across
  // its axis if the first arrow is thicker than it.
  WindowRecord& grown = WinGetRecord(hwnd);
  if (IsVertical(flags)) {
    if (grown.w < a.w) grown.w = a.w;
  } else {
    if (grown.h < a.h) grown.h = a.h;
  }
  // A stepped slider's thumb is not placed here but by the next call that sets its steps, position
  // or value.
  if (stepCount == 0) GadUpdateSliderThumb(hwnd);
  return kErrNone;
}

// Replaces the table with a new one, so a table handle obtained earlier from GadGetSliderSteps is
// no longer valid and the values have to be written again.
ErrorCode GadSetSliderSteps(WinHandle hwnd, u16 stepCount, u16 position) {
  const MemHandle record = SliderRecord(hwnd);
  SliderData slider = GadLoadRecord<SliderData>(record);
  if (slider.stepCount != 0) {
    MemFreeMemory(&slider.valueTable);
    // Keeps the position inside the new table: going from 10 to 4 steps with position 7 gives 3.
    if (position >= stepCount) position = static_cast<u16>(stepCount - 1);
  }
  slider.position = position;
  slider.stepCount = stepCount;
  slider.valueTable = 0;
  if (stepCount > 0) slider.valueTable = AllocateValueTable(stepCount);
  GadStoreRecord(record, slider);
  GadUpdateSliderThumb(hwnd);
  return kErrNone;
}

// Hands out the handle of the slider's own table, not a copy, so writing through it changes the
// slider's values. The slider stays the owner.
ErrorCode GadGetSliderSteps(WinHandle hwnd, u16* stepCount, MemHandle* valueTable) {
  const SliderData slider = LoadSlider(hwnd);
  if (slider.stepCount == 0) {
    ErrFatalError(kErrBadWindowHandle);
    return kErrBadWindowHandle;
  }
  *stepCount = slider.stepCount;
  *valueTable = slider.valueTable;
  return kErrNone;
}

u32 GadGetSliderValue(WinHandle hwnd) {
  const SliderData slider = LoadSlider(hwnd);
  if (slider.stepCount != 0) {
    const u32* table = ValueTable(slider);
    if (table == nullptr) return 0;
    // The position is cut to the last entry, since GadDefineSliderBar stores it without checking.
    return ReadValue(table, std::min<u16>(slider.position, slider.stepCount - 1));
  }
  // In 64 bits: a range of 65537 or more would overflow a 32-bit product.
  const u64 range = static_cast<u32>(slider.maximum - slider.minimum);
  // Rounds down: with limits 100 and 300, position 32767 gives 100 + 99 = 199.
  return static_cast<u32>(slider.minimum + static_cast<u64>(slider.position) * range / 65535);
}

// For a stepped slider the value is looked up in the table; for a continuous one it is a
// percentage from 0 to 100, not a value between the limits.
void GadSetSliderValue(WinHandle hwnd, i32 value) {
  const MemHandle record = SliderRecord(hwnd);
  SliderData slider = GadLoadRecord<SliderData>(record);
  if (slider.stepCount != 0) {
    const u32* table = ValueTable(slider);
    if (table == nullptr) return;
    const u16 last = static_cast<u16>(slider.stepCount - 1);
    // The first and last entries decide the direction, compared as signed numbers. The search
    // relies on the entries between them following the same order.
    const bool ascending = slider.stepCount == 1 ||
                           static_cast<i32>(ReadValue(table, 0)) <
                               static_cast<i32>(ReadValue(table, last));
    u16 i = 0;
    // Stops at the first entry that reaches the value, or at the last if none does. In 10, 20, 30,
    // 40 the value 25 gives index 2; in 40, 30, 20, 10 it gives index 2 as well, the entry 20.
    for (; i < last; ++i) {
      const i32 entry = static_cast<i32>(ReadValue(table, i));
      if (ascending ? entry >= value : entry <= value) break;
    }
    slider.position = i;
  } else {
    u32 percentage = static_cast<u32>(value);
    if (percentage > 100) percentage = 100;
    slider.position = static_cast<u16>(percentage * 65535 / 100);
  }
  GadStoreRecord(record, slider);
  GadUpdateSliderThumb(hwnd);
}

void GadSetSliderPercent(WinHandle hwnd, u32 percentage) {
  if (percentage > 100) percentage = 100;
  const MemHandle record = SliderRecord(hwnd);
  SliderData slider = GadLoadRecord<SliderData>(record);
  if (slider.stepCount != 0) {
    if (ValueTable(slider) == nullptr) return;
    // Each step gets an equal share of the percentages: of 5 steps, 50 gives 2 and 99 gives 4. At
    // 100 the result is 5, one past the end, so it is cut to 4 below.
    const u32 index = slider.stepCount * percentage / 100;
    slider.position = static_cast<u16>(std::min<u32>(index, slider.stepCount - 1u));
  } else {
    slider.position = static_cast<u16>(percentage * 65535 / 100);
  }
  GadStoreRecord(record, slider);
  GadUpdateSliderThumb(hwnd);
}

// For stepped sliders only; a continuous one is left unchanged. An index past the end selects the
// last step.
void GadSetSliderPosition(WinHandle hwnd, u16 index) {
  const MemHandle record = SliderRecord(hwnd);
  SliderData slider = GadLoadRecord<SliderData>(record);
  if (slider.stepCount == 0) return;
  if (ValueTable(slider) == nullptr) return;
  slider.position = std::min<u16>(index, static_cast<u16>(slider.stepCount - 1));
  GadStoreRecord(record, slider);
  GadUpdateSliderThumb(hwnd);
}

// The meaning depends on the slider: a step index, or 0 to 65535 if it is continuous.
u16 GadGetSliderPosition(WinHandle hwnd) { return LoadSlider(hwnd).position; }

// Limits exist for continuous sliders only. For a stepped one the error is raised and the two
// outputs are not written.
void GadGetSliderLimits(WinHandle hwnd, u32* minimum, u32* maximum) {
  const SliderData slider = LoadSlider(hwnd);
  if (slider.stepCount != 0) {
    ErrFatalError(kErrBadWindowHandle);
    return;
  }
  *minimum = slider.minimum;
  *maximum = slider.maximum;
}

// A which of 0 sets the minimum, any other number the maximum. Position and thumb stay, so the
// same thumb place then stands for a different value.
void GadSetSliderLimit(WinHandle hwnd, u32 value, u16 which) {
  const MemHandle record = SliderRecord(hwnd);
  SliderData slider = GadLoadRecord<SliderData>(record);
  if (slider.stepCount != 0) {
    ErrFatalError(kErrBadWindowHandle);
    return;
  }
  (which == 0 ? slider.minimum : slider.maximum) = value;
  GadStoreRecord(record, slider);
}

// Places the thumb from the stored position, in whole percent. Code that changes the position
// calls this afterwards, as the record alone does not move the window.
void GadUpdateSliderThumb(WinHandle hwnd) {
  const SliderData slider = LoadSlider(hwnd);
  if (slider.thumb == 0 || slider.track == 0) return;
  // A slider with a single step keeps this 100, which also avoids dividing by stepCount - 1 = 0.
  u32 percentage = 100;
  if (slider.stepCount > 1) {
    // The last step must come out at 100, hence the division by one less than the count: step 2 of
    // 5 gives 200 / 4 = 50.
    percentage = static_cast<u32>(slider.position) * 100 / (slider.stepCount - 1u);
  } else if (slider.stepCount == 0) {
    percentage = static_cast<u32>(slider.position) * 100 / 65535;
  }
  const WindowRecord track = WinGetRecord(slider.track);
  const WindowRecord thumb = WinGetRecord(slider.thumb);
  u16 x = thumb.x;
  u16 y = thumb.y;
  if (!IsVertical(slider.flags)) {
    const i32 room = static_cast<i32>(track.w) - thumb.w;
    x = static_cast<u16>(track.x + room * static_cast<i32>(percentage) / 100);
  } else {
    const i32 room = static_cast<i32>(track.h) - thumb.h;
    // Counted down from the lowest place, so that 100 percent is the top: with a room of 180, 25
    // percent puts the thumb 135 below the track's top.
    y = static_cast<u16>(track.y + room - room * static_cast<i32>(percentage) / 100);
  }
  WinSendMessage(slider.thumb, kWmMove, 0, WinMakePoint(x, y));
}

// Changes only the stored position and returns 1 if it differs from before; moving the thumb is
// left to the caller.
u16 GadStepSlider(WinHandle hwnd, u16 code) {
  const MemHandle record = SliderRecord(hwnd);
  SliderData slider = GadLoadRecord<SliderData>(record);
  const bool page = code == kGadSliderPageDown || code == kGadSliderPageUp;
  const bool decrease = code == kGadSliderStepDown || code == kGadSliderPageDown;
  u32 step = 1;
  if (slider.stepCount != 0) {
    // A page is a quarter of the steps but at least 1, so a slider with 3 steps still moves.
    step = page ? std::max<u32>(slider.stepCount / 4u, 1) : 1;
  } else {
    const WindowRecord track = slider.track != 0 ? WinGetRecord(slider.track) : WindowRecord{};
    const u32 length = IsVertical(slider.flags) ? track.h : track.w;
    // A slider too short for its arrows has no track to measure a step by.
    if (length == 0) return 0;
    // A step is worth 2 pixels of track and a page 10, expressed in the range of 65535: on a track
    // of 200 that is 655 and 3276.
    step = (page ? 10u : 2u) * 65535u / length;
  }
  // Worked in 32 bits, so adding a step near the top cannot wrap round before it is compared.
  const u32 position = slider.position;
  u32 next = position;
  if (slider.stepCount != 0) {
    if (decrease) {
      if (position != 0) next = step >= position ? 0 : position - step;
    } else if (position + 1 < slider.stepCount) {
      next = std::min<u32>(position + step, slider.stepCount - 1u);
    }
  } else {
    if (decrease) {
      if (position >= step) {
        next = position - step;
      } else if (position != 0) {
        next = 0;
      }
    } else if (position + step < 65536) {
      next = position + step;
    } else if (position < 65535) {
      next = 65535;
    }
  }
  if (next == position) return 0;
  slider.position = static_cast<u16>(next);
  GadStoreRecord(record, slider);
  return 1;
}

// ---- parts --------------------------------------------------------------------------------------

WinHandle GadGetSliderChild(WinHandle hwnd, u16 which) {
  // Numbers above 2 give the thumb, which is 0 if the slider has none.
  const SliderData slider = LoadSlider(hwnd);
  switch (which) {
    case 0:
      return slider.firstArrow;
    case 1:
      return slider.secondArrow;
    case 2:
      return slider.track;
    default:
      return slider.thumb;
  }
}

u16 GadIsSliderHorizontal(WinHandle hwnd) { return IsVertical(LoadSlider(hwnd).flags) ? 0 : 1; }
// Returns the set bits as stored, without the wrapping to an existing set that SetOf does.
u16 GadGetSliderSet(WinHandle hwnd) { return LoadSlider(hwnd).flags & kGadSliderSetMask; }

// Besides storing the flags, takes the arrow's size from its picture and places it at its end of
// the slider. The arrow must already be a child of the slider, and the pictures must be loaded.
void GadSetArrowFlags(WinHandle arrow, u16 flags) {
  const MemHandle handle = ArrowRecord(arrow);
  ArrowData data = GadLoadRecord<ArrowData>(handle);
  data.flags = flags;
  GadStoreRecord(handle, data);
  const ArrowStrip& strip = StripOf(flags);
  const WindowRecord slider = WinGetRecord(WinGetParent(arrow));
  WindowRecord& self = WinGetRecord(arrow);
  self.w = strip.width;
  self.h = strip.frameHeight;
  self.x = slider.x;
  self.y = slider.y;
  const u16 direction = DirectionOf(flags);
  // The arrows that decrease sit at the left or the bottom. So only direction 1 moves to the right
  // end and direction 2 to the bottom, while 0 and 3 keep the slider's corner. With a slider at
  // 100 of width 200 and an arrow of 16, x is 284.
  if (direction == 1) self.x = static_cast<u16>(slider.x + slider.w - strip.width);
  if (direction == 2) self.y = static_cast<u16>(slider.y + slider.h - strip.frameHeight);
}

u16 GadGetArrowDirection(WinHandle arrow) { return DirectionOf(LoadArrow(arrow).flags); }
u16 GadGetArrowState(WinHandle arrow) { return LoadArrow(arrow).state; }
u16 GadIsSecondArrow(WinHandle arrow) {
  return (LoadArrow(arrow).flags & kGadArrowSecond) != 0 ? 1 : 0;
}

// Tells whether a point lies on the increasing side: at or right of the thumb's left edge, or
// above its top edge on a vertical slider. Without a thumb the answer is 0.
u16 GadIsPastThumb(WinHandle hwnd, u32 point) {
  const SliderData slider = LoadSlider(hwnd);
  if (slider.thumb == 0) return 0;
  const WindowRecord thumb = WinGetRecord(slider.thumb);
  const u16 x = static_cast<u16>(point & 0xFFFF);
  const u16 y = static_cast<u16>(point >> 16);
  if (!IsVertical(slider.flags)) return x >= thumb.x ? 1 : 0;
  return y < thumb.y ? 1 : 0;
}

// Covers all sliders at once, as there is one drag state for the program.
u16 GadIsSliderDragging() { return g_drag.dragging; }

void GadGetDragClipForTests(i16* left, i16* top, i16* right, i16* bottom) {
  *left = g_drag.clip[0];
  *top = g_drag.clip[1];
  *right = g_drag.clip[2];
  *bottom = g_drag.clip[3];
}

// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kSliderReset(kStateLayerWindow, [] { g_drag = DragState{}; });
