// The file layer: every file the game reads or writes passes through here.
//
// Low-level handles and buffered streams are counted, so that shutdown can report what was
// left open. Reads go in pieces of at most 8192 bytes with the sound service between them, a
// failed piece is retried (the player is asked after every 20 failures), and a file opened for
// reading that is missing under its drive letter is looked for on every CD-ROM drive before
// the course disc is asked for. Names are DOS paths; src/platform maps them to Linux.
//
// A handle or stream counts from a successful open to its close; FilReportOpenFiles prints
// what is still open at shutdown. FilLoadFile reads a whole file into a block of the memory
// manager (owner MID_FILELOAD); FilFindFirst and FilFindNext walk a folder by attribute.
#pragma once

#include <cstddef>
#include <vector>

#include "core/types.h"
#include "platform/files.h"

// Low-level open mode bits. Without kFilRead a file is opened for writing: kFilReadWrite
// keeps an existing file, kFilAppend writes at its end, otherwise it is created or truncated.
inline constexpr u16 kFilRead = 1;
inline constexpr u16 kFilReadWrite = 4;
inline constexpr u16 kFilAppend = 8;
inline constexpr u16 kFilFatal = 64;  // a failure to open ends the program, naming the file
// Stream open mode bits (kFilRead, kFilAppend and kFilFatal as above; 32 and 128 are carried
// by callers and mean nothing).
inline constexpr u16 kFilStreamWrite = 2;
inline constexpr u16 kFilStreamBinary = 16;

// The names the fatal message prints: "ERROR: %s in file \"%s\"".
enum FileErrorKind : u16 {
  ERR_OK,
  ERR_FOPEN,
  ERR_FREAD,
  ERR_FWRITE,
  ERR_FCLOSE,
  ERR_FSEEK,
  ERR_ZEROLEN,
  ERR_NOMEM,
  ERR_TOOLONG,
  ERR_READSIZE,
  ERR_FRENAME,
};

// A buffered stream; text streams ("t") drop the carriage return before each line feed.
struct FilStream;

// ---- low-level handles --------------------------------------------------------------------

// 0, or 60 when the file cannot be opened (with kFilFatal the program ends instead: "Failed
// to open %s"). A read of a name on a CD-ROM drive that is missing there is looked for on every
// CD-ROM drive, then the course disc is asked for; the drive letter in `name` is changed to
// the drive where the file was found. *handle is -1 after a failure.
ErrorCode FilOpen(int* handle, char* name, u16 mode);
// Reads in pieces of at most 8192 bytes with the sound service between them; a failed piece is
// read again, and after every 20 failures in a row the player is asked (FilAskRetry). The bytes
// read (fewer at the end of the file), or -1 when the player gives up.
i32 FilRead(int handle, void* buffer, u32 length);
i32 FilWrite(int handle, const void* buffer, u32 length);
i32 FilSeek(int handle, i32 offset, int origin);
i32 FilTell(int handle);
i32 FilLength(int handle);
// Shortens (or lengthens with zeros) the file to `length` bytes; 0, or 89 on failure.
ErrorCode FilTruncate(int handle, i32 length);
void FilClose(int handle);

// ---- streams ------------------------------------------------------------------------------

// Stream modes: the first letter "r" with kFilRead, else "a" with kFilAppend, else "w"; then
// "b" with kFilStreamBinary, else "t". 0, or 60 (or with kFilFatal the message "Failed to open
// %s (for read access)"). Reads search the CD-ROM drives as FilOpen does; `name` is not
// changed. *stream is null after a failure.
ErrorCode FilOpenStream(FilStream** stream, const char* name, u16 mode);
// The runtime's mode string for the stream mode bits: "rt", "rb", "at", "ab", "wt" or "wb".
const char* FilStreamModeString(u16 mode);
// Whole items read; the bytes go in pieces of at most 8192, stopping at the first short one.
size_t FilStreamRead(void* buffer, size_t itemSize, size_t count, FilStream* stream);
size_t FilStreamWrite(const void* buffer, size_t itemSize, size_t count, FilStream* stream);
char* FilStreamGets(char* buffer, int size, FilStream* stream);
int FilStreamSeek(FilStream* stream, long offset, int origin);
long FilStreamTell(FilStream* stream);
void FilCloseStream(FilStream* stream);

// ---- whole files --------------------------------------------------------------------------

// Reads the whole file into a new block (owner MID_FILELOAD); *handle must be 0 and then holds
// the block, and FilGetLastLoadSize its length. 1 on success, 0 on failure (not an
// ErrorCode): the failure goes through FilReportError, so kFilFatal in `reportFlags` ends the
// program with its name; no block is left allocated.
u16 FilLoadFile(const char* name, MemHandle* handle, u16 reportFlags);
u32 FilGetLastLoadSize();
// The whole file into `bytes` (with the CD-ROM search of a read open); false when it cannot be
// opened or read whole.
bool FilReadWholeFile(const char* name, std::vector<u8>* bytes);
// Closes `stream` when one is given; with kFilFatal ends the program: "ERROR: %s in file
// \"%s\"" with the kind's name. Answers 0.
u16 FilReportError(const char* name, FilStream* stream, FileErrorKind kind, u16 reportFlags);
// Writes the buffer as a new binary file. The buffer on success; a failure to open, write or
// close is fatal.
const void* FilSaveFile(const void* buffer, u32 size, const char* name);
// 0 with the size; 60 when the file cannot be opened, 59 when its end cannot be found.
ErrorCode FilGetFileSize(const char* name, u32* size);

// ---- names and folders --------------------------------------------------------------------

// 0 when the file is accessible. Mode 4 is the existence test with the CD-ROM search
// (FilStatAnyCDROM); modes 0, 2 and 6 ask the system without searching.
int FilAccess(const char* name, int mode);
// 0 when the name exists as given or, for a name that starts with a drive letter, with the
// letter of a CD-ROM drive in its place; the first CD-ROM drive that has it becomes the data
// drive. `name` is not changed. -1 when found nowhere.
int FilStatAnyCDROM(const char* name);
// Copies `source` to `destination` with the extension (a leading "." is dropped): a "." among
// the last four characters, with no "\", "/" or ":" after it, starts the extension that is
// replaced; otherwise "." and the extension are appended. `destination` may be `source` and
// must hold the source name and five characters more.
void FilSetExtension(char* destination, const char* source, const char* extension);
// Makes the path's drive the current drive and creates the folder (a trailing "\" is
// ignored). 0, or 84 when it cannot be created (also when it exists).
ErrorCode FilMakeDirectory(const char* path);
void FilRemove(const char* name);
// Creates every folder along the path that is missing (a trailing "\" is ignored); the
// current drive and folder stay as they are. 0, or 84 when a folder cannot be made or a file
// stands where a folder should.
ErrorCode FilMakePath(const char* path);
// Copies a file in pieces of kFilCopyChunk bytes, so that no file needs a block of its own
// size. 0; 59 when the source cannot be opened or read, 89 when the destination cannot be
// created or written. A copy that fails leaves no destination behind.
inline constexpr u32 kFilCopyChunk = 65536;
ErrorCode FilCopyFile(const char* from, const char* to);

// ---- directory search ---------------------------------------------------------------------

// Attributes that FilFindFirst accepts; any other counts as kFilFindFiles.
inline constexpr u16 kFilFindFiles = 0;     // read-only, archive or normal files (mask 0xA1)
inline constexpr u16 kFilFindFolders = 16;  // folders (mask 0x10)
// One found entry. `name` points into `data`, so a record is not copied while it is in use.
struct FilFindRecord {
  char* name = nullptr;
  fs::FindData data;
  u32 mask = 0;
};
using FilFindHandle = fs::Find*;
// 1 and the first entry whose attributes share a bit with the mask, else 0. When nothing
// matches a pattern that starts with a drive letter, each CD-ROM drive is tried in its place
// and the one that answers becomes the data drive. After 0, *find is null.
u16 FilFindFirst(const char* pattern, u16 attribute, FilFindRecord* record, FilFindHandle* find);
// 1 and the next matching entry; 0 at the end, when the search is closed and the handle is
// no longer valid.
u16 FilFindNext(FilFindHandle find, FilFindRecord* record);
// Ends a search before FilFindNext has answered 0.
void FilFindClose(FilFindHandle find);

// ---- questions and reports ----------------------------------------------------------------

// Asks the player whether to go on reading a file that keeps failing: 1 to retry.
u16 FilAskRetry();
// Tests answer the retry question themselves; null returns to the player's answer.
using FilRetryQuestion = u16 (*)();
void FilSetRetryQuestion(FilRetryQuestion question);

// Handles and streams open now.
u16 FilGetOpenHandleCount();
u16 FilGetOpenStreamCount();
// At shutdown, when anything is still open: "There are %u files still opened\n" and " and
// %u files still fopened.\n\n" on standard output.
void FilReportOpenFiles();
