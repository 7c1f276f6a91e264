// golfers.ini; see golferlist.h.
#include "anim/golferlist.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.h"
#include "core/files.h"
#include "platform/statereset.h"

namespace {

// Turns golfers.ini into a male and a female list, and answers from them how many golfers a
// section has and which name goes with a number. Both queries go through ReadSections, which takes
// the text from Lines and parses it line by line; a bad read or header ends in Unreadable, not in
// an error return. The counts are kept after the first read, while a name lookup reads the file
// again each time.
constexpr u16 kNotCounted = 0xFFFF;
u16 gMale = kNotCounted;
u16 gFemale = kNotCounted;
// Counted again from the next data folder's list.
const StateReset kGolferListReset(kStateLayerAnim, [] { gMale = gFemale = kNotCounted; });

struct Golfer {
  std::string name;
  u16 number = 0;
};

// The abort keeps the [[noreturn]] promise even if ErrFatalMessage comes back.
[[noreturn]] void Unreadable() {
  ErrFatalMessage("Unable to read GOLFERS.INI correctly.\n");
  std::abort();
}

std::vector<std::string> Lines() {
  std::vector<u8> bytes;
  if (!FilReadWholeFile("golfers.ini", &bytes)) Unreadable();
  std::vector<std::string> lines;
  std::string line;
  for (u8 b : bytes) {
    if (b == '\n') {
      lines.push_back(line);
      line.clear();
    } else if (b != '\r') {
      line.push_back(static_cast<char>(b));
    }
  }
  // Keeps a last line that has no newline; a file ending in one gains no empty line.
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// A golfer line: name, ", ", a number, ", ", a number.
bool ParseGolfer(std::string_view line, Golfer* out) {
  const size_t end = line.find_first_of(",\t");
  if (end == std::string_view::npos || end == 0 || line.substr(end, 2) != ", ") return false;
  size_t at = end + 2;
  auto number = [&](u32* value) {
    const size_t from = at;
    *value = 0;
    // The bound stops the value at 999999, so it can't overflow; a seventh significant digit stays
    // unread and fails the ", " test after the first number.
    while (at < line.size() && line[at] >= '0' && line[at] <= '9' && *value < 100000) {
      *value = *value * 10 + static_cast<u32>(line[at++] - '0');
    }
    return at > from;
  };
  u32 first = 0, second = 0;
  if (!number(&first) || line.substr(at, 2) != ", ") return false;
  at += 2;
  if (!number(&second)) return false;
  out->name = std::string(line.substr(0, end));
  out->number = static_cast<u16>(first);
  return true;
}

// The two sections of the file, checked.
void ReadSections(std::vector<Golfer>* male, std::vector<Golfer>* female) {
  const std::vector<std::string> lines = Lines();
  size_t i = 0;
  if (lines.empty() || lines[0] != "[Male]") Unreadable();
  Golfer g;
  // Leaves i at the first line that does not parse, which must be the female header.
  for (i = 1; i < lines.size() && ParseGolfer(lines[i], &g); ++i) male->push_back(g);
  if (i >= lines.size() || lines[i] != "[Female]") Unreadable();
  for (++i; i < lines.size() && ParseGolfer(lines[i], &g); ++i) female->push_back(g);
}

}  // namespace

u16 AnimGetGolferCount(u16 sex) {
  // Testing gMale is enough, since both counts are set and reset together.
  if (gMale == kNotCounted) {
    std::vector<Golfer> male, female;
    ReadSections(&male, &female);
    gMale = static_cast<u16>(male.size());
    gFemale = static_cast<u16>(female.size());
  }
  return sex == 1 ? gMale : gFemale;
}

void AnimFindGolfer(std::span<char> name, u16 sex, u16 number) {
  if (name.empty()) return;
  name[0] = '\0';
  std::vector<Golfer> male, female;
  ReadSections(&male, &female);
  for (const Golfer& g : sex == 1 ? male : female) {
    if (g.number != number) continue;
    // Leaves room for the terminator: "David" in a 4-byte span becomes "Dav".
    const size_t n = std::min(g.name.size(), name.size() - 1);
    g.name.copy(name.data(), n);
    name[n] = '\0';
    return;
  }
}

void AnimForgetGolferCounts() {
  gMale = kNotCounted;
  gFemale = kNotCounted;
}
