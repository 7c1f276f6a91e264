// The direct TCP/IP link's set-up panel, inside the set-up screen's panel window 1141.
//
// The player chooses how the direct link finds its partner (ConnectToMode of the link's section
// of GOLFLNK.INI: 0 an entry of the link book, 1 a search of the local network, 2 a specific
// address asked for at Connect; 2 when missing), and keeps the book's partner entries (kind 1:
// a name, a host text or an IPv4 address, a port): a click on a row makes that entry the default
// (DEFAULTSERVERUSER), the edit and delete toggles make a click edit or delete it, New adds one.
// The entry editor stands on GAMECRT.TGA over the screen; its OK shows only while the entry is
// valid (a name, a host text or an address, a port). With mode 0 and no entry the screen cannot
// be left: its leave button hides until an entry is added or another mode chosen.
//
// Fields stop at their record's room: the name at 31 characters, the host text at 63; a port
// above 65535 is refused and the field shows the port it had. An address text that does not
// parse leaves the address 0. The default entry follows the entries that an add or delete moves
// before it; deleting the default when it is the first leaves the new first entry the default,
// and with no entry left there is none (-1).
#pragma once

#include "core/types.h"
#include "net/linkbook.h"
#include "window/window.h"

inline constexpr WindowID kTcpDefaultLabel = 2808;
inline constexpr WindowID kTcpDefaultName = 2810;
inline constexpr WindowID kTcpListBox = 2812;
inline constexpr WindowID kTcpListFrame = 2814;
inline constexpr WindowID kTcpFirstRow = 2831;
inline constexpr WindowID kTcpSlider = 2828;
inline constexpr WindowID kTcpModeAddress = 4589;  // mode 2
inline constexpr WindowID kTcpModeBook = 4593;     // mode 0
inline constexpr WindowID kTcpModeSearch = 4597;   // mode 1
inline constexpr WindowID kTcpEditor = 2850;
inline constexpr WindowID kTcpNameField = 2852;
inline constexpr WindowID kTcpHostField = 4554;
inline constexpr WindowID kTcpAddressField = 4556;
inline constexpr WindowID kTcpPortField = 4560;
inline constexpr WindowID kTcpEditorOk = 2858;
inline constexpr WindowID kTcpEditorCancel = 2860;

// The link's configure operation for the direct link: registers the classes and builds the
// panel in *panel. 0 (a build error is not passed on).
u16 TCPIPSetupPanel(WinHandle* panel);
// Builds it: the first window error.
ErrorCode TCPIPBuildSetupPanel(WinHandle panel);

// A name, a host text or a non-zero address, and a non-zero port.
bool TCPIPIsEditBufferValid(const LinkBookEntry& entry);
// The same on the panel's default, written back as DEFAULTSERVERUSER.
void TCPIPShiftDefaultEntry(u16 index, u16 change);
// The port field's text: text 483 for 2914, else the number.
void TCPIPShowPort(u16 port, char* out, u32 size);
// The port typed: its leading number (0 when none, which is 2914); false above 65535.
bool TCPIPReadPort(const char* text, u16* port);
