// The viewer launch: the guard probe, the command, the real start and its failures.
#include "dialog/viewer_launch.h"

#include <string>
#include <vector>

#include "resources/guard_names.h"
#include "messages/messages.h"
#include "test_support.h"
#include "viewer_launch_fixture.h"

namespace talven::testing {
namespace {

TEST_F(ViewerLaunchTest, ComposesTheCommandWithinItsLimit) {
  EXPECT_EQ(ComposeViewerCommand("view", "/r/check.tbl"), "view /r/check.tbl");
  // Exactly 305 bytes is allowed; one more is refused, not cut.
  std::string path(305 - 5, 'p');
  EXPECT_EQ(ComposeViewerCommand("view", path).size(), 305u);
  EXPECT_EQ(ComposeViewerCommand("view", path + "q"), "");
}

TEST_F(ViewerLaunchTest, HeldGuardMessageInJapanese) {
  UseJapanese();
  Settings("");
  bool held = false;
  auto guard = platform.TakeGuard(kViewerGuard, &held);
  LaunchViewer(session, &window, &last);
  EXPECT_EQ(window.boxes, std::vector<std::string>{Shown("このｱﾌﾟﾘｹｰｼｮﾝは既に起動されています。")});
}

TEST_F(ViewerLaunchTest, OverlongSettingIsKeptToItsBufferAndRefused) {
  Settings("Notepad=/" + std::string(400, 'v') + "\n");
  LaunchViewer(session, &window, &last);
  EXPECT_EQ(last.command.size(), kMaxViewerCommand);
  EXPECT_EQ(last.result, 0);
  ASSERT_EQ(window.boxes.size(), 1u);
  EXPECT_LE(window.boxes[0].size(), kMaxMessage);
}

// Real starts of programs, their failures and the reaping of children:
// viewer_launch_posix_test.cpp; on Windows: platform_win32_test.cpp.

}  // namespace
}  // namespace talven::testing
