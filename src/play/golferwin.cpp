// The golfer window's paint.
#include "play/golferwin.h"

#include "anim/golfer.h"
#include "anim/swingtable.h"
#include "core/errors.h"
#include "anim/shadow.h"
#include "window/window.h"

ErrorCode GamPaintGolferWindow(WinHandle /*hwnd*/, u16 frame) {
  const u32 swing = AnimGetLoadedSwing();
  if (swing == kAnimNoSwing || AnimGetFrameTotal() == 0) return kErrNone;
  // The frame index past the last one shows the last: the swing's frame positions end on it.
  const u16 span = AnimGetFrameCount();
  const u32 time = span > 0 && frame >= span ? span - 1u : frame;
  u16 shown = 0;
  const ErrorCode error = AnimShowFrameAtTime(time, &shown);
  // His shadow lies on the grass for the frame he stands in.
  if (error == kErrNone && WinWindowIDExists(kShdWindowId) != 0) {
    WinSendMessageToWindowID(kShdWindowId, kWmPaint, 0, shown);
  }
  return error;
}
