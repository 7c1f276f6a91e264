// The network's side of the window system: the table the window system calls through
// (window/winnet.h), filled here with the network's own functions and its handler of the
// network events (message 576: the slot lists, the return to the lobby, a broken connection,
// the connection's result) and of the chat key.
//
// The process entry installs it once at start-up, before the main routine runs; the network's
// modules replace the entries' targets as they are written, the table's shape stays.
#pragma once

// Puts the network's table in force in the window system.
void NetInstallWindowTable();
