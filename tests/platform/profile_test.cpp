// Private-profile files read and written with the Win32 rules the game relies on.
#include "platform/profile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/process.h"

namespace {

class ProfileTest : public testing::Test {
 protected:
  void SetUp() override { path_ = folder_ / "test.ini"; }

  void WriteFile(const std::string& text) const {
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out << text;
  }
  std::string ReadFile() const {
    std::ifstream in(path_, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  std::string Get(const char* section, const char* key, const char* fallback = "DEFAULT") const {
    char out[64];
    prof::GetPrivateProfileString(section, key, fallback, out, sizeof out, path_.c_str());
    return out;
  }
  // A NUL-separated list as a vector.
  static std::vector<std::string> Split(const char* list, uint32_t length) {
    std::vector<std::string> names;
    for (uint32_t at = 0; at < length && list[at] != '\0';) {
      names.emplace_back(list + at);
      at += static_cast<uint32_t>(names.back().size()) + 1;
    }
    return names;
  }

  testsupport::TempFolder folder_;
  std::string path_;
};

const char* const kSample =
    "; link settings\r\n"
    "orphan=before any section\r\n"
    "[GLOBAL]\r\n"
    "  Address = 1 2 3 4  \r\n"
    "ConnectWindows=31\r\n"
    "Quoted=\"  spaced value  \"\r\n"
    "Single='x'\r\n"
    "Unbalanced=\"open\r\n"
    "Empty=\r\n"
    "Comment=value ; not a comment\r\n"
    "; Hidden=commented out\r\n"
    "no equals sign here\r\n"
    "\r\n"
    "[ Direct Link ]\r\n"
    "ENABLED=YES\r\n"
    "address=second section\r\n"
    "[global]\r\n"
    "Late=in a repeated section\r\n";

TEST_F(ProfileTest, ReadsValuesByTheWin32Rules) {
  WriteFile(kSample);
  const struct {
    const char* section;
    const char* key;
    const char* expected;
  } cases[] = {
      {"GLOBAL", "Address", "1 2 3 4"},          // blanks around key and value do not count
      {"global", "ADDRESS", "1 2 3 4"},          // sections and keys ignore case
      {"  GLOBAL ", " address ", "1 2 3 4"},     // nor do blanks around the asked names
      {"GLOBAL", "Quoted", "  spaced value  "},  // matching quotes go, what is inside stays
      {"GLOBAL", "Single", "x"},
      {"GLOBAL", "Unbalanced", "\"open"},
      {"GLOBAL", "Empty", ""},  // present but empty: not the default
      {"GLOBAL", "Comment", "value ; not a comment"},
      {"GLOBAL", "Hidden", "DEFAULT"},  // a comment line is no key
      {"GLOBAL", "no equals sign here", "DEFAULT"},
      {"GLOBAL", "orphan", "DEFAULT"},    // lines before the first section belong nowhere
      {"GLOBAL", "Late", "DEFAULT"},      // only the first of two same-named sections
      {"Direct Link", "enabled", "YES"},  // blanks inside the brackets do not count
      {"DIRECT LINK", "Address", "second section"},
      {"Missing", "Address", "DEFAULT"},
      {"GLOBAL", "Missing", "DEFAULT"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Get(c.section, c.key), c.expected) << "[" << c.section << "] " << c.key;
  }
  EXPECT_EQ(Get("Missing", "x", "trailing blanks dropped   "), "trailing blanks dropped");
  EXPECT_EQ(Get("Missing", "x", nullptr), "");
}

TEST_F(ProfileTest, MissingFileGivesDefaultsAndNoSections) {
  EXPECT_EQ(Get("GLOBAL", "Address"), "DEFAULT");
  char list[16] = {'x', 'x'};
  EXPECT_EQ(prof::GetPrivateProfileSectionNames(list, sizeof list, path_.c_str()), 0u);
  EXPECT_EQ(list[0], '\0');
  EXPECT_EQ(prof::GetPrivateProfileInt("GLOBAL", "Port", 2914, path_.c_str()), 2914);
}

TEST_F(ProfileTest, EnumeratesSectionsAndKeys) {
  WriteFile(kSample);
  char list[256];
  uint32_t length = prof::GetPrivateProfileSectionNames(list, sizeof list, path_.c_str());
  EXPECT_EQ(Split(list, length), (std::vector<std::string>{"GLOBAL", "Direct Link"}));
  EXPECT_EQ(list[length], '\0');

  length =
      prof::GetPrivateProfileString("global", nullptr, "DEFAULT", list, sizeof list, path_.c_str());
  EXPECT_EQ(Split(list, length),
            (std::vector<std::string>{"Address", "ConnectWindows", "Quoted", "Single", "Unbalanced",
                                      "Empty", "Comment"}));
  length = prof::GetPrivateProfileString("Missing", nullptr, "DEFAULT", list, sizeof list,
                                         path_.c_str());
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(list[0], '\0');
}

TEST_F(ProfileTest, ShortBuffersAreCutAndStayTerminated) {
  WriteFile("[Alpha]\nkey=0123456789\n[Beta]\n[Gamma]\n");
  char out[8];
  std::fill(std::begin(out), std::end(out), '#');
  EXPECT_EQ(prof::GetPrivateProfileString("Alpha", "key", "", out, sizeof out, path_.c_str()), 7u);
  EXPECT_STREQ(out, "0123456");

  // "Alpha\0Beta\0Gamma\0\0" needs 18 bytes; 8 hold the first 6 and two closing NULs.
  std::fill(std::begin(out), std::end(out), '#');
  EXPECT_EQ(prof::GetPrivateProfileSectionNames(out, sizeof out, path_.c_str()), 6u);
  EXPECT_EQ(std::string(out, 8), std::string("Alpha\0\0\0", 8));
  char tiny[1] = {'#'};
  EXPECT_EQ(prof::GetPrivateProfileSectionNames(tiny, 1, path_.c_str()), 0u);
  EXPECT_EQ(tiny[0], '\0');
  EXPECT_EQ(prof::GetPrivateProfileString("Alpha", "key", "", nullptr, 0, path_.c_str()), 0u);
}

TEST_F(ProfileTest, ReadsIntegers) {
  WriteFile("[N]\na=42\nb= -17 \nc=12ab\nd=ab\ne=\nf=+8\ng=\"77\"\n");
  const struct {
    const char* key;
    int32_t expected;
  } cases[] = {{"a", 42}, {"b", -17}, {"c", 12}, {"d", 0},
               {"e", 5},  {"f", 8},   {"g", 77}, {"missing", 5}};
  for (const auto& c : cases) {
    EXPECT_EQ(prof::GetPrivateProfileInt("N", c.key, 5, path_.c_str()), c.expected) << c.key;
  }
}

TEST_F(ProfileTest, WriteRewritesInPlaceKeepingEverythingElse) {
  WriteFile(kSample);
  ASSERT_TRUE(prof::WritePrivateProfileString("global", "connectwindows", "7", path_.c_str()));
  ASSERT_TRUE(prof::WritePrivateProfileString("Direct Link", "NewKey", "new", path_.c_str()));
  std::string expected = kSample;
  expected.replace(expected.find("ConnectWindows=31"), 17, "ConnectWindows=7");
  expected.replace(expected.find("address=second section\r\n") + 24, 0, "NewKey=new\r\n");
  EXPECT_EQ(ReadFile(), expected);

  // A new key in a section followed by a blank line goes before the blank line.
  ASSERT_TRUE(prof::WritePrivateProfileString("GLOBAL", "Added", "1", path_.c_str()));
  expected.replace(expected.find("no equals sign here\r\n") + 21, 0, "Added=1\r\n");
  EXPECT_EQ(ReadFile(), expected);
  EXPECT_EQ(Get("GLOBAL", "Added"), "1");
}

TEST_F(ProfileTest, WriteCreatesFileAndSections) {
  ASSERT_TRUE(prof::WritePrivateProfileString("GLOBAL", "ConnectTimeOut", "60", path_.c_str()));
  EXPECT_EQ(ReadFile(), "[GLOBAL]\r\nConnectTimeOut=60\r\n");
  ASSERT_TRUE(prof::WritePrivateProfileString("Link", "ENABLED", "NO", path_.c_str()));
  EXPECT_EQ(ReadFile(), "[GLOBAL]\r\nConnectTimeOut=60\r\n\r\n[Link]\r\nENABLED=NO\r\n");

  // A file with Unix line ends keeps them; a file without a final line break gets one.
  WriteFile("[A]\nx=1");
  ASSERT_TRUE(prof::WritePrivateProfileString("B", "y", "2", path_.c_str()));
  EXPECT_EQ(ReadFile(), "[A]\nx=1\n\n[B]\ny=2\n");
}

TEST_F(ProfileTest, NullValueDeletesKeyAndNullKeyDeletesSection) {
  WriteFile("[A]\nx=1\n; about y\ny=2\nX=3\n[B]\nz=4\n");
  ASSERT_TRUE(prof::WritePrivateProfileString("a", "X", nullptr, path_.c_str()));
  EXPECT_EQ(ReadFile(), "[A]\n; about y\ny=2\n[B]\nz=4\n");
  EXPECT_EQ(Get("A", "x"), "DEFAULT");
  ASSERT_TRUE(prof::WritePrivateProfileString("A", nullptr, nullptr, path_.c_str()));
  EXPECT_EQ(ReadFile(), "[B]\nz=4\n");
  // Deleting what is not there succeeds and creates no file.
  ASSERT_TRUE(prof::WritePrivateProfileString("Q", "k", nullptr, path_.c_str()));
  std::remove(path_.c_str());
  ASSERT_TRUE(prof::WritePrivateProfileString("Q", nullptr, nullptr, path_.c_str()));
  EXPECT_FALSE(std::ifstream(path_).good());
}

TEST_F(ProfileTest, RefusesWritesThatWouldBreakTheFile) {
  WriteFile("[A]\nx=1\n");
  const struct {
    const char* section;
    const char* key;
    const char* value;
  } refused[] = {
      {nullptr, "x", "1"}, {"", "x", "1"},    {"A]", "x", "1"}, {"A", "", "1"},
      {"A", "k=v", "1"},   {"A", ";k", "1"},  {"A", "[k", "1"}, {"A", "x", "two\nlines"},
      {"A\n[B", "x", "1"}, {"A", "x\r", "1"},
  };
  for (const auto& c : refused) {
    EXPECT_FALSE(prof::WritePrivateProfileString(c.section, c.key, c.value, path_.c_str()))
        << (c.section ? c.section : "(null)") << " / " << c.key << " / " << c.value;
  }
  EXPECT_EQ(ReadFile(), "[A]\nx=1\n");
  EXPECT_FALSE(prof::WritePrivateProfileString(
      "A", "x", "1", (folder_ / "no/such/folder.ini").c_str()));
}

TEST_F(ProfileTest, GarbledFilesReadSanely) {
  // Binary noise, a NUL inside a value, mixed line breaks, a file cut in the middle of a header.
  std::string garbled = "[Good]\r\nkey=value\r\n\x01\x02\xff=\xfe\r\n";
  garbled += std::string("[Z]\nnul=a\0b\n", 12) + "[Cut";
  WriteFile(garbled);
  EXPECT_EQ(Get("Good", "key"), "value");
  EXPECT_EQ(Get("Cut", "key"), "DEFAULT");  // a header without "]" opens no section
  EXPECT_EQ(Get("Z", "nul"), "a");          // the value stops at the NUL, as a C string does
  char list[64];
  const uint32_t length = prof::GetPrivateProfileSectionNames(list, sizeof list, path_.c_str());
  EXPECT_EQ(Split(list, length), (std::vector<std::string>{"Good", "Z"}));

  // Writing into such a file keeps the unreadable lines as they were.
  ASSERT_TRUE(prof::WritePrivateProfileString("Good", "key", "new", path_.c_str()));
  std::string expected = garbled;
  expected.replace(expected.find("key=value"), 9, "key=new");
  EXPECT_EQ(ReadFile(), expected);

  // A long line without any line break at all.
  WriteFile("[L]\nv=" + std::string(100000, 'q'));
  EXPECT_EQ(Get("L", "v"), std::string(63, 'q'));
}

}  // namespace
