#include "platform/profile.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace prof {
namespace {

// Win32 counts every C-locale space as a blank, the carriage return of a CRLF line included.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return FoldCase(x) == FoldCase(y);
         });
}

enum class LineKind { kOther, kSection, kKey };

// One line of the file as read, with what it means. `text` and `eol` keep the line and its
// own line break exactly, so that lines nobody touches are written back unchanged.
struct Line {
  std::string text;
  std::string eol;  // "\r\n", "\n", or "" for a last line without a break
  LineKind kind = LineKind::kOther;
  std::string name;   // section or key name, blanks trimmed
  std::string value;  // key value, blanks trimmed, quotes kept
};

Line ParseLine(std::string text) {
  Line line;
  const std::string_view body = Trim(text);
  if (!body.empty() && body.front() == '[') {
    const size_t close = body.find(']');
    if (close != std::string_view::npos) {
      line.kind = LineKind::kSection;
      line.name = std::string(Trim(body.substr(1, close - 1)));
    }
  } else if (!body.empty() && body.front() != ';') {
    const size_t equals = body.find('=');
    if (equals != std::string_view::npos) {
      line.name = std::string(Trim(body.substr(0, equals)));
      line.value = std::string(Trim(body.substr(equals + 1)));
      if (!line.name.empty()) line.kind = LineKind::kKey;
    }
  }
  line.text = std::move(text);
  return line;
}

struct Profile {
  std::vector<Line> lines;
  std::string eol = "\r\n";  // for the lines we add: the file's first break, else Windows'
  bool exists = false;       // the file could be read
};

Profile LoadProfile(const char* path) {
  Profile profile;
  std::ifstream in(path, std::ios::binary);
  if (!in) return profile;
  const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return profile;
  profile.exists = true;
  size_t start = 0;
  while (start < data.size()) {
    size_t end = data.find('\n', start);
    std::string eol;
    if (end == std::string::npos) {
      end = data.size();
    } else {
      eol = "\n";
    }
    std::string text = data.substr(start, end - start);
    if (!eol.empty() && !text.empty() && text.back() == '\r') {
      text.pop_back();
      eol = "\r\n";
    }
    if (profile.lines.empty() && !eol.empty()) profile.eol = eol;
    Line line = ParseLine(std::move(text));
    line.eol = std::move(eol);
    profile.lines.push_back(std::move(line));
    start = end + 1;
  }
  return profile;
}

// The lines of a section: [header, end), where end is the next header or the end of the file.
struct SectionRange {
  size_t header;
  size_t end;
};

bool FindSection(const Profile& profile, std::string_view name, SectionRange* range) {
  const std::string_view wanted = Trim(name);
  for (size_t i = 0; i < profile.lines.size(); ++i) {
    const Line& line = profile.lines[i];
    if (line.kind != LineKind::kSection || !SameName(line.name, wanted)) continue;
    size_t end = i + 1;
    while (end < profile.lines.size() && profile.lines[end].kind != LineKind::kSection) ++end;
    *range = {i, end};
    return true;
  }
  return false;
}

// Index of the key's first line inside the section, or range.end.
size_t FindKey(const Profile& profile, const SectionRange& range, std::string_view key) {
  const std::string_view wanted = Trim(key);
  for (size_t i = range.header + 1; i < range.end; ++i) {
    const Line& line = profile.lines[i];
    if (line.kind == LineKind::kKey && SameName(line.name, wanted)) return i;
  }
  return range.end;
}

std::string_view StripQuotes(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value.remove_prefix(1);
    value.remove_suffix(1);
  }
  return value;
}

uint32_t CopyString(std::string_view text, char* out, uint32_t size) {
  if (out == nullptr || size == 0) return 0;
  const uint32_t count = static_cast<uint32_t>(std::min<size_t>(text.size(), size - 1));
  std::memcpy(out, text.data(), count);
  out[count] = '\0';
  return count;
}

// Names each ended by a NUL, then one more NUL. A list that does not fit is cut at size - 2
// characters and closed with two NULs, as Win32 does.
uint32_t CopyList(const std::vector<std::string>& names, char* out, uint32_t size) {
  if (out == nullptr || size == 0) return 0;
  std::string list;
  for (const std::string& name : names) {
    list += name;
    list.push_back('\0');
  }
  if (list.size() + 1 <= size) {
    std::memcpy(out, list.data(), list.size());
    out[list.size()] = '\0';
    return static_cast<uint32_t>(list.size());
  }
  if (size == 1) {
    out[0] = '\0';
    return 0;
  }
  std::memcpy(out, list.data(), size - 2);
  out[size - 2] = '\0';
  out[size - 1] = '\0';
  return size - 2;
}

std::vector<std::string> SectionNames(const Profile& profile) {
  std::vector<std::string> names;
  for (const Line& line : profile.lines) {
    // An empty name ("[]") would end the NUL-separated list early.
    if (line.kind != LineKind::kSection || line.name.empty()) continue;
    const bool seen = std::any_of(names.begin(), names.end(), [&](const std::string& name) {
      return SameName(name, line.name);
    });
    if (!seen) names.push_back(line.name);
  }
  return names;
}

std::vector<std::string> KeyNames(const Profile& profile, const SectionRange& range) {
  std::vector<std::string> names;
  for (size_t i = range.header + 1; i < range.end; ++i) {
    const Line& line = profile.lines[i];
    if (line.kind != LineKind::kKey) continue;
    const bool seen = std::any_of(names.begin(), names.end(), [&](const std::string& name) {
      return SameName(name, line.name);
    });
    if (!seen) names.push_back(line.name);
  }
  return names;
}

bool HasLineBreak(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

bool ValidSectionName(const char* section) {
  const std::string_view name = Trim(section);
  return !name.empty() && !HasLineBreak(section) && name.find(']') == std::string_view::npos;
}

bool ValidKeyName(const char* key) {
  const std::string_view name = Trim(key);
  return !name.empty() && !HasLineBreak(key) && name.find('=') == std::string_view::npos &&
         name.front() != ';' && name.front() != '[';
}

// Writes the whole file beside the old one and renames it over it, so that a full disc or a
// killed process leaves either the old file or the new one.
bool SaveProfile(const Profile& profile, const char* path) {
  std::string data;
  for (size_t i = 0; i < profile.lines.size(); ++i) {
    const Line& line = profile.lines[i];
    data += line.text;
    // A line that lost its place at the end needs a break now.
    const bool last = i + 1 == profile.lines.size();
    data += (line.eol.empty() && !last) ? profile.eol : line.eol;
  }
  const std::string temporary = std::string(path) + ".tmp" + std::to_string(::getpid());
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    out.flush();
    if (!out) {
      out.close();
      std::remove(temporary.c_str());
      return false;
    }
  }
  if (std::rename(temporary.c_str(), path) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

Line MakeLine(std::string text, const std::string& eol) {
  Line line = ParseLine(std::move(text));
  line.eol = eol;
  return line;
}

Line MakeKeyLine(std::string_view key, std::string_view value, const std::string& eol) {
  return MakeLine(std::string(key) + "=" + std::string(value), eol);
}

}  // namespace

uint32_t GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                                 char* out, uint32_t size, const char* path) {
  const Profile profile = LoadProfile(path);
  if (section == nullptr) return CopyList(SectionNames(profile), out, size);
  SectionRange range{};
  const bool haveSection = FindSection(profile, section, &range);
  if (key == nullptr) {
    return CopyList(haveSection ? KeyNames(profile, range) : std::vector<std::string>{}, out, size);
  }
  if (haveSection) {
    const size_t at = FindKey(profile, range, key);
    if (at != range.end) return CopyString(StripQuotes(profile.lines[at].value), out, size);
  }
  std::string_view fallback = defaultValue != nullptr ? defaultValue : "";
  while (!fallback.empty() && IsBlank(fallback.back())) fallback.remove_suffix(1);
  return CopyString(fallback, out, size);
}

uint32_t GetPrivateProfileSectionNames(char* out, uint32_t size, const char* path) {
  return GetPrivateProfileString(nullptr, nullptr, nullptr, out, size, path);
}

int32_t GetPrivateProfileInt(const char* section, const char* key, int32_t defaultValue,
                             const char* path) {
  if (section == nullptr || key == nullptr) return defaultValue;
  const Profile profile = LoadProfile(path);
  SectionRange range{};
  if (!FindSection(profile, section, &range)) return defaultValue;
  const size_t at = FindKey(profile, range, key);
  if (at == range.end) return defaultValue;
  const std::string_view value = StripQuotes(profile.lines[at].value);
  if (value.empty()) return defaultValue;
  size_t i = 0;
  while (i < value.size() && IsBlank(value[i])) ++i;
  bool negative = false;
  if (i < value.size() && (value[i] == '-' || value[i] == '+')) negative = value[i++] == '-';
  // Accumulate unsigned and let the result wrap at 32 bits, as the Win32 call does with its
  // UINT result; an overlong number does no harm.
  uint32_t result = 0;
  for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
    result = result * 10u + static_cast<uint32_t>(value[i] - '0');
  }
  if (negative) result = 0u - result;
  return static_cast<int32_t>(result);
}

bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* path) {
  if (section == nullptr || path == nullptr || !ValidSectionName(section)) return false;
  if (key != nullptr && !ValidKeyName(key)) return false;
  if (value != nullptr && HasLineBreak(value)) return false;

  Profile profile = LoadProfile(path);
  SectionRange range{};
  const bool haveSection = FindSection(profile, section, &range);

  if (key == nullptr) {  // delete the section
    if (!haveSection) return true;
    profile.lines.erase(profile.lines.begin() + static_cast<std::ptrdiff_t>(range.header),
                        profile.lines.begin() + static_cast<std::ptrdiff_t>(range.end));
    return SaveProfile(profile, path);
  }

  if (value == nullptr) {  // delete the key, every copy of it in the section
    if (!haveSection) return true;
    const std::string wanted(Trim(key));
    bool changed = false;
    for (size_t i = range.end; i-- > range.header + 1;) {
      const Line& line = profile.lines[i];
      if (line.kind == LineKind::kKey && SameName(line.name, wanted)) {
        profile.lines.erase(profile.lines.begin() + static_cast<std::ptrdiff_t>(i));
        changed = true;
      }
    }
    return changed ? SaveProfile(profile, path) : true;
  }

  const std::string_view keyName = Trim(key);
  const std::string_view keyValue = Trim(value);
  if (!haveSection) {
    if (!profile.lines.empty() && !Trim(profile.lines.back().text).empty()) {
      profile.lines.push_back(MakeLine(std::string(), profile.eol));
    }
    // GCC 12 at -O3 reports an overlap inside libstdc++'s string copy here that cannot happen
    // (its bug 105329).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
    profile.lines.push_back(MakeLine("[" + std::string(Trim(section)) + "]", profile.eol));
#pragma GCC diagnostic pop
    profile.lines.push_back(MakeKeyLine(keyName, keyValue, profile.eol));
    return SaveProfile(profile, path);
  }

  const size_t at = FindKey(profile, range, keyName);
  if (at != range.end) {
    // Keep the key as it is spelled in the file; only the value changes.
    Line& line = profile.lines[at];
    line = MakeKeyLine(line.name, keyValue, line.eol);
    return SaveProfile(profile, path);
  }
  // A new key goes after the section's last non-blank line, so that the blank line that
  // separates it from the next section stays where it is.
  size_t insert = range.end;
  while (insert > range.header + 1 && Trim(profile.lines[insert - 1].text).empty()) --insert;
  profile.lines.insert(profile.lines.begin() + static_cast<std::ptrdiff_t>(insert),
                       MakeKeyLine(keyName, keyValue, profile.eol));
  return SaveProfile(profile, path);
}

}  // namespace prof
