// The DirectPlay links' set-up panels, inside the set-up screen's panel window 1141.
//
// Chosen by the link's instance (the kind of its service provider): 0 the link-name panel (the
// name under which this machine is shown on that link, LINKNAME of the link's GOLFLNK.INI
// section, the computer's name when none is set), 2 the session book's panel (the book's
// kind-2 entries; the first entry stands as the link's name, written as LINKNAME of the link and
// of [GLOBAL]), 1, 3 and any other a one-line note.
//
// The link-name field has a class of its own: sharing the connection screen's name-field class
// would leave that screen's field with this panel's procedure once the panel had been built.
// The name holds 23 characters, as the connection screen's network name does.
#pragma once

#include "core/types.h"
#include "window/window.h"

inline constexpr WindowID kDpNote = 2640;
inline constexpr WindowID kDpNameField = 3101;
inline constexpr WindowID kDpEntryName = 2710;
inline constexpr WindowID kDpFirstRow = 2831;
inline constexpr WindowID kDpSlider = 2828;

// Builds the panel of a DirectPlay link of that instance in *panel: 0 or the first window error.
u16 DIREPBuildPanel(u32 instance, WinHandle* panel);
ErrorCode DIREPLinkNamePanel(WinHandle* panel);
ErrorCode DIREPLinkBookPanel(WinHandle* panel);
ErrorCode DIREPLinkPanelNote(WinHandle* panel, TextID text);
