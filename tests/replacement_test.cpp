// The temporary files of the replacements on every system: their fixed-length names, names
// at the path limit, and the removal of what a run that no longer runs left.
// (Permission bits, links, devices, killed processes: replacement_posix_test.cpp.)
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "runs/make_run.h"
#include "fault_platform.h"
#include "platform/file_io.h"
#include "platform/replacement_name.h"
#include "config/run_config.h"
#include "test_support.h"

namespace talven::testing {
namespace {

// A process id that no process has: above the largest a Linux system gives (2^22), and
// not a multiple of 4 as every Windows one is.
constexpr uint32_t kGonePid = 0x7FFFFFF1;

class ReplacementTest : public HarnessTest {};

TEST_F(ReplacementTest, TemporaryNamesHaveAFixedLengthAndNameTheirProcess) {
  const std::string made = ReplacementTempName("t.tbl", false, 0x1234, 5);
  EXPECT_EQ(made.size(), kReplacementNameLength);
  EXPECT_EQ(made.substr(0, 8), ".talven-");
  EXPECT_EQ(made.substr(16), "-00001234-00000005.tmp");
  // Windows compares names without regard to the case of ASCII letters, and so does the hash.
  EXPECT_EQ(ReplacementTempName("T.TBL", true, 1, 1), ReplacementTempName("t.tbl", true, 1, 1));
  EXPECT_NE(ReplacementTempName("T.TBL", false, 1, 1), ReplacementTempName("t.tbl", false, 1, 1));
  for (const std::string& name : {std::string("a"), std::string(200, 'n')}) {
    std::string temp;
    std::unique_ptr<File> file;
    ASSERT_TRUE(platform.CreateReplacement(dir / name, &file, &temp).ok());
    EXPECT_EQ(temp.size(), dir.path().size() + 1 + kReplacementNameLength);
    EXPECT_EQ(temp.substr(0, dir.path().size() + 1), dir / "");
    uint32_t pid = 0;
    const std::string tempName = temp.substr(dir.path().size() + 1);
    EXPECT_TRUE(ParseReplacementTempName(tempName, name, kWindows, &pid));
    EXPECT_EQ(pid, CurrentProcessId());
    EXPECT_FALSE(ParseReplacementTempName(tempName, name + "x", kWindows, &pid));
    file.reset();
    RemoveFile(temp);
  }
}

// A table whose path fills the limit of 255 bytes is written: its temporary name does not
// grow with it (a name grown by 12 bytes went past the system's limit).
TEST_F(ReplacementTest, ATableNameAtThePathLimitIsWritten) {
  WriteFile(dir / "f", "abc");
  std::string name(kMaxPath - dir.path().size() - 1, 't');
  LoadSettingsText("[File]\nCheckTbl=" + name + "\n[CheckFiles]\n1=f\n");
  ASSERT_EQ(session.config.tablePath.size(), kMaxPath);
  EXPECT_EQ(MakeCheckTable(session, nullptr), kOk);
  EXPECT_EQ(ReadFile(dir / name).size(), 4u + 54 + 1);
  EXPECT_EQ(TemporaryFilesIn(dir.path()), std::vector<std::string>{});
}

// What a writer that no longer runs left beside the table is removed by the next making
// run of that table; a running writer's, and another file's, stay.
TEST_F(ReplacementTest, TheNextRunRemovesTheLeftoversOfWritersThatAreGone) {
  WriteFile(dir / "f", "abc");
  LoadSettingsText("[CheckFiles]\n1=f\n");
  const std::string gone = ReplacementTempName("talven.tbl", kWindows, kGonePid, 3);
  const std::string goneOther = ReplacementTempName("other.tbl", kWindows, kGonePid, 4);
  const std::string running = ReplacementTempName("talven.tbl", kWindows, CurrentProcessId(), 99);
  for (const std::string& name : {gone, goneOther, running}) {
    WriteFile(dir / name, std::string(1000, 'x'));
  }
  EXPECT_EQ(MakeCheckTable(session, nullptr), kOk);
  std::vector<std::string> kept = {goneOther, running};
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(TemporaryFilesIn(dir.path()), kept);
}

// The finished table is synced before its rename; a sync that fails is a write failure
// that keeps the old table (the report and the settings copy: replacement_posix_test.cpp).
TEST_F(ReplacementTest, TheTableIsSyncedBeforeItsRenameAndAFailedSyncKeepsTheOld) {
  WriteFile(dir / "f", "abc");
  LoadSettingsText("[CheckFiles]\n1=f\n");
  WriteFile(dir / "talven.tbl", "earlier");
  const std::string settings = dir / "talven.ini";
  {
    FaultPlatform failing(platform);
    failing.Arm(FaultPlan(Op::kSyncFile).On(dir / "talven.tbl"));
    RunHarness run(failing);
    LoadSettings(run, settings.c_str());
    EXPECT_EQ(MakeCheckTable(run, nullptr), kErrWriteCheckTable);
    EXPECT_EQ(failing.Strikes(Op::kSyncFile), 1);
    EXPECT_EQ(ReadFile(dir / "talven.tbl"), "earlier");
    EXPECT_EQ(TemporaryFilesIn(dir.path()), std::vector<std::string>{});
  }
  FaultPlatform counting(platform);
  std::vector<std::string> order;
  counting.Hook(Op::kSyncFile, {}, [&] { order.push_back("sync"); });
  counting.Hook(Op::kRenameFile, {}, [&] { order.push_back("rename"); });
  RunHarness run(counting);
  LoadSettings(run, settings.c_str());
  EXPECT_EQ(MakeCheckTable(run, nullptr), kOk);
  EXPECT_EQ(order, (std::vector<std::string>{"sync", "rename"}));
  EXPECT_EQ(ReadFile(dir / "talven.tbl").size(), 4u + 54 + 1);
}

// A replacement leaves the file at its path as it was until a whole new file is committed,
// whatever ends it before: its destruction, a failed write, sync or close, or a failed
// rename; and it leaves no file of its own behind.
TEST_F(ReplacementTest, TheOldFileStaysUntilAWholeNewOneIsCommitted) {
  struct Case {
    const char* what;
    std::optional<Op> failing;  // the call that fails
    bool commit;                // Commit is called; else the replacement just goes
    const char* after;          // the file's bytes once the replacement is gone
  };
  const Case cases[] = {
      {"committed", std::nullopt, true, "new"},
      {"destroyed uncommitted", std::nullopt, false, "old"},
      {"the write fails", Op::kWrite, true, "old"},
      {"the sync fails", Op::kSyncFile, true, "old"},
      {"the close fails", Op::kClose, true, "old"},
      {"the rename fails", Op::kRenameFile, true, "old"},
  };
  const std::string path = dir / "kept.txt";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(path, "old");
    FaultPlatform faults(platform);
    if (c.failing) faults.Arm(FaultPlan(*c.failing));
    {
      Replacement replacement;
      ASSERT_TRUE(replacement.Begin(faults, path).ok());
      EXPECT_TRUE(replacement.pending());
      Status status = replacement.Write("new");
      if (status.ok() && c.commit) {
        status = replacement.Commit();
        EXPECT_FALSE(replacement.pending());
      }
      EXPECT_EQ(status.ok(), !c.failing.has_value());
      if (!c.commit) {
        EXPECT_EQ(ReadFile(path), "old");
      }
    }
    EXPECT_EQ(ReadFile(path), c.after);
    EXPECT_EQ(TemporaryFilesIn(dir.path()), std::vector<std::string>{});
    if (c.failing) {
      EXPECT_EQ(faults.Strikes(*c.failing), 1);
    }
  }
}

}  // namespace
}  // namespace talven::testing
