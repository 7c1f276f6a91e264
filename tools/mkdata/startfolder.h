// The start folder of the demo installation: teemark.ini and WARNINGS.TXT.
#pragma once

#include <string>

// Converts a Linux path to the DOS form the game's files carry ("C:\work\data" for
// "/work/data"); drive C: is the root of the start folder's file system.
std::string MkDosPath(const std::string& linuxPath);

// Writes teemark.ini (data paths into `folder`, the CD path on the virtual CD drive D:) and
// WARNINGS.TXT into `folder`. False when a file cannot be written.
bool MkWriteStartFolder(const std::string& folder);
