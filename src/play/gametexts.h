// Texts the game layer writes into the play screen: distances in the player's units, the lie
// indicator's glyph and frame, the club's name and picture, the distance and height to the
// hole, and the path of the hole's plan picture.
//
// Every text is written into a caller's buffer and cut to its size.
#pragma once

#include <cstddef>

#include "core/types.h"

// Distance kinds (low four bits); kGamDistanceNoUnit drops the unit word.
inline constexpr u16 kGamDistanceNoUnit = 16;

// Writes `distance` (16.16 metres; its absolute value is shown) in imperial units when system
// option 11 is 1, metric otherwise.
void GamFormatDistance(char* text, std::size_t size, i32 distance, u16 kind);
// A length of the course card: the whole course's from the tee (hole 0) or a hole's. In yards
// the card's own figure ("%3d", with the unit word unless `kind` drops it), so that every
// screen shows the same number as the card; in metres the whole metres the course keeps,
// written as GamFormatDistance writes `kind`.
void GamFormatCourseLength(char* text, std::size_t size, u16 hole, u16 tee, u16 kind);
void GamFormatCourseLengthIn(char* text, std::size_t size, u16 hole, u16 tee, u16 kind, bool imperial);
// The same with the unit system and the imperial unit word given.
void GamFormatDistanceIn(char* text, std::size_t size, i32 distance, u16 kind, bool imperial,
                         const char* yardWord);

// The lie indicator's one-character glyph and picture frame for a lie word.
struct GamLieGlyph {
  char glyph;
  u16 frame;
};
GamLieGlyph GamGetLieGlyph(LieWord lie);
// The name of a lie (ids 710-729), one per glyph of the table above; 729 for no glyph of it.
TextID GamGetLieNameId(char glyph);
// The name the lie indicator writes for a lie: its glyph's, except that the glyph the classes
// without one of their own share names what the class is (19 a tree in the golfer's way, 21
// water, any other such class a resting place no photograph shows).
TextID GamGetLieName(LieWord lie);
// Sets the frame of the lie indicator 277 and writes the lie's name into `wid` (277, 278 or 294).
void GamShowLieIndicator(WindowID wid, LieWord lie);

// The current club's name into window 213 (" name " with text 136 + club; the putter's text
// 155 without the blanks) and its class (0 woods, 1 irons, 2 sand wedge, 3 putter) as the
// frame of the club picture 212. 0, or the error of setting the text (56 without window 213).
ErrorCode GamUpdateClubText();
// The club name's colour and the shot-setting button 325 follow the current player's
// shot-setting flag (detail 15): on, colour 14; off, colour 20.
void GamUpdateClubTextColour();
// Shows the distance panel 284: the frame of 285 by the ball's height above the pin (2 above, 1
// level, 0 below), that height in 287, and the distance to the pin in 265 (yards or metres;
// feet and inches on the green).
void GamShowDistanceToHole();

// Where the plan picture of `hole` lies: the data folder and the name within it. A course not
// installed on the hard disc is read from the disc's "courseNN\" folder.
struct GamPlanPicturePath {
  u16 dataFolder;
  char name[64];
};
GamPlanPicturePath GamGetPlanPicturePath(bool installed, u32 course, u16 hole);
// Gives the plan panel 218 the current hole's plan picture; its error.
ErrorCode GamLoadPlanPicture();
