// Timed text channels on the test clock, with a font whose characters are all 10 pixels wide, so
// that where a line breaks can be worked out by hand: channel 0 is 196 pixels wide, so 19
// characters fit (190) and a 20th reaches the width.
#include "anim/teletype.h"

#include <gtest/gtest.h>

#include <string>

#include "core/clock.h"
#include "core/memory.h"
#include "platform/system.h"
#include "support/process.h"
#include "window/gadgetfixture.h"
#include "window/winlooks.h"

namespace {

constexpr u16 kChannelClass = 320;

class Teletype : public gadgettest::GadgetTest {
 protected:
  void SetUp() override {
    GadgetTest::SetUp();
    LoadFont(12, gadgettest::kGlyphWidth);
    // The current font differs: the channel must measure in its own.
    LoadFont(0, 7);
    ScrSetFont(0);
    os::SetTestClock(&nanos_);
    SysResetClock();
    TtyInitChannels();
    TtyInitPreviewChannel();
    WinRegisterClass(kChannelClass, 2, &TtyWindowProc);
  }
  void TearDown() override {
    os::SetTestClock(nullptr);
    GadgetTest::TearDown();
  }

  // The clock at `ms` milliseconds after the start.
  void At(u64 ms) { nanos_ = ms * 1000000; }
  i16 UpdateAt(u64 ms, u8 channel = 0) {
    At(ms);
    return TtyUpdateChannel(channel, nullptr);
  }
  // Updates every 100 ms until the channel reports the end (at most a minute).
  i16 RunToEnd(u8 channel = 0) {
    i16 result = kTtyRunning;
    const u64 from = nanos_ / 1000000;
    for (u64 ms = from + 100; ms < from + 60000 && result != kTtyAllDone; ms += 100) {
      result = UpdateAt(ms, channel);
    }
    return result;
  }
  void Load(const std::string& text, u8 channel = 0) {
    testsupport::WriteFile("TTY.TXT", "[Other] x\nnot this\n[Test] word\n" + text + "\n");
    TtyLoadChannelText(channel, "TTY.TXT", "Test");
  }
  static std::string Line(u16 index, u8 channel = 0) {
    return TtyGetChannelForTests(channel).lines[index].data();
  }

  u64 nanos_ = 0;
};

TEST_F(Teletype, APauseHoldsTheSecondWordFor500Ms) {
  Load("word ~word");
  // Words are due 50 ms (59652 ticks) apart: "word" at once, the space after 50 ms; the pause
  // then moves the next time on by 596523 ticks, to 715827 (600.0 ms).
  EXPECT_EQ(UpdateAt(1), kTtyRunningSpeechDone);
  EXPECT_EQ(Line(3), "word");
  UpdateAt(60);
  UpdateAt(120);
  EXPECT_EQ(Line(3), "word ");
  EXPECT_EQ(UpdateAt(590), kTtyRunning);
  EXPECT_EQ(Line(3), "word ");
  EXPECT_EQ(UpdateAt(610), kTtyAllDone);
  EXPECT_EQ(Line(3), "word word");
  EXPECT_EQ(TtyGetChannelForTests(0).idle, 1);
}

TEST_F(Teletype, TimesSurviveTheHourlyWrapOfTheLow32Bits) {
  // 2^32 ticks are 3599996.1 ms: loaded 16 ms before the wrap, the words keep coming after it.
  At(3599980);
  Load("one two three");
  UpdateAt(3599981);
  EXPECT_EQ(Line(3), "one");
  UpdateAt(3600040);
  UpdateAt(3600100);
  EXPECT_EQ(Line(3), "one two");
  EXPECT_EQ(RunToEnd(), kTtyAllDone);
  EXPECT_EQ(Line(3), "one two three");
}

TEST_F(Teletype, AnAbsoluteTimingCountsFromTheLoad) {
  Load("one #1500#two");
  UpdateAt(1);
  UpdateAt(200);  // the space and the timing: the next word is due at 1500 x 1193 ticks
  EXPECT_EQ(TtyGetChannelForTests(0).nextTime, 1500u * 1193u);
  UpdateAt(1499);  // 1788376 ticks, not yet past 1789500
  EXPECT_EQ(Line(3), "one ");
  UpdateAt(1501);  // 1790762 ticks
  EXPECT_EQ(Line(3), "one two");
}

TEST_F(Teletype, WrappingScrollingAndLineBreaks) {
  struct Case {
    const char* text;
    const char* before;  // line 2 at the end
    const char* last;    // line 3 at the end
  };
  const Case cases[] = {
      // 15 + 1 characters fit (160 pixels); the 7 b's would reach 230: they move whole.
      {"aaaaaaaaaaaaaaa bbbbbbb", "aaaaaaaaaaaaaaa ", "bbbbbbb"},
      // 19 a's fill 190 pixels; the space would reach 200 and goes to the next line, where a
      // space at the start is dropped.
      {"aaaaaaaaaaaaaaaaaaa bb", "aaaaaaaaaaaaaaaaaaa", "bb"},
      // A backslash ends the line at once; a newline reads as a space.
      {"ab\\cd", "ab", "cd"},
      {"ab\ncd", "", "ab cd"},
      // A hyphen breaks after itself.
      {"aaaaaaaaaaaaaaaaaa-bb", "aaaaaaaaaaaaaaaaaa-", "bb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TtyClearChannel(0);
    At(0);
    SysResetClock();
    Load(c.text);
    EXPECT_EQ(RunToEnd(), kTtyAllDone);
    EXPECT_EQ(Line(2), c.before);
    EXPECT_EQ(Line(3), c.last);
  }
}

// A hole preview's notes, one text a frame on channel 3: the first (the hole and its par) is
// held at the top while the later ones are typed on below it, each on a line of its own; once
// the four lines are full it is the line after the held one that scrolls away. A clear lets the
// held line go.
TEST_F(Teletype, AHeldLineStaysAtTheTopWhileLaterTextsScrollBelowIt) {
  Load("Hole one", 3);
  EXPECT_EQ(RunToEnd(3), kTtyAllDone);
  TtyEndKeepingLines(3, true);
  EXPECT_EQ(TtyGetChannelForTests(3).idle, 1);
  Load("sand", 3);
  EXPECT_EQ(RunToEnd(3), kTtyAllDone);
  EXPECT_EQ(Line(2, 3), "Hole one");
  EXPECT_EQ(Line(3, 3), "sand");
  TtyEndKeepingLines(3, false);
  Load("aim", 3);
  EXPECT_EQ(RunToEnd(3), kTtyAllDone);
  TtyEndKeepingLines(3, false);
  // Two lines more: the box is full after the first, so the second scrolls "sand" away.
  Load("green\\slope", 3);
  EXPECT_EQ(RunToEnd(3), kTtyAllDone);
  EXPECT_EQ(Line(0, 3), "Hole one");
  EXPECT_EQ(Line(1, 3), "aim");
  EXPECT_EQ(Line(2, 3), "green");
  EXPECT_EQ(Line(3, 3), "slope");
  // Cleared, nothing is held: five lines leave only the last four.
  TtyClearChannel(3);
  Load("a\\b\\c\\d\\e", 3);
  EXPECT_EQ(RunToEnd(3), kTtyAllDone);
  EXPECT_EQ(Line(0, 3), "b");
  EXPECT_EQ(Line(3, 3), "e");
}

// Two texts loaded one after the other with nothing cleared between them (a lesson's feedback
// comments): the second starts on a line of its own, not run on after the first's last word
// ("one" then "two" would read "onetwo"). Lines emptied alone leave the speech playing: its end
// (2000 ms from the 22050 samples) still stands.
TEST_F(Teletype, ANewTextStartsOnALineOfItsOwnAndLinesClearWithoutTheSpeech) {
  Load("one", 2);
  EXPECT_EQ(RunToEnd(2), kTtyAllDone);
  Load("two", 2);
  EXPECT_EQ(RunToEnd(2), kTtyAllDone);
  EXPECT_EQ(Line(2, 2), "one");
  EXPECT_EQ(Line(3, 2), "two");

  MemHandle samples = 0;
  ASSERT_EQ(MemAllocateMemory(100, &samples, static_cast<void**>(nullptr), MID_GAME, 0), 0);
  At(10000);
  TtyStartSpeech(22050, &samples);
  TtyClearLines(2);
  for (u16 i = 0; i < kTtyLines; ++i) EXPECT_EQ(Line(i, 2), "") << i;
  EXPECT_EQ(TtyIsSpeechDone(), 0);
  Load("three", 2);
  EXPECT_EQ(UpdateAt(10100, 2), kTtyTextDoneSpeaking);
  EXPECT_EQ(Line(2, 2), "");
  EXPECT_EQ(Line(3, 2), "three");
  MemFreeMemory(&samples);
}

TEST_F(Teletype, SectionsEndAtTheNextHeaderAndMatchWithoutCase) {
  testsupport::WriteFile("TTY.TXT",
                         "[First] alpha\nfirst text\nmore\n[Second] beta gamma\nsecond text\n");
  TtyLoadChannelText(0, "TTY.TXT", "first");
  // "first text\nmore", the final newline taken off.
  EXPECT_EQ(TtyGetChannelForTests(0).textLength, 15u);
  EXPECT_STREQ(TtyGetTextBuffer(), "alpha");
  TtyLoadChannelText(0, "TTY.TXT", "SECOND");
  EXPECT_EQ(TtyGetChannelForTests(0).textLength, 11u);
  EXPECT_STREQ(TtyGetTextBuffer(), "beta");
  EXPECT_EQ(TtyGetChannelForTests(0).idle, 0);
}

// A figure the notes leave to the game ("{length}") is written in before the text is typed:
// the text's length follows the value; a text without the field, or a field already typed
// past, is left as it was.
TEST_F(Teletype, AFieldOfTheTextIsFilledBeforeItIsTyped) {
  Load("a par 4 of {length} from the back tee.");
  TtyFillChannelField(0, "{length}", "390 m");
  EXPECT_EQ(TtyGetChannelForTests(0).textLength, std::string("a par 4 of 390 m from the back tee.").size());
  EXPECT_EQ(RunToEnd(), kTtyAllDone);
  // The typed lines scroll up as they fill: the filled value stands on one of them.
  std::string typed;
  for (u16 i = 0; i < 4; ++i) typed += Line(i) + "|";
  EXPECT_NE(typed.find("390 m"), std::string::npos) << typed;
  EXPECT_EQ(typed.find("{length}"), std::string::npos) << typed;

  Load("no field here");
  TtyFillChannelField(0, "{length}", "427 yds");
  EXPECT_EQ(TtyGetChannelForTests(0).textLength, 13u);

  // A value longer than the channel's room is cut to it, never past it.
  Load("{length}");
  TtyFillChannelField(0, "{length}", std::string(kTtyTextSize + 100, 'x').c_str());
  EXPECT_EQ(TtyGetChannelForTests(0).textLength, kTtyTextSize - 1);
}

TEST_F(Teletype, TheEndWaitsForTheSpeech) {
  // 22050 samples of 2 bytes at 22.05 kHz: 2000 ms, 2000 x 1193.0465 = 2386093 ticks.
  MemHandle samples = 0;
  ASSERT_EQ(MemAllocateMemory(100, &samples, static_cast<void**>(nullptr), MID_GAME, 0), 0);
  At(0);
  EXPECT_EQ(TtyStartSpeech(22050, &samples), 2386093);
  Load("hi");
  At(100);
  EXPECT_EQ(TtyUpdateChannel(0, &samples), kTtyTextDoneSpeaking);
  EXPECT_EQ(Line(3), "hi");
  At(1990);
  EXPECT_EQ(TtyUpdateChannel(0, &samples), kTtyTextDoneSpeaking);
  At(2010);
  EXPECT_EQ(TtyUpdateChannel(0, &samples), kTtyAllDone);
  EXPECT_EQ(samples, 0);  // freed with the end
  EXPECT_EQ(TtyIsSpeechDone(), 1);
  // Without speech the end is reported at once; an idle channel keeps reporting it.
  Load("hi");
  EXPECT_EQ(UpdateAt(2100), kTtyAllDone);
  EXPECT_EQ(UpdateAt(2200), kTtyAllDone);
}

TEST_F(Teletype, MissingFilesSectionsAndTextsLeaveTheChannelIdle) {
  TtyLoadChannelText(0, "NOFILE.TXT", "Test");
  EXPECT_EQ(TtyGetChannelForTests(0).idle, 1);
  testsupport::WriteFile("TTY.TXT", "[Test] w\n[Empty] w\n[Other] w\nsome text\n");
  TtyLoadChannelText(0, "TTY.TXT", "Missing");
  EXPECT_EQ(TtyGetChannelForTests(0).idle, 1);
  TtyLoadChannelText(0, "TTY.TXT", "Empty");
  EXPECT_EQ(TtyGetChannelForTests(0).idle, 1);
  EXPECT_EQ(UpdateAt(10), kTtyAllDone);
  EXPECT_EQ(Line(3), "");
}

TEST_F(Teletype, OverlongTextsAndWordsAreCut) {
  // 40 lines of 99 characters: the text keeps its first 2047 bytes.
  std::string text;
  for (int i = 0; i < 40; ++i) text += std::string(98, 'x') + " \n";
  Load(text);
  EXPECT_EQ(TtyGetChannelForTests(0).textLength, 2047u);

  // A 60-character word on a 19-character line: pieces of 19, 19, 19 and 3, ending.
  TtyClearChannel(0);
  Load(std::string(60, 'a'));
  EXPECT_EQ(RunToEnd(), kTtyAllDone);
  EXPECT_EQ(Line(0), std::string(19, 'a'));
  EXPECT_EQ(Line(2), std::string(19, 'a'));
  EXPECT_EQ(Line(3), "aaa");

  // With 1-pixel characters a 150-character word fits channel 3's 236 pixels but not a
  // 99-character display line.
  LoadFont(12, 1);
  TtyClearChannel(3);
  Load(std::string(150, 'c'), 3);
  EXPECT_EQ(RunToEnd(3), kTtyAllDone);
  EXPECT_EQ(Line(2, 3), std::string(99, 'c'));
  EXPECT_EQ(Line(3, 3), std::string(51, 'c'));
}

TEST_F(Teletype, LoadTextFileReadsTheWholeFileIntoALockedBlock) {
  MemHandle block = 0;
  ASSERT_EQ(MemAllocateMemory(10, &block, static_cast<void**>(nullptr), MID_GAME, 0), 0);
  testsupport::WriteFile("SPEECH.RAW", std::string(300, 'x'));
  EXPECT_EQ(TtyLoadTextFile("SPEECH.RAW", &block), 300u);
  EXPECT_NE(block, 0);
  EXPECT_EQ(MemIsMemoryLocked(block), 1);
  EXPECT_EQ(MemGetSizeofMemoryBlock(block), 300u);
  u8 owner = 0;
  MemGetMemoryID(block, &owner);
  EXPECT_EQ(owner, MID_GAME);
  // A missing file gives 0, and the block that was held is gone.
  EXPECT_EQ(TtyLoadTextFile("NONE.RAW", &block), 0u);
  EXPECT_EQ(block, 0);
}

TEST_F(Teletype, TheTwoLessonChannelsPaintTogether) {
  // Channels 1 and 2 share a panel: painting either window draws both texts, channel 1 in
  // colour 20 and channel 2 in colour 33. The lesson panel's boxes show their lines from the
  // window's top, so each one-line text sits on the window's first line.
  WinHandle one = 0, two = 0;
  ASSERT_EQ(WinCreateWindow(&one, 1225, kChannelClass, kWsEnabled, 100, 100, 143, 52,
                            kWinRootHandle, 0), 0);
  ASSERT_EQ(WinCreateWindow(&two, 1226, kChannelClass, kWsEnabled, 100, 200, 143, 52,
                            kWinRootHandle, 0), 0);
  Load("aa", 1);
  Load("bb", 2);
  At(1);
  TtyUpdateChannel(1, nullptr);
  TtyUpdateChannel(2, nullptr);
  screen_.back.assign(640 * 480, gadgettest::kBackground);
  WinSendMessage(one, kWmPaint, 0, 0);
  EXPECT_EQ(Pixel(105, 100 + 5), Colour(20));
  EXPECT_EQ(Pixel(105, 200 + 5), Colour(33));
  // A hidden window is left alone.
  WinSendMessage(two, kWmHide, 0, 0);
  screen_.back.assign(640 * 480, gadgettest::kBackground);
  WinSendMessage(one, kWmPaint, 0, 0);
  EXPECT_EQ(Pixel(105, 200 + 5), gadgettest::kBackground);
}

TEST_F(Teletype, AnUnclosedTimingEndsTheText) {
  Load("one #200 two");
  EXPECT_EQ(RunToEnd(), kTtyAllDone);
  EXPECT_EQ(Line(3), "one ");
}

TEST_F(Teletype, TheBackgroundComesFromThePanelPictureWhenThereIsOne) {
  // Channel 0's window, 40 x 52 at (300, 300).
  WinHandle channel = 0;
  ASSERT_EQ(WinCreateWindow(&channel, 1227, kChannelClass, kWsEnabled, 300, 300, 40, 52,
                            kWinRootHandle, 0),
            0);
  // Without window 1237 the area keeps what it held; the text still draws.
  Load("hi");
  UpdateAt(1);
  EXPECT_EQ(Pixel(330, 320), gadgettest::kBackground);
  EXPECT_NE(Pixel(300 + 5, 300 + 3 * 13 + 5), gadgettest::kBackground);  // "h" on line 3

  // Window 1237's picture: 100 x 100 pixels whose value is x + 100 y. The channel shows the
  // part from (9, 16).
  WinHandle panel = 0;
  ASSERT_EQ(WinCreateWindow(&panel, 1237, 2, kWsEnabled, 0, 0, 100, 100, kWinRootHandle, 0), 0);
  MemHandle pixels = 0;
  u8* data = nullptr;
  ASSERT_EQ(MemAllocateMemory(100 * 100 * 2, &pixels, &data, MID_WIN, 0), 0);
  for (u16 y = 0; y < 100; ++y) {
    for (u16 x = 0; x < 100; ++x) {
      const u16 value = static_cast<u16>(x + 100 * y);
      std::memcpy(data + (y * 100 + x) * 2, &value, 2);
    }
  }
  BitmapInfo info;
  info.format = 6;
  info.width = 100;
  info.height = 100;
  info.pixels = pixels;
  ASSERT_EQ(WinSetWindowImage(panel, &info), 0);
  WinSendMessage(channel, kWmPaint, 0, 0);
  EXPECT_EQ(Pixel(330, 320), 9 + 30 + 100 * (16 + 20));
  EXPECT_EQ(Pixel(300, 300), 9 + 100 * 16);
}

}  // namespace
