// The process entry: record the command line, install the tables through which the lower floors
// call the higher ones, fill the simulation's club table, and hand over to the game's own entry
// with the main routine it is to run. The start folder is the current
// folder; teemark.ini, WARNINGS.TXT and SYSOPTS.CFG are read from it.
#include "core/entry.h"
#include "core/mainroutine.h"
#include "netscreens/netgametable.h"
#include "netscreens/netwindow.h"
#include "platform/system.h"
#include "play/netservices.h"
#include "sim/ballflight.h"

int main(int argc, char** argv) {
  os::SetCommandLine(argc, argv);
  NetInstallWindowTable();
  NetInstallGameTable();
  GamInstallNetworkServices();
  BflInitClubTable();
  return WinMain(RunMainRoutine);
}
