// The ball sprite file BALL.B24 of the demo data, drawn here.
//
// 15 images of a golf ball, each 12 x 12 samples of the bytes red, green, blue, alpha (255
// opaque), row by row: 8640 bytes. The ball fills the image with a soft edge, lit from the
// upper left, with a band of dimples that turns a little from image to image so that the ball
// seems to spin as the flight steps through images 5 to 10. The game samples every second
// sample of an image in four sub-pixel phases to make sprites of 2 to 6 pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int kMkBallImages = 15;
inline constexpr int kMkBallSide = 12;
inline constexpr size_t kMkBallFileBytes = kMkBallImages * kMkBallSide * kMkBallSide * 4;

std::vector<uint8_t> MkBuildBallImages();
// Writes BALL.B24 into `dataFolder` (data path 0). False when it cannot be written.
bool MkWriteBallSprite(const std::string& dataFolder);
