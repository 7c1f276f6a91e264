#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "platform/faults.h"
#include "platform/statereset.h"
#include "platform/system.h"

namespace fs {

namespace {

struct Drive {
  std::string root;  // empty: no drive
  DriveClass driveClass = DriveClass::NoRoot;
  std::optional<uint64_t> testFreeBytes;
};

std::mutex gMutex;  // guards the drive table, the current drive and the listing cache
std::array<Drive, 26> gDrives = [] {
  std::array<Drive, 26> drives{};
  drives['C' - 'A'] = Drive{"/", DriveClass::Fixed, std::nullopt};
  return drives;
}();
char gCurrentDrive = 'C';
ReadHook gReadHook;

// The overlay of the player's folders on the read-only data folder (see files.h).
struct PlayerFolders {
  std::vector<std::string> data;  // the data folder's spellings (as found, and resolved); empty: off
  std::string settings;
  std::string player;
  std::set<std::string> removed;  // lower-case paths under the data folder removed by the player
};
PlayerFolders gPlayerFolders;  // guarded by gMutex

// Kept in the player-data folder, never listed to the game.
constexpr const char* kMarkPrefix = ".teemark-";
constexpr const char* kRemovedList = ".teemark-removed";
constexpr const char* kTakenOverMark = ".teemark-taken-over";

// Folder listings, so that a case-insensitive lookup does not read the folder every time.
// A listing is only a hint: a hit is checked with lstat and a miss reads the folder again.
std::map<std::string, std::vector<std::string>> gListings;
constexpr size_t kMaxListings = 512;

int DriveIndex(char letter) {
  if (letter >= 'a' && letter <= 'z') return letter - 'a';
  if (letter >= 'A' && letter <= 'Z') return letter - 'A';
  return -1;
}

char ToLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (ToLower(a[i]) != ToLower(b[i])) return false;
  }
  return true;
}

bool LessNoCase(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const char x = ToLower(a[i]);
    const char y = ToLower(b[i]);
    if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool HasDriveLetter(std::string_view name) {
  return name.size() >= 2 && name[1] == ':' && DriveIndex(name[0]) >= 0;
}

std::string Join(const std::string& folder, std::string_view name) {
  std::string path = folder;
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

std::string StripTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// On the stack: every relative name is mapped through it, and a fresh 4 KB string each time
// (zero-filled, and under the sanitizers a fresh block of memory) cost more than the lookup.
std::string ProcessFolder() {
  char folder[PATH_MAX];
  if (getcwd(folder, sizeof folder) == nullptr) return "/";
  return folder;
}

std::vector<std::string> ReadFolder(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    names.emplace_back(name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end(), LessNoCase);
  return names;
}

// The entry of `folder` that spells `name` in any case; an exact spelling wins. Caller holds
// gMutex.
std::optional<std::string> FindEntryNoCase(const std::string& folder, std::string_view name) {
  auto search = [&](const std::vector<std::string>& names) -> std::optional<std::string> {
    for (const std::string& entry : names) {
      if (EqualNoCase(entry, name)) return entry;
    }
    return std::nullopt;
  };
  auto cached = gListings.find(folder);
  if (cached != gListings.end()) {
    if (auto hit = search(cached->second)) {
      struct stat info;
      if (lstat(Join(folder, *hit).c_str(), &info) == 0) return hit;
    }
  }
  if (gListings.size() >= kMaxListings) gListings.clear();
  std::vector<std::string>& names = gListings[folder];
  names = ReadFolder(folder);
  return search(names);
}

// One more component of a path: the entry of that name when it is there, else the one that
// matches it without regard to case (the data keeps DOS names); once a component is missing,
// the rest is taken as written, since nothing below it can be found. Caller holds gMutex.
void AppendPart(std::string& path, std::string_view part, bool& missing) {
  if (!missing) {
    const std::string exact = Join(path, part);
    struct stat info;
    if (lstat(exact.c_str(), &info) == 0) {
      path = exact;
      return;
    }
    if (auto entry = FindEntryNoCase(path, part)) {
      path = Join(path, *entry);
      return;
    }
    missing = true;
  }
  path = Join(path, part);
}

void ForgetListing(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return;
  std::lock_guard lock(gMutex);
  gListings.erase(slash == 0 ? std::string("/") : path.substr(0, slash));
}

// Caller holds gMutex.
std::optional<std::string> MapPathLocked(std::string_view name) {
  std::string base;
  std::string floor = "/";  // ".." does not climb above this
  std::string_view rest = name;
  char drive = 0;
  if (HasDriveLetter(name)) {
    drive = static_cast<char>('A' + DriveIndex(name[0]));
    rest = name.substr(2);
  } else if (!name.empty() && name[0] == '\\') {
    drive = gCurrentDrive;
  }
  if (drive != 0) {
    const Drive& entry = gDrives[drive - 'A'];
    if (entry.root.empty()) return std::nullopt;
    floor = StripTrailingSlashes(entry.root);
    if (!rest.empty() && IsSeparator(rest[0])) {
      base = floor;
    } else if (drive == 'C') {
      base = ProcessFolder();
      // GCC 12 at -O3 reports an overlap inside libstdc++'s string copy here that cannot happen
      // (its bug 105329).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
      floor = "/";
#pragma GCC diagnostic pop
    } else {
      base = floor;
    }
  } else if (!name.empty() && name[0] == '/') {
    base = "/";
  } else if (gCurrentDrive == 'C' || gDrives[gCurrentDrive - 'A'].root.empty()) {
    base = ProcessFolder();
  } else {
    base = StripTrailingSlashes(gDrives[gCurrentDrive - 'A'].root);
    floor = base;
  }

  std::string path = base;
  bool missing = false;
  size_t start = 0;
  while (start <= rest.size()) {
    size_t end = start;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    const std::string_view part = rest.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (path.size() > floor.size()) {
        const size_t slash = path.rfind('/');
        path.resize(slash == 0 ? 1 : slash);
      }
      continue;
    }
    AppendPart(path, part, missing);
  }
  return path;
}

// ---- the overlay (caller holds gMutex) ----

std::string LowerText(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = ToLower(c);
  return lower;
}

// The path below the data folder ("" for the folder itself), or nullopt outside it.
std::optional<std::string> UnderData(const std::string& path) {
  for (const std::string& data : gPlayerFolders.data) {
    if (path == data) return std::string();
    if (path.size() > data.size() && path.compare(0, data.size(), data) == 0 && path[data.size()] == '/') {
      return path.substr(data.size() + 1);
    }
  }
  return std::nullopt;
}

bool IsFolderPath(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Files directly in the data folder are the settings; folders and what lies in them are what the
// player made.
const std::string& PlayerRootFor(std::string_view relative, bool folder = false) {
  if (folder || relative.find('/') != std::string_view::npos) return gPlayerFolders.player;
  if (gPlayerFolders.player != gPlayerFolders.settings) {
    const auto entry = FindEntryNoCase(gPlayerFolders.player, relative);
    if (entry && IsFolderPath(Join(gPlayerFolders.player, *entry))) return gPlayerFolders.player;
  }
  return gPlayerFolders.settings;
}

// The player's copy of a path below the data folder, its existing folders matched without regard
// to case as the data's are.
std::string PlayerPathLocked(std::string_view relative, bool folder = false) {
  std::string path = StripTrailingSlashes(PlayerRootFor(relative, folder));
  bool missing = false;
  size_t start = 0;
  while (start <= relative.size()) {
    size_t end = relative.find('/', start);
    if (end == std::string_view::npos) end = relative.size();
    const std::string_view part = relative.substr(start, end - start);
    start = end + 1;
    if (part.empty()) continue;
    AppendPart(path, part, missing);
  }
  return path;
}

// Makes the player's copies of the folders on the way to `relative` that the data has, so that
// a file may be written where the data has its folder; a folder neither has stays missing and
// the write fails, as it would have in the data. With `last` the path itself is a folder too.
void MakePlayerFolders(const std::string& relative, bool last) {
  bool made = false;
  for (size_t at = 0; at <= relative.size(); ++at) {
    if (at < relative.size() && relative[at] != '/') continue;
    if (at == relative.size() && !last) break;
    const std::string prefix = relative.substr(0, at);
    if (prefix.empty()) continue;
    const std::string mine = PlayerPathLocked(prefix, true);
    if (IsFolderPath(mine)) continue;
    if (!last || at < relative.size()) {
      if (!IsFolderPath(Join(gPlayerFolders.data.front(), prefix))) break;
    }
    if (mkdir(mine.c_str(), 0755) != 0) break;
    made = true;
  }
  if (made) gListings.clear();
}

bool CopyWhole(const std::string& from, const std::string& to) {
  const int source = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (source < 0) return false;
  const int target = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (target < 0) {
    close(source);
    return false;
  }
  bool ok = true;
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(source, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ok = got == 0;
      break;
    }
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = write(target, buffer + done, static_cast<size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) {
        ok = false;
        break;
      }
      done += put;
    }
    if (!ok) break;
  }
  close(source);
  if (close(target) != 0) ok = false;
  if (!ok) unlink(to.c_str());
  return ok;
}

bool SaveRemovedLocked() {
  const std::string list = Join(gPlayerFolders.player, kRemovedList);
  const std::string temporary = list + ".new";
  std::FILE* file = std::fopen(temporary.c_str(), "we");
  if (file == nullptr) return false;
  for (const std::string& name : gPlayerFolders.removed) std::fprintf(file, "%s\n", name.c_str());
  const bool written = std::fclose(file) == 0;
  return written && rename(temporary.c_str(), list.c_str()) == 0;
}

// False when the list could not be kept: a removal not kept is undone (the default shows again
// at the next start otherwise); a default written anew is the player's file either way.
bool MarkRemovedLocked(const std::string& relative, bool removed) {
  const std::string key = LowerText(relative);
  const bool changed = removed ? gPlayerFolders.removed.insert(key).second : gPlayerFolders.removed.erase(key) > 0;
  if (!changed || SaveRemovedLocked()) return true;
  if (removed) gPlayerFolders.removed.erase(key);
  return false;
}

bool IsRemovedLocked(const std::string& relative) {
  return gPlayerFolders.removed.count(LowerText(relative)) > 0;
}

bool LExists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

// The path of a name for what is to be done with it (see Intent).
std::optional<std::string> MapForLocked(std::string_view name, Intent intent) {
  std::optional<std::string> path = MapPathLocked(name);
  if (!path) return path;
  const std::optional<std::string> relative = UnderData(*path);
  if (!relative || relative->empty() || intent == Intent::Data) return path;
  std::string mine = PlayerPathLocked(*relative);
  const bool have = LExists(mine);
  const bool removed = IsRemovedLocked(*relative);
  if (intent == Intent::Read) return (have || removed) ? mine : *path;
  MakePlayerFolders(*relative, false);
  if (intent == Intent::Update && !have && !removed) {
    // A copy that failed (a full disc) must not become an empty file that the change then fills.
    struct stat info;
    if (stat(path->c_str(), &info) == 0 && S_ISREG(info.st_mode) && !CopyWhole(*path, mine)) return std::nullopt;
  }
  MarkRemovedLocked(*relative, false);
  return mine;
}

bool AskReadHook(size_t length) { return !gReadHook || gReadHook(length); }

// DOS masks: "*" any run, "?" any one character; "*.*" is every name, and a mask ending in
// ".*" or "." also matches a name without an extension.
bool MatchMask(std::string_view mask, std::string_view name) {
  if (mask == "*" || mask == "*.*") return true;
  if (name.find('.') == std::string_view::npos) {
    if (mask.size() >= 2 && mask.substr(mask.size() - 2) == ".*") {
      mask.remove_suffix(2);
    } else if (!mask.empty() && mask.back() == '.') {
      mask.remove_suffix(1);
    }
  }
  size_t m = 0, n = 0, starM = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == '?' || ToLower(mask[m]) == ToLower(name[n]))) {
      ++m;
      ++n;
    } else if (m < mask.size() && mask[m] == '*') {
      starM = m++;
      starN = n;
    } else if (starM != std::string_view::npos) {
      m = starM + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

}  // namespace

// ---- drives -------------------------------------------------------------------------------

void SetDriveRoot(char letter, const std::string& root, DriveClass driveClass) {
  const int index = DriveIndex(letter);
  if (index < 0) return;
  std::lock_guard lock(gMutex);
  gDrives[index] = root.empty() ? Drive{} : Drive{root, driveClass, std::nullopt};
}

void RemoveDrive(char letter) {
  const int index = DriveIndex(letter);
  if (index < 0) return;
  std::lock_guard lock(gMutex);
  gDrives[index] = Drive{};
}

void ClearDrives() {
  std::lock_guard lock(gMutex);
  gDrives = {};
  gCurrentDrive = 'C';
  gListings.clear();
  gPlayerFolders = PlayerFolders{};
}

void SetUpDrives(const std::string& startFolder) {
  SetDriveRoot('C', "/", DriveClass::Fixed);
  std::lock_guard lock(gMutex);
  if (auto cd = FindEntryNoCase(StripTrailingSlashes(startFolder), "cd")) {
    const std::string root = Join(StripTrailingSlashes(startFolder), *cd);
    struct stat info;
    if (stat(root.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
      gDrives['D' - 'A'] = Drive{root, DriveClass::CdRom, std::nullopt};
    }
  }
}

DriveClass GetDriveClass(char letter) {
  const int index = DriveIndex(letter);
  if (index < 0) return DriveClass::NoRoot;
  std::lock_guard lock(gMutex);
  const Drive& drive = gDrives[index];
  if (drive.root.empty()) return DriveClass::NoRoot;
  struct stat info;
  if (stat(drive.root.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return DriveClass::NoRoot;
  return drive.driveClass;
}

std::string GetDriveRoot(char letter) {
  const int index = DriveIndex(letter);
  if (index < 0) return {};
  std::lock_guard lock(gMutex);
  return gDrives[index].root;
}

bool SetCurrentDrive(char letter) {
  const int index = DriveIndex(letter);
  if (index < 0) return false;
  std::lock_guard lock(gMutex);
  if (gDrives[index].root.empty()) return false;
  gCurrentDrive = static_cast<char>('A' + index);
  return true;
}

char GetCurrentDrive() {
  std::lock_guard lock(gMutex);
  return gCurrentDrive;
}

std::string GetCurrentFolder() {
  const std::string folder = ProcessFolder();
  std::lock_guard lock(gMutex);
  const std::string& root = gDrives['C' - 'A'].root;
  if (root.empty()) return folder;
  const std::string prefix = StripTrailingSlashes(root);
  std::string_view rest;
  if (prefix == "/") {
    rest = std::string_view(folder).substr(1);
  } else if (folder == prefix) {
    rest = {};
  } else if (folder.size() > prefix.size() && folder.compare(0, prefix.size(), prefix) == 0 &&
             folder[prefix.size()] == '/') {
    rest = std::string_view(folder).substr(prefix.size() + 1);
  } else {
    return folder;
  }
  std::string dos = "C:\\";
  for (char c : rest) dos += (c == '/') ? '\\' : c;
  return dos;
}

bool GetDiskFreeSpace(char letter, DiskSpace* space) {
  const int index = DriveIndex(letter);
  if (index < 0 || space == nullptr) return false;
  Drive drive;
  {
    std::lock_guard lock(gMutex);
    drive = gDrives[index];
  }
  if (drive.root.empty()) return false;
  if (drive.testFreeBytes) {
    const uint64_t clusters = std::min<uint64_t>(*drive.testFreeBytes / 4096, UINT32_MAX);
    *space = DiskSpace{8, 512, static_cast<uint32_t>(clusters), static_cast<uint32_t>(clusters)};
    return true;
  }
  struct statvfs info;
  if (statvfs(drive.root.c_str(), &info) != 0) return false;
  uint64_t unit = info.f_frsize ? info.f_frsize : info.f_bsize;
  DiskSpace answer;
  if (unit >= 512 && unit % 512 == 0) {
    answer.bytesPerSector = 512;
    answer.sectorsPerCluster = static_cast<uint32_t>(std::min<uint64_t>(unit / 512, UINT32_MAX));
  } else {
    answer.bytesPerSector = static_cast<uint32_t>(std::min<uint64_t>(unit, UINT32_MAX));
    answer.sectorsPerCluster = 1;
  }
  answer.freeClusters = static_cast<uint32_t>(std::min<uint64_t>(info.f_bavail, UINT32_MAX));
  answer.totalClusters = static_cast<uint32_t>(std::min<uint64_t>(info.f_blocks, UINT32_MAX));
  *space = answer;
  return true;
}

// ---- the player's folders -----------------------------------------------------------------

void SetPlayerFolders(const std::string& dataFolder, const std::string& settingsFolder,
                      const std::string& playerFolder) {
  PlayerFolders folders;
  const std::string data = StripTrailingSlashes(dataFolder);
  folders.data.push_back(data);
  // The data folder's names come as the player spelled them (teemark.ini, the command line) and
  // as the system resolves them (the current folder): both are the data.
  if (char* resolved = realpath(data.c_str(), nullptr)) {
    if (data != resolved) folders.data.emplace_back(resolved);
    std::free(resolved);
  }
  folders.settings = StripTrailingSlashes(settingsFolder);
  folders.player = StripTrailingSlashes(playerFolder);
  if (std::FILE* list = std::fopen(Join(folders.player, kRemovedList).c_str(), "re")) {
    char line[4096];
    while (std::fgets(line, sizeof line, list) != nullptr) {
      std::string name = line;
      while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
      if (!name.empty()) folders.removed.insert(LowerText(name));
    }
    std::fclose(list);
  }
  const std::string settings = folders.settings;
  {
    std::lock_guard lock(gMutex);
    gPlayerFolders = std::move(folders);
    gListings.clear();
  }
  os::SetReportFolder(settings);
}

void ClearPlayerFolders() {
  {
    std::lock_guard lock(gMutex);
    gPlayerFolders = PlayerFolders{};
  }
  os::SetReportFolder("");
}

namespace {
// A test that set the overlay on its own temporary folders leaves the next test without it, as
// the tools and unit tests start, and the crash report back in the current folder.
const StateReset kPlayerFoldersReset(kStateLayerPlatform, ClearPlayerFolders);
}  // namespace

namespace {

// The folder holds the game's data when its teemark.ini is there.
bool HoldsData(const std::string& folder) {
  if (folder.empty() || !IsFolderPath(folder)) return false;
  std::lock_guard lock(gMutex);
  const auto entry = FindEntryNoCase(StripTrailingSlashes(folder), "teemark.ini");
  return entry.has_value();
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

bool MakeFolderTree(const std::string& folder, std::string* reason) {
  for (size_t at = 1; at <= folder.size(); ++at) {
    if (at < folder.size() && folder[at] != '/') continue;
    const std::string part = folder.substr(0, at);
    if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
      *reason = std::strerror(errno);
      return false;
    }
  }
  if (!IsFolderPath(folder)) {
    *reason = "it is not a folder";
    return false;
  }
  if (access(folder.c_str(), W_OK | X_OK) != 0) {
    *reason = std::strerror(errno);
    return false;
  }
  return true;
}

// The files a player wrote into the data folder while the game still wrote there: newer than
// what mkdata made (its stamp). Each goes to the player's folder, unless he has his own already.
void TakeOver(const std::string& data, const std::string& folder, const timespec& made) {
  for (const std::string& name : ReadFolder(folder)) {
    const std::string path = Join(folder, name);
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) continue;
    if (S_ISDIR(info.st_mode)) {
      // A player's folder inside the data folder is his already.
      if (path != gPlayerFolders.settings && path != gPlayerFolders.player) TakeOver(data, path, made);
      continue;
    }
    if (!S_ISREG(info.st_mode) || name.compare(0, std::strlen(kMarkPrefix), kMarkPrefix) == 0) continue;
    const bool newer = info.st_mtim.tv_sec > made.tv_sec ||
                       (info.st_mtim.tv_sec == made.tv_sec && info.st_mtim.tv_nsec > made.tv_nsec);
    if (!newer) continue;
    std::lock_guard lock(gMutex);
    const std::string relative = path.substr(data.size() + 1);
    const std::string mine = PlayerPathLocked(relative);
    if (LExists(mine)) continue;
    MakePlayerFolders(relative, false);
    CopyWhole(path, mine);
  }
}

}  // namespace

bool SetUpPlayerFolders(std::string* message) {
  char here[PATH_MAX];
  const std::string current = getcwd(here, sizeof here) != nullptr ? here : ".";
  std::vector<std::string> tried;
  std::string data;
  if (const char* named = std::getenv("TEEMARK_DATA"); named != nullptr && *named != '\0') {
    data = named[0] == '/' ? named : Join(current, named);
    tried.push_back(data);
    if (!HoldsData(data)) data.clear();
  } else {
    const std::string program = FolderOf(os::ExecutablePath());
    for (const std::string& candidate : {current, program + "/data", program + "/../share/teemark"}) {
      tried.push_back(candidate);
      if (HoldsData(candidate)) {
        data = candidate;
        break;
      }
    }
  }
  if (data.empty()) {
    std::string list;
    for (const std::string& folder : tried) list += "\n  " + folder;
    *message = "The Teemark cannot find its data folder (the folder that holds teemark.ini). "
               "It looked in:" + list + "\nSet TEEMARK_DATA to the folder of the game's data.";
    return false;
  }
  const std::string spelled = data;
  if (char* resolved = realpath(data.c_str(), nullptr)) {
    data = resolved;
    std::free(resolved);
  }

  const std::string& settings = os::HomeDir();
  const std::string& player = os::PlayerDataDir();
  for (const std::string* folder : {&settings, &player}) {
    std::string reason;
    if (!MakeFolderTree(*folder, &reason)) {
      *message = "The Teemark cannot make the folder for the player's files, " + *folder + ": " +
                 reason + "\nSet TEEMARK_HOME to a folder the player may write.";
      return false;
    }
  }

  // The game names its files relative to its data folder; names given relative to where it was
  // started must keep their meaning.
  for (const char* variable : {"TEEMARK_INPUT", "TEEMARK_SCREENSHOT", "TEEMARK_AUDIO_CAPTURE",
                               "TEEMARK_NET_TRACE"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0' && value[0] != '/') {
      setenv(variable, Join(current, value).c_str(), 1);
    }
  }
  if (chdir(data.c_str()) != 0) {
    *message = "The Teemark cannot open its data folder " + data + ": " + std::strerror(errno);
    return false;
  }

  SetPlayerFolders(spelled, settings, player);
  const std::string mark = Join(player, kTakenOverMark);
  if (!LExists(mark)) {
    struct stat stamp;
    if (stat(Join(data, ".made-by-mkdata").c_str(), &stamp) == 0) TakeOver(data, data, stamp.st_mtim);
    if (std::FILE* file = std::fopen(mark.c_str(), "we")) {
      std::fprintf(file, "%s\n", data.c_str());
      std::fclose(file);
    }
  }
  return true;
}

// ---- names --------------------------------------------------------------------------------

std::optional<std::string> MapPath(std::string_view name, Intent intent) {
  std::lock_guard lock(gMutex);
  return MapForLocked(name, intent);
}

bool Exists(const char* name) {
  if (name == nullptr) return false;
  const auto path = MapPath(name);
  struct stat info;
  return path && stat(path->c_str(), &info) == 0;
}

int Access(const char* name, int mode) {
  if (name == nullptr) return -1;
  std::lock_guard lock(gMutex);
  const auto path = MapForLocked(name, Intent::Read);
  if (!path) return -1;
  int how = F_OK;
  if (mode & 4) how |= R_OK;
  if (mode & 2) {
    // A file of the data may be written when the player's folder can take his copy.
    const auto relative = UnderData(*path);
    if (relative && !relative->empty() && *path != PlayerPathLocked(*relative)) {
      if (access(PlayerRootFor(*relative).c_str(), W_OK) != 0) return -1;
    } else {
      how |= W_OK;
    }
  }
  return access(path->c_str(), how) == 0 ? 0 : -1;
}

bool MakeDirectory(const char* name) {
  if (name == nullptr) return false;
  std::lock_guard lock(gMutex);
  const auto path = MapPathLocked(name);
  if (!path) return false;
  const auto relative = UnderData(*path);
  if (relative && !relative->empty()) {
    const std::string mine = PlayerPathLocked(*relative, true);
    if (LExists(mine) || LExists(PlayerPathLocked(*relative)) || (LExists(*path) && !IsRemovedLocked(*relative))) {
      return false;
    }
    MakePlayerFolders(*relative, true);
    MarkRemovedLocked(*relative, false);
    return IsFolderPath(mine);
  }
  gListings.clear();
  return mkdir(path->c_str(), 0755) == 0;
}

bool IsFolder(const char* name) {
  if (name == nullptr) return false;
  const auto path = MapPath(name);
  struct stat info;
  return path && stat(path->c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool SameEntry(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return false;
  const auto first = MapPath(a);
  const auto second = MapPath(b);
  struct stat one, two;
  return first && second && stat(first->c_str(), &one) == 0 && stat(second->c_str(), &two) == 0 &&
         one.st_dev == two.st_dev && one.st_ino == two.st_ino;
}

bool Remove(const char* name) {
  if (name == nullptr) return false;
  std::lock_guard lock(gMutex);
  const auto path = MapPathLocked(name);
  if (!path) return false;
  gListings.clear();
  const auto relative = UnderData(*path);
  if (!relative || relative->empty()) return unlink(path->c_str()) == 0;
  // The data's own file stays; the player's view of it is gone.
  bool gone = unlink(PlayerPathLocked(*relative).c_str()) == 0;
  struct stat info;
  if (!IsRemovedLocked(*relative) && lstat(path->c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) {
    gone = MarkRemovedLocked(*relative, true);
  }
  return gone;
}

bool Rename(const char* from, const char* to) {
  if (from == nullptr || to == nullptr) return false;
  std::lock_guard lock(gMutex);
  const auto sourceData = MapPathLocked(from);
  const auto source = MapForLocked(from, Intent::Read);
  if (!sourceData || !source || !LExists(*source)) return false;
  const auto target = MapForLocked(to, Intent::Create);
  if (!target) return false;
  gListings.clear();
  const auto relative = UnderData(*sourceData);
  if (!relative || relative->empty()) return rename(source->c_str(), target->c_str()) == 0;
  const std::string mine = PlayerPathLocked(*relative);
  const bool copied = !LExists(mine);
  if (copied) {
    // Only the data has it: the player's renamed copy is a copy, the original stays unseen.
    struct stat info;
    if (stat(source->c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    if (!CopyWhole(*source, *target)) return false;
  } else if (rename(source->c_str(), target->c_str()) != 0) {
    return false;
  }
  if (*sourceData != mine && LExists(*sourceData) && !MarkRemovedLocked(*relative, true)) {
    // The original would still show: no copy beside it.
    if (copied) unlink(target->c_str());
    return false;
  }
  return true;
}

// ---- low-level handles --------------------------------------------------------------------

int Open(const char* name, OpenMode mode) {
  if (name == nullptr) return -1;
  const Intent intent = mode == OpenMode::Read ? Intent::Read
                        : mode == OpenMode::Create ? Intent::Create
                                                   : Intent::Update;
  const auto path = MapPath(name, intent);
  if (!path) return -1;
  int flags = O_CLOEXEC;
  switch (mode) {
    case OpenMode::Read: flags |= O_RDONLY; break;
    case OpenMode::ReadWrite: flags |= O_RDWR; break;
    case OpenMode::Append: flags |= O_WRONLY | O_APPEND | O_CREAT; break;
    case OpenMode::Create: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
  }
  if (flags & O_CREAT) ForgetListing(*path);
  int handle;
  do {
    handle = open(path->c_str(), flags, 0644);
  } while (handle < 0 && errno == EINTR);
  if (handle >= 0 && mode == OpenMode::Read) {
    // A folder opens on Linux but never on Windows.
    struct stat info;
    if (fstat(handle, &info) == 0 && S_ISDIR(info.st_mode)) {
      close(handle);
      return -1;
    }
  }
  return handle;
}

long Read(int handle, void* buffer, size_t length) {
  if (!AskReadHook(length)) return -1;
  ssize_t got;
  do {
    got = read(handle, buffer, length);
  } while (got < 0 && errno == EINTR);
  return static_cast<long>(got);
}

long Write(int handle, const void* buffer, size_t length) {
  const char* bytes = static_cast<const char*>(buffer);
  size_t done = 0;
  while (done < length) {
    const ssize_t put = write(handle, bytes + done, length - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      return done > 0 ? static_cast<long>(done) : -1;
    }
    done += static_cast<size_t>(put);
  }
  return static_cast<long>(done);
}

long Seek(int handle, long offset, int origin) {
  return static_cast<long>(lseek(handle, offset, origin));
}

long Length(int handle) {
  struct stat info;
  if (fstat(handle, &info) != 0) return -1;
  return static_cast<long>(info.st_size);
}

bool Truncate(int handle, long length) {
  return length >= 0 && ftruncate(handle, static_cast<off_t>(length)) == 0;
}

int Close(int handle) { return close(handle) == 0 ? 0 : -1; }

// ---- streams ------------------------------------------------------------------------------

struct Stream {
  std::FILE* file = nullptr;
  bool text = true;
  bool failed = false;  // a read refused by the test hook
};

Stream* OpenStream(const char* name, const char* mode) {
  if (name == nullptr || mode == nullptr) return nullptr;
  std::string cmode;
  bool text = true;
  for (const char* m = mode; *m != '\0'; ++m) {
    if (*m == 't') continue;
    if (*m == 'b') {
      text = false;
      continue;
    }
    cmode += *m;
  }
  if (cmode.empty()) return nullptr;
  const bool plus = cmode.find('+') != std::string::npos;
  const Intent intent = cmode[0] == 'w' ? Intent::Create
                        : (cmode[0] == 'r' && !plus) ? Intent::Read
                                                     : Intent::Update;
  const auto path = MapPath(name, intent);
  if (!path) return nullptr;
  if (cmode[0] != 'r') ForgetListing(*path);
  std::FILE* file = std::fopen(path->c_str(), (cmode + "e").c_str());
  if (file == nullptr) return nullptr;
  struct stat info;
  if (fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode)) {
    std::fclose(file);
    return nullptr;
  }
  return new Stream{file, text, false};
}

Stream* OpenDataStream(const char* name) {
  if (name == nullptr) return nullptr;
  const auto path = MapPath(name, Intent::Data);
  if (!path) return nullptr;
  std::FILE* file = std::fopen(path->c_str(), "rbe");
  if (file == nullptr) return nullptr;
  struct stat info;
  if (fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode)) {
    std::fclose(file);
    return nullptr;
  }
  return new Stream{file, false, false};
}

size_t StreamRead(void* buffer, size_t itemSize, size_t count, Stream* stream) {
  if (stream == nullptr || itemSize == 0 || count == 0) return 0;
  if (!AskReadHook(itemSize * count)) {
    stream->failed = true;
    return 0;
  }
  if (!stream->text) return std::fread(buffer, itemSize, count, stream->file);
  char* out = static_cast<char*>(buffer);
  const size_t wanted = itemSize * count;
  size_t got = 0;
  while (got < wanted) {
    int c = getc(stream->file);
    if (c == EOF) break;
    if (c == '\r') {
      const int next = getc(stream->file);
      if (next == '\n') {
        c = '\n';
      } else if (next != EOF) {
        ungetc(next, stream->file);
      }
    }
    out[got++] = static_cast<char>(c);
  }
  return got / itemSize;
}

size_t StreamWrite(const void* buffer, size_t itemSize, size_t count, Stream* stream) {
  if (stream == nullptr || itemSize == 0 || count == 0) return 0;
  return std::fwrite(buffer, itemSize, count, stream->file);
}

char* StreamGets(char* buffer, int size, Stream* stream) {
  if (stream == nullptr || buffer == nullptr || size <= 0) return nullptr;
  if (!stream->text) return std::fgets(buffer, size, stream->file);
  int got = 0;
  while (got < size - 1) {
    int c = getc(stream->file);
    if (c == EOF) break;
    if (c == '\r') {
      const int next = getc(stream->file);
      if (next == '\n') {
        c = '\n';
      } else if (next != EOF) {
        ungetc(next, stream->file);
      }
    }
    buffer[got++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  if (got == 0) return nullptr;
  buffer[got] = '\0';
  return buffer;
}

int StreamSeek(Stream* stream, long offset, int origin) {
  if (stream == nullptr) return -1;
  return std::fseek(stream->file, offset, origin);
}

long StreamTell(Stream* stream) {
  if (stream == nullptr) return -1;
  return std::ftell(stream->file);
}

bool StreamError(const Stream* stream) {
  return stream != nullptr && (stream->failed || std::ferror(stream->file) != 0);
}

int CloseStream(Stream* stream) {
  if (stream == nullptr) return -1;
  const int result = std::fclose(stream->file);
  delete stream;
  return result == 0 ? 0 : -1;
}

// ---- directory search ---------------------------------------------------------------------

struct Find {
  std::vector<std::pair<std::string, std::string>> entries;  // Linux folder, name
  size_t next = 0;
};

namespace {

// Fills `data` from the next entry that still exists; false at the end.
bool TakeNext(Find* find, FindData* data) {
  while (find->next < find->entries.size()) {
    const auto& [folder, name] = find->entries[find->next++];
    struct stat info;
    if (stat(Join(folder, name).c_str(), &info) != 0) continue;
    FindData entry;
    if (S_ISDIR(info.st_mode)) {
      entry.attributes = kAttrDirectory;
    } else {
      entry.attributes = kAttrArchive;
      if ((info.st_mode & S_IWUSR) == 0) entry.attributes |= kAttrReadOnly;
      entry.size = static_cast<uint64_t>(info.st_size);
    }
    std::memcpy(entry.name.data(), name.c_str(), name.size() + 1);
    *data = entry;
    return true;
  }
  return false;
}

// The folders a listing reads, the player's first: under the data folder the player's copy
// (both of his folders for the data folder itself) and the data's, else the folder alone.
struct Listed {
  std::vector<std::string> folders;
  std::optional<std::string> relative;  // of the data's folder
};

Listed FoldersToList(const std::string& folderName) {
  std::lock_guard lock(gMutex);
  Listed listed;
  const auto path = MapPathLocked(folderName);
  if (!path) return listed;
  listed.relative = UnderData(*path);
  if (listed.relative) {
    if (listed.relative->empty()) {
      listed.folders.push_back(StripTrailingSlashes(gPlayerFolders.settings));
      if (gPlayerFolders.player != gPlayerFolders.settings) {
        listed.folders.push_back(StripTrailingSlashes(gPlayerFolders.player));
      }
    } else {
      listed.folders.push_back(PlayerPathLocked(*listed.relative, true));
    }
  }
  listed.folders.push_back(*path);
  return listed;
}

}  // namespace

Find* FindFirst(const char* pattern, FindData* data) {
  if (pattern == nullptr || data == nullptr) return nullptr;
  const std::string_view text = pattern;
  size_t cut = text.find_last_of("\\/");
  std::string folderName;
  std::string_view mask;
  if (cut != std::string_view::npos) {
    folderName = std::string(text.substr(0, cut + 1));
    mask = text.substr(cut + 1);
  } else if (HasDriveLetter(text)) {
    folderName = std::string(text.substr(0, 2));
    mask = text.substr(2);
  } else {
    mask = text;
  }
  if (mask.empty()) return nullptr;
  const Listed listed = FoldersToList(folderName);
  if (listed.folders.empty()) return nullptr;
  auto* find = new Find;
  std::set<std::string> seen;  // lower-case names: the player's copy hides the data's
  for (size_t i = 0; i < listed.folders.size(); ++i) {
    const bool dataFolder = i + 1 == listed.folders.size();
    for (std::string& name : ReadFolder(listed.folders[i])) {
      if (name.size() >= kMaxPath || !MatchMask(mask, name)) continue;
      if (listed.relative && name.compare(0, std::strlen(kMarkPrefix), kMarkPrefix) == 0) continue;
      if (!seen.insert(LowerText(name)).second) continue;
      if (dataFolder && listed.relative) {
        const std::string relative = listed.relative->empty() ? name : *listed.relative + "/" + name;
        std::lock_guard lock(gMutex);
        if (IsRemovedLocked(relative)) continue;
      }
      find->entries.emplace_back(listed.folders[i], std::move(name));
    }
  }
  std::sort(find->entries.begin(), find->entries.end(),
            [](const auto& a, const auto& b) { return LessNoCase(a.second, b.second); });
  if (!TakeNext(find, data)) {
    delete find;
    return nullptr;
  }
  return find;
}

bool FindNext(Find* find, FindData* data) {
  if (find == nullptr || data == nullptr) return false;
  return TakeNext(find, data);
}

void FindClose(Find* find) { delete find; }

// ---- test hooks ---------------------------------------------------------------------------

void SetReadHook(ReadHook hook) {
  std::lock_guard lock(gMutex);
  gReadHook = std::move(hook);
}

void SetFreeSpaceForTest(char letter, std::optional<uint64_t> bytes) {
  const int index = DriveIndex(letter);
  if (index < 0) return;
  std::lock_guard lock(gMutex);
  gDrives[index].testFreeBytes = bytes;
}

}  // namespace fs
