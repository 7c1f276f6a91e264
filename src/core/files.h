// The file layer: every file the game reads or writes passes through here.
//
// Low-level handles and buffered streams are counted, so that shutdown can report what was
// left open. Reads go in pieces of at most 8192 bytes with the sound service between them, a
// failed piece is retried (the player is asked after every 20 failures), and a file opened for
// reading that is missing under its drive letter is looked for on every CD-ROM drive before
// the course disc is asked for. Names are DOS paths; src/platform maps them to Linux.
#pragma once

#include <cstddef>

#include "core/types.h"

// Low-level open mode bits.
enum : u16 {
  kFilRead = 1,
  kFilReadWrite = 4,
  kFilAppend = 8,
  kFilFatal = 64,
};
// Stream open mode bits (kFilRead, kFilAppend and kFilFatal as above).
enum : u16 {
  kFilStreamWrite = 2,
  kFilStreamBinary = 16,
};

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

ErrorCode FilOpen(int* handle, char* name, u16 mode);
i32 FilRead(int handle, void* buffer, u32 length);
i32 FilWrite(int handle, const void* buffer, u32 length);
i32 FilSeek(int handle, i32 offset, int origin);
i32 FilTell(int handle);
i32 FilLength(int handle);
void FilClose(int handle);

ErrorCode FilOpenStream(FilStream** stream, const char* name, u16 mode);
size_t FilStreamRead(void* buffer, size_t itemSize, size_t count, FilStream* stream);
size_t FilStreamWrite(const void* buffer, size_t itemSize, size_t count, FilStream* stream);
char* FilStreamGets(char* buffer, int size, FilStream* stream);
int FilStreamSeek(FilStream* stream, long offset, int origin);
long FilStreamTell(FilStream* stream);
void FilCloseStream(FilStream* stream);

// 1 on success, 0 on failure (not an ErrorCode).
u16 FilLoadFile(const char* name, MemHandle* handle, u16 reportFlags);
u32 FilGetLastLoadSize();
u16 FilReportError(const char* name, FilStream* stream, FileErrorKind kind, u16 reportFlags);
const void* FilSaveFile(const void* buffer, u32 size, const char* name);
ErrorCode FilGetFileSize(const char* name, u32* size);
int FilAccess(const char* name, int mode);
int FilStatAnyCDROM(const char* name);
void FilSetExtension(char* destination, const char* source, const char* extension);
ErrorCode FilMakeDirectory(const char* path);
void FilRemove(const char* name);
void FilReportOpenFiles();
