// The whole audio mix a run of the game captured (TEEMARK_AUDIO_CAPTURE, a 44100 Hz stereo
// WAV), the game's own decoding of a stream file, and the matching of one against the other.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "screenshot.h"
#include "sound/driver.h"

namespace audiotest {

struct Capture {
  bool valid = false;
  std::vector<int16_t> left;
  std::vector<int16_t> right;
};

inline Capture ReadCapture(const std::string& path) {
  const std::string wav = testsupport::ReadFile(path);
  Capture capture;
  if (wav.size() < 44 || wav.compare(0, 4, "RIFF") != 0 || shots::U32At(wav, 24) != 44100) return capture;
  const size_t frames = (wav.size() - 44) / 4;
  for (size_t i = 0; i < frames; ++i) {
    auto at = [&](size_t o) { return static_cast<int16_t>(static_cast<uint8_t>(wav[o]) | static_cast<uint8_t>(wav[o + 1]) << 8); };
    capture.left.push_back(at(44 + i * 4));
    capture.right.push_back(at(44 + i * 4 + 2));
  }
  capture.valid = true;
  return capture;
}

// One pass of an .am4 file, decoded by the game's decoder.
inline std::vector<double> DecodeStream(const std::string& file) {
  const uint32_t count0 = static_cast<uint8_t>(file[4]) | static_cast<uint8_t>(file[5]) << 8;
  const uint32_t count1 = static_cast<uint8_t>(file[6]) | static_cast<uint8_t>(file[7]) << 8;
  const uint32_t size0 = shots::U32At(file, 8);
  const uint32_t size1 = shots::U32At(file, 12);
  std::vector<double> out;
  size_t at = 16;
  for (uint32_t k = 0; k < count0 + count1; ++k) {
    const uint32_t size = k < count0 ? size0 : size1;
    std::vector<i16> chunk((size - 4) * 2);
    SndDecodeWords(reinterpret_cast<const u8*>(file.data()) + at + 4, (size - 4) / 4, 0, chunk.data());
    out.insert(out.end(), chunk.begin(), chunk.end());
    at += size;
  }
  return out;
}

inline double Correlation(const std::vector<int16_t>& signal, size_t from, const std::vector<double>& reference,
                   size_t length) {
  double sxy = 0, sxx = 0, syy = 0;
  for (size_t i = 0; i < length && from + i < signal.size() && i < reference.size(); ++i) {
    const double x = signal[from + i];
    const double y = reference[i];
    sxy += x * y;
    sxx += x * x;
    syy += y * y;
  }
  return sxx > 0 && syy > 0 ? sxy / std::sqrt(sxx * syy) : 0.0;
}

// The offset in [from, to] where `reference` matches `signal` best, and that correlation.
inline std::pair<size_t, double> Align(const std::vector<int16_t>& signal, size_t from, size_t to,
                                const std::vector<double>& reference, size_t length) {
  std::pair<size_t, double> best{from, -2.0};
  for (size_t at = from; at <= to && at < signal.size(); ++at) {
    const double c = Correlation(signal, at, reference, length);
    if (c > best.second) best = {at, c};
  }
  return best;
}

// Where `reference` lies in `signal` after `from`, when the signal is silent from `from` until
// the sound starts: the first loud frame there, matched with the reference's own first loud
// sample (`gain` is the level the reference plays at), give the offset, refined by correlation.
inline std::pair<size_t, double> AlignAfterSilence(const std::vector<int16_t>& signal, size_t from,
                                            const std::vector<double>& reference, double gain, size_t length) {
  constexpr double kLoud = 40;
  size_t onset = from;
  while (onset < signal.size() && std::abs(signal[onset]) < kLoud) ++onset;
  size_t lead = 0;
  while (lead < reference.size() && std::abs(reference[lead]) * gain < kLoud) ++lead;
  const size_t centre = onset > lead ? onset - lead : 0;
  return Align(signal, centre > 256 ? centre - 256 : 0, centre + 256, reference, length);
}

// The least-squares scale of `reference` in `signal` at `at`.
inline double Scale(const std::vector<int16_t>& signal, size_t at, const std::vector<double>& reference, size_t length) {
  double sxy = 0, syy = 0;
  for (size_t i = 0; i < length && at + i < signal.size() && i < reference.size(); ++i) {
    sxy += signal[at + i] * reference[i];
    syy += reference[i] * reference[i];
  }
  return syy > 0 ? sxy / syy : 0.0;
}

// 22050 Hz samples as the 44100 Hz mix plays them: each sample, then the mean of it and the next.
inline std::vector<double> Upsample(const std::vector<i16>& samples) {
  std::vector<double> out;
  for (size_t i = 0; i < samples.size(); ++i) {
    out.push_back(samples[i]);
    out.push_back(i + 1 < samples.size() ? (samples[i] + samples[i + 1]) / 2.0 : samples[i] / 2.0);
  }
  return out;
}

// The best match of `reference` in `signal` from `from` on: a coarse search every 32 frames
// with a short window, then a fine one round the best with the full length.
inline std::pair<size_t, double> Find(const std::vector<int16_t>& signal, size_t from, size_t to,
                                      const std::vector<double>& reference, size_t length) {
  std::pair<size_t, double> coarse{from, -2};
  for (size_t at = from; at + 8192 < signal.size() && at < to; at += 32) {
    const double c = Correlation(signal, at, reference, 4096);
    if (c > coarse.second) coarse = {at, c};
  }
  return Align(signal, coarse.first > 64 ? coarse.first - 64 : 0, coarse.first + 64, reference, length);
}

}  // namespace audiotest
