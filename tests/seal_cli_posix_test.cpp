// The seal through real processes: a making run whose settings ask for digests writes it
// beside the table, and every check of those settings reads it and compares.
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "checktable/seal_format.h"
#include "test_support.h"
#include "verify_cli_fixture.h"

namespace talven::testing {
namespace {

constexpr char kDigestOn[] = "[CheckSum]\nDigest=SHA256\n";

class SealCliTest : public VerifyCliTest {
 public:
  void SetUp() override {
    VerifyCliTest::SetUp();
    Prepare(kDigestOn);
  }
  std::string seal = dir / "talven.tbl.sha256";
};

Sha256Digest DigestOf(const std::string& bytes) {
  auto sha = CreateSha256();
  Sha256Digest digest{};
  EXPECT_TRUE(sha->Update(bytes.data(), bytes.size()));
  EXPECT_TRUE(sha->Finish(&digest));
  return digest;
}

std::string Attributes(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0);
  char text[80];
  std::snprintf(text, sizeof text, "# type=regular mode=%04o owner=%u group=%u\n",
                static_cast<unsigned>(st.st_mode & 07777), static_cast<unsigned>(st.st_uid),
                static_cast<unsigned>(st.st_gid));
  return text;
}

TEST_F(SealCliTest, TheMakingRunWritesTheSealInTableOrder) {
  ProcessResult made = Make();
  ASSERT_EQ(made.exitCode, 0) << made.err;
  std::string expected = "# talven seal 1\n";
  for (const char* name : {"a.bin", "b.bin", "c.bin"}) {
    expected += Attributes(dir / name) + HexDigest(DigestOf(ReadFile(dir / name))) + "  " +
                (dir / name) + "\n";
  }
  EXPECT_EQ(ReadFile(seal), expected);
  // The system's digest checker takes it as its own list, and fails a file changed since.
  const std::string sha256sum = "/usr/bin/sha256sum";
  if (!FileExists(sha256sum)) GTEST_SKIP() << "no sha256sum here";
  ProcessResult checked = RunProcess({sha256sum, "-c", "--strict", seal});
  EXPECT_EQ(checked.exitCode, 0) << checked.out << checked.err;
  WriteFile(dir / "b.bin", std::string(2999, 'b') + "c");
  checked = RunProcess({sha256sum, "-c", "--strict", seal});
  EXPECT_EQ(checked.exitCode, 1) << checked.out << checked.err;
}

TEST_F(SealCliTest, SettingsWithoutDigestWriteNoSeal) {
  Prepare("[CheckSum]\nDigest=\n");
  ASSERT_EQ(Make().exitCode, 0);
  EXPECT_FALSE(FileExists(seal));
  Prepare("Seal=elsewhere.sha256\n[CheckSum]\nDigest= sha256\n");
  ASSERT_EQ(Make().exitCode, 0);
  EXPECT_FALSE(FileExists(seal));
  EXPECT_TRUE(FileExists(dir / "elsewhere.sha256"));
}

TEST_F(SealCliTest, AnUnknownDigestIsRefused) {
  Prepare("[CheckSum]\nDigest=MD5\n");
  ProcessResult made = Make();
  EXPECT_EQ(made.exitCode, ExitCodeSeen(-3)) << made.out << made.err;
  EXPECT_FALSE(FileExists(dir / "talven.tbl"));
  EXPECT_FALSE(FileExists(seal));
}

}  // namespace
}  // namespace talven::testing
