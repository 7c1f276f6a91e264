// The file system as the game sees it: DOS paths on drive letters, mapped onto Linux.
//
// The game names its files the DOS way ("D:\TEEMARK\COURSES\COURSE03.INF", "saved\players\").
// Here a drive letter selects a configured root folder, backslashes become slashes and every
// component is matched without regard to case, because the data files keep their DOS names
// while the program spells them as it pleases. A name without a drive letter is relative to the
// current folder; one that starts with "/" is a Linux path and is taken as it stands (the start
// folder comes from getcwd). Components that do not exist keep the spelling they were given, so
// that new files are created under the name the program chose.
//
// The drive table stands in for GetDriveTypeA: by default "C:" is the whole Linux tree ("/")
// and no other letter exists. SetUpDrives adds the demo data's "cd" folder as the CD-ROM drive
// "D:". Tests configure their own letters and roots with SetDriveRoot.
//
// Streams opened in text mode ("t") drop the carriage return before each line feed on reading,
// as the Windows runtime does; they write line feeds as they are.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace fs {

// ---- drives -------------------------------------------------------------------------------

// The answers of GetDriveTypeA, with its numbers.
enum class DriveClass : uint32_t {
  Unknown = 0,
  NoRoot = 1,
  Removable = 2,
  Fixed = 3,
  Remote = 4,
  CdRom = 5,
  RamDisk = 6,
};

// Maps `letter` (A to Z, either case) to the folder `root`. A later call replaces the entry.
void SetDriveRoot(char letter, const std::string& root, DriveClass driveClass);
void RemoveDrive(char letter);
// Forgets every drive and makes C the current drive again (tests start from here).
void ClearDrives();
// The game's own table: "C:" is "/" (the drive of the start folder), and "D:" is the CD-ROM
// drive when `startFolder` holds a folder named "cd" (in any case).
void SetUpDrives(const std::string& startFolder);

// The class of the drive's root: NoRoot for a letter without an entry or whose folder is gone.
DriveClass GetDriveClass(char letter);
// The configured folder of the letter, or "" when it has none.
std::string GetDriveRoot(char letter);

// The runtime's _chdrive and _getdrive: false when the letter has no drive. Relative names on
// any drive but C resolve against that drive's root (only C has a current folder of its own:
// the process's).
bool SetCurrentDrive(char letter);
char GetCurrentDrive();

// The current folder, as "C:\..." when it lies on drive C, else as a Linux path.
std::string GetCurrentFolder();

// GetDiskFreeSpaceA of the drive's root.
struct DiskSpace {
  uint32_t sectorsPerCluster = 0;
  uint32_t bytesPerSector = 0;
  uint32_t freeClusters = 0;
  uint32_t totalClusters = 0;
};
bool GetDiskFreeSpace(char letter, DiskSpace* space);

// ---- the player's folders -----------------------------------------------------------------
//
// The game's data folder (its start folder: teemark.ini, the courses, the pictures, the default
// players and network settings) is read-only to the game. Once the player's folders are set,
// every name that falls under the data folder is overlaid: a file the player has written is
// read from his own folder, any other from the data; every write, new folder and removal goes
// to his folder (a file changed in place is copied there first), and a default removed there is
// remembered as removed. Files directly in the data folder (the settings: teemark.ini,
// GOLFLNK.INI, the link book, the options) go to the settings folder, everything under its
// sub-folders (saved games and rounds, players, the hall of fame) to the player-data folder;
// both may be one folder. Relative paths under the data folder stay as they are.

// Sets the overlay on Linux folders (no trailing slash needed). The two player folders must
// exist. Reads the list of removed defaults from the player-data folder.
void SetPlayerFolders(const std::string& dataFolder, const std::string& settingsFolder,
                      const std::string& playerFolder);
// Without the overlay every name maps to where it lies (tools and unit tests start so).
void ClearPlayerFolders();

// The program's start-up: finds the data folder (TEEMARK_DATA; else the current folder when it
// holds teemark.ini, as the build's scripts start it; else "data" beside the program, the build;
// else "../share/teemark" beside it, an installed game), makes the player's folders
// (os::HomeDir, os::PlayerDataDir), takes over once what a player wrote into the data folder
// itself before it was read-only to the game (the files newer than mkdata's stamp, the
// ".made-by-mkdata" file), changes to the data folder and sets the overlay. False, with a
// message for the player in `message`, when the data folder cannot be found or a player's
// folder cannot be made.
bool SetUpPlayerFolders(std::string* message);

// ---- names --------------------------------------------------------------------------------

// What a name is mapped for: reading, writing a new content (created or truncated), changing
// what is there (a file read and written, appended to: the player's copy starts as the data's),
// or reading the data's own file whatever the player has made of it.
enum class Intent { Read, Create, Update, Data };

// The Linux path of a DOS name; nullopt when its drive letter has no drive. Under the data
// folder, the path the name is read from, or for writing the path in the player's folder, its
// folders made (and for Update the data's file copied there first).
std::optional<std::string> MapPath(std::string_view name, Intent intent = Intent::Read);

// True when the name exists (a file or a folder).
bool Exists(const char* name);
// The runtime's _access: mode 0 existence, 2 write, 4 read, 6 both. 0 when allowed, else -1.
int Access(const char* name, int mode);
// False when the folder cannot be made (also when it exists already).
bool MakeDirectory(const char* name);
// True when the name is a folder (through links).
bool IsFolder(const char* name);
// True when both names reach one and the same existing folder or file (through links and
// different spellings).
bool SameEntry(const char* a, const char* b);
bool Remove(const char* name);
bool Rename(const char* from, const char* to);

// ---- low-level handles (the runtime's integer handles, always binary) ---------------------

enum class OpenMode {
  Read,       // existing file, reading only
  ReadWrite,  // existing file, reading and writing
  Append,     // writing at the end, created when missing
  Create,     // created or truncated, writing only
};
// -1 when the file cannot be opened.
int Open(const char* name, OpenMode mode);
// Bytes read (0 at the end of the file), or -1 on failure.
long Read(int handle, void* buffer, size_t length);
// Bytes written, or -1 on failure.
long Write(int handle, const void* buffer, size_t length);
// The new position, or -1. `origin` is SEEK_SET, SEEK_CUR or SEEK_END.
long Seek(int handle, long offset, int origin);
long Length(int handle);
// Cuts the file to `length` bytes (ftruncate); false on failure.
bool Truncate(int handle, long length);
int Close(int handle);

// ---- streams ------------------------------------------------------------------------------

struct Stream;
// `mode` as for fopen: "r", "w" or "a", an optional "+", then "b" or "t" (text by default).
Stream* OpenStream(const char* name, const char* mode);
size_t StreamRead(void* buffer, size_t itemSize, size_t count, Stream* stream);
size_t StreamWrite(const void* buffer, size_t itemSize, size_t count, Stream* stream);
// One line, its line feed kept, or null at the end of the file.
char* StreamGets(char* buffer, int size, Stream* stream);
int StreamSeek(Stream* stream, long offset, int origin);
long StreamTell(Stream* stream);
// True once a read or write on the stream has failed.
bool StreamError(const Stream* stream);
int CloseStream(Stream* stream);
// The data's own file, opened to read in binary, even where the player has a copy of it (the
// installation's own settings are read so); null when it cannot be opened.
Stream* OpenDataStream(const char* name);

// ---- directory search (FindFirstFileA / FindNextFileA) ------------------------------------

// Win32 file attributes.
enum : uint32_t {
  kAttrReadOnly = 0x01,
  kAttrDirectory = 0x10,
  kAttrArchive = 0x20,
  kAttrNormal = 0x80,
};
inline constexpr size_t kMaxPath = 260;

struct FindData {
  uint32_t attributes = 0;
  uint64_t size = 0;
  std::array<char, kMaxPath> name{};  // the entry's own name, without its folder
};
struct Find;
// `pattern` is a folder and a mask with "*" and "?" ("C:\SAVED\GAMES\*.SA2"), matched without
// regard to case; "*.*" matches every name. Entries come in name order, without "." and "..".
// Null when nothing matches.
Find* FindFirst(const char* pattern, FindData* data);
bool FindNext(Find* find, FindData* data);
void FindClose(Find* find);

// ---- test hooks ---------------------------------------------------------------------------

// Every low-level read and every stream read first hands its size to the hook; when the hook
// answers false the read fails (-1, or a short read with the stream's error set) without
// touching the file. An empty hook removes it.
using ReadHook = std::function<bool(size_t length)>;
void SetReadHook(ReadHook hook);
// The free space that GetDiskFreeSpace reports for a drive (in clusters of 4096 bytes), in
// place of statvfs; nullopt returns to the real answer.
void SetFreeSpaceForTest(char letter, std::optional<uint64_t> bytes);

}  // namespace fs
