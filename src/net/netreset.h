// The network modules' own clears of their state, in one place because the router's reset
// (router.cpp, its line in the one reset of platform/statereset.h) runs them in an order: the
// network's threads stop first, then the modules that hold packets of the lower ones let them
// go while those still stand. Only the network's own sources include this; nothing else may
// clear a module's state behind its back.
#pragma once

// Every flag, the stack, the window table and the clock back to the start; the server thread
// stopped.
void NetCoreReset();
// Every flag, the shot in assembly, the address and the clock sync back to the start.
void GameClientReset();
// The tree freed, the record counter and the table cleared.
void GameServerReset();
// Every forwarding state back to the start.
void ForwardReset();
// Both member trees freed.
void MemberTreeReset();
// Flow control off, its tables empty.
void FlowReset();
// Every queued packet freed, every queue closed, the INTERNAL link's roles cleared.
void QueuesReset();
// Every entry removed (their blocks freed), the id counter back to its start.
void LookupReset();
// The router as in a process that never started it (link table, roles, own address).
void RouterReset();
// The TCP driver stopped whatever roles are open (its threads joined), every state forgotten.
void TcpDriverReset();
// The peer link's threads stopped and every state forgotten (the link records stay the
// router's).
void DirectPlayReset();
