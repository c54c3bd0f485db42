// What the Windows tests share: a scratch folder, whole-file reads and writes through the
// wide calls, and real processes started and waited for. This file also holds the Windows
// half of what test_support.h declares "Per system".
#pragma once

#include <cstdint>
#include <string>

#include "test_support.h"

namespace talven::testing {

// A scratch folder under the user's temporary folder, removed with its contents.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  // path() + "\" + name
  std::string operator/(const std::string& name) const { return path_ + "\\" + name; }

 private:
  std::string path_;
};

// Names are in the ANSI code page, as the tool keeps them. Writers share the file with
// readers and writers, as the tool's own opens do.
void WriteBytes(const std::string& path, const std::string& bytes);
std::string ReadBytes(const std::string& path);  // "<missing>" when it cannot be read
bool Exists(const std::string& path);

// True under wine, whose ntdll exports its version.
bool RunningUnderWine();

// The folder of the running test program, with a trailing '\': the build puts talven.exe,
// the sample component and the test helper there.
std::string ProgramDirectory();

// Runs a command line as it stands; RunProcess of test_support.h quotes its arguments into
// one and calls this.
ProcessResult RunCommandLine(const std::string& commandLine, const RunOptions& options = {});

}  // namespace talven::testing
