// The network test screen; see netscreen.h.
#include "testscreens/netscreen.h"
#include "testscreens/dplaykey.h"
#include "testscreens/setupkeys.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/automsg.h"
#include "core/errors.h"
#include "core/memory.h"
#include "core/settings.h"
#include "core/utility.h"
#include "course/course.h"
#include "net/gameclient.h"
#include "net/gameserver.h"
#include "net/localserver.h"
#include "net/logonrecord.h"
#include "net/lobbyclient.h"
#include "net/netcore.h"
#include "net/membertree.h"
#include "net/netname.h"
#include "net/router.h"
#include "net/tcpdriver.h"
#include "netscreens/netmsgwin.h"
#include "platform/statereset.h"
#include "platform/system.h"
#include "sim/ballflight.h"
#include "sim/swing.h"
#include "window/window.h"
#include "window/winloop.h"
#include "window/winclassids.h"
#include "play/courseplay.h"

namespace {

constexpr u16 kNetScreenClass = kWcTest509;  // only one test screen opens in a run
constexpr WindowMessage kMsgOneMachineTurn = 1002;
constexpr u32 kStartDelayMs = 100;
constexpr MemoryId kRequestId = MID_LOADDRV;
constexpr const char* kGameName = "Teemark test";

// What the lobby listed: games and users, in the order they came.
struct Listed {
  NetAddress address{};
  char name[32] = {};
};
// The ball of the shared shot, which the game client reads and sets through the services this
// screen lends it (the game's player table plays no part here).
struct Ball {
  WorldPos position{};
  LieWord lie = 0;
  u8 club = 0;
  u16 setting = 0;
  i16 aim = 320;
};
struct NetScreenState {
  std::vector<Listed> games;
  std::vector<Listed> users;
  Ball ball;
  bool holeLoaded = false;
};
NetScreenState gNetScreen;
const StateReset kNetScreenReset(kStateLayerTestScreens, [] { gNetScreen = NetScreenState{}; });

void Say(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::fputs("NETLOG ", stdout);
  std::vprintf(format, args);
  std::fputc('\n', stdout);
  va_end(args);
  std::fflush(stdout);
}

void Log(WinHandle hwnd, u16 code, u32 lParam) {
  Say("%ld %u %u %u", os::ClockMs(), static_cast<unsigned>(WinGetWindowIDFromWinHandle(hwnd)),
      static_cast<unsigned>(code), static_cast<unsigned>(lParam));
}

NetAddress Own() {
  NetAddress own{};
  NETGetOwnAddress(&own);
  return own;
}

// ---- what the network tells ------------------------------------------------------------------------

// A list entry (codes 0 to 5): printed, kept in (or taken out of) the lists, freed.
void NoteEntry(u16 code, u32 lParam) {
  MemHandle block = static_cast<MemHandle>(lParam & 0xFFFF);
  u8* bytes = nullptr;
  if (block == 0 || MemGetSizeofMemoryBlock(block) < kLobbyEntrySize || MemGetPointerFromID(block, &bytes) != 0) {
    return;
  }
  Listed entry;
  std::memcpy(entry.address.data(), bytes, 10);
  u32 kind = 0;
  std::memcpy(&kind, bytes + 10, 4);
  std::memcpy(entry.name, bytes + 14, 31);
  MemFreeMemory(&block);
  const NetAddress& a = entry.address;
  Say("entry %u %u %u %08x %u %u %s", static_cast<unsigned>(code), static_cast<unsigned>(kind),
      static_cast<unsigned>(NetAddrD(a)), static_cast<unsigned>(NetAddrH(a)), static_cast<unsigned>(NetAddrC(a)),
      static_cast<unsigned>(NetAddrL(a)), entry.name);
  std::vector<Listed>* list = code == kNetEventGameListed || code == kNetEventGameRemoved ? &gNetScreen.games
                              : code == kNetEventUserListed || code == kNetEventUserRemoved ? &gNetScreen.users
                                                                                            : nullptr;
  if (list == nullptr) return;
  const auto same = [&](const Listed& l) { return NetAddrSameMachine(l.address, a); };
  const auto at = std::find_if(list->begin(), list->end(), same);
  if (code == kNetEventGameRemoved || code == kNetEventUserRemoved) {
    if (at != list->end()) list->erase(at);
  } else if (at == list->end()) {
    list->push_back(entry);
  }
}

// A text message (code 8), before window 3990 shows and frees it.
void NoteText(u32 lParam) {
  const MemHandle block = static_cast<MemHandle>(lParam & 0xFFFF);
  u8* bytes = nullptr;
  if (block == 0 || MemGetSizeofMemoryBlock(block) < kLobbyMessageSize || MemGetPointerFromID(block, &bytes) != 0) {
    return;
  }
  char text[kLobbyTextSize] = {};
  char sender[32] = {};
  std::memcpy(text, bytes, sizeof text - 1);
  std::memcpy(sender, bytes + 140, sizeof sender - 1);
  Say("text %s %s", sender[0] ? sender : "-", text);
}

// Window 3990 as the network made it, with every event written down first.
i16 LoggedNetMsgProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg == kWmNetEvent) {
    Log(hwnd, wParam, lParam);
    if (wParam == kNetEventText) NoteText(lParam);
  }
  return NscNetMsgWindowProc(hwnd, msg, wParam, lParam);
}

// The game has started on every machine (where the game's course select would begin).
i16 GameStarted() {
  Say("game started %s", NETIsHost() != 0 ? "host" : "joiner");
  return 1;
}

// ---- requests --------------------------------------------------------------------------------------

// A new block of `size` bytes for a request, zeroed; 0 when there is no memory.
MemHandle NewBlock(u32 size, u8** bytes) {
  MemHandle block = 0;
  if (MemAllocateMemory(size, &block, bytes, kRequestId, 0) != 0) return 0;
  std::memset(*bytes, 0, size);
  return block;
}

// A request to window 3992, as the network screens post them.
void Request(u16 code, MemHandle block = 0) {
  if (WinWindowIDExists(kNetRequestWindow) == 0) return;
  WinPostDelayedMessage(0, WinGetWinHandleFromWindowID(kNetRequestWindow), kWmNetEvent, code, block);
}

void Connect(const char* hosting) {
  if (hosting != nullptr) IniWriteString("GOLFLNK.INI", "GLOBAL", "HostingGame", hosting);
  Request(9);
}

void CreateGame() {
  NscSetGameName(kGameName);
  NscSetPlayerCount(2);
  u8* bytes = nullptr;
  const MemHandle block = NewBlock(37, &bytes);  // the name, then 5 bytes of lobby data
  if (block == 0) return;
  std::snprintf(reinterpret_cast<char*>(bytes), 32, "%s", kGameName);
  Request(15, block);
}

void JoinFirstGame() {
  if (gNetScreen.games.empty()) {
    Say("no game listed");
    return;
  }
  u8* bytes = nullptr;
  const MemHandle block = NewBlock(10, &bytes);
  if (block == 0) return;
  std::memcpy(bytes, gNetScreen.games.front().address.data(), 10);
  Request(14, block);
}

// The start request: every listed member but this machine (the creator) plays.
void StartGame() {
  std::vector<u8> rows;
  for (const Listed& user : gNetScreen.users) {
    if (NETIsOwnAddress(user.address) != 0) continue;
    rows.insert(rows.end(), user.address.begin(), user.address.begin() + 5);
  }
  if (rows.empty()) {
    Say("no member to start with");
    return;
  }
  u8* list = nullptr;
  const MemHandle peers = NewBlock(static_cast<u32>(rows.size()), &list);
  if (peers == 0) return;
  std::memcpy(list, rows.data(), rows.size());
  u8* bytes = nullptr;
  const MemHandle block = NewBlock(4, &bytes);
  if (block == 0) {
    MemHandle owned = peers;
    MemFreeMemory(&owned);
    return;
  }
  std::memcpy(bytes, &peers, 2);
  bytes[2] = 2;
  bytes[3] = static_cast<u8>(rows.size() / 5 + 1);
  Request(12, block);
}

// A text to the lobby this machine is logged on to.
void SendText() {
  u8* list = nullptr;
  const MemHandle to = NewBlock(10, &list);
  if (to == 0) return;
  std::memcpy(list, NETGetLobbyServerAddr()->data(), 10);
  u8* bytes = nullptr;
  const MemHandle block = NewBlock(kLobbyMessageSize, &bytes);
  if (block == 0) {
    MemHandle owned = to;
    MemFreeMemory(&owned);
    return;
  }
  std::snprintf(reinterpret_cast<char*>(bytes), kLobbyTextSize, "Hello from %s", CnxGetConnectedID());
  const NetAddress own = Own();
  std::memcpy(bytes + 128, own.data(), 10);
  std::memcpy(bytes + 138, &to, 2);
  std::snprintf(reinterpret_cast<char*>(bytes + 140), 32, "%s", CnxGetConnectedID());
  Request(8, block);
}

// ---- the shared shot -------------------------------------------------------------------------------

constexpr u32 kShotCourse = 3;
constexpr u8 kShotHole = 1;
constexpr u16 kBackTee = 4;
constexpr u16 kShotMade = 4;
constexpr u32 kShotSeed = 31;

u8 ShotHole() { return kShotHole; }
u8 Club() { return gNetScreen.ball.club; }
void SetClub(u8 club) { gNetScreen.ball.club = club; }
void BallPosition(WorldPos* out) { *out = gNetScreen.ball.position; }
ErrorCode SetBallPosition(const WorldPos* position) {
  gNetScreen.ball.position = *position;
  return kErrNone;
}
LieWord Lie() { return gNetScreen.ball.lie; }
void SetLie(LieWord lie) { gNetScreen.ball.lie = lie; }
u16 ShotSetting() { return gNetScreen.ball.setting; }
void SetShotSetting(u16 setting) { gNetScreen.ball.setting = setting; }
i16 AimX() { return gNetScreen.ball.aim; }
void SetAimX(i16 x) { gNetScreen.ball.aim = x; }
// The received shot is only loaded; where it rests is read from its record once the wait ends.
void PlayReceivedSwing() {}

// Hole 1 of the demo course with the ball on its back tee and the driver in hand.
bool LoadShotHole() {
  if (!gNetScreen.holeLoaded) {
    CrsLoadCourseData(kShotCourse);
    CrsSetCurrentHole(kShotHole);
    if (CrsLoadHole() != kErrNone) return false;
    BflSetGroundTables();
    gNetScreen.holeLoaded = true;
  }
  CrsGetTeePos(&gNetScreen.ball.position, kBackTee);
  gNetScreen.ball.club = 0;
  gNetScreen.ball.lie = 0;
  return true;
}

void SayShot(const WorldPos& rest, LieWord lie) {
  Say("shot %d %d %d %04x", rest.x, rest.y, rest.z, static_cast<unsigned>(lie));
}

// Every machine waits at semaphore 7; the machine of the game's player (the host's) is named the
// turn owner and strikes a full driver at the pin with the flight of the game, then sends the
// recorded shot; the others wait for it and take its rest from the record.
void PlayShot() {
  if (NETIsGameActive() == 0 || !LoadShotHole()) {
    Say("no game to play in");
    return;
  }
  const NetAddress server = *NETGetGameServerAddress();
  NETNoteCurrentPlayer(NetAddrMake(NetAddrD(server), NetAddrH(server), 0, 0));
  NETWaitSemaphore(kSemaphoreSwing, kNetTestScreenId);
  if (NETIsHost() != 0) {
    const WorldPos tee = gNetScreen.ball.position;
    WorldPos pin{};
    CrsGetPinPos(&pin);
    UtlSeedRandom(kShotSeed);
    os::Srand(kShotSeed);
    BflSetBallStart(&tee);
    const f64 aim = std::atan2((pin.x - tee.x) / 65536.0, -((pin.z - tee.z) / 65536.0));
    BflLaunchBall(0, 1.0, 0, 0, aim, 1);
    for (int i = 0; i <= kBflMaxSteps + 1 && BflStep(0) == 0; ++i) {
    }
    WorldPos rest{};
    BflGetBallPosition(&rest);
    const LieWord lie = BflGetLie();
    MouSetAISwingHeader(1.0f, 1.0f, 0.0f, 0);
    NETSendSwing(kShotMade, &rest, lie);
    SayShot(rest, lie);
    return;
  }
  WorldPos rest{};
  LieWord lie = 0;
  const i16 status = GclWaitForRemoteSwing(&rest, &lie);
  WorldPos replayed{};
  if (status != kShotMade || MouGetRecordedRest(&replayed) == 0) {
    Say("shot none %d", static_cast<int>(status));
    return;
  }
  SayShot(replayed, lie);
}

// ---- link tests -----------------------------------------------------------------------------------

constexpr u8 kLinkTestCommand = 200;  // a lobby message every lobby client takes and ignores

// A packet to every machine on the link (the empty address), or an acknowledged one to the
// machine that last announced itself on a connection of this machine's.
void SendLinkTest(bool acknowledged) {
  const NetAddress to = acknowledged ? TcpLastPeerAddress() : NetAddress{};
  if (acknowledged && to == NetAddress{}) {
    Say("no peer announced");
    return;
  }
  const char text[] = "link test";
  const u16 result = NETSendElements(kLinkTestCommand, to, Own(), kClassToLobbyClient,
                                     {{11, text, sizeof text}}, acknowledged, 143, "netscreen : link test");
  Say("link test %08x %u", static_cast<unsigned>(NetAddrH(to)), static_cast<unsigned>(result));
}

// ---- a game of one machine -------------------------------------------------------------------------

// A game of one machine on the INTERNAL link, hosted here.
ErrorCode StartOneMachineGame() {
  if (const ErrorCode error = GameServerInit(); error != kErrNone) return error;
  const NetAddress own = Own();
  GameServerAddMember(own);
  NETNoteCurrentPlayer(own);
  if (NETOpenRole(nullptr, kRoleGameServer) != kNetOk || NETOpenRole(nullptr, kRoleGameClient) != kNetOk) {
    return kErrClosingDown;
  }
  GclStart(GameServerAddress());
  GclSetMachineCount(1);
  NETSetGameActive(1);
  return kErrNone;
}

// ---- the screen ------------------------------------------------------------------------------------

void Key(WinHandle hwnd, u16 key) {
  switch (key) {
    case 'o':
      if (StartOneMachineGame() == kErrNone) WinPostDelayedMessage(kStartDelayMs, hwnd, kMsgOneMachineTurn, 0, 0);
      break;
    case 'c': Connect(nullptr); break;
    case 'h': Connect("YES"); break;
    case 'j': Connect("NO"); break;
    case 'g': CreateGame(); break;
    case '1': JoinFirstGame(); break;
    case 's': StartGame(); break;
    case 'x': SendText(); break;
    case 'w': PlayShot(); break;
    case 'e': NETSendEndGame(); break;
    case 'b': SendLinkTest(false); break;
    case 'a': SendLinkTest(true); break;
    case 'd': TstUseDirectPlayLink(); break;
    case 'm': Say("memory %u", static_cast<unsigned>(MemGetUsage(nullptr))); break;
    default: TstSetupKey(key); break;
  }
}

i16 NetScreenProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  switch (msg) {
    case kWmNetEvent:
      Log(hwnd, wParam, lParam);
      if (wParam <= kNetEventGameRemoved) NoteEntry(wParam, lParam);
      return 0;
    case kWmChar:
      Key(hwnd, wParam);
      return 0;
    case kMsgOneMachineTurn:
      // The one-machine game's turn: this machine is the only member, so its own request releases.
      NETWaitSemaphore(kSemaphoreSwing, kNetTestScreenId);
      return 0;
    default:
      return WinDefWindowProc(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

ErrorCode TstOpenNetScreen() {
  char name[kIniValueSize] = {};
  if (IniGetString("GOLFLNK.INI", "GLOBAL", "ConnectedID", name) == 1 && name[0] != '\0') CnxSetConnectedID(name);
  if (NETStartup() != kNetOk) return kErrClosingDown;
  NetGameServices services = GclGameServices();
  services.startCourseSelect = &GameStarted;
  services.playerHole = &ShotHole;
  services.club = &Club;
  services.setClub = &SetClub;
  services.ballPosition = &BallPosition;
  services.setBallPosition = &SetBallPosition;
  services.lie = &Lie;
  services.setLie = &SetLie;
  services.shotSetting = &ShotSetting;
  services.setShotSetting = &SetShotSetting;
  services.aimScreenX = &AimX;
  services.setAimScreenX = &SetAimX;
  services.replaySwing = &MouReplaySwing;
  services.playNetworkSwing = &PlayReceivedSwing;
  GclInstallGameServices(&services);
  if (const ErrorCode error = NscCreateNetMsgWindows(); error != kErrNone) return error;
  WinRegisterClass(kNetMsgClass, 0, &LoggedNetMsgProc);
  WinRegisterClass(kNetScreenClass, 0, &NetScreenProc);
  WinHandle screen = 0;
  if (const ErrorCode error = WinCreateWindow(&screen, kNetTestScreenId, kNetScreenClass, kWsEnabled, 0, 0,
                                              640, 480, kWinRootHandle, 0);
      error != kErrNone) {
    return error;
  }
  ScreenSetCurrentID(kNetTestScreenId);
  WinSetFocusWindow(screen);
  return kErrNone;
}
