/*
 * Packs named byte blocks into two kinds of container in memory and writes them to disk. The first
 * is an index and data pair, where the index holds a header, name entries and a table of end
 * positions into the joined data; it can be built with one entry per member or one per numbered
 * series. The second is a single archive whose directory precedes the contents. The builders
 * assemble into a local buffer and hand it to the caller's output only on success, so a refused
 * input leaves that output as it was.
 */
#include "containers.h"

#include <algorithm>
#include <set>

#include "files.h"
#include "lebytes.h"

namespace {

// An entry is 255 bytes of name, 5 of extension, a 16-bit digits value at 260 and a 32-bit count
// at 262, which makes 266.
constexpr size_t kTypeEntrySize = 266;
constexpr size_t kNameField = 255;
constexpr size_t kExtensionField = 5;
// The largest signed 32-bit value, so stored positions stay non-negative even when read as signed.
constexpr uint64_t kLargestPosition = 0x7FFFFFFF;

// Changes ASCII letters only, so the result doesn't depend on the locale.
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string UpperCopy(const std::string& text) {
  std::string copy = text;
  for (char& c : copy) c = Upper(c);
  return copy;
}

// Header and room for the tables; the entries and offsets are filled in afterwards.
std::vector<uint8_t> IndexHeader(uint32_t members, uint16_t layout, uint16_t types,
                                 uint16_t numbering, size_t entries) {
  // The vector starts zeroed, and PutEntry relies on that for the padding behind names and
  // extensions.
  std::vector<uint8_t> index(12 + kTypeEntrySize * entries + 4 * static_cast<size_t>(members));
  MkPutU16(index, 0, 0x0100);
  MkPutU32(index, 2, members);
  MkPutU16(index, 6, layout);
  MkPutU16(index, 8, types);
  MkPutU16(index, 10, numbering);
  return index;
}

bool PutEntry(std::vector<uint8_t>& index, size_t entry, const std::string& name,
              const std::string& extension, uint16_t digits, uint32_t count) {
  // Equality is refused too, so at least one zero byte ends each field: a name has at most 254
  // characters, an extension 4 with its dot.
  if (name.size() >= kNameField || extension.size() >= kExtensionField) return false;
  const size_t at = 12 + entry * kTypeEntrySize;
  std::copy(name.begin(), name.end(), index.begin() + static_cast<std::ptrdiff_t>(at));
  std::copy(extension.begin(), extension.end(),
            index.begin() + static_cast<std::ptrdiff_t>(at + kNameField));
  MkPutU16(index, at + 260, digits);
  MkPutU32(index, at + 262, count);
  return true;
}

// The 8.3 form of a name, or "" when it has none.
std::string GroupName(const std::string& name) {
  const size_t dot = name.find('.');
  const std::string base = name.substr(0, dot);
  const std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || extension.size() > 3 ||
      extension.find('.') != std::string::npos) {
    return "";
  }
  // Base and extension are padded with spaces to 8 and 3 characters without the dot, so "a.b"
  // becomes "A", seven spaces, "B" and two spaces.
  std::string form(11, ' ');
  std::copy(base.begin(), base.end(), form.begin());
  std::copy(extension.begin(), extension.end(), form.begin() + 8);
  return UpperCopy(form);
}

}  // namespace

// Fails on an empty list, an empty name, or two names that differ only in ASCII case.
bool MkBuildCrushByName(const std::vector<MkCrushMember>& members, MkCrushFiles* out) {
  if (members.empty()) return false;
  MkCrushFiles files;
  files.index = IndexHeader(static_cast<uint32_t>(members.size()), 0xFF00, 0, 0, members.size());
  const size_t offsets = 12 + kTypeEntrySize * members.size();
  std::set<std::string> seen;
  for (size_t i = 0; i < members.size(); ++i) {
    const std::string name = UpperCopy(members[i].name);
    const size_t dot = name.rfind('.');
    const std::string extension = dot == std::string::npos ? "" : name.substr(dot);
    if (name.empty() || !seen.insert(name).second) return false;
    if (!PutEntry(files.index, i, name, extension, 0, 1)) return false;
    files.data.insert(files.data.end(), members[i].bytes.begin(), members[i].bytes.end());
    if (files.data.size() > kLargestPosition) return false;
    // Stores where the member ends, not where it starts. Member i begins at the previous end, or
    // at 0 for the first, so sizes of 10 and 5 give 10 and 15.
    MkPutU32(files.index, offsets + 4 * i, static_cast<uint32_t>(files.data.size()));
  }
  *out = std::move(files);
  return true;
}

// Each type is a series of consecutively numbered members described by its first name. The series
// must be equally long and have distinct extensions, because one count and one index formula serve
// them all.
bool MkBuildCrushByType(const std::vector<MkCrushType>& types, uint16_t numbering,
                        MkCrushFiles* out) {
  if (types.empty() || types.size() > 0xFFFF) return false;
  if (numbering != kMkCrushNumberingByType && numbering != kMkCrushNumberingByNumber) {
    return false;
  }
  const size_t count = types[0].members.size();
  if (count == 0) return false;
  std::set<std::string> extensions;
  for (const MkCrushType& type : types) {
    const std::string name = UpperCopy(type.firstName);
    const size_t dot = name.rfind('.');
    const std::string base = name.substr(0, name.find('.'));
    const std::string extension = dot == std::string::npos ? "" : name.substr(dot);
    // The stored value is one less than the number of digits, so 0 means a single digit.
    const size_t digits = static_cast<size_t>(type.digits) + 1;
    if (type.members.size() != count || !extensions.insert(extension).second) return false;
    // Nine digits at most also keeps the number parsed below well within range.
    if (digits > 9 || base.size() < digits) return false;
    const std::string number = base.substr(base.size() - digits);
    if (number.find_first_not_of("0123456789") != std::string::npos) return false;
    // The last member's number must still fit the digits the reader takes.
    uint64_t limit = 1;
    for (size_t i = 0; i < digits; ++i) limit *= 10;
    // With two digits the limit is 100: a first number of 98 allows two members, 98 and 99, while
    // a third would need 100 and is refused.
    if (std::stoull(number) + count > limit) return false;
  }

  const size_t typeCount = types.size();
  const size_t total = typeCount * count;
  if (total > 0xFFFFFFFFu) return false;
  MkCrushFiles files;
  files.index = IndexHeader(static_cast<uint32_t>(total), 0x00FF,
                            static_cast<uint16_t>(typeCount), numbering, typeCount);
  for (size_t t = 0; t < typeCount; ++t) {
    const std::string name = UpperCopy(types[t].firstName);
    const size_t dot = name.rfind('.');
    const std::string extension = dot == std::string::npos ? "" : name.substr(dot);
    if (!PutEntry(files.index, t, name, extension, types[t].digits,
                  static_cast<uint32_t>(count))) {
      return false;
    }
  }
  const size_t offsets = 12 + kTypeEntrySize * typeCount;
  for (size_t index = 0; index < total; ++index) {
    // By type, one series follows another; otherwise the types alternate within each number. With
    // 2 types of 3 members, index 3 is type 1, member 0 by type, but type 1, member 1 by number.
    const size_t t = numbering == kMkCrushNumberingByType ? index / count : index % typeCount;
    const size_t r = numbering == kMkCrushNumberingByType ? index % count : index / typeCount;
    const std::vector<uint8_t>& bytes = types[t].members[r];
    files.data.insert(files.data.end(), bytes.begin(), bytes.end());
    if (files.data.size() > kLargestPosition) return false;
    MkPutU32(files.index, offsets + 4 * index, static_cast<uint32_t>(files.data.size()));
  }
  *out = std::move(files);
  return true;
}

bool MkWriteCrushFiles(const std::string& indexPath, const std::string& dataPath,
                       const MkCrushFiles& files) {
  // The index goes first, and if that fails the data file isn't attempted.
  return MkWriteBytes(indexPath, files.index) && MkWriteBytes(dataPath, files.data);
}

bool MkBuildGroupArchive(const std::vector<MkGroupMember>& members, std::vector<uint8_t>* out) {
  // The header takes 20 bytes and each directory entry 16, with one extra entry to close the list.
  // The contents start right after, so the stored offsets count from the start of the archive.
  const size_t directoryEnd = 20 + 16 * (members.size() + 1);
  std::vector<uint8_t> archive(directoryEnd);
  const char mark[8] = {'T', 'M', 'G', 'R', 'P', 0, 0, 1};
  std::copy(std::begin(mark), std::end(mark), archive.begin());
  MkPutU32(archive, 8, static_cast<uint32_t>(members.size()));
  std::set<std::string> seen;
  for (size_t i = 0; i < members.size(); ++i) {
    const std::string name = GroupName(members[i].name);
    if (name.empty() || !seen.insert(name).second) return false;
    const size_t at = 20 + 16 * i;
    std::copy(name.begin(), name.end(), archive.begin() + static_cast<std::ptrdiff_t>(at));
    // Must run before the insert below, while the archive's size is still this member's start.
    MkPutU32(archive, at + 12, static_cast<uint32_t>(archive.size()));
    archive.insert(archive.end(), members[i].bytes.begin(), members[i].bytes.end());
    if (archive.size() > kLargestPosition) return false;
  }
  // The closing entry keeps a zeroed name and holds the end of the last member, so a member's size
  // is the next entry's offset minus its own.
  MkPutU32(archive, 20 + 16 * members.size() + 12, static_cast<uint32_t>(archive.size()));
  MkPutU32(archive, 12, static_cast<uint32_t>(archive.size()));
  *out = std::move(archive);
  return true;
}

bool MkWriteGroupArchive(const std::string& path, const std::vector<MkGroupMember>& members) {
  std::vector<uint8_t> archive;
  return MkBuildGroupArchive(members, &archive) && MkWriteBytes(path, archive);
}
