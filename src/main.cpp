// The process entry: record the command line, install the tables through which the lower floors
// call the higher ones (the main routine's steps among them), fill the simulation's club table,
// and hand over to the game's own entry with the main routine it is to run. The start folder is the current
// folder; teemark.ini, WARNINGS.TXT and SYSOPTS.CFG are read from it.
#include "core/entry.h"
#include "core/mainroutine.h"
#include "netscreens/netgametable.h"
#include "netscreens/netwindow.h"
#include "platform/system.h"
#include "play/gamscreens.h"
#include "play/netservices.h"
#include "screens/mainsteps.h"
#include "screens/screentable.h"
#include "screens/servicetables.h"
#include "sim/ballflight.h"
#ifdef TEEMARK_TEST_BUILD
#include "testscreens/testscreens.h"
#endif

int main(int argc, char** argv) {
  // A services table with an empty entry means a module's filler was left out of the link: the
  // program would run on quietly without that module's answers, so it does not start at all.
  if (!SvcCheckServiceTables()) return 70;
  os::SetCommandLine(argc, argv);
  NetInstallWindowTable();
  NetInstallGameTable();
  GamInstallNetworkServices();
  GamScreenTable screens = GscGameTable();
#ifdef TEEMARK_TEST_BUILD
  screens.openTestScreen = TstOpenTestScreen;
#endif
  GamInstallScreenTable(&screens);
  GscInstallMainRoutineSteps();
  BflInitClubTable();
  return WinMain(RunMainRoutine);
}
