#include "core/settings.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/files.h"
#include "platform/files.h"
#include "platform/profile.h"

namespace {

bool EqualNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    const unsigned char x = static_cast<unsigned char>(*a);
    const unsigned char y = static_cast<unsigned char>(*b);
    const int fx = (x >= 'A' && x <= 'Z') ? x - 'A' + 'a' : x;
    const int fy = (y >= 'A' && y <= 'Z') ? y - 'A' + 'a' : y;
    if (fx != fy) return false;
    if (x == '\0') return true;
  }
}

// The host path of the settings file, or "" when the name is unusable. A file of the game's data
// is read from the player's copy once he has one, and written only there.
std::string IniResolve(const char* fileName, fs::Intent intent = fs::Intent::Read) {
  if (fileName == nullptr) return std::string();
  char path[kIniPathSize];
  IniMakePath(path, fileName);
  if (path[0] == '\0') return std::string();
  // Settings files are often new: a missing file still maps to the name it will be made under.
  const std::optional<std::string> host = fs::MapPath(path, intent);
  return host ? *host : std::string();
}

// Reads the value with the default "NULL_ENTRY": true when the key is present.
bool IniRead(const char* fileName, const char* section, const char* key,
             char (&out)[kIniValueSize]) {
  const std::string path = IniResolve(fileName);
  if (path.empty() || section == nullptr || key == nullptr) {
    std::snprintf(out, sizeof out, "%s", kIniNullEntry);
    return false;
  }
  prof::GetPrivateProfileString(section, key, kIniNullEntry, out, kIniValueSize, path.c_str());
  if (!EqualNoCase(out, kIniNullEntry)) return true;
  std::snprintf(out, sizeof out, "%s", kIniNullEntry);  // a stored "null_entry" reads as absent
  return false;
}

u16 IniWrite(const char* fileName, const char* section, const char* key, const char* value) {
  const std::string path = IniResolve(fileName, fs::Intent::Update);
  if (path.empty()) return 1;
  return prof::WritePrivateProfileString(section, key, value, path.c_str()) ? 0 : 1;
}

}  // namespace

void IniMakePath(char (&out)[kIniPathSize], const char* fileName) {
  out[0] = '\0';
  if (fileName == nullptr) return;
  std::string path;
  // A host path (tests, the start folder of a Linux install) is as final as a drive path.
  if ((fileName[0] != '\0' && fileName[1] == ':') || fileName[0] == '/') {
    path = fileName;
  } else {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    if (error) return;
    path = folder.string() + "\\" + fileName;
  }
  if (path.size() >= kIniPathSize) return;
  std::memcpy(out, path.c_str(), path.size() + 1);
}

u16 IniFileExists(const char* fileName) {
  if (fileName == nullptr) return 0;
  char path[kIniPathSize];
  IniMakePath(path, fileName);
  if (path[0] == '\0') return 0;
  return FilStatAnyCDROM(path) == 0 ? 1 : 0;
}

u16 IniSectionExists(const char* fileName, const char* section) {
  const std::string path = IniResolve(fileName);
  if (path.empty() || section == nullptr) return 0;
  // Start with the 1024 bytes the Windows code used, but grow when the list came back cut
  // (size - 2), so that a section late in a long file is not reported missing.
  std::vector<char> names(1024);
  u32 length = 0;
  for (;;) {
    const u32 size = static_cast<u32>(names.size());
    length = prof::GetPrivateProfileSectionNames(names.data(), size, path.c_str());
    if (length + 2 < size || size >= (1u << 24)) break;
    names.resize(names.size() * 4);
  }
  for (u32 at = 0; at < length && names[at] != '\0';) {
    if (EqualNoCase(names.data() + at, section)) return 1;
    at += static_cast<u32>(std::strlen(names.data() + at)) + 1;
  }
  return 0;
}

u16 IniKeyExists(const char* fileName, const char* section, const char* key) {
  char value[kIniValueSize];
  return IniRead(fileName, section, key, value) ? 1 : 0;
}

u16 IniGetString(const char* fileName, const char* section, const char* key,
                 char (&out)[kIniValueSize]) {
  return IniRead(fileName, section, key, out) ? 1 : 0;
}

u16 IniWriteString(const char* fileName, const char* section, const char* key, const char* value) {
  return IniWrite(fileName, section, key, value);
}

u16 IniGetLong(const char* fileName, const char* section, const char* key, i32* out) {
  char value[kIniValueSize];
  if (!IniRead(fileName, section, key, value)) return 1;
  // "%ld" with the range of the i32 it fills: a number that does not fit is no number.
  errno = 0;
  char* end = nullptr;
  const long number = std::strtol(value, &end, 10);
  if (end == value || errno == ERANGE || number < INT32_MIN || number > INT32_MAX) return 1;
  if (out != nullptr) *out = static_cast<i32>(number);
  return 0;
}

u16 IniWriteLong(const char* fileName, const char* section, const char* key, i32 value) {
  char text[16];
  std::snprintf(text, sizeof text, "%" PRId32, value);
  return IniWrite(fileName, section, key, text);
}

u16 IniGetDouble(const char* fileName, const char* section, const char* key, f64* out) {
  char value[kIniValueSize];
  if (!IniRead(fileName, section, key, value)) return 1;
  char* end = nullptr;
  const f64 number = std::strtod(value, &end);
  if (end == value) return 1;
  if (out != nullptr) *out = number;
  return 0;
}

u16 IniWriteDouble(const char* fileName, const char* section, const char* key, f64 value) {
  // "%lf" of a large value runs to 300 digits, far past what a reader's 64-character buffer
  // takes back; such a value would not read back, so it is refused.
  char text[kIniValueSize];
  const int length = std::snprintf(text, sizeof text, "%lf", value);
  if (length < 0 || length >= static_cast<int>(sizeof text)) return 1;
  return IniWrite(fileName, section, key, text);
}

void LstPushFront(LstNode** head, LstNode* node) {
  node->next = *head;
  *head = node;
}

void LstInsertOrdered(LstNode** head, LstNode* node, LstCompare compare, void* context) {
  LstNode** link = head;
  while (*link != nullptr && compare(*link, node, context) != 0) link = &(*link)->next;
  node->next = *link;
  *link = node;
}

void LstRemove(LstNode** head, LstNode* node) {
  for (LstNode** link = head; *link != nullptr; link = &(*link)->next) {
    if (*link == node) {
      *link = node->next;
      return;
    }
  }
}
