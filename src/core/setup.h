// The set-up file teemark.ini and the set-up record that holds it in memory.
//
// The installation's settings live in teemark.ini in the start folder (the current folder when
// the program starts): the data folders, the mouse range and handedness, the display record,
// the sound card, the languages, the processor and memory figures, the CD-ROM keep-alive
// settings, the install size and what is installed on the hard disc. The main routine reads the
// file once (SetupReadIniFile); the rest of the program asks the accessors below. Every change
// of what is installed, and of the CD drive, writes the whole file anew (SetupWriteIniFile).
//
// The reader matches keys anywhere in a line (sections are not looked at) and takes the value
// that follows the key; ";" or a line end cuts the value, and trailing blanks are dropped. Lines
// hold at most kSetupLineMax characters: a longer line, a path too long for a line, or more swing
// sets than the list holds end the program with a message naming the fault, since a half-read
// set-up file would send every later file to the wrong folder.
//
// Paths in memory hold kSetupPathSize bytes; the file's lines are the only fixed limit. Until
// the file is read the record holds the built-in folder names (relative to the current folder),
// the data as installed and the 16-bit screen mode, so that tools and tests need no file.
#pragma once

#include "core/types.h"

inline constexpr u32 kSetupPathSize = 1024;
inline constexpr u16 kSetupDataPathCount = 10;
// Characters of a line of teemark.ini, without its line end.
inline constexpr u32 kSetupLineMax = 254;
inline constexpr u8 kSetupSwingSlots = 127;
inline constexpr u16 kSetupCourseSlots = 255;
// Set codes: the set number, plus this for a female set.
inline constexpr u8 kSetupFemaleSwing = 128;

// Language numbers of the language word (text, course, lesson and commentary languages).
inline constexpr u16 kSetupEnglish = 0;
inline constexpr u16 kSetupDeutsch = 1;
inline constexpr u16 kSetupFrancais = 2;
inline constexpr u16 kSetupEspanol = 3;
inline constexpr u16 kSetupItaliano = 4;

// The display part of the record: 10 bytes, copied whole by the screen start-up.
struct SetupDisplayRecord {
  u16 unused;  // not set by the set-up file
  u16 vesaMode;
  u16 flags;  // bits 0-2 colour mode, bit 3 order not "RGB", bit 4 ScreenFlip, bit 5 UniVBE
  u16 vsyncPort;
  u8 vsyncMask;
  u8 vsyncValue;
};
static_assert(sizeof(SetupDisplayRecord) == 10);

// The calibrated mouse limits (the most negative and most positive movement of one sample on
// each axis) and the pointer device's status word taken when they were stored.
struct SetupMouseRange {
  u16 minX;
  u16 maxX;
  u16 minY;
  u16 maxY;
  u32 mouseType;
};

struct SetupSoundCard {
  u16 card;
  u16 port;  // written in hexadecimal
  u16 irq;
  u16 ldma;
  u16 hdma;
};

// ---- reading and writing the file -----------------------------------------------------------

// Takes the current folder as the start folder and reads start folder + "\teemark.ini" (the
// player's copy when he has one, platform/files.h); the data folders (the path keys but CDPath)
// are then taken from the data's own file, which names where the data lies now. 1 when the
// file was read, 0 when it could not be opened and the defaults apply. CDROMPoll is then
// read again through the settings files: 0 or a negative value reads as 2, above 10 as 10, and
// a missing or unreadable key becomes 2 and is added to the file.
u16 SetupReadIniFile();
// Writes the whole file from the record. 0; kErrOpenFile when there is no start folder yet or
// the file cannot be opened, kErrWriteFileNamed when writing fails.
ErrorCode SetupWriteIniFile();

// ---- start folder and data paths ------------------------------------------------------------

// "C:\..." without a trailing backslash ("" until the file is read).
const char* SetupGetStartFolder();
char SetupGetStartDrive();
// Drops trailing backslashes. A folder too long for the data paths built on it is fatal.
void SetupSetStartFolder(const char* folder);

// The live data path table, as stored (GcfGetDataPath gives what callers should use). An index
// of kSetupDataPathCount or more gives "".
const char* SetupGetDataPathEntry(u16 index);
// Copies the path into the table; an index of kSetupDataPathCount or more is ignored. A path of
// kSetupPathSize bytes or more is fatal.
void SetupSetDataPathEntry(u16 index, const char* path);

// The CD path, data path 7: "%c:\TEEMARK\" of the drive that holds the data.
const char* SetupGetCdPath();
char SetupGetCdDriveLetter();
// CD path := letter + ":\TEEMARK\", then the file is written; the result of the write.
ErrorCode SetupSetCdDriveLetter(char letter);

// ---- display and mouse ----------------------------------------------------------------------

SetupDisplayRecord* SetupGetDisplayRecord();
// 8, 15, 16, 24 or 32 from colour modes 0 to 4; any other mode answers 16.
u16 SetupGetBitDepth();
// 8, 15, 16, 24 and 32 select colour modes 0 to 4; any other depth changes nothing.
void SetupSetBitDepth(u16 depth);
// 1 when the order is not "RGB".
u16 SetupGetRgbOrderFlag();
void SetupSetRgbOrderFlag(u16 flag);
const char* SetupGetRgbOrder();
// Any text but "RGB" sets the flag.
void SetupSetRgbOrder(const char* order);
u16 SetupGetScreenFlip();
void SetupSetScreenFlip(u16 flag);
u16 SetupGetUniVbe();
void SetupSetUniVbe(u16 flag);

SetupMouseRange* SetupGetMouseRange();
// Copies the whole range; the caller writes the file when it wants it kept.
void SetupStoreMouseRange(const SetupMouseRange* range);
// "LEFTHANDED" or "RIGHTHANDED".
const char* SetupGetMouseDirection();
// A text beginning "LEFTHANDED" makes the mouse left-handed, anything else right-handed; the
// direction (1 right-handed) also becomes the players' default.
void SetupSetMouseDirection(const char* direction);

// ---- languages, machine, CD-ROM -------------------------------------------------------------

u16 SetupGetTextLanguage();
// "ENG", "GER", "FRE", "SPA" or "ITA" of the text language: the language files' extension.
const char* SetupGetTextLangExt();
// "English", "Deutsch", "Francais", "Espanol" or "Italiano": folder names.
const char* SetupGetCourseLangName();
const char* SetupGetLessonLangName();
// The commentary language's extension, three letters and a NUL.
void SetupGetSpeechLanguage(char (&out)[4]);
// 0 "8086" to 5 "Pentium".
u16 SetupGetProcessor();

i32 SetupGetAvailMem();
i32 SetupGetCDROMSpeed();
i32 SetupGetCDROMPoll();

SetupSoundCard SetupGetSoundCard();
void SetupSetSoundCard(const SetupSoundCard& card);

// ---- what is installed ----------------------------------------------------------------------

// 0 "Small", 1 "Medium", 2 "Large", 3 "VeryLarge".
u8 SetupGetInstallSize();

u16 SetupIsDataInstalled();
u16 SetupAreLessonsInstalled();
// 0 to 3.
u16 SetupGetSoundInstalled();
u16 SetupIsSwingInstalled(u8 code);
u16 SetupIsCourseInstalled(u32 course);
u8 SetupGetSwingCount();
// The set code in slot `index`, 0 past the count.
u8 SetupGetSwing(u8 index);

// These change what is installed and write the file at once; each answers the write's result.
// A set number or course number of 100 or more has no two-digit form in the file and is
// refused (kErrIncompatibleFile), and so is a swing set when all 127 slots are taken. Adding
// a set already listed changes nothing.
ErrorCode SetupSetCourseInstalled(u32 course, u16 installed);
ErrorCode SetupAddSwing(u8 code);
ErrorCode SetupRemoveSwing(u8 code);
ErrorCode SetupSetLessonsInstalled(u16 installed);
ErrorCode SetupSetDataInstalled(u16 installed);
