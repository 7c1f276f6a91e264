// The lesson data mkdata makes agrees with the game's scripts and feedback table: every step that
// loads a text finds its section in Player.ENG, every section's speech file is there, every video
// a script names is there (installed and on the disc), and feedback.ENG holds a section under each
// of the 98 keys. The pictures have the sizes the panels are laid out for.
#include "lessons.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "screens/lessonfeedback.h"
#include "screens/lessonscripts.h"

namespace {

// Section name -> speech file, read as the teletype reads a section's first line.
std::map<std::string, std::string> Sections(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::map<std::string, std::string> out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() < 3 || line[0] != '[') continue;
    const size_t close = line.find(']');
    if (close == std::string::npos) continue;
    std::string word = line.substr(close + 1);
    while (!word.empty() && (word.front() == ' ')) word.erase(word.begin());
    while (!word.empty() && (word.back() == '\r' || word.back() == ' ')) word.pop_back();
    out[line.substr(1, close - 1)] = word;
  }
  return out;
}

bool LoadsText(u8 kind) {
  return kind == kLesKindDemo || kind == kLesKindDemoFlight || kind == kLesKindTalk || kind == kLesKindVideo ||
         kind == kLesKindMousePicture;
}

TEST(LessonData, EveryScriptStepFindsItsTextSpeechAndVideo) {
  const std::string data = TEEMARK_DATA_DIR;
  for (const std::string& folder : {data + "/LESSONS", data + "/cd/TEEMARK/LESSONS"}) {
    const auto player = Sections(folder + "/English/Player.ENG");
    ASSERT_FALSE(player.empty()) << folder;
    std::vector<std::span<const LessonRecord>> scripts = {LesGetIntroScript(0), LesGetIntroScript(1)};
    for (u16 n = 5; n <= 28; ++n) {
      for (u16 v = 0; v < 4; ++v) scripts.push_back(LesGetPracticeScript(n, v));
    }
    for (const char* name : {"NEWINTRO", "NEWHANDED", "intro1"}) {
      ASSERT_TRUE(player.count(name)) << name;
    }
    for (const auto& script : scripts) {
      for (const LessonRecord& r : script) {
        const std::string name = LesRecordName(&r);
        if (LoadsText(LesRecordKind(&r))) {
          ASSERT_TRUE(player.count(name)) << folder << " " << name;
          EXPECT_TRUE(std::filesystem::exists(folder + "/English/" + player.at(name))) << name;
        }
        if (LesRecordKind(&r) == kLesKindVideoName) {
          EXPECT_TRUE(std::filesystem::exists(folder + "/" + name)) << name;
        }
      }
    }
    for (const char* video : {"intro.evf", "handed.evf", "VIDBACK.P24"}) {
      EXPECT_TRUE(std::filesystem::exists(folder + "/" + video)) << video;
    }
    const auto feedback = Sections(folder + "/English/feedback.ENG");
    for (u16 i = 0; i < kLesFeedbackRowCount; ++i) {
      const std::string key = LesGetFeedbackRow(i).key.data();
      ASSERT_TRUE(feedback.count(key)) << key;
      EXPECT_TRUE(std::filesystem::exists(folder + "/English/" + feedback.at(key))) << key;
    }
  }
  EXPECT_TRUE(std::filesystem::exists(data + "/cd/TEEMARK/course00/HOLE01/TEEPOS.JPG"));
}

// A swing step types no words of its own: the talk just before it stands on the panel while the
// player swings. So every swing of every script follows a talk that goes on at once (a talk that
// went on to a talk would leave the second's words standing instead), and those words say what
// the swing needs in its order: click Swing, then hold the button down, then move. The
// introductory script's movement step followed the talk on the mouse's direction, which says
// nothing of the Swing button nor the button held; its own instructions were never shown.
TEST(LessonData, EverySwingStandsUnderWordsThatSayClickSwingThenHoldTheButton) {
  std::map<std::string, std::string> words;
  for (const auto& [name, text] : MkLessonStepTexts()) words[name] = text;
  std::vector<std::pair<std::string, std::span<const LessonRecord>>> scripts = {{"intro 0", LesGetIntroScript(0)},
                                                                               {"intro 1", LesGetIntroScript(1)}};
  for (u16 n = 5; n <= 28; ++n) scripts.push_back({"lesson " + std::to_string(n), LesGetPracticeScript(n, 0)});
  for (const auto& [label, script] : scripts) {
    int swings = 0;
    for (size_t i = 0; i < script.size(); ++i) {
      const u8 kind = LesRecordKind(&script[i]);
      if (kind != kLesKindCapture && kind != kLesKindSwing) continue;
      ++swings;
      const std::string at = label + " step " + std::to_string(i);
      ASSERT_GT(i, 0u) << at;
      const LessonRecord* talk = &script[i - 1];
      ASSERT_EQ(LesRecordKind(talk), kLesKindTalk) << at;
      EXPECT_NE(LesRecordArgument(talk), 0u) << at;
      ASSERT_TRUE(words.count(LesRecordName(talk))) << at;
      const std::string& text = words[LesRecordName(talk)];
      const size_t swing = text.find("lick Swing");
      const size_t hold = text.find("hold");
      EXPECT_NE(swing, std::string::npos) << at << ": " << text;
      EXPECT_NE(hold, std::string::npos) << at << ": " << text;
      EXPECT_LT(swing, hold) << at << ": " << text;
    }
    EXPECT_GT(swings, 0) << label;
  }
}

// The panel pictures fit the places the lesson panel gives them: the panel across the foot of
// the screen, the swing strips inside it, the mouse pictures no taller than a strip.
TEST(LessonData, PicturesFitTheirPlaces) {
  struct Size {
    const char* name;
    int w, h;
  } sizes[] = {{"PRACBACK.TGA", 640, 480}, {"PANEL.TGA", 620, 112}, {"SMALLPAN.TGA", 216, 80},
               {"PLAYPAN.TGA", 280, 32},   {"FEEDPAN.TGA", 280, 32}, {"HISTOGRM.TGA", 256, 16},
               {"TKM_LOGO.TGA", 150, 80},  {"POWER.TGA", 150, 80},   {"ARROW.TGA", 12, 14}};
  std::map<std::string, MkImage> pictures;
  for (auto& [name, image] : MkDrawLessonPictures()) pictures[name] = image;
  for (const Size& s : sizes) {
    ASSERT_TRUE(pictures.count(s.name)) << s.name;
    EXPECT_EQ(pictures[s.name].width, s.w) << s.name;
    EXPECT_EQ(pictures[s.name].height, s.h) << s.name;
  }
  int mice = 0;
  for (const auto& [name, image] : pictures) {
    if (name.rfind("MOUSE", 0) != 0) continue;
    ++mice;
    EXPECT_LE(image.height, 32) << name;
  }
  // Twelve mouse pictures, and each again mirrored ("...M") for the panel of a player whose
  // mouse swings the other way.
  EXPECT_EQ(mice, 24);
  // The panel stays on the screen: its foot at 368 + 112 = 480.
  EXPECT_LE(10 + pictures["PANEL.TGA"].width, 640);
}

}  // namespace
