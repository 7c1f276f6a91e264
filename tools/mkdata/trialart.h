// The swing trial's photograph and the advert page, in the main data folder (data path 0).
//
//   MTVL_BD.JPG   the practice tee seen through the trial's fixed camera (the game's
//                 GscGetMtvlCamera), rendered like every photograph of the course from the
//                 practice ground (MkGetPracticeGround), its sky given clouds, the ball on its
//                 tee peg at the trial's fixed ball place
//   0.ZB          the depth image of the same view, so that the golfer stands behind what is
//                 nearer the camera
//   TKADVERT.JPG  the advert page's picture: the practice ground softened under a title band,
//                 with the panel the ten info texts stand on (x 225, 396 wide)
//   PVINF301-310  the advert page's info texts, one file each, for every language extension
//
// The photograph and its depth image are rendered again only when their key (mkdata's sources,
// the camera record and the ball) changes; the key lies beside them in MTVL_BD.KEY.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cameras.h"
#include "pictures.h"

// The trial camera as the renderer takes it, from the game's own record.
MkCamera MkTrialCamera();
// The ten info texts, PVINF301 first.
std::vector<std::string> MkInfoPageTexts();
// The advert page's picture from a 640 x 480 photograph.
MkImage MkDrawAdvertPage(const MkImage& photo);

// Writes the files above under <startFolder>/DATA. False when a file cannot be written.
bool MkWriteTrialArt(const std::string& startFolder);
