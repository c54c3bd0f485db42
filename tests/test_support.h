// Shared fixtures of the tests: scratch directories, files, real processes, and a platform
// whose uncontrollable parts (clock, directories, program path, output) a test sets.
//
// This header and test_support.cpp use no operating-system header: files and directories
// go through std::filesystem. What only one system can do is declared here under "Per
// system" and defined in test_support_posix.cpp or win32_test_support.cpp.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "messages/window.h"
#include "run_harness.h"
#include "platform/platform.h"
#include "settings/paths.h"
#include "verify/comparison.h"

namespace talven {

// How a check's total shows in a failed expectation.
inline void PrintTo(const Total& total, std::ostream* os) {
  switch (total.kind) {
    case Total::Kind::kPassed:
      *os << "passed";
      break;
    case Total::Kind::kDiffers:
      *os << "differs";
      break;
    case Total::Kind::kStopped:
      *os << "stopped on " << total.code;
      break;
  }
}

}  // namespace talven

namespace talven::testing {

#ifdef _WIN32
inline constexpr bool kWindows = true;
#else
inline constexpr bool kWindows = false;
#endif

// A program's exit code as its parent sees it: all 32 bits on Windows, the low 8 bits on
// POSIX (-1 arrives as 255).
constexpr int ExitCodeSeen(int code) { return kWindows ? code : (code & 0xFF); }

// A scratch directory of a unique name under the system's temporary directory, removed
// with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  // path() + the separator of the paths the tool makes ('/', on Windows '\') + name, so
  // that a path built here compares equal with one the tool joins from the same parts.
  std::string operator/(const std::string& name) const {
    return path_ + PathSeparator() + name;
  }

 private:
  std::string path_;
};

// Sets the process's current directory for the object's life, then restores it.
class CurrentDirectory {
 public:
  CurrentDirectory();  // only restores, at the end of the object's life
  explicit CurrentDirectory(const std::string& dir);
  ~CurrentDirectory();
  CurrentDirectory(const CurrentDirectory&) = delete;
  CurrentDirectory& operator=(const CurrentDirectory&) = delete;

 private:
  std::string old_;
};

// path with every '/' made the separator of the paths the tool makes: a relative name as the
// tool's own full-path resolution spells it.
std::string NativeSeparators(std::string path);

// Paths are the bytes the tool keeps (on Windows in the ANSI code page).
void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);  // empty when it cannot be read
bool FileExists(const std::string& path);
// Makes a directory (its parent must exist). True when it was made.
bool MakeDirectory(const std::string& path);
// Makes a directory that only its user may enter (mode 0700 on POSIX systems), as the
// system makes a user's runtime directory. True when it was made (and, on POSIX systems,
// its mode set).
bool MakePrivateDirectory(const std::string& path);
// Removes a file or an empty directory. True when something was removed.
bool RemoveFile(const std::string& path);
// True for a name that a writer gives a file of its own until it is complete
// (.talven-<hash>-<pid>-<serial>.tmp, platform/replacement_name.h).
bool IsTemporaryName(const std::string& name);
// The names in a directory that a writer gave a file of its own until it was complete,
// sorted.
std::vector<std::string> TemporaryFilesIn(const std::string& directory);
// Every name in a directory but "." and "..", sorted.
std::vector<std::string> NamesIn(const std::string& directory);

// --- Per system.


// The path of the tool's bytes (on Windows the ANSI code page) as std::filesystem takes it,
// and back.
std::filesystem::path NativePath(const std::string& path);
std::string PathText(const std::filesystem::path& path);
// Sets a file's last-write time (and its access time) to a time counted from 1970-01-01
// 00:00:00 UTC, to the nanosecond where the file system keeps it (100 ns on Windows).
bool SetLastWriteTime(const std::string& path, int64_t seconds, int64_t nanoseconds = 0);
// Makes an existing file size bytes long, the bytes beyond its old end zeros that take no
// disk where the file system keeps sparse files (Linux, NTFS, and wine on Linux).
bool SetFileSize(const std::string& path, int64_t size);
// The special files that stand where a file is expected. A FIFO at path, and a symbolic link
// at path to target (which need not exist): true where made; on POSIX systems one that
// cannot be made fails the test. The Windows suite makes neither (the system has no FIFOs,
// and a link needs a privilege a user rarely holds), so a test takes the cases they make
// where these are true.
bool MakeFifo(const std::string& path);
bool MakeLink(const std::string& target, const std::string& path);
// The descriptors this process has open now: on Linux the entries of /proc/self/fd; on
// Windows the open descriptors of the C run time, the kind the platform's files hold,
// found by probing each number below the run time's limit (a count of the process's
// handles would also count the handles that the system and the test framework open and
// close on their own).
int OpenDescriptorCount();
// The id of this process.
uint32_t CurrentProcessId();
// UTF-8 text in code page 932, by the system's own converter (iconv; on Windows
// WideCharToMultiByte), a reference beside the tool's tables. Empty, with a failure
// recorded, when it cannot be converted.
std::string Utf8ToCodePage932(const std::string& utf8);
// UTF-8 text as a person is shown it (text/text_encoding.h): itself on POSIX systems;
// on Windows in the ANSI code page, with the default character for what it cannot spell.
// What a test expects of a fixed text on the screen, written in UTF-8.
std::string Shown(const std::string& utf8);
// True when text is whole in the encoding a person is shown: valid UTF-8 on POSIX systems;
// on Windows no byte sequence that is no character of the ANSI code page.
bool IsWholeShownText(const std::string& text);
// A program that the build puts beside the tests ("talven", "talven-view"): on Windows
// with ".exe", in the test program's own folder.
std::string BuiltProgram(const std::string& name);

// Five names beyond ASCII in the narrow text of this system (on POSIX systems UTF-8):
// Japanese where that spells them (code page 932, whose 一覧表, 表, 能 and 十 end in the
// byte of '\', 0x5C), else names of code page 1252; empty where neither can be spelt.
// In turn: a folder, a program, a table, a folder and a file.
std::vector<std::string> NamesBeyondAscii();
// A file of the source tree, by its '/'-separated path below the top directory.
std::string SourceFile(const std::string& relative);

// Real processes.
// The environment of a child: the test's own, with these names set, or removed where the
// value is empty.
using EnvChanges = std::map<std::string, std::string>;

struct RunOptions {
  std::string workingDirectory;   // empty: this process's current directory
  EnvChanges environment;         // applied to the inherited environment
  // Start from an empty environment instead of this one's. On Windows the variables that
  // the system needs to start any program (SystemRoot, windir, PATH, TEMP, ...) stay.
  bool cleanEnvironment = false;
  // A bound that only keeps a program that waits on something nobody answers (a message
  // box no one sees) from hanging the run: the program is then killed.
  int timeoutSeconds = 60;
};

struct ProcessResult {
  bool started = false;  // false: the program could not be started at all
  bool exited = false;   // ended through its own exit, not a signal nor the timeout
  // The exit code when exited, else -1. On POSIX the low 8 bits (-1 arrives as 255); on
  // Windows all 32 bits (-1 arrives as -1).
  int exitCode = -1;
  int signal = 0;         // POSIX: the signal that ended it; 0 when none
  bool timedOut = false;  // killed after timeoutSeconds
  std::string out;        // standard output, as written
  std::string err;        // standard error, as written
};

// A real process, started and not waited for: a test that works beside a running program
// (a dialog, a viewer) starts one, and RunProcess starts one and waits for its end.
class StartedProcess {
 public:
  // Starts argv[0] (a path, not looked up in PATH) with the arguments argv[1..], standard
  // input closed (at its end), standard output and error into files of its own. POSIX:
  // posix_spawn; Windows: CreateProcessW with the arguments quoted so that the C run time of
  // the child splits them back as they were. One that cannot be started fails the test.
  explicit StartedProcess(const std::vector<std::string>& argv, const RunOptions& options = {});
  // Stops it where it still runs.
  ~StartedProcess();
  StartedProcess(const StartedProcess&) = delete;
  StartedProcess& operator=(const StartedProcess&) = delete;

  bool started() const;
  // Its process id; 0 when it was not started.
  uint32_t id() const;
  // False once it has ended.
  bool Running();
  // Waits for its end, at most the options' timeoutSeconds from its start (then it is
  // killed), and returns how it ended with its output.
  ProcessResult Wait();
  // Asks it to end (POSIX: SIGTERM; Windows: it is terminated with exit code 1) and waits.
  ProcessResult Stop();

  // What each system keeps of a child (test_support_posix.cpp, win32_test_support.cpp).
  struct Child;
  explicit StartedProcess(std::unique_ptr<Child> child);

 private:
  std::unique_ptr<Child> child_;
};

// Runs argv as StartedProcess starts it, until it ends.
ProcessResult RunProcess(const std::vector<std::string>& argv, const RunOptions& options = {});

// The bytes of text as a program writes it to standard output: on Windows the C run
// time's text mode ends each line with CR LF.
std::string StdoutText(const std::string& text);

// How the talven program is run window-less by the tests that start it.
struct TalvenRun {
  std::string cwd;         // empty: this process's current directory
  // XDG_RUNTIME_DIR, where the POSIX program keeps its guards: a folder made with
  // MakePrivateDirectory (the program does not use one that others may enter).
  std::string runtimeDir;
  // LANG and TZ. A POSIX program takes its language and zone from them. On Windows the
  // user's language and the system's zone hold whatever they say; wine, unlike Windows,
  // gives a program the zone that TZ names.
  std::string lang = "C";
  std::string tz = "UTC0";
};
// Runs the built talven with the arguments in a small environment of its own: no display,
// HOME in the working directory, LANG, TZ and XDG_RUNTIME_DIR as given, nothing else.
ProcessResult RunTalven(const std::vector<std::string>& arguments, const TalvenRun& how);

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
  bool StderrIsTerminal() override { return stderrTerminal; }
  void WriteStderr(const std::string& text) override { stderrText += text; }
  std::unique_ptr<CheckRunComponent> CreateCheckRunComponent() override {
    return componentFactory ? componentFactory() : nullptr;
  }

  // Where a program of this system would be, and the system's own directories.
  std::string programPath = kWindows ? "C:\\Program Files\\Talven\\talven.exe"
                                     : "/opt/talven/bin/talven";
  std::string windowsDirectory = kWindows ? "C:\\Windows" : "/etc";
  std::string systemDirectory = kWindows ? "C:\\Windows\\System32" : "/usr/lib";
  std::optional<int64_t> utcOffset;  // unset: the real zone
  std::optional<int> daylightBias;   // unset: the real zone
  LocalDateTime localNow{2012, 6, 4, 9, 5, 1};
  bool japanese = false;
  std::function<std::unique_ptr<CheckRunComponent>()> componentFactory;

  std::string stdoutText;
  // What standard error is taken for, and what was written there.
  bool stderrTerminal = false;
  std::string stderrText;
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

// A scratch directory with a TestPlatform and a fresh harness over it.
class HarnessTest : public ::testing::Test {
 protected:
  HarnessTest() : platform(dir.path()), session(platform, platform.RecordBoxes()) {}

  // Writes the settings file (name relative to the scratch directory) and loads it.
  void LoadSettingsText(const std::string& text, const std::string& name = "talven.ini");
  // Makes the harness speak Japanese (the platform's language is read when the harness is
  // made, so this sets the harness's own choice as well).
  void UseJapanese();

  TempDir dir;
  TestPlatform platform;
  RunHarness session;
};

}  // namespace talven::testing
