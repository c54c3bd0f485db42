// The talven program started as a process, where the POSIX program alone behaves so: it may
// run where no display is, its language follows LANG, and its instance guard is a lock in
// XDG_RUNTIME_DIR that another process can hold. (On Windows the guard is a named mutex of
// the desktop session: see program_win32_test.cpp.)
#include <string>
#include <vector>

#include "app/application.h"
#include "platform/platform.h"
#include "make_cli_fixture.h"
#include "test_support.h"

namespace talven::testing {
namespace {

class MakeCliPosixTest : public MakeCliTest {};

TEST_F(MakeCliPosixTest, FailurePrintsThePathThenTheMessageAndEnds253) {
  WriteFile(dir / "talven.ini", "[CheckFiles]\n1=bin/tool.exe\n2=gone.exe\n3=data/values.txt\n");
  struct Case {
    std::string lang;
    std::string message;
  } cases[] = {
      {"C", "Error: Open Exe."},
      {"ja_JP.UTF-8", "EXEﾌｧｲﾙのｵｰﾌﾟﾝ時にｴﾗｰが起きました。"},
  };
  for (const Case& c : cases) {
    ProcessResult o = Talven({"-MAKE", "-INI", dir / "talven.ini"}, "/", c.lang);
    EXPECT_TRUE(o.exited);
    EXPECT_EQ(o.exitCode, 253);
    EXPECT_EQ(o.out, "Error :" + (dir / "gone.exe") + "\n" + c.message + "\n");
    // No table that a check could read as one of no records.
    EXPECT_FALSE(FileExists(dir / "talven.tbl"));
    EXPECT_EQ(TemporaryFilesIn(dir.path()), std::vector<std::string>{});
  }
}

// A start that asks for the dialog where none can be shown checked nothing: a misspelt flag
// must not pass for a check that went well.
TEST_F(MakeCliPosixTest, WithoutMakeAndWithoutDisplayItEndsWithRunError) {
  WriteFile(dir / "talven.ini", "[CheckFiles]\n1=data/values.txt\n");
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, {"-MAKEX", "-INI", "talven.ini"}, {"plain\""},
        {"--verify", "-INI", "talven.ini"}, {"-VERFY", "-INI", "talven.ini"}}) {
    ProcessResult o = Talven(arguments, dir.path());
    EXPECT_TRUE(o.exited);
    EXPECT_EQ(o.exitCode, 253);
    EXPECT_EQ(o.out, "");
    EXPECT_NE(o.err.find("the dialog cannot be shown here"), std::string::npos) << o.err;
    EXPECT_FALSE(FileExists(dir / "talven.tbl"));
  }
}

TEST_F(MakeCliPosixTest, SecondInstanceIsRefusedWhileTheFirstHoldsTheGuard) {
  WriteFile(dir / "talven.ini", "[CheckFiles]\n1=data/values.txt\n");
  NativePlatformOptions options;
  options.guardDirectory = dir / "run";
  std::unique_ptr<Platform> firstOwner = CreateNativePlatform(options);
  Platform& first = *firstOwner;
  bool held = false;
  std::unique_ptr<NamedGuard> guard = first.TakeGuard(kInstanceGuard, &held);
  ASSERT_NE(guard, nullptr);
  ProcessResult o = Talven({"-MAKE", "-INI", "talven.ini"}, dir.path());
  EXPECT_TRUE(o.exited);
  EXPECT_EQ(o.exitCode, 253);
  EXPECT_EQ(o.out, "This Application is already invoked.\n");
  EXPECT_FALSE(FileExists(dir / "talven.tbl"));
  // The first instance is undisturbed and still holds its guard.
  EXPECT_TRUE(GuardHeldElsewhere(*CreateNativePlatform(options), kInstanceGuard));

  guard.reset();
  o = Talven({"-MAKE", "-INI", "talven.ini"}, dir.path());
  EXPECT_EQ(o.exitCode, 0);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(ReadFile(dir / "talven.tbl").size(), 4u + 54 + 1 + values.size() / 1024);
}

}  // namespace
}  // namespace talven::testing
