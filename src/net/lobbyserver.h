// The lobby server: the meeting place a machine runs for the lobby it created.
//
// It runs on the server thread (its dispatcher takes the packets of route class 6 on each
// "ServerTimer" tick) and keeps one lobby, the root of the lobby member tree (net/membertree.h),
// with the machines that joined it, and a table of the names of the machines that hailed it (at
// most 40, looked up by H). It answers hails with a created message naming its game (once one is
// made on it), logons, joins and leaves, relays text messages to the lobby's members and, at the
// creator's request, starts the game: every member hears the game start (152) with the list of
// the game's machines, the lobby server's own first. After the start it answers no more hails.
//
// It also keeps the automatic lobby's players online, which on the direct link nobody else names
// (a peer hail is answered only while the external address differs): a machine that hails for
// the first time, or again after a silence, is told every user there (itself included) and the
// others are told of it, as created users (C 3) from this machine; one silent for three hails, or
// gone into the game lobby, is removed from the others' lists (from the automatic lobby).
//
// Every list it reads is checked against its row size (a game start's peer list is a whole
// number of 5-byte rows, at least one) and every name is copied bounded and terminated. It holds
// "TreeLock" while it reads or changes the tree; what only the main thread may do (closing its
// own role) it hands over with NETDeferCloseRole.
#pragma once

#include "core/types.h"
#include "net/netaddress.h"

inline constexpr u32 kLobbyNameTableSize = 40;
// At most this many members in one listing.
inline constexpr u32 kLobbyListingMembers = 20;

// Results: 0, 8 a required element missing, 9 not started, 10 already started, 16 unknown.
u16 LobbyServerInit();
// 1, or 9 when it was not started.
u16 LobbyServerDeInit();
u16 LobbyServerDispatch();
// The lobby's address: this machine's D and H, C 4, L 1.
NetAddress LobbyServerAddress();
// 1 once the game has started (hails are no longer answered).
u16 LobbyServerClosed();
// The names of the machines that hailed: the count, and the name of a machine by its H.
u32 LobbyNameCount();
// 1 when that machine (D and H) is a member of this server's lobby. Main thread or server thread.
u16 LobbyServerHasMember(const NetAddress& machine);
// 1 when this server knows that machine (D and H): a member of its lobby, or a machine that hailed
// it and has not fallen silent since. Any thread.
u16 LobbyServerKnowsMachine(const NetAddress& machine);
bool LobbyNameOf(const NetAddress& address, char (&name)[32]);
// The lobby's member tree, freed when the session closes.
void NETFreeSessionTrees();
