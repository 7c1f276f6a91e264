// The link book: loading sound and unsound files, the defaults, the order within a kind,
// changes written at once, the kind-0 user read by length; round trip with mkdata's writer.
#include "net/linkbook.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/gamecfg.h"
#include "core/memory.h"
#include "core/settings.h"
#include "core/textids.h"
#include "linkbook.h"  // mkdata's writer
#include "platform/system.h"
#include "support/process.h"
#include "support/reset.h"
#include "workfolder.h"
#include "window/window.h"

namespace {

using testsupport::ReadFile;
using testsupport::WriteFile;

class LinkBook : public ::testing::Test {
 protected:
  void SetUp() override {
    work_.Enter();
    usage_ = MemGetUsage(nullptr);
  }
  void TearDown() override {
    LbkFree();
    EXPECT_EQ(MemGetUsage(nullptr), usage_) << "the book's block was not given back";
    work_.Leave();
  }
  // A table's next case starts as a test does: the fixture's tear-down, the one reset, its
  // set-up again (the same folder).
  void Restart() {
    TearDown();
    testsupport::ResetAll();
    SetUp();
  }

  static std::string Name(u16 kind, u16 index) {
    LinkBookEntry e;
    return LbkGetEntry(kind, index, &e) == 0 ? std::string(e.name) : std::string("<none>");
  }
  static LinkBookEntry Entry(u32 kind, const char* name, u32 flags = 0) {
    LinkBookEntry e;
    e.kind = kind;
    e.flags = flags;
    std::snprintf(e.name, sizeof e.name, "%s", name);
    return e;
  }
  // The book holds exactly the two defaults.
  void ExpectDefaultsOnly() {
    EXPECT_EQ(LbkCount(kLbkAllKinds), 2);
    EXPECT_EQ(LbkCount(0), 1);
    EXPECT_EQ(LbkCount(1), 0);
    EXPECT_EQ(LbkCount(2), 1);
    LinkBookEntry guest;
    ASSERT_EQ(LbkGetEntry(0, 0, &guest), 0);
    EXPECT_STREQ(guest.name, "Guest");
    EXPECT_EQ(guest.flags, 6u);
    char user[9], password[64];
    LbkEntryUser(guest, user);
    LbkEntryPassword(guest, password);
    EXPECT_STREQ(user, "GUEST");
    EXPECT_STREQ(password, "plovrest");
    LinkBookEntry session;
    ASSERT_EQ(LbkGetEntry(2, 0, &session), 0);
    EXPECT_STREQ(session.name, WinGetTextFromID(kTxtDefaultDirectPlayEntry));
    EXPECT_EQ(session.flags, 7u);
  }

  nettest::WorkFolder work_;
  const testsupport::TempFolder& folder_ = work_.folder();
  u32 usage_ = 0;
};

// A sound header for `entries` (grouped by kind), then the entries; the tests spoil it.
std::string Book(const std::vector<MkLinkBookEntry>& entries) {
  const std::vector<uint8_t> bytes = MkEncodeLinkBook(entries);
  return std::string(bytes.begin(), bytes.end());
}

MkLinkBookEntry Partner(const char* name) {
  MkLinkBookEntry e;
  e.kind = 1;
  e.name = name;
  e.host = "127.0.0.1";
  return e;
}

TEST_F(LinkBook, WithoutAFileANewBookOfTheDefaultsIsMadeAndWritten) {
  EXPECT_EQ(LbkLoad(), 0);
  ExpectDefaultsOnly();
  const std::string file = ReadFile("TKLINKS.LBK");
  EXPECT_EQ(file.size(), 64u + 2 * 160u);
  EXPECT_EQ(file.substr(4, 4), "kBkL");
  // Loading again changes nothing.
  EXPECT_EQ(LbkLoad(), 0);
  EXPECT_EQ(LbkCount(kLbkAllKinds), 2);
}

// Each file below is unsound; every one is replaced by a new book of the defaults, without a
// crash or a read outside the file.
TEST_F(LinkBook, UnsoundFilesAreReplacedByTheDefaults) {
  const std::string sound = Book({Partner("One"), Partner("Two")});
  auto with = [&](size_t at, std::string bytes) {
    std::string s = sound;
    s.replace(at, bytes.size(), bytes);
    return s;
  };
  struct Case {
    const char* what;
    std::string file;
  };
  const Case cases[] = {
      {"63 bytes", sound.substr(0, 63)},
      {"another magic", with(4, "LkBk")},
      {"counts above the total", with(14, std::string("\x00\x00\x03\x00", 4))},
      {"counts below the total", with(12, std::string("\x03\x00", 2))},
      {"a file shorter than its entries", sound.substr(0, sound.size() - 1)},
      {"a total far beyond the file", with(12, std::string("\xFF\xFF\xFF\xFF", 4))},
      {"an entry offset inside the header", with(8, std::string("\x10\x00\x00\x00", 4))},
      {"an entry offset beyond the file", with(8, std::string("\x00\x00\x00\x40", 4))},
      {"an entry of the wrong kind for its group", with(64 + 160, std::string("\x03", 1))},
  };
  for (const Case& c : cases) {
    Restart();
    WriteFile("TKLINKS.LBK", c.file);
    EXPECT_EQ(LbkLoad(), 0) << c.what;
    ExpectDefaultsOnly();
    EXPECT_EQ(LbkCount(1), 0) << c.what;
    LbkFree();
  }
}

TEST_F(LinkBook, MkdatasBookRoundTripsAndKeepsItsBytes) {
  const std::string written = Book(MkDemoLinkBook());
  WriteFile("TKLINKS.LBK", written);
  ASSERT_EQ(LbkLoad(), 0);
  EXPECT_EQ(LbkCount(kLbkAllKinds), 3);
  EXPECT_EQ(Name(0, 0), "Guest");
  LinkBookEntry partner;
  ASSERT_EQ(LbkGetEntry(1, 0, &partner), 0);
  EXPECT_STREQ(partner.name, "This machine");
  char host[64];
  LbkEntryHost(partner, host);
  EXPECT_STREQ(host, "127.0.0.1");
  const u8 loopback[4] = {127, 0, 0, 1};
  u32 address;
  std::memcpy(&address, loopback, 4);
  EXPECT_EQ(LbkEntryAddress(partner), address);
  EXPECT_EQ(LbkEntryPort(partner), 2914);
  EXPECT_EQ(Name(2, 0), WinGetTextFromID(kTxtDefaultDirectPlayEntry));
  // Nothing was missing, so nothing was rewritten; a save gives mkdata's bytes back.
  EXPECT_EQ(ReadFile("TKLINKS.LBK"), written);
  EXPECT_EQ(LbkSave(), 0);
  EXPECT_EQ(ReadFile("TKLINKS.LBK"), written);
}

TEST_F(LinkBook, AMissingGuestEntryIsAddedBackAndWritten) {
  WriteFile("TKLINKS.LBK", Book({Partner("Only")}));
  ASSERT_EQ(LbkLoad(), 0);
  EXPECT_EQ(Name(0, 0), "Guest");
  EXPECT_EQ(Name(1, 0), "Only");
  EXPECT_EQ(LbkCount(2), 1);
  EXPECT_EQ(ReadFile("TKLINKS.LBK").size(), 64u + 3 * 160u);
}

TEST_F(LinkBook, EntriesAreOrderedByNameWithoutRegardToCase) {
  ASSERT_EQ(LbkLoad(), 0);
  u16 index = 99;
  ASSERT_EQ(LbkAddEntry(Entry(1, "Beta"), &index), 0);
  EXPECT_EQ(index, 0);
  ASSERT_EQ(LbkAddEntry(Entry(1, "alpha"), &index), 0);
  EXPECT_EQ(index, 0);  // "alpha" sorts before "Beta": case does not count
  ASSERT_EQ(LbkAddEntry(Entry(1, "BETA", 16), &index), 0);
  EXPECT_EQ(index, 2);  // an equal name goes after the one there
  EXPECT_EQ(Name(1, 0), "alpha");
  EXPECT_EQ(Name(1, 1), "Beta");
  EXPECT_EQ(Name(1, 2), "BETA");
  EXPECT_EQ(LbkHasFlag16(1, 2), 1);
  EXPECT_EQ(LbkHasFlag16(1, 1), 0);
  // Kinds 3 and 4 put a new entry first.
  LbkAddEntry(Entry(3, "a"), &index);
  LbkAddEntry(Entry(3, "z"), &index);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(Name(3, 0), "z");
  // The groups stay in kind order around the new entries.
  EXPECT_EQ(Name(0, 0), "Guest");
  EXPECT_EQ(Name(2, 0), WinGetTextFromID(kTxtDefaultDirectPlayEntry));
  // Every change is in the file: a fresh load sees the same book.
  LbkFree();
  ASSERT_EQ(LbkLoad(), 0);
  EXPECT_EQ(LbkCount(kLbkAllKinds), 7);
  EXPECT_EQ(Name(1, 2), "BETA");
  EXPECT_EQ(Name(3, 1), "a");
}

TEST_F(LinkBook, ReplaceDeleteAndTheFlags) {
  ASSERT_EQ(LbkLoad(), 0);
  LbkAddEntry(Entry(1, "Mike"), nullptr);
  LbkAddEntry(Entry(1, "Oscar"), nullptr);
  EXPECT_EQ(LbkReplaceEntry(2, Entry(1, "Zulu")), 1);  // no third kind-1 entry
  EXPECT_EQ(LbkReplaceEntry(0, Entry(1, "Papa")), 0);  // Mike becomes Papa, after Oscar
  EXPECT_EQ(Name(1, 0), "Oscar");
  EXPECT_EQ(Name(1, 1), "Papa");
  EXPECT_EQ(LbkIsUserEntry(1, 0), 1);
  EXPECT_EQ(LbkIsEditable(1, 0), 1);
  EXPECT_EQ(LbkIsUserEntry(0, 0), 0);  // Guest: fixed
  EXPECT_EQ(LbkIsEditable(0, 0), 0);
  EXPECT_EQ(LbkIsUserEntry(1, 5), 0);  // no such entry

  // An index equal to the count is refused and copies nothing.
  LinkBookEntry untouched = Entry(4, "keep");
  EXPECT_EQ(LbkGetEntry(1, LbkCount(1), &untouched), 1);
  EXPECT_STREQ(untouched.name, "keep");
  EXPECT_EQ(LbkDeleteEntry(1, 2), 1);

  // Deleting every entry frees the block and leaves a file of the header only.
  while (LbkCount(kLbkAllKinds) > 0) {
    u16 kind = 0;
    while (LbkCount(kind) == 0) ++kind;
    ASSERT_EQ(LbkDeleteEntry(kind, 0), 0);
  }
  const std::string file = ReadFile("TKLINKS.LBK");
  ASSERT_EQ(file.size(), 64u);
  EXPECT_EQ(file.substr(12, 12), std::string(12, '\0'));
}

// A kind-0 user of 8 characters has no terminator before the password: it is read by length.
TEST_F(LinkBook, AnEightCharacterUserIsReadByLengthNotIntoThePassword) {
  ASSERT_EQ(LbkLoad(), 0);
  LinkBookEntry server = Entry(0, "Club server");
  LbkSetEntryUser(&server, "ABCDEFGHIJ");  // cut at 8
  LbkSetEntryPassword(&server, "secret");
  ASSERT_EQ(LbkAddEntry(server, nullptr), 0);
  LinkBookEntry back;
  ASSERT_EQ(LbkGetEntry(0, 0, &back), 0);
  ASSERT_STREQ(back.name, "Club server");
  char user[9], password[64];
  LbkEntryUser(back, user);
  LbkEntryPassword(back, password);
  EXPECT_STREQ(user, "ABCDEFGH");
  EXPECT_STREQ(password, "secret");
  // In the file, the user's 8 bytes run straight into the password.
  const std::string file = ReadFile("TKLINKS.LBK");
  EXPECT_EQ(file.substr(64 + 40, 14), "ABCDEFGHsecret");
}

TEST_F(LinkBook, AFailedSaveIsReturnedAndTheBookKeepsTheChange) {
  ASSERT_EQ(LbkLoad(), 0);
  std::filesystem::remove("TKLINKS.LBK");
  std::filesystem::create_directory("TKLINKS.LBK");  // nothing can write the file now
  EXPECT_NE(LbkAddEntry(Entry(1, "Kept"), nullptr), 0);
  EXPECT_EQ(Name(1, 0), "Kept");
  EXPECT_EQ(LbkDeleteEntry(1, 0), 3);
  EXPECT_EQ(LbkCount(1), 0);
}

TEST_F(LinkBook, TheListHelpers) {
  EXPECT_EQ(LbkListSteps(10, 3), 7);
  EXPECT_EQ(LbkListSteps(3, 3), 1);
  EXPECT_EQ(LbkListSteps(0, 3), 1);
  u16 order[4];
  LbkFillRowOrder(order, 4, false);
  EXPECT_EQ(std::vector<u16>(order, order + 4), (std::vector<u16>{0, 1, 2, 3}));
  LbkFillRowOrder(order, 4, true);
  EXPECT_EQ(std::vector<u16>(order, order + 4), (std::vector<u16>{3, 2, 1, 0}));
  LbkSetEditMode(kLbkModeDelete);
  EXPECT_EQ(LbkGetEditMode(), kLbkModeDelete);
}

// mkdata's start folder holds the link settings the network reads.
TEST_F(LinkBook, TheStartFolderHoldsTheLinkSettings) {
  ASSERT_TRUE(MkWriteLinkSettings(folder_.path()));
  const std::string direct = WinGetTextFromID(kTxtDirectLinkName);
  const std::string lobby = WinGetTextFromID(kTxtLobbyServerLinkName);
  struct Case {
    std::string section;
    const char* key;
    const char* value;
  };
  const Case cases[] = {
      {"GLOBAL", "ConnectWindows", "31"},      {"GLOBAL", "AnnounceOnWeb", "NO"},
      {"GLOBAL", "HostingGame", "NO"},         {direct, "ENABLED", "YES"},
      {direct, "ConnectToMode", "2"},          {direct, "ConnectWindows", "31"},
      {direct, "WebAnnounceAddr", "localhost"}, {lobby, "SERVERADDR", "127.0.0.1"},
      {lobby, "LISTENPORT", "2914"},
  };
  for (const Case& c : cases) {
    char value[kIniValueSize];
    EXPECT_EQ(IniGetString("GOLFLNK.INI", c.section.c_str(), c.key, value), 1) << c.section << " " << c.key;
    EXPECT_STREQ(value, c.value) << c.section << " " << c.key;
  }
}

}  // namespace
