// No injected I/O fault gives a false verdict. Whole window-less runs (-MAKE, then -VERIFY
// with an unchanged and with a changed file) go through a platform that fails one call at a
// time: every file-system call of a clean run, and one more, each in every way that it can
// fail; a run that removed a file is run again with every Unlink failing as well. Each
// faulty run must end in a clean error or in exactly the result of a clean run, and leave no
// descriptor, no temporary file (but one a failed Unlink could not remove), no table or
// report that is not whole and true. The summary of the sweep is printed.
#include <algorithm>
#include <array>
#include <cstdio>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/exit_code.h"
#include "fault_platform.h"
#include "messages/messages.h"
#include "resources/string_ids.h"
#include "test_support.h"
#include "verify/report.h"

namespace talven::testing {
namespace {

constexpr int64_t kFileSeconds = 1577880000;  // 2020-01-01 12:00:00 UTC
constexpr int64_t kFileNanoseconds = 250000000;

// The listed files: several 64-byte blocks with a short last one, an empty file, a file
// listed by a path taken against the current directory, whole blocks only, and the largest.
struct ListedFile {
  const char* name;
  const char* listedAs;
  size_t size;
};
constexpr ListedFile kFiles[] = {
    {"a.bin", "a.bin", 200}, {"b.bin", "b.bin", 0},    {"c.bin", "./c.bin", 1000},
    {"d.bin", "d.bin", 320}, {"sub/e.bin", "sub/e.bin", 3000},
};
// The folder that every check walks for files added there ([Folders]).
constexpr const char* kWalkedFolder = "sub";
// The file that the changed check finds changed, its size and time kept.
constexpr const char* kChangedFile = "c.bin";

std::string Content(size_t n, uint8_t seed) {
  std::string bytes(n, '\0');
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>(seed + 31 * i + (i >> 7));
  return bytes;
}

void SetFileTime(const std::string& path) {
  ASSERT_TRUE(SetLastWriteTime(path, kFileSeconds, kFileNanoseconds)) << path;
}

// Writes a file anew, as a new file: cutting a file that holds data makes some file
// systems write it out at once when it is closed, which would cost the sweep its speed.
void Rewrite(const std::string& path, const std::string& bytes) {
  RemoveFile(path);
  WriteFile(path, bytes);
}

// Writes a file only where it does not hold the bytes already; most runs leave most files
// as they were.
void Put(const std::string& path, const std::string& bytes) {
  if (!FileExists(path) || ReadFile(path) != bytes) Rewrite(path, bytes);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// What a run left: its exit code, the error it showed, what it printed and the files.
struct Outcome {
  int exitCode = 0;
  ErrorCode code = kOk;
  Total total;
  std::string stdoutText;
  std::string settings, table, copy, report;
  std::vector<std::string> names;
  int descriptorsLeft = 0;
};

enum class Kind { kMake, kCheck, kCheckChanged };
const char* KindName(Kind kind) {
  return kind == Kind::kMake ? "make" : kind == Kind::kCheck ? "check" : "check, changed";
}

enum Verdict { kCleanError, kHarmless, kWrong };

struct Tally {
  int tried = 0, cleanError = 0, harmless = 0, wrong = 0;
  void Add(Verdict v) {
    ++tried;
    (v == kCleanError ? cleanError : v == kHarmless ? harmless : wrong)++;
  }
};

class FaultSweepTest : public ::testing::Test {
 protected:
  FaultSweepTest() : platform(dir.path()), faults(platform), cwd(dir.path()) {
    // Local times differ from UTC, so a table made with the wrong LocalFileTime shows.
    platform.utcOffset = 3600;
    platform.daylightBias = 0;
  }

  std::string SettingsPath() { return dir / "sweep.ini"; }

  void WriteFiles(uint8_t firstSeed) {
    uint8_t seed = firstSeed;
    for (const ListedFile& f : kFiles) {
      WriteFile(dir / f.name, Content(f.size, seed++));
      SetFileTime(dir / f.name);
    }
  }

  // Changes one byte in the middle of the changed file, or puts it back; its size and
  // last-write time stay.
  void ChangeFile(bool changed) {
    const std::string path = dir / kChangedFile;
    std::string bytes = ReadFile(path);
    ASSERT_GT(bytes.size(), 300u);
    const auto wanted = static_cast<char>(changedByte_ + (changed ? 1 : 0));
    if (bytes[300] == wanted) return;
    bytes[300] = wanted;
    Rewrite(path, bytes);
    SetFileTime(path);
  }

  // The error shown on standard output, by its message text; 0 when none was.
  ErrorCode ShownCode(const std::string& text) {
    RunHarness texts(platform);
    for (const std::string& line : Lines(text)) {
      for (ErrorCode code = 1; code <= kErrUnreadListKey; ++code) {
        if (line == ToDisplay(texts.app.language, LoadMessage(texts.app.language, 3000 + code))) return code;
      }
    }
    return kOk;
  }

  // One window-less run as the program makes it: a fresh session, the application, its
  // exit code.
  Outcome RunApp(Platform& over, bool make) {
    platform.stdoutText.clear();
    platform.appBoxes.clear();
    Outcome o;
    int before = OpenDescriptorCount();
    {
      RunHarness session(over);
      session.app.runOptions.workers = workers_;
      Application app(session.app, nullptr);
      std::vector<std::string> args = {make ? "-MAKE" : "-VERIFY", "-INI", SettingsPath()};
      app.Run(args);
      o.exitCode = app.Finish();
      o.total = app.LastCheck() ? app.LastCheck()->total : Total::Passed();
    }
    o.descriptorsLeft = OpenDescriptorCount() - before;
    o.stdoutText = platform.stdoutText;
    o.code = ShownCode(o.stdoutText);
    o.settings = ReadFile(SettingsPath());
    o.table = ReadFile(dir / "sweep.tbl");
    o.copy = ReadFile(dir / "copy.ini");
    o.report = ReadFile(dir / "sweep.rpt");
    o.names = NamesIn(dir.path());
    return o;
  }

  // The state each faulty run starts from: the files as listed, the changed one as the run
  // wants it, the table of an older version of the files (before a make) or the baseline
  // table (before a check), an older settings copy and an earlier report.
  void Prepare(Kind kind) {
    for (const std::string& name : NamesIn(dir.path())) {
      if (std::find(expectedNames_.begin(), expectedNames_.end(), name) == expectedNames_.end()) {
        RemoveFile(dir / name);
      }
    }
    ChangeFile(kind == Kind::kCheckChanged);
    Put(dir / "sweep.tbl", kind == Kind::kMake ? staleTable_ : baseline_.table);
    Put(dir / "copy.ini", kStaleCopy);
    Put(dir / "sweep.rpt", kEarlierReport);
  }

  // Sets up the files and the settings file, makes the older table, then the baseline:
  // a clean make, and clean checks of the unchanged and the changed files.
  void MakeBaseline() {
    MakeDirectory(dir / kWalkedFolder);
    std::string list;
    int n = 0;
    for (const ListedFile& f : kFiles) list += std::to_string(++n) + "=" + f.listedAs + "\n";
    WriteFile(SettingsPath(),
              std::string("[Program]\nName=Sweep Tool\nVersion=3.4\n"
              "[File]\nCheckTbl=sweep.tbl\nResult=sweep.rpt\nCheckTblIni=copy.ini\n"
              "FilenameLength=24\n"
              "[Mode]\nMakeTbl=1\nLocalFileTime=0\n"
              "[CheckSum]\nBand=64\n") +
              // A folder of the files, walked by every check for files added there, where
              // this build can walk folders.
              (platform.Folders() != nullptr
                   ? "[Folders]\n1=" + std::string(kWalkedFolder) + "\n"
                   : std::string()) +
              "[CheckFiles]\n" + list);
    // The table of an older version of the files.
    WriteFiles(90);
    Outcome older = RunApp(platform, true);
    ASSERT_EQ(older.exitCode, kExitNoCheck) << older.stdoutText;
    staleTable_ = older.table;
    WriteFiles(7);
    changedByte_ = static_cast<uint8_t>(ReadFile(dir / kChangedFile)[300]);
    WriteFile(dir / "sweep.rpt", kEarlierReport);
    expectedNames_ = NamesIn(dir.path());

    Prepare(Kind::kMake);
    faults.Reset();
    baseline_ = RunApp(faults, true);
    calls_[Kind::kMake] = faults.AllCalls();
    ASSERT_EQ(baseline_.exitCode, kExitNoCheck) << baseline_.stdoutText;
    ASSERT_NE(baseline_.table, staleTable_);
    ASSERT_EQ(baseline_.copy.find("CheckFiles"), std::string::npos);
    for (Kind kind : {Kind::kCheck, Kind::kCheckChanged}) {
      Prepare(kind);
      faults.Reset();
      Outcome clean = RunApp(faults, false);
      calls_[kind] = faults.AllCalls();
      ASSERT_EQ(clean.code, kOk) << clean.stdoutText;
      ASSERT_EQ(clean.exitCode, kind == Kind::kCheck ? kExitPassed : kExitDiffers)
          << clean.stdoutText;
      ASSERT_EQ(clean.table, baseline_.table);
      clean_[kind] = clean;
    }
  }

  // The broken promises of a faulty making run; empty when it ended well.
  std::vector<std::string> MakeProblems(const Outcome& o, Verdict* verdict) {
    std::vector<std::string> problems;
    if (o.code == kOk) {
      if (o.exitCode != kExitNoCheck) problems.push_back("failed without a message");
      if (o.table != baseline_.table) {
        problems.push_back(o.table == staleTable_ ? "success, but the old table is still there"
                                                  : "success, but a table unlike a clean run's");
      }
      if (o.copy != baseline_.copy)
        problems.push_back("success, but the copy is not the clean one");
      if (o.stdoutText != baseline_.stdoutText) problems.push_back("printed: " + o.stdoutText);
      *verdict = kHarmless;
    } else {
      if (o.exitCode != kExitRunError) problems.push_back("an error, but not the error exit code");
      if (o.table != staleTable_) problems.push_back("an error, but the table was replaced");
      if (o.copy != kStaleCopy && (o.code == kErrCreateIni || o.copy != baseline_.copy)) {
        problems.push_back("an error, and the copy is neither the old one nor the clean one");
      }
      *verdict = kCleanError;
    }
    return problems;
  }

  // What a check printed, without the line that names the command showing the report: it
  // names the viewer beside the program where the program's own path can be had, and the
  // bare viewer name where it cannot, which changes nothing of the verdict.
  static std::string WithoutViewerCommand(const std::string& text) {
    size_t at = text.find("Show it with: ");
    if (at == std::string::npos) return text;
    size_t end = text.find('\n', at);
    return text.substr(0, at) + (end == std::string::npos ? "" : text.substr(end + 1));
  }

  // The broken promises of a faulty checking run; empty when it ended well.
  std::vector<std::string> CheckProblems(Kind kind, const Outcome& o, Verdict* verdict) {
    const Outcome& clean = clean_[kind];
    std::vector<std::string> problems;
    if (o.table != baseline_.table) problems.push_back("the table was written");
    if (o.copy != kStaleCopy) problems.push_back("the settings copy was written");
    if (o.code == kOk) {
      // A verdict is only ever the clean run's verdict, with its report.
      if (o.exitCode != clean.exitCode) problems.push_back("another exit code");
      if (o.total != clean.total) problems.push_back("another run state");
      if (WithoutViewerCommand(o.stdoutText) != WithoutViewerCommand(clean.stdoutText)) {
        problems.push_back("printed: " + o.stdoutText);
      }
      if (o.report != clean.report) problems.push_back("a report unlike the clean run's");
      *verdict = kHarmless;
      return problems;
    }
    *verdict = kCleanError;
    const bool mayDiffer = kind == Kind::kCheckChanged;
    if (o.exitCode != kExitRunError && !(mayDiffer && o.exitCode == kExitDiffers)) {
      problems.push_back("an error, but exit code " + std::to_string(o.exitCode));
    }
    RunHarness texts(platform);
    if (o.stdoutText.find(LoadMessage(texts.app.language, 1007)) != std::string::npos) {
      problems.push_back("an error, but a verdict was printed");
    }
    if (o.total.kind == Total::Kind::kStopped && o.total.code != o.code) {
      problems.push_back("a total stopped on error " + std::to_string(o.total.code) +
                         " for error " + std::to_string(o.code));
    }
    if (o.report == kEarlierReport) return problems;
    // A report of a stopped run: the clean run's head and its first lines, then the error.
    std::string text, cleanText, error;
    if (!DecodeReport(o.report, &text, &error) || !DecodeReport(clean.report, &cleanText, &error)) {
      problems.push_back("a report that is not whole: " + error);
      return problems;
    }
    std::vector<std::string> got = Lines(text), want = Lines(cleanText);
    const std::string total = LoadMessage(texts.app.language, 1026) + ErrorText(texts.app.language, o.code);
    bool fits = got.size() >= 2 && got.size() <= want.size() && got.back() == total &&
                got[got.size() - 2] == want[want.size() - 2] &&
                std::equal(got.begin(), got.end() - 2, want.begin());
    // Or the report of a check that went through its table but could not read some files
    // (or walk a folder, which has no line): the clean run's lines without theirs, and a
    // total that names the error and how many.
    const auto notChecked = static_cast<size_t>(o.total.notChecked);
    if (!fits && got.size() >= 2 && got.size() <= want.size() && notChecked > 0 &&
        want.size() - got.size() <= notChecked && got[got.size() - 2] == want[want.size() - 2]) {
      const std::string count = std::to_string(notChecked);
      const std::string tail =
          ErrorText(texts.app.language, o.code) + " " +
          FormatString(texts.app.language, kStrSummaryNotChecked, &count, kMaxMessage).bytes;
      const std::string& last = got.back();
      size_t at = 0;
      for (size_t i = 0; i + 2 < got.size(); ++i) {
        while (at + 2 < want.size() && want[at] != got[i]) ++at;
        if (at + 2 >= want.size()) break;
        fits = i + 3 == got.size();
        ++at;
      }
      fits = fits && last.rfind(LoadMessage(texts.app.language, 1026), 0) == 0 &&
             last.size() >= tail.size() &&
             last.compare(last.size() - tail.size(), tail.size(), tail) == 0;
    }
    // Or the report of a check that could not tell whether its table holds every listed
    // name (a name against the current directory, which could not be read): every line of
    // the clean run, and a total that names that error.
    if (!fits && o.code == kErrNotInTable && got.size() == want.size()) {
      const std::string& last = got.back();
      fits = std::equal(got.begin(), got.end() - 1, want.begin()) &&
             last.rfind(LoadMessage(texts.app.language, 1026), 0) == 0 &&
             last.find(ErrorText(texts.app.language, kErrNotInTable)) != std::string::npos;
    }
    if (!fits) problems.push_back("a report that is not the clean one cut at an error:\n" + text);
    return problems;
  }

  // One faulty run and its verdict; the problems are added to `wrong`. With unlinkFails
  // every Unlink fails as well, so that a temporary file stays behind. *unlinked tells
  // whether the run removed (or tried to remove) a file.
  Verdict RunFaulty(Kind kind, const FaultPlan& plan, bool unlinkFails, int64_t cleanCalls,
                    std::vector<std::string>* wrong, bool* unlinked) {
    Prepare(kind);
    faults.Reset();
    faults.Arm(plan);
    if (unlinkFails) faults.Arm(FaultPlan(Op::kUnlink).FromCall(1));
    Outcome o = RunApp(faults, kind == Kind::kMake);
    const bool struck = faults.Strikes(plan.op) > 0;
    // With every Unlink failing a run may take another way (the old table moved aside
    // where no second name could be made for it), so only a run of one fault is held to a
    // clean run's calls.
    if (!unlinkFails) {
      EXPECT_EQ(struck, plan.k <= cleanCalls)
          << KindName(kind) << " " << OpName(plan.op) << " #" << plan.k << ": the call "
          << (struck ? "came beyond a clean run's" : "of a clean run did not come");
    }
    const bool leftTemporary = faults.Strikes(Op::kUnlink) > 0;
    *unlinked = faults.Calls(Op::kUnlink) > 0;
    faults.Reset();

    Verdict verdict = kHarmless;
    std::vector<std::string> problems =
        kind == Kind::kMake ? MakeProblems(o, &verdict) : CheckProblems(kind, o, &verdict);
    if (o.descriptorsLeft != 0) {
      problems.push_back(std::to_string(o.descriptorsLeft) + " descriptor(s) left open");
    }
    if (o.settings != baseline_.settings) problems.push_back("the settings file was written");
    std::vector<std::string> left, gone;
    std::set_difference(o.names.begin(), o.names.end(), expectedNames_.begin(),
                        expectedNames_.end(), std::back_inserter(left));
    std::set_difference(expectedNames_.begin(), expectedNames_.end(), o.names.begin(),
                        o.names.end(), std::back_inserter(gone));
    // A temporary file that could not be removed is what a failed Unlink may leave: after a
    // run that failed, or the old table's second name, kept while the settings copy was put
    // in place after the table; nothing else may be left.
    if (leftTemporary) {
      std::erase_if(
          left, [](const std::string& name) { return IsTemporaryName(name); });
    }
    for (const std::string& name : left) problems.push_back("left behind: " + name);
    for (const std::string& name : gone) problems.push_back("gone: " + name);
    if (plan.fault == Fault::kInterrupted && verdict != kHarmless) {
      problems.push_back("an interrupted call changed the result");
    }
    if (kind == Kind::kMake) {
      // Whatever table the run left, a clean check of a changed file does not pass on it.
      ChangeFile(true);
      Outcome later = RunApp(platform, false);
      if (later.exitCode == kExitPassed) {
        problems.push_back("a later check passes although a file differs");
      }
      ChangeFile(false);
    }
    if (!problems.empty()) {
      std::string line = std::string(KindName(kind)) + ": " + OpName(plan.op) + " #" +
                         std::to_string(plan.k) + " " + FaultName(plan.fault) +
                         (unlinkFails ? " (and every Unlink)" : "") + " -> code " +
                         std::to_string(o.code) + ", exit " + std::to_string(o.exitCode);
      for (const std::string& p : problems) line += "\n    " + p;
      wrong->push_back(line);
      verdict = kWrong;
    }
    return verdict;
  }

  static constexpr const char* kStaleCopy = "; an older settings copy\n";
  static constexpr const char* kEarlierReport = "an earlier report";

  TempDir dir;
  TestPlatform platform;
  FaultPlatform faults;
  CurrentDirectory cwd;
  int workers_ = 1;

  std::string staleTable_;
  uint8_t changedByte_ = 0;
  std::vector<std::string> expectedNames_;
  Outcome baseline_;
  std::map<Kind, Outcome> clean_;
  std::map<Kind, std::array<int64_t, kOpCount>> calls_;
};

// The sweep runs with the run's own thread measuring each file, and again with two workers
// measuring ahead of it.
class FaultSweepWorkersTest : public FaultSweepTest, public ::testing::WithParamInterface<int> {
 protected:
  FaultSweepWorkersTest() { workers_ = GetParam(); }
};

INSTANTIATE_TEST_SUITE_P(Workers, FaultSweepWorkersTest, ::testing::Values(1, 2));

TEST_P(FaultSweepWorkersTest, NoInjectedFaultGivesAFalseVerdict) {
  MakeBaseline();
  if (HasFatalFailure()) return;

  // The summary's rows, in the order of the operations and faults; failed Unlinks after
  // another fault have a row of their own.
  auto rowName = [](const char* op, const char* fault) {
    char text[64];
    std::snprintf(text, sizeof text, "%-18s %-12s", op, fault);
    return std::string(text);
  };
  const std::string afterFault = rowName("Unlink", "after fault");
  std::vector<std::pair<std::string, Tally>> rows;
  for (int op = 0; op < kOpCount; ++op) {
    for (int fault = 0; fault < kFaultCount; ++fault) {
      if (!FaultApplies(static_cast<Op>(op), static_cast<Fault>(fault))) continue;
      rows.emplace_back(rowName(OpName(static_cast<Op>(op)), FaultName(static_cast<Fault>(fault))),
                        Tally());
    }
    if (static_cast<Op>(op) == Op::kUnlink) rows.emplace_back(afterFault, Tally());
  }
  auto row = [&rows](const std::string& name) -> Tally& {
    return std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.first == name; })
        ->second;
  };
  std::map<Kind, Tally> byRun;
  std::vector<std::string> wrong;
  for (Kind kind : {Kind::kMake, Kind::kCheck, Kind::kCheckChanged}) {
    for (int op = 0; op < kOpCount; ++op) {
      const int64_t clean = calls_[kind][static_cast<size_t>(op)];
      for (int fault = 0; fault < kFaultCount; ++fault) {
        if (!FaultApplies(static_cast<Op>(op), static_cast<Fault>(fault))) continue;
        const std::string name =
            rowName(OpName(static_cast<Op>(op)), FaultName(static_cast<Fault>(fault)));
        for (int64_t k = 1; k <= clean + 1; ++k) {
          FaultPlan plan = FaultPlan(static_cast<Op>(op), static_cast<Fault>(fault)).Call(k);
          bool unlinked = false;
          Verdict v = RunFaulty(kind, plan, false, clean, &wrong, &unlinked);
          row(name).Add(v);
          byRun[kind].Add(v);
          // A run that removed a file: the same run again, with every Unlink failing (a
          // fault of Unlink itself needs no second run).
          if (unlinked && static_cast<Op>(op) != Op::kUnlink) {
            v = RunFaulty(kind, plan, true, clean, &wrong, &unlinked);
            row(afterFault).Add(v);
            byRun[kind].Add(v);
          }
        }
      }
    }
  }

  std::string table =
      "\nfault sweep: every call of a clean run (and one more), failed one at a time\n";
  char line[160];
  std::snprintf(line, sizeof line, "%-31s %6s %12s %9s %6s\n", "operation          fault", "tried",
                "clean error", "harmless", "WRONG");
  table += line;
  Tally all;
  for (const auto& [label, t] : rows) {
    std::snprintf(line, sizeof line, "%-31s %6d %12d %9d %6d\n", label.c_str(), t.tried,
                  t.cleanError, t.harmless, t.wrong);
    table += line;
    all.tried += t.tried;
    all.cleanError += t.cleanError;
    all.harmless += t.harmless;
    all.wrong += t.wrong;
  }
  for (const auto& [kind, t] : byRun) {
    std::snprintf(line, sizeof line, "%-31s %6d %12d %9d %6d\n",
                  (std::string("runs: ") + KindName(kind)).c_str(), t.tried, t.cleanError,
                  t.harmless, t.wrong);
    table += line;
  }
  std::snprintf(line, sizeof line, "%-31s %6d %12d %9d %6d\n", "all", all.tried, all.cleanError,
                all.harmless, all.wrong);
  table += line;
  table +=
      "(Unlink after fault: each run above that removed a file, again with every Unlink "
      "failing)\n";
  std::fputs(table.c_str(), stdout);
  std::fflush(stdout);

  std::string report;
  for (size_t i = 0; i < wrong.size() && i < 40; ++i) report += wrong[i] + "\n";
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " faulty runs ended WRONG:\n" << report;
}

// A settings file rewritten while a making run reads it (an editor saving, a deployment
// rewriting it in place): before each call that reaches it, one at a time, the file is
// replaced by a second version with a shorter list and another copy. The run must make the
// table and copy of the one version or of the other, whole, or stop cleanly; never a table
// of a list torn between the two.
TEST_P(FaultSweepWorkersTest, ASettingsFileRewrittenWhileReadIsOneVersionOrAnError) {
  MakeBaseline();
  if (HasFatalFailure()) return;
  const std::string first = ReadFile(SettingsPath());
  const size_t lastEntry = first.rfind(std::to_string(std::size(kFiles)) + "=");
  ASSERT_NE(lastEntry, std::string::npos);
  const std::string second = "; second version\n" + first.substr(0, lastEntry);
  // The table and copy of the second version, made cleanly.
  Prepare(Kind::kMake);
  WriteFile(SettingsPath(), second);
  Outcome other = RunApp(platform, true);
  ASSERT_EQ(other.exitCode, kExitNoCheck) << other.stdoutText;
  ASSERT_NE(other.table, baseline_.table);
  ASSERT_NE(other.copy, baseline_.copy);

  FaultPlatform rewriting(platform);
  int64_t calls = 0, rewriteAt = 0;
  auto count = [&] {
    if (++calls == rewriteAt) WriteFile(SettingsPath(), second);
  };
  for (Op op : {Op::kStamp, Op::kOpenRead, Op::kRead}) rewriting.Hook(op, SettingsPath(), count);
  // How many calls reach the settings file in a clean run.
  Prepare(Kind::kMake);
  WriteFile(SettingsPath(), first);
  RunApp(rewriting, true);
  const int64_t cleanCalls = calls;
  ASSERT_GT(cleanCalls, 2);

  std::vector<std::string> wrong;
  int firstVersion = 0, secondVersion = 0, errors = 0;
  for (rewriteAt = 1; rewriteAt <= cleanCalls; ++rewriteAt) {
    Prepare(Kind::kMake);
    WriteFile(SettingsPath(), first);
    calls = 0;
    Outcome o = RunApp(rewriting, true);
    std::string what;
    if (o.code == kOk && o.table == baseline_.table && o.copy == baseline_.copy) {
      ++firstVersion;
    } else if (o.code == kOk && o.table == other.table && o.copy == other.copy) {
      ++secondVersion;
    } else if (o.code == kErrSettingsFile && o.exitCode == kExitRunError &&
               o.table == staleTable_ && o.copy == kStaleCopy) {
      ++errors;
    } else {
      wrong.push_back("rewritten before call " + std::to_string(rewriteAt) + ": code " +
                      std::to_string(o.code) + ", exit " + std::to_string(o.exitCode) +
                      (o.table == staleTable_ ? ", old table" : ", a new table") +
                      (o.copy == kStaleCopy ? ", old copy" : ", a new copy"));
    }
    if (o.descriptorsLeft != 0) wrong.push_back("a descriptor left open");
  }
  WriteFile(SettingsPath(), first);
  std::printf("settings rewritten before each of %lld calls: %d first version, %d second, "
              "%d stopped\n",
              static_cast<long long>(cleanCalls), firstVersion, secondVersion, errors);
  EXPECT_TRUE(wrong.empty()) << ::testing::PrintToString(wrong);
}

}  // namespace
}  // namespace talven::testing
