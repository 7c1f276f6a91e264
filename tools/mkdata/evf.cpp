// The .EVF video writer; see evf.h.
#include "evf.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>

#include "core/errors.h"
#include "core/memory.h"
#include "core/memoryids.h"
#include "display/huffman.h"
#include "lebytes.h"
#include "platform/system.h"

namespace {

struct Rgb {
  int r, g, b;
};
Rgb Unpack(uint16_t c) { return {(c >> 11) & 31, (c >> 5) & 63, c & 31}; }

// Colours weighted as the eye sees their steps: green has twice the levels of red and blue.
int Distance(const Rgb& a, const Rgb& b) {
  // Doubling red and blue puts them on green's 0 to 63 scale, so one step of red adds 4, as much
  // as two steps of green.
  const int dr = (a.r - b.r) * 2, dg = a.g - b.g, db = (a.b - b.b) * 2;
  return dr * dr + dg * dg + db * db;
}

// Different colours that will share one palette entry. Mean divides by the pixel count, so a box
// must hold at least one colour.
struct Box {
  std::vector<std::pair<uint16_t, uint32_t>> colours;  // colour, count
  // The spread of one channel (0 red, 1 green, 2 blue) on the scale Distance uses. Pixel counts
  // play no part, so a rare colour widens a box as much as a common one.
  int Range(int channel) const {
    int lo = 1 << 30, hi = -1;
    for (const auto& [c, n] : colours) {
      const Rgb v = Unpack(c);
      const int x = channel == 0 ? v.r * 2 : channel == 1 ? v.g : v.b * 2;
      lo = std::min(lo, x);
      hi = std::max(hi, x);
    }
    return hi - lo;
  }
  uint16_t Mean() const {
    double r = 0, g = 0, b = 0, n = 0;
    for (const auto& [c, k] : colours) {
      const Rgb v = Unpack(c);
      r += v.r * static_cast<double>(k);
      g += v.g * static_cast<double>(k);
      b += v.b * static_cast<double>(k);
      n += k;
    }
    // Adding 0.5 before the cast rounds to nearest: red 10 on three pixels and 13 on one gives 43
    // / 4 = 10.75, stored as 11.
    const int ri = static_cast<int>(r / n + 0.5), gi = static_cast<int>(g / n + 0.5), bi = static_cast<int>(b / n + 0.5);
    return static_cast<uint16_t>((ri << 11) | (gi << 5) | bi);
  }
};

// The Huffman coder takes its blocks as memory handles, so the memory manager must be running
// before the first BlockOf. One already up is kept.
bool EnsureMemory() {
  os::MarkMainThread();
  if (MemIsInitialised()) return true;
  return MemInit(0x880000, 17301504) == kErrNone;
}

// Copies the bytes into a new block that the caller must free; 0 means the allocation failed. An
// empty vector still asks for one byte.
MemHandle BlockOf(const std::vector<uint8_t>& bytes) {
  MemHandle handle = 0;
  uint8_t* data = nullptr;
  if (MemAllocateMemory(static_cast<u32>(std::max<size_t>(bytes.size(), 1)), &handle, &data, MID_HUFF, 0) != kErrNone) {
    return 0;
  }
  std::memcpy(data, bytes.data(), bytes.size());
  return handle;
}

// The result is a copy, so the caller can free the handle straight afterwards; nothing is freed
// here.
std::vector<uint8_t> BytesOf(MemHandle handle, uint32_t length) {
  const uint8_t* data = MemPointer<uint8_t>(handle);
  return {data, data + length};
}

void AppendSymbols(std::vector<uint8_t>& out, const std::vector<uint16_t>& symbols) {
  for (uint16_t s : symbols) MkAppendU16(out, s);
}

}  // namespace

std::vector<uint16_t> MkVideoPalette(const MkVideo& video, int maxEntries) {
  maxEntries = std::clamp(maxEntries, 1, 256);
  std::map<uint16_t, uint32_t> counts;
  bool key = false;
  for (const auto& frame : video.frames) {
    for (uint16_t c : frame) {
      if (c == kMkEvfKeyColour) {
        key = true;
        continue;
      }
      ++counts[c];
    }
  }
  const int room = maxEntries - (key ? 1 : 0);
  std::vector<uint16_t> palette;
  if (static_cast<int>(counts.size()) <= room) {
    for (const auto& [c, n] : counts) palette.push_back(c);
  } else {
    std::vector<Box> boxes(1);
    for (const auto& entry : counts) boxes[0].colours.push_back(entry);
    // Split the box with the widest channel at the median of its pixels until there are enough.
    while (static_cast<int>(boxes.size()) < room) {
      int best = -1, bestRange = 0, bestChannel = 0;
      for (size_t i = 0; i < boxes.size(); ++i) {
        if (boxes[i].colours.size() < 2) continue;
        for (int ch = 0; ch < 3; ++ch) {
          const int r = boxes[i].Range(ch);
          // Different colours differ in some channel, so a box with two of them has a range above
          // 0. Ties stay with the earlier box and lower channel.
          if (r > bestRange) {
            bestRange = r;
            best = static_cast<int>(i);
            bestChannel = ch;
          }
        }
      }
      if (best < 0) break;
      Box& box = boxes[static_cast<size_t>(best)];
      auto channelOf = [bestChannel](uint16_t c) {
        const Rgb v = Unpack(c);
        return bestChannel == 0 ? v.r : bestChannel == 1 ? v.g : v.b;
      };
      std::sort(box.colours.begin(), box.colours.end(),
                [&](const auto& a, const auto& b) { return channelOf(a.first) < channelOf(b.first); });
      uint64_t total = 0;
      for (const auto& e : box.colours) total += e.second;
      uint64_t run = 0;
      size_t cut = 1;
      // Stopping one short of the end keeps a colour for the other half. Counts 5, 1, 1, 1 (total
      // 8) cut after the first, since 5 * 2 >= 8; counts 1, 1, 1, 5 never reach half here and cut
      // after the third.
      for (size_t i = 0; i + 1 < box.colours.size(); ++i) {
        run += box.colours[i].second;
        cut = i + 1;
        if (run * 2 >= total) break;
      }
      // The tail is copied out before push_back, which may move the boxes and leave the reference
      // `box` dangling.
      Box other;
      other.colours.assign(box.colours.begin() + static_cast<std::ptrdiff_t>(cut), box.colours.end());
      box.colours.resize(cut);
      boxes.push_back(std::move(other));
    }
    for (const Box& b : boxes) palette.push_back(b.Mean());
    // Two boxes can average to the same colour, and unique drops only neighbours, so the sort
    // comes first. The palette may end up shorter than its room.
    std::sort(palette.begin(), palette.end());
    palette.erase(std::unique(palette.begin(), palette.end()), palette.end());
  }
  if (key) palette.push_back(kMkEvfKeyColour);
  if (palette.empty()) palette.push_back(0);
  return palette;
}

std::vector<std::vector<uint16_t>> MkVideoIndices(const MkVideo& video, const std::vector<uint16_t>& palette) {
  // Remembers the answer per colour, so the palette is searched once for each different colour,
  // not for each pixel.
  std::map<uint16_t, uint16_t> nearest;
  std::vector<Rgb> entries;
  for (uint16_t c : palette) entries.push_back(Unpack(c));
  std::vector<std::vector<uint16_t>> out;
  for (const auto& frame : video.frames) {
    std::vector<uint16_t> indices(frame.size());
    for (size_t i = 0; i < frame.size(); ++i) {
      const uint16_t c = frame[i];
      auto it = nearest.find(c);
      if (it == nearest.end()) {
        uint16_t best = 0;
        int bestDistance = 1 << 30;
        for (size_t k = 0; k < palette.size(); ++k) {
          // The key colour stands only for itself.
          if ((palette[k] == kMkEvfKeyColour) != (c == kMkEvfKeyColour)) continue;
          // An exact match scores -1, below any distance; between equal scores the lower index
          // stays.
          const int d = palette[k] == c ? -1 : Distance(entries[k], Unpack(c));
          if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<uint16_t>(k);
          }
        }
        it = nearest.emplace(c, best).first;
      }
      indices[i] = it->second;
    }
    out.push_back(std::move(indices));
  }
  return out;
}

bool MkEncodeEvfWithPalette(const MkVideo& video, const std::vector<uint16_t>& palette, uint16_t coding,
                            uint16_t keyInterval, std::vector<uint8_t>* out, MkVideo* shown) {
  // The frame count and palette size go into 16-bit header fields, hence the limit of 65535.
  if (video.frames.empty() || video.width <= 0 || video.height <= 0 || palette.empty() ||
      palette.size() > 65535 || video.frames.size() > 65535) {
    return false;
  }
  const size_t pixels = static_cast<size_t>(video.width) * video.height;
  for (const auto& f : video.frames) {
    if (f.size() != pixels) return false;
  }
  if (!EnsureMemory()) return false;
  const auto indices = MkVideoIndices(video, palette);
  const uint32_t entries = static_cast<uint32_t>(palette.size());
  // The symbols of every frame, then one tree over all of them.
  std::vector<std::vector<uint16_t>> symbols;
  std::vector<uint8_t> all;
  for (const auto& frame : indices) {
    std::vector<uint16_t> s(frame.size());
    uint32_t previous = 0;
    for (size_t i = 0; i < frame.size(); ++i) {
      if (coding == kMkEvfRunningIndex) {
        // Adding entries first keeps the unsigned value from wrapping. With 5 entries, indices 3,
        // 1, 4 become 3, (1 + 5 - 3) % 5 = 3 and (4 + 5 - 1) % 5 = 3; summing the steps modulo 5
        // gives the indices back.
        s[i] = static_cast<uint16_t>((frame[i] + entries - previous) % entries);
        previous = frame[i];
      } else {
        s[i] = frame[i];
      }
    }
    AppendSymbols(all, s);
    symbols.push_back(std::move(s));
  }
  HufBlockInfo treeInfo;
  treeInfo.bits = 16;
  treeInfo.symbols = std::max<uint32_t>(entries, 2);
  treeInfo.length = static_cast<u32>(all.size());
  MemHandle source = BlockOf(all);
  MemHandle tree = 0;
  // The codes built here stay in the coder for the HufEncodeWithTree calls below, so every way out
  // from here on calls HufFreeCodes. treeInfo.length, until now the source size, is afterwards
  // read as the stored tree's size.
  if (source == 0 || HufStoreTree(source, &tree, &treeInfo) != kErrNone) {
    MemFreeMemory(&source);
    HufFreeCodes();
    return false;
  }
  MemFreeMemory(&source);
  const std::vector<uint8_t> storedTree = BytesOf(tree, treeInfo.length);
  MemFreeMemory(&tree);
  std::vector<uint8_t> data;
  std::vector<uint32_t> ends;
  for (const auto& s : symbols) {
    std::vector<uint8_t> raw;
    AppendSymbols(raw, s);
    HufBlockInfo info;
    info.bits = 16;
    info.symbols = treeInfo.symbols;
    info.length = static_cast<u32>(raw.size());
    MemHandle block = BlockOf(raw);
    MemHandle coded = 0;
    if (block == 0 || HufEncodeWithTree(block, &coded, &info) != kErrNone) {
      MemFreeMemory(&block);
      HufFreeCodes();
      return false;
    }
    MemFreeMemory(&block);
    // The block header is the descriptor with the decoded size in place of the coded length.
    HufBlockInfo header = info;
    header.length = static_cast<u32>(raw.size());
    uint8_t descriptor[16] = {};
    HufEncodeBlockInfo(header, descriptor);
    data.insert(data.end(), descriptor, descriptor + 16);
    const std::vector<uint8_t> code = BytesOf(coded, info.length);
    MemFreeMemory(&coded);
    data.insert(data.end(), code.begin(), code.end());
    // Each entry is the end of a frame's descriptor and code, counted from the start of the frame
    // data. Codes of 100 and 60 bytes give 116 and 192, so a frame starts where the one before it
    // ends.
    ends.push_back(static_cast<uint32_t>(data.size()));
  }
  HufFreeCodes();
  std::vector<uint8_t>& o = *out;
  // The output is first touched here, so a failed call leaves the caller's bytes alone.
  o.clear();
  MkAppendU16(o, 0);
  MkAppendU16(o, coding);
  MkAppendU16(o, static_cast<uint32_t>(video.frames.size()));
  MkAppendU16(o, static_cast<uint32_t>(video.width));
  MkAppendU16(o, static_cast<uint32_t>(video.height));
  MkAppendU16(o, entries);
  MkAppendU16(o, std::max<uint16_t>(keyInterval, 1));
  // Seven 16-bit fields fill 14 bytes; the zero padding puts the palette at byte 32. With 2
  // colours and 3 frames the end table starts at 36, the tree's descriptor at 48 and the tree at
  // 64.
  o.resize(32, 0);
  for (uint16_t c : palette) MkAppendU16(o, c);
  for (uint32_t e : ends) MkAppendU32(o, e);
  uint8_t descriptor[16] = {};
  HufBlockInfo stored = treeInfo;
  stored.length = static_cast<u32>(storedTree.size());
  HufEncodeBlockInfo(stored, descriptor);
  o.insert(o.end(), descriptor, descriptor + 16);
  o.insert(o.end(), storedTree.begin(), storedTree.end());
  o.insert(o.end(), data.begin(), data.end());
  if (shown != nullptr) {
    shown->width = video.width;
    shown->height = video.height;
    shown->frames.clear();
    for (const auto& frame : indices) {
      std::vector<uint16_t> f(frame.size());
      for (size_t i = 0; i < frame.size(); ++i) f[i] = palette[frame[i]];
      shown->frames.push_back(std::move(f));
    }
  }
  return true;
}

bool MkEncodeEvf(const MkVideo& video, uint16_t coding, uint16_t keyInterval, std::vector<uint8_t>* out,
                 MkVideo* shown) {
  return MkEncodeEvfWithPalette(video, MkVideoPalette(video), coding, keyInterval, out, shown);
}
