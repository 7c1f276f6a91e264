// The demo data's standard buttons and dialogue frames.
//
// Push buttons (BUTTUP/BUTTDN L, M, N) are 24-bit TGA pictures, transparent outside their
// rounded corners in the key colour; the two-state (XBUTTUP/XBUTTDN L-R) and three-state
// buttons (NAV, NEXT, BACK, SCROL) are 32-bit TGA pictures whose alpha becomes the weight mask
// they are blended with. The labelled control has a label bar (STRKBAR1/2.TGA) and a box strip
// of three frames, disabled, normal and pressed (STRK0011/0021.EGB). The message dialogue's
// frames BIGDIALG, DIALGW and DIALOGUE (.TGA) and the chat panel's CHAT.TGA lie in the start
// folder. The push button of type
// 3 (BUTTUPN) carries the dialogue's captions: it is 68 x 24, which the dialogue's button
// places centre on its frames.
#pragma once

#include <string>
#include <vector>

#include "pictures.h"

struct MkButtonPicture {
  std::string name;  // with its extension
  MkImage image;
  int bits;          // 24 or 32
};

// Every standard button picture, in the main data folder's names.
std::vector<MkButtonPicture> MkDrawButtonPictures();
// The box strip of the labelled control of type 1 or 2: frames disabled, normal, pressed.
std::vector<MkImage> MkDrawBoxStrip(int type);
// The three dialogue frames.
std::vector<MkButtonPicture> MkDrawDialogueFrames();

// Writes the button pictures and box strips into <dataFolder>/, the dialogue frames into the
// start folder. False when a file cannot be written.
bool MkWriteButtonPictures(const std::string& dataFolder);
bool MkWriteDialogueFrames(const std::string& startFolder);
