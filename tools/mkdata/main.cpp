// mkdata: writes the complete demo data tree the game reads, in the game's own formats, from
// nothing but this program. Usage: mkdata --out FOLDER [--rolling-friction MATERIAL=PERCENT ...]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "ainames.h"
#include "ballsprite.h"
#include "cameras.h"
#include "clubdistances.h"
#include "commentary.h"
#include "coursefiles.h"
#include "coursemodel.h"
#include "files.h"
#include "sceneart.h"
#include "fonts.h"
#include "gadgetart.h"
#include "golfer.h"
#include "groundfx.h"
#include "holemap.h"
#include "langtext.h"
#include "materials.h"
#include "lessons.h"
#include "lessonswings.h"
#include "planview.h"
#include "playart.h"
#include "render.h"
#include "playerart.h"
#include "netart.h"
#include "screenart.h"
#include "solids.h"
#include "sounds.h"
#include "startfolder.h"
#include "storedgolfers.h"
#include "terrainfiles.h"
#include "uiart.h"
#include "previews.h"
#include "videos.h"
#include "buttonart.h"
#include "calibart.h"
#include "chatart.h"
#include "trialart.h"

namespace {

// Each stage's wall and CPU seconds, printed as it ends, so that a slow stage shows itself.
class StageTimer {
 public:
  explicit StageTimer(const char* name) : name_(name) {}
  ~StageTimer() {
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_).count();
    const double cpu = static_cast<double>(std::clock() - cpu_) / CLOCKS_PER_SEC;
    std::printf("mkdata: %-22s %6.2f s wall, %6.2f s CPU\n", name_, wall, cpu);
    std::fflush(stdout);
  }
  StageTimer(const StageTimer&) = delete;
  StageTimer& operator=(const StageTimer&) = delete;

 private:
  const char* name_;
  std::chrono::steady_clock::time_point wall_ = std::chrono::steady_clock::now();
  std::clock_t cpu_ = std::clock();
};

}  // namespace

int main(int argc, char** argv) {
  std::string out;
  std::string maps;
  std::string sheets;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) out = argv[++i];
    if (std::strcmp(argv[i], "--maps") == 0 && i + 1 < argc) maps = argv[++i];
    if (std::strcmp(argv[i], "--golfer-sheets") == 0 && i + 1 < argc) sheets = argv[++i];
    if (std::strcmp(argv[i], "--rolling-friction") == 0 && i + 1 < argc) {
      // NAME=PERCENT, e.g. GREEN=110: that material's rolling friction a tenth higher.
      const std::string setting = argv[++i];
      const size_t equals = setting.find('=');
      char* end = nullptr;
      const long percent = equals == std::string::npos ? 0 : std::strtol(setting.c_str() + equals + 1, &end, 10);
      if (equals == std::string::npos || end == nullptr || *end != '\0' ||
          !MkScaleRollingFriction(setting.substr(0, equals), static_cast<int>(percent))) {
        std::fprintf(stderr, "mkdata: --rolling-friction wants MATERIAL=PERCENT (1 to 1000), not %s\n",
                     setting.c_str());
        return 2;
      }
    }
  }
  if (out.empty() && maps.empty() && sheets.empty()) {
    std::fprintf(stderr,
                 "usage: mkdata --out FOLDER [--maps FOLDER] [--golfer-sheets FOLDER] "
                 "[--rolling-friction MATERIAL=PERCENT ...]\n");
    return 2;
  }
  // Top-down pictures of the demo course's holes, for people to look at.
  if (!maps.empty() && !MkWriteHoleMaps(maps, MkGetDemoCourse())) return 1;
  // A contact sheet of every demo swing, to look at.
  if (!sheets.empty() && !MkWriteGolferSheets(sheets)) {
    std::fprintf(stderr, "mkdata: cannot write the golfer sheets in %s\n", sheets.c_str());
    return 1;
  }
  if (out.empty()) return 0;
  if (!MkMakeFolder(out) || !MkMakeFolder(out + "/DATA") || !MkMakeFolder(out + "/cd/TEEMARK")) {
    std::fprintf(stderr, "mkdata: cannot make the folder %s\n", out.c_str());
    return 1;
  }
  {
    const StageTimer timer("start folder");
    if (!MkWriteStartFolder(out)) {
      std::fprintf(stderr, "mkdata: cannot write the start folder in %s\n", out.c_str());
      return 1;
    }
  }
  // The ground effects that courses without their own use, plain, in the program's folder.
  {
    const StageTimer timer("ground effects");
    if (!MkWriteGroundEffectsFile(out, false)) {
      std::fprintf(stderr, "mkdata: cannot write %s/GROUNDFX.TXT\n", out.c_str());
      return 1;
    }
  }
  // A button text wider or taller than its standard picture is fatal at run time: such texts
  // are refused here, before any language file is written.
  if (const auto misfits = MkCheckButtonFit(MkButtonFitRows(), MkGetLanguageLines("ENG"));
      !misfits.empty()) {
    for (const std::string& misfit : misfits) std::fprintf(stderr, "mkdata: button text too big: %s\n", misfit.c_str());
    return 1;
  }
  // The language texts lie in the main data folder, data path 0.
  {
    const StageTimer timer("language files");
    if (MkWriteLanguageFiles(out + "/DATA") != 0) {
      std::fprintf(stderr, "mkdata: cannot write the language files in %s/DATA\n", out.c_str());
      return 1;
    }
  }
  // Landscapes, hole borders and the computer golfers' hazards, from the demo course model.
  {
    const StageTimer timer("terrain");
    if (!MkWriteTerrainFiles(out, MkGetDemoCourse())) {
      std::fprintf(stderr, "mkdata: cannot write the terrain files in %s\n", out.c_str());
      return 1;
    }
  }
  // The names of the computer golfers that fill a tournament field.
  {
    const StageTimer timer("names");
    if (!MkWriteNameFile(out)) {
      std::fprintf(stderr, "mkdata: cannot write aidata/plrtxt.nam in %s\n", out.c_str());
      return 1;
    }
  }
  // The sixteen bitmap fonts, where the screen start-up loads them: data path 0.
  {
    const StageTimer timer("fonts");
    if (!MkWriteFonts(out + "/DATA")) return 1;
  }
  // The demo course's card, hole files and course texts, installed and on the disc.
  {
    const StageTimer timer("course files");
    if (!MkWriteCourseFiles(out, MkGetDemoCourse())) return 1;
  }
  // Its club distance files, flown with the game's own ball flight.
  {
    const StageTimer timer("club distances");
    if (!MkWriteClubDistanceFiles(out, MkGetDemoCourse())) return 1;
  }
  // The holes' collision solids, tree pictures and selection lists, from the same model.
  {
    const StageTimer timer("solids");
    if (!MkWriteSolidFiles(out, MkGetDemoCourse())) return 1;
  }
  // The photo database of each hole beside its hole file: the cameras of its photographs.
  {
    const StageTimer timer("photo databases");
    if (!MkWritePhotoDatabases(out, MkGetDemoCourse())) return 1;
  }
  // The ball sprite's images, data path 0.
  {
    const StageTimer timer("ball sprite");
    if (!MkWriteBallSprite(out + "/DATA")) return 1;
  }
  {
    const StageTimer timer("ui pictures");
    if (!MkWriteUiPictures(out)) {
      std::fprintf(stderr, "mkdata: cannot write the palettes, logo and cursors in %s/DATA\n", out.c_str());
      return 1;
    }
  }
  // The standard buttons and the labelled control's pictures, data path 0.
  {
    const StageTimer timer("buttons");
    if (!MkWriteButtonPictures(out + "/DATA")) {
      std::fprintf(stderr, "mkdata: cannot write the button pictures in %s/DATA\n", out.c_str());
      return 1;
    }
  }
  // The dialog gadgets' radio and slider pictures: data path 0.
  {
    const StageTimer timer("gadgets");
    if (!MkWriteGadgetPictures(out + "/DATA")) {
      std::fprintf(stderr, "mkdata: cannot write the gadget pictures in %s/DATA\n", out.c_str());
      return 1;
    }
  }
  // The play screen's panels, controls, markers and FB bar: data path 0.
  {
    const StageTimer timer("play pictures");
    if (!MkWritePlayPictures(out + "/DATA")) return 1;
  }
  // The chat's icon, turn mark and chosen mark: data path 0.
  {
    const StageTimer timer("chat pictures");
    if (!MkWriteChatPictures(out + "/DATA")) return 1;
  }
  // The cloud pictures the sky is painted with: data path 0.
  {
    const StageTimer timer("clouds");
    if (!MkWriteCloudPictures(out + "/DATA")) {
      std::fprintf(stderr, "mkdata: cannot write the cloud pictures in %s/DATA\n", out.c_str());
      return 1;
    }
  }
  // The flag's pictures and the divot and hot-spot archive.
  {
    const StageTimer timer("scene art");
    if (!MkWriteSceneArt(out, 3)) return 1;
  }
  // The mouse calibration screen's backdrop and mice.
  {
    const StageTimer timer("calibration art");
    if (!MkWriteCalibrationArt(out)) {
      std::fprintf(stderr, "mkdata: cannot write the calibration pictures in %s/DATA\n", out.c_str());
      return 1;
    }
  }
  // The sample banks and streams under SFX, beside the start folder's teemark.ini.
  {
    const StageTimer timer("sounds");
    if (!MkWriteSounds(out)) {
      std::fprintf(stderr, "mkdata: cannot write the sounds in %s/SFX\n", out.c_str());
      return 1;
    }
  }
  // The English commentator: rule files in DATA, its samples under SFX, and the per-hole
  // commentary facts beside the hole files.
  {
    const StageTimer timer("commentary");
    if (!MkWriteCommentary(out) || !MkWriteHoleFactFiles(out, MkGetDemoCourse())) {
      std::fprintf(stderr, "mkdata: cannot write the commentary in %s\n", out.c_str());
      return 1;
    }
  }
  // The photographs of every hole with their sky masks and depth images, on the disc. Holes
  // whose model and cameras are unchanged are not rendered again.
  {
    const StageTimer timer("photographs");
    if (!MkRenderCourse(out)) return 1;
  }
  // The holes' fly-overs beside their photographs' cameras, and the opening's pictures and sting.
  {
    const StageTimer timer("fly-overs");
    if (!MkWriteFlybys(out, MkGetDemoCourse())) return 1;
  }
  {
    const StageTimer timer("opening");
    if (!MkWriteIntro(out + "/DATA", MkGetDemoCourse())) {
      std::fprintf(stderr, "mkdata: cannot write the opening's pictures in %s/DATA\n", out.c_str());
      return 1;
    }
  }
  // The holes' previews: scripts, chalk, the caddie's notes and their speech.
  {
    const StageTimer timer("previews");
    if (!MkWritePreviews(out, MkGetDemoCourse())) {
      std::fprintf(stderr, "mkdata: cannot write the hole previews in %s\n", out.c_str());
      return 1;
    }
  }
  // The plan camera and plan picture of every hole.
  {
    const StageTimer timer("plan views");
    if (!MkWritePlanViews(out, MkGetDemoCourse())) return 1;
  }
  // The front-end screens' backgrounds, course pictures and list descriptions.
  {
    const StageTimer timer("screen art");
    if (!MkWriteScreenArt(out)) {
      std::fprintf(stderr, "mkdata: cannot write the screen pictures in %s\n", out.c_str());
      return 1;
    }
  }
  // The network screens' small pictures.
  {
    const StageTimer timer("network art");
    if (!MkWriteNetworkArt(out + "/DATA")) {
      std::fprintf(stderr, "mkdata: cannot write the network pictures in %s/DATA\n", out.c_str());
      return 1;
    }
  }
  // The swing trial's practice-tee photograph with its depth image, and the advert page.
  {
    const StageTimer timer("swing trial art");
    if (!MkWriteTrialArt(out)) return 1;
  }
  // The lessons: the practice screen and panel pictures, the lesson folders (texts, speech,
  // videos) and the lesson tee's photograph.
  {
    const StageTimer timer("lessons");
    if (!MkWriteLessonPictures(out + "/DATA") || !MkWriteLessons(out)) {
      std::fprintf(stderr, "mkdata: cannot write the lessons in %s\n", out.c_str());
      return 1;
    }
  }
  // The lessons' demonstration swings, recorded on the lesson hole with the game's own flight.
  {
    const StageTimer timer("demo swings");
    if (!MkWriteDemoSwings(out, MkGetDemoCourse())) return 1;
  }
  {
    const StageTimer timer("player screen art");
    if (!MkWritePlayerScreenArt(out)) {
      std::fprintf(stderr, "mkdata: cannot write the player screens' pictures in %s\n", out.c_str());
      return 1;
    }
  }
  // The golfers' swing sets (animations and their shadows) under SWINGS\ and golfers.ini in the
  // start folder.
  {
    const StageTimer timer("golfers");
    if (!MkWriteGolfers(out)) {
      std::fprintf(stderr, "mkdata: cannot write the golfers in %s\n", out.c_str());
      return 1;
    }
  }
  // The stored computer golfers a fresh home offers as opponents.
  if (!MkWriteStoredGolfers(out)) {
    std::fprintf(stderr, "mkdata: cannot write the stored computer golfers in %s\n", out.c_str());
    return 1;
  }
  return 0;
}
