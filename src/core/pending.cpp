// Stand-ins for functions of modules that are not written yet; see pending.h.
#include "core/pending.h"

#include <cstdio>

#include "core/errors.h"
#include "core/files.h"
#include "platform/system.h"

// Placeholder: replaced by the main routine (core/mainroutine).
u16 IsSoundServiceThread() { return os::IsMainThread() ? 1 : 0; }

// Placeholder: replaced by the sound manager.
void SndService() {}

// Placeholder: replaced by the packet codec.
i32 ZampMemoryUsage() { return 0; }

// Placeholder: the stream calls below are replaced by the file layer (core/files.cpp). They
// write plain files under the given name, enough for the memory report.
struct FilStream {
  std::FILE* file;
};

ErrorCode FilOpenStream(FilStream** stream, const char* name, u16 mode) {
  char runtimeMode[3] = {(mode & kFilRead) ? 'r' : (mode & kFilAppend) ? 'a' : 'w',
                         (mode & kFilStreamBinary) ? 'b' : '\0', '\0'};
  std::FILE* file = std::fopen(name, runtimeMode);
  if (file == nullptr) return kErrOpenFile;
  *stream = new FilStream{file};
  return 0;
}

size_t FilStreamWrite(const void* buffer, size_t itemSize, size_t count, FilStream* stream) {
  return std::fwrite(buffer, itemSize, count, stream->file);
}

void FilCloseStream(FilStream* stream) {
  std::fclose(stream->file);
  delete stream;
}
