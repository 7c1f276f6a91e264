// A world to fly a ball in, outside the game: the course's materials, a landscape and hole
// borders made by the demo data's own writers and handed to the game's landscape and border
// modules, and a pin. flightlab and the flight tests share it.
//
//   FlwUseFlat(code)         level ground at 0 m, 2048 m square round the origin, every point
//                            of one surface (the neutral borders with a fixed code), no solids
//   FlwUseLandscape(land)    any landscape built with MkMakeLandRegion
//   FlwUseDemoHole(h)        hole h (1..18) of the demo course: its landscape, borders and
//                            solids (trees, bushes, furniture, water plates)
//   FlwSetPin(x, z)          the pin, on the ground there
//
// Header only, so that the tool and the tests need no library of their own.
#pragma once

#include <cmath>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "course/borders.h"
#include "core/memory.h"
#include "course/course.h"
#include "course/landscape.h"
#include "core/gamecfg.h"
#include "course/materials.h"
#include "course/solids.h"
#include "coursemodel.h"
#include "materials.h"
#include "platform/files.h"
#include "sim/ballflight.h"
#include "solids.h"
#include "terrainfiles.h"

inline void FlwStart() {
  if (!MemIsInitialised()) MemInit(0x880000, 17301504);
  BflInitClubTable();
  ColParseMaterials(MkMaterialsText());
}

inline void FlwUseLandscape(const MkLandscape& land) {
  const std::vector<uint8_t> bytes = MkEncodeLandscape(land);
  SplUseLandscape(bytes, "FLIGHT.LND");
}

// Writes the borders to a file of the temporary folder and loads them (the border module reads
// only files).
inline void FlwUseBorders(const MkBorderSet& borders, bool neutral, uint16_t fixedCode) {
  const std::vector<uint8_t> bytes = MkEncodeBorders(borders, neutral ? 0.0 : 16.0);
  const std::filesystem::path name =
      std::filesystem::temp_directory_path() /
      ("teemark_flight_" + std::to_string(std::random_device{}()) + ".br2");
  {
    std::ofstream out(name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  BorderLoadFile(name.string().c_str(), neutral ? 1 : 0);
  BorderSetFixedSurfaceCode(fixedCode);
  std::filesystem::remove(name);
}

inline void FlwSetPin(double x, double z) {
  WorldPos pin{static_cast<Fixed>(x * 65536.0), 0, static_cast<Fixed>(z * 65536.0)};
  pin.y = SplGetGroundHeight(&pin);
  CrsGetHoleRecord()->pin = pin;
}

inline MemHandle FlwBlock(const std::vector<uint8_t>& bytes) {
  MemHandle handle = 0;
  void* data = nullptr;
  if (MemAllocateMemory(static_cast<u32>(bytes.size()), &handle, &data, MID_FILELOAD, 0) != 0) return 0;
  std::memcpy(data, bytes.data(), bytes.size());
  return handle;
}

// Loads a hole's solids through the game's loader: the pictures go into a temporary disc
// folder that stands in for drive D while they load (the drive and data path 7 are put back).
inline void FlwUseSolids(const MkHoleSolids& solids, int hole) {
  const std::filesystem::path disc =
      std::filesystem::temp_directory_path() /
      ("teemark_solids_" + std::to_string(std::random_device{}()));
  char hh[8];
  std::snprintf(hh, sizeof hh, "HOLE%02d", hole);
  const std::filesystem::path folder = disc / "TEEMARK" / "course03" / hh;
  std::filesystem::create_directories(folder);
  for (const MkShapePicture& shape : solids.shapes) {
    const std::vector<uint8_t> bytes = MkEncodeShape(shape);
    std::ofstream out(folder / MkShapeFileName(shape.kind, shape.number), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  const fs::DriveClass driveClass = fs::GetDriveClass('D');
  const std::string driveRoot = fs::GetDriveRoot('D');
  const std::string dataPath = GcfGetDataPath(7);
  fs::SetDriveRoot('D', disc.string(), fs::DriveClass::CdRom);
  GcfSetDataPath(7, "D:\\TEEMARK\\");
  CrsSetCurrentCourse(3);
  CrsSetCurrentHole(static_cast<u8>(hole));
  ColFreeHoleSolids();
  ColLoadHoleSolids(FlwBlock(MkEncodeCollTable(solids)), FlwBlock(MkEncodePictureTable(solids.pictures)),
                    FlwBlock(MkEncodeSelectionList({})), FlwBlock(MkEncodeSelectionList({})));
  GcfSetDataPath(7, dataPath.c_str());
  if (driveRoot.empty()) {
    fs::RemoveDrive('D');
  } else {
    fs::SetDriveRoot('D', driveRoot, driveClass);
  }
  std::filesystem::remove_all(disc);
}

// Level ground of one surface (a lie word: 0x8104 fairway, 0x8101 green, 0x120F water).
inline void FlwUseFlat(uint16_t code = kMkSurfaceFairway) {
  ColFreeHoleSolids();
  FlwUseLandscape(MkBuildNeutralLandscape());
  FlwUseBorders(MkBuildNeutralBorders(), true, code);
  FlwSetPin(0, -900);  // out of reach of any shot from the origin
}

inline const MkHoleModel& FlwUseDemoHole(int hole) {
  const MkHoleModel& model = MkGetDemoCourse().holes[static_cast<size_t>(hole - 1)];
  FlwUseLandscape(MkBuildLandscape(model));
  FlwUseBorders(MkBuildBorders(model), false, 0);
  FlwUseSolids(MkBuildHoleSolids(model), hole);
  CrsGetHoleRecord()->wind = static_cast<f32>(model.windDegrees * 3.14159265358979 / 180.0);
  FlwSetPin(model.pin.x, model.pin.z);
  return model;
}

inline WorldPos FlwAt(double x, double z) {
  WorldPos p{static_cast<Fixed>(x * 65536.0), 0, static_cast<Fixed>(z * 65536.0)};
  p.y = SplGetGroundHeight(&p);
  return p;
}
