/*
 * Opens, reads, writes, copies and searches for files through the fs layer, by handle or by
 * stream. Both kinds of open share one search: a name on a CD-ROM drive that can't be read is
 * tried on every other CD-ROM drive, and the drive that works is recorded as the data drive. Opens
 * and closes made through FilOpen and FilOpenStream keep two counts, which FilReportOpenFiles
 * prints if something is left open. A failure comes back as a result, unless kFilFatal is set,
 * when it goes to ErrFatalMessage first; that call can return during the shutdown, so the error
 * paths still return properly.
 */
#include "core/files.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/drives.h"
#include "core/errors.h"
#include "core/memory.h"
#include "core/services.h"
#include "core/textids.h"
#include "platform/statereset.h"

// The object behind the pointer that callers hold. FilOpenStream allocates it and closing deletes
// it, so the pointer is dead after a close, even one that failed.
struct FilStream {
  fs::Stream* stream = nullptr;
};

namespace {

// The largest single read. A request for 20000 bytes goes out as 8192, 8192 and 3616, with
// CoreServiceSound called after each.
constexpr u32 kReadPiece = 8192;
// Counts failures in a row on one piece; a successful read sets the count back to 0.
constexpr int kFailuresBeforeAsking = 20;

// Indexed by the error kind in FilReportError, so the order must follow FileErrorKind.
constexpr std::array<const char*, 11> kFileErrorNames = {
    "ERR_OK",     "ERR_FOPEN",  "ERR_FREAD",   "ERR_FWRITE",   "ERR_FCLOSE", "ERR_FSEEK",
    "ERR_ZEROLEN", "ERR_NOMEM", "ERR_TOOLONG", "ERR_READSIZE", "ERR_FRENAME",
};

// The module's state: the files and streams open, the size of the last load, the question asked
// when a read keeps failing.
struct FilesState {
  u16 openHandles = 0;
  u16 openStreams = 0;
  // Changed only when FilLoadFile succeeds; after a failed load it still holds the size of the one
  // before.
  u32 lastLoadSize = 0;
  // While this is null, FilAskRetry puts the question through CoreAskRetryRead.
  FilRetryQuestion retryQuestion = nullptr;
};
FilesState gFiles;

const StateReset kFilesReset(kStateLayerCore, [] { gFiles = FilesState{}; });

// Plain ASCII only, independent of the locale; any other character comes back unchanged.
char UpperLetter(char letter) {
  if (letter >= 'a' && letter <= 'z') return static_cast<char>(letter - 'a' + 'A');
  return letter;
}

// The second character is read only after the first proved to be a letter, so an empty name is not
// read past its terminator.
bool HasDriveLetter(const char* name) {
  if (name == nullptr) return false;
  const char letter = UpperLetter(name[0]);
  return letter >= 'A' && letter <= 'Z' && name[1] == ':';
}

bool OnCdRomDrive(const char* name) {
  // Drives are numbered from 0 for A, so "d:" and "D:" both give 3.
  return HasDriveLetter(name) && DrvIsCdRom(static_cast<u8>(UpperLetter(name[0]) - 'A'));
}

// Tries `open` on the name with each CD-ROM letter in its place; the first drive where the
// name exists and opens becomes the data drive. The name keeps the letter that worked.
template <typename Opener>
bool SearchCdRoms(char* name, Opener& open) {
  for (u8 index = 0; index < 26; ++index) {
    if (!DrvIsCdRom(index)) continue;
    name[0] = static_cast<char>('A' + index);
    // `open` keeps the handle or stream it obtained in its caller's variable, so the search must
    // stop at the first success or that one would be lost.
    if (fs::Exists(name) && open(name)) {
      DrvRecordDataDrive(name[0]);
      return true;
    }
  }
  return false;
}

// An open for reading: the name as given, then, for a name on a CD-ROM drive, every CD-ROM
// drive, and the course disc for as long as the player wants to look again. A name that is
// found nowhere keeps its own letter.
template <typename Opener>
bool OpenForReading(char* name, Opener open) {
  // The name must be writable, since its first character is overwritten during the search. A name
  // without a drive letter, or on a drive that is not a CD-ROM, gets this one try only.
  if (open(name)) return true;
  if (!OnCdRomDrive(name)) return false;
  const char original = name[0];
  // One full sweep comes before the first question, and each nonzero answer starts another sweep;
  // 0 gives up.
  do {
    if (SearchCdRoms(name, open)) return true;
  } while (CoreAskForCourseDisc() != 0);
  // The last drive tried would otherwise stay in the name and show up in FilOpen's error message.
  name[0] = original;
  return false;
}

// The first flag that matches wins, so read beats the others; with none of the three set the file
// is created.
fs::OpenMode LowLevelMode(u16 mode) {
  if (mode & kFilRead) return fs::OpenMode::Read;
  if (mode & kFilReadWrite) return fs::OpenMode::ReadWrite;
  if (mode & kFilAppend) return fs::OpenMode::Append;
  return fs::OpenMode::Create;
}

// Closes and counts down; false when the close itself failed (data not written).
bool CloseStream(FilStream* stream) {
  // Closing nothing counts as success.
  if (stream == nullptr) return true;
  CoreServiceSound();
  const int result = fs::CloseStream(stream->stream);
  CoreServiceSound();
  delete stream;
  // The count falls even when the close failed, because the object is gone either way. The test
  // keeps the unsigned count from wrapping below 0.
  if (gFiles.openStreams > 0) --gFiles.openStreams;
  return result == 0;
}

}  // namespace

// ---- low-level handles --------------------------------------------------------------------

ErrorCode FilOpen(int* handle, char* name, u16 mode) {
  *handle = -1;
  if (name == nullptr) return kErrOpenFile;
  const fs::OpenMode how = LowLevelMode(mode);
  int opened = -1;
  auto open = [&](const char* candidate) {
    opened = fs::Open(candidate, how);
    return opened >= 0;
  };
  CoreServiceSound();
  // Only reading searches the CD-ROM drives; any other mode tries the name as given. The caller's
  // own buffer is passed, so after a success it holds the letter that worked.
  const bool found = (mode & kFilRead) ? OpenForReading(name, open) : open(name);
  CoreServiceSound();
  if (!found) {
    if (mode & kFilFatal) ErrFatalMessage("Failed to open %s\n", name);
    return kErrOpenFile;
  }
  *handle = opened;
  ++gFiles.openHandles;
  return 0;
}

// Returns the bytes read, which may be fewer than asked, or -1 when the retry question is refused,
// even if earlier pieces already reached the buffer. For 10000 bytes from a file of 9000, the
// pieces of 8192 and 1808 bring 8192 and 808, and the result is 9000.
i32 FilRead(int handle, void* buffer, u32 length) {
  u8* destination = static_cast<u8*>(buffer);
  u32 remaining = length;
  i32 total = 0;
  int failures = 0;
  while (remaining > 0) {
    const u32 piece = std::min(remaining, kReadPiece);
    const long got = fs::Read(handle, destination, piece);
    CoreServiceSound();
    if (got < 0) {
      // A failed piece is tried again at the same destination. After 20 failures in a row the
      // question is asked, and a yes allows 20 more before the next one.
      if (++failures >= kFailuresBeforeAsking) {
        failures = 0;
        if (!FilAskRetry()) return -1;
      }
      continue;
    }
    failures = 0;
    // At the end of the file the pieces come back short or empty: the remaining count still
    // falls by the whole piece, so the loop ends with the bytes that were there.
    remaining -= piece;
    destination += got;
    total += static_cast<i32>(got);
  }
  return total;
}

// Goes out as one call with no retry; the caller has to compare the result with the length.
i32 FilWrite(int handle, const void* buffer, u32 length) {
  CoreServiceSound();
  const long written = fs::Write(handle, buffer, length);
  CoreServiceSound();
  return static_cast<i32>(written);
}

i32 FilSeek(int handle, i32 offset, int origin) {
  return static_cast<i32>(fs::Seek(handle, offset, origin));
}

// A seek of 0 from the current place moves nothing and returns the position.
i32 FilTell(int handle) { return static_cast<i32>(fs::Seek(handle, 0, SEEK_CUR)); }

i32 FilLength(int handle) { return static_cast<i32>(fs::Length(handle)); }

// 89 is the value of kErrWriteFileNamed.
ErrorCode FilTruncate(int handle, i32 length) { return fs::Truncate(handle, length) ? 0 : 89; }

void FilClose(int handle) {
  CoreServiceSound();
  const int result = fs::Close(handle);
  CoreServiceSound();
  // Unlike a stream, a handle whose close failed stays in the count.
  if (result == 0 && gFiles.openHandles > 0) --gFiles.openHandles;
}

// ---- streams ------------------------------------------------------------------------------

const char* FilStreamModeString(u16 mode) {
  static constexpr std::array<std::array<const char*, 2>, 3> kModes = {{
      {"rt", "rb"},
      {"at", "ab"},
      {"wt", "wb"},
  }};
  // Read is tested first, then append; anything else gives the "w" modes, which empty an existing
  // file.
  const size_t first = (mode & kFilRead) ? 0 : (mode & kFilAppend) ? 1 : 2;
  return kModes[first][(mode & kFilStreamBinary) ? 1 : 0];
}

ErrorCode FilOpenStream(FilStream** stream, const char* name, u16 mode) {
  *stream = nullptr;
  if (name == nullptr) return kErrOpenFile;
  const char* modeString = FilStreamModeString(mode);
  fs::Stream* opened = nullptr;
  auto open = [&](const char* candidate) {
    opened = fs::OpenStream(candidate, modeString);
    return opened != nullptr;
  };
  // The search overwrites the drive letter and the name here is const, so it works on a copy. The
  // caller does not see which letter was used; DrvRecordDataDrive is told.
  std::string candidate = name;
  CoreServiceSound();
  const bool found = (mode & kFilRead) ? OpenForReading(candidate.data(), open) : open(name);
  CoreServiceSound();
  if (!found) {
    if (mode & kFilFatal) {
      const bool reads = (mode & kFilRead) != 0;
      const bool writes = (mode & kFilStreamWrite) != 0;
      ErrFatalMessage("Failed to open %s (for %s%s%s access)\n", name, reads ? "read" : "",
                      reads && writes ? " and " : "", writes ? "write" : "");
    }
    return kErrOpenFile;
  }
  *stream = new FilStream{opened};
  ++gFiles.openStreams;
  return 0;
}

size_t FilStreamRead(void* buffer, size_t itemSize, size_t count, FilStream* stream) {
  if (stream == nullptr || itemSize == 0 || count == 0) return 0;
  // Cuts the count so that the multiplication below can't overflow; the caller sees a short result
  // instead.
  if (count > SIZE_MAX / itemSize) count = SIZE_MAX / itemSize;
  const size_t total = itemSize * count;
  char* destination = static_cast<char*>(buffer);
  size_t done = 0;
  CoreServiceSound();
  while (done < total) {
    const size_t piece = std::min<size_t>(total - done, kReadPiece);
    const size_t got = fs::StreamRead(destination + done, 1, piece, stream->stream);
    CoreServiceSound();
    done += got;
    // A short piece means the end of the file or an error. The two look the same here; FilLoadFile
    // tells them apart with fs::StreamError.
    if (got < piece) break;
  }
  // Counts whole items only: 10 bytes read with items of 4 return 2, though the last 2 bytes are
  // in the buffer as well.
  return done / itemSize;
}

// The result is in items, not bytes; FilSaveFile passes an item size of 1 so that it can compare
// with its byte count.
size_t FilStreamWrite(const void* buffer, size_t itemSize, size_t count, FilStream* stream) {
  if (stream == nullptr) return 0;
  CoreServiceSound();
  const size_t written = fs::StreamWrite(buffer, itemSize, count, stream->stream);
  CoreServiceSound();
  return written;
}

char* FilStreamGets(char* buffer, int size, FilStream* stream) {
  if (stream == nullptr) return nullptr;
  CoreServiceSound();
  char* line = fs::StreamGets(buffer, size, stream->stream);
  CoreServiceSound();
  return line;
}

int FilStreamSeek(FilStream* stream, long offset, int origin) {
  if (stream == nullptr) return -1;
  return fs::StreamSeek(stream->stream, offset, origin);
}

long FilStreamTell(FilStream* stream) {
  if (stream == nullptr) return -1;
  return fs::StreamTell(stream->stream);
}

// Drops the result of the close. FilSaveFile calls CloseStream directly because it needs to know.
void FilCloseStream(FilStream* stream) { CloseStream(stream); }

// ---- whole files --------------------------------------------------------------------------

u16 FilLoadFile(const char* name, MemHandle* handle, u16 reportFlags) {
  // Returns 1 with the block's handle passed to the caller, who then has to free it, or 0 with the
  // stream closed and no block kept.
  FilStream* stream = nullptr;
  if (FilOpenStream(&stream, name, kFilRead | kFilStreamBinary) != 0) {
    return FilReportError(name, nullptr, ERR_FOPEN, reportFlags);
  }
  long length = -1;
  // The length is the position after seeking to the end. If that seek fails it stays -1 and is
  // reported as ERR_FSEEK along with a failed return to the start.
  if (FilStreamSeek(stream, 0, SEEK_END) == 0) length = FilStreamTell(stream);
  if (length < 0 || FilStreamSeek(stream, 0, SEEK_SET) != 0) {
    return FilReportError(name, stream, ERR_FSEEK, reportFlags);
  }
  // An empty file counts as a failed load here, whereas FilReadWholeFile accepts one.
  if (length == 0) return FilReportError(name, stream, ERR_ZEROLEN, reportFlags);
  // The length travels as an i32 byte count and gets guard bytes added in the memory manager.
  if (length > 0x7FFFFFFFL) return FilReportError(name, stream, ERR_TOOLONG, reportFlags);

  void* block = nullptr;
  if (MemAllocateMemory(static_cast<u32>(length), handle, &block, MID_FILELOAD, 0) != 0) {
    return FilReportError(name, stream, ERR_NOMEM, reportFlags);
  }
  const size_t got = FilStreamRead(block, 1, static_cast<size_t>(length), stream);
  // Tested before the count, because a read error also leaves the count short and would be
  // reported as ERR_READSIZE.
  if (fs::StreamError(stream->stream)) {
    // Freed before the report, which with kFilFatal may end the process.
    MemFreeMemory(handle);
    return FilReportError(name, stream, ERR_FREAD, reportFlags);
  }
  if (got < static_cast<size_t>(length)) {
    MemFreeMemory(handle);
    return FilReportError(name, stream, ERR_READSIZE, reportFlags);
  }
  FilCloseStream(stream);
  gFiles.lastLoadSize = static_cast<u32>(length);
  return 1;
}

u32 FilGetLastLoadSize() { return gFiles.lastLoadSize; }

// Closes the stream before anything else, so the caller must not touch it afterwards. The result
// is always 0, which FilLoadFile hands on as its own failure.
u16 FilReportError(const char* name, FilStream* stream, FileErrorKind kind, u16 reportFlags) {
  if (stream != nullptr) FilCloseStream(stream);
  if (reportFlags & kFilFatal) {
    const char* kindName = kind < kFileErrorNames.size() ? kFileErrorNames[kind] : "ERR_UNKNOWN";
    ErrFatalMessage("ERROR: %s in file \"%s\"", kindName, name != nullptr ? name : "");
  }
  return 0;
}

// Success is the buffer pointer itself, failure is null. Each failure is reported with kFilFatal,
// so null is seen only when the fatal error returns.
const void* FilSaveFile(const void* buffer, u32 size, const char* name) {
  FilStream* stream = nullptr;
  if (FilOpenStream(&stream, name, kFilStreamWrite | kFilStreamBinary) != 0) {
    FilReportError(name, nullptr, ERR_FOPEN, kFilFatal);
    return nullptr;
  }
  // With size 0 nothing is written, and an empty file is left under the name.
  if (size > 0 && FilStreamWrite(buffer, 1, size, stream) != size) {
    FilReportError(name, stream, ERR_FWRITE, kFilFatal);
    return nullptr;
  }
  // The runtime writes the last buffered bytes on closing: a full disc shows up only here.
  if (!CloseStream(stream)) {
    // The stream is passed as null because CloseStream has already deleted it; passing it again
    // would free it twice.
    FilReportError(name, nullptr, ERR_FCLOSE, kFilFatal);
    return nullptr;
  }
  return buffer;
}

ErrorCode FilGetFileSize(const char* name, u32* size) {
  FilStream* stream = nullptr;
  if (FilOpenStream(&stream, name, kFilRead | kFilStreamBinary) != 0) return kErrOpenFile;
  long length = -1;
  if (FilStreamSeek(stream, 0, SEEK_END) == 0) length = FilStreamTell(stream);
  FilCloseStream(stream);
  // On every failure *size keeps its old value.
  if (length < 0 || static_cast<unsigned long>(length) > 0xFFFFFFFFul) return kErrReadFileNamed;
  *size = static_cast<u32>(length);
  return 0;
}

// ---- names and folders --------------------------------------------------------------------

int FilAccess(const char* name, int mode) {
  // Mode 4 only asks whether the name exists, here or on another CD-ROM drive; other modes test
  // the given path alone.
  if (mode == 4) return FilStatAnyCDROM(name);
  CoreServiceSound();
  const int result = fs::Access(name, mode);
  CoreServiceSound();
  return result;
}

// Returns 0 when found and -1 when not. Any drive letter starts the search, not just a CD-ROM's as
// in OpenForReading, and the player is never asked for a disc.
int FilStatAnyCDROM(const char* name) {
  if (name == nullptr) return -1;
  CoreServiceSound();
  if (fs::Exists(name)) return 0;
  // Only a name with a drive letter has a letter to change; putting a CD-ROM letter over the
  // first character of "lesson.txt" would look for a different name altogether.
  if (!HasDriveLetter(name)) return -1;
  std::string candidate = name;
  for (u8 index = 0; index < 26; ++index) {
    if (!DrvIsCdRom(index)) continue;
    candidate[0] = static_cast<char>('A' + index);
    CoreServiceSound();
    if (fs::Exists(candidate.c_str())) {
      DrvRecordDataDrive(candidate[0]);
      return 0;
    }
  }
  return -1;
}

// The result is built apart and copied at the end, so destination and source may be the same
// buffer. The destination needs room for the name, a dot, the extension and the terminator.
// "HOLE.DAT" with "BIN" or ".BIN" gives "HOLE.BIN"; an empty extension leaves "HOLE.".
void FilSetExtension(char* destination, const char* source, const char* extension) {
  std::string name = source != nullptr ? source : "";
  std::string_view ext = extension != nullptr ? extension : "";
  if (!ext.empty() && ext[0] == '.') ext.remove_prefix(1);
  size_t dot = std::string::npos;
  // Looks for a dot among the last four characters only, enough for an extension of up to three:
  // "A.DAT" is replaced, but "A.HTML" becomes "A.HTML.BIN".
  for (size_t back = 1; back <= 4 && back <= name.size(); ++back) {
    const char c = name[name.size() - back];
    // A separator ends the name proper, so the dot in "V1.2\A" is not taken for the start of an
    // extension.
    if (c == '\\' || c == '/' || c == ':') break;
    if (c == '.') {
      dot = name.size() - back;
      break;
    }
  }
  if (dot != std::string::npos) {
    name.resize(dot + 1);
  } else {
    name += '.';
  }
  name += ext;
  std::memcpy(destination, name.c_str(), name.size() + 1);
}

ErrorCode FilMakeDirectory(const char* path) {
  if (path == nullptr) return kErrSaveDirectories;
  // A side effect that lasts: the current drive stays changed after the call.
  if (HasDriveLetter(path)) fs::SetCurrentDrive(path[0]);
  std::string folder = path;
  while (folder.size() > 1 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  CoreServiceSound();
  const bool made = fs::MakeDirectory(folder.c_str());
  CoreServiceSound();
  return made ? 0 : kErrSaveDirectories;
}

void FilRemove(const char* name) {
  CoreServiceSound();
  fs::Remove(name);
  CoreServiceSound();
}

ErrorCode FilMakePath(const char* path) {
  if (path == nullptr || *path == '\0') return kErrSaveDirectories;
  const std::string full = path;
  // Each prefix that ends before a separator is a folder on the way; the drive ("C:") and the
  // root are not made.
  for (size_t at = 0; at <= full.size(); ++at) {
    // The end of the string counts as a separator, so the last folder is made too. "C:\A\B" gives
    // the prefixes "C:", "C:\A" and "C:\A\B", and the first is skipped.
    if (at < full.size() && full[at] != '\\' && full[at] != '/') continue;
    const std::string folder = full.substr(0, at);
    if (folder.empty() || (folder.size() == 2 && folder[1] == ':')) continue;
    if (fs::IsFolder(folder.c_str())) continue;
    CoreServiceSound();
    // The second check accepts a folder that appeared after the first one, for instance made by
    // another process.
    if (!fs::MakeDirectory(folder.c_str()) && !fs::IsFolder(folder.c_str())) {
      return kErrSaveDirectories;
    }
  }
  return kErrNone;
}

// Opens through fs directly, so there is no CD-ROM search and the open counts don't change.
ErrorCode FilCopyFile(const char* from, const char* to) {
  if (from == nullptr || to == nullptr) return kErrReadFileNamed;
  const int source = fs::Open(from, fs::OpenMode::Read);
  if (source < 0) return kErrReadFileNamed;
  const int destination = fs::Open(to, fs::OpenMode::Create);
  if (destination < 0) {
    fs::Close(source);
    return kErrWriteFileNamed;
  }
  std::vector<u8> chunk(kFilCopyChunk);
  ErrorCode result = kErrNone;
  for (;;) {
    CoreServiceSound();
    const long got = fs::Read(source, chunk.data(), chunk.size());
    if (got < 0) {
      result = kErrReadFileNamed;
      break;
    }
    if (got == 0) break;
    // A short write, as on a full disc, counts as a failure just like an error.
    if (fs::Write(destination, chunk.data(), static_cast<size_t>(got)) != got) {
      result = kErrWriteFileNamed;
      break;
    }
  }
  fs::Close(source);
  // Closing can report a late write failure. An error found earlier is kept, since it came first.
  if (fs::Close(destination) != 0 && result == kErrNone) result = kErrWriteFileNamed;
  // A partial copy is removed, so whatever stood under that name before is gone as well.
  if (result != kErrNone) fs::Remove(to);
  return result;
}

// ---- directory search ---------------------------------------------------------------------

u16 FilFindFirst(const char* pattern, u16 attribute, FilFindRecord* record, FilFindHandle* find) {
  *find = nullptr;
  record->name = nullptr;
  // The mask chooses what the search returns: folders, or entries with at least one of the three
  // file attributes. It is kept in the record because FilFindNext applies it again.
  record->mask = (attribute == kFilFindFolders) ? fs::kAttrDirectory
                                                : fs::kAttrReadOnly | fs::kAttrArchive |
                                                      fs::kAttrNormal;
  if (pattern == nullptr) return 0;
  CoreServiceSound();
  fs::Find* search = fs::FindFirst(pattern, &record->data);
  // Only after the pattern as given finds nothing; the loop stops at the first CD-ROM drive with a
  // match, whatever its attributes.
  if (search == nullptr && HasDriveLetter(pattern)) {
    std::string candidate = pattern;
    for (u8 index = 0; index < 26 && search == nullptr; ++index) {
      if (!DrvIsCdRom(index)) continue;
      candidate[0] = static_cast<char>('A' + index);
      search = fs::FindFirst(candidate.c_str(), &record->data);
      if (search != nullptr) DrvRecordDataDrive(candidate[0]);
    }
  }
  CoreServiceSound();
  if (search == nullptr) return 0;
  if (record->data.attributes & record->mask) {
    record->name = record->data.name.data();
    *find = search;
    return 1;
  }
  // The first match was of the wrong kind, so the search moves on. If nothing fits, FilFindNext
  // has already closed it and *find stays null.
  if (FilFindNext(search, record) == 0) return 0;
  *find = search;
  return 1;
}

// Skips entries the mask does not admit. When the entries run out it closes the search itself, so
// after a 0 the handle must not be used or closed again; FilFindClose is for a search given up
// early.
u16 FilFindNext(FilFindHandle find, FilFindRecord* record) {
  if (find == nullptr) return 0;
  CoreServiceSound();
  while (fs::FindNext(find, &record->data)) {
    if (record->data.attributes & record->mask) {
      // Points into the record's own data, which the next step of the search overwrites; copy the
      // name to keep it.
      record->name = record->data.name.data();
      return 1;
    }
  }
  fs::FindClose(find);
  record->name = nullptr;
  return 0;
}

void FilFindClose(FilFindHandle find) { fs::FindClose(find); }

// ---- questions and reports ----------------------------------------------------------------

u16 FilAskRetry() {
  if (gFiles.retryQuestion != nullptr) return gFiles.retryQuestion();
  return CoreAskRetryRead();
}

// Null brings back the default question.
void FilSetRetryQuestion(FilRetryQuestion question) { gFiles.retryQuestion = question; }

u16 FilGetOpenHandleCount() { return gFiles.openHandles; }
u16 FilGetOpenStreamCount() { return gFiles.openStreams; }

void FilReportOpenFiles() {
  if (gFiles.openHandles == 0 && gFiles.openStreams == 0) return;
  std::printf("There are %u files still opened\n", static_cast<unsigned>(gFiles.openHandles));
  std::printf(" and %u files still fopened.\n\n", static_cast<unsigned>(gFiles.openStreams));
  std::fflush(stdout);
}

bool FilReadWholeFile(const char* name, std::vector<u8>* bytes) {
  // FilOpen may change the drive letter in its buffer, so it gets a copy.
  std::string path = name;
  int handle = -1;
  if (FilOpen(&handle, path.data(), kFilRead) != kErrNone) return false;
  const i32 length = FilLength(handle);
  bool ok = length >= 0;
  if (ok) {
    bytes->assign(static_cast<size_t>(length), 0);
    // An empty file succeeds without a read and leaves the vector empty. A short read fails, and
    // the vector then keeps its full length with zeros where no bytes arrived.
    ok = length == 0 || FilRead(handle, bytes->data(), static_cast<u32>(length)) == length;
  }
  FilClose(handle);
  return ok;
}
