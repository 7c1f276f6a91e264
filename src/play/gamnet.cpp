// The network screens' table as the game holds it; see gamnet.h.
#include "play/gamnet.h"

#include "core/errors.h"
#include "platform/statereset.h"

namespace {

// These neutral functions do nothing and report success or 0, so a caller can call through an
// entry without testing it for null.
void NoClasses() {}
ErrorCode NoChatPanel(WinHandle) { return kErrNone; }
ErrorCode NoConnectionScreen() { return kErrNone; }
i32 NoLiveIcon(WindowID) { return 0; }
ErrorCode NoChatWindows(WindowID) { return kErrNone; }
void NoPlacing(WindowID, u16) {}
void NoGameChat() {}
i32 NoToggle(WinHandle) { return 0; }
void NoClosing() {}

// Filled by position, so the order must follow the members of GamNetScreenTable. The four
// registration entries share one signature, and a swap among them would still compile.
constexpr GamNetScreenTable kNoNetScreens{NoClasses,   NoClasses,          NoClasses,  NoClasses,
                                          NoChatPanel, NoConnectionScreen, NoLiveIcon, NoChatWindows,
                                          NoPlacing,   NoGameChat,         NoToggle,   NoClosing};

// The module's state: one struct, which the tests' one reset makes fresh.
struct GamNetState {
  GamNetScreenTable table = kNoNetScreens;
};
GamNetState gGamNet;

// F is deduced from all three arguments, so an entry and its neutral function must have the same
// signature or the call does not compile.
template <typename F>
void Take(F* into, F from, F neutral) {
  *into = from != nullptr ? from : neutral;
}

}  // namespace

void GamInstallNetScreenTable(const GamNetScreenTable* table) {
  // Starting from the neutral table means nothing of an earlier install survives, and a null
  // `table` needs no further work.
  gGamNet.table = kNoNetScreens;
  if (table == nullptr) return;
  const GamNetScreenTable& n = kNoNetScreens;
  // Entries are taken one by one so that a partly filled table works: with only toggleChat set,
  // the other eleven stay neutral. A member added to the struct needs its own line here, or its
  // installed function is ignored.
  Take(&gGamNet.table.registerConnectionClasses, table->registerConnectionClasses, n.registerConnectionClasses);
  Take(&gGamNet.table.registerLobbyClasses, table->registerLobbyClasses, n.registerLobbyClasses);
  Take(&gGamNet.table.registerChatClasses, table->registerChatClasses, n.registerChatClasses);
  Take(&gGamNet.table.registerGameRoomClasses, table->registerGameRoomClasses, n.registerGameRoomClasses);
  Take(&gGamNet.table.createChatPanel, table->createChatPanel, n.createChatPanel);
  Take(&gGamNet.table.openConnectionScreen, table->openConnectionScreen, n.openConnectionScreen);
  Take(&gGamNet.table.moveLiveIcon, table->moveLiveIcon, n.moveLiveIcon);
  Take(&gGamNet.table.createChatWindows, table->createChatWindows, n.createChatWindows);
  Take(&gGamNet.table.placeChatPanel, table->placeChatPanel, n.placeChatPanel);
  Take(&gGamNet.table.startGameChat, table->startGameChat, n.startGameChat);
  Take(&gGamNet.table.toggleChat, table->toggleChat, n.toggleChat);
  Take(&gGamNet.table.closeChatForAddress, table->closeChatForAddress, n.closeChatForAddress);
}

// The reference is to the live state, so a later install or reset changes what a holder of it
// sees.
const GamNetScreenTable& GamNetScreens() { return gGamNet.table; }
// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kGamNetReset(kStateLayerPlay, [] { gGamNet = GamNetState{}; });
