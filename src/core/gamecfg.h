// Data paths and the language text.
//
// Every data file is named relative to one of ten numbered data folders (DataPathIndex): two
// data folders, courses, swings, players, lessons, sounds, the product folder (on the CD),
// upgrade data and the computer golfers' data. The table itself lives in the set-up record,
// which teemark.ini fills; GcfGetDataPath is how the rest of the program reads it. An index of
// 10 or more answers "", so that names are taken relative to the start folder.
//
// The language text GOLFTXT.<ext> (ext from the set-up file's text language) is one text a line,
// TextID n on line n. The loader reads it once for the window system, which keeps the blocks.
// A line takes at most kGcfTextLineMax characters a read, newline included: a longer line goes
// on as the next text, and every later TextID moves with it. Byte 0xBE inside a line is a line
// break.
#pragma once

#include "core/types.h"

inline constexpr u16 kGcfDataPathCount = 10;
inline constexpr int kGcfTextLineMax = 139;
inline constexpr unsigned char kGcfLineBreakByte = 0xBE;

// The folder of data path `index`, ending in a backslash:
//  - index 10 or more: "";
//  - index 0 while the data is not installed on the hard disc: data path 7 + "DATA\" (built
//    in a buffer that the next such call overwrites);
//  - otherwise the table's entry.
const char* GcfGetDataPath(DataPathIndex index);
// Copies the path into the table; index 10 or more is ignored.
void GcfSetDataPath(DataPathIndex index, const char* path);
// "Path #%-2u : %s\n" for the ten paths, numbered 1 to 10, on standard output.
void GcfPrintDataPaths();

// Reads GOLF.CFG from the current folder into the built-in table of folder names: up to ten
// lines, one folder each (its newline becomes a backslash), then "MOUSE_DIRN", one separator
// and "LEFTHANDED" or "RIGHTHANDED", which sets the players' default hand. 0; 2 when the file
// cannot be opened. No mouse line, and a line too long for a path, are fatal.
ErrorCode GcfReadGolfCfg();
// Entry `index` of the built-in table ("" for 10 or more).
const char* GcfGetBuiltInPath(DataPathIndex index);

// Loads GcfGetDataPath(0) + "GOLFTXT." + the text language's extension. The text block holds
// every text followed by a zero byte; the index block one little-endian u32 offset per text
// into it (both MID_GCONF; the caller frees them). A file without lines gives a count of 0 (the index block
// still holds one entry). 0; a missing file, a zero byte inside a text, more than 65535 texts
// and a failed allocation end the program.
ErrorCode GcfLoadDialogueText(MemHandle* textBlock, MemHandle* indexBlock, u16* lineCount);
// Offset `line` of the index block. The offsets are little-endian u32, and blocks of the memory
// manager are only 2-byte aligned, so they are not read through a u32 pointer.
u32 GcfReadTextOffset(const void* indexBlock, u16 line);
