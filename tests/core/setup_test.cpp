/*
 * Checks the set-up record against teemark.ini: the defaults without a file, each key read and
 * written back, the limits that end the program, the setters that save at once, the drive scan,
 * and a player's own copy laid over the data's file. A typical test writes a file into a temporary
 * start folder, has SetupReadIniFile load it into the global record, and looks at the result
 * through the getters or in the file written back. Reading comes before writing, because the
 * writer needs to know the start folder. Fatal cases run in a child process, which leaves the
 * record of the test itself unchanged.
 */
#include "core/setup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>
#include <regex>
#include <string>

#include "core/drives.h"
#include "core/errors.h"
#include "core/gamecfg.h"
#include "platform/files.h"
#include "play/player.h"
#include "startfolder.h"
#include "support/process.h"

namespace {

using testsupport::ReadFile;
using testsupport::TempFolder;
using testsupport::WriteFile;
namespace stdfs = std::filesystem;

// The statement must end the program through the fatal-error report (code 91) with a crash
// text that matches `pattern`. The child runs in the current folder, where error.txt lands.
void ExpectFatal(const std::function<void()>& statement, const std::string& pattern) {
  // Otherwise the text of an earlier fatal error could satisfy the pattern.
  stdfs::remove("error.txt");
  EXPECT_EXIT(
      {
        std::freopen("fatal-output.txt", "w", stdout);
        statement();
      },
      ::testing::ExitedWithCode(91), "");
  const std::string text = ReadFile("error.txt");
  // Searches anywhere in the text, so a pattern need only give the telling part. It is a regular
  // expression: a dot in it also stands for a backslash in a path.
  EXPECT_TRUE(std::regex_search(text, std::regex(pattern))) << text;
}

// The start folder is a temporary folder made current; C: is the whole tree, so the game sees
// it as "C:\tmp\teemark-...".
class SetupFile : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = stdfs::current_path();
    stdfs::current_path(start_.path());
    // The drive table is global. Starting with C: alone means no CD-ROM drive exists until a test
    // adds one.
    fs::ClearDrives();
    fs::SetDriveRoot('C', "/", fs::DriveClass::Fixed);
  }
  // Leaves the temporary folder before start_ is destroyed, and drops any drive that was mapped
  // into it.
  void TearDown() override {
    stdfs::current_path(previous_);
    fs::ClearDrives();
    fs::SetDriveRoot('C', "/", fs::DriveClass::Fixed);
  }

  std::string Ini() const { return start_ / "teemark.ini"; }
  // The same folder as start_, spelled as the game sees it; Ini() is the host's spelling for
  // direct file access.
  std::string Dos() const { return MkDosPath(start_.path()); }
  // Writes the bytes exactly as given, line ends included. The result is the reader's: 1 when a
  // file was read, 0 when there was none.
  u16 Read(const std::string& content) {
    WriteFile(Ini(), content);
    return SetupReadIniFile();
  }

  TempFolder start_;
  stdfs::path previous_;
};

TEST_F(SetupFile, WithoutAFileTheDefaultsApplyAndNothingIsWritten) {
  EXPECT_EQ(SetupReadIniFile(), 0);
  EXPECT_STREQ(SetupGetStartFolder(), "\\teemark");
  const char* expected[kSetupDataPathCount] = {
      "\\teemark\\DATA\\",
      "\\teemark\\DATA\\",
      "\\teemark\\coursexx\\",
      "\\teemark\\SWINGS\\",
      "\\teemark\\DATA\\PLAYERS\\",
      "\\teemark\\LESSONS\\",
      "SFX\\",
      "",  // no CD-ROM drive: no CD path rather than the root
      "\\teemark\\UPGRADE\\DATA\\",
      "\\teemark\\AIDATA\\",
  };
  for (u16 i = 0; i < kSetupDataPathCount; ++i) {
    EXPECT_STREQ(SetupGetDataPathEntry(i), expected[i]) << i;
  }
  EXPECT_STREQ(SetupGetTextLangExt(), "ENG");
  EXPECT_STREQ(SetupGetCourseLangName(), "English");
  EXPECT_STREQ(SetupGetMouseDirection(), "RIGHTHANDED");
  // The three sets are 1, 2 and 1 with the female flag added, each checked below.
  EXPECT_EQ(SetupGetSwingCount(), 3);
  EXPECT_EQ(SetupIsSwingInstalled(1), 1);
  EXPECT_EQ(SetupIsSwingInstalled(2), 1);
  EXPECT_EQ(SetupIsSwingInstalled(1 + kSetupFemaleSwing), 1);
  EXPECT_EQ(SetupIsSwingInstalled(3), 0);
  EXPECT_EQ(SetupIsCourseInstalled(1), 1);
  EXPECT_EQ(SetupIsCourseInstalled(2), 1);
  EXPECT_EQ(SetupIsCourseInstalled(3), 0);
  EXPECT_EQ(SetupIsDataInstalled(), 1);
  EXPECT_EQ(SetupAreLessonsInstalled(), 1);
  EXPECT_EQ(SetupGetSoundInstalled(), 2);
  EXPECT_EQ(SetupGetCDROMPoll(), 2);
  EXPECT_EQ(SetupGetBitDepth(), 8);
  EXPECT_EQ(SetupGetMouseRange()->maxX, 0);
  EXPECT_EQ(SetupGetInstallSize(), 0);
  // Reading must not create the file, even though an existing file without a CDROMPoll line does
  // get one added.
  EXPECT_FALSE(testsupport::FileExists(Ini()));
}

TEST_F(SetupFile, TheDefaultCdPathNamesTheFirstCdRomDrive) {
  stdfs::create_directories(start_ / "e");
  // The class given here is what makes E: count as a CD-ROM; the folder behind it is empty.
  fs::SetDriveRoot('E', start_ / "e", fs::DriveClass::CdRom);
  EXPECT_EQ(SetupReadIniFile(), 0);
  EXPECT_STREQ(SetupGetCdPath(), "E:\\TEEMARK\\");
  EXPECT_EQ(SetupGetCdDriveLetter(), 'E');
}

TEST_F(SetupFile, TheDemoFileReadsBackAndIsWrittenAgainByteForByte) {
  ASSERT_TRUE(MkWriteStartFolder(start_.path()));
  // Kept from before the read, so that the file written back can be compared with it byte for
  // byte.
  const std::string written = ReadFile(Ini());
  ASSERT_EQ(SetupReadIniFile(), 1);
  EXPECT_EQ(SetupGetStartFolder(), Dos());
  EXPECT_EQ(SetupGetDataPathEntry(0), Dos() + "\\DATA\\");
  EXPECT_EQ(SetupGetDataPathEntry(2), Dos() + "\\coursexx\\");
  EXPECT_EQ(SetupGetDataPathEntry(4), Dos() + "\\DATA\\PLAYERS\\");
  EXPECT_STREQ(SetupGetCdPath(), "D:\\TEEMARK\\");
  // Paths 8 and 9 are not in the file: they stay under the start folder.
  EXPECT_EQ(SetupGetDataPathEntry(8), Dos() + "\\UPGRADE\\DATA\\");
  EXPECT_EQ(SetupGetDataPathEntry(9), Dos() + "\\AIDATA\\");
  EXPECT_EQ(SetupIsCourseInstalled(3), 1);  // the demo course
  EXPECT_EQ(SetupIsCourseInstalled(1), 0);
  EXPECT_EQ(SetupGetBitDepth(), 16);
  // The file gives the port in hexadecimal without a prefix, as the Port=3F8 case further down
  // shows.
  EXPECT_EQ(SetupGetSoundCard().port, 0x220);
  EXPECT_EQ(SetupGetSoundCard().irq, 5);
  EXPECT_EQ(SetupGetProcessor(), 5);
  EXPECT_EQ(SetupGetInstallSize(), 2);

  ASSERT_EQ(SetupWriteIniFile(), 0);
  EXPECT_EQ(ReadFile(Ini()), written);
}

// One or more lines of the file, a getter, and the text it should give. Going through
// std::function lets plain getters that return C strings and lambdas that combine several values
// share one table.
struct LineCase {
  const char* lines;
  std::function<std::string()> get;
  const char* expected;
};

// Turns a number into text, so that numeric fields fit the same table.
std::string Number(long value) { return std::to_string(value); }

// Every read starts again from the defaults. After a German case, Klingon gives ENG and not GER,
// and BitDepth=12 gives 8 although the case before it set 24. Cases that check several fields pack
// them into one text: VSyncPort=990 with the sound port still 0 gives 990 * 10000 + 0 = 9900000.
TEST_F(SetupFile, EachKeyReadsIntoItsField) {
  const LineCase cases[] = {
      {"Language=german\n", SetupGetTextLangExt, "GER"},
      {"Language=DEUTSCH\n", SetupGetTextLangExt, "GER"},
      {"Language=Francais\n", SetupGetTextLangExt, "FRE"},
      {"Language=Italian\n", SetupGetTextLangExt, "ITA"},
      {"Language=german   ; chosen by the installer\n", SetupGetTextLangExt, "GER"},
      {"Language=Klingon\n", SetupGetTextLangExt, "ENG"},  // no such name: unchanged
      {"CourseLang=espanol\n", SetupGetCourseLangName, "Espanol"},
      {"LessonLang=ITALIANO\n", SetupGetLessonLangName, "Italiano"},
      {"CommentLang=Deutsch\n",
       [] {
         // Room for a three-letter code and its closing zero.
         char code[4];
         SetupGetSpeechLanguage(code);
         return std::string(code);
       },
       "GER"},
      {"Dirn=LEFTHANDED\n", SetupGetMouseDirection, "LEFTHANDED"},
      {"Dirn=RIGHTHANDED\n", SetupGetMouseDirection, "RIGHTHANDED"},
      {"Dirn=lefthanded\n", SetupGetMouseDirection, "RIGHTHANDED"},  // the word is upper case
      {"RGBOrder=BGR\n", SetupGetRgbOrder, "BGR"},
      {"RGBOrder=RGB ; as the card wants\n", SetupGetRgbOrder, "RGB"},
      {"BitDepth=24\n", [] { return Number(SetupGetBitDepth()); }, "24"},
      {"BitDepth=12\n", [] { return Number(SetupGetBitDepth()); }, "8"},
      {"ScreenFlip=1\nUniVBE=1\n",
       [] { return Number(SetupGetScreenFlip() * 10 + SetupGetUniVbe()); }, "11"},
      {"Port=3F8\n", [] { return Number(SetupGetSoundCard().port); }, "1016"},
      // "VSyncPort=" holds "Port=": the earlier key of the table takes the line.
      {"VSyncPort=990\n",
       [] { return Number(SetupGetDisplayRecord()->vsyncPort * 10000 + SetupGetSoundCard().port); },
       "9900000"},
      {"MinX=65486\nMaxX=40\nMouseType=7\n",
       [] {
         // The file stores the range as unsigned 16-bit numbers: 65486 is 65536 - 50, so the cast
         // gives back -50.
         const SetupMouseRange* r = SetupGetMouseRange();
         return Number(static_cast<i16>(r->minX)) + "," + Number(r->maxX) + "," +
                Number(r->mouseType);
       },
       "-50,40,7"},
      {"Processor=486\n", [] { return Number(SetupGetProcessor()); }, "4"},
      {"InstallSize=verylarge\n", [] { return Number(SetupGetInstallSize()); }, "3"},
      {"CDROMSpeed=8 ; quad speed\n", [] { return Number(SetupGetCDROMSpeed()); }, "8"},
      {"  CDROMSpeed=12\n", [] { return Number(SetupGetCDROMSpeed()); }, "12"},
      {"\tCDPath=G:\\TEEMARK\n", SetupGetCdPath, "G:\\TEEMARK\\"},
      {"AvailMem=16384\n", [] { return Number(SetupGetAvailMem()); }, "16384"},
      {"Sound=3\nData=0\nLessons=1\n",
       [] {
         // Joins the digits as text and does not add them: 3, 0 and 1 make "301".
         return Number(SetupGetSoundInstalled()) + Number(SetupIsDataInstalled()) +
                Number(SetupAreLessonsInstalled());
       },
       "301"},
      {"Swings=M01,F02,M10,\n",
       [] {
         std::string codes;
         // A female set is its number plus 128, so F02 reads as 130. The comma at the end of the
         // list adds no further set.
         for (u8 i = 0; i < SetupGetSwingCount(); ++i) codes += Number(SetupGetSwing(i)) + " ";
         return codes;
       },
       "1 130 10 "},
      {"Courses=03,07,-1,99\n",
       [] {
         std::string courses;
         // Goes through every slot, so a course switched on by mistake would show as well. The -1
         // in the list sets none, while 99 is still accepted.
         for (u16 c = 0; c < kSetupCourseSlots; ++c) {
           if (SetupIsCourseInstalled(c)) courses += Number(c) + " ";
         }
         return courses;
       },
       "3 7 99 "},
      {"Courses=\nSwings=\n",
       [] { return Number(SetupGetSwingCount()) + Number(SetupIsCourseInstalled(0)); }, "00"},
  };
  for (const LineCase& c : cases) {
    // The heading ends in CR LF and the lines under it in LF alone, so the reader has to cope with
    // both in one file.
    ASSERT_EQ(Read(std::string("[Miscellaneous]\r\n") + c.lines), 1) << c.lines;
    EXPECT_EQ(c.get(), c.expected) << c.lines;
  }
}

TEST_F(SetupFile, EveryPathEndsInExactlyOneBackslash) {
  struct Case {
    const char* value;
    const char* expected;
  };
  // A missing backslash is added and surplus ones are cut. The comment and the blanks before it go
  // first, or the backslash would be added after them.
  const Case cases[] = {
      {"E:\\TEEMARK", "E:\\TEEMARK\\"},
      {"E:\\TEEMARK\\", "E:\\TEEMARK\\"},
      {"E:\\TEEMARK\\\\", "E:\\TEEMARK\\"},
      {"E:\\TEEMARK\\ ; the disc", "E:\\TEEMARK\\"},
      {"", ""},  // an empty path is not the root
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Read(std::string("[Directories]\nCDPath=") + c.value + "\n"), 1);
    EXPECT_STREQ(SetupGetCdPath(), c.expected) << c.value;
  }
}

// Zero and negative values fall back to 2, and anything above 10 becomes 10. A value that is not a
// number counts as missing, so "soon" is treated like no line at all: 2 is used and the file is
// written again.
TEST_F(SetupFile, CdRomPollIsClampedAndAMissingOneIsAddedToTheFile) {
  struct Case {
    const char* line;
    i32 expected;
    bool rewritten;
  };
  const Case cases[] = {
      {"CDROMPoll=0\n", 2, false},   {"CDROMPoll=25\n", 10, false},
      {"CDROMPoll=7\n", 7, false},   {"CDROMPoll=5 ; seconds\n", 5, false},
      {"CDROMPoll=-3\n", 2, false},  {"", 2, true},
      {"CDROMPoll=soon\n", 2, true},
  };
  for (const Case& c : cases) {
    const std::string content = std::string("[Miscellaneous]\nLanguage=English\n") + c.line;
    ASSERT_EQ(Read(content), 1) << c.line;
    EXPECT_EQ(SetupGetCDROMPoll(), c.expected) << c.line;
    const std::string after = ReadFile(Ini());
    if (c.rewritten) {
      EXPECT_NE(after.find("CDROMPoll=2"), std::string::npos) << after;
      // Adding the key must not lose the settings already there.
      EXPECT_NE(after.find("Language=English"), std::string::npos) << after;
    } else {
      // A value that was merely corrected in memory is not written back; the file still says 0 or
      // 25.
      EXPECT_EQ(after, content);
    }
  }
}

TEST_F(SetupFile, ALineOfTheLongestLengthIsReadAndALongerOneIsRefused) {
  const std::string key = "DefaultPath=";
  // Filled to exactly the longest line allowed: 12 characters of key, 3 for the drive and its
  // backslash, and 239 letters make 254.
  const std::string longest = key + "C:\\" + std::string(kSetupLineMax - key.size() - 3, 'p');
  ASSERT_EQ(longest.size(), kSetupLineMax);
  ASSERT_EQ(Read("[Directories]\r\n" + longest + "\r\n"), 1);
  // The stored path is one character longer than what the line held, because the closing backslash
  // is added after reading.
  EXPECT_EQ(std::string(SetupGetDataPathEntry(0)), longest.substr(key.size()) + "\\");

  WriteFile(Ini(), "[Directories]\r\n; fine\r\n" + longest + "p\r\nCDPath=D:\\TEEMARK\\\r\n");
  ExpectFatal([&] { SetupReadIniFile(); }, "Line 3 of .*teemark.ini is longer than 254 characters");
  // A line far longer than any buffer is refused the same way.
  WriteFile(Ini(), "CDPath=" + std::string(5000, 'x'));
  ExpectFatal([&] { SetupReadIniFile(); }, "Line 1 of .* longer than 254");
}

TEST_F(SetupFile, MoreSwingSetsThanTheListHoldsAreRefused) {
  std::string list;
  // Builds fifty codes, M00 to M49, each with two digits.
  for (int i = 0; i < 50; ++i)
    list += (i ? ",M" : "M") + std::string(i < 10 ? "0" : "") + Number(i);
  const std::string line = "Swings=" + list + "\n";
  // A repeated key adds to the list instead of replacing it, and duplicates are kept: two lines of
  // fifty make 100.
  ASSERT_EQ(Read(line + line), 1);
  EXPECT_EQ(SetupGetSwingCount(), 100);
  // Three lines would make 150, past the 127 sets the list can hold.
  WriteFile(Ini(), line + line + line);
  ExpectFatal([&] { SetupReadIniFile(); }, "more than 127 swing sets");
}

TEST_F(SetupFile, TruncatedAndGarbledFilesReadWithoutHarm) {
  ASSERT_TRUE(MkWriteStartFolder(start_.path()));
  const std::string whole = ReadFile(Ini());
  // What must hold after reading any content at all. The ASSERT macros leave just this lambda, so
  // the caller goes on to its next content after a failure.
  const auto check = [&](const std::string& content) {
    ASSERT_EQ(Read(content), 1);
    for (u16 i = 0; i < kSetupDataPathCount; ++i) {
      const std::string path = SetupGetDataPathEntry(i);
      const bool oneBackslash =
          path.back() == '\\' && (path.size() < 2 || path[path.size() - 2] != '\\');
      ASSERT_TRUE(path.empty() || oneBackslash) << path;
    }
    EXPECT_LE(SetupGetSwingCount(), kSetupSwingSlots);
    // The poll value stays within 1 to 10 whatever the file says.
    EXPECT_GE(SetupGetCDROMPoll(), 1);
    EXPECT_LE(SetupGetCDROMPoll(), 10);
    EXPECT_EQ(std::string(SetupGetTextLangExt()).size(), 3u);
  };
  // Starts with an empty file and then cuts every 13 bytes, so that cuts fall inside keys, values
  // and headings alike.
  for (size_t cut = 0; cut < whole.size(); cut += 13) check(whole.substr(0, cut));

  // The fixed seed gives the same damaged files on every run, so a failure can be repeated.
  std::mt19937 random(1234);
  for (int round = 0; round < 40; ++round) {
    std::string garbled = whole;
    for (int flips = 0; flips < 30; ++flips) {
      garbled[random() % garbled.size()] = static_cast<char>(random() % 256);
    }
    check(garbled);
  }
  std::string noise;
  // Picks single characters from the literal. Its 33 characters plus the closing zero make 34, so
  // line ends, zero bytes, separators and key letters come in random order.
  for (int i = 0; i < 3000; ++i) noise += "=,;\r\n\0MF09Data=Courses=Port=Dirn="[random() % 34];
  check(noise);
}

TEST_F(SetupFile, InstallChangesWriteTheFileAtOnce) {
  ASSERT_TRUE(MkWriteStartFolder(start_.path()));
  ASSERT_EQ(SetupReadIniFile(), 1);
  // Reads the file afresh each time, which proves that the setter itself has written it. The line
  // ends around the text make it match a whole line: "Courses=05" would not be found in
  // "Courses=05,07".
  const auto has = [&](const std::string& line) {
    return ReadFile(Ini()).find("\n" + line + "\n") != std::string::npos;
  };
  // Course 3 came from the demo file; the list is written in rising order.
  EXPECT_EQ(SetupSetCourseInstalled(5, 1), 0);
  EXPECT_TRUE(has("Courses=03,05"));
  EXPECT_EQ(SetupSetCourseInstalled(3, 0), 0);
  EXPECT_TRUE(has("Courses=05"));
  EXPECT_EQ(SetupSetCourseInstalled(100, 1), kErrIncompatibleFile);  // no two-digit form
  // A refused course must not be left switched on in memory either.
  EXPECT_EQ(SetupIsCourseInstalled(100), 0);

  // A new set goes to the end of the list, after those the file already had.
  EXPECT_EQ(SetupAddSwing(4 + kSetupFemaleSwing), 0);
  EXPECT_TRUE(has("Swings=M01,M02,F01,F04"));
  EXPECT_EQ(SetupAddSwing(2), 0);  // listed already
  EXPECT_TRUE(has("Swings=M01,M02,F01,F04"));
  EXPECT_EQ(SetupRemoveSwing(2), 0);
  EXPECT_TRUE(has("Swings=M01,F01,F04"));
  // 120 lies below the female flag, so it means a male set, and like course 100 it does not fit in
  // two digits.
  EXPECT_EQ(SetupAddSwing(120), kErrIncompatibleFile);

  EXPECT_EQ(SetupSetLessonsInstalled(0), 0);
  EXPECT_TRUE(has("Lessons=0"));
  EXPECT_EQ(SetupSetDataInstalled(0), 0);
  EXPECT_TRUE(has("Data=0"));
  EXPECT_EQ(SetupSetCdDriveLetter('G'), 0);
  EXPECT_TRUE(has("CDPath=G:\\TEEMARK\\"));

  // What was written reads back as it was.
  ASSERT_EQ(SetupReadIniFile(), 1);
  EXPECT_EQ(SetupIsCourseInstalled(5), 1);
  EXPECT_EQ(SetupIsCourseInstalled(3), 0);
  EXPECT_EQ(SetupIsSwingInstalled(4 + kSetupFemaleSwing), 1);
  EXPECT_EQ(SetupIsSwingInstalled(2), 0);
  EXPECT_EQ(SetupAreLessonsInstalled(), 0);
  EXPECT_EQ(SetupIsDataInstalled(), 0);
  EXPECT_STREQ(SetupGetCdPath(), "G:\\TEEMARK\\");
}

TEST_F(SetupFile, TheWriterSpellsEveryFieldAsTheReaderWantsIt) {
  ASSERT_TRUE(MkWriteStartFolder(start_.path()));
  ASSERT_EQ(SetupReadIniFile(), 1);
  // With a value that matches no colour mode, the writer is still expected to put down a depth the
  // reader accepts, here 16.
  SetupGetDisplayRecord()->flags = 7;  // no colour mode of the file
  // Lower case goes in and upper case is expected in the file.
  SetupSetRgbOrder("bgr");
  SetupSetSoundCard({1, 0x3F8, 7, 1, 5});
  SetupSetMouseDirection("LEFTHANDED");
  EXPECT_EQ(PlrGetDefaultLeftHanded(), 0);
  // The fields are unsigned, so negative limits are stored wrapped round: -50 as 65486 and -70 as
  // 65466.
  SetupMouseRange range{static_cast<u16>(-50), 60, static_cast<u16>(-70), 80, 9};
  SetupStoreMouseRange(&range);
  ASSERT_EQ(SetupWriteIniFile(), 0);
  const std::string text = ReadFile(Ini());
  for (const char* line :
       {"\nBitDepth=16\n", "\nRGBOrder=BGR\n", "\nPort=3F8\n", "\nIRQ=7\n", "\nDirn=LEFTHANDED\n",
        "\nMinX=65486\n", "\nMaxY=80\n", "\nMouseType=9\n", "\n\n[Installed]\n"}) {
    // Each text starts with a line end, so "Port=3F8" cannot be found inside a VSyncPort line.
    EXPECT_NE(text.find(line), std::string::npos) << line;
  }
  // A search backwards from position 0 can match just at the very start, so this heading must open
  // the file.
  EXPECT_EQ(text.rfind("[Directories]\n", 0), 0u);

  ASSERT_EQ(SetupReadIniFile(), 1);
  EXPECT_EQ(SetupGetMouseRange()->minY, static_cast<u16>(-70));
  EXPECT_STREQ(SetupGetMouseDirection(), "LEFTHANDED");
  EXPECT_EQ(SetupGetBitDepth(), 16);
}

TEST_F(SetupFile, APathTooLongForALineIsNotWritten) {
  ASSERT_TRUE(MkWriteStartFolder(start_.path()));
  ASSERT_EQ(SetupReadIniFile(), 1);
  const std::string before = ReadFile(Ini());
  // Entry 5 is the lessons path. Memory accepts these 300 letters, but a line of the file holds no
  // more than 254 characters, key included.
  GcfSetDataPath(5, ("C:\\" + std::string(300, 'L') + "\\").c_str());
  ExpectFatal([&] { SetupWriteIniFile(); }, "cannot hold the line \"LessonsPath=C:.LLL");
  // The child ran in this same folder, so an unchanged file shows that the writer gave up before
  // touching it.
  EXPECT_EQ(ReadFile(Ini()), before);
  // Memory holds what a line cannot; past that, the path is refused too.
  ExpectFatal([&] { GcfSetDataPath(5, std::string(kSetupPathSize, 'x').c_str()); },
              "Data path 5 is too long");
}

TEST_F(SetupFile, NothingIsWrittenBeforeTheStartFolderIsKnown) {
  EXPECT_EQ(SetupWriteIniFile(), kErrOpenFile);
  // The write fails, yet the new letter is already in the record, as the next line shows.
  EXPECT_EQ(SetupSetCdDriveLetter('E'), kErrOpenFile);
  EXPECT_STREQ(SetupGetCdPath(), "E:\\TEEMARK\\");
  EXPECT_FALSE(testsupport::FileExists(Ini()));
}

TEST_F(SetupFile, TheStartFolderLosesItsBackslashesAndMustLeaveRoomForItsPaths) {
  SetupSetStartFolder("C:\\GAMES\\TEEMARK\\\\");
  EXPECT_STREQ(SetupGetStartFolder(), "C:\\GAMES\\TEEMARK");
  EXPECT_EQ(SetupGetStartDrive(), 'C');
  ExpectFatal([&] { SetupSetStartFolder(std::string(kSetupPathSize - 10, 'f').c_str()); },
              "The start folder is too long");
}

// ---- the drive scan writes through the set-up record ----------------------------------------

TEST_F(SetupFile, TheDriveScanRewritesTheFileOnlyWhenTheDataDriveChanges) {
  ASSERT_TRUE(MkWriteStartFolder(start_.path()));
  // A comment the game's own writer would not keep: it shows whether the file was rewritten.
  const std::string original = ReadFile(Ini()) + "; set up by hand\n";
  WriteFile(Ini(), original);
  ASSERT_EQ(SetupReadIniFile(), 1);

  // No CD-ROM at all: the recorded path stays and the file is left alone.
  EXPECT_EQ(DrvScanDrives(), 0);
  EXPECT_STREQ(SetupGetCdPath(), "D:\\TEEMARK\\");
  EXPECT_EQ(ReadFile(Ini()), original);

  // The drive the file names is a CD-ROM: nothing to change.
  stdfs::create_directories(start_ / "cd");
  fs::SetDriveRoot('D', start_ / "cd", fs::DriveClass::CdRom);
  EXPECT_EQ(DrvScanDrives(), 0);
  EXPECT_EQ(ReadFile(Ini()), original);

  // The disc moved to E: recorded, and the file written anew.
  fs::RemoveDrive('D');
  // The same folder under another letter, as if the disc had been put into a different drive.
  fs::SetDriveRoot('E', start_ / "cd", fs::DriveClass::CdRom);
  EXPECT_EQ(DrvScanDrives(), 1);
  EXPECT_STREQ(SetupGetCdPath(), "E:\\TEEMARK\\");
  const std::string after = ReadFile(Ini());
  EXPECT_NE(after.find("\nCDPath=E:\\TEEMARK\\\n"), std::string::npos);
  EXPECT_EQ(after.find("; set up by hand"), std::string::npos);
}

// A player's own copy of the file, over read-only data: his mouse and the rest are his, but
// the data folders are the data's own file's, since his copy may name those of a data folder
// that has moved since (written by another install). What he changes is written to his copy.
TEST_F(SetupFile, APlayersCopyKeepsHisSettingsAndTheDataNamesItsFolders) {
  TempFolder home;
  ASSERT_TRUE(MkWriteStartFolder(start_.path()));
  const std::string shipped = ReadFile(Ini());
  std::string his = shipped;
  // His copy: written beside data that lay elsewhere, the mouse calibrated, another CD drive.
  for (size_t at = his.find(Dos()); at != std::string::npos; at = his.find(Dos(), at)) {
    his.replace(at, Dos().size(), "C:\\gone");
  }
  his.replace(his.find("MinX=0"), 6, "MinX=-70");
  his.replace(his.find("CDPath=D:"), 9, "CDPath=E:");
  WriteFile(home / "teemark.ini", his);
  // From here on reads and writes of teemark.ini take the player's copy into account, while Ini()
  // still reaches the data's own file directly.
  fs::SetPlayerFolders(start_.path(), home.path(), home.path());

  EXPECT_EQ(SetupReadIniFile(), 1);
  EXPECT_STREQ(SetupGetDataPathEntry(0), (Dos() + "\\DATA\\").c_str());
  EXPECT_STREQ(SetupGetDataPathEntry(4), (Dos() + "\\DATA\\PLAYERS\\").c_str());
  EXPECT_STREQ(SetupGetDataPathEntry(6), (Dos() + "\\SFX\\").c_str());
  EXPECT_EQ(static_cast<i16>(SetupGetMouseRange()->minX), -70);
  EXPECT_STREQ(SetupGetCdPath(), "E:\\TEEMARK\\") << "the CD drive is his";

  EXPECT_EQ(SetupWriteIniFile(), kErrNone);
  EXPECT_EQ(ReadFile(Ini()), shipped);
  const std::string written = ReadFile(home / "teemark.ini");
  // The copy now names the folders where the data lies today, so the stale C:\gone paths are
  // replaced by this write.
  EXPECT_NE(written.find("DefaultPath=" + Dos() + "\\DATA\\\n"), std::string::npos) << written;
  EXPECT_NE(written.find("MinX=65466\n"), std::string::npos) << written;  // -70 as the file's u16
  // The player folders are set for the whole process and TearDown does not reset them.
  fs::ClearPlayerFolders();
}

}  // namespace
