// The front-end screens' look: backgrounds, course pictures, description files, role colours
// and the button-fit check.
#include "screenart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

#include "buttonart.h"
#include "cameras.h"
#include "core/textids.h"
#include "coursemodel.h"
#include "files.h"
#include "fonts.h"
#include "render.h"
#include "scoreart.h"
#include "uiart.h"

namespace {

using Rgb3 = std::array<uint8_t, 3>;

// ---- palette roles ----------------------------------------------------------------------------

constexpr MkRoleColour kRoles[] = {
    {6, {30, 40, 50}},      // list rows and description boxes: the panel's own colour
    {12, {160, 164, 170}},  // frames; lines not chosen
    {20, {255, 204, 48}},   // highlight: the pointer is over it
    {22, {150, 226, 130}},  // the chosen line when the pointer leaves it
    {31, {24, 34, 42}},     // the main menu's panel under its entries
    {32, {246, 242, 230}},  // normal text
    {33, {190, 222, 255}},  // a push button's lit text (pale blue, light enough on the button's face)
    {35, {255, 224, 140}},  // chosen rows and shown values
    {46, {224, 230, 234}},  // list rows
    // A label under the pointer: the buttons' second text colour and the texts that light up
    // (the drop panel's, the new-player button's). Light, so that it reads on a button's face.
    {47, {255, 230, 130}},
    {48, {232, 236, 222}},  // course list lines
    {52, {92, 104, 120}},   // label tabs and frames; disabled rows' text
    {53, {250, 250, 246}},  // list headings
    {54, {20, 24, 30}},     // disabled rows
    {56, {150, 160, 176}},  // light frames
    {58, {255, 255, 255}},  // frame highlights
    {60, {70, 80, 96}},     // frames not chosen
    {61, {44, 58, 72}},     // label tabs of the tournament set-up
    {62, {16, 24, 32}},     // value boxes; the score card's grid cells
    {68, {40, 70, 60}},     // the par row's second colour
    // The score card's scores against par, from 3 or more under ("G") to 3 or more over
    // ("M"): warm and bright under par, white at par, cooling to blue and violet over it.
    {71, {255, 128, 255}},
    {72, {255, 120, 110}},
    {73, {255, 190, 90}},
    {74, {240, 240, 232}},
    {75, {150, 205, 255}},
    {76, {120, 160, 255}},
    {77, {190, 150, 240}},
    {89, kMkBandColour},    // under headings: the title band
    {90, {200, 236, 200}},  // the par row's figures
    {91, {236, 214, 140}},  // gold headings
    {92, {18, 26, 22}},     // under gold headings
    {93, {214, 226, 240}},  // stored players' lines
    {95, {200, 232, 200}},  // recorded rounds' lines
    {18, {226, 230, 236}},  // details values
    {25, {236, 214, 140}},  // best scores in the details
    {28, {150, 164, 178}},  // details labels
    // Holes out of play, by par: cool tints. Green and amber mark what is chosen on the play
    // options screen, so a par 5 in green read as a hole still in play.
    {85, {150, 196, 236}},  // par 3
    {86, {196, 204, 214}},  // par 4
    {87, {210, 188, 246}},  // par 5
    {97, {240, 210, 170}},  // computer golfers' lines
    // The network screens.
    {3, {255, 236, 160}},   // the network name while it is typed
    {63, {30, 40, 50}},     // the lobby's list lines: the panel's own colour
    // The network game: the creation panel's box and its labels, the game room's creator line,
    // the chat's entries and option labels.
    {14, {255, 214, 120}},  // the game's creator in the room's member list
    {19, {255, 236, 160}},  // the chat entry's text while it is typed
    {36, {30, 40, 50}},     // under the chat's option labels: the panel
    {51, {236, 240, 232}},  // the lobby and room chat entry
    {55, {16, 22, 28}},     // under the lobby and room chat entry
    {65, {200, 212, 224}},  // under the creation panel's labels and the prompt's tab; the prompt's label
    {69, {24, 32, 44}},     // the creation panel's and the address prompt's frames and dark texts
    {70, {226, 232, 240}},  // under the creation panel's number of players and name, the prompt's field
    {81, {200, 224, 240}},  // the chat's option labels and the lobby's chat choice
};

// Text colours and what lies under them on the screens these pictures serve. Disabled rows
// (52 on 54) are left out: a control that cannot be used is meant to recede.
constexpr MkContrastPair kPairs[] = {
    {32, 31, "main menu entries"},
    {20, 31, "main menu entry under the pointer"},
    {32, 89, "the options' page tabs"},
    {32, kMkOnPanel, "labels and values on a panel"},
    {20, kMkOnBand, "screen titles and subtitles"},
    {20, 89, "titles over their own background"},
    {53, kMkOnPanel, "list headings"},
    {53, 89, "headings over their own background"},
    {91, 92, "gold headings"},
    {32, 52, "label tabs"},
    {32, 61, "tournament labels"},
    {35, 62, "value boxes"},
    {35, 6, "chosen rows"},
    {20, 6, "rows and description under the pointer"},
    {46, 6, "list rows"},
    {48, 6, "course lines"},
    {22, 6, "the chosen line"},
    {20, kMkOnPanel, "description boxes (drawn unfilled; 52 only shades the letters' edges)"},
    {93, kMkOnPanel, "stored players"},
    {95, kMkOnPanel, "recorded rounds"},
    {12, kMkOnPanel, "lines not chosen"},
    {32, kMkOnButton, "button captions"},
    {47, kMkOnButton, "button captions under the pointer"},
    {33, kMkOnButton, "push button captions under the pointer"},
    {71, 62, "score card: 3 or more under par"},
    {72, 62, "score card: eagle"},
    {73, 62, "score card: birdie"},
    {74, 62, "score card: par"},
    {75, 62, "score card: bogey"},
    {76, 62, "score card: double bogey"},
    {77, 62, "score card: 3 or more over par"},
    {20, 62, "score card: other cells"},
    {90, 62, "score card: par and stroke index"},
    {32, 62, "score card: names and labels"},
    {93, 62, "score card: computer golfers' names"},
    {95, 62, "score card: recorded rounds' names"},
    {53, 89, "score card: column headings on the top bar"},
    {18, 62, "score card: status line"},
    {18, kMkOnPanel, "player details values"},
    {28, kMkOnPanel, "player details labels"},
    {85, kMkOnPanel, "par 3 holes out of play"},
    {86, kMkOnPanel, "par 4 holes out of play"},
    {87, kMkOnPanel, "par 5 holes out of play"},
    {97, 6, "computer golfers' lines"},
    {3, 92, "network name while typed"},
    {32, 92, "connection screen choices"},
    {58, 52, "the current link"},
    {58, 6, "the link's name"},
    {32, 68, "the web announcement choice"},
    {28, kMkOnPanel, "lobby headings, lobby and game box names"},
    {46, 63, "lobby user lines"},
    {20, 63, "lobby line under the pointer"},
    {81, kMkOnPanel, "lobby chat choice"},
    {65, 69, "address prompt label"},
    {48, 54, "chat rows"},
    {75, 54, "chat: another player's name"},
    {25, 54, "chat: this player's name"},
    {19, 54, "chat entry while typed"},
    {51, 55, "lobby and room chat entry"},
    {81, 36, "chat option labels"},
    {32, 44, "player creation's name"},
    {3, 44, "player creation's name while typed"},
    {47, 52, "saved slots' labels"},
    {32, 52, "saved slots' player names and the empty slot's text"},
    {18, 52, "saved slots' values"},
    {14, 6, "game room: the creator's line"},
    {28, 89, "game room headings"},
    {58, 52, "game room option controls"},
    {69, 65, "creation panel labels, address prompt tab"},
    {69, 70, "creation panel values, address prompt field"},
};

double Channel(uint8_t v) {
  const double c = v / 255.0;
  return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double Luminance(const Rgb3& c) {
  return 0.2126 * Channel(c[0]) + 0.7152 * Channel(c[1]) + 0.0722 * Channel(c[2]);
}

// ---- drawing -------------------------------------------------------------------------------------

struct Colour {
  double r, g, b;
};

Colour Get(const MkImage& image, int x, int y) {
  const uint8_t* p = image.At(x, y);
  return {double(p[0]), double(p[1]), double(p[2])};
}
void Put(MkImage& image, int x, int y, Colour c) {
  auto clamp = [](double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 255.0))); };
  image.Set(x, y, clamp(c.r), clamp(c.g), clamp(c.b));
}
void Over(MkImage& image, int x, int y, Colour c, double alpha) {
  if (x < 0 || y < 0 || x >= image.width || y >= image.height || alpha <= 0) return;
  const Colour under = Get(image, x, y);
  alpha = std::min(alpha, 1.0);
  Put(image, x, y,
      {under.r + (c.r - under.r) * alpha, under.g + (c.g - under.g) * alpha,
       under.b + (c.b - under.b) * alpha});
}
Colour Of(const Rgb3& c) { return {double(c[0]), double(c[1]), double(c[2])}; }

// A separable box blur, run three times (close to a Gaussian).
void Soften(MkImage& image, int radius) {
  const int w = image.width, h = image.height;
  std::vector<double> line;
  for (int pass = 0; pass < 3; ++pass) {
    for (int horizontal = 0; horizontal < 2; ++horizontal) {
      const int lines = horizontal ? h : w;
      const int length = horizontal ? w : h;
      line.assign(static_cast<size_t>(length) * 3, 0);
      for (int l = 0; l < lines; ++l) {
        for (int i = 0; i < length; ++i) {
          const uint8_t* p = horizontal ? image.At(i, l) : image.At(l, i);
          for (int k = 0; k < 3; ++k) line[i * 3 + k] = p[k];
        }
        for (int i = 0; i < length; ++i) {
          double sum[3] = {0, 0, 0};
          int count = 0;
          for (int d = -radius; d <= radius; ++d) {
            const int j = std::clamp(i + d, 0, length - 1);
            for (int k = 0; k < 3; ++k) sum[k] += line[j * 3 + k];
            ++count;
          }
          uint8_t* p = horizontal ? image.At(i, l) : image.At(l, i);
          for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>(std::lround(sum[k] / count));
        }
      }
    }
  }
}

// Coverage (0..1) of a rounded rectangle at the pixel centre, with a one-pixel soft edge.
double RoundedCoverage(const MkPanelRect& r, double radius, int x, int y) {
  const double px = x + 0.5, py = y + 0.5;
  const double cx = std::clamp(px, r.x + radius, r.x + r.w - radius);
  const double cy = std::clamp(py, r.y + radius, r.y + r.h - radius);
  const double d = std::hypot(px - cx, py - cy) - radius;
  // Inside the straight edges.
  if (px < r.x || py < r.y || px > r.x + r.w || py > r.y + r.h) return 0;
  return std::clamp(0.5 - d, 0.0, 1.0);
}

void DrawPanel(MkImage& image, const MkPanelRect& r) {
  constexpr double kRadius = 7;
  // The soft drop shadow, below and to the right.
  const MkPanelRect shadow{r.x + 4, r.y + 5, r.w, r.h};
  for (int y = shadow.y - 8; y < shadow.y + shadow.h + 8; ++y) {
    for (int x = shadow.x - 8; x < shadow.x + shadow.w + 8; ++x) {
      const double dx = std::max({shadow.x - (x + 0.5), 0.0, (x + 0.5) - (shadow.x + shadow.w)});
      const double dy = std::max({shadow.y - (y + 0.5), 0.0, (y + 0.5) - (shadow.y + shadow.h)});
      const double d = std::hypot(dx, dy);
      Over(image, x, y, {0, 0, 0}, 0.5 * std::exp(-d * d / 18.0) * (d < 8 ? 1 : 0));
    }
  }
  // The translucent slate fill, then the bevel.
  const Colour fill = Of(kMkPanelColour);
  for (int y = r.y; y < r.y + r.h; ++y) {
    for (int x = r.x; x < r.x + r.w; ++x) {
      const double cover = RoundedCoverage(r, kRadius, x, y);
      if (cover <= 0) continue;
      Over(image, x, y, fill, 0.86 * cover);
      const MkPanelRect inner1{r.x + 1, r.y + 1, r.w - 2, r.h - 2};
      const MkPanelRect inner2{r.x + 2, r.y + 2, r.w - 4, r.h - 4};
      const double ring = cover - RoundedCoverage(inner2, kRadius - 2, x, y);
      if (ring <= 0) continue;
      // Light on the top and left, dark on the bottom and right: the diagonal decides.
      const double t = ((x - r.x) / double(r.w) + (y - r.y) / double(r.h)) / 2;
      const bool outer = RoundedCoverage(inner1, kRadius - 1, x, y) < 0.5;
      const Colour light = outer ? Colour{150, 168, 180} : Colour{96, 112, 124};
      const Colour dark = outer ? Colour{6, 10, 14} : Colour{14, 20, 26};
      const Colour edge = t < 0.5 ? light : dark;
      Over(image, x, y, edge, ring * 0.9);
    }
  }
}

// Coverage (0..1) of an arc panel at the pixel centre, with a one-pixel soft edge all round.
double ArcCoverage(const MkArcPanel& a, double px, double py) {
  const double radial = a.outer - std::hypot(px - a.cx, py - a.cy);
  const double level = std::min(py - a.top, a.bottom - py);
  const double side = a.right - px;
  return std::clamp(std::min({radial, level, side}) + 0.5, 0.0, 1.0);
}

void DrawArcPanel(MkImage& image, const MkArcPanel& a) {
  const int x0 = std::max(0, static_cast<int>(a.cx - a.outer) - 10);
  const int x1 = std::min(image.width, a.right + 12);
  const int y0 = std::max(0, a.top - 10), y1 = std::min(image.height, a.bottom + 14);
  // The soft drop shadow, below and to the right, as the flat panels have.
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const double inside = ArcCoverage(a, x + 0.5 - 4, y + 0.5 - 5);
      double d = 0;
      if (inside < 1) {
        // Distance to the shadow's shape, roughly: how far the coverage falls short.
        d = 8;
        for (int k = 1; k <= 8; ++k) {
          const double near = std::max({ArcCoverage(a, x + 0.5 - 4 - k, y + 0.5 - 5), ArcCoverage(a, x + 0.5 - 4 + k, y + 0.5 - 5),
                                        ArcCoverage(a, x + 0.5 - 4, y + 0.5 - 5 - k), ArcCoverage(a, x + 0.5 - 4, y + 0.5 - 5 + k)});
          if (near > 0) {
            d = k;
            break;
          }
        }
      }
      Over(image, x, y, {0, 0, 0}, 0.5 * std::exp(-d * d / 18.0) * (d < 8 ? 1 : 0));
    }
  }
  // The slate fill; a light rim outside and a dark one inside, as light from the top left
  // falls on a raised band; a thin gold line follows the outer rim.
  const Colour fill = Of(kMkPanelColour);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const double px = x + 0.5, py = y + 0.5;
      const double cover = ArcCoverage(a, px, py);
      if (cover <= 0) continue;
      Over(image, x, y, fill, 0.86 * cover);
      const double r = std::hypot(px - a.cx, py - a.cy);
      if (a.outer - r < 2.0) {
        Over(image, x, y, {214, 176, 84}, cover * 0.9);
      } else if (a.right - px < 2.0) {
        Over(image, x, y, {6, 10, 14}, cover * 0.8);
      } else if (py - a.top < 2.0) {
        Over(image, x, y, {150, 168, 180}, cover * 0.8);
      } else if (a.bottom - py < 2.0) {
        Over(image, x, y, {6, 10, 14}, cover * 0.8);
      }
    }
  }
}

// ---- layouts -----------------------------------------------------------------------------------

const std::vector<MkScreenLayout> kLayouts = {
    // Main menu: its entries stand on a circle (centre 280, 271, radius 189 through their left
    // ends, within a pixel and a half), so they sit on two bands bent along it: the six roads
    // (down to the tournament at y 289) on one, options and hall of fame on the other. The quit
    // button (532, 454, 84 x 26) has its own plate at the bottom right, down to the screen's edge.
    {"MENUBACK.TGA", 0, 0, 0, {{522, 444, 108, 36}},
     {{280, 271, 203, 144, 312, 236}, {280, 271, 203, 318, 370, 236}}},
    // Course select: list, picture with logo and ratings, description; the two buttons' plate
    // is a picture of its own (CRSPLATE.TGA, at 368, 379), which the screen hides with the
    // buttons on a network game's follower.
    {"CRSSEL.TGA", 1, 46, 92,
     {{62, 96, 178, 206}, {256, 98, 346, 160}, {260, 260, 306, 98}}, {}, "CRSPLATE.TGA", {372, 382, 250, 42}},
    // Match set-up: the two lists, the description box, the buttons.
    {"MATCH2.TGA", 1, 16, 62,
     {{64, 66, 228, 156}, {388, 66, 226, 156}, {64, 238, 356, 96}, {372, 341, 250, 42}}},
    // Score card: the grid (and the row slider at its right), the button row (Next from 500 to
    // 620, the plate's rim ending at 626, inside the screen).
    {"NEWSCORE.TGA", 0, 2, 30, {{6, 58, 630, 380}, {30, 448, 596, 32}}},
    // Tournament set-up: field and rounds, the two lists, the load line, the buttons.
    {"TOURNEY1.TGA", 0, 46, 92,
     {{70, 98, 244, 100}, {322, 98, 292, 206}, {230, 305, 384, 33}, {372, 341, 250, 42}}},
    // Player select: the stored lists with their buttons and details, the game's players, the
    // buttons; the arrows stand in the gap between the two panels.
    {"PLRSEL1.TGA", 1, 12, 46,
     {{112, 52, 210, 322}, {352, 52, 256, 198}, {352, 400, 256, 42}}},
    // Player creation: the left column (name to shirt), the right (swing, bag, short game), the
    // buttons (Back from 400, Accept to 617), the plate ending at 626 with its rim inside the
    // screen, as the right column's does.
    {"PLRCRT.TGA", 0, 6, 40,
     {{26, 52, 278, 290}, {436, 52, 180, 312}, {390, 382, 236, 46}}},
    // Computer golfer attributes: the seven rows, the presets, the buttons.
    {"AISTATS.TGA", 1, 46, 92,
     {{100, 116, 506, 192}, {258, 332, 302, 42}, {372, 376, 250, 42}}},
    // Play options: tees and ratings, holes, wind and skill, the handicap and quick-start
    // block, the buttons (the hole-count panel is a plate of its own, shown when needed). The
    // tees' plate ends where the tee lines do (287), left of the conditions' plate (from 290).
    // The buttons' plate holds Back (400) and Start (505 to 623) with a margin at each end.
    {"PLAYOPT1.TGA", 0, 12, 50,
     {{36, 60, 252, 122}, {36, 184, 258, 100}, {290, 58, 326, 104}, {178, 302, 440, 88},
      {392, 396, 238, 44}}},
    // Hall of fame: the list at the left, the page at the right (wide enough for the page's
    // arrows at 618), the page buttons under the list, the replay and delete plate and the back
    // button's plate.
    {"HALLFAME.TGA", 1, 16, 86,
     {{60, 92, 240, 280}, {336, 56, 300, 354}, {146, 374, 148, 62}, {500, 446, 130, 34}}},
    // Save and load: the four slots (the last ends at 370) and the buttons' plate, clear of
    // each other. The load screen's note and its games/tournaments switch stand on the ground
    // under the slots: a bar of their own read as a box to type in.
    {"SAVESCRN.TGA", 0, 4, 42, {{62, 54, 532, 318}, {480, 374, 148, 78}}},
    // System options: the two page tabs, the page area, the back button's plate.
    {"SYSBACK.TGA", 0, 46, 92, {{62, 98, 176, 62}, {222, 90, 379, 274}, {410, 374, 206, 40}}},
    // Connection screen: the link, name and link-name rows, the hosting choices (with the
    // announcement box at their right), the plates of Connect, Set-up and Back.
    {"CONNECT.TGA", 0, 2, 44,
     {{62, 48, 452, 108}, {212, 160, 362, 52}, {212, 386, 106, 44}, {518, 50, 114, 46}, {518, 446, 114, 34}}},
    // Lobby screen: the users with their slider, the lobby and game boxes with theirs and the
    // create button, the chat strip, the leave button's plate.
    {"LOBBY.TGA", 1, 2, 44,
     {{62, 46, 208, 186}, {282, 46, 292, 200}, {70, 246, 504, 170}, {518, 446, 114, 34}}},
    // Network set-up: the link lines with their slider, the version plate, the description, the
    // link's own panel, the leave button's plate.
    {"NETSETUP.TGA", 0, 2, 44,
     {{82, 46, 436, 96}, {524, 46, 108, 24}, {108, 144, 464, 72}, {62, 224, 552, 204}, {518, 446, 114, 34}}},
    // Game room: the lobby's users with their slider, the option controls, the game's members
    // with theirs, the chat (its options, text and entry), the leave button's plate.
    {"GAMEROOM.TGA", 1, 0, 40,
     {{68, 46, 198, 184}, {280, 62, 82, 146}, {360, 46, 212, 184}, {76, 228, 492, 184}, {510, 446, 120, 34}}},
};

constexpr MkDescriptionFile kDescriptions[] = {
    {"MCHDSC01",
     "Stroke play\nEvery stroke counts. The player with the fewest\nstrokes over the round wins. "
     "Handicaps are\ntaken off at the end when they apply."},
    {"MCHDSC02",
     "Match play\nEach hole is a contest of its own: the lower\nscore wins the hole. The side "
     "with more holes\nwon wins the match."},
    {"MCHDSC03",
     "Stableford\nPoints for each hole against its par: one for\na bogey, two for par, three for "
     "a birdie.\nA bad hole costs no more than no points."},
    // The network set-up screen's link descriptions: the general text, the direct link, the
    // lobby-server link and the DirectPlay provider "TCP/IP".
    {"NDSCXXXX",
     "Choose the link over which you play with others, then set it up\nbelow. Only the direct "
     "link can be chosen here."},
    {"NDSC0104",
     "Direct TCP/IP: play over a local network or the Internet. Connect\nto a partner from your "
     "address book, search the local network,\nor type the host's address when you connect."},
    {"NDSC0105",
     "Lobby server: log on to a lobby server on the Internet and meet\nother players there. "
     "Choose the server and your user name below."},
    {"NDSC0301",
     "DirectPlay over TCP/IP: the session service finds the games on\nyour network by itself."},
    {"TM_DSC01",
     "Singles\nEvery golfer plays his own ball and keeps his\nown score from the first tee to "
     "the last green."},
};

// ---- button fit --------------------------------------------------------------------------------

constexpr int kFontNav = 6;  // FUTBCN10: the screens' font when they make their buttons
constexpr int kFontPlay = 8;  // FUTBCN12: the play screen's buttons

constexpr MkButtonFitRow kFitRows[] = {
    {kTxtQuitGame, MkButtonSet::kNav, 3, kFontNav, false, "main menu quit 10"},
    {kTxtBack, MkButtonSet::kThreeState, 1, kFontNav, false, "course select back 1010"},
    {kTxtNext, MkButtonSet::kThreeState, 2, kFontNav, false, "course select next 1012"},
    {kTxtBack, MkButtonSet::kThreeState, 1, kFontNav, false, "match back 899, tournament 6051"},
    {kTxtNext, MkButtonSet::kThreeState, 2, kFontNav, false, "match next 898, tournament 6050"},
    {kTxtLoadTournament, MkButtonSet::kPush, 2, kFontNav, false, "tournament load 6046"},
    {kTxtDlgYes, MkButtonSet::kPush, 3, 0, false, "message dialogue yes (quit question)"},
    {kTxtDlgNo, MkButtonSet::kPush, 3, 0, false, "message dialogue no"},
    {kTxtDlgOk, MkButtonSet::kPush, 3, 0, false, "message dialogue OK (recorded-round note)"},
    // Player select, player creation, the attributes and the play options (FUTBCN10).
    {kTxtNext, MkButtonSet::kThreeState, 2, kFontNav, false, "player select next 508"},
    {kTxtBack, MkButtonSet::kThreeState, 1, kFontNav, false, "player select back 510"},
    {kTxtNewButton, MkButtonSet::kPush, 2, kFontNav, false, "player select new 506, 6090"},
    {kTxtAccept, MkButtonSet::kThreeState, 2, kFontNav, false, "player creation accept 699, 6302"},
    {kTxtBack, MkButtonSet::kThreeState, 1, kFontNav, false, "player creation back 698, 6304"},
    {kTxtLevelBeginner, MkButtonSet::kPush, 2, kFontNav, false, "attributes preset 6330"},
    {kTxtLevelAmateur, MkButtonSet::kPush, 2, kFontNav, false, "attributes preset 6331"},
    {kTxtLevelProfessional, MkButtonSet::kPush, 2, kFontNav, false, "attributes preset 6332"},
    {kTxtSave, MkButtonSet::kPush, 2, kFontNav, false, "play options quick-start save 992"},
    {kTxtStart, MkButtonSet::kThreeState, 2, kFontNav, false, "play options start 998"},
    {kTxtBack, MkButtonSet::kThreeState, 1, kFontNav, false, "play options back 999"},
    {kTxtAccept, MkButtonSet::kThreeState, 2, kFontNav, false, "system options back 738"},
    {kTxtSoundTest, MkButtonSet::kPush, 1, kFontNav, false, "system options sound tests 772-784"},
    {kTxtBack, MkButtonSet::kThreeState, 1, kFontNav, false, "hall of fame back 1916"},
    {kTxtStart, MkButtonSet::kThreeState, 2, kFontNav, false, "save screen load"},
    {kTxtSwitchLoadMode, MkButtonSet::kPush, 2, kFontNav, false, "save screen games/tournaments 6010"},
    {kTxtSave, MkButtonSet::kPush, 2, kFontNav, false, "save screen save"},
    {kTxtHallCreditsButton, MkButtonSet::kNav, 1, kFontNav, false, "hall of fame credits 1917"},
    {kTxtHallShotsButton, MkButtonSet::kNav, 1, kFontNav, false, "hall of fame shots 1919"},
    {kTxtHallStatsButton, MkButtonSet::kNav, 1, kFontNav, false, "hall of fame statistics 1918"},
    {kTxtDeleteButton, MkButtonSet::kNav, 1, kFontNav, false, "hall of fame delete 1913"},
    {kTxtPlayAgain, MkButtonSet::kThreeState, 2, kFontNav, false, "hall of fame replay 1920"},
    // The play screen (font 8, FUTBCN12) and its after-shot panel (capitals).
    {kTxtSwing, MkButtonSet::kNav, 7, kFontPlay, false, "play screen swing 204"},
    {kTxtSwing, MkButtonSet::kNav, 7, kFontPlay, false, "swing trial swing 1933"},
    {kTxtCreateCancel, MkButtonSet::kThreeState, 1, kFontNav, false, "swing trial cancel 1932"},
    {kTxtAccept, MkButtonSet::kThreeState, 2, kFontNav, false, "swing trial accept 1935"},
    {kTxtBackFromPlan, MkButtonSet::kNav, 1, kFontPlay, false, "play screen back from the plan 266"},
    {kTxtRetake, MkButtonSet::kNav, 1, kFontPlay, true, "after-shot retake 256"},
    {kTxtMulligan, MkButtonSet::kNav, 1, kFontPlay, true, "after-shot mulligan 258"},
    {kTxtPlayAgain, MkButtonSet::kNav, 1, kFontPlay, true, "after-shot replay 295"},
    {kTxtDropBall, MkButtonSet::kNav, 1, kFontPlay, true, "after-shot drop 296"},
    {kTxtSaveShot, MkButtonSet::kNav, 2, kFontPlay, true, "after-shot save shot 254"},
    {kTxtPickUp, MkButtonSet::kNav, 1, kFontPlay, true, "after-shot pick up 260"},
    {kTxtDlgOk, MkButtonSet::kNav, 2, kFontPlay, false, "after-shot continue 262"},
    {kTxtMatchResultWon, MkButtonSet::kNav, 7, kFontPlay, false, "after-shot hole won 262"},
    {kTxtMatchResultHalved, MkButtonSet::kNav, 7, kFontPlay, false, "after-shot hole halved 262"},
    {kTxtMatchResultLost, MkButtonSet::kNav, 7, kFontPlay, false, "after-shot hole lost 262"},
    // The score card (font 6, FUTBCN10).
    {kTxtQuitRound, MkButtonSet::kPush, 2, kFontNav, false, "score card quit"},
    {kTxtNext, MkButtonSet::kThreeState, 2, kFontNav, false, "score card continue 404"},
    {kTxtSaveGame, MkButtonSet::kPush, 2, kFontNav, false, "score card save 407"},
    {kTxtSaveRoundButton, MkButtonSet::kPush, 2, kFontNav, false, "score card save round 408"},
    {kTxtPageToStandings, MkButtonSet::kPush, 2, kFontNav, false, "score card page 6400"},
    {kTxtPageToGroups, MkButtonSet::kPush, 2, kFontNav, false, "score card page 6400"},
    // The lessons (font 6).
    {kTxtBack, MkButtonSet::kPush, 3, kFontNav, false, "practice back 1211"},
    {kTxtLessonLeaveIntro, MkButtonSet::kPush, 1, kFontNav, false, "lesson intro leave 1239"},
    {kTxtPlaysRightHanded, MkButtonSet::kPush, 1, kFontNav, false, "lesson hand 1222"},
    {kTxtPlaysLeftHanded, MkButtonSet::kPush, 1, kFontNav, false, "lesson hand 1223"},
    {kTxtLessonPreviousChapter, MkButtonSet::kPush, 1, kFontNav, false, "lesson two chapters back 1282, 1286"},
    {kTxtLessonRepeatChapter, MkButtonSet::kPush, 1, kFontNav, false, "lesson chapter again 1281"},
    {kTxtSwing, MkButtonSet::kPush, 2, kFontNav, false, "lesson swing now 1284"},
    {kTxtLessonSkip, MkButtonSet::kPush, 1, kFontNav, false, "lesson skip 1285"},
    {kTxtNext, MkButtonSet::kPush, 1, kFontNav, false, "lesson next step 1280"},
    {kTxtLessonEnd, MkButtonSet::kPush, 1, kFontNav, false, "lesson end 1283"},
    {kTxtPracticeLevel1, MkButtonSet::kPush, 1, kFontNav, false, "lesson level 1287"},
    {kTxtPracticeLevel2, MkButtonSet::kPush, 1, kFontNav, false, "lesson level 1288"},
    {kTxtPracticeLevel3, MkButtonSet::kPush, 1, kFontNav, false, "lesson level 1289"},
    // The network screens.
    {kTxtConnect, MkButtonSet::kPush, 2, 7, false, "connection screen connect 1132"},
    {kTxtNetworkSetup, MkButtonSet::kNav, 4, kFontNav, false, "connection screen set-up 1131"},
    {kTxtBack, MkButtonSet::kThreeState, 1, kFontNav, false,
     "connection back 1129, lobby leave 1130, game room leave 3602"},
    {kTxtNetOk, MkButtonSet::kNav, 5, kFontNav, false, "address prompt OK 4652"},
    {kTxtNetCancel, MkButtonSet::kNav, 5, kFontNav, false, "address prompt cancel 4654"},
    {kTxtCreateGame, MkButtonSet::kPush, 3, kFontNav, false, "lobby create game 1133"},
    {kTxtNewButton, MkButtonSet::kPush, 3, kFontNav, false, "link-book panels new 2822"},
    {kTxtNetOk, MkButtonSet::kNav, 5, kFontNav, false, "link-book editors OK 2858, 2758"},
    {kTxtNetCancel, MkButtonSet::kNav, 5, kFontNav, false, "link-book editors cancel 2860, 2760"},
    {kTxtBack, MkButtonSet::kThreeState, 1, kFontNav, false, "network set-up leave 2601"},
    {kTxtDlgCancel, MkButtonSet::kPush, 3, 0, false, "connect message cancel"},
    // The network game's creation panel and game room (font 6).
    {kTxtNetOk, MkButtonSet::kNav, 6, kFontNav, false, "game creation create 4305"},
    {kTxtNetCancel, MkButtonSet::kNav, 6, kFontNav, false, "game creation cancel 4306"},
    {kTxtBlankCaption, MkButtonSet::kThreeState, 7, kFontNav, false, "game creation more players 1117"},
    {kTxtBlankCaption, MkButtonSet::kThreeState, 8, kFontNav, false, "game creation fewer players 1118"},
    {kTxtStart, MkButtonSet::kNav, 6, kFontNav, false, "game room start 1134, start panel 3634"},
};

std::string ButtonPictureName(MkButtonSet set, int type) {
  static const char* const kThree[] = {"NAV1A", "NAV2A", "NAV3A", "NEXT1B",
                                       "BACK2B", "BACK1B", "SCROL1A", "SCROL2A"};
  switch (set) {
    case MkButtonSet::kPush:
      if (type < 1 || type > 3) return "";
      return std::string("BUTTUP") + static_cast<char>('L' + type - 1) + ".TGA";
    case MkButtonSet::kNav:
      if (type < 1 || type > 7) return "";
      return std::string("XBUTTUP") + static_cast<char>('L' + type - 1) + ".TGA";
    case MkButtonSet::kThreeState:
      if (type < 1 || type > 8) return "";
      return std::string(kThree[type - 1]) + ".TGA";
  }
  return "";
}

uint8_t UpperCase(uint8_t c) {
  // The game's capitals: a-z and the accented letters of the code page's upper half.
  if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(c - 32);
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<uint8_t>(c - 32);
  return c;
}

// The two views the backgrounds are made from, both from high behind a tee down the hole: 0 the
// first hole with water, 1 the first short hole (the course's signature hole).
MkImage RenderView(const MkCourseModel& course, int view) {
  size_t chosen = 0;
  for (size_t h = 0; h < course.holes.size(); ++h) {
    const bool fits = view == 0 ? !course.holes[h].water.empty() : course.holes[h].par == 3;
    if (fits) {
      chosen = h;
      break;
    }
  }
  const MkHoleModel& hole = course.holes[chosen];
  const MkPoint tee = hole.tees[0];
  const MkPoint pin = hole.pin;
  const double dx = pin.x - tee.x, dz = pin.z - tee.z;
  const double length = std::max(1.0, std::hypot(dx, dz));
  const double back = view == 0 ? 40 : 18, rise = view == 0 ? 26 : 12;
  const double ex = tee.x - dx / length * back, ez = tee.z - dz / length * back;
  const double ey = std::max(hole.HeightAt(ex, ez), hole.HeightAt(tee.x, tee.z)) + rise;
  const double reach = view == 0 ? 0.55 : 0.8;
  const double tx = tee.x + dx * reach, tz = tee.z + dz * reach;
  const MkCamera camera = MkMakeCamera(ex, ey, ez, tx, hole.HeightAt(tx, tz), tz, 56);
  const auto scene = MkBuildHoleScene(hole, 4);
  return MkRenderPhoto(*scene, camera, 4).image;
}

}  // namespace

std::span<const MkRoleColour> MkInterfaceRoleColours() { return kRoles; }
std::span<const MkContrastPair> MkTextContrastPairs() { return kPairs; }

double MkContrastRatio(const Rgb3& a, const Rgb3& b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

const std::vector<MkScreenLayout>& MkScreenLayouts() { return kLayouts; }

MkImage MkDrawScreenBackground(const MkImage& photo, const MkScreenLayout& layout) {
  MkImage image = photo;
  Soften(image, 2);
  // Darkened, under a gradient from deep green at the top to slate at the bottom.
  const Colour top{10, 40, 26}, bottom{26, 34, 46};
  for (int y = 0; y < image.height; ++y) {
    const double t = y / double(image.height - 1);
    const Colour tint{top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t,
                      top.b + (bottom.b - top.b) * t};
    for (int x = 0; x < image.width; ++x) {
      Colour c = Get(image, x, y);
      c = {c.r * 0.62, c.g * 0.62, c.b * 0.62};
      Put(image, x, y, c);
      Over(image, x, y, tint, 0.48);
    }
  }
  // A vignette keeps the eye in the middle.
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const double nx = (x - 320) / 320.0, ny = (y - 240) / 240.0;
      Over(image, x, y, {0, 0, 0}, std::clamp((nx * nx + ny * ny - 0.55) * 0.35, 0.0, 0.4));
    }
  }
  if (layout.bandBottom > layout.bandTop) {
    // The title band fades in from its ends, with a thin gold rule and its shadow under it.
    const Colour band = Of(kMkBandColour);
    for (int y = layout.bandTop; y < layout.bandBottom; ++y) {
      for (int x = 0; x < image.width; ++x) {
        const double fade = std::clamp(std::min(x, image.width - 1 - x) / 90.0, 0.0, 1.0);
        Over(image, x, y, band, 0.9 * (0.35 + 0.65 * fade));
      }
    }
    for (int x = 40; x < image.width - 40; ++x) {
      const double fade = std::clamp(std::min(x - 40, image.width - 41 - x) / 60.0, 0.0, 1.0);
      Over(image, x, layout.bandBottom, {214, 176, 84}, fade);
      Over(image, x, layout.bandBottom + 1, {120, 92, 34}, fade * 0.8);
      Over(image, x, layout.bandBottom + 2, {0, 0, 0}, fade * 0.35);
    }
  } else {
    // The main menu carries the game's name instead of a heading.
    MkDrawTitleText(image, "The Teemark", 54, 320, 84, {255, 250, 236}, {232, 196, 110});
    for (int x = 180; x < 460; ++x) {
      const double fade = std::clamp(std::min(x - 180, 459 - x) / 50.0, 0.0, 1.0);
      Over(image, x, 100, {214, 176, 84}, fade);
      Over(image, x, 101, {0, 0, 0}, fade * 0.35);
    }
  }
  for (const MkArcPanel& arc : layout.arcs) DrawArcPanel(image, arc);
  for (const MkPanelRect& panel : layout.panels) DrawPanel(image, panel);
  return image;
}

MkImage MkDrawCoursePicture(const MkImage& photo) {
  // An area average down to the picture's size, then a thin light frame.
  MkImage out(kMkCoursePictureWidth, kMkCoursePictureHeight);
  const double sx = photo.width / double(out.width), sy = photo.height / double(out.height);
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      double sum[3] = {0, 0, 0};
      int count = 0;
      for (int v = int(y * sy); v < int((y + 1) * sy); ++v) {
        for (int u = int(x * sx); u < int((x + 1) * sx); ++u) {
          const uint8_t* p = photo.At(u, v);
          for (int k = 0; k < 3; ++k) sum[k] += p[k];
          ++count;
        }
      }
      Put(out, x, y, {sum[0] / count, sum[1] / count, sum[2] / count});
    }
  }
  for (int x = 0; x < out.width; ++x) {
    Put(out, x, 0, {200, 208, 214});
    Put(out, x, out.height - 1, {20, 26, 32});
  }
  for (int y = 0; y < out.height; ++y) {
    Put(out, 0, y, {200, 208, 214});
    Put(out, out.width - 1, y, {20, 26, 32});
  }
  return out;
}

MkImage MkDrawCourseLogo(const std::string& courseName) {
  // A dark green roundel with a flag on its pin, and the course's name on a ribbon under it.
  MkImage logo(124, 72);
  for (int y = 0; y < logo.height; ++y) {
    for (int x = 0; x < logo.width; ++x) logo.Set(x, y, 30, 40, 50);
  }
  const double cx = 62, cy = 26, radius = 22;
  for (int y = 0; y < logo.height; ++y) {
    for (int x = 0; x < logo.width; ++x) {
      const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
      Over(logo, x, y, {214, 176, 84}, std::clamp(radius + 0.5 - d, 0.0, 1.0));
      Over(logo, x, y, {18, 70, 40}, std::clamp(radius - 1.5 - d, 0.0, 1.0));
    }
  }
  // The green's hill, the pin and a waving flag.
  for (int y = 30; y < 48; ++y) {
    for (int x = 40; x < 85; ++x) {
      const double d = std::hypot((x + 0.5 - cx) / 19.0, (y + 0.5 - 40) / 8.0);
      const double inside = std::hypot(x + 0.5 - cx, y + 0.5 - cy) < radius - 2 ? 1.0 : 0.0;
      Over(logo, x, y, {96, 176, 80}, std::clamp((1 - d) * 8, 0.0, 1.0) * inside);
    }
  }
  for (int y = 12; y < 40; ++y) {
    Over(logo, 62, y, {246, 246, 240}, 1);
    Over(logo, 63, y, {170, 170, 170}, 0.7);
  }
  for (int y = 12; y < 22; ++y) {
    for (int x = 64; x < 78; ++x) {
      const double wave = 1.5 * std::sin((x - 64) / 3.0);
      const double top = 12 + wave + (x - 64) * 0.15, bottom = 21 + wave - (x - 64) * 0.15;
      if (y + 0.5 > top && y + 0.5 < bottom) Over(logo, x, y, {214, 40, 44}, 1);
    }
  }
  // The ribbon and the name.
  for (int y = 50; y < 68; ++y) {
    for (int x = 4; x < 120; ++x) Over(logo, x, y, {214, 176, 84}, y == 50 || y == 67 ? 1.0 : 0.0);
  }
  MkDrawTitleText(logo, courseName.c_str(), 14, 62, 64, {255, 248, 230}, {236, 210, 150});
  return logo;
}

std::span<const MkDescriptionFile> MkDescriptionFiles() { return kDescriptions; }

std::span<const MkButtonFitRow> MkButtonFitRows() { return kFitRows; }

bool MkButtonPictureSize(MkButtonSet set, int type, int* width, int* height) {
  const std::string name = ButtonPictureName(set, type);
  if (name.empty()) return false;
  static const std::vector<MkButtonPicture> pictures = MkDrawButtonPictures();
  for (const MkButtonPicture& p : pictures) {
    if (p.name == name) {
      *width = p.image.width;
      *height = p.image.height;
      return true;
    }
  }
  return false;
}

bool MkMeasureAdfText(const std::string& adf, const std::string& text, bool capitals, int* width,
                      int* height) {
  // The font's table: 9-byte entries (offset, before, top, width, height, code) at the offset
  // the header gives; the game's measure: advance = before + width, height = top + height, a
  // blank without a glyph 8 x 8, 2 pixels between lines.
  if (adf.size() < 14) return false;
  const auto* bytes = reinterpret_cast<const uint8_t*>(adf.data());
  const uint32_t count = bytes[6] | bytes[7] << 8;
  const uint32_t table = bytes[8] | bytes[9] << 8 | bytes[10] << 16 | uint32_t{bytes[11]} << 24;
  if (table > adf.size() || (adf.size() - table) / 9 < count) return false;
  std::map<uint8_t, std::pair<int, int>> glyphs;  // code -> advance, bottom
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* e = bytes + table + i * 9;
    glyphs[e[8]] = {e[4] + e[6], e[5] + e[7]};
  }
  int widest = 0, total = 0, pen = 0, lineHeight = 0, lineWidth = 0;
  if (text.empty()) {
    *width = 0;
    *height = 8;
    return true;
  }
  for (const char ch : text) {
    uint8_t c = static_cast<uint8_t>(ch);
    if (c == '\n') {
      total += lineHeight + 2;
      widest = std::max(widest, lineWidth);
      pen = lineWidth = lineHeight = 0;
      continue;
    }
    if (c < 32) continue;
    if (capitals) c = UpperCase(c);
    if (const auto it = glyphs.find(c); it != glyphs.end()) {
      pen += it->second.first;
      lineHeight = std::max(lineHeight, it->second.second);
    } else if (c == ' ') {
      pen += 8;
      lineHeight = std::max(lineHeight, 8);
    }
    lineWidth = std::max(lineWidth, pen);
  }
  *width = std::max(widest, lineWidth);
  *height = total + lineHeight;
  return true;
}

std::vector<std::string> MkCheckButtonFit(std::span<const MkButtonFitRow> rows,
                                          const std::vector<std::string>& lines) {
  std::vector<std::string> problems;
  std::map<int, std::string> fonts;
  for (const MkButtonFitRow& row : rows) {
    char line[256];
    const std::string text = row.text < lines.size() ? lines[row.text] : std::string();
    if (row.capitals && text.size() >= 120) {
      std::snprintf(line, sizeof line, "id %u (%s): %zu characters in capitals, 119 at most",
                    static_cast<unsigned>(row.text), row.where, text.size());
      problems.emplace_back(line);
      continue;
    }
    int pw = 0, ph = 0;
    if (!MkButtonPictureSize(row.set, row.type, &pw, &ph)) {
      std::snprintf(line, sizeof line, "id %u (%s): no button picture of type %d",
                    static_cast<unsigned>(row.text), row.where, row.type);
      problems.emplace_back(line);
      continue;
    }
    auto font = fonts.find(row.font);
    if (font == fonts.end()) {
      std::string adf;
      if (!MkRenderFont(static_cast<u16>(row.font), &adf)) adf.clear();
      font = fonts.emplace(row.font, adf).first;
    }
    int tw = 0, th = 0;
    if (!MkMeasureAdfText(font->second, text, row.capitals, &tw, &th)) {
      std::snprintf(line, sizeof line, "id %u (%s): font %d cannot be read",
                    static_cast<unsigned>(row.text), row.where, row.font);
      problems.emplace_back(line);
      continue;
    }
    if (tw > pw || th > ph) {
      std::snprintf(line, sizeof line, "id %u (%s): \"%s\" is %dx%d, over the picture's %dx%d",
                    static_cast<unsigned>(row.text), row.where, text.c_str(), tw, th, pw, ph);
      problems.emplace_back(line);
    }
  }
  return problems;
}

MkImage MkDrawSectionHeading(int width, int height) {
  MkImage image(width, height);
  // An opaque dark green strip, lighter at its top, its ends sinking into the panel's slate,
  // with a gold rule at the foot that fades out towards the ends.
  const Colour panel = Of(kMkPanelColour);
  for (int y = 0; y < height; ++y) {
    const double t = y / double(std::max(1, height - 1));
    for (int x = 0; x < width; ++x) {
      const double fade = std::clamp(std::min(x, width - 1 - x) / 40.0, 0.0, 1.0);
      Colour c{30 - 12 * t, 62 - 34 * t, 44 - 20 * t};
      if (y >= height - 2) c = y == height - 1 ? Colour{120, 92, 34} : Colour{214, 176, 84};
      c = {panel.r + (c.r - panel.r) * fade, panel.g + (c.g - panel.g) * fade,
           panel.b + (c.b - panel.b) * fade};
      image.Set(x, y, uint8_t(c.r), uint8_t(c.g), uint8_t(c.b));
    }
  }
  return image;
}

namespace {

// Paints `colour` over every pixel by the share of its 4 x 4 sample points that `inside` takes.
template <class Inside>
void Cover(MkImage& image, Colour colour, Inside inside) {
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      int hits = 0;
      for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 4; ++i) hits += inside(x + (i + 0.5) / 4, y + (j + 0.5) / 4) ? 1 : 0;
      }
      Over(image, x, y, colour, hits / 16.0);
    }
  }
}

bool InTriangle(double px, double py, double ax, double ay, double bx, double by, double cx, double cy) {
  const auto side = [&](double x0, double y0, double x1, double y1) { return (x1 - x0) * (py - y0) - (y1 - y0) * (px - x0); };
  const double d0 = side(ax, ay, bx, by), d1 = side(bx, by, cx, cy), d2 = side(cx, cy, ax, ay);
  return (d0 >= 0 && d1 >= 0 && d2 >= 0) || (d0 <= 0 && d1 <= 0 && d2 <= 0);
}

}  // namespace

MkImage MkDrawTabIcon(MkTabIcon which) {
  MkImage image(20, 19);
  // A small bevelled slate tile, lit from the top left, as the screen's frames are.
  for (int y = 0; y < image.height; ++y) {
    const double t = y / double(image.height - 1);
    for (int x = 0; x < image.width; ++x) {
      Colour c{58 - 24 * t, 72 - 28 * t, 92 - 34 * t};
      if (x == 0 || y == 0) c = {150, 160, 176};
      if (x == image.width - 1 || y == image.height - 1) c = {14, 18, 24};
      Put(image, x, y, c);
    }
  }
  if (which == MkTabIcon::kGame) {
    // The game: a flag on a green, a ball beside it.
    Cover(image, {96, 176, 80}, [](double x, double y) { return std::pow((x - 10) / 7.5, 2) + std::pow((y - 15) / 2.4, 2) <= 1; });
    Cover(image, {240, 240, 235}, [](double x, double y) { return x >= 9.3 && x <= 10.5 && y >= 3 && y <= 15; });
    Cover(image, {214, 40, 44}, [](double x, double y) { return InTriangle(x, y, 10.5, 3, 16.5, 5.6, 10.5, 8.2); });
    Cover(image, {250, 250, 250}, [](double x, double y) { return std::pow(x - 5.5, 2) + std::pow(y - 14.2, 2) <= 1.7; });
  } else {
    // The sound: a loudspeaker and two waves going out from it.
    const Colour light{230, 232, 236};
    Cover(image, light, [](double x, double y) { return x >= 3.5 && x <= 7 && y >= 7 && y <= 12; });
    Cover(image, light, [](double x, double y) {
      return x >= 7 && x <= 11 && std::abs(y - 9.5) <= 2.5 + (x - 7) * 1.5;
    });
    Cover(image, {236, 214, 140}, [](double x, double y) {
      const double dx = x - 11, dy = y - 9.5, r = std::sqrt(dx * dx + dy * dy);
      const bool ahead = dx > 0 && std::abs(dy) <= dx * 1.3;
      return ahead && (std::abs(r - 3.6) <= 0.6 || std::abs(r - 6.4) <= 0.6);
    });
  }
  return image;
}

bool MkWriteScreenArt(const std::string& startFolder) {
  const MkCourseModel& course = MkGetDemoCourse();
  const MkImage views[2] = {RenderView(course, 0), RenderView(course, 1)};
  const std::string data = startFolder + "/DATA/";
  MkTgaOptions options;
  options.bits = 24;
  for (const MkScreenLayout& layout : kLayouts) {
    const MkImage background = MkDrawScreenBackground(views[layout.view], layout);
    if (!MkWriteBytes(data + layout.file, MkEncodeTga(background, options))) return false;
    if (layout.plateFile != nullptr) {
      MkImage withPlate = background;
      DrawPanel(withPlate, layout.plate);
      const MkPanelRect cut = MkPlatePictureRect(layout.plate);
      MkImage plate(cut.w, cut.h);
      for (int y = 0; y < cut.h; ++y) {
        for (int x = 0; x < cut.w; ++x) Put(plate, x, y, Get(withPlate, cut.x + x, cut.y + y));
      }
      if (!MkWriteBytes(data + layout.plateFile, MkEncodeTga(plate, options))) return false;
    }
  }
  if (!MkWriteBytes(data + "SYSHEAD.TGA", MkEncodeTga(MkDrawSectionHeading(278, 16), options))) {
    return false;
  }
  if (!MkWriteBytes(data + "TABGAME.TGA", MkEncodeTga(MkDrawTabIcon(MkTabIcon::kGame), options)) ||
      !MkWriteBytes(data + "TABSOUND.TGA", MkEncodeTga(MkDrawTabIcon(MkTabIcon::kSound), options))) {
    return false;
  }
  for (const char* extension : {"ENG", "GER", "FRE", "SPA", "ITA"}) {
    for (const MkDescriptionFile& file : kDescriptions) {
      const std::string text = file.text;
      const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()),
                                           text.size());
      if (!MkWriteBytes(data + file.name + "." + extension, bytes)) return false;
    }
  }
  const std::string courses = startFolder + "/COURSES";
  if (!MkMakeFolder(courses)) return false;
  char name[32];
  std::snprintf(name, sizeof name, "/COURSE%02d.TGA", course.number);
  if (!MkWriteBytes(courses + name, MkEncodeTga(MkDrawCoursePicture(views[1]), options))) {
    return false;
  }
  std::snprintf(name, sizeof name, "/CSLOGO%02d.TGA", course.number);
  const MkImage logo = MkDrawCourseLogo(course.shortName);
  if (!MkWriteBytes(courses + name, MkEncodeTga(logo, options))) return false;
  return MkWriteScoreCardArt(startFolder, logo, course.number);
}
