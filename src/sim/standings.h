// Standings and tournament groups: the ranking of the players of a game (the score card's
// leader board) and, in a tournament, the field beyond the group on the course. The module fills
// the field with computer golfers, numbers the simulated groups, orders the groups for each
// round, advances the simulated groups hole by hole with scores made by the computer golfers, and
// keeps the group order and its counters, which a saved tournament stores as one block.
//
// Real and simulated players alike are records of the one player table; the group byte tells
// them apart (0 the group on the course). Match options used: 0 format, 19 rounds, 22 rounds
// left; extended 24 tournament, 28 wanted handicap kind, 29 group size, 31 field size, 32 groups.
//
// The order block (little-endian): u32 size n + 18, u16 256, u16 256 (accepted up to 256), u16 n
// players, u16 rounds, n bytes of the group order, u16 groups in progress, u16 first group still
// playing, u16 groups finished. A block that does not fit its contents, names more than 64
// players or ends early is refused with error 90.
#pragma once

#include <array>

#include "core/types.h"

inline constexpr u16 kStdMaxInProgress = 19;
inline constexpr u16 kStdOrderVersion = 256;
inline constexpr u32 kStdOrderHeaderSize = 12;

// Rebuilds the standings over the compact table.
void PlrSortStandings();
// The slot at a position (from 0) of the standings.
u32 PlrGetSortedPlayer(u16 position);
// The position of a slot in the standings; 0 when absent.
u16 PlrGetStandingsPosition(u16 slot);
// How many lead with the leader's running score; *humans of them are people of group 0.
u16 PlrCountLeaders(u16* humans);
// The slot at a position (from 1) of the score card's order: stroke play ascending, the other
// formats descending, equal scores by tee order.
u16 PlrGetPlayerAtPosition(u16 position);
// Fills the group on the course, and in a tournament the field, with computer golfers.
void PlrBuildTournamentField();
// The smallest handicap kind among the people of the game; 2 when there are none.
u16 PlrGetLowestHandicapKind();
// At the start of each round of a tournament: counters 0, the groups ordered, the simulated
// players' rounds worked out and their tee set to match option 1.
void PlrStartTournamentRound();
// Orders the groups for the round (random, kept and reversed, or by the standings).
void PlrArrangeGroups();
u16 PlrGroupsCanAdvance();
// One more group starts (at most 19 in progress) and every group in progress moves on a hole.
// 0 when every group has finished.
u16 PlrAdvanceSimulatedGroups();
u16 PlrCountOrderedGroups();
ErrorCode PlrWriteTournamentOrder(int file);
ErrorCode PlrReadTournamentOrder(int file);

// The group order and the counters, for the score card and the tests.
const std::array<u8, 64>& PlrGetGroupOrder();
void PlrSetGroupOrder(const std::array<u8, 64>& order);
struct StdCounters {
  u16 inProgress = 0;
  u16 firstPlaying = 0;
  u16 finished = 0;
};
StdCounters PlrGetGroupCounters();
void PlrSetGroupCounters(const StdCounters& counters);
