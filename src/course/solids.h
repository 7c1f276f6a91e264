// The current hole's solids: what the ball can hit and what hides sprites in a photograph.
//
// A hole has two solid tables, each a file loaded whole into a block and kept as it is:
// the COLL table (COLLhh.LST, the collision solids; record 0 is always the flag pole) and the
// BMAP table (BMAPhh.LST, upright pictures such as trees that stand in front of the ball and
// the golfer). Each has a selection list (COLLhh.HDN, BMAPhh.HDN) that names, per photograph,
// the solids which take no part in the ball-path test and the view lists while that
// photograph is shown. Solids of kind 6 and above take their shape from a .WTF picture on the
// disc, "<data path 7>course03\hole01\tree5.WTF"; solids with the same first word share one
// loaded picture.
//
// Use: the landscape loader hands the four list blocks to ColLoadHoleSolids (which owns them
// from then on); ColSelectPhotoSolids marks the current photograph's solids before a view is
// used; ColFreeHoleSolids lets everything go with the hole. The ball-path test, the view
// lists and the swing-space test reach the tables by ColGetCollTable / ColGetBmapTable and
// read the records in place with the layout below.
//
// Every count and index read from the files is checked against the file's size and the
// tables before anything is used: a damaged file ends the program with a message that names
// it, never with a read outside a block.
#pragma once

#include <cstddef>
#include <span>

#include "core/errors.h"
#include "core/memory.h"
#include "core/types.h"

// ---- file layout --------------------------------------------------------------------------------
//
// .LST: u32 record count (at most 32767; the COLL table has at least the flag pole), u32 and
// u32 (COLL: byte offsets from the file's start of the mesh vertex array and of the mesh face
// words; BMAP: not read), then 46-byte records. Vertices are three f64 metres relative to the
// owning solid's position (24 bytes; an index counts vertices from the array's start); a face
// is a u32 vertex count (3 to 5) followed by that many u32 vertex indices. The vertex array
// runs from its offset to the face array (or to the file's end when it comes last), the face
// words likewise.

inline constexpr u32 kColListHeaderSize = 12;
inline constexpr u32 kColRecordSize = 46;
inline constexpr u32 kColMaxRecords = 32767;
inline constexpr u32 kColVertexSize = 24;
inline constexpr u16 kColShapeMark = 7855;
inline constexpr u16 kColNoHole = 65535;

// Word 0 of a record: bits 0-9 the solid's number, bits 10-14 its kind, bit 15 set while the
// current photograph's selection names it (stored as 0).
inline constexpr u16 kColSelectedBit = 0x8000;
inline constexpr u16 ColSolidKind(u16 word) { return static_cast<u16>((word >> 10) & 0x1F); }
inline constexpr u16 ColSolidNumber(u16 word) { return static_cast<u16>(word & 0x3FF); }

enum : u16 {
  kColKindBox = 0,       // the cube -5 .. 5
  kColKindSphere = 1,    // radius 5
  kColKindCylinder = 2,  // radius 1, y from -2.5 to 2.5
  kColKindNothing = 3,
  kColKindPlate = 4,     // the square -5 .. 5 in x and y at z = 0
  kColKindMesh = 5,
  // 6 and above: shaped by a .WTF picture (kColFirstShapeKind of course/materials.h).
};

// Byte offsets within a record. Primitives (kinds 0 to 4):
inline constexpr u32 kColAtId = 0;         // u16 word 0
inline constexpr u32 kColAtShape = 2;      // u16 MemHandle of the .WTF (kinds 6 and above)
inline constexpr u32 kColAtScale = 6;      // i32 x 3, 16.16 per shape unit
inline constexpr u32 kColAtRotation = 18;  // f32 x 3, degrees about x, y, z
inline constexpr u32 kColAtMaterial = 30;  // u8 (0 counts as 1)
inline constexpr u32 kColAtPosition = 34;  // i32 x 3, WorldPos
// Meshes (kind 5):
inline constexpr u32 kColAtMeshReach = 2;       // i32 16.16 m (overlaps the shape word)
inline constexpr u32 kColAtMeshFaces = 6;       // i32 face count
inline constexpr u32 kColAtMeshFirstFace = 10;  // i32 index of the first face word
inline constexpr u32 kColAtMeshMaterial = 14;   // u8
// Pictures (every BMAP record):
inline constexpr u32 kColAtFacing = 4;     // u16: not 0 when the picture turns to the camera
inline constexpr u32 kColAtMaterialA = 6;  // u8: picture value 1
inline constexpr u32 kColAtMaterialB = 7;  // u8: picture values 2 and 3
inline constexpr u32 kColAtHeight = 8;     // i32 16.16 m from the foot up
inline constexpr u32 kColAtHalfWidth = 12; // i32 16.16 m
inline constexpr u32 kColAtHeading = 16;   // f32 radians about the vertical

// Records read field by field (little-endian), for the modules that work on the tables.
struct ColPrimitive {
  u16 word = 0;
  i32 scale[3] = {};
  f32 rotation[3] = {};
  u8 material = 0;
  WorldPos position;
};
struct ColMesh {
  u16 word = 0;
  i32 reach = 0;
  i32 faceCount = 0;
  i32 firstFaceWord = 0;
  u8 material = 0;
  WorldPos position;
};
struct ColPicture {
  u16 word = 0;
  MemHandle shape = 0;
  u16 facing = 0;
  u8 materialA = 0;
  u8 materialB = 0;
  i32 height = 0;
  i32 halfWidth = 0;
  f32 heading = 0;
  WorldPos position;
};
// `table` is the whole .LST block; `index` must be below its count.
const u8* ColGetRecord(const u8* table, u16 index);
u8* ColGetRecord(u8* table, u16 index);
ColPrimitive ColReadPrimitive(const u8* record);
ColMesh ColReadMesh(const u8* record);
ColPicture ColReadPicture(const u8* record);
// Writes a position or a heading into a record (the view code moves the pole and turns
// camera-facing pictures).
void ColWritePosition(u8* record, const WorldPos& position);
void ColWriteHeading(u8* record, f32 heading);

// .HDN: u16 words; a word with bit 15 opens the group of the photograph in bits 0-14 (groups
// in ascending photograph order), the words up to the next such word are record indices of
// the matching table, 0xFFFF ends the list.
//
// .WTF: u16 7855, two bytes, i16 width w and height h (both at least 1), (w + 1) u32 column
// entries (bits 0-17 the byte offset of the column's data, bits 18-31 the number of empty
// pixels that begin the column, at most h), then the columns' bit streams. A loaded picture's
// block holds the file and four zero bytes after it, so that a 32-bit read at any byte of the
// file stays inside the block.

// ---- checks (the loader's, callable on bytes in memory) ----------------------------------
//
// Each answers 0 when the file may be used, else kErrIncompatibleFile with a message naming
// `fileName` written to `problem`.

// A solid table; `collisionTable` is 1 for a COLL file (it must hold the flag pole as a
// primitive in record 0, and its meshes must lie within the file), 0 for a BMAP file (every
// record a picture of kind 6 or above, with a height and a width).
ErrorCode ColCheckSolidList(std::span<const u8> file, u16 collisionTable, const char* fileName,
                            char* problem, size_t problemSize);
// A selection list against the record count of its table.
ErrorCode ColCheckSelectionList(std::span<const u8> file, u32 recordCount, const char* fileName,
                                char* problem, size_t problemSize);
// A .WTF picture. A wrong first word gives the message "Error in '%s' New game with old wtf.
// See Dorn".
ErrorCode ColCheckShapeFile(std::span<const u8> file, const char* fileName, char* problem,
                            size_t problemSize);

// The address of a block of the solids family (tables, pictures, view lists, mask buffers); a
// failure ends the program with the memory manager's code, as every lock of theirs does.
template <typename T>
T* ColLock(MemHandle handle) {
  T* pointer = nullptr;
  if (const ErrorCode error = MemGetPointerFromID(handle, &pointer); error != kErrNone) {
    ErrFatalError(error);
    return nullptr;
  }
  return pointer;
}

// ---- the hole's solids -------------------------------------------------------------------------

// Takes the four loaded files of the current hole (CrsGetCurrentHole) and keeps them. When
// that hole's solids are loaded already, the new blocks are freed and the loaded data stays.
// Otherwise the previous hole's data is let go, the files are checked, and the picture of
// every BMAP solid of kind 6 and above is loaded once per first word and its handle stored
// in word 1 of every record with that first word (in both tables). Missing or damaged files,
// a COLL solid whose picture no BMAP solid provides ("Collision solids should not require a
// WTF!") and a kind MATTER.TXT gives no picture name for end the program.
void ColLoadHoleSolids(MemHandle collList, MemHandle bmapList, MemHandle collHidden,
                       MemHandle bmapHidden);
// Marks the solids of the current photograph (its number from the current photo key): bit 15
// of word 0 is cleared in every record of both tables, then set in those that the
// photograph's groups name. Nothing happens when no hole's solids are loaded.
void ColSelectPhotoSolids();
// The same for a given photograph number.
void ColSelectSolidsForPhoto(u16 photo);
// Frees the four files, every loaded picture once, the loaded-picture list and the view
// lists. Called by the course loader and with the hole.
void ColFreeHoleSolids();

// What the solids ask of the scene drawn from them: to let its lists of the solids in view go
// with the solids, and the number of the current photograph. The solids link with the course's
// data, below the simulation; the view lists (scene/viewsolids.cpp) and the photo database
// (scene/photodb.cpp) link with the scene above it and fill their entries with a static
// ColSceneServicesFiller beside their code when they are part of the program. An empty entry
// answers as a program without the scene: no view lists to free, photograph 0.
struct ColSceneServices {
  void (*freeViewLists)() = nullptr;  // ColFreeViewLists
  u16 (*currentPhoto)() = nullptr;    // the photograph of PhoGetCurrentKey
};
ColSceneServices& ColGetSceneServices();
struct ColSceneServicesFiller {
  explicit ColSceneServicesFiller(void (*fill)(ColSceneServices& services)) { fill(ColGetSceneServices()); }
};

// The hole whose solids are loaded (kColNoHole when none).
u16 ColGetLoadedHole();
// The table blocks (0 when none) and their record counts.
MemHandle ColGetCollTable();
u16 ColGetCollCount();
MemHandle ColGetBmapTable();
u16 ColGetBmapCount();
// The loaded pictures: one per distinct first word.
u16 ColGetLoadedShapeCount();

// The folder of the hole's pictures, "<data path 7>course%02u\hole%02u\", for the current
// course and hole.
void ColBuildShapeFolder(char* buffer, size_t size);
