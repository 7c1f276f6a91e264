#include "course/materials.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/errors.h"
#include "core/files.h"
#include "core/memory.h"
#include "core/utility.h"
#include "course/course.h"
#include "platform/statereset.h"

namespace {

// The module's state: one struct, which the tests' one reset makes fresh.
struct MaterialsState {
  ColMaterialTable table;
};
MaterialsState gMaterials;

constexpr std::array<const char*, kColNamedMaterials + 1> kNames = {
    nullptr,   "GREEN",   "APRON", "TEE",     "FAIRWAY", "LGT_ROUGH", "MED_ROUGH",
    "HVY_ROUGH", "SAND",  "PATH",  "WASTE",   "HEATHER", "SEMIROUGH", "Foliage",
    "Wood",    "Water",   "Metal", "Stone",   "Plastic", "Glass",
};

// How far each search of the grammar looks ahead, in bytes.
constexpr size_t kSectionReach = 4000;
constexpr size_t kBraceReach = 80;
constexpr size_t kNameReach = 20;

// The largest constant whose thousandths fit the u16 table.
constexpr f64 kLargestThousandths = 65535.0;

// One cursor over the text and one search: look for a text within the next `limit` bytes, but
// not past `end`. Found: the cursor moves just past it. Not found: the cursor moves on by the
// text's length, as the scanner always has (callers that try an alias go back first).
class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  bool Find(std::string_view what, size_t limit, size_t end) {
    size_t found = 0;
    if (Locate(what, limit, end, &found)) {
      cursor_ = found + what.size();
      return true;
    }
    cursor_ = std::min(cursor_ + what.size(), text_.size());
    return false;
  }
  // Where `what` starts within the window, leaving the cursor where it is.
  bool Locate(std::string_view what, size_t limit, size_t end, size_t* at) const {
    const size_t stop = std::min({cursor_ + limit, end, text_.size()});
    if (cursor_ >= stop || what.size() > stop - cursor_) return false;
    const size_t found = text_.substr(cursor_, stop - cursor_).find(what);
    if (found == std::string_view::npos) return false;
    *at = cursor_ + found;
    return true;
  }

  // A decimal number (sign, digits, point and fraction, exponent) after white space, not
  // reaching `end`. False when there is none; `*rangeError` is set when it lies beyond the
  // range of a double.
  bool Number(size_t end, f64* value, bool* rangeError) {
    const size_t stop = std::min(end, text_.size());
    size_t i = cursor_;
    while (i < stop && IsSpace(text_[i])) ++i;
    const size_t start = i;
    if (i < stop && (text_[i] == '+' || text_[i] == '-')) ++i;
    const size_t digitsBefore = Digits(i, stop);
    i += digitsBefore;
    size_t digitsAfter = 0;
    if (i < stop && text_[i] == '.') {
      ++i;
      digitsAfter = Digits(i, stop);
      i += digitsAfter;
    }
    if (digitsBefore + digitsAfter == 0) return false;
    if (i < stop && (text_[i] == 'e' || text_[i] == 'E')) {
      size_t j = i + 1;
      if (j < stop && (text_[j] == '+' || text_[j] == '-')) ++j;
      const size_t exponent = Digits(j, stop);
      if (exponent > 0) i = j + exponent;
    }
    const std::string number(text_.substr(start, i - start));
    errno = 0;
    *value = std::strtod(number.c_str(), nullptr);
    if (errno == ERANGE) *rangeError = true;
    cursor_ = i;
    return true;
  }

  size_t cursor() const { return cursor_; }
  void set_cursor(size_t cursor) { cursor_ = cursor; }
  std::string_view text() const { return text_; }

 private:
  static bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
  }
  size_t Digits(size_t from, size_t stop) const {
    size_t n = 0;
    while (from + n < stop && text_[from + n] >= '0' && text_[from + n] <= '9') ++n;
    return n;
  }

  std::string_view text_;
  size_t cursor_ = 0;
};

bool ParseBitmapNames(Scanner& scan) {
  const size_t fileEnd = scan.text().size();
  if (!scan.Find("Bitmap_names", kSectionReach, fileEnd) ||
      !scan.Find("{", kBraceReach, fileEnd)) {
    ErrFatalMessage("Can't find start of Bitmap_names section in MATTER.TXT!");
    return false;
  }
  size_t end = 0;
  if (!scan.Locate("}", kSectionReach, fileEnd, &end)) {
    ErrFatalMessage("Can't find end of Bitmap_names section in MATTER.TXT!");
    return false;
  }
  while (scan.Find("\"", end - std::min(end, scan.cursor()), end)) {
    const size_t start = scan.cursor();
    if (!scan.Find("\"", end - std::min(end, start), end)) {
      ErrFatalMessage("Unterminated name in the Bitmap_names section of MATTER.TXT!");
      return false;
    }
    const std::string_view name = scan.text().substr(start, scan.cursor() - 1 - start);
    // Each name fills an entry of 8 bytes with its terminator, one entry per solid kind.
    if (name.size() >= kColBitmapNameSize) {
      ErrFatalMessage("Bitmap name \"%.*s\" in MATTER.TXT is longer than %u characters!",
                      static_cast<int>(name.size()), name.data(),
                      static_cast<unsigned>(kColBitmapNameSize - 1));
      return false;
    }
    if (gMaterials.table.bitmapNameCount == kColBitmapNameCount) {
      ErrFatalMessage("Too many Bitmap_names in MATTER.TXT (at most %u)",
                      static_cast<unsigned>(kColBitmapNameCount));
      return false;
    }
    auto& entry = gMaterials.table.bitmapNames[gMaterials.table.bitmapNameCount++];
    entry.fill('\0');
    name.copy(entry.data(), name.size());
  }
  scan.set_cursor(end + 1);
  return true;
}

// The material's name within the next 20 bytes (with its alias for 11 and 12).
bool FindName(Scanner& scan, u16 material, size_t end) {
  const size_t from = scan.cursor();
  if (scan.Find(kNames[material], kNameReach, end)) return true;
  const char* alias = material == kMatHeather      ? "EXTRA1"
                      : material == kMatSemiRough  ? "EXTRA2"
                                                   : nullptr;
  if (alias == nullptr) return false;
  scan.set_cursor(from);
  return scan.Find(alias, kNameReach, end);
}

// The two bracketed triples of a material, stored as thousandths. False for a missing
// bracket or number, a number beyond the range of a double, or one that does not fit.
bool ParseConstants(Scanner& scan, u16 material, size_t end, bool openDone) {
  std::array<f64, 6> values{};
  bool rangeError = false;
  for (int set = 0; set < 2; ++set) {
    const bool open = (set == 0 && openDone) ||
                      scan.Find("(", end - std::min(end, scan.cursor()), end);
    if (!open) return false;
    for (int i = 0; i < 3; ++i) {
      if (!scan.Number(end, &values[set * 3 + i], &rangeError)) return false;
    }
    if (!scan.Find(")", end - std::min(end, scan.cursor()), end)) return false;
  }
  if (rangeError) return false;
  for (int i = 0; i < 6; ++i) {
    // Thousandths, truncated toward zero. A negative constant or one past 65.535 would wrap
    // in the u16 table and turn, say, a friction into nonsense: refuse it instead.
    const f64 thousandths = std::trunc(values[i] * 1000.0);
    if (!(thousandths >= 0.0 && thousandths <= kLargestThousandths)) return false;
    gMaterials.table.k[i][material] = static_cast<u16>(thousandths);
  }
  return true;
}

bool ParseMaterials(Scanner& scan) {
  const size_t fileEnd = scan.text().size();
  if (!scan.Find("Materials", kSectionReach, fileEnd) || !scan.Find("{", kBraceReach, fileEnd)) {
    ErrFatalMessage("Can't find start of Materials section in MATTER.TXT!");
    return false;
  }
  size_t end = 0;
  if (!scan.Locate("}", kSectionReach, fileEnd, &end)) {
    ErrFatalMessage("Can't find end of Materials section in MATTER.TXT!");
    return false;
  }
  size_t green = 0;
  if (!scan.Locate("GREEN", kNameReach, end, &green)) {
    ErrFatalMessage("Error in MATTER.TXT: First `Materials' line should be \"GREEN\"\n");
    return false;
  }
  for (u16 m = 1; m <= kColNamedMaterials; ++m) {
    const bool ground = m <= kColGroundMaterials;
    if (!FindName(scan, m, end)) {
      const char* previous = m == 1 ? "null" : m == kMatFoliage ? "blank line" : kNames[m - 1];
      ErrFatalMessage("Error scanning Materials in MATTER.TXT\nNext Material after %s should be %s!\n",
                      previous, kNames[m]);
      return false;
    }
    if (!ParseConstants(scan, m, end, false)) {
      if (ground) {
        ErrFatalMessage("Error scanning Material %s in MATTER.TXT\n", kNames[m]);
      } else {
        ErrFatalMessage("Error scanning non-ground materials %d in MATTER.TXT\n", m - 12);
      }
      return false;
    }
  }
  // Every further "(" before the section's end opens an unnamed material.
  u32 number = kColNamedMaterials + 1;
  while (scan.Find("(", end - std::min(end, scan.cursor()), end)) {
    if (!ParseConstants(scan, static_cast<u16>(number), end, true)) {
      ErrFatalMessage("Error scanning non-ground materials %d in MATTER.TXT\n",
                      static_cast<int>(number) - 12);
      return false;
    }
    if (++number >= kColMaterialCount) {
      ErrFatalMessage("Too many materials defined in MATTER.TXT");
      return false;
    }
  }
  gMaterials.table.highestMaterial = number - 1;
  return true;
}

}  // namespace

void ColParseMaterials(std::string_view text) {
  gMaterials.table = ColMaterialTable{};
  Scanner scan(text);
  if (ParseBitmapNames(scan)) ParseMaterials(scan);
}

void ColLoadMaterialsFile(const char* fileName) {
  std::string text;
  UtlLoadDecipheredText(fileName, false, &text);
  ColParseMaterials(text);
}

void ColLoadMaterials() {
  char folder[4096];
  CrsBuildDataPath(-1, folder, sizeof folder);
  const std::string name = std::string(folder) + "MATTER.TXT";
  ColLoadMaterialsFile(name.c_str());
}

const ColMaterialTable& ColGetMaterialTable() { return gMaterials.table; }

u16 ColGetMaterialConstant(u16 constant, u16 material) {
  if (constant < 1 || constant > 6 || material >= kColMaterialCount) return 0;
  return gMaterials.table.k[constant - 1][material];
}

u32 ColGetHighestMaterial() { return gMaterials.table.highestMaterial; }

const char* ColGetBitmapName(u16 kind) {
  if (kind < kColFirstShapeKind || kind - kColFirstShapeKind >= gMaterials.table.bitmapNameCount) {
    return "";
  }
  return gMaterials.table.bitmapNames[kind - kColFirstShapeKind].data();
}
// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kMaterialsReset(kStateLayerCourse, [] { gMaterials = MaterialsState{}; });
