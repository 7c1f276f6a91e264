/*
 * Checks how the game's configuration is read from real files: the data paths of teemark.ini, the
 * path table and mouse line of GOLF.CFG, and the GOLFTXT language files. Each test runs with a
 * temporary start folder as its current directory and writes its input there. ReadSetup must come
 * before Load, because the language in the ini file decides which GOLFTXT file the loader opens.
 * Calls that end the program run in a child process, and their message is read back from
 * error.txt.
 */
#include "core/gamecfg.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/memory.h"
#include "core/setup.h"
#include "core/textids.h"
#include "langtext.h"
#include "platform/files.h"
#include "play/player.h"
#include "startfolder.h"
#include "support/process.h"

namespace {

using testsupport::ReadFile;
using testsupport::TempFolder;
using testsupport::WriteFile;
namespace stdfs = std::filesystem;

// A fatal error ends the program with exit code 91, so the statement runs in a child process. The
// pattern may match anywhere in the message unless it carries its own anchors.
void ExpectFatal(const std::function<void()>& statement, const std::string& pattern) {
  // An error.txt left by an earlier round of a loop would otherwise satisfy the search even if the
  // child wrote nothing.
  stdfs::remove("error.txt");
  EXPECT_EXIT(
      {
        std::freopen("fatal-output.txt", "w", stdout);
        statement();
      },
      ::testing::ExitedWithCode(91), "");
  const std::string text = ReadFile("error.txt");
  EXPECT_TRUE(std::regex_search(text, std::regex(pattern))) << text;
}

// A start folder made current, with its DATA folder; the set-up file names them.
class GameConfig : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = stdfs::current_path();
    stdfs::current_path(start_.path());
    stdfs::create_directories(start_ / "DATA");
    fs::ClearDrives();
    fs::SetDriveRoot('C', "/", fs::DriveClass::Fixed);
    // The memory manager outlives the fixture and is set up once per process, so a test has to
    // free the blocks it loads.
    if (!MemIsInitialised()) MemInit(0x880000, 17301504);
  }
  void TearDown() override { stdfs::current_path(previous_); }

  std::string Dos() const { return MkDosPath(start_.path()); }

  // teemark.ini with the data installed under the start folder and the text language given.
  void ReadSetup(const std::string& language, int dataInstalled = 1) {
    WriteFile(start_ / "teemark.ini",
              "[Directories]\nDefaultPath=" + Dos() +
                  "\\DATA\\\nCDPath=D:\\TEEMARK\\\n"
                  "[Miscellaneous]\nLanguage=" +
                  language + "\n[Installed]\nData=" + std::to_string(dataInstalled) + "\n");
    ASSERT_EQ(SetupReadIniFile(), 1);
  }

  // Writes the language file and loads it: the texts in TextID order.
  std::vector<std::string> Load(const std::string& content, std::vector<u32>* offsets = nullptr,
                                const char* extension = "ENG") {
    WriteFile(start_ / ("DATA/GOLFTXT." + std::string(extension)), content);
    MemHandle text = 0;
    MemHandle index = 0;
    // Starts at a value no case expects, so that the empty file's count of 0 has to come from the
    // loader.
    u16 count = 0xFFFF;
    EXPECT_EQ(GcfLoadDialogueText(&text, &index, &count), 0);
    void* textPointer = nullptr;
    void* indexPointer = nullptr;
    EXPECT_EQ(MemGetPointerFromID(text, &textPointer), 0);
    EXPECT_EQ(MemGetPointerFromID(index, &indexPointer), 0);
    const char* block = static_cast<const char*>(textPointer);
    const u32 blockSize = MemGetSizeofMemoryBlock(text);
    std::vector<std::string> texts;
    for (u16 i = 0; i < count; ++i) {
      const u32 at = GcfReadTextOffset(indexPointer, i);
      EXPECT_LT(at, blockSize);
      // Copied up to the first zero byte, so a missing terminator shows as a text that runs on,
      // and the copies outlive the block freed below.
      texts.emplace_back(block + at);
      if (offsets != nullptr) offsets->push_back(at);
    }
    MemFreeMemory(&text);
    MemFreeMemory(&index);
    return texts;
  }

  TempFolder start_;
  stdfs::path previous_;
};

using Texts = std::vector<std::string>;

// ---- data paths -----------------------------------------------------------------------------

TEST_F(GameConfig, IndicesPastTheTableGiveNothingAndChangeNothing) {
  ReadSetup("English");
  std::vector<std::string> before;
  for (u16 i = 0; i < kGcfDataPathCount; ++i) before.emplace_back(GcfGetDataPath(i));
  EXPECT_STREQ(GcfGetDataPath(10), "");
  EXPECT_STREQ(GcfGetDataPath(11), "");
  EXPECT_STREQ(GcfGetDataPath(0xFFFF), "");
  GcfSetDataPath(12, "C:\\ELSEWHERE\\");
  GcfSetDataPath(10, "C:\\ELSEWHERE\\");
  for (u16 i = 0; i < kGcfDataPathCount; ++i) EXPECT_EQ(GcfGetDataPath(i), before[i]) << i;

  GcfSetDataPath(2, (Dos() + "\\course03\\").c_str());
  EXPECT_EQ(GcfGetDataPath(2), Dos() + "\\course03\\");
}

TEST_F(GameConfig, DataLeftOnTheCdIsReadFromTheProductFolder) {
  ReadSetup("English", 0);
  EXPECT_STREQ(GcfGetDataPath(0), "D:\\TEEMARK\\DATA\\");
  EXPECT_EQ(SetupGetDataPathEntry(0), Dos() + "\\DATA\\");  // the table keeps its own entry
  EXPECT_STREQ(GcfGetDataPath(1), (Dos() + "\\DATA\\").c_str());
  ReadSetup("English", 1);
  EXPECT_EQ(GcfGetDataPath(0), Dos() + "\\DATA\\");
}

TEST_F(GameConfig, ThePathsArePrintedNumberedFromOne) {
  ReadSetup("English");
  testing::internal::CaptureStdout();
  GcfPrintDataPaths();
  const std::string printed = testing::internal::GetCapturedStdout();
  // With position 0, rfind can match at the start alone, so this checks the first printed line.
  // Labels are the index plus one: index 7 prints as #8.
  EXPECT_EQ(printed.rfind("Path #1  : " + Dos() + "\\DATA\\\n", 0), 0u) << printed;
  EXPECT_NE(printed.find("Path #8  : D:\\TEEMARK\\\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find("\nPath #10 : " + Dos() + "\\AIDATA\\\n"), std::string::npos) << printed;
}

// ---- GOLF.CFG -------------------------------------------------------------------------------

TEST_F(GameConfig, GolfCfgFillsTheBuiltInTableAndTheDefaultHand) {
  EXPECT_EQ(GcfReadGolfCfg(), kErrNoPathConfig);  // no file: nothing changes
  EXPECT_STREQ(GcfGetBuiltInPath(2), "coursexx\\");

  std::string content;
  // Ten paths come before the mouse line. They are written without a closing backslash, which the
  // reader adds: C:\GOLF\P0 is returned as C:\GOLF\P0\.
  for (int i = 0; i < 10; ++i) content += "C:\\GOLF\\P" + std::to_string(i) + "\n";
  WriteFile(start_ / "GOLF.CFG", content + "MOUSE_DIRN=LEFTHANDED\n");
  EXPECT_EQ(GcfReadGolfCfg(), 0);
  EXPECT_STREQ(GcfGetBuiltInPath(0), "C:\\GOLF\\P0\\");
  EXPECT_STREQ(GcfGetBuiltInPath(9), "C:\\GOLF\\P9\\");
  EXPECT_STREQ(GcfGetBuiltInPath(10), "");
  EXPECT_EQ(PlrGetDefaultLeftHanded(), 0);
  // A blank separates the words as well as the equals sign did. The value has to change, so an
  // ignored line would show.
  WriteFile(start_ / "GOLF.CFG", content + "MOUSE_DIRN RIGHTHANDED\n");
  EXPECT_EQ(GcfReadGolfCfg(), 0);
  EXPECT_EQ(PlrGetDefaultLeftHanded(), 1);
}

TEST_F(GameConfig, GolfCfgWithoutAMouseLineIsFatal) {
  std::string content;
  for (int i = 0; i < 10; ++i) content += "DATA\\\n";
  for (const std::string& last : {std::string(), std::string("MOUSE_DIRN=SIDEWAYS\n"),
                                  std::string("MOUSE_DIRN"), std::string("HANDS=LEFT\n")}) {
    WriteFile(start_ / "GOLF.CFG", content + last);
    ExpectFatal([] { GcfReadGolfCfg(); }, "^ Can't find mouse default direction in GOLF.CFG$");
  }
  WriteFile(start_ / "GOLF.CFG", std::string(5000, 'p') + "\n");
  ExpectFatal([] { GcfReadGolfCfg(); }, "Line 1 of GOLF.CFG is too long");
}

// ---- the language text ----------------------------------------------------------------------

TEST_F(GameConfig, LanguageLinesBecomeTexts) {
  ReadSetup("English");
  struct Case {
    std::string content;
    Texts texts;
  };
  // A line is taken in pieces of at most 139 characters, its newline included and then dropped. So
  // 138 characters and a newline make one text, while 139 and a newline make two, the second
  // empty. The byte 0xBE becomes a newline inside the text.
  const std::string x139(139, 'x');
  const Case cases[] = {
      {"Yes\nNo\n", {"Yes", "No"}},
      {"Yes\r\nNo\r\n", {"Yes", "No"}},  // text mode drops the CR
      {"Hole\xBEin one\n", {"Hole\nin one"}},
      {"\xBE\xBE\n\n", {"\n\n", ""}},
      // 150 characters: the first 139, then the last 11 as a text of their own.
      {std::string(139, 'a') + std::string(11, 'b') + "\nnext\n",
       {std::string(139, 'a'), std::string(11, 'b'), "next"}},
      // 139 characters and the newline: the newline alone is the next text.
      {x139 + "\nnext\n", {x139, "", "next"}},
      {std::string(138, 'y') + "\nnext\n", {std::string(138, 'y'), "next"}},
      {"", {}},
      {"\n", {""}},
  };
  for (const Case& c : cases) EXPECT_EQ(Load(c.content), c.texts) << c.content;
}

TEST_F(GameConfig, TextsArePackedOneAfterAnother) {
  ReadSetup("English");
  std::vector<u32> offsets;
  // Each text is followed by one zero byte: ab fills 0 to 2, c fills 3 and 4, so def starts at 5.
  EXPECT_EQ(Load("ab\nc\ndef", &offsets), (Texts{"ab", "c", "def"}));
  EXPECT_EQ(offsets, (std::vector<u32>{0, 3, 5}));
}

TEST_F(GameConfig, LinesThatTakeMoreRoomThanTheFileStillFitTheirBlock) {
  ReadSetup("English");
  // Every text cut after 139 characters, and a last line without a newline: each takes one
  // byte more in the block than in the file.
  const std::string run(139 * 40 + 7, 'z');
  // The file holds 40 x 139 + 7 = 5567 bytes. Its 41 texts need 41 terminators and there is no
  // newline for them to replace, so the block needs 5608; Load checks that every offset lies
  // inside it.
  const Texts texts = Load(run);
  ASSERT_EQ(texts.size(), 41u);
  EXPECT_EQ(texts.front(), std::string(139, 'z'));
  EXPECT_EQ(texts.back(), std::string(7, 'z'));
  // The same with line breaks and one-character lines in between.
  std::string mixed;
  // A round is 141 bytes in the file and 142 in the block, which holds two terminators for one
  // newline. Thirty rounds give 60 texts, and the last line is the 61st.
  for (int i = 0; i < 30; ++i) mixed += std::string(139, 'q') + "a\n";
  mixed += "end";
  const Texts more = Load(mixed);
  ASSERT_EQ(more.size(), 61u);
  EXPECT_EQ(more[1], "a");
  EXPECT_EQ(more.back(), "end");
}

TEST_F(GameConfig, TheTextLanguageChoosesTheFile) {
  ReadSetup("german");
  EXPECT_EQ(Load("Ja\nNein\n", nullptr, "GER"), (Texts{"Ja", "Nein"}));
  ReadSetup("ITA");
  EXPECT_EQ(Load("Si\n", nullptr, "ITA"), (Texts{"Si"}));
}

TEST_F(GameConfig, TheDemoLanguageFilesLoadWithEveryTextInItsPlace) {
  ReadSetup("English");
  ASSERT_EQ(MkWriteLanguageFiles(start_ / "DATA"), 0);
  MemHandle text = 0;
  MemHandle index = 0;
  u16 count = 0;
  ASSERT_EQ(GcfLoadDialogueText(&text, &index, &count), 0);
  // A TextID is the number of a line in the file, so one line split or lost would shift the texts
  // after it; the count catches that.
  EXPECT_EQ(count, kTxtLineCount);
  void* block = nullptr;
  void* offsets = nullptr;
  ASSERT_EQ(MemGetPointerFromID(text, &block), 0);
  ASSERT_EQ(MemGetPointerFromID(index, &offsets), 0);
  const auto at = [&](TextID id) {
    return std::string(static_cast<const char*>(block) + GcfReadTextOffset(offsets, id));
  };
  EXPECT_EQ(at(kTxtDlgOk), MkGetEnglishText(kTxtDlgOk));
  EXPECT_EQ(at(kTxtDlgCancel), MkGetEnglishText(kTxtDlgCancel));
  MemFreeMemory(&text);
  MemFreeMemory(&index);
}

TEST_F(GameConfig, AMissingLanguageFileIsFatal) {
  ReadSetup("Francais");
  // No GOLFTXT.FRE was written, so the open fails. The unescaped dot after DATA in the pattern
  // stands for the path separator.
  ExpectFatal(
      [] {
        MemHandle text = 0, index = 0;
        u16 count = 0;
        GcfLoadDialogueText(&text, &index, &count);
      },
      "Failed to open .*DATA.GOLFTXT\\.FRE \\(for read access\\)");
}

TEST_F(GameConfig, AZeroByteInsideATextIsFatal) {
  ReadSetup("English");
  // The length 8 is passed because a plain C string would end at the zero byte. Texts count from
  // 0, so the damaged second line is text 1.
  WriteFile(start_ / "DATA/GOLFTXT.ENG", std::string("Yes\nN\0o\n", 8));
  ExpectFatal(
      [] {
        MemHandle text = 0, index = 0;
        u16 count = 0;
        GcfLoadDialogueText(&text, &index, &count);
      },
      "Text 1 of .*GOLFTXT.ENG holds a zero byte");
}

TEST_F(GameConfig, TruncatedAndGarbledLanguageFilesLoadWithoutHarm) {
  ReadSetup("English");
  ASSERT_EQ(MkWriteLanguageFiles(start_ / "DATA"), 0);
  const std::string whole = ReadFile(start_ / "DATA/GOLFTXT.ENG");
  for (size_t cut : {size_t{1}, size_t{139}, size_t{140}, whole.size() / 3, whole.size() - 1}) {
    const Texts texts = Load(whole.substr(0, cut));
    size_t bytes = 0;
    for (const std::string& t : texts) bytes += t.size();
    // Newlines are dropped and terminators are not counted, so the texts cannot hold more
    // characters than the file.
    EXPECT_LE(bytes, cut);
  }
  std::mt19937 random(77);
  for (int round = 0; round < 20; ++round) {
    std::string noise(1 + random() % 3000, ' ');
    for (char& c : noise) c = static_cast<char>(1 + random() % 255);  // anything but NUL
    const Texts texts = Load(noise);
    for (const std::string& t : texts) EXPECT_LE(t.size(), 139u);
  }
}

}  // namespace
