// The demo data's pictures of the network chat and the game room's small marks: the icon that
// says a chat line came while the chat panel was closed (CHATICON.TGA), the turn mark beside the
// member whose turn it is (CHATTURN.TGA) and the mark of a member chosen as an addressee
// (CHATSEL.TGA). (The list lines' marks, CHATON.TGA and NOCONN.TGA, are the lobby's: netart.h.)
// They stand over the chat panel's slate and over photographs, so each is drawn on the key colour
// (255, 0, 255) with a dark outline that reads on both.
#pragma once

#include <string>
#include <vector>

#include "pictures.h"

struct MkChatPicture {
  std::string name;
  MkImage image;
};

// The pictures in the main data folder's names, with the sizes the windows expect: the icon
// 26 x 20, the turn mark 14 x 14, the chosen mark 18 x 14, the partner mark 22 x 15 and the
// not-connected mark 12 x 12.
std::vector<MkChatPicture> MkDrawChatPictures();

// Writes them into <dataFolder>/. False when a file cannot be written.
bool MkWriteChatPictures(const std::string& dataFolder);
