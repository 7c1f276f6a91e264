/*
 * Puts a modal question or notice over a screen and collects its answer. Opening one records the
 * styles of the screen's children in a table and disables them, then builds a frame, a text label
 * and the buttons of the mode; the wait runs input passes until a non-zero result is stored.
 * gDialogue links these steps: a non-zero styleTable means that a screen is still to be restored,
 * and savedScreen says which. Saving must come before the frame is created, and the frame must be
 * gone before the styles are put back, because the table is compared with the children slot by
 * slot.
 */
#include "window/dialogue.h"

#include <cstring>

#include "core/automsg.h"
#include "core/errors.h"
#include "core/memory.h"
#include "core/services.h"
#include "core/textids.h"
#include "display/font.h"
#include "display/screen.h"
#include "window/winnet.h"
#include "platform/system.h"
#include "window/buttons.h"
#include "window/editbox.h"
#include "window/editbox.h"
#include "window/winclasses.h"
#include "window/window.h"
#include "window/wingeom.h"
#include "window/winlooks.h"
#include "window/winloop.h"
#include "platform/statereset.h"

namespace {

// The handle lies at offset 0 and the style at offset 2 with no padding, so slot 3 starts at byte
// 18 and its style at byte 20.
constexpr u32 kEntryBytes = 6;  // child hwnd u16, style u32 (low 30 bits)
// The comparisons are strict: 78 characters still get the small frame, 79 the big one.
constexpr u32 kLongText = 78;   // longer texts take the big frame
constexpr u32 kTextLimit = 400;
constexpr u16 kTextFont = kFontFutBcn10;
constexpr u8 kTextColour = 58;
constexpr u8 kTextBackColour = 67;
constexpr u8 kButtonColour = 32;
constexpr u8 kButtonHighlight = 47;  // a caption under the pointer, as every button's
constexpr u16 kButtonFlags = 0x1218;  // a text id, centred, push-button type 3
constexpr u16 kDataPathStartFolder = 11;
constexpr u32 kAutoCloseMs = 1500;
constexpr u16 kEsc = 27;

using WaitHook = void (*)();
// The module's state: one struct, which the tests' one reset makes fresh.
struct DialogueState {
  WinHandle savedScreen = 0;
  // Non-zero from the disabling until the restore, so it also serves as the sign that a dialogue
  // is pending, even when its frame has already been destroyed.
  MemHandle styleTable = 0;
  // 0 means not answered yet, so an answer must be non-zero or the wait goes on.
  u16 result = 0;
  // Chooses between the two small pictures only; a long text ignores it.
  u32 frameStyle = 1;
  WaitHook waitHook = nullptr;
  // Can outlive its frame, so WinPressDialogueDefault checks it against the open frame before
  // using it.
  WinHandle defaultButton = 0;  // the button Return presses
};
DialogueState gDialogue;

// Left, right and single button of a mode (text ids; -1 none) and which one is the default.
struct Mode {
  // left and right are either both set or both -1: WinCreateMessageDialog tests only left and then
  // creates the pair.
  i32 left;
  i32 right;
  i32 single;
  enum Default { kNone, kLeft, kRight, kSingle } defaultButton;
};
// Modes 1 and 2 show the same Yes and No and differ only in the default, No for 1 and Yes for 2.
// Mode 5 and unlisted numbers get no button and no default.
Mode ModeButtons(u16 mode) {
  switch (mode) {
    case 1: return {kTxtDlgYes, kTxtDlgNo, -1, Mode::kRight};
    case 2: return {kTxtDlgYes, kTxtDlgNo, -1, Mode::kLeft};
    case 3: return {kTxtDlgOk, kTxtDlgClose, -1, Mode::kRight};
    case 4: return {-1, -1, kTxtDlgOk, Mode::kSingle};
    case 6: return {kTxtDlgOk, kTxtDlgCancel, -1, Mode::kLeft};
    case 7: return {-1, -1, kTxtDlgClose, Mode::kSingle};
    case 8: return {-1, -1, kTxtDlgCancel, Mode::kSingle};
    default: return {-1, -1, -1, Mode::kNone};
  }
}

// The table is read and written byte by byte, low byte first, because the 6-byte stride puts some
// styles at offsets not divisible by four, such as 2 and 14.
u16 Get16(const u8* p) { return static_cast<u16>(p[0] | p[1] << 8); }
u32 Get32(const u8* p) {
  // Each byte is widened to u32 before the shift; left as a promoted signed int, a top byte of
  // 0x80 or more would not fit after shifting by 24.
  return static_cast<u32>(p[0]) | static_cast<u32>(p[1]) << 8 | static_cast<u32>(p[2]) << 16 |
         static_cast<u32>(p[3]) << 24;
}
void Put16(u8* p, u16 v) {
  p[0] = static_cast<u8>(v);
  p[1] = static_cast<u8>(v >> 8);
}
void Put32(u8* p, u32 v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<u8>(v >> (8 * i));
}

// One entry a child slot; at least one entry's room, so that a window without children still
// has a table.
void SaveAndDisable(WinHandle hwnd, MemHandle* table) {
  // The allocation below overwrites *table, so a block it still names is released first.
  MemFreeMemory(table);
  u16 count = 0;
  WinGetChildSlots(hwnd, &count);
  const u32 size = kEntryBytes * (count == 0 ? 1u : count);
  u8* entries = nullptr;
  if (const ErrorCode error = MemAllocateMemory(size, table, &entries, MID_WIN, 0);
      error != kErrNone) {
    ErrFatalError(error);
    return;
  }
  // The first call served only to size the table. The slot pointer is taken after the allocation,
  // so none is held across it.
  const u16* slots = WinGetChildSlots(hwnd, &count);
  for (u16 i = 0; i < count; ++i) {
    const WinHandle child = slots[i];
    // An empty slot writes nothing but keeps its place: entry i belongs to slot i, which
    // RestoreFromTable relies on.
    if (child == 0 || !WinIsValidHandle(child)) continue;
    const u32 style = WinGetWindowStyle(child);
    Put16(entries + kEntryBytes * i, child);
    Put32(entries + kEntryBytes * i + 2, style);
    // Only the live window loses the bit, not the stored copy. A child that was already disabled
    // is therefore still disabled after the restore.
    WinSetWindowStyle(child, style & ~kWsEnabled);
  }
}

// Gives each child its saved style; every child must stand where the table saw it.
void RestoreFromTable(WinHandle hwnd, MemHandle* table) {
  // The table carries no count, so the number of entries is worked out from the size of its block.
  const u32 entryCount = MemGetSizeofMemoryBlock(*table) / kEntryBytes;
  const u8* entries = nullptr;
  MemGetPointerFromID(*table, &entries);
  u16 count = 0;
  const u16* slots = WinGetChildSlots(hwnd, &count);
  for (u16 i = 0; i < count; ++i) {
    const WinHandle child = slots[i];
    if (child == 0) continue;
    // A child added, or moved to another slot, since the save ends here. A slot that has become
    // empty in the meantime was passed over above and does not count as a mismatch.
    if (i >= entryCount || Get16(entries + kEntryBytes * i) != child) {
      ErrFatalMessage("Restored window style table mismatch");
      return;
    }
    WinSetWindowStyle(child, Get32(entries + kEntryBytes * i + 2) & kWsStyleMask);
  }
  // Passed by address because the tests of the global handle against 0 depend on its being cleared
  // here.
  MemFreeMemory(table);
}

// Writes *out only when both the window and its text succeeded. The window is created with size 0
// by 0, as setting the text gives it the size of its standard picture.
ErrorCode CreateButton(WinHandle frame, u16 classId, i16 x, i16 y, TextID text, WinHandle* out) {
  WinHandle button = 0;
  if (const ErrorCode error =
          WinCreateWindow(&button, WinGetUniqueWindowID(), classId == 0 ? kWinDialogueButtonClass : classId,
                          kWsEnabled, static_cast<u16>(x), static_cast<u16>(y), 0, 0, frame, 0);
      error != kErrNone) {
    return error;
  }
  if (const ErrorCode error = WinSetPushButtonText(button, text, kButtonFlags); error != kErrNone) {
    return error;
  }
  WinSetTextColours(button, kButtonColour, kButtonHighlight);
  // Sent last, once the text call has prepared the face and the colours are set.
  WinSendMessage(button, kWmCommand, kCmdComposeFace, 0);
  *out = button;
  return kErrNone;
}

}  // namespace

// ---- saved window states ----------------------------------------------------------------------

void WinDisableChildWindows(WinHandle hwnd) {
  gDialogue.savedScreen = hwnd;
  SaveAndDisable(hwnd, &gDialogue.styleTable);
}

void WinRestoreChildWindows(WinHandle hwnd) {
  if (hwnd != gDialogue.savedScreen || gDialogue.styleTable == 0 || !WinIsValidHandle(hwnd)) {
    ErrFatalMessage("Invalid restoration of disabled window state!");
    return;
  }
  // The frame is a child of the screen that was created after the table was filled. If it still
  // stood in its slot, the comparison in RestoreFromTable would find a handle the table does not
  // have and end fatally.
  if (WinWindowIDExists(kWinDialogueId)) {
    WinHandle frame = WinGetWinHandleFromWindowID(kWinDialogueId);
    WinDestroyWindow(&frame);
  }
  RestoreFromTable(hwnd, &gDialogue.styleTable);
  gDialogue.savedScreen = 0;
  WinSetFocusWindow(hwnd);
  // Counterpart of suspendPolling(1) in WinCreateMessageDialog.
  if (WinNetwork().isStarted()) WinNetwork().suspendPolling(0);
}

// The handle is set to 0 before anything else, so the caller must not pass one that still owns a
// table: its block would be lost.
void WinSaveAndDisableChildWindows(WinHandle hwnd, MemHandle* table) {
  *table = 0;
  SaveAndDisable(hwnd, table);
}

// Unlike WinRestoreChildWindows this destroys no frame and touches neither focus nor network. A
// panel that the caller created as a child of hwnd must be gone first, or it counts as a mismatch.
void WinRestoreSavedChildWindows(WinHandle hwnd, MemHandle* table) {
  if (*table == 0) {
    ErrFatalMessage("Invalid restoration of disabled window state!");
    return;
  }
  RestoreFromTable(hwnd, table);
}

WinHandle WinGetSavedScreen() { return gDialogue.savedScreen; }

void WinDialogueScreenDestroyed(WinHandle hwnd) {
  // 0 is ruled out separately because savedScreen is also 0 when nothing is saved.
  if (hwnd == 0 || hwnd != gDialogue.savedScreen) return;
  MemFreeMemory(&gDialogue.styleTable);
  gDialogue.savedScreen = 0;
  if (WinNetwork().isStarted()) WinNetwork().suspendPolling(0);
}

u16 WinDialogueRestoresScreen(WinHandle frame) {
  return gDialogue.styleTable != 0 && gDialogue.savedScreen != 0 && WinIsValidHandle(frame) && WinGetParent(frame) == gDialogue.savedScreen
             ? 1
             : 0;
}

// ---- the dialogue -----------------------------------------------------------------------------

void WinSetDialogResult(u16 result) { gDialogue.result = result; }
u16 WinGetDialogResult() { return gDialogue.result; }

// An answer stored before the call is returned without a single input pass. The cursor's picture
// and visibility are put back on the way out.
u16 WinWaitForDialogResult() {
  const u16 cursor = ScrGetCursor();
  ScrSetCursor(0);
  // The cursor can be hidden at this point, as it is while an edit box is being edited, and the
  // player needs it to answer.
  const bool wasShown = ScrIsCursorShown() != 0;
  if (!wasShown) ScrShowCursor();
  // Taken before the loop because the frame is usually gone afterwards, when the handle is needed
  // to drop its delayed messages.
  const WinHandle dialogue =
      WinWindowIDExists(kWinDialogueId) ? WinGetWinHandleFromWindowID(kWinDialogueId) : 0;
  WinNetwork().controlState();
  while (gDialogue.result == 0) {
    // A pass that returns 1 is followed by a short sleep, which keeps the wait from occupying the
    // processor.
    if (WinProcessInput(0) == 1) os::Sleep(kWinIdleSleepMs);
    if (gDialogue.waitHook != nullptr) gDialogue.waitHook();
    // Closed without an answer (Esc, a screen that closed it, a dialogue that was never shown
    // because another was open), or the program is ending: nobody will answer now.
    if (gDialogue.result == 0 && (!WinWindowIDExists(kWinDialogueId) || WinGetQuitFlag() != 0)) {
      // Ends the loop with the same value as the second button, so callers need no separate case
      // for a dialogue that went away.
      gDialogue.result = 2;
      // A frame destroyed behind the dialogue's back leaves its screen disabled: restore it.
      if (!WinWindowIDExists(kWinDialogueId) && gDialogue.styleTable != 0 &&
          WinIsValidHandle(gDialogue.savedScreen)) {
        WinRestoreChildWindows(gDialogue.savedScreen);
      }
    }
  }
  // A close command still queued for this frame could otherwise reach a later window that was
  // given the same handle.
  if (dialogue != 0) WinRemoveDelayedMessagesParam(dialogue, kWmCommand, kCmdCloseDialog);
  if (!wasShown) ScrHideCursor();
  ScrSetCursor(cursor);
  return gDialogue.result;
}

WinHandle WinGetCurrentScreenWindow() {
  const WindowID screenId = ScreenGetCurrentID();
  return screenId != 0 && WinWindowIDExists(screenId) ? WinGetWinHandleFromWindowID(screenId)
                                                      : kWinRootHandle;
}

u16 WinAskQuestion(u16 mode, const char* text) {
  // Before the window system stands (early start-up) nobody can be asked: the second answer.
  if (!WinIsValidHandle(kWinRootHandle)) return 2;
  // If a dialogue is already open this closes it and opens none; with the result still 0, the wait
  // then finds no frame and answers 2.
  WinCreateMessageDialog(WinGetCurrentScreenWindow(), mode, text);
  return WinWaitForDialogResult();
}

u16 WinMessageBox(const char* text) { return WinMessageBoxOn(WinGetCurrentScreenWindow(), text); }

u16 WinMessageBoxOn(WinHandle screen, const char* text) {
  // A local copy is needed because the wrapping works on the text in place; anything past 400
  // characters is cut off.
  char copy[kTextLimit + 1];
  std::strncpy(copy, text, kTextLimit);
  // strncpy writes no terminator when the text has 400 characters or more.
  copy[kTextLimit] = '\0';
  ScrWrapText(copy, std::strlen(copy) > kLongText ? 64 : 40);
  if (GadGetEditState(nullptr)) WinSendMessage(WinGetInputWindow(), kWmLeftUp, 0, 0);
  WinCreateMessageDialog(screen, 4, copy);
  if (AutoMsgIsEnabled()) {
    WinWaitMilliseconds(kAutoCloseMs);
    // The player may have closed the box during the pause, so the frame is looked up again.
    if (WinWindowIDExists(kWinDialogueId)) WinSendMessageToWindowID(kWinDialogueId, kWmChar, kEsc, 0);
  }
  return WinWaitForDialogResult();
}

ErrorCode WinCreateMessageDialog(WinHandle screen, u16 mode, const char* text, u16 firstClass,
                                 u16 secondClass) {
  const bool longText = std::strlen(text) > kLongText;
  // The two buttons stand symmetrically about the single position 286: 233 and 339 are each 53
  // away, 223 and 349 each 63.
  const i16 left = longText ? 223 : 233;
  const i16 right = longText ? 349 : 339;
  const i16 single = 286;
  const i16 y = longText ? 244 : 225;
  // This path returns kErrNone although nothing new was opened, so the return value does not tell
  // a caller whether its text is on screen.
  if (gDialogue.styleTable != 0) {
    WinRestoreChildWindows(gDialogue.savedScreen);
    WinRepaintAll();
    return kErrNone;
  }
  // Only the low five bits choose the buttons, so 36 counts as mode 4.
  mode &= 31;
  if (mode != 5 && WinNetwork().isStarted()) WinNetwork().suspendPolling(1);
  const WinHandle input = WinGetInputWindow();
  // Must come before the disabling below: a child of the screen would then fail the enabled test
  // and never be told that the pointer left it.
  if (WinIsValidHandle(input) && WinTestWindowStyle(input, kWsEnabled)) {
    WinSendMessage(input, kWmPointerLeave, 0, 0);
  }
  WinResetPointerWindow();
  ScrSetCursor(0);
  // Runs before the frame exists; a frame created earlier would be saved and disabled along with
  // the screen's other children.
  WinDisableChildWindows(screen);
  // An answer left over from the previous dialogue would end the next wait at once.
  gDialogue.result = 0;
  WinHandle frame = 0;
  if (const ErrorCode error = WinCreateDialogueFrame(screen, &frame, text); error != kErrNone) {
    return error;
  }
  const Mode buttons = ModeButtons(mode);
  WinHandle leftButton = 0, rightButton = 0, singleButton = 0, last = 0;
  if (buttons.left >= 0) {
    if (const ErrorCode error =
            CreateButton(frame, firstClass, left, y, static_cast<TextID>(buttons.left), &leftButton);
        error != kErrNone) {
      return error;
    }
    if (const ErrorCode error = CreateButton(frame, secondClass, right, y,
                                             static_cast<TextID>(buttons.right), &rightButton);
        error != kErrNone) {
      return error;
    }
    last = rightButton;
  } else if (buttons.single >= 0) {
    if (const ErrorCode error = CreateButton(frame, firstClass, single, y,
                                             static_cast<TextID>(buttons.single), &singleButton);
        error != kErrNone) {
      return error;
    }
    last = singleButton;
  }
  WinHandle chosen = 0;
  switch (buttons.defaultButton) {
    case Mode::kLeft: chosen = leftButton; break;
    case Mode::kRight: chosen = rightButton; break;
    case Mode::kSingle: chosen = singleButton; break;
    case Mode::kNone: break;
  }
  gDialogue.defaultButton = chosen;
  if (chosen != 0) {
    WinCentrePointerOnWindow(WinGetWindowIDFromWinHandle(chosen));
    // The pointer goes to the default button but the focus to the last one created: in mode 2 the
    // pointer is on Yes and the focus on No.
    WinSetFocusWindow(last);
  }
  // Mode 5 has no button but its frame must still appear.
  if (chosen != 0 || mode == 5) WinRepaintAll();
  return kErrNone;
}

ErrorCode WinCreateDialogueFrame(WinHandle parent, WinHandle* frame, const char* text) {
  const bool longText = std::strlen(text) > kLongText;
  const char* picture = longText ? "BIGDIALG.TGA" : gDialogue.frameStyle != 0 ? "DIALGW.TGA" : "DIALOGUE.TGA";
  const u16 x = longText ? 120 : 180;
  const u16 y = longText ? 130 : 150;
  const u16 areaW = longText ? 400 : 280;
  const u16 areaH = longText ? 100 : 20;
  if (const ErrorCode error = WinCreateWindow(frame, kWinDialogueId, kWinDialogueFrameClass,
                                              kWsEnabled, x, y, 0, 0, parent, 3);
      error != kErrNone) {
    return error;
  }
  if (const ErrorCode error = WinSetWindowBitmap(*frame, kDataPathStartFolder, picture, 0);
      error != kErrNone) {
    return error;
  }
  // The width is read only now because the window was created with size 0 and the picture has just
  // been set.
  const WindowRecord& record = WinGetRecord(*frame);
  // Centres the text area in the frame: a frame 300 wide at 180 puts the 280-wide area at 190. A
  // frame no wider than the area keeps the label at its own left edge.
  const u16 textX = static_cast<u16>(record.w > areaW ? x + (record.w - areaW) / 2 : x);
  WinHandle label = 0;
  if (const ErrorCode error = WinCreateWindow(&label, WinGetUniqueWindowID(), kWcText, kWsEnabled, textX,
                                              static_cast<u16>(y + 24), areaW, areaH, *frame, 0);
      error != kErrNone) {
    return error;
  }
  const u16 font = ScrGetFont();
  ScrSetFont(kTextFont);
  const ErrorCode error = WinSetWindowString(label, text, 0xA00);
  // Restored before the error is looked at, so the caller's font survives a failure too.
  ScrSetFont(font);
  if (error != kErrNone) return error;
  WinSetTextColours(label, kTextColour, kTextBackColour);
  return kErrNone;
}

void WinSetDialogueFrameStyle(u32 flag) { gDialogue.frameStyle = flag; }
u32 WinGetDialogueFrameStyle() { return gDialogue.frameStyle; }

u16 WinIsMessageDialogOpen() { return WinWindowIDExists(kWinDialogueId); }

u16 WinPressDialogueDefault() {
  if (!WinIsMessageDialogOpen()) return 0;
  const WinHandle button = gDialogue.defaultButton;
  const WinHandle frame = WinGetWinHandleFromWindowID(kWinDialogueId);
  // Only a button of the open frame that still takes a click: a handle kept from an older box
  // may name another window by now.
  if (button == 0 || !WinIsValidHandle(button) || WinGetParent(button) != frame ||
      WinTestWindowStyle(button, kWsEnabled) == 0) {
    return 0;
  }
  // Forgotten before the click is sent, so another Return arriving while it is handled does not
  // press the button twice.
  gDialogue.defaultButton = 0;
  WinSendMessage(button, kWmLeftUp, button, 0);
  return 1;
}

void WinCloseMessageDialog() {
  if (WinIsMessageDialogOpen()) WinSendMessageToWindowID(kWinDialogueId, kWmChar, kEsc, 0);
}

void WinDialogueShutdown() {
  MemFreeMemory(&gDialogue.styleTable);
  gDialogue.savedScreen = 0;
  gDialogue.result = 0;
}

void WinDialogueForget() {
  gDialogue.defaultButton = 0;
  gDialogue.styleTable = 0;
  gDialogue.savedScreen = 0;
  gDialogue.result = 0;
  gDialogue.frameStyle = 1;
}

void WinSetDialogWaitHookForTests(void (*hook)()) { gDialogue.waitHook = hook; }
// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kDialogueReset(kStateLayerWindow, [] { gDialogue = DialogueState{}; });

// Core reaches this module through its table of services (core/services.h).
const CoreServicesFiller kDialogueFillsCoreServices([](CoreServices& s) {
  // Mode 6 offers OK and Cancel: OK answers 1 and means retry. The 2 given while there is no root
  // window becomes 0, so a read that fails that early is not retried.
  s.askRetryRead = [] { return WinAskQuestion(6, WinGetTextFromID(kTxtRetryRead)) == 1 ? u16{1} : u16{0}; };
});
