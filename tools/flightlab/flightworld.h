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

#include <array>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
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

inline void FlwUseLandscapeBytes(const std::vector<uint8_t>& bytes) { SplUseLandscape(bytes, "FLIGHT.LND"); }

inline void FlwUseLandscape(const MkLandscape& land) { FlwUseLandscapeBytes(MkEncodeLandscape(land)); }

// Writes the borders (as MkEncodeBorders codes them) to a file of the temporary folder and loads
// them (the border module reads only files).
inline void FlwUseBorderBytes(const std::vector<uint8_t>& bytes, bool neutral, uint16_t fixedCode) {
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

inline void FlwUseBorders(const MkBorderSet& borders, bool neutral, uint16_t fixedCode) {
  FlwUseBorderBytes(MkEncodeBorders(borders, neutral ? 0.0 : 16.0), neutral, fixedCode);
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

// A demo hole's landscape and borders as their files hold them, and its solids: the holes never
// change, so each is built once in a process, the first time it is asked for, and handed to the
// game's modules afresh at every use (a round of the course asks for each hole again and again).
struct FlwDemoHoleParts {
  std::vector<uint8_t> landscape, borders;
  MkHoleSolids solids;
};

inline const FlwDemoHoleParts& FlwDemoHolePartsOf(int hole) {
  static std::array<std::once_flag, 18> once;
  static std::array<FlwDemoHoleParts, 18> parts;
  const size_t index = static_cast<size_t>(hole - 1);
  std::call_once(once[index], [&] {
    const MkHoleModel& model = MkGetDemoCourse().holes[index];
    parts[index].landscape = MkEncodeLandscape(MkBuildLandscape(model));
    parts[index].borders = MkEncodeBorders(MkBuildBorders(model), 16.0);
    parts[index].solids = MkBuildHoleSolids(model);
  });
  return parts[index];
}

inline const MkHoleModel& FlwUseDemoHole(int hole) {
  const MkHoleModel& model = MkGetDemoCourse().holes[static_cast<size_t>(hole - 1)];
  const FlwDemoHoleParts& parts = FlwDemoHolePartsOf(hole);
  FlwUseLandscapeBytes(parts.landscape);
  FlwUseBorderBytes(parts.borders, false, 0);
  FlwUseSolids(parts.solids, hole);
  CrsGetHoleRecord()->wind = static_cast<f32>(model.windDegrees * 3.14159265358979 / 180.0);
  FlwSetPin(model.pin.x, model.pin.z);
  return model;
}

inline WorldPos FlwAt(double x, double z) {
  WorldPos p{static_cast<Fixed>(x * 65536.0), 0, static_cast<Fixed>(z * 65536.0)};
  p.y = SplGetGroundHeight(&p);
  return p;
}
