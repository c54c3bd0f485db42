// The check table's writer against what only POSIX systems have: permission bits and the
// file size limit of a process.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "checktable/check_table.h"
#include "runs/make_run.h"
#include "test_support.h"

namespace talven::testing {
namespace {

class TablePosixTest : public HarnessTest {
 protected:
  // Files that a writer left under a name of its own.
  std::vector<std::string> Leftovers() { return TemporaryFilesIn(dir.path()); }
};

TEST_F(TablePosixTest, FileSizeLimitStopsTheTableWithCode6) {
  for (const char* name : {"a", "b", "c"}) WriteFile(dir / name, std::string(1025, '\x07'));
  LoadSettingsText("[File]\nFilenameLength=22\n[CheckFiles]\n1=a\n2=b\n3=c\n");
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {4 + 38 * 2 + 5, 4 + 38 * 2 + 5};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(90);
    ::_exit(MakeCheckTable(session, nullptr));
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), kErrWriteCheckTable);
  EXPECT_FALSE(FileExists(dir / "talven.tbl"));
  EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

// A read-only table stays, as one that cannot be deleted does (a FIFO, a link and the
// rest: check_table_test.cpp).
TEST_F(TablePosixTest, AReadOnlyTableStays) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes over a read-only file";
  WriteFile(dir / "f", "abc");
  LoadSettingsText("[CheckFiles]\n1=f\n");
  WriteFile(dir / "talven.tbl", "old");
  ASSERT_EQ(::chmod((dir / "talven.tbl").c_str(), 0444), 0);
  EXPECT_EQ(MakeCheckTable(session, nullptr), kErrOpenCheckTable);
  EXPECT_EQ(ReadFile(dir / "talven.tbl"), "old");
  EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

}  // namespace
}  // namespace talven::testing
