#include "skyfiles.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "lebytes.h"

namespace {

// A run of `n` pixels of one kind, in as few codes as the format allows.
void PutRun(std::vector<uint8_t>& out, int n, bool sky) {
  while (n > 0) {
    const int take = std::min(n, 31 * 256 + 255);
    if (take < 32) {
      out.push_back(static_cast<uint8_t>((sky ? 0x40 : 0xA0) | take));
    } else {
      out.push_back(static_cast<uint8_t>((sky ? 0x60 : 0xC0) | (take >> 8)));
      out.push_back(static_cast<uint8_t>(take & 0xFF));
    }
    n -= take;
  }
}

// The reader's delta step, repeated exactly (doubles, then stored as f32).
MkDepthEntry ApplyDelta(MkDepthEntry in, uint8_t tag, float w) {
  const int a = ((tag & 0x0F) ^ 0x08) - 0x08;
  const int b = (((tag >> 4) & 0x07) ^ 0x04) - 0x04;
  const double s = std::sqrt(static_cast<double>(in.d2)) + 4096.0 * a;
  return {static_cast<float>(s * s),
          static_cast<float>(static_cast<double>(in.e) + b * static_cast<double>(w))};
}

// The delta byte that turns `from` into `to` closely enough, or 0 when none does.
uint8_t FindDelta(MkDepthEntry from, MkDepthEntry to, float w) {
  if (!(w > 0)) return 0;
  const double step = (std::sqrt(static_cast<double>(to.d2)) - std::sqrt(static_cast<double>(from.d2))) / 4096.0;
  const double rise = (static_cast<double>(to.e) - from.e) / w;
  const int a = static_cast<int>(std::lround(step));
  // The elevation may come out lower than asked, never higher: a lower occluder only shows a
  // ball that stands at its very edge, a higher one would hide a ball in plain view.
  const int b = static_cast<int>(std::floor(rise + 1e-9));
  if (a < -8 || a > 7 || b < -4 || b > 3) return 0;
  const uint8_t tag = static_cast<uint8_t>(0x80 | ((b & 7) << 4) | (a & 0x0F));
  const MkDepthEntry got = ApplyDelta(from, tag, w);
  const double dErr = std::fabs(std::sqrt(static_cast<double>(got.d2)) - std::sqrt(static_cast<double>(to.d2)));
  const double eErr = static_cast<double>(to.e) - got.e;
  if (dErr > 2048.0 || eErr < -1e-7 || eErr > w) return 0;
  return tag;
}

void PutHeader(std::vector<uint8_t>& out, const MkDepthImage& image) {
  out.insert(out.end(), image.camera.begin(), image.camera.end());
  for (int16_t v : image.viewport) MkAppendU16(out, static_cast<uint16_t>(v));
  MkAppendF32(out, image.columnWidth);
  MkAppendU16(out, static_cast<uint16_t>(image.columns.size()));
}

bool Fits(const MkDepthImage& image, size_t* total) {
  *total = 0;
  if (image.columns.size() >= 65535) return false;
  for (const auto& column : image.columns) {
    if (column.size() > 255) return false;
    *total += column.size();
  }
  return *total <= 65535;
}

}  // namespace

std::vector<uint8_t> MkEncodeSkyMask(const std::vector<uint8_t>& sky) {
  std::vector<uint8_t> out(16, 0);
  int lastRow = -1;
  for (int y = 0; y < kMkSkyHeight; ++y) {
    for (int x = 0; x < kMkSkyWidth; ++x) {
      if (sky[static_cast<size_t>(y) * kMkSkyWidth + x]) lastRow = y;
    }
  }
  const uint16_t last = static_cast<uint16_t>(std::max(lastRow, 0));
  out[2] = static_cast<uint8_t>(last);
  out[3] = static_cast<uint8_t>(last >> 8);
  for (int y = 0; y <= lastRow; ++y) {
    const uint8_t* row = sky.data() + static_cast<size_t>(y) * kMkSkyWidth;
    int x = 0;
    while (x < kMkSkyWidth) {
      const bool kind = row[x] != 0;
      int end = x;
      while (end < kMkSkyWidth && (row[end] != 0) == kind) ++end;
      if (end == kMkSkyWidth) {
        out.push_back(kind ? 0x20 : 0x80);
      } else {
        PutRun(out, end - x, kind);
      }
      x = end;
    }
  }
  out.push_back(0);
  return out;
}

std::vector<uint8_t> MkEncodeDepthImage(const MkDepthImage& image, MkDepthImage* decoded,
                                        uint32_t magic) {
  size_t total = 0;
  if (!Fits(image, &total)) return {};
  std::vector<uint8_t> out;
  MkAppendU32(out, magic);
  MkAppendU32(out, static_cast<uint32_t>(46 + 2 * (image.columns.size() + 1) + 8 * total));
  PutHeader(out, image);
  if (decoded) {
    *decoded = image;
    decoded->columns.clear();
  }
  // The reader's carried list: entries beyond the count keep their old values.
  std::array<MkDepthEntry, 256> carried{};
  size_t count = 0;
  for (const auto& column : image.columns) {
    if (column.empty()) {
      out.push_back(2);
      count = 0;
    } else {
      if (column.size() != count) {
        out.push_back(5);
        out.push_back(static_cast<uint8_t>(column.size()));
      }
      count = column.size();
      for (size_t i = 0; i < count; ++i) {
        const uint8_t tag = FindDelta(carried[i], column[i], image.columnWidth);
        if (tag != 0) {
          out.push_back(tag);
          carried[i] = ApplyDelta(carried[i], tag, image.columnWidth);
        } else {
          out.push_back(0);
          MkAppendF32(out, column[i].d2);
          MkAppendF32(out, column[i].e);
          carried[i] = column[i];
        }
      }
    }
    if (decoded) decoded->columns.emplace_back(carried.begin(), carried.begin() + static_cast<long>(count));
  }
  return out;
}

std::vector<uint8_t> MkEncodeDepthImageExpanded(const MkDepthImage& image) {
  size_t total = 0;
  if (!Fits(image, &total)) return {};
  std::vector<uint8_t> out;
  PutHeader(out, image);
  uint16_t first = 0;
  for (const auto& column : image.columns) {
    MkAppendU16(out, first);
    first = static_cast<uint16_t>(first + column.size());
  }
  MkAppendU16(out, first);
  for (const auto& column : image.columns) {
    for (const MkDepthEntry& e : column) {
      MkAppendF32(out, e.d2);
      MkAppendF32(out, e.e);
    }
  }
  return out;
}
