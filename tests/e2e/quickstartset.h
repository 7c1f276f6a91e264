// The quick start's set-up file (QCKSTART.SET) as the game writes it, for the whole-program tests
// that start a round from the main menu's quick start: course 3, stroke play from tee 1, no
// mulligans or gimmes, no wind, the given holes in course order and the given players (a player
// file number and a type: 2 a human, 3 a computer golfer). A plain text is read as well as an
// enciphered one.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace shots {

struct QuickStartPlayer {
  int fileNumber;
  int type;
};

inline std::string QuickStartSet(const std::vector<int>& holes, const std::vector<QuickStartPlayer>& players) {
  std::string holeList;
  for (const int h : holes) holeList += (holeList.empty() ? "" : ", ") + std::to_string(h);
  std::string text =
      "Quickstart Version=1.02\r\nCourseID=3\r\nMatchVersion=2.02\r\nMatchType=0\r\nTees=1\r\n"
      "Mulligans=0\r\nGimmies=0\r\nHole Selection=0\r\nRandomise Holes=0\r\nNumber Of Holes=" +
      std::to_string(holes.size()) +
      "\r\nWind Speed=0\r\nWind Variability=0\r\nWeather Dryness=66\r\nUse Handicaps=0\r\n"
      "Play For Handicaps=0\r\nPlayable Holes=" + holeList + "\r\nNumber Of Players=" + std::to_string(players.size()) +
      "\r\n";
  for (const QuickStartPlayer& p : players) {
    char lines[64];
    // The type line ends with a bare line feed, as the game writes it.
    std::snprintf(lines, sizeof lines, "PlayerFileNr=%08d\r\nPlayerType=%03d\n", p.fileNumber, p.type);
    text += lines;
  }
  return text;
}

}  // namespace shots
