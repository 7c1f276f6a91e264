// The language files of the demo data: every named id has its English text, the files read back
// line for line through the game loader's rules, and format lines carry the right conversions.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/textids.h"
#include "langtext.h"

namespace {

struct FormatLine {
  TextID id;
  const char* conversions;  // the conversion letters in order, as their callers pass them
};

constexpr FormatLine kFormatLines[] = {
    {kTxtTournamentWinner, "s"},
    {kTxtPortTaken, "u"},
    {kTxtTournamentTie, "d"},
    {kTxtRoundWinnerYou, "s"},
    {kTxtTournamentWinnerYou, "s"},
    {kTxtTournamentTieYou, "s"},
    {kTxtLeadersNamed, "sss"},
    {kTxtLeadersCounted, "ssd"},
    {kTxtInstallCourseQuestion, "s"},
    {kTxtPointsScore, "d"},
    {kTxtScoreCardStatus, "dd"},
    {kTxtScoreCardBeforeRound, "d"},
    {kTxtTrialShotStraight, "s"},
    {kTxtTrialShotLeft, "ss"},
    {kTxtTrialShotRight, "ss"},
    {kTxtCalibrateSpeedsX, "dd"},
    {kTxtCalibrateSpeedsY, "dd"},
};

constexpr const char* kExtensions[] = {"ENG", "GER", "FRE", "SPA", "ITA"};

// The conversion letters of a printf format ("%%" is a literal and yields nothing). A '%' that
// ends the text, or is followed by anything but flags, width, precision, length and a
// conversion, yields '?', which no expectation holds.
std::string Conversions(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    ++i;
    if (i < text.size() && text[i] == '%') continue;
    while (i < text.size() && std::string_view("-+ #0123456789.hlL").find(text[i]) !=
                                  std::string_view::npos) {
      ++i;
    }
    if (i < text.size() && std::string_view("sducxXfeEgGp").find(text[i]) != std::string_view::npos) {
      out.push_back(text[i]);
    } else {
      out.push_back('?');
    }
  }
  return out;
}

// The game's loader: reads at most 139 characters a time (newline included), cuts each read at
// its newline, turns byte 0xBE into a line break, and counts every read as one line.
std::vector<std::string> ReadLikeTheGame(const std::string& path) {
  std::vector<std::string> lines;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return lines;
  char buffer[140];
  while (std::fgets(buffer, sizeof buffer, file)) {
    std::string line(buffer);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    for (char& ch : line) {
      if (ch == kMkLanguageBreakByte) ch = '\n';
    }
    lines.push_back(line);
  }
  std::fclose(file);
  return lines;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

class LanguageFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("langtext_test_" +
               std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::string File(const char* ext) const { return (folder_ / ("GOLFTXT." + std::string(ext))).string(); }

  std::filesystem::path folder_;
};

TEST(LanguageTextTable, EveryNamedIdHasEnglishText) {
  std::set<TextID> seen;
  for (TextID id : kTxtNamedIds) {
    EXPECT_TRUE(seen.insert(id).second) << "id " << id << " is named twice";
    EXPECT_FALSE(MkGetEnglishText(id).empty()) << "id " << id;
    EXPECT_LE(id, kTxtHighestNamed);
  }
  EXPECT_EQ(*seen.rbegin(), kTxtHighestNamed);
  // Ids that nothing names stay empty, so a stray line cannot hide a numbering slip.
  const std::vector<std::string> lines = MkGetLanguageLines("ENG");
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kTxtLineCount));
  for (int id = 0; id < kTxtLineCount; ++id) {
    EXPECT_EQ(!lines[id].empty(), seen.count(static_cast<TextID>(id)) == 1) << "id " << id;
  }
}

TEST(LanguageTextTable, IndexedRunsAreFilled) {
  struct Run {
    TextID first;
    int count;
    int step;
  };
  const Run runs[] = {{kTxtSkillLevelFirst, 3, 1}, {kTxtHoleChoiceFirst, 4, 1},
                      {kTxtGameFormatFirst, 3, 1}, {kTxtTeeFirst, 5, 1},
                      {kTxtClubShortFirst, 19, 1}, {kTxtLessonLevelFirst, 10, 1},
                      {kTxtAttrLowFirst, 7, 2},    {kTxtAttrHighFirst, 7, 2}};
  for (const Run& run : runs) {
    for (int i = 0; i < run.count; ++i) {
      const auto id = static_cast<TextID>(run.first + run.step * i);
      EXPECT_FALSE(MkGetEnglishText(id).empty()) << "id " << id;
    }
  }
}

TEST(LanguageTextTable, FormatLinesCarryExactlyTheirCallersConversions) {
  std::set<TextID> formats;
  for (const FormatLine& line : kFormatLines) {
    formats.insert(line.id);
    EXPECT_EQ(Conversions(MkGetEnglishText(line.id)), line.conversions) << "id " << line.id;
  }
  // Every other line is handed to "%s" or joined by its caller, so it must hold no '%'.
  for (TextID id : kTxtNamedIds) {
    if (formats.count(id)) continue;
    EXPECT_EQ(MkGetEnglishText(id).find('%'), std::string_view::npos) << "id " << id;
  }
}

TEST(LanguageTextTable, LeaderLinesHoldTheCutMark) {
  // The score card cuts these at their first "%s, %s"; without it the game stops.
  for (TextID id : {kTxtLeadersNamed, kTxtLeadersCounted}) {
    const std::string_view text = MkGetEnglishText(id);
    const std::size_t cut = text.find("%s, %s");
    ASSERT_NE(cut, std::string_view::npos) << "id " << id;
    EXPECT_EQ(Conversions(text.substr(0, cut)), "") << "id " << id;
  }
  EXPECT_EQ(Conversions(MkGetEnglishText(kTxtLeadersNamed).substr(
                MkGetEnglishText(kTxtLeadersNamed).find("%s, %s") + 6)),
            "s");
  EXPECT_EQ(Conversions(MkGetEnglishText(kTxtLeadersCounted).substr(
                MkGetEnglishText(kTxtLeadersCounted).find("%s, %s") + 6)),
            "d");
}

TEST(LanguageTextTable, LinkNamesAreUsableAsIniSections) {
  for (TextID id : {kTxtDirectLinkName, kTxtLobbyServerLinkName}) {
    const std::string_view name = MkGetEnglishText(id);
    EXPECT_EQ(name.find_first_of("[]=;\n"), std::string_view::npos) << "id " << id;
    EXPECT_NE(name.front(), ' ');
    EXPECT_NE(name.back(), ' ');
  }
}

TEST_F(LanguageFilesTest, FilesReadBackLineForLineThroughTheLoader) {
  ASSERT_EQ(MkWriteLanguageFiles(folder_.string()), kErrNone);
  const std::vector<std::string> english = MkGetLanguageLines("ENG");
  for (const char* ext : kExtensions) {
    const std::vector<std::string> lines = ReadLikeTheGame(File(ext));
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kTxtLineCount)) << ext;
    for (TextID id : kTxtNamedIds) {
      EXPECT_EQ(lines[id], english[id]) << ext << " id " << id;
    }
  }
}

TEST_F(LanguageFilesTest, FiveLanguagesHaveTheSameShape) {
  ASSERT_EQ(MkWriteLanguageFiles(folder_.string()), kErrNone);
  const std::string english = ReadBytes(File("ENG"));
  ASSERT_FALSE(english.empty());
  EXPECT_EQ(english.back(), '\n');
  EXPECT_EQ(english.find('\r'), std::string::npos);
  for (const char* ext : kExtensions) {
    const std::string bytes = ReadBytes(File(ext));
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), kTxtLineCount) << ext;
    EXPECT_EQ(bytes, english) << ext;  // untranslated languages repeat the English
  }
}

TEST_F(LanguageFilesTest, MissingFolderIsAWriteError) {
  EXPECT_EQ(MkWriteLanguageFiles((folder_ / "no" / "such").string()), kErrWriteFileNamed);
}

TEST_F(LanguageFilesTest, LineBreaksBecomeTheBreakByteAndComeBack) {
  const std::vector<std::string> lines = {"first", "two\nlines", "", "last"};
  std::string bytes;
  std::string problem;
  ASSERT_EQ(MkEncodeLanguageFile(lines, &bytes, &problem), kErrNone) << problem;
  EXPECT_EQ(bytes, std::string("first\ntwo\xBElines\n\nlast\n"));
  const std::string path = (folder_ / "GOLFTXT.TST").string();
  std::ofstream(path, std::ios::binary) << bytes;
  EXPECT_EQ(ReadLikeTheGame(path), lines);
}

TEST_F(LanguageFilesTest, LongestTextStillReadsAsOneLine) {
  // 138 bytes and the newline make one read of 139; one byte more and the loader would split.
  const std::vector<std::string> lines = {std::string(kMkLanguageLineMax, 'a'), "next"};
  std::string bytes;
  std::string problem;
  ASSERT_EQ(MkEncodeLanguageFile(lines, &bytes, &problem), kErrNone) << problem;
  const std::string path = (folder_ / "GOLFTXT.TST").string();
  std::ofstream(path, std::ios::binary) << bytes;
  EXPECT_EQ(ReadLikeTheGame(path), lines);

  // The limit is exact: a text one byte longer comes back as two lines and shifts "next".
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      << std::string(kMkLanguageLineMax + 1, 'a') << "\nnext\n";
  EXPECT_EQ(ReadLikeTheGame(path).size(), 3u);
}

TEST(LanguageFileEncoding, TextsTheLoaderWouldMisreadAreRefused) {
  const struct {
    std::string text;
    const char* fault;
  } cases[] = {
      {std::string(kMkLanguageLineMax + 1, 'a'), "longer"},
      {std::string(150, 'a'), "longer"},
      {"carriage\rreturn", "control"},
      {std::string("nul\0byte", 8), "control"},
      {"raw \xBE break", "0xBE"},
      {"tab\there", "control"},
      {"undefined \x81 byte", "Windows-1252"},
  };
  for (const auto& c : cases) {
    std::string bytes = "stale";
    std::string problem;
    EXPECT_EQ(MkEncodeLanguageFile({"fine", c.text}, &bytes, &problem), kErrIncompatibleFile)
        << c.fault;
    EXPECT_NE(problem.find("line 1"), std::string::npos) << problem;
    EXPECT_NE(problem.find(c.fault), std::string::npos) << problem;
    EXPECT_TRUE(bytes.empty());
  }
}

TEST(LanguageFileEncoding, Windows1252LettersPassUnchanged) {
  const std::vector<std::string> lines = {"Gr\xFC\xDF" "e \xE0 la fran\xE7" "aise"};
  std::string bytes;
  std::string problem;
  ASSERT_EQ(MkEncodeLanguageFile(lines, &bytes, &problem), kErrNone) << problem;
  EXPECT_EQ(bytes, lines[0] + "\n");
}

}  // namespace
