// Progress and cancel in the runs themselves: the count each run reports before each file,
// and a cancel that stops a run before its next file and leaves the table and the report of
// the earlier run as they were, with one or several measuring threads.
#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "run_check_fixture.h"

namespace talven::testing {
namespace {

// Records the counts a run reports, and asks for a cancel when it comes to file cancelAt.
class CancellingObserver : public RunObserver {
 public:
  explicit CancellingObserver(std::atomic<bool>& cancel, int32_t cancelAt = 0)
      : cancel_(cancel), cancelAt_(cancelAt) {}
  void OnFile(int32_t number, int32_t total, std::string_view) override {
    counts.emplace_back(number, total);
    if (number == cancelAt_) cancel_.store(true);
  }
  void OnCompared(const CheckedFile& file) override { checked.push_back(file.name); }

  std::vector<std::pair<int32_t, int32_t>> counts;
  std::vector<std::string> checked;

 private:
  std::atomic<bool>& cancel_;
  int32_t cancelAt_;
};

class CancelRunTest : public RunCheckTest {
 protected:
  // Four files, their table and one finished check's report.
  void Prepare() {
    std::vector<std::pair<std::string, std::string>> files = kThreeFiles;
    files.emplace_back("d.bin", Bytes(70, 9, 11));
    Make(files);
    ASSERT_EQ(Check(), kOk);
    table = ReadFile(session.config.tablePath);
    report = ReadFile(session.config.resultPath);
    names = NamesIn(dir.path());
  }

  talven::RunOptions Options(int workers) {
    talven::RunOptions options;
    options.workers = workers;
    options.cancel = &cancel;
    return options;
  }

  std::atomic<bool> cancel{false};
  std::string table;
  std::string report;
  std::vector<std::string> names;
};

TEST_F(CancelRunTest, EachRunCountsItsFilesBeforeMeasuringThem) {
  Prepare();
  const std::vector<std::pair<int32_t, int32_t>> expected = {{1, 4}, {2, 4}, {3, 4}, {4, 4}};
  for (int workers : {1, 3}) {
    CancellingObserver check(cancel);
    RunOutcome outcome = RunCheck(platform, session.config, Options(workers), check);
    EXPECT_EQ(outcome.code, kOk);
    EXPECT_EQ(check.counts, expected) << "check, workers " << workers;

    CancellingObserver make(cancel);
    outcome = RunMakeTable(platform, session.config, Options(workers), make);
    EXPECT_EQ(outcome.code, kOk);
    EXPECT_EQ(make.counts, expected) << "making run, workers " << workers;
  }
}

TEST_F(CancelRunTest, CancelStopsBeforeTheNextFileAndCommitsNothing) {
  Prepare();
  struct Case {
    int32_t cancelAt;  // 0: cancelled before the run starts
    int workers;
  };
  const Case cases[] = {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {0, 4}, {1, 4}, {3, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE("cancel at file " + std::to_string(c.cancelAt) + ", workers " +
                 std::to_string(c.workers));
    // The files changed since the table was made: a run that went through would write a
    // different table and a failing report.
    WriteFile(dir / "a.bin", "changed");
    WriteFile(dir / "d.bin", "changed too");

    cancel.store(c.cancelAt == 0);
    CancellingObserver check(cancel, c.cancelAt);
    RunOutcome outcome = RunCheck(platform, session.config, Options(c.workers), check);
    EXPECT_EQ(outcome.code, kErrCancelled);
    EXPECT_TRUE(outcome.path.empty());
    EXPECT_EQ(static_cast<int32_t>(check.checked.size()), c.cancelAt);
    EXPECT_EQ(outcome.checked, c.cancelAt);
    // A difference found before the cancel still tells: no check is taken to have passed.
    EXPECT_EQ(outcome.verdict, c.cancelAt >= 1 ? Verdict::kFailed : Verdict::kNone);
    EXPECT_EQ(ReadFile(session.config.resultPath), report);

    cancel.store(c.cancelAt == 0);
    CancellingObserver make(cancel, c.cancelAt);
    outcome = RunMakeTable(platform, session.config, Options(c.workers), make);
    EXPECT_EQ(outcome.code, kErrCancelled);
    EXPECT_TRUE(outcome.path.empty());
    EXPECT_EQ(static_cast<int32_t>(make.counts.size()), c.cancelAt);
    EXPECT_EQ(ReadFile(session.config.tablePath), table);

    // Neither run left its replacement file behind.
    EXPECT_EQ(NamesIn(dir.path()), names);
  }
}

TEST_F(CancelRunTest, CancelAtTheLastFileComesTooLateToStopTheRun) {
  Prepare();
  WriteFile(dir / "d.bin", "changed");
  CancellingObserver check(cancel, 4);
  RunOutcome outcome = RunCheck(platform, session.config, Options(1), check);
  EXPECT_EQ(outcome.code, kOk);
  EXPECT_EQ(outcome.verdict, Verdict::kFailed);
  EXPECT_NE(ReadFile(session.config.resultPath), report);

  cancel.store(false);
  CancellingObserver make(cancel, 4);
  outcome = RunMakeTable(platform, session.config, Options(1), make);
  EXPECT_EQ(outcome.code, kOk);
  EXPECT_NE(ReadFile(session.config.tablePath), table);
}

}  // namespace
}  // namespace talven::testing
