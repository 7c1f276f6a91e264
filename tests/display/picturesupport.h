// What the picture tests share: a memory manager, a folder of their own, the screen's pixel
// format, and ways to read blocks and to build fixture files.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/memory.h"
#include "display/screen.h"
#include "display/tga.h"
#include "pictures.h"
#include "platform/system.h"
#include "support/process.h"

namespace picturetest {

// The screen's mode words as the readers see them. The screen layer will own these; only this
// function knows how the tests set them.
inline void UseScreenFormat(u16 bytesPerPixel, u32 greenBits, u16 pixelKind, u16 rgbOrder = 1) {
  ScrSetModeWordsForTests(bytesPerPixel, greenBits, pixelKind, rgbOrder);
}

class PictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::testing::FLAGS_gtest_death_test_style = "fast";
    os::MarkMainThread();
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_.path());
    if (!MemIsInitialised()) {
      ASSERT_EQ(MemInit(0x880000, 17301504), kErrNone);
    }
    UseScreenFormat(2, 16, 4);
  }
  void TearDown() override {
    UseScreenFormat(2, 16, 4);
    std::filesystem::current_path(previous_);
  }

  std::string Path(const std::string& name) const { return folder_ / name; }
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    const std::string path = Path(name);
    EXPECT_TRUE(MkWriteBytes(path, bytes));
    return path;
  }

  testsupport::TempFolder folder_;
  std::filesystem::path previous_;
};

// The first `size` bytes of a block.
inline std::vector<uint8_t> Bytes(MemHandle handle, size_t size) {
  uint8_t* data = nullptr;
  EXPECT_EQ(MemGetPointerFromID(handle, &data), kErrNone);
  return data ? std::vector<uint8_t>(data, data + size) : std::vector<uint8_t>{};
}

inline u16 Word(const std::vector<uint8_t>& bytes, size_t pixel) {
  return static_cast<u16>(bytes[pixel * 2] | (bytes[pixel * 2 + 1] << 8));
}

// A small picture with a different colour and alpha at every pixel.
inline MkImage Pattern(int width, int height) {
  MkImage image(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      image.Set(x, y, static_cast<uint8_t>(x * 37 + y * 11), static_cast<uint8_t>(y * 53 + 7),
                static_cast<uint8_t>(x * 19 + y * 71 + 3), static_cast<uint8_t>(x * 29 + y * 5));
    }
  }
  return image;
}

inline void ReleasePicture(PictureRecord& record) {
  MemFreeMemory(&record.pixels);
  if (record.extra == kPicExtraMask) MemFreeMemory(&record.mask);
}

inline PictureRecord WantBytes(u8 bytes) {
  PictureRecord record;
  record.format = PicSetFormatBytes(0, bytes);
  return record;
}

}  // namespace picturetest
