// The TCP/IP lobby-server link's set-up panel, inside the set-up screen's panel window 1141.
//
// It lists the lobby servers of the link book (kind 0: a name, a user of at most 8 characters and
// a password of at most 12) and lets the player choose the server used by default
// (DEFAULTSERVERUSER of the link's GOLFLNK.INI section; the first when missing or out of
// range), edit, add and delete entries through the entry editor on GAMECRT.TGA. The fixed
// "Guest" entry can be neither deleted nor edited. The default follows the entries that an add
// or delete moves before it. A user of 8 characters is stored without a terminator, followed
// at once by the password: it is read and shown by its length, never as a string.
#pragma once

#include "core/types.h"
#include "net/linkbook.h"
#include "window/window.h"

inline constexpr WindowID kCwnDefaultName = 2710;
inline constexpr WindowID kCwnFirstRow = 2731;
inline constexpr WindowID kCwnSlider = 2728;
inline constexpr WindowID kCwnEditor = 2750;
inline constexpr WindowID kCwnNameField = 2752;
inline constexpr WindowID kCwnUserField = 2754;
inline constexpr WindowID kCwnPasswordField = 2756;
inline constexpr WindowID kCwnEditorOk = 2758;
inline constexpr WindowID kCwnEditorCancel = 2760;

// The link's configure operation for the lobby-server link: registers the classes and builds
// the panel in *panel; the first window error.
u16 CwnCreateLinkBookPanel(WinHandle* panel);
// The panel's edit buffer.
const LinkBookEntry& CwnEditBuffer();
// A name, and a user and a password that begin with a character of code 32 or more.
bool CwnIsEditBufferValid(const LinkBookEntry& entry);
