// Writing the demo data's files. Every writer reports its own failure on stderr with the path,
// so a caller only has to pass the false on; a run that cannot write one file stops there.
#pragma once

#include <cstdint>
#include <span>
#include <string>

// Writes the bytes as the file (replacing it), making its folder first. False, with the path on
// stderr, when it cannot be written.
bool MkWriteBytes(const std::string& path, std::span<const uint8_t> bytes);

// The same for a text, byte for byte (the caller chooses the line ends).
bool MkWriteTextFile(const std::string& path, const std::string& text);

// Makes the folder and every folder above it. False, with the path on stderr, when it is not a
// folder afterwards.
bool MkMakeFolder(const std::string& path);
