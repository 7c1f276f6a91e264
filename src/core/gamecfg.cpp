#include "core/gamecfg.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.h"
#include "core/files.h"
#include "core/memory.h"
#include "core/services.h"
#include "core/setup.h"
#include "platform/statereset.h"

namespace {

constexpr u16 kProductPathIndex = 7;

// The folder names GOLF.CFG may replace; nothing reads them but GcfGetBuiltInPath.
using FolderTable = std::array<std::array<char, kSetupPathSize>, kGcfDataPathCount>;
FolderTable BuiltInFolders() {
  constexpr std::array<const char*, kGcfDataPathCount> kNames = {
      "DATA\\",    "DATA\\", "coursexx\\", "SWINGS\\",      "DATA\\PLAYERS\\",
      "LESSONS\\", "SFX\\",  "TEEMARK\\",  "UPGRADE\\DATA", "AIDATA",
  };
  std::array<std::array<char, kSetupPathSize>, kGcfDataPathCount> table{};
  for (size_t i = 0; i < kNames.size(); ++i) {
    std::snprintf(table[i].data(), table[i].size(), "%s", kNames[i]);
  }
  return table;
}
FolderTable gBuiltIn = BuiltInFolders();

// Data path 0 when the data is left on the CD.
std::array<char, kSetupPathSize + 8> gScratchPath{};

// Reads the whole stream; the text stream has dropped every CR before a LF.
std::string ReadAll(FilStream* stream) {
  std::string content;
  char piece[8192];
  size_t got = 0;
  while ((got = FilStreamRead(piece, 1, sizeof piece, stream)) > 0) content.append(piece, got);
  return content;
}

}  // namespace

const char* GcfGetDataPath(DataPathIndex index) {
  if (index >= kGcfDataPathCount) return "";
  if (index == 0 && !SetupIsDataInstalled()) {
    std::snprintf(gScratchPath.data(), gScratchPath.size(), "%sDATA\\",
                  SetupGetDataPathEntry(kProductPathIndex));
    return gScratchPath.data();
  }
  return SetupGetDataPathEntry(index);
}

void GcfSetDataPath(DataPathIndex index, const char* path) { SetupSetDataPathEntry(index, path); }

void GcfPrintDataPaths() {
  for (u16 i = 0; i < kGcfDataPathCount; ++i) {
    std::printf("Path #%-2u : %s\n", i + 1, SetupGetDataPathEntry(i));
  }
}

ErrorCode GcfReadGolfCfg() {
  FilStream* stream = nullptr;
  if (FilOpenStream(&stream, "GOLF.CFG", kFilRead) != 0) return kErrNoPathConfig;

  for (u16 i = 0; i < kGcfDataPathCount; ++i) {
    std::array<char, kSetupPathSize>& entry = gBuiltIn[i];
    // Read into a spare line first: an end of file leaves the entry as it was.
    std::array<char, kSetupPathSize> line{};
    if (FilStreamGets(line.data(), static_cast<int>(line.size()), stream) == nullptr) break;
    const size_t length = std::strlen(line.data());
    if (length > 0 && line[length - 1] == '\n') {
      line[length - 1] = '\\';
    } else if (length + 1 >= line.size()) {
      FilCloseStream(stream);
      ErrFatalMessage("Line %u of GOLF.CFG is too long for a folder (at most %zu characters)",
                      i + 1, line.size() - 2);
      return kErrNoPathConfig;
    }
    entry = line;
  }

  std::array<char, 256> line{};
  const bool read = FilStreamGets(line.data(), static_cast<int>(line.size()), stream) != nullptr;
  FilCloseStream(stream);
  constexpr std::string_view kKey = "MOUSE_DIRN";
  const std::string_view text = read ? std::string_view(line.data()) : std::string_view();
  if (text.substr(0, kKey.size()) == kKey && text.size() > kKey.size()) {
    const std::string_view word = text.substr(kKey.size() + 1);
    if (word.substr(0, 10) == "LEFTHANDED") {
      CoreSetDefaultLeftHanded(0);
      return kErrNone;
    }
    if (word.substr(0, 11) == "RIGHTHANDED") {
      CoreSetDefaultLeftHanded(1);
      return kErrNone;
    }
  }
  ErrFatalMessage(" Can't find mouse default direction in GOLF.CFG");
  return kErrNoPathConfig;
}

const char* GcfGetBuiltInPath(DataPathIndex index) {
  return index < kGcfDataPathCount ? gBuiltIn[index].data() : "";
}

ErrorCode GcfLoadDialogueText(MemHandle* textBlock, MemHandle* indexBlock, u16* lineCount) {
  const std::string name = std::string(GcfGetDataPath(0)) + "GOLFTXT." + SetupGetTextLangExt();
  FilStream* stream = nullptr;
  if (FilOpenStream(&stream, name.c_str(), kFilRead | kFilFatal) != 0) return kErrOpenFile;
  const std::string content = ReadAll(stream);
  FilCloseStream(stream);

  // Each text takes its length + 1 in the block. A text that ends at a newline takes no more
  // than it did in the file, but one cut after kGcfTextLineMax characters, and a last line
  // without a newline, take one byte more each.
  const size_t blockSize = content.size() + content.size() / kGcfTextLineMax + 2;
  MemHandle text = 0;
  void* textPointer = nullptr;
  if (const ErrorCode error =
          MemAllocateMemory(static_cast<u32>(blockSize), &text, &textPointer, MID_GCONF, 0);
      error != 0) {
    ErrFatalError(error);
    return error;
  }
  char* const block = static_cast<char*>(textPointer);

  std::vector<u32> offsets;
  size_t at = 0;
  size_t offset = 0;
  while (at < content.size()) {
    std::string_view piece(content.data() + at,
                           std::min<size_t>(kGcfTextLineMax, content.size() - at));
    const size_t newline = piece.find('\n');
    if (newline != std::string_view::npos) piece = piece.substr(0, newline + 1);
    at += piece.size();
    if (newline != std::string_view::npos) piece.remove_suffix(1);

    if (piece.find('\0') != std::string_view::npos) {
      MemFreeMemory(&text);
      ErrFatalMessage("Text %zu of %s holds a zero byte", offsets.size(), name.c_str());
      return kErrIncompatibleFile;
    }
    if (offsets.size() >= 0xFFFF) {
      MemFreeMemory(&text);
      ErrFatalMessage("%s holds more than 65535 texts", name.c_str());
      return kErrIncompatibleFile;
    }
    if (offset + piece.size() + 1 > blockSize) {
      // Cannot happen with the size above; checked so that a mistake there cannot overrun.
      MemFreeMemory(&text);
      ErrFatalMessage("The texts of %s do not fit their block", name.c_str());
      return kErrIncompatibleFile;
    }
    offsets.push_back(static_cast<u32>(offset));
    char* const out = block + offset;
    for (size_t i = 0; i < piece.size(); ++i) {
      out[i] = static_cast<unsigned char>(piece[i]) == kGcfLineBreakByte ? '\n' : piece[i];
    }
    out[piece.size()] = '\0';
    offset += piece.size() + 1;
  }

  // At least one entry: a block of 0 bytes is an error of the memory manager.
  MemHandle index = 0;
  void* indexPointer = nullptr;
  const size_t indexSize = std::max<size_t>(offsets.size(), 1) * sizeof(u32);
  if (const ErrorCode error =
          MemAllocateMemory(static_cast<u32>(indexSize), &index, &indexPointer, MID_GCONF, 0);
      error != 0) {
    MemFreeMemory(&text);
    ErrFatalError(error);
    return error;
  }
  // Little-endian whatever the machine, like every other block of ours.
  u8* const indexBytes = static_cast<u8*>(indexPointer);
  for (size_t i = 0; i < offsets.size(); ++i) {
    for (size_t b = 0; b < 4; ++b) indexBytes[4 * i + b] = static_cast<u8>(offsets[i] >> (8 * b));
  }

  *textBlock = text;
  *indexBlock = index;
  *lineCount = static_cast<u16>(offsets.size());
  return kErrNone;
}

u32 GcfReadTextOffset(const void* indexBlock, u16 line) {
  const u8* const bytes = static_cast<const u8*>(indexBlock) + 4 * size_t{line};
  return u32{bytes[0]} | (u32{bytes[1]} << 8) | (u32{bytes[2]} << 16) | (u32{bytes[3]} << 24);
}
// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kGameCfgReset(kStateLayerCore, [] { gBuiltIn = BuiltInFolders(); });
