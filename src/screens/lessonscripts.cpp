#include "screens/lessonscripts.h"

#include <cstring>
#include <vector>

#include "core/bytes.h"

namespace {

LessonRecord Step(u8 kind, u32 argument, u16 panel, u16 gauges, u16 mouse, const std::string& name) {
  LessonRecord r;
  WriteLeU32(r.bytes.data(), argument);
  r.bytes[4] = kind;
  WriteLeU16(r.bytes.data() + 5, panel);
  WriteLeU16(r.bytes.data() + 7, gauges);
  WriteLeU16(r.bytes.data() + 9, mouse);
  // The name keeps at least one NUL inside its 15 bytes.
  std::memcpy(r.bytes.data() + 11, name.data(), std::min<size_t>(name.size(), kLesNameSize - 1));
  return r;
}
LessonRecord Plain(u8 kind, u32 argument, const std::string& name) { return Step(kind, argument, 0, 0, 0, name); }

// The single steps.
const LessonRecord kNewIntro = Plain(kLesKindIdle, 0, "NEWINTRO");
const LessonRecord kNewHanded = Plain(kLesKindIdle, 0, "NEWHANDED");
const LessonRecord kIntro1 = Plain(kLesKindIdle, 0, "intro1");

// The introductory script: the rhythm of the mouse (level 0), a full swing (level 1) and the
// loft of the strike (level 4). The two hands differ in how the mouse movement is explained.
std::vector<LessonRecord> BuildIntro(bool detail7IsOne) {
  const char* direction = detail7IsOne ? "INTRO03L" : "INTRO03R";
  return {
      Plain(kLesKindChapter, 0, "INTRO"),
      Plain(kLesKindTopic, 0, "INTROP"),
      Plain(kLesKindTalk, 0, "INTRO01"),
      Plain(kLesKindMousePicture, 0, "INTRO02"),
      Step(kLesKindDemo, 0, 1, 1, 1, "DEMOINT"),
      // A swing step shows no words of its own: the talk just before it stands on the panel while
      // the player swings, so that talk goes on at once and says what to do, in the order the
      // swing needs it. The way the mouse slides is told first and read to its end; going on
      // while it typed left the movement's own instructions unshown and the capture under them,
      // where a player who pressed Next to read on passed over the movement altogether.
      Plain(kLesKindTalk, 0, direction),
      Plain(kLesKindTalk, 1, "INTRO04"),
      Step(kLesKindCapture, 0, 1, 0, 1, "INTRO04"),
      Plain(kLesKindChapter, 1, "INTRO2"),
      Plain(kLesKindTopic, 1, "INTRO2P"),
      Plain(kLesKindTalk, 1, "INTRO05"),
      Step(kLesKindSwing, 0, 1, 1, 1, "INTRO06"),
      Plain(kLesKindChapter, 4, "INTRO3"),
      Plain(kLesKindTopic, 3, "INTRO3P"),
      Plain(kLesKindTalk, 1, "INTRO07"),
      Step(kLesKindSwing, 0, 1, 1, 1, "INTRO08"),
      Plain(kLesKindEnd, 0, "INTROEND"),
  };
}

// What each group of three lessons is about: its topic picture, its video and its
// demonstration swing (recorded from the group's tee).
struct Group {
  u32 topic;
  const char* video;
  u32 mousePicture;
};
constexpr Group kGroups[8] = {
    {1, "POWER.EVF", 0},  // 5-7 the tee
    {2, "CHIP.EVF", 1},   // 8-10 the rough beside the fairway
    {0, "PUTT.EVF", 2},   // 11-13 on the green
    {0, "PUTT.EVF", 2},   // 14-16
    {0, "PUTT.EVF", 2},   // 17-19
    {0, "PUTT.EVF", 2},   // 20-22
    {3, "CHIP.EVF", 1},   // 23-25 the fairway short of the green
    {3, "CHIP.EVF", 1},   // 26-28 the greenside bunker
};

std::string Name(u16 lesson, const char* suffix) {
  char text[kLesNameSize];
  std::snprintf(text, sizeof text, "L%02u%s", static_cast<unsigned>(lesson), suffix);
  return text;
}

std::string DemoName(u16 lesson) {
  char text[kLesNameSize];
  std::snprintf(text, sizeof text, "DEMO%02u", static_cast<unsigned>(5 + (lesson - 5) / 3 * 3));
  return text;
}

// A practice part: the lesson's chapter with a talk, a video, a demonstration and the player's
// swings, then a second chapter of swings alone.
std::vector<LessonRecord> BuildPractice(u16 lesson) {
  const Group& group = kGroups[(lesson - 5) / 3];
  return {
      Plain(kLesKindChapter, lesson, Name(lesson, "")),
      Plain(kLesKindTopic, group.topic, Name(lesson, "P")),
      Plain(kLesKindTalk, 0, Name(lesson, "A")),
      Plain(kLesKindVideoName, 0, group.video),
      Plain(kLesKindVideo, 0, Name(lesson, "V")),
      Plain(kLesKindMousePicture, group.mousePicture, Name(lesson, "B")),
      Step(kLesKindDemoFlight, 0, 1, 1, 1, DemoName(lesson)),
      Plain(kLesKindTalk, 1, Name(lesson, "C")),
      Step(kLesKindSwing, 0, 1, 1, 1, Name(lesson, "D")),
      Plain(kLesKindChapter, lesson, Name(lesson, "2")),
      Plain(kLesKindTalk, 1, Name(lesson, "F")),
      Step(kLesKindSwing, 0, 1, 1, 1, Name(lesson, "G")),
      Plain(kLesKindEnd, 0, Name(lesson, "E")),
  };
}

struct Scripts {
  std::vector<LessonRecord> intro[2];
  std::vector<LessonRecord> practice[24];
};

const Scripts& All() {
  static const Scripts scripts = [] {
    Scripts s;
    s.intro[0] = BuildIntro(false);
    s.intro[1] = BuildIntro(true);
    for (u16 n = 5; n <= 28; ++n) s.practice[n - 5] = BuildPractice(n);
    return s;
  }();
  return scripts;
}

bool Holds(std::span<const LessonRecord> script, const LessonRecord* step) {
  return !script.empty() && step >= script.data() && step < script.data() + script.size();
}

}  // namespace

u32 LesRecordArgument(const LessonRecord* r) { return ReadLeU32(r->bytes.data()); }
u8 LesRecordKind(const LessonRecord* r) { return r->bytes[4]; }
u16 LesRecordPanelButtons(const LessonRecord* r) { return ReadLeU16(r->bytes.data() + 5); }
u16 LesRecordGauges(const LessonRecord* r) { return ReadLeU16(r->bytes.data() + 7); }
u16 LesRecordMousePictures(const LessonRecord* r) { return ReadLeU16(r->bytes.data() + 9); }

std::string LesRecordName(const LessonRecord* r) {
  const char* name = reinterpret_cast<const char*>(r->bytes.data() + 11);
  return std::string(name, strnlen(name, kLesNameSize));
}

const LessonRecord* LesGetNamedStep(const char* name) {
  for (const LessonRecord* r : {&kNewIntro, &kNewHanded, &kIntro1}) {
    if (LesRecordName(r) == name) return r;
  }
  return nullptr;
}

std::span<const LessonRecord> LesGetIntroScript(u16 detail7IsOne) { return All().intro[detail7IsOne != 0 ? 1 : 0]; }

std::span<const LessonRecord> LesGetPracticeScript(u16 lesson, u16 /*variant*/) {
  // The four variants of a part share their steps: the panel mirrors the mouse pictures for the
  // hand, and the texts speak of "the mouse" rather than of a hand.
  if (lesson < 5 || lesson > 28) return {};
  return All().practice[lesson - 5];
}

std::span<const LessonRecord> LesFindScriptOf(const LessonRecord* step) {
  const Scripts& s = All();
  for (const auto& script : s.intro) {
    if (Holds(script, step)) return script;
  }
  for (const auto& script : s.practice) {
    if (Holds(script, step)) return script;
  }
  for (const LessonRecord* r : {&kNewIntro, &kNewHanded, &kIntro1}) {
    if (step == r) return std::span<const LessonRecord>(r, 1);
  }
  return {};
}
