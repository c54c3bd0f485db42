// The talven program itself: where no display is available it never needs Qt.
#include "test_support.h"
#include "ui_support.h"

namespace talven::testing {
namespace {

// No display; the guards in the scratch directory, so a running talven does not interfere.
EnvChanges Headless(const TempDir& dir) {
  return {{"DISPLAY", ""},
          {"WAYLAND_DISPLAY", ""},
          {"QT_QPA_PLATFORM", ""},
          {"XDG_RUNTIME_DIR", dir / ".guards"},
          {"LANG", "C"},
          {"LC_ALL", ""},
          {"LC_MESSAGES", ""}};
}

class ProgramTest : public SessionTest {
 protected:
  ProgramTest() {
    WriteFile(dir / "a.txt", "alpha\n");
    WriteFile(dir / "talven.ini", "[Program]\nName=Sample Tool\n[CheckFiles]\n1=a.txt\n");
  }
};

TEST_F(ProgramTest, DialogRunWithoutDisplayEndsWithOneLineAndZero) {
  ProcessResult r = RunProcess({TalvenProgram(), "-INI", dir / "talven.ini"}, Headless(dir));
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exitCode, 0);
  ASSERT_FALSE(r.out.empty());
  EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << r.out;  // exactly one line
  EXPECT_NE(r.out.find("-MAKE"), std::string::npos);
}

TEST_F(ProgramTest, WindowlessRunsWorkWithoutDisplay) {
  ProcessResult make = RunProcess({TalvenProgram(), "-MAKE", "-INI", dir / "talven.ini"},
                                  Headless(dir));
  EXPECT_EQ(make.signal, 0);
  EXPECT_EQ(make.exitCode, 0);
  EXPECT_TRUE(FileExists(dir / "talven.tbl"));
  ProcessResult verify = RunProcess({TalvenProgram(), "-VERIFY", "-INI", dir / "talven.ini"},
                                    Headless(dir));
  EXPECT_EQ(verify.signal, 0);
  EXPECT_EQ(verify.exitCode, 255);  // -1: passed
  EXPECT_EQ(verify.out.rfind("Check is finished. << Integrity Check Passed >>\n", 0), 0u);

  // An error without a window goes to standard output; there is no box to show.
  ::unlink((dir / "talven.tbl").c_str());
  ProcessResult failed = RunProcess({TalvenProgram(), "-VERIFY", "-INI", dir / "talven.ini"},
                                    Headless(dir));
  EXPECT_EQ(failed.signal, 0);
  EXPECT_NE(failed.out.find("Error: Open Check Table.\n"), std::string::npos);
}

TEST_F(ProgramTest, SecondInstanceWithoutDisplayPrintsMessage102) {
  bool held = false;
  // The instance guard, as a running talven holds it.
  PosixPlatformOptions options;
  options.guardDirectory = dir / ".guards";
  PosixPlatform other(options);
  auto guard = other.TakeGuard("VESTORIA_PROGRAM_CHECK", &held);
  ASSERT_TRUE(guard);
  ProcessResult r = RunProcess({TalvenProgram(), "-MAKE", "-INI", dir / "talven.ini"},
                               Headless(dir));
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "This Application is already invoked.\n");
  EXPECT_FALSE(FileExists(dir / "talven.tbl"));
}

}  // namespace
}  // namespace talven::testing
