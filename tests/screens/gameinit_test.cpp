// The game layer's start: the class table's registrations in order, the saved-data folders and
// the temporary shot files, and a shutdown that runs once.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/automsg.h"
#include "core/errors.h"
#include "core/memory.h"
#include "anim/shadow.h"
#include "netscreens/netgametable.h"
#include "play/game.h"
#include "screens/gameinit.h"
#include "play/savefolders.h"
#include "support/process.h"
#include "window/window.h"

namespace {

// Class id / extra bytes of every row of the game's class table, typed row by row from the
// table (not from the code), in its order.
constexpr const char* kExpectedTable =
    "31/0,32/4,34/2,37/4,38/4,39/4,40/4,41/4,42/4,43/4,219/4,221/4,44/4,45/4,207/4,214/4,"
    "206/4,208/4,209/4,210/4,211/4,212/4,328/0,215/4,216/4,217/4,218/4,250/4,88/4,86/4,87/4,"
    "48/4,55/4,49/4,50/2,89/4,92/4,251/4,90/0,51/4,52/4,60/4,61/4,54/4,94/4,144/2,145/4,"
    "244/2,245/2,53/4,56/4,93/4,248/4,224/4,33/4,220/4,67/2,68/2,69/4,154/4,155/4,156/2,"
    "157/2,158/4,159/4,160/0,181/2,199/2,243/4,182/4,183/4,193/4,189/2,188/4,194/4,195/4,"
    "196/4,161/4,162/2,171/4,170/4,167/2,168/2,169/2,335/2,172/4,164/4,165/2,166/2,246/2,"
    "178/4,179/4,180/4,173/4,174/2,175/4,176/2,177/2,241/2,242/2,70/2,71/0,72/2,73/2,240/2,"
    "74/2,75/2,76/2,78/2,77/2,150/4,151/2,152/2,153/4,191/4,222/4,200/4,223/4,228/2,225/4,"
    "204/2,205/2,201/2,202/2,239/4,63/4,91/2,233/4,234/2,235/4,236/4,237/4,238/2,190/4,35/4,"
    "58/4,64/4,65/4,329/4,330/4,331/4,332/4,333/2,334/4";

class GameInit : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!MemIsInitialised()) MemInit(0x880000, 17301504);
    WinInitialiseWithoutData();
    // The network screens' classes come through their table, installed as the program does.
    NetInstallGameTable();
    ASSERT_EQ(WinCreateRootWindow(4), kErrNone);
  }
  void TearDown() override { GamSetInitTraceForTests(nullptr); }
};

i16 Later(WinHandle hwnd, WindowMessage msg, u16 w, u32 l) { return WinDefWindowProc(hwnd, msg, w, l); }

TEST_F(GameInit, TheClassTableRegistersItsRowsInOrderWithTheRegistrarsBetween) {
  std::vector<std::string> trace;
  GamSetInitTraceForTests(&trace);
  GamRegisterClasses();
  std::vector<std::string> classes;
  std::vector<std::string> registrars;
  std::vector<size_t> registrarAfter;  // number of classes registered before each registrar
  for (const std::string& line : trace) {
    std::istringstream in(line);
    std::string word, a, b;
    in >> word;
    if (word == "register") {
      in >> a >> b;
      classes.push_back(a + "/" + b);
    } else if (word == "registrar") {
      registrars.push_back(line.substr(10));
      registrarAfter.push_back(classes.size());
    }
  }
  std::string joined;
  for (const std::string& c : classes) joined += (joined.empty() ? "" : ",") + c;
  EXPECT_EQ(classes.size(), 144u);
  EXPECT_EQ(joined, kExpectedTable);
  // Four network registrars after the handicap panel (row 12), the score card's after class
  // 172 (row 86) and four after the intro window 63 (row 126).
  EXPECT_EQ(registrars, (std::vector<std::string>{"connection", "lobby", "chat", "game room", "score card",
                                                  "lessons", "hall of fame", "data management",
                                                  "plan view"}));
  EXPECT_EQ(registrarAfter, (std::vector<size_t>{12, 12, 12, 12, 86, 126, 126, 126, 126}));
  // The window system now knows them: extra bytes as the table gives, and the chat panel's class.
  EXPECT_EQ(WinGetClassExtraBytes(328), 0);
  EXPECT_EQ(WinGetClassExtraBytes(34), 2);
  EXPECT_EQ(WinGetClassExtraBytes(207), 4);
  EXPECT_EQ(WinGetClassExtraBytes(95), 4);
}

i16 Neutral(WinHandle hwnd, WindowMessage msg, u16 w, u32 l) { return WinDefWindowProc(hwnd, msg, w, l); }

// Every class of the table reaches a procedure of its own screen or module. Only the four
// player-select classes of the stored lines (201, 202) and their scroll bars (204, 205) keep
// the window system's procedure: that screen lists them in list views and makes no window of
// those classes (PlayerScreens.TheStoredListsAreListViewsWithNoWindowOfTheLineClasses). The
// shadow window 152 is class 190, drawn by the shadow window procedure.
TEST_F(GameInit, EveryClassOfTheTableHasAProcedureOfItsOwn) {
  std::vector<std::string> trace;
  GamSetInitTraceForTests(&trace);
  GamRegisterClasses();
  GamSetInitTraceForTests(nullptr);
  std::vector<u16> classes;
  for (const std::string& line : trace) {
    std::istringstream in(line);
    std::string word;
    unsigned classId = 0;
    in >> word >> classId;
    if (word == "register") classes.push_back(static_cast<u16>(classId));
  }
  ASSERT_EQ(classes.size(), 144u);
  // A window of each class, made while the class has a neutral procedure (no screen's procedure
  // sees it made); the window system asks the class for its procedure at each message, so after
  // the table runs again each window answers with the table's procedure.
  std::vector<WinHandle> windows;
  for (const u16 classId : classes) {
    WinRegisterClass(classId, WinGetClassExtraBytes(classId), Neutral);
    WinHandle h = 0;
    ASSERT_EQ(WinCreateWindow(&h, WinGetUniqueWindowID(), classId, kWsHidden, 0, 0, 1, 1,
                              kWinRootHandle, 1),
              kErrNone)
        << classId;
    windows.push_back(h);
  }
  GamRegisterClasses();
  const std::set<u16> listClasses = {201, 202, 204, 205};
  for (size_t i = 0; i < classes.size(); ++i) {
    const WindowProc proc = WinGetWindowProc(windows[i]);
    ASSERT_NE(proc, nullptr) << classes[i];
    EXPECT_NE(proc, &Neutral) << classes[i];
    if (listClasses.count(classes[i]) != 0) {
      EXPECT_EQ(proc, &WinDefWindowProc) << classes[i];
    } else {
      EXPECT_NE(proc, &WinDefWindowProc) << classes[i];
    }
    if (classes[i] == 190) {
      EXPECT_EQ(proc, &ShdWindowProc);
    }
  }
}

TEST_F(GameInit, ALaterRegistrationOfAClassWins) {
  GamRegisterClasses();
  WinRegisterClass(207, 2, Later);
  WinHandle h = 0;
  ASSERT_EQ(WinCreateWindow(&h, 2, 207, kWsHidden, 0, 0, 640, 480, kWinRootHandle, 4), kErrNone);
  EXPECT_EQ(WinGetWindowProc(h), &Later);
  EXPECT_EQ(WinGetClassExtraBytes(207), 2);
}

TEST_F(GameInit, ShutdownWithoutAStartOnlyClearsTheCurrentScreen) {
  ScreenSetCurrentID(2);
  GamShutdown();
  EXPECT_EQ(ScreenGetCurrentID(), 0);
  for (u16 i = 0; i < kGamWorkBlockCount; ++i) EXPECT_EQ(GamGetWorkBlockForTests(i), 0);
}

class SavedFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_.path());
  }
  void TearDown() override { std::filesystem::current_path(previous_); }
  testsupport::TempFolder folder_;
  std::filesystem::path previous_;
};

TEST_F(SavedFolders, MissingFoldersAreMadeAndExistingOnesKept) {
  std::filesystem::create_directories("SAVED/GAMES");
  testsupport::WriteFile(std::filesystem::path("SAVED/GAMES/GAME01.SA2"), "kept");
  ASSERT_EQ(SavCreateFolders(), kErrNone);
  for (const char* f : {"SAVED", "SAVED/SHOTS", "SAVED/GAMES", "SAVED/ROUNDS", "SAVED/TEMP",
                        "SAVED/PLAYERS", "SAVED/TOURNEY"}) {
    EXPECT_TRUE(std::filesystem::is_directory(f)) << f;
  }
  EXPECT_TRUE(std::filesystem::exists("SAVED/GAMES/GAME01.SA2"));
  // A second start finds them all and succeeds.
  EXPECT_EQ(SavCreateFolders(), kErrNone);
}

TEST_F(SavedFolders, AFolderThatCannotBeMadeGives84) {
  // A file where the folder should be.
  testsupport::WriteFile(std::filesystem::path("SAVED"), "not a folder");
  EXPECT_EQ(SavCreateFolders(), 84);
}

TEST_F(SavedFolders, TheTemporaryShotFilesOfAll64PlayersGoAndNothingElse) {
  ASSERT_EQ(SavCreateFolders(), kErrNone);
  for (const char* n : {"PLR00000.TMP", "PLR00007.TMP", "PLR00063.TMP", "PLR00064.TMP", "OTHER.TMP"}) {
    testsupport::WriteFile(std::filesystem::path("SAVED/TEMP") / n, "x");
  }
  SavDeleteTempShotFiles();
  EXPECT_FALSE(std::filesystem::exists("SAVED/TEMP/PLR00000.TMP"));
  EXPECT_FALSE(std::filesystem::exists("SAVED/TEMP/PLR00007.TMP"));
  EXPECT_FALSE(std::filesystem::exists("SAVED/TEMP/PLR00063.TMP"));
  // Player numbers run 0..63: number 64 and other names stay.
  EXPECT_TRUE(std::filesystem::exists("SAVED/TEMP/PLR00064.TMP"));
  EXPECT_TRUE(std::filesystem::exists("SAVED/TEMP/OTHER.TMP"));
}

TEST(PlayerSlotTable, ClearingEmptiesAll64Entries) {
  auto& table = GamGetPlayerSlotTable();
  table[0] = {2, 17};
  table[63] = {1, 4};
  GamClearPlayerSlotTable();
  for (const GamPlayerSlot& s : table) {
    EXPECT_EQ(s.kind, 0);
    EXPECT_EQ(s.id, 0);
  }
  EXPECT_EQ(sizeof table, 256u);
}

}  // namespace
