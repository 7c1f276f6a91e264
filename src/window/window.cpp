/*
 * Keeps the game's windows in one fixed table and carries messages between them. Creation fills a
 * free slot, enters the id in the id map, allocates one block for the class's extra words and the
 * child list, links the window to its parent and then sends it the create message. WinSendMessage
 * finds the class procedure through the record's class id and either calls it or hands the message
 * to the network; the default procedure walks the tree with SendToChildren. Destruction takes
 * children before their parent, ends in WinFreeWindow and, for the root, goes on to WinShutdown.
 * The shared state sits in gWindows, and its id map has to be allocated by one of the two
 * initialise functions before a window can be created.
 */
#include "window/window.h"

#include <array>
#include <cstring>

#include "core/bytes.h"
#include "core/errors.h"
#include "core/gamecfg.h"
#include "core/memory.h"
#include "core/automsg.h"
#include "window/winlayout.h"
#include "core/pending.h"
#include "window/buttons.h"
#include "window/dialogue.h"
#include "window/gadget.h"
#include "window/winclasses.h"
#include "window/winclassids.h"
#include "window/wingeom.h"
#include "window/winloop.h"
#include "window/winnet.h"
#include "platform/statereset.h"

namespace {

// What one class id stands for. The entry of class n is at index n - 1, so class 1 is entry 0 and
// class 512 is entry 511.
struct ClassEntry {
  u16 classId = 0;  // 0: a free slot
  // May be null for a registered class; WinSendMessage then treats most messages to its windows as
  // fatal.
  WindowProc proc = nullptr;
  u16 extraBytes = 0;
};

// The module's state: one struct, which the tests' one reset makes fresh.
struct WindowsState {
  // Slot i holds the window with handle i + 1. The array does not move, so a WindowRecord
  // reference keeps naming the same slot, though a message sent meanwhile may have emptied or
  // refilled it.
  std::array<WindowRecord, kWinTableSize> windows{};
  std::array<ClassEntry, kWinClassCount> classes{};
  // Entry [wid] is the handle of the window with that id, 0 when none: 65536 u16 in one block.
  MemHandle widMap = 0;
  // The language text: every line packed and zero-ended in one block, a u32 offset a line in the
  // other.
  MemHandle textBlock = 0;
  MemHandle textIndex = 0;
  // 0 means that no text is loaded; WinGetTextFromID then gives an empty string.
  u16 textLines = 0;
  // The last successful look-up by id.
  WindowID cacheWid = 0;
  // The table slot, not the handle: one less than the handle it leads to.
  u16 cacheIndex = 0;
  // May stay true after the cached window is gone, because the look-up checks the slot's handle
  // and id again before it uses the cache.
  bool cacheValid = false;
  // Borrowed, not copied: the hooks must live for as long as they are set here.
  const WinNetworkHooksForTests* netHooks = nullptr;
  WinHandle inputWindow = kWinRootHandle;
  WinHandle pointerWindow = kWinRootHandle;
};
WindowsState gWindows;

// One u16 handle for each id from 0 to 65535, which makes 131072 bytes.
constexpr u32 kWidMapBytes = 65536 * 2;




// This and the next four functions choose between hook and network one function at a time: a hook
// table with a null member falls back to the real network layer for that member alone.
u16 NetSessionActive() {
  return gWindows.netHooks && gWindows.netHooks->isSessionActive ? gWindows.netHooks->isSessionActive()
                                                   : WinNetwork().isSessionActive();
}
u16 NetForwarding() {
  return gWindows.netHooks && gWindows.netHooks->isForwarding ? gWindows.netHooks->isForwarding()
                                                : WinNetwork().isForwarding();
}
u16 NetMapWindowId(WindowID wid) {
  return gWindows.netHooks && gWindows.netHooks->mapWindowId ? gWindows.netHooks->mapWindowId(wid)
                                               : WinNetwork().mapWindowId(wid);
}
i16 NetSendWinSendMsg(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  return gWindows.netHooks && gWindows.netHooks->sendWinSendMsg
             ? gWindows.netHooks->sendWinSendMsg(hwnd, msg, wParam, lParam)
             : WinNetwork().sendWinSendMsg(hwnd, msg, wParam, lParam);
}
void NetRemoveWindowIdMapping(WinHandle hwnd) {
  if (gWindows.netHooks && gWindows.netHooks->removeWindowIdMapping) {
    gWindows.netHooks->removeWindowIdMapping(hwnd);
  } else {
    WinNetwork().removeWindowIdMapping(hwnd);
  }
}


// Stops at the first set that fails and returns its error; sets loaded before it stay loaded.
ErrorCode LoadStandardButtonSets() {
  if (const ErrorCode error = WinLoadPushButtonPictures(); error != kErrNone) return error;
  if (const ErrorCode error = WinLoadButtonPictureSets(); error != kErrNone) return error;
  return WinLoadLabelledControlPictures();
}

void FreeWindowSystemPictures() {
  WinFreeButtonPictures();
  WinDialogueShutdown();
  GadShutdown();
}

// Fetches the map's address from its handle on each call, so callers hold no pointer in the
// module's state. A zero handle is caught here, before the memory manager is asked for it.
u16* WidMap() {
  u16* map = nullptr;
  if (gWindows.widMap == 0) ErrFatalMessage("The window id map is used before WinInitialise");
  MemGetPointerFromID(gWindows.widMap, &map);
  return map;
}

// Frees one look record of a window's extra bytes by the kind its owner id names, then the
// record itself. Handles inside a record shorter than its layout are not read.
void FreeLookRecord(MemHandle record) {
  u8 owner = 0;
  MemGetMemoryID(record, &owner);
  const u32 size = MemGetSizeofMemoryBlock(record);
  u8* data = nullptr;
  MemGetPointerFromID(record, &data);
  // The size test comes before any field is read: the mask handle at byte 51 is the last field, so
  // a bitmap record needs its full 53 bytes.
  if (owner == MID_BITMAP && size >= kBmiSize) {
    // The fields are packed, and the pixel handle stands at odd byte 39. It is therefore read
    // byte-wise into a local, whose address MemFreeMemory can take.
    MemHandle pixels = ReadLeU16(data + kBmiPixels);
    MemHandle face = ReadLeU16(data + kBmiFace);
    // Lent pixels still belong to the module that lent them; freeing them here would pull the
    // block from under it.
    if ((data[kBmiFormat] & kBmiFormatLentPixels) == 0) MemFreeMemory(&pixels);
    // Without the mask bit the mask field is not taken as a handle, so it is read only when the
    // bit is set.
    if ((data[kBmiFormat] & kBmiFormatMasked) != 0) {
      MemHandle mask = ReadLeU16(data + kBmiMask);
      MemFreeMemory(&mask);
    }
    MemFreeMemory(&face);
  } else if (owner == MID_TEXTINFO && size >= kTxiSize) {
    if ((ReadLeU16(data + kTxiFlags) & kTxiTextIsId) == 0) {
      MemHandle text = ReadLeU16(data + kTxiText);
      MemFreeMemory(&text);
    }
  }
  // A gadget record frees its own buffer first.
  GadFreeGadgetRecord(record);
}

// Empties the slots without sending destroy or freeing their data blocks. The class table, the id
// map and the text are left to the callers.
void ClearTables() {
  gWindows.windows.fill(WindowRecord{});
  gWindows.cacheValid = false;
  gWindows.inputWindow = kWinRootHandle;
  gWindows.pointerWindow = kWinRootHandle;
}

// Replaces a map left from an earlier start. Failure is fatal rather than returned, since no
// window can be made without the map.
void AllocateWidMap() {
  if (gWindows.widMap != 0) MemFreeMemory(&gWindows.widMap);
  const ErrorCode error = MemAllocateMemory(kWidMapBytes, &gWindows.widMap, static_cast<void**>(nullptr),
                                            MID_WIN, 0);
  if (error != kErrNone) ErrFatalError(error);
}

void FreeTextTable() {
  MemFreeMemory(&gWindows.textBlock);
  MemFreeMemory(&gWindows.textIndex);
  gWindows.textLines = 0;
}

// Sends `msg` to every child of hwnd (skipping empty slots), reading the list afresh for each
// child, since a child's procedure may grow its parent's list or empty slots in it.
template <typename Filter>
i16 SendToChildren(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam, bool stopAtInvalid,
                   Filter accept) {
  if (!WinIsValidHandle(hwnd)) return kErrBadWindowHandle;
  // The count taken here bounds the walk: a child appended beyond it is not visited, while one put
  // in an empty slot still ahead is.
  u16 count = 0;
  if (WinGetChildSlots(hwnd, &count) == nullptr) return 0;
  for (u16 i = 0; i < count; ++i) {
    u16 now = 0;
    u16* slots = WinGetChildSlots(hwnd, &now);
    // Ends the walk when the window itself was destroyed by a child's procedure: its record is
    // then empty and has no list.
    if (slots == nullptr || i >= now) break;
    const WinHandle child = slots[i];
    if (child == 0) continue;
    if (!WinIsValidHandle(child)) {
      if (stopAtInvalid) return kErrBadWindowHandle;
      // A slot that still names a destroyed window is a broken tree: fatal, as a lookup of the
      // handle would be. Only while shutting down does the fatal error return; the slot is
      // then passed over.
      WinFatalStaleChild(child);
      continue;
    }
    // Tested just before the send, so the filter sees what earlier children's procedures changed.
    if (!accept(child)) continue;
    WinSendMessage(child, msg, wParam, lParam);
  }
  return 0;
}

void SendToAllChildren(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  SendToChildren(hwnd, msg, wParam, lParam, false, [](WinHandle) { return true; });
}

// Works on the low 30 bits and puts the layer back unchanged. Clearing bit 1 in 0xC0000003 gives
// low 3, changed 2 and a result of 0xC0000002.
void SetStyleBits(WinHandle hwnd, u32 bits, bool on) {
  WindowRecord& record = WinGetRecord(hwnd);
  const u32 low = record.style & kWsStyleMask;
  const u32 changed = on ? (low | bits) : (low & ~bits);
  record.style = (record.style & ~kWsStyleMask) | (changed & kWsStyleMask);
}

// A message that sets or clears one style bit, the children first when wParam is 1.
i16 StyleMessage(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 bit, bool on) {
  if (wParam == 1) SendToAllChildren(hwnd, msg, 1, 0);
  SetStyleBits(hwnd, bit, on);
  return 1;
}

// With wParam 1 the children are moved by message, so that a class procedure can react and
// grandchildren follow. The window's own position is written last: the offsets need the old one,
// and the children's procedures still see it during their move.
void MoveWindow(WinHandle hwnd, u16 wParam, u32 lParam) {
  WindowRecord& record = WinGetRecord(hwnd);
  const u16 newX = static_cast<u16>(lParam & 0xFFFF);
  const u16 newY = static_cast<u16>(lParam >> 16);
  if (wParam == 1) {
    // Offsets in 16 bits: the children move with the parent even across the wrap.
    const u16 dx = static_cast<u16>(newX - record.x);
    // A move from 100 to 90 gives the offset 65526; a child at 120 then gets 65646, which is 110
    // in 16 bits.
    const u16 dy = static_cast<u16>(newY - record.y);
    u16 count = 0;
    WinGetChildSlots(hwnd, &count);
    for (u16 i = 0; i < count; ++i) {
      u16 now = 0;
      u16* slots = WinGetChildSlots(hwnd, &now);
      if (slots == nullptr || i >= now) break;
      const WinHandle child = slots[i];
      if (child == 0 || !WinIsValidHandle(child)) continue;
      const WindowRecord& c = WinGetRecord(child);
      WinSendMessage(child, kWmMove, 1,
                     WinMakePoint(static_cast<u16>(c.x + dx), static_cast<u16>(c.y + dy)));
    }
  }
  WindowRecord& again = WinGetRecord(hwnd);
  again.x = newX;
  again.y = newY;
}

// The order matters. Children go first, while their parent's record still exists; each one that
// gets here empties its slot without shortening the list, so the walk over it stays in step.
// WinRemoveChild needs the parent field that WinFreeWindow clears, and the shutdown after the root
// comes last because WinFreeWindow still uses the id map.
void DestroyWindow(WinHandle hwnd) {
  SendToAllChildren(hwnd, kWmDestroy, 0, 0);
  WinDialogueScreenDestroyed(hwnd);
  // A hover aimed at any window may name this one by the time it fires; they are cheap to post
  // again, so all of them go.
  WinRemoveDelayedMessages(kWinAny, kWmHover);
  WinRemoveDelayedMessages(hwnd, kWinAny);
  WinRemoveChild(hwnd);
  WinFreeWindow(hwnd);
  if (hwnd == kWinRootHandle) WinShutdown();
}

}  // namespace

// ---- start-up and classes ------------------------------------------------------------------------

u16 WinIsInitialised() { return gWindows.widMap != 0 ? 1 : 0; }

// The class table is emptied before the built-in classes are registered, so classes from an
// earlier start do not survive. An error returned from any step leaves the earlier steps in place.
ErrorCode WinInitialise() {
  ClearTables();
  AllocateWidMap();
  FreeTextTable();
  const ErrorCode textError = GcfLoadDialogueText(&gWindows.textBlock, &gWindows.textIndex, &gWindows.textLines);
  if (textError != kErrNone) return textError;
  if (gWindows.textLines == 0) return kErrEmptyDialogueText;
  gWindows.classes.fill(ClassEntry{});
  WinRegisterBuiltInClasses();
  WinLoopInitialise();
  if (const ErrorCode error = LoadStandardButtonSets(); error != kErrNone) return error;
  if (const ErrorCode error = GadInitialise(); error != kErrNone) return error;
#ifdef TEEMARK_TEST_BUILD
  WinInstallLayoutCheck();
#endif
  return kErrNone;
}

void WinInitialiseWithoutData() {
  // The memory manager may have been started afresh: the old handles name nothing now, and
  // freeing them would free another's block.
  gWindows.widMap = 0;
  gWindows.textBlock = 0;
  gWindows.textIndex = 0;
  gWindows.textLines = 0;
  ClearTables();
  // Must follow the zeroing above, because AllocateWidMap frees a map handle that is not 0.
  AllocateWidMap();
  gWindows.classes.fill(ClassEntry{});
  WinRegisterBuiltInClasses();
  WinLoopInitialise();
  WinForgetButtonPictures();
  WinDialogueForget();
}

// Fills slot 0 directly instead of calling WinCreateWindow, so the root gets no create message.
// The id map must exist already.
ErrorCode WinCreateRootWindow(u16 maxChildren) {
  WindowRecord& root = gWindows.windows[0];
  root = WindowRecord{};
  root.hwnd = kWinRootHandle;
  root.wid = kWinRootId;
  root.classId = 1;
  root.style = kWsEnabled;
  root.w = 640;
  root.h = 480;
  if (maxChildren != 0) {
    // Sized for child slots alone: room for 4 children is 8 bytes. Extra bytes of class 1 would be
    // taken out of that room, as WinGetChildSlots counts only what lies behind them.
    const ErrorCode error = MemAllocateMemory(2u * maxChildren, &root.data,
                                              static_cast<void**>(nullptr), MID_WIN, 0);
    if (error != kErrNone) {
      root = WindowRecord{};
      return error;
    }
  }
  // Entered after the allocation has succeeded, so a failure leaves no id that points at an empty
  // slot.
  WidMap()[kWinRootId] = kWinRootHandle;
  return kErrNone;
}

void WinRegisterClass(u16 classId, u16 extraBytes, WindowProc proc) {
  if (classId < 1 || classId > kWinClassCount) {
    ErrFatalError(kErrTooFewClasses);
    return;  // only while shutting down: there is no slot to write
  }
  gWindows.classes[classId - 1] = ClassEntry{classId, proc, extraBytes};
}

void WinRegisterBuiltInClasses() {
  struct BuiltIn {
    u16 classId;
    u16 extraBytes;
  };
  // The order in which the classes were always registered.
  static constexpr BuiltIn kBuiltIns[] = {
      {kWcPanel, 0}, {kWcPicture, 4}, {kWcText, 2}, {kWcPushButton, 4}, {kWcNavButton, 4},
      {kWcLabelledControl, 4}, {kWcLabelPart, 2}, {kWcBoxPart, 2}, {kWcThreeState, 4},
      {kWcSlider, 2}, {kWcSliderArrow, 2}, {kWcSliderTrack, 0}, {kWcSliderThumb, 4},
      {kWcHandleList, 2}, {kWcRadio, 2}, {kWcRect, 2}, {kWcRadioGroup, 0}, {kWcDialogueButton, 4},
      {kWcEditBox, 2}, {kWcDialogueFrame, 4}, {kWcListView, 4}, {kWcListScroll, 2}, {kWcListRow, 2},
  };
  for (const BuiltIn& entry : kBuiltIns) {
    // The general table is asked first, the panel is given the default procedure, and a class
    // still without one is looked up among the gadgets.
    WindowProc proc = WinGetBuiltInClassProc(entry.classId);
    if (entry.classId == kWcPanel) proc = &WinDefWindowProc;
    if (proc == nullptr) proc = GadGetClassProc(entry.classId);
    WinRegisterClass(entry.classId, entry.extraBytes, proc);
  }
}

// An empty slot has class id 0 and so gives null. WinSendMessage relies on this to notice a window
// that has just gone.
WindowProc WinGetWindowProc(WinHandle hwnd) {
  const WindowRecord& record = WinGetRecord(hwnd);
  if (record.classId < 1 || record.classId > kWinClassCount) return nullptr;
  const ClassEntry& entry = gWindows.classes[record.classId - 1];
  return entry.classId == 0 ? nullptr : entry.proc;
}

u16 WinGetClassExtraBytes(u16 classId) {
  if (classId < 1 || classId > kWinClassCount) return 0;
  return gWindows.classes[classId - 1].extraBytes;
}

// The result points into the text block and is good only while that block is held; loading the
// text again or shutting down frees it.
const char* WinGetTextFromID(TextID id) {
  if (gWindows.textLines == 0 || gWindows.textBlock == 0 || gWindows.textIndex == 0) return "";
  // With 100 lines, id 100 or 5000 becomes 99.
  if (id >= gWindows.textLines) id = static_cast<TextID>(gWindows.textLines - 1);
  const u8* index = nullptr;
  const char* text = nullptr;
  MemGetPointerFromID(gWindows.textIndex, &index);
  MemGetPointerFromID(gWindows.textBlock, &text);
  const u32 offset = ReadLeU32(index + 4u * id);
  if (offset >= MemGetSizeofMemoryBlock(gWindows.textBlock)) return "";
  return text + offset;
}

void WinShutdown() {
  WinLoopShutdown();
  MemFreeMemory(&gWindows.widMap);
  FreeTextTable();
  FreeWindowSystemPictures();
  gWindows.cacheValid = false;
}

// ---- ids and handles ------------------------------------------------------------------------------

WindowID WinGetUniqueWindowID() {
  const u16* map = WidMap();
  // The counter is wider than an id on purpose: a 16-bit one would wrap from 65535 to 0 and the
  // loop condition would stay true.
  for (u32 wid = kWinFirstSharedId; wid <= 0xFFFF; ++wid) {
    if (map[wid] == 0) return static_cast<WindowID>(wid);
  }
  ErrFatalError(kErrNoUniqueWindowIds);
  return 0;
}

u16 WinWindowIDExists(WindowID wid) { return WidMap()[wid] != 0 ? 1 : 0; }

// Searches the table, not the id map. A cache hit counts only if the slot is still in use and
// still has this id, so destroying a window needs no cache update.
WinHandle WinGetWinHandleFromWindowID(WindowID wid) {
  if (gWindows.cacheValid && gWindows.cacheWid == wid && gWindows.windows[gWindows.cacheIndex].hwnd != 0 &&
      gWindows.windows[gWindows.cacheIndex].wid == wid) {
    return gWindows.windows[gWindows.cacheIndex].hwnd;
  }
  for (u16 i = 0; i < kWinTableSize; ++i) {
    if (gWindows.windows[i].hwnd != 0 && gWindows.windows[i].wid == wid) {
      gWindows.cacheWid = wid;
      gWindows.cacheIndex = i;
      gWindows.cacheValid = true;
      return gWindows.windows[i].hwnd;
    }
  }
  ErrFatalMessage("WinGetWinHandleFromWindowID : ERROR. WID = %d", wid);
  return 0;
}

void WinFatalStaleChild(WinHandle child) {
  ErrFatalMessage("GetIndexFromWinHandle Error: hWnd = %d", child);
}

// Checks the range only; the slot may be free. Where the fatal error returns, the result 0 is the
// root's slot, so the caller goes on with that record.
u16 GetIndexFromWinHandle(WinHandle hwnd) {
  if (hwnd < 1 || hwnd > kWinTableSize) {
    ErrFatalMessage("GetIndexFromWinHandle Error: hWnd = %d", hwnd);
    return 0;
  }
  return static_cast<u16>(hwnd - 1);
}

u16 GetWinIndexFromWindowID(WindowID wid) {
  for (u16 i = 0; i < kWinTableSize; ++i) {
    if (gWindows.windows[i].hwnd != 0 && gWindows.windows[i].wid == wid) return i;
  }
  ErrFatalMessage("GetWinIndexFromWindowID Error: wid = %d", wid);
  return 0;
}

// A free slot holds handle 0 and fails the comparison. Handles carry no generation: once a slot is
// used again, an old copy of its handle is valid again and names the new window.
u16 WinIsValidHandle(WinHandle hwnd) {
  if (hwnd < 1 || hwnd > kWinTableSize) return 0;
  return gWindows.windows[hwnd - 1].hwnd == hwnd ? 1 : 0;
}

WindowRecord& WinGetRecord(WinHandle hwnd) { return gWindows.windows[GetIndexFromWinHandle(hwnd)]; }

WindowID WinGetWindowIDFromWinHandle(WinHandle hwnd) { return WinGetRecord(hwnd).wid; }
u16 WinGetWindowClass(WinHandle hwnd) { return WinGetRecord(hwnd).classId; }
MemHandle WinGetWindowDataHandle(WinHandle hwnd) { return WinGetRecord(hwnd).data; }
u32 WinGetWindowStyle(WinHandle hwnd) { return WinGetRecord(hwnd).style & kWsStyleMask; }

void WinSetWindowStyle(WinHandle hwnd, u32 style) {
  WindowRecord& record = WinGetRecord(hwnd);
  record.style = (record.style & ~kWsStyleMask) | (style & kWsStyleMask);
}

void WinGetWindowPos(WinHandle hwnd, u16* x, u16* y) {
  const WindowRecord& record = WinGetRecord(hwnd);
  *x = record.x;
  *y = record.y;
}

void WinSetWindowPos(WinHandle hwnd, u16 x, u16 y) {
  WindowRecord& record = WinGetRecord(hwnd);
  record.x = x;
  record.y = y;
}

WinHandle WinGetParent(WinHandle hwnd) { return WinGetRecord(hwnd).parent; }
// Changes the record alone, not the child list of either parent; WinChangeParent does both.
void WinSetParent(WinHandle hwnd, WinHandle parent) { WinGetRecord(hwnd).parent = parent; }

// Looks at the window's own bit only: a window under a hidden parent still counts as visible here.
u16 WinIsWindowVisible(WinHandle hwnd) {
  return (WinGetRecord(hwnd).style & kWsHidden) == 0 ? 1 : 0;
}

u16 WinIsWindowIDVisible(WindowID wid) {
  const WinHandle hwnd = WidMap()[wid];
  if (hwnd == 0) return 0;
  return WinIsWindowVisible(hwnd);
}

// The length of the list is stored nowhere but follows from the block's size: 12 bytes with 4
// extra bytes give 4 slots, starting at byte 4. Empty slots are counted too.
u16* WinGetChildSlots(WinHandle hwnd, u16* count) {
  const WindowRecord& record = WinGetRecord(hwnd);
  *count = 0;
  if (record.data == 0) return nullptr;
  const u32 size = MemGetSizeofMemoryBlock(record.data);
  const u16 extra = WinGetClassExtraBytes(record.classId);
  if (size <= extra) return nullptr;
  u8* data = nullptr;
  MemGetPointerFromID(record.data, &data);
  *count = static_cast<u16>((size - extra) / 2);
  // Extra bytes are 0, 2 or 4 and blocks start on an even address: the list is u16-aligned.
  return reinterpret_cast<u16*>(data + extra);
}

// ---- creation and destruction ------------------------------------------------------------------------

ErrorCode WinCreateWindow(WinHandle* hwnd, WindowID wid, u16 classId, u32 style, u16 x, u16 y,
                          u16 w, u16 h, WinHandle parent, u16 maxChildren) {
  u16 index = 0;
  while (index < kWinTableSize && gWindows.windows[index].hwnd != 0) ++index;
  if (index == kWinTableSize) return kErrNoMoreWindows;
  u16* map = WidMap();
  if (map[wid] != 0) {
    ErrFatalMessage("Trying to create window with existing wid.  wid=%ld.", static_cast<long>(wid));
    return kErrDuplicateWindowId;
  }
  const WinHandle handle = static_cast<WinHandle>(index + 1);
  map[wid] = handle;
  WindowRecord& record = gWindows.windows[index];
  record = WindowRecord{};
  record.hwnd = handle;
  record.wid = wid;
  record.classId = classId;
  record.style = style & kWsStyleMask;
  record.x = x;
  record.y = y;
  record.w = w;
  record.h = h;
  record.parent = parent;

  // Extra bytes first, then the slots: 4 extra bytes and 3 children make 10 bytes. At 0 the window
  // has no block until a child is added.
  const u32 dataSize = WinGetClassExtraBytes(classId) + 2u * maxChildren;
  if (dataSize != 0) {
    MemHandle data = 0;
    const ErrorCode error =
        MemAllocateMemory(dataSize, &data, static_cast<void**>(nullptr), MID_WIN, 0);
    if (error != kErrNone) {
      // Gives back the slot and the id entered above; the window has not been linked to its parent
      // yet.
      WinFreeWindow(handle);
      return error;
    }
    gWindows.windows[index].data = data;
  }
  // A window made before the root takes the root's handle: it is not its own child (painting
  // it would never end).
  if (parent != 0 && parent != handle) WinAddChild(parent, handle);
  WinSendMessage(handle, kWmCreate, 0, 0);
  *hwnd = handle;
  return kErrNone;
}

// Touches only the parent's list; the child's parent field is set by the caller. An empty slot is
// used again before the list grows, so list order need not be the order of creation.
void WinAddChild(WinHandle parent, WinHandle child) {
  u16 count = 0;
  u16* slots = WinGetChildSlots(parent, &count);
  for (u16 i = 0; i < count; ++i) {
    if (slots[i] == 0) {
      slots[i] = child;
      return;
    }
  }
  WindowRecord& record = WinGetRecord(parent);
  const u16 extra = WinGetClassExtraBytes(record.classId);
  const u32 oldSize = record.data == 0 ? 0 : MemGetSizeofMemoryBlock(record.data);
  // A list shorter than the class's extra bytes (a class registered again with more) starts
  // after them.
  const u32 newSize = (oldSize < extra ? extra : oldSize) + 2;
  ErrorCode error = kErrNone;
  if (record.data == 0) {
    error = MemAllocateMemory(newSize, &record.data, static_cast<void**>(nullptr), MID_WIN, 0);
  } else {
    error = MemReAllocateMemory(&record.data, newSize);
  }
  if (error != kErrNone) {
    ErrFatalError(error);
    return;
  }
  u8* data = nullptr;
  // Fetched after the block has grown, since growing may move it.
  MemGetPointerFromID(record.data, &data);
  if (oldSize < newSize - 2) std::memset(data + oldSize, 0, newSize - 2 - oldSize);
  std::memcpy(data + newSize - 2, &child, sizeof child);
}

// Writes 0 instead of closing the gap, so the other children keep their slots and a walk in
// progress skips none of them. A parent that is 0 or already gone means there is nothing to do.
void WinRemoveChild(WinHandle hwnd) {
  const WinHandle parent = WinGetRecord(hwnd).parent;
  if (parent == 0 || !WinIsValidHandle(parent)) return;
  u16 count = 0;
  u16* slots = WinGetChildSlots(parent, &count);
  for (u16 i = 0; i < count; ++i) {
    if (slots[i] == hwnd) {
      slots[i] = 0;
      return;
    }
  }
}

// The removal comes first because it finds the old list through the parent field, which is
// overwritten last. A newParent of 0 leaves the window detached.
void WinChangeParent(WinHandle hwnd, WinHandle newParent) {
  WinRemoveChild(hwnd);
  if (newParent != 0) WinAddChild(newParent, hwnd);
  WinGetRecord(hwnd).parent = newParent;
}

void WinDestroyWindow(WinHandle* hwnd) {
  WinSendMessage(*hwnd, kWmDestroy, 0, 0);
  *hwnd = 0;
}

// Does not take the window out of its parent's list; DestroyWindow does that before the call.
void WinFreeWindow(WinHandle hwnd) {
  WindowRecord& record = WinGetRecord(hwnd);
  if (gWindows.inputWindow == hwnd) gWindows.inputWindow = kWinRootHandle;
  // A window may go inside its own message (a dialogue button ends its dialogue): nothing may
  // reach its handle afterwards.
  if (gWindows.pointerWindow == hwnd) gWindows.pointerWindow = kWinRootHandle;
  WinLoopForgetWindow(hwnd);
  if (record.data != 0) {
    const u16 extra = WinGetClassExtraBytes(record.classId);
    const u32 size = MemGetSizeofMemoryBlock(record.data);
    u8* data = nullptr;
    MemGetPointerFromID(record.data, &data);
    // Each non-zero word of the extra bytes is freed as a look record, so a class must leave
    // nothing but record handles or 0 there by now. The size test stops the loop in a block
    // shorter than the class's extra bytes.
    for (u16 offset = 0; offset + 2 <= extra && offset + 2u <= size; offset += 2) {
      const MemHandle look = ReadLeU16(data + offset);
      if (look != 0) FreeLookRecord(look);
    }
    MemFreeMemory(&record.data);
  }
  if (record.hwnd != 0 && gWindows.widMap != 0) {
    u16* map = WidMap();
    // Cleared only if the entry still names this window, so another window's entry is left alone.
    if (map[record.wid] == hwnd) map[record.wid] = 0;
  }
  record = WindowRecord{};
}

// ---- messages -----------------------------------------------------------------------------------------

i16 WinSendMessage(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  const WindowProc proc = WinGetWindowProc(hwnd);
  const WindowID wid = WinGetRecord(hwnd).wid;
  // Shared ids start at 32768 itself: its mapping must go with the window too.
  if (msg == kWmDestroy && wid >= kWinFirstSharedId) NetRemoveWindowIdMapping(hwnd);
  if (proc == nullptr) {
    // The pointer leaving, a click or a right release may reach a window that has just gone.
    if (msg == kWmLeftUp || msg == kWmPointerLeave || msg == kWmRightUp) return 0;
    ErrFatalMessage("NULL WINDOW PROCEDURE %u, msg = %u, wParam = %u\n", wid, msg, wParam);
    return 0;
  }
  // Fixed ids below 32768 are forwarded as they are, shared ones only when they have a mapping.
  // The forwarded message is not run here as well: the procedure is reached through
  // WinSendLocalMessage, which does not forward, so the message does not circle.
  if (NetSessionActive() && NetForwarding() &&
      (wid < kWinFirstSharedId || NetMapWindowId(wid) != 0)) {
    return NetSendWinSendMsg(hwnd, msg, wParam, lParam);
  }
  return proc(hwnd, msg, wParam, lParam);
}

i16 WinSendLocalMessage(WindowID wid, WindowMessage msg, u16 wParam, u32 lParam) {
  // A message from another machine may name a window that is already gone here.
  const WinHandle hwnd = WidMap()[wid];
  if (hwnd == 0 || !WinIsValidHandle(hwnd)) return 0;
  const WindowProc proc = WinGetWindowProc(hwnd);
  if (proc == nullptr) return 0;
  return proc(hwnd, msg, wParam, lParam);
}

i16 WinSendMessageToWindowID(WindowID wid, WindowMessage msg, u16 wParam, u32 lParam) {
  return WinSendMessage(WinGetWinHandleFromWindowID(wid), msg, wParam, lParam);
}

i16 WinSendMessageToChildren(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  return SendToChildren(hwnd, msg, wParam, lParam, false, [](WinHandle) { return true; });
}

i16 WinBroadcastToChildren(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  return SendToChildren(hwnd, msg, wParam, lParam, true, [](WinHandle) { return true; });
}

i16 WinSendMessageToEnabledChildren(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  return SendToChildren(hwnd, msg, wParam, lParam, false, [](WinHandle child) {
    return (WinGetRecord(child).style & kWsEnabled) != 0;
  });
}

// The mark, character, command and network event messages give 0; the others give 1, including
// those not handled here.
i16 WinDefWindowProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  switch (msg) {
    case kWmMove:
      MoveWindow(hwnd, wParam, lParam);
      return 1;
    case kWmResize:
      WinSetWindowSize(hwnd, static_cast<u16>(lParam & 0xFFFF), static_cast<u16>(lParam >> 16));
      return 1;
    case kWmEnable:
      return StyleMessage(hwnd, msg, wParam, kWsEnabled, true);
    case kWmPaint:
      // A hidden window stops the walk, so its whole subtree stays unpainted even where the
      // children's own hidden bits are clear.
      if ((WinGetRecord(hwnd).style & kWsHidden) == 0) {
        SendToChildren(hwnd, kWmPaint, 0, 0, false, [](WinHandle child) {
          return (WinGetRecord(child).style & kWsHidden) == 0;
        });
      }
      return 1;
    case kWmDestroy:
      DestroyWindow(hwnd);
      return 1;
    case kWmQuit:
      WinSetQuitFlag();
      return 1;
    case kWmDisable:
      return StyleMessage(hwnd, msg, wParam, kWsEnabled, false);
    case kWmHide:
      return StyleMessage(hwnd, msg, wParam, kWsHidden, true);
    case kWmSelect:
      return StyleMessage(hwnd, msg, wParam, kWsSelected, true);
    case kWmDeselect:
      return StyleMessage(hwnd, msg, wParam, kWsSelected, false);
    case kWmShow:
      return StyleMessage(hwnd, msg, wParam, kWsHidden, false);
    case kWmMark:
      StyleMessage(hwnd, msg, wParam, kWsMarked, true);
      return 0;
    case kWmUnmark:
      StyleMessage(hwnd, msg, wParam, kWsMarked, false);
      return 0;
    case kWmChar:
      // A character climbs from parent to parent until a procedure keeps it or it reaches the
      // root. A window without a parent drops it.
      if (hwnd == kWinRootHandle) {
        WinRootKeyHandler(wParam);
      } else {
        const WinHandle parent = WinGetRecord(hwnd).parent;
        if (parent != 0) WinSendMessage(parent, msg, wParam, lParam);
      }
      return 0;
    case kWmCommand:
      // lParam carries the number of the message to send, and the direct children get it with both
      // parameters 0.
      if (wParam == kCmdBroadcast) WinBroadcastToChildren(hwnd, static_cast<WindowMessage>(lParam), 0, 0);
      return 0;
    case kWmNetEvent:
      // The network's handler reads and frees the event's block (netscreens/netwindow.h).
      WinNetwork().handleEvent(hwnd, wParam, lParam);
      return 0;
    default:
      return 1;
  }
}

i16 WinRootKeyHandler(u16 character) {
  // A message box takes Return and Esc wherever the pointer stands: with every screen disabled
  // behind it, the keys would otherwise reach no window that answers them.
  if ((character == 13 || character == 27) && WinWindowIDExists(kWinDialogueId)) {
    // The box's procedure has to keep these two keys: passed up through the default procedure to
    // the root, they would come back here.
    WinSendMessageToWindowID(kWinDialogueId, kWmChar, character, 0);
    return 1;
  }
  if (character != 'C' && character != 'c') return 0;
  // Outside a network game the key does nothing but still counts as used: the result is 1.
  if (WinNetwork().isGameActive()) {
    const WindowID screen = ScreenGetCurrentID();
    if (screen != 0 && WinWindowIDExists(screen)) {
      WinNetwork().toggleChat(WinGetWinHandleFromWindowID(screen));
    }
  }
  return 1;
}

// The id must belong to a window, as the look-up is fatal otherwise. wParam 1 carries both changes
// down the subtree.
void WinEnableWindow(WindowID wid) {
  const WinHandle hwnd = WinGetWinHandleFromWindowID(wid);
  WinSendMessage(hwnd, kWmEnable, 1, 0);
  WinSendMessage(hwnd, kWmShow, 1, 0);
}

void WinDisableWindow(WindowID wid) {
  const WinHandle hwnd = WinGetWinHandleFromWindowID(wid);
  WinSendMessage(hwnd, kWmDisable, 1, 0);
  WinSendMessage(hwnd, kWmHide, 1, 0);
}

// ---- the input window -----------------------------------------------------------------------------

WinHandle WinGetInputWindow() { return gWindows.inputWindow; }
// Stores the handle unchecked; WinFreeWindow puts the root back when the window named here goes.
void WinSetInputWindow(WinHandle hwnd) { gWindows.inputWindow = hwnd; }
WinHandle WinGetPointerWindow() { return gWindows.pointerWindow; }
void WinSetPointerWindow(WinHandle hwnd) { gWindows.pointerWindow = hwnd; }

// ---- tests ------------------------------------------------------------------------------------------

ErrorCode WinLoadTextForTests() {
  FreeTextTable();
  const ErrorCode error = GcfLoadDialogueText(&gWindows.textBlock, &gWindows.textIndex, &gWindows.textLines);
  if (error != kErrNone) return error;
  return gWindows.textLines == 0 ? kErrEmptyDialogueText : kErrNone;
}

void WinSetNetworkHooksForTests(const WinNetworkHooksForTests* hooks) { gWindows.netHooks = hooks; }
// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kWindowsReset(kStateLayerWindow, [] { gWindows = WindowsState{}; });
