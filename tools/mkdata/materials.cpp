#include "materials.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>

#include "cipher.h"

const std::vector<MkMaterial>& MkDemoMaterials() {
  // Restitution, sliding friction, rolling friction; dry then wet. Wet ground bounces less,
  // grips more and rolls slower; the rough and the sand also damp a rolling ball by their own
  // rules in the flight, so their rolling friction stays moderate. The green rolls as the
  // fairway does: at that pace a putt's error of length costs what it does on a real green, and
  // a 10 m putt wants half the putter's stroke rather than a tap.
  static const std::vector<MkMaterial> materials = {
      {"GREEN", {350, 450, 120, 220, 550, 171}},
      {"APRON", {380, 420, 90, 240, 500, 130}},
      {"TEE", {400, 400, 140, 280, 500, 200}},
      {"FAIRWAY", {400, 400, 120, 250, 500, 180}},
      {"LGT_ROUGH", {300, 500, 250, 200, 550, 320}},
      {"MED_ROUGH", {250, 550, 350, 150, 600, 450}},
      {"HVY_ROUGH", {180, 600, 500, 100, 650, 650}},
      {"SAND", {80, 700, 600, 40, 800, 800}},
      {"PATH", {650, 300, 40, 550, 350, 50}},
      {"WASTE", {300, 500, 300, 200, 550, 400}},
      {"HEATHER", {200, 600, 550, 120, 650, 700}},
      {"SEMIROUGH", {350, 450, 180, 220, 520, 250}},
      {"Foliage", {150, 800, 900, 100, 850, 950}},
      {"Wood", {550, 350, 300, 500, 400, 350}},
      {"Water", {50, 900, 1000, 50, 900, 1000}},
      {"Metal", {700, 150, 50, 680, 180, 60}},
      {"Stone", {750, 300, 80, 700, 350, 100}},
      {"Plastic", {600, 250, 100, 580, 300, 120}},
      {"Glass", {800, 100, 40, 780, 120, 50}},
      {"", {600, 700, 200, 550, 750, 250}},   // 20: rubber tee mat
      {"", {120, 750, 700, 80, 800, 800}},    // 21: bark mulch under the trees
  };
  return materials;
}

const std::vector<std::string>& MkDemoBitmapNames() {
  static const std::vector<std::string> names = {"tree", "bush"};
  return names;
}

namespace {

// Percentages of rolling friction by material name (--rolling-friction); 100 when absent.
std::map<std::string, int>& RollingScale() {
  static std::map<std::string, int> scale;
  return scale;
}

}  // namespace

bool MkScaleRollingFriction(const std::string& name, int percent) {
  if (percent < 1 || percent > 1000 || name.empty()) return false;
  for (const MkMaterial& material : MkDemoMaterials()) {
    if (name == material.name) {
      RollingScale()[name] = percent;
      return true;
    }
  }
  return false;
}

std::string MkMaterialsText() {
  // The game finds each name within 20 bytes of the material before it, and takes every "("
  // after Glass for a further material: no comments inside the Materials section.
  std::string text =
      "; Demo Links: ground and object materials.\r\n"
      "; Each line: restitution, sliding and rolling friction when dry, then when wet.\r\n"
      "\r\n"
      "Bitmap_names\r\n{\r\n";
  for (const std::string& name : MkDemoBitmapNames()) text += "  \"" + name + "\"\r\n";
  text += "}\r\n\r\nMaterials\r\n{\r\n";
  for (const MkMaterial& material : MkDemoMaterials()) {
    char line[160];
    auto k = material.thousandths;
    if (const auto scaled = RollingScale().find(material.name); scaled != RollingScale().end()) {
      k[2] = (k[2] * scaled->second + 50) / 100;
      k[5] = (k[5] * scaled->second + 50) / 100;
    }
    std::snprintf(line, sizeof line,
                  "%-10s(%d.%03d %d.%03d %d.%03d) (%d.%03d %d.%03d %d.%03d)\r\n", material.name,
                  k[0] / 1000, k[0] % 1000, k[1] / 1000, k[1] % 1000, k[2] / 1000, k[2] % 1000,
                  k[3] / 1000, k[3] % 1000, k[4] / 1000, k[4] % 1000, k[5] / 1000, k[5] % 1000);
    text += line;
  }
  text += "}\r\n";
  return text;
}

bool MkWriteMaterialsFile(const std::string& folder) {
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  const std::string text = MkMaterialsText();
  const std::vector<uint8_t> bytes(text.begin(), text.end());
  return MkWriteEncipheredFile(folder + "/MATTER.TXT", bytes);
}
