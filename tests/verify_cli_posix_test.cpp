// The window-less check as a real process, where the POSIX program alone behaves so: its
// language follows LANG (on Windows it is the user's language of the system).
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

}  // namespace
}  // namespace talven::testing
