// The two hidden network message windows, the bridge between the network and the screens.
//
// Window 3990 (class 320) hears the network's events: message 576 with an event code in wParam
// and a value or a block handle in lParam, posted by the game client, the link drivers and the
// lobby client, sent by the network core (the turn here or elsewhere). It turns each into what
// the screens do: the chat line shown, the live indicator's deadline, the screen-control state,
// the end of a network game, the way back to the lobby; codes it does not know go to the current
// screen. Window 3992 (class 321) hears the screens' requests (message 576 with a request code)
// and makes the network calls: a chat line, the lobby opened, joined or created, the commence
// button's override, a keep-alive, a resignation or a concession. The screens never call the
// lobby client directly.
//
// Both are 1 by 1 pixel at 0,0, style 1 (hidden), children of the root; made once.
#pragma once

#include "core/types.h"
#include "net/router.h"
#include "window/window.h"

inline constexpr WindowID kNetMsgWindow = kNetEventWindow;
inline constexpr u16 kNetMsgClass = 320;
inline constexpr u16 kNetRequestClass = 321;

// Makes 3990 and then 3992 unless 3990 exists: the first creation error, else 0.
ErrorCode NscCreateNetMsgWindows();
i16 NscNetMsgWindowProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 NscNetRequestWindowProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
