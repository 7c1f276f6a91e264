/*
 * Builds the main menu: one screen window holding the text entries of a table and a quit button.
 * The public creator sets the entry font around the build and sets the small font afterwards, on
 * failure too. The first error ends the build and goes back to the caller.
 */
#include "screens/mainmenu.h"

#include <array>

#include "core/errors.h"
#include "core/textids.h"
#include "display/font.h"
#include "screens/frontend.h"
#include "window/window.h"

namespace {

constexpr WindowID kMainMenu = 2;
constexpr u16 kMainMenuClass = 207;
constexpr u16 kFontEntries = kFontFutBcn10;

// The entries in their order of creation. Options and hall of fame sit apart, lower, in the
// quieter second colour pair.
constexpr std::array<GscControl, 8> kEntries = {{
    {6000, 171, 93, 289, 105, 16, kWsEnabled, 0, kTxtMainTournament, kGscMenuEntryFlags, 32, 31},
    {3, 37, 124, 156, 105, 16, kWsEnabled, 0, kTxtMainQuickStart, kGscMenuEntryFlags, 32, 31},
    {4, 38, 98, 216, 105, 16, 0, 4, kTxtMainPractice, kGscMenuEntryFlags, 32, 31},
    {5, 39, 112, 176, 105, 16, 0, 1, kTxtMainSingleRound, kGscMenuEntryFlags, 32, 31},
    {6, 40, 91, 254, 105, 16, 0, 1, kTxtMainNetwork, kGscMenuEntryFlags, 32, 31},
    {7, 41, 100, 325, 105, 16, kWsEnabled, 14, kTxtMainOptions, kGscMenuEntryFlags, 32, 47},
    {8, 42, 111, 345, 105, 16, 0, 4, kTxtMainHallOfFame, kGscMenuEntryFlags, 32, 47},
    {9, 43, 103, 196, 105, 16, 0, 1, kTxtMainLoad, kGscMenuEntryFlags, 32, 31},
}};
constexpr GscControl kQuitButton = {10, 44, 532, 454, 0, 0, kWsEnabled, 0, kTxtQuitGame,
                                    kGscNavButtonFlags, 32, 31};

ErrorCode Build() {
  WinHandle screen = 0;
  if (const ErrorCode error =
          GscCreateScreenWindow(kMainMenu, kMainMenuClass, kWsEnabled, 8, "MENUBACK.TGA", &screen);
      error != kErrNone) {
    return error;
  }
  // Table order is creation order, not the order on screen: the first entry stands at y 289, the
  // second at y 156. Entries whose style is 0 are created without kWsEnabled.
  for (const GscControl& entry : kEntries) {
    if (const ErrorCode error = GscCreateTextControl(screen, entry); error != kErrNone) return error;
  }
  GscFeedSound();
  return GscCreateButton(screen, kQuitButton, GscButtonKind::kNav);
}

}  // namespace

// Build hands its error back instead of leaving early, so the small font is set on both paths.
ErrorCode GscCreateMainMenu() {
  ScrSetFont(kFontEntries);
  const ErrorCode error = Build();
  ScrSetFont(kFontSmall);
  return error;
}
