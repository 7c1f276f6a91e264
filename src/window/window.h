// The window manager's core: the window table, the window classes and the messages.
//
// Every screen, panel, button and dialogue of the game is a window of this manager, not of the
// operating system. A window is a record in a fixed table of 750 (its handle is the slot plus
// one; 1 is always the root window, 0 none); screens name their windows by window ids (fixed
// numbers, or unique ids from 32768 up that the network layer maps between players), and a
// 65536-entry map takes an id to its handle. A window's class (1 to 512) gives its window
// procedure and how many extra bytes its data block starts with; the rest of the data block is
// the list of its children, one handle a slot, 0 for an empty slot, growing a slot at a time.
//
// Windows talk by messages: WinSendMessage calls the class procedure at once (or, while a
// network game forwards window messages, hands the message to the network, which delivers it on
// every machine). A procedure handles what it knows and passes the rest to WinDefWindowProc,
// which keeps the style bits, walks the tree for paint, enable, hide and destroy, and alone sets
// the quit flag on message 18. Delayed messages and the input pass are winloop.h; positions, hit
// tests and repaint are wingeom.h.
//
// Broken invariants are fatal with code 91 and a text that names the operation: a handle outside
// 1..750, a window id that no window has in a look-up, a duplicate id at creation, a message to a
// window whose class has no procedure. All of it runs on the main thread.
#pragma once

#include "core/types.h"
#include "window/netevents.h"

inline constexpr u16 kWinTableSize = 750;
inline constexpr u16 kWinClassCount = 512;
inline constexpr WinHandle kWinRootHandle = 1;
inline constexpr WindowID kWinRootId = 1;
// Shared window ids start here; the network layer maps them between the players' machines.
inline constexpr WindowID kWinFirstSharedId = 32768;
// "Any window" and "any message" in the removal of delayed messages.
inline constexpr u16 kWinAny = 0x7FFF;

// The style word: the low 30 bits are the style, the top 2 bits the hit-test layer (wingeom.h),
// which no style change touches.
enum : u32 {
  kWsHidden = 1,
  kWsEnabled = 2,
  kWsSelected = 4,
  kWsMarked = 8,
};
inline constexpr u32 kWsStyleMask = 0x3FFFFFFF;
inline constexpr u32 kWsLayerShift = 30;

// The message numbers. Pointer positions travel in lParam as x | y << 16.
enum : WindowMessage {
  kWmMove = 3,            // wParam 1: children too; lParam the new top-left
  kWmResize = 5,          // lParam w | h << 16
  kWmEnable = 6,          // wParam 1: children first
  kWmPointerEnter = 7,
  kWmPaint = 15,
  kWmDestroy = 16,
  kWmQuit = 18,
  kWmDisable = 24,
  kWmHover = 32,          // delayed, 500 ms after the last pointer activity
  kWmCreate = 36,
  kWmHide = 40,
  kWmLeftDown = 44,
  kWmLeftHeld = 48,       // wParam the capture window
  kWmLeftUp = 52,         // wParam the capture window
  kWmPointerLeave = 56,
  kWmRightDown = 68,      // a labelled control's label hands it to its box
  kWmRightHeld = 72,
  kWmRightUp = 76,
  kWmSelect = 80,
  kWmDeselect = 92,
  kWmShow = 96,
  kWmMark = 100,
  kWmUnmark = 104,
  kWmChar = 258,          // wParam the character
  kWmCommand = 273,       // wParam the command code, lParam its value
  kWmTimer = 275,
  kWmNetEvent = 576,      // wParam the network's event code, lParam the MemHandle of its block
};

// The game's own messages to its screens and controls.
enum : WindowMessage {
  kWmSetCursor = 516,       // wParam the cursor
  kWmRepaintBalls = 520,    // the window repaints and the balls are drawn again
  kWmSendSelf = 524,        // the window sends itself message wParam (posted with a delay)
  kWmAfterShot = 528,       // wParam the commentary's event; 4 the shot is over: the after-shot panel
  kWmTournamentTimer = 532, // the score card's tournament timer
  kWmInGameAction = 536,    // wParam the in-game menu's action (a drop, play again, the swing)
};

using WindowProc = i16 (*)(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);

// Packs a screen point for lParam.
constexpr u32 WinMakePoint(u16 x, u16 y) { return static_cast<u32>(x) | static_cast<u32>(y) << 16; }

// ---- start-up and classes ------------------------------------------------------------------------

// Clears the window table, allocates the id map, loads the language text (its error is
// returned; a text without lines gives 4), registers the built-in classes, zeroes the delayed
// messages' clock and creates "TELock". Start-up runs it once, then WinCreateRootWindow(4).
ErrorCode WinInitialise();
// Every table and flag of the window system as after WinInitialise, but without the game's data
// (the language text, the standard buttons, the gadgets): the start of a program or fixture that
// builds windows of its own (tools, benchmarks, tests). The memory manager must be running, and
// may have been started afresh: handles of an earlier start are forgotten, not freed.
void WinInitialiseWithoutData();
// 1 once WinInitialise has made the window table (services that post to windows ask first).
u16 WinIsInitialised();
// Slot 0 becomes the root window: handle 1, id 1, class 1, style enabled, the whole screen,
// with room for `maxChildren` children (its list grows beyond that when needed).
ErrorCode WinCreateRootWindow(u16 maxChildren);
// Registering an id again replaces its entry; an id outside 1..512 is fatal (46).
void WinRegisterClass(u16 classId, u16 extraBytes, WindowProc proc);
// The classes every screen builds on, in their registration order.
void WinRegisterBuiltInClasses();
// The procedure of the window's class; null when the class has none.
WindowProc WinGetWindowProc(WinHandle hwnd);
// The class's extra bytes (0 for an id outside 1..512 or a free class slot).
u16 WinGetClassExtraBytes(u16 classId);
// A line of the language text; an id at or beyond the number of lines gives the last line.
const char* WinGetTextFromID(TextID id);
// Destroy of the root ends here: the id map, the language text, the delayed messages and the
// other blocks the window system holds are given back.
void WinShutdown();

// ---- ids and handles ------------------------------------------------------------------------------

// The first unused id from 32768 up; fatal (44) when none is left.
WindowID WinGetUniqueWindowID();
u16 WinWindowIDExists(WindowID wid);
// Fatal when no window has the id.
WinHandle WinGetWinHandleFromWindowID(WindowID wid);
// hwnd - 1 for 1..750; fatal otherwise.
u16 GetIndexFromWinHandle(WinHandle hwnd);
// Fatal when no window has the id.
u16 GetWinIndexFromWindowID(WindowID wid);
// 1 when the handle is in 1..750 and its slot holds a window.
u16 WinIsValidHandle(WinHandle hwnd);
// A child slot that names a window no longer there: the fatal error of a bad handle, naming it.
// Returns only while the program is shutting down; the caller then passes the slot over.
void WinFatalStaleChild(WinHandle child);

WindowID WinGetWindowIDFromWinHandle(WinHandle hwnd);
u16 WinGetWindowClass(WinHandle hwnd);
MemHandle WinGetWindowDataHandle(WinHandle hwnd);
// The low 30 bits of the style word.
u32 WinGetWindowStyle(WinHandle hwnd);
// Sets the low 30 bits, keeping the layer.
void WinSetWindowStyle(WinHandle hwnd, u32 style);
void WinGetWindowPos(WinHandle hwnd, u16* x, u16* y);
// Moves the window alone, without repainting (message 3 moves the children too).
void WinSetWindowPos(WinHandle hwnd, u16 x, u16 y);
WinHandle WinGetParent(WinHandle hwnd);
void WinSetParent(WinHandle hwnd, WinHandle parent);
u16 WinIsWindowVisible(WinHandle hwnd);
// 0 also for an id that no window has.
u16 WinIsWindowIDVisible(WindowID wid);

// ---- creation and destruction ------------------------------------------------------------------------

// Takes the first free slot (43 when the table is full, nothing changed), enters the id (a
// duplicate is fatal), allocates the data block, links the window to its parent and sends it
// create (36). The layer bits of `style` are ignored: a new window is on layer 0.
ErrorCode WinCreateWindow(WinHandle* hwnd, WindowID wid, u16 classId, u32 style, u16 x, u16 y,
                          u16 w, u16 h, WinHandle parent, u16 maxChildren);
// Stores the child in the parent's first empty slot, growing the list by one when it is full.
void WinAddChild(WinHandle parent, WinHandle child);
// Empties the window's slot in its parent's list (the list keeps its length).
void WinRemoveChild(WinHandle hwnd);
void WinChangeParent(WinHandle hwnd, WinHandle newParent);
// Sends destroy (16), which takes the whole subtree down, and clears the caller's handle.
void WinDestroyWindow(WinHandle* hwnd);
// The last step of destroy: frees the look records, the data block and the id, and empties the
// slot. Called by the default procedure; screens use WinDestroyWindow.
void WinFreeWindow(WinHandle hwnd);

// ---- messages -----------------------------------------------------------------------------------------

i16 WinSendMessage(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
// Straight to the procedure of the window with that id, never forwarded: the network layer
// delivers the messages of other players with it. No such window, or no procedure, gives 0.
i16 WinSendLocalMessage(WindowID wid, WindowMessage msg, u16 wParam, u32 lParam);
i16 WinSendMessageToWindowID(WindowID wid, WindowMessage msg, u16 wParam, u32 lParam);
// To every child in list order. 56 for an invalid window, else 0.
i16 WinSendMessageToChildren(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
// The same, but stops with 56 at a child slot that holds an invalid handle.
i16 WinBroadcastToChildren(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
// Only to the children whose enabled bit is set.
i16 WinSendMessageToEnabledChildren(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);

// The procedure every class procedure ends in.
i16 WinDefWindowProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
// Defines a class procedure that hands every message to the default: what a window class has
// while the screen it belongs to is still to be written.
#define TEEMARK_DEFAULT_WINDOW_PROC(name)                               \
  i16 name(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) { \
    return WinDefWindowProc(hwnd, msg, wParam, lParam);                 \
  }
// Characters that reach the root: "C" and "c" toggle the chat in a network game. 1 when used.
i16 WinRootKeyHandler(u16 character);

// Enable then show (disable then hide), each for the whole subtree.
void WinEnableWindow(WindowID wid);
void WinDisableWindow(WindowID wid);

// ---- the input window -----------------------------------------------------------------------------

// The window that receives button and character messages (1 at start; the root again when it is
// freed), and the window the pointer was last over. The input pass drives both.
WinHandle WinGetInputWindow();
void WinSetInputWindow(WinHandle hwnd);
WinHandle WinGetPointerWindow();
void WinSetPointerWindow(WinHandle hwnd);

// ---- look records ----------------------------------------------------------------------------------

// The window looks keep a window's picture and text in two records whose handles stand in the
// class's extra bytes (word 0 of a drawable window is its picture record). They are memory
// blocks, not files, but the window system reads a few fields of them (to free them and to hit-
// test pictures), so their layout is fixed here: the fields packed in order, little-endian.
inline constexpr u32 kBmiPathIndex = 0;   // u16 data folder
inline constexpr u32 kBmiFileName = 2;    // 32 characters
inline constexpr u32 kBmiFormat = 34;     // u8: bits 0-2 pixel size code, 0x20 level, 0x40 mask
inline constexpr u32 kBmiWidth = 35;      // u16
inline constexpr u32 kBmiHeight = 37;     // u16
inline constexpr u32 kBmiPixels = 39;     // MemHandle
inline constexpr u32 kBmiPaintX = 41;
inline constexpr u32 kBmiPaintY = 43;
inline constexpr u32 kBmiPaintW = 45;
inline constexpr u32 kBmiPaintH = 47;
inline constexpr u32 kBmiFace = 49;       // MemHandle of the face copy
inline constexpr u32 kBmiMask = 51;       // MemHandle of the weight mask with format bit 6
inline constexpr u32 kBmiSize = 53;
inline constexpr u8 kBmiFormatMasked = 0x40;
// The pixel block is lent by another module (the photo cache's photograph): never freed here.
inline constexpr u8 kBmiFormatLentPixels = 0x08;

inline constexpr u32 kTxiFlags = 2;       // u16
inline constexpr u32 kTxiText = 9;        // u16: a TextID with kTxiTextIsId, else a MemHandle
inline constexpr u32 kTxiSize = 12;
inline constexpr u16 kTxiTextIsId = 0x1000;

// ---- for the window system's own modules --------------------------------------------------------------

struct WindowRecord {
  WinHandle hwnd = 0;  // the slot's own handle; 0 for a free slot
  WindowID wid = 0;
  u16 classId = 0;
  u32 style = 0;       // low 30 bits style, top 2 bits layer
  u16 x = 0;
  u16 y = 0;
  u16 w = 0;
  u16 h = 0;
  WinHandle parent = 0;
  MemHandle data = 0;
};

// The record of a handle (fatal outside 1..750, as GetIndexFromWinHandle).
WindowRecord& WinGetRecord(WinHandle hwnd);
// The child list of a window: the number of slots and a pointer to the first one (null and 0
// for a window without data). The pointer is good until the list grows.
u16* WinGetChildSlots(WinHandle hwnd, u16* count);

// ---- tests ------------------------------------------------------------------------------------------

// Loads the language text as WinInitialise does (GOLFTXT from data path 0); its error.
ErrorCode WinLoadTextForTests();

// Stands in for the network layer's side of message sending; null gives the network layer's own.
struct WinNetworkHooksForTests {
  u16 (*isSessionActive)() = nullptr;
  u16 (*isForwarding)() = nullptr;
  u16 (*mapWindowId)(WindowID wid) = nullptr;
  i16 (*sendWinSendMsg)(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) = nullptr;
  void (*removeWindowIdMapping)(WinHandle hwnd) = nullptr;
};
void WinSetNetworkHooksForTests(const WinNetworkHooksForTests* hooks);
