// The start-up check of the services tables: it names each empty entry of a table by its place,
// and in a program that links the whole game (this one) no table has one.
#include "screens/servicetables.h"

#include <gtest/gtest.h>

#include <string>

#include "core/mainroutine.h"
#include "core/services.h"
#include "core/tablecheck.h"
#include "sim/simservices.h"

namespace {

u16 Answer() { return 1; }
void Act() {}

struct ThreeEntries {
  u16 (*first)() = nullptr;
  void (*second)() = nullptr;
  u16 (*third)() = nullptr;
};

// Places counted by hand from the struct above: first 0, second 1, third 2.
TEST(ServiceTables, TheCheckNamesEveryEmptyEntryByItsPlace) {
  struct Case {
    ThreeEntries table;
    std::vector<size_t> empty;
  };
  const Case cases[] = {
      {{Answer, Act, Answer}, {}},
      {{Answer, nullptr, Answer}, {1}},
      {{nullptr, Act, nullptr}, {0, 2}},
      {{}, {0, 1, 2}},
  };
  static_assert(TblEntryCount<ThreeEntries>() == 3);
  for (const Case& c : cases) EXPECT_EQ(TblEmptyEntries(c.table), c.empty);
}

// The whole game is linked here, so each filler has run before the first test: an entry left
// empty is a filler the link left out or an entry nobody fills, which the program's start
// would refuse.
TEST(ServiceTables, EveryEntryOfEveryTableIsFilled) {
  // A static library gives a program only the objects it names. The program's main names the
  // main routine, whose object fills the staged shutdown's entry, and so does this test: the
  // unity build's group brought that object along with its neighbours, a plain build (Release)
  // links it only by name.
  EXPECT_GE(GetShutdownStage(), 0);
  std::string missing;
  for (const SvcEmptyEntry& e : SvcEmptyEntries()) missing += std::string(e.table) + " " + std::to_string(e.entry) + "; ";
  EXPECT_EQ(missing, "");
  EXPECT_TRUE(SvcCheckServiceTables());
}

// An emptied entry of a real table is found where it stands: the simulation's table's first
// entry, the player count.
TEST(ServiceTables, AnEmptiedEntryOfARealTableIsFound) {
  const SimServices kept = SimGetServices();
  SimGetServices().playerCount = nullptr;
  const std::vector<SvcEmptyEntry> empty = SvcEmptyEntries();
  SimGetServices() = kept;
  ASSERT_EQ(empty.size(), 1u);
  EXPECT_EQ(std::string(empty[0].table), "SimServices");
  EXPECT_EQ(empty[0].entry, 0u);
  EXPECT_FALSE(empty.empty());
}

}  // namespace
