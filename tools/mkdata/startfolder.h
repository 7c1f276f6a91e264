// The start folder of the demo installation: teemark.ini and WARNINGS.TXT.
#pragma once

#include <string>

// Converts a Linux path to the DOS form the game's files carry ("C:\work\data" for
// "/work/data"); drive C: is the root of the start folder's file system.
std::string MkDosPath(const std::string& linuxPath);

// Writes teemark.ini (all six sections; data paths into `folder`, the CD path on the virtual
// CD drive D:, the demo course 03 installed), WARNINGS.TXT, the network link settings
// GOLFLNK.INI and the link book TKLINKS.LBK into `folder`. The data folders
// themselves (DATA with the language texts, fonts and pictures) are the demo tree's. False when
// a file cannot be written, or when `folder` is so deep that a path line would pass the 254
// characters the game reads (said on stderr; nothing is written then).
bool MkWriteStartFolder(const std::string& folder);
