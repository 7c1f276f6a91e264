// INTERIM (not to land): stands in for the window looks until they reach main.
#include "window/looks.h"
#include <cstring>
#include "core/errors.h"
#include "core/memory.h"
#include "display/draw.h"
#include "display/font.h"
#include "display/picture.h"
#include "core/gamecfg.h"
#include "display/screen.h"
#include "window/wingeom.h"
#include <string>
namespace {
// Keeps a window's picture or text in a block whose handle is word 0 of the window's data, and
// paints it from there. The block's memory ID tells the two kinds apart. The text setters load the
// block into a Txi, change it and save it back byte by byte; the window procedures read it again
// at each paint and then pass every message on to the default procedure.
struct Txi { u16 u = 0; u16 flags = 0; u8 c1 = 18, c2 = 6, c3 = 20; u16 font = 0; u16 text = 0; u8 pressed = 0; };
MemHandle Word0(WinHandle h) {
  const WindowRecord& r = WinGetRecord(h);
  if (r.data == 0) return 0;
  u8* d = nullptr; MemGetPointerFromID(r.data, &d); u16 v; std::memcpy(&v, d, 2); return v;
}
// The window must already have a data block: unlike Word0, nothing here tests for 0.
void SetWord0(WinHandle h, u16 v) { u8* d = nullptr; MemGetPointerFromID(WinGetRecord(h).data, &d); std::memcpy(d, &v, 2); }
// Without a text block the defaults come back, so the getters answer colours 18 and 20 and font 0.
Txi Load(WinHandle h) { Txi t; MemHandle m = Word0(h); if (!m) return t; u8 id=0; MemGetMemoryID(m,&id); if (id!=MID_TEXTINFO) return t; u8* d=nullptr; MemGetPointerFromID(m,&d);
  t.flags = static_cast<u16>(d[2]|d[3]<<8); t.c1=d[4]; t.c2=d[5]; t.c3=d[6]; t.font=static_cast<u16>(d[7]|d[8]<<8); t.text=static_cast<u16>(d[9]|d[10]<<8); return t; }
void Save(WinHandle h, const Txi& t) { MemHandle m = Word0(h); if (!m) { MemAllocateMemory(12, &m, static_cast<void**>(nullptr), MID_TEXTINFO, 0); SetWord0(h, m);} u8* d=nullptr; MemGetPointerFromID(m,&d);
  d[2]=t.flags&255; d[3]=t.flags>>8; d[4]=t.c1; d[5]=t.c2; d[6]=t.c3; d[7]=t.font&255; d[8]=t.font>>8; d[9]=t.text&255; d[10]=t.text>>8; }
// Flag 0x1000 makes text a TextID; otherwise it is the handle of a raw string, and 0 reads as
// empty.
std::string Str(const Txi& t) { if (t.flags & 0x1000) return WinGetTextFromID(t.text); if (!t.text) return {}; const char* p=nullptr; MemGetPointerFromID(t.text,&p); return p; }
}
i16 WinBitmapWindowProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg == kWmPaint && WinIsWindowVisible(hwnd)) {
    MemHandle m = Word0(hwnd); u8 id=0; if (m) MemGetMemoryID(m,&id);
    if (m && id==MID_BITMAP) { u8* d=nullptr; MemGetPointerFromID(m,&d); MemHandle px = static_cast<u16>(d[kBmiPixels]|d[kBmiPixels+1]<<8);
      u16 w = static_cast<u16>(d[kBmiWidth]|d[kBmiWidth+1]<<8), hh = static_cast<u16>(d[kBmiHeight]|d[kBmiHeight+1]<<8);
      const WindowRecord& r = WinGetRecord(hwnd);
      // Drawn at the picture's own size, not the window's.
      if (px) ScrDrawMaskedBitmap(px, static_cast<i16>(r.x), static_cast<i16>(r.y), static_cast<i16>(w), static_cast<i16>(hh)); }
  }
  return WinDefWindowProc(hwnd, msg, wParam, lParam);
}
i16 WinTextWindowProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg == kWmPaint && WinIsWindowVisible(hwnd) && Word0(hwnd)) {
    Txi t = Load(hwnd); const WindowRecord& r = WinGetRecord(hwnd);
    // The low three bits of the flags choose the background: 1 solid, 2 checkered, both in the
    // second colour; other values paint none.
    if ((t.flags & 7) == 1) ScrFillRect(0, t.c2, static_cast<i16>(r.x), static_cast<i16>(r.y), static_cast<i16>(r.w), static_cast<i16>(r.h));
    if ((t.flags & 7) == 2) ScrFillRectChecker(0, t.c2, static_cast<i16>(r.x), static_cast<i16>(r.y), static_cast<i16>(r.w), static_cast<i16>(r.h));
    // The font is put back after drawing; the text colours stay changed.
    u16 f = ScrGetFont(); ScrSetFont(t.font); ScrSetTextColour(t.c1); ScrSetTextSecondColour(t.c2);
    ScrDrawTextLines(Str(t).c_str(), static_cast<i16>(r.x + 6), static_cast<i16>(r.y + 1)); ScrSetFont(f);
  }
  return WinDefWindowProc(hwnd, msg, wParam, lParam);
}
ErrorCode WinSetWindowBitmap(WinHandle hwnd, u16 pathIndex, const char* name, u16 masked) {
  PictureRecord rec{}; std::string path = std::string(GcfGetDataPath(pathIndex)) + name;
  ErrorCode e = ScrLoadPicture(path.c_str(), &rec); if (e) ErrFatalError(e);
  MemHandle m=0; u8* d=nullptr; MemAllocateMemory(kBmiSize, &m, &d, MID_BITMAP, 0);
  // Sizes are stored low byte first: a width of 300 becomes 44 and 1, and painting reads 44 + 256.
  d[kBmiFormat] = static_cast<u8>(6 | (masked ? 0x80 : 0)); d[kBmiWidth]=rec.width&255; d[kBmiWidth+1]=rec.width>>8; d[kBmiHeight]=rec.height&255; d[kBmiHeight+1]=rec.height>>8;
  d[kBmiPixels]=rec.pixels&255; d[kBmiPixels+1]=rec.pixels>>8;
  if (rec.extra == 64) MemFreeMemory(&rec.mask);
  // Only a window with neither width nor height takes the picture's size.
  SetWord0(hwnd, m); WindowRecord& r = WinGetRecord(hwnd); if (r.w==0&&r.h==0){r.w=rec.width;r.h=rec.height;} return 0;
}
// The window owns a raw string and frees it when new text is set. Flags and the current font are
// taken only when the block is first made.
ErrorCode WinSetWindowText(WinHandle hwnd, u16 text, u16 flags) { Txi t = Load(hwnd); if (Word0(hwnd) && !(t.flags&0x1000) && t.text) MemFreeMemory(&t.text); if (!Word0(hwnd)) { t.flags = flags; t.font = ScrGetFont(); }
  // The window grows but never shrinks: an extent of 100 by 14 needs 112 by 16, for margins of 6
  // and 1 on each side.
  t.text = text; Save(hwnd, t); u16 w=0,h=0; ScrGetTextExtent(Str(t).c_str(), &w,&h); WindowRecord& r=WinGetRecord(hwnd); if (r.w < w+12) r.w = static_cast<u16>(w+12); if (r.h<h+2) r.h=static_cast<u16>(h+2); return 0; }
// The flags must lack 0x1000, or the new handle would be looked up as a TextID.
ErrorCode WinSetWindowString(WinHandle hwnd, const char* text, u16 flags) { MemHandle m=0; char* p=nullptr; MemAllocateMemory(static_cast<u32>(std::strlen(text)+1), &m, &p, MID_WIN, 0); std::strcpy(p,text); return WinSetWindowText(hwnd, m, flags); }
void WinSetTextColour(WinHandle hwnd, u8 c) { if (!Word0(hwnd)) return; Txi t=Load(hwnd); t.c1=c; Save(hwnd,t);} 
void WinSetTextColours(WinHandle hwnd, u8 a, u8 b) { if (!Word0(hwnd)) return; Txi t=Load(hwnd); t.c1=a; t.c2=b; Save(hwnd,t);} 
void WinSetWindowFont(WinHandle hwnd, u16 f) { if (!Word0(hwnd)) return; Txi t=Load(hwnd); t.font=f; Save(hwnd,t);} 
u16 WinGetWindowFont(WinHandle hwnd) { return Load(hwnd).font; }
u8 WinGetTextColour(WinHandle hwnd) { return Load(hwnd).c1; }
u8 WinGetTextThirdColour(WinHandle hwnd) { return Load(hwnd).c3; }
ErrorCode WinGetWindowText(WinHandle hwnd, char* b) { std::string s = Word0(hwnd) ? Str(Load(hwnd)) : std::string(); std::strcpy(b, s.c_str()); return 0; }
// Counts the terminator, so "Par" gives 4, but empty text gives 0 although WinGetWindowText still
// writes one byte.
void WinGetWindowTextLength(WinHandle hwnd, u32* l) { std::string s = Word0(hwnd) ? Str(Load(hwnd)) : std::string(); *l = s.empty() ? 0 : static_cast<u32>(s.size()+1); }
