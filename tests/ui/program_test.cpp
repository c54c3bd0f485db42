// The talven program itself: where no display is available it never needs Qt.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>


#include "test_support.h"
#include "platform/display.h"
#include "ui_support.h"

namespace talven::testing {
namespace {

// No display; the guards in the scratch directory, so a running talven does not interfere.
EnvChanges Headless(const TempDir& dir) {
  return {{"DISPLAY", ""},         {"WAYLAND_DISPLAY", ""},
          {"QT_QPA_PLATFORM", ""}, {"XDG_RUNTIME_DIR", dir / ".guards"},
          {"LANG", "C"},           {"LC_ALL", ""},
          {"LC_MESSAGES", ""}};
}

class ProgramTest : public HarnessTest {
 protected:
  ProgramTest() {
    WriteFile(dir / "a.txt", "alpha\n");
    WriteFile(dir / "talven.ini", "[Program]\nName=Sample Tool\n[CheckFiles]\n1=a.txt\n");
  }
};

TEST_F(ProgramTest, DialogRunWithoutDisplayEndsWithOneLineAndRunError) {
  ProcessResult r = RunProcess({TalvenProgram(), "-INI", dir / "talven.ini"}, Headless(dir));
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exitCode, 253);
  EXPECT_EQ(r.out, "");
  ASSERT_FALSE(r.err.empty());
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;  // exactly one line
  EXPECT_NE(r.err.find("-MAKE"), std::string::npos);
}

TEST_F(ProgramTest, WindowlessRunsWorkWithoutDisplay) {
  ProcessResult make =
      RunProcess({TalvenProgram(), "-MAKE", "-INI", dir / "talven.ini"}, Headless(dir));
  EXPECT_EQ(make.signal, 0);
  EXPECT_EQ(make.exitCode, 0);
  EXPECT_TRUE(FileExists(dir / "talven.tbl"));
  ProcessResult verify =
      RunProcess({TalvenProgram(), "-VERIFY", "-INI", dir / "talven.ini"}, Headless(dir));
  EXPECT_EQ(verify.signal, 0);
  EXPECT_EQ(verify.exitCode, 255);  // -1: passed
  EXPECT_EQ(verify.out.rfind("Check is finished. << Integrity Check Passed >>\n", 0), 0u);

  // An error without a window goes to standard output; there is no box to show.
  ::unlink((dir / "talven.tbl").c_str());
  ProcessResult failed =
      RunProcess({TalvenProgram(), "-VERIFY", "-INI", dir / "talven.ini"}, Headless(dir));
  EXPECT_EQ(failed.signal, 0);
  EXPECT_NE(failed.out.find("Error: Open Check Table.\n"), std::string::npos);
}

// The window-less runs never load a GUI library, even where a display is available; the
// dialog run loads its module, from beside the program, and shows the dialog.
TEST_F(ProgramTest, OnlyTheDialogRunLoadsTheWindowSystem) {
  EnvChanges env = Headless(dir);
  env["QT_QPA_PLATFORM"] = "offscreen";
  env["LD_DEBUG"] = "files";
  for (const char* mode : {"-MAKE", "-VERIFY"}) {
    ProcessResult r = RunProcess({TalvenProgram(), mode, "-INI", dir / "talven.ini"}, env);
    EXPECT_EQ(r.signal, 0) << mode;
    EXPECT_EQ(r.err.find("libQt6"), std::string::npos) << mode;
    EXPECT_EQ(r.err.find("libtalven-dialog"), std::string::npos) << mode;
    EXPECT_NE(r.err.find("libc.so"), std::string::npos) << "the loader reported nothing";
  }
  // With a display the dialog run loads the module and waits in the dialog.
  env.erase("LD_DEBUG");
  RunOptions options;
  options.environment = env;
  StartedProcess dialog({TalvenProgram(), "-INI", dir / "talven.ini"}, options);
  ASSERT_TRUE(dialog.started());
  auto mapsHold = [&dialog](const std::string& what) {
    return ReadFile("/proc/" + std::to_string(dialog.id()) + "/maps").find(what) !=
           std::string::npos;
  };
  EXPECT_TRUE(
      WaitUntil([&] { return mapsHold("libtalven-dialog.so") && mapsHold("libQt6Widgets"); }));
  dialog.Stop();
}

TEST_F(ProgramTest, SecondInstanceWithoutDisplayPrintsMessage102) {
  bool held = false;
  // The instance guard, as a running talven holds it.
  NativePlatformOptions options;
  options.guardDirectory = dir / ".guards";
  std::unique_ptr<Platform> otherOwner = CreateNativePlatform(options);
  Platform& other = *otherOwner;
  auto guard = other.TakeGuard("VESTORIA_PROGRAM_CHECK", &held);
  ASSERT_TRUE(guard);
  ProcessResult r =
      RunProcess({TalvenProgram(), "-MAKE", "-INI", dir / "talven.ini"}, Headless(dir));
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exitCode, 253);
  EXPECT_EQ(r.out, "This Application is already invoked.\n");
  EXPECT_FALSE(FileExists(dir / "talven.tbl"));
}

// --help and --version answer before anything else: without a display, while another
// instance holds the guard, and without running what follows them.
TEST_F(ProgramTest, HelpAndVersionAnswerBeforeAnythingElse) {
  NativePlatformOptions options;
  options.guardDirectory = dir / ".guards";
  std::unique_ptr<Platform> otherOwner = CreateNativePlatform(options);
  Platform& other = *otherOwner;
  bool held = false;
  auto guard = other.TakeGuard("VESTORIA_PROGRAM_CHECK", &held);
  ASSERT_TRUE(guard);
  const std::vector<std::string> talvenWords = {"-MAKE", "-VERIFY",   "-INI", "-RESULT",
                                                "-JSON", "-STATUS",   "-QUIET", "-CHK",
                                                "-AUTO", "-PROJECT",  "--version", "255",
                                                "254",   "253",       "talven(1)"};
  struct Case {
    std::vector<std::string> argv;
    std::string firstLine;
    std::vector<std::string> mentions;
  } cases[] = {
      {{TalvenProgram(), "--help"}, "usage: talven [-MAKE] [-VERIFY]", talvenWords},
      {{TalvenProgram(), "--help", "-MAKE", "-INI", dir / "talven.ini"},
       "usage: talven [-MAKE] [-VERIFY]",
       talvenWords},
      {{TalvenProgram(), "--version", "-MAKE"}, "talven " TALVEN_VERSION, {}},
      {{ViewProgram(), "--help"},
       "usage: talven-view [--print] [--failed] [--] <check-result file>",
       {"--print", "--version", "0  ", "1  ", "2  "}},
      {{ViewProgram(), "--version"}, "talven-view " TALVEN_VERSION, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argv[0] + " " + c.argv[1]);
    ProcessResult r = RunProcess(c.argv, Headless(dir));
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')).rfind(c.firstLine, 0), 0u) << r.out;
    for (const std::string& word : c.mentions) {
      EXPECT_NE(r.out.find(word), std::string::npos) << word;
    }
  }
  EXPECT_FALSE(FileExists(dir / "talven.tbl"));  // the -MAKE after them did not run
}

// Anywhere but first, --help is a single-dash flag like any unknown one: it is ignored.
TEST_F(ProgramTest, HelpLaterOnTheCommandLineChangesNothing) {
  ProcessResult r =
      RunProcess({TalvenProgram(), "-MAKE", "-INI", dir / "talven.ini", "--help"}, Headless(dir));
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out.find("usage"), std::string::npos) << r.out;
  EXPECT_TRUE(FileExists(dir / "talven.tbl"));
}

// A DISPLAY that names no reachable X server counts as no display: the window system would
// end the process, so talven runs without a window instead.
TEST_F(ProgramTest, UnreachableDisplayCountsAsNone) {
  EnvChanges env = Headless(dir);
  for (auto& [name, value] : env) {
    if (name == "DISPLAY") value = ":9731";
  }
  ProcessResult make = RunProcess({TalvenProgram(), "-MAKE", "-INI", dir / "talven.ini"}, env);
  EXPECT_EQ(make.signal, 0);
  EXPECT_EQ(make.exitCode, 0);
  ::unlink((dir / "a.txt").c_str());
  ProcessResult failed = RunProcess({TalvenProgram(), "-MAKE", "-INI", dir / "talven.ini"}, env);
  EXPECT_EQ(failed.signal, 0);
  EXPECT_EQ(failed.exitCode, 253);
  EXPECT_EQ(failed.out, "Error :" + (dir / "a.txt") + "\nError: Open Exe.\n");
  ProcessResult dialog = RunProcess({TalvenProgram(), "-INI", dir / "talven.ini"}, env);
  EXPECT_EQ(dialog.signal, 0);
  EXPECT_EQ(dialog.exitCode, 253);
  EXPECT_NE(dialog.err.find("the dialog cannot be shown here"), std::string::npos);
}

// A platform that draws nowhere (offscreen, minimal) serves the dialog's tests, but a
// window-less run must not wait there on a message box nobody can see.
TEST_F(ProgramTest, WindowlessErrorsNeverWaitOnAnInvisibleBox) {
  for (const char* platformName : {"offscreen", "minimal"}) {
    EnvChanges env = Headless(dir);
    for (auto& [name, value] : env) {
      if (name == "QT_QPA_PLATFORM") value = platformName;
    }
    for (const char* mode : {"-MAKE", "-VERIFY"}) {
      ProcessResult failed = RunProcess({TalvenProgram(), mode, "-INI", dir / "none.ini"}, env);
      EXPECT_FALSE(failed.timedOut) << platformName << mode;
      EXPECT_EQ(failed.exitCode, 253) << platformName << mode;
      EXPECT_EQ(failed.out, "Error :" + (dir / "none.ini") + "\nError: Settings file not found.\n")
          << platformName << mode;
    }
  }
}

TEST(DisplayTest, X11DisplayAnswersOnlyWhereAServerListens) {
  EXPECT_FALSE(X11DisplayAnswers(""));
  EXPECT_FALSE(X11DisplayAnswers("nonsense"));
  EXPECT_FALSE(X11DisplayAnswers(":9731"));
  EXPECT_FALSE(X11DisplayAnswers("unix:9731.0"));
  // A listening socket on 127.0.0.1, port 6000 + n, stands in for a TCP X server.
  int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  int number = -1;
  for (int n = 900; n < 1000 && number < 0; ++n) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(6000 + n));
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) number = n;
  }
  ASSERT_GE(number, 0);
  ASSERT_EQ(::listen(listener, 4), 0);
  EXPECT_TRUE(X11DisplayAnswers("127.0.0.1:" + std::to_string(number) + ".0"));
  ::close(listener);
  EXPECT_FALSE(X11DisplayAnswers("127.0.0.1:" + std::to_string(number)));
}

}  // namespace
}  // namespace talven::testing
