#include <gtest/gtest.h>

#include "core/automsg.h"
#include "core/entry.h"
#include "platform/system.h"

namespace {

struct CommandLineCase {
  const char* line;
  u16 noIntro;
  u16 autoMsg;
  u16 noSound;
};

// An option counts only when the rest of the line after its dash is exactly the word.
const CommandLineCase kCommandLines[] = {
    {"teemark -WirePlay", 1, 0, 0},
    {"teemark -wireplay ", 0, 0, 0},       // a trailing blank is part of the rest of the line
    {"teemark -nosound -log", 0, 0, 0},    // only "log" ends the line, and it does nothing
    {"teemark -nosound -wireplay", 1, 0, 0},
    {"-wireplay", 0, 0, 0},                // a dash at the start has no blank before it
    {"teemark -NOSOUND", 0, 0, 1},
    {"teemark -automsg", 0, 1, 0},
    {"teemark  -wireplay", 1, 0, 0},
    {"teemark -wire", 0, 0, 0},
    {"teemark wireplay", 0, 0, 0},
    {"teemark -", 0, 0, 0},
    {"", 0, 0, 0},
};

TEST(CommandLine, OptionIsRecognisedOnlyWhenItEndsTheLine) {
  for (const CommandLineCase& c : kCommandLines) {
    ClearCommandLineFlags();
    std::string line = c.line;
    char* argv[] = {line.data()};
    os::SetCommandLine(1, argv);
    ParseCommandLine();
    EXPECT_EQ(GetWireplayFlag(), c.noIntro) << '"' << c.line << '"';
    EXPECT_EQ(AutoMsgIsEnabled(), c.autoMsg) << '"' << c.line << '"';
    EXPECT_EQ(GetNoSoundFlag(), c.noSound) << '"' << c.line << '"';
  }
}

TEST(CommandLine, ArgumentsAreJoinedWithSingleBlanks) {
  std::string a = "teemark", b = "-nosound";
  char* argv[] = {a.data(), b.data()};
  os::SetCommandLine(2, argv);
  EXPECT_EQ(os::GetCommandLine(), "teemark -nosound");
}

TEST(CommandLine, NoSoundSetterStoresOnlyUnderAZeroCondition) {
  ClearCommandLineFlags();
  SetNoSoundFlag(1, 1);
  EXPECT_EQ(GetNoSoundFlag(), 0);
  SetNoSoundFlag(0, 1);
  EXPECT_EQ(GetNoSoundFlag(), 1);
}

}  // namespace
