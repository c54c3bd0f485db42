// The Linux backend of the platform layer.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace talven {

struct PosixPlatformOptions {
  // The directories that "<Win>" and "<Win.Sys>" stand for.
  std::string windowsDirectory = "/etc";
  std::string systemDirectory = "/usr/lib";
  // The one place the outside component is loaded from. Fixed when the program is built;
  // never looked up in the current directory or a search path.
  std::string componentLibrary;
  // Where the named guards live; empty: the user's runtime directory.
  std::string guardDirectory;
};

class PosixPlatform : public Platform {
 public:
  PosixPlatform();
  explicit PosixPlatform(PosixPlatformOptions options);

  // The message box that AppMessageBox shows; without one, nothing is shown.
  void SetAppMessageBox(std::function<void(const std::string&)> show) {
    appMessageBox_ = std::move(show);
  }

  int OpenRead(const std::string& path, FileFacts* facts) override;
  int CreateReplacement(const std::string& path, std::string* tempPath) override;
  bool RenameFile(const std::string& from, const std::string& to) override;
  int64_t Read(int fd, void* buffer, size_t n) override;
  int64_t Write(int fd, const void* buffer, size_t n) override;
  bool SeekStart(int fd) override;
  int Close(int fd) override;
  void Unlink(const std::string& path) override;
  bool ReadWholeFile(const std::string& path, std::string* contents) override;
  Presence Stamp(const std::string& path, FileStamp* stamp) override;
  bool ReplaceFile(const std::string& path, const std::string& contents,
                   const std::string& modeFrom) override;
  std::string CurrentDirectory() override;
  std::string ProgramPath() override;
  std::string WindowsDirectory() override { return options_.windowsDirectory; }
  std::string SystemDirectory() override { return options_.systemDirectory; }
  int64_t UtcOffsetNow() override;
  int DaylightBiasMinutes() override;
  LocalDateTime LocalNow() override;
  int UsableProcessors() override;
  std::unique_ptr<NamedGuard> TakeGuard(const std::string& name, bool* alreadyHeld) override;
  bool GuardHeldElsewhere(const std::string& name) override;
  uint32_t StartProgram(const std::string& commandLine) override;
  std::unique_ptr<CheckRunComponent> CreateCheckRunComponent() override;
  bool JapaneseUser() override;
  void WriteStdout(const std::string& text) override;
  void AppMessageBox(const std::string& text) override;

  // The directory that holds the guards' lock files, created if need be; empty when no
  // safe one can be had.
  std::string GuardDirectory();

 private:
  PosixPlatformOptions options_;
  std::function<void(const std::string&)> appMessageBox_;
};

// Splits a command line as Windows does for a program start: blanks and tabs separate
// words, a double quote starts or ends a quoted run in which blanks are kept.
std::vector<std::string> SplitCommandLine(const std::string& commandLine);

// The FILETIME of a POSIX time: (seconds + 11644473600) * 10^7 + nanoseconds / 100.
// Returns false for a time before 1601.
bool PosixToFileTime(int64_t seconds, int64_t nanoseconds, FileTime* time);

}  // namespace talven
