// The check run against what only POSIX file systems have: a FIFO.
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "run_check_fixture.h"
#include "test_support.h"

namespace talven::testing {
namespace {

class RunCheckPosixTest : public RunCheckTest {};

// The other ways a run stops: run_check_test.cpp.
TEST_F(RunCheckPosixTest, StoppedRunsWriteTheReportWithTheError) {
  const std::string b = dir / "b.bin";
  // b.bin is a FIFO now: refused, never waited on.
  Make(kThreeFiles);
  ASSERT_EQ(::unlink(b.c_str()), 0);
  ASSERT_EQ(::mkfifo(b.c_str(), 0600), 0);
  EXPECT_EQ(Check(), kErrOpenExe);
  EXPECT_EQ(summary.total, Total::Stopped(kErrOpenExe));
  EXPECT_EQ(session.exitCode, kExitPassed);
  EXPECT_EQ(ReportText(),
            Report({Line("a.bin", {0, 0, 0})}, ErrorText(session.app.language, kErrOpenExe)));
  ASSERT_FALSE(window.history.empty());
  EXPECT_EQ(window.history.back().second, StatusOf("b.bin"));
}

}  // namespace
}  // namespace talven::testing
