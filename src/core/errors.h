// Fatal errors, the error message table and the start-up warnings.
//
// Failures the program cannot survive end here. ErrFatalError takes an ErrorCode and the
// arguments of that code's message, takes the machine down in stages (RestoreMachineState),
// prints the message, keeps it as the crash text for error.txt and ends the process with the
// code as its exit code. Once the staged shutdown has begun, a fatal error raised inside one of
// its stages only formats its message and returns, so that the shutdown can go on.
#pragma once

#include <cstdarg>
#include <string_view>

#include "core/types.h"

// The codes that callers name. The table holds 92 messages, 0 to 91; 85 has no message.
enum : ErrorCode {
  kErrNone = 0,
  kErrClosingDown = 1,
  kErrNoPathConfig = 2,
  kErrNoDialogueText = 3,
  kErrEmptyDialogueText = 4,
  kErrInsufficientMemory = 5,
  kErrHeapExhausted = 6,
  kErrMemoryCorrupted = 10,
  kErrHeapBlockFailed = 11,
  kErrInvalidMemoryHandle = 13,
  kErrReallocLocked = 14,
  kErrTooManyBlocks = 16,
  kErrZeroByteBlock = 20,
  kErrScreenMode = 23,
  kErrNotEnciphered = 28,
  kErrChecksum = 29,
  kErrPcxOpen = 30,
  kErrScreenWidth = 31,
  kErrJpegImage = 33,
  kErrJpegMarker = 34,
  kErrJpegInit = 35,
  kErrJpegStrip = 36,
  kErrFontFile = 37,
  kErrTextTooWide = 38,
  kErrNoMouse = 39,
  kErrMouseInit = 40,
  kErrMouseAborted = 41,
  kErrMouseCalibrate = 42,
  kErrNoMoreWindows = 43,
  kErrNoUniqueWindowIds = 44,
  kErrDuplicateWindowId = 45,
  kErrTooFewClasses = 46,
  kErrBadClassDetails = 47,
  kErrTooManyPlayers = 48,
  kErrBadPlayerFile = 49,
  kErrBadPlayerIndex = 50,
  kErrBadCourseFile = 51,
  kErrBadHoleFile = 52,
  kErrBadSpriteFrame = 53,
  kErrNoPhotoForPosition = 54,
  kErrPositionNotInPhoto = 55,
  kErrBadWindowHandle = 56,
  kErrOpenFileNamed = 57,
  kErrAllocNamed = 58,
  kErrReadFileNamed = 59,
  kErrOpenFile = 60,
  kErrPrefetchFull = 61,
  kErrHuffNoCodeTable = 62,
  kErrHuffNoNodeTable = 63,
  kErrVideoNotLoaded = 64,
  kErrVideoFrameRange = 65,
  kErrReverseViewOnly = 66,
  kErrSoundNotInitialised = 67,
  kErrSoundNoMemory = 68,
  kErrSoundUnknown = 73,
  kErrSoundDevice = 74,
  kErrSoundDataFile = 75,
  kErrMusicSoundId = 76,
  kErrMusicStreamOpen = 77,
  kErrAmbientFile = 78,
  kErrTextStringMissing = 80,
  kErrNoWindowBitmap = 81,
  kErrDecrusher = 82,
  kErrSavedShotReload = 83,
  kErrSaveDirectories = 84,
  kErrEscapePressed = 86,
  kErrNoBitmapInWindow = 87,
  kErrListViewItem = 88,
  kErrWriteFileNamed = 89,
  kErrIncompatibleFile = 90,
  kErrFreeText = 91,
};

inline constexpr int kErrMessageCount = 92;
inline constexpr int kErrCrashTextSize = 400;    // the crash text keeps at most 399 characters
inline constexpr int kWarningLineCount = 14;
inline constexpr int kWarningLineSize = 120;

// The printf format of a code's message ("" for the one unused code, 85).
const char* ErrGetMessageFormat(ErrorCode code);

// Does not return, except when called while RestoreMachineState is running. The code is taken
// as a u32 (an ErrorCode value): the parameter before `...` must keep its type under the default
// argument promotions, which widen a u16, for va_start to be defined.
void ErrFatalError(u32 code, ...);
// Formats a free text and hands it to ErrFatalError(91, text).
void ErrFatalMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The developer trace (standard output): lines a player need not read ("Loading file: ...").
// Debug and test builds print them; a Release build prints nothing.
void ErrDeveloperTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formats the code's message and prints it to standard output; nothing in the game calls it.
u16 ErrPrintError(u32 code, ...);

void ErrSetClosingDown();
u16 ErrIsClosingDown();

// 0 when WARNINGS.TXT was read, 2 when it cannot be opened.
u16 ErrLoadWarnings();
// Shows warning line n as a fatal error. Line 0 takes a string, line 6 an integer, the others
// nothing; any other conversion in a line from WARNINGS.TXT is shown literally.
void ErrShowWarning(u32 line, ...);
// The warning line as loaded (for tests and the report).
const char* ErrGetWarningLine(u32 line);

// Read by SysShutdown: 1 after a fatal error with a nonzero code, and the message it kept.
u32 ErrGetCrashFlag();
const char* ErrGetCrashText();

// Formats `format` with `args` but accepts only the conversions listed in `allowed` ('s' for a
// string, 'd' for an integer), each at most once and in that order; everything else is copied
// literally. Used for texts that come from outside the program.
void ErrFormatGuarded(char* out, int size, const char* format, std::string_view allowed,
                      va_list args);
