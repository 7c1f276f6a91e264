#include "course/solids.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/bytes.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/gamecfg.h"
#include "core/memory.h"
#include "core/pending.h"
#include "course/course.h"
#include "course/materials.h"
#include "platform/statereset.h"

namespace {

// The four files, in the order the landscape loader hands them over.
enum : int { kCollList = 0, kBmapList = 1, kCollHidden = 2, kBmapHidden = 3, kFileCount = 4 };
constexpr const char* kFileNames[kFileCount] = {"COLL%02u.LST", "BMAP%02u.LST", "COLL%02u.HDN",
                                                 "BMAP%02u.HDN"};

// Room for a data path and a file name: paths on Linux are longer than DOS ever allowed.
constexpr size_t kPathSize = 1024;
constexpr size_t kProblemSize = 512;

struct Solids {
  u16 loadedHole = kColNoHole;
  std::array<MemHandle, kFileCount> files{};
  u16 collCount = 0;
  u16 bmapCount = 0;
  // Loaded pictures: u16 first word, u16 MemHandle per entry (memory id 85).
  MemHandle shapeList = 0;
  u16 shapeCount = 0;
};
Solids gSolids;

// ---- little-endian fields ---------------------------------------------------------------------

WorldPos GetPosition(const u8* record) {
  return {ReadLeI32(record + kColAtPosition), ReadLeI32(record + kColAtPosition + 4),
          ReadLeI32(record + kColAtPosition + 8)};
}

__attribute__((format(printf, 3, 4))) ErrorCode Refuse(char* problem, size_t size,
                                                       const char* format, ...) {
  if (problem != nullptr && size > 0) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(problem, size, format, args);
    va_end(args);
  }
  return kErrIncompatibleFile;
}

void FileName(int which, u16 hole, char* buffer, size_t size) {
  std::snprintf(buffer, size, kFileNames[which], static_cast<unsigned>(hole));
}

void MarkLocked(MemHandle handle, bool locked) {
  if (handle == 0) return;
  const ErrorCode error = locked ? MemLockMemoryBlock(handle) : MemUnLockMemoryBlock(handle);
  if (error != kErrNone) ErrFatalError(error);
}

// ---- checks of a mesh ------------------------------------------------------------------------

struct MeshArrays {
  u32 vertexStart = 0;
  u32 vertexCount = 0;
  u32 faceStart = 0;
  u32 faceWords = 0;
};

ErrorCode CheckMesh(std::span<const u8> file, const MeshArrays& arrays, u32 index,
                    const char* fileName, char* problem, size_t problemSize) {
  const u8* record = file.data() + kColListHeaderSize + kColRecordSize * index;
  const i32 reach = ReadLeI32(record + kColAtMeshReach);
  const i32 faces = ReadLeI32(record + kColAtMeshFaces);
  const i32 first = ReadLeI32(record + kColAtMeshFirstFace);
  if (reach < 0 || faces < 0 || first < 0) {
    return Refuse(problem, problemSize,
                  "%s: mesh solid %u has reach %d, %d faces from face word %d; none may be "
                  "negative",
                  fileName, index, reach, faces, first);
  }
  u64 word = static_cast<u64>(first);
  for (i32 face = 0; face < faces; ++face) {
    if (word >= arrays.faceWords) {
      return Refuse(problem, problemSize,
                    "%s: mesh solid %u runs past the %u face words (face %d of %d)", fileName,
                    index, arrays.faceWords, face, faces);
    }
    const u32 corners = ReadLeU32(file.data() + arrays.faceStart + 4 * word);
    if (corners < 3 || corners > 5) {
      return Refuse(problem, problemSize, "%s: mesh solid %u has a face of %u corners (3 to 5)",
                    fileName, index, corners);
    }
    if (word + 1 + corners > arrays.faceWords) {
      return Refuse(problem, problemSize,
                    "%s: mesh solid %u runs past the %u face words (face %d of %d)", fileName,
                    index, arrays.faceWords, face, faces);
    }
    for (u32 k = 0; k < corners; ++k) {
      const u32 vertex = ReadLeU32(file.data() + arrays.faceStart + 4 * (word + 1 + k));
      if (vertex >= arrays.vertexCount) {
        return Refuse(problem, problemSize, "%s: mesh solid %u names vertex %u of %u", fileName,
                      index, vertex, arrays.vertexCount);
      }
    }
    word += 1 + corners;
  }
  return kErrNone;
}

// ---- the loaded-picture list -----------------------------------------------------------------

MemHandle ShapeAt(const u8* list, u16 entry) { return ReadLeU16(list + 4 * entry + 2); }

void FreeShapes() {
  if (gSolids.shapeList != 0) {
    u8* list = ColLock<u8>(gSolids.shapeList);
    if (list != nullptr) {
      for (u16 i = 0; i < gSolids.shapeCount; ++i) {
        MemHandle shape = ShapeAt(list, i);
        if (shape == 0) continue;
        // Solids that share a picture share its entry's handle: free it once.
        for (u16 j = static_cast<u16>(i + 1); j < gSolids.shapeCount; ++j) {
          if (ShapeAt(list, j) == shape) WriteLeU16(list + 4 * j + 2, 0);
        }
        WriteLeU16(list + 4 * i + 2, 0);
        MemFreeMemory(&shape);
      }
    }
    MemFreeMemory(&gSolids.shapeList);
  }
  gSolids.shapeCount = 0;
}

// Loads, checks and pads the picture of BMAP record `index`; 0 when a fatal error returned.
MemHandle LoadShape(const char* folder, u16 word, u16 index) {
  const u16 kind = ColSolidKind(word);
  const char* prefix = ColGetBitmapName(kind);
  if (prefix == nullptr || prefix[0] == '\0') {
    ErrFatalMessage("BMAP%02u.LST: picture solid %u has kind %u, for which MATTER.TXT names no "
                    "picture",
                    static_cast<unsigned>(gSolids.loadedHole), index, kind);
    return 0;
  }
  char name[kPathSize];
  const int length = std::snprintf(name, sizeof name, "%s%s%u.WTF", folder, prefix,
                                   static_cast<unsigned>(ColSolidNumber(word)));
  if (length < 0 || static_cast<size_t>(length) >= sizeof name) {
    ErrFatalMessage("The picture path for solid %u is too long", index);
    return 0;
  }
  MemHandle shape = 0;
  if (FilLoadFile(name, &shape, kFilFatal) != 1) return 0;
  const u32 size = FilGetLastLoadSize();
  {
    const u8* bytes = ColLock<const u8>(shape);
    char problem[kProblemSize];
    if (bytes == nullptr ||
        ColCheckShapeFile(std::span<const u8>(bytes, size), name, problem, sizeof problem) != 0) {
      MemFreeMemory(&shape);
      if (bytes != nullptr) ErrFatalMessage("%s", problem);
      return 0;
    }
  }
  // Four zero bytes after the file, so that the picture reader's 32-bit reads near the end of
  // the last column stay inside the block.
  if (const ErrorCode error = MemReAllocateMemory(&shape, size + 4); error != kErrNone) {
    MemFreeMemory(&shape);
    ErrFatalError(error);
    return 0;
  }
  u8* padded = ColLock<u8>(shape);
  if (padded == nullptr) return 0;
  std::memset(padded + size, 0, 4);
  return shape;
}

}  // namespace

// ---- records -----------------------------------------------------------------------------------

const u8* ColGetRecord(const u8* table, u16 index) {
  return table + kColListHeaderSize + kColRecordSize * static_cast<u32>(index);
}
u8* ColGetRecord(u8* table, u16 index) {
  return table + kColListHeaderSize + kColRecordSize * static_cast<u32>(index);
}

ColPrimitive ColReadPrimitive(const u8* record) {
  ColPrimitive solid;
  solid.word = ReadLeU16(record + kColAtId);
  for (int i = 0; i < 3; ++i) {
    solid.scale[i] = ReadLeI32(record + kColAtScale + 4 * i);
    solid.rotation[i] = ReadLeF32(record + kColAtRotation + 4 * i);
  }
  solid.material = record[kColAtMaterial];
  solid.position = GetPosition(record);
  return solid;
}

ColMesh ColReadMesh(const u8* record) {
  ColMesh mesh;
  mesh.word = ReadLeU16(record + kColAtId);
  mesh.reach = ReadLeI32(record + kColAtMeshReach);
  mesh.faceCount = ReadLeI32(record + kColAtMeshFaces);
  mesh.firstFaceWord = ReadLeI32(record + kColAtMeshFirstFace);
  mesh.material = record[kColAtMeshMaterial];
  mesh.position = GetPosition(record);
  return mesh;
}

ColPicture ColReadPicture(const u8* record) {
  ColPicture picture;
  picture.word = ReadLeU16(record + kColAtId);
  picture.shape = ReadLeU16(record + kColAtShape);
  picture.facing = ReadLeU16(record + kColAtFacing);
  picture.materialA = record[kColAtMaterialA];
  picture.materialB = record[kColAtMaterialB];
  picture.height = ReadLeI32(record + kColAtHeight);
  picture.halfWidth = ReadLeI32(record + kColAtHalfWidth);
  picture.heading = ReadLeF32(record + kColAtHeading);
  picture.position = GetPosition(record);
  return picture;
}

void ColWritePosition(u8* record, const WorldPos& position) {
  WriteLeU32(record + kColAtPosition, static_cast<u32>(position.x));
  WriteLeU32(record + kColAtPosition + 4, static_cast<u32>(position.y));
  WriteLeU32(record + kColAtPosition + 8, static_cast<u32>(position.z));
}

void ColWriteHeading(u8* record, f32 heading) {
  WriteLeU32(record + kColAtHeading, std::bit_cast<u32>(heading));
}

// ---- checks ------------------------------------------------------------------------------------

ErrorCode ColCheckSolidList(std::span<const u8> file, u16 collisionTable, const char* fileName,
                            char* problem, size_t problemSize) {
  const size_t size = file.size();
  if (size < kColListHeaderSize) {
    return Refuse(problem, problemSize, "%s is too short for its header (%zu bytes of %u)",
                  fileName, size, kColListHeaderSize);
  }
  const u32 count = ReadLeU32(file.data());
  if (count > kColMaxRecords) {
    return Refuse(problem, problemSize, "%s holds %u solids; a table holds at most %u", fileName,
                  count, kColMaxRecords);
  }
  const u32 recordsEnd = kColListHeaderSize + kColRecordSize * count;
  if (recordsEnd > size) {
    return Refuse(problem, problemSize,
                  "%s holds %u solids, which take %u bytes, but the file has %zu", fileName,
                  count, recordsEnd, size);
  }

  if (collisionTable == 0) {
    for (u32 i = 0; i < count; ++i) {
      const ColPicture picture = ColReadPicture(file.data() + kColListHeaderSize + kColRecordSize * i);
      const u16 kind = ColSolidKind(picture.word);
      if (kind < kColFirstShapeKind) {
        return Refuse(problem, problemSize,
                      "%s: picture solid %u has kind %u, which has no picture (6 or above)",
                      fileName, i, kind);
      }
      if (picture.height <= 0 || picture.halfWidth <= 0) {
        return Refuse(problem, problemSize,
                      "%s: picture solid %u has no size (height %d, half-width %d)", fileName, i,
                      picture.height, picture.halfWidth);
      }
      if (!std::isfinite(picture.heading)) {
        return Refuse(problem, problemSize, "%s: picture solid %u has a heading that is not a number",
                      fileName, i);
      }
    }
    return kErrNone;
  }

  // The view code moves record 0 onto the pin as a primitive: without it there is no pole.
  if (count == 0) {
    return Refuse(problem, problemSize, "%s holds no solids: record 0 must be the flag pole",
                  fileName);
  }
  const u16 poleKind = ColSolidKind(ReadLeU16(file.data() + kColListHeaderSize));
  if (poleKind > kColKindPlate) {
    return Refuse(problem, problemSize,
                  "%s: record 0 must be the flag pole, a primitive solid, but its kind is %u",
                  fileName, poleKind);
  }

  MeshArrays arrays;
  bool meshes = false;
  for (u32 i = 0; i < count && !meshes; ++i) {
    meshes = ColSolidKind(ReadLeU16(file.data() + kColListHeaderSize + kColRecordSize * i)) ==
             kColKindMesh;
  }
  if (meshes) {
    const u32 vertexAt = ReadLeU32(file.data() + 4);
    const u32 faceAt = ReadLeU32(file.data() + 8);
    if (vertexAt < recordsEnd || vertexAt > size || faceAt < recordsEnd || faceAt > size) {
      return Refuse(problem, problemSize,
                    "%s: the mesh arrays (at bytes %u and %u) lie outside bytes %u to %zu",
                    fileName, vertexAt, faceAt, recordsEnd, size);
    }
    const u32 vertexEnd = faceAt > vertexAt ? faceAt : static_cast<u32>(size);
    const u32 faceEnd = vertexAt > faceAt ? vertexAt : static_cast<u32>(size);
    arrays = {vertexAt, (vertexEnd - vertexAt) / kColVertexSize, faceAt, (faceEnd - faceAt) / 4};
    for (u32 v = 0; v < arrays.vertexCount; ++v) {
      for (u32 k = 0; k < 3; ++k) {
        if (!std::isfinite(ReadLeF64(file.data() + vertexAt + kColVertexSize * v + 8 * k))) {
          return Refuse(problem, problemSize, "%s: mesh vertex %u is not a number", fileName, v);
        }
      }
    }
  }

  for (u32 i = 0; i < count; ++i) {
    const u8* record = file.data() + kColListHeaderSize + kColRecordSize * i;
    const u16 kind = ColSolidKind(ReadLeU16(record));
    if (kind == kColKindMesh) {
      if (const ErrorCode error = CheckMesh(file, arrays, i, fileName, problem, problemSize)) {
        return error;
      }
    } else if (kind <= kColKindPlate) {
      const ColPrimitive solid = ColReadPrimitive(record);
      for (int axis = 0; axis < 3; ++axis) {
        // The ball-path test divides by every scale, a plate's depth included.
        if (solid.scale[axis] == 0) {
          return Refuse(problem, problemSize, "%s: solid %u has a scale of 0 along axis %d",
                        fileName, i, axis);
        }
        if (!std::isfinite(solid.rotation[axis])) {
          return Refuse(problem, problemSize, "%s: solid %u has a rotation that is not a number",
                        fileName, i);
        }
      }
    }
  }
  return kErrNone;
}

ErrorCode ColCheckSelectionList(std::span<const u8> file, u32 recordCount, const char* fileName,
                                char* problem, size_t problemSize) {
  bool inGroup = false;
  u32 photo = 0;
  for (size_t at = 0; at + 2 <= file.size(); at += 2) {
    const u16 word = ReadLeU16(file.data() + at);
    if (word == 0xFFFF) return kErrNone;
    if (word & 0x8000) {
      const u32 next = word & 0x7FFFu;
      // The search stops at the first group above the photograph: a group out of order would
      // never be found.
      if (inGroup && next <= photo) {
        return Refuse(problem, problemSize,
                      "%s: the group of photograph %u follows that of photograph %u (groups "
                      "must rise)",
                      fileName, next, photo);
      }
      photo = next;
      inGroup = true;
    } else if (!inGroup) {
      return Refuse(problem, problemSize, "%s: solid index %u stands before any photograph's group",
                    fileName, word);
    } else if (word >= recordCount) {
      return Refuse(problem, problemSize,
                    "%s: the group of photograph %u names solid %u, but the table holds %u",
                    fileName, photo, word, recordCount);
    }
  }
  return Refuse(problem, problemSize, "%s has no end mark (the word 0xFFFF)", fileName);
}

ErrorCode ColCheckShapeFile(std::span<const u8> file, const char* fileName, char* problem,
                            size_t problemSize) {
  const size_t size = file.size();
  if (size < 2 || ReadLeU16(file.data()) != kColShapeMark) {
    return Refuse(problem, problemSize, "Error in '%s' New game with old wtf. See Dorn", fileName);
  }
  if (size < 8) {
    return Refuse(problem, problemSize, "Error in '%s': the picture is too short for its size",
                  fileName);
  }
  const i32 width = static_cast<i16>(ReadLeU16(file.data() + 4));
  const i32 height = static_cast<i16>(ReadLeU16(file.data() + 6));
  if (width < 1 || height < 1) {
    return Refuse(problem, problemSize, "Error in '%s': a picture of %d x %d pixels", fileName,
                  width, height);
  }
  const u32 tableEnd = 8 + 4 * static_cast<u32>(width + 1);
  if (tableEnd > size) {
    return Refuse(problem, problemSize,
                  "Error in '%s': the column table takes %u bytes, but the file has %zu", fileName,
                  tableEnd, size);
  }
  u32 previous = tableEnd;
  for (i32 column = 0; column <= width; ++column) {
    const u32 entry = ReadLeU32(file.data() + 8 + 4 * column);
    const u32 offset = entry & 0x3FFFF;
    const u32 leading = entry >> 18;
    // Each column's data ends where the next one's begins, so the starts must rise.
    if (offset < previous || offset > size) {
      return Refuse(problem, problemSize,
                    "Error in '%s': column %d starts at byte %u, outside bytes %u to %zu",
                    fileName, column, offset, previous, size);
    }
    if (column < width && leading > static_cast<u32>(height)) {
      return Refuse(problem, problemSize,
                    "Error in '%s': column %d begins with %u empty pixels, but has %d", fileName,
                    column, leading, height);
    }
    previous = offset;
  }
  return kErrNone;
}

// ---- the hole's solids -------------------------------------------------------------------------

void ColBuildShapeFolder(char* buffer, size_t size) {
  std::snprintf(buffer, size, "%scourse%02u\\hole%02u\\", GcfGetDataPath(7),
                static_cast<unsigned>(CrsGetCurrentCourse()),
                static_cast<unsigned>(CrsGetCurrentHole()));
}

void ColLoadHoleSolids(MemHandle collList, MemHandle bmapList, MemHandle collHidden,
                       MemHandle bmapHidden) {
  std::array<MemHandle, kFileCount> incoming = {collList, bmapList, collHidden, bmapHidden};
  char folder[kPathSize];
  ColBuildShapeFolder(folder, sizeof folder);
  const u16 hole = CrsGetCurrentHole();
  if (hole == gSolids.loadedHole) {
    for (MemHandle& handle : incoming) MemFreeMemory(&handle);
    return;
  }

  // Check all four files before the hole that is loaded now is let go.
  std::array<std::span<const u8>, kFileCount> bytes;
  for (int i = 0; i < kFileCount; ++i) {
    char name[32];
    FileName(i, hole, name, sizeof name);
    if (incoming[i] == 0) {
      ErrFatalMessage("%s was not loaded", name);
      for (MemHandle& handle : incoming) MemFreeMemory(&handle);
      return;
    }
    const u8* data = ColLock<const u8>(incoming[i]);
    if (data == nullptr) return;
    bytes[i] = std::span<const u8>(data, MemGetSizeofMemoryBlock(incoming[i]));
  }
  char problem[kProblemSize];
  char names[kFileCount][32];
  for (int i = 0; i < kFileCount; ++i) FileName(i, hole, names[i], sizeof names[i]);
  ErrorCode error = ColCheckSolidList(bytes[kCollList], 1, names[kCollList], problem, sizeof problem);
  if (error == kErrNone) {
    error = ColCheckSolidList(bytes[kBmapList], 0, names[kBmapList], problem, sizeof problem);
  }
  if (error == kErrNone) {
    error = ColCheckSelectionList(bytes[kCollHidden], ReadLeU32(bytes[kCollList].data()),
                                  names[kCollHidden], problem, sizeof problem);
  }
  if (error == kErrNone) {
    error = ColCheckSelectionList(bytes[kBmapHidden], ReadLeU32(bytes[kBmapList].data()),
                                  names[kBmapHidden], problem, sizeof problem);
  }
  if (error != kErrNone) {
    for (MemHandle& handle : incoming) MemFreeMemory(&handle);
    ErrFatalMessage("%s", problem);
    return;
  }

  ColFreeHoleSolids();
  gSolids.files = incoming;
  gSolids.loadedHole = hole;
  gSolids.collCount = static_cast<u16>(ReadLeU32(bytes[kCollList].data()));
  gSolids.bmapCount = static_cast<u16>(ReadLeU32(bytes[kBmapList].data()));
  u8* coll = const_cast<u8*>(bytes[kCollList].data());
  u8* bmap = const_cast<u8*>(bytes[kBmapList].data());

  // The selection bit and the picture handles are the game's own, stored as 0: whatever a
  // file holds there means nothing (a mesh keeps its word 1, the low half of its reach).
  for (u16 i = 0; i < gSolids.collCount; ++i) {
    u8* record = ColGetRecord(coll, i);
    const u16 word = static_cast<u16>(ReadLeU16(record) & ~kColSelectedBit);
    WriteLeU16(record, word);
    if (ColSolidKind(word) >= kColFirstShapeKind) WriteLeU16(record + kColAtShape, 0);
  }
  for (u16 i = 0; i < gSolids.bmapCount; ++i) {
    u8* record = ColGetRecord(bmap, i);
    WriteLeU16(record, static_cast<u16>(ReadLeU16(record) & ~kColSelectedBit));
    WriteLeU16(record + kColAtShape, 0);
  }

  if (gSolids.bmapCount > 0) {
    if (const ErrorCode code = MemAllocateMemory(4u * gSolids.bmapCount, &gSolids.shapeList,
                                                 static_cast<void**>(nullptr), MID_KLX1DATA, 0);
        code != kErrNone) {
      ErrFatalError(code);
      return;
    }
  }
  MarkLocked(gSolids.shapeList, true);
  MarkLocked(gSolids.files[kCollList], true);
  MarkLocked(gSolids.files[kBmapList], true);

  for (u16 i = 0; i < gSolids.bmapCount; ++i) {
    u8* record = ColGetRecord(bmap, i);
    const u16 word = ReadLeU16(record);
    if (ColSolidKind(word) < kColFirstShapeKind || ReadLeU16(record + kColAtShape) != 0) continue;
    const MemHandle shape = LoadShape(folder, word, i);
    if (shape == 0) break;  // only when a fatal error returned during shutdown
    u8* list = ColLock<u8>(gSolids.shapeList);
    if (list == nullptr) break;
    WriteLeU16(list + 4 * gSolids.shapeCount, word);
    WriteLeU16(list + 4 * gSolids.shapeCount + 2, shape);
    ++gSolids.shapeCount;
    for (u16 j = i; j < gSolids.bmapCount; ++j) {
      u8* other = ColGetRecord(bmap, j);
      if (ReadLeU16(other) == word) WriteLeU16(other + kColAtShape, shape);
    }
    for (u16 j = 0; j < gSolids.collCount; ++j) {
      u8* other = ColGetRecord(coll, j);
      if (ReadLeU16(other) == word) WriteLeU16(other + kColAtShape, shape);
    }
  }
  for (u16 i = 0; i < gSolids.collCount; ++i) {
    const u8* record = ColGetRecord(coll, i);
    if (ColSolidKind(ReadLeU16(record)) >= kColFirstShapeKind &&
        ReadLeU16(record + kColAtShape) == 0) {
      ErrFatalMessage("Collision solids should not require a WTF!");
      break;
    }
  }

  MarkLocked(gSolids.files[kBmapList], false);
  MarkLocked(gSolids.files[kCollList], false);
  MarkLocked(gSolids.shapeList, false);
  if (gSolids.shapeList != 0 && gSolids.shapeCount == 0) {
    MemFreeMemory(&gSolids.shapeList);
  } else if (gSolids.shapeList != 0) {
    if (const ErrorCode code = MemReAllocateMemory(&gSolids.shapeList, 4u * gSolids.shapeCount);
        code != kErrNone) {
      ErrFatalError(code);
    }
  }
}

void ColSelectSolidsForPhoto(u16 photo) {
  if (gSolids.loadedHole == kColNoHole) return;
  struct Table {
    int list;
    int hidden;
    u16 count;
  };
  const Table tables[2] = {{kCollList, kCollHidden, gSolids.collCount},
                           {kBmapList, kBmapHidden, gSolids.bmapCount}};
  for (const Table& table : tables) {
    u8* records = ColLock<u8>(gSolids.files[table.list]);
    const u8* words = ColLock<const u8>(gSolids.files[table.hidden]);
    if (records == nullptr || words == nullptr) return;
    const size_t wordCount = MemGetSizeofMemoryBlock(gSolids.files[table.hidden]) / 2;
    for (u16 i = 0; i < table.count; ++i) {
      u8* record = ColGetRecord(records, i);
      WriteLeU16(record, static_cast<u16>(ReadLeU16(record) & ~kColSelectedBit));
    }
    size_t at = 0;
    bool found = false;
    for (; at < wordCount; ++at) {
      const u16 word = ReadLeU16(words + 2 * at);
      if (word == 0xFFFF) break;
      if ((word & 0x8000) == 0) continue;
      if ((word & 0x7FFF) == photo) {
        found = true;
        ++at;
        break;
      }
      if ((word & 0x7FFF) > photo) break;
    }
    if (!found) continue;
    for (; at < wordCount; ++at) {
      const u16 index = ReadLeU16(words + 2 * at);
      if (index & 0x8000) break;  // the next group, or the end
      if (index >= table.count) continue;  // refused at load; never trusted here either
      u8* record = ColGetRecord(records, index);
      WriteLeU16(record, static_cast<u16>(ReadLeU16(record) | kColSelectedBit));
    }
  }
}

// Zero before any static object runs, so that the scene's modules may fill it from theirs. It
// is not module state: the program's make-up does not change between tests.
constinit ColSceneServices gScene{};

ColSceneServices& ColGetSceneServices() { return gScene; }

void ColSelectPhotoSolids() {
  ColSelectSolidsForPhoto(gScene.currentPhoto != nullptr ? gScene.currentPhoto() : 0);
}

void ColFreeHoleSolids() {
  gSolids.loadedHole = kColNoHole;
  for (MemHandle& handle : gSolids.files) MemFreeMemory(&handle);
  gSolids.collCount = 0;
  gSolids.bmapCount = 0;
  FreeShapes();
  if (gScene.freeViewLists != nullptr) gScene.freeViewLists();
}

u16 ColGetLoadedHole() { return gSolids.loadedHole; }
MemHandle ColGetCollTable() { return gSolids.files[kCollList]; }
u16 ColGetCollCount() { return gSolids.collCount; }
MemHandle ColGetBmapTable() { return gSolids.files[kBmapList]; }
u16 ColGetBmapCount() { return gSolids.bmapCount; }
u16 ColGetLoadedShapeCount() { return gSolids.shapeCount; }
// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kSolidsReset(kStateLayerCourse, [] { gSolids = Solids{}; });
