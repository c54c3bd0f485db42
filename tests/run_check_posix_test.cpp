// The check run against what only POSIX file systems have: a FIFO.
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "run_check_fixture.h"
#include "test_support.h"

namespace talven::testing {
namespace {

class RunCheckPosixTest : public RunCheckTest {};

// The ways a run stops: run_check_test.cpp.
TEST_F(RunCheckPosixTest, AFifoIsADifferenceNeverWaitedOn) {
  const std::string b = dir / "b.bin";
  // b.bin is a FIFO now: refused before it is opened, and the check goes on.
  Make(kThreeFiles);
  ASSERT_EQ(::unlink(b.c_str()), 0);
  ASSERT_EQ(::mkfifo(b.c_str(), 0600), 0);
  EXPECT_EQ(Check(), kOk);
  EXPECT_EQ(summary.total, Total::Differs());
  EXPECT_EQ(session.exitCode, kExitDiffers);
  EXPECT_EQ(ReportText(), Report({Line("a.bin", {0, 0, 0}), Line("b.bin", {1, 1, 1}),
                                  Line("c.bin", {0, 0, 0})},
                                 "Fail"));
  ASSERT_EQ(summary.differing.size(), 1u);
  EXPECT_EQ(summary.differing[0].state, FileState::kNotAFile);
}

}  // namespace
}  // namespace talven::testing
