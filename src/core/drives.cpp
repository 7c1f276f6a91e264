/*
 * Sorts the drive letters into classes and settles which CD-ROM drive the set-up record names. The
 * scan writes one shared table and the first and last CD-ROM letters; the small getters only read
 * these back, so they mean something only after a scan. The class, cluster, free-space and
 * find-first queries bypass the table and ask the platform on each call.
 */
#include "core/drives.h"

#include <array>
#include <cstdio>

#include "core/setup.h"
#include "platform/files.h"
#include "platform/statereset.h"

namespace {

constexpr u64 kFreeSpaceReserve = 0x500000;

// The module's state: each drive letter's class and the first and last CD-ROM drive.
struct CoreDrivesState {
  // Zero is also kDrvRemovable, so before a scan no letter counts as a CD-ROM drive.
  std::array<u8, 26> classes{};
  char firstCdRom = 0;
  char lastCdRom = 0;
};
CoreDrivesState gCoreDrives;

const StateReset kCoreDrivesReset(kStateLayerCore, [] { gCoreDrives = CoreDrivesState{}; });

char UpperLetter(char letter) {
  if (letter >= 'a' && letter <= 'z') return static_cast<char>(letter - 'a' + 'A');
  return letter;
}

bool IsLetter(char letter) { return letter >= 'A' && letter <= 'Z'; }

// The loop ends at the shorter string's terminator; the last comparison then rejects a mere
// prefix.
bool SameNoCase(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    if (UpperLetter(*a) != UpperLetter(*b)) return false;
  }
  return *a == *b;
}

}  // namespace

u16 DrvScanDrives() {
  // Cleared first because the loop takes a first letter only while this is 0; a repeated scan
  // would otherwise keep the old one.
  gCoreDrives.firstCdRom = 0;
  gCoreDrives.lastCdRom = 0;
  for (int i = 0; i < 26; ++i) {
    const char letter = static_cast<char>('A' + i);
    gCoreDrives.classes[i] = DrvGetDriveClass(static_cast<u8>(letter));
    if (gCoreDrives.classes[i] == kDrvCdRom) {
      gCoreDrives.lastCdRom = letter;
      if (gCoreDrives.firstCdRom == 0) gCoreDrives.firstCdRom = letter;
    }
  }
  char chosen = gCoreDrives.firstCdRom;
  const char* cdPath = SetupGetCdPath();
  const char named = UpperLetter(cdPath != nullptr ? cdPath[0] : 0);
  // With CD-ROM drives D and F, a path starting "f:" chooses F, while one starting "C:" on a fixed
  // disc leaves D. A null path gives 0, which fails the letter test before it can index the table.
  if (IsLetter(named) && gCoreDrives.classes[named - 'A'] == kDrvCdRom) chosen = named;
  // Without a CD-ROM drive the path the player set up stays: writing "\0:\TEEMARK\" would
  // turn the CD path into the root of the current drive on the next start.
  if (chosen == 0) return 0;
  return DrvRecordDataDrive(chosen);
}

u8 DrvIsCdRom(u8 index) { return (index < 26 && gCoreDrives.classes[index] == kDrvCdRom) ? 1 : 0; }

char DrvGetFirstCdRom() { return gCoreDrives.firstCdRom; }
char DrvGetLastCdRom() { return gCoreDrives.lastCdRom; }

u8 DrvGetDriveClass(u8 letter) {
  switch (fs::GetDriveClass(static_cast<char>(letter))) {
    case fs::DriveClass::Removable: return kDrvRemovable;
    case fs::DriveClass::Fixed: return kDrvFixed;
    case fs::DriveClass::CdRom: return kDrvCdRom;
    case fs::DriveClass::NoRoot:
    case fs::DriveClass::Remote:
    case fs::DriveClass::RamDisk: return kDrvNotLocal;
    case fs::DriveClass::Unknown: break;
  }
  return kDrvUnknown;
}

u32 DrvGetClusterSize(u8 letter) {
  fs::DiskSpace space;
  if (!fs::GetDiskFreeSpace(static_cast<char>(letter), &space)) return 0;
  // Widened before multiplying, so the product can be capped instead of wrapping.
  const u64 size = u64{space.sectorsPerCluster} * space.bytesPerSector;
  return size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<u32>(size);
}

u32 DrvGetFreeSpace(u8 letter) {
  fs::DiskSpace space;
  if (!fs::GetDiskFreeSpace(static_cast<char>(letter), &space)) return 0;
  // In 64 bits: the 32-bit product wraps on a disc with more than 4 GB free.
  const u64 bytes = u64{space.freeClusters} * space.sectorsPerCluster * space.bytesPerSector;
  // Tested before the unsigned subtraction, which would wrap to a huge figure: 4 MB free answers
  // 0, 6 MB answers 1 MB.
  if (bytes < kFreeSpaceReserve) return 0;
  const u64 usable = bytes - kFreeSpaceReserve;
  return usable > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<u32>(usable);
}

u8 DrvFindFirstCdRom() {
  const char current = fs::GetCurrentDrive();
  u8 found = 255;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    if (!fs::SetCurrentDrive(letter)) continue;
    if (fs::GetDriveClass(fs::GetCurrentDrive()) == fs::DriveClass::CdRom) {
      found = static_cast<u8>(letter);
      break;
    }
  }
  // Reached both after a find and after a fruitless search, so the probing does not leave another
  // drive current.
  fs::SetCurrentDrive(current);
  return found;
}

u16 DrvRecordDataDrive(char letter) {
  letter = UpperLetter(letter);
  if (!IsLetter(letter)) return 0;
  char wanted[16];
  std::snprintf(wanted, sizeof wanted, "%c:\\TEEMARK\\", letter);
  const char* cdPath = SetupGetCdPath();
  // Case is ignored, so "d:\teemark\" already matches drive D and the record is not written again.
  if (cdPath != nullptr && SameNoCase(cdPath, wanted)) return 0;
  SetupSetCdDriveLetter(letter);
  return 1;
}
