/*
 * Window procedures for the built-in classes: pictures, text, buttons, the labelled control with
 * its parts, and the message dialogue. WinGetBuiltInClassProc maps a class number to its
 * procedure; the procedure switches on the message and hands what it does not know to
 * WinDefWindowProc, in some cases by way of another class's procedure. Painting starts from the
 * window's record, reads the picture or text block named by its data words, and ends in a clipped
 * blit or a text draw. A button press first changes the stored state and face and then paints, so
 * paint code only shows what is already stored. The labelled control's box and label reach each
 * other by messages and by their fixed child positions. Picture painting is also steered by
 * gWinClasses, which WinPaintBitmapRect changes for the length of one paint.
 */
#include "window/winclasses.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/errors.h"
#include "core/memory.h"
#include "display/draw.h"
#include "display/picture.h"
#include "display/screen.h"
#include "window/buttons.h"
#include "window/dialogue.h"
#include "window/window.h"
#include "window/wingeom.h"
#include "window/winlooks.h"
#include "window/winloop.h"
#include "platform/statereset.h"
#include "window/winclassids.h"

namespace {

// The module's state: one struct, which the tests' one reset makes fresh.
struct WinClassesState {
  // Non-zero lets PaintBitmapWindow go on to the window's children. Text windows paint their
  // children whatever this says.
  u16 paintChildren = 1;
  // WinPaintBitmapRect's part, while it paints; the record's own paint rectangle is the frame.
  bool partActive = false;
  // The part in screen coordinates, read only while partActive is set.
  i32 partX = 0;
  i32 partY = 0;
  i32 partW = 0;
  i32 partH = 0;
};
WinClassesState gWinClasses;


bool Hidden(const WindowRecord& record) { return (record.style & kWsHidden) != 0; }

// The pointer starts as null, so a lookup that does not set it gives null to the caller.
const u8* Pixels(MemHandle block) {
  const u8* data = nullptr;
  MemGetPointerFromID(block, &data);
  return data;
}

// A keyed picture with a weight mask (a TGA with alpha) is blended over what the back buffer
// holds where it is drawn: its clear pixels let that show, its soft edges mix with it. A
// composed face covers the same, but only for the place it was composed at and over the
// ancestor's own picture: a picture that moves (the lessons' mouse pictures follow the swing)
// or stands on a sibling's picture would carry a black or foreign square round it. Only a part
// wholly on the screen, in a 16-bit format; false when the picture is not of that kind.
bool DrawOverWhatLiesUnder(const BitmapInfo& info, i32 fromX, i32 fromY, i32 width, i32 height, i32 x,
                           i32 y) {
  // Both bits are required: a keyed picture without weights, or weights without a key, goes the
  // ordinary way.
  constexpr u8 kKeyedWeights = kBmiFormatKeyed | kBmiFormatWeights;
  if ((info.format & kKeyedWeights) != kKeyedWeights || info.face == 0 || info.mask == 0) return false;
  // The buffers below hold two bytes per pixel, and the part is saved from the screen unclipped,
  // so both conditions are settled before anything is allocated.
  if (ScrGetDrawBytesPerPixel() != 2 || x < 0 || y < 0 || x + width > kScrWidth || y + height > kScrHeight) {
    return false;
  }
  // The blocks are measured against the whole picture, since the copies below step by its full
  // width. A 100 x 50 picture needs 10000 bytes of face and 5000 of mask.
  const u64 count = static_cast<u64>(info.width) * info.height;
  if (MemGetSizeofMemoryBlock(info.face) < count * 2 || MemGetSizeofMemoryBlock(info.mask) < count) return false;
  const u8* face = Pixels(info.face);
  const u8* mask = Pixels(info.mask);
  if (face == nullptr || mask == nullptr) return false;
  const size_t n = static_cast<size_t>(width) * height;
  // Packed buffers of the part alone, with no gap between rows, as the blend runs over n pixels in
  // one go. The buffer named under is first the background and then the blended result.
  std::vector<u8> under(n * 2), partFace(n * 2), partMask(n);
  for (i32 row = 0; row < height; ++row) {
    // Offset in pixels, doubled for the face and used as it is for the mask. In a picture 100
    // wide, fromX 10 and fromY 2 give 210 for the first row: byte 420 of the face, byte 210 of the
    // mask.
    const size_t from = static_cast<size_t>(fromY + row) * info.width + fromX;
    std::memcpy(partFace.data() + static_cast<size_t>(row) * width * 2, face + from * 2, static_cast<size_t>(width) * 2);
    std::memcpy(partMask.data() + static_cast<size_t>(row) * width, mask + from, static_cast<size_t>(width));
  }
  // Nothing has been drawn yet, so on failure the caller can still draw the picture the ordinary
  // way.
  if (ScrSaveRect(under.data(), static_cast<i16>(x), static_cast<i16>(y), static_cast<i16>(width),
                  static_cast<i16>(height)) != kErrNone) {
    return false;
  }
  // Weight 0 gives the key colour, which the masked blit leaves out.
  ScrDissolveAlpha(under.data(), partFace.data(), under.data(), partMask.data(), static_cast<u32>(n));
  ScrBlitMasked(under.data(), static_cast<i16>(x), static_cast<i16>(y), static_cast<i16>(width),
                static_cast<i16>(height));
  return true;
}

// Rows first .. first + count of the picture, columns fromX .. fromX + width, drawn at (x, y);
// whatever the block does not hold is not drawn.
void DrawPicturePart(const BitmapInfo& info, i32 fromX, i32 fromY, i32 width, i32 height, i32 x,
                     i32 y) {
  // Pixels are copied without conversion, so a picture in another pixel size than the draw buffer
  // is skipped. A width of 0 must be turned away here because the next statement divides by it.
  const u32 bytes = WinFormatBytes(info.format);
  if (bytes != ScrGetDrawBytesPerPixel() || info.width == 0) return;
  // Counts the complete rows in the block, which may be fewer than the height claims. With 100
  // pixels of 2 bytes, a block of 1050 bytes holds 5 rows, so a height of 8 is cut to 5.
  const u64 rowsHeld = MemGetSizeofMemoryBlock(info.pixels) / (u64{info.width} * bytes);
  const i32 rows = static_cast<i32>(std::min<u64>(info.height, rowsHeld));
  // Clip the part to the picture on every side, moving the destination with it.
  if (fromX < 0) width += fromX, x -= fromX, fromX = 0;
  // The start is zeroed last because the size and the destination both need its old value: fromY
  // -3, height 10 and y 50 become fromY 0, height 7 and y 53.
  if (fromY < 0) height += fromY, y -= fromY, fromY = 0;
  // Runs after the negative starts are gone. A start beyond the right or lower edge leaves a size
  // of zero or less, which the next test catches.
  width = std::min<i32>(width, info.width - fromX);
  height = std::min<i32>(height, rows - fromY);
  if (width <= 0 || height <= 0) return;
  const u8* pixels = Pixels(info.pixels);
  // Tried only after clipping, because the blend does not check the part against the picture's
  // edges itself.
  if (DrawOverWhatLiesUnder(info, fromX, fromY, width, height, x, y)) return;
  // An unkeyed picture can be drawn straight from its block: this blit is told the start and the
  // picture's full width, so it can step over the columns left out.
  if ((info.format & kBmiFormatKeyed) == 0) {
    ScrBlitBitmapPart(pixels,
                      ScrSourcePart{static_cast<i16>(fromX), static_cast<i16>(fromY),
                                    static_cast<i16>(info.width)},
                      ScrXYWH{static_cast<i16>(x), static_cast<i16>(y), static_cast<i16>(width),
                              static_cast<i16>(height)});
    return;
  }
  const u8* start = pixels + (static_cast<size_t>(fromY) * info.width + fromX) * bytes;
  // At full width the wanted rows already lie one after another in memory, so the block is passed
  // on without a copy.
  if (width == info.width) {
    ScrBlitMasked(start, static_cast<i16>(x), static_cast<i16>(y), static_cast<i16>(width),
                  static_cast<i16>(height));
    return;
  }
  // The masked blit takes whole rows: the part is gathered first.
  std::vector<u8> part(static_cast<size_t>(width) * height * bytes);
  // The source steps by the picture's width and the target by the part's, which closes the gaps
  // between rows.
  for (i32 row = 0; row < height; ++row) {
    std::memcpy(part.data() + static_cast<size_t>(row) * width * bytes,
                start + static_cast<size_t>(row) * info.width * bytes,
                static_cast<size_t>(width) * bytes);
  }
  ScrBlitMasked(part.data(), static_cast<i16>(x), static_cast<i16>(y), static_cast<i16>(width),
                static_cast<i16>(height));
}

// Sends the paint on to the children in slot order. The slot list is fetched again in each round
// because a child's paint may create or destroy windows: with 5 children at the start and 3 left,
// the loop stops at index 3, and children added past the first count wait for another paint. A
// hidden child gets no message, so nothing is passed on through it.
void PaintVisibleChildren(WinHandle hwnd, u16 wParam, u32 lParam) {
  u16 count = 0;
  WinGetChildSlots(hwnd, &count);
  for (u16 i = 0; i < count; ++i) {
    u16 now = 0;
    const u16* slots = WinGetChildSlots(hwnd, &now);
    if (slots == nullptr || i >= now) break;
    const WinHandle child = slots[i];
    if (child == 0) continue;
    // Tested before WinGetRecord is asked about the child. Should the fatal report return, the
    // slot is passed over.
    if (!WinIsValidHandle(child)) {
      WinFatalStaleChild(child);
      continue;
    }
    if (Hidden(WinGetRecord(child))) continue;
    WinSendMessage(child, kWmPaint, wParam, lParam);
  }
}

// Returns 1 when it got as far as drawing and 0 when the window is hidden or has no usable
// picture; in that case its children are not painted either.
i16 PaintBitmapWindow(WinHandle hwnd, u16 wParam, u32 lParam) {
  const WindowRecord& record = WinGetRecord(hwnd);
  if (Hidden(record) || record.data == 0) return 0;
  BitmapInfo info;
  const MemHandle block = WinGetBitmapInfoHandle(hwnd, 0);
  if (block == 0 || !WinReadBitmapInfo(block, &info) || info.pixels == 0) return 0;
  ScrClearWriteToDisplay(0);
  // The part is in screen coordinates, so taking off the window's origin gives the place in the
  // picture. For a window at x 100, a part at x 130 starts at column 30; one at x 90 gives -10,
  // which DrawPicturePart clips to column 0 drawn at x 100.
  if (gWinClasses.partActive) {
    DrawPicturePart(info, gWinClasses.partX - record.x, gWinClasses.partY - record.y, gWinClasses.partW, gWinClasses.partH, gWinClasses.partX,
                    gWinClasses.partY);
  } else if (info.paintW == 0 || info.paintH == 0) {
    DrawPicturePart(info, 0, 0, info.width, info.height, record.x, record.y);
  } else {
    // An animation strip: the current frame's rows at the window's place.
    DrawPicturePart(info, 0, info.paintY, info.paintW, info.paintH, record.x, record.y);
  }
  if (gWinClasses.paintChildren != 0) PaintVisibleChildren(hwnd, wParam, lParam);
  return 1;
}

// ---- buttons -----------------------------------------------------------------------------------

constexpr u8 kLabelNormal = 32;
// The label takes this colour when its control is disabled and kLabelPointed while the pointer is
// over an enabled box; enabling the control or leaving the box brings back kLabelNormal.
constexpr u8 kLabelDisabled = 12;
constexpr u8 kLabelPointed = 20;
constexpr i32 kLabelGap = 4;  // between the labelled control's box and its label

// The picture sets of a button class: up (normal) and down (pressed).
struct ButtonSets {
  WinButtonSet up;
  WinButtonSet down;
};
// Class 5 has no case of its own and takes the default. The disabled picture of class 19 is not
// part of the pair: PaintButton asks for it directly.
ButtonSets SetsOfClass(u16 classId) {
  switch (classId) {
    case 6: return {WinButtonSet::kNavUp, WinButtonSet::kNavDown};
    case 19: return {WinButtonSet::kThreeNormal, WinButtonSet::kThreePressed};
    default: return {WinButtonSet::kPushUp, WinButtonSet::kPushDown};
  }
}

// The set stands for the state and the window's type index for the picture within it, so a button
// keeps the same index whether it is up or down.
const PictureRecord& ButtonPicture(WinHandle hwnd, WinButtonSet set, u16 classId) {
  return *WinGetButtonPicture(set, WinGetButtonTypeIndex(hwnd, classId));
}

// The pressed state lives in the TextInfo of data word 0; a button whose text cannot be read
// counts as not pressed.
bool Pressed(WinHandle hwnd) {
  TextInfo info;
  return WinReadTextInfo(WinGetTextInfoHandle(hwnd, 0), &info) && info.pressed != 0;
}

// The text in colour 1, or in colour 2 while the pointer is over the button or it is pressed.
void DrawButtonText(WinHandle hwnd, bool highlighted) {
  const MemHandle text = WinGetTextInfoHandle(hwnd, 0);
  TextInfo info;
  if (!WinReadTextInfo(text, &info)) return;
  const u16 slot = GetIndexFromWinHandle(hwnd);
  if (highlighted) {
    WinDrawWindowTextColoured(slot, text, info.colour2, info.colour1, true);
  } else {
    WinDrawWindowTextColoured(slot, text, info.colour1, info.colour2, true);
  }
}

// Draws the composed face held in data word 1. The picture passed in gives only the size, not the
// pixels, so the face must already have been composed with the right picture.
void DrawFace(WinHandle hwnd, const PictureRecord& picture) {
  BitmapInfo face;
  if (!WinReadBitmapInfo(WinGetBitmapInfoHandle(hwnd, 1), &face) || face.pixels == 0) return;
  const WindowRecord& record = WinGetRecord(hwnd);
  ScrDrawMaskedBitmap(face.pixels, static_cast<i16>(record.x), static_cast<i16>(record.y),
                      static_cast<i16>(picture.width), static_cast<i16>(picture.height));
}

// The picture has to be in the face block before composing, which blends it over the background.
// The last argument, 1, asks for that background to be fetched first.
void ComposeWith(WinHandle hwnd, const PictureRecord& picture) {
  const MemHandle face = WinGetBitmapInfoHandle(hwnd, 1);
  WinCopyPictureToFace(face, picture);
  WinComposeButtonFace(hwnd, face, 1);
}

i16 PaintButton(WinHandle hwnd, u16 classId, u16 wParam) {
  const WindowRecord& record = WinGetRecord(hwnd);
  if (Hidden(record) || record.data == 0 || WinGetTextInfoHandle(hwnd, 0) == 0) return 0;
  // A paint with wParam 2 leaves the write-to-display setting as it finds it; ChangeFace sends
  // such a paint after an ordinary one.
  if (wParam != 2) ScrClearWriteToDisplay(0);
  const ButtonSets sets = SetsOfClass(classId);
  const bool pressed = Pressed(hwnd);
  if (classId == 19 && (record.style & kWsEnabled) == 0) {
    // The disabled picture is blended for this paint only; the face goes back to normal after.
    ComposeWith(hwnd, ButtonPicture(hwnd, WinButtonSet::kThreeDisabled, classId));
    DrawFace(hwnd, ButtonPicture(hwnd, WinButtonSet::kThreeDisabled, classId));
    // Ordinary paints draw the stored face without composing it, so a disabled picture left here
    // would still show once the button is enabled again.
    ComposeWith(hwnd, ButtonPicture(hwnd, sets.up, classId));
  } else {
    // ChangeFace has already put the matching picture into the face.
    DrawFace(hwnd, ButtonPicture(hwnd, pressed ? sets.down : sets.up, classId));
  }
  // The pointer window is asked on each paint, so a full repaint under a resting pointer keeps the
  // highlight.
  DrawButtonText(hwnd, pressed || WinGetPointerWindow() == hwnd);
  ScrClearWriteToDisplay(0);
  return 0;
}

// Press and release: the face takes the down or up picture, blended afresh over what lies
// under the button, and the button is painted (to the back buffer, then as the display wants).
void ChangeFace(WinHandle hwnd, u16 classId, bool down) {
  // The pressed byte is set before the paint because PaintButton reads it to choose the picture
  // size and the text colour.
  WinSetButtonPressed(hwnd, down ? 1 : 0);
  const ButtonSets sets = SetsOfClass(classId);
  ComposeWith(hwnd, ButtonPicture(hwnd, down ? sets.down : sets.up, classId));
  WinSendMessage(hwnd, kWmPaint, 0, 0);
  // The first paint runs through the window's own procedure, which may destroy the window, so the
  // handle is tested before it is used again.
  if (WinIsValidHandle(hwnd)) WinSendMessage(hwnd, kWmPaint, 2, 0);
}

// Shared by classes 5, 6 and 19; classId decides the picture sets and whether a disabled picture
// exists.
i16 ButtonProc(u16 classId, WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  switch (msg) {
    case kWmCreate:
    case kWmLeftHeld:
      return 1;
    case kWmLeftDown:
      ChangeFace(hwnd, classId, true);
      return 1;
    case kWmLeftUp:
      ChangeFace(hwnd, classId, false);
      return 1;
    case kWmPointerLeave:
      if (Hidden(WinGetRecord(hwnd))) return 0;
      // Leaving a pressed button must bring it back up, face and pressed byte together; otherwise
      // it would go on being painted as pressed.
      if (Pressed(hwnd)) {
        // Straight to the class, not through the screen's procedure: no click comes of it.
        ButtonProc(classId, hwnd, kWmLeftUp, 0, lParam);
      } else {
        ScrClearWriteToDisplay(0);
        // Without a press, only the text colour differs between pointed and not pointed, so the
        // face needs no redrawing.
        DrawButtonText(hwnd, false);
      }
      return 0;
    case kWmPointerEnter:
      if (!Hidden(WinGetRecord(hwnd))) {
        ScrClearWriteToDisplay(0);
        DrawButtonText(hwnd, true);
      }
      return 0;
    case kWmPaint:
      return PaintButton(hwnd, classId, wParam);
    case kWmCommand:
      if (wParam == kCmdComposeFace) {
        // A button's face is in data word 1, as word 0 holds its text; the picture window composes
        // word 0 instead.
        WinComposeButtonFace(hwnd, WinGetBitmapInfoHandle(hwnd, 1), static_cast<u16>(lParam));
        return 1;
      }
      return WinDefWindowProc(hwnd, msg, wParam, lParam);
    default:
      return WinDefWindowProc(hwnd, msg, wParam, lParam);
  }
}

// ---- the labelled control --------------------------------------------------------------------

// The control's picture index (0 or 1): from its label's type; a label without text yet draws
// as type 1, a type outside the two is fatal naming the control.
u16 LabelledIndex(WinHandle control) {
  const i16 index = WinGetLabelledControlType(control);
  TextInfo info;
  u16 count = 0;
  const u16* slots = WinGetChildSlots(control, &count);
  // The order of the tests matters: slot 1 is read only once the list is known to have two
  // entries, and its text only once the handle is valid.
  const bool hasText = slots != nullptr && count >= 2 && WinIsValidHandle(slots[1]) &&
                       WinReadTextInfo(WinGetTextInfoHandle(slots[1], 0), &info);
  // Comes before the range check so that a control whose label has no text yet is not treated as
  // an error.
  if (!hasText) return 0;
  // The index counts from 0 and the message from 1: index 2 is reported as type 3.
  if (index < 0 || index >= static_cast<i16>(kWinLabelledTypes)) {
    ErrFatalMessage("Button type %d is not one of the %u of window %u", index + 1,
                    static_cast<unsigned>(kWinLabelledTypes),
                    static_cast<unsigned>(WinGetWindowIDFromWinHandle(control)));
  }
  return static_cast<u16>(index);
}

// Gives 0 for a missing list, an index past its end or a stale handle, so callers need only one
// test. Positions carry meaning here: in a labelled control 0 is the box and 1 the label, and in a
// dialogue frame child 1 is the button that answers 1.
WinHandle ChildAt(WinHandle hwnd, u16 index) {
  u16 count = 0;
  const u16* slots = WinGetChildSlots(hwnd, &count);
  if (slots == nullptr || index >= count || !WinIsValidHandle(slots[index])) return 0;
  return slots[index];
}

// Changes the stored colour only; the caller repaints if the change is to show at once.
void SetLabelColour(WinHandle control, u8 colour) {
  const WinHandle label = ChildAt(control, 1);
  if (label != 0) WinSetTextColour(label, colour);
}

// The box and its label side by side: the label 4 pixels right of the box, centred on it.
void LayOutLabelledControl(WinHandle control) {
  const WinHandle box = ChildAt(control, 0);
  const WinHandle label = ChildAt(control, 1);
  if (box == 0 || label == 0) return;
  WindowRecord& c = WinGetRecord(control);
  WindowRecord& b = WinGetRecord(box);
  WindowRecord& l = WinGetRecord(label);
  b.x = c.x;
  b.y = c.y;
  l.x = static_cast<u16>(b.x + b.w + kLabelGap);
  // A label taller than its box starts above it: a box at y 100 with height 20 and a label of
  // height 30 give 100 - 5 = 95. The floor of 0 is needed because the field is unsigned, where -3
  // would turn into 65533.
  l.y = static_cast<u16>(std::max<i32>(0, b.y + (static_cast<i32>(b.h) - l.h) / 2));
  // The control grows to enclose both parts. In the same example top is 95 and bottom is the
  // larger of 120 and 125, so the control moves to y 95 with height 30.
  const i32 top = std::min<i32>(b.y, l.y);
  const i32 bottom = std::max<i32>(b.y + b.h, l.y + l.h);
  c.y = static_cast<u16>(top);
  // With the control at x 50, a box 20 wide and a label 100 wide, the label starts at 74 and the
  // control becomes 124 wide.
  c.w = static_cast<u16>(l.x + l.w - c.x);
  c.h = static_cast<u16>(bottom - top);
}

// Reports to the parent as a command message, so a screen's own control procedure can act on it.
// WinLabelledControlProc itself acts only on the entered and left codes and passes the others to
// WinDefWindowProc.
void TellControl(WinHandle box, u16 code) {
  const WinHandle control = WinGetParent(box);
  if (control != 0) WinSendMessage(control, kWmCommand, code, 0);
}

// Frame 0 is the disabled look, 1 the normal and 2 the pressed one. WinBoxPartProc turns the
// number into a row of the strip.
void SelectBoxFrame(WinHandle box, u16 frame) { WinSendMessage(box, kWmCommand, kCmdSelectFrame, frame); }

}  // namespace

WindowProcPointer WinGetBuiltInClassProc(u16 classId) {
  switch (classId) {
    case kWcPicture: return &WinBitmapWindowProc;
    case kWcText: return &WinTextWindowProc;
    case kWcPushButton: return &WinPushButtonProc;
    case kWcNavButton: return &WinNavButtonProc;
    case kWcLabelledControl: return &WinLabelledControlProc;
    case kWcLabelPart: return &WinLabelPartProc;
    case kWcBoxPart: return &WinBoxPartProc;
    case kWcThreeState: return &WinThreeStateButtonProc;
    case kWcDialogueButton: return &WinDialogButtonProc;
    case kWcDialogueFrame: return &WinDialogFrameProc;
    default: return nullptr;
  }
}

i16 WinBitmapWindowProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  switch (msg) {
    case kWmPaint:
      return PaintBitmapWindow(hwnd, wParam, lParam);
    case kWmCreate:
      return 1;
    case kWmCommand:
      switch (wParam) {
        case kCmdBroadcast:
          WinBroadcastToChildren(hwnd, static_cast<WindowMessage>(lParam), 0, 0);
          return 0;
        case kCmdSelectFrame:
          WinSetWindowAnimFrame(hwnd, static_cast<u16>(lParam));
          return 0;
        case kCmdComposeFace:
          return static_cast<i16>(
              WinComposeButtonFace(hwnd, WinGetBitmapInfoHandle(hwnd, 0), static_cast<u16>(lParam)));
        // Other commands are answered with 1 here and do not reach WinDefWindowProc.
        default:
          return 1;
      }
    default:
      return WinDefWindowProc(hwnd, msg, wParam, lParam);
  }
}

i16 WinTextWindowProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  switch (msg) {
    case kWmPaint: {
      const WindowRecord& record = WinGetRecord(hwnd);
      if (Hidden(record) || record.data == 0) return 0;
      const MemHandle text = WinGetTextInfoHandle(hwnd, 0);
      if (text == 0) return 0;
      ScrClearWriteToDisplay(0);
      WinDrawWindowText(GetIndexFromWinHandle(hwnd), text);
      PaintVisibleChildren(hwnd, 0, 0);
      return 1;
    }
    case kWmCreate:
      return 0;
    default:
      return WinDefWindowProc(hwnd, msg, wParam, lParam);
  }
}

i16 WinPushButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  return ButtonProc(5, hwnd, msg, wParam, lParam);
}

i16 WinNavButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  return ButtonProc(6, hwnd, msg, wParam, lParam);
}

i16 WinThreeStateButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  return ButtonProc(19, hwnd, msg, wParam, lParam);
}

i16 WinLabelledControlProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  switch (msg) {
    case kWmCreate: {
      // A copy rather than a reference, so whatever the first creation does to the window records
      // cannot alter the x and y used for the second.
      const WindowRecord record = WinGetRecord(hwnd);
      WinHandle box = 0;
      WinHandle label = 0;
      // The box must be created before the label, since ChildAt finds them by position. Both start
      // with size 0 and take their real size from their pictures in their own kWmCreate.
      if (const ErrorCode error = WinCreateWindow(&box, WinGetUniqueWindowID(), kWcBoxPart, kWsEnabled,
                                                  record.x, record.y, 0, 0, hwnd, 0);
          error != kErrNone) {
        ErrFatalError(error);
      }
      if (const ErrorCode error = WinCreateWindow(&label, WinGetUniqueWindowID(), kWcLabelPart, kWsEnabled,
                                                  record.x, record.y, 0, 0, hwnd, 0);
          error != kErrNone) {
        ErrFatalError(error);
      }
      // Needs both parts in place with their final sizes, hence after the two creations.
      LayOutLabelledControl(hwnd);
      return 1;
    }
    case kWmDisable:
      SetLabelColour(hwnd, kLabelDisabled);
      return WinDefWindowProc(hwnd, msg, wParam, lParam);
    case kWmEnable:
      SetLabelColour(hwnd, kLabelNormal);
      return WinDefWindowProc(hwnd, msg, wParam, lParam);
    case kWmCommand:
      if (wParam == kCmdBoxEntered || wParam == kCmdBoxLeft) {
        SetLabelColour(hwnd, wParam == kCmdBoxEntered ? kLabelPointed : kLabelNormal);
        const WinHandle label = ChildAt(hwnd, 1);
        // Setting the colour does not paint, so the label is repainted for the change to be seen.
        if (label != 0) WinRepaintWindow(label);
        return 0;
      }
      return WinDefWindowProc(hwnd, msg, wParam, lParam);
    default:
      return WinDefWindowProc(hwnd, msg, wParam, lParam);
  }
}

i16 WinLabelPartProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  switch (msg) {
    case kWmCreate: {
      // The label has no text yet, so its type cannot be known; the first bar picture gives the
      // size, and painting picks the bar by type later.
      const PictureRecord* bar = WinGetButtonPicture(WinButtonSet::kBar, 0);
      if (bar != nullptr) WinSetWindowSize(hwnd, bar->width, bar->height);
      return 0;
    }
    case kWmPaint: {
      const WindowRecord& record = WinGetRecord(hwnd);
      if (Hidden(record) || record.data == 0) return 0;
      const MemHandle text = WinGetTextInfoHandle(hwnd, 0);
      if (wParam != 2) ScrClearWriteToDisplay(0);
      const PictureRecord* bar =
          WinGetButtonPicture(WinButtonSet::kBar, LabelledIndex(record.parent));
      if (bar != nullptr && bar->pixels != 0) {
        ScrDrawMaskedBitmap(bar->pixels, static_cast<i16>(record.x), static_cast<i16>(record.y),
                            static_cast<i16>(bar->width), static_cast<i16>(bar->height));
      }
      TextInfo info;
      if (WinReadTextInfo(text, &info)) {
        WinDrawWindowTextColoured(GetIndexFromWinHandle(hwnd), text, info.colour1, info.colour2,
                                  true);
      }
      return 0;
    }
    // The label hands these messages to the box unchanged, so pressing the label works like
    // pressing the box.
    case kWmLeftDown:
    case kWmLeftUp:
    case kWmPointerLeave:
    case kWmRightDown:
    case kWmRightUp: {
      const WinHandle box = ChildAt(WinGetParent(hwnd), 0);
      return box != 0 ? WinSendMessage(box, msg, wParam, lParam) : 0;
    }
    default:
      return WinDefWindowProc(hwnd, msg, wParam, lParam);
  }
}

i16 WinBoxPartProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  switch (msg) {
    case kWmCreate: {
      MemHandle block = 0;
      if (const ErrorCode error =
              MemAllocateMemory(kBmiSize, &block, static_cast<void**>(nullptr), MID_BITMAP, 0);
          error != kErrNone) {
        ErrFatalError(error);
        return 0;
      }
      // The box keeps a BitmapInfo of its own only to remember its frame in paintY; the pixels
      // come from the shared strip when it paints.
      WinSetDataWord(hwnd, 0, block);
      const BitmapInfo* strip = WinGetBoxStrip(0);
      if (strip != nullptr) WinSetWindowSize(hwnd, strip->paintW, strip->paintH);
      // Has to follow both steps above: selecting a frame writes into the block just stored and
      // multiplies by the window's height, which would be 0 before the size is set.
      SelectBoxFrame(hwnd, 1);
      return 1;
    }
    case kWmCommand: {
      if (wParam != kCmdSelectFrame) return 0;
      const MemHandle block = WinGetBitmapInfoHandle(hwnd, 0);
      BitmapInfo info;
      if (!WinReadBitmapInfo(block, &info)) return 0;
      const WindowRecord& record = WinGetRecord(hwnd);
      // A disabled box shows frame 0 whatever frame is asked for.
      u32 frame = (record.style & kWsEnabled) != 0 ? lParam : 0;
      // A frame beyond the strip is frame 0.
      const BitmapInfo* strip = WinGetBoxStrip(0);
      // A strip 60 high with frames of 20 has 3 frames: frame 2 starts at row 40, and frame 3
      // falls back to row 0. Without a strip the count is 0, so frame 0 is used.
      const u32 frames = strip != nullptr && strip->paintH != 0 ? strip->height / strip->paintH : 0;
      if (frame >= frames) frame = 0;
      info.paintY = static_cast<u16>(frame * record.h);
      WinWriteBitmapInfo(block, info);
      return 0;
    }
    case kWmPaint: {
      const WindowRecord& record = WinGetRecord(hwnd);
      BitmapInfo info;
      if (Hidden(record) || !WinReadBitmapInfo(WinGetBitmapInfoHandle(hwnd, 0), &info)) return 0;
      if (wParam != 2) ScrClearWriteToDisplay(0);
      const BitmapInfo* strip = WinGetBoxStrip(LabelledIndex(record.parent));
      if (strip == nullptr || strip->pixels == 0) return 0;
      // Works on a copy, so the keyed flag added for this paint does not end up in the shared
      // strip.
      BitmapInfo frame = *strip;
      frame.format |= kBmiFormatKeyed;
      DrawPicturePart(frame, 0, info.paintY, record.w, record.h, record.x, record.y);
      return 0;
    }
    case kWmLeftDown:
      SelectBoxFrame(hwnd, 2);
      WinRepaintWindow(hwnd);
      TellControl(hwnd, kCmdBoxPressed);
      return 0;
    case kWmLeftUp:
      SelectBoxFrame(hwnd, 1);
      WinRepaintWindow(hwnd);
      // Told last, after the box has been repainted: the control's answer to a click may destroy
      // the box, and its handle is not used afterwards.
      TellControl(hwnd, kCmdBoxClicked);
      return 0;
    case kWmRightDown:
      TellControl(hwnd, kCmdBoxRightClick);
      return 0;
    case kWmRightUp:
      TellControl(hwnd, kCmdBoxRightUp);
      return 0;
    case kWmPointerEnter:
      // A disabled box keeps quiet, as the control would otherwise replace the label's disabled
      // colour with the pointed one.
      if ((WinGetRecord(hwnd).style & kWsEnabled) != 0) TellControl(hwnd, kCmdBoxEntered);
      return 0;
    case kWmPointerLeave:
      // Undoes a press without reporting a click.
      SelectBoxFrame(hwnd, 1);
      if ((WinGetRecord(hwnd).style & kWsEnabled) != 0) TellControl(hwnd, kCmdBoxLeft);
      return 0;
    default:
      return WinDefWindowProc(hwnd, msg, wParam, lParam);
  }
}

i16 WinDialogButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg != kWmLeftUp) return WinPushButtonProc(hwnd, msg, wParam, lParam);
  // The release is finished first, while the button still exists to be composed and painted.
  WinPushButtonProc(hwnd, msg, wParam, lParam);
  WinSendMessage(hwnd, kWmDisable, 0, 0);
  const WinHandle frame = WinGetParent(hwnd);
  // Child 1 of the frame answers 1 and any other button 2. The answer is stored before the
  // restore, because afterwards the frame's child list can no longer be asked.
  WinSetDialogResult(frame != 0 && ChildAt(frame, 1) == hwnd ? 1 : 2);
  // The restore destroys the dialogue with this button in it: its handle is not used again.
  WinRestoreChildWindows(WinGetSavedScreen());
  // The pointer window may be the button just destroyed, so it is reset before everything is
  // painted again.
  WinResetPointerWindow();
  WinRepaintAll();
  return 0;
}

i16 WinDialogFrameProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg == kWmChar) {
    if (wParam == 27) {
      // Esc answers as the second button would. A bare frame restores nothing: its maker holds
      // the children's styles (a lobby request's notice), and the saved screen may be another
      // window or none.
      WinSetDialogResult(2);
      if (WinDialogueRestoresScreen(hwnd) != 0) {
        WinRestoreChildWindows(WinGetSavedScreen());
      } else {
        WinHandle frame = hwnd;
        // WinDestroyWindow takes the address of a handle, hence the local copy.
        WinDestroyWindow(&frame);
      }
      WinResetPointerWindow();
      WinRepaintAll();
    } else if (wParam == 13) {
      // Enter sets no answer here and leaves that to the call. Other characters are swallowed: the
      // frame returns 0 without passing them on.
      WinPressDialogueDefault();
    }
    return 0;
  }
  if (msg == kWmCommand && wParam == kCmdCloseDialog) {
    WinCloseMessageDialog();
    return 0;
  }
  return WinBitmapWindowProc(hwnd, msg, wParam, lParam);
}

// Reads the whole block, changes one field and writes it back. Nothing is painted; the new state
// shows at the next paint.
void WinSetButtonPressed(WinHandle hwnd, u8 pressed) {
  const MemHandle block = WinGetTextInfoHandle(hwnd, 0);
  TextInfo info;
  if (!WinReadTextInfo(block, &info)) return;
  info.pressed = pressed;
  WinWriteTextInfo(block, info);
}

ErrorCode WinPaintBitmapRect(WinHandle hwnd, i16 x, i16 y, i16 w, i16 h) {
  BitmapInfo info;
  if (const ErrorCode error = WinGetWindowImage(hwnd, &info); error != kErrNone) return error;
  // Both settings are saved and put back rather than set to fixed values, so a caller that had
  // turned child painting off finds it still off. The error return above comes before any of this
  // state is touched.
  const bool wasActive = gWinClasses.partActive;
  const u16 children = gWinClasses.paintChildren;
  gWinClasses.partActive = true;
  gWinClasses.partX = x, gWinClasses.partY = y, gWinClasses.partW = w, gWinClasses.partH = h;
  gWinClasses.paintChildren = 0;
  // Calls the class procedure directly, so a screen's own paint code does not run for the part.
  WinBitmapWindowProc(hwnd, kWmPaint, 0, 0);
  gWinClasses.paintChildren = children;
  gWinClasses.partActive = wasActive;
  return kErrNone;
}

// Holds until the next call or the reset; WinPaintBitmapRect overrides it only while it paints.
void WinSetBitmapChildPaint(u16 flag) { gWinClasses.paintChildren = flag; }
// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kWinClassesReset(kStateLayerWindow, [] { gWinClasses = WinClassesState{}; });
