// The swing table of the current player's swing set; see swingtable.h.
#include "anim/swingtable.h"

#include "anim/animservices.h"
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "anim/golfer.h"
#include "core/bytes.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/gamecfg.h"
#include "core/memory.h"
#include "core/memoryids.h"
#include "core/setup.h"
#include "display/draw.h"
#include "display/rle.h"
#include "platform/statereset.h"
#include "scene/sceneservices.h"

namespace {

constexpr u16 kShirtColourDetail = 12;
constexpr DataPathIndex kSwingDataPath = 3;
constexpr DataPathIndex kProductPath = 7;

struct SwingTableState {
  std::vector<u8> table;  // header and records, version 514 layout
  u16 count = 0;
  u8 loadedSet = kSwingSetNone;
  i32 colour = -1;  // the shirt colour the colour table was built for; -1 none
};
SwingTableState gSwingTable;

const u8* Record(u8 swing) {
  return gSwingTable.table.data() + kSwingTableHeaderBytes + static_cast<size_t>(swing) * kSwingRecordBytes;
}

u32 Mask(const u8* record) { return ReadLeU32(record + 82); }

// Appends `text` to the zero-terminated string in `path`, cut to fit.
void Append(std::span<char> path, const char* text) {
  if (path.empty()) return;
  size_t at = strnlen(path.data(), path.size());
  if (at >= path.size()) at = path.size() - 1;
  while (*text != '\0' && at + 1 < path.size()) path[at++] = *text++;
  path[at] = '\0';
}

char SignLetter(int value) { return value > 0 ? 'P' : value < 0 ? 'N' : '0'; }

void BuildColourTable(u8 colour) {
  u8 entry[3];
  ScrSelectPalette(1);
  ScrGetPaletteEntry(colour, entry);
  ScrSelectPalette(0);
  RleSetColourTable(entry);
  gSwingTable.colour = colour;
  AnimSetForceReload(1);
}

}  // namespace

const char* AnimDecodeSwingTable(std::span<const u8> file, std::vector<u8>* table) {
  if (file.size() < kSwingTableHeaderBytes) return "Mismatch of swing info size and number of swings\n";
  const u16 version = ReadLeU16(file.data());
  const u32 count = ReadLeU16(file.data() + 2);
  if (version == kSwingTableVersion) {
    if (file.size() != kSwingTableHeaderBytes + count * kSwingRecordBytes) {
      return "Mismatch of swing info size and number of swings\n";
    }
    table->assign(file.begin(), file.end());
    return nullptr;
  }
  if (version != kSwingTableOldVersion) return "Old SWING.BIN file. Cannot continue!";
  // The old records are checked before they are widened: widening a short file would read
  // past its end.
  if (file.size() != kSwingTableHeaderBytes + count * kSwingOldRecordBytes) {
    return "Mismatch of swing info size and number of swings\n";
  }
  table->assign(kSwingTableHeaderBytes + count * kSwingRecordBytes, 0);
  std::copy_n(file.begin(), kSwingTableHeaderBytes, table->begin());
  for (u32 i = 0; i < count; ++i) {
    const u8* from = file.data() + kSwingTableHeaderBytes + i * kSwingOldRecordBytes;
    u8* to = table->data() + kSwingTableHeaderBytes + i * kSwingRecordBytes;
    std::memcpy(to, from, 10);         // identity
    to[10] = '2';                      // speed factors the old tables did not have
    to[11] = '2';
    std::memcpy(to + 12, from + 10, 6);   // top, impact, end
    std::memcpy(to + 18, from + 16, 64);  // frame table
    std::memcpy(to + 82, from + 80, 4);   // validity mask
  }
  return nullptr;
}

ErrorCode AnimLoadSwingTable(u8 set) {
  const u8 colour = static_cast<u8>(AnimGetServices().detail(kShirtColourDetail, 0));
  if (set == gSwingTable.loadedSet && colour == gSwingTable.colour) return 0;
  if (set != gSwingTable.loadedSet) {
    AnimFreeSwingTable();
    char name[260] = "";
    AnimBuildSwingFolder(name, set);
    Append(name, "SWING.BIN");
    std::vector<u8> bytes;
    // A set that is not on the disc at all (a machine without the golfers, the module tests of
    // other parts) loads no table: every list of valid swings is empty, so callers keep swing
    // 0 and the animation load refuses. A table that is there but damaged is fatal.
    if (!FilReadWholeFile(name, &bytes)) {
      std::fprintf(stderr, "No swing table %s: no golfer is drawn\n", name);
      return 0;
    }
    if (const char* fault = AnimDecodeSwingTable(bytes, &gSwingTable.table)) ErrFatalMessage("%s", fault);
    gSwingTable.count = ReadLeU16(gSwingTable.table.data() + 2);
    if (ReadLeU16(gSwingTable.table.data()) == kSwingTableVersion) RleSetColourDivisor(ReadLeU16(gSwingTable.table.data() + 4));
    gSwingTable.loadedSet = set;
  }
  BuildColourTable(colour);
  return 0;
}

void AnimFreeSwingTable() {
  gSwingTable.table.clear();
  gSwingTable.table.shrink_to_fit();
  gSwingTable.count = 0;
  gSwingTable.loadedSet = kSwingSetNone;
  gSwingTable.colour = -1;
}

u16 AnimGetSwingCount() { return gSwingTable.count; }
u8 AnimGetLoadedSwingSet() { return gSwingTable.loadedSet; }

u16 AnimBuildValidSwings(MemHandle* list, u8 kind) {
  MemFreeMemory(list);
  *list = 0;
  if (kind > 31) return 0;
  u16 count = 0;
  for (u16 i = 0; i < gSwingTable.count; ++i) {
    if ((Mask(Record(static_cast<u8>(i))) >> kind) & 1) ++count;
  }
  // An empty list is no block at all: the caller keeps its swing 0.
  if (count == 0) return 0;
  u8* out = nullptr;
  if (MemAllocateMemory(count * 10u, list, &out, MID_SWING, 0) != 0 || out == nullptr) {
    ErrFatalMessage("Unable to allocate Valid Swings memory\n");
  }
  for (u16 i = 0; i < gSwingTable.count; ++i) {
    const u8* record = Record(static_cast<u8>(i));
    if ((Mask(record) >> kind) & 1) {
      std::memcpy(out, record, 10);
      out += 10;
    }
  }
  return count;
}

void AnimGetSwingIdent(AnimSwingIdent* out, u8 swing) {
  if (swing >= gSwingTable.count) ErrFatalMessage("Invalid Swing ID for Info request %u from %u\n", swing, gSwingTable.count);
  std::memcpy(out->data(), Record(swing), out->size());
}

void AnimGetSwingLinkage(AnimSwingLinkage* out, u8 swing) {
  if (swing >= gSwingTable.count) ErrFatalMessage("Invalid Swing ID for linkage request\n");
  std::memcpy(out->data(), Record(swing) + 10, out->size());
}

void AnimAppendSwingFileName(std::span<char> path, u8 swing) {
  AnimSwingIdent id;
  AnimGetSwingIdent(&id, swing);
  const char name[6] = {static_cast<char>(id[0]), static_cast<char>(id[1]),
                        SignLetter(static_cast<i16>(id[2] | (id[3] << 8))),
                        SignLetter(static_cast<i8>(id[4])), SignLetter(static_cast<i8>(id[5])),
                        '\0'};
  Append(path, name);
}

u16 AnimBuildSwingFolder(std::span<char> path, u8 set) {
  if (path.empty()) return 0;
  path[0] = '\0';
  const u16 installed = SetupIsSwingInstalled(set) != 0 ? 1 : 0;
  if (installed != 0) {
    Append(path, GcfGetDataPath(kSwingDataPath));
  } else {
    Append(path, GcfGetDataPath(kProductPath));
    Append(path, "SWINGS\\");
  }
  char folder[16];
  std::snprintf(folder, sizeof folder, "%cPLR%04u\\", (set & kSwingSetFemale) ? 'F' : 'M',
                static_cast<unsigned>(set & 0x7F));
  Append(path, folder);
  return installed;
}

void AnimBuildCurrentSwingFolder(std::span<char> path) { AnimBuildSwingFolder(path, gSwingTable.loadedSet); }

void AnimAppendSpecialSuffix(std::span<char> path, u32 number) {
  if (number <= gSwingTable.count) {
    Append(path, "B1");
    return;
  }
  const char suffix[3] = {'G', static_cast<char>('0' + (number - gSwingTable.count) % 10), '\0'};
  Append(path, suffix);
}

// The camera's choice of a swing for the lie reads the table (scene/sceneservices.h).
const SceneServicesFiller kSwingtableFillsSceneServices([](SceneServices& s) { s.validSwings = AnimBuildValidSwings; });

// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kSwingTableReset(kStateLayerAnim, [] { gSwingTable = SwingTableState{}; });
