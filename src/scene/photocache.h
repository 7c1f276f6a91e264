// The photo cache and the background loader of photographs.
//
// A photograph of a hole is a 640 x 480 JPEG with a sky mask (.SKY) and a depth image (.ZB),
// all three members of the hole's concatenated photo file HOLEhh\HOLEhh.CMP, found through
// the photo index the photo database opened. Decoding one takes long, so the last few decoded
// photographs stay in a small cache: 5 slots, or 2 when the memory class is below 4. A slot
// holds the photograph's key, its picture block and the block of its .ZB file, and the time of
// its last use; a full cache gives up the slot used longest ago.
//
// A photograph that is not cached is loaded by a prefetch request (the prefetch list) whose
// routine works in steps inside each step's deadline: it reads the JPEG member, decodes it a
// few rows at a time, reads the sky member and paints the sky into the picture, reads the
// depth member, and only then marks the request done. The picture block is made when the load
// is asked for, so a caller can hold its handle at once and wait for it only when it must be
// shown. Only one photograph loads at a time: a new load first finishes the one under way.
//
// A photograph already cached is shown without any file access, and its view variant (the key
// with the view flag set) is made by copying the cached blocks, without a prefetch request.
//
// Failures of a load (a missing container or member, a truncated container, a JPEG the
// decoder refuses) end the program with their error code.
//
// Main thread only.
#pragma once

#include <array>
#include <cstddef>

#include "core/types.h"
#include "scene/photodb.h"

inline constexpr u16 kPhoCacheSlotsLarge = 5;
inline constexpr u16 kPhoCacheSlotsSmall = 2;
inline constexpr u16 kPhoPhotoWidth = 640;
inline constexpr u16 kPhoPhotoHeight = 480;

struct PhotoCacheSlot {
  PhotoKey key = 0;
  MemHandle picture = 0;  // the decoded photograph
  MemHandle depth = 0;    // the photograph's .ZB file as read
  u32 stampHigh = 0;      // the window clock (ms) at the last use, high word first
  u32 stampLow = 0;
  u8 flag = 0;            // cleared when the slot is filled
};

// The record through which a loaded photograph is handed to the game.
struct PhotoRequest {
  std::array<u8, 34> reserved{};  // left zero here
  u8 pixelFormat = 0;             // 1, 6 or 7 for 1, 2 or 3 bytes a pixel
  u16 width = 0;
  u16 height = 0;
  MemHandle picture = 0;
  std::array<u8, 8> tail{};
};

// ---- the cache -------------------------------------------------------------------------------

// The slot count from the memory class (5, or 2 below class 4); empties every slot (a cache
// started before lets go of what it holds first). Loads start the cache when nobody has.
void PhoInitCache();
// Frees every slot, then the two photo-index blocks; a load under way is cancelled first.
void PhoFreeCache();
// Frees the slot's picture and depth blocks and zeroes it; slots past the count are ignored.
void PhoFreeCacheSlot(u16 slot);
// The first slot of the key (photo number, hole, course and view flag compared), or null.
PhotoCacheSlot* PhoFindCacheSlot(PhotoKey key);
// The slot's picture block, with its index in *slot; 0 when the key is not cached.
MemHandle PhoLookupCache(const PhotoKey* key, u16* slot);
// The first empty slot; else, of the slots holding a picture, the one used longest ago (the
// first of equal stamps); slot 0 when none qualifies. Returns 0.
ErrorCode PhoTakeCacheSlot(u16* slot);
// Stamps the slot with the window clock.
void PhoTouchCacheSlot(u16 slot);
// The first slot holding that picture forgets it (for callers that free the block themselves);
// nothing for a handle no slot holds.
void PhoDropCacheEntry(MemHandle picture);
// The key's slot takes the depth block (its old one freed); the slot of the key's other view
// variant gets a copy of it (or, when the key has no slot, the block itself), so that both
// variants carry the same depth image. A block no slot takes is freed. Returns 0.
ErrorCode PhoSetDepthBlock(MemHandle depth, PhotoKey key);
// Unpacks the depth image of the key's slot (or of its other variant) into depth slot `mode`
// (0, 2 or 4) for drawing. Nothing when neither is cached with a depth image or the mode is
// no depth slot. Returns 0.
ErrorCode PhoUseDepthForKey(PhotoKey key, u16 mode);

// The slot count and a slot, for the game's tests and reports (null past the count).
u16 PhoGetCacheSlotCount();
const PhotoCacheSlot* PhoGetCacheSlot(u16 slot);

// ---- loading ----------------------------------------------------------------------------------

// Loads the key's photograph: from the cache when it is there (the slot touched, no file
// opened), copied from the cached other variant when the key carries the view flag, else by a
// new prefetch request; with `wait` the request is run to its end and released. Then makes
// the photograph's camera current (slots 0 and 1). *picture receives the cached block or the
// block the loader is filling. Returns 0, or 61 when the prefetch list is full.
ErrorCode PhoLoadPhoto(const PhotoKey* key, MemHandle* picture, u8 wait);
// The key of the hole and the current course, its view flag updated, through PhoLoadPhoto.
ErrorCode PhoLoadPhotoForHole(u8 hole, u16 photo, u8 wait);
// Loads the current key again (waiting), makes it current and shows it in the play window.
void PhoReloadCurrent();

// Zero the request, take the current player's photograph, load it (waiting), fill the request
// and make the photograph current with its view flag updated.
ErrorCode CrsLoadBallPhoto(PhotoRequest* request);
// The same for a given photograph, without the view flag.
ErrorCode CrsLoadPhotoByNumber(u16 photo, PhotoRequest* request);
// Zero the request, load the photograph (waiting; the first with its view flag updated, the
// second with it clear) and write the picture block, pixel format, 640 and 480 into it.
ErrorCode PhoFillRequest(u8 hole, u16 photo, PhotoRequest* request);
ErrorCode PhoFillRequestPlain(u8 hole, u16 photo, PhotoRequest* request);

// Finishes and releases the load under way, if any (the hole loader calls it before it makes
// a photograph current).
void PhoFinishPendingLoad();

// The photo loader's prefetch request (0 when none), the picture block it fills (0 when none)
// and the name of the photograph it loads ("" when none).
u16 ScnGetLoaderRequest();
MemHandle ScnGetLoadingPicture();
void ScnGetLoadingFileName(char* buffer, size_t size);
