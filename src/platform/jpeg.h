// The imaging library: JPEG decompression through one entry and one parameter block.
//
// The game's JPEG front end talks to its decoder the way the original imaging library was
// driven: it fills a ParameterBlock (size, version, operation, the picture header, a get queue
// holding the compressed bytes and, once asked for, a put queue receiving the rows) and calls
// Pegasus with a request. Requests: initialise (read the headers and prepare), execute (start
// delivering rows), continue (go on after any response), terminate (release everything). The
// answer says what the caller must do next: done, a status to read, yield, rows are ready in
// the put queue (the first time: give me a put queue), or the get queue needs more input.
//
// Output is 24-bit rows blue, green, red, `rowSize` bytes apart, for the header's width and
// height. A header width larger than the picture's stretches each row to it (nearest column);
// a smaller one is refused. Rows go top row first from the put queue's start, or, with
// kOutBottomRowFirst, from its end backwards, so that the buffer is then a bottom-up bitmap.
//
// Decoding is libjpeg-turbo with an error manager that never exits: every failure, and every
// warning that means the data is damaged (premature end, bad Huffman code, data after a marker),
// comes back as response kRespStatus with a negative status. When the get queue runs dry and
// its kQueueAllInput flag is set, the picture is truncated (status kStatusTruncated); without
// the flag the decoder suspends with kRespGetMore and resumes where it stopped once the caller
// has moved the queue's rear. With `stepNanos` not 0, execute and continue deliver rows for
// about that long (checked after each batch of rows) and answer kRespPutRows, so that a picture
// can be decoded a slice at a time between frames.
#pragma once

#include <array>
#include <cstdint>

namespace jpg {

inline constexpr uint32_t kBlockSize = 1408;
inline constexpr uint8_t kVersion = 13;
inline constexpr uint8_t kMinorVersion = 1;
inline constexpr uint32_t kOpJpegToBitmap = 11010;  // 0x2B02

// Requests and responses of Pegasus.
enum : uint32_t { kReqInitialise = 1, kReqExecute = 2, kReqContinue = 3, kReqTerminate = 4 };
enum : uint32_t {
  kRespDone = 1,
  kRespStatus = 2,  // status holds the reason; negative is an error
  kRespYield = 4,
  kRespPutRows = 7,
  kRespGetMore = 8,
};

// Statuses this library sets (the front end's picture query sets its own).
enum : int32_t {
  kStatusOk = 0,
  kStatusBadBlock = -2001,       // size, version, operation or wanted bit count not handled
  kStatusNotStarted = -2002,     // execute or continue without a successful initialise
  kStatusTruncated = -2003,      // the input ended, all of it present, before the picture did
  kStatusBadSize = -2004,        // header width below the picture's, or another height
  kStatusBadPutQueue = -2005,    // put queue missing, misplaced or too small for a row
  kStatusUnknownMarker = -2006,  // a marker code no JPEG decoder knows
  kStatusDamaged = -2007,        // the decoder found the compressed data damaged
  kStatusNotJpeg = -2008,        // no JPEG start-of-image where the data should begin
  kStatusNoMemory = -2009,
  kStatusLibrary = -3000,  // -3000 - n: libjpeg's error message n
};

// Picture header, laid out as a Windows BITMAPINFOHEADER.
struct BitmapHeader {
  uint32_t size = 0;  // 40
  int32_t width = 0;
  int32_t height = 0;  // negative: top row first
  uint16_t planes = 0;
  uint16_t bitCount = 0;
  uint32_t compression = 0;  // four-character code, first character in the low byte
  uint32_t imageSize = 0;
  int32_t xPelsPerMeter = 0;
  int32_t yPelsPerMeter = 0;
  uint32_t coloursUsed = 0;
  uint32_t coloursImportant = 0;
};

// A byte queue: bytes lie from front to rear, wrapping from end to start when rear < front;
// front == rear is empty.
struct Queue {
  uint8_t* start = nullptr;
  uint8_t* end = nullptr;
  uint8_t* front = nullptr;
  uint8_t* rear = nullptr;
  uint32_t flags = 0;
};
inline constexpr uint32_t kQueueAllInput = 1;  // get queue: no more bytes will come

// Output flags.
inline constexpr uint32_t kOutBottomRowFirst = 1;

// The four-character code of a header's compression field.
constexpr uint32_t FourCc(char a, char b, char c, char d) {
  return static_cast<uint32_t>(static_cast<uint8_t>(a)) |
         (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8) |
         (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24);
}

struct Decoder;  // the library's own state, made by initialise and freed by terminate

struct ParameterBlock {
  uint32_t size = 0;  // kBlockSize
  uint8_t version = 0;
  uint8_t minorVersion = 0;
  int32_t status = 0;
  uint32_t operation = 0;
  BitmapHeader header;
  Queue get;
  Queue put;
  // The output request.
  uint16_t bitCount = 0;                             // 24
  std::array<uint8_t, 1024>* colourTable = nullptr;  // 256 entries of 4 bytes
  uint32_t outputFlags = 0;
  uint32_t rowSize = 0;  // bytes from one output row to the next
  // Set by the picture query from the data (the library leaves them alone).
  char* comment = nullptr;  // caller's buffer for a JPEG comment, or null
  uint32_t commentSize = 0;
  uint32_t commentLength = 0;
  uint8_t picKind = 0;         // byte 6 of the vendor's own application segment
  uint8_t picOrientation = 0;  // its byte 9, XOR-ed with the data's orientation flag
  uint32_t queryWants = 0;     // kWant... bits: optional fields the caller asks the query for
  // Step control: 0 runs execute to the end; otherwise the time a request may take.
  uint64_t stepNanos = 0;
  uint32_t rowsDone = 0;  // rows delivered so far
  Decoder* decoder = nullptr;
};
inline constexpr uint32_t kWantComment = 1;
inline constexpr uint32_t kWantPalette = 2;

// Bytes from one row to the next for `width` pixels of `bitCount` bits, kept to 4-byte steps.
inline uint32_t RowSize(int32_t width, uint16_t bitCount) {
  return ((static_cast<uint32_t>(width) * bitCount + 31) >> 3) & ~3u;
}

// The library's one entry (ordinal 6 of the original): runs `request` on `block` and answers
// one of the kResp codes.
uint32_t Pegasus(ParameterBlock* block, uint32_t request);

// Test hook: called after every batch of rows a request decodes (null: nothing), so that a test
// can move a test clock while a step runs.
void SetBatchHookForTests(void (*hook)());

}  // namespace jpg
