// Drive letters: which of A to Z are CD-ROM drives, which one holds the data, and free space.
//
// The main routine runs DrvScanDrives once at start-up, after the set-up file is read. The scan
// fills the class table that the file layer consults (DrvIsCdRom) when it looks for a missing
// file on every CD-ROM drive, and makes sure the set-up record's CD path names a CD-ROM drive.
// The data management screens ask DrvGetFreeSpace before they write.
#pragma once

#include "core/types.h"

// Drive classes of the table, from GetDriveTypeA.
enum : u8 {
  kDrvRemovable = 0,
  kDrvFixed = 1,
  kDrvCdRom = 2,
  kDrvNotLocal = 3,  // remote, RAM disc, or a root that does not exist
  kDrvUnknown = 127,
};

// Fills the class table for A to Z and records the data drive: the CD-ROM drive that the
// set-up record names when it is one, else the first CD-ROM drive. Without any CD-ROM drive the
// recorded CD path is kept. 1 when the set-up record was changed (and its file written), 0
// when it was left as it was. Not an ErrorCode: the scan reports no failure.
u16 DrvScanDrives();

// 1 when the scan classed the drive of `index` (0 for A to 25 for Z) as CD-ROM.
u8 DrvIsCdRom(u8 index);
// The first and last CD-ROM letters the scan met, 0 when none.
char DrvGetFirstCdRom();
char DrvGetLastCdRom();

// The class of the drive `letter` ('A' to 'Z'), asked of the system now.
u8 DrvGetDriveClass(u8 letter);
// Bytes per cluster of the drive, 0 on failure.
u32 DrvGetClusterSize(u8 letter);
// Free bytes less a reserve of 5 MB, 0 when less than the reserve is free or on failure; more
// than 4 GB answers 0xFFFFFFFF. Callers compare it, unsigned, with the bytes they need.
u32 DrvGetFreeSpace(u8 letter);
// The first CD-ROM letter that can be made the current drive, or 255; the current drive is
// left as it was.
u8 DrvFindFirstCdRom();

// Makes `letter` the data drive: the set-up record's CD path becomes "%c:\TEEMARK\" and the
// set-up file is written, unless the path says so already. 1 when it changed, else 0.
u16 DrvRecordDataDrive(char letter);
