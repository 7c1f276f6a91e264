// The game being made here and its local server record; see localserver.h.
#include "net/localserver.h"

#include <cstring>

#include "core/errors.h"
#include "core/memory.h"
#include "net/lobbyclient.h"
#include "net/netaddress.h"
#include "net/router.h"
#include "net/zamp.h"
#include "platform/statereset.h"

namespace {

// Keeps one game name and player count, and copies both into each server record built on request.
// A record is a snapshot: later setter calls do not reach it. The caller owns the record through
// its handle until NscFreeLocalServer releases it together with its attached block.
struct LocalServerState {
  char name[kGameNameSize] = {};
  u16 players = 2;
};
LocalServerState gLocalServer;
const StateReset kLocalServerReset(kStateLayerNet, [] { gLocalServer = LocalServerState{}; });

void PutU16(u8* p, u16 v) {
  u32 n = 0;
  ZampPutU16(p, &n, v);
}
void PutU32(u8* p, u32 v) {
  u32 n = 0;
  ZampPutU32(p, &n, v);
}

}  // namespace

const char* NscGetGameName() { return gLocalServer.name; }

void NscSetGameName(const char* name) {
  std::memset(gLocalServer.name, 0, sizeof gLocalServer.name);
  // At most 31 characters are copied, so the last byte stays zero from the clearing above. A null
  // name leaves the stored name empty.
  if (name) std::strncpy(gLocalServer.name, name, sizeof gLocalServer.name - 1);
}

u16 NscGetPlayerCount() { return gLocalServer.players; }
void NscSetPlayerCount(u16 count) { gLocalServer.players = count; }

ErrorCode NscAddLocalServer(MemHandle* handle, u8 kind) {
  u8* p = nullptr;
  *handle = 0;
  if (const ErrorCode error = MemAllocateMemory(kLocalServerRecordSize, handle, &p,
                                                MID_LSERVER, 0);
      error != kErrNone) {
    return error;
  }
  NetAddress own{};
  NETGetOwnAddress(&own);
  const NetAddress address = NetAddrMake(NetAddrD(own), NetAddrH(own), kind, 1);
  std::memcpy(p, address.data(), 10);
  PutU32(p + 10, 4);
  // The name fills bytes 14 to 45, so the next field starts at 46.
  std::memcpy(p + 14, gLocalServer.name, kGameNameSize);
  PutU16(p + 46, 1);
  PutU32(p + 48, 1);
  PutU16(p + 52, gLocalServer.players);
  Addserver(address, gLocalServer.name);
  return kErrNone;
}

void NscFreeLocalServer(MemHandle* handle) {
  if (handle == nullptr || *handle == 0) return;
  u8* p = nullptr;
  if (MemGetPointerFromID(*handle, &p) == 0 && p != nullptr) {
    // The attached handle lives inside the record, so it has to be read and freed before the
    // record goes.
    MemHandle attached = ZampGetU16(p + 56);
    if (attached != 0) MemFreeMemory(&attached);
  }
  MemFreeMemory(handle);
}
