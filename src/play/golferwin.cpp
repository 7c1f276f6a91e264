// The golfer window's paint.
#include "play/golferwin.h"

#include "anim/golfer.h"
#include "anim/swingtable.h"
#include "core/errors.h"

ErrorCode GamPaintGolferWindow(WinHandle /*hwnd*/, u16 frame) {
  const u32 swing = AnimGetLoadedSwing();
  if (swing == kAnimNoSwing || AnimGetFrameTotal() == 0) return kErrNone;
  // The frame index past the last one shows the last: the swing's frame positions end on it.
  const u16 span = AnimGetFrameCount();
  const u32 time = span > 0 && frame >= span ? span - 1u : frame;
  return AnimShowFrameAtTime(time, nullptr);
}
