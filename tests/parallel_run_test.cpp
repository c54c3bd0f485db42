// Runs that measure their files on worker threads against the same runs on one thread: the
// same table and report bytes, texts, codes and states, whatever fails where in the list.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "checktable/fingerprint_pipeline.h"
#include "runs/make_run.h"
#include "messages/messages.h"
#include "config/run_config.h"
#include "fault_platform.h"
#include "test_support.h"
#include "resources/dialog_templates.h"
#include "runs/run_check.h"

namespace talven::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 12;
constexpr int kWorkerCounts[] = {1, 2, 3, 8};

int OpenDescriptors() { return OpenDescriptorCount(); }

std::string Name(int i) { return "file" + std::to_string(100 + i) + ".bin"; }

// Sizes around the block size of 16, one file of many blocks.
std::string Contents(int i) {
  size_t size = i == 6 ? 5000 : static_cast<size_t>(i * 13 + 1);
  std::string bytes(size, '\0');
  for (size_t k = 0; k < size; ++k) bytes[k] = static_cast<char>(i * 31 + k * 7);
  return bytes;
}

// Everything a run shows or leaves behind.
struct Outcome {
  ErrorCode code = kOk;
  std::string stdoutText;
  std::vector<std::string> appBoxes;
  std::vector<std::pair<int, std::string>> statusHistory;
  std::vector<std::string> windowBoxes;
  Total total;
  int exitCode = 0;
  int32_t checked = 0;
  std::vector<std::string> differing;  // name and flags
  std::string table;                   // bytes, or "<none>"
  std::string report;                  // bytes, or "<none>"
  bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& o, std::ostream* os) {
  *os << "code " << o.code << ", total " << static_cast<int>(o.total.kind) << "/" << o.total.code << ", exit " << o.exitCode << ", checked "
      << o.checked << ", stdout \"" << o.stdoutText << "\", " << o.statusHistory.size()
      << " status texts, " << o.appBoxes.size() + o.windowBoxes.size() << " boxes, table "
      << o.table.size() << " bytes, report " << o.report.size() << " bytes";
}

class ParallelRunTest : public ::testing::Test {
 public:
  ParallelRunTest() : platform(dir.path()), probe(platform) {
    platform.utcOffset = 0;
    platform.daylightBias = 0;
    // Which threads open files.
    probe.Hook(Op::kOpenRead, "", [this] {
      if (std::this_thread::get_id() != runThread) ++opensElsewhere;
      // The settings file is rewritten with a list of one file after that many opens.
      if (++opens == rewriteAfterOpens) {
        std::lock_guard<std::mutex> lock(rewriting);
        WriteFile(dir / "talven.ini", "[File]\nFilenameLength=22\n[CheckFiles]\n1=" + Name(1) + "\n");
      }
    });
  }

  // The settings file over the list of names (one a line, numbered from 1).
  void WriteSettings(const std::vector<std::string>& names, const std::string& extra = "") {
    std::string list;
    for (size_t i = 0; i < names.size(); ++i) {
      list += std::to_string(i + 1) + "=" + names[i] + "\n";
    }
    WriteFile(dir / "talven.ini",
              "[Program]\nName=Sample Tool\nVersion=2.1\n[File]\nFilenameLength=22\n"
              "CheckTbl=check.tbl\nResult=result.txt\n" +
                  extra + "[CheckSum]\nBand=16\n[CheckFiles]\n" + list);
  }

  void WriteFiles() {
    for (int i = 1; i <= files; ++i) WriteFile(dir / Name(i), Contents(i));
  }

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (int i = 1; i <= files; ++i) names.push_back(Name(i));
    return names;
  }

  static std::string BytesOrNone(const std::string& path) {
    return FileExists(path) ? ReadFile(path) : "<none>";
  }

  // A run with a fresh session over the settings file; every descriptor it opened is closed
  // when it returns. With rewriteAt >= 0 the settings file is rewritten after that many
  // opens of the run (and put back afterwards).
  Outcome Run(int workers, const std::function<ErrorCode(RunHarness&, Outcome&)>& run,
              int rewriteAt = -1) {
    platform.stdoutText.clear();
    platform.appBoxes.clear();
    RunHarness session(probe, platform.RecordBoxes());
    session.app.runOptions.workers = workers;
    session.exitCode = kExitPassed;
    std::string settings = dir / "talven.ini";
    LoadSettings(session, settings.c_str());
    probe.Reset();
    const std::string text = ReadFile(settings);
    opens = 0;
    rewriteAfterOpens = rewriteAt;
    Outcome out;
    int before = OpenDescriptors();
    out.code = run(session, out);
    EXPECT_EQ(OpenDescriptors(), before) << "a descriptor was left open, workers " << workers;
    rewriteAfterOpens = -1;
    WriteFile(settings, text);
    probe.Reset();
    out.stdoutText = platform.stdoutText;
    out.appBoxes = platform.appBoxes;
    out.exitCode = session.exitCode;
    return out;
  }

  // The making run with and without a window; the table and what was shown.
  std::pair<Outcome, Outcome> Make(int workers, int rewriteAt = -1) {
    auto make = [this](Window* window) {
      return [this, window](RunHarness& session, Outcome& out) {
        fs::remove(dir / "check.tbl");
        ErrorCode code = RunMakeTable(session, window);
        out.table = BytesOrNone(dir / "check.tbl");
        return code;
      };
    };
    RecordingWindow window;
    Outcome windowed = Run(workers, make(&window), rewriteAt);
    windowed.statusHistory = window.history;
    windowed.windowBoxes = window.boxes;
    Outcome windowless = Run(workers, make(nullptr), rewriteAt);
    return {windowed, windowless};
  }

  // The checking run with and without a window, over the table there is.
  std::pair<Outcome, Outcome> Check(int workers) {
    RecordingWindow window;
    Outcome windowed = Run(workers, [&](RunHarness& session, Outcome& out) {
      fs::remove(dir / "result.txt");
      CheckSummary summary;
      ErrorCode code = RunCheck(session, &window, &summary);
      out.total = summary.total;
      out.report = BytesOrNone(dir / "result.txt");
      return code;
    });
    windowed.statusHistory = window.history;
    windowed.windowBoxes = window.boxes;
    Outcome windowless = Run(workers, [&](RunHarness& session, Outcome& out) {
      fs::remove(dir / "result.txt");
      CheckSummary summary;
      ErrorCode code = RunWindowlessCheck(session, &summary);
      out.total = summary.total;
      out.report = BytesOrNone(dir / "result.txt");
      out.checked = summary.checked;
      for (const CheckedFile& f : summary.differing) {
        out.differing.push_back(f.name + (f.size ? " size" : "") + (f.time ? " time" : "") +
                                (f.sums ? " sums" : ""));
      }
      return code;
    });
    return {windowed, windowless};
  }

  TempDir dir;
  TestPlatform platform;
  FaultPlatform probe;
  const std::thread::id runThread = std::this_thread::get_id();
  std::atomic<int> opensElsewhere{0};
  std::atomic<int> opens{0};
  std::atomic<int> rewriteAfterOpens{-1};
  std::mutex rewriting;
  int files = kFiles;  // the length of the list
};

// A name that does not fit the name field of 22 bytes.
const std::string kLongName = "a-name-longer-than-the-field.bin";

TEST_F(ParallelRunTest, MakingRunsMatchTheSequentialRun) {
  struct Case {
    const char* what;
    std::function<void(ParallelRunTest&, std::vector<std::string>&)> spoil;
    ErrorCode code;            // the sequential run's code
    int rewriteAt = -1;        // opens after which the settings file is rewritten
    std::string extra;         // further [File] keys and sections
  } cases[] = {
      {"every file there", [](ParallelRunTest&, std::vector<std::string>&) {}, kOk, -1, ""},
      {"first file missing",
       [](ParallelRunTest& t, std::vector<std::string>&) { fs::remove(t.dir / Name(1)); },
       kErrOpenExe, -1, ""},
      {"a directory in the middle",
       [](ParallelRunTest& t, std::vector<std::string>&) {
         fs::remove(t.dir / Name(6));
         fs::create_directory(t.dir / Name(6));
       },
       kErrOpenExe, -1, ""},
      {"last file missing",
       [](ParallelRunTest& t, std::vector<std::string>&) { fs::remove(t.dir / Name(kFiles)); },
       kErrOpenExe, -1, ""},
      {"an empty file",
       [](ParallelRunTest& t, std::vector<std::string>&) { WriteFile(t.dir / Name(5), ""); }, kOk,
       -1, ""},
      {"a name too long in the middle",
       [](ParallelRunTest& t, std::vector<std::string>& names) {
         WriteFile(t.dir / kLongName, "x");
         names[6] = kLongName;
       },
       kErrNameTooLong, -1, ""},
      {"a missing file before a name too long",
       [](ParallelRunTest& t, std::vector<std::string>& names) {
         fs::remove(t.dir / Name(4));
         WriteFile(t.dir / kLongName, "x");
         names[8] = kLongName;
       },
       kErrOpenExe, -1, ""},
      {"a name too long before a missing file",
       [](ParallelRunTest& t, std::vector<std::string>& names) {
         WriteFile(t.dir / kLongName, "x");
         names[2] = kLongName;
         fs::remove(t.dir / Name(8));
       },
       kErrNameTooLong, -1, ""},
      // The run keeps the list it started with.
      {"the settings file rewritten midway", [](ParallelRunTest&, std::vector<std::string>&) {},
       kOk, 12, ""},
      {"a missing file before the settings file is rewritten",
       [](ParallelRunTest& t, std::vector<std::string>&) { fs::remove(t.dir / Name(2)); },
       kErrOpenExe, 12, ""},
      {"local file times", [](ParallelRunTest&, std::vector<std::string>&) {}, kOk, -1,
       "[Mode]\nLocalFileTime=1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform.utcOffset = 3600;
    WriteFiles();
    fs::remove(dir / kLongName);
    std::vector<std::string> names = Names();
    c.spoil(*this, names);
    WriteSettings(names, c.extra);
    auto [windowed, windowless] = Make(1, c.rewriteAt);
    ASSERT_EQ(windowed.code, c.code);
    ASSERT_EQ(windowless.code, c.code);
    // What the case is about: a table for a finished run only, a message for a stopped one.
    EXPECT_EQ(windowless.table == "<none>", c.code != kOk);
    EXPECT_EQ(windowless.stdoutText.empty(), c.code == kOk);
    for (int workers : kWorkerCounts) {
      SCOPED_TRACE(workers);
      auto [w, wl] = Make(workers, c.rewriteAt);
      EXPECT_EQ(w, windowed);
      EXPECT_EQ(wl, windowless);
    }
    fs::remove_all(dir / Name(6));
  }
  // The runs with workers did measure on other threads.
  EXPECT_GT(opensElsewhere, 0);
}

TEST_F(ParallelRunTest, CheckingRunsMatchTheSequentialRun) {
  auto change = [](int i) {
    return [i](ParallelRunTest& t) { WriteFile(t.dir / Name(i), Contents(i) + "changed"); };
  };
  auto remove = [](int i) { return [i](ParallelRunTest& t) { fs::remove(t.dir / Name(i)); }; };
  auto cutTable = [](int records) {
    return [records](ParallelRunTest& t) {
      std::string table = ReadFile(t.dir / "check.tbl");
      size_t record = (table.size() - 4) / kFiles;
      WriteFile(t.dir / "check.tbl", table.substr(0, 4 + record * records + record / 2));
    };
  };
  using Spoil = std::function<void(ParallelRunTest&)>;
  struct Case {
    const char* what;
    std::vector<Spoil> spoils;
    ErrorCode code;  // the sequential run's code
    Total total;
    std::string extra;
  } cases[] = {
      {"nothing changed", {}, kOk, Total::Passed(), ""},
      {"first, middle and last changed", {change(1), change(6), change(kFiles)}, kOk, Total::Differs(), ""},
      {"one emptied", {[](ParallelRunTest& t) { WriteFile(t.dir / Name(5), ""); }}, kOk, Total::Differs(), ""},
      // A file that is gone differs; the run goes on.
      {"first missing", {remove(1)}, kOk, Total::Differs(), ""},
      // A directory differs too, and the run goes on.
      {"a directory in the middle",
       {remove(7), [](ParallelRunTest& t) { fs::create_directory(t.dir / Name(7)); }},
       kOk,
       Total::Differs(),
       ""},
      {"last missing", {change(3), remove(kFiles)}, kOk, Total::Differs(), ""},
      {"a record cut short", {change(2), cutTable(8)}, kErrGetCheckTableInfo, Total::Stopped(kErrGetCheckTableInfo), ""},
      // A table that is not whole is not checked at all.
      {"a missing file before a record cut short",
       {remove(4), cutTable(9)},
       kErrGetCheckTableInfo,
       Total::Stopped(kErrGetCheckTableInfo),
       ""},
      {"local file times", {change(10)}, kOk, Total::Differs(), "[Mode]\nLocalFileTime=1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A shift beyond the check's tolerance: a time left unshifted would show in the report.
    platform.utcOffset = -2 * 86400;
    WriteFiles();
    WriteSettings(Names(), c.extra);
    ASSERT_EQ(Make(1).first.code, kOk);
    for (const Spoil& spoil : c.spoils) spoil(*this);
    auto [windowed, windowless] = Check(1);
    ASSERT_EQ(windowed.code, c.code);
    ASSERT_EQ(windowless.code, c.code);
    EXPECT_EQ(windowed.total, c.total);
    EXPECT_NE(windowed.report, "<none>");
    for (int workers : kWorkerCounts) {
      SCOPED_TRACE(workers);
      auto [w, wl] = Check(workers);
      EXPECT_EQ(w, windowed);
      EXPECT_EQ(wl, windowless);
    }
    fs::remove_all(dir / Name(7));
  }
  EXPECT_GT(opensElsewhere, 0);
}

// A list far longer than the entries handed to a worker at a time, and than all the entries
// read ahead of the run: what fails at the edges of those hand-offs, and after the entries
// read ahead have wrapped around more than once, stops the run as it stops the sequential run.
TEST_F(ParallelRunTest, LongListsMatchTheSequentialRunAtEveryHandOff) {
  files = 700;
  using Spoil = std::function<void(ParallelRunTest&, std::vector<std::string>&)>;
  auto remove = [](int i) -> Spoil {
    return [i](ParallelRunTest& t, std::vector<std::string>&) { fs::remove(t.dir / Name(i)); };
  };
  auto tooLong = [](int i) -> Spoil {
    return [i](ParallelRunTest& t, std::vector<std::string>& names) {
      WriteFile(t.dir / kLongName, "x");
      names[static_cast<size_t>(i - 1)] = kLongName;
    };
  };
  struct Case {
    const char* what;
    std::vector<Spoil> spoils;
    ErrorCode code;
    int rewriteAt = -1;
  } cases[] = {
      {"every file there", {}, kOk},
      {"first of a later hand-off missing", {remove(33)}, kErrOpenExe},
      {"last of a hand-off missing", {remove(64)}, kErrOpenExe},
      {"missing after the read-ahead wrapped", {remove(600)}, kErrOpenExe},
      {"last missing", {remove(700)}, kErrOpenExe},
      {"two missing: the first in list order stops the run",
       {remove(520), remove(97)},
       kErrOpenExe},
      {"a name too long after the read-ahead wrapped", {tooLong(300)}, kErrNameTooLong},
      {"a name too long after a missing file", {remove(257), tooLong(258)}, kErrOpenExe},
      {"the settings file rewritten far into the list", {}, kOk, 450},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFiles();
    fs::remove(dir / kLongName);
    std::vector<std::string> names = Names();
    for (const Spoil& spoil : c.spoils) spoil(*this, names);
    WriteSettings(names);
    auto [windowed, windowless] = Make(1, c.rewriteAt);
    ASSERT_EQ(windowless.code, c.code);
    for (int workers : kWorkerCounts) {
      SCOPED_TRACE(workers);
      auto [w, wl] = Make(workers, c.rewriteAt);
      EXPECT_EQ(w, windowed);
      EXPECT_EQ(wl, windowless);
    }
  }
  // The checks of a table of the whole list, with files changed and missing at the edges.
  struct CheckCase {
    const char* what;
    std::vector<int> changed;
    int missing;  // 0: none
    ErrorCode code;
    Total total;
  } checks[] = {
      {"nothing changed", {}, 0, kOk, Total::Passed()},
      {"changed at the edges of hand-offs", {1, 32, 33, 128, 129, 700}, 0, kOk, Total::Differs()},
      {"changed, then missing after the read-ahead wrapped", {5, 400}, 401, kOk, Total::Differs()},
  };
  for (const CheckCase& c : checks) {
    SCOPED_TRACE(c.what);
    WriteFiles();
    WriteSettings(Names());
    ASSERT_EQ(Make(1).first.code, kOk);
    for (int i : c.changed) WriteFile(dir / Name(i), Contents(i) + "changed");
    if (c.missing != 0) fs::remove(dir / Name(c.missing));
    auto [windowed, windowless] = Check(1);
    ASSERT_EQ(windowless.code, c.code);
    EXPECT_EQ(windowless.total, c.total);
    for (int workers : kWorkerCounts) {
      SCOPED_TRACE(workers);
      auto [w, wl] = Check(workers);
      EXPECT_EQ(w, windowed);
      EXPECT_EQ(wl, windowless);
    }
  }
}

TEST(FingerprintWorkersTest, EnvironmentThenProcessorsAtMostEight) {
  struct Case {
    const char* variable;
    int usable;
    int workers;
  } cases[] = {
      {nullptr, 2, 2},
      {nullptr, 1, 1},
      {nullptr, 16, 8},
      {nullptr, 0, 1},
      {"", 4, 4},
      {"1", 8, 1},
      {"3", 1, 3},
      {"64", 2, 64},
      {"007", 2, 7},
      {"65", 2, 2},
      {"0", 3, 3},
      {"-2", 3, 3},
      {"+2", 3, 3},
      {" 2", 3, 3},
      {"2 ", 3, 3},
      {"2x", 3, 3},
      {"99999999999999999999", 5, 5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FingerprintWorkersFor(c.variable, c.usable), c.workers)
        << (c.variable ? c.variable : "(unset)") << " " << c.usable;
  }
}

// A status line that other threads may watch: a worker waits in it until the run names a
// file there.
class WatchedWindow : public Window {
 public:
  void SetItemText(int control, const std::string& text) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (control == kIdStatusLine) history.push_back(text);
    shown_.notify_all();
  }
  void ShowMessageBox(const std::string& text) override {
    std::lock_guard<std::mutex> lock(mutex_);
    boxes.push_back(text);
  }
  // Waits until the status line's last text ends with path; false when it did not come
  // within the time given.
  bool WaitUntilNamed(const std::string& path, std::chrono::seconds time) {
    std::unique_lock<std::mutex> lock(mutex_);
    return shown_.wait_for(lock, time, [&] {
      return !history.empty() && history.back().size() >= path.size() &&
             history.back().compare(history.back().size() - path.size(), path.size(), path) == 0;
    });
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    history.clear();
    boxes.clear();
  }

  std::vector<std::string> history;  // the status line's texts
  std::vector<std::string> boxes;

 private:
  std::mutex mutex_;
  std::condition_variable shown_;
};

// With workers, a check names each file on the status line before it takes the file's
// result, in list order, also while a file is slow to read: the read of a slow file waits
// until the status line names it, which it never would if the run waited for files measured
// after it before naming any.
TEST_F(ParallelRunTest, EachFileIsNamedBeforeItsResultWhileSlowFilesAreRead) {
  WriteFiles();
  WriteSettings(Names());
  ASSERT_EQ(Make(1).first.code, kOk);
  WatchedWindow window;
  const int slow[] = {3, 9};
  std::mutex waiting;
  std::vector<int> waited;  // the slow files whose first read has waited, this run
  std::atomic<int> timedOut{0};
  for (int i : slow) {
    const std::string path = dir / Name(i);
    probe.Hook(Op::kRead, path, [&, i, path] {
      {
        std::lock_guard<std::mutex> lock(waiting);
        if (std::find(waited.begin(), waited.end(), i) != waited.end()) return;
        waited.push_back(i);
      }
      if (!window.WaitUntilNamed(path, std::chrono::seconds(20))) ++timedOut;
    });
  }
  for (int workers : {2, 3, 8}) {
    SCOPED_TRACE(workers);
    window.Clear();
    waited.clear();
    timedOut = 0;
    Outcome checked = Run(workers, [&](RunHarness& session, Outcome& out) {
      CheckSummary summary;
      ErrorCode code = RunCheck(session, &window, &summary);
      out.total = summary.total;
      return code;
    });
    ASSERT_EQ(checked.code, kOk);
    EXPECT_EQ(checked.total, Total::Passed());
    EXPECT_EQ(timedOut.load(), 0) << "a slow file was not named while it was read";
    EXPECT_EQ(waited.size(), std::size(slow));
    // Each file's text in list order, then the closing text.
    ASSERT_EQ(window.history.size(), static_cast<size_t>(files) + 1);
    for (int i = 1; i <= files; ++i) {
      const std::string path = dir / Name(i);
      const std::string& text = window.history[static_cast<size_t>(i - 1)];
      EXPECT_EQ(text.rfind(path), text.size() - path.size()) << text;
    }
    EXPECT_TRUE(window.boxes.empty());
  }
}

}  // namespace
}  // namespace talven::testing
