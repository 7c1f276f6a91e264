// The exception filter and its call-stack dump, fed hand-made exception records and frame
// chains, and the process and module lists.
#include "core/crash.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "support/process.h"

namespace {

using testsupport::ReadFile;

// A stand-in for a function of the program: its address lies in the program's own code.
__attribute__((noinline)) int OwnFunction(int x) { return x * 3 + 1; }

uintptr_t OwnCodeAddress(int offset) {
  return reinterpret_cast<uintptr_t>(&OwnFunction) + static_cast<uintptr_t>(offset);
}

std::string Hex(uintptr_t value) {
  char text[32];
  std::snprintf(text, sizeof(text), "%0*llX", static_cast<int>(2 * sizeof(value)),
                static_cast<unsigned long long>(value));
  return text;
}

class CrashFilter : public ::testing::Test {
 protected:
  void SetUp() override {
    os::PrepareFaultReport();
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_.path());
  }
  void TearDown() override { std::filesystem::current_path(previous_); }

  // Frames laid out as the frame-pointer chain is: the caller's frame, then the return address.
  struct Frame {
    uintptr_t next;
    uintptr_t returnAddress;
  };

  testsupport::TempFolder folder_;
  std::filesystem::path previous_;
};

TEST_F(CrashFilter, AccessViolationWithoutParametersGivesNoDump) {
  os::FaultRecord record;
  record.code = os::kFaultAccessViolation;
  record.address = 0x1234;
  record.parameterCount = 1;
  os::FaultContext context;
  const os::FaultPointers pointers{&record, &context};
  EXPECT_EQ(SysExceptionFilter(&pointers), 0);
  const std::string expected = "An Exception Occurred : C0000005\n   at Address : " + Hex(0x1234) +
                               "\nException has insufficient parameters";
  EXPECT_EQ(ReadFile("error.txt"), expected);
  EXPECT_STREQ(SysGetExceptionReport(), expected.c_str());
}

TEST_F(CrashFilter, NestedRecordsAreReportedOutermostFirst) {
  os::FaultRecord inner;
  inner.code = os::kFaultIllegalInstruction;
  inner.address = 0xABCDEF;
  os::FaultRecord outer;
  outer.code = os::kFaultIntegerDivide;
  outer.address = 0x10;
  outer.nested = &inner;
  os::FaultContext context;
  const os::FaultPointers pointers{&outer, &context};
  SysExceptionFilter(&pointers);
  EXPECT_EQ(ReadFile("error.txt"), "An Exception Occurred : C0000094\n   at Address : " + Hex(0x10) +
                                       "\nAn Exception Occurred : C000001D\n   at Address : " +
                                       Hex(0xABCDEF) + "\n");
}

TEST_F(CrashFilter, CallStackStopsAtTenLinesAnUnreadableFrameOrForeignCode) {
  // Twelve frames, each returning into the program's own code.
  Frame frames[12];
  for (int i = 0; i < 12; ++i) {
    frames[i].next = i + 1 < 12 ? reinterpret_cast<uintptr_t>(&frames[i + 1]) : 0;
    frames[i].returnAddress = OwnCodeAddress(i);
  }
  os::FaultContext context;
  context.framePointer = reinterpret_cast<uintptr_t>(&frames[0]);
  os::FaultRecord record;
  record.code = os::kFaultAccessViolation;
  record.parameterCount = 2;
  const os::FaultPointers pointers{&record, &context};
  SysExceptionFilter(&pointers);
  std::string dump = "Call stack dump :\n";
  for (int i = 0; i < 10; ++i) dump += "  From : " + Hex(OwnCodeAddress(i)) + "\n";
  const std::string report = ReadFile("error.txt");
  ASSERT_NE(report.find("Call stack dump :"), std::string::npos);
  EXPECT_EQ(report.substr(report.find("Call stack dump :")), dump);

  // The fourth frame points at memory that cannot be read: three lines.
  frames[2].next = 16;
  SysExceptionFilter(&pointers);
  EXPECT_EQ(std::string(SysGetExceptionReport()).substr(report.find("Call stack dump :")),
            "Call stack dump :\n  From : " + Hex(OwnCodeAddress(0)) + "\n  From : " +
                Hex(OwnCodeAddress(1)) + "\n  From : " + Hex(OwnCodeAddress(2)) + "\n");

  // The second frame returns into something that is not the program's code (the stack).
  frames[2].next = reinterpret_cast<uintptr_t>(&frames[3]);
  frames[1].returnAddress = reinterpret_cast<uintptr_t>(&frames[5]);
  SysExceptionFilter(&pointers);
  EXPECT_EQ(std::string(SysGetExceptionReport()).substr(report.find("Call stack dump :")),
            "Call stack dump :\n  From : " + Hex(OwnCodeAddress(0)) + "\n");
}

TEST_F(CrashFilter, TheProbeTellsReadableMemoryFromUnreadable) {
  int value = 5;
  EXPECT_TRUE(os::CanReadMemory(&value, sizeof(value)));
  EXPECT_FALSE(os::CanReadMemory(reinterpret_cast<const void*>(16), 8));
  // Many probes in a row must not fill the probe's pipe.
  for (int i = 0; i < 20000; ++i) ASSERT_TRUE(os::CanReadMemory(&value, sizeof(value)));
  EXPECT_TRUE(os::IsOwnCode(OwnCodeAddress(0)));
  EXPECT_FALSE(os::IsOwnCode(reinterpret_cast<uintptr_t>(&value)));
}

TEST(Toolhelp, ProcessAndModuleListsComeFromProc) {
  EXPECT_EQ(SysToolhelpLoad(), 1);
  EXPECT_EQ(SysToolhelpListProcesses(), 1);
  unsigned char entry[os::kModuleEntrySize];
  std::memset(entry, 0xEE, sizeof(entry));
  ASSERT_EQ(SysToolhelpFindModule(static_cast<u32>(getpid()), 1, entry, sizeof(entry)), 1);
  EXPECT_EQ(entry[0] | entry[1] << 8, 548);
  EXPECT_EQ(entry[4], 1);
  EXPECT_EQ(entry[8] | entry[9] << 8 | entry[10] << 16 | entry[11] << 24, getpid());
  EXPECT_EQ(entry[284], '/');
  // Only the asked-for bytes are copied.
  unsigned char part[8];
  std::memset(part, 0xEE, sizeof(part));
  ASSERT_EQ(SysToolhelpFindModule(static_cast<u32>(getpid()), 1, part, 4), 1);
  EXPECT_EQ(part[4], 0xEE);
  EXPECT_EQ(SysToolhelpFindModule(static_cast<u32>(getpid()), 100000, entry, sizeof(entry)), 0);
  EXPECT_EQ(SysToolhelpFindModule(0x7FFFFFF0, 1, entry, sizeof(entry)), 0);
}

}  // namespace
