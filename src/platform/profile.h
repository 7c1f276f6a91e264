// Private-profile (INI) files, read and written as Win32 does it.
//
// The game keeps a few settings in INI files (the network link settings, one key of the set-up
// file) and relies on the private-profile rules: sections and keys match without regard to
// case, blanks around keys and values do not count, a value wrapped in matching quotes loses
// them, an absent key yields the caller's default string, and writing a key rewrites the file
// in place, keeping every other line and comment. Writing with a null value deletes the key,
// with a null key the whole section.
//
// Paths are host paths: the DOS names of the game are mapped by the file layer before they
// get here. Nothing is cached; each call reads the file afresh, and each write replaces the
// file whole (through a temporary file beside it, so that a failed write loses nothing).
//
// Lines are taken as they come: "[name]" opens a section (blanks inside the brackets do not
// count), ";" at the start of a line makes a comment, "key=value" is a key. Anything else (a
// header without "]", a line without "=", lines before the first section) is kept on rewrite
// and otherwise ignored. When a section name appears twice, the first one is the one read and
// written.
#pragma once

#include <cstdint>

namespace prof {

// Copies the value of `key` in `section` into `out` (at most size - 1 characters and a NUL)
// and returns the number of characters copied. An absent key copies `defaultValue` (trailing
// blanks dropped; null counts as ""). With a null `key` the key names of the section are
// copied, and with a null `section` the section names of the file, each ended by a NUL and the
// list by one more; a list that does not fit is cut, still ends in two NULs, and size - 2 is
// returned. A file that cannot be read has no sections.
uint32_t GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                                 char* out, uint32_t size, const char* path);

// The section names as a NUL-separated list ending in an extra NUL; returns as above.
uint32_t GetPrivateProfileSectionNames(char* out, uint32_t size, const char* path);

// The value of the key read as a decimal integer (blanks, a sign, then digits; reading stops
// at the first other character, so "12ab" is 12 and "ab" is 0). An absent or empty key gives
// `defaultValue`.
int32_t GetPrivateProfileInt(const char* section, const char* key, int32_t defaultValue,
                             const char* path);

// Sets `key` in `section` to `value`, creating the file and the section when missing; an
// existing key keeps its place and spelling. A null `value` deletes the key, a null `key` the
// section with all its lines. False when the file cannot be written, when `section` is null,
// or when a name or value would break the file's lines (a line break anywhere, "=" or a
// leading ";" or "[" in a key, "]" in a section name, an empty key or section name).
bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* path);

}  // namespace prof
