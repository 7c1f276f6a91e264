#include "play/gamesound.h"

#include <cmath>
#include <cstdio>

#include "core/clock.h"
#include "core/entry.h"
#include "core/input.h"
#include "core/options.h"
#include "course/course.h"
#include "sim/swing.h"
#include "core/lessonstate.h"
#include "sound/manager.h"
#include "sound/commentary.h"
#include "sound/stream.h"
#include "window/winloop.h"
#include "platform/statereset.h"
#include "anim/animservices.h"
#ifdef TEEMARK_TEST_BUILD
#include "platform/audio.h"
#endif

namespace {

constexpr float kFadeFactors[5] = {0.7236f, 0.9935f, 0.9956f, 0.9967f, 0.9984f};
constexpr float kFadeStart = 127.0f;
constexpr float kFadeEnd = 5.0f;
constexpr u16 kFadeMaxSteps = 4000;
constexpr u32 kDefaultOutputRate = 22050;
constexpr u32 kMusicRate = 44100;

u16 g_ambientPlaying = 0;
u16 g_musicPlaying = 0;
u32 g_outputRate = kDefaultOutputRate;
const char* g_lastFile = "";  // what was last handed to the stream voice, for tests

void PlayStream(const char* name, u16 kind, u16 loop, u16 readAhead) {
  static char kept[32];
  std::snprintf(kept, sizeof kept, "%s", name);
  g_lastFile = kept;
#ifdef TEEMARK_TEST_BUILD
  // The mix is paced by the audio device's clock, not by the game: where in the capture the game
  // got round to a stream depends on how the audio thread and the game shared the machine, so
  // the frame the stream cannot start before (read before the play) is told for the tests.
  std::printf("STREAMLOG %s %llu\n", kept, static_cast<unsigned long long>(aud::RenderedFrames()));
  std::fflush(stdout);
#endif
  SndPlayStreamFile(name, kind, loop, readAhead);
}

}  // namespace

void GamSetSoundOutputRate(u32 rate) { g_outputRate = rate; }
u32 GamGetSoundOutputRate() { return g_outputRate; }
u16 GamIsMusicPlaying() { return g_musicPlaying; }
u16 GamIsAmbientPlaying() { return g_ambientPlaying; }

void GamStartAmbientSound() {
  GamFadeOutMusic(3);
  if (g_ambientPlaying != 0) return;
  SndSetStreamFormat(g_outputRate, 60);
  if (OptGetOption(20) != 1) return;
  const unsigned fileRate = g_outputRate / 11025;
  char name[32];
  if (LesIsLessonActive() != 0 || LesIsCourseLesson() != 0) {
    std::snprintf(name, sizeof name, "sfx\\amb02.am%u", fileRate);
  } else {
    std::snprintf(name, sizeof name, "sfx\\amb%02u.am%u",
                  static_cast<unsigned>(CrsGetCurrentCourse() % 100), fileRate);
  }
  PlayStream(name, 2, 1, 0);
  g_ambientPlaying = 1;
}

void GamStopGameSounds() {
  CmntWaitForSpeech();
  if (g_ambientPlaying == 0) return;
  SndStopStream();
  SndStopAllEffects();
  g_ambientPlaying = 0;
}

void GamStartMusic(u32 leaderboard) {
  if (g_musicPlaying != 0) return;
  SndStopAllEffects();
  SndStopStream();
  SndSetStreamFormat(kMusicRate, 6);
  // With the music option off the flag stays clear, so that switching it on later starts it.
  if (OptGetOption(21) != 1) return;
  if (leaderboard != 0) {
    PlayStream("sfx\\leader.am4", 1, 0, 1);
  } else {
    PlayStream("sfx\\glfmusic.am4", 1, 1, 0);
  }
  g_musicPlaying = 1;
}

void GamFadeOutMusic(u16 speed) {
  if (g_musicPlaying == 0) return;
  GamRunMusicFade(speed);
  SndSetStreamFormat(g_outputRate, 60);
  g_musicPlaying = 0;
}

u16 GamRunMusicFade(u16 speed) {
  const float factor = kFadeFactors[speed < 5 ? speed : 4];
  float volume = kFadeStart;
  u16 steps = 0;
  while (steps < kFadeMaxSteps) {
    SysPumpMessages();
    volume *= factor;
    ++steps;
    if (KeyIsKeyReady() != 0 || volume < kFadeEnd || WinQuitAsked() != 0) break;
    SndFeedStream();
    // A fade paces a person's ears: at the quick pace only every tenth step waits, the steps
    // and their volumes staying the same.
    if (!SysQuickPace() || steps % 10 == 0) WinWaitMilliseconds(1);
    SndSetStreamVolumeScaled(16, static_cast<i32>(std::lround(volume)));
  }
  SndStopStream();
  return steps;
}

const char* GamGetLastStreamFileForTests() { return g_lastFile; }

// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kGameSoundReset(kStateLayerPlay, [] {
  g_lastFile = "";
  g_ambientPlaying = 0;
  g_musicPlaying = 0;
  g_outputRate = kDefaultOutputRate;
});

// A preview stops the game's sounds before it plays (anim/animservices.h).
const AnimServicesFiller kGamesoundFillsAnimServices([](AnimServices& s) { s.stopGameSounds = GamStopGameSounds; });
