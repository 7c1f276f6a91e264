#include "screens/savescreen.h"

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "core/automsg.h"
#include "core/errors.h"
#include "core/textids.h"
#include "course/course.h"
#include "display/font.h"
#include "display/screen.h"
#include "play/game.h"
#include "sim/matchsettings.h"
#include "play/player.h"
#include "play/savedgames.h"
#include "screens/frontend.h"
#include "screens/matchsetup.h"
#include "screens/playscreen.h"
#include "screens/scorecard.h"
#include "window/buttons.h"
#include "window/dialogue.h"
#include "window/gadget.h"
#include "window/winclasses.h"
#include "window/wingeom.h"
#include "window/winloop.h"
#include "window/winlooks.h"
#include "window/window.h"
#include "window/winclassids.h"
#include "play/courseplay.h"
#include "platform/statereset.h"

namespace {

constexpr u16 kScreenClass = kWcSaveScreen;
constexpr u16 kPanelClass = kWcPanel;
constexpr u16 kListClass = kWcRadioGroup;
constexpr u16 kSlotClass = kWcSaveSlotFrame;
constexpr u16 kBackLoadClass = kWcSaveScreenBack;
constexpr u16 kSaveClass = kWcSaveGameButton;
constexpr u16 kBackSaveClass = kWcSaveScreenCancel;
constexpr u16 kSwitchClass = kWcMatchLoadButton;
constexpr u16 kTextClass = kWcText;
constexpr u16 kFontTitle = kFontFutXb14Italic;
constexpr u16 kFontSubtitle = kFontFutBcn14;
constexpr u16 kFontList = kFontFutBcn12;
constexpr u16 kFontDetails = kFontFutBcn10;
constexpr u16 kBusyCursor = 8;
constexpr u16 kNone = 0xFFFF;
constexpr u16 kSlotCount = 4;
constexpr u16 kNameWidth = 470;    // from x 86 to the box's right edge less its frame

u16 g_loadSlot = kNone;
u16 g_saveSlot = kNone;
u16 g_mode = 0;
// Which slots hold a game, as the list found them; the load button, which follows the choice.
bool g_used[4] = {};
WinHandle g_loadButton = 0;
const StateReset kSaveScreenReset(kStateLayerScreens, [] {
  g_loadSlot = g_saveSlot = kNone;
  g_mode = 0;
  for (bool& used : g_used) used = false;
  g_loadButton = 0;
});

bool Tournament() { return MatchGetExtOption(kMoTournament) != 0; }

u16 TextWidth(const std::string& text) {
  u16 w = 0, h = 0;
  return ScrGetTextExtent(text.c_str(), &w, &h) == kErrNone ? w : 0xFFFF;
}

// A slot's texts only draw: disabled, they let the pointer through to their slot box, whose
// click chooses the slot (enabled, they took the click over most of the box, and the slot
// stayed unchosen).
ErrorCode Label(WinHandle parent, u16 x, u16 y, const std::string& text, u8 ink, u8 paper,
                u16 flags = 0xA00) {
  WinHandle hwnd = 0;
  if (const ErrorCode error =
          WinCreateWindow(&hwnd, WinGetUniqueWindowID(), kTextClass, 0, x, y, 0, 0, parent, 0);
      error != kErrNone) {
    return error;
  }
  const ErrorCode error = WinSetWindowString(hwnd, text.c_str(), flags);
  WinSetTextColours(hwnd, ink, paper);
  return error;
}

std::string LabelText(TextID id, bool trailingBlank = false) {
  return std::string(WinGetTextFromID(id)) + (trailingBlank ? " : " : " :");
}

void DestroyScreen() {
  if (WinWindowIDExists(kSaveScreen) == 0) return;
  WinHandle screen = WinGetWinHandleFromWindowID(kSaveScreen);
  WinDestroyWindow(&screen);
}

// The plate at the lower right holds the mode's button over Back, one width and one left edge:
// both are the wide tab (three-state type 2), so Load or Save and Back read as one column. Load
// and Back share a procedure and are told apart by their window id, Back being 2009.
constexpr u16 kPlateX = 490;
constexpr u16 kWideTab = 0x1210;

ErrorCode CreateButtons(WinHandle panel, u16 mode) {
  ScrSetFont(kFontDetails);
  ErrorCode error = kErrNone;
  if (mode == 0) {
    error = GscCreateButton(panel, {0, kBackLoadClass, kPlateX, 378, 0, 0, kWsEnabled, 0, kTxtStart,
                                    kWideTab, 32, 47},
                            GscButtonKind::kThreeState, &g_loadButton);
    if (error == kErrNone) {
      error = GscCreateTextControl(panel, {0, kTextClass, 71, 378, 199, 18, kWsEnabled, 0,
                                           Tournament() ? kTxtLoadTournamentNote : kTxtLoadGameNote,
                                           0x1800, 32, 61});
    }
    if (error == kErrNone) {
      error = GscCreateButton(panel, {kSaveKindSwitch, kSwitchClass, 270, 377, 0, 0, kWsEnabled, 0,
                                      kTxtSwitchLoadMode, 0x1210, 32, 33},
                              GscButtonKind::kPush);
    }
  } else {
    error = GscCreateButton(panel, {0, kSaveClass, kPlateX, 378, 0, 0, kWsEnabled, 0, kTxtSave,
                                    kWideTab, 32, 47},
                            GscButtonKind::kThreeState);
  }
  if (error == kErrNone) {
    error = GscCreateButton(panel, {kSaveBack, mode == 0 ? kBackLoadClass : kBackSaveClass, kPlateX,
                                    421, 0, 0, kWsEnabled, 0, kTxtBack, kWideTab, 32, 47},
                            GscButtonKind::kThreeState);
  }
  return error;
}

}  // namespace

std::string GscJoinSlotNames(const std::vector<std::string>& names, u16 width) {
  // Every name when all of them fit; else the longest run that still fits with the closing
  // ", ...", which says that more players follow (it once closed every list, two players' too).
  std::string all;
  for (const std::string& name : names) all = all.empty() ? name : all + ", " + name;
  if (TextWidth(all) <= width) return all;
  std::string shown;
  for (const std::string& name : names) {
    const std::string next = shown.empty() ? name : shown + ", " + name;
    if (TextWidth(next + ", ...") > width) break;
    shown = next;
  }
  return shown.empty() ? "..." : shown + ", ...";
}

// A used slot's texts on its slate box (52): gold labels, the players' names in the normal text
// colour and the values in the details' light grey, as the hall of fame's details show their
// values; each reads at 4.5:1 or better on the slate (the brown labels and black names of the
// original colours, 45 and 31, all but vanished into it).
constexpr u8 kSavSlotGround = 52;
constexpr u8 kSavChosenFrame = 20;       // the titles' gold
constexpr i16 kSavChosenFrameWidth = 3;
constexpr u8 kSavSlotLabel = 47;
constexpr u8 kSavSlotNames = 32;
constexpr u8 kSavSlotValue = 18;

u16 GscGetRememberedLoadSlot() { return g_loadSlot; }
WinHandle GscGetLoadButton() { return g_loadButton != 0 && WinIsValidHandle(g_loadButton) != 0 ? g_loadButton : 0; }
u16 GscGetRememberedSaveSlot() { return g_saveSlot; }

ErrorCode GscShowSavedGameDetails(WinHandle list, u16 slot) {
  const u16 y0 = static_cast<u16>(61 + 79 * slot);
  WinHandle box = 0;
  if (const ErrorCode error = WinCreateWindow(&box, static_cast<WindowID>(kSaveFirstSlot + slot),
                                              kSlotClass, kWsEnabled, 71, y0, 514, 75, list, 24);
      error != kErrNone) {
    return error;
  }
  GadSetRectInfo(box, kGadRectBevelled, 52, 60);
  // The chosen slot's mark: a gold frame over the box's rim, shown while the slot is selected
  // (the bevel's middle line alone, dark for the chosen slot, was not seen to change).
  WinHandle mark = 0;
  if (const ErrorCode error = WinCreateWindow(&mark, WinGetUniqueWindowID(), kWcRect, kWsHidden, 71, y0, 514, 75, box, 0);
      error != kErrNone) {
    return error;
  }
  GadSetRectInfo(mark, kGadRectFramed, kSavChosenFrame, kSavChosenFrameWidth);
  GameRecord record;
  const bool read = SavReadSavedGame(slot, &record, 0) == kErrNone && record.playerCount != 0;
  if (slot < kSlotCount) g_used[slot] = read;
  if (!read) {
    if (g_saveSlot == kNone) g_saveSlot = slot;
    ScrSetFont(kFontList);
    char text[128];
    std::snprintf(text, sizeof text, "%s", WinGetTextFromID(kTxtEmptySlot));
    const ErrorCode error = Label(box, 430, static_cast<u16>(y0 + 49), text, 32, kSavSlotGround, 0x2A00);
    return error;
  }
  if (g_loadSlot == kNone) g_loadSlot = slot;
  ScrSetFont(kFontDetails);
  const bool tournament = Tournament();
  // First line: what is played, then the players' names.
  std::string lead;
  if (tournament) {
    const i32 level = MatchGetExtOption(kMoTournamentLevel);
    char text[128];
    std::snprintf(text, sizeof text, "%s %s : %d %s",
                  WinGetTextFromID(static_cast<TextID>(kTxtLevelBeginner + (level >= 0 && level <= 2 ? level : 0))),
                  WinGetTextFromID(kTxtPlayers), static_cast<int>(MatchGetExtOption(kMoFieldSize)),
                  WinGetTextFromID(kTxtPlayers));
    lead = text;
  } else {
    lead = LabelText(kTxtPlayers, true);
  }
  ErrorCode error = Label(box, 86, static_cast<u16>(y0 + 9), lead, kSavSlotLabel, kSavSlotGround);
  std::vector<std::string> names;
  const u16 count = tournament ? static_cast<u16>(std::min<i32>(record.playerCount, MatchGetExtOption(kMoGroupSize)))
                               : record.playerCount;
  for (u16 i = 0; i < count && i < kGameNameCount; ++i) names.emplace_back(record.names[i].data());
  // The names stand a blank's width after the lead, which for a tournament ends in its count of
  // players ("16 Players"), not in the separator a game's lead ends in.
  const u16 leadWidth = TextWidth(tournament ? lead + " " : lead);
  if (error == kErrNone) {
    error = Label(box, static_cast<u16>(86 + leadWidth), static_cast<u16>(y0 + 9),
                  GscJoinSlotNames(names, static_cast<u16>(kNameWidth - leadWidth)), kSavSlotNames, kSavSlotGround);
  }
  // The rule under it.
  WinHandle rule = 0;
  if (error == kErrNone) {
    error = WinCreateWindow(&rule, WinGetUniqueWindowID(), kWcRect, 0, 85, static_cast<u16>(y0 + 26), 487, 1, box, 0);
    if (error == kErrNone) GadSetRectInfo(rule, kGadRectFilled, 32, 0);
  }
  // The counts are read while the preview leaves the game's own settings current.
  u16 played = 0, next = 0;
  SavGetSummaryCounts(record, &played, &next);
  char value[64];
  const u16 y1 = static_cast<u16>(y0 + 34), y2 = static_cast<u16>(y0 + 49);
  if (error == kErrNone) error = Label(box, 85, y1, LabelText(kTxtCourseNameLabel), kSavSlotLabel, kSavSlotGround);
  if (error == kErrNone) error = Label(box, 140, y1, record.courseName.data(), kSavSlotValue, kSavSlotGround);
  if (tournament) {
    std::snprintf(value, sizeof value, "%u / %u",
                  static_cast<unsigned>(MatchGetOption(kMoRounds) - MatchGetOption(kMoRoundsLeft)),
                  static_cast<unsigned>(MatchGetOption(kMoRounds)));
    if (error == kErrNone) error = Label(box, 240, y1, LabelText(kTxtRoundsLabel), kSavSlotLabel, kSavSlotGround);
  } else {
    std::snprintf(value, sizeof value, "%2u", static_cast<unsigned>(played));
    if (error == kErrNone) error = Label(box, 240, y1, LabelText(kTxtHolesPlayedLabel), kSavSlotLabel, kSavSlotGround);
  }
  if (error == kErrNone) error = Label(box, 328, y1, value, kSavSlotValue, kSavSlotGround);
  if (error == kErrNone) {
    error = Label(box, 409, y1, LabelText(tournament ? kTxtTournamentFormatLabel : kTxtGameFormatLabel), kSavSlotLabel, kSavSlotGround);
  }
  if (error == kErrNone) {
    error = Label(box, 500, y1, WinGetTextFromID(static_cast<TextID>(kTxtFormatStrokePlay + (record.format % 3))), kSavSlotValue, kSavSlotGround);
  }
  if (error == kErrNone) error = Label(box, 85, y2, LabelText(kTxtTeeLabel), kSavSlotLabel, kSavSlotGround);
  if (error == kErrNone) {
    error = Label(box, 140, y2, WinGetTextFromID(static_cast<TextID>(kTxtTeeWomen + (record.tee % 5))), kSavSlotValue, kSavSlotGround);
  }
  std::snprintf(value, sizeof value, "%2u", static_cast<unsigned>(tournament ? played : next));
  if (error == kErrNone) {
    error = Label(box, 240, y2, LabelText(tournament ? kTxtHolesPlayedLabel : kTxtNextHoleLabel), kSavSlotLabel, kSavSlotGround);
  }
  if (error == kErrNone) error = Label(box, 328, y2, value, kSavSlotValue, kSavSlotGround);
  if (error == kErrNone) error = Label(box, 409, y2, LabelText(kTxtDateLabel), kSavSlotLabel, kSavSlotGround);
  const std::time_t when = static_cast<std::time_t>(record.savedAt);
  const std::tm* date = std::gmtime(&when);
  if (date == nullptr || std::strftime(value, sizeof value, "%b %d, %y", date) == 0) value[0] = 0;
  if (error == kErrNone) error = Label(box, 500, y2, value, kSavSlotValue, kSavSlotGround);
  return error;
}

ErrorCode GscBuildSaveScreen(u16 mode) {
  const bool tournament = Tournament();
  g_mode = mode;
  g_loadSlot = kNone;
  g_saveSlot = kNone;
  g_loadButton = 0;
  MatchSaveSettings();
  WinHandle screen = 0;
  if (WinWindowIDExists(kSaveScreen) != 0) {
    screen = WinGetWinHandleFromWindowID(kSaveScreen);
    const WindowID old = WinWindowIDExists(kSaveGamesPanel) != 0 ? kSaveGamesPanel : kSaveTourneyPanel;
    if (WinWindowIDExists(old) != 0) {
      WinHandle panel = WinGetWinHandleFromWindowID(old);
      WinDestroyWindow(&panel);
    }
  } else {
    ScreenSetPreviousID(ScreenGetCurrentID());
    if (const ErrorCode error = GscCreateScreenWindow(kSaveScreen, kScreenClass, kWsEnabled, 2,
                                                      "SAVESCRN.TGA", &screen);
        error != kErrNone) {
      MatchRestoreSettings();
      return error;
    }
    // Keys go to the window the pointer last pointed at: the menu entry that opened this screen
    // is gone, and the score card's Save button stands hidden under it. Until the pointer moves,
    // Esc must reach this screen's own procedure, which clicks Back.
    WinSetFocusWindow(screen);
  }
  WinHandle panel = 0;
  ErrorCode error = WinCreateWindow(&panel, tournament ? kSaveTourneyPanel : kSaveGamesPanel,
                                    kPanelClass, kWsEnabled, 0, 0, 640, 480, screen, 13);
  if (error == kErrNone) {
    ScrSetFont(kFontTitle);
    WinHandle title = 0;
    error = GscCreateTextControl(panel, {0, kTextClass, 64, 12, 0, 0, kWsEnabled, 0,
                                         tournament ? kTxtSaveTournamentsTitle : kTxtSaveGamesTitle,
                                         0x1800, 20, 89},
                                 &title);
    if (error == kErrNone) {
      u16 x = 0, y = 0, w = 0, h = 0;
      WinGetWindowRect(title, &x, &y, &w, &h);
      ScrSetFont(kFontSubtitle);
      error = GscCreateTextControl(panel, {0, kTextClass, static_cast<u16>(x + w + 8), 12, 0, 0,
                                           kWsEnabled, 0,
                                           tournament ? kTxtSaveTournamentsSubtitle : kTxtSaveGamesSubtitle,
                                           0x1800, 20, 89});
    }
  }
  WinHandle list = 0;
  ScrSetFont(kFontList);
  if (error == kErrNone) {
    error = WinCreateWindow(&list, kSaveSlotList, kListClass, kWsEnabled, 71, 61, 514, 316, panel, 4);
  }
  for (u16 k = 0; k < kSlotCount && error == kErrNone; ++k) {
    GscFeedSound();
    error = GscShowSavedGameDetails(list, k);
  }
  // The summaries loaded their games' settings: the game's own come back before the buttons.
  MatchRestoreSettings();
  if (error == kErrNone) error = CreateButtons(panel, mode);
  if (error == kErrNone) {
    const u16 remembered = mode == 0 ? g_loadSlot : g_saveSlot;
    const WindowID chosen = static_cast<WindowID>(kSaveFirstSlot + (remembered == kNone ? 0 : remembered));
    WinSendMessageToWindowID(chosen, kWmSelect, 0, 0);
  }
  ScrSetFont(kFontSmall);
  return error;
}

ErrorCode GscOpenSaveScreen(u16 mode) { return GscBuildSaveScreen(mode); }
ErrorCode GscOpenTournamentSaveScreen(u16 mode) { return GscBuildSaveScreen(mode); }

// ---- controls --------------------------------------------------------------------------------------

namespace {

// The slot box's first child is its chosen mark (a frame of class 20).
void ShowChosenMark(WinHandle box, bool shown) {
  u16 count = 0;
  const u16* slots = WinGetChildSlots(box, &count);
  if (slots == nullptr || count == 0 || slots[0] == 0 || !WinIsValidHandle(slots[0]) ||
      WinGetWindowClass(slots[0]) != kWcRect) {
    return;
  }
  WinSendMessage(slots[0], shown ? kWmShow : kWmHide, 0, 0);
}

}  // namespace

i16 GwpSaveSlotFrameProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  switch (msg) {
    case kWmLeftUp:
      if ((WinGetWindowStyle(hwnd) & kWsSelected) == 0) {
        WinSendMessage(WinGetParent(hwnd), kWmCommand, kGadRadioSelect, hwnd);
        WinRepaintAll();
      }
      return 0;
    case kWmSelect: {
      WinDefWindowProc(hwnd, msg, wParam, lParam);
      GadSetRectInfo(hwnd, kGadRectBevelled, 52, 31);
      ShowChosenMark(hwnd, true);
      // Loading wants a game: the start button greys while an empty slot is chosen.
      const u16 slot = static_cast<u16>(WinGetWindowIDFromWinHandle(hwnd) - kSaveFirstSlot);
      if (const WinHandle load = GscGetLoadButton(); load != 0 && slot < kSlotCount) {
        WinSendMessage(load, g_used[slot] ? kWmEnable : kWmDisable, 0, 0);
      }
      return 0;
    }
    case kWmDeselect:
      WinDefWindowProc(hwnd, msg, wParam, lParam);
      GadSetRectInfo(hwnd, kGadRectBevelled, 52, 60);
      ShowChosenMark(hwnd, false);
      return 0;
    case kWmEnable:
      return WinDefWindowProc(hwnd, msg, wParam, lParam);
    default:
      return GadRectProc(hwnd, msg, wParam, lParam);
  }
}

i16 GwpSaveScreenBackProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  const i16 result = WinThreeStateButtonProc(hwnd, msg, wParam, lParam);
  if (msg != kWmLeftUp) return result;
  if (WinGetWindowIDFromWinHandle(hwnd) != kSaveBack) {
    // Load: the chosen game goes on from its next hole.
    ScrSetCursor(kBusyCursor);
    const bool loaded = SavLoadGameFromDialog() == kErrNone;
    if (!loaded) {
      PlrClearAll(1);
      GamBeep(3);
    }
    ScrSetCursor(0);
    WinResetPointerWindow();
    WinRepaintAll();
    return 0;
  }
  // Back.
  if (ScreenGetPreviousID() == kScrMainMenu) {
    GamEnterMainMenu();
  } else {
    MatchSetExtOption(kMoTournament, 1);
    MatchRestoreSettings();
    WinSendMessage(hwnd, kWmDisable, 0, 0);
    ScrSetCursor(kBusyCursor);
    CrsLoadCourseData(CrsGetCurrentCourse() != 0 ? CrsGetCurrentCourse() : 3);
    if (const ErrorCode error = GscCreateTournamentScreen(); error != kErrNone) ErrFatalError(error);
    GamEnterTournamentScreen();
  }
  DestroyScreen();
  ScrSetCursor(0);
  WinResetPointerWindow();
  return 0;
}

i16 GwpSaveScreenCancelProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  const i16 result = WinThreeStateButtonProc(hwnd, msg, wParam, lParam);
  if (msg != kWmLeftUp) return result;
  WinSetFocusWindow(0);
  MatchRestoreSettings();
  const WindowID back = ScreenGetPreviousID();
  if (back != 0 && WinWindowIDExists(back) != 0) {
    WinSendMessageToWindowID(back, kWmEnable, 0, 0);
    WinSendMessageToWindowID(back, kWmShow, 0, 0);
    ScreenSetCurrentID(back);
  }
  DestroyScreen();
  if (Tournament() && back != 0 && WinWindowIDExists(back) != 0) {
    WinPostDelayedMessage(kScdTimerMs, WinGetWinHandleFromWindowID(back), kScdTimerMessage, 0, 0);
  }
  WinResetPointerWindow();
  WinRepaintAll();
  return 0;
}

i16 GwpSaveGameButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  const i16 result = WinThreeStateButtonProc(hwnd, msg, wParam, lParam);
  if (msg != kWmLeftUp) return result;
  SavSaveGameFromDialog();
  WinRepaintAll();
  return 0;
}
