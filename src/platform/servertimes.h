// The X server's own time of a mouse report, read from the window system's message that SDL
// hands on with it (kept apart from the rest of the input layer: the X headers define names
// such as Status and Bool as macros).
#pragma once

#include <cstdint>

struct SDL_SysWMmsg;

namespace in {

enum class ServerReport : uint8_t { kNone, kRawMotion, kButton };

// What the message reports, and its server time (milliseconds, wrapping at 32 bits) in *time.
ServerReport ReadServerReport(const SDL_SysWMmsg* msg, uint32_t* time);

}  // namespace in
