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

// Every option counts: a blank, a dash and the whole word up to a blank or the end of the line.
const CommandLineCase kCommandLines[] = {
    {"teemark -WirePlay", 1, 0, 0},
    {"teemark -wireplay ", 1, 0, 0},         // a trailing blank ends the word
    {"teemark -nosound -log", 0, 0, 1},      // "log" does nothing, "nosound" still counts
    {"teemark -nosound -wireplay", 1, 0, 1},
    {"teemark -automsg -NOSOUND -wireplay", 1, 1, 1},
    {"teemark -wireplay -bogus -automsg", 1, 1, 0},  // an unknown word is passed over
    {"-wireplay", 0, 0, 0},                  // a dash at the start has no blank before it
    {"teemark -NOSOUND", 0, 0, 1},
    {"teemark -automsg", 0, 1, 0},
    {"teemark  -wireplay", 1, 0, 0},
    {"teemark -wire", 0, 0, 0},
    {"teemark -wireplays -nosoundx", 0, 0, 0},  // a longer word is another word
    {"teemark -nosound-wireplay", 0, 0, 0},     // no blank before the second dash
    {"teemark wireplay", 0, 0, 0},
    {"teemark -", 0, 0, 0},
    {"", 0, 0, 0},
};

TEST(CommandLine, EveryOptionOnTheLineIsRecognised) {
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
