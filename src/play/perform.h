// One shot from the click on the swing button to the ball at rest, and the end of a hole.
//
// The swing button (window 204) runs a shot for the current player: the ball is re-addressed
// when the player needs it, the golfer and the play window are made ready, PerformSwing reads
// the mouse swing (or replays a computer golfer's), shows the flight frame by frame with the
// golfer's follow-through until every computed step is on screen, finishes it and decides the
// resting lie. A human's result then opens the after-shot panel (play/afterpanel.h); the
// commentary hears message 528 on the play window 1800 ms after rest.
//
// GamEndHole hands the finished hole (or, on demand, the hole in progress) to the score card.
//
// Network steps (semaphores, forwarding, sending the swing) run only in a network session; a
// program that never started the network skips them. Main thread only.
#pragma once

#include "core/types.h"
#include "window/window.h"

// Results of PerformSwing: the flight goes on (internal), holed without a flight, no shot, the
// flight was shown to its end, the swing timed out.
enum : i16 {
  kPerformFlying = 0,
  kPerformHoled = 1,
  kPerformNoShot = 3,
  kPerformShown = 4,
  kPerformTimedOut = 5,
};

// One shot for the current player from *position (16.16 metres), which receives the resting
// place. `fresh` non-zero for a fresh address.
i16 PerformSwing(WorldPos* position, u16 fresh);

// The swing button's procedure (class 48): a click plays a shot; every other message goes to
// the two-state button.
i16 GamSwingButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
// A swing that arrives from another machine: the pointer window is reset, the fresh-address
// flag becomes 0 and the swing runs as the button's would.
void GamPlayNetworkSwing();
void GamRunNetworkSwing();

// Ends the hole for the score card. With `showCard` set and nobody left to play the hole is
// over: it leaves the holes in play and the card shows the finished hole. Returns 0.
i32 GamEndHole(u16 showCard);
// The score card's page GamEndHole chose last (0 the group page, 1 the standings, 2 the page
// the player chose last). For the tests.
u16 GamGetLastCardMode();
