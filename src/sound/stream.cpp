/*
 * Plays one streamed file at a time through a looping ring buffer. Starting a stream decodes its
 * first chunk into a new ring; each later feed decodes at most one more behind the previous one,
 * once the play cursor has left room for it. The play, queue, feed and stop calls share record 0
 * of a single state struct, whose write position, part and chunk count say where the next chunk
 * comes from and goes to. Calls that change the record take the guard first, because file reads
 * can call back into the feeder.
 */
#include "sound/stream.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/bytes.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/options.h"
#include "core/services.h"
#include "platform/audio.h"
#include "platform/statereset.h"
#include "sound/driver.h"
#include "sound/manager.h"

namespace {

constexpr u16 kOptMaster = 13;
constexpr u16 kOptAmbient = 15;
constexpr u16 kOptMusic = 16;
constexpr u16 kOptSound = 18;
constexpr u16 kOptAmbientOn = 20;
constexpr u16 kOptMusicOn = 21;
constexpr u32 kHeaderBytes = 16;
constexpr size_t kNameMax = 80;

struct Header {
  u32 magic = 0;
  u32 count0 = 0;
  u32 count1 = 0;
  u32 size0 = 0;
  u32 size1 = 0;
};

// One stream's file, ring and position. With the defaults it is idle: no file, no ring, no loop
// position.
struct Record {
  std::vector<u8> chunk;
  u32 part = 0;
  u32 chunksRead = 0;
  u32 count0 = 0;
  u32 count1 = 0;
  u32 size0 = 0;
  u32 size1 = 0;
  u32 writePosition = 0;
  u32 bytesRead = 0;
  // 1 while the play cursor must still wrap before reaching endPosition counts as the end.
  u32 endWrap = 0;
  i32 loopPosition = -1;
  u32 endPosition = 0;
  // Passes still to be written: -1 repeats without end, since only positive values are counted
  // down; 0 means the last pass is in the ring and only the cursor's arrival at endPosition is
  // awaited.
  i32 passesLeft = 0;
  int file = -1;
  u32 readAheadLimit = 0;
  aud::Buffer* ring = nullptr;
  i32 volume = 0;
  // The file has a single part-0 chunk and no part 1: its first pass ended at the open.
  bool passDoneAtOpen = false;
};

// The streams' state: one struct, which the tests' one reset makes fresh after stopping both.
struct SndStreamState {
  // Record 0 carries the stream; record 1 is only given the driver volume and stopped at a reset.
  std::array<Record, 2> records{};
  bool guard = false;
  std::array<char, kNameMax + 1> name{};
  u32 lastServiceRate = 0;
  u32 lastRate = 0;
  u16 service = 0;
  float limitSeconds = 4.0f;
  u16 kind = 1;
};
SndStreamState gSndStream;

// Holds the feed guard for a scope: a nested feed (from the file layer's reads, which service
// sound) must not touch a record that is being changed.
class Guard {
 public:
  // Only the outermost Guard clears the flag, so one made inside another leaves the protection in
  // force when it ends.
  Guard() : held_(!gSndStream.guard) { gSndStream.guard = true; }
  ~Guard() {
    if (held_) gSndStream.guard = false;
  }
  bool held() const { return held_; }

 private:
  bool held_;
};

bool On(u16 option) { return OptGetOption(option) != 0; }


bool ChunkSizeFits(u32 size) {
  // The least size, 8, gives 4 * 8 - 16 = 16 bytes of samples; the greatest, 262148, gives 1048576
  // and fills the ring exactly. The 64-bit product keeps a huge size from wrapping round to a
  // small one.
  return size >= 8 && size % 4 == 0 && u64{size} * 4 - 16 <= kSndRingBytes;
}

// A header that describes a stream the feeder can play.
bool Playable(const Header& header) {
  if (header.magic != kSndStreamMagic || header.count0 == 0 || !ChunkSizeFits(header.size0)) return false;
  // Feed reads chunks of both parts into one buffer sized from size0, so a larger part-1 chunk
  // would run past its end.
  if (header.count1 != 0 && (!ChunkSizeFits(header.size1) || header.size1 > header.size0)) return false;
  return true;
}

// Opens `name` and reads its header. False when the file cannot be opened (nothing plays);
// a short header is fatal.
bool OpenFile(const char* name, int* file, Header* header) {
  std::array<char, 512> path{};
  std::snprintf(path.data(), path.size(), "%s", name);
  *file = -1;
  if (FilOpen(file, path.data(), kFilRead) != kErrNone || *file < 0) {
    *file = -1;
    return false;
  }
  u8 bytes[kHeaderBytes] = {};
  if (FilRead(*file, bytes, kHeaderBytes) != static_cast<i32>(kHeaderBytes)) {
    FilClose(*file);
    *file = -1;
    ErrFatalError(kErrAmbientFile);
    return false;
  }
  header->magic = ReadLeU32(bytes);
  header->count0 = ReadLeU16(bytes + 4);
  header->count1 = ReadLeU16(bytes + 6);
  header->size0 = ReadLeU32(bytes + 8);
  header->size1 = ReadLeU32(bytes + 12);
  return true;
}

void TakeHeader(Record& record, const Header& header) {
  record.count0 = header.count0;
  record.count1 = header.count1;
  record.size0 = header.size0;
  record.size1 = header.count1 != 0 ? header.size1 : 0;
}

void CopyName(const char* name) { std::snprintf(gSndStream.name.data(), gSndStream.name.size(), "%s", name); }

// Also valid on an idle record, where both handles are skipped. The volume outlives the reset
// because OpenRecord gives it to the next ring.
void StopRecord(Record& record) {
  // A device lets its buffers go with it: once the driver is down the ring is gone already.
  if (record.ring != nullptr && SndDrvIsUp()) {
    aud::Stop(record.ring);
    aud::Release(record.ring);
  }
  if (record.file >= 0) FilClose(record.file);
  const i32 volume = record.volume;
  record = Record{};
  record.volume = volume;
}

// Loads the first chunk of the file into a new ring. False when nothing is to play.
bool OpenRecord(Record& record, const char* name, u16 limit) {
  CopyName(name);
  int file = -1;
  Header header;
  if (!OpenFile(name, &file, &header)) return false;
  if (!Playable(header)) {
    FilClose(file);
    return false;
  }
  // From here the record owns the file and soon the ring, so a later failure just returns false
  // and leaves the release to the caller's StopRecord.
  record.file = file;
  record.chunk.assign(size_t{header.size0} + 16, 0);
  record.ring = SndDrvCreateBuffer(kSndRingBytes);
  if (record.ring == nullptr) return false;
  aud::SetVolume(record.ring, record.volume);
  void* region = nullptr;
  u32 regionBytes = 0;
  if (aud::Lock(record.ring, 0, kSndRingBytes, &region, &regionBytes, nullptr, nullptr, aud::kLockEntireBuffer) !=
      aud::kOk) {
    return false;
  }
  std::fill(record.chunk.begin(), record.chunk.end(), 0);
  FilRead(file, record.chunk.data(), header.size0);
  SndDecodeWords(record.chunk.data() + 4, (header.size0 - 4) / 4, 0, static_cast<i16*>(region));
  TakeHeader(record, header);
  // A first chunk that fills the whole ring puts the write position back at 0.
  record.writePosition = (4 * header.size0 - 16) % kSndRingBytes;
  record.bytesRead = header.size0;
  record.part = 0;
  record.chunksRead = 1;
  record.loopPosition = -1;
  record.readAheadLimit = limit;
  // The only part-0 chunk is already used, so the next one is the first of part 1 or, without a
  // part 1, the first of the next pass.
  if (record.count0 == 1) {
    record.part = 1;
    record.chunksRead = 0;
    if (record.count1 == 0) {
      // The whole pass is in the ring already: the next read starts the next pass.
      record.part = 0;
      record.passDoneAtOpen = true;
      record.bytesRead = 0;
      FilSeek(file, kHeaderBytes, SEEK_SET);
    }
  }
  aud::Unlock(record.ring, region, regionBytes, nullptr, 0);
  return true;
}

// Forward distance round the ring: from 1048000 to 1000 is 1000 + 1048576 - 1048000 = 1576 bytes.
// Equal positions give 0.
u32 Ahead(u32 from, u32 to) { return to >= from ? to - from : to + kSndRingBytes - from; }

void Feed(Record& record) {
  if (record.ring == nullptr || SndIsEnabled() == 0) return;
  u32 status = 0;
  aud::GetStatus(record.ring, &status);
  if (!(status & aud::kStatusPlaying)) return;
  u32 play = 0;
  aud::GetCurrentPosition(record.ring, &play, nullptr);
  if (record.passesLeft == 0) {
    if (play >= record.endPosition && record.endWrap == 0) {
      // Stopping resets this very record and releases its ring, so nothing below may run
      // afterwards.
      SndStopStream();
      return;
    }
    if (play < record.endPosition) record.endWrap = 0;
  }
  if (record.readAheadLimit != 0) {
    // At 88200 bytes a second the 1.5 s limit is 132300 bytes ahead and the 4.0 s limit 352800.
    const float ahead = static_cast<float>(Ahead(play, record.writePosition)) / kSndRingBytesPerSecond;
    if (ahead > gSndStream.limitSeconds) return;
  }
  const u32 size = record.part == 0 ? record.size0 : record.size1;
  const u32 write = record.writePosition;
  const u32 decoded = 4 * size - 16;
  u32 first = size;
  u32 rest = 0;
  if (play < write) {
    if (kSndRingBytes - write < decoded) {
      // Splits the chunk where the ring ends; the added 4 are the skipped bytes at its head. With
      // size 40000 and write 1000000, 48576 bytes remain, so first is 12148 and rest 27852: 48576
      // + 111408 = 159984 bytes, which is the decoded size. The part at the ring's start must end
      // before the play cursor.
      first = (kSndRingBytes - write) / 4 + 4;
      rest = size - first;
      if (!(4 * rest < play)) return;
    }
  } else if (play - write < 4 * size) {
    return;
  }
  void* region1 = nullptr;
  void* region2 = nullptr;
  u32 bytes1 = 0;
  u32 bytes2 = 0;
  // Locking comes before the read, so a failed lock leaves the file position and counters alone
  // and the next feed tries the same chunk.
  if (decoded != 0 &&
      aud::Lock(record.ring, write, decoded, &region1, &bytes1, &region2, &bytes2, 0) != aud::kOk) {
    return;
  }
  // After the last pass nothing is read, and the zeroed buffer is decoded in place of the previous
  // chunk's data.
  std::fill(record.chunk.begin(), record.chunk.begin() + size, 0);
  if (record.passesLeft != 0) FilRead(record.file, record.chunk.data(), size);
  const u32 state = SndDecodeWords(record.chunk.data() + 4, (first - 4) / 4, 0, static_cast<i16*>(region1));
  // The decoder state is carried over, since the deltas after the split continue from the last
  // sample before it.
  if (rest != 0) SndDecodeWords(record.chunk.data() + first, rest / 4, state, static_cast<i16*>(region2));
  record.writePosition = write + decoded;
  if (record.writePosition >= kSndRingBytes) record.writePosition -= kSndRingBytes;
  record.bytesRead += size;
  ++record.chunksRead;
  const u32 partCount = record.part == 0 ? record.count0 : record.count1;
  if (record.chunksRead >= partCount) {
    record.part ^= 1;
    record.chunksRead = 0;
    // An empty part is skipped: with count1 0, part goes 0, 1 and back to 0, which ends the pass.
    if ((record.part == 0 ? record.count0 : record.count1) == 0) record.part ^= 1;
    if (record.part == 0) {
      record.bytesRead = 0;
      // The next pass will begin at this ring position.
      record.loopPosition = static_cast<i32>(record.writePosition);
      FilSeek(record.file, kHeaderBytes, SEEK_SET);
      if (record.passesLeft > 0) {
        --record.passesLeft;
        if (record.passesLeft == 0) {
          record.endPosition = record.writePosition;
          // The cursor has to wrap before it can reach an end that lies behind it: a last
          // chunk split over the ring's end, or one written while the writer was a lap ahead.
          record.endWrap = record.endPosition < play ? 1 : 0;
        }
      }
    }
  }
  if (decoded != 0) aud::Unlock(record.ring, region1, bytes1, region2, bytes2);
}

}  // namespace

void SndSetStreamFormat(u32 rate, u16 n) {
  if (SndIsAvailable() == 0) return;
  for (u32 group = 0; group < 3; ++group) SndSetGroupRate(group, rate);
  // The driver's actual rate is compared too, so a repeated request still goes through if the
  // output runs at another rate.
  if (n == gSndStream.lastServiceRate && rate == gSndStream.lastRate && SndDrvOutputRate() == rate) return;
  gSndStream.lastServiceRate = n;
  gSndStream.lastRate = rate;
  SndDrvSetOutputFormat(rate, 0, 2u * n);
}

void SndPlayStreamFile(const char* name, u16 kind, u16 loop, u16 readAheadLimit) {
  if (SndIsEnabled() == 0 || SndIsAvailable() == 0 || name == nullptr) return;
  // Taken before the old stream is stopped, so no feed sees a half-built record.
  Guard guard;
  SndStopStream();
  Record& record = gSndStream.records[0];
  if (!OpenRecord(record, name, readAheadLimit)) {
    StopRecord(record);
    return;
  }
  const float f = static_cast<float>(OptGetOption(kOptMaster)) / 127.0f;
  const u16 option = kind == 1 ? kOptMusic : kOptAmbient;
  const float divisor = kind == 1 ? 2.0f : 1.0f;
  // Music gets half the level of ambience: with master at 127, option value 101 gives 50 for music
  // and 101 for ambience.
  SndSetGroupVolume(1, static_cast<i32>(std::trunc(static_cast<float>(OptGetOption(option)) * f / divisor)));
  gSndStream.kind = kind == 1 ? 1 : 0;
  // With the option off the file stays open and the ring filled but not playing, and Feed leaves
  // such a ring alone.
  if (!On(kOptSound) || !On(kind == 1 ? kOptMusicOn : kOptAmbientOn)) return;
  SndSetStreamVolumes();
  aud::SetCurrentPosition(record.ring, 0);
  aud::Play(record.ring, true);
  // Set after playing starts, which the guard allows: a feed seeing passesLeft and endPosition
  // both 0 would stop the stream at once.
  record.passesLeft = loop ? -1 : 1;
  // The first pass ended while opening, where Feed could not record it, so its loop point and end
  // are set here.
  if (record.passDoneAtOpen) {
    record.loopPosition = static_cast<i32>(record.writePosition);
    if (!loop) {
      record.passesLeft = 0;
      record.endPosition = record.writePosition;
      record.endWrap = 0;
    }
  }
}

i32 SndQueueStreamFile(const char* name, u16 loop, i32* distance) {
  Record& record = gSndStream.records[0];
  if (SndIsEnabled() == 0 || SndIsAvailable() == 0 || record.file < 0 || !On(kOptSound) || !On(kOptMusicOn) ||
      name == nullptr) {
    return 1;
  }
  Guard guard;
  CopyName(name);
  // Only between passes can the file be exchanged. Ring and write position are kept, so the new
  // file's first chunk follows the old one's last sample directly.
  if (record.part != 0 || record.chunksRead != 0) return 0;
  FilClose(record.file);
  record.file = -1;
  Header header;
  int file = -1;
  if (!OpenFile(name, &file, &header) || !Playable(header)) {
    if (file >= 0) FilClose(file);
    // The old file is closed by now, so a failed chain ends the stream at once, including what was
    // still to be heard.
    SndStopStream();
    return 1;
  }
  record.file = file;
  record.chunk.assign(size_t{header.size0} + 16, 0);
  TakeHeader(record, header);
  record.passDoneAtOpen = false;
  record.readAheadLimit = 0;
  // This also revives a once-only stream that was just waiting for its end.
  record.passesLeft = loop ? -1 : 1;
  if (distance != nullptr) {
    u32 play = 0;
    aud::GetCurrentPosition(record.ring, &play, nullptr);
    *distance = static_cast<i32>(Ahead(play, record.writePosition) / 4);
  }
  return 1;
}

void SndStopStream() { StopRecord(gSndStream.records[0]); }

void SndFeedStream() {
  // A nested call returns before making a Guard of its own, leaving the outer call's work
  // undisturbed.
  if (gSndStream.guard) return;
  Guard guard;
  Feed(gSndStream.records[0]);
}

void SndSetStreamService(u16 on) {
  gSndStream.service = on ? 1 : 0;
  // The limit counts only for streams started with readAheadLimit set; a queued file clears that.
  gSndStream.limitSeconds = on ? 1.5f : 4.0f;
}

u16 SndGetStreamService() { return gSndStream.service; }

i32 SndStreamLoopPointWithin(float seconds, i32* rate) {
  const Record& record = gSndStream.records[0];
  if (record.ring == nullptr || !On(kOptSound) || !On(kOptMusicOn) || record.loopPosition < 0) return 1;
  u32 play = 0;
  aud::GetCurrentPosition(record.ring, &play, nullptr);
  // A loop point just passed counts as nearly a full ring away: 100 bytes behind the cursor gives
  // 1048476 bytes, about 11.9 s.
  const float ahead = static_cast<float>(Ahead(play, static_cast<u32>(record.loopPosition))) / kSndRingBytesPerSecond;
  if (ahead <= seconds) {
    if (rate != nullptr) *rate = 44100;
    return 1;
  }
  return 0;
}

i32 SndStreamAtChunkStart() {
  const Record& record = gSndStream.records[0];
  // True after the first chunk of either part, until the next chunk is written.
  if (record.file >= 0 && On(kOptSound) && On(kOptMusicOn)) return record.chunksRead == 1 ? 1 : 0;
  return 1;
}

u16 SndStreamKind() { return gSndStream.kind; }

void SndSetStreamDriverVolume(i32 volume) {
  for (Record& record : gSndStream.records) {
    // Kept even without a ring, so that a stream opened later starts at this volume.
    record.volume = volume;
    if (record.ring != nullptr) aud::SetVolume(record.ring, volume);
  }
}

SndStreamView SndViewStream() {
  const Record& record = gSndStream.records[0];
  SndStreamView view;
  view.open = record.file >= 0;
  view.ring = record.ring;
  view.part = record.part;
  view.chunksRead = record.chunksRead;
  view.writePosition = record.writePosition;
  view.loopPosition = record.loopPosition;
  view.endPosition = record.endPosition;
  view.passesLeft = record.passesLeft;
  view.endWrap = record.endWrap;
  view.volume = record.volume;
  return view;
}

// Core reaches this module through its table of services (core/services.h).
const CoreServicesFiller kStreamFillsCoreServices([](CoreServices& s) {
  s.feedStream = SndFeedStream;
});

// Joins the tests' one reset (platform/statereset.h): both streams stopped (their files closed,
// their rings let go while the device still holds them), then a fresh state.
const StateReset kSndStreamReset(kStateLayerSound, [] {
  for (Record& record : gSndStream.records) StopRecord(record);
  // StopRecord preserves the volume, so this assignment is what returns it to 0.
  gSndStream = SndStreamState{};
});
