/*
 * Turns the state of player, course and options into short strings and picture frames for the play
 * windows. The unit option is read once per call and passed down to one formatter, which converts
 * a 16.16 metre value and picks a layout from the low bits of the kind. A lie word goes through
 * two steps, first to a glyph and frame, then from the glyph to a text id. The code that touches
 * windows first checks that they exist, since the play screen may not be up. Nothing is kept
 * between calls, so a display changes only when its update function is called again.
 */
#include "play/gametexts.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/errors.h"
#include "core/options.h"
#include "core/setup.h"
#include "core/textids.h"
#include "course/course.h"
#include "course/cardyards.h"
#include "play/player.h"
#include "window/gadget.h"
#include "window/window.h"
#include "window/winlooks.h"

namespace {

constexpr f64 kYardsPerMetre = 1.0936133;
constexpr u16 kYardTextId = 400;
constexpr WindowID kLieIndicator = 277;
constexpr WindowID kPlanPanel = 218;
constexpr WindowID kClubText = 213;
constexpr WindowID kClubPicture = 212;
constexpr WindowID kShotSettingButton = 325;
constexpr u8 kPutter = 18;
constexpr TextID kFirstClubName = 136;
constexpr TextID kPutterName = 155;
constexpr WindowID kDistancePanel = 284;
constexpr WindowID kHeightPicture = 285;
constexpr WindowID kHeightText = 287;
constexpr WindowID kPinDistanceText = 265;

// Gives 0 for a window that does not exist, so callers can test the handle instead of asking
// twice.
WinHandle Window(WindowID wid) { return WinWindowIDExists(wid) ? WinGetWinHandleFromWindowID(wid) : 0; }

// Only the low byte, the surface, is compared; the class bits above it are ignored.
bool OnTheGreen() { return (PlrGetLie() & 0xFF) == 1; }

}  // namespace

// The value is widened to 64 bits before its sign is dropped, so the lowest i32 has a valid
// absolute value and the later multiplications by 3 and 36 cannot overflow. All conversions
// truncate rather than round. A size of 0 writes nothing, not even the terminator.
void GamFormatDistanceIn(char* text, std::size_t size, i32 distance, u16 kind, bool imperial,
                         const char* yardWord) {
  if (size == 0) return;
  text[0] = '\0';
  const bool unit = (kind & kGamDistanceNoUnit) == 0;
  const u16 layout = kind & 15;
  const i64 raw = std::llabs(static_cast<i64>(distance));
  if (!imperial) {
    const i64 metres = raw / 65536;
    int used = std::snprintf(text, size, "%d", static_cast<int>(metres));
    // Kinds 2 and 8 set a bit of 0x0A and stay in whole metres. The others here show hundredths
    // below 20 m: 819200 is 12.5 m and gives "12.50". snprintf returns the length it wanted, so
    // used must be tested against size before size - used is formed, or the subtraction would
    // wrap.
    if ((layout & 0x0A) == 0 && metres < 20 && used >= 0 && static_cast<std::size_t>(used) < size) {
      const unsigned hundredths = static_cast<unsigned>((raw % 65536) * 100 / 65536);
      used += std::snprintf(text + used, size - used, ".%02u", hundredths);
    }
    if (unit && used >= 0 && static_cast<std::size_t>(used) < size) {
      std::snprintf(text + used, size - used, " m");
    }
    return;
  }
  // d is in 16.16 yards, and feet and inches are totals, not remainders. For 3 m, raw is 196608
  // and d is 215013, giving 3 yards, 9 feet and 118 inches.
  const i64 d = static_cast<i64>(static_cast<f64>(raw) * kYardsPerMetre);
  const int yards = static_cast<int>(d / 65536);
  const int feet = static_cast<int>(3 * d / 65536);
  const int inches = static_cast<int>(36 * d / 65536);
  switch (layout) {
    // Yards start at 7 feet, feet cover 2 to 6, and anything shorter is in inches. The foot and
    // inch marks are written even when the unit word is dropped.
    case 0:
      if (feet > 6) {
        unit ? std::snprintf(text, size, "%3d %s", yards, yardWord)
             : std::snprintf(text, size, "%3d", yards);
      } else if (feet > 1) {
        std::snprintf(text, size, "%3d'", feet);
      } else {
        std::snprintf(text, size, "%2d\"", inches);
      }
      break;
    case 1:
      unit ? std::snprintf(text, size, "%3d %s", yards, yardWord)
           : std::snprintf(text, size, "%3d", yards);
      break;
    case 2:
      // The remainders are taken here: 10 m is 10 yards and 32 feet, shown as 10 yards 2', while 3
      // m is 9 feet and 118 inches, shown as 9' 10".
      if (feet >= 20) {
        unit ? std::snprintf(text, size, "%3d %s %2d'", yards, yardWord, feet % 3)
             : std::snprintf(text, size, "%3d %2d'", yards, feet % 3);
      } else {
        std::snprintf(text, size, "%2d' %2d\"", feet, inches % 12);
      }
      break;
    case 4:
      if (feet >= 2) {
        std::snprintf(text, size, "%d'", feet);
      } else {
        std::snprintf(text, size, "%2d\"", inches);
      }
      break;
    case 8:
      if (yards > 0) {
        unit ? std::snprintf(text, size, "%3d %s", yards, yardWord)
             : std::snprintf(text, size, "%3d", yards);
      } else {
        std::snprintf(text, size, "%2d'", feet);
      }
      break;
    default:
      break;  // kinds 3, 5, 6, 7 and above 8 have no layout
  }
}

// In yards only the no-unit bit of the kind matters; the layout bits are ignored. In metres the
// whole figure is shifted to 16.16, which fits an i32 up to 32767 m, and the empty yard word is
// never read on that path.
void GamFormatCourseLengthIn(char* text, std::size_t size, u16 hole, u16 tee, u16 kind, bool imperial) {
  if (imperial) {
    if ((kind & kGamDistanceNoUnit) != 0) {
      std::snprintf(text, size, "%3d", static_cast<int>(CrsGetLengthYards(hole, tee)));
    } else {
      std::snprintf(text, size, "%3d %s", static_cast<int>(CrsGetLengthYards(hole, tee)), WinGetTextFromID(kYardTextId));
    }
    return;
  }
  const i32 metres = CrsGetCourseInfo(hole == 0 ? 0 : 7, hole, tee);
  GamFormatDistanceIn(text, size, metres * 65536, kind, false, "");
}

void GamFormatCourseLength(char* text, std::size_t size, u16 hole, u16 tee, u16 kind) {
  GamFormatCourseLengthIn(text, size, hole, tee, kind, OptGetOption(11) == 1);
}

void GamFormatDistance(char* text, std::size_t size, i32 distance, u16 kind) {
  const bool imperial = OptGetOption(11) == 1;
  GamFormatDistanceIn(text, size, distance, kind, imperial,
                      imperial ? WinGetTextFromID(kYardTextId) : "");
}

// Bits 8 to 14 hold the class and the low byte the surface; bit 15 is masked off. From class 12 on
// the class alone decides, so 0x0F01 is class 15 and gives '+' with frame 14, whatever its
// surface. Below 12 the surface picks the glyph, and only surface 8 also looks at the class, for
// its frame.
GamLieGlyph GamGetLieGlyph(LieWord lie) {
  const u16 lieClass = (lie >> 8) & 0x7F;
  if (lieClass >= 12) {
    static constexpr char kByClass[] = {'0', '*', '+', ',', '-', '/'};  // classes 13 to 18
    const char glyph = lieClass >= 13 && lieClass <= 18 ? kByClass[lieClass - 13] : '.';
    return {glyph, 14};
  }
  switch (lie & 0xFF) {
    case 1: return {'1', 7};
    case 2: return {'2', 10};
    case 3: return {'3', 9};
    case 4: return {'4', 0};
    case 5: return {'5', 4};
    case 6: return {'6', 5};
    case 7: return {'7', 6};
    case 8: return {'8', static_cast<u16>(lieClass == 6 ? 3 : lieClass == 7 ? 1 : 8)};
    case 9: return {'9', 2};
    case 10: return {':', 2};
    case 11: return {';', 13};
    case 12: return {'<', 12};
    default: return {')', 0};
  }
}

TextID GamGetLieNameId(char glyph) {
  // The names follow the glyph table: the classes from the hole on, then the surfaces.
  static constexpr char kGlyphs[] = "0*+,-/.123456789:;<)";
  // The position in kGlyphs is the offset from the first lie name, so the string and the text ids
  // must keep the same order. '1' is at index 7 and yields kTxtLieInHole + 7.
  for (u16 i = 0; kGlyphs[i] != '\0'; ++i) {
    if (kGlyphs[i] == glyph) return static_cast<TextID>(kTxtLieInHole + i);
  }
  return kTxtLieUnknown;
}

TextID GamGetLieName(LieWord lie) {
  const GamLieGlyph shown = GamGetLieGlyph(lie);
  // Class 12 and all classes from 19 up share '.', so the class has to be read again to tell trees
  // and water from the rest.
  if (shown.glyph == '.') {
    switch ((lie >> 8) & 0x7F) {
      case 19: return kTxtLieTrees;
      case 21: return kTxtLieWater;
      default: break;
    }
  }
  return GamGetLieNameId(shown.glyph);
}

// The picture and the text are independent: a missing text window still leaves the frame updated.
void GamShowLieIndicator(WindowID wid, LieWord lie) {
  const GamLieGlyph shown = GamGetLieGlyph(lie);
  if (WinWindowIDExists(kLieIndicator)) WinSetWindowAnimFrameFromWindowID(kLieIndicator, shown.frame);
  if (!WinWindowIDExists(wid)) return;
  // Our fonts hold letters, not lie pictures: the window shows the lie's name.
  char text[48];
  std::snprintf(text, sizeof text, "%s", WinGetTextFromID(GamGetLieName(lie)));
  WinReplaceWindowString(WinGetWinHandleFromWindowID(wid), text);
}

ErrorCode GamUpdateClubText() {
  const u8 club = PlrGetClub();
  char text[64];
  // The putter needs its own case because 136 + 18 would give text 154, not 155.
  if (club == kPutter) {
    std::snprintf(text, sizeof text, "%s", WinGetTextFromID(kPutterName));
  } else {
    std::snprintf(text, sizeof text, " %s ", WinGetTextFromID(static_cast<TextID>(kFirstClubName + club)));
  }
  const WinHandle window = Window(kClubText);
  // The picture is changed only after the text was set, so a failure here or in the next step
  // leaves the old picture in place.
  if (window == 0) return kErrBadWindowHandle;
  if (const ErrorCode error = WinReplaceWindowString(window, text); error != kErrNone) return error;
  if (WinWindowIDExists(kClubPicture)) WinSetWindowAnimFrameFromWindowID(kClubPicture, PlrGetClubClass(club));
  return kErrNone;
}

void GamUpdateClubTextColour() {
  const u16 on = PlrGetDetail(kPlrDetailShotSettingFlag, 0) == 1 ? 1 : 0;
  if (WinWindowIDExists(kShotSettingButton)) {
    WinSendMessageToWindowID(kShotSettingButton, kWmCommand, kGadRadioSetState, on);
  }
  if (const WinHandle text = Window(kClubText); text != 0) WinSetTextColour(text, on != 0 ? 14 : 20);
}

void GamShowDistanceToHole() {
  // With its picture and text: they may have been hidden with the play window.
  if (WinWindowIDExists(kDistancePanel)) WinSendMessageToWindowID(kDistancePanel, kWmShow, 1, 0);
  WorldPos ball{};
  PlrGetBallPosition(&ball);
  const i32 height = CrsHeightAbovePin(&ball);
  if (WinWindowIDExists(kHeightPicture)) {
    // The frame alone carries the direction, because the formatter drops the sign of the height
    // written below.
    WinSetWindowAnimFrameFromWindowID(kHeightPicture, height >= 1 ? 2 : height == 0 ? 1 : 0);
  }
  char text[32];
  if (const WinHandle window = Window(kHeightText); window != 0) {
    GamFormatDistance(text, sizeof text, height, kGamDistanceNoUnit | 4);
    WinReplaceWindowString(window, text);
  }
  if (const WinHandle window = Window(kPinDistanceText); window != 0) {
    // The two kinds differ only in imperial units, where 4 gives feet or inches and 1 gives yards;
    // in metres both show hundredths below 20 m.
    GamFormatDistance(text, sizeof text, PlrGetDistanceToPin(), OnTheGreen() ? 4 : 1);
    WinReplaceWindowString(window, text);
  }
}

// Course 3, hole 7 gives "GENERAL\PLAN07.P24" in folder 2 when installed, otherwise
// "course03\GENERAL\PLAN07.P24" in folder 7.
GamPlanPicturePath GamGetPlanPicturePath(bool installed, u32 course, u16 hole) {
  GamPlanPicturePath path{};
  char name[32];
  std::snprintf(name, sizeof name, "%s%s%02u.P24", "GENERAL\\", "PLAN",
                static_cast<unsigned>(hole % 100));
  if (installed) {
    path.dataFolder = 2;
    std::snprintf(path.name, sizeof path.name, "%s", name);
    return path;
  }
  // "coursexx\" with its last three characters replaced by the course number and "\".
  char folder[16] = "coursexx\\";
  // The remainder keeps the number to two digits, so digits, backslash and terminator fill exactly
  // the 4 bytes allowed from the first 'x' on.
  std::snprintf(folder + std::strlen(folder) - 3, 4, "%02u\\", static_cast<unsigned>(course % 100));
  path.dataFolder = 7;
  std::snprintf(path.name, sizeof path.name, "%s%s", folder, name);
  return path;
}

ErrorCode GamLoadPlanPicture() {
  const u32 course = CrsGetCurrentCourse();
  const GamPlanPicturePath path =
      GamGetPlanPicturePath(SetupIsCourseInstalled(course) != 0, course, CrsGetCurrentHole());
  // No panel counts as success, unlike the club text, where a missing window is an error.
  if (!WinWindowIDExists(kPlanPanel)) return kErrNone;
  const WinHandle panel = WinGetWinHandleFromWindowID(kPlanPanel);
  return WinSetWindowBitmap(panel, path.dataFolder, path.name, 0);
}
