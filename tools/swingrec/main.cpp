// swingrec: records a scripted swing on the lesson hole (hole 1 of the demo course) to a .rec
// file the lessons can replay, through the same recorder mkdata uses for the demonstration
// swings, and says where the ball came to rest.
//
//   swingrec --out FILE --x X --z Z [--club C] [--v V] [--target METRES] [--timing T]
//            [--slice S] [--fade F] [--chip] [--aim X | --database HOLE01.DBF]
//
// X and Z are the ball's place in metres; --target searches the swing-speed value (at most V)
// that rests the ball that far away; --aim gives the header's aim screen x, --database reads it
// from the hole's photo database (else 320).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "coursemodel.h"
#include "lessonswings.h"
#include "pictures.h"

namespace {

int Usage(const char* why) {
  std::fprintf(stderr,
               "swingrec: %s\nusage: swingrec --out FILE --x X --z Z [--club C] [--v V] [--target METRES] "
               "[--timing T] [--slice S] [--fade F] [--chip] [--aim X | --database FILE]\n",
               why);
  return 2;
}

bool Number(const char* text, double* out) {
  char* end = nullptr;
  *out = std::strtod(text, &end);
  return end != text && *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
  MkScriptedSwing swing;
  std::string out, database;
  bool haveX = false, haveZ = false;
  int aim = -1;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--chip") {
      swing.shotFlag = true;
      continue;
    }
    if (i + 1 >= argc) return Usage(("missing value after " + a).c_str());
    const char* v = argv[++i];
    double n = 0;
    if (a == "--out") {
      out = v;
    } else if (a == "--database") {
      database = v;
    } else if (!Number(v, &n)) {
      return Usage(("not a number: " + std::string(v)).c_str());
    } else if (a == "--x") {
      swing.x = n;
      haveX = true;
    } else if (a == "--z") {
      swing.z = n;
      haveZ = true;
    } else if (a == "--club") {
      swing.club = static_cast<int>(n);
    } else if (a == "--v") {
      swing.v = n;
    } else if (a == "--target") {
      swing.target = n;
    } else if (a == "--timing") {
      swing.timing = n;
    } else if (a == "--slice") {
      swing.slice = n;
    } else if (a == "--fade") {
      swing.fade = n;
    } else if (a == "--aim") {
      aim = static_cast<int>(n);
    } else {
      return Usage(("unknown option " + a).c_str());
    }
  }
  if (out.empty() || !haveX || !haveZ) return Usage("--out, --x and --z are needed");
  if (swing.club < 0 || swing.club > 18 || swing.v <= 0 || swing.v > 1.25 || swing.target < 0 || aim > 639) {
    return Usage("club 0..18, v above 0 up to 1.25, target not negative, aim below 640");
  }
  const MkHoleModel& hole = MkGetDemoCourse().holes[0];
  const uint16_t aimX = aim >= 0 ? static_cast<uint16_t>(aim)
                                 : database.empty() ? uint16_t{320} : MkAimScreenXFor(database, hole, swing.x, swing.z);
  const MkRecordedSwing recorded = MkRecordSwing(hole, swing, aimX);
  if (!MkWriteBytes(out, recorded.file)) {
    std::fprintf(stderr, "swingrec: cannot write %s\n", out.c_str());
    return 1;
  }
  std::printf("swingrec: v %.4f, rest (%.2f, %.2f), %.2f m, lie %04x, flight %.1f s, aim x %u, %zu bytes\n",
              recorded.v, recorded.restX, recorded.restZ, recorded.length, recorded.lie, recorded.flightMs / 1000.0,
              static_cast<unsigned>(aimX), recorded.file.size());
  return 0;
}
