// Course and hole records read from the demo course as mkdata writes it, and the readers'
// answers to cut, garbled and hostile files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "cipher.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/memory.h"
#include "course/cardyards.h"
#include "coursetree.h"
#include "play/courseplay.h"

namespace {

// World positions are 16.16 fixed point, so dividing a raw coordinate by 65536 gives metres.
constexpr double kMetre = 65536.0;

const MkCourseModel& Model() { return MkGetDemoCourse(); }

TEST_F(CourseTree, OpenCourseGivesNameParsAndLengths) {
  // Success is 1 here, while CrsLoadHoleFile and CrsBuildCourseList answer 0 when they succeed.
  ASSERT_EQ(CrsOpenCourse(3, 0), 1);
  EXPECT_EQ(CrsGetCurrentCourse(), 3u);
  EXPECT_STREQ(CrsGetCourseName(1), "Demo Links");
  EXPECT_STREQ(CrsGetCourseName(0), "Demo Links");
  for (u16 tee = 0; tee < 5; ++tee) {
    int par = 0;
    int lengths = 0;
    // The model has no lengths of its own for the fifth tee, index 4; the record repeats those of
    // tee 3 there.
    const int modelTee = tee == 4 ? 3 : tee;
    for (u16 hole = 1; hole <= 18; ++hole) {
      const MkHoleModel& m = Model().holes[hole - 1u];
      par += CrsGetCourseInfo(5, hole, tee);
      EXPECT_EQ(CrsGetCourseInfo(5, hole, tee), m.par);
      EXPECT_EQ(CrsGetCourseInfo(6, hole, tee), m.strokeIndex);
      // The card gives yards and the record's metres are cut to whole numbers, not rounded: 400
      // yards are 365.76 m and come back as 365.
      EXPECT_EQ(CrsGetCourseInfo(7, hole, tee),
                static_cast<int>(m.LengthYards(modelTee) * 0.9144));
      // Integer division puts holes 1 to 9 on disc 1 (9 / 10 + 1) and holes 10 to 18 on disc 2 (10
      // / 10 + 1).
      EXPECT_EQ(CrsGetCourseInfo(4, hole, tee), hole / 10 + 1);
      // The card's yards are kept as it gives them, beside the whole metres.
      EXPECT_EQ(CrsGetLengthYards(hole, tee), m.LengthYards(modelTee));
      lengths += m.LengthYards(modelTee);
    }
    EXPECT_EQ(par, 72);
    // The total is converted once from the sum of the yards. Adding up the holes' whole metres
    // would drop a fraction at each hole and could fall several metres short.
    EXPECT_EQ(CrsGetCourseInfo(0, 1, tee), static_cast<int>(lengths * 0.9144));
    EXPECT_EQ(CrsGetLengthYards(0, tee), lengths);
    EXPECT_EQ(CrsGetCourseInfo(1, 1, tee), 72);
    EXPECT_GT(CrsGetCourseInfo(3, 1, tee), 0);
  }
  // Numbers outside the card are answered with 0 instead of ending the program, unlike an illegal
  // number given to CrsSetCurrentHole.
  EXPECT_EQ(CrsGetCourseInfo(5, 0, 0), 0);   // no hole 0 on the card
  EXPECT_EQ(CrsGetCourseInfo(5, 19, 0), 0);  // nor 19
  EXPECT_EQ(CrsGetCourseInfo(0, 1, 5), 0);   // nor a sixth tee
  EXPECT_EQ(CrsGetLengthYards(19, 0), 0);
  EXPECT_EQ(CrsGetLengthYards(0, 5), 0);
  // The installed course's own folder becomes the course data folder.
  EXPECT_STREQ(GcfGetDataPath(2), "C:\\course03\\");
  char folder[256];
  // With -1 the path is that of the course opened above; the disc test below passes the course
  // number itself.
  CrsBuildDataPath(-1, folder, sizeof folder);
  EXPECT_STREQ(folder, "C:\\course03\\GENERAL\\");
}

TEST_F(CourseTree, EachHoleGivesTheModelsTeesAndPin) {
  ASSERT_EQ(CrsOpenCourse(3, 0), 1);
  for (u8 hole = 1; hole <= 18; ++hole) {
    const MkHoleModel& m = Model().holes[hole - 1u];
    // CrsLoadHoleFile takes no argument and reads whichever hole was set last, so the hole must be
    // set before the load, and the record read after it.
    CrsSetCurrentHole(hole);
    ASSERT_EQ(CrsLoadHoleFile(), 0);
    const HoleRecord* r = CrsGetHoleRecord();
    EXPECT_EQ(std::string(r->title), m.title);
    WorldPos pin;
    CrsGetPinPos(&pin);
    // The hole file writes the pin's coordinates with three decimals, which can be off by 0.0005
    // m, and 16.16 adds a step of about 0.000015 m; 2 mm covers both.
    EXPECT_NEAR(pin.x / kMetre, m.pin.x, 0.002) << int(hole);
    EXPECT_NEAR(pin.z / kMetre, m.pin.z, 0.002) << int(hole);
    for (u16 tee = 0; tee < 5; ++tee) {
      WorldPos t;
      CrsGetTeePos(&t, tee);
      EXPECT_NEAR(t.x / kMetre, m.tees[tee].x, 0.002) << int(hole) << " tee " << tee;
      EXPECT_NEAR(t.z / kMetre, m.tees[tee].z, 0.002) << int(hole) << " tee " << tee;
    }
    // The model keeps bearing and wind in degrees and the program answers in radians, so 90
    // degrees are expected as about 1.5708.
    EXPECT_NEAR(CrsGetHoleBearing(), m.bearingDegrees * 3.1415927 / 180, 1e-3);
    EXPECT_NEAR(CrsGetHoleWind(), m.windDegrees * 3.1415927 / 180, 1e-3);
    u8 water = 0, fairway = 0;
    CrsGetHoleColours(&water, &fairway);
    EXPECT_EQ(water, m.waterColour);
    EXPECT_EQ(fairway, m.fairwayColour);
    // The second value starts at 1 so that the 0 expected below must have been written by the
    // call.
    u16 first = 0, second = 1;
    CrsGetHolePhotoParams(&first, &second);
    EXPECT_EQ(first, kMkOrdinaryPhotoLimit);
    EXPECT_EQ(second, 0);
  }
}

TEST_F(CourseTree, HoleFilesComeFromTheDiscWhenTheCourseIsNotInstalled) {
  // Marking the course as not installed before opening it is what sends the hole files' path to
  // the disc; opening still succeeds because the card is read from elsewhere.
  SetupSetCourseInstalled(3, 0);
  ASSERT_EQ(CrsOpenCourse(3, 0), 1);
  EXPECT_STREQ(GcfGetDataPath(2), "C:\\coursexx\\");  // left as it was
  char folder[256];
  CrsBuildDataPath(3, folder, sizeof folder);
  EXPECT_STREQ(folder, "D:\\TEEMARK\\course03\\GENERAL\\");
  std::filesystem::remove_all(Path("course03"));  // only the disc has the holes now
  // Loading hole 7 after the installed folder is gone shows that the file is really read from the
  // disc. The model's holes count from 0, hence index 6 below.
  CrsSetCurrentHole(7);
  ASSERT_EQ(CrsLoadHoleFile(), 0);
  EXPECT_EQ(std::string(CrsGetHoleRecord()->title), Model().holes[6].title);
}

TEST_F(CourseTree, CourseListAndDescriptionsStillFoundAfterACourseIsLoaded) {
  ASSERT_EQ(CrsOpenCourse(3, 0), 1);  // the course data folder now names course 3
  ASSERT_EQ(CrsBuildCourseList(), 0);
  EXPECT_EQ(CrsGetCourseCount(), 1);
  EXPECT_EQ(CrsGetListedCourse(0), 3);
  EXPECT_EQ(CrsGetListedCourse(1), 0);  // index = count
  // A count beyond the list is not taken over: the one course found by the build remains the
  // count.
  CrsSetCourseCount(40);                 // more than the list holds
  EXPECT_EQ(CrsGetCourseCount(), 1);

  MemHandle text = 0;
  ASSERT_EQ(CrsLoadCourseDescription(3, &text, 1, 0), 0);
  void* data = nullptr;
  ASSERT_EQ(MemGetPointerFromID(text, &data), 0);
  // The 11 characters are the course name and its line end, so the rest of the description is left
  // unchecked.
  EXPECT_EQ(std::strncmp(static_cast<const char*>(data), "Demo Links\n", 11), 0);
  // The description was loaded into a memory block whose handle the caller holds, so the test
  // frees it.
  MemFreeMemory(&text);
}

TEST_F(CourseTree, SetCurrentHoleSetsTheNeededDisc) {
  CrsSetCurrentHole(10);
  u16 disc = 0;
  u32 source = 0;
  CrsGetDiscInfo(&disc, &source);
  EXPECT_EQ(disc, 2);
  EXPECT_EQ(CrsGetCurrentHole(), 10);
  // Hole 0 is accepted, unlike 19, and asks for disc 1.
  CrsSetCurrentHole(0);
  CrsGetDiscInfo(&disc, &source);
  EXPECT_EQ(disc, 1);
  EXPECT_FATAL(CrsSetCurrentHole(19), 91);
  EXPECT_EQ(CrashText(), "Illegal Hole number (19) in CrsSetCurrentHole()");
}

TEST_F(CourseTree, PinDistanceAndHeight) {
  // The pin is written straight into the shared hole record, so the test needs no course or hole
  // file.
  CrsGetHoleRecord()->pin = {0, 3 * 65536, 0};
  // 3 m across and 4 m along at the pin's own height make a 3-4-5 triangle, so the distance is
  // exactly 5 m in 16.16.
  const WorldPos p{3 * 65536, 3 * 65536, -4 * 65536};
  EXPECT_EQ(CrsDistanceToPin(&p), 5 * 65536);
  const WorldPos above{0, 3 * 65536 + 0x1FFF, 0};
  // Heights come in steps of 0x1000, a sixteenth of a metre, rounded down: 0x1FFF gives 0x1000.
  // Below the pin they also go down and not toward zero, so -1 gives -4096.
  EXPECT_EQ(CrsHeightAbovePin(&above), 0x1000);
  const WorldPos below{0, 3 * 65536 - 1, 0};
  EXPECT_EQ(CrsHeightAbovePin(&below), -4096);
}

// ---- bad files ----------------------------------------------------------------------------------

std::string CourseText() { return MkCourseFileText(Model()); }
std::string HoleText() { return MkHoleFileText(Model().holes[0]); }

// Changes the first occurrence only, so `from` must be chosen to be first where it matters. Text
// that is not found fails the test, since the case would otherwise run on an unchanged file.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The first hole entry of the card, for the fixtures that change it.
std::string FirstHoleEntry() {
  // The colon keeps this from matching holes 10 to 18. The entry is returned with its line end, so
  // a case can match the last number on the line, as in ",1\r\n", without touching other entries.
  const std::string text = CourseText();
  const size_t begin = text.find("HOLE 1:");
  return text.substr(begin, text.find("\r\n", begin) + 2 - begin);
}

TEST(CourseParser, TheWrittenCardReadsBack) {
  CourseRecord r;
  char problem[256] = "";
  ASSERT_EQ(CrsParseCourseText(CourseText(), "C.INF", &r, problem, sizeof problem), 0) << problem;
  EXPECT_STREQ(r.name, "Demo Links");
  EXPECT_EQ(r.teeLength[4], r.teeLength[3]);
  EXPECT_EQ(r.holes[17].parAndIndex[4], r.holes[17].parAndIndex[3]);
}

TEST(CourseParser, EveryCutShortCardIsRefused) {
  const std::string text = CourseText();
  // The lengths run from the empty text to one character short of the whole, so even the loss of
  // the final character must be refused.
  for (size_t length = 0; length < text.size(); ++length) {
    CourseRecord r;
    char problem[256] = "";
    ASSERT_EQ(CrsParseCourseText(text.substr(0, length), "CUT.INF", &r, problem, sizeof problem),
              kErrBadCourseFile)
        << length;
    EXPECT_NE(std::strstr(problem, "CUT.INF"), nullptr);
  }
}

TEST(CourseParser, HostileAndGarbledCardsAreRefused) {
  const std::string hole1 = FirstHoleEntry();
  struct Case {
    const char* what;
    std::string text;
    const char* message;
  };
  const std::string longName(40, 'N');
  // Each case spoils one thing in a good card. Holes are counted from 0 in the messages, so a
  // fault in the line "HOLE 2:" is reported as hole 1 and one in "HOLE 18:" as hole 17.
  const std::vector<Case> cases = {
      {"name of 40", Replace(CourseText(), "Demo Links\r\n", longName + "\r\n"), "Bad course file"},
      {"short name of 20", Replace(CourseText(), "\r\nDemo Links\r\n", "\r\n" + std::string(20, 'S') + "\r\n"),
       "Bad course file"},
      {"negative yards", Replace(CourseText(), "\r\n" + std::to_string(Model().teeCards[0].yards),
                                 "\r\n-" + std::to_string(Model().teeCards[0].yards)),
       "Bad course file"},
      {"huge yards", Replace(CourseText(), "\r\n" + std::to_string(Model().teeCards[0].yards),
                             "\r\n99999999"),
       "Bad course file"},
      {"tee line without comma", Replace(CourseText(), ",72,", ";72,"), "Bad course file"},
      {"huge integer", Replace(CourseText(), ",72,", ",99999999999999,"), "Bad course file"},
      {"hole numbered 3 for 2", Replace(CourseText(), "HOLE 2:", "HOLE 3:"),
       "Unable to read hole 1 data from"},
      {"negative par", Replace(CourseText(), hole1, Replace(hole1, "HOLE 1:4,", "HOLE 1:-4,")),
       "Unable to read hole 0 data from"},
      {"par of 9", Replace(CourseText(), hole1, Replace(hole1, "HOLE 1:4,", "HOLE 1:9,")),
       "Unable to read hole 0 data from"},
      {"stroke index 40",
       Replace(CourseText(), hole1,
               Replace(hole1, "HOLE 1:4," + std::to_string(Model().holes[0].strokeIndex) + ",",
                       "HOLE 1:4,40,")),
       "Unable to read hole 0 data from"},
      {"negative disc", Replace(CourseText(), hole1, Replace(hole1, ",1\r\n", ",-1\r\n")),
       "Unable to read hole 0 data from"},
      {"no hole word", Replace(CourseText(), "HOLE 18:", "HOLX 18:"), "Unable to read hole 17 data"},
      {"infinity", Replace(CourseText(), hole1, Replace(hole1, "HOLE 1:4,", "HOLE 1:inf,")),
       "Unable to read hole 0 data"},
  };
  for (const Case& c : cases) {
    CourseRecord r;
    char problem[256] = "";
    EXPECT_EQ(CrsParseCourseText(c.text, "BAD.INF", &r, problem, sizeof problem),
              kErrBadCourseFile)
        << c.what;
    EXPECT_NE(std::strstr(problem, c.message), nullptr) << c.what << ": " << problem;
  }
  // Garbled bytes anywhere: an answer, never a crash.
  std::string text = CourseText();
  // A fixed seed makes the garbled cards the same on each run, so a failure can be repeated. The
  // unsigned arithmetic wraps at 32 bits by design.
  u32 state = 12345;
  for (int round = 0; round < 400; ++round) {
    std::string garbled = text;
    for (int flips = 0; flips < 3; ++flips) {
      state = state * 1664525u + 1013904223u;
      // The position comes from the whole state and the new byte from its top eight bits. A byte
      // may be hit twice or be given the value it already had.
      garbled[state % garbled.size()] = static_cast<char>(state >> 24);
    }
    CourseRecord r;
    char problem[256] = "";
    const ErrorCode code = CrsParseCourseText(garbled, "G.INF", &r, problem, sizeof problem);
    EXPECT_TRUE(code == 0 || code == kErrBadCourseFile);
    // A changed byte can still leave a readable card, in its name for example. Accepted cards must
    // then keep the stroke index, the low five bits, within 1 to 18.
    if (code == 0) {
      for (const CourseHoleEntry& h : r.holes) {
        EXPECT_GE(h.parAndIndex[0] & 31, 1);
        EXPECT_LE(h.parAndIndex[0] & 31, 18);
      }
    }
  }
}

TEST(HoleParser, TheWrittenHoleReadsBackAndSpcIsOptional) {
  HoleRecord r;
  char problem[256] = "";
  ASSERT_EQ(CrsParseHoleText(HoleText(), "H.INF", &r, problem, sizeof problem), 0) << problem;
  EXPECT_EQ(r.tees[4].x, r.tees[3].x);  // no "SPC:": the back tee serves
  EXPECT_EQ(r.tees[4].z, r.tees[3].z);
  // The optional line goes in just before the closing "999,0" line.
  const std::string withSpc = Replace(HoleText(), "999,0", "SPC:12.5,-3.25\r\n999,0");
  ASSERT_EQ(CrsParseHoleText(withSpc, "H.INF", &r, problem, sizeof problem), 0) << problem;
  // 12.5 is 12 * 65536 + 32768 and -3.25 is -3 * 65536 - 16384. Both are exact in binary, so no
  // tolerance is needed.
  EXPECT_EQ(r.tees[4].x, 12 * 65536 + 32768);
  EXPECT_EQ(r.tees[4].z, -3 * 65536 - 16384);
}

TEST(HoleParser, CutShortHostileAndGarbledHolesAreRefused) {
  const std::string text = HoleText();
  // Unlike the card's test, this stops before the cuts that lose just the last one or two
  // characters, so nothing is asked of the parser there.
  for (size_t length = 0; length + 2 < text.size(); ++length) {
    HoleRecord r;
    char problem[256] = "";
    EXPECT_EQ(CrsParseHoleText(text.substr(0, length), "CUT.INF", &r, problem, sizeof problem),
              kErrBadHoleFile)
        << length;
  }
  const MkHoleModel& m = Model().holes[0];
  char pin[64];
  // The pin is printed in the form the hole file uses, so that Replace finds the exact text to
  // change.
  std::snprintf(pin, sizeof pin, "PIN:%.3f,%.3f", m.pin.x, m.pin.z);
  struct Case {
    const char* what;
    std::string text;
    const char* message;
  };
  // Several cases step just past what a field can hold: 300 is over a byte's 255, 70000 is over
  // 65535, and a million metres do not fit 16.16 in 32 bits, which ends below 32768.
  const std::vector<Case> cases = {
      {"title of 32", Replace(text, m.title + "\r\n", std::string(32, 'T') + "\r\n"), "Bad hole file"},
      {"no wind", Replace(text, "WIND:", "WUND:"), "Bad hole file"},
      {"negative colour", Replace(text, "WATERCOL:", "WATERCOL:-"), "Bad hole file"},
      {"colour of 300", Replace(text, "FWAYCOL:50", "FWAYCOL:300"), "Bad hole file"},
      {"no pin", Replace(text, "PIN:", "PUN:"), "Unable to read PIN floats from BAD.INF"},
      {"pin without comma", Replace(text, pin, Replace(pin, ",", " ")), "Unable to read PIN floats"},
      {"pin a million metres off", Replace(text, pin, "PIN:1000000,5"), "Unable to read PIN floats"},
      {"no women's tee", Replace(text, "WOM:", "W0M:"), "Unable to read WOM floats"},
      {"last line without comma", Replace(text, "999,0", "999 0"), "Bad hole file"},
      {"photo number past 16 bits", Replace(text, "999,0", "70000,0"), "Bad hole file"},
  };
  for (const Case& c : cases) {
    HoleRecord r;
    char problem[256] = "";
    EXPECT_EQ(CrsParseHoleText(c.text, "BAD.INF", &r, problem, sizeof problem), kErrBadHoleFile)
        << c.what;
    EXPECT_NE(std::strstr(problem, c.message), nullptr) << c.what << ": " << problem;
  }
  u32 state = 777;
  for (int round = 0; round < 400; ++round) {
    std::string garbled = text;
    state = state * 1664525u + 1013904223u;
    garbled[state % garbled.size()] = static_cast<char>(state >> 24);
    HoleRecord r;
    char problem[256] = "";
    const ErrorCode code = CrsParseHoleText(garbled, "G.INF", &r, problem, sizeof problem);
    // One changed byte may or may not matter, so either answer will do; the round checks that the
    // parser returns with one of its two codes.
    EXPECT_TRUE(code == 0 || code == kErrBadHoleFile);
  }
}

// The loaders end the program with the parser's message, naming the file.
TEST_F(CourseTree, ABadCardOnDiscEndsTheProgramWithItsName) {
  const std::string bad = Replace(CourseText(), "HOLE 2:", "HOLE 3:");
  // The bad card is enciphered like a good one, so that loading gets past the cipher and fails in
  // the parser. If the write failed, the good card would still be there, hence the ASSERT.
  ASSERT_TRUE(MkWriteEncipheredFile(
      Path("coursexx/COURSES/COURSE03.INF"),
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bad.data()), bad.size())));
  EXPECT_FATAL(CrsLoadCourseFile(3), 91);
  EXPECT_EQ(CrashText(), "Unable to read hole 1 data from C:\\coursexx\\COURSES\\COURSE03.INF\n");
}

TEST_F(CourseTree, APlainHoleFileIsRefused) {
  // Opening the installed course makes its own folder the place hole files are read from, which is
  // where the plain file is put.
  ASSERT_EQ(CrsOpenCourse(3, 0), 1);
  // The text itself is a valid hole, so the missing encipherment is the one reason left to refuse
  // it.
  testsupport::WriteFile(Path("course03/GENERAL/HOLE04.INF"), HoleText());
  CrsSetCurrentHole(4);
  EXPECT_FATAL(CrsLoadHoleFile(), 91);
  EXPECT_EQ(CrashText(), "File (C:\\course03\\GENERAL\\HOLE04.INF) isn't encrypted!\n");
}

TEST_F(CourseTree, AGarbledCipherIsAnErrorNotACrash) {
  std::string bytes = testsupport::ReadFile(Path("coursexx/COURSES/COURSE03.INF"));
  bytes.resize(20);  // the cipher's header and two words: a check word that cannot match
  testsupport::WriteFile(Path("coursexx/COURSES/COURSE03.INF"), bytes);
  // The failure carries the checksum code and not the 91 of a card that deciphers but does not
  // parse.
  EXPECT_FATAL(CrsLoadCourseFile(3), kErrChecksum);
}

}  // namespace
