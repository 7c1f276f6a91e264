// viewlab: what the demo course's photographs show of each hole, through the game's own choice
// of photograph (see viewworld.h for the zones and the figures).
//
//   viewlab [--grid METRES] [--hole N] [--misses]
//
// For every hole (or hole N) the cameras mkdata places are loaded as the hole's photo database,
// and points on a grid of METRES (default 2) are asked for their photograph. Per hole and zone
// it prints the points, the share with a photograph, and of those the share with the pin
// inside the picture and with the golfer at least half his full size, the smallest golfer and
// the mean and widest angle between the view and the line to the pin; then the course's.
// --misses lists every point without a photograph, and the green's points whose photograph
// shows the golfer under half his size or not the pin.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/memory.h"
#include "platform/system.h"
#include "viewworld.h"

int main(int argc, char** argv) {
  double grid = 2.0;
  int only = 0;
  bool listMisses = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--grid" && i + 1 < argc) {
      grid = std::atof(argv[++i]);
    } else if (a == "--hole" && i + 1 < argc) {
      only = std::atoi(argv[++i]);
    } else if (a == "--misses") {
      listMisses = true;
    } else {
      std::fprintf(stderr, "usage: viewlab [--grid METRES] [--hole N] [--misses]\n");
      return 2;
    }
  }
  if (!(grid >= 0.25) || only < 0 || only > 18) {
    std::fprintf(stderr, "viewlab: grid at least 0.25 m, hole 1..18\n");
    return 2;
  }
  os::MarkMainThread();
  VwStart();
  VwHoleTally course{};
  int cameras = 0, modestCameras = 0;
  for (int number = 1; number <= 18; ++number) {
    if (only != 0 && number != only) continue;
    const std::vector<MkCamera> placed = MkPlaceCameras(MkGetDemoCourse().holes[static_cast<size_t>(number - 1)]);
    cameras += static_cast<int>(placed.size());
    int modest = 0;
    for (const MkCamera& c : placed) modest += c.modest ? 1 : 0;
    modestCameras += modest;
    const MkHoleModel& hole = VwUseHole(number, placed);
    std::vector<VwMiss> misses;
    const VwHoleTally tally = VwMeasureHole(hole, grid, &misses);
    char label[32];
    std::snprintf(label, sizeof label, "hole %d", number);
    std::printf("%s: %zu photographs (%d modest)\n", label, placed.size(), modest);
    VwPrintTally(stdout, label, tally);
    if (listMisses) {
      for (const VwMiss& m : misses) {
        if (m.photo == 0) {
          std::printf("  no photograph: %s %.1f %.1f\n", kVwZoneNames[m.zone], m.x, m.z);
        } else {
          std::printf("  weak photograph: %s %.1f %.1f photo %d golfer %d%% pin %s\n", kVwZoneNames[m.zone], m.x, m.z,
                      m.photo, m.golfer, m.pinInside ? "inside" : "outside");
        }
      }
    }
    for (int zone = 0; zone < kVwZoneCount; ++zone) course[static_cast<size_t>(zone)].Add(tally[static_cast<size_t>(zone)]);
    std::fflush(stdout);
  }
  std::printf("course: %d photographs (%d modest), grid %.2f m\n", cameras, modestCameras, grid);
  VwPrintTally(stdout, "course", course);
  return 0;
}
