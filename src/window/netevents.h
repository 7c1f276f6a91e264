// The network's event codes: wParam of message 576 (kWmNetEvent) that the network posts to its
// message window (3990) and that window passes on to the screens. One list names every code once,
// on the window system's floor, since the default procedure acts on some of them; the network, its
// screens and the game's screens all name them from here. (The screens' requests, message 576 to
// the request window 3992, are another list: net/router.h.)
#pragma once

#include "core/types.h"

enum : u16 {
  kNetEventLobbyListed = 0,        // a 60-byte list entry: a lobby created or listed
  kNetEventUserListed = 1,         // a 60-byte list entry: a user created or listed (a game member's slot)
  kNetEventGameListed = 2,         // a 60-byte list entry: a game created or listed
  kNetEventLobbyRemoved = 3,       // the removed lobby's entry (its address)
  kNetEventUserRemoved = 4,        // the removed user's entry (its address)
  kNetEventGameRemoved = 5,        // the removed game's entry (its address)
  kNetEventReturnToLobby = 6,      // logged on, or a request answered: the screens go to the lobby
  kNetEventGameStart = 7,          // the network game starts (sent, not posted)
  kNetEventText = 8,               // a 172-byte message block: a chat line arrived
  kNetEventNothing = 13,           // taken and dropped by the message window
  kNetEventConnectionBroken = 16,  // a 10-byte address block: the route to that machine failed, or it fell silent
  kNetEventConnectionResult = 17,  // an 18-byte result block: the outgoing connection was not made
  kNetEventLinkError = 18,         // an accept error or a first or second failure on a connection
  kNetEventValidateAddress = 19,   // a 172-byte message block with the address to validate at byte 128
  kNetEventKeepAlive = 22,         // the lobby's keep-alive answer: lParam the live lamp's deadline in ms
  kNetEventConnectTimeOut = 23,    // the connection screen's own: the attempt ran out of time
  kNetEventTurnElsewhere = 24,     // the turn is another machine's
  kNetEventTurnHere = 25,          // the turn is this machine's
  kNetEventResigned = 26,          // a 10-byte address block: that player resigned
  kNetEventSessionClosed = 29,     // the network session closed
  kNetEventConceded = 31,          // a player conceded the hole
  kNetEventGameOver = 33,          // the game ended, or a connection of it broke: back to the lobby
  // A game that is over posts this: a game screen still current when it comes (the lobby never
  // answered the rejoin) goes back to the lobby by itself.
  kNetEventLeftBehind = 40,
  kNetEventHostLost = 41,          // this machine's host is lost: the session cannot go on (for 16)
  // Posted when this machine's host was lost: the player is told once the connection screen is
  // current (lParam counts the looks).
  kNetEventTellHostLost = 42,
  // Posted when a game ended because a machine of it was lost: the player is told once the lobby
  // is current (lParam counts the looks).
  kNetEventTellPlayerLeft = 43,
};
