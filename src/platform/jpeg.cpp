#include "platform/jpeg.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

// libjpeg's headers need <cstdio> before them, and jerror.h needs jpeglib.h.
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include "platform/system.h"

namespace jpg {

namespace {

// A request never decodes fewer rows than this between two looks at the clock.
constexpr int kBatchRows = 8;
// libjpeg may spill into a backing store it does not have past this: a garbled header that
// claims a picture of gigabytes ends as an error instead of an allocation.
constexpr long kMaxLibraryMemory = 96L << 20;

void (*g_batchHook)() = nullptr;

}  // namespace

enum class Phase { kPrefix, kHeader, kStart, kReady, kRows, kFinished, kFailed };

struct Source {
  jpeg_source_mgr manager;
  ParameterBlock* block;
  size_t skipPending;
};

struct ErrorTrap {
  jpeg_error_mgr manager;  // first, so that libjpeg's err pointer is the trap's address
  jmp_buf jump;
  int32_t status;
  Decoder* owner;
};

struct Decoder {
  jpeg_decompress_struct info;
  ErrorTrap trap;
  Source source;
  Phase phase = Phase::kPrefix;
  bool created = false;
  std::vector<uint8_t> wideRow;  // one picture row, when rows are stretched to the header width
  int32_t failedStatus = kStatusOk;
  uint64_t requestStart = 0;
  uint32_t rowsThisRequest = 0;
};

namespace {

[[noreturn]] void Fail(Decoder* decoder, int32_t status) {
  decoder->trap.status = status;
  std::longjmp(decoder->trap.jump, 1);
}

Decoder* DecoderOf(j_common_ptr info) { return reinterpret_cast<ErrorTrap*>(info->err)->owner; }

void LibraryError(j_common_ptr info) {
  const int code = info->err->msg_code;
  int32_t status = kStatusLibrary - code;
  if (code == JERR_UNKNOWN_MARKER) status = kStatusUnknownMarker;
  if (code == JERR_NO_SOI) status = kStatusNotJpeg;
  if (code == JERR_OUT_OF_MEMORY) status = kStatusNoMemory;
  Fail(DecoderOf(info), status);
}

// libjpeg patches over damaged data with a warning and carries on (a truncated file is padded
// with grey and reported as decoded). The game must hear of it, so those warnings are errors;
// only the ones about metadata the game never reads pass.
void LibraryMessage(j_common_ptr info, int level) {
  if (level >= 0) return;  // trace output
  const int code = info->err->msg_code;
  if (code == JWRN_JFIF_MAJOR || code == JWRN_ADOBE_XFORM || code == JWRN_BOGUS_ICC) return;
  Fail(DecoderOf(info), kStatusDamaged);
}

void Quiet(j_common_ptr) {}

// ---- the get queue as libjpeg's source -----------------------------------------------------

// The contiguous bytes from `from` on: up to the rear, or, when the queue wraps, up to its end
// and then from its start.
void PointAt(Source* source, const uint8_t* from) {
  const Queue& queue = source->block->get;
  const uint8_t* rear = queue.rear;
  if (from == queue.end && rear < from) from = queue.start;
  source->manager.next_input_byte = from;
  source->manager.bytes_in_buffer =
      static_cast<size_t>(rear >= from ? rear - from : queue.end - from);
}

void ConsumeSkip(Source* source) {
  const size_t step = source->skipPending < source->manager.bytes_in_buffer
                          ? source->skipPending
                          : source->manager.bytes_in_buffer;
  source->manager.next_input_byte += step;
  source->manager.bytes_in_buffer -= step;
  source->skipPending -= step;
}

void InitSource(j_decompress_ptr) {}

// Called when libjpeg has used every byte it was given. A suspension (FALSE) leaves the
// pointers as they are: libjpeg backs up to its last safe point and resumes there later.
boolean FillInput(j_decompress_ptr info) {
  Source* source = reinterpret_cast<Source*>(info->src);
  const uint8_t* at = source->manager.next_input_byte + source->manager.bytes_in_buffer;
  const uint8_t* keepByte = source->manager.next_input_byte;
  const size_t keepCount = source->manager.bytes_in_buffer;
  PointAt(source, at);
  ConsumeSkip(source);
  if (source->manager.bytes_in_buffer > 0) return TRUE;
  if ((source->block->get.flags & kQueueAllInput) != 0) {
    Fail(DecoderOf(reinterpret_cast<j_common_ptr>(info)), kStatusTruncated);
  }
  source->manager.next_input_byte = keepByte;
  source->manager.bytes_in_buffer = keepCount;
  return FALSE;
}

void SkipInput(j_decompress_ptr info, long count) {
  if (count <= 0) return;
  Source* source = reinterpret_cast<Source*>(info->src);
  source->skipPending += static_cast<size_t>(count);
  ConsumeSkip(source);
  while (source->skipPending > 0) {
    if (!FillInput(info)) return;  // the rest is skipped when more input comes
  }
}

void TermSource(j_decompress_ptr) {}

// The queue's front follows what libjpeg has taken, so the caller may reuse the space before it.
void SyncFront(Decoder* decoder, ParameterBlock* block) {
  block->get.front = const_cast<uint8_t*>(decoder->source.manager.next_input_byte);
}

// ---- the work, each piece run under the error trap -------------------------------------------

// Everything between setjmp and a longjmp is plain C data: no destructor is ever skipped.
using Work = uint32_t (*)(Decoder*, ParameterBlock*);

uint32_t Guarded(Decoder* decoder, ParameterBlock* block, Work work) {
  decoder->trap.status = kStatusOk;
  decoder->source.block = block;
  PointAt(&decoder->source, decoder->source.manager.next_input_byte);
  ConsumeSkip(&decoder->source);
  if (setjmp(decoder->trap.jump) != 0) {
    // libjpeg's state is undefined after an error: the decode can only be terminated now.
    block->status = decoder->trap.status;
    decoder->failedStatus = decoder->trap.status;
    decoder->phase = Phase::kFailed;
    SyncFront(decoder, block);
    return kRespStatus;
  }
  const uint32_t response = work(decoder, block);
  SyncFront(decoder, block);
  return response;
}

uint32_t Status(ParameterBlock* block, int32_t status) {
  block->status = status;
  return kRespStatus;
}

// Bytes of a wrapper before the JPEG data: a Windows bitmap's pixel-data offset, or the "KEY"
// header's 4 + its byte 5. Needs the first bytes in one piece.
uint32_t SkipWrapper(Decoder* decoder, ParameterBlock* block) {
  Source& source = decoder->source;
  const uint8_t* data = source.manager.next_input_byte;
  const size_t have = source.manager.bytes_in_buffer;
  const bool all = (block->get.flags & kQueueAllInput) != 0;
  size_t skip = 0;
  if (have >= 2 && data[0] == 'B' && data[1] == 'M') {
    if (have < 14) return all ? Status(block, kStatusTruncated) : kRespGetMore;
    skip = data[10] | (data[11] << 8) | (static_cast<size_t>(data[12]) << 16) |
           (static_cast<size_t>(data[13]) << 24);
  } else if (have >= 4 && std::memcmp(data, "KEY", 4) == 0) {
    if (have < 6) return all ? Status(block, kStatusTruncated) : kRespGetMore;
    skip = 4 + static_cast<size_t>(data[5]);
  } else if (have < 4 && !all) {
    return kRespGetMore;
  }
  SkipInput(&decoder->info, static_cast<long>(skip));
  decoder->phase = Phase::kHeader;
  return kRespDone;
}

uint32_t RunInitialise(Decoder* decoder, ParameterBlock* block) {
  jpeg_decompress_struct& info = decoder->info;
  if (decoder->phase == Phase::kPrefix) {
    const uint32_t response = SkipWrapper(decoder, block);
    if (response != kRespDone) return response;
  }
  if (decoder->phase == Phase::kHeader) {
    if (jpeg_read_header(&info, TRUE) == JPEG_SUSPENDED) return kRespGetMore;
    const int64_t height = block->header.height < 0 ? -static_cast<int64_t>(block->header.height)
                                                    : block->header.height;
    if (block->header.width < static_cast<int32_t>(info.image_width) ||
        block->header.width > 65535 || height != static_cast<int64_t>(info.image_height)) {
      return Status(block, kStatusBadSize);
    }
    if (block->rowSize < static_cast<uint32_t>(block->header.width) * 3) {
      return Status(block, kStatusBadBlock);
    }
    info.out_color_space = JCS_EXT_BGR;
    decoder->phase = Phase::kStart;
  }
  if (decoder->phase == Phase::kStart) {
    if (!jpeg_start_decompress(&info)) return kRespGetMore;
    decoder->phase = Phase::kReady;
  }
  return kRespDone;
}

bool Stretched(const Decoder* decoder, const ParameterBlock* block) {
  return static_cast<uint32_t>(block->header.width) != decoder->info.output_width;
}

// Nearest column: output column x shows picture column x * picture width / output width.
void StretchRow(const uint8_t* row, uint32_t pictureWidth, uint8_t* out, uint32_t outWidth) {
  for (uint32_t x = 0; x < outWidth; ++x) {
    const uint8_t* from = row + static_cast<size_t>(x) * pictureWidth / outWidth * 3;
    out[x * 3] = from[0];
    out[x * 3 + 1] = from[1];
    out[x * 3 + 2] = from[2];
  }
}

// Rows the put queue has room for, from its rear in the output's direction.
uint32_t RoomForRows(const ParameterBlock* block) {
  const Queue& put = block->put;
  const size_t room = (block->outputFlags & kOutBottomRowFirst) != 0
                          ? static_cast<size_t>(put.rear - put.start)
                          : static_cast<size_t>(put.end - put.rear);
  return static_cast<uint32_t>(room / block->rowSize);
}

uint32_t RunRows(Decoder* decoder, ParameterBlock* block) {
  jpeg_decompress_struct& info = decoder->info;
  Queue& put = block->put;
  if (put.start == nullptr) return kRespPutRows;  // the caller has yet to give a put queue
  if (put.end <= put.start || put.rear < put.start || put.rear > put.end) {
    return Status(block, kStatusBadPutQueue);
  }
  // The caller may have touched the output request since initialise: rows must still fit.
  if (block->header.width < static_cast<int32_t>(info.output_width) ||
      block->header.width > 65535) {
    return Status(block, kStatusBadSize);
  }
  if (block->rowSize < static_cast<uint32_t>(block->header.width) * 3) {
    return Status(block, kStatusBadBlock);
  }
  const bool bottomUp = (block->outputFlags & kOutBottomRowFirst) != 0;
  const bool stretched = Stretched(decoder, block);
  while (info.output_scanline < info.output_height) {
    uint32_t rows = info.output_height - info.output_scanline;
    if (rows > kBatchRows) rows = kBatchRows;
    const uint32_t room = RoomForRows(block);
    if (room == 0) {
      return decoder->rowsThisRequest > 0 ? kRespPutRows : Status(block, kStatusBadPutQueue);
    }
    if (rows > room) rows = room;
    if (stretched) rows = 1;
    JSAMPROW pointers[kBatchRows];
    for (uint32_t i = 0; i < rows; ++i) {
      pointers[i] = bottomUp ? put.rear - static_cast<size_t>(i + 1) * block->rowSize
                             : put.rear + static_cast<size_t>(i) * block->rowSize;
    }
    if (stretched) pointers[0] = decoder->wideRow.data();
    // libjpeg hands out a row group at a time (often one row): fill the batch.
    uint32_t got = 0;
    while (got < rows) {
      const JDIMENSION read = jpeg_read_scanlines(&info, pointers + got, rows - got);
      if (read == 0) break;
      got += read;
    }
    if (got == 0) return kRespGetMore;
    if (stretched) {
      uint8_t* out = bottomUp ? put.rear - block->rowSize : put.rear;
      StretchRow(decoder->wideRow.data(), info.output_width, out,
                 static_cast<uint32_t>(block->header.width));
    }
    if (bottomUp) {
      put.rear -= static_cast<size_t>(got) * block->rowSize;
    } else {
      put.rear += static_cast<size_t>(got) * block->rowSize;
    }
    block->rowsDone += got;
    decoder->rowsThisRequest += got;
    if (g_batchHook != nullptr) g_batchHook();
    if (block->stepNanos != 0 && info.output_scanline < info.output_height &&
        os::HighResolutionNanos() - decoder->requestStart >= block->stepNanos) {
      return kRespPutRows;
    }
  }
  if (!jpeg_finish_decompress(&info)) return kRespGetMore;
  decoder->phase = Phase::kFinished;
  return kRespDone;
}

uint32_t RunStep(Decoder* decoder, ParameterBlock* block) {
  switch (decoder->phase) {
    case Phase::kPrefix:
    case Phase::kHeader:
    case Phase::kStart:
      return RunInitialise(decoder, block);
    case Phase::kRows:
      return RunRows(decoder, block);
    case Phase::kFinished:
      return kRespDone;
    case Phase::kFailed:
      return Status(block, decoder->failedStatus);
    case Phase::kReady:
      break;
  }
  return Status(block, kStatusNotStarted);
}

void Release(ParameterBlock* block) {
  Decoder* decoder = block->decoder;
  if (decoder == nullptr) return;
  if (decoder->created) jpeg_destroy_decompress(&decoder->info);
  delete decoder;
  block->decoder = nullptr;
}

bool BlockUsable(const ParameterBlock* block) {
  return block->size == kBlockSize && block->version == kVersion &&
         block->operation == kOpJpegToBitmap && block->bitCount == 24;
}

uint32_t Initialise(ParameterBlock* block) {
  Release(block);
  block->status = kStatusOk;
  block->rowsDone = 0;
  if (!BlockUsable(block)) return Status(block, kStatusBadBlock);
  const Queue& get = block->get;
  if (get.start == nullptr || get.end <= get.start || get.front < get.start ||
      get.front > get.end || get.rear < get.start || get.rear > get.end) {
    return Status(block, kStatusBadBlock);
  }
  Decoder* decoder = new (std::nothrow) Decoder;
  if (decoder == nullptr) return Status(block, kStatusNoMemory);
  block->decoder = decoder;
  jpeg_decompress_struct& info = decoder->info;
  info.err = jpeg_std_error(&decoder->trap.manager);
  decoder->trap.owner = decoder;
  decoder->trap.manager.error_exit = LibraryError;
  decoder->trap.manager.emit_message = LibraryMessage;
  decoder->trap.manager.output_message = Quiet;
  if (setjmp(decoder->trap.jump) != 0) {
    decoder->failedStatus = decoder->trap.status;
    decoder->phase = Phase::kFailed;
    return Status(block, decoder->trap.status);
  }
  jpeg_create_decompress(&info);
  decoder->created = true;
  info.mem->max_memory_to_use = kMaxLibraryMemory;
  Source& source = decoder->source;
  source.block = block;
  source.skipPending = 0;
  source.manager.init_source = InitSource;
  source.manager.fill_input_buffer = FillInput;
  source.manager.skip_input_data = SkipInput;
  source.manager.resync_to_restart = jpeg_resync_to_restart;
  source.manager.term_source = TermSource;
  source.manager.next_input_byte = get.front;
  source.manager.bytes_in_buffer = 0;
  info.src = &source.manager;
  decoder->phase = Phase::kPrefix;
  return Guarded(decoder, block, RunInitialise);
}

}  // namespace

uint32_t Pegasus(ParameterBlock* block, uint32_t request) {
  if (block == nullptr) return kRespStatus;
  if (request == kReqInitialise) return Initialise(block);
  if (request == kReqTerminate) {
    Release(block);
    return kRespDone;
  }
  if (request != kReqExecute && request != kReqContinue) return Status(block, kStatusBadBlock);
  Decoder* decoder = block->decoder;
  if (decoder == nullptr) return Status(block, kStatusNotStarted);
  decoder->requestStart = os::HighResolutionNanos();
  decoder->rowsThisRequest = 0;
  if (request == kReqExecute) {
    if (decoder->phase != Phase::kReady) return Status(block, kStatusNotStarted);
    decoder->wideRow.resize(static_cast<size_t>(decoder->info.output_width) * 3);
    decoder->phase = Phase::kRows;
  }
  return Guarded(decoder, block, RunStep);
}

void SetBatchHookForTests(void (*hook)()) { g_batchHook = hook; }

}  // namespace jpg
