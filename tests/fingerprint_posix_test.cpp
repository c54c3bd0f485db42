// The fingerprint of what only POSIX systems have: a FIFO, a device, a file that permission
// bits keep from being read.
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "checktable/measurement.h"
#include "fingerprint_fixture.h"
#include "test_support.h"

namespace talven::testing {
namespace {

class FingerprintPosixTest : public FingerprintTest {};

// Files of other kinds and sizes: fingerprint_test.cpp.
TEST_F(FingerprintPosixTest, FilesThatCannotBeMeasured) {
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  // A FIFO is refused, never waited on; so is a device.
  for (const std::string& path : {dir / "fifo", std::string("/dev/null")}) {
    Measurement record;
    EXPECT_EQ(Fingerprint(path, 1024, record), kErrOpenExe) << path;
    EXPECT_EQ(record.file, nullptr);
  }
}

TEST_F(FingerprintPosixTest, UnreadableFileFailsToOpen) {
  WriteFile(dir / "secret", "data");
  ASSERT_EQ(::chmod((dir / "secret").c_str(), 0), 0);
  Measurement record;
  record.path = dir / "secret";
  if (::geteuid() != 0) {
    EXPECT_EQ(OpenCheckFile(session.platform, record), kErrOpenExe);
    EXPECT_EQ(record.file, nullptr);
    return;
  }
  // Permission bits do not stop root: try as an unprivileged user in a child.
  const struct passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr) GTEST_SKIP() << "no unprivileged user";
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0) ::_exit(90);
    ErrorCode code = OpenCheckFile(session.platform, record);
    ::_exit(code == kErrOpenExe && record.file == nullptr ? 0 : 91);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A file that grows after the open is measured to the length the open found, in read pieces
// of every size around the end: the bytes added later are neither read nor summed.
TEST_F(FingerprintPosixTest, AFileThatGrowsAfterTheOpenIsMeasuredToItsOpenedLength) {
  for (size_t size : {size_t{1}, size_t{1000}, size_t{1024}, size_t{256} << 10,
                      (size_t{256} << 10) + 1, (size_t{1} << 20) + 3}) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 131 + 7);
    WriteFile(dir / "grows", bytes);
    Measurement record;
    record.path = dir / "grows";
    ASSERT_EQ(OpenCheckFile(session.platform, record), kOk);
    const std::string more(300000, '\x01');
    FILE* append = std::fopen((dir / "grows").c_str(), "ab");
    ASSERT_NE(append, nullptr);
    ASSERT_EQ(std::fwrite(more.data(), 1, more.size(), append), more.size());
    ASSERT_EQ(std::fclose(append), 0);
    ASSERT_EQ(FingerprintFile(session, record, 1024), kOk) << size;
    record.file.reset();
    EXPECT_EQ(record.fingerprint.size, static_cast<int32_t>(size));
    ASSERT_EQ(record.fingerprint.BlockCount(), (size + 1023) / 1024);
    for (size_t block = 0; block < record.fingerprint.BlockCount(); ++block) {
      uint8_t sum = 0;
      for (size_t k = block * 1024; k < size && k < (block + 1) * 1024; ++k) {
        sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(bytes[k]));
      }
      ASSERT_EQ(record.fingerprint.sums[block], sum) << size << ", block " << block;
    }
  }
}

}  // namespace
}  // namespace talven::testing
