/*
 * Loads an archive into one memory block and finds members in it by name without copying them.
 * Loading and lookup both go through the same directory check, so a lookup repeats it on the
 * handle it is given and keeps no state between calls. A wanted name is first put into the
 * directory's fixed-width form, then compared entry by entry.
 */
#include "core/group.h"

#include <cstring>
#include <string>

#include "core/bytes.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/gamecfg.h"
#include "core/memory.h"

namespace {

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The archive's block and the number of members its directory holds, when the whole
// directory lies inside the block.
struct Directory {
  u8* bytes = nullptr;
  u32 size = 0;
  u32 members = 0;
};

bool ReadDirectory(MemHandle archive, Directory* directory) {
  if (archive == 0) return false;
  void* block = nullptr;
  MemGetPointerFromID(archive, &block);
  const u32 size = MemGetSizeofMemoryBlock(archive);
  if (block == nullptr || size < kGrpDirectoryStart) return false;
  u8* bytes = static_cast<u8*>(block);
  const u64 members = ReadLeU32(bytes + 8);
  // The sum is done in 64 bits because a count of 0xFFFFFFFF would wrap to 0 in 32 bits and pass.
  // The extra entry is the closing one: 2 members need 20 + 3 * 16 = 68 bytes.
  if (kGrpDirectoryStart + (members + 1) * kGrpEntrySize > size) return false;
  directory->bytes = bytes;
  directory->size = size;
  directory->members = static_cast<u32>(members);
  return true;
}

}  // namespace

void GrpMakeName(const char* fileName, char (&name)[kGrpNameSize]) {
  const std::string text = fileName ? fileName : "";
  if (text.size() > 12) {
    ErrFatalMessage("Cannot handle filename '%s' - too long, paths not handled", text.c_str());
    return;
  }
  const size_t dot = text.find('.');
  const std::string base = text.substr(0, dot);
  const std::string extension = dot == std::string::npos ? "" : text.substr(dot + 1);
  if (base.empty()) {
    ErrFatalMessage("Filename '%s' has nothing before . (or is 0 length)", text.c_str());
    return;
  }
  if (base.size() > 8) {
    ErrFatalMessage("File '%s' is too long.", text.c_str());
    return;
  }
  if (extension.size() > 3) {
    ErrFatalMessage("Filename '%s' has extension of >3 chars", text.c_str());
    return;
  }
  // Blanks go in first, so short parts come out padded: "ab.c" becomes "AB", six blanks, "C", two
  // blanks.
  std::memset(name, ' ', kGrpNameSize);
  for (size_t i = 0; i < base.size(); ++i) name[i] = Upper(base[i]);
  for (size_t i = 0; i < extension.size(); ++i) name[8 + i] = Upper(extension[i]);
}

MemHandle GrpLoadFile(DataPathIndex path, const char* fileName) {
  const std::string name = std::string(GcfGetDataPath(path)) + (fileName ? fileName : "");
  MemHandle archive = 0;
  // With flags of 0 a failed load comes back as 0 instead of ending the program.
  if (FilLoadFile(name.c_str(), &archive, 0) == 0) return 0;
  Directory directory;
  if (!ReadDirectory(archive, &directory)) {
    MemFreeMemory(&archive);
    return 0;
  }
  return archive;
}

u8* GrpFindMember(MemHandle archive, const char* memberName, u32* size) {
  if (size) *size = 0;
  Directory directory;
  if (memberName == nullptr || !ReadDirectory(archive, &directory)) return nullptr;
  char wanted[kGrpNameSize];
  GrpMakeName(memberName, wanted);
  // From the last entry to the first, so that a member added again later wins.
  for (u32 i = directory.members; i-- > 0;) {
    const u8* entry = directory.bytes + kGrpDirectoryStart + i * kGrpEntrySize;
    bool same = true;
    for (u32 c = 0; c < kGrpNameSize && same; ++c) {
      same = Upper(static_cast<char>(entry[c])) == wanted[c];
    }
    if (!same) continue;
    const u32 start = ReadLeU32(entry + 12);
    // A member ends where the next entry's starts, so offsets 100 and 140 give 40 bytes. For the
    // last member this reads the closing entry, which ReadDirectory has checked is inside the
    // block.
    const u32 end = ReadLeU32(entry + kGrpEntrySize + 12);
    // Equal offsets pass: an empty member gives an address with size 0. A bad entry ends the
    // search, even if an earlier one has the same name.
    if (start > end || end > directory.size) return nullptr;
    if (size) *size = end - start;
    return directory.bytes + start;
  }
  return nullptr;
}
