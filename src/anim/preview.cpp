// The hole previews; see preview.h.
#include "anim/preview.h"

#include "anim/animservices.h"
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/bytes.h"
#include "core/clock.h"
#include "core/entry.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/memory.h"
#include "core/options.h"
#include "core/setup.h"
#include "core/textids.h"
#include "course/cardyards.h"
#include "course/course.h"
#include "scene/photocache.h"
#include "scene/photodb.h"
#include "display/draw.h"
#include "display/screen.h"
#include "anim/teletype.h"
#include "platform/input.h"
#include "platform/statereset.h"
#include "platform/system.h"
#include "sound/manager.h"
#include "sound/commentary.h"
#include "sound/stream.h"
#include "window/screenids.h"
#include "window/winclasses.h"
#include "window/wingeom.h"
#include "window/winlooks.h"
#include "window/winloop.h"
#include "window/window.h"

// ---- the script ------------------------------------------------------------------------------

namespace {

// Turns a hole's script into a timed slide show in window 290, with wipes, chalk lines and typed,
// spoken notes. EcbStart parses the script, fills gPreview, loads the first photographs and sends
// kEcbCmdStart; from then on the show moves by command messages that Command dispatches. ShowFrame
// puts up a frame and sends the first chalk step, and ChalkStep posts itself until the points run
// out, then posts the next frame for its due time. gPreview carries the state between these steps,
// and EcbStop releases its blocks and gives the play screen back. The parser, the chalk functions
// and EcbWipePattern work on their arguments alone, so they need no window.
constexpr size_t kLineLength = 120;
constexpr size_t kKeyLength = 39;

// Compares as many characters as the keyword has, so "PhotoNo2" matches "PhotoNo", while a key
// with a leading blank matches nothing. The casts keep tolower defined for bytes above 127.
bool Matches(std::string_view key, const char* keyword) {
  const size_t n = std::strlen(keyword);
  if (key.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (std::tolower(static_cast<unsigned char>(key[i])) != std::tolower(static_cast<unsigned char>(keyword[i]))) return false;
  }
  return true;
}

// The number from the value's first character that can start one.
long Number(std::string_view value) {
  // Text before the number is passed over, so "about 12" gives 12. A value without a digit or
  // minus sign gives 0, as does a minus sign with no digit right after it.
  const size_t at = value.find_first_of("-0123456789");
  if (at == std::string_view::npos) return 0;
  // A string_view has no terminator for strtol to stop at, so up to 12 characters are copied into
  // a string first.
  const std::string digits(value.substr(at, 12));
  return std::strtol(digits.c_str(), nullptr, 10);
}

// The value without its line ends and surrounding blanks, cut to the field.
template <size_t N>
void Store(std::string_view value, std::array<char, N>* field) {
  while (!value.empty() && std::isspace(static_cast<unsigned char>(value.front()))) value.remove_prefix(1);
  while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back()))) value.remove_suffix(1);
  // Clearing the whole field and copying at most N - 1 characters keeps the text terminated: a
  // 25-character sound name keeps its first 19.
  field->fill('\0');
  const size_t n = std::min(value.size(), N - 1);
  std::memcpy(field->data(), value.data(), n);
}

}  // namespace

// A "Frame" line selects the record that the following lines fill; lines before the first one go
// to frame 0. After a failure *out may be partly filled, so a caller has to discard it.
bool EcbParseScriptText(std::string_view text, EcbScript* out, const std::function<u32()>& random) {
  *out = EcbScript{};
  i32 frame = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a newline is still parsed: the remaining text becomes empty and the loop
    // ends after it.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    // The cut comes before the search for "=", so a line whose "=" lies beyond 120 characters is
    // skipped.
    if (line.size() > kLineLength) line = line.substr(0, kLineLength);
    if (line.size() < 4) continue;
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view key = line.substr(0, equals), value = line.substr(equals + 1);
    if (key.size() > kKeyLength) return false;
    // The index stays within the array because a frame number is stored only after its range check
    // below. A "Frame" line itself does not use this reference, which still points to the previous
    // frame.
    EcbFrame& f = out->frames[static_cast<size_t>(frame)];
    if (Matches(key, "Frame")) {
      const long n = Number(value);
      if (n < 0 || n >= kEcbFrames) return false;
      frame = static_cast<i32>(n);
      // This is the highest number named, not the last one in the text: frames may be listed in
      // any order, and naming one again adds to the same record.
      out->lastFrame = static_cast<i16>(std::max<i32>(out->lastFrame, frame));
    } else if (Matches(key, "PhotoNo")) {
      // The cast turns -1 into 0xFFFF, the mark for no photograph, so "PhotoNo=-1" makes the show
      // pass over the frame.
      f.photo = static_cast<u16>(Number(value));
    } else if (Matches(key, "Time")) {
      f.timeMs = static_cast<u32>(std::max<long>(Number(value), 0));
    } else if (Matches(key, "Wipe")) {
      const long n = Number(value);
      // The random choice is made once, while parsing, so the wipe is fixed for the show. A frame
      // with no "Wipe" line keeps 255 and draws no random number.
      f.wipe = static_cast<u8>(n < 0 || n > 6 ? random() % 7 : static_cast<u32>(n));
    } else if (Matches(key, "ChalkFile")) {
      Store(value, &f.chalk);
    } else if (Matches(key, "SoundFile")) {
      Store(value, &f.sound);
    } else if (Matches(key, "Commentary")) {
      Store(value, &out->commentary);
    }
  }
  return true;
}

// ---- chalk -----------------------------------------------------------------------------------

std::vector<EcbChalkPoint> EcbReadChalk(std::span<const u8> bytes) {
  std::vector<EcbChalkPoint> points;
  const size_t usable = std::min<size_t>(bytes.size(), kEcbChalkBytes);
  // An incomplete record at the end is dropped: 20 bytes give two points.
  for (size_t at = 0; at + 8 <= usable; at += 8) {
    EcbChalkPoint p{ReadLeI16(&bytes[at]), ReadLeI16(&bytes[at + 2]), ReadLeU32(&bytes[at + 4])};
    // The test is on x alone, so the other six bytes of the end marker do not matter.
    if (p.x == -1) break;
    points.push_back(p);
  }
  return points;
}

namespace {

// The pen reaches one pixel round its point: points are kept that far inside the photograph.
bool InsidePen(i32 x, i32 y) { return x >= 1 && y >= 1 && x <= kEcbPhotoWidth - 2 && y <= kEcbPhotoHeight - 2; }

// The photograph lies 4 pixels in from each edge of the picture (4 + 256 + 4 = 264), hence the
// offset. InsidePen keeps the arms on the photograph: the centre 1, 1 lands on 5, 5 and reaches
// back to row 4 and column 4, the photograph's first.
void Pen(u16* picture, i32 x, i32 y, u16 colour) {
  if (!InsidePen(x, y)) return;
  const i32 px = x + 4, py = y + 4;
  picture[py * kEcbPictureWidth + px] = colour;
  picture[py * kEcbPictureWidth + px - 1] = colour;
  picture[py * kEcbPictureWidth + px + 1] = colour;
  picture[(py - 1) * kEcbPictureWidth + px] = colour;
  picture[(py + 1) * kEcbPictureWidth + px] = colour;
}

}  // namespace

void EcbDrawChalkLine(u16* picture, i16 ax, i16 ay, i16 bx, i16 by, u16 colour) {
  // The integer midpoint method along the longer axis; points off the photograph are skipped,
  // so a line wholly outside draws nothing.
  i32 x = ax, y = ay;
  const i32 dx = std::abs(bx - ax), dy = std::abs(by - ay);
  const i32 sx = bx >= ax ? 1 : -1, sy = by >= ay ? 1 : -1;
  const bool steep = dy > dx;
  const i32 major = steep ? dy : dx, minor = steep ? dx : dy;
  // d decides when the shorter axis moves. From 10, 10 to 14, 12 major is 4, minor 2 and d starts
  // at 0; the pen visits 10, 10, then 11, 10, then 12, 11, then 13, 11 and 14, 12.
  i32 d = 2 * minor - major;
  // Both ends are drawn, so a line whose ends are the same point still leaves one pen mark.
  for (i32 i = 0; i <= major; ++i) {
    Pen(picture, x, y, colour);
    if (d > 0) {
      (steep ? x : y) += steep ? sx : sy;
      d -= 2 * major;
    }
    d += 2 * minor;
    (steep ? y : x) += steep ? sy : sx;
  }
}

// ---- wipes -----------------------------------------------------------------------------------

void EcbWipePattern(u8 wipe, u32 seed, const EcbCopy& move, const std::function<void()>& repaint) {
  const auto copy = [&](i16 x, i16 y) { move(x, y, x, y); };
  const auto row = [&](i32 r, i32 from, i32 to) {
    for (i32 c = from; c <= to; ++c) copy(static_cast<i16>(c), static_cast<i16>(r));
  };
  const auto column = [&](i32 c, i32 from, i32 to) {
    for (i32 r = from; r <= to; ++r) copy(static_cast<i16>(c), static_cast<i16>(r));
  };
  // Copies the one-pixel rectangle i pixels in from the edges. Rings 0 to 95 already cover the
  // photograph; at 96 the two column runs are empty and the rows repeat part of the middle rows 96
  // and 95, so the bounds still hold.
  const auto ring = [&](i32 i) {
    row(i, i, 255 - i);
    row(191 - i, i, 255 - i);
    column(i, i, 190 - i);
    column(255 - i, i, 191 - i);
  };
  switch (wipe > 6 ? 0 : wipe) {
    case 0: {  // dissolve
      // The low bit is forced on because a register of 0 would stay 0 and copy one pixel over and
      // over.
      const u32 start = (seed | 1) & 0xFFFF;
      u32 s = start;
      u32 count = 0;
      do {
        const i32 x = s & 255;
        i32 y = (s >> 9) & 255;
        // The register gives y from 0 to 255, so 192 to 255 fold back onto rows 0 to 63: 200
        // becomes 8. Some pixels are therefore copied more than once.
        if (y >= 192) y -= 192;
        copy(static_cast<i16>(x), static_cast<i16>(y));
        // Each step can be undone, since bit 17 of the result tells whether the low bit was set.
        // The values therefore form a closed cycle, which is why the loop is sure to meet start
        // again.
        s = (s >> 1) ^ ((s & 1) != 0 ? 0x20400u : 0u);
        if (++count % 8192 == 0) repaint();
      } while (s != start);
      break;
    }
    case 1:  // box closing
      for (i32 i = 0; i <= 96; ++i) {
        ring(i);
        if (i % 4 == 0) repaint();
      }
      break;
    case 2:  // box opening
      for (i32 i = 96; i >= 0; --i) {
        ring(i);
        if (i % 4 == 0) repaint();
      }
      break;
    case 3:  // column combs
      // Even rows fill from the left while odd rows fill from the right, so the two combs pass
      // through each other and both finish at c = 255.
      for (i32 c = 0; c < 256; ++c) {
        for (i32 r = 0; r < 192; r += 2) copy(static_cast<i16>(c), static_cast<i16>(r));
        for (i32 r = 1; r < 192; r += 2) copy(static_cast<i16>(255 - c), static_cast<i16>(r));
        if (c % 8 == 0) repaint();
      }
      break;
    case 4:  // row combs
      for (i32 r = 0; r < 192; ++r) {
        for (i32 c = 0; c < 256; c += 2) copy(static_cast<i16>(c), static_cast<i16>(r));
        for (i32 c = 1; c < 256; c += 2) copy(static_cast<i16>(c), static_cast<i16>(191 - r));
        if (r % 6 == 0) repaint();
      }
      break;
    case 5:  // sliding rows: even rows come in from the left, odd rows from the right
      // Each pass shows s + 1 columns. At s = 8 an even row gets photograph columns 247 to 255 at
      // places 0 to 8, so the right edge of the photograph leads. The last pass, s = 248, still
      // leaves rows 7 pixels short of their place; Wipe's final copy settles them.
      for (i32 s = 0; s <= 248; s += 8) {
        for (i32 r = 0; r < 192; ++r) {
          for (i32 k = 0; k <= s; ++k) {
            if (r % 2 == 0) {
              move(static_cast<i16>(255 - s + k), static_cast<i16>(r), static_cast<i16>(k), static_cast<i16>(r));
            } else {
              move(static_cast<i16>(k), static_cast<i16>(r), static_cast<i16>(255 - s + k), static_cast<i16>(r));
            }
          }
        }
        repaint();
      }
      break;
    default:  // 6, blinds
      // The two column runs take the remainders 15 down to 8 and 0 up to 7 modulo 16, so between
      // them they cover the width. The row runs miss remainder 8, and those rows are filled by the
      // columns alone.
      for (i32 s = 0; s <= 7; ++s) {
        for (i32 r = s; r < 192; r += 16) row(r, 0, 255);
        repaint();
        for (i32 c = 15 - s; c < 256; c += 16) column(c, 0, 191);
        repaint();
        for (i32 r = 16 - s; r < 192; r += 16) row(r, 0, 255);
        repaint();
        for (i32 c = s; c < 256; c += 16) column(c, 0, 191);
        repaint();
      }
      break;
  }
}

// ---- the show ------------------------------------------------------------------------------------

namespace {

constexpr WindowMessage kCommand = 273;
constexpr u32 kTicksPerMs = 1193;
constexpr u16 kOptionSound = 18;  // system option: sound on
constexpr u16 kPlayWindow = 200;

// The state of the one show. The photographs and the speech are held as plain handles that the
// struct does not free, so EcbStop has to run before a show in progress is overwritten.
struct Show {
  EcbScript script;
  u16 playing = 0;
  i16 current = -1;   // the frame being shown
  // Follows current when a frame is put up, but keeps the last frame when current becomes -1 at
  // the end.
  i16 shown = -1;
  i16 previous = -1;
  // Runs ahead of current: the first frame whose photograph has not been loaded yet.
  i16 nextToLoad = 0;
  u16 chalkIndex = 0;
  // Where the pen stands: the start of the next chalk line, updated by moves that draw nothing as
  // well.
  EcbChalkPoint last;
  std::vector<EcbChalkPoint> chalk;
  u32 start = 0;
  // The commentator's speech switch as it was before the show, put back by EcbStop.
  u16 savedSwitch = 0;
  // When 0, StartSpeech returns at once, so the notes are not typed either.
  u16 sounds = 0;
  std::array<MemHandle, kEcbFrames> photos{};
  MemHandle chalkBlock = 0;
  MemHandle speech = 0;
  u16 framesShown = 0;
  u16 speeches = 0;
  u16 notesLoaded = 0;
};

Show gPreview;

WinHandle Window(WindowID wid) { return WinWindowIDExists(wid) != 0 ? WinGetWinHandleFromWindowID(wid) : 0; }

std::string GeneralFolder() {
  char folder[600];
  CrsBuildDataPath(-1, folder, sizeof folder);
  return folder;
}

std::string ScriptName() {
  char name[64];
  std::snprintf(name, sizeof name, "%s\\%s%02u.%s", SetupGetCourseLangName(), "HOLE",
                static_cast<unsigned>(CrsGetCurrentHole()), SetupGetTextLangExt());
  return GeneralFolder() + name;
}

std::string NotesName() {
  char name[64];
  std::snprintf(name, sizeof name, "%s\\%s.%s", SetupGetCourseLangName(), "ECBTXT", SetupGetTextLangExt());
  return GeneralFolder() + name;
}

// Fetches the pixels anew on each call. Null means that the window or a picture of the right size
// is not there; callers then leave out the drawing and let the show run on.
u16* PictureOf290() {
  const WinHandle hwnd = Window(kEcbWindow);
  MemHandle pixels = 0;
  BitmapInfo info{};
  if (hwnd == 0 || WinGetWindowImage(hwnd, &info) != 0 || info.pixels == 0) return nullptr;
  pixels = info.pixels;
  // The photograph and the chalk are drawn in rows of the picture's own width.
  if (info.width != kEcbPictureWidth || info.height < kEcbPictureHeight ||
      MemGetSizeofMemoryBlock(pixels) < static_cast<u32>(kEcbPictureWidth) * kEcbPictureHeight * 2) {
    return nullptr;
  }
  return MemPointer<u16>(pixels);
}

void Repaint290() {
  if (const WinHandle hwnd = Window(kEcbWindow); hwnd != 0) WinRepaintWindow(hwnd);
}

// Called from wipes, photograph loads and chalk steps, so that typing and speech keep moving while
// those hold up the message loop.
void StepText() { TtyUpdateChannel(3, &gPreview.speech); }

bool HasPhoto(i32 frame) { return frame <= gPreview.script.lastFrame && gPreview.script.frames[static_cast<size_t>(frame)].photo != 0xFFFF; }

// The next frame's photograph, reduced to 256 x 192; frames without one are passed over.
void LoadPhoto() {
  while (gPreview.nextToLoad <= gPreview.script.lastFrame && !HasPhoto(gPreview.nextToLoad)) ++gPreview.nextToLoad;
  // Once the last photograph is in, further calls do nothing, so ChalkStep can call this after
  // every frame.
  if (gPreview.nextToLoad > gPreview.script.lastFrame) return;
  const EcbFrame& f = gPreview.script.frames[static_cast<size_t>(gPreview.nextToLoad)];
  PhotoKey key = PhoMakeKey(f.photo, CrsGetCurrentHole(), CrsGetCurrentCourse());
  PhoUpdateKeyFlag(&key);
  MemHandle picture = 0;
  if (const ErrorCode e = PhoLoadPhoto(&key, &picture, 1); e != kErrNone) ErrFatalError(e);
  // A reference into gPreview, so the block allocated below is at once among those EcbStop frees.
  MemHandle& reduced = gPreview.photos[static_cast<size_t>(gPreview.nextToLoad)];
  u16* out = nullptr;
  if (const ErrorCode e = MemAllocateMemory(static_cast<u32>(kEcbPhotoWidth) * kEcbPhotoHeight * 2, &reduced, &out, MID_ECB, 0);
      e != kErrNone) {
    ErrFatalError(e);
  }
  const u16* in = picture != 0 ? MemPointer<u16>(picture) : nullptr;
  if (in != nullptr && MemGetSizeofMemoryBlock(picture) >= 640u * 480 * 2) {
    for (i32 r = 0; r < kEcbPhotoHeight; ++r) {
      // Takes one source pixel in 2.5 each way without blending: columns 0, 1, 2, 3 read 0, 2, 5,
      // 7. The last, 255, reads 637 and row 191 reads 477, both inside 640 x 480.
      for (i32 c = 0; c < kEcbPhotoWidth; ++c) out[r * kEcbPhotoWidth + c] = in[(r * 480 / 192) * 640 + c * 640 / 256];
    }
  }
  PhoReloadCurrent();
  StepText();
  ++gPreview.nextToLoad;
}

const u16* PhotoOf(i16 frame) {
  const MemHandle h = gPreview.photos[static_cast<size_t>(frame)];
  return h != 0 ? MemPointer<u16>(h) : nullptr;
}

void CopyWhole(u16* picture, const u16* photo) {
  for (i32 r = 0; r < kEcbPhotoHeight; ++r) {
    std::memcpy(picture + (r + 4) * kEcbPictureWidth + 4, photo + r * kEcbPhotoWidth, kEcbPhotoWidth * 2);
  }
}

// The whole wipe runs inside one call, with the repaint callback as its only pause for the screen
// and the notes.
void Wipe(u16* picture, const u16* photo, u8 wipe) {
  EcbWipePattern(
      wipe, static_cast<u32>(os::Rand()),
      [&](i16 fx, i16 fy, i16 tx, i16 ty) {
        picture[(ty + 4) * kEcbPictureWidth + tx + 4] = photo[fy * kEcbPhotoWidth + fx];
      },
      [&] {
        Repaint290();
        StepText();
      });
  // Makes the result exact whatever the wipe did; the sliding rows in particular end with the
  // photograph out of place.
  CopyWhole(picture, photo);
  Repaint290();
}

// The hole's length from the back tee in the player's units with its unit word, as the card
// gives it: the notes leave the figure to the game, so that a metric game reads metres.
std::string HoleLengthText() {
  constexpr u16 kBackTee = 3;
  const u16 hole = static_cast<u16>(CrsGetCurrentHole());
  char text[32];
  if (OptGetOption(11) == 1) {
    std::snprintf(text, sizeof text, "%d %s", static_cast<int>(CrsGetLengthYards(hole, kBackTee)),
                  WinGetTextFromID(kTxtYardsUnit));
  } else {
    std::snprintf(text, sizeof text, "%d m", static_cast<int>(CrsGetCourseInfo(7, hole, kBackTee)));
  }
  return text;
}

void StartSpeech(const char* section) {
  if (gPreview.sounds == 0 || section[0] == '\0') return;
  // The first frame's notes name the hole and its par; they stay at the top of the box while
  // the later frames' notes are typed under them in turn, so that the hole is named however
  // late the player looks (a tournament's preview opens as the standings close) and the box
  // under the picture is filled rather than one line at its foot.
  if (gPreview.notesLoaded == 0) {
    TtyClearChannel(3);
  } else {
    // The flag is true for the second notes alone, when the box holds just the first ones, the
    // lines that are to stay.
    TtyEndKeepingLines(3, gPreview.notesLoaded == 1);
  }
  ++gPreview.notesLoaded;
  // The order matters: the section must be loaded before its length field can be filled and before
  // the buffer is read for the name of the speech file.
  TtyLoadChannelText(3, NotesName().c_str(), section);
  TtyFillChannelField(3, kEcbLengthField, HoleLengthText().c_str());
  const char* word = TtyGetTextBuffer();
  if (word == nullptr || word[0] == '\0') return;
  const std::string path = GeneralFolder() + SetupGetCourseLangName() + "\\" + word;
  const u32 length = TtyLoadTextFile(path.c_str(), &gPreview.speech);
  // Without a speech file the notes are still typed, in silence.
  if (length > 0) {
    TtyStartSpeech(length, &gPreview.speech);
    ++gPreview.speeches;
  }
}

// plain is true for the opening frame, which is copied straight in; later frames use their wipe. A
// photograph that is not in memory skips the drawing, but the notes, the chalk and the timing go
// on. The caller must have set current to a valid frame and chalkIndex to 0.
void ShowFrame(bool plain) {
  gPreview.previous = gPreview.shown;
  gPreview.shown = gPreview.current;
  ++gPreview.framesShown;
  const EcbFrame& f = gPreview.script.frames[static_cast<size_t>(gPreview.current)];
  u16* picture = PictureOf290();
  const u16* photo = PhotoOf(gPreview.current);
  if (picture != nullptr && photo != nullptr) {
    if (plain) {
      CopyWhole(picture, photo);
      Repaint290();
    } else {
      Wipe(picture, photo, f.wipe);
    }
  }
  StartSpeech(f.sound.data());
  // The whole-program roads' cue: a frame shows (its chalk is still to come).
  in::RaiseScriptCue("preview-frame");
  gPreview.chalk.clear();
  if (f.chalk[0] != '\0') {
    std::vector<u8> bytes;
    if (FilReadWholeFile((GeneralFolder() + f.chalk.data()).c_str(), &bytes)) gPreview.chalk = EcbReadChalk(bytes);
  }
  // The pen starts on the first point, so if that point asks for a line it draws a dot there and
  // not a stroke from elsewhere.
  gPreview.last = gPreview.chalk.empty() ? EcbChalkPoint{} : gPreview.chalk.front();
  // Sent even when the frame has no chalk: ChalkStep then finds no points left and goes straight
  // on to timing the next frame.
  if (const WinHandle hwnd = Window(kEcbWindow); hwnd != 0) WinSendMessage(hwnd, kCommand, kEcbCmdChalkStep, 0);
}

void Post(u32 delayMs, u16 command) {
  if (const WinHandle hwnd = Window(kEcbWindow); hwnd != 0) WinPostDelayedMessage(delayMs, hwnd, kCommand, command, 0);
}

void Finish() {
  // The notes are typed out (and their speech heard) before the show ends.
  const u32 started = SysGetTicks32();
  // The wait gives up after 60 seconds, so a channel that never reports its end cannot hold the
  // show open. The unsigned difference stays right when the tick counter wraps.
  while (TtyUpdateChannel(3, &gPreview.speech) != kTtyAllDone && SysGetTicks32() - started < 60000u * kTicksPerMs) {
    SysPumpMessages();
    os::Sleep(5);
  }
  EcbStop();
}

void ChalkStep() {
  if (gPreview.chalkIndex >= gPreview.chalk.size()) {
    in::RaiseScriptCue("preview-chalked");
    // The drawing is done: the next frame comes at its time, counted from the show's start.
    const EcbFrame& f = gPreview.script.frames[static_cast<size_t>(gPreview.current)];
    const u32 elapsed = (SysGetTicks32() - gPreview.start) / kTicksPerMs;
    const u32 due = SysPaceMs(f.timeMs);
    // With a due time of 9000 ms and 7500 elapsed, the next frame is posted for 1500 ms from now;
    // if the drawing overran, it comes at once. Posting before LoadPhoto lets the load use up part
    // of that wait.
    Post(due > elapsed ? due - elapsed : 0, kEcbCmdNextFrame);
    LoadPhoto();
    // No chalk step is left to move the notes on, so the speech command takes over until the next
    // frame.
    Post(0, kEcbCmdSpeech);
    return;
  }
  const EcbChalkPoint p = gPreview.chalk[gPreview.chalkIndex];
  // Bit 0 clear moves the pen without drawing. A word of 81 draws the line and waits 40 ms, before
  // any change of pace.
  if ((p.word & 1) != 0) {
    if (u16* picture = PictureOf290(); picture != nullptr) {
      EcbDrawChalkLine(picture, gPreview.last.x, gPreview.last.y, p.x, p.y, ScrColourToPixel(kEcbChalkColour));
      Repaint290();
    }
  }
  Post(SysPaceMs(p.word >> 1), kEcbCmdChalkStep);
  StepText();
  gPreview.last = p;
  ++gPreview.chalkIndex;
}

// The next frame after the current one that has a photograph, or -1.
i16 NextFrame(i32 from) {
  // from itself is included, so callers pass current + 1 to move on.
  for (i32 k = from; k <= gPreview.script.lastFrame; ++k) {
    if (HasPhoto(k)) return static_cast<i16>(k);
  }
  return -1;
}

void Command(WinHandle hwnd, u16 command) {
  // Start, next frame, open and close drop what is still queued, so that two chains of steps never
  // run side by side. Chalk and speech steps must not do so: a speech step runs while the next
  // frame is waiting in the queue, and removing that would stop the show.
  if (command != kEcbCmdChalkStep && command != kEcbCmdSpeech) WinRemoveDelayedMessages(hwnd, kCommand);
  switch (command) {
    case kEcbCmdStart: {
      StartSpeech(gPreview.script.commentary.data());
      gPreview.start = SysGetTicks32();
      gPreview.chalkIndex = 0;
      gPreview.current = NextFrame(0);
      if (gPreview.current < 0) {
        Finish();
      } else {
        ShowFrame(true);
      }
      break;
    }
    case kEcbCmdNextFrame:
      gPreview.chalkIndex = 0;
      gPreview.current = NextFrame(gPreview.current + 1);
      if (gPreview.current < 0) {
        Finish();
      } else {
        ShowFrame(false);
      }
      break;
    case kEcbCmdChalkStep:
      ChalkStep();
      break;
    case kEcbCmdSpeech:
      // Posts itself again with no delay until the channel has finished, which keeps the notes
      // going between chalk and the next frame.
      if (TtyUpdateChannel(3, &gPreview.speech) != kTtyAllDone) Post(0, kEcbCmdSpeech);
      break;
    case kEcbCmdOpen:
      // The click on the options button closes the in-game menu; with the menu shut it would open it.
      if (WinWindowIDExists(kPsOptionsButton) != 0 && AnimGetServices().gameMenuOpen() != 0) WinSendMessageToWindowID(kPsOptionsButton, kWmLeftUp, 0, 0);
      AnimGetServices().stopGameSounds();
      EcbStart();
      WinRepaintAll();
      break;
    case kEcbCmdClose:
      EcbStop();
      break;
    default:
      break;
  }
}

}  // namespace

void EcbStart() {
  if (AnimGetServices().savedShotPlayback() != 0) return;
  ScrUpdateScreen();
  TtyInitPreviewChannel();
  TtyClearChannel(3);
  std::vector<u8> bytes;
  if (!FilReadWholeFile(ScriptName().c_str(), &bytes)) return;
  // Parsed into a local, so a script that fails leaves gPreview as it was.
  EcbScript script;
  if (!EcbParseScriptText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &script,
                          [] { return static_cast<u32>(os::Rand()); })) {
    return;
  }
  // Has to come before the reset and before the speech switch is read: it frees the old show's
  // blocks and puts the switch back, which would otherwise be saved in its silenced state.
  if (gPreview.playing != 0) EcbStop();
  gPreview = Show{};
  gPreview.script = script;
  // The show's own voice replaces the commentator's while it runs.
  gPreview.savedSwitch = CmntGetSpeechSwitch();
  if (CmntIsEnabled() != 0) CmntSetSpeechSwitch(0);
  // Sound needs the option on and, where commentary is enabled, a commentator who was not switched
  // off. The saved value is tested because the switch itself has just been set to 0.
  gPreview.sounds = OptGetOption(kOptionSound) != 0 && (CmntIsEnabled() == 0 || gPreview.savedSwitch != 0) ? 1 : 0;
  SndSetStreamFormat(22050, 60);
  gPreview.playing = 1;
  if (const WinHandle play = Window(kPlayWindow); play != 0) {
    WinSendMessage(play, kWmDisable, 1, 0);
    WinSendMessage(play, kWmEnable, 0, 0);
    WinSendMessage(play, kWmHide, 1, 0);
    WinSendMessage(play, kWmShow, 0, 0);
    WinRemoveDelayedMessages(play, 520);
  }
  for (const WindowID wid : {kEcbWindow, kEcbTextWindow, kEcbSkipWindow}) {
    if (const WinHandle hwnd = Window(wid); hwnd != 0) {
      WinSendMessage(hwnd, kWmEnable, 0, 0);
      WinSendMessage(hwnd, kWmShow, 0, 0);
    }
  }
  if (const WinHandle hwnd = Window(kEcbWindow); hwnd != 0) {
    WinSendMessage(hwnd, kCommand, 6, 1);
    // The show takes the keyboard, so that Esc reaches it.
    WinSetWindowStyle(hwnd, WinGetWindowStyle(hwnd) | kWsSelected);
    WinSetFocusWindow(hwnd);
  }
  // Three photographs are loaded ahead and ChalkStep adds one per frame, so the next wipe finds
  // its picture in memory.
  for (int i = 0; i < 3; ++i) LoadPhoto();
  const i16 first = NextFrame(0);
  if (u16* picture = PictureOf290(); picture != nullptr && first >= 0 && PhotoOf(first) != nullptr) {
    // Puts the opening photograph in before the repaint, so the window comes up with it already
    // there.
    CopyWhole(picture, PhotoOf(first));
  }
  WinRepaintAll();
  if (const WinHandle hwnd = Window(kEcbWindow); hwnd != 0) WinSendMessage(hwnd, kCommand, kEcbCmdStart, 0);
}

u16 EcbIsPlaying() { return gPreview.playing; }

// The blocks are released and the sound stopped even when no show is playing; the rest, which
// gives the play screen back, runs once per show. Finish can therefore call this after a key or
// click has already ended the show.
void EcbStop() {
  for (MemHandle& h : gPreview.photos) MemFreeMemory(&h);
  MemFreeMemory(&gPreview.chalkBlock);
  gPreview.chalk.clear();
  SndStopStream();
  SndStopAllEffects();
  if (gPreview.speech != 0) {
    MemUnLockMemoryBlock(gPreview.speech);
    MemFreeMemory(&gPreview.speech);
  }
  if (gPreview.playing == 0) return;
  if (CmntIsEnabled() != 0) CmntSetSpeechSwitch(gPreview.savedSwitch);
  // Cleared before the messages below, so that a further EcbStop reached through them would return
  // at the check above.
  gPreview.playing = 0;
  WinResetPointerWindow();
  WinSetFocusWindow(0);
  if (const WinHandle hwnd = Window(kEcbWindow); hwnd != 0) {
    // A chalk or next-frame step left in the queue would otherwise arrive after the photographs
    // have been freed.
    WinRemoveDelayedMessages(hwnd, kCommand);
    WinSendMessage(hwnd, kWmDisable, 0, 0);
    WinSendMessage(hwnd, kWmHide, 0, 0);
  }
  if (WinWindowIDExists(kPsBackFromPlan) != 0) WinSendMessageToWindowID(kPsBackFromPlan, kWmLeftUp, 0, 0);
  CmntSayPreShot(93216495);
  WinRepaintAll();
  in::RaiseScriptCue("preview-stopped");
}

i16 EcbWindowProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  switch (msg) {
    case kCommand:
      // Command 6, which EcbStart sends before drawing, belongs to the bitmap window class and not
      // to the show's own commands.
      if (wParam == 6) return WinBitmapWindowProc(hwnd, msg, wParam, lParam);
      Command(hwnd, wParam);
      return 0;
    case kWmPaint:
      return WinBitmapWindowProc(hwnd, msg, wParam, lParam);
    case kWmHide:
    case kWmDestroy:
      WinRemoveDelayedMessages(hwnd, kCommand);
      return WinDefWindowProc(hwnd, msg, wParam, lParam);
    case kWmLeftUp:
      EcbStop();
      return 0;
    case kWmChar:
      // Keys count only while style bit 4 is set; 27 is Esc.
      if ((WinGetWindowStyle(hwnd) & 4) != 0) {
        if (wParam == 27) {
          WinRemoveDelayedMessages(hwnd, kCommand);
          EcbStop();
        } else if (wParam == 'D') {
          MemDumpDefragInfo(1);
        }
      }
      return 0;
    case kWmMove:
    case kWmEnable:
    case kWmDisable:
    case kWmShow:
      return WinDefWindowProc(hwnd, msg, wParam, lParam);
    default:
      // Messages not named above end here and do not reach the default window procedure.
      return 0;
  }
}

// The button that opens the show. Pressing changes only its look; the release takes the same steps
// as kEcbCmdOpen, so a change to one belongs in the other too.
i16 EcbStartWindowProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  switch (msg) {
    case kWmLeftDown:
      WinSetTextColour(hwnd, 44);
      WinTextWindowProc(hwnd, 80, wParam, lParam);
      WinRepaintWindow(hwnd);
      return 0;
    case kWmLeftUp:
      WinTextWindowProc(hwnd, 92, wParam, lParam);
      // The click on the options button closes the in-game menu; with the menu shut it would open it.
      if (WinWindowIDExists(kPsOptionsButton) != 0 && AnimGetServices().gameMenuOpen() != 0) WinSendMessageToWindowID(kPsOptionsButton, kWmLeftUp, 0, 0);
      AnimGetServices().stopGameSounds();
      EcbStart();
      WinRepaintAll();
      return 0;
    case kWmPointerLeave:
      // Without style bit 4 the pointer leaving is handled as for an ordinary text window, and the
      // colour is left alone.
      if ((WinGetWindowStyle(hwnd) & 4) != 0) {
        WinSetTextColour(hwnd, 32);
        WinTextWindowProc(hwnd, 92, wParam, lParam);
        WinRepaintWindow(hwnd);
        return 0;
      }
      return WinTextWindowProc(hwnd, msg, wParam, lParam);
    default:
      return WinTextWindowProc(hwnd, msg, wParam, lParam);
  }
}

// Joins the tests' one reset of every module (platform/statereset.h); the pictures' and the
// speech's blocks go with the memory manager's own reset.
const StateReset kPreviewReset(kStateLayerAnim, [] { gPreview = Show{}; });
