// The photo database of a hole and the choice of photograph for a position.
//
// Each hole is shown through a set of photographs, each taken by a known camera. The database
// GENERAL\HOLEhh.DBF lists them: a 12-byte header whose i16 at offset 6 is the record count,
// then 34-byte little-endian records sorted by camera eye z, ascending:
//   0 u16 photo number (the number in the file name hhnnnn.JPG)
//   2 u16 second value (carried, never read here)
//   4 u16 view field: the photograph's aim screen x, which the game takes as the aim
//   6 28 bytes of camera (CamEncodeSlot: eye, 2.14 yaw and pitch, projection scales)
// The loader checks every count, size and order before it keeps anything, and refuses a file
// whose records are not sorted, since the choice's binary search relies on that order. The
// records are kept as on disc, 34 bytes each, in one block of the memory manager (owner
// MID_PHOTO) whose handle and count live in the hole record.
//
// The choice (PhoFindForPosition) visits only the photographs whose eye lies within 32 m of
// the position in z (two binary searches) and x, puts each candidate's camera in slot 0 and
// scores it: the golfer well inside the frame at a good size, seen along the line of play, not
// hiding the pin. It holds "MemLock" for the whole search and allocates nothing meanwhile.
// Error 54 means that no photograph fits; callers keep the one they have.
//
// A PhotoKey names one photograph of one hole of one course: the photo number in bits 0-15,
// then the hole in bits 16-20, the course in bits 21-28 and the view flag in bit 29.
//
// Main thread only.
#pragma once

#include <span>

#include "core/crush.h"
#include "core/types.h"
#include "course/camera.h"

inline constexpr size_t kPhoHeaderBytes = 12;
inline constexpr size_t kPhoRecordBytes = 34;
// Records beyond this are refused: the count is an i16 on disc.
inline constexpr u16 kPhoMaxRecords = 0x7FFF;

// One photograph of the database, decoded.
struct PhotoDbRecord {
  u16 photoNumber = 0;
  u16 secondValue = 0;
  u16 viewField = 0;  // the aim screen x of the photograph
  CameraSlot camera;
};

void PhoEncodeRecord(const PhotoDbRecord& record, std::span<u8, kPhoRecordBytes> out);
PhotoDbRecord PhoDecodeRecord(std::span<const u8, kPhoRecordBytes> bytes);

// Checks a whole database file in memory: 0 with the record count, or kErrIncompatibleFile
// with the reason (naming `fileName`) in `problem`. A short header or body, a negative count,
// records out of eye-z order, a repeated photo number or a camera without projection scale
// are refused; bytes after the last record are ignored. Nothing is kept.
ErrorCode PhoCheckDatabase(std::span<const u8> file, const char* fileName, u16* count,
                           char* problem, size_t problemSize);

// ---- PhotoKey -----------------------------------------------------------------------------

using PhotoKey = u32;
inline constexpr u32 kPhoKeyViewFlag = 1u << 29;

inline constexpr PhotoKey PhoMakeKey(u16 photo, u8 hole, u32 course) {
  return static_cast<u32>(photo) | (static_cast<u32>(hole & 0x1F) << 16) |
         (static_cast<u32>(course & 0xFF) << 21);
}
inline constexpr u16 PhoKeyPhoto(PhotoKey key) { return static_cast<u16>(key); }
inline constexpr u8 PhoKeyHole(PhotoKey key) { return static_cast<u8>((key >> 16) & 0x1F); }
inline constexpr u8 PhoKeyCourse(PhotoKey key) { return static_cast<u8>((key >> 21) & 0xFF); }

// ---- loading ------------------------------------------------------------------------------

// Reads GENERAL\HOLEhh.DBF of the current course into a new block (a block already in *out is
// freed first) and sets the count; then opens the photo index HOLEhh\HOLEhh.IND (a missing
// index file is fatal, naming it) and returns its code when it is refused, else 0. A damaged
// database ends the program with a message naming the file; a failed allocation with "Unable
// to allocate photo data base memory\n".
ErrorCode PhoLoadDatabase(u8 hole, MemHandle* out, u16* count);
// Frees the two photo-index blocks (the cache calls it when it is freed).
void PhoFreeIndex();
// The photo index of the loaded hole, for the photo loader: header and the two blocks.
void PhoGetIndex(CrushHeader* header, MemHandle* typeTable, MemHandle* offsetTable);

// The file names: the database (in the course's GENERAL\ folder), the photo index and the
// photograph (on the disc: data folder 7 + "courseNN\HOLEhh\").
void PhoBuildDatabasePath(u8 hole, char* buffer, size_t size);
void PhoBuildIndexPath(u8 hole, char* buffer, size_t size);
void PhoBuildPhotoPath(u8 hole, u16 photo, char* buffer, size_t size);

// ---- records ------------------------------------------------------------------------------

// Index of the record with that photo number (linear search). Fatal "Photo database not
// loaded, or memory corrupted!" without a database, "Unable to find photo offset from photo
// number!" when no record has the number.
u16 PhoGetRecordIndex(u16 photo);
ErrorCode PhoGetCamera(u16 photo, MemHandle database, CameraSlot* out);
// A copy of the record's camera, good until the next call.
const CameraSlot* PhoGetCameraPtr(u16 photo);
// Copies the eye and returns the camera's heading.
Angle16 PhoGetPhotoEye(u16 photo, WorldPos* out);
// Camera slots 0 and 1 (twice the size) from the photograph's record.
ErrorCode PhoSetCameraFromPhoto(u16 photo);
u16 PhoGetRecordCount();
// The view field (aim screen x) of the current player's photograph.
u16 PhoGetCurrentPhotoField();

// ---- current photograph and view flag ------------------------------------------------------

ErrorCode PhoSetCurrentKey(PhotoKey key);
void PhoGetCurrentKey(PhotoKey* out);
// Sets or clears the key's view flag: with system option 2 on, set when the photograph's eye
// stands within 41.148 m of the pin or on the green; with the option off, cleared.
void PhoUpdateKeyFlag(PhotoKey* key);
// 1 when the position projects on screen through the slot and nothing in the scene hides it.
u16 PhoIsPositionInView(u32 unused, const WorldPos* position, i16 slot);
// Camera slot 4 from the key's photograph (the swing's view).
ErrorCode PhoSetSlotFromKey(const PhotoKey* key);

// ---- the choice -----------------------------------------------------------------------------

// View kinds: 1 the ball's own view, 4 another view (photographs above the hole's highest
// ordinary number are kept for it), 8 the next view, 16 the current view, any other an
// ordinary view with the golfer; bit 32 asks only whether any photograph fits. Modes 1, 2 and
// 4 halve the cost limit when the current photograph does not show the position; modes 1 and
// 2 widen the pin band to the golfer's back swing.
inline constexpr u16 kPhoKindBall = 1;
inline constexpr u16 kPhoKindOrdinary = 2;
inline constexpr u16 kPhoKindOther = 4;
inline constexpr u16 kPhoKindNext = 8;
inline constexpr u16 kPhoKindCurrent = 16;
inline constexpr u16 kPhoKindAskAny = 32;

// The photograph that shows the position best: 0 with its number, or 54 when none fits.
ErrorCode PhoFindForPosition(const WorldPos* position, u16* photo, u16 viewKind, u8 mode);
// The same, as a key of the loaded hole and the current course with the view flag clear.
ErrorCode PhoFindPhotoKey(const WorldPos* position, PhotoKey* key, u16 viewKind, u8 mode);
// The rank (0..3) of the current player's photograph among the best for his ball (kind 16).
u8 PhoGetViewRank();
// The rank kept by the last search of kind 8 or 16.
u8 PhoGetLastRank();
