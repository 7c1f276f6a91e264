// The game client: shot pieces and their assembly, bad pieces, semaphore releases, player
// records, the next hole, clock synchronisation, keep-alive and the silence watch. Piece sizes
// are worked from the rule n = S / 317 + 1 pieces of S / n + 1 bytes, the last cut to what
// remains; flags bit 0 marks a shot of several pieces and bits 1-7 count the pieces still to
// come.
#include "net/gameclient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "core/errors.h"
#include "core/memory.h"
#include "course/course.h"
#include "net/support/gamefixture.h"
#include "netscreens/netwindow.h"
#include "window/winloop.h"

namespace {

using nettest::Bytes;
using nettest::Decoded;

// What the game client handed the game.
struct Applied {
  std::vector<Bytes> shots;
  u32 swings = 0;
  std::vector<std::pair<u16, u8>> records;  // slot, first byte
  WorldPos ball{};
};
Applied g_applied;

ErrorCode CaptureReplay(MemHandle shot, const WorldPos*) {
  u8* p = nullptr;
  MemGetPointerFromID(shot, &p);
  g_applied.shots.emplace_back(p, p + MemGetSizeofMemoryBlock(shot));
  return kErrNone;
}
void CaptureSwing() { ++g_applied.swings; }
u8 Hole() { return CrsGetCurrentHole(); }
ErrorCode SetBall(const WorldPos* p) {
  g_applied.ball = *p;
  return kErrNone;
}
ErrorCode SetRecord(u16 slot, std::span<const u8, 444> bytes) {
  g_applied.records.push_back({slot, bytes[0]});
  return kErrNone;
}

class GameClientTest : public nettest::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    g_applied = {};
    NetGameServices s;
    s.replaySwing = CaptureReplay;
    s.playNetworkSwing = CaptureSwing;
    s.playerHole = Hole;
    s.setBallPosition = SetBall;
    s.setPlayerRecord = SetRecord;
    GclInstallGameServices(&s);
  }
  void TearDown() override {
    GclInstallGameServices(nullptr);
    GameTest::TearDown();
  }
  // The client takes everything waiting for it.
  void RunClient() {
    for (int i = 0; i < 200 && GameClient() != kNetIdle; ++i) {
    }
  }
  // The shot's pieces as the game server relays them to this machine.
  void RelayPieces(const std::vector<Decoded>& pieces) {
    for (const Decoded& d : pieces) Relay(kGameShot, {{ZAMP_ID_SHOT, d.Find(ZAMP_ID_SHOT)->data}});
  }
  static Bytes Header(u8 flags, u16 length, u32 total, u32 offset, u8 hole) {
    Bytes h(kNetShotHeaderSize, 0);
    h[0] = 0x01;
    h[1] = 0x03;
    h[2] = 3;
    h[4] = hole;
    h[24] = flags;
    h[25] = static_cast<u8>(length);
    h[26] = static_cast<u8>(length >> 8);
    for (int i = 0; i < 4; ++i) h[27 + i] = static_cast<u8>(total >> (8 * i));
    for (int i = 0; i < 4; ++i) h[31 + i] = static_cast<u8>(offset >> (8 * i));
    h[35] = 4;
    return h;
  }
  static Bytes Piece(u8 flags, u32 total, u32 offset, const Bytes& data, u8 hole) {
    Bytes b = Header(flags, static_cast<u16>(data.size()), total, offset, hole);
    b.insert(b.end(), data.begin(), data.end());
    return b;
  }
};

Bytes ShotBytes(u32 size) {
  Bytes b(size);
  for (u32 i = 0; i < size; ++i) b[i] = static_cast<u8>(i * 7 + 3);
  return b;
}

// Runs `wait`, one of the game client's waits that pump the window loop until the network
// answers, and ends it from outside once `limit` has passed without its return: a quit (18) to
// the root as a delayed message (any thread may post one), whose quit flag every such wait leaves
// on. So a wait whose answer never comes fails the test in seconds instead of holding it to the
// suite's time-out. False when the wait had to be ended so.
template <typename Wait>
bool ReturnsWithin(std::chrono::seconds limit, Wait wait) {
  std::mutex lock;
  std::condition_variable returned;
  bool done = false;
  bool ended = false;
  std::thread watch([&] {
    std::unique_lock<std::mutex> held(lock);
    if (!returned.wait_for(held, limit, [&] { return done; })) {
      ended = true;
      WinPostDelayedMessage(0, kWinRootHandle, kWmQuit, 0, 0);
    }
  });
  wait();
  {
    std::lock_guard<std::mutex> held(lock);
    done = true;
  }
  returned.notify_one();
  watch.join();
  return !ended;
}

// The game client's wait for another machine's swing, bounded as above: its status, or a failure
// that names the shot that never ended it (and -1).
i16 SwingWithin(const std::string& what, WorldPos* rest = nullptr, LieWord* restLie = nullptr) {
  i16 status = -1;
  EXPECT_TRUE(ReturnsWithin(std::chrono::seconds(10), [&] { status = GclWaitForRemoteSwing(rest, restLie); }))
      << "the wait for the remote swing never ended: " << what << " did not come";
  return status;
}

TEST_F(GameClientTest, ShotsGoInPiecesAndReassembleByteIdentical) {
  HostGame({peer_});
  struct Case {
    u32 size;
    std::vector<u32> lengths;
    std::vector<u8> flags;
  };
  const Case cases[] = {
      {0, {0}, {0}},
      {316, {316}, {0}},
      {317, {159, 158}, {3, 1}},
      {5000, {313, 313, 313, 313, 313, 313, 313, 313, 313, 313, 313, 313, 313, 313, 313, 305},
       {31, 29, 27, 25, 23, 21, 19, 17, 15, 13, 11, 9, 7, 5, 3, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    g_applied = {};
    const Bytes shot = ShotBytes(c.size);
    const WorldPos rest{65536, 2, -3};
    ASSERT_EQ(GclSendShotBlock(4, &rest, 0x8105, shot.data(), c.size), 0);
    const auto pieces = ToServer();
    ASSERT_EQ(pieces.size(), c.lengths.size());
    u32 offset = 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
      const Bytes& e = pieces[i].Find(ZAMP_ID_SHOT)->data;
      ASSERT_EQ(e.size(), kNetShotHeaderSize + c.lengths[i]);
      EXPECT_EQ(e[24], c.flags[i]);
      EXPECT_EQ(e[25] | (e[26] << 8), c.lengths[i]);
      EXPECT_EQ(testlink::GetU32(e, 27), c.size);
      EXPECT_EQ(testlink::GetU32(e, 31), offset);
      EXPECT_EQ(e[35], 4);
      EXPECT_EQ(testlink::GetU32(e, 37), 65536u);
      EXPECT_EQ(e[49] | (e[50] << 8), 0x8105);
      offset += c.lengths[i];
    }
    RelayPieces(pieces);
    RunClient();
    WorldPos at{};
    LieWord lie = 0;
    const i16 status = SwingWithin("the relayed shot of " + std::to_string(c.size) + " bytes", &at, &lie);
    if (c.size == 0) {
      EXPECT_TRUE(g_applied.shots.empty());  // a total of 0: no shot follows
    } else {
      ASSERT_EQ(g_applied.shots.size(), 1u);
      EXPECT_EQ(g_applied.shots[0], shot);
      EXPECT_EQ(g_applied.swings, 1u);
      EXPECT_EQ(at.x, 65536);
      EXPECT_EQ(at.z, -3);
      EXPECT_EQ(lie, 0x8105);
    }
    EXPECT_EQ(status, 4);
  }
}

// The shot's last playable point (where a drop from a hazard starts) goes in the header's spare
// bytes: three little-endian i32 at 51, 55 and 59 and a 1 at 63 that says it is told. The
// receiver hands it to the game while it replays the shot, and at no other time; a header whose
// byte 63 is not 1 (the zeros of a sender that tells nothing) tells nothing.
WorldPos g_lastPlayable{};
bool g_lastPlayableSeen = false;
void LastPlayable(WorldPos* out) { *out = WorldPos{0x12345, -7, -0x20000}; }
void SeeLastPlayable() {
  ++g_applied.swings;
  g_lastPlayableSeen = GclGetAppliedShotLastPlayable(&g_lastPlayable);
}

TEST_F(GameClientTest, TheShotCarriesItsLastPlayablePointForTheReplayAlone) {
  HostGame({peer_});
  NetGameServices s = GclGameServices();
  s.lastPlayablePoint = LastPlayable;
  s.playNetworkSwing = SeeLastPlayable;
  GclInstallGameServices(&s);
  const Bytes shot = ShotBytes(40);
  ASSERT_EQ(GclSendShotBlock(4, nullptr, 0, shot.data(), 40), 0);
  const auto pieces = ToServer();
  ASSERT_EQ(pieces.size(), 1u);
  const Bytes& h = pieces[0].Find(ZAMP_ID_SHOT)->data;
  EXPECT_EQ(testlink::GetU32(h, 51), 0x12345u);
  EXPECT_EQ(testlink::GetU32(h, 55), static_cast<u32>(-7));
  EXPECT_EQ(testlink::GetU32(h, 59), static_cast<u32>(-0x20000));
  EXPECT_EQ(h[63], 1);
  RelayPieces(pieces);
  RunClient();
  ASSERT_EQ(g_applied.swings, 1u);
  EXPECT_TRUE(g_lastPlayableSeen);
  EXPECT_EQ(g_lastPlayable.x, 0x12345);
  EXPECT_EQ(g_lastPlayable.y, -7);
  EXPECT_EQ(g_lastPlayable.z, -0x20000);
  EXPECT_FALSE(GclGetAppliedShotLastPlayable(nullptr));  // the replay is over
  SwingWithin("the shot that tells its last playable point");
  // A header that does not tell it (byte 63 not 1), whatever bytes 51-62 hold.
  for (const u8 told : {u8{0}, u8{2}}) {
    Bytes piece = Piece(0, 10, 0, ShotBytes(10), CrsGetCurrentHole());
    for (int i = 51; i < 63; ++i) piece[i] = 0x55;
    piece[63] = told;
    g_lastPlayableSeen = true;
    Relay(kGameShot, {{ZAMP_ID_SHOT, piece}});
    RunClient();
    EXPECT_FALSE(g_lastPlayableSeen) << static_cast<int>(told);
    SwingWithin("the shot whose byte 63 is " + std::to_string(told));
  }
  EXPECT_EQ(g_applied.swings, 3u);
}

TEST_F(GameClientTest, AShotWithNoWaitArmedIsDropped) {
  HostGame({peer_});
  const u8 hole = CrsGetCurrentHole();
  Relay(kGameShot, {{ZAMP_ID_SHOT, Piece(0, 10, 0, ShotBytes(10), hole)}});
  RunClient();
  EXPECT_EQ(g_applied.shots.size(), 1u);  // armed from the start
  Relay(kGameShot, {{ZAMP_ID_SHOT, Piece(0, 10, 0, ShotBytes(10), hole)}});
  RunClient();
  EXPECT_EQ(g_applied.shots.size(), 1u);  // the first is not yet taken by a wait
  SwingWithin("the first shot, applied before any wait");
  Relay(kGameShot, {{ZAMP_ID_SHOT, Piece(0, 10, 0, ShotBytes(10), hole)}});
  RunClient();
  EXPECT_EQ(g_applied.shots.size(), 2u);
}

TEST_F(GameClientTest, MalformedGamePacketsAreDroppedAndTheNextShotApplied) {
  HostGame({peer_});
  Create(kNetEventWindow, kWinRootHandle, 0, 0, 1, 1);
  const u8 hole = CrsGetCurrentHole();
  const u32 memory = MemGetUsage(nullptr);
  const Bytes data = ShotBytes(400);
  const Bytes first(data.begin(), data.begin() + 201);
  const Bytes second(data.begin() + 201, data.end());
  const std::vector<Bytes> bad = {
      Bytes(132, 0),                                       // shorter than a header
      [&] { Bytes b = Piece(3, 400, 0, first, hole); b.pop_back(); return b; }(),  // length
      Piece(3, 400, 300, first, hole),                     // beyond the total
      Piece(3, 70000, 0, first, hole),                     // over 64 KB
      Piece(0, 400, 0, first, hole),                       // one piece, not the whole shot
      Piece(3, 400, 0, first, hole),                       // a good first piece ...
      Piece(1, 401, 201, second, hole),                    // ... and a changing total
      Piece(3, 400, 0, first, hole),                       // again, repeated: counted once
      Piece(3, 400, 0, first, hole),
  };
  for (const Bytes& b : bad) Relay(kGameShot, {{ZAMP_ID_SHOT, b}});
  Relay(kGameShot);                                        // no element at all
  Relay(kGamePlayerRecord, {{ZAMP_ID_PLAYER_RECORD, Bytes(445, 1)}});
  Relay(kGameSemaphore, {{ZAMP_ID_SEMAPHORE, Bytes(15, 0)}});
  Relay(kGameWinMsg, {{ZAMP_ID_WINDOW_MESSAGE, Bytes(9, 0)}});
  Relay(kGameShuffle, {{ZAMP_ID_SHUFFLE, Bytes(19, 0)}});
  Relay(kGameNextHole, {{ZAMP_ID_HOLE, Bytes(3, 0)}});
  Relay(kGameClockReply, {{ZAMP_ID_CLOCK, Bytes(2, 0)}});
  testlink::Deliver({0x03, 0x33, 0x7F, 0x01});
  RunClient();
  EXPECT_TRUE(g_applied.shots.empty());
  EXPECT_TRUE(g_applied.records.empty());
  EXPECT_EQ(GclIsAssembling(), 1);  // the repeated first piece waits for its second
  Relay(kGameShot, {{ZAMP_ID_SHOT, Piece(1, 400, 201, second, hole)}});
  RunClient();
  ASSERT_EQ(g_applied.shots.size(), 1u);
  EXPECT_EQ(g_applied.shots[0], data);
  SwingWithin("the shot of 400 bytes after the malformed packets");
  EXPECT_EQ(MemGetUsage(nullptr), memory);
  // Another hole's shot is refused: the wait ends without a shot and the game is over here (its
  // report to the game server is kept for its acknowledgement).
  Relay(kGameShot, {{ZAMP_ID_SHOT, Piece(0, 10, 0, ShotBytes(10), static_cast<u8>(hole + 1))}});
  RunClient();
  EXPECT_EQ(SwingWithin("another hole's shot, refused"), 3);
  EXPECT_EQ(g_applied.shots.size(), 1u);
  EXPECT_EQ(NETRunDeferred(), 1);
  wintest::g_received.clear();
  for (int i = 0; i < 5; ++i) WinDeliverDelayedMessages(0);
  ASSERT_EQ(wintest::g_received.size(), 1u);
  EXPECT_EQ(wintest::g_received[0].wParam, kNetEventGameOver);
  EXPECT_EQ(GclIsAssembling(), 0);
}

// Where the game says a received shot's start can be played (the golfer drawn there), and the
// start it was asked about.
bool g_startFits = true;
WorldPos g_startAsked{};
bool StartFits(const WorldPos* start) {
  g_startAsked = *start;
  return g_startFits;
}

// A shot this machine cannot play is refused, never played: nothing another machine sends may
// end this program. The game cannot go on then, as when a player leaves: the wait ends with no
// shot (status 3), the game server is told that this machine's part is broken (command 221 with
// this machine's own address, so that it drops it and tells every other machine), and the game
// ends here too (the network event 33) with the player to be told that a player has left. A
// shot whose start fits, of the same hole, is played as ever.
TEST_F(GameClientTest, AShotThatCannotBePlayedHereIsRefusedAndTheGameLeftEverywhere) {
  HostGame({peer_});
  Create(kNetEventWindow, kWinRootHandle, 0, 0, 1, 1);
  NetGameServices s = GclGameServices();
  s.shotStartFits = StartFits;
  GclInstallGameServices(&s);
  const u8 hole = CrsGetCurrentHole();
  struct Case {
    const char* name;
    u8 hole;
    bool fits;
    bool played;
  };
  const Case cases[] = {
      {"a start that fits, on this hole", hole, true, true},
      {"a start this machine cannot show", hole, false, false},
      {"another hole's shot, whatever its start", static_cast<u8>(hole + 1), true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_applied = {};
    g_startFits = c.fits;
    g_startAsked = {};
    Bytes piece = Piece(0, 10, 0, ShotBytes(10), c.hole);
    // The start, 3 x i32 little-endian at byte 6: x 2 m, y -1 (raw), z 300 m.
    const Bytes start = {0, 0, 2, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0x2C, 0x01};
    std::copy(start.begin(), start.end(), piece.begin() + 6);
    OwnClient();
    ToServer();
    Relay(kGameShot, {{ZAMP_ID_SHOT, piece}});
    RunClient();
    EXPECT_EQ(SwingWithin(c.name), c.played ? 4 : 3);
    EXPECT_EQ(g_applied.swings, c.played ? 1u : 0u);
    EXPECT_EQ(g_applied.shots.size(), c.played ? 1u : 0u);
    if (c.hole == hole) {
      EXPECT_EQ(g_startAsked.x, 2 * 65536);
      EXPECT_EQ(g_startAsked.y, -1);
      EXPECT_EQ(g_startAsked.z, 300 * 65536);
    }
    const std::vector<Decoded> sent = ToServer();
    const auto broken = std::count_if(sent.begin(), sent.end(), [&](const Decoded& d) {
      const auto* subject = d.Find(ZAMP_ID_SUBJECT);
      return d.Command() == kGameBroken && subject != nullptr && subject->data == testlink::Addr(own_);
    });
    EXPECT_EQ(broken, c.played ? 0 : 1);
    EXPECT_EQ(GclTakeMemberLost(), c.played ? 0 : 1);
    wintest::g_received.clear();
    NETRunDeferred();
    for (int i = 0; i < 5; ++i) WinDeliverDelayedMessages(0);
    const auto over = std::count_if(wintest::g_received.begin(), wintest::g_received.end(),
                                    [](const auto& m) { return m.wParam == kNetEventGameOver; });
    EXPECT_EQ(over, c.played ? 0 : 1);
  }
}

// A shot of several pieces is whole when every one of its bytes has arrived, whatever order the
// pieces come in and however often: the expected outcome of each case is worked by marking the
// bytes each piece covers (offset to offset + length) in a 400-byte shot and asking whether all
// 400 are marked. A piece reaching past the total is refused and marks nothing.
TEST_F(GameClientTest, AShotIsWholeOnlyWhenEveryByteHasArrived) {
  HostGame({peer_});
  const u8 hole = CrsGetCurrentHole();
  constexpr u32 kTotal = 400;
  const Bytes data = ShotBytes(kTotal);
  struct Span {
    u32 offset, length;
  };
  struct Case {
    const char* name;
    std::vector<Span> pieces;
    bool whole;
  };
  const Case cases[] = {
      {"in order", {{0, 201}, {201, 199}}, true},
      {"out of order", {{201, 199}, {0, 201}}, true},
      {"duplicate", {{0, 201}, {0, 201}}, false},
      {"duplicate then the rest", {{0, 201}, {0, 201}, {201, 199}}, true},
      {"overlap, the last bytes never came", {{0, 250}, {100, 150}}, false},
      {"overlap, three pieces", {{0, 200}, {100, 200}, {300, 100}}, true},
      {"overlap covering all", {{0, 250}, {150, 250}}, true},
      {"beyond the end", {{0, 201}, {300, 150}}, false},
      {"gap", {{0, 150}, {200, 200}}, false},
      {"gap filled last", {{0, 150}, {250, 150}, {150, 100}}, true},
      {"empty pieces", {{0, 0}, {400, 0}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_applied = {};
    for (size_t i = 0; i < c.pieces.size(); ++i) {
      const Span p = c.pieces[i];
      const Bytes part(data.begin() + std::min(p.offset, kTotal),
                       data.begin() + std::min(p.offset + p.length, kTotal));
      Bytes piece = Piece(1, kTotal, p.offset, part, hole);
      piece[25] = static_cast<u8>(p.length);  // the length the piece claims
      piece[26] = static_cast<u8>(p.length >> 8);
      piece.resize(kNetShotHeaderSize + p.length, 0);
      Relay(kGameShot, {{ZAMP_ID_SHOT, piece}});
      RunClient();
      if (i + 1 < c.pieces.size()) {
        EXPECT_TRUE(g_applied.shots.empty()) << "after piece " << i;
      }
    }
    if (c.whole) {
      ASSERT_EQ(g_applied.shots.size(), 1u);
      EXPECT_EQ(g_applied.shots[0], data);
      EXPECT_EQ(GclIsAssembling(), 0);
    } else {
      EXPECT_TRUE(g_applied.shots.empty());
      // A shot with no bytes (an abandoned swing) ends the wait and drops the pieces held.
      Relay(kGameShot, {{ZAMP_ID_SHOT, Piece(0, 0, 0, {}, hole)}});
      RunClient();
      EXPECT_EQ(GclIsAssembling(), 0);
    }
    SwingWithin(std::string("the shot of case ") + c.name);  // re-arms the wait for the next case
  }
}

// A concession relayed by the server (217) reaches the screens as event 31; the concession with
// event code 32 (218), which no machine of this game sends, is not handled: it is traced and
// dropped, and no event 32 reaches the screens.
TEST_F(GameClientTest, AConcessionIsPassedOnAndTheCode32ConcessionIsDropped) {
  HostGame({peer_});
  Create(kNetEventWindow, kWinRootHandle, 0, 0, 1, 1);
  Relay(kGameConcedeCode32);
  Relay(kGameConcede);
  Relay(kGameConcedeCode32);
  RunClient();
  NETRunDeferred();
  wintest::g_received.clear();
  for (int i = 0; i < 5; ++i) WinDeliverDelayedMessages(0);
  ASSERT_EQ(wintest::g_received.size(), 1u);
  EXPECT_EQ(wintest::g_received[0].wParam, kNetEventConceded);
}

TEST_F(GameClientTest, AnEmptyReleaseTurnsForwardingOffAndMakesThisMachineTheTurnOwner) {
  HostGame({peer_});
  Create(kNetEventWindow, kWinRootHandle, 0, 0, 1, 1);
  NETSetHost(peer_);
  NETSetSendWinMsgs(1);
  wintest::g_received.clear();
  Relay(kGameSemaphore, {{ZAMP_ID_SEMAPHORE, Semaphore(4)}});
  RunClient();
  EXPECT_EQ(NETGetSendWinMsgs(), 0);
  EXPECT_EQ(NETIsHost(), 1);
  ASSERT_FALSE(wintest::g_received.empty());
  EXPECT_EQ(wintest::g_received.back().msg, kWmNetEvent);
  EXPECT_EQ(wintest::g_received.back().wParam, kNetEventTurnHere);
  // A release naming another machine: forwarding requested, the turn elsewhere.
  Bytes named = testlink::U32(7);
  const Bytes p = testlink::Addr(peer_);
  named.insert(named.end(), p.begin(), p.end());
  Relay(kGameSemaphore, {{ZAMP_ID_SEMAPHORE, named}});
  RunClient();
  EXPECT_EQ(NETGetSendWinMsgs(), 1);
  EXPECT_EQ(NETIsHost(), 0);
  EXPECT_EQ(wintest::g_received.back().wParam, kNetEventTurnElsewhere);
}

TEST_F(GameClientTest, TheWaitForASemaphoreEndsWithTheServersRelease) {
  HostGame({peer_});
  NetInstallWindowTable();
  NETNoteCurrentPlayer(own_);
  Request(peer_, kGameSemaphore, {{ZAMP_ID_SEMAPHORE, Semaphore(7)}});
  NETStartServerThread();  // the real thread from here on
  // The server thread releases the semaphore within its first pass (it wakes every 100 ms).
  EXPECT_TRUE(ReturnsWithin(std::chrono::seconds(10), [] { NETWaitSemaphore(7, 200); }))
      << "the wait for semaphore 7 never ended";
  EXPECT_EQ(NETIsHost(), 1);
  NETStopServerThread();
  const auto out = Outside();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].Command(), kGameSemaphore);
}

TEST_F(GameClientTest, RecordsAndTheNextHoleComeBackThroughTheServer) {
  HostGame({peer_});
  NETPlayerSend(std::span<const u8, 444>(Bytes(444, 0x42).data(), 444));
  NETSendNextHole(5);
  GameServer();
  RunClient();
  ASSERT_EQ(g_applied.records.size(), 1u);
  EXPECT_EQ(g_applied.records[0], (std::pair<u16, u8>{0, 0x42}));
  u16 hole = 0;
  u16 next = 0;
  EXPECT_TRUE(ReturnsWithin(std::chrono::seconds(10), [&] { next = GclWaitForNextHole(&hole); }))
      << "the wait for the next hole never ended: the server's relay of hole 5 did not come";
  EXPECT_EQ(next, 5);
  EXPECT_EQ(hole, 5);
  // The peer plays the same hole.
  bool peerHeard = false;
  for (const Decoded& d : Outside()) {
    if (d.Command() == kGameNextHole) peerHeard = d.Find(ZAMP_ID_HOLE)->data == nettest::U16(5);
  }
  EXPECT_TRUE(peerHeard);
  EXPECT_EQ(GclGetPacketsBuilt(), 2u);
}

// Waits (real time, bounded) until the peer has received a packet of that command.
std::vector<Decoded> AwaitOutside(u8 command, int ms = 3000) {
  std::vector<Decoded> seen;
  for (int waited = 0; waited < ms; waited += 5) {
    for (const Decoded& d : nettest::DecodeAll(testlink::TakeInbox())) {
      if (d.Command() == command) seen.push_back(d);
    }
    if (!seen.empty()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return seen;
}

TEST_F(GameClientTest, AClientSyncsItsClockUntilAReplyMovesItByUnder100Ms) {
  JoinPeersGame();
  Advance(100000);
  Relay(kGameSync, {}, kClassToGameClient);
  RunClient();
  auto asked = AwaitOutside(kGameClockRequest);
  ASSERT_EQ(asked.size(), 1u);
  Bytes sent = asked[0].Find(ZAMP_ID_CLOCK)->data;
  EXPECT_EQ(testlink::GetU32(sent), 100000u);
  // A first reply far off: the clock moves by 5000 ms, not synced.
  Advance(40);
  Relay(kGameClockReply, {{ZAMP_ID_CLOCK, sent}, {ZAMP_ID_CLOCK_REPLY, testlink::U32(105000)}});
  RunClient();
  EXPECT_EQ(NETGetClock(), 105000u + 20u);
  EXPECT_EQ(GclIsClockSynced(), 0);
  EXPECT_TRUE(AwaitOutside(kGameClockRequest, 100).empty());  // not before 5000 ms
  Advance(kClockSyncMs);
  asked = AwaitOutside(kGameClockRequest);
  ASSERT_EQ(asked.size(), 1u);
  sent = asked[0].Find(ZAMP_ID_CLOCK)->data;
  Advance(40);
  Relay(kGameClockReply, {{ZAMP_ID_CLOCK, sent}, {ZAMP_ID_CLOCK_REPLY, testlink::U32(NETGetClock() + 30)}});
  RunClient();
  EXPECT_EQ(GclIsClockSynced(), 1);
  Advance(kClockSyncMs);
  EXPECT_TRUE(AwaitOutside(kGameClockRequest, 200).empty());
}

TEST_F(GameClientTest, TheHostNeverSyncsItsClock) {
  HostGame({peer_});
  NETSendSync(game_);
  GameServer();
  RunClient();
  Advance(kClockSyncMs);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(ToServer().empty());
  EXPECT_EQ(Outside().size(), 1u);  // the relayed sync
}

TEST_F(GameClientTest, KeepAliveEvery10sAndOneReportOfASilentServer) {
  HostGame({peer_});
  NetInstallWindowTable();
  Create(kNetEventWindow, kWinRootHandle, 0, 0, 1, 1);
  auto keepAlives = [&] {
    u32 n = 0;
    for (const Decoded& d : ToServer()) n += d.Command() == kGameKeepAlive ? 1 : 0;
    return n;
  };
  Advance(kKeepAliveMs - 1);
  GclCheckConnection(0);
  EXPECT_EQ(keepAlives(), 0u);
  Advance(1);
  GclCheckConnection(0);
  EXPECT_EQ(keepAlives(), 1u);
  Advance(kKeepAliveMs / 2);
  GclCheckConnection(0);
  EXPECT_EQ(keepAlives(), 0u);
  Advance(kKeepAliveMs / 2);
  GclCheckConnection(0);
  EXPECT_EQ(keepAlives(), 1u);
  Relay(kGameKeepAliveAnswer);
  RunClient();
  Advance(kServerSilenceMs + 1);
  for (int i = 0; i < 5; ++i) GclCheckConnection(1);
  ToServer();
  EXPECT_EQ(NETRunDeferred(), 1);
  EXPECT_EQ(NETRunDeferred(), 0);  // once per silence
  // The window system answers code 16 with the broken connection (221), here to this machine.
  for (int i = 0; i < 5; ++i) WinDeliverDelayedMessages(0);
  u32 broken = 0;
  for (const Decoded& d : OwnClient()) broken += d.Command() == kGameBroken ? 1 : 0;
  EXPECT_EQ(broken, 1u);
}

}  // namespace
