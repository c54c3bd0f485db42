// Shared fixtures of the tests: scratch directories, files, and a platform whose
// uncontrollable parts (clock, directories, program path, output) a test sets.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/session.h"
#include "messages/window.h"
#include "platform/platform.h"

namespace talven::testing {

// A scratch directory, removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  // path() + "/" + name
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Sets the process's current directory for the object's life, then restores it.
class CurrentDirectory {
 public:
  explicit CurrentDirectory(const std::string& dir);
  ~CurrentDirectory();
  CurrentDirectory(const CurrentDirectory&) = delete;
  CurrentDirectory& operator=(const CurrentDirectory&) = delete;

 private:
  std::string old_;
};

void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
bool FileExists(const std::string& path);
// The names in a directory that a writer gave a file of its own until it was complete
// (name.tmp-...), sorted.
std::vector<std::string> TemporaryFilesIn(const std::string& directory);
// Every name in a directory but "." and "..", sorted.
std::vector<std::string> NamesIn(const std::string& directory);
// The descriptors this process has open now.
int OpenDescriptorCount();

// The real POSIX platform, with the parts a test must control replaced: the Windows and
// system directories, the program's own path, the clock and zone, the guard directory,
// the component, and standard output and the application's message box, which are
// recorded instead of shown.
// Holds the real platform so that it exists before the wrapper that forwards to it.
struct RealPlatformHolder {
  explicit RealPlatformHolder(const NativePlatformOptions& options)
      : realOwner(CreateNativePlatform(options)) {}
  std::unique_ptr<Platform> realOwner;
};

class TestPlatform : private RealPlatformHolder, public PlatformWrapper {
 public:
  explicit TestPlatform(const std::string& scratch);

  std::string ProgramPath() override { return programPath; }
  std::string WindowsDirectory() override { return windowsDirectory; }
  std::string SystemDirectory() override { return systemDirectory; }
  int64_t UtcOffsetNow() override { return utcOffset ? *utcOffset : realOwner->UtcOffsetNow(); }
  int DaylightBiasMinutes() override {
    return daylightBias ? *daylightBias : realOwner->DaylightBiasMinutes();
  }
  LocalDateTime LocalNow() override { return localNow; }
  bool JapaneseUser() override { return japanese; }
  void WriteStdout(const std::string& text) override { stdoutText += text; }
  std::unique_ptr<CheckRunComponent> CreateCheckRunComponent() override {
    return componentFactory ? componentFactory() : nullptr;
  }

  std::string programPath = "/opt/talven/bin/talven";
  std::string windowsDirectory = "/etc";
  std::string systemDirectory = "/usr/lib";
  std::optional<int64_t> utcOffset;  // unset: the real zone
  std::optional<int> daylightBias;   // unset: the real zone
  LocalDateTime localNow{2012, 6, 4, 9, 5, 1};
  bool japanese = false;
  std::function<std::unique_ptr<CheckRunComponent>()> componentFactory;

  std::string stdoutText;
  // The application's message boxes of the sessions made with RecordBoxes().
  std::vector<std::string> appBoxes;
  AppMessageBox RecordBoxes() {
    return [this](const std::string& text) { appBoxes.push_back(text); };
  }

  Platform& real() { return *realOwner; }
};

// A window that records what is shown in it.
class RecordingWindow : public Window {
 public:
  void SetItemText(int control, const std::string& text) override {
    texts[control] = text;
    history.emplace_back(control, text);
  }
  void ShowMessageBox(const std::string& text) override { boxes.push_back(text); }

  std::map<int, std::string> texts;
  std::vector<std::pair<int, std::string>> history;
  std::vector<std::string> boxes;
};

// A scratch directory with a TestPlatform and a fresh Session over it.
class SessionTest : public ::testing::Test {
 protected:
  SessionTest() : platform(dir.path()), session(platform, platform.RecordBoxes()) {}

  // Writes the settings file (name relative to the scratch directory) and loads it.
  void LoadSettingsText(const std::string& text, const std::string& name = "talven.ini");
  // Makes the session speak Japanese (the platform's language is read when a session is
  // made, so this sets the session's own choice as well).
  void UseJapanese();

  TempDir dir;
  TestPlatform platform;
  Session session;
};

}  // namespace talven::testing
