/*
 * Keeps the program's set-up in one record, gSetup, and moves it between memory and teemark.ini in
 * the start folder. Reading begins from a zeroed record, lays the default folders under the start
 * folder and lets ApplyKey store the value of each line with a known key; without the file
 * ApplyDefaults fills the record instead. The getters answer from the record. The setters change
 * it in memory, and those for the CD drive letter, courses, swings, data and lessons then rewrite
 * the whole file, carrying along earlier changes made through the others. Nothing can be written
 * until a start folder is set.
 */
#include "core/setup.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "core/drives.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/services.h"
#include "core/settings.h"
#include "platform/files.h"
#include "platform/statereset.h"

namespace {

constexpr const char* kIniName = "teemark.ini";
constexpr const char* kProductFolder = "TEEMARK\\";
// Both indexes must agree with the rows of kDefaultFolders and with the places of CDPath and
// SoundPath in the Key enum, since ApplyKey turns a key into an index by subtraction.
constexpr u16 kCdPathIndex = 7;
constexpr u16 kSoundPathIndex = 6;

// Folder names under the start folder, by data path index.
constexpr std::array<const char*, kSetupDataPathCount> kDefaultFolders = {
    "DATA\\",    "DATA\\", "coursexx\\", "SWINGS\\",      "DATA\\PLAYERS\\",
    "LESSONS\\", "SFX\\",  "TEEMARK\\",  "UPGRADE\\DATA", "AIDATA",
};

// The position in this table is the number kept in the language word's three-bit fields. The two
// tables below must keep the same order: "Deutsch", "German" and "GER" all stand for 1.
constexpr std::array<const char*, 5> kLanguageNames = {"English", "Deutsch", "Francais", "Espanol",
                                                       "Italiano"};
// What players write in English, and the extensions: accepted on reading, never written.
constexpr std::array<const char*, 5> kLanguageEnglishNames = {"English", "German", "French",
                                                              "Spanish", "Italian"};
constexpr std::array<const char*, 5> kLanguageExtensions = {"ENG", "GER", "FRE", "SPA", "ITA"};
constexpr std::array<const char*, 6> kProcessorNames = {"8086", "80186", "80286",
                                                        "386",  "486",   "Pentium"};
constexpr std::array<const char*, 4> kInstallSizeNames = {"Small", "Medium", "Large", "VeryLarge"};
// The position is the colour mode in the low three bits of the display flags, so mode 2 means 16
// bits.
constexpr std::array<u16, 5> kBitDepths = {8, 15, 16, 24, 32};

// Bits of the language word.
constexpr u16 kRightHanded = 1;
// The word is full: bit 0 holds the hand, bits 1-3, 4-6, 7-9 and 10-12 the four languages, and
// bits 13-15 the processor. Right-handed with German text and a Pentium is 1 + (1 << 1) + (5 <<
// 13) = 40963.
constexpr int kTextLangShift = 1;
constexpr int kCourseLangShift = 4;
constexpr int kLessonLangShift = 7;
constexpr int kCommentLangShift = 10;
constexpr int kProcessorShift = 13;

// Bits of the installed flags.
constexpr u8 kDataInstalled = 1;
constexpr u8 kLessonsInstalled = 2;
// The sound level takes two bits, 2 and 3, above the data and lessons bits. The default of data,
// lessons and level 2 is 1 + 2 + 8 = 11.
constexpr int kSoundShift = 2;

// Display flags.
constexpr u16 kColourModeMask = 7;
constexpr u16 kBgrOrder = 8;
constexpr u16 kScreenFlip = 16;
constexpr u16 kUniVbe = 32;

// A course counts as installed when its byte is exactly this value; another nonzero byte does not
// count.
constexpr u8 kCourseInstalled = 255;

// Zero has a meaning in the packed fields: a zeroed record says LEFTHANDED, English in all four
// language fields, an 8086 and 8 bits per pixel. Keys that the file leaves out keep these values,
// apart from the folders and CDROMPoll, which the reader fills in itself.
struct SetupRecord {
  std::array<std::array<char, kSetupPathSize>, kSetupDataPathCount> dataPaths;
  std::array<char, kSetupPathSize> startFolder;
  u16 language;
  u8 installSize;
  u8 installed;
  u8 swingCount;
  std::array<u8, kSetupSwingSlots> swings;
  std::array<u8, kSetupCourseSlots> courses;
  i32 availMem;
  i32 cdRomSpeed;
  i32 cdRomPoll = 2;  // never 0 once read: the keep-awake reads per call
  SetupDisplayRecord display;
  SetupMouseRange mouse;
  SetupSoundCard sound;
};

// Before the file is read (tests, tools), the record answers as the defaults do, but with the
// built-in folder names relative to the current folder and the 16-bit screen mode the program
// runs in. Reading the file, or applying the defaults, starts again from a zeroed record.
SetupRecord InitialRecord() {
  SetupRecord record{};
  for (size_t i = 0; i < kDefaultFolders.size(); ++i) {
    // The last two folder names lack their backslash, so it is added here: "AIDATA" becomes
    // "AIDATA\". SetDefaultPaths leaves that to EndWithOneBackslash.
    std::snprintf(record.dataPaths[i].data(), record.dataPaths[i].size(), "%s%s",
                  kDefaultFolders[i],
                  std::string_view(kDefaultFolders[i]).ends_with('\\') ? "" : "\\");
  }
  record.language = kRightHanded;
  record.installed = kDataInstalled | kLessonsInstalled | (2 << kSoundShift);
  // Colour mode 2 is 16 bits in kBitDepths; the bits for colour order, screen flip and UniVBE stay
  // clear.
  record.display.flags = 2;
  return record;
}

// Several getters hand out pointers into this record. It is replaced by assignment, so those
// pointers stay valid, but what they point to changes with each read or reset.
SetupRecord gSetup = InitialRecord();

// ---- small text helpers ---------------------------------------------------------------------

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The sizes must match first, so a name followed by more text is not taken for the name. Case is
// folded for the letters A to Z alone.
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

// A text shorter than the prefix gives a shorter piece and so compares unequal. Case matters here,
// unlike in EqualNoCase.
bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// Copies into a path entry; false (and the entry untouched) when it does not fit.
bool CopyPath(std::array<char, kSetupPathSize>& entry, std::string_view path) {
  // Equality is refused too, because the ending zero needs the last byte of the entry.
  if (path.size() >= entry.size()) return false;
  std::memcpy(entry.data(), path.data(), path.size());
  entry[path.size()] = '\0';
  return true;
}

// The index is not checked here, so callers must pass one below kSetupDataPathCount. The message
// prints the path with an explicit length because a string_view need not end in a zero.
void SetPathOrDie(u16 index, std::string_view path) {
  if (!CopyPath(gSetup.dataPaths[index], path)) {
    ErrFatalMessage("Data path %u is too long (%zu characters, at most %u): %.*s", index,
                    path.size(), kSetupPathSize - 1, static_cast<int>(path.size()), path.data());
  }
}

// Every path ends in exactly one backslash. An empty path stays empty: one backslash alone
// would make it the root of the current drive.
void EndWithOneBackslash(std::array<char, kSetupPathSize>& entry) {
  size_t length = std::strlen(entry.data());
  if (length == 0) return;
  while (length > 0 && entry[length - 1] == '\\') --length;
  // Room is certain: the text was at least this long with its backslashes.
  entry[length] = '\\';
  entry[length + 1] = '\0';
}

// The start folder is stored without its closing backslash, so this adds the one needed:
// "C:\TEEMARK" gives "C:\TEEMARK\teemark.ini". An empty start folder would name a file in the root
// of the current drive, which is why SetupWriteIniFile refuses to write then.
std::string IniPath() { return std::string(gSetup.startFolder.data()) + "\\" + kIniName; }

// Number of the name in `names` (compared without regard to case), or -1.
template <size_t N>
int FindName(const std::array<const char*, N>& names, std::string_view value) {
  // The position found is the number stored in the record, so reordering a table changes what the
  // record's numbers mean.
  for (size_t i = 0; i < N; ++i) {
    if (EqualNoCase(value, names[i])) return static_cast<int>(i);
  }
  return -1;
}

// Tries the local names, then the English ones, then the extensions. The answer is the same number
// whichever table matched, and the writer spells it with the local name.
int FindLanguage(std::string_view value) {
  int found = FindName(kLanguageNames, value);
  if (found < 0) found = FindName(kLanguageEnglishNames, value);
  if (found < 0) found = FindName(kLanguageExtensions, value);
  return found;
}

// Three bits can hold 5 to 7, for which there is no language. Reading those as English keeps every
// lookup by this number inside the five-entry tables.
u16 LanguageAt(int shift) {
  const u16 number = (gSetup.language >> shift) & 7;
  return number < kLanguageNames.size() ? number : kSetupEnglish;
}

// The number is not masked: one above 7 would spill into the next field. ReadLanguage passes table
// positions, 0 to 4. Setting 2 at shift 4 clears bits 4-6 and adds 32.
void SetLanguageAt(int shift, u16 number) {
  gSetup.language = static_cast<u16>((gSetup.language & ~(7u << shift)) | (number << shift));
}

// The runtime's atol: blanks, a sign, then digits; reading stops at anything else.
i64 ReadNumber(std::string_view value, int base) {
  // strtoll needs a closing zero, and a view cut out of a list or a line has none at its end, so
  // the piece is copied first. Text without digits gives 0.
  const std::string text(value);
  return std::strtoll(text.c_str(), nullptr, base);
}

// ---- defaults -------------------------------------------------------------------------------

void SetDefaultPaths() {
  // The start folder must already be set. Two of the paths come out without a closing backslash,
  // so both callers run EndWithOneBackslash over the table afterwards.
  const std::string start = gSetup.startFolder.data();
  for (u16 i = 0; i < kSetupDataPathCount; ++i) SetPathOrDie(i, start + "\\" + kDefaultFolders[i]);
}

// The order matters: clearing the record also clears the start folder, which must be set again
// before the default paths are built on it. The sound and CD paths then replace two of those
// defaults, and the backslashes come last so that they cover every path.
void ApplyDefaults() {
  gSetup = SetupRecord{};
  // The product folder at the root of the current drive.
  CopyPath(gSetup.startFolder, "\\teemark");
  SetDefaultPaths();
  // Here the sound folder is the bare "SFX\", relative to the current folder, and not a folder
  // under the start folder as the others are.
  SetPathOrDie(kSoundPathIndex, kDefaultFolders[kSoundPathIndex]);
  // Before the drive scan the first CD-ROM is asked of the system. Without one the CD path
  // stays empty rather than "\0:\..." (the scan keeps what it finds).
  const u8 cd = DrvFindFirstCdRom();
  // 255 is the answer for no CD-ROM drive; anything else is used as the drive letter, so 'D' gives
  // "D:\TEEMARK\".
  if (cd != 255) {
    SetPathOrDie(kCdPathIndex, std::string(1, static_cast<char>(cd)) + ":\\" + kProductFolder);
  } else {
    gSetup.dataPaths[kCdPathIndex][0] = '\0';
  }
  for (u16 i = 0; i < kSetupDataPathCount; ++i) EndWithOneBackslash(gSetup.dataPaths[i]);
  gSetup.language = kRightHanded;  // English everywhere
  // Male swings are stored as their plain number and female ones with kSetupFemaleSwing added. The
  // writer spells these three as M01,M02,F01.
  gSetup.swings[0] = 1;
  gSetup.swings[1] = 2;
  gSetup.swings[2] = 1 + kSetupFemaleSwing;
  gSetup.swingCount = 3;
  gSetup.courses[1] = kCourseInstalled;
  gSetup.courses[2] = kCourseInstalled;
  gSetup.installed = kDataInstalled | kLessonsInstalled | (2 << kSoundShift);
  gSetup.cdRomPoll = 2;
}

// ---- the reader -----------------------------------------------------------------------------

void AddSwingOrDie(u8 code) {
  // The count is checked before the write, as swings has no room past kSetupSwingSlots. A code
  // listed twice takes two slots here; SetupAddSwing is the one that turns duplicates away.
  if (gSetup.swingCount >= kSetupSwingSlots) {
    ErrFatalMessage("%s lists more than %u swing sets", IniPath().c_str(), kSetupSwingSlots);
    return;
  }
  gSetup.swings[gSetup.swingCount++] = code;
}

// Items "M01" or "F02": a letter and a number of two digits, one "," between items.
void ReadSwings(std::string_view list) {
  // The step of 4 covers three characters and a comma. In "M01,F02" the items start at 0 and 4,
  // and the second gives 2 + kSetupFemaleSwing.
  for (size_t at = 0; at < list.size(); at += 4) {
    const std::string_view item = list.substr(at, 3);
    const i64 number = ReadNumber(item.substr(1), 10);
    const u8 code = static_cast<u8>(item[0] == 'M' ? number : number + kSetupFemaleSwing);
    AddSwingOrDie(code);
  }
}

// Items of two digits, one "," between them.
void ReadCourses(std::string_view list) {
  // The step of 3 relies on every number having two digits: "01,12" is read at 0 and 3. A
  // one-digit number would throw off all the items after it, so the writer pads with a zero.
  for (size_t at = 0; at < list.size(); at += 3) {
    const i64 number = ReadNumber(list.substr(at, 2), 10);
    // "-1" is two characters too, and must not mark a byte before the table.
    if (number >= 0 && number < kSetupCourseSlots) {
      gSetup.courses[static_cast<size_t>(number)] = kCourseInstalled;
    }
  }
}

// The keys in the order they are tried: "VSyncPort=" must come before "Port=", which it holds.
enum class Key {
  // The first eight keys must stay in data path order, from 0 for DefaultPath to 7 for CDPath,
  // because ApplyKey subtracts DefaultPath to get the index.
  DefaultPath,
  HardDriveDataPath,
  CourseDataPath,
  SwingDataPath,
  PlayersPath,
  LessonsPath,
  SoundPath,
  // Must stay right after SoundPath: ReadLine treats every key beyond SoundPath as not being a
  // data folder, and this place also gives the CD path its index 7.
  CDPath,
  Dirn,
  MinX,
  MaxX,
  MinY,
  MaxY,
  MouseType,
  VesaMode,
  BitDepth,
  RGBOrder,
  ScreenFlip,
  UniVBE,
  VSyncPort,
  VsyncMask,
  VsyncValue,
  Card,
  IRQ,
  LDMA,
  HDMA,
  Port,
  Language,
  CourseLang,
  LessonLang,
  CommentLang,
  Processor,
  AvailMem,
  CDROMSpeed,
  CDROMPoll,
  InstallSize,
  Swings,
  Courses,
  Data,
  Lessons,
  Sound,
};

struct KeyName {
  Key key;
  const char* text;
};

// ReadLine takes the first row whose text occurs in the line. FormatFile also uses the first eight
// rows by position to name the data paths, so those rows must follow the path order.
constexpr KeyName kKeys[] = {
    {Key::DefaultPath, "DefaultPath="},
    {Key::HardDriveDataPath, "HardDriveDataPath="},
    {Key::CourseDataPath, "CourseDataPath="},
    {Key::SwingDataPath, "SwingDataPath="},
    {Key::PlayersPath, "PlayersPath="},
    {Key::LessonsPath, "LessonsPath="},
    {Key::SoundPath, "SoundPath="},
    {Key::CDPath, "CDPath="},
    {Key::Dirn, "Dirn="},
    {Key::MinX, "MinX="},
    {Key::MaxX, "MaxX="},
    {Key::MinY, "MinY="},
    {Key::MaxY, "MaxY="},
    {Key::MouseType, "MouseType="},
    {Key::VesaMode, "VesaMode="},
    {Key::BitDepth, "BitDepth="},
    {Key::RGBOrder, "RGBOrder="},
    {Key::ScreenFlip, "ScreenFlip="},
    {Key::UniVBE, "UniVBE="},
    {Key::VSyncPort, "VSyncPort="},
    {Key::VsyncMask, "VsyncMask="},
    {Key::VsyncValue, "VsyncValue="},
    {Key::Card, "Card="},
    {Key::IRQ, "IRQ="},
    {Key::LDMA, "LDMA="},
    {Key::HDMA, "HDMA="},
    {Key::Port, "Port="},
    {Key::Language, "Language="},
    {Key::CourseLang, "CourseLang="},
    {Key::LessonLang, "LessonLang="},
    {Key::CommentLang, "CommentLang="},
    {Key::Processor, "Processor="},
    {Key::AvailMem, "AvailMem="},
    {Key::CDROMSpeed, "CDROMSpeed="},
    {Key::CDROMPoll, "CDROMPoll="},
    {Key::InstallSize, "InstallSize="},
    {Key::Swings, "Swings="},
    {Key::Courses, "Courses="},
    {Key::Data, "Data="},
    {Key::Lessons, "Lessons="},
    {Key::Sound, "Sound="},
};

// An unknown name leaves the field as it was, which during a fresh read is English unless an
// earlier line set it.
void ReadLanguage(int shift, std::string_view value) {
  const int number = FindLanguage(value);
  if (number >= 0) SetLanguageAt(shift, static_cast<u16>(number));
}

// Numbers are cut to the width of their field without a range check. When a key occurs twice the
// later value replaces the earlier one, except that Swings and Courses add to what is already
// listed.
void ApplyKey(Key key, std::string_view value) {
  const auto number = [&] { return ReadNumber(value, 10); };
  switch (key) {
    case Key::DefaultPath:
    case Key::HardDriveDataPath:
    case Key::CourseDataPath:
    case Key::SwingDataPath:
    case Key::PlayersPath:
    case Key::LessonsPath:
    case Key::SoundPath:
    case Key::CDPath:
      // SoundPath, for example, gives 6 - 0 = 6. An empty value replaces the default folder with
      // an empty path, and EndWithOneBackslash keeps it empty.
      SetPathOrDie(static_cast<u16>(static_cast<int>(key) - static_cast<int>(Key::DefaultPath)),
                   value);
      break;
    case Key::Dirn:
      gSetup.language = static_cast<u16>((gSetup.language & ~kRightHanded) |
                                         (StartsWith(value, "LEFTHANDED") ? 0 : kRightHanded));
      break;
    case Key::MinX:
      gSetup.mouse.minX = static_cast<u16>(number());
      break;
    case Key::MaxX:
      gSetup.mouse.maxX = static_cast<u16>(number());
      break;
    case Key::MinY:
      gSetup.mouse.minY = static_cast<u16>(number());
      break;
    case Key::MaxY:
      gSetup.mouse.maxY = static_cast<u16>(number());
      break;
    case Key::MouseType:
      gSetup.mouse.mouseType = static_cast<u32>(number());
      break;
    case Key::VesaMode:
      gSetup.display.vesaMode = static_cast<u16>(number());
      break;
    case Key::BitDepth:
      SetupSetBitDepth(static_cast<u16>(number()));
      break;
    case Key::RGBOrder:
      SetupSetRgbOrderFlag(StartsWith(value, "RGB") ? 0 : 1);
      break;
    case Key::ScreenFlip:
      SetupSetScreenFlip(number() != 0);
      break;
    case Key::UniVBE:
      SetupSetUniVbe(number() != 0);
      break;
    case Key::VSyncPort:
      gSetup.display.vsyncPort = static_cast<u16>(number());
      break;
    case Key::VsyncMask:
      gSetup.display.vsyncMask = static_cast<u8>(number());
      break;
    case Key::VsyncValue:
      gSetup.display.vsyncValue = static_cast<u8>(number());
      break;
    case Key::Card:
      gSetup.sound.card = static_cast<u16>(number());
      break;
    case Key::IRQ:
      gSetup.sound.irq = static_cast<u16>(number());
      break;
    case Key::LDMA:
      gSetup.sound.ldma = static_cast<u16>(number());
      break;
    case Key::HDMA:
      gSetup.sound.hdma = static_cast<u16>(number());
      break;
    case Key::Port:
      // The port is the one number read and written in hexadecimal: "220" becomes 544, and
      // FormatFile turns it back into 220.
      gSetup.sound.port = static_cast<u16>(ReadNumber(value, 16));
      break;
    case Key::Language:
      ReadLanguage(kTextLangShift, value);
      break;
    case Key::CourseLang:
      ReadLanguage(kCourseLangShift, value);
      break;
    case Key::LessonLang:
      ReadLanguage(kLessonLangShift, value);
      break;
    case Key::CommentLang:
      ReadLanguage(kCommentLangShift, value);
      break;
    case Key::Processor:
      // An unknown processor name leaves the field alone. The three bits are the top of the word,
      // so "Pentium", number 5, is stored as 40960.
      if (const int found = FindName(kProcessorNames, value); found >= 0) {
        gSetup.language = static_cast<u16>((gSetup.language & ~(7u << kProcessorShift)) |
                                           (found << kProcessorShift));
      }
      break;
    case Key::AvailMem:
      gSetup.availMem = static_cast<i32>(number());
      break;
    case Key::CDROMSpeed:
      gSetup.cdRomSpeed = static_cast<i32>(number());
      break;
    case Key::CDROMPoll:
      // SetupReadIniFile replaces this value at its end, when ReadCdRomPollAgain fetches the key
      // again and brings it into range.
      gSetup.cdRomPoll = static_cast<i32>(number());
      break;
    case Key::InstallSize:
      if (const int found = FindName(kInstallSizeNames, value); found >= 0) {
        gSetup.installSize = static_cast<u8>(found);
      }
      break;
    case Key::Swings:
    case Key::Courses: {
      std::string_view list = value;
      // The test for an empty list comes first because back() must not be called on an empty view,
      // and "Swings=" with nothing after it is what the writer produces when no swing is left. A
      // lone comma becomes an empty list too; ReadSwings would otherwise add a swing numbered 0
      // for it.
      if (!list.empty() && list.back() == ',') list.remove_suffix(1);
      if (key == Key::Swings) {
        ReadSwings(list);
      } else {
        ReadCourses(list);
      }
      break;
    }
    case Key::Data:
      gSetup.installed = static_cast<u8>((gSetup.installed & ~kDataInstalled) |
                                         (number() != 0 ? kDataInstalled : 0));
      break;
    case Key::Lessons:
      gSetup.installed = static_cast<u8>((gSetup.installed & ~kLessonsInstalled) |
                                         (number() != 0 ? kLessonsInstalled : 0));
      break;
    case Key::Sound:
      // The mask keeps the level inside its two bits: "Sound=6" is stored as 2, where the plain
      // number would reach the bit above them.
      gSetup.installed = static_cast<u8>((gSetup.installed & ~(3u << kSoundShift)) |
                                         ((number() & 3) << kSoundShift));
      break;
  }
}

// With `foldersOnly` a line sets nothing but one of the data folders (CDPath aside).
void ReadLine(std::string_view line, bool foldersOnly = false) {
  // The value ends at a line end or a comment; blanks before a comment are not part of it.
  const size_t cut = line.find_first_of("\n;\r");
  if (cut != std::string_view::npos) line = line.substr(0, cut);
  for (const KeyName& key : kKeys) {
    const std::string_view text = key.text;
    // The key is searched for anywhere in the line and with its exact case. Section headings play
    // no part, so a key works under whichever heading it stands.
    const size_t at = line.find(text);
    if (at == std::string_view::npos) continue;
    // The line's key is known by now, so it is dropped at once rather than tried against the later
    // rows. CDPath falls under this too, and the drive the player's own file names is kept.
    if (foldersOnly && key.key > Key::SoundPath) return;
    // The value follows the key where it stands: counted from the start of the line, an
    // indented key would lose the value's first characters to the key's own.
    std::string_view value = line.substr(at + text.size());
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    // Blanks after the "=" are still in the value. ReadNumber skips them, but a name or a path
    // would keep them, so " German" matches no language.
    ApplyKey(key.key, value);
    return;
  }
}

// The data folders are the installation's, not the player's: a player's copy of the file names
// those of the data it was first written beside, which may have moved since (installed again
// elsewhere, another build). Where he has his own copy, the data's own file names them. Lines
// too long to be the data's are left to the first reading, which refused them already.
void ReadFoldersFromData(const std::string& name) {
  // Equal answers mean that the player has no copy of his own, and the file just read already was
  // the data's.
  if (fs::MapPath(name, fs::Intent::Read) == fs::MapPath(name, fs::Intent::Data)) return;
  fs::Stream* stream = fs::OpenDataStream(name.c_str());
  if (stream == nullptr) return;
  char line[kSetupLineMax + 3];
  while (fs::StreamGets(line, sizeof line, stream) != nullptr) {
    std::string_view text(line, std::strlen(line));
    // A full buffer without a line end is a piece of a longer line. Reading on would take the rest
    // of it for a new line, so the folders set up to here stand and the loop ends.
    if (text.find_first_of("\r\n") == std::string_view::npos && text.size() > kSetupLineMax) break;
    // A folder that the data's file does not name keeps the value from the player's copy or the
    // default.
    ReadLine(text, true);
  }
  fs::CloseStream(stream);
}

// CDROMPoll as the settings files see it: the number of seconds between keep-alive reads.
void ReadCdRomPollAgain() {
  const std::string path = IniPath();
  i32 poll = 0;
  // Unlike ReadLine, this lookup needs the key to stand under [Miscellaneous]. A missing key, or
  // one that does not begin with a number, becomes 2 and is written back to the file.
  if (IniGetLong(path.c_str(), "Miscellaneous", "CDROMPoll", &poll) != 0) {
    gSetup.cdRomPoll = 2;
    IniWriteLong(path.c_str(), "Miscellaneous", "CDROMPoll", gSetup.cdRomPoll);
    return;
  }
  // A negative period is as meaningless as 0.
  if (poll <= 0) poll = 2;
  // The period ends up between 1 and 10: 0 and -5 become 2, and 60 becomes 10. The file keeps its
  // own number until the set-up is next written.
  if (poll > 10) poll = 10;
  gSetup.cdRomPoll = poll;
}

// ---- the writer -----------------------------------------------------------------------------

std::string FormatFile() {
  // The whole file is built in memory first, so that SetupWriteIniFile can check every line before
  // it opens the file. The reader ignores the headings, but ReadCdRomPollAgain depends on
  // [Miscellaneous].
  std::string text;
  char number[32];
  const auto line = [&](const char* key, std::string_view value) {
    text += key;
    text += value;
    text += '\n';
  };
  const auto decimal = [&](const char* key, i64 value) {
    std::snprintf(number, sizeof number, "%lld", static_cast<long long>(value));
    line(key, number);
  };

  text += "[Directories]\n";
  // Paths 8 and 9 have no key and are not written; each read builds them again from the start
  // folder.
  for (size_t i = 0; i <= kCdPathIndex; ++i) line(kKeys[i].text, gSetup.dataPaths[i].data());

  text += "\n[Mouse]\n";
  line("Dirn=", SetupGetMouseDirection());
  decimal("MinX=", gSetup.mouse.minX);
  decimal("MaxX=", gSetup.mouse.maxX);
  decimal("MinY=", gSetup.mouse.minY);
  decimal("MaxY=", gSetup.mouse.maxY);
  decimal("MouseType=", gSetup.mouse.mouseType);

  text += "\n[Graphics]\n";
  decimal("VesaMode=", gSetup.display.vesaMode);
  decimal("BitDepth=", SetupGetBitDepth());
  line("RGBOrder=", SetupGetRgbOrder());
  decimal("ScreenFlip=", SetupGetScreenFlip());
  decimal("UniVBE=", SetupGetUniVbe());
  decimal("VSyncPort=", gSetup.display.vsyncPort);
  decimal("VsyncMask=", gSetup.display.vsyncMask);
  decimal("VsyncValue=", gSetup.display.vsyncValue);

  text += "\n[SoundCard]\n";
  decimal("Card=", gSetup.sound.card);
  decimal("IRQ=", gSetup.sound.irq);
  decimal("LDMA=", gSetup.sound.ldma);
  decimal("HDMA=", gSetup.sound.hdma);
  std::snprintf(number, sizeof number, "%X", static_cast<unsigned>(gSetup.sound.port));
  line("Port=", number);

  text += "\n[Miscellaneous]\n";
  // LanguageAt, like the processor and install size getters below, brings its number into range,
  // so the tables are not indexed past their end.
  line("Language=", kLanguageNames[LanguageAt(kTextLangShift)]);
  line("CourseLang=", kLanguageNames[LanguageAt(kCourseLangShift)]);
  line("LessonLang=", kLanguageNames[LanguageAt(kLessonLangShift)]);
  line("CommentLang=", kLanguageNames[LanguageAt(kCommentLangShift)]);
  line("Processor=", kProcessorNames[SetupGetProcessor()]);
  decimal("AvailMem=", gSetup.availMem);
  decimal("CDROMSpeed=", gSetup.cdRomSpeed);
  decimal("CDROMPoll=", gSetup.cdRomPoll);
  line("InstallSize=", kInstallSizeNames[SetupGetInstallSize()]);

  text += "\n[Installed]\n";
  std::string list;
  for (u8 i = 0; i < gSetup.swingCount; ++i) {
    const u8 code = gSetup.swings[i];
    // The comma goes before every item but the first. The number must stay below 100, since a
    // third digit would break the reader's step of four; SetupAddSwing sees to that.
    std::snprintf(number, sizeof number, "%s%c%02d", list.empty() ? "" : ",",
                  (code & kSetupFemaleSwing) ? 'F' : 'M', code & ~kSetupFemaleSwing & 0xFF);
    list += number;
  }
  line("Swings=", list);
  list.clear();
  for (u16 course = 0; course < kSetupCourseSlots; ++course) {
    if (gSetup.courses[course] != kCourseInstalled) continue;
    std::snprintf(number, sizeof number, "%s%02d", list.empty() ? "" : ",", course);
    list += number;
  }
  line("Courses=", list);
  decimal("Data=", SetupIsDataInstalled());
  decimal("Lessons=", SetupAreLessonsInstalled());
  decimal("Sound=", SetupGetSoundInstalled());
  return text;
}

// The first line that the reader would refuse, or npos.
size_t FindOverlongLine(std::string_view text) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    // The length leaves out the line end, as the reader's does, so a line of exactly kSetupLineMax
    // characters passes in both.
    if (end - start > kSetupLineMax) return start;
    start = end + 1;
  }
  return std::string_view::npos;
}

void SetDisplayFlag(u16 bit, u16 on) {
  // Any nonzero `on` sets the bit, and the colour mode and the other flags keep their values.
  gSetup.display.flags =
      static_cast<u16>(on ? gSetup.display.flags | bit : gSetup.display.flags & ~bit);
}

ErrorCode ChangeAndWrite(bool changed) {
  // When nothing changed the file is left alone, and that counts as success.
  return changed ? SetupWriteIniFile() : ErrorCode{kErrNone};
}

}  // namespace

// ---- reading and writing the file -----------------------------------------------------------

u16 SetupReadIniFile() {
  // Nothing of the earlier record survives a read. The start folder comes next because both the
  // file's name and the default paths are built from it.
  gSetup = SetupRecord{};
  SetupSetStartFolder(fs::GetCurrentFolder().c_str());

  const std::string name = IniPath();
  FilStream* stream = nullptr;
  if (FilOpenStream(&stream, name.c_str(), kFilRead | kFilStreamBinary) != 0) {
    // Without the file the product is taken to be in its own folder, as the installer made it.
    ApplyDefaults();
    // 0 tells the caller that the defaults are in use. ApplyDefaults has by then also replaced the
    // start folder with "\teemark".
    return 0;
  }
  // This must come before the lines are read, so that a folder the file names replaces its default
  // and the others keep theirs.
  SetDefaultPaths();

  // One byte more than a line may hold, so that a longer line shows itself.
  char line[kSetupLineMax + 3];
  u32 lineNumber = 0;
  while (FilStreamGets(line, sizeof line, stream) != nullptr) {
    ++lineNumber;
    std::string_view text(line, std::strlen(line));
    const size_t end = text.find_first_of("\r\n");
    const size_t length = end == std::string_view::npos ? text.size() : end;
    if (length > kSetupLineMax) {
      FilCloseStream(stream);
      ErrFatalMessage("Line %u of %s is longer than %u characters", lineNumber, name.c_str(),
                      kSetupLineMax);
      return 0;
    }
    ReadLine(text);
  }
  FilCloseStream(stream);
  // Comes after the player's lines so that the data's folders win, and before the backslashes are
  // put right so that those folders get theirs as well.
  ReadFoldersFromData(name);

  for (auto& path : gSetup.dataPaths) EndWithOneBackslash(path);
  // The stream is closed by now, and this call may write the key back into the same file.
  ReadCdRomPollAgain();
  return 1;
}

// The setters change the record before they call this, so after an error the new value still holds
// in memory while the file may not have it.
ErrorCode SetupWriteIniFile() {
  // The record has no start folder until the file is read, the defaults are applied or
  // SetupSetStartFolder is called; until then the setters that write answer kErrOpenFile.
  if (gSetup.startFolder[0] == '\0') return kErrOpenFile;
  const std::string text = FormatFile();
  const std::string name = IniPath();
  // A line the reader would refuse must not reach the file: the next start would end on it.
  if (const size_t bad = FindOverlongLine(text); bad != std::string::npos) {
    const size_t end = text.find('\n', bad);
    ErrFatalMessage("%s cannot hold the line \"%s\": its lines hold at most %u characters",
                    name.c_str(), text.substr(bad, end - bad).c_str(), kSetupLineMax);
    return kErrIncompatibleFile;
  }
  FilStream* stream = nullptr;
  if (FilOpenStream(&stream, name.c_str(), kFilStreamWrite) != 0) return kErrOpenFile;
  const size_t written = FilStreamWrite(text.data(), 1, text.size(), stream);
  FilCloseStream(stream);
  // Fewer bytes than asked for, as on a full disk, is reported as a write error.
  return written == text.size() ? kErrNone : kErrWriteFileNamed;
}

// ---- start folder and data paths ------------------------------------------------------------

const char* SetupGetStartFolder() { return gSetup.startFolder.data(); }
char SetupGetStartDrive() { return gSetup.startFolder[0]; }

void SetupSetStartFolder(const char* folder) {
  // Null is taken as an empty folder, after which SetupWriteIniFile refuses to write. Closing
  // backslashes are dropped because the code that builds paths adds its own, so "C:\" is kept as
  // "C:".
  std::string_view text = folder != nullptr ? folder : "";
  while (!text.empty() && text.back() == '\\') text.remove_suffix(1);
  // Room for the longest folder name built on it and its backslashes.
  constexpr size_t kLongestTail = 32;
  // The longest default tail is "\UPGRADE\DATA\", 14 characters, well within the 32 set aside.
  // This limit is stricter than CopyPath's own, which is why its answer is not looked at below.
  if (text.size() + kLongestTail >= kSetupPathSize) {
    ErrFatalMessage("The start folder is too long (%zu characters, at most %zu): %.*s", text.size(),
                    kSetupPathSize - kLongestTail - 1, static_cast<int>(text.size()), text.data());
    return;
  }
  CopyPath(gSetup.startFolder, text);
}

// The pointer leads into the record, so its text changes when the path is set or the file is read
// again.
const char* SetupGetDataPathEntry(u16 index) {
  return index < kSetupDataPathCount ? gSetup.dataPaths[index].data() : "";
}

// The path is stored as given: no closing backslash is added and the file is not written. Null
// empties the entry.
void SetupSetDataPathEntry(u16 index, const char* path) {
  if (index >= kSetupDataPathCount) return;
  SetPathOrDie(index, path != nullptr ? path : "");
}

const char* SetupGetCdPath() { return gSetup.dataPaths[kCdPathIndex].data(); }
// Answers a zero character when the CD path is empty, as ApplyDefaults leaves it without a drive.
char SetupGetCdDriveLetter() { return gSetup.dataPaths[kCdPathIndex][0]; }

ErrorCode SetupSetCdDriveLetter(char letter) {
  // Replaces the whole CD path, including any other folder the file named: 'E' gives
  // "E:\TEEMARK\".
  SetPathOrDie(kCdPathIndex, std::string(1, letter) + ":\\" + kProductFolder);
  return SetupWriteIniFile();
}

// ---- display and mouse ----------------------------------------------------------------------

SetupDisplayRecord* SetupGetDisplayRecord() { return &gSetup.display; }

// Modes 5 to 7 fit the three bits but have no depth in the table, so they answer 16.
u16 SetupGetBitDepth() {
  const u16 mode = gSetup.display.flags & kColourModeMask;
  return mode < kBitDepths.size() ? kBitDepths[mode] : 16;
}

void SetupSetBitDepth(u16 depth) {
  // A depth that is not in the table leaves the mode as it was. 24 is found at position 3, which
  // becomes the mode.
  for (u16 mode = 0; mode < kBitDepths.size(); ++mode) {
    if (kBitDepths[mode] == depth) {
      gSetup.display.flags = static_cast<u16>((gSetup.display.flags & ~kColourModeMask) | mode);
      return;
    }
  }
}

u16 SetupGetRgbOrderFlag() { return (gSetup.display.flags & kBgrOrder) ? 1 : 0; }
void SetupSetRgbOrderFlag(u16 flag) { SetDisplayFlag(kBgrOrder, flag); }
const char* SetupGetRgbOrder() { return SetupGetRgbOrderFlag() ? "BGR" : "RGB"; }
void SetupSetRgbOrder(const char* order) {
  // Only the exact text "RGB" clears the flag; null or any other text selects BGR.
  SetupSetRgbOrderFlag(order != nullptr && std::strcmp(order, "RGB") == 0 ? 0 : 1);
}
u16 SetupGetScreenFlip() { return (gSetup.display.flags & kScreenFlip) ? 1 : 0; }
void SetupSetScreenFlip(u16 flag) { SetDisplayFlag(kScreenFlip, flag); }
u16 SetupGetUniVbe() { return (gSetup.display.flags & kUniVbe) ? 1 : 0; }
void SetupSetUniVbe(u16 flag) { SetDisplayFlag(kUniVbe, flag); }

SetupMouseRange* SetupGetMouseRange() { return &gSetup.mouse; }
void SetupStoreMouseRange(const SetupMouseRange* range) {
  if (range != nullptr) gSetup.mouse = *range;
}

const char* SetupGetMouseDirection() {
  return (gSetup.language & kRightHanded) ? "RIGHTHANDED" : "LEFTHANDED";
}

void SetupSetMouseDirection(const char* direction) {
  const bool left = direction != nullptr && StartsWith(direction, "LEFTHANDED");
  gSetup.language = static_cast<u16>((gSetup.language & ~kRightHanded) | (left ? 0 : kRightHanded));
  CoreSetDefaultLeftHanded(static_cast<u8>(gSetup.language & kRightHanded));
}

// ---- languages, machine, CD-ROM -------------------------------------------------------------

u16 SetupGetTextLanguage() { return LanguageAt(kTextLangShift); }
const char* SetupGetTextLangExt() { return kLanguageExtensions[LanguageAt(kTextLangShift)]; }
const char* SetupGetCourseLangName() { return kLanguageNames[LanguageAt(kCourseLangShift)]; }
const char* SetupGetLessonLangName() { return kLanguageNames[LanguageAt(kLessonLangShift)]; }
void SetupGetSpeechLanguage(char (&out)[4]) {
  // Four bytes are the three letters and the closing zero, which fill `out` exactly.
  std::memcpy(out, kLanguageExtensions[LanguageAt(kCommentLangShift)], 4);
}
u16 SetupGetProcessor() {
  // The field is the top of a 16-bit word, so the shift alone isolates it. The unused numbers 6
  // and 7 answer 0, the 8086.
  const u16 number = gSetup.language >> kProcessorShift;
  return number < kProcessorNames.size() ? number : 0;
}

i32 SetupGetAvailMem() { return gSetup.availMem; }
i32 SetupGetCDROMSpeed() { return gSetup.cdRomSpeed; }
i32 SetupGetCDROMPoll() { return gSetup.cdRomPoll; }

SetupSoundCard SetupGetSoundCard() { return gSetup.sound; }
void SetupSetSoundCard(const SetupSoundCard& card) { gSetup.sound = card; }

// ---- what is installed ----------------------------------------------------------------------

u8 SetupGetInstallSize() {
  return gSetup.installSize < kInstallSizeNames.size() ? gSetup.installSize : 0;
}

u16 SetupIsDataInstalled() { return (gSetup.installed & kDataInstalled) ? 1 : 0; }
u16 SetupAreLessonsInstalled() { return (gSetup.installed & kLessonsInstalled) ? 1 : 0; }
u16 SetupGetSoundInstalled() { return (gSetup.installed >> kSoundShift) & 3; }

// The code includes the female mark, so M01 and F01 are different swings here.
u16 SetupIsSwingInstalled(u8 code) {
  for (u8 i = 0; i < gSetup.swingCount; ++i) {
    if (gSetup.swings[i] == code) return 1;
  }
  return 0;
}

u16 SetupIsCourseInstalled(u32 course) {
  return course < kSetupCourseSlots && gSetup.courses[course] == kCourseInstalled ? 1 : 0;
}

u8 SetupGetSwingCount() { return gSetup.swingCount; }
u8 SetupGetSwing(u8 index) { return index < gSetup.swingCount ? gSetup.swings[index] : 0; }

// ReadCourses takes two characters per course, so a course 100 written to the file would come back
// as course 10.
ErrorCode SetupSetCourseInstalled(u32 course, u16 installed) {
  // The file spells courses with two digits.
  if (course >= 100) return kErrIncompatibleFile;
  gSetup.courses[course] = installed ? kCourseInstalled : 0;
  return SetupWriteIniFile();
}

ErrorCode SetupAddSwing(u8 code) {
  // The limit applies to the number without the female mark, because the file gives it two digits.
  if ((code & ~kSetupFemaleSwing) >= 100) return kErrIncompatibleFile;
  // A swing already listed is a success that changes nothing and leaves the file alone.
  if (SetupIsSwingInstalled(code)) return kErrNone;
  // A full list is an ordinary error here, while the same overflow in the file is fatal in
  // AddSwingOrDie.
  if (gSetup.swingCount >= kSetupSwingSlots) return kErrIncompatibleFile;
  gSetup.swings[gSetup.swingCount++] = code;
  return SetupWriteIniFile();
}

ErrorCode SetupRemoveSwing(u8 code) {
  // Closes the gaps in place: `kept` never passes `i`, so an entry is overwritten only after it
  // has been looked at. Removing M02 from M01,M02,F01 moves F01 to slot 1 and leaves a count of 2.
  // Every copy of the code goes.
  bool changed = false;
  u8 kept = 0;
  for (u8 i = 0; i < gSetup.swingCount; ++i) {
    if (gSetup.swings[i] == code) {
      changed = true;
      continue;
    }
    gSetup.swings[kept++] = gSetup.swings[i];
  }
  // Entries past the new count keep their old bytes, which no reader of the list looks at.
  gSetup.swingCount = kept;
  return ChangeAndWrite(changed);
}

ErrorCode SetupSetLessonsInstalled(u16 installed) {
  gSetup.installed = static_cast<u8>(installed ? gSetup.installed | kLessonsInstalled
                                               : gSetup.installed & ~kLessonsInstalled);
  return SetupWriteIniFile();
}

ErrorCode SetupSetDataInstalled(u16 installed) {
  gSetup.installed = static_cast<u8>(installed ? gSetup.installed | kDataInstalled
                                               : gSetup.installed & ~kDataInstalled);
  return SetupWriteIniFile();
}
// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kSetupReset(kStateLayerCore, [] { gSetup = InitialRecord(); });
