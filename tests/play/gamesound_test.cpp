// The menu music and the course ambience through the real sound manager in its manual mode:
// which file plays at which rate, the fade's length, and the options that keep them silent.
#include <gtest/gtest.h>

#include <string>

#include <SDL.h>

#include "core/input.h"
#include "course/course.h"
#include "platform/input.h"
#include "play/gamesound.h"
#include "core/lessonstate.h"
#include "sound/driver.h"
#include "sound/soundfixture.h"

namespace {

class GameSound : public soundtest::SoundTest {
 protected:
  static std::string Last() { return GamGetLastStreamFileForTests(); }
};

// The fade multiplies 127 by the speed's factor each step and ends below 5: speed 3 needs
// n > ln(5/127) / ln(0.9967) = 978.6, so 979 steps; speed 0 needs n > ln(5/127) / ln(0.7236) =
// 9.999, so 10.
TEST_F(GameSound, TheFadeEndsBelowFiveAfterTheStepsOfItsSpeed) {
  GamStartMusic(0);
  EXPECT_EQ(GamRunMusicFade(3), 979);
  EXPECT_FALSE(SndViewStream().open);  // the stream stops at the end
  GamFadeOutMusic(0);                  // the fade above was the inner one: the music ends here
  GamStartMusic(0);
  EXPECT_EQ(GamRunMusicFade(0), 10);
}

// A key ready at the first step ends the fade there, and the stream stops.
TEST_F(GameSound, AKeyEndsTheFadeAtOnceAndStopsTheStream) {
  ASSERT_EQ(InpInitDirectInput(), 1u);
  KeySetAcquired();
  GamStartMusic(0);
  ASSERT_TRUE(SndViewStream().open);
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.keysym.scancode = SDL_SCANCODE_SPACE;
  in::HandleEvent(event);
  EXPECT_EQ(GamRunMusicFade(4), 1);
  EXPECT_FALSE(SndViewStream().open);
  InpReleaseDirectInput();
}

TEST_F(GameSound, TheMenuMusicLoopsAt44100AndFadingRestoresTheOutputRate) {
  GamStartMusic(0);
  EXPECT_EQ(Last(), "sfx\\glfmusic.am4");
  EXPECT_TRUE(SndViewStream().open);
  EXPECT_EQ(GamIsMusicPlaying(), 1);
  EXPECT_EQ(SndDrvOutputRate(), 44100u);
  // A second start while it plays changes nothing.
  GamStartMusic(1);
  EXPECT_EQ(Last(), "sfx\\glfmusic.am4");
  GamFadeOutMusic(0);
  EXPECT_EQ(GamIsMusicPlaying(), 0);
  EXPECT_EQ(SndDrvOutputRate(), 22050u);
  GamStartMusic(1);
  EXPECT_EQ(Last(), "sfx\\leader.am4");
}

TEST_F(GameSound, FadingWithoutMusicChangesNothingNotEvenTheStreamFormat) {
  SndSetStreamFormat(44100, 6);
  GamFadeOutMusic(3);
  EXPECT_EQ(SndDrvOutputRate(), 44100u);
  EXPECT_EQ(GamIsMusicPlaying(), 0);
}

// The ambience file is numbered by the course and by rate / 11025.
TEST_F(GameSound, TheCourseAmbienceFollowsTheOutputRate) {
  CrsSetCurrentCourse(3);
  struct Case {
    u32 rate;
    const char* file;
  };
  for (const Case& c : {Case{44100, "sfx\\amb03.am4"}, Case{11025, "sfx\\amb03.am1"},
                        Case{22050, "sfx\\amb03.am2"}}) {
    GamSetSoundOutputRate(c.rate);
    GamStartAmbientSound();
    EXPECT_EQ(Last(), c.file);
    EXPECT_EQ(GamIsAmbientPlaying(), 1);
    EXPECT_TRUE(SndViewStream().open);
    EXPECT_EQ(SndDrvOutputRate(), c.rate);
    GamStopGameSounds();
    EXPECT_EQ(GamIsAmbientPlaying(), 0);
    EXPECT_FALSE(SndViewStream().open);
  }
}

// Lessons and course lessons have their own ambience, whatever the course.
TEST_F(GameSound, LessonsPlayAmb02) {
  CrsSetCurrentCourse(3);
  for (const auto& [lesson, courseLesson] : {std::pair{1, 0}, std::pair{0, 1}}) {
    LesSetLessonFlags(static_cast<u16>(lesson), 0, static_cast<u16>(courseLesson));
    GamStartAmbientSound();
    EXPECT_EQ(Last(), "sfx\\amb02.am2");
    GamStopGameSounds();
  }
  LesClearLessonState();
}

TEST_F(GameSound, StartingTheAmbienceFadesTheMusicFirst) {
  CrsSetCurrentCourse(3);
  GamStartMusic(0);
  GamStartAmbientSound();
  EXPECT_EQ(GamIsMusicPlaying(), 0);
  EXPECT_EQ(Last(), "sfx\\amb03.am2");
  // Already playing: nothing more.
  GamStartAmbientSound();
  EXPECT_EQ(GamIsAmbientPlaying(), 1);
}

TEST_F(GameSound, OptionsOffPlayNothingAndLeaveTheFlagsAsTheySay) {
  CrsSetCurrentCourse(3);
  OptSetOption(21, 0);
  GamStartMusic(0);
  EXPECT_EQ(Last(), "");
  EXPECT_EQ(GamIsMusicPlaying(), 0);  // so that switching music on later starts it
  OptSetOption(21, 1);
  GamStartMusic(0);
  EXPECT_EQ(GamIsMusicPlaying(), 1);
  // The ambience fades the music out first, then, switched off, starts no stream of its own.
  OptSetOption(20, 0);
  GamStartAmbientSound();
  EXPECT_EQ(Last(), "sfx\\glfmusic.am4");
  EXPECT_EQ(GamIsMusicPlaying(), 0);
  EXPECT_EQ(GamIsAmbientPlaying(), 0);
}

}  // namespace
