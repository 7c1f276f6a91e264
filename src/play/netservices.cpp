// The game's services for the network's game client; see netservices.h.
#include "play/netservices.h"

#include "course/camera.h"
#include "net/gameclient.h"
#include "play/game.h"
#include "play/perform.h"
#include "play/player.h"
#include "sim/ballflight.h"
#include "sim/swing.h"
#include "window/screenids.h"
#include "window/window.h"

namespace {

ErrorCode SetRecord(u16 slot, std::span<const u8, 444> bytes) {
  const PlayerRecord record = PlrDecodeRecord(bytes);
  return PlrReceiveNetworkPlayer(slot, &record);
}
u16 ShotSetting() {
  u16 setting = 0;
  PlrGetShotSetting(&setting);
  return setting;
}
void SetShotSetting(u16 setting) { PlrSetShotSetting(&setting); }

// Another machine's shot is played here from its start, with the golfer drawn there in the
// photograph this machine shows: a start that photograph cannot hold (behind its camera, outside
// it, too far to draw a golfer) cannot be played here.
// Only where the play screen shows a photograph: elsewhere (a developer screen trading shots)
// no golfer is drawn, so any start is played. The test is the golfer's drawing's own: a start
// the camera cannot project, or one where the golfer would have no size.
bool ShotStartFits(const WorldPos* start) {
  if (WinWindowIDExists(kPsView) == 0) return true;
  CamScreenPoint at;
  if (CamProjectPoint(start, &at, 0) != 0) return false;
  return CamGolferPercent(CamGetLastDepth()) != 0;
}

}  // namespace

void GamInstallNetworkServices() {
  NetGameServices s;
  s.setPlayerRecord = SetRecord;
  s.playerHole = PlrGetHole;
  s.club = PlrGetClub;
  s.setClub = PlrSetClub;
  s.ballPosition = PlrGetBallPosition;
  s.setBallPosition = PlrSetBallPosition;
  s.lie = PlrGetLie;
  s.setLie = PlrSetLie;
  s.shotSetting = ShotSetting;
  s.setShotSetting = SetShotSetting;
  s.aimScreenX = GamGetAimScreenX;
  s.setAimScreenX = GamSetAimScreenX;
  s.lastPlayablePoint = BflFindLastPlayablePoint;
  s.replaySwing = MouReplaySwing;
  s.shotStartFits = ShotStartFits;
  s.playNetworkSwing = GamPlayNetworkSwing;
  s.startCourseSelect = GamNetStartCourseSelect;
  GclInstallGameServices(&s);
}
