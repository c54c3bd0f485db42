// The seal through real processes on every system: the same digest lines wherever the
// program runs (its paths aside), taken by the workers as by one thread.
#include <filesystem>
#include <string>
#include <vector>

#include "checktable/seal_format.h"
#include "test_support.h"
#include "verify_cli_fixture.h"

namespace talven::testing {
namespace {

class SealListTest : public VerifyCliTest {};

std::string Hex(const std::string& bytes) {
  auto sha = CreateSha256();
  Sha256Digest digest{};
  EXPECT_TRUE(sha->Update(bytes.data(), bytes.size()));
  EXPECT_TRUE(sha->Finish(&digest));
  return HexDigest(digest);
}

std::string Name(int i) { return "f" + std::to_string(i) + ".bin"; }

// Enough files for the workers to measure them ahead of the run.
TEST_F(SealListTest, EveryFilesDigestLineFollowsItsAttributesInListOrder) {
  constexpr int kFiles = 40;
  std::string list = "[File]\nFilenameLength=22\n[CheckSum]\nDigest=SHA256\n[CheckFiles]\n";
  for (int i = 1; i <= kFiles; ++i) {
    WriteFile(dir / Name(i), std::string(100 * i, static_cast<char>('a' + i % 26)) + "12.11");
    list += std::to_string(i) + "=" + Name(i) + "\n";
  }
  WriteFile(ini, list);
  ProcessResult made = Make();
  ASSERT_EQ(made.exitCode, 0) << made.out << made.err;
  std::vector<SealRecord> records;
  std::string error;
  ASSERT_TRUE(DecodeSeal(ReadFile(dir / "talven.tbl.sha256"), &records, &error)) << error;
  ASSERT_EQ(records.size(), static_cast<size_t>(kFiles));
  for (int i = 1; i <= kFiles; ++i) {
    const SealRecord& record = records[static_cast<size_t>(i - 1)];
    EXPECT_EQ(record.path, dir / Name(i));
    EXPECT_EQ(HexDigest(record.digest), Hex(ReadFile(dir / Name(i))));
    EXPECT_EQ(record.attributes.type, "regular");
    // Windows keeps attributes in place of a mode and owners: none of those sealed here.
    EXPECT_EQ(record.attributes.windows, kWindows);
    if (kWindows) {
      EXPECT_EQ(record.attributes.attributes, "");
    }
  }
  EXPECT_EQ(Verify().exitCode, ExitCodeSeen(-1));
  // The same sums and the same time, other bytes: only the digest tells.
  const std::filesystem::path changed = NativePath(dir / Name(17));
  const auto time = std::filesystem::last_write_time(changed);
  std::string bytes = ReadFile(dir / Name(17));
  bytes.replace(bytes.size() - 5, 5, "21.11");
  WriteFile(dir / Name(17), bytes);
  std::filesystem::last_write_time(changed, time);
  ProcessResult checked = Verify();
  EXPECT_EQ(checked.exitCode, ExitCodeSeen(-2));
  EXPECT_NE(checked.out.find("Differs: f17.bin (check sum; digest)"), std::string::npos)
      << checked.out;
}

}  // namespace
}  // namespace talven::testing
