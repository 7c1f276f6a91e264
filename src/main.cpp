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
#include "sim/ballflight.h"
#ifdef TEEMARK_TEST_BUILD
#include "testscreens/testscreens.h"
#endif

int main(int argc, char** argv) {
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
