// The look of the front-end screens: their backgrounds, the course pictures, the description
// files of the set-up lists, the role colours of the interface palette and the button-fit check.
//
// Every 640 x 480 background is a wide view of the demo course from the photo renderer,
// softened and darkened under a vertical gradient (deep green to slate), with a title band, a
// thin gold rule under it, and framed panels (rounded corners, a 2-pixel bevel light at the top
// left and dark at the bottom right, a translucent slate fill, a soft drop shadow) lying exactly
// under the screen's control areas. The panels come from one layout table per screen holding
// the screens' own coordinates, so a screen issue that adds a screen adds its table here.
//
// The texts the screens draw take their colours from palette indices; the role colours below
// give each index the screens pass a colour that reads on the panel it sits on, and
// MkTextContrastPairs lists which text colour stands on which background, for the contrast test.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/types.h"
#include "pictures.h"

// ---- palette roles -----------------------------------------------------------------------------

struct MkRoleColour {
  int index;
  std::array<uint8_t, 3> rgb;
};
// Interface palette entries the front-end screens pass, by role.
std::span<const MkRoleColour> MkInterfaceRoleColours();

// The colour a panel shows where text is drawn on it (the translucent fill over a dark
// background), and the title band's colour.
inline constexpr std::array<uint8_t, 3> kMkPanelColour = {30, 40, 50};
inline constexpr std::array<uint8_t, 3> kMkBandColour = {14, 30, 22};

// A text colour and what lies under it: a palette index, or (index -1) the panel, (-2) the
// title band or (-3) a button's face.
struct MkContrastPair {
  int text;
  int background;
  const char* where;
};
inline constexpr int kMkOnPanel = -1;
inline constexpr int kMkOnBand = -2;
// (-3) a button's face where its caption stands: the middle of the lightest face a caption
// stands on while not pressed (the push button's, buttonart.cpp).
inline constexpr int kMkOnButton = -3;
inline constexpr std::array<uint8_t, 3> kMkButtonFaceColour = {67, 90, 122};
std::span<const MkContrastPair> MkTextContrastPairs();
// The contrast ratio of two colours (relative luminance, sRGB): 1 to 21.
double MkContrastRatio(const std::array<uint8_t, 3>& a, const std::array<uint8_t, 3>& b);

// ---- screen layouts ------------------------------------------------------------------------------

struct MkPanelRect {
  int x, y, w, h;
};
// A panel whose left edge is an arc of the circle of radius `outer` around (cx, cy): inside that
// circle, cut level at top and bottom and upright at x = right.
struct MkArcPanel {
  double cx, cy, outer;
  int top, bottom, right;
};
struct MkScreenLayout {
  const char* file;        // the background's name in the main data folder
  int view;                // which rendered view it is made from (0 or 1)
  int bandTop, bandBottom; // the title band; equal: none
  std::vector<MkPanelRect> panels;
  std::vector<MkArcPanel> arcs = {};
  // A plate the screen shows only at times (a network game's follower has no buttons to stand
  // on it): left out of the background and written on its own, the background under it and its
  // shadow included, as `plateFile` (its top-left at MkPlatePictureOrigin of the plate).
  const char* plateFile = nullptr;
  MkPanelRect plate = {};
};
// Where a plate's own picture (its shadow round it included) starts on the screen.
inline constexpr MkPanelRect MkPlatePictureRect(const MkPanelRect& plate) {
  return {plate.x - 4, plate.y - 3, plate.w + 16, plate.h + 16};
}
const std::vector<MkScreenLayout>& MkScreenLayouts();

// A background from a 640 x 480 photograph and a layout.
MkImage MkDrawScreenBackground(const MkImage& photo, const MkScreenLayout& layout);
// The course picture (a reduced photograph) and the drawn flag-and-name logo.
inline constexpr int kMkCoursePictureWidth = 184;
inline constexpr int kMkCoursePictureHeight = 138;
MkImage MkDrawCoursePicture(const MkImage& photo);
MkImage MkDrawCourseLogo(const std::string& courseName);
// A section heading's strip (SYSHEAD.TGA): dark green, softened ends, a gold rule at its foot.
MkImage MkDrawSectionHeading(int width, int height);
// The options screen's page tabs' pictures (20 x 19, TABGAME.TGA and TABSOUND.TGA): a flag on a
// green for the game page, a loudspeaker with its waves for the sound page.
enum class MkTabIcon { kGame, kSound };
MkImage MkDrawTabIcon(MkTabIcon which);

// The description files of the set-up lists: name (without the extension) and text.
struct MkDescriptionFile {
  const char* name;
  const char* text;
};
std::span<const MkDescriptionFile> MkDescriptionFiles();

// ---- button fit ------------------------------------------------------------------------------------

// One button text a screen sets: the text, the picture set and type its text flags choose, the
// font current when the button is made and whether the flags ask for capitals (0x2000).
enum class MkButtonSet : u8 { kPush, kNav, kThreeState };
struct MkButtonFitRow {
  TextID text;
  MkButtonSet set;
  int type;        // 1-based, as the text flags carry it
  int font;        // the game's font id
  bool capitals;
  const char* where;
};
std::span<const MkButtonFitRow> MkButtonFitRows();
// The standard picture's size for a set and type; false when the type is outside the set.
bool MkButtonPictureSize(MkButtonSet set, int type, int* width, int* height);
// Measures `text` as the game does in the ADF font `adf` (capitals when asked): the widest line
// and the lines' height. False when the font cannot be read.
bool MkMeasureAdfText(const std::string& adf, const std::string& text, bool capitals, int* width,
                      int* height);
// Checks every row against `lines` (the English lines by TextID); the texts that do not fit,
// each "id N (where): WxH over the picture's WxH", empty when all fit.
std::vector<std::string> MkCheckButtonFit(std::span<const MkButtonFitRow> rows,
                                          const std::vector<std::string>& lines);

// ---- writing -----------------------------------------------------------------------------------------

// Renders the two views, writes the backgrounds and the description files into DATA, and the
// course pictures into COURSES\ of the start folder. False when a file cannot be written.
bool MkWriteScreenArt(const std::string& startFolder);
