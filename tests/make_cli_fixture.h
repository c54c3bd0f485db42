// The fixture of the tests that start the talven program for a making run: a program and
// a data file below a scratch directory, with a fixed last-write time, and the runtime
// directory of the guards.
#pragma once

#include <random>
#include <string>
#include <vector>

#include "test_support.h"

namespace talven::testing {

class MakeCliTest : public ::testing::Test {
 protected:
  MakeCliTest() {
    MakePrivateDirectory(dir / "run");  // the runtime directory of the guards
    for (const char* name : {"bin", "data", "out"}) MakeDirectory(dir / name);
    std::mt19937 random(42);
    tool.resize(2500);
    for (char& c : tool) c = static_cast<char>(random());
    values = "1,2,3\n4,5,6\n";
    WriteFile(dir / "bin/tool.exe", tool);
    WriteFile(dir / "data/values.txt", values);
    for (const char* name : {"bin/tool.exe", "data/values.txt"}) {
      SetLastWriteTime(dir / name, kSeconds, 250000000);
    }
  }

  ProcessResult Talven(const std::vector<std::string>& arguments, const std::string& cwd,
                       const std::string& lang = "C", const std::string& tz = "UTC0") {
    return RunTalven(arguments, {cwd, dir / "run", lang, tz});
  }

  static constexpr int64_t kSeconds = 1338800701;  // 2012-06-04 09:05:01 UTC
  static constexpr FileTime kUtc = (kSeconds + 11644473600ULL) * 10000000ULL + 2500000ULL;

  TempDir dir;
  std::string tool, values;
};

}  // namespace talven::testing
