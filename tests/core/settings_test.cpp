// The settings-file wrappers (absence by "NULL_ENTRY", numbers, file and section tests) and
// the singly linked list routines.
#include "core/settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/files.h"
#include "support/process.h"

namespace {

class SettingsTest : public testing::Test {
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
  const char* File() const { return path_.c_str(); }

  testsupport::TempFolder folder_;
  std::string path_;
};

const char* const kLinkFile =
    "[GLOBAL]\n"
    "ADDRESS=1 2 3 4\n"
    "ConnectTimeOut=45\n"
    "Broken=null_entry\n"
    "Shouting=NULL_ENTRY\n"
    "Long="
    "0123456789012345678901234567890123456789012345678901234567890123456789\n"
    "Numeric=12abc\n"
    "Letters=abc\n"
    "Negative= -300 \n"
    "Huge=99999999999\n"
    "Ratio=2.5e-1x\n"
    "Empty=\n"
    "[Link One]\n"
    "ENABLED=YES\n";

TEST_F(SettingsTest, StringsAreAbsentWhenTheyReadAsNullEntry) {
  WriteFile(kLinkFile);
  const struct {
    const char* section;
    const char* key;
    u16 present;
    const char* value;
  } cases[] = {
      {"GLOBAL", "ADDRESS", 1, "1 2 3 4"},
      {"global", "address", 1, "1 2 3 4"},
      {"GLOBAL", "Empty", 1, ""},
      {"GLOBAL", "Broken", 0, "NULL_ENTRY"},  // a stored "NULL_ENTRY" in any case is absence
      {"GLOBAL", "Shouting", 0, "NULL_ENTRY"},
      {"GLOBAL", "Missing", 0, "NULL_ENTRY"},
      {"Nowhere", "ADDRESS", 0, "NULL_ENTRY"},
      {"GLOBAL", "Long", 1, "012345678901234567890123456789012345678901234567890123456789012"},
      {"Link One", "enabled", 1, "YES"},
  };
  for (const auto& c : cases) {
    char out[kIniValueSize];
    std::memset(out, '#', sizeof out);
    EXPECT_EQ(IniGetString(File(), c.section, c.key, out), c.present) << c.key;
    EXPECT_STREQ(out, c.value) << c.key;
    EXPECT_EQ(IniKeyExists(File(), c.section, c.key), c.present) << c.key;
  }
}

TEST_F(SettingsTest, NumbersReadAsScanfWould) {
  WriteFile(kLinkFile);
  const struct {
    const char* key;
    u16 result;
    i32 value;  // what `out` holds afterwards (it starts at -1)
  } longs[] = {
      {"ConnectTimeOut", 0, 45}, {"Numeric", 0, 12}, {"Negative", 0, -300},
      {"Letters", 1, -1},        {"Empty", 1, -1},   {"Missing", 1, -1},
      {"Broken", 1, -1},         {"Huge", 1, -1},  // does not fit the i32: no number
  };
  for (const auto& c : longs) {
    i32 value = -1;
    EXPECT_EQ(IniGetLong(File(), "GLOBAL", c.key, &value), c.result) << c.key;
    EXPECT_EQ(value, c.value) << c.key;
  }
  f64 ratio = 0.0;
  EXPECT_EQ(IniGetDouble(File(), "GLOBAL", "Ratio", &ratio), 0);
  EXPECT_DOUBLE_EQ(ratio, 0.25);
  EXPECT_EQ(IniGetDouble(File(), "GLOBAL", "Letters", &ratio), 1);
  EXPECT_DOUBLE_EQ(ratio, 0.25);
}

TEST_F(SettingsTest, WritesKeepTheRestOfTheFile) {
  WriteFile("; network links\n[GLOBAL]\nConnectTimeOut=45\n\n[Link One]\nENABLED=YES\n");
  EXPECT_EQ(IniWriteLong(File(), "global", "connecttimeout", 60), 0);
  EXPECT_EQ(IniWriteString(File(), "Link One", "DESCRIPTION", "Local network"), 0);
  EXPECT_EQ(IniWriteDouble(File(), "New", "Scale", 1.5), 0);
  EXPECT_EQ(ReadFile(),
            "; network links\n[GLOBAL]\nConnectTimeOut=60\n\n[Link One]\nENABLED=YES\n"
            "DESCRIPTION=Local network\n\n[New]\nScale=1.500000\n");
  i32 timeout = 0;
  EXPECT_EQ(IniGetLong(File(), "GLOBAL", "ConnectTimeOut", &timeout), 0);
  EXPECT_EQ(timeout, 60);
  f64 scale = 0;
  EXPECT_EQ(IniGetDouble(File(), "NEW", "scale", &scale), 0);
  EXPECT_EQ(scale, 1.5);
  EXPECT_EQ(IniWriteLong(File(), "GLOBAL", "Min", INT32_MIN), 0);
  EXPECT_EQ(IniGetLong(File(), "GLOBAL", "Min", &timeout), 0);
  EXPECT_EQ(timeout, INT32_MIN);
}

TEST_F(SettingsTest, WriteFailuresAreReported) {
  const std::string missingFolder = folder_ / "no_such_folder/GOLFLNK.INI";
  EXPECT_EQ(IniWriteString(missingFolder.c_str(), "GLOBAL", "ADDRESS", "1"), 1);
  EXPECT_EQ(IniWriteLong(missingFolder.c_str(), "GLOBAL", "ADDRESS", 1), 1);
  // "%lf" of 1e300 is 308 characters, which a 64-character read could never give back.
  EXPECT_EQ(IniWriteDouble(File(), "GLOBAL", "Big", 1e300), 1);
  EXPECT_EQ(IniWriteString(File(), "GLOBAL", "Bad", "two\nlines"), 1);
}

TEST_F(SettingsTest, FileAndSectionTests) {
  EXPECT_EQ(IniFileExists(File()), 0);
  EXPECT_EQ(IniSectionExists(File(), "GLOBAL"), 0);
  WriteFile(kLinkFile);
  EXPECT_EQ(IniFileExists(File()), 1);
  EXPECT_EQ(IniSectionExists(File(), "GLOBAL"), 1);
  EXPECT_EQ(IniSectionExists(File(), "link one"), 1);
  EXPECT_EQ(IniSectionExists(File(), "Link"), 0);
  EXPECT_EQ(IniSectionExists(File(), "GLOBAL2"), 0);

  // More section names than a 1024-byte list holds: the last one is still found.
  std::string many;
  for (int i = 0; i < 100; ++i) many += "[Link number " + std::to_string(i) + "]\nENABLED=NO\n";
  WriteFile(many);
  EXPECT_EQ(IniSectionExists(File(), "link number 99"), 1);
  EXPECT_EQ(IniSectionExists(File(), "link number 100"), 0);
}

TEST(SettingsPath, BareNamesGoToTheCurrentFolder) {
  const std::string folder = std::filesystem::current_path().string();
  const struct {
    const char* name;
    std::string expected;
  } cases[] = {
      {"GOLFLNK.INI", folder + "\\GOLFLNK.INI"},
      {"sub\\teemark.ini", folder + "\\sub\\teemark.ini"},
      {"C:\\TEEMARK\\teemark.ini", "C:\\TEEMARK\\teemark.ini"},
      {"d:x.ini", "d:x.ini"},
      {"/var/tmp/x.ini", "/var/tmp/x.ini"},
  };
  for (const auto& c : cases) {
    char out[kIniPathSize];
    IniMakePath(out, c.name);
    EXPECT_EQ(std::string(out), c.expected) << c.name;
  }
  char out[kIniPathSize];
  IniMakePath(out, std::string(kIniPathSize, 'n').c_str());
  EXPECT_STREQ(out, "") << "a name too long for the buffer is refused, not cut";
}

TEST(SettingsPath, BareNamesReachTheFileInTheCurrentFolder) {
  const std::filesystem::path before = std::filesystem::current_path();
  testsupport::TempFolder folder;
  std::filesystem::current_path(folder.path());
  EXPECT_EQ(IniFileExists("GOLFLNK.INI"), 0);
  EXPECT_EQ(IniWriteString("GOLFLNK.INI", "GLOBAL", "ADDRESS", "5 6 7 8"), 0);
  EXPECT_EQ(testsupport::ReadFile(folder / "GOLFLNK.INI"), "[GLOBAL]\r\nADDRESS=5 6 7 8\r\n");
  char value[kIniValueSize];
  EXPECT_EQ(IniGetString("GOLFLNK.INI", "GLOBAL", "ADDRESS", value), 1);
  EXPECT_STREQ(value, "5 6 7 8");
  EXPECT_EQ(IniFileExists("GOLFLNK.INI"), 1);
  std::filesystem::current_path(before);
}

// The network settings of a game whose data folder is read-only to it: a key written goes to
// the player's copy, which starts as the data's file (its other keys and sections kept), and
// is read back from there; the data's file stays as it was. Two players' homes each keep their
// own choice.
TEST(SettingsPath, AKeyWrittenOverTheDataGoesToThePlayersCopyWithTheRestOfTheFile) {
  const std::filesystem::path before = std::filesystem::current_path();
  testsupport::TempFolder data, alice, bob;
  const std::string shipped = "[GLOBAL]\r\nHostingGame=NO\r\nConnectTimeOut=60\r\n[Direct TCP/IP]\r\nENABLED=YES\r\n";
  testsupport::WriteFile(data / "GOLFLNK.INI", shipped);
  std::filesystem::current_path(data.path());
  char value[kIniValueSize];

  fs::SetPlayerFolders(data.path(), alice.path(), alice.path());
  EXPECT_EQ(IniWriteString("GOLFLNK.INI", "GLOBAL", "HostingGame", "YES"), 0);
  EXPECT_EQ(IniGetString("GOLFLNK.INI", "GLOBAL", "HostingGame", value), 1);
  EXPECT_STREQ(value, "YES");
  // The shipped file with the one value changed, its line ends kept.
  EXPECT_EQ(testsupport::ReadFile(alice / "GOLFLNK.INI"),
            "[GLOBAL]\r\nHostingGame=YES\r\nConnectTimeOut=60\r\n[Direct TCP/IP]\r\nENABLED=YES\r\n");

  fs::SetPlayerFolders(data.path(), bob.path(), bob.path());
  EXPECT_EQ(IniGetString("GOLFLNK.INI", "GLOBAL", "HostingGame", value), 1);
  EXPECT_STREQ(value, "NO") << "the other home's choice does not show";
  EXPECT_EQ(IniWriteString("GOLFLNK.INI", "GLOBAL", "ConnectedID", "Bob"), 0);
  EXPECT_EQ(IniKeyExists("GOLFLNK.INI", "GLOBAL", "ConnectedID"), 1);

  fs::SetPlayerFolders(data.path(), alice.path(), alice.path());
  EXPECT_EQ(IniKeyExists("GOLFLNK.INI", "GLOBAL", "ConnectedID"), 0);
  EXPECT_EQ(testsupport::ReadFile(data / "GOLFLNK.INI"), shipped);
  fs::ClearPlayerFolders();
  std::filesystem::current_path(before);
}

// ---- list routines ----------------------------------------------------------------------

struct Item {
  LstNode link;  // first, so that a node and its item share an address
  int key;
};

std::vector<int> Keys(const LstNode* head) {
  std::vector<int> keys;
  for (; head != nullptr; head = head->next)
    keys.push_back(reinterpret_cast<const Item*>(head)->key);
  return keys;
}

// 0 ("insert here") before the first node whose key is larger than the new one's.
i32 ByKey(const LstNode* node, const LstNode* newNode, void* context) {
  ++*static_cast<int*>(context);
  return reinterpret_cast<const Item*>(node)->key > reinterpret_cast<const Item*>(newNode)->key ? 0
                                                                                                : 1;
}

TEST(SettingsList, PushInsertAndRemove) {
  Item items[6] = {{{nullptr}, 30}, {{nullptr}, 10}, {{nullptr}, 20},
                   {{nullptr}, 40}, {{nullptr}, 20}, {{nullptr}, 5}};
  LstNode* head = nullptr;
  int calls = 0;
  LstInsertOrdered(&head, &items[0].link, ByKey, &calls);
  EXPECT_EQ(Keys(head), std::vector<int>({30}));  // into an empty list: the only node
  EXPECT_EQ(calls, 0);
  for (int i = 1; i < 5; ++i) LstInsertOrdered(&head, &items[i].link, ByKey, &calls);
  EXPECT_EQ(Keys(head), std::vector<int>({10, 20, 20, 30, 40}));  // equal keys keep their order
  EXPECT_EQ(&items[2].link, head->next);

  LstPushFront(&head, &items[5].link);
  EXPECT_EQ(Keys(head), std::vector<int>({5, 10, 20, 20, 30, 40}));

  LstRemove(&head, &items[3].link);  // the last node
  LstRemove(&head, &items[5].link);  // the first
  LstRemove(&head, &items[2].link);  // one in the middle
  EXPECT_EQ(Keys(head), std::vector<int>({10, 20, 30}));

  Item stranger{{nullptr}, 99};
  LstRemove(&head, &stranger.link);  // not in the list: nothing changes
  LstRemove(&head, &items[2].link);  // already removed: nothing changes
  EXPECT_EQ(Keys(head), std::vector<int>({10, 20, 30}));
  LstNode* empty = nullptr;
  LstRemove(&empty, &stranger.link);
  EXPECT_EQ(empty, nullptr);
}

}  // namespace
