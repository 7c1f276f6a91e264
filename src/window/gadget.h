// The dialog gadgets' common ground: their pictures, the radio buttons and radio groups, the
// filled rectangles, and two helpers the screens use with them.
//
// The gadgets are window classes the window system registers at start (14-17 the slider,
// slider.h; 18 radio button, 20 filled rectangle, 22 radio group, here; 24 the edit box,
// editbox.h; 26 the handle list, slider.h; 28-30 the list view, listview.h). Each keeps its
// own record in a memory block named by word 0 of its window's extra bytes, under a memory id
// of its own; every routine that reaches a gadget's record checks that id first, and a block
// with another id is fatal error 56, so that a screen that hands the wrong window to a gadget
// routine stops at once instead of reading a foreign record.
//
// Pictures: the seven radio pictures "RADB00X1.EGB" (X 1 to 7; two frames one above the
// other, not selected and selected) and the slider's pictures are read once from the main data
// folder when the window system starts (GadInitialise) and freed when it shuts down. A missing
// or damaged picture ends the start-up with the reader's error and the file's name.
#pragma once

#include <cstring>

#include "core/memory.h"
#include "core/memoryids.h"
#include "core/types.h"
#include "window/window.h"

namespace os {
struct Event;
}

// ---- start-up and shutdown ------------------------------------------------------------------

// Records the screen's bytes a pixel and reads the radio and slider pictures (every failure is
// fatal, naming the file). Called by WinInitialise.
ErrorCode GadInitialise();
// Frees every picture GadInitialise read. Called by WinShutdown; harmless twice.
void GadShutdown();
// The procedure of a gadget class (14-18, 20, 22, 24, 26, 28-30); null for any other class.
WindowProc GadGetClassProc(u16 classId);
// The window system frees a gadget record of a window here (WinFreeWindow): a slider's record
// frees its value table first, then itself; any other record is freed whole.
void GadFreeGadgetRecord(MemHandle record);

// ---- radio buttons (class 18) and radio groups (class 22) ---------------------------------------

inline constexpr u16 kGadRadioPictureCount = 7;
// The command codes of radio buttons and groups.
inline constexpr u16 kGadRadioSetState = 3;  // to the button: selected := lParam
inline constexpr u16 kGadRadioSelect = 21;   // to the group: select the child lParam alone

i16 GadRadioButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
u16 GadGetRadioState(WinHandle hwnd);
// Stores the style (its low 3 bits pick the picture) and sizes the button to that picture.
void GadSetRadioState(WinHandle hwnd, u16 style);
i16 GadRadioGroupProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
// The first child whose selected style bit is set, or 0.
WinHandle GadGetSelectedChild(WinHandle hwnd);

// ---- filled rectangles (class 20) -------------------------------------------------------------

enum : u16 {
  kGadRectFilled = 1,
  kGadRectFramed = 4,
  kGadRectBevelled = 16,
};
// Command codes: 20 places the rectangle around the window whose handle is lParam's low word;
// 32767 hides and disables it.
inline constexpr u16 kGadRectSurround = 20;
inline constexpr u16 kGadRectPutAway = 32767;

i16 GadRectProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
// `second` is the frame's colour of a filled and framed rectangle (its low byte), the thickness
// of one that is framed only (clamped to 1..250), and the middle colour of a bevel. It is kept
// in 16 bits so that every thickness up to the clamp can be asked for.
void GadSetRectInfo(WinHandle hwnd, u16 flags, u8 colour, i16 second);
void GadSetRectColour(WinHandle hwnd, u8 colour);
u8 GadGetRectColour(WinHandle hwnd);
// Four filled bars of the colour inside (x, y, width, height), `thickness` wide. A bar whose
// size comes out negative (a rectangle thinner than twice the thickness) is not drawn.
void GadFrameRect(u8 colour, i16 x, i16 y, i16 width, i16 height, i16 thickness);

// ---- helpers ----------------------------------------------------------------------------------

// Reads a whole file of a data folder into the window's raw text (flags 0x800). Returns 0 or the
// file layer's open code; a file whose size cannot be read, or that does not fit in memory, is
// fatal: "Problem with using %s\n" with the path.
ErrorCode GadLoadTextFile(WinHandle hwnd, u16 pathIndex, const char* name);
// Waits until the event is signalled, running the program's message pump between short waits
// so that the window system stays alive. A null event returns at once.
void GadWaitForObject(os::Event* object);

// ---- for the gadget modules ---------------------------------------------------------------------

// The handle in data word `word` of the window, after checking that its block has the memory
// id `owner`; any other id (or no block) is fatal error 56.
MemHandle GadGetCheckedRecord(WinHandle hwnd, u16 word, MemoryId owner);
// Allocates a zero-filled record of `size` bytes with the owner's id into data word `word`; a
// failed allocation is fatal with the memory manager's code.
MemHandle GadAllocateRecord(WinHandle hwnd, u16 word, u32 size, MemoryId owner);
// Clears the write-to-display switch unless wParam is 2: paint messages with wParam 2 are the
// second pass of a window system that paints twice.
void GadPreparePaint(u16 wParam);
// The screen's bytes a pixel, as recorded at start-up.
u16 GadGetBytesPerPixel();
// Ends the start-up for a gadget picture the reader refused, naming the file: one that cannot
// be opened (57), a short or garbled one (90), or one that does not fit in memory (58).
void GadFailPicture(ErrorCode code, const char* path);
// Calls visit(child) for every child in list order, reading the list afresh each time, since
// a child's handling may change it.
template <typename Visit>
void GadForEachChild(WinHandle hwnd, Visit visit) {
  u16 count = 0;
  WinGetChildSlots(hwnd, &count);
  for (u16 i = 0; i < count; ++i) {
    u16 now = 0;
    const u16* slots = WinGetChildSlots(hwnd, &now);
    if (slots == nullptr || i >= now) break;
    const WinHandle child = slots[i];
    if (child != 0 && WinIsValidHandle(child)) visit(child);
  }
}

// Gadget records live in memory blocks whose data starts on an even address only: they are
// copied in and out whole rather than read in place. A block too small for the record reads as
// a zeroed record and is not written.
template <typename Record>
Record GadLoadRecord(MemHandle handle) {
  Record record{};
  void* data = nullptr;
  MemGetPointerFromID(handle, &data);
  if (data != nullptr && MemGetSizeofMemoryBlock(handle) >= sizeof record) {
    std::memcpy(&record, data, sizeof record);
  }
  return record;
}

template <typename Record>
void GadStoreRecord(MemHandle handle, const Record& record) {
  void* data = nullptr;
  MemGetPointerFromID(handle, &data);
  if (data != nullptr && MemGetSizeofMemoryBlock(handle) >= sizeof record) {
    std::memcpy(data, &record, sizeof record);
  }
}
