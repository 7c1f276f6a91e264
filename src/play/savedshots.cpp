#include "play/savedshots.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/clock.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/memory.h"
#include "core/memoryids.h"
#include "core/utility.h"
#include "course/course.h"
#include "net/gameclient.h"
#include "net/netcore.h"
#include "platform/system.h"
#include "sim/ballflight.h"
#include "play/afterpanel.h"
#include "play/game.h"
#include "play/holestart.h"
#include "play/savedrounds.h"
#include "sim/wind.h"
#include "window/wingeom.h"
#include "window/winclasses.h"
#include "window/winloop.h"
#include "window/window.h"
#include "sim/matchsettings.h"
#include "play/player.h"
#include "play/savefolders.h"
#include "play/windwindow.h"
#include "sim/scoring.h"
#include "sim/swing.h"
#include "platform/statereset.h"
#include "play/courseplay.h"

namespace {

// The module's state: one struct, which the tests' one reset makes fresh.
struct SavedShotsState {
  ShotHeader lastHeader;
  u16 dropbackValue = 0;
  u32 recordedKind = 0;
  WorldPos readPosition;
  ErrorCode lastSavedShotResult = kErrNone;
};
SavedShotsState gSavedShots;

constexpr u32 kMinStoredShot = kShotHeaderSize + 1;

}  // namespace

ShotHeader GamMakeShotHeader() {
  ShotHeader h;
  char name[kPlrNameSize] = {};
  PlrGetCurrentPlayerName(name, 0);
  std::memcpy(h.playerName.data(), name, kPlrNameSize);
  h.playerName[kPlrNameSize] = '\0';
  if (const char* course = CrsGetCourseName(0); course != nullptr) {
    std::strncpy(h.courseName.data(), course, 20);
  }
  h.courseName[20] = '\0';
  h.courseNumber = static_cast<u16>(CrsGetCurrentCourse());
  h.handicapKind = static_cast<u8>(PlrGetDetail(kPlrDetailSkillLevel, 0));
  h.windSlider = static_cast<u16>(MatchGetOption(kMoWindSpeed));
  h.gustSlider = static_cast<u16>(MatchGetOption(kMoGusts));
  h.swingSlider = static_cast<u16>(MatchGetOption(kMoGround));
  WorldPos start{}, rest{};
  PlrGetBallPosition(&start);
  BflGetBallPosition(&rest);
  h.startToPin = CrsDistanceToPin(&start);
  h.restToPin = CrsDistanceToPin(&rest);
  const i32 a[3] = {start.x, start.y, start.z};
  const i32 b[3] = {rest.x, rest.y, rest.z};
  const f64 length = UtlDistance3D(a, b);
  h.shotLength = static_cast<i32>(std::min<f64>(length, 0x7FFFFFFF));
  h.hole = PlrGetHole();
  h.club = PlrGetClub();
  h.start = {start.x, start.y, start.z};
  h.aimScreenX = static_cast<u16>(GamGetAimScreenX());
  h.lie = PlrGetLie();
  PlrGetShotSetting(&h.shotSetting);
  h.savedAt = static_cast<u32>(os::CalendarSeconds());
  h.handFlags = static_cast<u8>((PlrGetDetail(kPlrDetailMale, 0) & 1) | ((PlrGetDetail(kPlrDetailRightHanded, 0) & 1) << 1));
  h.golfer = static_cast<u8>(PlrGetDetail(kPlrDetailGolfer, 0));
  h.detail12 = static_cast<u8>(PlrGetDetail(kPlrDetailShirtColour, 0));
  h.strokesBefore = static_cast<u8>(PlrGetStrokes());
  return h;
}

ErrorCode GamBuildShotData(std::vector<u8>* out) {
  MemHandle block = MouBuildShotRecord();
  void* data = nullptr;
  if (ErrorCode e = MemGetPointerFromID(block, &data); e != kErrNone) {
    MemFreeMemory(&block);
    return e;
  }
  const u32 size = MemGetSizeofMemoryBlock(block);
  const ShotHeader header = GamMakeShotHeader();
  const std::size_t at = out->size();
  out->resize(at + kShotHeaderSize + size);
  EncodeShotHeader(header, std::span<u8, kShotHeaderSize>(out->data() + at, kShotHeaderSize));
  std::memcpy(out->data() + at + kShotHeaderSize, data, size);
  MemFreeMemory(&block);
  return kErrNone;
}

ErrorCode GamWriteShotData(int handle, u32* written) {
  *written = 0;
  std::vector<u8> bytes;
  if (ErrorCode e = GamBuildShotData(&bytes); e != kErrNone) return e;
  if (FilWrite(handle, bytes.data(), static_cast<u32>(bytes.size())) != static_cast<i32>(bytes.size())) {
    return kErrWriteFileNamed;
  }
  *written = static_cast<u32>(bytes.size());
  return kErrNone;
}

ErrorCode SavWriteShot(u16 player, u16 hole, u16 kind) {
  std::vector<u8> data;
  if (ShotKindFixedSize(kind) < 0) {
    if (ErrorCode e = GamBuildShotData(&data); e != kErrNone) return e;
  } else if (ShotKindFixedSize(kind) != 0) {
    // A dropback value comes with its own writer (SavWriteDropbackValue).
    return kErrIncompatibleFile;
  }
  return SavAppendShotEntry(player, hole, kind, data);
}

ErrorCode GamApplyStoredShot(std::span<const u8> bytes) {
  ShotHeader header;
  std::span<const u8> block;
  if (bytes.size() < kMinStoredShot) return kErrIncompatibleFile;
  if (ErrorCode e = SplitStoredShot(bytes, &header, &block); e != kErrNone) {
    return kErrSavedShotReload;  // not a stored shot at all: the same refusal as a wrong hole
  }
  gSavedShots.lastHeader = header;
  if (header.hole != PlrGetHole() || header.courseNumber != static_cast<u16>(CrsGetCurrentCourse())) {
    return kErrSavedShotReload;
  }
  MemHandle handle = 0;
  void* data = nullptr;
  if (ErrorCode e = MemAllocateMemory(static_cast<u32>(block.size()), &handle, &data, MID_GAME, 0);
      e != kErrNone) {
    return e;
  }
  std::memcpy(data, block.data(), block.size());
  const WorldPos start{header.start[0], header.start[1], header.start[2]};
  // The recorded swing and flight are loaded first: the loader checks the whole block before it
  // changes anything, so a damaged shot leaves the player as he was.
  const ErrorCode replayed = MouReplaySwing(handle, &start);
  MemFreeMemory(&handle);
  if (replayed != kErrNone) return replayed;
  if (ErrorCode e = PlrSetBallPosition(&start); e != kErrNone) ErrFatalError(e);
  PlrSetLie(header.lie);
  PlrSetClub(header.club);
  PlrSetShotSetting(&header.shotSetting);
  MatchSetOption(kMoGround, header.swingSlider);
  MatchSetOption(kMoWindSpeed, header.windSlider);
  MatchSetOption(kMoGusts, header.gustSlider);
  GamSetAimScreenX(static_cast<i16>(header.aimScreenX));
  return kErrNone;
}

ErrorCode GamReadShotFile(int handle, u32 length) {
  const i32 fileLength = FilLength(handle);
  const i32 at = FilTell(handle);
  if (length < kMinStoredShot || fileLength < 0 || at < 0 ||
      static_cast<u64>(at) + length > static_cast<u64>(fileLength)) {
    return kErrIncompatibleFile;
  }
  std::vector<u8> bytes(length);
  if (FilRead(handle, bytes.data(), length) != static_cast<i32>(length)) return kErrIncompatibleFile;
  return GamApplyStoredShot(bytes);
}

const ShotHeader& GamGetLastShotHeader() { return gSavedShots.lastHeader; }

bool GamStoredShotWindMph(std::span<const u8> bytes, f64* mph) {
  ShotHeader header;
  std::span<const u8> block;
  if (SplitStoredShot(bytes, &header, &block) != kErrNone || block.size() < kMouHeaderSize) return false;
  MouSwingHeader swing;
  MouDecodeHeader(block.first<kMouHeaderSize>(), &swing);
  *mph = WndSpeedToMph(WndStateFromWords(swing.wind).currentSpeed);
  return true;
}

void GamShowStoredShotWind() {
  const MouSwingHeader& swing = MouGetSwingHeader();
  WndState state = WndStateFromWords(swing.wind);
  // Its clock restarts now: the recorded one is of another run of the program.
  state.clock = SysGetTicks32();
  WndSetState(state);
  WndShowWindText();
}

ErrorCode SavReadShot(u16 player, u16 hole, u16 shot, u32* kind, u16 mode) {
  std::vector<u8> data;
  u32 k = 0;
  if (ErrorCode e = SavReadShotEntry(player, hole, shot, &k, &data); e != kErrNone) return e;
  *kind = k;
  if (mode != kSavReadPosition) gSavedShots.recordedKind = k;
  if (k == kShotKindDropback) {
    gSavedShots.dropbackValue = static_cast<u16>(data[0] | (data[1] << 8));
    return kErrNone;
  }
  if (ShotKindFixedSize(k) == 0) return kErrNone;
  if (mode == kSavReadPosition) {
    ShotHeader header;
    if (DecodeShotHeader(data, &header) != kErrNone) return kErrIncompatibleFile;
    gSavedShots.readPosition = WorldPos{header.start[0], header.start[1], header.start[2]};
    return kErrNone;
  }
  return GamApplyStoredShot(data);
}

u16 SavGetDropbackValue() { return gSavedShots.dropbackValue; }
u32 GamGetRecordedShotKind() { return gSavedShots.recordedKind; }
WorldPos SavGetReadPosition() { return gSavedShots.readPosition; }

void GamSavedShotFileName(char* name, std::size_t size, u16 fileNumber) {
  std::snprintf(name, size, "SAVED\\SHOTS\\SHOT%04u.REC", static_cast<unsigned>(fileNumber));
}

i16 GamWriteSavedShot() {
  char name[64];
  // The numbers go upwards without bound; after 65535 files the name would repeat, so the
  // search stops there and writes nothing rather than overwrite a shot.
  for (u32 n = 1; n <= 0xFFFF; ++n) {
    GamSavedShotFileName(name, sizeof name, static_cast<u16>(n));
    if (FilAccess(name, 0) == 0) continue;
    int handle = -1;
    if (FilOpen(&handle, name, 0) != kErrNone) return 0;
    u32 written = 0;
    const ErrorCode e = GamWriteShotData(handle, &written);
    FilClose(handle);
    if (e != kErrNone) {
      FilRemove(name);  // a half-written shot would only be refused later
      return 0;
    }
    GamBeep(3);
    return 0;
  }
  return 0;
}

i16 GamLoadSavedShot(u16 play, u16 number) {
  char name[64];
  GamSavedShotFileName(name, sizeof name, static_cast<u16>(number + 1));
  int handle = -1;
  if (FilAccess(name, 0) != 0 || FilOpen(&handle, name, kFilRead) != kErrNone) {
    gSavedShots.lastSavedShotResult = kErrOpenFile;
    GamBeep(1);
    return 0;
  }
  const i32 length = FilLength(handle);
  gSavedShots.lastSavedShotResult = length < 0 ? ErrorCode{kErrIncompatibleFile} : GamReadShotFile(handle, static_cast<u32>(length));
  FilClose(handle);
  if (gSavedShots.lastSavedShotResult != kErrNone) {
    GamBeep(1);
  } else if (play != 0) {
    GamBeep(3);
    os::Sleep(100);
    GamBeep(3);
  }
  return 0;
}

ErrorCode GamGetLastSavedShotResult() { return gSavedShots.lastSavedShotResult; }

// ---- replays -----------------------------------------------------------------------------------

namespace {

constexpr WindowID kSwingButton = 204;
// The play screen's aim marker and wind window, and the wind window's command that shows the
// wind's figure and arrow and steps it on.
constexpr WindowID kReplayAimMarker = 250;
constexpr WindowID kReplayWindWindow = 207;
constexpr u16 kReplayWindStep = 3;
constexpr WindowID kGameMenuButton = 206;
constexpr WindowID kMenuDrop = 346;
constexpr WindowID kMenuPlayAgain = 347;
constexpr WindowID kPickUpButton = 260;
constexpr WindowID kContinueButton = 262;
constexpr WindowID kReplayButton = 295;
constexpr WindowID kDropButton = 296;
constexpr WindowID kDropBackward = 1291;
constexpr WindowID kDropConfirm = 1292;
constexpr WindowID kPlayScreen = 200;
constexpr u16 kSavedShotFormat = 830;

void Fatal(ErrorCode e) {
  if (e != kErrNone) ErrFatalError(e);
}

void SendTo(WindowID wid, WindowMessage msg, u16 wParam = 0, u32 lParam = 0) {
  if (WinWindowIDExists(wid)) WinSendMessageToWindowID(wid, msg, wParam, lParam);
}

// A labelled button pressed as the player would: its command, the press, the release command.
void PressLabelled(WindowID wid) {
  SendTo(wid, kWmCommand, kCmdBoxEntered, 0);
  SendTo(wid, kWmLeftDown);
  WinRepaintAll();
  SendTo(wid, kWmCommand, kCmdBoxClicked, 0);
}

// An entry of the in-game menu pressed: the menu opens and the entry is clicked. A recorded
// player is driven by the game, and his menu has no drop or play-again rows: then the menu
// closes again and the row's own request (its action word) goes to the play screen.
void PressMenuEntry(WindowID entry, u16 action) {
  SendTo(kGameMenuButton, kWmLeftUp);
  if (WinWindowIDExists(entry) != 0) {
    SendTo(entry, kWmLeftUp);
    return;
  }
  SendTo(kGameMenuButton, kWmLeftUp);
  SendTo(kPlayScreen, kWmInGameAction, action);
}

// The dropback moved back by the recorded yards and confirmed.
void PressDropback(u16 yards) {
  for (u16 n = 0; n < yards; ++n) SendTo(kDropBackward, kWmLeftUp);
  SendTo(kDropConfirm, kWmPointerEnter);
  SendTo(kDropConfirm, kWmLeftDown);
  WinRepaintAll();
  SendTo(kDropConfirm, kWmLeftUp);
}

}  // namespace

ErrorCode GamRecordedShotResult(const WorldPos* start, LieWord lie, u16 kind) {
  switch (kind) {
    case 0:
      Fatal(GamShowShotResult(start, lie));
      SendTo(kContinueButton, kWmLeftDown);
      WinRepaintAll();
      SendTo(kContinueButton, kWmLeftUp);
      return kErrNone;
    case 1:
    case 2:
      Fatal(GamShowShotResult(start, lie));
      PressLabelled(kind == 1 ? kPickUpButton : kReplayButton);
      return kErrNone;
    case 4: {
      Fatal(GamShowShotResult(start, lie));
      PressLabelled(kDropButton);
      u32 next = 0;
      if (SavReadShot(PlrGetCurrentPlayer(), PlrGetHole(), static_cast<u16>(PlrGetStrokes() + 1), &next) !=
              kErrNone ||
          next != kShotKindDropback) {
        ErrFatalMessage("Invalid saved shot: Should be SHT_DROPBACK");
        return kErrNone;
      }
      PressDropback(SavGetDropbackValue());
      return kErrNone;
    }
    case 3:
      // Every machine reaches the replay before it starts.
      if (NETIsSessionActive() != 0 && NETIsApplyingRemoteShot() == 0) NETWaitSemaphore(kSemaphoreReplay, kScrPlay);
      PressMenuEntry(kMenuPlayAgain, 1);
      if (WinWindowIDExists(kSwingButton)) {
        WinPostDelayedMessage(100, WinGetWinHandleFromWindowID(kSwingButton), kWmLeftUp, 0, 0);
      }
      return kErrNone;
    case 5:
    case 6:
      PressMenuEntry(kMenuDrop, 0);
      PressDropback(SavGetDropbackValue());
      return kErrNone;
    default:
      ErrFatalMessage("Unknown shot type in recorded round : %u.", static_cast<unsigned>(kind));
      return kErrNone;
  }
}

i16 GamRecreateRecordedRound() {
  const auto& slots = GamGetPlayerSlotTable();
  for (u16 i = 0; i < 4; ++i) {
    if (slots[i].kind != 1) continue;
    // The slot's entry stands with the player table's record of the same index.
    const PlayerRecord* member = PlrGetSlotRecord(i);
    if (member == nullptr || member->state == 0) {
      ErrFatalMessage("Recreating a non-existent recorded round game member\n");
      return 0;
    }
    Fatal(SavLoadRoundForReplay(static_cast<u16>(slots[i].id), i));
    return 0;
  }
  ErrFatalMessage("Recreating a non-existent recorded round\n");
  return 0;
}

i16 GamPlaySavedShot(u16 number, const ShotHeader& header) {
  PlayerRecord record;
  PlrSetDefaultDetails(&record);
  record.state = 1;
  std::memcpy(record.details.name.data(), header.playerName.data(), kPlrNameSize);
  record.details.name[kPlrNameSize - 1] = 0;
  u16 slot = kPlrFirstFreeSlot;
  Fatal(PlrAddPlayer(&record, nullptr, &slot));
  Fatal(PlrSetCurrentPlayer(slot, 0));
  GamSetSavedShotPlayback(1);
  PlrSetCurrentPlayerDetail(kPlrDetailMale, header.handFlags & 1);
  PlrSetCurrentPlayerDetail(kPlrDetailRightHanded, (header.handFlags >> 1) & 1);
  PlrSetCurrentPlayerDetail(kPlrDetailShirtColour, header.detail12);
  PlrSetCurrentPlayerDetail(kPlrDetailGolfer, header.golfer);
  PlrSetCurrentPlayerDetail(kPlrDetailSkillLevel, header.handicapKind);
  PlrSetClub(header.club);
  PlrSetLie(header.lie);
  GamSetAimScreenX(static_cast<i16>(header.aimScreenX));
  PlrSetHoleWordHigh(header.courseNumber);
  PlrSetHole(header.hole);
  MatchSetOption(kMoFormat, kSavedShotFormat);
  MatchSetOption(kMoWindSpeed, header.windSlider);
  MatchSetOption(kMoGusts, header.gustSlider);
  MatchSetOption(kMoGround, header.swingSlider);
  WndSetStrengthFromOptions();
  CrsLoadCourseData(header.courseNumber);
  CrsSetCurrentHole(header.hole);
  Fatal(GamStartRound());
  GamLoadSavedShot(0, number);
  // The wind window shows the wind of the shot from the start of its replay, not a wind blown
  // afresh from the sliders for the hole.
  if (GamGetLastSavedShotResult() == kErrNone) GamShowStoredShotWind();
  GamSetFreshAddress(0);
  WinRemoveDelayedMessages(32767, 32767);
  // What those messages were to do for the replay's address is done now: the aim marker, shown as
  // the view was revealed, goes (no aiming cross was up when the shot was played; left, it stood
  // through the whole replay), and the wind window shows its figure with the arrow and steps on.
  if (WinWindowIDExists(kReplayAimMarker)) WinSendMessageToWindowID(kReplayAimMarker, kWmHide, 0, 0);
  if (WinWindowIDExists(kReplayWindWindow)) {
    WinSendMessageToWindowID(kReplayWindWindow, kWmCommand, kReplayWindStep, 0);
  }
  PlrSetStrokes(header.strokesBefore);
  if (WinWindowIDExists(kSwingButton)) {
    WinPostDelayedMessage(100, WinGetWinHandleFromWindowID(kSwingButton), kWmLeftUp, 0, 0);
  }
  return 0;
}
// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kSavedShotsReset(kStateLayerPlay, [] { gSavedShots = SavedShotsState{}; });
