/*
 * Loads the standard button pictures and box strips from the main data folder and makes button
 * faces from them. The pictures lie in one shared state that the three load functions fill and
 * WinFreeButtonPictures empties. Setting a button's text needs its pictures loaded, since the
 * picture gives the window its size and is copied into the face block. WinComposeButtonFace then
 * blends that face over the background into the pixels block. A button's type travels in the flags
 * of its text record, so the text has to be stored before the type can be read.
 */
#include "window/buttons.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/gamecfg.h"
#include "core/memory.h"
#include "core/services.h"
#include "display/font.h"
#include "display/picture.h"
#include "display/screen.h"
#include "window/window.h"
#include "window/wingeom.h"
#include "platform/statereset.h"

namespace {

constexpr u8 kPushLevel = 255;  // push-button pictures are drawn as they are

// The module's state: one struct, which the tests' one reset makes fresh.
struct ButtonsState {
  // The sets are indexed by type number less one. The records hold handles of memory blocks, so
  // overwriting a record without freeing it first loses its blocks.
  std::array<PictureRecord, kWinPushTypes> pushUp{};
  std::array<PictureRecord, kWinPushTypes> pushDown{};
  std::array<PictureRecord, kWinNavTypes> navUp{};
  std::array<PictureRecord, kWinNavTypes> navDown{};
  std::array<PictureRecord, kWinThreeTypes> threeNormal{};
  std::array<PictureRecord, kWinThreeTypes> threePressed{};
  std::array<PictureRecord, kWinThreeTypes> threeDisabled{};
  std::array<PictureRecord, kWinLabelledTypes> bars{};
  std::array<BitmapInfo, kWinLabelledTypes> boxes{};
};
ButtonsState gButtons;

// File names without the folder and the ".TGA" ending, which are added on loading.
struct ThreeStateNames {
  const char* normal;
  const char* pressed;
  const char* disabled;
};
// Row i belongs to type i + 1. The letters do not follow the state: NAV1A is a normal picture but
// NEXT1A a disabled one. NAV3A serves as both normal and disabled, and is read once for each
// record.
constexpr std::array<ThreeStateNames, kWinThreeTypes> kThreeStateNames = {{
    {"NAV1A", "NAV1C", "NAV1B"},
    {"NAV2A", "NAV2C", "NAV2B"},
    {"NAV3A", "NAV3B", "NAV3A"},
    {"NEXT1B", "NEXT1C", "NEXT1A"},
    {"BACK2B", "BACK2C", "BACK2A"},
    {"BACK1B", "BACK1C", "BACK1A"},
    {"SCROL1A", "SCROL1B", "SCROL1"},
    {"SCROL2A", "SCROL2B", "SCROL2"},
}};

// The lookup's error is dropped. Starting from null means that a lookup which stores nothing
// yields null and not a stray address.
u8* Data(MemHandle block) {
  u8* data = nullptr;
  MemGetPointerFromID(block, &data);
  return data;
}

// Reads one standard picture from the main data folder. A file that is missing or damaged ends
// the start-up naming it; a memory failure is returned.
ErrorCode LoadPicture(const std::string& name, PictureRecord* record) {
  *record = PictureRecord{};
  // The record has just been cleared without freeing anything, which is why the loaders empty
  // their sets first. A name too long for the field is cut, and still ends in a zero.
  std::snprintf(record->fileName.data(), record->fileName.size(), "%s", name.c_str());
  const std::string path = std::string(GcfGetDataPath(0)) + name;
  const ErrorCode error = ScrLoadPicture(path.c_str(), record);
  if (error != kErrNone) {
    // Whatever the failed load left in the record is given back before the error is reported.
    ScrFreePicture(record);
    return WinFailPictureLoad(error, path);
  }
  return kErrNone;
}

// A picture whose reader made a weight mask that the set does not use: the mask goes back and
// the record forgets it, so that shutdown does not free it a second time.
void DropMask(PictureRecord* record) {
  // The mask field is a block handle just for kPicExtraMask; for a key it is a plain number that
  // must not be freed. The extra field stays as it was, so a reader has to test both it and the
  // handle, as SetButtonText does.
  if (record->extra == kPicExtraMask) MemFreeMemory(&record->mask);
  record->mask = 0;
}

// Each loader calls this first, so it also runs on empty sets. Clearing the record after the free
// keeps a later call from seeing the old handles.
template <size_t N>
void FreeSet(std::array<PictureRecord, N>& set) {
  for (PictureRecord& record : set) {
    ScrFreePicture(&record);
    record = PictureRecord{};
  }
}

// What differs between the button classes. The picture pointer leads into the shared state, so a
// reload changes what it shows.
struct ButtonForm {
  u16 typeMask;                     // of flags >> 3
  u16 types;
  const PictureRecord* upPictures;  // the picture that sizes the button and makes its face
  bool weights;                     // blended through the picture's weight mask
};

// Class 6 is the navigation form and 19 the three-state form; any other id, 5 included, gets the
// push form. The mask may let through more values than there are types, and WinGetButtonTypeIndex
// refuses the surplus.
ButtonForm FormOfClass(u16 classId) {
  switch (classId) {
    case 6: return {7, kWinNavTypes, gButtons.navUp.data(), true};
    case 19: return {15, kWinThreeTypes, gButtons.threeNormal.data(), true};
    default: return {3, kWinPushTypes, gButtons.pushUp.data(), false};
  }
}

// Grows a block to `size` bytes and claims it for the window system.
ErrorCode GrowOwned(MemHandle* block, u32 size) {
  // A handle of 0 is a valid start, as for a button that has no weight mask yet. The handle may
  // therefore change, and the caller must store it back in its record.
  if (const ErrorCode error = MemEnsureMemorySize(block, size); error != kErrNone) return error;
  MemSetMemoryID(*block, MID_WIN);
  return kErrNone;
}

// Copies the smaller of the two sizes so that neither block is overrun: 4000 bytes into a block of
// 3000 copies 3000. With a smaller source, the rest of the target keeps its old bytes.
void CopyBlock(MemHandle to, MemHandle from) {
  if (to == 0 || from == 0) return;
  const u32 size = std::min(MemGetSizeofMemoryBlock(to), MemGetSizeofMemoryBlock(from));
  std::memcpy(Data(to), Data(from), size);
}

// Works in two halves: the text record first, then the face. A button without a text record gets
// both records made here, the text at data word 0 and the face at word 1; later calls reuse them.
ErrorCode SetButtonText(WinHandle hwnd, u16 text, u16 flags, u16 classId) {
  MemHandle record = WinGetTextInfoHandle(hwnd, 0);
  MemHandle face = 0;
  TextInfo info;
  if (record != 0) {
    face = WinGetBitmapInfoHandle(hwnd, 1);
    WinReadTextInfo(record, &info);
    // The old text is freed if it is a block and not a text id. Setting the same handle again must
    // not free it, or the text about to be stored would be gone.
    if ((info.flags & kTxfTextId) == 0 && info.text != text) MemFreeMemory(&info.text);
    // The text is measured in the button's own font, which stays the current one afterwards. A new
    // button takes over the font that is current now.
    ScrSetFont(info.font);
  } else {
    if (const ErrorCode error =
            MemAllocateMemory(kBmiSize, &face, static_cast<void**>(nullptr), MID_BITMAP, 0);
        error != kErrNone) {
      return error;
    }
    // Attached as soon as it exists, so that a failure in a later step still leaves the block
    // reachable from the window.
    WinSetDataWord(hwnd, 1, face);
    if (const ErrorCode error =
            MemAllocateMemory(kTxiSize, &record, static_cast<void**>(nullptr), MID_TEXTINFO, 0);
        error != kErrNone) {
      return error;
    }
    WinSetDataWord(hwnd, 0, record);
    info = TextInfo{};
    info.flags = flags;
    info.font = ScrGetFont();
  }
  u16 textW = 0;
  u16 textH = 0;
  // This has to come before the type lookup below, which reads the type from the flags in the
  // stored record.
  if (const ErrorCode error = WinStoreText(record, &info, text, flags, &textW, &textH);
      error != kErrNone) {
    return error;
  }
  const char* string = WinTextOfRecord(info);
  const ButtonForm form = FormOfClass(classId);
  const u16 index = WinGetButtonTypeIndex(hwnd, classId);
  const PictureRecord& picture = form.upPictures[index];
  // A reference into the window table: the picture's size replaces whatever size the window was
  // created with.
  WindowRecord& window = WinGetRecord(hwnd);
  window.w = picture.width;
  window.h = picture.height;
  // Text exactly as large as the picture fits. On a picture 100 wide, text 101 wide is fatal.
  if (textW > window.w || textH > window.h) {
    ErrFatalMessage("Button text too big for button %s", string);
    return kErrFreeText;
  }

  // A button that has a text record but no face record is finished here, with its text and size
  // set.
  if (face == 0) return kErrNone;
  BitmapInfo faceInfo;
  WinReadBitmapInfo(face, &faceInfo);
  const u32 pixels = u32{window.w} * window.h;
  if (form.weights) {
    faceInfo.format |= kBmiFormatKeyed | kBmiFormatWeights;
    // The mask field may still hold a level from an earlier form: only a weight mask is a block.
    if ((faceInfo.format & kBmiFormatLevel) != 0) faceInfo.mask = 0;
    faceInfo.format = static_cast<u8>(faceInfo.format & ~kBmiFormatLevel);
    // One weight byte per pixel, whatever the screen depth: a button of 60 by 20 needs 1200 bytes.
    if (const ErrorCode error = GrowOwned(&faceInfo.mask, pixels); error != kErrNone) return error;
    if (picture.extra == kPicExtraMask && picture.mask != 0) {
      CopyBlock(faceInfo.mask, picture.mask);
    } else {
      // A picture that came without a weight mask gets the same weight, 255, at each pixel.
      std::memset(Data(faceInfo.mask), 255, pixels);
    }
  } else {
    // From here the mask field holds a number instead of a handle. The block must go while the
    // format still says that there is one.
    if ((faceInfo.format & kBmiFormatWeights) != 0) MemFreeMemory(&faceInfo.mask);
    faceInfo.format = static_cast<u8>((faceInfo.format & ~kBmiFormatWeights) | kBmiFormatKeyed |
                                      kBmiFormatLevel);
    // The level is one byte: the low byte of the picture's key, or 255 when it has none.
    faceInfo.mask = picture.extra == kPicExtraKey ? (picture.mask & 0xFF) : kPushLevel;
  }
  const u32 bytes = pixels * ScrGetBytesPerPixel();
  MemFreeMemory(&faceInfo.pixels);
  // faceInfo is a copy. Writing it back now puts the new format and mask into the stored record
  // before an allocation that can fail and return.
  WinWriteBitmapInfo(face, faceInfo);
  if (const ErrorCode error =
          MemAllocateMemory(bytes, &faceInfo.pixels, static_cast<void**>(nullptr), MID_WIN, 0);
      error != kErrNone) {
    return error;
  }
  // Written again so that the record knows the new pixels block even if growing the face fails.
  WinWriteBitmapInfo(face, faceInfo);
  if (const ErrorCode error = GrowOwned(&faceInfo.face, bytes); error != kErrNone) return error;
  WinWriteBitmapInfo(face, faceInfo);
  // Just the face is filled here; the pixels block gets its contents when WinComposeButtonFace
  // runs.
  CopyBlock(faceInfo.face, picture.pixels);
  return kErrNone;
}

}  // namespace

// ---- loading ---------------------------------------------------------------------------------------

ErrorCode WinLoadPushButtonPictures() {
  FreeSet(gButtons.pushUp);
  FreeSet(gButtons.pushDown);
  for (u16 i = 0; i < kWinPushTypes; ++i) {
    // Files are lettered from L: index 0 reads BUTTUPL.TGA and BUTTDNL.TGA, index 1 the pair
    // ending in M.
    const char letter = static_cast<char>('L' + i);
    for (auto [set, stem] : {std::pair{&gButtons.pushUp, "BUTTUP"}, std::pair{&gButtons.pushDown, "BUTTDN"}}) {
      PictureRecord& record = (*set)[i];
      if (const ErrorCode error = LoadPicture(std::string(stem) + letter + ".TGA", &record);
          error != kErrNone) {
        return error;
      }
      // The order matters: DropMask looks at the extra field as the reader left it. Marking the
      // record as a key first would keep the mask block from being freed.
      DropMask(&record);
      record.extra = kPicExtraKey;
      record.mask = kPushLevel;
    }
  }
  return kErrNone;
}

// Unlike the push pictures, these keep their weight masks, because both forms blend through them.
// The first failure stops the loading; pictures read so far stay until the next load or
// WinFreeButtonPictures.
ErrorCode WinLoadButtonPictureSets() {
  FreeSet(gButtons.navUp);
  FreeSet(gButtons.navDown);
  FreeSet(gButtons.threeNormal);
  FreeSet(gButtons.threePressed);
  FreeSet(gButtons.threeDisabled);
  for (u16 i = 0; i < kWinNavTypes; ++i) {
    const char letter = static_cast<char>('L' + i);
    if (const ErrorCode error = LoadPicture(std::string("XBUTTUP") + letter + ".TGA", &gButtons.navUp[i]);
        error != kErrNone) {
      return error;
    }
    if (const ErrorCode error = LoadPicture(std::string("XBUTTDN") + letter + ".TGA", &gButtons.navDown[i]);
        error != kErrNone) {
      return error;
    }
  }
  for (u16 i = 0; i < kWinThreeTypes; ++i) {
    const ThreeStateNames& names = kThreeStateNames[i];
    for (auto [record, name] : {std::pair{&gButtons.threeNormal[i], names.normal},
                                std::pair{&gButtons.threePressed[i], names.pressed},
                                std::pair{&gButtons.threeDisabled[i], names.disabled}}) {
      if (const ErrorCode error = LoadPicture(std::string(name) + ".TGA", record);
          error != kErrNone) {
        return error;
      }
    }
  }
  return kErrNone;
}

ErrorCode WinLoadLabelledControlPictures() {
  FreeSet(gButtons.bars);
  for (BitmapInfo& box : gButtons.boxes) {
    MemFreeMemory(&box.pixels);
    box = BitmapInfo{};
  }
  for (u16 i = 0; i < kWinLabelledTypes; ++i) {
    // Files are numbered from 1: index 0 reads STRKBAR1.TGA and STRK0011.EGB, index 1 reads
    // STRKBAR2.TGA and STRK0021.EGB.
    const char digit = static_cast<char>('1' + i);
    if (const ErrorCode error = LoadPicture(std::string("STRKBAR") + digit + ".TGA", &gButtons.bars[i]);
        error != kErrNone) {
      return error;
    }
    DropMask(&gButtons.bars[i]);
    const std::string name = std::string("STRK00") + digit + "1.EGB";
    const std::string path = std::string(GcfGetDataPath(0)) + name;
    AnmHeader header{};
    BitmapInfo& box = gButtons.boxes[i];
    if (const ErrorCode error = ScrLoadAnm(path.c_str(), &box.pixels, &header); error != kErrNone) {
      MemFreeMemory(&box.pixels);
      return WinFailPictureLoad(error, path);
    }
    std::snprintf(box.fileName.data(), box.fileName.size(), "%s", name.c_str());
    box.format = header.format;
    box.width = header.width;
    // The height covers all frames of the strip, so 3 frames of 20 rows give 60. The product is
    // taken in 32 bits and capped at 65535, as the field holds 16 bits.
    box.height = static_cast<u16>(std::min<u32>(u32{header.height} * header.frames, 0xFFFF));
    // The paint rectangle starts out on the first frame, one frame high.
    box.paintX = 0;
    box.paintY = 0;
    box.paintW = header.width;
    box.paintH = header.height;
  }
  return kErrNone;
}

// Empties the sets and strips and leaves cleared records, so the loaders can fill them again.
void WinFreeButtonPictures() {
  FreeSet(gButtons.pushUp);
  FreeSet(gButtons.pushDown);
  FreeSet(gButtons.navUp);
  FreeSet(gButtons.navDown);
  FreeSet(gButtons.threeNormal);
  FreeSet(gButtons.threePressed);
  FreeSet(gButtons.threeDisabled);
  FreeSet(gButtons.bars);
  for (BitmapInfo& box : gButtons.boxes) {
    MemFreeMemory(&box.pixels);
    box = BitmapInfo{};
  }
}

// Drops the handles without freeing the blocks, for use when the memory behind them is already
// gone. Called while the blocks still live, it would leave them without an owner here.
void WinForgetButtonPictures() {
  gButtons.pushUp.fill({});
  gButtons.pushDown.fill({});
  gButtons.navUp.fill({});
  gButtons.navDown.fill({});
  gButtons.threeNormal.fill({});
  gButtons.threePressed.fill({});
  gButtons.threeDisabled.fill({});
  gButtons.bars.fill({});
  gButtons.boxes.fill({});
}

// An index past the end of the set gives null. A valid index gives the record itself, which is
// empty before loading and changes with a reload.
const PictureRecord* WinGetButtonPicture(WinButtonSet set, u16 index) {
  auto pick = [index](auto& table) -> const PictureRecord* {
    return index < table.size() ? &table[index] : nullptr;
  };
  switch (set) {
    case WinButtonSet::kPushUp: return pick(gButtons.pushUp);
    case WinButtonSet::kPushDown: return pick(gButtons.pushDown);
    case WinButtonSet::kNavUp: return pick(gButtons.navUp);
    case WinButtonSet::kNavDown: return pick(gButtons.navDown);
    case WinButtonSet::kThreeNormal: return pick(gButtons.threeNormal);
    case WinButtonSet::kThreePressed: return pick(gButtons.threePressed);
    case WinButtonSet::kThreeDisabled: return pick(gButtons.threeDisabled);
    case WinButtonSet::kBar: return pick(gButtons.bars);
  }
  return nullptr;
}

const BitmapInfo* WinGetBoxStrip(u16 index) {
  return index < gButtons.boxes.size() ? &gButtons.boxes[index] : nullptr;
}

// ---- button texts -----------------------------------------------------------------------------

ErrorCode WinSetPushButtonText(WinHandle hwnd, u16 text, u16 flags) {
  return SetButtonText(hwnd, text, flags, 5);
}
ErrorCode WinSetNavButtonText(WinHandle hwnd, u16 text, u16 flags) {
  return SetButtonText(hwnd, text, flags, 6);
}
ErrorCode WinSetThreeStateButtonText(WinHandle hwnd, u16 text, u16 flags) {
  return SetButtonText(hwnd, text, flags, 19);
}

// The type comes from bits 3 and 4 of the text flags of the second child: flags of 0x10 give 2,
// less one is 1. Type 0 yields -1, the same answer as a missing child or text record.
i16 WinGetLabelledControlType(WinHandle hwnd) {
  u16 count = 0;
  const u16* slots = WinGetChildSlots(hwnd, &count);
  if (slots == nullptr || count < 2 || !WinIsValidHandle(slots[1])) return -1;
  TextInfo info;
  if (!WinReadTextInfo(WinGetTextInfoHandle(slots[1], 0), &info)) return -1;
  return static_cast<i16>(((info.flags & 0x18) >> 3) - 1);
}

// Turns the type in the flags, counted from 1, into a set index counted from 0. A window without a
// text record counts as type 0, which is fatal like a type above the form's count.
u16 WinGetButtonTypeIndex(WinHandle hwnd, u16 classId) {
  const ButtonForm form = FormOfClass(classId);
  TextInfo info;
  const u16 type = WinReadTextInfo(WinGetTextInfoHandle(hwnd, 0), &info)
                       ? static_cast<u16>((info.flags >> kTxfTypeShift) & form.typeMask)
                       : 0;
  if (type < 1 || type > form.types) {
    ErrFatalMessage("Button type %u is not one of the %u of window %u", static_cast<unsigned>(type),
                    static_cast<unsigned>(form.types),
                    static_cast<unsigned>(WinGetWindowIDFromWinHandle(hwnd)));
    return 0;
  }
  return static_cast<u16>(type - 1);
}

// ---- faces ------------------------------------------------------------------------------------

void WinCopyPictureToFace(MemHandle face, const PictureRecord& picture) {
  // Replaces the face alone. The composed pixels stay as they are until WinComposeButtonFace runs
  // again.
  BitmapInfo info;
  if (!WinReadBitmapInfo(face, &info)) return;
  CopyBlock(info.face, picture.pixels);
}

// With a non-zero fetch the background is read afresh from an ancestor. With 0 the face is blended
// over whatever the pixels block holds. A button without window data or either block is passed
// over without an error.
ErrorCode WinComposeButtonFace(WinHandle hwnd, MemHandle face, u16 fetch) {
  const WindowRecord& window = WinGetRecord(hwnd);
  if (window.data == 0 || face == 0) return kErrNone;
  BitmapInfo info;
  if (!WinReadBitmapInfo(face, &info) || info.pixels == 0 || info.face == 0) return kErrNone;
  const u32 bytes = ScrGetBytesPerPixel();
  const u32 wanted = u32{window.w} * window.h;
  // A screen may have resized the button since its face was made: the blocks set the limit.
  u32 count = std::min({wanted, MemGetSizeofMemoryBlock(info.pixels) / bytes,
                        MemGetSizeofMemoryBlock(info.face) / bytes});
  if ((info.format & kBmiFormatWeights) != 0) {
    // The mask has one byte per pixel, so its size is the limit as it stands, whereas the other
    // two sizes are divided by the bytes per pixel.
    count = std::min(count, MemGetSizeofMemoryBlock(info.mask));
  }
  if (fetch != 0) {
    // Climbs to the nearest ancestor that has a bitmap. The step limit ends the search even if the
    // parent links formed a ring.
    WinHandle ancestor = window.parent;
    for (u16 steps = 0; ancestor != 0 && !WinHasBitmapInfo(ancestor) && steps < kWinTableSize;
         ++steps) {
      ancestor = WinGetParent(ancestor);
    }
    // With no such ancestor there is no background to take, and the pixels stay unchanged.
    if (ancestor == 0 || !WinHasBitmapInfo(ancestor)) return kErrNone;
    // The rectangle is read at the window's full size, which may exceed the pixels block after a
    // resize. It goes into a buffer of its own first, and then just the pixels that fit are
    // copied.
    std::vector<u8> under(static_cast<size_t>(wanted) * bytes);
    const ErrorCode error = WinGetWindowBitmapRect(ancestor, static_cast<i16>(window.x),
                                                   static_cast<i16>(window.y),
                                                   static_cast<i16>(window.w),
                                                   static_cast<i16>(window.h), under.data());
    if (error != kErrNone) return error;
    std::memcpy(Data(info.pixels), under.data(), static_cast<size_t>(count) * bytes);
  }
  CoreServiceSound();
  void* pixels = Data(info.pixels);
  if ((info.format & kBmiFormatWeights) != 0) {
    // The pixels block is both background and target, so the blend overwrites the background.
    // Composing again without a fetch would blend over this result.
    return ScrDissolveAlpha(pixels, Data(info.face), pixels, Data(info.mask), count);
  }
  return ScrDissolveLevel(pixels, Data(info.face), pixels, static_cast<u8>(info.mask & 0xFF),
                          count);
}
// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kButtonsReset(kStateLayerWindow, [] { gButtons = ButtonsState{}; });
