// The test support's process runner on Windows: each argument reaches the child's C run time
// as it was given, whatever blanks, quotes and backslashes it holds; the environment changes
// and the working directory arrive; standard output and standard error come back apart.
#include <windows.h>

#include <string>
#include <vector>

#include "test_support.h"
#include "win32_test_support.h"

namespace talven::testing {
namespace {

TEST(Win32RunProcessTest, ArgumentsArriveAsGiven) {
  const std::vector<std::string> arguments = {
      "plain",     "two words", "",          "tab\there", "quote\"inside", "\"",
      "tail\\",    "tail\\\\",  "a\\\"b",    "a\\\\\"b",  "\\\\server\\share\\", "-INI",
      "C:\\x y\\", "100%",      "^caret",    "&amp;",
  };
  std::vector<std::string> argv = {BuiltProgram("talven_test_helper"), "args"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  ProcessResult r = RunProcess(argv);
  ASSERT_TRUE(r.started);
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.exitCode, static_cast<int>(arguments.size()));
  std::string expected;
  for (const std::string& a : arguments) expected += "[" + a + "]";
  EXPECT_EQ(r.out, StdoutText(expected + "\n-\n"));
  EXPECT_EQ(r.err, "to standard error");
}

TEST(Win32RunProcessTest, EnvironmentAndWorkingDirectory) {
  TempDir dir;
  RunOptions options;
  options.workingDirectory = dir.path();
  options.environment = {{"TALVEN_PROBE", "set here"}};
  ProcessResult r =
      RunProcess({BuiltProgram("talven_test_helper"), "touch", "made-here"}, options);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(FileExists(dir / "made-here"));

  for (bool clean : {false, true}) {
    options.cleanEnvironment = clean;
    r = RunProcess({BuiltProgram("talven_test_helper"), "args"}, options);
    EXPECT_EQ(r.out, StdoutText("\nset here\n")) << clean;
  }
  // This process's own variable is inherited, unless the environment starts clean or the
  // change removes it (an empty value).
  ASSERT_TRUE(::SetEnvironmentVariableW(L"TALVEN_PROBE", L"inherited"));
  struct Case {
    bool clean;
    EnvChanges changes;
    std::string seen;
  } cases[] = {
      {false, {}, "inherited"},
      {true, {}, "-"},
      {false, {{"TALVEN_PROBE", ""}}, "-"},
      {false, {{"talven_probe", "names ignore case"}}, "names ignore case"},
  };
  for (const Case& c : cases) {
    options.cleanEnvironment = c.clean;
    options.environment = c.changes;
    r = RunProcess({BuiltProgram("talven_test_helper"), "args"}, options);
    EXPECT_EQ(r.out, StdoutText("\n" + c.seen + "\n")) << c.seen;
  }
  ::SetEnvironmentVariableW(L"TALVEN_PROBE", nullptr);
}

}  // namespace
}  // namespace talven::testing
