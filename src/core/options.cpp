#include "core/options.h"

#include "core/bytes.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/input.h"
#include "core/memory.h"
#include "core/services.h"
#include "core/setup.h"
#include "platform/statereset.h"

namespace {

constexpr u16 kOptSound = 18;
constexpr u16 kOptLeftHandedMouse = 12;
constexpr u16 kOptUnits = 11;
constexpr u16 kOptFirstVolume = 13;
constexpr u16 kOptLastVolume = 17;
constexpr u16 kOptCommentary = 25;
constexpr u16 kOptStreamRate = 26;
constexpr u8 kVolumeMax = 127;
constexpr u8 kCommentaryFallback = 100;
constexpr u16 kPercentMax = 100;
// FilLoadFile's report flags: a missing file is no error here.
constexpr u16 kQuietLoad = 0x80;

struct OptionsRecord {
  u16 option0 = 0;
  u8 flags1To8 = 0;             // bit n-1: option n
  u8 flags9To12And18To21 = 0;   // bits 0-3: options 9 to 12; bits 4-7: 18 to 21
  u8 flags22To24 = 0;           // bits 0-2
  std::array<u8, 5> volumes{};  // options 13 to 17
  u8 option25 = 0;
  u16 option26 = 0;
  u32 nextPlayer = 0;
};

// As the game ships: every display aid and sound on except option 2 and the left-handed
// mouse, imperial units, volumes 100 but option 15 at 80.
constexpr OptionsRecord kShipped = {
    .option0 = 0,
    .flags1To8 = 0xFD,
    .flags9To12And18To21 = 0xF7,
    .flags22To24 = 0x07,
    .volumes = {100, 100, 80, 100, 100},
    .option25 = 100,
    .option26 = 33,
    .nextPlayer = 0,
};

// The module's state: the defaults as this machine sets them (fewer display aids for a small
// memory class, metric units for another language) and the options in force.
struct OptionsState {
  OptionsRecord builtIn = kShipped;
  OptionsRecord options = kShipped;
};
OptionsState gOptions;

const StateReset kOptionsReset(kStateLayerCore, [] { gOptions = OptionsState{}; });

// The byte and bit of a flag option, or null for an option that is not a flag.
u8* FlagByte(OptionsRecord& record, u16 option, u8* bit) {
  if (option >= 1 && option <= 8) {
    *bit = static_cast<u8>(1u << (option - 1));
    return &record.flags1To8;
  }
  if (option >= 9 && option <= 12) {
    *bit = static_cast<u8>(1u << (option - 9));
    return &record.flags9To12And18To21;
  }
  if (option >= 18 && option <= 21) {
    *bit = static_cast<u8>(1u << (option - 18 + 4));
    return &record.flags9To12And18To21;
  }
  if (option >= 22 && option <= 24) {
    *bit = static_cast<u8>(1u << (option - 22));
    return &record.flags22To24;
  }
  return nullptr;
}

void SetFlag(OptionsRecord& record, u16 option, bool on) {
  u8 bit = 0;
  if (u8* byte = FlagByte(record, option, &bit)) {
    *byte = static_cast<u8>(on ? *byte | bit : *byte & ~bit);
  }
}

void Clamp(OptionsRecord& record) {
  for (u8& volume : record.volumes) {
    if (volume > kVolumeMax) volume = kVolumeMax;
  }
  // Values 101 to 127 pass: only a byte beyond the volume range counts as damaged.
  if (record.option25 > kVolumeMax) record.option25 = kCommentaryFallback;
  if (record.option26 > kPercentMax) record.option26 = kPercentMax;
  record.flags22To24 &= 0x07;
}

}  // namespace

std::array<u8, kOptFileSize> OptEncodeRecord() {
  std::array<u8, kOptFileSize> bytes{};
  bytes[0] = 0;
  bytes[1] = 1;
  WriteLeU16(&bytes[2], gOptions.options.option0);
  bytes[4] = gOptions.options.flags1To8;
  bytes[5] = gOptions.options.flags9To12And18To21;
  bytes[6] = gOptions.options.flags22To24 & 0x07;
  for (size_t i = 0; i < gOptions.options.volumes.size(); ++i) bytes[7 + i] = gOptions.options.volumes[i];
  bytes[12] = gOptions.options.option25;
  WriteLeU16(&bytes[13], gOptions.options.option26);
  WriteLeU32(&bytes[15], gOptions.options.nextPlayer);
  return bytes;
}

void OptDecodeRecord(const std::array<u8, kOptFileSize>& bytes) {
  OptionsRecord record;
  record.option0 = ReadLeU16(&bytes[2]);
  record.flags1To8 = bytes[4];
  record.flags9To12And18To21 = bytes[5];
  record.flags22To24 = bytes[6];
  for (size_t i = 0; i < record.volumes.size(); ++i) record.volumes[i] = bytes[7 + i];
  record.option25 = bytes[12];
  record.option26 = ReadLeU16(&bytes[13]);
  record.nextPlayer = ReadLeU32(&bytes[15]);
  Clamp(record);
  gOptions.options = record;
}

ErrorCode OptLoadOptions() {
  MemHandle handle = 0;
  if (FilLoadFile(kOptFileName, &handle, kQuietLoad) != 0) {
    const u32 size = FilGetLastLoadSize();
    void* pointer = nullptr;
    if (const ErrorCode error = MemGetPointerFromID(handle, &pointer); error != 0) {
      MemFreeMemory(&handle);
      return error;
    }
    // A short file is no record: reading 24 bytes of it would run past its block.
    if (size >= kOptFileSize) {
      std::array<u8, kOptFileSize> bytes;
      const u8* data = static_cast<const u8*>(pointer);
      for (u32 i = 0; i < kOptFileSize; ++i) bytes[i] = data[i];
      MemFreeMemory(&handle);
      OptDecodeRecord(bytes);
      return kErrNone;
    }
    MemFreeMemory(&handle);
  }
  OptSetDefaults();
  gOptions.options = gOptions.builtIn;
  return kErrNone;
}

ErrorCode OptSaveOptions() {
  const std::array<u8, kOptFileSize> bytes = OptEncodeRecord();
  FilSaveFile(bytes.data(), kOptFileSize, kOptFileName);
  return kErrNone;
}

u16 OptGetOption(SystemOption option) {
  if (option == 0) return gOptions.options.option0;
  if (option >= kOptFirstVolume && option <= kOptLastVolume) {
    return gOptions.options.volumes[option - kOptFirstVolume];
  }
  if (option == kOptCommentary) return gOptions.options.option25;
  if (option == kOptStreamRate) return gOptions.options.option26;
  u8 bit = 0;
  if (const u8* byte = FlagByte(gOptions.options, option, &bit)) return (*byte & bit) ? 1 : 0;
  return 0;
}

void OptSetOption(SystemOption option, u16 value) {
  if (option >= kOptCount) return;
  const u8 low = static_cast<u8>(value);
  if (option == 0) {
    gOptions.options.option0 = value;
  } else if (option >= kOptFirstVolume && option <= kOptLastVolume) {
    gOptions.options.volumes[option - kOptFirstVolume] = low;
    CoreSetStreamVolumes();
  } else if (option == kOptCommentary) {
    gOptions.options.option25 = low;
    CoreSetStreamVolumes();
  } else if (option == kOptStreamRate) {
    gOptions.options.option26 = low;
  } else {
    bool on = (value & 1) != 0;
    // Sound cannot be switched on without a sound system to play it.
    if (option == kOptSound && on && !CoreSoundAvailable()) on = false;
    SetFlag(gOptions.options, option, on);
    if (option == kOptLeftHandedMouse) PtrSetButtonFlag(on ? 0 : 1);
  }
}

void OptToggleOption(SystemOption option) {
  u8 bit = 0;
  if (FlagByte(gOptions.options, option, &bit) == nullptr) return;
  OptSetOption(option, OptGetOption(option) ? 0 : 1);
}

u16 OptTestOptions5To7() { return (OptGetOption(5) || OptGetOption(6) || OptGetOption(7)) ? 1 : 0; }

u32 OptGetNextPlayerNumber() { return gOptions.options.nextPlayer; }

void OptAdvancePlayerNumber() {
  ++gOptions.options.nextPlayer;
  OptSaveOptions();
}

void OptSetDefaults() {
  if (SetupGetTextLanguage() != kSetupEnglish) SetFlag(gOptions.builtIn, kOptUnits, false);
  if (MemIsInitialised() && MemGetMemoryClass() < 4) {
    for (u16 option : {6, 7, 8}) SetFlag(gOptions.builtIn, option, false);
    gOptions.builtIn.flags22To24 = 3;  // commentary and divots on, hot spots off
  }
}
