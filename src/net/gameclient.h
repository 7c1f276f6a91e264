// The game client: the part of each machine that takes part in a network game.
//
// It sends this machine's game events to the game server (net/gameserver.h), which relays them to
// every machine of the game, and it applies what the server relays: player records, shots, the
// playing order, the agreed course list, the next hole, semaphore releases, the end of the game,
// resignations, concessions and broken connections. It keeps the network clock in step with the
// server's (a thread of its own asks every 5000 ms until a reply moves the clock by under
// 100 ms) and watches the server for silence. The senders and GameClient, the dispatcher, run on
// the main thread (GameClient from NETPoll); the waits pump input and the network until the
// server's answer has been applied.
//
// A shot travels as pieces of at most 317 bytes of the recorded shot, each behind a 133-byte
// header (element 196). Every piece is checked before it is copied (length, offset within the
// one total, at most 64 KB, a repeated piece ignored). A shot whose header does not belong to the
// current player's hole, or whose start this machine cannot play (the game's shotStartFits), is
// refused, never played: nothing another machine sends may end this program. The swing wait then
// ends with status 3, and the game cannot go on: this machine leaves it as when a player leaves
// (the game server is told, and tells the others), and the player hears why.
//
// The game itself sits beside the network on the same floor and includes it, so the client
// reaches the player table, the aim and the replay of a swing through a table the game installs
// (NetGameServices); until it is installed a received shot or record has nothing to apply to.
#pragma once

#include <span>

#include "core/types.h"
#include "net/netaddress.h"
#include "window/netevents.h"

struct ZampParsedPacket;

// What the game lends the game client.
struct NetGameServices {
  ErrorCode (*setPlayerRecord)(u16 slot, std::span<const u8, 444> record) = nullptr;
  u8 (*playerHole)() = nullptr;  // the current player's hole
  u8 (*club)() = nullptr;
  void (*setClub)(u8 club) = nullptr;
  void (*ballPosition)(WorldPos* out) = nullptr;
  ErrorCode (*setBallPosition)(const WorldPos* position) = nullptr;
  LieWord (*lie)() = nullptr;
  void (*setLie)(LieWord lie) = nullptr;
  u16 (*shotSetting)() = nullptr;
  void (*setShotSetting)(u16 setting) = nullptr;
  i16 (*aimScreenX)() = nullptr;
  void (*setAimScreenX)(i16 x) = nullptr;
  // Where the shot just played last lay on playable ground (a drop from a hazard starts there):
  // sent with the shot, so that every machine drops from the same point.
  void (*lastPlayablePoint)(WorldPos* out) = nullptr;
  // Loads a received recorded shot for its replay (MouReplaySwing when not given).
  ErrorCode (*replaySwing)(MemHandle shot, const WorldPos* start) = nullptr;
  // Whether a received shot's start can be played here: this machine shows the golfer there
  // (every start can when not given). A shot that cannot is refused, never played.
  bool (*shotStartFits)(const WorldPos* start) = nullptr;
  // Plays the received swing and its flight now (inside the dispatcher).
  void (*playNetworkSwing)() = nullptr;
  // The game's first step once a network game has started on every machine (the course select
  // after semaphore 1); nothing when not given.
  i16 (*startCourseSelect)() = nullptr;
};
// Installs the game's table (copied); null takes it away.
void GclInstallGameServices(const NetGameServices* services);
// The table installed now (a copy may be changed and installed again).
const NetGameServices& GclGameServices();

inline constexpr u32 kNetShotHeaderSize = 133;
inline constexpr u32 kShotPieceMax = 317;
inline constexpr u32 kShotMaxTotal = 65536;
inline constexpr u16 kShotVersion = 0x301;
inline constexpr u16 kShotDefaultVersion = 3;
inline constexpr u32 kKeepAliveMs = 10000;
inline constexpr u32 kServerSilenceMs = 60000;
inline constexpr u32 kClockSyncMs = 5000;
inline constexpr u32 kSemaphoreResendMs = 10000;

// The pieces a shot of `total` bytes goes in: n = total / 317 + 1, each total / n + 1 bytes but
// the last, cut to what remains.
u32 GclShotPieceCount(u32 total);
u32 GclShotPieceSize(u32 total);

// 1 once after a machine of the game was reported lost (command 221), which ends the game: the
// screens tell the player why the game is over.
u16 GclTakeMemberLost();

// ---- the game server's address ------------------------------------------------------------------
void NETSetGameServerAddress(u32 dh[2], u16 rest);
void NETSetGameServerAddress(const NetAddress& address);
const NetAddress* NETGetGameServerAddress();

// The semaphores the machines of a game meet at (element 194's number). When every machine waits
// at one, the game server releases it naming the machine that controls the screens next: the host
// (the game server's machine), nobody, or the player whose turn it is.
enum : u16 {
  kSemaphoreGameStart = 1,     // the game room's start (host)
  kSemaphoreHost2 = 2,         // waited at by no screen of this game (host)
  kSemaphorePlayersSeated = 3,  // every machine's players sent from player select (host)
  kSemaphoreMatchSetup = 4,    // the match screen goes back to course select (nobody)
  kSemaphorePlayOptions = 5,   // play options left (host)
  kSemaphoreAddress = 6,       // the play screen's next address (the player)
  kSemaphoreSwing = 7,         // the swing (the player)
  kSemaphorePlayer8 = 8,       // waited at by no screen of this game (the player)
  kSemaphorePlayer10 = 10,     // waited at by no screen of this game (the player)
  kSemaphoreScoreCard = 11,    // the score card's end (host)
  kSemaphoreHost12 = 12,       // waited at by no screen of this game (host)
  kSemaphoreShuffle = 13,      // the holes picked at random (host)
  kSemaphoreCourseList = 14,   // the courses every machine has (host)
  kSemaphoreCoursesAgreed = 15,// the course list cut to those all can play (host)
  kSemaphoreReplay = 16,       // a shot replayed under penalty (the player)
  kSemaphoreDrop = 17,         // the drop panel (the player)
  kSemaphoreEndHole = 18,      // the end of a hole (the player)
};

// ---- senders (0 sent, 1 refused, 8 not built) -----------------------------------------------------
// Waits, pumping input and the network, until the game server releases `semaphore`; the window
// is disabled meanwhile. The request goes again every 10000 ms.
void NETWaitSemaphore(u16 semaphore, WindowID wid);
u16 NETSemaphoreOverride();
u16 NETPlayerSend(std::span<const u8, 444> record);
// The shot just played by this machine's player (MouBuildShotRecord) with its result and rest.
u16 NETSendSwing(u16 status, const WorldPos* rest, LieWord restLie);
// The same for a recorded shot in `data` (the pieces and header as NETSendSwing makes them).
u16 GclSendShotBlock(u16 status, const WorldPos* rest, LieWord restLie, const u8* data, u32 size);
// No shot follows (3 when the swing was abandoned).
u16 NETSendSwingAbort(u16 status);
u16 NETSendEndGame();
u16 NETSendShuffle(const u8* order18);
// The course numbers this machine can play; every machine keeps those all can.
u16 NETCoordinateValidCourses(MemHandle list, u16 count);
u16 NETSendSync(const NetAddress& address);
u16 NETSendNextHole(u16 hole);
u16 GclSendPlayerResignation();
u16 GclSendPlayerConceding(u16 code);
// Reports a broken connection with the machine whose address the 10 bytes hold.
u16 NETSendConnectionBroken(const void* address10);
// The game's keep-alive (21) to the game server.
u16 GclSendKeepAlive();

// The number of machines in the game (told at game start; 0 outside one): match play is open
// for exactly two.
u16 NetMatchPlayQuery();
void GclSetMachineCount(u16 machines);

// ---- waits ---------------------------------------------------------------------------------------
// The shot of the player whose machine owns the turn: its status (4 made, 3 none), the rest
// position and lie.
i16 GclWaitForRemoteSwing(WorldPos* rest, LieWord* restLie = nullptr);
// While a shot from another machine is replayed: where its ball came to rest there, and its
// lie (the shot's header), true; false at any other time.
bool GclGetAppliedShotRest(WorldPos* rest, LieWord* restLie);
// While such a shot is replayed: its last playable point as the sender found it, true; false
// at any other time and when the sender did not tell it.
bool GclGetAppliedShotLastPlayable(WorldPos* point);
void GclWaitForShuffle(u8* order18);
u16 GclWaitForNextHole(u16* hole);
void GclWaitForSync();
// The same wait in steps: the flag armed once, then waits until `ms` (the process clock) have
// passed since `from` that answer 1 once the sync has come, so that a caller may send it again
// between them.
void GclArmSyncWait();
u16 GclWaitForSyncFor(u32 ms, u32 from);
void GclClearSemaphoreWait();

// ---- the dispatcher and the tick -----------------------------------------------------------------
// Every packet of route class 1 until a semaphore release or a shot ends the pass: 18 when none
// was taken, else 0.
u16 GameClient();
void GclCheckConnection(u16 idle);
// The clock-sync thread ends (NETShutdown and the end of the game client call it).
void GclStopClockSync();
u16 GclIsClockSynced();
// Packets the game client built (its senders and the shot pieces).
u32 GclGetPacketsBuilt();
// The game client's start-up at game start: the server's address, the swing and shuffle waits armed.
void GclStart(const NetAddress& server);
// The client's shot state, for the tests: whether a shot is being assembled.
u16 GclIsAssembling();
