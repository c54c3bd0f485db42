// The application over what only POSIX file systems have: a FIFO, a link onto itself.
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "app/app.h"
#include "test_support.h"

namespace talven::testing {
namespace {

class AppPosixTest : public SessionTest {
 protected:
  // A whole window-less run in a fresh session over the platform, as a new process makes
  // it; its exit code.
  int RunApp(const std::vector<std::string>& arguments) {
    Session fresh(platform, platform.RecordBoxes());
    CTALVENApp app(fresh, nullptr);
    app.InitInstance(arguments);
    return app.ExitInstance();
  }
};

// A missing file and a directory: app_test.cpp.
TEST_F(AppPosixTest, WindowlessRunsStopWhenTheSettingsFileCannotBeRead) {
  ASSERT_EQ(::mkfifo((dir / "fifo.ini").c_str(), 0644), 0);
  ASSERT_EQ(::symlink((dir / "loop.ini").c_str(), (dir / "loop.ini").c_str()), 0);
  for (const char* name : {"fifo.ini", "loop.ini"}) {
    for (const char* mode : {"-MAKE", "-VERIFY"}) {
      platform.stdoutText.clear();
      platform.appBoxes.clear();
      EXPECT_EQ(RunApp({mode, "-INI", dir / name}), kExitRunError) << name << " " << mode;
      EXPECT_EQ(platform.stdoutText,
                "Error :" + (dir / name) + "\nError: Settings file not found.\n")
          << name << " " << mode;
      // Only the run for scripts keeps from the box.
      EXPECT_EQ(platform.appBoxes.size(), std::string(mode) == "-MAKE" ? 1u : 0u);
    }
  }
  // Nothing was written from the defaults.
  EXPECT_FALSE(FileExists(dir / "talven.tbl"));
  EXPECT_FALSE(FileExists(dir / "check.tbl"));
}

}  // namespace
}  // namespace talven::testing
