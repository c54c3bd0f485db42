// The window-less runs as real processes, where the POSIX program alone can be tested so: its
// language follows LANG (on Windows it is the user's language of the system), and a making
// run that fails shows no message box that would wait for a click.
#include <string>
#include <vector>

#include "test_support.h"
#include "verify_cli_fixture.h"

namespace talven::testing {
namespace {

class VerifyCliPosixTest : public VerifyCliTest {};

TEST_F(VerifyCliPosixTest, JapaneseUser) {
  ASSERT_EQ(Talven({"-MAKE", "-INI", ini}, "C").exitCode, 0);
  ProcessResult checked = Talven({"-VERIFY", "-INI", ini}, "ja_JP.UTF-8");
  EXPECT_EQ(checked.exitCode, 255);
  EXPECT_EQ(checked.out, "ﾁｪｯｸが完了しました。 << 改ざん無し >>\nﾁｪｯｸしたﾌｧｲﾙ数: 3\n結果は " +
                             (dir / "check.tbl") +
                             " にあります。\n表示するには: " TALVEN_BINARY_DIR "/talven-view " +
                             (dir / "check.tbl") + "\n");
  // The report holds code page 932 bytes: "   OK      " columns and the total "OK".
  std::string report = Report();
  EXPECT_NE(report.find("\na.bin" + std::string(17, ' ') + "   OK         OK         OK\n"),
            std::string::npos);
  EXPECT_EQ(report.substr(report.size() - 15), "\xc4\xb0\xc0\xd9      : OK\n");

  RemoveFile(dir / "b.bin");
  checked = Talven({"-VERIFY", "-INI", ini}, "ja_JP.UTF-8");
  EXPECT_EQ(checked.exitCode, 253);
  EXPECT_EQ(checked.out, "Error :" + (dir / "b.bin") + "\nEXEﾌｧｲﾙのｵｰﾌﾟﾝ時にｴﾗｰが起きました。\n");
}

// A making run that fails shows its message box after standard output on Windows, where no
// test can click it away: this one runs here only.
TEST_F(VerifyCliPosixTest, AnEmptyListMakesNoTable) {
  ASSERT_EQ(Make().exitCode, 0);
  const std::string table = ReadFile(dir / "talven.tbl");
  WriteFile(ini, "[File]\nFilenameLength=22\n[CheckFiles]\n");
  ProcessResult made = Make();
  EXPECT_EQ(made.exitCode, 253);
  EXPECT_EQ(made.out, "Error :" + ini + "\nError: No files to check.\n");
  EXPECT_EQ(ReadFile(dir / "talven.tbl"), table);
}

}  // namespace
}  // namespace talven::testing
