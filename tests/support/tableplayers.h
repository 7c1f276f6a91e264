// Players at the simulation's floor, for the tests of the score, the handicaps and the standings,
// which link the simulation alone: a new player goes straight into the player table
// (sim/playertable.h) as the game's add-player routine leaves him there, with a fresh profile's
// own defaults; and the few calls the simulation makes up to the game (sim/simservices.h) are
// answered by a small stand-in the test fills: the profiles the scoring saves are kept in a list,
// the details buffer is a profile of its own, the saved computer golfers are a list of records,
// a new field golfer is a fresh computer golfer's profile, and the simulated golfers' hole scores
// come from a rule the test states. A plain course to count them on comes with them. Nothing
// here includes the game's headers.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "core/errors.h"
#include "course/course.h"
#include "sim/playertable.h"
#include "sim/simservices.h"

namespace testsupport {

// A course whose every tee has par 72, rating 72.0 and slope 113 (so that a course handicap
// equals the index), hole h of par `pars[h]` and stroke index h.
inline void SetScoringCourse(i32 slope = 113, f32 rating = 72.0f, u16 par = 72) {
  auto* course = const_cast<CourseRecord*>(CrsGetCourseRecord());
  static const int pars[18] = {4, 3, 5, 4, 4, 3, 4, 5, 4, 4, 3, 5, 4, 4, 3, 4, 5, 4};
  for (int t = 0; t < kCrsTeeCount; ++t) {
    course->teeValue1[t] = par;
    course->teeRating[t] = rating;
    course->teeValue2[t] = static_cast<u16>(slope);
    for (int h = 0; h < 18; ++h) {
      course->holes[h].parAndIndex[t] = static_cast<u8>(((pars[h] - 3) << 5) | (h + 1));
    }
  }
}

// No players, slot 0 current: the table as the game's clearing leaves it.
inline void ClearTable() {
  PlrTable& table = PlrGetTable();
  table = PlrTable{};
  table.currentIndex = 0;
}

// `record` into slot *slot (kPlrFirstFreeSlot: the first free one) as the game adds a player: in
// use (a record marked 2 keeps it), keeping his statistics, and in the hole (lie class 13, the
// rest bit and the surface kept) until his hole starts. A full table refuses him with
// kErrTooManyPlayers and slot 0, as the game's does.
inline ErrorCode PutInTable(const PlayerRecord* record, const void* /*ai*/, u16* slot) {
  PlrTable& table = PlrGetTable();
  u16 at = *slot;
  if (at == kPlrFirstFreeSlot) {
    at = kPlrNoSlot;
    for (u16 s = 0; s < kPlrSlotCount; ++s) {
      if (table.slots[s].state == 0) {
        at = s;
        break;
      }
    }
  }
  if (at >= kPlrSlotCount) {
    *slot = 0;
    return kErrTooManyPlayers;
  }
  PlayerRecord& r = table.slots[at];
  r = *record;
  r.statisticsOff = 0;
  if (r.state != 2) r.state = 1;
  r.lie = static_cast<LieWord>((r.lie & 0x8000) | (13 << 8) | (r.lie & 0xFF));
  ++table.count;
  *slot = at;
  return kErrNone;
}

// A new player of `type`: a fresh profile (the game's defaults, no statistics yet), named, with
// a handicap index in tenths, no player file, in group `group`.
inline PlayerRecord NewPlayer(const char* name, i16 index, u8 type, u8 group) {
  PlayerRecord r;
  r.details.version = kPlrDetailsVersion;
  PlrSetProfileDefaults(&r.details, type, 2, 2);
  PlrSetNewProfileStatistics(&r.details);
  std::snprintf(r.details.name.data(), r.details.name.size(), "%s", name);
  r.details.handicap = index;
  r.details.fileNumber = kPlrNoFileNumber;
  r.group = group;
  return r;
}

// Adds a new player to the table; his slot.
inline u16 AddTablePlayer(const char* name, i16 index, u8 type, u8 group) {
  const PlayerRecord r = NewPlayer(name, index, type, group);
  u16 slot = kPlrFirstFreeSlot;
  EXPECT_EQ(PutInTable(&r, nullptr, &slot), kErrNone);
  return slot;
}

// What the game would answer the simulation with, as the test sets it.
struct GameStandIn {
  PlayerDetails buffer;                   // the details buffer
  std::vector<PlayerDetails> saved;       // every profile saved, in order
  std::vector<PlayerRecord> savedGolfers;  // the saved computer golfers, by their file numbers
  u16 newGolfers = 0;                     // new field golfers made so far
  i8 (*holeScore)(u16 slot, u16 hole) = nullptr;  // a simulated golfer's score of a hole
};

inline GameStandIn& StandIn() {
  static GameStandIn standIn;
  return standIn;
}

// The simulation's table as it was before the stand-in came.
inline SimServices& ServicesBeforeStandIn() {
  static SimServices before;
  return before;
}

// Fills the simulation's table with the stand-in's answers (a fresh stand-in); the table's other
// entries answer as a program without the game: no network, no commentary, no lesson.
inline void InstallGameStandIn() {
  StandIn() = GameStandIn{};
  SimServices& s = SimGetServices();
  ServicesBeforeStandIn() = s;
  s = SimServices{};
  s.saveProfile = [](PlayerDetails* details) -> ErrorCode {
    StandIn().saved.push_back(*details);
    return kErrNone;
  };
  s.bufferDetail = [](u16 option) { return PlrGetProfileOption(StandIn().buffer, option); };
  s.setBufferDetail = [](u16 option, u16 value) { PlrSetProfileOption(&StandIn().buffer, option, value); };
  s.savedPlayerCount = [](u8 type) -> u16 {
    return type == kPlrTypeComputer ? static_cast<u16>(StandIn().savedGolfers.size()) : 0;
  };
  s.savedPlayerNumber = [](u16 index, u8 /*type*/) -> u16 {
    return index < StandIn().savedGolfers.size() ? StandIn().savedGolfers[index].details.fileNumber : 0;
  };
  s.loadPlayerRecord = [](PlayerRecord* out, PlrAiRecord* ai, u16 fileNumber, u8 type) -> ErrorCode {
    for (const PlayerRecord& r : StandIn().savedGolfers) {
      if (type != kPlrTypeComputer || r.details.fileNumber != fileNumber) continue;
      *out = r;
      ai->fill(0);
      return kErrNone;
    }
    return kErrBadPlayerFile;
  };
  // A new computer golfer has a file number of his own until the field takes it away.
  s.newPlayerRecord = [](PlayerRecord* out, PlrAiRecord* ai) {
    const u16 n = ++StandIn().newGolfers;
    char name[kPlrNameSize];
    std::snprintf(name, sizeof name, "Golfer %u", static_cast<unsigned>(n));
    *out = NewPlayer(name, 280, kPlrTypeComputer, 0);
    out->details.fileNumber = static_cast<u16>(1000 + n);
    ai->fill(0);
  };
  s.addPlayer = PutInTable;
  s.clearPlayers = [](u16 /*mode*/) { ClearTable(); };
  s.aiHoleScore = [](u16 slot, u16 hole) -> i8 {
    return StandIn().holeScore != nullptr ? StandIn().holeScore(slot, hole) : i8{0};
  };
}

// Puts the table back as it was.
inline void RemoveGameStandIn() { SimGetServices() = ServicesBeforeStandIn(); }

}  // namespace testsupport
