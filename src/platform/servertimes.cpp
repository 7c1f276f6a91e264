/*
 * Picks the X server's time stamp out of SDL's window-system message for raw motion and button
 * events; without X11 support or the XInput2 header it reports kNone and leaves the time alone.
 */
#include "platform/servertimes.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11) && __has_include(<X11/extensions/XInput2.h>)
#include <X11/extensions/XInput2.h>
#define TEEMARK_SERVER_TIMES 1
#endif

namespace in {

ServerReport ReadServerReport(const SDL_SysWMmsg* msg, uint32_t* time) {
#ifdef TEEMARK_SERVER_TIMES
  if (msg == nullptr || msg->subsystem != SDL_SYSWM_X11) return ServerReport::kNone;
  const XEvent& xe = msg->msg.x11.event;
  // A generic event's data pointer is null until its cookie has been fetched, so it is tested
  // before the cast.
  if (xe.type == GenericEvent && xe.xcookie.evtype == XI_RawMotion && xe.xcookie.data != nullptr) {
    *time = static_cast<uint32_t>(static_cast<const XIRawEvent*>(xe.xcookie.data)->time);
    return ServerReport::kRawMotion;
  }
  if (xe.type == ButtonPress || xe.type == ButtonRelease) {
    *time = static_cast<uint32_t>(xe.xbutton.time);
    return ServerReport::kButton;
  }
#else
  (void)msg;
  (void)time;
#endif
  return ServerReport::kNone;
}

}  // namespace in
