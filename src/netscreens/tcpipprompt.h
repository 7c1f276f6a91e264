// The direct TCP/IP link's address prompt (window 4650) and the calls the TCP/IP driver makes of
// the screens while it opens that link from the connection screen.
//
// When the direct link is to connect to a specific address (ConnectToMode 2), the driver asks
// for it: the prompt on GAMECRT.TGA stands over the connection screen (whose controls it disables
// and whose time-out it stops) with the address buffer in an edit field (63 characters; it starts
// as "255.255.255.255", then SpecificAddress of the link's section), and the driver waits inside
// TCPIPAskSpecificAddress until OK or Cancel. OK stores the buffer as SpecificAddress and starts
// the connection screen's time-out again; Cancel ends the attempt (stage 0) and gives the player
// Connect back. Text typed without Enter is not taken. The driver then connects to
// TCPIPGetSpecificAddress and shows the connect message through TCPIPShowStartMessage.
//
// The network stands below the screens, so the driver reaches these through the table of
// net/tcpip.h, which TCPIPInstallPrompt fills.
#pragma once

#include "core/types.h"
#include "window/window.h"

inline constexpr WindowID kTcpPromptId = 4650;
inline constexpr WindowID kTcpPromptOk = 4652;
inline constexpr WindowID kTcpPromptCancel = 4654;
inline constexpr WindowID kTcpPromptField = 4660;
inline constexpr u32 kTcpAddressBufferSize = 64;

// 1 when the player confirmed an address, 0 after Cancel (or at once with `skip`).
u16 TCPIPAskSpecificAddress(u32 ignored, u16 skip);
// Copies the address buffer into `target` (cut to `size`).
void TCPIPGetSpecificAddress(char* target, u32 size);
// The connect message over the connection screen.
void TCPIPShowStartMessage();
// "a.b.c.d" (each part's leading number 0..255; one dot may follow the fourth) into out[0..3],
// out[4..5] zero: 0, or 11 (out all zero) for anything else. The text is not changed.
u16 TCPIPParseAddress(const char* text, u8* out6);
// "%hu.%hu.%hu.%hu" of the four bytes; `out` holds at least 16 bytes.
void TCPIPFormatAddress(const u8* address4, char* out);
// Puts the three calls above into the driver's table.
void TCPIPInstallPrompt();
