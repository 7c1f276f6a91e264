#include "core/crush.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "core/bytes.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/memory.h"

namespace {

// Offsets of the fields of a type entry.
constexpr u32 kEntryNameSize = 255;
constexpr u32 kEntryExtension = 255;
constexpr u32 kEntryExtensionSize = 5;
constexpr u32 kEntryDigits = 260;
constexpr u32 kEntryCount = 262;
// A member number longer than this cannot be told apart from garbage in a u64.
constexpr u32 kMaxNumberDigits = 18;

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string UpperCopy(std::string_view text) {
  std::string copy(text);
  for (char& c : copy) c = Upper(c);
  return copy;
}

// A zero-terminated field of at most `size` bytes, which need not hold its terminator.
std::string_view Field(const u8* p, u32 size) {
  const char* text = reinterpret_cast<const char*>(p);
  return std::string_view(text, strnlen(text, size));
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Upper(a[i]) != Upper(b[i])) return false;
  }
  return true;
}

// The decimal value of the last `digits` characters of `text`; false when `text` is shorter
// or they are not all digits.
bool TailNumber(std::string_view text, u32 digits, u64* value) {
  if (digits == 0 || digits > kMaxNumberDigits || text.size() < digits) return false;
  u64 number = 0;
  for (char c : text.substr(text.size() - digits)) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + static_cast<u64>(c - '0');
  }
  *value = number;
  return true;
}

// The tables as the memory manager holds them, with the number of whole entries each block
// really has: the header's counts are believed only as far as the blocks reach.
struct Tables {
  const u8* types = nullptr;
  u64 typeEntries = 0;
  const u8* offsets = nullptr;
  u64 offsetEntries = 0;
};

bool GetTables(MemHandle typeTable, MemHandle offsetTable, Tables* tables) {
  if (typeTable == 0 || offsetTable == 0) return false;
  void* types = nullptr;
  void* offsets = nullptr;
  MemGetPointerFromID(typeTable, &types);
  MemGetPointerFromID(offsetTable, &offsets);
  if (types == nullptr || offsets == nullptr) return false;
  tables->types = static_cast<const u8*>(types);
  tables->typeEntries = MemGetSizeofMemoryBlock(typeTable) / kCrushTypeEntrySize;
  tables->offsets = static_cast<const u8*>(offsets);
  tables->offsetEntries = MemGetSizeofMemoryBlock(offsetTable) / 4;
  return true;
}

i64 IndexByName(std::string_view name, u64 memberCount, const Tables& tables) {
  const u64 entries = std::min(memberCount, tables.typeEntries);
  for (u64 i = 0; i < entries; ++i) {
    if (EqualNoCase(Field(tables.types + i * kCrushTypeEntrySize, kEntryNameSize), name)) {
      return static_cast<i64>(i);
    }
  }
  return -1;
}

i64 IndexByType(std::string_view name, u16 typeCount, u16 numbering, const Tables& tables) {
  if (numbering != kCrushNumberingByType && numbering != kCrushNumberingByNumber) return -1;
  const size_t firstDot = name.find('.');
  const size_t lastDot = name.rfind('.');
  const std::string_view base = name.substr(0, firstDot);
  const std::string_view extension =
      lastDot == std::string_view::npos ? std::string_view() : name.substr(lastDot);

  const u64 types = std::min<u64>(typeCount, tables.typeEntries);
  for (u64 t = 0; t < types; ++t) {
    const u8* entry = tables.types + t * kCrushTypeEntrySize;
    if (!EqualNoCase(Field(entry + kEntryExtension, kEntryExtensionSize), extension)) continue;
    // Only the first type with the extension is looked at, as the index was written.
    const u32 digits = static_cast<u32>(ReadLeU16(entry + kEntryDigits)) + 1;
    const u64 count = ReadLeU32(entry + kEntryCount);
    u64 number = 0;
    u64 first = 0;
    if (!TailNumber(base, digits, &number)) return -1;
    const std::string_view firstName = Field(entry, kEntryNameSize);
    if (!TailNumber(firstName.substr(0, firstName.find('.')), digits, &first)) return -1;
    if (count == 0 || number < first || number - first >= count) return -1;
    const u64 r = number - first;
    const u64 index = numbering == kCrushNumberingByType ? t * count + r : typeCount * r + t;
    return static_cast<i64>(index);
  }
  return -1;
}

// The member's index with its start and end positions, all checked against the tables.
bool Locate(const char* memberName, const CrushHeader& header, MemHandle typeTable,
            MemHandle offsetTable, u64* index, u32* start, u32* end) {
  if (memberName == nullptr) return false;
  Tables tables;
  if (ReadLeU16(header.data()) != kCrushMagic || !GetTables(typeTable, offsetTable, &tables)) {
    return false;
  }
  const std::string name = UpperCopy(memberName);
  const u32 memberCount = ReadLeU32(header.data() + 2);
  const u16 layout = ReadLeU16(header.data() + 6);
  i64 found = -1;
  if (layout == kCrushLayoutByName) {
    found = IndexByName(name, memberCount, tables);
  } else if (layout == kCrushLayoutByType) {
    found = IndexByType(name, ReadLeU16(header.data() + 8), ReadLeU16(header.data() + 10), tables);
  }
  if (found < 0) return false;
  const u64 i = static_cast<u64>(found);
  if (i >= memberCount || i >= tables.offsetEntries) return false;
  const u32 from = i == 0 ? 0 : ReadLeU32(tables.offsets + (i - 1) * 4);
  const u32 to = ReadLeU32(tables.offsets + i * 4);
  // Positions travel as i32; a table that runs backwards or past 2 GB is not a sound index.
  if (to < from || to > 0x7FFFFFFFu) return false;
  *index = i;
  *start = from;
  *end = to;
  return true;
}

ErrorCode ReadBlock(int file, u64 size, MemHandle* handle, const char* failure) {
  void* block = nullptr;
  if (MemAllocateMemory(static_cast<u32>(size), handle, &block, MID_CRUSHER, 0) != 0) {
    ErrFatalMessage("%s", failure);
    return kErrHeapBlockFailed;  // reached only while the program is shutting down
  }
  if (FilRead(file, block, static_cast<u32>(size)) != static_cast<i32>(size)) {
    MemFreeMemory(handle);
    return kErrDecrusher;
  }
  return 0;
}

}  // namespace

ErrorCode CrushOpenIndex(const char* indexFileName, CrushHeader* header, MemHandle* typeTable,
                         MemHandle* offsetTable) {
  // FilOpen may put the letter of the CD-ROM drive that has the file into the name.
  std::string name = indexFileName ? indexFileName : "";
  int file = -1;
  const ErrorCode opened = FilOpen(&file, name.data(), kFilRead | kFilFatal);
  if (opened != 0) return opened;

  CrushHeader bytes{};
  if (FilRead(file, bytes.data(), kCrushHeaderSize) != static_cast<i32>(kCrushHeaderSize)) {
    FilClose(file);
    return kErrDecrusher;
  }
  const u32 memberCount = ReadLeU32(bytes.data() + 2);
  const u16 layout = ReadLeU16(bytes.data() + 6);
  const u16 typeCount = ReadLeU16(bytes.data() + 8);
  if (ReadLeU16(bytes.data()) != kCrushMagic ||
      (layout != kCrushLayoutByName && layout != kCrushLayoutByType)) {
    FilClose(file);
    return kErrDecrusher;
  }
  // The counts decide the sizes of two allocations: believe them only as far as the file
  // really reaches, so that a garbled count asks for no more than the file's own size.
  const u64 entries = layout == kCrushLayoutByName ? memberCount : typeCount;
  const u64 typeBytes = entries * kCrushTypeEntrySize;
  const u64 offsetBytes = static_cast<u64>(memberCount) * 4;
  const i32 fileLength = FilLength(file);
  if (entries == 0 || memberCount == 0 || fileLength < 0 ||
      kCrushHeaderSize + typeBytes + offsetBytes > static_cast<u64>(fileLength)) {
    FilClose(file);
    return kErrDecrusher;
  }

  MemHandle types = 0;
  MemHandle offsets = 0;
  ErrorCode error = ReadBlock(file, typeBytes, &types,
                              "Unable to allocate concatenated file type table memory\n");
  if (error == 0) {
    error = ReadBlock(file, offsetBytes, &offsets,
                      "Unable to allocate concatenated file offset table memory\n");
    if (error != 0) MemFreeMemory(&types);
  }
  FilClose(file);
  if (error != 0) return error;
  *header = bytes;
  *typeTable = types;
  *offsetTable = offsets;
  return 0;
}

i32 CrushGetMemberIndex(const char* memberName, const CrushHeader& header, MemHandle typeTable,
                        MemHandle offsetTable) {
  u64 index = 0;
  u32 start = 0;
  u32 end = 0;
  if (!Locate(memberName, header, typeTable, offsetTable, &index, &start, &end)) return -1;
  return static_cast<i32>(index);
}

i32 CrushGetMemberOffset(const char* memberName, const CrushHeader& header, MemHandle typeTable,
                         MemHandle offsetTable) {
  u64 index = 0;
  u32 start = 0;
  u32 end = 0;
  if (!Locate(memberName, header, typeTable, offsetTable, &index, &start, &end)) return -1;
  return static_cast<i32>(start);
}

i32 CrushGetMemberSize(const char* memberName, const CrushHeader& header, MemHandle typeTable,
                       MemHandle offsetTable) {
  u64 index = 0;
  u32 start = 0;
  u32 end = 0;
  if (!Locate(memberName, header, typeTable, offsetTable, &index, &start, &end)) return -1;
  return static_cast<i32>(end - start);
}
