/*
 * Turns an error code and its arguments into one message, prints it with the ball's position,
 * keeps it for the crash report and ends the process. Free texts and warning lines are first
 * formatted into the module's shared state, then take the same way out as kErrFreeText. The
 * closing-down mark decides which of two things a fatal error does: end the process, or return to
 * its caller. Warning lines have to be loaded before one is shown, and their text passes through a
 * formatter that accepts only the conversions expected for that line.
 */
#include "core/errors.h"

#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/crash.h"
#include "core/files.h"
#include "core/services.h"
#include "platform/system.h"
#include "platform/statereset.h"

namespace {

// The position in the table is the error code, so an entry can't be moved or dropped: the empty
// string at 85 keeps 86 to 91 in place. The conversions are part of each entry's contract: code 5
// needs two integers, code 57 one string. With fewer entries than kErrMessageCount the last ones
// would be null pointers, with more the table would not compile.
constexpr std::array<const char*, kErrMessageCount> kMessages = {
    "<no error>",
    "The following error occured while closing down:",
    "Unable to find the pathname configuration file",
    "Unable to find dialogue text file",
    "There is no text in the dialogue file",
    "Insufficient_memory to run the game\n - (%d/%d bytes available)",
    "Insufficient_memory left on heap",
    "Error allocating DOS memory",
    "Error: Invalid selector in function GetSelectorAddress() {memory}",
    "Error finding memory details",
    "A memory block is corrupted",
    "Failed to allocate memory heap block",
    "Error no_free_base_memory_blocks",
    "Invalid memory handle",
    "Trying to reallocate a locked memory block.",
    "Error invalid_dos_memory_handle",
    "Error too many memory blocks allocated",
    "Error - The memory is fragmented and locked blocks are preventing a full defrag",
    "Attempting to defrag in a realloc call",
    "Error invalid_index",
    "Trying to allocate a zero byte memory block",
    "DPMI lock/unlock function call failed!",
    "DPMI lock/unlock function call failed on DOS memory.",
    "Unable to open screen in required video mode",
    "Unable to set VESA mode",
    "Vesa card granularity is not a power of 2",
    "Vesa card supports requested mode but not in its current incarnation",
    "Unable to install UniVBE",
    "Error file is not a valid encrypted file!",
    "Checksum error in file!",
    "Unable to open PCX file",
    "Error on screen width",
    "Unable to decompress PNG file",
    "Error in JPEG image",
    "Error decoding JPEG file - unknown marker",
    "Error initialising JPEG decompression",
    "Error decompressing JPEG strip",
    "Unable to load the font file",
    "Text wider than screen width",
    "Unable to find a mouse!",
    "Unable to initialise the mouse",
    "User aborted while initialising the mouse",
    "Error calibrating the mouse",
    "Unable to create any more windows",
    "Unable to find any more unique window IDs",
    "Trying to create window with existing WID",
    "Insufficient classes set up",
    "Attempt to set details of a window class incorrectly",
    "Error too_many_players",
    "Error bad_player_file",
    "Attempt to select an invalid player index",
    "Error bad_course_file",
    "Error bad_hole_file",
    "Error invalid_sprite_frame",
    "Unable to find a photo for specified Position!",
    "Position for player to swing from doesn't fit this photo!",
    "Error bad_window_handle",
    "Unable to open file (%s)",
    "Error allocating memory (%s)",
    "Error reading file (%s)",
    "Unable to open file",
    "Prefetch list is full.",
    "Attempting to Huffman compress with no code table.",
    "Attempting to Huffman decompress with no node table loaded.",
    "Error video not loaded yet",
    "Error Video frame out of range",
    "Error: Only 'reverse view' alternative views are supported.",
    "Sound card is not initialised.",
    "Not enough free memory for sound system.",
    "Sound card port is invalid or wrongly set.",
    "Sound card irq is invalid or wrongly set.",
    "Sound card dma is invalid or wrongly set.",
    "Sound card would not initialise. Check settings are correct.",
    "Internal error: Unknown sound code error.",
    "Error: Unrecognised sound device.",
    "Internal error: Sound system failed reading data file.",
    "Illegal sound_id loading music stream",
    "Unable to open music stream file",
    "Error reading ambient sound file.",
    "Failed to allocate Gravis Ultrasound On-Board Memory",
    "Invalid cannot find required string in text file!",
    "Cant get window#s bitmap as mhBitmapInfo=0",
    "An error occurred in the decrusher unit.",
    "Failed to reload a saved shot.",
    "ERROR: Unable to create all the save directories.",
    "",
    "Escape key pressed",
    "No bitmap in window",
    "Attempting action on non-existant listview item",
    "Error writing to file %s",
    "Incompatible file (%s) (It is either corrupted, or an incorrect version.)",
    "%s",
};

// The module's whole state: a fresh process's is ErrorsState{}.
struct ErrorsState {
  // Nothing but the module reset sets this back to 0.
  u16 closingDown = 0;
  u32 crashFlag = 0;
  // Filled only by a fatal error with a nonzero code, together with crashFlag.
  char crashText[kErrCrashTextSize] = "";
  // Holds a free text or a warning while ErrFatalError formats it into its own local buffer, so
  // source and destination never overlap.
  char freeText[kErrCrashTextSize] = "";
  char warnings[kWarningLineCount][kWarningLineSize] = {};
};
ErrorsState gErrors;
// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kErrorsReset(kStateLayerCore, [] { gErrors = ErrorsState{}; });

// The conversions a warning line may carry: line 0 names the missing file, line 6 gives the
// memory manager's minimum in megabytes. Lines from WARNINGS.TXT are not ours to trust.
std::string_view WarningConversions(u32 line) {
  if (line == 0) return "s";
  if (line == 6) return "d";
  return "";
}

// The table's formats are our own and every caller passes their arguments; a code past the
// table has no message rather than a wild format. A longer message is cut to 399 characters.
void FormatMessage(char (&message)[kErrCrashTextSize], ErrorCode code, va_list args) {
  // The arguments are read only for a code inside the table; past it the message is empty and args
  // stays untouched.
  if (code < kErrMessageCount) {
    std::vsnprintf(message, sizeof(message), kMessages[code], args);
  } else {
    message[0] = '\0';
  }
}

}  // namespace

// Gives the raw format, conversions included: for code 57 that is "Unable to open file (%s)", not
// a finished message.
const char* ErrGetMessageFormat(ErrorCode code) {
  return code < kErrMessageCount ? kMessages[code] : "";
}

// Callers must be ready for this to return: with the closing-down mark set it does nothing
// lasting, and the line after the call runs. With the mark clear, code 0 ends the process too, but
// without raising the crash flag.
void ErrFatalError(u32 wideCode, ...) {
  const ErrorCode code = static_cast<ErrorCode>(wideCode);
  const u16 wasClosingDown = gErrors.closingDown;

  char message[kErrCrashTextSize];
  va_list args;
  va_start(args, wideCode);
  FormatMessage(message, code, args);
  va_end(args);

  i32 position[3];
  const i32* ball = CoreBallPosition(position);
  char positionLine[96];
  // The coordinates are fixed point with 16 fraction bits, so dividing by 65536 gives the value to
  // print: 98304 is shown as 1.5.
  std::snprintf(positionLine, sizeof(positionLine), " X: %4.1f, Y: %4.1f, Z: %4.1f",
                ball[0] / 65536.0, ball[1] / 65536.0, ball[2] / 65536.0);

  // The mark was read on entry, before CoreRestoreMachineState runs. An error raised by one of its
  // stages after the mark is set comes back through this function and takes the other branch,
  // instead of starting the takedown again.
  if (!wasClosingDown) {
    CoreRestoreMachineState();
    std::printf("%s\n", message);
    std::printf("%s\n", positionLine);
    std::fflush(stdout);
  } else {
    return;
  }

  // Has to come before SysShutdown, which reads the flag and the text. Both buffers have the same
  // size, so the message is kept whole.
  if (code != 0) {
    gErrors.crashFlag = 1;
    std::snprintf(gErrors.crashText, sizeof(gErrors.crashText), "%s", message);
  }
  if (!os::OnMainThread()) {
    // A network or sound thread's error: the main thread is still drawing with the screen and
    // the window and stepping through objects that static destructors would free under it, so
    // the report is written and the process ends here, before any of that is touched.
    SysWriteCrashReport();
    os::EndProcessNow(code);
  }
  SysShutdown();
  os::ExitProcess(code);
}

// The finished text travels as the argument of the "%s" entry, not as a format, so a percent sign
// that came in through an argument is not expanded a second time.
void ErrFatalMessage(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(gErrors.freeText, sizeof(gErrors.freeText), format, args);
  va_end(args);
  ErrFatalError(kErrFreeText, gErrors.freeText);
}

// Formats as ErrFatalError does but leaves the crash flag, the crash text and the closing-down
// mark alone, and always returns 0.
u16 ErrPrintError(u32 wideCode, ...) {
  const ErrorCode code = static_cast<ErrorCode>(wideCode);
  char message[kErrCrashTextSize];
  va_list args;
  va_start(args, wideCode);
  FormatMessage(message, code, args);
  va_end(args);
  std::printf("%s\n", message);
  std::fflush(stdout);
  return 0;
}

void ErrSetClosingDown() { gErrors.closingDown = 1; }

u16 ErrIsClosingDown() { return gErrors.closingDown; }

u16 ErrLoadWarnings() {
  std::snprintf(gErrors.warnings[0], kWarningLineSize, "There is no %s file available", "WARNINGS.TXT");
  FilStream* stream = nullptr;
  // Opened without kFilFatal, so a missing file comes back as a result and the caller chooses the
  // warning.
  if (FilOpenStream(&stream, "WARNINGS.TXT", kFilRead) != 0) return 2;
  for (int line = 1; line < kWarningLineCount; ++line) {
    // A file with fewer than 13 lines ends the loop early; the lines not reached stay empty after
    // a fresh start.
    if (!FilStreamGets(gErrors.warnings[line], kWarningLineSize, stream)) break;
  }
  FilCloseStream(stream);
  return 0;
}

const char* ErrGetWarningLine(u32 line) {
  return line < kWarningLineCount ? gErrors.warnings[line] : "";
}

void ErrShowWarning(u32 line, ...) {
  if (line >= kWarningLineCount) {
    std::snprintf(gErrors.freeText, sizeof(gErrors.freeText), "%s", gErrors.warnings[7]);
  } else {
    va_list args;
    va_start(args, line);
    ErrFormatGuarded(gErrors.freeText, sizeof(gErrors.freeText), gErrors.warnings[line], WarningConversions(line),
                     args);
    va_end(args);
  }
  ErrFatalError(kErrFreeText, gErrors.freeText);
}

u32 ErrGetCrashFlag() { return gErrors.crashFlag; }

const char* ErrGetCrashText() { return gErrors.crashText; }

// Walks the format once and takes an argument only when the conversion found is the next one in
// `allowed`. With allowed "d" and the argument 16, "%d MB, %s, %d" becomes "16 MB, %s, %d": the
// list is used up after the first conversion.
void ErrFormatGuarded(char* out, int size, const char* format, std::string_view allowed,
                      va_list args) {
  // With no room even for the terminator nothing is written; for any other size the text ends in a
  // zero.
  if (size <= 0) return;
  int used = 0;
  auto put = [&](const char* text, int length) {
    // One byte is held back for the terminator. With size 10 and 7 used, room is 2 and the rest of
    // the piece is dropped.
    const int room = size - 1 - used;
    const int n = length < room ? length : room;
    if (n > 0) {
      std::memcpy(out + used, text, static_cast<size_t>(n));
      used += n;
    }
  };
  va_list ap;
  // Arguments are taken from a copy, so the caller's list is not advanced and stays the caller's
  // to end.
  va_copy(ap, args);
  size_t nextAllowed = 0;
  const char* p = format;
  while (*p) {
    if (*p != '%') {
      put(p, 1);
      ++p;
      continue;
    }
    if (p[1] == '%') {
      put("%", 1);
      p += 2;
      continue;
    }
    // Read a conversion: flags, width, precision, length, conversion letter. No '*': a width
    // taken from the arguments is as untrustworthy as any other conversion.
    const char* q = p + 1;
    while (*q && std::strchr("-+ #0", *q)) ++q;
    while (*q >= '0' && *q <= '9') ++q;
    if (*q == '.') {
      ++q;
      while (*q >= '0' && *q <= '9') ++q;
    }
    // strchr also finds the terminating zero, so *q is tested first; otherwise q would run past
    // the end of the format.
    const char* lengthStart = q;
    while (*q && std::strchr("hlLqjzt", *q)) ++q;
    // A length letter is refused because the arguments are read as a plain int or a string
    // pointer: "%ld" would make snprintf expect a long.
    const bool hasLength = q != lengthStart;
    // This is the terminating zero when the format stops inside a conversion, as in "100%"; it
    // matches nothing and the percent is copied.
    const char conversion = *q;
    const char wanted = nextAllowed < allowed.size() ? allowed[nextAllowed] : '\0';
    const bool isString = conversion == 's' && !hasLength;
    const bool isInteger = (conversion == 'd' || conversion == 'i' || conversion == 'u') && !hasLength;
    if ((wanted == 's' && isString) || (wanted == 'd' && isInteger)) {
      char conversionText[32];
      const int conversionLength = static_cast<int>(q - p + 1);
      // A conversion of 32 characters or more does not fit with its terminator and is shown
      // literally, without using up its place in `allowed`.
      if (conversionLength < static_cast<int>(sizeof(conversionText))) {
        std::memcpy(conversionText, p, static_cast<size_t>(conversionLength));
        conversionText[conversionLength] = '\0';
        char piece[kErrCrashTextSize];
        const int n = wanted == 's' ? std::snprintf(piece, sizeof(piece), conversionText, va_arg(ap, const char*))
                                    : std::snprintf(piece, sizeof(piece), conversionText, va_arg(ap, int));
        // snprintf returns the length it wanted, not what it stored: "%500d" gives 500 while piece
        // holds 399 characters, so the count is cut to that.
        put(piece, n < static_cast<int>(sizeof(piece)) ? n : static_cast<int>(sizeof(piece)) - 1);
        ++nextAllowed;
        p = q + 1;
        continue;
      }
    }
    // Not a conversion this line may carry: show it as it stands.
    put(p, 1);
    // Only the percent sign is passed over; the rest of the refused conversion follows as ordinary
    // characters.
    ++p;
  }
  va_end(ap);
  out[used] = '\0';
}

// The caller still evaluates the arguments when NDEBUG is defined, so they should be cheap and
// have no needed side effects.
void ErrDeveloperTrace(const char* format, ...) {
#ifdef NDEBUG
  (void)format;
#else
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
  std::fflush(stdout);
#endif
}
