#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "anim/golfer.h"
#include "anim/swingtable.h"
#include "core/errors.h"
#include "display/rle.h"
#include "golfer.h"
#include "lebytes.h"
#include "support/process.h"

namespace {

std::vector<uint8_t> ReadBytes(const std::string& path) {
  const std::string text = testsupport::ReadFile(path);
  return {text.begin(), text.end()};
}

std::string SwingName(const MkSwingSpec& s) {
  return std::string(s.code) + (s.heading > 0 ? "P" : s.heading < 0 ? "N" : "0") + "00";
}

std::string SetFolder(const MkGolferLook& look) {
  return std::string(TEEMARK_DATA_DIR) + "/SWINGS/" + look.folder + "/";
}

// The opaque pixels of every frame of a checked file, a byte a pixel (the tests' own code is not
// optimised: there a vector<bool>'s bit access cost many times a byte's, most of the swings'
// test).
std::vector<std::vector<uint8_t>> Silhouettes(const std::vector<uint8_t>& file, const AnimS16Header& h) {
  std::vector<std::vector<uint8_t>> out;
  const std::span<const uint8_t> index = std::span(file).subspan(h.indexOffset);
  uint32_t start = kAnimS16HeaderBytes;
  std::vector<uint16_t> pixels(size_t(h.width) * h.height);
  for (uint16_t k = 0; k < h.frameCount; ++k) {
    const uint32_t end = AnimIndexEnd(index, k);
    std::fill(pixels.begin(), pixels.end(), kAnimKeyColour);
    EXPECT_EQ(RleDecodeToSurfaceChecked(pixels.data(), h.width, h.height, static_cast<int16_t>(h.width),
                                        std::span(file).subspan(start, end - start), nullptr),
              0);
    std::vector<uint8_t> mask(pixels.size());
    const uint16_t* pixel = pixels.data();
    uint8_t* opaque = mask.data();
    for (size_t i = 0, n = pixels.size(); i < n; ++i) opaque[i] = pixel[i] != kAnimKeyColour;
    out.push_back(std::move(mask));
    start = end;
  }
  return out;
}

// Every demo swing of every set, as mkdata wrote it: a sound file whose time span matches the
// linkage's end frame ((F_end >> 5) + 1), with the club at the ball at address and impact,
// above the head at the top, and a figure that moves smoothly (consecutive silhouettes share
// at least 70 % of their pixels).
TEST(DemoSwings, FilesMatchTheirTableAndMoveLikeASwing) {
  for (const MkGolferLook& look : MkDemoGolferLooks()) {
    const std::vector<uint8_t> table = ReadBytes(SetFolder(look) + "SWING.BIN");
    std::vector<uint8_t> decoded;
    ASSERT_EQ(AnimDecodeSwingTable(table, &decoded), nullptr) << look.folder;
    ASSERT_EQ(decoded[2], MkDemoSwings().size());
    for (size_t i = 0; i < MkDemoSwings().size(); ++i) {
      const MkSwingSpec& spec = MkDemoSwings()[i];
      SCOPED_TRACE(std::string(look.folder) + " " + SwingName(spec));
      const uint8_t* record = decoded.data() + 6 + i * 86;
      EXPECT_EQ(record[9], i);
      const int top = record[12] | (record[13] << 8);
      const int impact = record[14] | (record[15] << 8);
      const int end = record[16] | (record[17] << 8);
      EXPECT_LT(top, impact);
      EXPECT_LT(impact, end);
      for (int row = 1; row < 8; ++row) {
        const uint8_t* a = record + 18 + (row - 1) * 8;
        const uint8_t* b = a + 8;
        EXPECT_LT(a[0] | (a[1] << 8), b[0] | (b[1] << 8));
        EXPECT_LT(a[2] | (a[3] << 8), b[2] | (b[3] << 8));
      }
      const std::vector<uint8_t> file = ReadBytes(SetFolder(look) + SwingName(spec) + ".S16");
      AnimS16Header h;
      ASSERT_EQ(AnimCheckS16File(file, &h), 0);
      const std::span<const uint8_t> index = std::span(file).subspan(h.indexOffset);
      EXPECT_EQ(AnimSpanOfIndex(index, h.frameCount), (end >> 5) + 1);

      const MkSwingKeys keys = MkSwingKeyFrames(spec.kind);
      EXPECT_EQ(keys.top * 32, top);
      EXPECT_EQ(keys.impact * 32, impact);
      auto at = [&](int frame) {
        return MkGolferPosePoints(look, spec.kind, MkSwingPose(spec.kind, frame), spec.heading, 0,
                                  h.hotX, h.hotY);
      };
      const MkGolferPoints address = at(0), hit = at(keys.impact), high = at(keys.top);
      EXPECT_LE(std::hypot(address.clubX - h.hotX, address.clubY - h.hotY), 3.0);
      EXPECT_LE(std::hypot(hit.clubX - h.hotX, hit.clubY - h.hotY), 4.0);
      if (spec.kind != MkClubKind::kPutter) {
        EXPECT_LT(high.clubY, high.headTopY);
      }

      const auto masks = Silhouettes(file, h);
      // The club head is drawn: opaque pixels within 3 pixels of the hot spot at address.
      bool near = false;
      for (int dy = -3; dy <= 3; ++dy) {
        for (int dx = -3; dx <= 3; ++dx) {
          const int x = h.hotX + dx, y = h.hotY + dy;
          if (x >= 0 && y >= 0 && x < h.width && y < h.height && masks[0][size_t(y) * h.width + x]) near = true;
        }
      }
      EXPECT_TRUE(near);
      for (size_t k = 1; k < masks.size(); ++k) {
        size_t both = 0, either = 0;
        const uint8_t* now = masks[k].data();
        const uint8_t* before = masks[k - 1].data();
        for (size_t p = 0, n = masks[k].size(); p < n; ++p) {
          both += now[p] & before[p];
          either += now[p] | before[p];
        }
        EXPECT_GE(double(both) / double(std::max<size_t>(1, either)), 0.70) << "frame " << k;
      }
    }
  }
}

TEST(DemoSwings, SpecialsAndStillsAreReadable) {
  for (const MkGolferLook& look : MkDemoGolferLooks()) {
    std::vector<std::string> names;
    for (const MkSwingSpec& s : MkDemoSwings()) {
      if (s.kind != MkClubKind::kPutter) continue;
      for (const char* suffix : {"B1", "G1", "G2"}) names.push_back(SwingName(s) + suffix);
    }
    for (int a = 0; a < 360; a += 30) {
      char name[16];
      std::snprintf(name, sizeof name, "MIS%03d", a);
      names.push_back(name);
      std::snprintf(name, sizeof name, "PTS%03d", a);
      names.push_back(name);
    }
    for (const std::string& name : names) {
      AnimS16Header h;
      EXPECT_EQ(AnimCheckS16File(ReadBytes(SetFolder(look) + name + ".S16"), &h), 0) << look.folder << name;
    }
  }
}

// ---- the index and the frame choice ----------------------------------------------------------------

std::vector<uint8_t> Index(const std::vector<uint16_t>& stamps) {
  std::vector<uint8_t> out;
  for (size_t k = 0; k < stamps.size(); ++k) {
    MkAppendU32(out, 49 + uint32_t(k));
    MkAppendU16(out, stamps[k]);
  }
  return out;
}

// Stamps 10, 12, 12, 15 ... (worked by hand: time t looks for the last stamp at or below
// t + 10).
TEST(FrameChoice, TimesPickTheLastFrameAtOrBelow) {
  const std::vector<uint8_t> index = Index({10, 12, 12, 15, 20, 21, 22, 23, 24, 25, 26, 27, 40});
  const uint16_t count = 13;
  struct Case {
    uint32_t time;
    uint16_t frame;
  } cases[] = {{0, 0}, {1, 0}, {2, 2}, {4, 2}, {5, 3}, {10, 4}, {16, 10}, {17, 11}, {29, 11}, {30, 12}, {500, 12}};
  for (const Case& c : cases) {
    uint16_t hint = 0;
    EXPECT_EQ(AnimChooseFrame(index, count, c.time, &hint), c.frame) << c.time;
    EXPECT_EQ(hint, c.frame);
    // Any hint gives the same answer: the window after it is used only when it holds it.
    for (uint16_t h : {uint16_t(0), uint16_t(3), uint16_t(4), uint16_t(11), uint16_t(12), uint16_t(900)}) {
      uint16_t given = h;
      EXPECT_EQ(AnimChooseFrame(index, count, c.time, &given), c.frame) << c.time << " hint " << h;
    }
  }
  EXPECT_EQ(AnimSpanOfIndex(index, count), 31);
}

// ---- bad files ------------------------------------------------------------------------------------------

std::vector<uint8_t> SmallFile() {
  MkGolferAnim anim;
  anim.width = 4;
  anim.height = 3;
  anim.hotX = 1;
  anim.hotY = 2;
  for (int k = 0; k < 3; ++k) {
    MkGolferFrame f;
    f.colour.assign(12, 0xF81F);
    f.shade.assign(12, 0);
    f.colour[size_t(k)] = 0x1234;
    f.colour[5] = 0;
    f.shade[5] = 90;
    anim.frames.push_back(f);
    anim.stamps.push_back(uint16_t(k * 2));
  }
  return MkEncodeS16(anim);
}

TEST(S16File, FaultsOfHeaderAndIndexAreRefused) {
  const std::vector<uint8_t> good = SmallFile();
  AnimS16Header h;
  ASSERT_EQ(AnimCheckS16File(good, &h), 0);
  EXPECT_EQ(h.frameCount, 3);
  const uint32_t indexAt = h.indexOffset;
  auto with = [&](auto change) {
    std::vector<uint8_t> bad = good;
    change(bad);
    AnimS16Header out;
    return AnimCheckS16File(bad, &out);
  };
  EXPECT_EQ(with([](auto& b) { MkPutU16(b, 12, 0); }), kErrBadSpriteFrame);           // no frames
  EXPECT_EQ(with([](auto& b) { MkPutU16(b, 12, 4); }), kErrBadSpriteFrame);           // index past the end
  EXPECT_EQ(with([](auto& b) { MkPutU32(b, 26, 40); }), kErrBadSpriteFrame);          // index inside the header
  EXPECT_EQ(with([&](auto& b) { MkPutU32(b, 26, indexAt + 1); }), kErrBadSpriteFrame);
  EXPECT_EQ(with([&](auto& b) { MkPutU32(b, indexAt + 6, 48); }), kErrBadSpriteFrame);   // end falls
  EXPECT_EQ(with([&](auto& b) { MkPutU32(b, indexAt + 12, indexAt + 1); }), kErrBadSpriteFrame);  // passes the data
  EXPECT_EQ(with([&](auto& b) { MkPutU16(b, indexAt + 10, 9); }), kErrBadSpriteFrame);   // stamp falls
  EXPECT_EQ(with([](auto& b) { MkPutU16(b, 14, 2); }), kErrBadSpriteFrame);           // rows wider than the frame
  EXPECT_EQ(with([](auto& b) { MkPutU16(b, 16, 2); }), kErrBadSpriteFrame);           // more rows than the frame
  for (size_t n = 0; n < good.size(); ++n) {
    AnimS16Header out;
    EXPECT_EQ(AnimCheckS16File(std::span(good).first(n), &out), kErrBadSpriteFrame) << n;
  }
}

TEST(S16File, GarbledCopiesNeverReadOutside) {
  const std::vector<uint8_t> good = ReadBytes(SetFolder(MkDemoGolferLooks()[0]) + "PT000.S16");
  ASSERT_FALSE(good.empty());
  std::mt19937 random(300);
  for (int i = 0; i < 300; ++i) {
    std::vector<uint8_t> bad = good;
    for (int k = 0; k < 6; ++k) bad[random() % bad.size()] = static_cast<uint8_t>(random());
    if (i % 4 == 0) bad[12 + random() % 20] = static_cast<uint8_t>(random());
    if (i % 5 == 0) bad.resize(random() % bad.size());
    AnimS16Header h;
    if (AnimCheckS16File(bad, &h) == 0) {
      // Accepted: every frame decodes inside its frame.
      Silhouettes(bad, h);
    }
  }
}

}  // namespace
