// The check that a table of functions a higher floor fills has no empty entry.
//
// The services tables (core/services.h and its siblings on the floors above) are filled by
// static objects beside the higher modules' code; in a static library nothing keeps such an
// object from being left out of a program that calls none of its file's functions, and an entry
// left empty then answers quietly as a program without that module. The program's start asks
// every table through this check (screens/servicetables.h) and stops on an empty entry, so that a
// missing filler shows at once instead of as a game that is silently missing a part.
//
// A table here is a struct of function pointers only, which the check reads as an array of
// them: an entry's number is its place in the struct, counted from 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

template <typename Table>
std::vector<size_t> TblEmptyEntries(const Table& table) {
  using Entry = void (*)();
  static_assert(std::is_trivially_copyable_v<Table>, "a table is plain function pointers");
  static_assert(sizeof(Table) % sizeof(Entry) == 0 && alignof(Table) == alignof(Entry),
                "a table holds function pointers only");
  constexpr size_t kEntries = sizeof(Table) / sizeof(Entry);
  std::uintptr_t entries[kEntries];
  std::memcpy(entries, &table, sizeof(Table));
  std::vector<size_t> empty;
  for (size_t i = 0; i < kEntries; ++i) {
    if (entries[i] == 0) empty.push_back(i);
  }
  return empty;
}

template <typename Table>
constexpr size_t TblEntryCount() {
  return sizeof(Table) / sizeof(void (*)());
}
