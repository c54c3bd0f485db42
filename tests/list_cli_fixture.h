// The fixture of the tests that start talven-list as a process over real trees of files, and
// take the list it writes through real making and checking runs of talven.
#pragma once

#include <string>
#include <vector>

#include "test_support.h"

namespace talven::testing {

class ListCliTest : public ::testing::Test {
 protected:
  ListCliTest() { MakePrivateDirectory(dir / "run"); }

  ProcessResult List(const std::vector<std::string>& arguments, const std::string& cwd = {}) {
    std::vector<std::string> argv{BuiltProgram("talven-list")};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    RunOptions options;
    options.workingDirectory = cwd.empty() ? dir.path() : cwd;
    return RunProcess(argv, options);
  }
  ProcessResult Talven(const std::vector<std::string>& arguments, const std::string& cwd = "/") {
    return RunTalven(arguments, {cwd, dir / "run"});
  }
  // The exit status of a window-less check as a process sees it.
  static int Status(int code) { return ExitCodeSeen(code); }
  // The name a list gives a folder outside the settings file's folder (or that folder
  // itself): its path from the root, on Windows without the drive.
  static std::string FromRoot(const std::string& fullPath) {
    return kWindows ? fullPath.substr(2) : fullPath;
  }

  TempDir dir;
};

}  // namespace talven::testing
