/*
 * Lets the player edit the text of one window at a time. A click selects the box and notes it in
 * g_edit with its old colour and text; each accepted key then makes EditKey read the window's
 * text, change it and write it back. Enter and Escape both leave through EndEditing, which undoes
 * what BeginEditing did to the selection, colour, cursor and pointer limits. Messages not handled
 * here go on to WinTextWindowProc.
 */
#include "window/editbox.h"

#include <string>

#include "core/input.h"
#include "display/draw.h"
#include "display/font.h"
#include "display/screen.h"
#include "window/gadget.h"
#include "window/winclasses.h"
#include "window/winlooks.h"
#include "window/wingeom.h"
#include "platform/statereset.h"

namespace {

struct EditState {
  u16 editing = 0;
  WinHandle window = kGadNoEditWindow;
  // -1 lets editing start behind the last character without knowing the length.
  i16 caret = -1;
  u8 savedColour = 0;
  std::string savedText;
};
EditState g_edit;

constexpr u16 kKeyBackspace = 8;
constexpr u16 kKeyEnter = 13;
constexpr u16 kKeyEscape = 27;
// The codes from 199 up lie outside the character range 32 to 122, so they pass the filter only
// through GadIsEditKey.
constexpr u16 kKeyHome = 199;
constexpr u16 kKeyLeft = 203;
constexpr u16 kKeyRight = 205;
constexpr u16 kKeyEnd = 207;
constexpr u16 kKeyInsert = 210;
constexpr u16 kKeyDelete = 211;

std::string BoxText(WinHandle hwnd) {
  u32 length = 0;
  WinGetWindowTextLength(hwnd, &length);
  if (length == 0) return {};
  std::string text(length, '\0');
  WinGetWindowText(hwnd, text.data());
  // Cuts the string at its first zero byte, so the result is right whether or not the reported
  // length counts the terminator.
  text.resize(std::char_traits<char>::length(text.c_str()));
  return text;
}

void SetBoxText(WinHandle hwnd, const std::string& text) {
  WinSetWindowString(hwnd, text.c_str(), 2);
}

void RepaintParent(WinHandle hwnd) {
  const WinHandle parent = WinGetParent(hwnd);
  WinRepaintWindow(parent != 0 ? parent : hwnd);
}

// The width of a text in the box's font.
u16 TextWidth(WinHandle hwnd, const std::string& text) {
  const u16 previous = ScrGetFont();
  ScrSetFont(WinGetWindowFont(hwnd));
  u16 width = 0;
  u16 height = 0;
  // A text wider than the screen measures as far as it got, which is wider than any box.
  if (ScrGetTextExtent(text.c_str(), &width, &height) != 0) width = 0xFFFF;
  ScrSetFont(previous);
  return width;
}

// The caret as an index into the text: -1 stands for its end.
u16 CaretIn(const std::string& text) {
  // A caret beyond the text also counts as its end: position 7 in a text of 5 characters gives 5.
  if (g_edit.caret < 0 || static_cast<size_t>(g_edit.caret) > text.size()) {
    return static_cast<u16>(text.size());
  }
  return static_cast<u16>(g_edit.caret);
}

void BeginEditing(WinHandle hwnd) {
  ScrHideCursor();
  const WindowRecord& box = WinGetRecord(hwnd);
  // The limits are the box's first and last pixels: a box at x 100 that is 50 wide holds the
  // pointer between 100 and 149.
  PtrSetClipRect(static_cast<i16>(box.x), static_cast<i16>(box.y),
                 static_cast<i16>(box.x + box.w - 1), static_cast<i16>(box.y + box.h - 1));
  WinSendMessage(hwnd, kWmSelect, 0, 0);
  g_edit.editing = 1;
  g_edit.window = hwnd;
  // Must be read before the colour is replaced on the next line, since EndEditing puts this value
  // back.
  g_edit.savedColour = WinGetTextColour(hwnd);
  WinSetTextColour(hwnd, WinGetTextThirdColour(hwnd));
  WinRepaintWindow(hwnd);
  g_edit.savedText = BoxText(hwnd);
}

// The text passed in is what the box keeps: the current one for Enter, savedText for Escape.
// Deselecting the box is what lets a later click start editing it again.
void EndEditing(WinHandle hwnd, const std::string& text) {
  SetBoxText(hwnd, text);
  g_edit.caret = -1;
  WinSetTextColour(hwnd, g_edit.savedColour);
  WinSendMessage(hwnd, kWmDeselect, 0, 0);
  g_edit.editing = 0;
  g_edit.window = kGadNoEditWindow;
  ScrShowCursor();
  PtrSetClipRect(0, 0, 640, 480);
  RepaintParent(hwnd);
}

// A key that fails here goes to the ordinary text procedure. One that passes but is not
// insertable, such as '[', is consumed by EditKey without changing the text.
bool PassesFilter(u16 key) {
  return (key >= 32 && key <= 122) || key == kKeyEnter || key == kKeyEscape || GadIsEditKey(key);
}

// Codes 91 to 96 are left out, except the underscore at 95.
bool Insertable(u16 key) {
  return (key >= 32 && key <= 90) || (key >= 97 && key <= 122) || key == '_';
}

void EditKey(WinHandle hwnd, u16 key) {
  std::string text = BoxText(hwnd);
  const u16 caret = CaretIn(text);
  switch (key) {
    case kKeyBackspace:
      if (caret > 0) {
        // The character before the caret goes: "ABC" with the caret at 2 becomes "AC" with the
        // caret at 1.
        text.erase(caret - 1u, 1);
        g_edit.caret = static_cast<i16>(caret - 1);
        SetBoxText(hwnd, text);
        RepaintParent(hwnd);
      }
      return;
    case kKeyEnter:
      EndEditing(hwnd, text);
      return;
    case kKeyEscape:
      EndEditing(hwnd, g_edit.savedText);
      return;
    case kKeyLeft:
      if (caret > 0) g_edit.caret = static_cast<i16>(caret - 1);
      RepaintParent(hwnd);
      return;
    case kKeyRight:
      if (caret < text.size()) g_edit.caret = static_cast<i16>(caret + 1);
      RepaintParent(hwnd);
      return;
    case kKeyDelete:
      if (caret < text.size()) {
        text.erase(caret, 1);
        g_edit.caret = static_cast<i16>(caret);
        SetBoxText(hwnd, text);
        RepaintParent(hwnd);
      }
      return;
    case kKeyHome:
    case kKeyEnd:
    case kKeyInsert:
      return;
    default:
      break;
  }
  if (!Insertable(key)) return;
  if (text.size() < kGadEditMaxLength) {
    // The character is tried on a copy, so a text that turns out too wide leaves the box as it
    // was.
    std::string longer = text;
    longer.insert(caret, 1, static_cast<char>(key));
    const WinHandle parent = WinGetParent(hwnd);
    const u16 room = parent != 0 ? WinGetRecord(parent).w : 640;
    // A character that would make the text too wide for the box's parent is dropped.
    if (static_cast<u32>(TextWidth(hwnd, longer)) + 5 < room) {
      g_edit.caret = static_cast<i16>(caret + 1);
      SetBoxText(hwnd, longer);
    }
  }
  RepaintParent(hwnd);
}

void PaintCaret(WinHandle hwnd, u16 wParam) {
  if ((WinGetWindowStyle(hwnd) & kWsSelected) == 0 || !WinIsWindowVisible(hwnd)) return;
  const std::string text = BoxText(hwnd);
  // Turns -1 or a position past the end into a real index, so g_edit.caret is settled by the first
  // paint.
  if (g_edit.window == hwnd) g_edit.caret = static_cast<i16>(CaretIn(text));
  // A box that is selected but not being edited shows the caret behind its text.
  const u16 caret = g_edit.window == hwnd ? CaretIn(text) : static_cast<u16>(text.size());
  GadPreparePaint(wParam);
  const WindowRecord& box = WinGetRecord(hwnd);
  const u16 width = caret == 0 ? 0 : TextWidth(hwnd, text.substr(0, caret));
  const i16 x = static_cast<i16>(box.x + 6 + width);
  ScrDrawLine(x, static_cast<i16>(box.y + 1), x, static_cast<i16>(box.y + box.h - 3),
              WinGetTextThirdColour(hwnd));
  ScrClearWriteToDisplay(0);
}

}  // namespace

i16 GadEditBoxProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  switch (msg) {
    case kWmPaint: {
      // The text is painted first so that the caret line lies over it.
      const i16 result = WinTextWindowProc(hwnd, msg, wParam, lParam);
      PaintCaret(hwnd, wParam);
      return result;
    }
    case kWmLeftUp:
      // Both tests matter: while one box is being edited, a click on another does not start a
      // second edit.
      if ((WinGetWindowStyle(hwnd) & kWsSelected) == 0 && g_edit.editing == 0) {
        BeginEditing(hwnd);
        return 0;
      }
      return WinTextWindowProc(hwnd, msg, wParam, lParam);
    case kWmChar:
      if (!PassesFilter(wParam) || (WinGetWindowStyle(hwnd) & kWsSelected) == 0 ||
          g_edit.window != hwnd) {
        return WinTextWindowProc(hwnd, msg, wParam, lParam);
      }
      EditKey(hwnd, wParam);
      return 0;
    case kWmDestroy:
      // A box destroyed while edited must not leave the pointer held inside where it was.
      if (g_edit.window == hwnd) {
        // EndEditing is not used here because it would set text and send messages to a window that
        // is being destroyed.
        g_edit = EditState{};
        ScrShowCursor();
        PtrSetClipRect(0, 0, 640, 480);
      }
      return WinTextWindowProc(hwnd, msg, wParam, lParam);
    default:
      return WinTextWindowProc(hwnd, msg, wParam, lParam);
  }
}

u16 GadIsEditKey(u16 key) {
  switch (key) {
    case kKeyBackspace:
    case kKeyHome:
    case kKeyLeft:
    case kKeyRight:
    case kKeyEnd:
    case kKeyInsert:
    case kKeyDelete:
      return 1;
    default:
      return 0;
  }
}

u16 GadGetEditState(u16* window) {
  if (window != nullptr) *window = g_edit.window;
  return g_edit.editing;
}

i16 GadGetEditCaret() { return g_edit.caret; }

// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kEditBoxReset(kStateLayerWindow, [] { g_edit = EditState{}; });
