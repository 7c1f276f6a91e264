// The network screens' table for the game; see netgametable.h.
#include "netscreens/netgametable.h"

#include "core/errors.h"
#include "netscreens/chat.h"
#include "netscreens/connect.h"
#include "netscreens/gameroom.h"
#include "netscreens/liveicon.h"
#include "netscreens/lobby.h"
#include "play/gamnet.h"

namespace {

// The connection screen is made, then shown; a failure to make it is the caller's to report.
ErrorCode OpenConnectionScreen() {
  if (const ErrorCode error = CnxCreateConnectionScreen(); error != kErrNone) return error;
  CnxShowConnectionScreen();
  return kErrNone;
}

}  // namespace

void NetInstallGameTable() {
  GamNetScreenTable table;
  table.registerConnectionClasses = CnxRegisterClasses;
  table.registerLobbyClasses = NscRegisterLobbyClasses;
  table.registerChatClasses = ChtRegisterClasses;
  table.registerGameRoomClasses = GrmRegisterClasses;
  table.createChatPanel = ChtCreatePanelWindow;
  table.openConnectionScreen = OpenConnectionScreen;
  table.moveLiveIcon = NscMoveLiveIcon;
  table.createChatWindows = ChtCreateChatWindows;
  table.placeChatPanel = ChtPlaceChatPanel;
  table.startGameChat = ChtStartGameChat;
  table.toggleChat = ChtToggleChat;
  table.closeChatForAddress = ChtCloseForAddress;
  GamInstallNetScreenTable(&table);
}
