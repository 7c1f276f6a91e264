// DirectSound-like sound output: one device, a primary buffer whose format is only recorded,
// and secondary buffers of 16-bit mono samples that a mixer plays into one SDL audio stream.
//
// The device is opened once, at 44100 Hz stereo (SDL's dummy driver when headless); every
// playing buffer is resampled from its own frequency, scaled by its volume and pan (hundredths
// of a decibel, as DirectSound has them: 0 is full, -10000 silence; a positive pan attenuates
// the left side) and added into the mix on SDL's audio thread. Buffers are shared with the
// mixer under one lock. Lock never hands out the bytes the mixer reads: it hands out a staging
// copy of the region (two regions when it crosses the buffer's end) that Unlock writes back.
//
// Test hooks:
// - Manual mode (SetManualMode) opens no SDL device: nothing plays until the test calls
//   RenderFrames, which mixes exactly that many output frames at the manual rate, so a buffer
//   whose frequency equals that rate moves its play cursor by exactly N samples.
// - TEEMARK_AUDIO_CAPTURE=FILE keeps the whole mix and writes it as a 16-bit stereo WAV when
//   the device is released (the program's shutdown); headless runs included.
#pragma once

#include <cstdint>

namespace aud {

// DirectSound's results, with their meanings; 0 is success.
enum Result : int32_t {
  kOk = 0,
  kErrAllocated,
  kErrControlUnavail,
  kErrInvalidParam,
  kErrInvalidCall,
  kErrGeneric,
  kErrPrioLevelNeeded,
  kErrOutOfMemory,
  kErrBadFormat,
  kErrUnsupported,
  kErrNoDriver,
  kErrAlreadyInitialized,
  kErrNoAggregation,
  kErrBufferLost,
};

// Buffer description flags.
enum : uint32_t {
  kPrimaryBuffer = 0x0001,
  kCtrlFrequency = 0x0020,
  kCtrlPan = 0x0040,
  kCtrlVolume = 0x0080,
  kGlobalFocus = 0x8000,
};

// GetStatus bits.
enum : uint32_t {
  kStatusPlaying = 0x1,
  kStatusLooping = 0x4,
};

// Lock flags.
enum : uint32_t {
  kLockEntireBuffer = 0x2,
};

inline constexpr int32_t kVolumeMin = -10000;
inline constexpr int32_t kPanLeft = -10000;
inline constexpr int32_t kPanRight = 10000;
inline constexpr uint32_t kFrequencyMin = 100;
inline constexpr uint32_t kFrequencyMax = 100000;
inline constexpr uint32_t kDeviceRate = 44100;

struct WaveFormat {
  uint16_t channels = 1;
  uint32_t samplesPerSec = 22050;
  uint16_t bitsPerSample = 16;
};

struct BufferDesc {
  uint32_t flags = 0;
  uint32_t bytes = 0;     // 0 for the primary buffer
  WaveFormat format{};    // secondary buffers: PCM mono 16-bit only
};

struct Device;
struct Buffer;

// DirectSoundCreate: opens the output. kErrNoDriver when SDL has no audio driver or device
// (SDL_AUDIODRIVER naming none that works), kErrAllocated when a device is open already.
Result Create(Device** device);
// The cooperative level: accepted and ignored (there is one program on the output).
Result SetCooperativeLevel(Device* device, int level);
// Stops the mixer, writes the capture, closes the device. Every buffer must be released first;
// those still alive are released here.
void Release(Device* device);

Result CreateBuffer(Device* device, const BufferDesc& desc, Buffer** buffer);
void Release(Buffer* buffer);

// The primary buffer's format (16 or 8 bits, mono or stereo, 5512 to 44100 Hz). Only recorded:
// the device always mixes at 44100 Hz stereo.
Result SetFormat(Buffer* primary, const WaveFormat& format);

Result Play(Buffer* buffer, bool looping);
Result Stop(Buffer* buffer);
Result GetStatus(Buffer* buffer, uint32_t* status);
// Byte offsets: the sample the mixer plays next, and the first byte that is safe to write.
Result GetCurrentPosition(Buffer* buffer, uint32_t* play, uint32_t* write);
Result SetCurrentPosition(Buffer* buffer, uint32_t offset);
// Hands out `bytes` from `offset` as one or two regions (the second from the buffer's start
// when the range crosses its end; second is null and size 0 otherwise).
Result Lock(Buffer* buffer, uint32_t offset, uint32_t bytes, void** first, uint32_t* firstBytes,
            void** second, uint32_t* secondBytes, uint32_t flags);
Result Unlock(Buffer* buffer, void* first, uint32_t firstBytes, void* second, uint32_t secondBytes);
// Hundredths of a decibel, -10000 (silence) to 0. Needs kCtrlVolume.
Result SetVolume(Buffer* buffer, int32_t volume);
// -10000 (right silent) to 10000 (left silent). Needs kCtrlPan.
Result SetPan(Buffer* buffer, int32_t pan);
// 100 to 100000 Hz. Needs kCtrlFrequency.
Result SetFrequency(Buffer* buffer, uint32_t frequency);
Result GetFrequency(Buffer* buffer, uint32_t* frequency);
uint32_t GetSize(const Buffer* buffer);

// The linear gain of a DirectSound volume (0 for -10000 and below).
double GainOfVolume(int32_t volume);

// The PC speaker's tone: a square wave of `frequency` Hz added to whatever the device plays (and
// to the capture) until SpeakerOff. Without a device it sounds nowhere.
void SpeakerOn(uint32_t frequency);
void SpeakerOff();

// ---- test hooks ---------------------------------------------------------------------------

// While on, Create opens no SDL device and the mix advances only through RenderFrames, at
// `rate` frames a second. Switch it while no device is open.
void SetManualMode(bool on, uint32_t rate = kDeviceRate);
// Mixes `frames` stereo frames (manual mode only); `out` (2 x frames samples, left first) may
// be null. False when no manual device is open.
bool RenderFrames(uint32_t frames, int16_t* out);
// Output frames mixed since the device was opened (the capture's frame count).
uint64_t RenderedFrames();

}  // namespace aud
