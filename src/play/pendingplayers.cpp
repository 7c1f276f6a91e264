// Placeholders: the game flow's opening of player creation for a player; see pending.h.
#include <algorithm>
#include <cstring>

#include "core/automsg.h"
#include "core/errors.h"
#include "core/memory.h"
#include "core/memoryids.h"
#include "core/textids.h"
#include "net/pending.h"
#include "play/game.h"
#include "play/matchsettings.h"
#include "play/pending.h"
#include "play/player.h"
#include "screens/playerselect.h"
#include "screens/plrcreate.h"
#include "screens/plsetup.h"
#include "window/dialogue.h"
#include "window/gadget.h"
#include "window/listview.h"
#include "window/slider.h"
#include "window/winclasses.h"
#include "window/wingeom.h"
#include "window/winlooks.h"
#include "window/window.h"

// Returns 0 once the creation window is open for the player, or 1 when the details could not be
// loaded. The selection message and titles are sent before the load, so they stand in both cases;
// the edit flag is set only after a successful load.
i16 GamEditPlayer(i16 id, u16 kind) {
  PlsSendTo(kind == kPlrTypeComputer ? kSelEditComputer : kSelEditHuman, kWmLeftUp);
  if (kind == kPlrTypeComputer) {
    PlsSetTitles(kTxtEditComputerTitle, kTxtEditComputerSubtitle);
  } else {
    PlsSetTitles(kTxtEditPlayerTitle, kTxtPlayerCreateSubtitle);
  }
  // A damaged file cannot be edited: it stays on the list as its reader reports it.
  if (PlrLoadPlayerDetails(static_cast<u16>(id), static_cast<u8>(kind)) != kErrNone) return 1;
  PlsSetEditFlag(1);
  GamActivatePlrCreateWindow(kind);
  return 0;
}

void GamActivatePlrCreateWindow(u16 kind) {
  // The player buffer must already hold a player of this kind, which GamEditPlayer ensures by
  // loading first.
  if (PlrGetBufferDetail(6) != kind) ErrFatalMessage("Player type mismatch in GamActivatePlrCreateWindow");
  PlsSendTo(kSelScreen, kWmDisable, 1);
  PlsSendTo(kSelScreen, kWmHide, 1);
  PlsSendTo(kPcScreen, kWmEnable, 1);
  PlsSendTo(kPcScreen, kWmShow, 1);
  // Filled before the repaint at the end, which therefore draws the new contents with the
  // selection screen already hidden.
  GscFillPlayerCreateScreen(kind);
  if (WinWindowIDExists(kPcAccept) != 0) WinCentrePointerOnWindow(kPcAccept);
  ScreenSetCurrentID(kPcScreen);
  WinRepaintAll();
}
