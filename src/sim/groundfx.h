// Ground effects: how the lie a ball is played from changes a shot of each club, read from the
// course's GROUNDFX.TXT when the course is loaded.
//
// For each of the twelve surfaces (the lie classes 0 to 11 of a lie word: TEE, FAIRWAY,
// LIGHT_ROUGH, MEDIUM_ROUGH, HEAVY_ROUGH, GOOD_SAND, MEDIUM_SAND, PLUGGED_SAND, PATH, WASTE,
// EXTRA1, SEMIROUGH) the module keeps a power table (20 rows of 15 i16: the 19 clubs, then the
// "All" row as read) and a spin table (20 rows of 4), the timing limit tc and the three rough
// rates gl, and per club the derived spin factor and spin term that the rough drag applies at
// each of the first flight steps. The swing code reads them by lie class and club.
//
// The file is a hand-edited text table, plain or enciphered with the data-file cipher:
//   TEEMARK2_MISC (or MISCELLANEOUS)
//   LightRoughClosedness = n   HeavyRoughClosedness = n   DuffShotPower = n
//   DuffShotLoft = n   DuffShotDirection = n   [CamScale = n]   [CDSpinTime = n]
//   TEE
//   tc = n   gl(beg,amt,pro) = a, b, c,
//    power table
//   Club | ... header line, labels not checked
//   All |c|c|...|c|      (15 cells, each after a column bar, byte 0xB3 or 0xBA; CR LF)
//   1W, 7W, 1I, 7I, 8I, 9I, PW, SW, Putt the same
//    spin table, Club, the same rows with 4 cells
//   FAIRWAY ... SEMIROUGH the same, END
// A cell is a number (a fraction is truncated), "N" (unset), "C" (in the All row: every club
// from the driver and the sand wedge by the club coefficients) or empty (filled in by
// interpolation between the clubs given). LIGHT_ROUGH, MEDIUM_ROUGH and MEDIUM_SAND are blended
// from their neighbours rather than read. Every fault in the file ends the program with a
// message that names the section, the table and the club row; no search or number read ever
// runs past the end of the text.
//
// The misc section's CamScale and CDSpinTime (defaults 33100 and 1000) go to the camera's
// projection and the disc's keep-awake reads.
//
// The braced-list readers at the end serve other readers of the program's text files.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "core/types.h"

inline constexpr u16 kGndSurfaceCount = 12;
inline constexpr u16 kGndClubCount = 19;
inline constexpr u16 kGndRowCount = 20;   // the 19 clubs, then "All"
inline constexpr u16 kGndAllRow = 19;
inline constexpr u16 kGndPowerColumns = 15;
inline constexpr u16 kGndSpinColumns = 4;

// Cell codes.
inline constexpr i16 kGndUnset = -4096;     // "N"
inline constexpr i16 kGndCompute = -8192;   // "C"
inline constexpr i16 kGndMissing = 4369;    // an empty cell, 0x1111

inline constexpr u32 kGndDefaultCamScale = 33100;
inline constexpr u32 kGndDefaultSpinTime = 1000;

enum : u16 {
  kGndTee = 0,
  kGndFairway = 1,
  kGndLightRough = 2,
  kGndMediumRough = 3,
  kGndHeavyRough = 4,
  kGndGoodSand = 5,
  kGndMediumSand = 6,
  kGndPluggedSand = 7,
  kGndPath = 8,
  kGndWaste = 9,
  kGndExtra1 = 10,
  kGndSemiRough = 11,
};

// A read position in a text and the end it must never pass.
struct GndCursor {
  const char* at = nullptr;
  const char* end = nullptr;
};

// The general values of the misc section (closedness in hundredths of a degree, as read; the
// duff values divided by 100).
struct GndGeneral {
  f64 lightRoughClosedness = 0;
  f64 heavyRoughClosedness = 0;
  f64 duffShotPower = 0;
  f64 duffShotLoft = 0;
  f64 duffShotDirection = 0;
  u32 camScale = kGndDefaultCamScale;
  u32 spinTime = kGndDefaultSpinTime;
};

// ---- loading ----------------------------------------------------------------------------------

// Loads GROUNDFX.TXT of the current course (its data folder, also on the disc); courses 0 to 2
// fall back to the one in the program's folder, any other course without one is fatal (57).
void GndLoadGroundEffects();
// Loads and parses the named file (plain or enciphered); every failure is fatal.
void GndLoadGroundEffectsFile(const char* name);
// Parses a whole file's text into the tables and hands CamScale and CDSpinTime on; a fault in
// the text is fatal with its message.
void GndParseGroundEffects(std::string_view text);
// The same, but a fault leaves every table as it was and is answered: false with the message
// in *fault.
bool GndParseGroundEffectsText(std::string_view text, std::string* fault);

// ---- the parser's steps (the section and table being read name the place in every message) --

// Moves the cursor just past the next occurrence of `keyword`; fatal when there is none.
void GndSkipPast(GndCursor* cursor, const char* keyword);
// Reads a decimal number (blanks and line ends before it skipped; a fraction truncated); fatal
// when none stands there. `name` is what the number is the value of.
i32 GndReadNumber(GndCursor* cursor, const char* name);
// Reads the row of `row` (0..19; its name is searched first) into table[row x columns ...].
void GndReadTableRow(GndCursor* cursor, u16 columns, std::span<i16> table, u16 row);
// Completes `column` over the club rows by the All row's cell.
void GndInterpolateColumn(u16 column, std::span<i16> table, u16 columns);
// target := t x a + (1 - t) x b for tc, gl and every table cell (unset cells read as 100).
void GndBlendSurface(u16 target, f32 t, u16 a, u16 b);

// ---- the tables as loaded ---------------------------------------------------------------------
// A lie class outside 0..11 reads the fairway's values.

// The 15 power cells of a lie class and club (row 19: the All row as read).
std::span<const i16, kGndPowerColumns> GndGetPowerRow(u16 lieClass, u16 club);
std::span<const i16, kGndSpinColumns> GndGetSpinRow(u16 lieClass, u16 club);
f64 GndGetTimingLimit(u16 lieClass);          // tc / 100
f64 GndGetRoughRate(u16 lieClass, u16 index); // gl: 0 beg, 1 amt, 2 pro, each / 100
f64 GndGetSpinFactor(u16 lieClass, u16 club); // (spin 1 / 100)^(-1/20), 1.0 when unset
f64 GndGetSpinTerm(u16 lieClass, u16 club);   // spin 3 / -20, 0 when unset
const GndGeneral& GndGetGeneral();

// ---- the swing's tuning parameters ---------------------------------------------------------------
// Named integers the swing reads (speed and curve factors, stance and slope weights, timing
// window). Only the built-in values exist: there is no file of them; tools and tests may set
// one. A name not in the table reads 0 and cannot be set.

i32 GndGetParam(std::string_view name);
// False when the name is not a parameter.
bool GndSetParam(std::string_view name, i32 value);
// Where a parameter's value lives (it stays there for the program's life), for readers that
// look it up once; null for an unknown name.
const i32* GndFindParam(std::string_view name);
// Every parameter back to its built-in value.
void GndResetParams();

// ---- braced lists -------------------------------------------------------------------------------
// Characters other than "0123456789+-/{}" are skipped, and "//" comments up to their line end;
// then "{" (or "}") must stand there and is stepped over. 0, or 80 when another character (or
// the end of the text) stands there.
u16 GndExpectOpenBrace(GndCursor* cursor);
u16 GndExpectCloseBrace(GndCursor* cursor);
// "{", then size / 4 signed decimal integers separated as above, then "}"; 80 on a fault.
u16 GndReadBracedValues(GndCursor* cursor, i32* out, u32 size);
