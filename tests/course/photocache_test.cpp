// The photo cache and the background loader: photographs read from a hole's photo container,
// decoded in steps within the prefetch deadline, kept and reused, copied for the view variant,
// and the loader's answers to damaged containers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "cameras.h"
#include "containers.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/memory.h"
#include "core/prefetch.h"
#include "course/camera.h"
#include "course/depth.h"
#include "scene/photocache.h"
#include "scene/photodb.h"
#include "scene/sky.h"
#include "coursetree.h"
#include "display/jpeg.h"
#include "jpegwrite.h"
#include "platform/jpeg.h"
#include "platform/system.h"
#include "skyfiles.h"

namespace {

constexpr u8 kHole = 1;
constexpr int kPhotoCount = 6;  // photographs 1 to 6 of hole 1 are in the container
constexpr u32 kPictureBytes = 640u * 480u * 2u;
constexpr int kSkyRows = 100;  // the top rows of every test photograph are sky

// A 640 x 480 picture that differs from photograph to photograph.
std::vector<uint8_t> TestJpeg(int photo) {
  std::vector<uint8_t> rgb(640 * 480 * 3);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      uint8_t* p = &rgb[(static_cast<size_t>(y) * 640 + x) * 3];
      p[0] = static_cast<uint8_t>(x / 3 + photo * 20);
      p[1] = static_cast<uint8_t>(y / 2);
      p[2] = static_cast<uint8_t>((x + y) / 5);
    }
  }
  std::vector<uint8_t> jpeg;
  EXPECT_TRUE(MkEncodeJpeg(rgb.data(), 640, 480, 70, &jpeg));
  return jpeg;
}

std::vector<uint8_t> TestSky() {
  std::vector<uint8_t> sky(640 * 480, 0);
  std::fill(sky.begin(), sky.begin() + 640 * kSkyRows, 1);
  return MkEncodeSkyMask(sky);
}

std::vector<uint8_t> TestDepth(int photo) {
  MkDepthImage image;
  image.viewport = {320, 240, 0, 639, 0, 479};
  image.columnWidth = 0.01f;
  image.columns.resize(16);
  for (size_t k = 0; k < image.columns.size(); ++k) {
    const float metres = 10.0f + static_cast<float>(k + photo);
    image.columns[k].push_back({metres * 65536.0f * metres * 65536.0f, 0.05f});
  }
  return MkEncodeDepthImage(image);
}

std::string MemberName(int photo, const char* extension) {
  char name[32];
  std::snprintf(name, sizeof name, "%02u%04d.%s", kHole, photo, extension);
  return name;
}

std::vector<uint8_t> BlockBytes(MemHandle handle) {
  const u8* data = nullptr;
  EXPECT_EQ(MemGetPointerFromID(handle, &data), 0);
  return std::vector<uint8_t>(data, data + MemGetSizeofMemoryBlock(handle));
}

// The container's members, photographs 1 to 6; a test may replace one before writing. They are
// made once in a process (they never change) and copied: each test and each damaged container
// made six photographs again, a tenth of a second each in the tests' unoptimised code.
using Members = std::vector<MkCrushMember>;

Members GoodMembers() {
  static const Members made = [] {
    Members members;
    for (int photo = 1; photo <= kPhotoCount; ++photo) {
      members.push_back({MemberName(photo, "JPG"), TestJpeg(photo)});
      members.push_back({MemberName(photo, "SKY"), TestSky()});
      members.push_back({MemberName(photo, "ZB"), TestDepth(photo)});
    }
    return members;
  }();
  return made;
}

class PhotoCacheTest : public CourseTree {
 protected:
  // Memory the platform reports before the memory manager starts: the cache's size follows it.
  virtual const char* MemoryMegabytes() const { return "64"; }

  void SetUp() override {
    setenv("TEEMARK_MEMORY_MB", MemoryMegabytes(), 1);
    CourseTree::SetUp();
    CamInit();
    PrefInit();
    ASSERT_EQ(CrsOpenCourse(3, 0), 1);
    CrsSetCurrentHole(kHole);
    const MkHoleModel& model = MkGetDemoCourse().holes[kHole - 1];
    const std::vector<uint8_t> database = MkEncodePhotoDatabase(kHole, MkPlaceCameras(model));
    testsupport::WriteFile(Path("course03/GENERAL/HOLE01.DBF"),
                           std::string(database.begin(), database.end()));
    members_ = GoodMembers();
  }

  void TearDown() override {
    PhoFreeCache();
    SplFreeDepthSlots();
    SkyFree();
    PrefFree();
    os::SetTestClock(nullptr);
    jpg::SetBatchHookForTests(nullptr);
    CourseTree::TearDown();
  }

  std::string IndexPath() const { return Path("cd/TEEMARK/course03/HOLE01/HOLE01.IND"); }
  std::string DataPath() const { return Path("cd/TEEMARK/course03/HOLE01/HOLE01.CMP"); }

  // Writes the container and loads the hole's photo database, which opens its index.
  void OpenHole() {
    MkCrushFiles files;
    ASSERT_TRUE(MkBuildCrushByName(members_, &files));
    ASSERT_TRUE(MkWriteCrushFiles(IndexPath(), DataPath(), files));
    HoleRecord* record = CrsGetHoleRecord();
    ASSERT_EQ(PhoLoadDatabase(kHole, &record->blocks[kCrsHoleBlockPhotoDatabase],
                              &record->photoCount),
              0);
    PhoInitCache();
  }

  // After this nothing of the container can be read: any file access would be fatal.
  void RemoveContainer() {
    std::filesystem::remove(IndexPath());
    std::filesystem::remove(DataPath());
  }

  MemHandle Load(u16 photo, u8 wait = 1, bool viewFlag = false) {
    PhotoKey key = PhoMakeKey(photo, kHole, 3);
    if (viewFlag) key |= kPhoKeyViewFlag;
    MemHandle picture = 0;
    EXPECT_EQ(PhoLoadPhoto(&key, &picture, wait), 0);
    return picture;
  }

  Members members_;
};

class SmallMachine : public PhotoCacheTest {
 protected:
  const char* MemoryMegabytes() const override { return "16"; }
};

// ---- loading ----------------------------------------------------------------------------------

TEST_F(PhotoCacheTest, LoadsThePhotographWithItsSkyAndDepth) {
  OpenHole();
  const MemHandle picture = Load(3);
  ASSERT_NE(picture, 0);
  EXPECT_EQ(MemGetSizeofMemoryBlock(picture), kPictureBytes);
  EXPECT_EQ(PrefGetCount(), 0);  // the request was released after the wait
  EXPECT_EQ(ScnGetLoaderRequest(), 0);
  EXPECT_EQ(FilGetOpenHandleCount(), 0);

  // Below the sky the picture is the JPEG as the whole-picture reader decodes it.
  const std::vector<uint8_t> jpeg = TestJpeg(3);
  MemHandle source = 0;
  u8* bytes = nullptr;
  ASSERT_EQ(MemAllocateMemory(static_cast<u32>(jpeg.size()), &source, &bytes, MID_PHOTO, 0), 0);
  std::memcpy(bytes, jpeg.data(), jpeg.size());
  PictureRecord whole;
  whole.format = PicSetFormatBytes(0, 2);
  ASSERT_EQ(JpgLoadFromMemory(source, &whole), 0);
  const std::vector<uint8_t> expected = BlockBytes(whole.pixels);
  const std::vector<uint8_t> loaded = BlockBytes(picture);
  const size_t skyEnd = static_cast<size_t>(kSkyRows) * 640 * 2;
  EXPECT_TRUE(std::equal(loaded.begin() + skyEnd, loaded.end(), expected.begin() + skyEnd));
  // The sky rows were painted over.
  EXPECT_FALSE(std::equal(loaded.begin(), loaded.begin() + skyEnd, expected.begin()));
  MemFreeMemory(&source);
  MemFreeMemory(&whole.pixels);

  // The slot holds the .ZB file as read; made current, it becomes depth slot 0.
  const PhotoCacheSlot* slot = PhoFindCacheSlot(PhoMakeKey(3, kHole, 3));
  ASSERT_NE(slot, nullptr);
  ASSERT_NE(slot->depth, 0);
  EXPECT_EQ(BlockBytes(slot->depth), TestDepth(3));
  ASSERT_EQ(PhoSetCurrentKey(PhoMakeKey(3, kHole, 3)), 0);
  EXPECT_NE(*SplGetDepthSlotHandle(0), 0);
  EXPECT_EQ(SplGetDepthColumnCount(0), 16);
  // The swing's slot takes the same depth image.
  const PhotoKey key = PhoMakeKey(3, kHole, 3);
  ASSERT_EQ(PhoSetSlotFromKey(&key), 0);
  EXPECT_EQ(SplGetDepthColumnCount(4), 16);
}

TEST_F(PhotoCacheTest, LoadingTheSamePhotographAgainOpensNoFile) {
  OpenHole();
  const MemHandle first = Load(2);
  ASSERT_NE(first, 0);
  RemoveContainer();
  EXPECT_EQ(Load(2), first);
  EXPECT_EQ(Load(2, 0), first);
  EXPECT_EQ(PrefGetCount(), 0);
  EXPECT_EQ(FilGetOpenHandleCount(), 0);
}

TEST_F(PhotoCacheTest, TheViewVariantIsCopiedWithoutAPrefetch) {
  OpenHole();
  const MemHandle plain = Load(4);
  RemoveContainer();
  const MemHandle variant = Load(4, 0, true);
  ASSERT_NE(variant, 0);
  EXPECT_NE(variant, plain);
  EXPECT_EQ(PrefGetCount(), 0);
  EXPECT_EQ(ScnGetLoaderRequest(), 0);
  EXPECT_EQ(BlockBytes(variant), BlockBytes(plain));
  const PhotoCacheSlot* a = PhoFindCacheSlot(PhoMakeKey(4, kHole, 3));
  const PhotoCacheSlot* b = PhoFindCacheSlot(PhoMakeKey(4, kHole, 3) | kPhoKeyViewFlag);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_NE(b->depth, 0);
  EXPECT_NE(b->depth, a->depth);
  EXPECT_EQ(BlockBytes(b->depth), BlockBytes(a->depth));

  // A new depth image for one variant reaches both.
  const std::vector<uint8_t> other = TestDepth(9);
  MemHandle depth = 0;
  u8* bytes = nullptr;
  ASSERT_EQ(MemAllocateMemory(static_cast<u32>(other.size()), &depth, &bytes, MID_PHOTO, 0), 0);
  std::memcpy(bytes, other.data(), other.size());
  ASSERT_EQ(PhoSetDepthBlock(depth, PhoMakeKey(4, kHole, 3)), 0);
  EXPECT_EQ(a->depth, depth);
  EXPECT_EQ(BlockBytes(b->depth), other);
}

TEST_F(PhotoCacheTest, ABackgroundLoadIsWaitedForWhenItMustBeShown) {
  OpenHole();
  const MemHandle picture = Load(5, 0);
  ASSERT_NE(picture, 0);
  EXPECT_EQ(PrefGetCount(), 1);
  EXPECT_NE(ScnGetLoaderRequest(), 0);
  EXPECT_EQ(ScnGetLoadingPicture(), picture);
  char name[256];
  ScnGetLoadingFileName(name, sizeof name);
  EXPECT_NE(std::strstr(name, "010005.JPG"), nullptr) << name;
  // The same photograph asked for again with waiting: the same block, finished.
  EXPECT_EQ(Load(5), picture);
  EXPECT_EQ(PrefGetCount(), 0);
  EXPECT_EQ(ScnGetLoadingPicture(), 0);
  ASSERT_NE(PhoFindCacheSlot(PhoMakeKey(5, kHole, 3))->depth, 0);
  // A load asked for while another runs finishes the first before it starts.
  Load(1, 0);
  Load(2, 0);
  EXPECT_EQ(PrefGetCount(), 1);
  ASSERT_NE(PhoFindCacheSlot(PhoMakeKey(1, kHole, 3)), nullptr);
  EXPECT_NE(PhoFindCacheSlot(PhoMakeKey(1, kHole, 3))->depth, 0);
  PhoFinishPendingLoad();
  EXPECT_NE(PhoFindCacheSlot(PhoMakeKey(2, kHole, 3))->depth, 0);
}

// ---- the step budget -----------------------------------------------------------------------

u64 g_nanos = 1'000'000'000;
void AdvanceTwoMs() { g_nanos += 2'000'000; }

TEST_F(PhotoCacheTest, ATenMillisecondBudgetSpreadsOneDecodeOverSeveralSteps) {
  OpenHole();
  os::SetTestClock(&g_nanos);
  jpg::SetBatchHookForTests(AdvanceTwoMs);
  const MemHandle picture = Load(6, 0);
  ASSERT_NE(picture, 0);
  const u16 request = ScnGetLoaderRequest();
  ASSERT_NE(request, 0);
  int steps = 0;
  int stepsLeavingDecodeUnderWay = 0;
  const u32 budget = static_cast<u32>(SysTicksFromMilliseconds(10));
  while (PrefGetState(request) == kPrefStatePending && steps < 1000) {
    const u64 before = g_nanos;
    PrefRunStep(SysGetTicks32() + budget);
    ++steps;
    // A step ends within its deadline, give or take the batch of rows that crossed it.
    EXPECT_LE(g_nanos - before, 12'000'000u) << "step " << steps;
    if (JpgIsDecoding() != 0) ++stepsLeavingDecodeUnderWay;
  }
  EXPECT_EQ(PrefGetState(request), kPrefStateEnded);
  EXPECT_GE(stepsLeavingDecodeUnderWay, 3);
  PhoFinishPendingLoad();
  EXPECT_EQ(PrefGetCount(), 0);
  EXPECT_NE(PhoFindCacheSlot(PhoMakeKey(6, kHole, 3))->depth, 0);
}

// ---- the slots ---------------------------------------------------------------------------------

TEST_F(PhotoCacheTest, FivePhotographsAreKeptAndTheOneUsedLongestAgoGoes) {
  OpenHole();
  EXPECT_EQ(PhoGetCacheSlotCount(), kPhoCacheSlotsLarge);
  os::SetTestClock(&g_nanos);
  std::vector<MemHandle> pictures;
  for (u16 photo = 1; photo <= 5; ++photo) {
    pictures.push_back(Load(photo));
    g_nanos += 5'000'000;
  }
  for (u16 photo = 1; photo <= 5; ++photo) {
    EXPECT_NE(PhoFindCacheSlot(PhoMakeKey(photo, kHole, 3)), nullptr) << photo;
  }
  // Photograph 1 is used again, so 2 is now the one used longest ago.
  EXPECT_EQ(Load(1), pictures[0]);
  g_nanos += 5'000'000;
  Load(6);
  EXPECT_EQ(PhoFindCacheSlot(PhoMakeKey(2, kHole, 3)), nullptr);
  for (u16 photo : {1, 3, 4, 5, 6}) {
    EXPECT_NE(PhoFindCacheSlot(PhoMakeKey(photo, kHole, 3)), nullptr) << photo;
  }
  // The keys name hole and course: the same number of another hole is another photograph.
  u16 slot = 0;
  const PhotoKey otherHole = PhoMakeKey(1, 2, 3);
  EXPECT_EQ(PhoLookupCache(&otherHole, &slot), 0);
}

TEST_F(SmallMachine, BelowMemoryClassFourTheCacheKeepsTwo) {
  OpenHole();
  ASSERT_LT(MemGetMemoryClass(), 4);
  EXPECT_EQ(PhoGetCacheSlotCount(), kPhoCacheSlotsSmall);
  os::SetTestClock(&g_nanos);
  for (u16 photo = 1; photo <= 3; ++photo) {
    Load(photo);
    g_nanos += 5'000'000;
  }
  EXPECT_EQ(PhoFindCacheSlot(PhoMakeKey(1, kHole, 3)), nullptr);
  EXPECT_NE(PhoFindCacheSlot(PhoMakeKey(2, kHole, 3)), nullptr);
  EXPECT_NE(PhoFindCacheSlot(PhoMakeKey(3, kHole, 3)), nullptr);
  EXPECT_EQ(PhoGetCacheSlot(2), nullptr);
}

TEST_F(PhotoCacheTest, DroppingAPictureNoSlotHoldsChangesNothing) {
  OpenHole();
  const MemHandle picture = Load(1);
  std::vector<PhotoCacheSlot> before;
  for (u16 i = 0; i < PhoGetCacheSlotCount(); ++i) before.push_back(*PhoGetCacheSlot(i));
  PhoDropCacheEntry(static_cast<MemHandle>(picture + 1));
  PhoDropCacheEntry(0);
  for (u16 i = 0; i < PhoGetCacheSlotCount(); ++i) {
    EXPECT_EQ(PhoGetCacheSlot(i)->picture, before[i].picture);
    EXPECT_EQ(PhoGetCacheSlot(i)->depth, before[i].depth);
  }
  // The holder of the picture takes it over: the cache forgets it and loads it anew.
  PhoDropCacheEntry(picture);
  MemHandle mine = picture;
  const MemHandle again = Load(1);
  EXPECT_NE(PhoFindCacheSlot(PhoMakeKey(1, kHole, 3))->picture, 0);
  EXPECT_EQ(BlockBytes(again), BlockBytes(mine));
  MemFreeMemory(&mine);
}

TEST_F(PhotoCacheTest, ARequestIsFilledForThePhotograph) {
  OpenHole();
  PhotoRequest request;
  request.width = 7;
  ASSERT_EQ(PhoFillRequestPlain(kHole, 3, &request), 0);
  EXPECT_EQ(request.width, 640);
  EXPECT_EQ(request.height, 480);
  EXPECT_EQ(request.pixelFormat, 6);
  EXPECT_EQ(request.picture, PhoFindCacheSlot(PhoMakeKey(3, kHole, 3))->picture);
  ASSERT_EQ(CrsLoadPhotoByNumber(3, &request), 0);
  PhotoKey current = 0;
  PhoGetCurrentKey(&current);
  EXPECT_EQ(current, PhoMakeKey(3, kHole, 3));
  // The current photograph's camera is slot 0.
  EXPECT_EQ(CamGetSlot(0)->eye.z, PhoGetCameraPtr(3)->eye.z);
}

// ---- damaged containers ----------------------------------------------------------------------

struct BadContainer {
  const char* name;
  int code;  // the exit code of the fatal error
  void (*damage)(Members* members);
  bool halfDataFile;  // the data file is cut short after the index is made
};

std::vector<uint8_t>* JpegOf(Members* members, int photo) {
  for (MkCrushMember& m : *members) {
    if (m.name == MemberName(photo, "JPG")) return &m.bytes;
  }
  return nullptr;
}

// The end of the JPEG segment with the marker (0xFF, marker), or the size when there is none.
size_t SegmentEnd(const std::vector<uint8_t>& j, uint8_t marker) {
  for (size_t i = 2; i + 3 < j.size(); ++i) {
    if (j[i] == 0xFF && j[i + 1] == marker) return i + 2 + ((j[i + 2] << 8) | j[i + 3]);
  }
  return j.size();
}

const BadContainer kBadContainers[] = {
    {"JPEG cut before its frame header", kErrJpegImage,
     [](Members* m) { JpegOf(m, 1)->resize(120); }, false},
    {"JPEG cut after its frame header", kErrJpegInit,
     [](Members* m) { JpegOf(m, 1)->resize(SegmentEnd(*JpegOf(m, 1), 0xC0)); }, false},
    {"JPEG cut inside its scan data", kErrJpegStrip,
     [](Members* m) { JpegOf(m, 1)->resize(JpegOf(m, 1)->size() / 2); }, false},
    {"JPEG of no picture at all", kErrJpegImage,
     [](Members* m) {
       std::vector<uint8_t>* j = JpegOf(m, 1);
       for (size_t i = 0; i < j->size(); ++i) (*j)[i] = static_cast<uint8_t>(i * 37 + 11);
     },
     false},
    {"JPEG with garbled headers", kErrJpegImage,
     [](Members* m) {
       std::vector<uint8_t>* j = JpegOf(m, 1);
       for (size_t i = 20; i < 400 && i < j->size(); ++i) (*j)[i] ^= 0x5A;
     },
     false},
    {"JPEG with garbled Huffman tables", kErrJpegInit,
     [](Members* m) {
       std::vector<uint8_t>* j = JpegOf(m, 1);
       const size_t end = SegmentEnd(*j, 0xC4);
       for (size_t i = end - 20; i < end; ++i) (*j)[i] = 0xFF;
     },
     false},
    {"JPEG member empty", kErrJpegImage, [](Members* m) { JpegOf(m, 1)->clear(); }, false},
    {"JPEG not 640 x 480", kErrJpegImage,
     [](Members* m) {
       std::vector<uint8_t> rgb(320 * 240 * 3, 90);
       MkEncodeJpeg(rgb.data(), 320, 240, 70, JpegOf(m, 1));
     },
     false},
    {"photograph missing from the container", kErrDecrusher,
     [](Members* m) { m->erase(m->begin()); }, false},
    {"depth image missing from the container", kErrDecrusher,
     [](Members* m) { m->erase(m->begin() + 2); }, false},
    {"data file shorter than its index", kErrReadFileNamed, [](Members*) {}, true},
};

constexpr size_t kBadContainerCount = sizeof kBadContainers / sizeof kBadContainers[0];

TEST_F(PhotoCacheTest, DamagedContainersEndTheLoadWithTheirError) {
  for (const BadContainer& bad : kBadContainers) {
    SCOPED_TRACE(bad.name);
    Members members = GoodMembers();
    bad.damage(&members);
    MkCrushFiles files;
    ASSERT_TRUE(MkBuildCrushByName(members, &files));
    if (bad.halfDataFile) files.data.resize(1000);
    ASSERT_TRUE(MkWriteCrushFiles(IndexPath(), DataPath(), files));
    EXPECT_FATAL(
        {
          HoleRecord* record = CrsGetHoleRecord();
          PhoLoadDatabase(kHole, &record->blocks[kCrsHoleBlockPhotoDatabase],
                          &record->photoCount);
          PhoInitCache();
          const PhotoKey key = PhoMakeKey(1, kHole, 3);
          MemHandle picture = 0;
          PhoLoadPhoto(&key, &picture, 1);
          std::exit(0);
        },
        bad.code);
  }
}

// The shutdown after a failed load lets go of the cache, which waits for loads under way: the
// failed one must not be among them. The program's shutdown is stood in for by a handler at exit;
// an alarm turns a hang into a death by signal instead of a stalled test.
TEST_F(PhotoCacheTest, TheShutdownAfterAFailedLoadDoesNotWaitForIt) {
  for (const BadContainer& bad : {kBadContainers[0], kBadContainers[2], kBadContainers[kBadContainerCount - 1]}) {
    SCOPED_TRACE(bad.name);
    Members members = GoodMembers();
    bad.damage(&members);
    MkCrushFiles files;
    ASSERT_TRUE(MkBuildCrushByName(members, &files));
    if (bad.halfDataFile) files.data.resize(1000);
    ASSERT_TRUE(MkWriteCrushFiles(IndexPath(), DataPath(), files));
    EXPECT_FATAL(
        {
          alarm(20);
          std::atexit([] { PhoFreeCache(); });
          HoleRecord* record = CrsGetHoleRecord();
          PhoLoadDatabase(kHole, &record->blocks[kCrsHoleBlockPhotoDatabase], &record->photoCount);
          PhoInitCache();
          const PhotoKey key = PhoMakeKey(1, kHole, 3);
          MemHandle picture = 0;
          PhoLoadPhoto(&key, &picture, 1);
          std::exit(0);
        },
        bad.code);
  }
}

TEST_F(PhotoCacheTest, AMissingContainerIsFatalNamingIt) {
  OpenHole();
  std::filesystem::remove(DataPath());
  EXPECT_FATAL(
      {
        const PhotoKey key = PhoMakeKey(1, kHole, 3);
        MemHandle picture = 0;
        PhoLoadPhoto(&key, &picture, 1);
        std::exit(0);
      },
      kErrOpenFileNamed);
  EXPECT_NE(CrashText().find("HOLE01.CMP"), std::string::npos) << CrashText();
}

}  // namespace
