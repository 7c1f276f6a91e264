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
#include <map>
#include <mutex>
#include <vector>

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
    if (!missing) {
      const std::string exact = Join(path, part);
      struct stat info;
      if (lstat(exact.c_str(), &info) == 0) {
        path = exact;
        continue;
      }
      if (auto entry = FindEntryNoCase(path, part)) {
        path = Join(path, *entry);
        continue;
      }
      missing = true;
    }
    path = Join(path, part);
  }
  return path;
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

// ---- names --------------------------------------------------------------------------------

std::optional<std::string> MapPath(std::string_view name) {
  std::lock_guard lock(gMutex);
  return MapPathLocked(name);
}

bool Exists(const char* name) {
  if (name == nullptr) return false;
  const auto path = MapPath(name);
  struct stat info;
  return path && stat(path->c_str(), &info) == 0;
}

int Access(const char* name, int mode) {
  if (name == nullptr) return -1;
  const auto path = MapPath(name);
  if (!path) return -1;
  int how = F_OK;
  if (mode & 2) how |= W_OK;
  if (mode & 4) how |= R_OK;
  return access(path->c_str(), how) == 0 ? 0 : -1;
}

bool MakeDirectory(const char* name) {
  if (name == nullptr) return false;
  const auto path = MapPath(name);
  if (!path) return false;
  ForgetListing(*path);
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
  const auto path = MapPath(name);
  if (!path) return false;
  ForgetListing(*path);
  return unlink(path->c_str()) == 0;
}

bool Rename(const char* from, const char* to) {
  if (from == nullptr || to == nullptr) return false;
  const auto source = MapPath(from);
  const auto target = MapPath(to);
  if (!source || !target) return false;
  ForgetListing(*source);
  ForgetListing(*target);
  return rename(source->c_str(), target->c_str()) == 0;
}

// ---- low-level handles --------------------------------------------------------------------

int Open(const char* name, OpenMode mode) {
  if (name == nullptr) return -1;
  const auto path = MapPath(name);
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
  const auto path = MapPath(name);
  if (!path) return nullptr;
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
  std::string folder;  // Linux path
  std::vector<std::string> names;
  size_t next = 0;
};

namespace {

// Fills `data` from the next entry that still exists; false at the end.
bool TakeNext(Find* find, FindData* data) {
  while (find->next < find->names.size()) {
    const std::string& name = find->names[find->next++];
    struct stat info;
    if (stat(Join(find->folder, name).c_str(), &info) != 0) continue;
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
  const auto folder = MapPath(folderName);
  if (!folder) return nullptr;
  auto* find = new Find;
  find->folder = *folder;
  for (std::string& name : ReadFolder(*folder)) {
    if (name.size() < kMaxPath && MatchMask(mask, name)) find->names.push_back(std::move(name));
  }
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
