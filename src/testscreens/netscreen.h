// A developer test screen for the network (TEEMARK_TEST_SCREEN=net).
//
// It starts the network, creates the network message windows 3990 and 3992 and a full-screen
// window (id 9700), and prints one line for each message 576 that the screen or window 3990
// receives: "NETLOG <ms> <wid> <code> <lParam>", the time being the process clock. What the
// lines carry is printed after them on lines of their own, which the tests read as cues:
//   NETLOG entry <code> <kind> <D> <H> <C> <L> <name>   a list entry (codes 0 to 5)
//   NETLOG text <sender> <text>                          a text message (code 8)
//   NETLOG game started <host|joiner>                    the game has started on every machine
//   NETLOG shot <x> <y> <z> <lie>                        where the shared shot came to rest
//   NETLOG memory <bytes in use>
// Keys: the requests go to window 3992 as the network screens send them.
//   o  a game of one machine on the INTERNAL link: this machine's game server and client; the
//      screen then waits at semaphore 7 as a shot would, and the game server, this machine its
//      only member, releases it at once to this machine (code 25 at 3990)
//   c  opens the lobby client (code 9); h and j do so as the host or a joiner, setting
//      GOLFLNK.INI [GLOBAL] HostingGame to YES or NO first (a host's lobby server opens too)
//   g  creates a game (code 15) named "Teemark test" for 2 players
//   1  joins the first game listed (code 14)
//   s  starts the game with every member listed but this machine (code 12)
//   x  sends "Hello from <network name>" to the lobby (code 8)
//   w  plays the shared shot: every machine waits at semaphore 7; the turn owner launches a
//      driver from the back tee of hole 1 of the demo course and sends the recorded shot, the
//      others wait for it and fly it again from its record
//   e  ends the game (NETSendEndGame)
//   b  sends a link test (lobby message 200, which lobby clients ignore) to every machine; a
//      sends one asking for an acknowledgement to the machine that last announced itself on a
//      connection here ("NETLOG link test <H> <result>")
//   m  prints the memory in use
//   d  makes the first DirectPlay link current (the set-up screen never offers it), so that c, h
//      and j connect over it ("NETLOG directplay link <n> <name>")
//   V, R, U  the set-up screen's keys (testscreens/setupkeys.h): every link available, the next
//      link current, the network set-up screen
// The network name is GOLFLNK.INI [GLOBAL] ConnectedID when given, as the connection screen
// takes it.
#pragma once

#include "core/types.h"

inline constexpr WindowID kNetTestScreenId = 9700;

// Starts the network and opens the screen; 0 or the first error.
ErrorCode TstOpenNetScreen();
