// The handicap panel: after an 18-hole stroke-play round the game works out each player's new
// handicap index (sim/handicaps.h) and shows the change over the current screen, one player at a
// time, a click on the panel moving on to the next; after the last the round's result screen
// comes up when several players played stroke play outside a tournament.
#pragma once

#include <string>

#include "core/types.h"

inline constexpr WindowID kHcpPanelId = 2210;
inline constexpr u16 kHcpPanelClass = 221;

// Only after an 18-hole round (match option 23 = 18) that is not match play: the updates are
// shown (HcpShowUpdates). 0 otherwise.
i16 HcpUpdateAfterRound(u32 stopAtFirst);
// Updates the players in turn; the first whose index was written is shown on the panel (with
// `stopAtFirst` the loop stops there and a click on the panel resumes it). 1 when the round's
// result screen was opened, 0 with fewer than two players, in a tournament or in match play.
i16 HcpShowUpdates(u32 stopAtFirst);
// The panel's text for a player whose index became `index`: "%s %s %5.1f" (or "%+5.1f" of
// index / -10 for a plus handicap) of the name, text 389 and the index; when the kind changed,
// "%s %s %s\n%s %s" of the name with the index, the new kind's text (34 + kind), text 390 and
// text 389.
std::string HcpFormatPanelText(const char* name, i16 index, u16 kindChanged, u16 newKind);
// The panel's procedure (class 221): a click moves on to the next player.
// The handicap panel (class 221, window 2210) over the current screen, in the message
// dialogue's frame, with `text` centred; a panel already up gives way to it. Its click (52)
// hides it and shows the next player's change. The error of a window, picture or text.
ErrorCode GscShowHandicapPanel(const char* text);
// The back action while the panel is up: its click, 1; 0 without a panel up.
u16 GscHandicapPanelBack();
i16 HcpPanelProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
