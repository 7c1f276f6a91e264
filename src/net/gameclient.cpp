// The game client; see gameclient.h.
#include "net/gameclient.h"

#include <algorithm>
#include <array>
#include <utility>
#include <atomic>
#include <cstring>
#include <vector>

#include "core/errors.h"
#include "core/memory.h"
#include "course/course.h"
#include "display/screen.h"
#include "net/flowcon.h"
#include "net/forward.h"
#include "net/gameserver.h"
#include "net/lobbyclient.h"
#include "net/logonrecord.h"
#include "net/membertree.h"
#include "net/netcore.h"
#include "net/netreset.h"
#include "net/nettrace.h"
#include "net/router.h"
#include "net/zamp.h"
#include "platform/system.h"
#include "sim/swing.h"
#include "window/window.h"
#include "window/winloop.h"

namespace {

// Header offsets.
enum : u32 {
  // Offsets in bytes from the start of the header. The fields are packed without padding: the
  // start at 6 takes 12 bytes, so the aim follows at 18, and the one-byte flags at 24 put the
  // length at the odd offset 25. Multi-byte fields are therefore written and read a byte at a
  // time, never through a cast pointer. Sender and receiver share these offsets, so moving one
  // changes the wire format.
  kHdrVersion = 0,
  kHdrDefault = 2,
  kHdrHole = 4,
  kHdrClub = 5,
  kHdrStart = 6,
  kHdrAimX = 18,
  kHdrLie = 20,
  kHdrSetting = 22,
  kHdrFlags = 24,
  kHdrLength = 25,
  kHdrTotal = 27,
  kHdrOffset = 31,
  kHdrStatus = 35,
  kHdrRest = 37,
  kHdrRestLie = 49,
  // In the header's spare bytes, which a receiver that knows nothing of them ignores: the
  // shot's last playable point (3 x i32) and whether it is told (1).
  kHdrLastPlayable = 51,
  kHdrLastPlayableTold = 63,
};

// What a wait reports when it ended without an accepted shot: broken off by the quit or the end of
// the role, or closed by RefuseShot.
constexpr u16 kStatusNone = 3;
constexpr MemoryId kShotOwner = MID_DATA;

// Main-thread state, except that the clock-sync thread reads the server address from it. A wait
// flag is 1 while its message is still awaited; the handler stores the data and sets the flag to
// 0, and the wait that collects the data sets it back to 1.
struct GameClientState {
  NetGameServices services;
  NetAddress server{};
  // Wait flags: the swing and the shuffle stay armed between waits, so that what arrives before
  // its wait is kept; the next hole too (it may come before its wait starts).
  u16 swingWait = 1;
  u16 shuffleWait = 1;
  u16 nextHoleWait = 1;
  // This flag and syncWait start at 0: the wait itself raises them, so a message that comes before
  // that is not remembered.
  u16 semaphoreWait = 0;
  u16 syncWait = 0;
  u16 hole = 0;
  std::array<u8, kShuffleSize> shuffle{};
  // The shot being assembled.
  MemHandle shot = 0;
  // Points into the block of the handle above and is valid only while that handle is held; the two
  // are set and cleared together.
  u8* shotBytes = nullptr;
  u16 assembling = 0;
  u32 assembled = 0;  // bytes of the shot that have arrived, each counted once
  u32 total = 0;
  std::vector<u8> covered;  // one flag a byte of the shot: 1 once a piece has brought it
  // What the last shot left.
  u16 status = kStatusNone;
  WorldPos rest{};
  LieWord restLie = 0;
  WorldPos lastPlayable{};
  bool lastPlayableTold = false;
  // Tick of the last sign of life from the server. 0 means none yet, and GclCheckConnection
  // reports no silence until there has been one.
  u32 lastContact = 0;
  // A machine of the game was lost (command 221): the game that ends is over for that reason.
  u16 memberLost = 0;
  u32 nextKeepAlive = 0;
  u16 silenceReported = 0;
  // Counts attempts, failed ones included; the clock-sync thread's requests are not counted.
  u32 packetsBuilt = 0;
  u16 machines = 0;
};
GameClientState gGameClient;

// The clock-sync thread and the flags it shares with the main thread.
std::atomic<u16> gSynced{0};
// The main thread clears it to ask the thread to end, and the thread clears it on its way out. The
// handle below belongs to the main thread and is still to be joined after the thread has ended by
// itself.
std::atomic<bool> gSyncRun{false};
os::Thread* gSyncThread = nullptr;

// Besides the block it clears the assembly counters and the coverage flags, so that the next piece
// starts a new shot.
void FreeShot() {
  if (gGameClient.shot != 0) MemFreeMemory(&gGameClient.shot);
  gGameClient.shot = 0;
  gGameClient.shotBytes = nullptr;
  gGameClient.assembling = 0;
  gGameClient.assembled = 0;
  gGameClient.total = 0;
  gGameClient.covered.clear();
}

// Run once by the network's reset, in its order (net/netreset.h).
void ResetGameClient() {
  // The thread reads the server address from the state replaced below, so it has to be joined
  // first.
  GclStopClockSync();
  // The reset can run while the memory manager is not up; the handle is then simply forgotten with
  // the rest of the state.
  if (MemIsInitialised()) FreeShot();
  // The installed game services go too: after a reset they have to be installed again before a
  // shot can be described or replayed.
  gGameClient = GameClientState{};
  gSynced = 0;
}

NetAddress Own() {
  NetAddress own{};
  NETGetOwnAddress(&own);
  return own;
}

// The usual way to the game server. Messages for another address call NETSendElements themselves,
// since this one has a fixed destination and gives up when the game client role is not running.
u16 Send(u8 command, std::initializer_list<NetElement> elements, bool ack, const char* failure,
         u8 owner = 100) {
  if (NETIsRoleRunning(kRoleGameClient) == 0) return kNetFailed;  // no game to tell
  ++gGameClient.packetsBuilt;
  return NETSendElements(command, gGameClient.server, Own(), kClassGameServer, elements, ack, owner, failure);
}

// Low byte first, the order in which ZampGetU16 reads the header back: 0x1234 is stored as 34 12.
void Put16(u8* p, u16 v) {
  p[0] = static_cast<u8>(v);
  p[1] = static_cast<u8>(v >> 8);
}
void Put32(u8* p, u32 v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<u8>(v >> (8 * i));
}
// Writes 12 bytes. The casts keep the bit pattern of negative coordinates, so GetPos gets -1 back
// from FF FF FF FF.
void PutPos(u8* p, const WorldPos& w) {
  Put32(p, static_cast<u32>(w.x));
  Put32(p + 4, static_cast<u32>(w.y));
  Put32(p + 8, static_cast<u32>(w.z));
}
WorldPos GetPos(const u8* p) {
  return {static_cast<Fixed>(ZampGetU32(p)), static_cast<Fixed>(ZampGetU32(p + 4)),
          static_cast<Fixed>(ZampGetU32(p + 8))};
}

// The common loop of the waits: one input pass, and a wait for the client event after an idle
// one. A wait also ends when the game client stops or the program quits, so that no wait
// outlives the game.
void WaitWhile(const u16& flag) {
  // The flag is taken by reference because a handler clears it while this loop runs.
  while (flag != 0) {
    // Breaking off leaves the flag nonzero, which is how a caller tells an abandoned wait from an
    // answered one.
    if (WinGetQuitFlag() != 0 || NETIsRoleRunning(kRoleGameClient) == 0) break;
    const u16 idle = WinProcessInput(0);
    // The flag is tested again because the input pass may just have cleared it; sleeping then
    // would delay an answer that is already here.
    if (idle == 1 && flag != 0) NETWaitClientEvent();
  }
}

// ---- the shot --------------------------------------------------------------------------------------

std::array<u8, kNetShotHeaderSize> MakeHeader(u16 status, const WorldPos* rest, LieWord restLie) {
  // Starts from zeroes, so a service that is not installed leaves its field 0. Flags, length,
  // total and offset differ from piece to piece or depend on the data, and GclSendShotBlock fills
  // them in.
  std::array<u8, kNetShotHeaderSize> h{};
  Put16(&h[kHdrVersion], kShotVersion);
  Put16(&h[kHdrDefault], kShotDefaultVersion);
  h[kHdrHole] = CrsGetCurrentHole();
  const NetGameServices& s = gGameClient.services;
  if (s.club) h[kHdrClub] = s.club();
  WorldPos start{};
  if (s.ballPosition) s.ballPosition(&start);
  // Computed unsigned so that an overflow wraps instead of being undefined. A shift of 2 adds
  // 131072 to x, a shift of 0 changes nothing.
  start.x = static_cast<i32>(static_cast<u32>(start.x) + static_cast<u32>(os::TestShotStartShift()) * 65536u);
  PutPos(&h[kHdrStart], start);
  if (s.aimScreenX) Put16(&h[kHdrAimX], static_cast<u16>(s.aimScreenX()));
  if (s.lie) Put16(&h[kHdrLie], s.lie());
  if (s.shotSetting) Put16(&h[kHdrSetting], s.shotSetting());
  Put16(&h[kHdrStatus], status);
  if (rest) PutPos(&h[kHdrRest], *rest);
  Put16(&h[kHdrRestLie], restLie);
  if (s.lastPlayablePoint) {
    WorldPos point{};
    s.lastPlayablePoint(&point);
    PutPos(&h[kHdrLastPlayable], point);
    // Without the service this byte stays 0, and the receiver then ignores the point instead of
    // taking zeroes for a position.
    h[kHdrLastPlayableTold] = 1;
  }
  return h;
}

// The swing wait ends without a shot, and the game cannot go on: the machines would play two
// different games from here. This machine leaves it as when a player leaves: the game server is
// told that this machine's part is broken (it drops it and tells every other machine, which end
// the game and say why), and the game ends here the same way.
void RefuseShot() {
  FreeShot();
  // Lets the swing wait return, with the status set below, instead of looping for a shot that will
  // not be accepted.
  gGameClient.swingWait = 0;
  gGameClient.status = kStatusNone;
  const NetAddress own = Own();
  ++gGameClient.packetsBuilt;
  NETSendElements(kGameBroken, gGameClient.server, own, kClassGameServer, {{ZAMP_ID_SUBJECT, own.data(), 10}}, true,
                  100, "Gameclt : GclReceiveSwing : Send Failed ");
  // Set before the event is posted, so that whoever handles the game's end already finds the
  // reason through GclTakeMemberLost.
  gGameClient.memberLost = 1;
  NETPostEvent(kNetEventGameOver, 0);
  // The other two waits are released as well, or this machine could sit in one of them for a
  // message of a game it has left.
  gGameClient.nextHoleWait = 0;
  gGameClient.semaphoreWait = 0;
}

// This machine can play the shot from its start (the game says so).
bool StartFitsHere(const u8* h) {
  // Without the service there is nothing to test against, and the start is accepted.
  if (gGameClient.services.shotStartFits == nullptr) return true;
  const WorldPos start = GetPos(h + kHdrStart);
  if (gGameClient.services.shotStartFits(&start)) return true;
  NETDebugPrint("Gameclt : GclReceiveSwing : the shot's start %d %d %d does not fit this machine's hole\n",
                start.x, start.y, start.z);
  return false;
}

bool HeaderBelongsHere(const u8* h) {
  // All three fields are checked even after one has failed, so that the trace shows every mismatch
  // at once.
  bool ok = true;
  if (ZampGetU16(h + kHdrVersion) != kShotVersion) {
    NETDebugPrint("Invalid rec header version for network shot\n");
    ok = false;
  }
  // The player's hole from the game takes precedence; the course's current hole stands in only
  // when that service is not installed.
  const u8 hole = gGameClient.services.playerHole ? gGameClient.services.playerHole() : CrsGetCurrentHole();
  if (h[kHdrHole] != hole) {
    NETDebugPrint("Invalid rec header Hole for network shot H=%d Valid=%d\n", h[kHdrHole], hole);
    ok = false;
  }
  if (ZampGetU16(h + kHdrDefault) != kShotDefaultVersion) {
    NETDebugPrint("Invalid rec Default version for network shot\n");
    ok = false;
  }
  return ok;
}

void ApplyShot(const u8* h, MemHandle block) {
  // Stays set for the whole replay: GclGetAppliedShotRest and GclGetAppliedShotLastPlayable answer
  // only while it is. A return added between here and the end has to clear it, or later shots of
  // this machine would be given the remote result.
  NETSetApplyingRemoteShot(1);
  // Where the sender's ball came to rest, known before the replay: the replay's own flight
  // ends there (GclGetAppliedShotRest), whatever this machine's arithmetic made of it.
  gGameClient.rest = GetPos(h + kHdrRest);
  gGameClient.restLie = ZampGetU16(h + kHdrRestLie);
  gGameClient.lastPlayable = GetPos(h + kHdrLastPlayable);
  gGameClient.lastPlayableTold = h[kHdrLastPlayableTold] == 1;
  const NetGameServices& s = gGameClient.services;
  const WorldPos start = GetPos(h + kHdrStart);
  // Ball, lie, club, setting and aim are put in place before the recording is loaded and played,
  // so the replay begins from the sender's situation rather than this machine's.
  if (s.setBallPosition) s.setBallPosition(&start);
  if (s.setLie) s.setLie(ZampGetU16(h + kHdrLie));
  if (s.setClub) s.setClub(h[kHdrClub]);
  if (s.setShotSetting) s.setShotSetting(ZampGetU16(h + kHdrSetting));
  if (s.setAimScreenX) s.setAimScreenX(static_cast<i16>(ZampGetU16(h + kHdrAimX)));
  // The block stays the caller's, which frees it afterwards. If it does not load, nothing is
  // played, but the rest position and status from the header stand and the wait still ends with
  // them.
  const ErrorCode loaded = s.replaySwing ? s.replaySwing(block, &start) : MouReplaySwing(block, &start);
  if (loaded != kErrNone) {
    NETDebugPrint("Gameclt : GclReceiveSwing : not a recorded shot\n");
  } else if (s.playNetworkSwing) {
    s.playNetworkSwing();
  }
  NETSetApplyingRemoteShot(0);
}

void ReceiveSwing(const ZampParsedPacket* parsed) {
  u8* element = nullptr;
  u32 length = 0;
  if (GetElement(parsed, ZAMP_ID_SHOT, &element, &length) != kZampOk) return;
  // Frees the element on each of the many returns below. The header pointer points into it and so
  // holds until this function ends, the replay included.
  struct Free {
    u8** p;
    ~Free() { FreeElement(p); }
  } freeElement{&element};
  // The flag is 0 from the moment a shot is complete until GclWaitForRemoteSwing has collected it,
  // so a further shot cannot overwrite a result that is still to be read. Pieces arriving in that
  // time are dropped, not queued.
  if (gGameClient.swingWait == 0) return;  // no wait is armed
  // Has to come before any header field is read.
  if (length < kNetShotHeaderSize) {
    NETDebugPrint("Gameclt : GclReceiveSwing : short piece %u\n", length);
    return;
  }
  const u8* h = element;
  const u32 pieceLength = ZampGetU16(h + kHdrLength);
  const u32 total = ZampGetU32(h + kHdrTotal);
  const u32 offset = ZampGetU32(h + kHdrOffset);
  const u8* piece = element + kNetShotHeaderSize;
  const bool several = (h[kHdrFlags] & 1) != 0;
  // The declared length must match what arrived, and the piece must lie within the total. The sum
  // is taken in 64 bits: in 32 bits, offset 0xFFFFFFF0 plus 32 would wrap to 16 and pass. A piece
  // sent alone must start at 0 and be the whole shot. The copying below relies on these checks for
  // its bounds.
  if (pieceLength != length - kNetShotHeaderSize || total > kShotMaxTotal ||
      static_cast<u64>(offset) + pieceLength > total || (!several && offset != 0) ||
      (!several && pieceLength != total)) {
    NETDebugPrint("Gameclt : GclReceiveSwing : bad piece %u at %u of %u\n", pieceLength, offset, total);
    return;
  }
  // What NETSendSwingAbort sends, and NETSendSwing when there is no recording. Version and hole
  // are not compared here, as there is nothing to replay.
  if (total == 0) {
    // No shot follows: the waiting caller gets the status alone.
    FreeShot();
    gGameClient.swingWait = 0;
    gGameClient.status = ZampGetU16(h + kHdrStatus);
    return;
  }
  if (several) {
    // Whichever piece arrives first allocates room for the whole shot; each one carries the total
    // and its own offset, so their order does not matter.
    if (gGameClient.assembling == 0) {
      FreeShot();
      if (MemAllocateMemory(total, &gGameClient.shot, &gGameClient.shotBytes, kShotOwner, 0) != 0) return;
      gGameClient.assembling = 1;
      gGameClient.total = total;
    } else if (total != gGameClient.total) {
      // Pieces of two different shots: neither can be trusted.
      NETDebugPrint("Gameclt : GclReceiveSwing : total changed %u %u\n", total, gGameClient.total);
      // Drops what was gathered together with this piece; the next piece starts a new assembly.
      FreeShot();
      return;
    }
    // The shot is complete when every one of its bytes has arrived: a repeated piece, or two
    // that overlap, bring some bytes twice and must not count them twice. The first copy of a
    // byte stays.
    if (gGameClient.covered.size() != total) gGameClient.covered.assign(total, 0);
    // With a total of 10, a piece for bytes 0 to 5 counts 6; one for bytes 4 to 9 then adds only
    // the 4 new ones, which makes 10 and completes the shot. Counting plain lengths would give 12.
    for (u32 i = 0; i < pieceLength; ++i) {
      if (gGameClient.covered[offset + i] != 0) continue;
      gGameClient.covered[offset + i] = 1;
      gGameClient.shotBytes[offset + i] = piece[i];
      ++gGameClient.assembled;
    }
    // The swing wait stays armed while pieces are outstanding.
    if (gGameClient.assembled < gGameClient.total) return;
  } else {
    FreeShot();
    if (MemAllocateMemory(pieceLength, &gGameClient.shot, &gGameClient.shotBytes, kShotOwner, 0) != 0) return;
    std::memcpy(gGameClient.shotBytes, piece, pieceLength);
  }
  // The byte counters keep their old values; they do no harm, because the next shot calls FreeShot
  // before it counts.
  gGameClient.assembling = 0;
  // The header tested and applied is that of the piece that completed the shot. This works because
  // the sender repeats the full header in each piece, differing only in flags, length and offset.
  if (!HeaderBelongsHere(h) || !StartFitsHere(h)) {
    RefuseShot();
    return;
  }
  gGameClient.swingWait = 0;
  gGameClient.status = ZampGetU16(h + kHdrStatus);
  // Ownership moves to a local handle before the replay, so that a FreeShot called during it
  // cannot release the block being played.
  MemHandle block = gGameClient.shot;
  gGameClient.shot = 0;
  gGameClient.shotBytes = nullptr;
  gGameClient.covered.clear();
  ApplyShot(h, block);
  MemFreeMemory(&block);
}

// ---- the other handlers ---------------------------------------------------------------------------

void ReceiveSemaphore(const ZampParsedPacket* parsed) {
  std::array<u8, kSemaphoreElementSize> element{};
  if (!ZampGetExact(parsed, ZAMP_ID_SEMAPHORE, element.data(), element.size())) return;
  NetAddress next{};
  // The element is the u32 semaphore number followed by the 10-byte address of the machine whose
  // turn comes next.
  std::memcpy(next.data(), element.data() + 4, 10);
  gGameClient.semaphoreWait = 0;
  NETDebugPrint("Gameclt : GclReceiveSemaphore : %u\n", ZampGetU32(element.data()));
  // An address that stands for every machine gives the turn to nobody in particular, so forwarding
  // is switched off. Otherwise it is requested on each machine alike, and NETShouldForward lets
  // only the turn's owner, set by the next call, use it. The request takes force later, not here.
  NETSetSendWinMsgs(NetAddrIsEveryMachine(next) ? 0 : 1);
  NETSetHost(next);
  NETDebugPrint("ZAMP system memory usage : %d\n", ZampMemoryUsage());
}

void ReceivePlayerRecord(const ZampParsedPacket* parsed) {
  std::array<u8, kPlayerRecordWireSize + 2> element{};
  if (!ZampGetExact(parsed, ZAMP_ID_PLAYER_RECORD, element.data(), element.size())) {
    NETDebugPrint("Gameclt : GclReceivePlayerRecord : not a record\n");
    return;
  }
  // Two bytes of slot number come first, then the 444 bytes of the record itself.
  const u16 slot = ZampGetU16(element.data());
  if (gGameClient.services.setPlayerRecord) {
    gGameClient.services.setPlayerRecord(slot, std::span<const u8, 444>(element.data() + 2, 444));
  }
}

void ReceiveCreatedUser(const ZampParsedPacket* parsed) {
  std::array<u8, 42> user{};
  if (!ZampGetExact(parsed, ZAMP_ID_SERVER_REPLY, user.data(), user.size())) return;
  // The event wants another layout than the packet: the address moves from byte 32 to the front,
  // and the name from the front to byte 14. Copying 31 bytes of it fills 14 to 44 and leaves byte
  // 45 zero as its end.
  std::array<u8, 60> block{};
  std::memcpy(block.data(), user.data() + 32, 10);
  Put32(&block[10], 1);
  std::memcpy(&block[14], user.data(), 31);  // the name, always ended
  Put16(&block[46], 1);
  if (user[32 + 5] != 3) NETDebugPrint("%s : %d : Created user Class not set\n", "Gameclt", __LINE__);
  // A join counts as hearing from the server, which starts the silence watch even before the first
  // keep-alive answer.
  gGameClient.lastContact = os::GetTickCount();
  NETPostEventBlock(kNetEventUserListed, block.data(), block.size(), 100);
}

void ReceiveValidCourses(const ZampParsedPacket* parsed) {
  u8* list = nullptr;
  u32 length = 0;
  if (GetElement(parsed, ZAMP_ID_COURSE_LIST, &list, &length) != kZampOk) return;
  // The list is made of u16 course numbers, so an odd length is not a list and changes nothing.
  if (length % 2 == 0) {
    const MemHandle handle = CrsGetCourseListHandle();
    u8* own = nullptr;
    const i16 count = CrsGetCourseCount();
    if (handle != 0 && count > 0 && MemGetPointerFromID(handle, &own) == 0 && own != nullptr) {
      // Filters this machine's list in place, keeping its own order: 3, 5, 8 against a received 8,
      // 3 leaves 3, 8 and a count of 2. The write position never passes the read position, so no
      // entry is overwritten before it is read.
      u16 kept = 0;
      for (i16 i = 0; i < count; ++i) {
        const u16 course = ZampGetU16(own + 2 * i);
        bool shared = false;
        for (u32 k = 0; k + 2 <= length; k += 2) shared = shared || ZampGetU16(list + k) == course;
        if (shared) Put16(own + 2 * kept++, course);
      }
      CrsSetCourseCount(kept);
    }
  }
  FreeElement(&list);
}

void ReceiveBroken(const ZampParsedPacket* parsed) {
  std::array<u8, 10> who{};
  // The address serves the trace alone, so the result is not tested and the game ends even when
  // the element is absent.
  ZampGetExact(parsed, ZAMP_ID_SUBJECT, who.data(), 10);
  NETDebugPrint("Connection with %08x broke return to GameRoom\n", ZampGetU32(who.data() + 1));
  gGameClient.memberLost = 1;
  NETPostEvent(kNetEventGameOver, 0);
  gGameClient.nextHoleWait = 0;
  gGameClient.semaphoreWait = 0;
}

void TestConnectionReceive(const ZampParsedPacket* parsed) {
  std::array<u8, 4> clock{};
  NetAddress from{};
  if (!ZampGetExact(parsed, ZAMP_ID_CLOCK, clock.data(), 4) ||
      !ZampGetExact(parsed, ZAMP_ID_SOURCE, from.data(), 10)) {
    return;
  }
  // The clock value goes back unchanged to the machine named as the packet's source, not to the
  // game server as with Send.
  ++gGameClient.packetsBuilt;
  NETSendElements(kGameTestConnection, from, Own(), kClassGameServer, {{ZAMP_ID_CLOCK, clock.data(), 4}},
                  false, 100, "Gameclt : NETTestConnectionReceive : Send Failed ");
}

void ReceiveClockReply(const ZampParsedPacket* parsed) {
  std::array<u8, 4> sent{};
  std::array<u8, 4> server{};
  if (!ZampGetExact(parsed, ZAMP_ID_CLOCK, sent.data(), 4) ||
      !ZampGetExact(parsed, ZAMP_ID_CLOCK_REPLY, server.data(), 4)) {
    return;
  }
  const u32 before = NETGetClock();
  // The request carried this machine's tick count, so the difference is the whole round trip, and
  // half of it is taken as the age of the server's time. Sent at 1000 and answered at 1080, the
  // trip is 80, and a server clock of 50000 sets this one to 50040.
  const u32 trip = os::GetTickCount() - ZampGetU32(sent.data());
  NETSetClock(ZampGetU32(server.data()) + trip / 2);
  // How far this correction moved the clock. A move under 100 ms either way counts as settled and
  // ends the sync thread; after a larger first correction another exchange has to confirm it. From
  // 50010 to 50040 gives -30, which is settled.
  const i32 moved = static_cast<i32>(before - NETGetClock());
  if (moved > -100 && moved < 100) gSynced = 1;
}

void ClockSyncThread(void*) {
  u32 next = os::GetTickCount();
  // An event used purely for timed sleeping.
  os::Event* nap = os::OpenEvent(nullptr, false);
  while (gSyncRun.load() && gSynced.load() == 0 && NETIsGameActive() != 0) {
    const u32 now = os::GetTickCount();
    // The signed difference stays right when the tick count wraps past zero. As the first due time
    // is the start itself, the first request goes out at once.
    if (static_cast<i32>(now - next) >= 0) {
      std::array<u8, 4> clock{};
      Put32(clock.data(), now);
      // Only lack of memory is traced. A request that is lost needs no handling, since another
      // follows after kClockSyncMs until the clock has settled.
      if (NETSendElements(kGameClockRequest, gGameClient.server, Own(), kClassGameServer,
                          {{ZAMP_ID_CLOCK, clock.data(), 4}}, false, 143, nullptr) == kNetNoMemory) {
        NETDebugPrint("Gameclt : ClockSync : error in FinishPkt\n");
      }
      next = now + kClockSyncMs;
    }
    // Short naps so that the end of the game, or a test clock moved on, is seen soon.
    os::WaitEvent(nap, 20);
  }
  os::CloseEvent(nap);
  gSyncRun = false;
}

void StartClockSync(const ZampParsedPacket*) {
  gGameClient.syncWait = 0;
  if (NetAddrSameMachine(Own(), gGameClient.server)) return;  // the host keeps its own clock
  // The former thread must be gone before the flags are set for the new one: its last act is to
  // clear gSyncRun, which would stop its successor too.
  GclStopClockSync();
  gSynced = 0;
  // Raised before the thread starts, because the loop tests it first and would otherwise end
  // immediately.
  gSyncRun = true;
  gSyncThread = os::StartJoinableThread(&ClockSyncThread, nullptr);
  if (gSyncThread == nullptr) gSyncRun = false;
}

void SendNextHoleKept(const ZampParsedPacket* parsed) {
  std::array<u8, 2> hole{};
  if (!ZampGetExact(parsed, ZAMP_ID_HOLE, hole.data(), 2)) return;
  // Stored before the flag is cleared and whether or not anyone waits yet; GclWaitForNextHole then
  // returns it without waiting.
  gGameClient.hole = ZampGetU16(hole.data());
  gGameClient.nextHoleWait = 0;
}

}  // namespace

void GclInstallGameServices(const NetGameServices* services) {
  // The table is copied, so the caller's need not outlive the call. Null removes all services.
  gGameClient.services = services ? *services : NetGameServices{};
}

const NetGameServices& GclGameServices() { return gGameClient.services; }

// Count and size work together so that no piece exceeds kShotPieceMax. Were that limit 1000, 2500
// bytes would give 3 pieces of at most 834: 834, 834 and 832. An empty shot still gives one piece,
// which carries the header.
u32 GclShotPieceCount(u32 total) { return total / kShotPieceMax + 1; }
u32 GclShotPieceSize(u32 total) { return total / GclShotPieceCount(total) + 1; }

void NETSetGameServerAddress(u32 dh[2], u16 rest) {
  // The last argument packs two bytes: 0x0203 is passed on as 3 and then 2.
  gGameClient.server = NetAddrMake(static_cast<u8>(dh[0]), dh[1], static_cast<u8>(rest), rest >> 8);
}
void NETSetGameServerAddress(const NetAddress& address) { gGameClient.server = address; }
// Points at the live address, so what it shows changes with a later start, set or reset.
const NetAddress* NETGetGameServerAddress() { return &gGameClient.server; }

// Readies the waits for a new game and drops any half-assembled shot. The installed services stay,
// unlike after a reset.
void GclStart(const NetAddress& server) {
  gGameClient.server = server;
  gGameClient.swingWait = 1;
  gGameClient.shuffleWait = 1;
  gGameClient.nextHoleWait = 1;
  gGameClient.semaphoreWait = 0;
  gGameClient.syncWait = 0;
  gGameClient.lastContact = 0;
  gGameClient.silenceReported = 0;
  gGameClient.nextKeepAlive = os::GetTickCount() + kKeepAliveMs;
  FreeShot();
}

// ---- senders ---------------------------------------------------------------------------------------

void NETWaitSemaphore(u16 semaphore, WindowID wid) {
  // A machine outside a network game has nobody to wait for.
  if (NETIsRoleRunning(kRoleGameClient) == 0) return;
  ScrSetCursor(8);
  ScrUpdateScreen();
  // Keeps the player from using the window while waiting. Its existence is tested again before it
  // is enabled, since it may be destroyed during the wait.
  if (WinWindowIDExists(wid) != 0) WinSendMessageToWindowID(wid, kWmDisable, 0, 0);
  // Armed before the first request goes out, so that even an immediate answer finds the wait in
  // place.
  gGameClient.semaphoreWait = 1;
  NETDebugPrint("Gameclt : NETWaitSemaphore : %u\n", semaphore);
  // Due at once, so the loop itself sends the first request as well as the repeats.
  u32 nextSend = os::GetTickCount();
  std::array<u8, kSemaphoreElementSize> element{};
  Put32(element.data(), semaphore);
  // A loop of its own instead of WaitWhile, because the request is repeated every
  // kSemaphoreResendMs. It also ends when the game is over, a machine is lost or
  // GclClearSemaphoreWait is called, and nothing tells the caller which it was.
  while (gGameClient.semaphoreWait != 0) {
    if (WinGetQuitFlag() != 0 || NETIsRoleRunning(kRoleGameClient) == 0) break;
    const u32 now = os::GetTickCount();
    if (static_cast<i32>(now - nextSend) >= 0) {
      nextSend = now + kSemaphoreResendMs;
      Send(kGameSemaphore, {{ZAMP_ID_SEMAPHORE, element.data(), element.size()}}, true,
           "Gameclt : NETWaitSemaphore : Send Failed ");
    }
    const u16 idle = WinProcessInput(0);
    if (idle == 1 && gGameClient.semaphoreWait != 0) NETWaitClientEvent();
  }
  if (WinWindowIDExists(wid) != 0) WinSendMessageToWindowID(wid, kWmEnable, 0, 0);
  ScrSetCursor(0);
  ScrUpdateScreen();
}

u16 NETSemaphoreOverride() {
  return Send(kGameSemaphoreOverride, {}, true, "Gameclt : NETSemaphoreOverride : Send Failed ");
}

u16 NETPlayerSend(std::span<const u8, 444> record) {
  return Send(kGamePlayerRecord, {{ZAMP_ID_PLAYER_RECORD, record.data(), 444}}, true,
              "Gameclt : NETPlayerSend : Send Failed ");
}

u16 GclSendShotBlock(u16 status, const WorldPos* rest, LieWord restLie, const u8* data, u32 size) {
  NETDebugPrint("Total Shot size is 0x%08x\n", size);
  std::array<u8, kNetShotHeaderSize> header = MakeHeader(status, rest, restLie);
  Put32(&header[kHdrTotal], size);
  const u32 n = GclShotPieceCount(size);
  u32 p = GclShotPieceSize(size);
  u32 offset = 0;
  u32 remaining = size;
  u16 result = kNetOk;
  std::vector<u8> element;
  for (u32 i = 0; i < n; ++i) {
    // Bit 0 says that the shot has several pieces; the bits above it count the pieces still to
    // come. Three pieces carry 5, 3 and 1, a single one carries 0. ReceiveSwing looks at bit 0
    // only and finds completion by counting bytes.
    header[kHdrFlags] = static_cast<u8>((n > 1 ? 1 : 0) | ((n - 1 - i) << 1));
    Put32(&header[kHdrOffset], offset);
    // The last piece takes what is left, which is usually less than the common size.
    if (p > remaining) p = remaining;
    Put16(&header[kHdrLength], static_cast<u16>(p));
    element.assign(header.begin(), header.end());
    // For an empty shot the data pointer may be null, so it is not touched and the header goes
    // alone.
    if (p > 0) element.insert(element.end(), data + offset, data + offset + p);
    const u16 sent = Send(kGameShot, {{ZAMP_ID_SHOT, element.data(), static_cast<u32>(element.size())}},
                          false, "Gameclt : NETSendSwing : Send Failed ");
    // A failure does not stop the remaining pieces; the caller gets the code of the last one that
    // failed.
    if (sent != kNetOk) result = sent;
    offset += p;
    remaining -= p;
  }
  if (remaining > 0) NETDebugPrint("BytesRemaining > 0\n");
  return result;
}

bool GclGetAppliedShotRest(WorldPos* rest, LieWord* restLie) {
  // Holds only while ApplyShot is running. At other times the outputs are left untouched, and the
  // caller uses its own result.
  if (NETIsApplyingRemoteShot() == 0) return false;
  if (rest != nullptr) *rest = gGameClient.rest;
  if (restLie != nullptr) *restLie = gGameClient.restLie;
  return true;
}

bool GclGetAppliedShotLastPlayable(WorldPos* point) {
  if (NETIsApplyingRemoteShot() == 0 || !gGameClient.lastPlayableTold) return false;
  if (point != nullptr) *point = gGameClient.lastPlayable;
  return true;
}

u16 NETSendSwing(u16 status, const WorldPos* rest, LieWord restLie) {
  MemHandle block = MouBuildShotRecord();
  u8* data = nullptr;
  u32 size = 0;
  // With no recording, or one whose bytes cannot be reached, the size stays 0 and the receiver
  // gets the status alone.
  if (block != 0 && MemGetPointerFromID(block, &data) == 0) size = MemGetSizeofMemoryBlock(block);
  const u16 result = GclSendShotBlock(status, rest, restLie, data, size);
  if (block != 0) MemFreeMemory(&block);
  return result;
}

u16 NETSendSwingAbort(u16 status) {
  // The total stays 0, which makes the receiver take the status and skip assembly, hole check and
  // replay.
  std::array<u8, kNetShotHeaderSize> header{};
  Put16(&header[kHdrVersion], kShotVersion);
  Put16(&header[kHdrDefault], kShotDefaultVersion);
  Put16(&header[kHdrStatus], status);
  return Send(kGameShot, {{ZAMP_ID_SHOT, header.data(), kNetShotHeaderSize}}, false,
              "Gameclt : NETSendSwingAbort : Send Failed ");
}

u16 NETSendEndGame() { return Send(kGameEnd, {}, true, "Gameclt : NETSendEndGame : Send Failed "); }

u16 NETSendShuffle(const u8* order18) {
  return Send(kGameShuffle, {{ZAMP_ID_SHUFFLE, order18, kShuffleSize}}, false,
              "Gameclt : NETSendShuffle : Send Failed ");
}

u16 NETCoordinateValidCourses(MemHandle list, u16 count) {
  u8* data = nullptr;
  if (list == 0 || MemGetPointerFromID(list, &data) != 0) count = 0;
  const u32 fits = list != 0 ? MemGetSizeofMemoryBlock(list) / 2 : 0;
  // Sends no more entries than the block really holds: a 10-byte block has room for 5, so a count
  // of 8 sends 5. A list that cannot be reached goes out empty.
  const u32 n = std::min<u32>(count, fits);
  return Send(kGameCourses, {{ZAMP_ID_COURSE_LIST, data, n * 2}}, true,
              "Gameclt : NETCoordinateValidCourses : Send Failed ");
}

u16 NETSendSync(const NetAddress& address) {
  ++gGameClient.packetsBuilt;
  return NETSendElements(kGameSync, address, Own(), kClassGameServer, {}, false, 100,
                         "Gameclt : NETSendSync : Send Failed ");
}

u16 NETSendNextHole(u16 hole) {
  std::array<u8, 2> element{};
  Put16(element.data(), hole);
  return Send(kGameNextHole, {{ZAMP_ID_HOLE, element.data(), 2}}, false,
              "Gameclt : NETSendNextHole : Send Failed ");
}

u16 GclSendPlayerResignation() { return Send(kGameResign, {}, false, nullptr, 143); }

u16 GclSendPlayerConceding(u16 code) {
  return Send(code == 32 ? kGameConcedeCode32 : kGameConcede, {}, false, nullptr, 143);
}

u16 NETSendConnectionBroken(const void* address10) {
  NetAddress who{};
  // The caller must supply 10 readable bytes.
  std::memcpy(who.data(), address10, 10);
  NetAddress to{};
  u8 routeClass = 0;
  if (NETIsGameActive() != 0) {
    // The loss normally goes to the game server. When the server is itself the lost machine, the
    // message goes to this machine's own game client instead, whose ReceiveBroken then ends the
    // game here.
    const bool server = NetAddrSameMachine(who, gGameClient.server);
    to = server ? Own() : gGameClient.server;
    routeClass = server ? kClassToGameClient : kClassGameServer;
  } else {
    // Outside a game the lobby server drops the member and tells the others; a lobby server
    // that is itself the lost machine can only be reported to this machine's lobby client.
    const NetAddress lobbyServer = *NETGetLobbyServerAddr();
    const bool server = NetAddrSameMachine(who, lobbyServer);
    to = server ? Own() : lobbyServer;
    routeClass = server ? kClassToLobbyClient : kClassLobbyServer;
  }
  ++gGameClient.packetsBuilt;
  return NETSendElements(kGameBroken, to, Own(), routeClass, {{ZAMP_ID_SUBJECT, who.data(), 10}},
                         true, 100, "Gameclt : NETSendConnectionBroken : Send Failed ");
}

u16 GclSendKeepAlive() {
  NETDebugPrint("bong\n");
  const u8 one = 1;
  std::array<u8, 4> zero{};
  return Send(kGameKeepAlive, {{35, &one, 1}, {5, zero.data(), 4}}, false, nullptr, 143);
}

// ---- waits -----------------------------------------------------------------------------------------

i16 GclWaitForRemoteSwing(WorldPos* rest, LieWord* restLie) {
  WaitWhile(gGameClient.swingWait);
  // Read before the flag is armed again, as afterwards an answered wait and an abandoned one look
  // alike.
  const bool got = gGameClient.swingWait == 0;
  gGameClient.swingWait = 1;
  // The caller's rest position and lie are left as they were.
  if (!got) return kStatusNone;
  if (rest) *rest = gGameClient.rest;
  if (restLie) *restLie = gGameClient.restLie;
  return static_cast<i16>(gGameClient.status);
}

void GclWaitForShuffle(u8* order18) {
  WaitWhile(gGameClient.shuffleWait);
  // An abandoned wait leaves the caller's order unchanged.
  if (gGameClient.shuffleWait == 0 && order18) std::memcpy(order18, gGameClient.shuffle.data(), kShuffleSize);
  gGameClient.shuffleWait = 1;
}

u16 GclWaitForNextHole(u16* hole) {
  WaitWhile(gGameClient.nextHoleWait);
  gGameClient.nextHoleWait = 1;
  // This is the last hole received. A wait ended by the game's end or the quit returns that older
  // number too, so the value alone does not prove that a new one came.
  if (hole) *hole = gGameClient.hole;
  return gGameClient.hole;
}

void GclWaitForSync() {
  gGameClient.syncWait = 1;
  WaitWhile(gGameClient.syncWait);
}

// For use with GclWaitForSyncFor, which does not arm the flag itself: arming first and then doing
// what brings the sync on keeps an early one from being lost.
void GclArmSyncWait() { gGameClient.syncWait = 1; }

u16 GclWaitForSyncFor(u32 ms, u32 from) {
  // The time runs from the caller's tick, not from this call. The unsigned difference survives a
  // wrap: from 0xFFFFFFF0 to 0x10 is 32 ms.
  while (gGameClient.syncWait != 0 && os::GetTickCount() - from < ms) {
    if (WinGetQuitFlag() != 0 || NETIsRoleRunning(kRoleGameClient) == 0) break;
    if (WinProcessInput(0) == 1 && gGameClient.syncWait != 0) NETWaitClientEvent();
  }
  return gGameClient.syncWait == 0 ? 1 : 0;
}

void GclClearSemaphoreWait() { gGameClient.semaphoreWait = 0; }

// Reading clears it, so one loss explains only one game's end; a second call gives 0.
u16 GclTakeMemberLost() { return std::exchange(gGameClient.memberLost, static_cast<u16>(0)); }

// ---- the dispatcher --------------------------------------------------------------------------------

u16 GameClient() {
  u16 result = kNetIdle;
  bool endPass = false;
  while (!endPass) {
    MemHandle block = 0;
    u32 length = 0;
    if (NETRouteReceive(kClassGameClient, &block, &length) != kNetOk) break;
    // Taking any packet counts as work, even one that turns out to be unreadable; idle is returned
    // only when the queue was empty from the start.
    result = 0;
    u8* bytes = nullptr;
    MemGetPointerFromID(block, &bytes);
    ZampParsedPacket* parsed = nullptr;
    const i16 e = ParsePacket(&parsed, bytes, length);
    u8 command = 0;
    if (e != kZampOk) {
      NETDebugPrint("GameClt : GameClient : error in ParsePkt (%d)\n", e);
    } else if (!ZampGetExact(parsed, ZAMP_G_ID_COMMAND, &command, 1)) {
      NETDebugPrint("error in ZAMP_G_ID_COMMAND client (%d)\n", kZampNoElement);
    } else {
      switch (command) {
        case kGameKeepAliveAnswer:
          NETDebugPrint("Set Server time\n");
          gGameClient.lastContact = os::GetTickCount();
          gGameClient.silenceReported = 0;
          break;
        case kGameText: LobbyReceiveMessage(parsed); break;
        case kGameJoin: ReceiveCreatedUser(parsed); break;
        case kGameWinMsg: GclApplyReceivedWinMsg(parsed); break;
        case kGameSemaphore:
          ReceiveSemaphore(parsed);
          // Ends the pass although packets may still be queued, so that the caller can act on the
          // new turn before later messages are handled. A shot does the same, with each of its
          // pieces.
          endPass = true;
          break;
        case kGamePlayerRecord: ReceivePlayerRecord(parsed); break;
        case kGameShot:
          ReceiveSwing(parsed);
          endPass = true;
          break;
        case kGameEnd:
          NETDebugPrint("End the game\n");
          NETPostEvent(kNetEventGameOver, 0);
          // Nobody will answer these waits once the game is over, so they are released here.
          gGameClient.nextHoleWait = 0;
          gGameClient.semaphoreWait = 0;
          ScrSetCursor(0);
          break;
        case kGameShuffle: {
          std::array<u8, kShuffleSize> order{};
          // Taken only while armed, so a second shuffle does not replace one not yet collected. It
          // is read into a local first, and a malformed one leaves both order and flag alone.
          if (gGameClient.shuffleWait != 0 && ZampGetExact(parsed, ZAMP_ID_SHUFFLE, order.data(), kShuffleSize)) {
            gGameClient.shuffle = order;
            gGameClient.shuffleWait = 0;
          }
          break;
        }
        case kGameCourses: ReceiveValidCourses(parsed); break;
        case kGameTestConnection: TestConnectionReceive(parsed); break;
        case kGameSync: StartClockSync(parsed); break;
        case kGameNextHole: SendNextHoleKept(parsed); break;
        case kGameResign: {
          std::array<u8, 10> who{};
          if (ZampGetExact(parsed, ZAMP_ID_SERVER_REPLY2, who.data(), 10)) {
            NETPostEventBlock(kNetEventResigned, who.data(), 10, 100);
          }
          break;
        }
        case kGameConcede: NETPostEvent(kNetEventConceded, 0); break;
        case kGameClockReply: ReceiveClockReply(parsed); break;
        case kGameBroken: ReceiveBroken(parsed); break;
        // The concession with event code 32 (218) among them: no machine of this game sends
        // it, and the screens give such an event no meaning.
        default: NETDebugPrint("GameClt : GameClient : Unknown TAG %d\n", command); break;
      }
    }
    // Both the parsed form and the packet end here after each command, so a handler has to copy
    // whatever it wants to keep.
    FreeParsedPacket(&parsed);
    MemFreeMemory(&block);
  }
  return result;
}

void GclCheckConnection(u16 idle) {
  GclRunWaitingWinMsgs();
  // Read after the waiting messages have run, not before: they may pump the network and renew
  // lastContact. An older reading could then lie 5 ms before it, and the unsigned difference would
  // be 4294967291, a false silence.
  const u32 now = os::GetTickCount();
  if (static_cast<i32>(now - gGameClient.nextKeepAlive) >= 0) {
    if (NETIsGameActive() != 0) GclSendKeepAlive();
    // Moved on even outside a game, so that no overdue keep-alive is pending when one begins.
    gGameClient.nextKeepAlive = now + kKeepAliveMs;
  }
  // Silence is reported once; a keep-alive answer starts the watch again.
  if (idle != 0 && gGameClient.lastContact != 0 && gGameClient.silenceReported == 0 &&
      now - gGameClient.lastContact > kServerSilenceMs) {
    gGameClient.silenceReported = 1;
    NETPostEventBlock(kNetEventConnectionBroken, gGameClient.server.data(), 10, 132);
  }
}

void GclStopClockSync() {
  // The order matters: the join waits for the thread, which leaves its loop only after it sees the
  // flag, normally within one 20 ms nap. It must not be called from that thread, which would wait
  // for itself.
  gSyncRun = false;
  os::JoinThread(gSyncThread);
  gSyncThread = nullptr;
}

// Despite its name it returns the number of machines last given to GclSetMachineCount, 0 after a
// reset.
u16 NetMatchPlayQuery() { return gGameClient.machines; }
void GclSetMachineCount(u16 machines) { gGameClient.machines = machines; }

u16 GclIsClockSynced() { return gSynced.load(); }
u32 GclGetPacketsBuilt() { return gGameClient.packetsBuilt; }
// 1 only between the first piece of a shot in several pieces and its completion or rejection; a
// shot sent whole never shows here.
u16 GclIsAssembling() { return gGameClient.assembling; }

void GameClientReset() { ResetGameClient(); }
