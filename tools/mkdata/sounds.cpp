/*
 * Synthesises the game's sound effects, ambience and tunes from seeded noise and sine waves,
 * compresses them to 4-bit delta codes and writes them as bank and stream files into the SFX
 * folder. Generators build waves of doubles, ToPcm scales them to 16 bits, and MkEncodeSoundBank
 * or MkEncodeStream wraps the codes that MkEncodeDelta makes. MkWriteSounds drives it all: it
 * synthesises first, hashes the samples, and encodes and writes only when the hash differs from
 * the stored key or a file is missing. Noise must depend on its seed alone, or the hash would
 * change from run to run.
 */
#include "sounds.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

constexpr double kPi = 3.14159265358979323846;

// The game's step table and index moves.
constexpr int kSteps[61] = {
    1,    1,    1,    1,    2,    2,    3,    3,     4,     5,     6,     7,     8,     10,    12,    14,
    16,   20,   24,   28,   32,   40,   48,   56,    64,    80,    96,    112,   128,   160,   192,   224,
    256,  320,  384,  448,  512,  640,  768,  896,   1024,  1280,  1536,  1792,  2048,  2560,  3072,  3584,
    4096, 5120, 6144, 7168, 8192, 10240, 12288, 14336, 16384, 20480, 24576, 28672, 0};
// Indexed by the code's magnitude, 0 to 7: codes below 4 move one place down the step table,
// larger ones climb one to four places, so the step follows how fast the signal moves.
constexpr int kAdjust[8] = {-1, -1, -1, -1, 1, 2, 3, 4};

// Encoder and decoder both advance through here, which keeps their states in lockstep. The code
// must lie in -7 to 7, since kAdjust has eight entries. From sample 0 and index 16 (step 16), code
// 6 gives sample 96 and index 19.
void Step(MkCodecState* state, int code) {
  state->sample += code * kSteps[state->index];
  state->index = std::clamp(state->index + kAdjust[std::abs(code)], 0, 60);
}

// Low byte first. Bits above the lowest 16 are dropped, so a count passed here has to fit in 16
// bits.
void Put16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

// ---- synthesis ---------------------------------------------------------------------------------

class Noise {
 public:
  // The multiplier spreads neighbouring seeds over the 32-bit range, so that sounds seeded 10 and
  // 11 start from distant states.
  explicit Noise(uint32_t seed) : state_(seed * 2654435761u + 1) {}
  double Next() {
    // Unsigned wrap-around is the modulus of this generator. The shift drops the low byte, whose
    // bits repeat with short periods, and the 24 bits left map to -1 up to just below 1.
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<double>(state_ >> 8) / 8388608.0 - 1.0;
  }

 private:
  uint32_t state_;
};

// A one-pole low-pass of cut-off `hz` at `rate`: the coefficient.
double LowPass(double hz, uint32_t rate) {
  // The cap keeps the cut-off below half the sample rate, so one recipe serves all the bank rates:
  // 5000 Hz asked for at rate 5512 becomes about 2480 Hz. The result lies between 0 and 1 for a
  // positive cut-off, which keeps the filters that use it stable.
  return 1.0 - std::exp(-2.0 * kPi * std::min(hz, 0.45 * rate) / rate);
}

std::vector<int16_t> ToPcm(const std::vector<double>& wave, double peak) {
  std::vector<int16_t> pcm(wave.size());
  // The tiny floor avoids a division by zero for a silent wave, which then stays silent. The
  // loudest value lands on `peak`, so `peak` must not exceed 32767: a wave topping out at 0.5 with
  // peak 20000 is scaled by 40000.
  double top = 1e-9;
  for (double v : wave) top = std::max(top, std::abs(v));
  const double scale = peak / top;
  for (size_t i = 0; i < wave.size(); ++i) pcm[i] = static_cast<int16_t>(std::lround(wave[i] * scale));
  return pcm;
}

// Rounds down to whole frames. The time must not be negative, because the result is unsigned.
size_t Frames(uint32_t rate, double seconds) { return static_cast<size_t>(rate * seconds); }

// Band noise swept from `from` to `to` Hz under a swell: a club through the air.
std::vector<double> Whoosh(uint32_t rate, double seconds, double from, double to, uint32_t seed) {
  std::vector<double> wave(Frames(rate, seconds));
  Noise noise(seed);
  double low = 0;
  double lower = 0;
  for (size_t i = 0; i < wave.size(); ++i) {
    const double t = static_cast<double>(i) / wave.size();
    const double a = LowPass(from + (to - from) * t, rate);
    const double x = noise.Next();
    // The second filter trails the first at half its coefficient. Subtracting it takes out the
    // lows and leaves a band that moves with the swept cut-off.
    low += a * (x - low);
    lower += a * 0.5 * (low - lower);
    // The inner power moves the loudest point ahead of the middle: t to the power 0.7 reaches one
    // half at about t = 0.37. The squared sine starts at zero and ends close to it, so neither end
    // clicks.
    const double swell = std::pow(std::sin(kPi * std::pow(t, 0.7)), 2.0);
    wave[i] = (low - lower) * swell;
  }
  return wave;
}

// A decaying tone with a noisy attack: impacts, knocks and the cup.
std::vector<double> Knock(uint32_t rate, double seconds, double hz, double decay, double noiseShare,
                          double noiseHz, uint32_t seed) {
  std::vector<double> wave(Frames(rate, seconds));
  Noise noise(seed);
  double low = 0;
  const double a = LowPass(noiseHz, rate);
  const double tone = std::min(hz, 0.4 * rate);
  for (size_t i = 0; i < wave.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    low += a * (noise.Next() - low);
    // The attack reaches full level after half a millisecond. The noise carries the shared decay
    // and another of twice the rate, so it dies three times as fast as the tone: a noisy hit that
    // leaves a cleaner ring.
    const double attack = std::min(1.0, t * 2000.0);
    wave[i] = attack * std::exp(-t * decay) *
              ((1 - noiseShare) * std::sin(2 * kPi * tone * t) + noiseShare * low * std::exp(-t * decay * 2));
  }
  return wave;
}

// Noise through a low-pass under an envelope that rises at once and falls over `seconds`.
std::vector<double> Burst(uint32_t rate, double seconds, double hz, double decay, uint32_t seed) {
  std::vector<double> wave(Frames(rate, seconds));
  Noise noise(seed);
  double low = 0;
  const double a = LowPass(hz, rate);
  for (size_t i = 0; i < wave.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    low += a * (noise.Next() - low);
    // Full level comes after 2 ms. A decay of 0 leaves the noise steady for the whole length,
    // which Ambience uses for its murmur.
    wave[i] = low * std::min(1.0, t * 500.0) * std::exp(-t * decay);
  }
  return wave;
}

// A splash: a burst of hiss with bubbling tones falling in pitch.
std::vector<double> Splash(uint32_t rate, double seconds, double decay, uint32_t seed) {
  std::vector<double> wave = Burst(rate, seconds, 3000, decay, seed);
  Noise noise(seed + 7);
  for (int bubble = 0; bubble < 6; ++bubble) {
    // Bubbles start about a tenth of the length apart, shifted by up to 0.03 of it either way. The
    // earliest possible start is 0.02 of the length, so the time handed to Frames stays positive.
    const double start = (0.05 + 0.1 * bubble + 0.03 * noise.Next()) * seconds;
    const double hz = std::min(600.0 + 300 * bubble, 0.4 * rate);
    for (size_t i = Frames(rate, start); i < wave.size(); ++i) {
      const double t = (static_cast<double>(i) / rate) - start;
      wave[i] += 0.4 * std::exp(-t * 30) * std::sin(2 * kPi * hz * t * (1 + 2 * t));
    }
  }
  return wave;
}

// A bird's chirp: a short sweep with a warble.
void AddChirp(std::vector<double>& wave, uint32_t rate, double start, double hz, double level) {
  const size_t from = Frames(rate, start);
  const size_t length = Frames(rate, 0.09);
  const double top = std::min(hz, 0.42 * rate);
  double phase = 0;
  for (size_t k = 0; k < length && from + k < wave.size(); ++k) {
    const double t = static_cast<double>(k) / length;
    const double f = top * (0.8 + 0.3 * t) * (1 + 0.05 * std::sin(2 * kPi * 30 * t));
    // The phase is summed frame by frame because the frequency keeps changing; computing it as
    // frequency times time would make it jump. The cap is needed even though `top` is limited:
    // 0.42 of the rate times 1.1 times 1.05 comes to about 0.485 of it.
    phase += 2 * kPi * std::min(f, 0.45 * rate) / rate;
    wave[from + k] += level * std::sin(kPi * t) * std::sin(phase);
  }
}

// Wind whose noise is periodic over the whole length, so that the end runs into the start:
// the filters run round the noise twice and the second lap is kept.
std::vector<double> LoopingWind(uint32_t rate, double seconds, uint32_t seed) {
  const size_t n = Frames(rate, seconds);
  std::vector<double> white(n);
  Noise noise(seed);
  for (double& v : white) v = noise.Next();
  std::vector<double> wave(n);
  const double a = LowPass(350, rate);
  double low = 0;
  double lower = 0;
  // The first lap only brings both filters to the state they have at the end of the noise. The
  // second lap then starts from that state, so the last frame leads into the first without a step.
  for (size_t lap = 0; lap < 2; ++lap) {
    for (size_t i = 0; i < n; ++i) {
      low += a * (white[i] - low);
      lower += a * (low - lower);
      if (lap == 1) wave[i] = lower;
    }
  }
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / n;
    // Both gust waves make whole cycles over the length, two and three, so the loudness also
    // matches where the end meets the start. The factor stays between 0.2 and 1.
    wave[i] *= 0.6 + 0.4 * std::sin(2 * kPi * 2 * t) * std::sin(2 * kPi * 3 * t + 1);
  }
  return wave;
}

// ---- tunes -------------------------------------------------------------------------------------

struct Note {
  int key;       // MIDI note number; 0 is a rest
  double beats;
};

// Equal temperament around key 69 at 440 Hz, with twelve keys to the octave: key 81 gives 880 Hz
// and key 57 gives 220 Hz.
double NoteHz(int key) { return 440.0 * std::pow(2.0, (key - 69) / 12.0); }

// Adds a plucked tone (a few harmonics under a quick attack and a long decay).
void AddTone(std::vector<double>& wave, uint32_t rate, double start, double seconds, double hz, double level) {
  const size_t from = Frames(rate, start);
  // The extra 0.3 seconds give the release room to ring out after the note's own length. The loop
  // below cuts whatever would run past the end of the wave.
  const size_t length = Frames(rate, seconds + 0.3);
  for (size_t k = 0; k < length && from + k < wave.size(); ++k) {
    const double t = static_cast<double>(k) / rate;
    const double envelope = std::min(1.0, t * 200) * std::exp(-t * 2.5) * (t > seconds ? std::exp(-(t - seconds) * 20) : 1);
    double value = 0;
    for (int h = 1; h <= 4; ++h) {
      // Harmonics at or above 0.45 of the sample rate are left out, since they would fold back as
      // false tones. The others weaken with the square of their number: 1, 1/4, 1/9, 1/16.
      if (hz * h < 0.45 * rate) value += std::sin(2 * kPi * hz * h * t) / (h * h);
    }
    wave[from + k] += level * envelope * value;
  }
}

// A melody over a bass line at `bpm`, `seconds` long (the melody repeats).
std::vector<double> Tune(uint32_t rate, double seconds, double bpm, const std::vector<Note>& melody,
                         const std::vector<Note>& bass) {
  std::vector<double> wave(Frames(rate, seconds));
  const double beat = 60.0 / bpm;
  for (const auto* line : {&melody, &bass}) {
    const double level = line == &melody ? 0.5 : 0.35;
    double at = 0;
    // Melody and bass each repeat on their own until the time is filled, so their lengths need not
    // match. A line must hold at least one note with positive beats, or `at` would not advance and
    // this loop would not end.
    while (at < seconds) {
      for (const Note& note : *line) {
        if (at >= seconds) break;
        // The tone is held for nine tenths of its slot, which separates repeated notes. A rest
        // adds no tone but still moves `at` forward.
        if (note.key != 0) AddTone(wave, rate, at, note.beats * beat * 0.9, NoteHz(note.key), level);
        at += note.beats * beat;
      }
    }
  }
  // Fade the last half second so a once-only tune ends softly.
  const size_t fade = std::min(wave.size(), Frames(rate, 0.5));
  // Counts back from the end, so the very last frame is multiplied by 0 and earlier ones by
  // steadily more.
  for (size_t k = 0; k < fade; ++k) wave[wave.size() - 1 - k] *= static_cast<double>(k) / fade;
  return wave;
}

// Claps of a crowd: short noise bursts whose density follows `density` (0..1 over the length).
void AddApplause(std::vector<double>& wave, uint32_t rate, double start, double level, uint32_t seed) {
  Noise noise(seed);
  const size_t from = Frames(rate, start);
  const size_t clap = Frames(rate, 0.02);
  // A clap may start every 4 ms and lasts 20 ms, so claps overlap. The bound keeps a whole clap
  // inside the wave, and the inner loop relies on it.
  for (size_t at = from; at + clap < wave.size(); at += Frames(rate, 0.004)) {
    const double t = static_cast<double>(at - from) / (wave.size() - from);
    // Density peaks at about 0.42 of the span and is practically zero from 0.83 on, so the
    // clapping thins out before the end. Even at the peak only about half of the possible claps
    // sound.
    const double density = std::sin(kPi * std::min(1.0, t * 1.2));
    if ((noise.Next() + 1) / 2 > density * 0.5) continue;
    const double loud = level * (0.5 + 0.5 * std::abs(noise.Next()));
    for (size_t k = 0; k < clap; ++k) wave[at + k] += loud * noise.Next() * std::exp(-static_cast<double>(k) / clap * 5);
  }
}

// Course ambience: wind, birds now and then, a crowd murmuring far off.
std::vector<double> Ambience(uint32_t rate, double seconds, uint32_t seed, double crowd) {
  std::vector<double> wave = LoopingWind(rate, seconds, seed);
  for (double& v : wave) v *= 2.5;
  Noise noise(seed + 1);
  for (int bird = 0; bird < 10; ++bird) {
    // Spreads ten birds over the length with some jitter. The offset stays at or above 0.2 of a
    // slot, so a start is never negative.
    const double start = (bird + 0.5 + 0.3 * noise.Next()) * seconds / 10.5;
    for (int chirp = 0; chirp < 3; ++chirp) AddChirp(wave, rate, start + chirp * 0.12, 3200 + 600 * noise.Next(), 0.3);
  }
  if (crowd > 0) {
    // A separate seed keeps the murmur from repeating the noise that the wind and birds were made
    // from.
    std::vector<double> murmur = Burst(rate, seconds, 500, 0, seed + 2);
    for (size_t i = 0; i < wave.size(); ++i) {
      const double t = static_cast<double>(i) / rate;
      wave[i] += crowd * murmur[i] * 4 * (0.7 + 0.3 * std::sin(2 * kPi * 0.25 * t));
    }
  }
  return wave;
}

// ---- files -------------------------------------------------------------------------------------

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing before the test makes a failed final flush count as an error too.
  file.close();
  return static_cast<bool>(file);
}

// A stream's samples before encoding. Chunk sizes are in bytes and include the four-byte chunk
// number; a stream without a second part has an empty `part1` and `chunk1` 0.
struct StreamFile {
  std::string name;
  std::vector<int16_t> part0;
  uint32_t chunk0 = 0;
  std::vector<int16_t> part1;
  uint32_t chunk1 = 0;
};

// 64-bit FNV-1a. The running hash is passed in and returned, so several blocks can be chained into
// one value, and their order matters.
uint64_t Fnv(uint64_t hash, const void* data, size_t bytes) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < bytes; ++i) hash = (hash ^ p[i]) * 1099511628211ull;
  return hash;
}

// Runs parallel to kBankExtensions: the same index gives a rate and its file extension.
constexpr uint32_t kBankRates[4] = {44100, 22050, 11025, 5512};
const char* const kBankExtensions[4] = {"44C", "22C", "11C", "5C"};

}  // namespace

std::vector<uint8_t> MkEncodeDelta(const int16_t* samples, size_t count, MkCodecState* state) {
  // Codes are made in groups of eight samples, four bytes. A shorter tail is filled by repeating
  // the last sample: 9 samples become 16 and take 8 bytes, while an empty input gives no bytes.
  const size_t padded = (count + 7) / 8 * 8;
  std::vector<uint8_t> code(padded / 2, 0);
  for (size_t i = 0; i < padded; ++i) {
    const int target = count == 0 ? 0 : samples[std::min(i, count - 1)];
    int best = 0;
    int bestError = -1;
    // Tries all codes and keeps the one that lands nearest, the smaller magnitude on a tie. Code
    // -8 is left out because its nibble means a step reset to the decoder. From sample 0 at step
    // 16, target 50 picks code 3, which gives 48.
    for (int c = -7; c <= 7; ++c) {
      const int next = state->sample + c * kSteps[state->index];
      // Skipping results outside 16 bits keeps the encoder's sample equal to the decoder's, which
      // wraps there. Code 0 leaves the sample unchanged, so some code fits as long as the state
      // starts in range.
      if (next < -32768 || next > 32767) continue;
      const int error = std::abs(next - target);
      if (bestError < 0 || error < bestError || (error == bestError && std::abs(c) < std::abs(best))) {
        best = c;
        bestError = error;
      }
    }
    Step(state, best);
    const uint8_t nibble = static_cast<uint8_t>(best & 15);
    // The earlier sample of a pair goes into the low nibble; MkDecodeDelta reads them in the same
    // order.
    code[i / 2] |= static_cast<uint8_t>(i % 2 == 0 ? nibble : nibble << 4);
  }
  return code;
}

std::vector<int16_t> MkDecodeDelta(const uint8_t* code, size_t bytes, MkCodecState* state) {
  std::vector<int16_t> out;
  out.reserve(bytes * 2);
  for (size_t i = 0; i < bytes * 2; ++i) {
    const int nibble = (i % 2 == 0) ? code[i / 2] & 15 : code[i / 2] >> 4;
    // Nibble 8 would be code -8, beyond the end of kAdjust. It resets the step index instead, and
    // the unchanged sample is output once more.
    if (nibble == 8) {
      state->index = 0;
    } else {
      // Nibbles 9 to 15 stand for -7 to -1, so 13 is -3.
      Step(state, nibble < 8 ? nibble : nibble - 16);
      state->sample = static_cast<int16_t>(static_cast<uint16_t>(state->sample));
    }
    out.push_back(static_cast<int16_t>(state->sample));
  }
  return out;
}

std::vector<uint8_t> MkEncodeSoundBank(const std::vector<MkSoundSample>& samples, uint32_t rate) {
  std::vector<uint8_t> out = {'T', 'M', 'S', 'B', 1, 0, 0, 0, 0, 0, 0, 0};
  Put32(out, static_cast<uint32_t>(samples.size()));
  Put32(out, 0);
  for (const MkSoundSample& sample : samples) {
    // The predictor starts at the first sample with a middling step, so a sample that does not
    // begin in silence (the ambient halves) starts without a click.
    MkCodecState state{sample.pcm.empty() ? 0 : sample.pcm.front(), 16};
    // Copied before encoding, because MkEncodeDelta moves `state` on and the file must hold the
    // values a decoder starts from.
    const MkCodecState start = state;
    const std::vector<uint8_t> code = MkEncodeDelta(sample.pcm.data(), sample.pcm.size(), &state);
    Put32(out, sample.slot);
    // The size counts the four bytes of starting state as well as the codes: 100 samples are
    // padded to 104, giving 52 code bytes and a size of 56.
    Put32(out, static_cast<uint32_t>(4 + code.size()));
    Put32(out, rate);
    Put32(out, 1);
    Put32(out, 1);
    Put16(out, static_cast<uint16_t>(start.sample));
    Put16(out, static_cast<uint16_t>(start.index));
    out.insert(out.end(), code.begin(), code.end());
  }
  return out;
}

std::vector<uint8_t> MkEncodeStream(const std::vector<int16_t>& part0, uint32_t chunk0,
                                    const std::vector<int16_t>& part1, uint32_t chunk1) {
  std::vector<uint8_t> body;
  // Splits one part into chunks of equal size and returns their number; an empty part adds
  // nothing. The chunk size must be above 4, or the loop would not advance properly, and should
  // come from MkStreamChunkSize so that the codes fill it exactly.
  auto encodePart = [&](const std::vector<int16_t>& pcm, uint32_t chunk) -> uint32_t {
    if (pcm.empty()) return 0;
    const size_t perChunk = size_t{chunk - 4} * 2;
    uint32_t chunks = 0;
    for (size_t at = 0; at < pcm.size(); at += perChunk) {
      // Starts as silence, so a short last piece is padded with zeros to the full chunk length.
      std::vector<int16_t> piece(perChunk, 0);
      std::copy(pcm.begin() + static_cast<std::ptrdiff_t>(at),
                pcm.begin() + static_cast<std::ptrdiff_t>(std::min(pcm.size(), at + perChunk)), piece.begin());
      // A fresh state for each chunk means that a chunk decodes without the one before it.
      MkCodecState state;
      const std::vector<uint8_t> code = MkEncodeDelta(piece.data(), piece.size(), &state);
      Put32(body, chunks);  // the four free bytes: the chunk's number
      body.insert(body.end(), code.begin(), code.end());
      ++chunks;
    }
    return chunks;
  };
  // Both parts are encoded before the header is written, since the header holds their chunk
  // counts. Part 0 has to go first because both append to the same body.
  const uint32_t count0 = encodePart(part0, chunk0);
  const uint32_t count1 = encodePart(part1, chunk1);
  std::vector<uint8_t> out;
  Put32(out, 0x0A3B1E27);
  Put16(out, count0);
  Put16(out, count1);
  Put32(out, chunk0);
  Put32(out, count1 != 0 ? chunk1 : 0);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

uint32_t MkStreamChunkSize(uint32_t rate, double seconds) {
  // Rounds down to whole groups of eight samples, at least one group, so MkEncodeDelta adds no
  // padding. At 44100 and 1.5 seconds, 66150 becomes 66144 samples, and the chunk is 33076 bytes.
  const uint32_t samples = std::max<uint32_t>(8, static_cast<uint32_t>(rate * seconds) / 8 * 8);
  return 4 + samples / 2;
}

std::vector<MkSoundSample> MkPhysicalSounds(uint32_t rate) {
  std::vector<MkSoundSample> sounds;
  auto add = [&](uint32_t slot, const std::vector<double>& wave, double peak) {
    sounds.push_back({slot, ToPcm(wave, peak)});
  };
  // Whooshes 0-4 woods from fast to slow, 5-8 irons.
  for (uint32_t slot = 0; slot <= 8; ++slot) {
    // Speed falls from 1.0 to 0.4 over slots 0 to 4 and from 0.9 to 0.36 over 5 to 8, and it sets
    // length, sweep and loudness together. Slot 0 lasts 0.45 seconds, sweeps from 1100 to 5500 Hz
    // and peaks at 21000.
    const double speed = slot <= 4 ? 1.0 - slot * 0.15 : 0.9 - (slot - 5) * 0.18;
    add(slot, Whoosh(rate, 0.3 + 0.15 * speed, 500 + 600 * speed, 3000 + 2500 * speed, slot + 1), 9000 + 12000 * speed);
  }
  // Ground impacts: hard ground, soft ground, a thud.
  add(9, Knock(rate, 0.25, 140, 18, 0.5, 1500, 10), 20000);
  add(10, Knock(rate, 0.25, 110, 22, 0.6, 900, 11), 16000);
  add(11, Knock(rate, 0.3, 80, 16, 0.4, 600, 12), 14000);
  // Strikes: the path, two putts, the click.
  add(12, Knock(rate, 0.15, 1800, 40, 0.5, 5000, 13), 20000);
  add(13, Knock(rate, 0.2, 1200, 35, 0.2, 4000, 14), 16000);
  add(14, Knock(rate, 0.15, 1000, 45, 0.2, 3000, 15), 10000);
  add(15, Knock(rate, 0.012, 2500, 300, 0.5, 6000, 16), 14000);
  // Sand (deep, then clean), rough with an iron, a clean iron.
  add(16, Burst(rate, 0.35, 1800, 10, 17), 16000);
  add(17, Burst(rate, 0.25, 3000, 16, 18), 18000);
  add(18, Burst(rate, 0.3, 2200, 14, 19), 15000);
  add(19, Burst(rate, 0.25, 3500, 18, 20), 16000);
  add(20, Knock(rate, 0.2, 1500, 30, 0.6, 6000, 21), 22000);
  // Woods: heavy rough (hard, soft), light rough (hard, soft), fairway, tee.
  add(21, Burst(rate, 0.3, 2500, 12, 22), 18000);
  add(22, Burst(rate, 0.3, 1800, 14, 23), 13000);
  add(23, Knock(rate, 0.25, 900, 25, 0.7, 4000, 24), 19000);
  add(24, Knock(rate, 0.25, 800, 28, 0.7, 3000, 25), 14000);
  add(25, Knock(rate, 0.25, 1100, 25, 0.4, 7000, 26), 23000);
  add(26, Knock(rate, 0.3, 1300, 22, 0.35, 8000, 27), 24000);
  // The cup: a rattle of small knocks.
  {
    std::vector<double> cup(Frames(rate, 0.6), 0.0);
    for (int k = 0; k < 5; ++k) {
      const std::vector<double> tick = Knock(rate, 0.1, 1200 + 150 * k, 50, 0.3, 5000, 30 + k);
      // The gaps grow while the knocks weaken: they start at 0.04, 0.14, 0.26, 0.40 and 0.56
      // seconds. The last one is cut off at the end of the 0.6-second wave.
      const size_t at = Frames(rate, 0.04 + 0.09 * k + 0.01 * k * k);
      for (size_t i = 0; i < tick.size() && at + i < cup.size(); ++i) cup[at + i] += tick[i] * (1.0 - 0.15 * k);
    }
    add(27, cup, 18000);
  }
  // Solids: wood, a branch, leaves, stone, a post, a fence.
  add(28, Knock(rate, 0.3, 420, 20, 0.3, 2500, 40), 20000);
  add(29, Knock(rate, 0.25, 650, 25, 0.5, 3000, 41), 17000);
  add(30, Burst(rate, 0.45, 4000, 8, 42), 12000);
  add(31, Knock(rate, 0.2, 2200, 35, 0.3, 7000, 43), 21000);
  add(32, Knock(rate, 0.25, 900, 22, 0.2, 2000, 44), 18000);
  add(35, Knock(rate, 0.35, 300, 14, 0.4, 1200, 45), 18000);
  // Splashes: into the water, and a slow entry.
  add(33, Splash(rate, 0.7, 7, 50), 20000);
  add(34, Splash(rate, 1.0, 4, 51), 14000);
  // Slot 35 is added before 33 and 34, so the list needs sorting to be in slot order.
  std::sort(sounds.begin(), sounds.end(), [](const MkSoundSample& a, const MkSoundSample& b) { return a.slot < b.slot; });
  return sounds;
}

std::vector<MkSoundSample> MkAmbientSounds(uint32_t rate) {
  std::vector<double> loop = LoopingWind(rate, 6.0, 60);
  for (int bird = 0; bird < 6; ++bird) {
    // The last chirp ends at about 5.4 of the 6 seconds, so none is cut at the seam of the loop.
    const double start = 0.4 + bird * 0.93;
    for (int chirp = 0; chirp < 3; ++chirp) AddChirp(loop, rate, start + 0.13 * chirp, 3000 + 350 * bird, 0.08);
  }
  // Scaled once before the split, so that both halves share one gain and the level does not jump
  // between them.
  const std::vector<int16_t> pcm = ToPcm(loop, 14000);
  // Each half a whole number of 8-sample words, so that the halves meet without a gap.
  const size_t half = pcm.size() / 16 * 8;
  MkSoundSample first{36, std::vector<int16_t>(pcm.begin(), pcm.begin() + static_cast<std::ptrdiff_t>(half))};
  MkSoundSample second{37, std::vector<int16_t>(pcm.begin() + static_cast<std::ptrdiff_t>(half),
                                                pcm.begin() + static_cast<std::ptrdiff_t>(2 * half))};
  return {first, second};
}

std::vector<int16_t> MkStartupTune() {
  const std::vector<Note> melody = {{72, 1}, {76, 1}, {79, 1}, {84, 2}, {79, 1}, {81, 1}, {77, 1},
                                    {74, 2}, {76, 1}, {72, 1}, {74, 1}, {67, 3}};
  const std::vector<Note> bass = {{48, 4}, {53, 4}, {55, 4}, {48, 4}};
  // Melody and bass are 16 beats each, which at 120 beats a minute is exactly 8 seconds, so
  // neither line repeats.
  return ToPcm(Tune(44100, 8.0, 120, melody, bass), 20000);
}

bool MkWriteSounds(const std::string& out) {
  const std::string folder = out + "/SFX";
  // The result is not checked, since the folder may already exist. Only this last level is
  // created; if it cannot be, writing the files fails below.
  mkdir(folder.c_str(), 0755);

  // Banks.
  std::vector<std::pair<std::string, std::vector<MkSoundSample>>> banks;
  for (int r = 0; r < 4; ++r) {
    const std::string extension = kBankExtensions[r];
    // The three banks of a rate are added in a fixed order, and the writing loop finds them again
    // as r * 3 + k. Adding or moving a bank means changing that loop as well.
    banks.push_back({"PHYSICAL." + extension, MkPhysicalSounds(kBankRates[r])});
    banks.push_back({"AMBIENTS." + extension, MkAmbientSounds(kBankRates[r])});
    banks.push_back({"COMMENTS." + extension, {}});
  }

  // Streams.
  std::vector<StreamFile> streams;
  // About a second and a half a chunk: the input pass feeds the stream once a second, one chunk
  // at most each time, so a chunk must outlast the pause between feeds.
  const uint32_t musicChunk = MkStreamChunkSize(44100, 1.5);
  streams.push_back({"4b.am4", MkStartupTune(), musicChunk, {}, 0});
  {
    const std::vector<Note> melody = {{79, 0.5}, {83, 0.5}, {86, 0.5}, {91, 2.5}};
    const std::vector<Note> bass = {{43, 4}};
    streams.push_back({"sting.am4", ToPcm(Tune(44100, 2.5, 120, melody, bass), 20000), musicChunk, {}, 0});
  }
  {
    const std::vector<Note> intro = {{67, 1}, {71, 1}, {74, 2}};
    const std::vector<Note> introBass = {{43, 4}};
    const std::vector<Note> melody = {{74, 1}, {71, 0.5}, {72, 0.5}, {74, 1}, {79, 1}, {78, 1}, {76, 1},
                                      {74, 2}, {72, 1}, {71, 1}, {69, 1}, {67, 1}};
    const std::vector<Note> bass = {{43, 2}, {47, 2}, {48, 2}, {50, 2}};
    streams.push_back({"glfmusic.am4", ToPcm(Tune(44100, 2.0, 120, intro, introBass), 18000), musicChunk,
                       ToPcm(Tune(44100, 8.0, 120, melody, bass), 18000), MkStreamChunkSize(44100, 1.2)});
  }
  {
    const std::vector<Note> melody = {{77, 1}, {81, 1}, {84, 1}, {89, 3}, {88, 1}, {86, 1}, {84, 4}};
    const std::vector<Note> bass = {{41, 4}, {48, 4}, {41, 4}};
    std::vector<double> wave = Tune(44100, 6.0, 120, melody, bass);
    AddApplause(wave, 44100, 2.5, 0.35, 70);
    streams.push_back({"leader.am4", ToPcm(wave, 20000), musicChunk, {}, 0});
  }
  {
    const std::vector<Note> melody = {{69, 1}, {72, 1}, {76, 1}, {81, 1}};
    const std::vector<Note> bass = {{45, 4}};
    streams.push_back({"test_mus.am4", ToPcm(Tune(44100, 4.0, 120, melody, bass), 20000), musicChunk, {}, 0});
  }
  for (uint32_t rate : kBankRates) {
    // The extension's digit is the rate in units of 11025, rounded down: 4, 2, 1 and, for 5512, 0.
    const std::string extension = ".am" + std::to_string(rate / 11025);
    const uint32_t chunk = MkStreamChunkSize(rate, 1.5);
    streams.push_back({"amb03" + extension, ToPcm(Ambience(rate, 8.0, 80, 0.3), 16000), chunk, {}, 0});
    streams.push_back({"amb02" + extension, ToPcm(Ambience(rate, 8.0, 90, 0.15), 16000), chunk, {}, 0});
    streams.push_back({"test_amb" + extension, ToPcm(Ambience(rate, 4.0, 100, 0.5), 16000), chunk, {}, 0});
  }

  // What the synthesis made, with the layout: unchanged means the files are up to date.
  uint64_t hash = 1469598103934665603ull;
  // The hash covers the samples, names and chunk sizes but not the encoded bytes. After a change
  // to the encoding or file layout this text must change too, or existing files would count as up
  // to date.
  const char version[] = "teemark sounds 1";
  hash = Fnv(hash, version, sizeof version);
  for (const auto& [name, samples] : banks) {
    hash = Fnv(hash, name.data(), name.size());
    for (const MkSoundSample& sample : samples) {
      hash = Fnv(hash, &sample.slot, sizeof sample.slot);
      hash = Fnv(hash, sample.pcm.data(), sample.pcm.size() * 2);
    }
  }
  for (const StreamFile& stream : streams) {
    hash = Fnv(hash, stream.name.data(), stream.name.size());
    hash = Fnv(hash, stream.part0.data(), stream.part0.size() * 2);
    hash = Fnv(hash, stream.part1.data(), stream.part1.size() * 2);
    hash = Fnv(hash, &stream.chunk0, sizeof stream.chunk0);
    hash = Fnv(hash, &stream.chunk1, sizeof stream.chunk1);
  }
  char key[32];
  std::snprintf(key, sizeof key, "%016llx", static_cast<unsigned long long>(hash));
  const std::string keyPath = folder + "/sounds.key";
  bool upToDate = false;
  {
    std::ifstream old(keyPath);
    std::string line;
    // A missing or empty key file makes getline fail, which counts as out of date.
    upToDate = std::getline(old, line) && line == key;
  }
  auto exists = [&](const std::string& name) {
    struct stat info;
    return stat((folder + "/" + name).c_str(), &info) == 0;
  };
  // A matching key is not enough, because a file may have been deleted since. Only presence is
  // tested, not content.
  for (const auto& bank : banks) upToDate = upToDate && exists(bank.first);
  for (const StreamFile& stream : streams) upToDate = upToDate && exists(stream.name);
  if (upToDate) return true;

  for (int r = 0; r < 4; ++r) {
    for (int k = 0; k < 3; ++k) {
      const auto& [name, samples] = banks[static_cast<size_t>(r * 3 + k)];
      if (!WriteBytes(folder + "/" + name, MkEncodeSoundBank(samples, kBankRates[r]))) return false;
    }
  }
  for (const StreamFile& stream : streams) {
    if (!WriteBytes(folder + "/" + stream.name, MkEncodeStream(stream.part0, stream.chunk0, stream.part1, stream.chunk1))) {
      return false;
    }
  }
  // The key is written last, so a run that fails on an earlier file does not record the new hash.
  std::ofstream keyFile(keyPath, std::ios::trunc);
  keyFile << key << "\n";
  return static_cast<bool>(keyFile);
}
