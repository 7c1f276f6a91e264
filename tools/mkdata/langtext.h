// The language text files GOLFTXT.ENG, .GER, .FRE, .SPA and .ITA of the demo data set.
//
// The English wording of every line the program names lives here, keyed by the TextID constants
// of core/textids.h. The writer lays the lines out exactly as the game's loader reads them: one
// text a line, line n holding TextID n, Windows-1252 bytes, '\n' line ends, and byte 0xBE for a
// line break inside a text (written as '\n' in the table). The loader reads at most 139
// characters a time, newline included, so a text of 139 bytes or more would spill into the next
// line and shift every later id: the writer refuses such a text rather than break the file.
// The four other languages repeat the English, line for line, until they are translated.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/types.h"

// A text takes at most this many bytes, so that it and its newline fit one read of the loader.
inline constexpr int kMkLanguageLineMax = 138;

// The byte that stands for a line break inside a text.
inline constexpr char kMkLanguageBreakByte = static_cast<char>(0xBE);

// The English text of an id ("" for an id that nothing names or one beyond the table).
std::string_view MkGetEnglishText(TextID id);

// Every line of a language, indexed by TextID, kTxtLineCount of them. `extension` is "ENG",
// "GER", "FRE", "SPA" or "ITA"; every language is English for now.
std::vector<std::string> MkGetLanguageLines(std::string_view extension);

// Turns the lines into the bytes of a language file. Returns 0, or kErrIncompatibleFile when a
// text could not be read back as written (too long, or holding a CR, a NUL, a raw 0xBE or
// another control byte); `problem` then names the line and the fault.
ErrorCode MkEncodeLanguageFile(const std::vector<std::string>& lines, std::string* out,
                               std::string* problem);

// Writes GOLFTXT.ENG, GOLFTXT.GER, GOLFTXT.FRE, GOLFTXT.SPA and GOLFTXT.ITA into `folder` (which
// must exist; it is data path 0 of the demo tree). Returns 0; kErrWriteFileNamed when a file
// cannot be written; kErrIncompatibleFile when a text breaks the format (named on stderr).
ErrorCode MkWriteLanguageFiles(const std::string& folder);
