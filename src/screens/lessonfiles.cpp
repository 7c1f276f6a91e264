#include "screens/lessonfiles.h"

#include <cstdio>

#include "core/clock.h"
#include "core/gamecfg.h"
#include "core/memory.h"
#include "core/setup.h"
#include "anim/teletype.h"
#include "platform/statereset.h"
#include "platform/system.h"
#include "window/winloop.h"

namespace {

u16 g_speechEnabled = 0;
MemHandle g_lessonSpeech = 0;
// The memory manager below may start afresh: the handle is forgotten, not freed.
const StateReset kLessonFilesReset(kStateLayerScreens, [] {
  g_speechEnabled = 0;
  g_lessonSpeech = 0;
});

}  // namespace

std::string LesLessonFolder() {
  if (SetupAreLessonsInstalled() != 0) return GcfGetDataPath(5);
  return std::string(GcfGetDataPath(7)) + "LESSONS\\";
}

std::string LesLanguageFolder() { return LesLessonFolder() + SetupGetLessonLangName() + "\\"; }

std::string LesTextFilePath(u8 channel) {
  return LesLanguageFolder() + (channel == kLesFeedbackChannel ? "feedback." : "Player.") + SetupGetTextLangExt();
}

void LesEnableSpeech() { g_speechEnabled = 1; }

void LesLoadText(u8 channel, const char* name) {
  TtyLoadChannelText(channel, LesTextFilePath(channel).c_str(), name);
}

u32 LesLoadSpeech(const char* fileName, MemHandle* block) {
  if (g_speechEnabled == 0 || fileName == nullptr || fileName[0] == '\0') return 0;
  return TtyLoadTextFile((LesLanguageFolder() + fileName).c_str(), block);
}

u32 LesStartSpeech(u32 length, MemHandle* block) {
  // Nothing to say: no speech to wait for either.
  if (g_speechEnabled == 0 || length == 0) return 0;
  return static_cast<u32>(TtyStartSpeech(length, block));
}

MemHandle* LesGetLessonSpeech() { return &g_lessonSpeech; }

u32 LesLoadStepText(u8 channel, const char* name) {
  // A step's text starts on a clear channel: the last step's lines would otherwise stay, with
  // the new words run on after them.
  TtyClearChannel(channel);
  LesLoadText(channel, name);
#ifdef TEEMARK_TEST_BUILD
  // The whole-program tests read which words a step put before the player, and when.
  std::printf("lesson: words %u %s\n", static_cast<unsigned>(channel), name);
  std::fflush(stdout);
#endif
  // A section that is not there names no speech (the word buffer still holds the last one's).
  if (TtyIsChannelIdle(channel) != 0) return 0;
  return LesLoadSpeech(TtyGetTextBuffer(), &g_lessonSpeech);
}

i16 LesStepLessonText() {
  const i16 step = TtyUpdateChannel(kLesStepChannel, &g_lessonSpeech);
  if (step != kTtyAllDone) return step;
  return TtyUpdateChannel(kLesVideoChannel, &g_lessonSpeech);
}

i16 LesRunTextUntil(i16 (*step)(), u16 wantedMask, u32 minimumTicks, u32 limitTicks) {
  const u32 start = SysGetTicks32();
  for (;;) {
    const i16 result = step();
    const u32 spent = SysTicksSince32(SysGetTicks32(), start);
    if ((wantedMask & (1u << result)) != 0 && spent >= minimumTicks) return result;
    // A text that never reports the end (a speech the mixer never finishes) gives up here.
    if (spent >= limitTicks || WinQuitAsked() != 0) return result;
    os::Sleep(1);
  }
}
