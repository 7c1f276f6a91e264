/*
 * Mixes mono 16-bit sound buffers into one stereo 16-bit stream, either from SDL's audio callback
 * or, in manual mode, when the caller asks for frames. Create makes the single device,
 * CreateBuffer hangs buffers on it, and Lock and Unlock fill them through a staging copy. Play,
 * Stop and the setters only change fields of a buffer; MixInto reads those fields at its next
 * block. The mutex g_lock stands between these calls and the audio thread. Releasing the device
 * also deletes the buffers still on its list, so buffer pointers must not be used after that.
 */
#include "platform/audio.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

namespace aud {

// One sound and its play state. A primary buffer keeps only its settings: it has no sample bytes
// and the mixer passes over it.
struct Buffer {
  Device* device = nullptr;
  bool primary = false;
  // The creation flags, kept because SetVolume, SetPan and SetFrequency refuse a buffer made
  // without the matching control flag.
  uint32_t flags = 0;
  std::vector<uint8_t> bytes;
  WaveFormat format{};
  // The play position in samples, 32.32 fixed point, so that resampling keeps its fraction.
  uint64_t position = 0;
  // Source samples per second. The mixer resamples from this and not from format.samplesPerSec,
  // which only gives the starting value.
  uint32_t frequency = 22050;
  // Attenuation in hundredths of a decibel, 0 being full level; see GainOfVolume.
  int32_t volume = 0;
  // Positive values quieten the left channel, negative ones the right, on the same scale as
  // volume.
  int32_t pan = 0;
  bool playing = false;
  bool looping = false;
  // Lock's copy of the region it handed out, written back at Unlock.
  bool locked = false;
  uint32_t lockOffset = 0;
  // Holds the wrapped region as one run: first the part up to the buffer's end, then the part from
  // its start. The mixer goes on reading bytes meanwhile, so half-written data is not heard.
  std::vector<uint8_t> staging;
};

// The output and the owner of its buffers. With manual set there is no SDL device (sdl stays 0)
// and time moves only through RenderFrames.
struct Device {
  SDL_AudioDeviceID sdl = 0;
  bool manual = false;
  uint32_t rate = kDeviceRate;
  // Stereo frames mixed since creation, silent ones included.
  uint64_t rendered = 0;
  std::vector<Buffer*> buffers;
  bool capturing = false;
  // Interleaved left and right samples, taken after clipping and written out as a WAV file on
  // release.
  std::vector<int16_t> capture;
  // The mix's two channels, the device's own: they live as long as the device, which goes only
  // after SDL has stopped calling the mixer. Kept at file scope they were destroyed by exit()'s
  // handlers while the audio thread still mixed into them (a lost X connection exits so).
  std::vector<float> mixLeft;
  std::vector<float> mixRight;
};

namespace {

// Guards every buffer and the device's list: the mixer runs on SDL's audio thread.
std::mutex g_lock;
Device* g_device = nullptr;
// Read by Create only, so a change of mode does not touch a device that already exists.
bool g_manual = false;
uint32_t g_manualRate = kDeviceRate;

// The speaker's tone (0: silent), a square wave added to the mix, and where in its period the
// mix has got to (audio thread, under g_lock).
uint32_t g_speakerHz = 0;
// A fraction of the period, from 0 up to but not including 1; the first half is the high level.
double g_speakerPhase = 0.0;
constexpr float kSpeakerLevel = 5000.0f;

constexpr uint16_t kCallbackFrames = 1024;
// Five minutes of stereo at 44100 Hz; a longer run keeps its first five minutes.
constexpr size_t kCaptureLimitSamples = size_t{44100} * 2 * 300;

// Two bytes make a sample, so an odd last byte is not counted.
uint32_t SampleCount(const Buffer& buffer) { return static_cast<uint32_t>(buffer.bytes.size() / 2); }

// Puts the sample together from its bytes, low byte first, whatever the host's byte order. The
// index must be below SampleCount.
int16_t SampleAt(const Buffer& buffer, uint32_t index) {
  const uint8_t* at = &buffer.bytes[size_t{index} * 2];
  return static_cast<int16_t>(static_cast<uint16_t>(at[0] | (at[1] << 8)));
}

// Adds one buffer into the mix, moving its position; a one-shot buffer stops at its end.
void MixBuffer(Buffer& buffer, Device& device, uint32_t frames) {
  const uint32_t rate = device.rate;
  const uint32_t count = SampleCount(buffer);
  if (count == 0) {
    buffer.playing = false;
    return;
  }
  const double gain = GainOfVolume(buffer.volume);
  // Pan only attenuates the far side and never boosts the near one: pan 600 leaves the right at
  // the volume's gain and takes the left to about half of it.
  const float left = static_cast<float>(gain * (buffer.pan > 0 ? GainOfVolume(-buffer.pan) : 1.0));
  const float right = static_cast<float>(gain * (buffer.pan < 0 ? GainOfVolume(buffer.pan) : 1.0));
  // Source samples per output frame in 32.32 fixed point. At 22050 Hz on a 44100 Hz device it is
  // 0x80000000, half a sample, so each source sample spans two frames.
  const uint64_t step = (uint64_t{buffer.frequency} << 32) / rate;
  const uint64_t end = uint64_t{count} << 32;
  uint64_t position = buffer.position;
  // The last block may have left the position at or past the end. A loop takes it back inside,
  // while a one-shot is held at the end so that the first frame below stops it.
  if (position >= end) position = buffer.looping ? position % end : end;
  for (uint32_t frame = 0; frame < frames; ++frame) {
    if (position >= end) {
      if (!buffer.looping) {
        buffer.playing = false;
        position = 0;
        break;
      }
      // Subtracting the length instead of setting 0 keeps the overshoot, so the loop's pitch does
      // not drift at the seam.
      position -= end;
    }
    const uint32_t index = static_cast<uint32_t>(position >> 32);
    const uint32_t fraction = static_cast<uint32_t>(position);
    float value = SampleAt(buffer, index);
    if (fraction != 0) {
      // The last sample of a one-shot is blended towards silence, that of a loop towards the
      // loop's first sample.
      int16_t next = 0;
      if (index + 1 < count) {
        next = SampleAt(buffer, index + 1);
      } else if (buffer.looping) {
        next = SampleAt(buffer, 0);
      }
      // Linear interpolation: between samples 100 and 200 with fraction 0x80000000 the value is
      // 150.
      value += (next - value) * static_cast<float>(fraction * (1.0 / 4294967296.0));
    }
    device.mixLeft[frame] += value * left;
    device.mixRight[frame] += value * right;
    position += step;
  }
  // A sound that ran out is rewound, so the next Play starts it from the beginning.
  if (buffer.playing) buffer.position = position;
  else buffer.position = 0;
}

// Rounds first, then limits: a sum of 40000 becomes 32767 instead of wrapping to a negative
// sample.
int16_t Clip(float value) {
  const long rounded = std::lround(value);
  return static_cast<int16_t>(std::clamp<long>(rounded, -32768, 32767));
}

// The mixer: every playing secondary buffer, summed and clipped. Called under g_lock.
void MixInto(Device& device, int16_t* out, uint32_t frames) {
  // The channels are summed as floats and clipped once at the end, so loud buffers may pass the
  // 16-bit range on the way and still cancel out.
  device.mixLeft.assign(frames, 0.0f);
  device.mixRight.assign(frames, 0.0f);
  for (Buffer* buffer : device.buffers) {
    if (!buffer->primary && buffer->playing && !buffer->bytes.empty()) {
      MixBuffer(*buffer, device, frames);
    }
  }
  if (g_speakerHz != 0) {
    // Periods per frame: 441 Hz at a rate of 44100 gives 0.01, which is 50 frames high and 50 low.
    const double step = static_cast<double>(g_speakerHz) / device.rate;
    for (uint32_t frame = 0; frame < frames; ++frame) {
      const float value = g_speakerPhase < 0.5 ? kSpeakerLevel : -kSpeakerLevel;
      device.mixLeft[frame] += value;
      device.mixRight[frame] += value;
      g_speakerPhase += step;
      // Keeps only the fraction, so the wave runs on unbroken into the next block.
      g_speakerPhase -= std::floor(g_speakerPhase);
    }
  }
  for (uint32_t frame = 0; frame < frames; ++frame) {
    const int16_t l = Clip(device.mixLeft[frame]);
    const int16_t r = Clip(device.mixRight[frame]);
    if (out) {
      out[frame * 2] = l;
      out[frame * 2 + 1] = r;
    }
    // Stands outside the test of out, so a manual render without an output buffer is captured too.
    if (device.capturing && device.capture.size() + 2 <= kCaptureLimitSamples) {
      device.capture.push_back(l);
      device.capture.push_back(r);
    }
  }
  device.rendered += frames;
}

void AudioCallback(void* user, Uint8* stream, int length) {
  Device* device = static_cast<Device*>(user);
  // A frame is two 16-bit samples, 4 bytes: 4096 bytes make 1024 frames.
  const uint32_t frames = static_cast<uint32_t>(length) / 4;
  std::lock_guard<std::mutex> guard(g_lock);
  MixInto(*device, reinterpret_cast<int16_t*>(stream), frames);
}

// Writes the low byte first, as WAV files need, on a host of either byte order.
void Put16(std::FILE* file, uint16_t value) {
  const uint8_t bytes[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
  std::fwrite(bytes, 1, 2, file);
}
void Put32(std::FILE* file, uint32_t value) {
  Put16(file, static_cast<uint16_t>(value));
  Put16(file, static_cast<uint16_t>(value >> 16));
}

// Writes the capture as a 16-bit stereo PCM WAV file. It takes no lock: Release calls it once
// SDL's device is closed and nothing mixes any more.
void WriteCapture(const Device& device) {
  const char* path = std::getenv("TEEMARK_AUDIO_CAPTURE");
  if (path == nullptr || *path == 0) return;
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) {
    std::fprintf(stderr, "audio: cannot write the capture %s\n", path);
    return;
  }
  const uint32_t dataBytes = static_cast<uint32_t>(device.capture.size() * 2);
  std::fwrite("RIFF", 1, 4, file);
  // The RIFF size leaves out its own 8 bytes of the 44-byte header, hence 36 plus the data.
  Put32(file, 36 + dataBytes);
  std::fwrite("WAVEfmt ", 1, 8, file);
  Put32(file, 16);
  Put16(file, 1);  // PCM
  Put16(file, 2);
  Put32(file, device.rate);
  // Bytes per second: the rate times the 4 bytes of a frame.
  Put32(file, device.rate * 4);
  Put16(file, 4);
  Put16(file, 16);
  std::fwrite("data", 1, 4, file);
  Put32(file, dataBytes);
  for (int16_t sample : device.capture) Put16(file, static_cast<uint16_t>(sample));
  std::fclose(file);
}

bool ValidSecondaryFormat(const WaveFormat& format) {
  return format.channels == 1 && format.bitsPerSample == 16 && format.samplesPerSec >= kFrequencyMin &&
         format.samplesPerSec <= kFrequencyMax;
}

}  // namespace

// Turns hundredths of a decibel into a linear factor: -600 gives about 0.5 and -2000 gives 0.1.
// The lower limit counts as full silence, and values above 0 do not amplify.
double GainOfVolume(int32_t volume) {
  if (volume <= kVolumeMin) return 0.0;
  if (volume >= 0) return 1.0;
  return std::pow(10.0, volume / 2000.0);
}

namespace {

// The sound libraries under SDL (ALSA's above all) write a page of their own errors to stderr
// when the machine has no sound device. While the device is opened, stderr goes nowhere; a
// failure is then told in one line of our own.
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    // The copy of the descriptor is what the destructor puts back. If it cannot be made, stderr is
    // left as it is, since it could not be restored.
    saved_ = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStderr() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      dup2(saved_, STDERR_FILENO);
      close(saved_);
    }
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

void SayNoSound() { std::fprintf(stderr, "The Teemark: no sound device could be opened; the game plays without sound.\n"); }

}  // namespace

// Opens the one device; a second call before its release gets kErrAllocated. On failure *device
// stays null and SDL's audio subsystem is not left initialised by this call.
Result Create(Device** device) {
  *device = nullptr;
  if (g_device != nullptr) return kErrAllocated;
  auto made = new Device;
  const char* capture = std::getenv("TEEMARK_AUDIO_CAPTURE");
  made->capturing = capture != nullptr && *capture != 0;
  if (g_manual) {
    made->manual = true;
    made->rate = g_manualRate;
    g_device = made;
    *device = made;
    return kOk;
  }
  // Held in an optional so that it can end early: stderr must be back before SayNoSound prints.
  std::optional<QuietStderr> quiet(std::in_place);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    quiet.reset();
    SayNoSound();
    delete made;
    return kErrNoDriver;
  }
  SDL_AudioSpec want{};
  want.freq = static_cast<int>(kDeviceRate);
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = kCallbackFrames;
  want.callback = &AudioCallback;
  want.userdata = made;
  SDL_AudioSpec have{};
  // With no changes allowed in the last argument, SDL converts to the hardware's format itself, so
  // the callback can count on the wanted one and have need not be looked at.
  made->sdl = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  quiet.reset();
  if (made->sdl == 0) {
    SayNoSound();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    delete made;
    return kErrNoDriver;
  }
  g_device = made;
  *device = made;
  // SDL opens a device paused; the callback starts only here, with the device fully set up.
  SDL_PauseAudioDevice(made->sdl, 0);
  return kOk;
}

Result SetCooperativeLevel(Device* device, int /*level*/) {
  return device == nullptr ? kErrInvalidParam : kOk;
}

void Release(Device* device) {
  if (device == nullptr) return;
  // Done before g_lock is taken: the callback needs that lock, so closing while holding it would
  // wait for ever.
  if (device->sdl != 0) {
    // Closing waits for a running callback, so the mixer is done before the buffers go.
    SDL_CloseAudioDevice(device->sdl);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  {
    std::lock_guard<std::mutex> guard(g_lock);
    for (Buffer* buffer : device->buffers) delete buffer;
    device->buffers.clear();
    if (g_device == device) g_device = nullptr;
  }
  if (device->capturing) WriteCapture(*device);
  delete device;
}

// A primary buffer skips the size and format checks. For the others the size is tested first, so a
// buffer below 4 bytes gets kErrInvalidParam even when its format is wrong too.
Result CreateBuffer(Device* device, const BufferDesc& desc, Buffer** buffer) {
  *buffer = nullptr;
  if (device == nullptr) return kErrInvalidParam;
  const bool primary = (desc.flags & kPrimaryBuffer) != 0;
  if (!primary && (desc.bytes < 4 || !ValidSecondaryFormat(desc.format))) {
    return desc.bytes < 4 ? kErrInvalidParam : kErrBadFormat;
  }
  auto made = new Buffer;
  made->device = device;
  made->primary = primary;
  made->flags = desc.flags;
  made->format = desc.format;
  made->frequency = desc.format.samplesPerSec;
  // Filled with zeros, so a buffer played before it is written is silent.
  if (!primary) made->bytes.assign(desc.bytes, 0);
  std::lock_guard<std::mutex> guard(g_lock);
  device->buffers.push_back(made);
  *buffer = made;
  return kOk;
}

// Taking the buffer off the list and deleting it under one lock keeps the mixer from meeting a
// freed buffer.
void Release(Buffer* buffer) {
  if (buffer == nullptr) return;
  std::lock_guard<std::mutex> guard(g_lock);
  auto& list = buffer->device->buffers;
  list.erase(std::remove(list.begin(), list.end(), buffer), list.end());
  delete buffer;
}

// Only stores the format: the mix keeps the device's own rate and sample size.
Result SetFormat(Buffer* primary, const WaveFormat& format) {
  if (primary == nullptr || !primary->primary) return kErrInvalidCall;
  if ((format.bitsPerSample != 8 && format.bitsPerSample != 16) ||
      (format.channels != 1 && format.channels != 2) || format.samplesPerSec < 5512 ||
      format.samplesPerSec > 44100) {
    return kErrBadFormat;
  }
  std::lock_guard<std::mutex> guard(g_lock);
  primary->format = format;
  return kOk;
}

// Does not rewind: a stopped buffer goes on from where it was, and a playing one just takes the
// new looping setting.
Result Play(Buffer* buffer, bool looping) {
  if (buffer == nullptr) return kErrInvalidParam;
  std::lock_guard<std::mutex> guard(g_lock);
  buffer->playing = true;
  buffer->looping = looping;
  return kOk;
}

Result Stop(Buffer* buffer) {
  if (buffer == nullptr) return kErrInvalidParam;
  std::lock_guard<std::mutex> guard(g_lock);
  buffer->playing = false;
  return kOk;
}

Result GetStatus(Buffer* buffer, uint32_t* status) {
  if (buffer == nullptr) return kErrInvalidParam;
  std::lock_guard<std::mutex> guard(g_lock);
  uint32_t bits = 0;
  // Looping is reported only together with playing; a stopped loop gives 0.
  if (buffer->playing) bits = kStatusPlaying | (buffer->looping ? uint32_t{kStatusLooping} : 0u);
  *status = bits;
  return kOk;
}

Result GetCurrentPosition(Buffer* buffer, uint32_t* play, uint32_t* write) {
  if (buffer == nullptr || buffer->primary) return kErrInvalidCall;
  std::lock_guard<std::mutex> guard(g_lock);
  // From whole samples to a byte offset: sample 10 is byte 20. Play and write positions are the
  // same here.
  const uint32_t at = static_cast<uint32_t>(buffer->position >> 32) * 2;
  if (play) *play = at;
  if (write) *write = at;
  return kOk;
}

Result SetCurrentPosition(Buffer* buffer, uint32_t offset) {
  if (buffer == nullptr || buffer->primary) return kErrInvalidCall;
  std::lock_guard<std::mutex> guard(g_lock);
  if (offset >= buffer->bytes.size()) return kErrInvalidParam;
  // An odd offset goes down to its sample's start: 5 becomes sample 2. The fraction is cleared.
  buffer->position = uint64_t{offset / 2} << 32;
  return kOk;
}

// Hands out a copy of a region that may wrap round the buffer's end. The pointers hold until
// Unlock, and a second Lock before that is refused because resizing staging could move them.
Result Lock(Buffer* buffer, uint32_t offset, uint32_t bytes, void** first, uint32_t* firstBytes,
            void** second, uint32_t* secondBytes, uint32_t flags) {
  if (buffer == nullptr || buffer->primary) return kErrInvalidCall;
  std::lock_guard<std::mutex> guard(g_lock);
  const uint32_t size = static_cast<uint32_t>(buffer->bytes.size());
  if (flags & kLockEntireBuffer) {
    offset = 0;
    bytes = size;
  }
  if (buffer->locked) return kErrInvalidCall;
  if (offset >= size || bytes == 0 || bytes > size) return kErrInvalidParam;
  // With 100 bytes, offset 80 and 50 wanted, the head is 20 bytes and the other 30 come from the
  // buffer's start.
  const uint32_t head = std::min(bytes, size - offset);
  buffer->staging.resize(bytes);
  std::memcpy(buffer->staging.data(), &buffer->bytes[offset], head);
  if (bytes > head) std::memcpy(buffer->staging.data() + head, buffer->bytes.data(), bytes - head);
  buffer->locked = true;
  buffer->lockOffset = offset;
  *first = buffer->staging.data();
  *firstBytes = head;
  if (second) *second = bytes > head ? buffer->staging.data() + head : nullptr;
  if (secondBytes) *secondBytes = bytes - head;
  if (second == nullptr && bytes > head) {
    // The caller can take only one region: hand out the part up to the end.
    buffer->staging.resize(head);
  }
  return kOk;
}

// Copies staging back under the lock, so the mixer sees the new data at once. The first pointer
// must be the one Lock gave, else the buffer stays locked.
Result Unlock(Buffer* buffer, void* first, uint32_t firstBytes, void* second, uint32_t secondBytes) {
  if (buffer == nullptr || buffer->primary) return kErrInvalidCall;
  std::lock_guard<std::mutex> guard(g_lock);
  if (!buffer->locked || first != buffer->staging.data()) return kErrInvalidCall;
  const uint32_t size = static_cast<uint32_t>(buffer->bytes.size());
  const uint32_t held = static_cast<uint32_t>(buffer->staging.size());
  // The caller may give back fewer bytes than it locked; the count is also held to the staging
  // size and the buffer's end.
  const uint32_t head = std::min({firstBytes, held, size - buffer->lockOffset});
  std::memcpy(&buffer->bytes[buffer->lockOffset], buffer->staging.data(), head);
  // The wrapped part goes to the buffer's start, and only if second lies directly behind the head
  // just copied.
  if (second != nullptr && second == buffer->staging.data() + head && held > head) {
    const uint32_t tail = std::min(secondBytes, held - head);
    std::memcpy(buffer->bytes.data(), buffer->staging.data() + head, tail);
  }
  buffer->locked = false;
  return kOk;
}

Result SetVolume(Buffer* buffer, int32_t volume) {
  if (buffer == nullptr) return kErrInvalidParam;
  if (!(buffer->flags & kCtrlVolume)) return kErrControlUnavail;
  if (volume < kVolumeMin || volume > 0) return kErrInvalidParam;
  std::lock_guard<std::mutex> guard(g_lock);
  buffer->volume = volume;
  return kOk;
}

Result SetPan(Buffer* buffer, int32_t pan) {
  if (buffer == nullptr) return kErrInvalidParam;
  if (!(buffer->flags & kCtrlPan)) return kErrControlUnavail;
  if (pan < kPanLeft || pan > kPanRight) return kErrInvalidParam;
  std::lock_guard<std::mutex> guard(g_lock);
  buffer->pan = pan;
  return kOk;
}

Result SetFrequency(Buffer* buffer, uint32_t frequency) {
  if (buffer == nullptr) return kErrInvalidParam;
  if (!(buffer->flags & kCtrlFrequency)) return kErrControlUnavail;
  if (frequency < kFrequencyMin || frequency > kFrequencyMax) return kErrInvalidParam;
  std::lock_guard<std::mutex> guard(g_lock);
  buffer->frequency = frequency;
  return kOk;
}

Result GetFrequency(Buffer* buffer, uint32_t* frequency) {
  if (buffer == nullptr) return kErrInvalidParam;
  std::lock_guard<std::mutex> guard(g_lock);
  *frequency = buffer->frequency;
  return kOk;
}

// Needs no lock, as the size is fixed before CreateBuffer puts the buffer on the list.
uint32_t GetSize(const Buffer* buffer) {
  return buffer == nullptr ? 0 : static_cast<uint32_t>(buffer->bytes.size());
}

void SetManualMode(bool on, uint32_t rate) {
  std::lock_guard<std::mutex> guard(g_lock);
  g_manual = on;
  // A rate of 0 means the default; the mixer divides by the rate.
  g_manualRate = rate == 0 ? kDeviceRate : rate;
}

// Runs the mixer on the caller's thread, and only for a manual device. A null out still moves the
// positions and the frame count.
bool RenderFrames(uint32_t frames, int16_t* out) {
  std::lock_guard<std::mutex> guard(g_lock);
  if (g_device == nullptr || !g_device->manual) return false;
  MixInto(*g_device, out, frames);
  return true;
}

uint64_t RenderedFrames() {
  std::lock_guard<std::mutex> guard(g_lock);
  return g_device == nullptr ? 0 : g_device->rendered;
}

void SpeakerOn(uint32_t frequency) {
  std::lock_guard<std::mutex> guard(g_lock);
  // Limited to half the default device rate, as a square wave needs at least two frames a period.
  // The phase is kept, so a change of pitch goes on from the same point.
  g_speakerHz = std::min(frequency, kDeviceRate / 2);
}

void SpeakerOff() {
  std::lock_guard<std::mutex> guard(g_lock);
  g_speakerHz = 0;
  // The next tone then starts at the beginning of its high half.
  g_speakerPhase = 0.0;
}

}  // namespace aud
