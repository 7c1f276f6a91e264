/*
 * Checks a JPEG decoder that is driven by requests on a parameter block, using a small picture of
 * solid colour blocks encoded afresh for the tests. A fixture owns the block and its input and
 * output buffers, and its loop sends Initialise, then Execute, then Continue until the decoder
 * reports done or a negative status. Output is compared with the known colours or with a second
 * decode, since JPEG does not return exact values. Other tests talk to the decoder directly where
 * they need to feed input in pieces or send requests in the wrong order.
 */
#include "platform/jpeg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "jpegwrite.h"
#include "platform/system.h"

namespace {

// 48 x 32 gives three columns and two rows of 16-pixel blocks, which the index arithmetic in
// ColourAt and the six colours rely on.
constexpr int kWidth = 48;
constexpr int kHeight = 32;

// Six solid 16 x 16 blocks: JPEG keeps solid blocks within a few levels.
const std::array<std::array<uint8_t, 3>, 6> kColours = {{
    {200, 30, 40},
    {20, 180, 60},
    {30, 40, 220},
    {240, 240, 240},
    {10, 10, 10},
    {200, 160, 20},
}};

// Valid only inside the picture. For example (20, 17) gives (17 / 16) * 3 + 20 / 16 = 4, the
// near-black block.
std::array<uint8_t, 3> ColourAt(int x, int y) { return kColours[(y / 16) * 3 + x / 16]; }

std::vector<uint8_t> BlocksRgb() {
  std::vector<uint8_t> rgb;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const auto c = ColourAt(x, y);
      rgb.insert(rgb.end(), c.begin(), c.end());
    }
  }
  return rgb;
}

std::vector<uint8_t> BlocksJpeg() {
  std::vector<uint8_t> jpeg;
  const std::vector<uint8_t> rgb = BlocksRgb();
  // EXPECT, not ASSERT: a fatal gtest assertion can only be used in a function returning void.
  EXPECT_TRUE(MkEncodeJpeg(rgb.data(), kWidth, kHeight, 95, &jpeg));
  return jpeg;
}

// A block over `bytes` asking for rows of `width` (the picture's height is kHeight).
struct Decode {
  // Points into the two vectors below, so neither may be reallocated while a decode is running,
  // and a copied Decode would still point at the original's buffers.
  jpg::ParameterBlock block;
  std::vector<uint8_t> input;
  std::vector<uint8_t> output;
  int requests = 0;

  Decode(std::vector<uint8_t> bytes, int32_t width, uint32_t flags, bool allInput = true)
      : input(std::move(bytes)) {
    block.size = jpg::kBlockSize;
    block.version = jpg::kVersion;
    block.minorVersion = jpg::kMinorVersion;
    block.operation = jpg::kOpJpegToBitmap;
    block.bitCount = 24;
    block.header.width = width;
    block.header.height = kHeight;
    block.outputFlags = flags;
    block.rowSize = jpg::RowSize(width, 24);
    // Taken from the member, because the parameter has been moved from by now.
    block.get.start = input.data();
    block.get.end = input.data() + input.size();
    block.get.front = block.get.start;
    block.get.rear = block.get.end;
    block.get.flags = allInput ? jpg::kQueueAllInput : 0;
  }
  // Ends the decode even when an ASSERT leaves a test early. The vectors are destroyed only after
  // this body, so the block's pointers are still good here.
  ~Decode() { jpg::Pegasus(&block, jpg::kReqTerminate); }

  void GivePutQueue() {
    // Room for the whole picture, 144 * 32 = 4608 bytes at the normal width, so one queue serves
    // the entire decode without being drained.
    output.assign(static_cast<size_t>(block.rowSize) * kHeight, 0);
    block.put.start = output.data();
    block.put.end = output.data() + output.size();
    block.put.front =
        (block.outputFlags & jpg::kOutBottomRowFirst) ? block.put.end : block.put.start;
    block.put.rear = block.put.front;
  }

  // Runs a request and continues until done or an error; answers the last response.
  uint32_t Drive(uint32_t request) {
    uint32_t response = jpg::Pegasus(&block, request);
    ++requests;
    // A status response with a non-negative status is not an end, so the loop carries on past it.
    while (response != jpg::kRespDone && !(response == jpg::kRespStatus && block.status < 0)) {
      if (response == jpg::kRespPutRows && block.put.start == nullptr) GivePutQueue();
      // All input has already been handed over, so continuing could loop forever; the caller sees
      // the unexpected response instead.
      if (response == jpg::kRespGetMore && (block.get.flags & jpg::kQueueAllInput)) return response;
      response = jpg::Pegasus(&block, jpg::kReqContinue);
      ++requests;
    }
    return response;
  }

  uint32_t Run() {
    const uint32_t initialised = Drive(jpg::kReqInitialise);
    if (initialised != jpg::kRespDone) return initialised;
    // Counts only the Execute phase, which is what the time budget test measures.
    requests = 0;
    return Drive(jpg::kReqExecute);
  }

  // Pixel (x, y) of the picture as blue, green, red.
  const uint8_t* Pixel(int x, int y) const {
    const int row = (block.outputFlags & jpg::kOutBottomRowFirst) ? kHeight - 1 - y : y;
    return output.data() + static_cast<size_t>(row) * block.rowSize + static_cast<size_t>(x) * 3;
  }
};

// Colours inside each block (chroma is shared by 2 x 2 pixels and smoothed across edges).
void ExpectBlocks(const Decode& decode) {
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // Keeps columns and rows 2 to 13 of each block, away from the blended edges.
      if (x % 16 < 2 || x % 16 > 13 || y % 16 < 2 || y % 16 > 13) continue;
      const auto want = ColourAt(x, y);
      const uint8_t* got = decode.Pixel(x, y);
      for (int c = 0; c < 3; ++c) {
        // Output is blue first and the table red first, so c = 0 compares blue with want[2].
        ASSERT_LE(std::abs(got[c] - want[2 - c]), 8) << x << "," << y << " channel " << c;
      }
    }
  }
}

TEST(JpegLibrary, DecodesBlueGreenRedRowsInEitherOrder) {
  for (const uint32_t flags : {0u, jpg::kOutBottomRowFirst}) {
    Decode decode(BlocksJpeg(), kWidth, flags);
    ASSERT_EQ(decode.Run(), jpg::kRespDone) << decode.block.status;
    EXPECT_EQ(decode.block.rowsDone, static_cast<uint32_t>(kHeight));
    ExpectBlocks(decode);
    // Bottom row first fills the buffer from its end: the picture's top row is the last one.
    if (flags != 0) {
      EXPECT_EQ(decode.Pixel(0, 0),
                decode.output.data() + decode.output.size() - decode.block.rowSize);
    }
  }
}

TEST(JpegLibrary, WiderHeaderStretchesAndNarrowerIsRefused) {
  Decode plain(BlocksJpeg(), kWidth, 0);
  ASSERT_EQ(plain.Run(), jpg::kRespDone);
  constexpr int kWide = 77;  // an odd width: rows are padded to 4 bytes
  Decode wide(BlocksJpeg(), kWide, 0);
  ASSERT_EQ(wide.Run(), jpg::kRespDone) << wide.block.status;
  // 77 * 3 = 231 bytes, rounded up to 232.
  EXPECT_EQ(wide.block.rowSize, 232u);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWide; ++x) {
      const uint8_t* got = wide.output.data() + y * wide.block.rowSize + x * 3;
      // Each output column repeats a source column, rounding down: x = 2 takes 96 / 77 = 1, and x
      // = 76 takes 3648 / 77 = 47, the last one.
      const uint8_t* from = plain.Pixel(x * kWidth / kWide, y);
      ASSERT_TRUE(got[0] == from[0] && got[1] == from[1] && got[2] == from[2]) << x << "," << y;
    }
  }
  Decode narrow(BlocksJpeg(), kWidth - 1, 0);
  EXPECT_EQ(narrow.Run(), jpg::kRespStatus);
  EXPECT_EQ(narrow.block.status, jpg::kStatusBadSize);
}

uint64_t g_nanos = 0;
void AdvanceFourMs() { g_nanos += 4000000; }

TEST(JpegLibrary, TimeBudgetSpreadsRowsOverRequests) {
  os::SetTestClock(&g_nanos);
  jpg::SetBatchHookForTests(AdvanceFourMs);
  Decode stepped(BlocksJpeg(), kWidth, 0);
  // The fake clock passes the budget at 12 ms, after 24 rows, so the last 8 rows need one more
  // request.
  stepped.block.stepNanos = 10000000;  // 10 ms; each batch of 8 rows "takes" 4 ms
  const uint32_t response = stepped.Run();
  // The hook and clock are global, so both are removed before the ASSERT below, which could
  // otherwise return and leave them set for later tests.
  jpg::SetBatchHookForTests(nullptr);
  os::SetTestClock(nullptr);
  ASSERT_EQ(response, jpg::kRespDone);
  // Execute asks for the put queue; then 32 rows in batches of 8, three batches a request.
  EXPECT_EQ(stepped.requests, 3);
  Decode whole(BlocksJpeg(), kWidth, 0);
  ASSERT_EQ(whole.Run(), jpg::kRespDone);
  EXPECT_EQ(whole.requests, 2);
  EXPECT_EQ(stepped.output, whole.output);
}

TEST(JpegLibrary, ResumesWhenMoreInputArrives) {
  const std::vector<uint8_t> bytes = BlocksJpeg();
  Decode fed(bytes, kWidth, 0, false);
  // Only the first 50 bytes are offered, though the buffer already holds the whole file.
  fed.block.get.rear = fed.block.get.start + 50;
  uint32_t response = jpg::Pegasus(&fed.block, jpg::kReqInitialise);
  bool executing = false;
  int hungry = 0;
  // Done arrives twice, first for Initialise and then for Execute; the flag tells them apart.
  while (response != jpg::kRespDone || !executing) {
    ASSERT_FALSE(response == jpg::kRespStatus && fed.block.status < 0) << fed.block.status;
    if (response == jpg::kRespDone) {
      executing = true;
      response = jpg::Pegasus(&fed.block, jpg::kReqExecute);
      continue;
    }
    if (response == jpg::kRespGetMore) {
      ++hungry;
      // Everything before the front has been taken; the rest must still be there.
      ASSERT_LE(fed.block.get.front, fed.block.get.rear);
      fed.block.get.rear = std::min(fed.block.get.rear + 50, fed.block.get.end);
      // Set only once the last byte is visible, since it tells the decoder that nothing more will
      // come.
      if (fed.block.get.rear == fed.block.get.end) fed.block.get.flags = jpg::kQueueAllInput;
    }
    if (response == jpg::kRespPutRows && fed.block.put.start == nullptr) fed.GivePutQueue();
    response = jpg::Pegasus(&fed.block, jpg::kReqContinue);
  }
  // Guards against the test passing without the decoder having paused repeatedly.
  EXPECT_GT(hungry, 3);
  ExpectBlocks(fed);
}

TEST(JpegLibrary, TruncatedInputIsAnErrorNeverAPaddedPicture) {
  const std::vector<uint8_t> bytes = BlocksJpeg();
  // The cuts fall inside the start marker, right after it, in the headers and data, and around the
  // two-byte end marker: size - 2 removes just that marker and size - 1 halves it.
  for (const size_t keep :
       {size_t{1}, size_t{2}, size_t{3}, size_t{20}, size_t{200}, bytes.size() / 2,
        bytes.size() - 10, bytes.size() - 2, bytes.size() - 1}) {
    Decode cut(std::vector<uint8_t>(bytes.begin(), bytes.begin() + keep), kWidth, 0);
    EXPECT_EQ(cut.Run(), jpg::kRespStatus) << keep;
    EXPECT_LT(cut.block.status, 0) << keep;
  }
}

TEST(JpegLibrary, NamesWhatIsWrongWithTheData) {
  std::vector<uint8_t> marker = BlocksJpeg();
  const std::array<uint8_t, 6> unknown = {0xFF, 0x02, 0x00, 0x04, 0x00, 0x00};
  // Goes in after the two-byte start marker. The length 4 counts itself and two data bytes, so the
  // segment is well formed and only its marker code is at fault.
  marker.insert(marker.begin() + 2, unknown.begin(), unknown.end());
  const std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13};
  struct Case {
    std::vector<uint8_t> bytes;
    int32_t status;
  };
  for (const Case& c : {Case{marker, jpg::kStatusUnknownMarker}, Case{png, jpg::kStatusNotJpeg}}) {
    Decode decode(c.bytes, kWidth, 0);
    EXPECT_EQ(decode.Run(), jpg::kRespStatus);
    EXPECT_EQ(decode.block.status, c.status);
    // After a failure the decode stays failed until it is terminated.
    EXPECT_EQ(jpg::Pegasus(&decode.block, jpg::kReqContinue), jpg::kRespStatus);
    EXPECT_EQ(decode.block.status, c.status);
  }
}

TEST(JpegLibrary, RefusesBlocksAndRequestsOutOfOrder) {
  Decode version(BlocksJpeg(), kWidth, 0);
  // Each case spoils one thing in an otherwise valid setup, so the status can be tied to it.
  version.block.version = 12;
  EXPECT_EQ(jpg::Pegasus(&version.block, jpg::kReqInitialise), jpg::kRespStatus);
  EXPECT_EQ(version.block.status, jpg::kStatusBadBlock);
  Decode bits(BlocksJpeg(), kWidth, 0);
  bits.block.bitCount = 16;
  EXPECT_EQ(jpg::Pegasus(&bits.block, jpg::kReqInitialise), jpg::kRespStatus);
  EXPECT_EQ(bits.block.status, jpg::kStatusBadBlock);
  Decode early(BlocksJpeg(), kWidth, 0);
  EXPECT_EQ(jpg::Pegasus(&early.block, jpg::kReqExecute), jpg::kRespStatus);
  EXPECT_EQ(early.block.status, jpg::kStatusNotStarted);
  // A put queue too small for one row.
  Decode tight(BlocksJpeg(), kWidth, 0);
  ASSERT_EQ(tight.Drive(jpg::kReqInitialise), jpg::kRespDone);
  ASSERT_EQ(jpg::Pegasus(&tight.block, jpg::kReqExecute), jpg::kRespPutRows);
  // A row needs 144 bytes.
  std::vector<uint8_t> small(10);
  tight.block.put = {small.data(), small.data() + small.size(), small.data(), small.data(), 0};
  EXPECT_EQ(jpg::Pegasus(&tight.block, jpg::kReqContinue), jpg::kRespStatus);
  EXPECT_EQ(tight.block.status, jpg::kStatusBadPutQueue);
  // Terminate twice, and terminate without a decode, are harmless.
  EXPECT_EQ(jpg::Pegasus(&tight.block, jpg::kReqTerminate), jpg::kRespDone);
  EXPECT_EQ(jpg::Pegasus(&tight.block, jpg::kReqTerminate), jpg::kRespDone);
}

// Garbled copies: each either decodes or ends in an error; none crashes, hangs or writes
// outside the put queue (the sanitizers watch).
TEST(JpegLibrary, GarbledInputEndsCleanly) {
  const std::vector<uint8_t> bytes = BlocksJpeg();
  // A fixed seed makes every run garble the same bytes, so a failing round can be repeated.
  uint32_t state = 12345;
  auto next = [&state] {
    state = state * 1103515245u + 12345u;
    // The high bits are used because the low bits of such a generator repeat after short periods.
    return state >> 16;
  };
  int failures = 0;
  for (int round = 0; round < 300; ++round) {
    std::vector<uint8_t> garbled = bytes;
    const int flips = 1 + static_cast<int>(next() % 6);
    for (int i = 0; i < flips; ++i) garbled[next() % garbled.size()] = static_cast<uint8_t>(next());
    Decode decode(garbled, kWidth, round % 2 ? jpg::kOutBottomRowFirst : 0);
    const uint32_t response = decode.Run();
    ASSERT_TRUE(response == jpg::kRespDone ||
                (response == jpg::kRespStatus && decode.block.status < 0))
        << round << " " << response;
    if (response != jpg::kRespDone) ++failures;
  }
  // Shows that the garbling really reaches the error paths: more than 30 of the 300 rounds must
  // fail.
  EXPECT_GT(failures, 30);
}

}  // namespace
