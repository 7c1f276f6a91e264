// The game server: semaphores, the numbering of player records, relays, the clock reply, the
// silence watch, the end of the game and bad requests. Expected packets are worked from the
// relay rules: "to all" includes the sender, window messages and shot pieces go to the others
// only, a semaphore releases when every active member waits at it and names the machine that
// controls the screens next (the host for 1, nobody for 4, the current player for 7).
#include "net/gameserver.h"

#include <gtest/gtest.h>

#include "core/memory.h"
#include "net/localserver.h"
#include "net/membertree.h"
#include "net/support/gamefixture.h"
#include "window/winloop.h"

namespace {

using nettest::Bytes;
using nettest::Decoded;

class GameServerTest : public nettest::GameTest {};

NetAddress AddressIn(const Decoded& d, u8 id, size_t at = 0) {
  NetAddress a{};
  const auto* e = d.Find(id);
  if (e && e->data.size() >= at + 10) std::copy(e->data.begin() + at, e->data.begin() + at + 10, a.begin());
  return a;
}

TEST_F(GameServerTest, TheFirstRequestMarksAndTheSecondReleasesBoth) {
  HostGame({peer_});
  NETNoteCurrentPlayer(peer_);
  struct Case {
    u32 semaphore;
    NetAddress names;
  };
  const Case cases[] = {{1, own_}, {4, NetAddress{}}, {7, peer_}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.semaphore);
    Request(peer_, kGameSemaphore, {{ZAMP_ID_SEMAPHORE, Semaphore(c.semaphore)}});
    Request(peer_, kGameSemaphore, {{ZAMP_ID_SEMAPHORE, Semaphore(c.semaphore)}});  // repeated
    GameServer();
    EXPECT_TRUE(Outside().empty());
    EXPECT_TRUE(OwnClient().empty());
    Request(own_, kGameSemaphore, {{ZAMP_ID_SEMAPHORE, Semaphore(c.semaphore)}});
    GameServer();
    const auto out = Outside();
    const auto mine = OwnClient();
    ASSERT_EQ(out.size(), 1u);
    ASSERT_EQ(mine.size(), 1u);
    for (const Decoded& d : {out[0], mine[0]}) {
      EXPECT_EQ(d.Command(), kGameSemaphore);
      ASSERT_NE(d.Find(ZAMP_ID_SEMAPHORE), nullptr);
      EXPECT_EQ(testlink::GetU32(d.Find(ZAMP_ID_SEMAPHORE)->data), c.semaphore);
      EXPECT_TRUE(NetAddrSameMachine(AddressIn(d, ZAMP_ID_SEMAPHORE, 4), c.names));
      EXPECT_EQ(AddressIn(d, ZAMP_ID_SEMAPHORE, 4), c.names);
    }
    EXPECT_TRUE(NetAddrSameMachine(out[0].To(), peer_));
    EXPECT_TRUE(NetAddrSameMachine(mine[0].To(), own_));
  }
}

TEST_F(GameServerTest, AnOverrideDropsTheMemberThatDoesNotWait) {
  HostGame({peer_, third_});
  NETNoteCurrentPlayer(third_);
  Request(peer_, kGameSemaphore, {{ZAMP_ID_SEMAPHORE, Semaphore(7)}});
  Request(third_, kGameSemaphore, {{ZAMP_ID_SEMAPHORE, Semaphore(7)}});
  GameServer();
  EXPECT_TRUE(Outside().empty());
  // This machine never asks: the commence button overrides it.
  Request(peer_, kGameSemaphoreOverride);
  GameServer();
  const auto out = Outside();
  ASSERT_EQ(out.size(), 2u);  // the peer and the third, not the dropped member
  for (const Decoded& d : out) {
    EXPECT_EQ(testlink::GetU32(d.Find(ZAMP_ID_SEMAPHORE)->data), 7u);
    EXPECT_EQ(AddressIn(d, ZAMP_ID_SEMAPHORE, 4), third_);
  }
  EXPECT_TRUE(OwnClient().empty());
}

TEST_F(GameServerTest, RecordsFromThreeSendersGetSlotsInArrivalOrder) {
  HostGame({peer_, third_});
  const NetAddress order[] = {third_, own_, peer_};
  for (u8 i = 0; i < 3; ++i) {
    Request(order[i], kGamePlayerRecord, {{ZAMP_ID_PLAYER_RECORD, Bytes(444, static_cast<u8>(0xA0 + i))}});
    GameServer();  // one at a time: the order the server received them in
  }
  const auto mine = OwnClient();
  const auto out = Outside();
  ASSERT_EQ(mine.size(), 3u);  // the sender's copy included
  ASSERT_EQ(out.size(), 6u);
  for (u16 i = 0; i < 3; ++i) {
    const Bytes& r = mine[i].Find(ZAMP_ID_PLAYER_RECORD)->data;
    ASSERT_EQ(r.size(), 446u);
    EXPECT_EQ(r[0] | (r[1] << 8), i);
    EXPECT_EQ(r[2], 0xA0 + i);
    EXPECT_EQ(r[445], 0xA0 + i);
  }
  EXPECT_EQ(GameServerRecordCounter(), 3);
}

TEST_F(GameServerTest, WindowMessagesAndShotsGoToTheOthersOnly) {
  HostGame({peer_, third_});
  NETNoteCurrentPlayer(peer_);  // the peer's turn: its screens and its shot
  Request(peer_, kGameWinMsg, {{ZAMP_ID_WINDOW_MESSAGE, Bytes(10, 1)}});
  Request(peer_, kGameShot, {{ZAMP_ID_SHOT, Bytes(140, 2)}});
  Request(peer_, kGameResign);
  GameServer();
  const auto out = Outside();
  const auto mine = OwnClient();
  ASSERT_EQ(out.size(), 4u);  // 203 and 207 to the third; 216 to the third and the peer
  ASSERT_EQ(mine.size(), 3u);
  int toPeer = 0;
  for (const Decoded& d : out) toPeer += NetAddrSameMachine(d.To(), peer_) ? 1 : 0;
  EXPECT_EQ(toPeer, 1);  // only the resignation, which names the sender
  EXPECT_EQ(mine[2].Command(), kGameResign);
  EXPECT_EQ(AddressIn(mine[2], ZAMP_ID_SERVER_REPLY2), peer_);
}

// A game's chat line with no member chosen names the lobby the game came from (the logon's
// server address, C 4), not the game: the game server still hands it to every member of its
// game, the writer too, naming the writer in element 138.
TEST_F(GameServerTest, ALineAddressedToTheLobbyReachesEveryMemberOfTheGame) {
  HostGame({peer_});
  NetAddress lobby = own_;
  lobby[5] = 4;
  lobby[6] = 1;
  const std::vector<testlink::Element> e{{1, {kGameText}}, {134, testlink::Addr(lobby)}, {135, testlink::Addr(peer_)},
                                         {11, {'h', 'i', 0}}, {15, {'P', 0}}, {136, {kClassGameServer}}};
  testlink::Deliver(testlink::Encode(e));
  GameServer();
  const auto out = Outside();
  const auto mine = OwnClient();
  ASSERT_EQ(out.size(), 1u);
  ASSERT_EQ(mine.size(), 1u);
  for (const Decoded& d : {out[0], mine[0]}) {
    EXPECT_EQ(d.Command(), kGameText);
    EXPECT_EQ(AddressIn(d, kTextSenderElement), peer_);
  }
}

TEST_F(GameServerTest, AClockRequestIsAnsweredWithTheEchoAndTheServerClock) {
  HostGame({peer_});
  Advance(5000);
  NETSetClock(1000000);
  Request(peer_, kGameClockRequest, {{ZAMP_ID_CLOCK, testlink::U32(0x12345678)}});
  GameServer();
  const auto out = Outside();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].Command(), kGameClockReply);
  EXPECT_EQ(out[0].To(), peer_);
  EXPECT_EQ(testlink::GetU32(out[0].Find(ZAMP_ID_CLOCK)->data), 0x12345678u);
  EXPECT_EQ(testlink::GetU32(out[0].Find(ZAMP_ID_CLOCK_REPLY)->data), 1000000u);
}

TEST_F(GameServerTest, ASilentMemberIsReportedOnce) {
  HostGame({peer_});
  Create(kNetEventWindow, kWinRootHandle, 0, 0, 1, 1);
  Request(peer_, kGameKeepAlive, {{35, {1}}, {5, testlink::U32(0)}});
  GameServer();
  const auto answer = Outside();
  ASSERT_EQ(answer.size(), 1u);
  EXPECT_EQ(answer[0].Command(), kGameKeepAliveAnswer);
  Advance(kMemberSilenceMs + 1);
  for (int tick = 0; tick < 5; ++tick) GameServer();
  NETRunDeferred();
  u32 reports = 0;
  for (int i = 0; i < 10; ++i) {
    wintest::g_received.clear();
    WinDeliverDelayedMessages(0);
    for (const auto& r : wintest::g_received) {
      if (r.msg != kWmNetEvent) continue;
      EXPECT_EQ(r.wParam, kNetEventConnectionBroken);
      // Both members went quiet (this machine's client sent nothing either); the window
      // system's handler frees each block.
      ++reports;
    }
  }
  EXPECT_EQ(reports, 2u);
  // Stamped again, the peer may be reported after a new silence.
  Request(peer_, kGameKeepAlive, {{35, {1}}, {5, testlink::U32(0)}});
  GameServer();
  Outside();
  Advance(kMemberSilenceMs + 1);
  GameServer();
  EXPECT_EQ(NETRunDeferred(), 1);
  WinRemoveDelayedMessages(32767, 32767);
}

TEST_F(GameServerTest, TheEndOfTheGameClosesTheServerOnTheMainThread) {
  HostGame({peer_});
  NETSetGameServer(1);
  Request(peer_, kGameEnd);
  GameServer();
  EXPECT_EQ(Outside().size(), 1u);
  EXPECT_EQ(OwnClient().size(), 1u);
  EXPECT_EQ(NETIsRoleRunning(kRoleGameServer), 1);  // not from the server thread
  EXPECT_NE(*MemberTreeRoot(kTreeGame), 0);
  NETPoll();
  EXPECT_EQ(NETIsRoleRunning(kRoleGameServer), 0);
  EXPECT_EQ(*MemberTreeRoot(kTreeGame), 0);
  // Nor does this machine run one any more: a later resignation ends nothing from here.
  EXPECT_EQ(NETIsGameServer(), 0);
}

// A machine lost from an earlier game (its last report comes late) is no member of this one:
// the report ends nothing and nobody is told.
TEST_F(GameServerTest, ABrokenMachineThatIsNoMemberEndsNothing) {
  HostGame({peer_});
  Request(own_, kGameBroken, {{ZAMP_ID_SUBJECT, testlink::Addr(third_)}});
  GameServer();
  EXPECT_TRUE(Outside().empty());
  EXPECT_TRUE(OwnClient().empty());
  // The game's members still hold the semaphores: both are needed for a release.
  Request(own_, kGameSemaphore, {{ZAMP_ID_SEMAPHORE, Semaphore(2)}});
  GameServer();
  EXPECT_TRUE(Outside().empty());
  Request(peer_, kGameSemaphore, {{ZAMP_ID_SEMAPHORE, Semaphore(2)}});
  GameServer();
  EXPECT_EQ(Outside().size(), 1u);
}

TEST_F(GameServerTest, ABrokenMemberIsRemovedBeforeTheOthersAreTold) {
  HostGame({peer_, third_});
  Request(own_, kGameBroken, {{ZAMP_ID_SUBJECT, testlink::Addr(third_)}});
  GameServer();
  const auto out = Outside();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].To(), NetAddrMake(7, 0xBEEF0001, 2, 1));
  EXPECT_EQ(OwnClient().size(), 1u);
  // It no longer holds up a semaphore.
  Request(own_, kGameSemaphore, {{ZAMP_ID_SEMAPHORE, Semaphore(2)}});
  Request(peer_, kGameSemaphore, {{ZAMP_ID_SEMAPHORE, Semaphore(2)}});
  GameServer();
  EXPECT_EQ(Outside().size(), 1u);
  EXPECT_EQ(OwnClient().size(), 1u);
}

// Anybody on the network can open a connection to the host and claim any source. The game server
// takes a command only from a member of its game over that member's own link: the peer's first
// packet comes from 127.0.0.2 over its connection, and from then on a packet under the peer's
// source from 127.0.0.3 (a third machine in no game) is a stranger's, as is one under a made-up
// source from anywhere. Each game command either way is refused: nothing is relayed to anybody,
// the game is not closed, the peer stays a member and its semaphore still counts; every refusal is
// counted. Expected from the rule alone: a refused packet has no effect at all.
TEST_F(GameServerTest, AStrangersCommandsUnderAMembersSourceOrAMadeUpOneAreRefused) {
  HostGame({peer_});
  NETSetGameServer(1);
  const NetArrival peerLink{kArrivalConnection, 0x7F000002, 5};
  const NetArrival strangerLink{kArrivalConnection, 0x7F000003, 9};
  const NetAddress madeUp = NetAddrMake(7, 0x5EED0042, 0, 0);
  // The peer speaks first, over its own connection: it waits at a semaphore.
  Request(peer_, kGameSemaphore, {{ZAMP_ID_SEMAPHORE, Semaphore(2)}}, peerLink);
  GameServer();
  ASSERT_TRUE(Outside().empty());
  NETNoteCurrentPlayer(peer_);  // even on the peer's own turn
  struct Case {
    u8 command;
    std::vector<testlink::Element> payload;
  };
  const Case cases[] = {
      {kGameEnd, {}},
      {kGameConcede, {}},
      {kGameConcedeCode32, {}},
      {kGameResign, {}},
      {kGameSync, {}},
      {kGameNextHole, {{ZAMP_ID_HOLE, nettest::U16(5)}}},
      {kGameWinMsg, {{ZAMP_ID_WINDOW_MESSAGE, Bytes(10, 1)}}},
      {kGameShot, {{ZAMP_ID_SHOT, Bytes(140, 2)}}},
      {kGameBroken, {{ZAMP_ID_SUBJECT, testlink::Addr(peer_)}}},
      {kGameSemaphoreOverride, {}},
      {kGamePlayerRecord, {{ZAMP_ID_PLAYER_RECORD, Bytes(444, 3)}}},
      {kGameShuffle, {{ZAMP_ID_SHUFFLE, Bytes(kShuffleSize, 4)}}},
  };
  struct Who {
    NetAddress source;
    NetArrival arrival;
  };
  const Who strangers[] = {{peer_, strangerLink}, {madeUp, strangerLink}, {madeUp, peerLink}, {madeUp, {}}};
  u32 refused = 0;
  for (const Who& who : strangers) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << NetAddrH(who.source) << " from " << who.arrival.peer << ": " << int{c.command});
      Request(who.source, c.command, c.payload, who.arrival);
      GameServer();
      ++refused;
      EXPECT_TRUE(Outside().empty());
      EXPECT_TRUE(OwnClient().empty());
      EXPECT_EQ(GameServerRefusedCount(), refused);
      NETRunDeferred();
      EXPECT_EQ(NETIsRoleRunning(kRoleGameServer), 1);
      EXPECT_EQ(GameServerHasPlayer(peer_), 1);
      EXPECT_EQ(GameServerRecordCounter(), 0);
    }
  }
  // The game goes on: this machine's wait completes the peer's semaphore.
  Request(own_, kGameSemaphore, {{ZAMP_ID_SEMAPHORE, Semaphore(2)}});
  GameServer();
  EXPECT_EQ(Outside().size(), 1u);
  EXPECT_EQ(OwnClient().size(), 1u);
  // And the peer's own resignation, over its own link, is relayed in its name.
  Request(peer_, kGameResign, {}, peerLink);
  GameServer();
  const auto out = Outside();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].Command(), kGameResign);
  EXPECT_EQ(AddressIn(out[0], ZAMP_ID_SERVER_REPLY2), peer_);
  EXPECT_EQ(GameServerRefusedCount(), refused);
}

// A member's window messages and shots move the play on every machine: they come only from the
// machine that controls the screens (the game server's own at the start, then the one each
// release names) or the one whose turn it is. The peer's, while neither is it, are refused; once
// a release of a turn's semaphore names it, they are relayed to the others.
TEST_F(GameServerTest, OnlyTheMachineWhoseTurnOrScreensItIsMovesThePlay) {
  HostGame({peer_, third_});
  NETNoteCurrentPlayer(own_);
  const auto play = [&](const NetAddress& from) {
    Request(from, kGameWinMsg, {{ZAMP_ID_WINDOW_MESSAGE, Bytes(10, 1)}});
    Request(from, kGameShot, {{ZAMP_ID_SHOT, Bytes(140, 2)}});
    GameServer();
    return Outside().size() + OwnClient().size();
  };
  EXPECT_EQ(play(peer_), 0u);
  EXPECT_EQ(GameServerRefusedCount(), 2u);
  EXPECT_EQ(play(own_), 4u);  // both to the peer and the third
  // The swing's semaphore is released naming the current player: the peer's turn now.
  NETNoteCurrentPlayer(peer_);
  for (const NetAddress& m : {own_, peer_, third_}) Request(m, kGameSemaphore, {{ZAMP_ID_SEMAPHORE, Semaphore(7)}});
  GameServer();
  Outside();
  OwnClient();
  NETNoteCurrentPlayer(third_);  // the host's game has moved on already: the release still counts
  EXPECT_EQ(play(peer_), 4u);    // to this machine and the third
  EXPECT_EQ(play(third_), 4u);   // the current player's
  EXPECT_EQ(GameServerRefusedCount(), 2u);
}

TEST_F(GameServerTest, MalformedRequestsAreAnsweredWithNothing) {
  HostGame({peer_});
  const u32 memory = MemGetUsage(nullptr);
  struct Case {
    u8 command;
    std::vector<testlink::Element> payload;
  };
  const Case cases[] = {
      {kGamePlayerRecord, {{ZAMP_ID_PLAYER_RECORD, Bytes(445, 1)}}},
      {kGamePlayerRecord, {{ZAMP_ID_PLAYER_RECORD, Bytes(443, 1)}}},
      {kGamePlayerRecord, {}},
      {kGameSemaphore, {{ZAMP_ID_SEMAPHORE, Bytes(13, 0)}}},
      {kGameWinMsg, {{ZAMP_ID_WINDOW_MESSAGE, Bytes(11, 0)}}},
      {kGameShuffle, {{ZAMP_ID_SHUFFLE, Bytes(17, 0)}}},
      {kGameCourses, {{ZAMP_ID_COURSE_LIST, Bytes(3, 0)}}},
      {kGameNextHole, {{ZAMP_ID_HOLE, Bytes(1, 0)}}},
      {kGameClockRequest, {{ZAMP_ID_CLOCK, Bytes(3, 0)}}},
      {kGameBroken, {{ZAMP_ID_SUBJECT, Bytes(9, 0)}}},
      {kGameJoin, {{ZAMP_ID_SERVER_REPLY, Bytes(41, 0)}}},
      {99, {}},
  };
  for (const Case& c : cases) Request(peer_, c.command, c.payload);
  testlink::Deliver({0x05, 0x33, 0x02, 0x01});  // cut short
  GameServer();
  EXPECT_TRUE(Outside().empty());
  EXPECT_TRUE(OwnClient().empty());
  EXPECT_EQ(GameServerRecordCounter(), 0);
  EXPECT_EQ(MemGetUsage(nullptr), memory);
}

TEST_F(GameServerTest, TheMemberTreeFindsLobbiesByEveryByte) {
  HostGame({peer_});
  MemHandle root = *MemberTreeRoot(kTreeGame);
  const NetAddress game = GameServerAddress();
  EXPECT_EQ(FindMemberByAddress(root, &game), root);
  // Same kind (C 2, L 1) on another machine: the old compare of C and L alone matched it.
  const NetAddress other = NetAddrMake(7, 0x1234, 2, 1);
  EXPECT_EQ(FindMemberByAddress(root, &other), 0);
  const NetAddress member = NetAddrMake(NetAddrD(peer_), NetAddrH(peer_), 2, 1);
  EXPECT_NE(LobbyTreeFindChild(root, &game, &peer_), 0);
  EXPECT_EQ(LobbyTreeAddMember(MemberTreeRoot(kTreeGame), &game, &member, "07:beef0001"), kNetFailed);
  EXPECT_EQ(MemberCount(root), 2);
  EXPECT_EQ(DeleteMember(MemberTreeRoot(kTreeGame), &game, &member), kNetOk);
  EXPECT_EQ(DeleteMember(MemberTreeRoot(kTreeGame), &game, &member), kNetNotFound);
  EXPECT_EQ(MemberCount(root), 1);
  EXPECT_EQ(LobbyTreeAddMember(MemberTreeRoot(kTreeGame), &other, &member, "x"), kNetNotFound);
}

TEST_F(GameServerTest, TheLocalServerRecordCarriesTheGame) {
  StartWithTestLink({});
  NscSetGameName("A very long game name that goes on");
  NscSetPlayerCount(3);
  MemHandle record = 0;
  ASSERT_EQ(NscAddLocalServer(&record, 2), 0);
  u8* p = nullptr;
  MemGetPointerFromID(record, &p);
  EXPECT_EQ(MemGetSizeofMemoryBlock(record), kLocalServerRecordSize);
  EXPECT_EQ(p[0], NetAddrD(own_));
  EXPECT_EQ(p[5], 2);
  EXPECT_EQ(p[6], 1);
  EXPECT_EQ(p[10], 4);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(p + 14)), std::string("A very long game name that goes").substr(0, 31));
  EXPECT_EQ(p[46], 1);
  EXPECT_EQ(p[48], 1);
  EXPECT_EQ(p[52], 3);
  NscFreeLocalServer(&record);
  EXPECT_EQ(record, 0);
}

}  // namespace
