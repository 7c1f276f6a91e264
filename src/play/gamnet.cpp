// The network screens' table as the game holds it; see gamnet.h.
#include "play/gamnet.h"

#include "core/errors.h"
#include "platform/statereset.h"

namespace {

void NoClasses() {}
ErrorCode NoChatPanel(WinHandle) { return kErrNone; }
ErrorCode NoConnectionScreen() { return kErrNone; }
i32 NoLiveIcon(WindowID) { return 0; }
ErrorCode NoChatWindows(WindowID) { return kErrNone; }
void NoPlacing(WindowID, u16) {}
void NoGameChat() {}
i32 NoToggle(WinHandle) { return 0; }

constexpr GamNetScreenTable kNoNetScreens{NoClasses,   NoClasses,          NoClasses,  NoClasses,
                                          NoChatPanel, NoConnectionScreen, NoLiveIcon, NoChatWindows,
                                          NoPlacing,   NoGameChat,         NoToggle};

// The module's state: one struct, which the tests' one reset makes fresh.
struct State {
  GamNetScreenTable table = kNoNetScreens;
};
State g;

template <typename F>
void Take(F* into, F from, F neutral) {
  *into = from != nullptr ? from : neutral;
}

}  // namespace

void GamInstallNetScreenTable(const GamNetScreenTable* table) {
  g.table = kNoNetScreens;
  if (table == nullptr) return;
  const GamNetScreenTable& n = kNoNetScreens;
  Take(&g.table.registerConnectionClasses, table->registerConnectionClasses, n.registerConnectionClasses);
  Take(&g.table.registerLobbyClasses, table->registerLobbyClasses, n.registerLobbyClasses);
  Take(&g.table.registerChatClasses, table->registerChatClasses, n.registerChatClasses);
  Take(&g.table.registerGameRoomClasses, table->registerGameRoomClasses, n.registerGameRoomClasses);
  Take(&g.table.createChatPanel, table->createChatPanel, n.createChatPanel);
  Take(&g.table.openConnectionScreen, table->openConnectionScreen, n.openConnectionScreen);
  Take(&g.table.moveLiveIcon, table->moveLiveIcon, n.moveLiveIcon);
  Take(&g.table.createChatWindows, table->createChatWindows, n.createChatWindows);
  Take(&g.table.placeChatPanel, table->placeChatPanel, n.placeChatPanel);
  Take(&g.table.startGameChat, table->startGameChat, n.startGameChat);
  Take(&g.table.toggleChat, table->toggleChat, n.toggleChat);
}

const GamNetScreenTable& GamNetScreens() { return g.table; }
// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kStateReset(kStateLayerPlay, [] { g = State{}; });
