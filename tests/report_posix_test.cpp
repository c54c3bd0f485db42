// The check-result report over what only POSIX file systems have: a FIFO, a symbolic link.
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "settings/run_settings.h"
#include "test_support.h"
#include "verify/report.h"
#include "verify/run_check.h"

namespace talven::testing {
namespace {

class ReportPosixTest : public SessionTest {};

// A missing directory, a directory, the settings file, the table: report_test.cpp.
TEST_F(ReportPosixTest, BeginReportFailsWithSevenAndComposesNothing) {
  WriteFile(dir / "t.tbl", "table");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
  ASSERT_EQ(::symlink((dir / "talven.ini").c_str(), (dir / "link").c_str()), 0);
  // A FIFO (never waited on), the settings file by a second name.
  for (const char* result : {"fifo", "link"}) {
    SCOPED_TRACE(result);
    LoadSettingsText("[Program]\nName=Sample Tool\nVersion=2.1\n[File]\nFilenameLength=22\n"
                     "Result=" + std::string(result) + "\nCheckTbl=t.tbl\n");
    LoadDialogSettings(session);
    const std::string settings = ReadFile(dir / "talven.ini");
    RunContext context;
    EXPECT_EQ(BeginReport(session, context), kErrOpenCheckResult);
    EXPECT_FALSE(context.report.has_value());
    EXPECT_EQ(context.resultFd, -1);
    EXPECT_EQ(ReadFile(dir / "talven.ini"), settings);
  }
  EXPECT_EQ(ReadFile(dir / "t.tbl"), "table");
  EXPECT_EQ(TemporaryFilesIn(dir.path()), std::vector<std::string>{});
}

}  // namespace
}  // namespace talven::testing
