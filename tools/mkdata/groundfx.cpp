#include "groundfx.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <span>
#include <vector>

#include "cipher.h"

namespace {

// One surface in the terms a course designer thinks in; the tables are written from it.
struct Surface {
  const char* name;
  int tc;                      // timing limit x 100
  std::array<int, 3> gl;       // late-release rough rate per skill x 100
  int power1W, powerSW;        // power of the driver and the sand wedge, per cent
  std::array<int, 3> floor;    // swing floor per skill, per cent
  std::array<int, 3> loss;     // early-release loss per skill, per cent
  int curve1W, curve1I;        // the share of its length (per cent) a shot curved 30 degrees
                               // either way keeps, for the driver and the 1-iron
  int spin1W, spinSW;          // backspin, per cent
  int tilt;                    // launch tilt, degrees
};

// Tuned with flightlab's swing mode against the rules of thumb a golfer knows: a 5-iron keeps
// about 90 % of its fairway length from light rough, two thirds from heavy rough, three
// quarters from good sand and under half when plugged; only heavy rough grabs a late release
// (its rates are negative: a late swing loses length there and nowhere else). A curved shot
// loses length whichever way it bends, the more from a worse lie; the rough closes the face,
// so a swing struck straight from it is a hook and pays for it.
constexpr std::array<Surface, 12> kSurfaces = {{
    {"TEE", 5, {0, 0, 0}, 100, 100, {0, 0, 0}, {100, 100, 100}, 100, 100, 100, 100, 0},
    {"FAIRWAY", 5, {0, 0, 0}, 100, 100, {0, 0, 0}, {100, 100, 100}, 100, 100, 100, 100, 0},
    {"LIGHT_ROUGH", 5, {0, 0, 0}, 74, 84, {3, 2, 0}, {110, 105, 100}, 90, 95, 80, 85, 1},
    {"MEDIUM_ROUGH", 5, {0, 0, 0}, 63, 79, {6, 4, 2}, {120, 110, 105}, 80, 90, 65, 75, 2},
    {"HEAVY_ROUGH", 5, {-60, -50, -40}, 53, 74, {10, 6, 3}, {130, 120, 110}, 70, 85, 45, 60, 3},
    {"GOOD_SAND", 5, {0, 0, 0}, 47, 85, {12, 8, 4}, {140, 120, 110}, 80, 90, 40, 70, 4},
    {"MEDIUM_SAND", 5, {0, 0, 0}, 42, 75, {16, 11, 6}, {150, 130, 115}, 75, 88, 30, 55, 5},
    {"PLUGGED_SAND", 5, {0, 0, 0}, 28, 58, {20, 14, 8}, {160, 140, 120}, 70, 85, 20, 40, 6},
    {"PATH", 5, {0, 0, 0}, 95, 98, {2, 1, 0}, {105, 100, 100}, 100, 100, 70, 80, 0},
    {"WASTE", 5, {0, 0, 0}, 85, 92, {6, 4, 2}, {120, 110, 105}, 85, 92, 60, 70, 2},
    {"EXTRA1", 5, {0, 0, 0}, 65, 80, {12, 8, 4}, {135, 125, 115}, 65, 80, 40, 55, 3},
    {"SEMIROUGH", 5, {0, 0, 0}, 96, 98, {1, 1, 0}, {105, 102, 100}, 95, 98, 90, 92, 0},
}};

// The rows a table holds, in file order.
constexpr std::array<const char*, 10> kRows = {"All", "1W", "7W", "1I", "7I",
                                               "8I",  "9I", "PW", "SW", "Putt"};

std::string Num(int v) { return std::to_string(v); }

// One row: the name, then each cell after a bar, a closing bar and CR LF; a blank line after
// All, 1W and 1I.
std::string Row(const char* name, const std::vector<std::string>& cells) {
  std::string line;
  char head[8];
  std::snprintf(head, sizeof head, "%-4s", name);
  line += head;
  for (const std::string& cell : cells) {
    char text[16];
    std::snprintf(text, sizeof text, "\xB3%4s", cell.c_str());
    line += text;
  }
  line += "\xB3\r\n";
  const std::string n = name;
  if (n == "All" || n == "1W" || n == "1I") line += "\r\n";
  return line;
}

std::string Header(int columns) {
  std::string line = "Club";
  for (int c = 0; c < columns; ++c) {
    char text[16];
    std::snprintf(text, sizeof text, "\xB3%4d", c);
    line += text;
  }
  return line + "\xB3\r\n";
}

std::string PowerTable(const Surface& s) {
  std::string text = " power table\r\n" + Header(15);
  for (const std::string row : kRows) {
    std::vector<std::string> cells(15);
    const bool all = row == "All";
    // Column 0: computed from the driver and the wedge by the club coefficients when the two
    // differ, one value for every club when they do not; the putter keeps its own.
    if (s.power1W == s.powerSW) {
      if (all) cells[0] = Num(s.power1W);
    } else {
      if (all) cells[0] = "C";
      if (row == "1W") cells[0] = Num(s.power1W);
      if (row == "SW") cells[0] = Num(s.powerSW);
      if (row == "Putt") cells[0] = "100";
    }
    for (int k = 0; k < 3; ++k) {
      if (all) cells[1 + k] = Num(s.floor[k]);
      if (all) cells[4 + k] = Num(s.loss[k]);
    }
    if (all) cells[7] = "N";
    // Column 8: given for the driver, the 1-iron and the wedge, the clubs between filled in.
    if (row == "1W") cells[8] = Num(s.curve1W);
    if (row == "1I") cells[8] = Num(s.curve1I);
    if (row == "SW" || row == "Putt") cells[8] = "100";
    if (all) cells[9] = "N";
    if (all) cells[10] = "100";
    for (int k = 11; k < 15; ++k) {
      if (all) cells[k] = "100";
    }
    text += Row(row.c_str(), cells);
  }
  return text;
}

std::string SpinTable(const Surface& s) {
  std::string text = " spin table\r\n" + Header(4);
  for (const std::string row : kRows) {
    std::vector<std::string> cells(4);
    const bool all = row == "All";
    if (s.spin1W == s.spinSW) {
      if (all) cells[0] = Num(s.spin1W);
    } else {
      if (all) cells[0] = "C";
      if (row == "1W") cells[0] = Num(s.spin1W);
      if (row == "SW") cells[0] = Num(s.spinSW);
      if (row == "Putt") cells[0] = "100";
    }
    // The wedges bite: their backspin grows with an early release (and a pitch adds to it).
    if (row == "1W" || row == "9I" || row == "Putt") cells[1] = "100";
    if (row == "PW" || row == "SW") cells[1] = "130";
    if (all) cells[2] = Num(s.tilt);
    if (all) cells[3] = "0";
    text += Row(row.c_str(), cells);
  }
  return text;
}

}  // namespace

std::string MkGroundEffectsText() {
  std::string text =
      "TEEMARK2_MISC\r\n"
      "LightRoughClosedness = 300\r\n"
      "HeavyRoughClosedness = 900\r\n"
      "DuffShotPower = 30\r\n"
      "DuffShotLoft = 1500\r\n"
      "DuffShotDirection = 2000\r\n"
      "CamScale = 33100\r\n"
      "CDSpinTime = 1000\r\n"
      "\r\n";
  for (const Surface& s : kSurfaces) {
    text += std::string(s.name) + "\r\n";
    text += "tc = " + Num(s.tc) + "\r\n";
    text += "gl(beg,amt,pro) = " + Num(s.gl[0]) + ", " + Num(s.gl[1]) + ", " + Num(s.gl[2]) + ",\r\n";
    text += PowerTable(s) + SpinTable(s) + "\r\n";
  }
  return text + "END\r\n";
}

bool MkWriteGroundEffectsFile(const std::string& folder, bool enciphered) {
  const std::string text = MkGroundEffectsText();
  const std::string path = folder + "/GROUNDFX.TXT";
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  if (enciphered) return MkWriteEncipheredFile(path, bytes);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  return static_cast<bool>(out);
}
