/*
 * Ranks the players of a game and runs the tournament groups that are simulated beside the one on
 * the course. The ranking, the starting order of the groups and three progress counters live in
 * one shared state, while scores, holes and group numbers are read from and written to the player
 * table. A round starts by clearing the counters and ordering the groups; the simulated groups
 * then move a hole per call through a window sliding along that order. Positions and leaders come
 * from the last sort, so sort again after scores change. The order and counters can be written to
 * a file and read back.
 */
#include "sim/standings.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/bytes.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/utility.h"
#include "course/course.h"
#include "sim/handicaps.h"
#include "sim/matchsettings.h"
#include "sim/playertable.h"
#include "sim/scoring.h"
#include "sim/simservices.h"
#include "platform/statereset.h"

namespace {

// The module's state: one struct, which the tests' one reset makes fresh.
struct StandingsState {
  // Slot numbers in rank order, leader first. Entries past the player count are 0, which is also a
  // real slot, so readers must stop at the count.
  std::array<u32, kPlrSlotCount> standings{};
  // Group numbers in starting order: index 0 starts first. Number 0 is the group on the course,
  // and unused entries are 0 too.
  std::array<u8, 64> order{};
  StdCounters counters;
};
StandingsState gStandings;

// Rows: rounds 0 to 4; columns: rounds left 0 to 3. The value less 1 is the kind of arranging
// (0 random, 1 kept, 2 and 3 by the standings); 0 leaves the groups alone.
constexpr std::array<u8, 20> kArrangeTable = {0, 0, 0, 0,  //
                                              1, 0, 0, 0,  //
                                              3, 1, 0, 0,  //
                                              3, 2, 1, 0,  //
                                              4, 3, 2, 1};

bool InTournament() { return MatchGetExtOption(kMoTournament) != 0; }
// A group size of 0 in a loaded block would divide by zero: one player a group then.
u16 GroupSize() { return static_cast<u16>(std::max<i32>(MatchGetExtOption(kMoGroupSize), 1)); }
// The clamp to 64 keeps loops over the group count inside the order array, whatever a loaded
// settings block holds.
u16 GroupCount() { return static_cast<u16>(std::clamp<i32>(MatchGetExtOption(kMoFieldGroups), 0, 64)); }
u16 FieldSize() { return static_cast<u16>(std::clamp<i32>(MatchGetExtOption(kMoFieldSize), 0, kPlrSlotCount)); }

// A reference to the live record: writes through it change the player table, and a copy is needed
// to keep a player past a clearing of the table.
PlayerRecord& Slot(u16 s) { return *PlrGetSlotRecord(s); }
// The kind sits in bits 4 and 5 of the flags: flags 0x25 give 2.
u16 Kind(const PlayerDetails& d) { return (d.flags >> 4) & 3; }

// Where a group number stands in the order of the round's groups; `absent` when it does not.
i32 OrderPosition(u8 group, i32 absent) {
  const u16 groups = GroupCount();
  for (u16 i = 0; i < groups; ++i) {
    // Entries beyond the round's group count are not looked at, so their leftover zeros cannot be
    // taken for group 0.
    if (gStandings.order[i] == group) return i;
  }
  return absent;
}

// The holes of the round (non-zero: played this round).
std::array<u16, 18> RoundHoles() {
  MatchRecordBytes bytes;
  MatchCopySettings(&bytes);
  MatchSettingsRecord record;
  MatchDecodeRecord(bytes, &record);
  return record.roundHoles;
}

// The next hole of the round after `hole` (0 before the first); 0 when none is left.
u16 NextRoundHole(const std::array<u16, 18>& holes, u16 hole) {
  // Holes are numbered from 1 and stored from index 0. In a round of holes 10 to 18, hole 0 gives
  // 10 and hole 18 gives 0.
  for (u16 h = static_cast<u16>(hole + 1); h <= 18; ++h) {
    if (holes[h - 1u] != 0) return h;
  }
  return 0;
}

// The count must not exceed the 64 entries of the order; both callers bound it first.
void Reverse(u16 groups) { std::reverse(gStandings.order.begin(), gStandings.order.begin() + groups); }

// One field golfer: the next saved computer golfer of the wanted kind not yet in the game, or a
// new unsaved one when the list is used up.
void AddFieldPlayer(u16 kind, u16* listPosition) {
  // A wanted kind of 3 takes saved golfers of kind 2.
  const u16 wanted = kind == 3 ? 2 : kind;
  PlayerRecord record;
  PlrAiRecord ai{};
  bool found = false;
  const u16 saved = SimSavedPlayerCount(kPlrTypeComputer);
  while (!found && *listPosition < saved) {
    // The caller owns the list position, and it moves on even when a golfer is turned down, so
    // later calls do not try him again.
    const u16 number = SimSavedPlayerNumber((*listPosition)++, kPlrTypeComputer);
    bool present = false;
    for (u16 s = 0; s < kPlrSlotCount; ++s) {
      const PlayerRecord& r = Slot(s);
      // The whole table is searched because golfers kept from before the field was rebuilt may
      // also be on the saved list.
      if (r.state != 0 && r.details.type == kPlrTypeComputer && r.details.fileNumber == number) present = true;
    }
    if (present) continue;
    PlayerRecord candidate;
    if (SimLoadPlayerRecord(&candidate, &ai, number, kPlrTypeComputer) != kErrNone) continue;
    if (Kind(candidate.details) != wanted) continue;
    record = candidate;
    found = true;
  }
  if (!found) {
    // A generated golfer is never saved: it keeps no file number.
    SimAiCreateToFill();
    SimNewPlayerRecord(&record, &ai);
    record.details.fileNumber = kPlrNoFileNumber;
  }
  // The player count before the addition gives the group: with groups of 4, the fifth player has
  // index 4 and goes to group 1.
  const u16 index = PlrGetNumPlayers();
  record.group = static_cast<u8>(index / GroupSize());
  SimNetworkOwnAddress(&record.address);
  u16 slot = kPlrFirstFreeSlot;
  if (const ErrorCode error = SimAddPlayer(&record, &ai, &slot); error != kErrNone) {
    ErrFatalError(error);
  }
}

}  // namespace

// ---- standings -----------------------------------------------------------------------------------

void PlrSortStandings() {
  const u16 n = std::min<u16>(PlrGetNumPlayers(), kPlrSlotCount);
  gStandings.standings.fill(0);
  for (u16 i = 0; i < n; ++i) gStandings.standings[i] = i;
  // In match play the sign of slot 0's score decides: below zero puts slot 1 first, while a level
  // match keeps slot 0 first.
  if (MatchGetFormat() == kFormatMatch) {
    if (n >= 2 && Slot(0).score < 0) {
      gStandings.standings[0] = 1;
      gStandings.standings[1] = 0;
    }
    return;
  }
  const bool points = MatchGetFormat() == kFormatPoints;
  const bool tournament = InTournament();
  std::array<i32, kPlrSlotCount> key{};
  for (u16 i = 0; i < n; ++i) {
    const i32 r = Slot(i).score;
    if (tournament) {
      // Equal scores in a tournament are split by how early the player's group starts. This reads
      // the present order and group numbers, so the sort must run before either is changed.
      const i32 p = OrderPosition(Slot(i).group, n);
      // One point of score weighs 64, so a tie-break below 64 cannot outweigh it. In stroke play
      // -2 in the group at position 5 gives -123, ahead of -1 at position 0 with -64. Points play
      // negates the score, so the highest comes first.
      key[i] = points ? p - 64 * r : 64 * r + p;
    } else {
      key[i] = points ? 64 * -r + i : 64 * r + i;
    }
  }
  for (u16 pass = 1; pass < n; ++pass) {
    bool swapped = false;
    for (u16 j = 0; j + pass < n; ++j) {
      // Only a strictly greater key is swapped, so players with equal keys, such as level players
      // of one group, stay in slot order.
      if (key[gStandings.standings[j]] > key[gStandings.standings[j + 1u]]) {
        std::swap(gStandings.standings[j], gStandings.standings[j + 1u]);
        swapped = true;
      }
    }
    if (!swapped) break;
  }
}

u32 PlrGetSortedPlayer(u16 position) { return position < kPlrSlotCount ? gStandings.standings[position] : 0; }

// The result is 0 both for the leader and for a slot that is not ranked.
u16 PlrGetStandingsPosition(u16 slot) {
  const u16 n = std::min<u16>(PlrGetNumPlayers(), kPlrSlotCount);
  for (u16 i = 0; i < n; ++i) {
    if (gStandings.standings[i] == slot) return i;
  }
  return 0;
}

u16 PlrCountLeaders(u16* humans) {
  const u16 n = std::min<u16>(PlrGetNumPlayers(), kPlrSlotCount);
  u16 count = 0;
  u16 people = 0;
  if (n > 0) {
    const i16 lead = Slot(static_cast<u16>(gStandings.standings[0])).score;
    for (u16 i = 0; i < n; ++i) {
      const PlayerRecord& r = Slot(static_cast<u16>(gStandings.standings[i]));
      // The ranking puts equal scores side by side, so the count can stop at the first different
      // one. This needs a sort made since the scores last changed.
      if (r.score != lead) break;
      ++count;
      if (r.details.type == kPlrTypeHuman && r.group == 0) ++people;
    }
  }
  if (humans != nullptr) *humans = people;
  return count;
}

// Sorts the occupied slots afresh from their records, so it neither needs nor changes the stored
// ranking.
u16 PlrGetPlayerAtPosition(u16 position) {
  struct Entry {
    u16 slot;
    i16 score;
    u16 teeOrder;
  };
  std::vector<Entry> entries;
  for (u16 s = 0; s < kPlrSlotCount; ++s) {
    const PlayerRecord& r = Slot(s);
    if (r.state != 0) entries.push_back({s, r.score, r.teeOrder});
  }
  const bool ascending = MatchGetFormat() == kFormatStroke;
  std::sort(entries.begin(), entries.end(), [ascending](const Entry& a, const Entry& b) {
    if (a.score != b.score) return ascending ? a.score < b.score : a.score > b.score;
    if (a.teeOrder != b.teeOrder) return a.teeOrder < b.teeOrder;
    // The slot number settles what is left, because std::sort does not keep equal entries in their
    // former order.
    return a.slot < b.slot;
  });
  if (position < 1 || position > entries.size()) return kPlrNoSlot;
  return entries[position - 1u].slot;
}

// ---- the field --------------------------------------------------------------------------------------

u16 PlrGetLowestHandicapKind() {
  // Starting from 2 also caps the answer: a person of kind 3 does not raise it.
  u16 lowest = 2;
  for (u16 s = 0; s < kPlrSlotCount; ++s) {
    const PlayerRecord& r = Slot(s);
    if (r.state != 0 && r.details.type == kPlrTypeHuman) lowest = std::min(lowest, Kind(r.details));
  }
  return lowest;
}

// Copies the players out, clears the table and adds them again: first the group on the course,
// then computer golfers up to the group size, then in a tournament the former simulated players
// and more golfers up to the field size. Outside a tournament the players of other groups are not
// put back.
void PlrBuildTournamentField() {
  const bool tournament = InTournament();
  const u16 kind = tournament ? static_cast<u16>(MatchGetExtOption(kMoTournamentLevel)) : PlrGetLowestHandicapKind();
  SimAiLoadNameFile(static_cast<i32>(kind));
  SimAiBackupRecords();
  SimBuildSavedPlayerList(kPlrTypeComputer);
  // Each player keeps his computer-golfer record as he moves to his new slot.
  struct Kept {
    PlayerRecord record;
    PlrAiRecord ai{};
  };
  std::vector<Kept> course;
  std::vector<Kept> simulated;
  for (u16 s = 0; s < kPlrSlotCount; ++s) {
    const PlayerRecord& r = Slot(s);
    if (r.state == 0) continue;
    // The record is copied here because the table is cleared before the players are added again.
    Kept kept{r, {}};
    SimAiRecordBytes(s, kept.ai);
    (r.group == 0 ? course : simulated).push_back(kept);
  }
  SimClearPlayers(1);
  const u16 groupSize = GroupSize();
  for (Kept& k : course) {
    u16 slot = kPlrFirstFreeSlot;
    if (const ErrorCode error = SimAddPlayer(&k.record, k.ai.data(), &slot); error != kErrNone) ErrFatalError(error);
  }
  // Shared by both filling loops, so the field goes on down the saved list where the course group
  // stopped.
  u16 listPosition = 0;
  while (PlrGetNumPlayers() < groupSize) AddFieldPlayer(kind, &listPosition);
  if (tournament) {
    for (Kept& k : simulated) {
      if (PlrGetNumPlayers() >= kPlrSlotCount) break;
      // Groups are numbered afresh from the place in the table, so old numbers do not survive:
      // with groups of 4, places 4 to 7 become group 1.
      k.record.group = static_cast<u8>(PlrGetNumPlayers() / groupSize);
      u16 slot = kPlrFirstFreeSlot;
      if (const ErrorCode error = SimAddPlayer(&k.record, k.ai.data(), &slot); error != kErrNone) ErrFatalError(error);
    }
    while (PlrGetNumPlayers() < FieldSize()) AddFieldPlayer(kind, &listPosition);
  }
  SimAiFreeRecordBackup();
  SimAiFreeNameFile();
  PlrSelectPlayer(0);
}

// ---- the groups of a round ------------------------------------------------------------------------

void PlrStartTournamentRound() {
  // Zero counters put the window of playing groups back at the front of the order, with no group
  // started yet.
  gStandings.counters = StdCounters{};
  PlrArrangeGroups();
  const u16 tee = static_cast<u16>(MatchGetOption(kMoTee));
  for (u16 s = 0; s < kPlrSlotCount; ++s) {
    PlayerRecord& r = Slot(s);
    // Group 0 is left out: its players keep their own tees, and no scores are worked out for them.
    if (r.state == 0 || r.group == 0) continue;
    r.tee = static_cast<i8>(tee);
    if (r.details.type == kPlrTypeComputer) SimAiCalcRoundScores(s);
  }
}

void PlrArrangeGroups() {
  const u32 rounds = MatchGetOption(kMoRounds);
  const u32 left = MatchGetOption(kMoRoundsLeft);
  // Keeps the index inside the table's 20 entries; a longer match keeps its groups as they are.
  if (rounds > 4 || left > 3) return;
  // With 4 rounds and 3 left the index is 19 and the value 1, a random draw. With 2 left the value
  // is 2, so the old order is reversed; with 1 or 0 left the groups are rebuilt from the
  // standings.
  const u8 value = kArrangeTable[4 * rounds + left];
  if (value == 0) return;
  const u16 groups = GroupCount();
  switch (value - 1) {
    case 0: {
      UtlSeedRandom(SysGetTicks32());
      // The draw starts from the plain numbers 0, 1, 2 and so on, so each group appears once
      // however the swaps fall.
      for (u16 i = 0; i < groups; ++i) gStandings.order[i] = static_cast<u8>(i);
      for (u16 i = 0; i < groups; ++i) {
        const i32 j = UtlRandomRange(static_cast<i16>(groups));
        std::swap(gStandings.order[i], gStandings.order[static_cast<u16>(j)]);
      }
      return;
    }
    case 1:
      // The groups keep their players and the first to start becomes the last: 2, 0, 1 turns into
      // 1, 0, 2.
      Reverse(groups);
      return;
    default: break;
  }
  // Must come before the renumbering below, since ties are split by the old groups and their old
  // order.
  PlrSortStandings();
  const u16 n = std::min<u16>(PlrGetNumPlayers(), kPlrSlotCount);
  const u16 size = GroupSize();
  std::vector<u8> order;
  u8 number = 1;
  u16 filled = 0;
  bool courseMet = false;
  bool coursePending = false;  // group 0 goes after the group being filled
  for (u16 i = 0; i < n; ++i) {
    PlayerRecord& r = Slot(static_cast<u16>(gStandings.standings[i]));
    // Players of group 0 are never renumbered; the best placed of them alone decides where their
    // group goes. With groups of 2 and that player third, group 1 is filled, group 2 takes the
    // next two simulated players, and group 0 follows it: 1, 2, 0.
    if (r.group == 0) {
      if (!courseMet) {
        courseMet = true;
        if (i == 0) order.push_back(0);
        else coursePending = true;
      }
      continue;
    }
    r.group = number;
    if (++filled == size) {
      order.push_back(number++);
      filled = 0;
      if (coursePending) {
        order.push_back(0);
        coursePending = false;
      }
    }
  }
  // A last group that is not full still gets its place.
  if (filled != 0) order.push_back(number);
  // Group 0 is added at the end if no full group came after its best player, or if nobody in the
  // ranking belongs to it.
  if (coursePending || !courseMet) order.push_back(0);
  gStandings.order.fill(0);
  const u16 count = static_cast<u16>(std::min<size_t>(order.size(), gStandings.order.size()));
  std::copy_n(order.begin(), count, gStandings.order.begin());
  // The list was built leaders first; turning it round sends the leaders' group out last.
  Reverse(std::max(groups, count));
}

// Answers 1 when the simulated groups may move without the group on the course: nobody is left to
// play there, it is a tournament with unfinished groups, and group 0 is neither in progress nor
// the next to start.
u16 PlrGroupsCanAdvance() {
  u16 next = kPlrNoSlot;
  SimChooseNextPlayer(&next);
  if (next != kPlrNoSlot || !InTournament()) return 0;
  const u16 groups = GroupCount();
  if (gStandings.counters.finished >= groups) return 0;
  for (u16 i = 0; i < gStandings.counters.inProgress; ++i) {
    const u16 at = static_cast<u16>(gStandings.counters.firstPlaying + i);
    if (at < gStandings.order.size() && gStandings.order[at] == 0) return 0;
  }
  // The group just behind the window is the one the next advance would start. With first playing 3
  // and two in progress, the window is 3 and 4 and this is 5. Past the end no group is left to
  // start, so the others may go on.
  const u16 following = static_cast<u16>(gStandings.counters.firstPlaying + gStandings.counters.inProgress);
  if (following >= groups || following >= gStandings.order.size()) return 1;
  return gStandings.order[following] != 0 ? 1 : 0;
}

u16 PlrAdvanceSimulatedGroups() {
  const u16 groups = GroupCount();
  if (gStandings.counters.finished >= groups) return 0;
  const u16 remaining = static_cast<u16>(groups - gStandings.counters.finished);
  // The window grows by one group a call, but not beyond the groups still unfinished, so near the
  // end of the round it shrinks.
  if (gStandings.counters.inProgress < kStdMaxInProgress && gStandings.counters.inProgress < remaining) ++gStandings.counters.inProgress;
  const std::array<u16, 18> holes = RoundHoles();
  u16 last = 0;
  for (u16 h = 1; h <= 18; ++h) {
    if (holes[h - 1u] != 0) last = h;
  }
  // The loop below selects other players, so the current one is remembered and put back at the
  // end.
  const u16 previous = PlrGetCurrentPlayer();
  u16 finishedNow = 0;
  for (u16 k = 0; k < gStandings.counters.inProgress; ++k) {
    const u16 at = static_cast<u16>(gStandings.counters.firstPlaying + k);
    if (at >= gStandings.order.size() || at >= groups) break;
    const u8 group = gStandings.order[at];
    bool done = false;
    bool any = false;
    for (u16 s = 0; s < kPlrSlotCount; ++s) {
      PlayerRecord& r = Slot(s);
      if (r.state == 0 || r.group != group) continue;
      any = true;
      // The low five bits of the hole word hold the player's hole; the other bits must survive the
      // update below.
      const u16 next = NextRoundHole(holes, r.holeWord & 0x1F);
      // Group 0 is only looked at here: its hole word, strokes and score are left alone.
      if (group == 0) {
        if (next == last) done = true;
        continue;
      }
      if (next != 0) {
        r.holeWord = static_cast<u16>((r.holeWord & ~0x1F) | next);
        const i8 score = SimAiHoleScore(s, next);
        r.holeStrokes[next - 1u] = score;
        r.holeStatus[next - 1u] = 1;
        const u16 tee = r.tee >= 0 ? static_cast<u16>(r.tee) : 0;
        // The player is selected before his handicap strokes are asked for, and stays selected
        // until the next one.
        PlrSelectPlayer(s);
        const i32 net = score - HcpStrokesOnHole(static_cast<u16>(r.details.handicap), static_cast<u8>(next));
        // The running score counts net strokes against the hole's par, while the commentary gets
        // the gross result. With 5 strokes, one handicap stroke and par 4, the score gains 0 and
        // the commentary is told 1.
        r.score = static_cast<i16>(r.score + net - CrsGetCourseInfo(5, next, tee));
        SimCommentaryNoteHoleScore(s, score - CrsGetCourseInfo(5, next, tee));
      }
      if ((r.holeWord & 0x1F) == last) done = true;
    }
    if (any && done) ++finishedNow;
  }
  // Groups finish in the order they started: the first ones still playing.
  for (u16 i = 0; i < finishedNow; ++i) {
    // The window's front moves on by one as the count in progress drops by one, so its far end
    // stays put. First playing and finished rise together.
    if (gStandings.counters.inProgress > 0) --gStandings.counters.inProgress;
    ++gStandings.counters.firstPlaying;
    ++gStandings.counters.finished;
  }
  if (previous < kPlrSlotCount) PlrSelectPlayer(previous);
  return 1;
}

// The index of group 0 in the order, which is how many groups start ahead of it: 3, 1, 0, 2 gives
// 2. Without a 0 in the searched part it is that part's last index, and counting at least one
// player keeps this from going below 0.
u16 PlrCountOrderedGroups() {
  const u16 n = std::max<u16>(PlrGetNumPlayers(), 1);
  for (u16 i = 0; i < n && i < gStandings.order.size(); ++i) {
    if (gStandings.order[i] == 0) return i;
  }
  return static_cast<u16>(std::min<u16>(n, 64) - 1);
}

// ---- the order block ----------------------------------------------------------------------------------

ErrorCode PlrWriteTournamentOrder(int file) {
  const u16 n = std::min<u16>(PlrGetNumPlayers(), 64);
  // Twelve bytes of header, one byte a player and three counters of two bytes. For 8 players that
  // is 26 bytes, with the counters at 20, 22 and 24.
  std::vector<u8> block(kStdOrderHeaderSize + n + 6);
  u8* p = block.data();
  WriteLeU32(p, n + 18u);
  WriteLeU16(p + 4, kStdOrderVersion);
  WriteLeU16(p + 6, kStdOrderVersion);
  WriteLeU16(p + 8, n);
  WriteLeU16(p + 10, static_cast<u16>(MatchGetOption(kMoRounds)));
  std::copy_n(gStandings.order.begin(), n, p + 12);
  WriteLeU16(p + 12 + n, gStandings.counters.inProgress);
  WriteLeU16(p + 14 + n, gStandings.counters.firstPlaying);
  WriteLeU16(p + 16 + n, gStandings.counters.finished);
  return FilWrite(file, block.data(), static_cast<u32>(block.size())) == static_cast<i32>(block.size())
             ? kErrNone
             : kErrWriteFileNamed;
}

// The block is read and checked in full before the state is touched, so a refused one leaves the
// order and counters as they were. The file position may still have moved.
ErrorCode PlrReadTournamentOrder(int file) {
  u8 header[kStdOrderHeaderSize];
  if (FilRead(file, header, sizeof header) != static_cast<i32>(sizeof header)) return kErrIncompatibleFile;
  const u32 size = ReadLeU32(header);
  const u16 second = ReadLeU16(header + 6);
  const u16 n = ReadLeU16(header + 8);
  // The order holds 64 groups: a longer one would run past it.
  if (second > kStdOrderVersion || n > gStandings.order.size()) return kErrIncompatibleFile;
  // Worked out in signed 64 bits so that a size too small for its contents turns negative instead
  // of wrapping. Size 26 with 8 players leaves 0; size 30 leaves 4 bytes to skip.
  const i64 rest = static_cast<i64>(size) - kStdOrderHeaderSize - n - 6;
  if (rest < 0) return kErrIncompatibleFile;
  std::array<u8, 64 + 6> body{};
  if (FilRead(file, body.data(), n + 6u) != static_cast<i32>(n + 6u)) return kErrIncompatibleFile;
  u64 skip = static_cast<u64>(rest);
  // Surplus bytes are read and dropped, so the file stands at the end of the block for whatever is
  // read next.
  while (skip > 0) {
    u8 piece[100];
    const u32 step = static_cast<u32>(std::min<u64>(skip, sizeof piece));
    if (FilRead(file, piece, step) != static_cast<i32>(step)) return kErrIncompatibleFile;
    skip -= step;
  }
  // Cleared first, since a block for fewer than 64 players would otherwise leave old group numbers
  // behind its own.
  gStandings.order.fill(0);
  std::copy_n(body.begin(), n, gStandings.order.begin());
  gStandings.counters.inProgress = ReadLeU16(body.data() + n);
  gStandings.counters.firstPlaying = ReadLeU16(body.data() + n + 2);
  gStandings.counters.finished = ReadLeU16(body.data() + n + 4);
  return kErrNone;
}

// Refers to the live order, so it changes with the next arrangement; copy it to keep a round's
// order.
const std::array<u8, 64>& PlrGetGroupOrder() { return gStandings.order; }
void PlrSetGroupOrder(const std::array<u8, 64>& order) { gStandings.order = order; }
StdCounters PlrGetGroupCounters() { return gStandings.counters; }
void PlrSetGroupCounters(const StdCounters& counters) { gStandings.counters = counters; }
// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kStandingsReset(kStateLayerSim, [] { gStandings = StandingsState{}; });
