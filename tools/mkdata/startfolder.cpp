#include "startfolder.h"

#include "buttonart.h"
#include "linkbook.h"

#include <cstdio>
#include <fstream>
#include <sstream>

std::string MkDosPath(const std::string& linuxPath) {
  std::string dos = "C:";
  for (char c : linuxPath) dos += c == '/' ? '\\' : c;
  return dos;
}

namespace {

// Line 0 is built into the game; lines 1 to 13 follow, each in its role. Line 6 carries the one
// integer conversion the game fills with the memory minimum in megabytes; the others carry none.
const char* const kWarningLines[] = {
    "The Teemark needs a computer of the Windows 95 family to run.",
    "DirectX is not installed on this computer. The Teemark needs DirectX 5 or later.",
    "The Teemark needs DirectX 5 or later, and this computer has an older version.",
    "",
    "",
    "The Teemark needs at least %d MB of memory to run.",
    "The Teemark could not open its window.",
    "", "", "", "", "", "",
};

// The game reads teemark.ini lines of at most this many characters and refuses longer ones.
constexpr size_t kIniLineMax = 254;

// The first line longer than the game reads, or "".
std::string FindOverlongLine(const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.size() > kIniLineMax) return line;
  }
  return std::string();
}

}  // namespace

bool MkWriteStartFolder(const std::string& folder) {
  std::string root = folder;
  while (!root.empty() && root.back() == '/') root.pop_back();  // "C:\" + "\DATA" would double it
  const std::string start = MkDosPath(root);
  std::ostringstream ini;
  ini << "[Directories]\n"
      << "DefaultPath=" << start << "\\DATA\\\n"
      << "HardDriveDataPath=" << start << "\\DATA\\\n"
      << "CourseDataPath=" << start << "\\coursexx\\\n"
      << "SwingDataPath=" << start << "\\SWINGS\\\n"
      << "PlayersPath=" << start << "\\DATA\\PLAYERS\\\n"
      << "LessonsPath=" << start << "\\LESSONS\\\n"
      << "SoundPath=" << start << "\\SFX\\\n"
      << "CDPath=D:\\TEEMARK\\\n"
      << "\n[Mouse]\n"
      << "Dirn=RIGHTHANDED\nMinX=0\nMaxX=0\nMinY=0\nMaxY=0\nMouseType=0\n"
      << "\n[Graphics]\n"
      << "VesaMode=0\nBitDepth=16\nRGBOrder=RGB\nScreenFlip=0\nUniVBE=0\n"
      << "VSyncPort=0\nVsyncMask=0\nVsyncValue=0\n"
      << "\n[SoundCard]\n"
      << "Card=0\nIRQ=5\nLDMA=1\nHDMA=5\nPort=220\n"
      << "\n[Miscellaneous]\n"
      << "Language=English\nCourseLang=English\nLessonLang=English\nCommentLang=English\n"
      << "Processor=Pentium\nAvailMem=0\nCDROMSpeed=0\nCDROMPoll=2\nInstallSize=Large\n"
      << "\n[Installed]\n"
      << "Swings=M01,M02,F01\nCourses=03\nData=1\nLessons=1\nSound=2\n";
  const std::string text = ini.str();
  if (const std::string bad = FindOverlongLine(text); !bad.empty()) {
    std::fprintf(stderr, "mkdata: the folder %s is too deep for teemark.ini, whose lines hold at "
                 "most %zu characters: %s\n", folder.c_str(), kIniLineMax, bad.c_str());
    return false;
  }
  std::ofstream file(folder + "/teemark.ini", std::ios::binary | std::ios::trunc);
  file << text;
  file.close();
  if (!file) return false;

  std::ofstream warnings(folder + "/WARNINGS.TXT", std::ios::binary | std::ios::trunc);
  for (const char* line : kWarningLines) warnings << line << "\r\n";
  warnings.close();
  if (!warnings) return false;
  // The network link settings and the link book are read from the working folder.
  if (!MkWriteLinkSettings(folder) || !MkWriteLinkBook(folder)) return false;
  // The message dialogue's frames are read from the start folder itself.
  return MkWriteDialogueFrames(folder);
}
