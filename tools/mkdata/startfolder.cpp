#include "startfolder.h"

#include <fstream>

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

}  // namespace

bool MkWriteStartFolder(const std::string& folder) {
  const std::string start = MkDosPath(folder);
  std::ofstream ini(folder + "/teemark.ini", std::ios::binary | std::ios::trunc);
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
  if (!ini) return false;

  std::ofstream warnings(folder + "/WARNINGS.TXT", std::ios::binary | std::ios::trunc);
  for (const char* line : kWarningLines) warnings << line << "\r\n";
  return static_cast<bool>(warnings);
}
