// MATTER.TXT of the demo course: what its surfaces and objects are made of.
//
// Each material has two sets of three constants, the first for dry ground and the second for
// wet (the game blends them by the match's ground setting): restitution (the share of the
// speed into the surface that comes back out of a bounce), sliding friction (how hard a
// bouncing ball grips and turns its spin) and rolling friction (the drag of a rolling ball as
// a share of its weight: 0.056 rolls a putt like a green of stimp 10). The ground materials
// 1 to 12 are the surface types of the course model's lie words; 13 to 19 are what solids are
// made of (a tree is foliage with a wooden trunk); 20 and 21 are a rubber tee mat and bark
// mulch, which the file carries as unnamed materials.
//
// The file is written enciphered, as the game's course files are; Bitmap_names gives the
// shape-file prefixes of the picture solids: kind 6 "tree", kind 7 "bush".
#pragma once

#include <array>
#include <string>
#include <vector>

struct MkMaterial {
  const char* name;                  // as the file writes it; "" for the unnamed ones
  std::array<int, 6> thousandths;    // k1..k3 dry, k4..k6 wet, in thousandths
};

// Materials 1 to 21 in number order.
const std::vector<MkMaterial>& MkDemoMaterials();
// The shape-file name prefixes, kind 6 first.
const std::vector<std::string>& MkDemoBitmapNames();

// The plain text of MATTER.TXT.
std::string MkMaterialsText();
// Scales a named material's rolling friction, dry and wet, in every MATTER.TXT written after it
// (mkdata's --rolling-friction NAME=PERCENT): the whole-program roads are run on greens or
// fairways a tenth faster or slower to show that they assert rules, not rests. False for a
// name no material has or a percentage outside 1 to 1000. Not kept between runs of mkdata.
bool MkScaleRollingFriction(const std::string& name, int percent);
// Writes `folder`/MATTER.TXT enciphered (making the folder): the demo course's data folder,
// "<out>/cd/TEEMARK/coursexx/03/GENERAL". False when it cannot be written.
bool MkWriteMaterialsFile(const std::string& folder);
