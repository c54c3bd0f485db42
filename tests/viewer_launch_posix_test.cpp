// The viewer launch through the POSIX backend: real programs (shell scripts, /bin/true)
// started with posix_spawnp, the codes of their failures, and the reaping of children.
#include "dialog/viewer_launch.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "resources/guard_names.h"
#include "messages/messages.h"
#include "test_support.h"
#include "viewer_launch_fixture.h"

namespace talven::testing {
namespace {

constexpr char kAlreadyInvoked[] = "This Application is already invoked.";

// Waits for a file that a started program writes; the bound only keeps a broken test from
// hanging.
std::string WaitForFile(const std::string& path) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    std::string text = ReadFile(path);
    if (!text.empty() && text.back() == '\n') return text;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return ReadFile(path);
}

// A viewer that writes each of its arguments on a line of its own into out, then ends.
void WriteRecordingViewer(const std::string& path, const std::string& out) {
  WriteFile(path, "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > '" + out +
                      ".tmp'\necho >> '" + out + ".tmp'\nmv '" + out + ".tmp' '" + out + "'\n");
  ::chmod(path.c_str(), 0755);
}

class ViewerLaunchPosixTest : public ViewerLaunchTest {};

TEST_F(ViewerLaunchPosixTest, HeldGuardRefusesWithMessage102AndStartsNothing) {
  Settings("Notepad=/bin/true\n");
  bool held = false;
  auto guard = platform.TakeGuard(kViewerGuard, &held);
  ASSERT_TRUE(guard);

  LaunchViewer(session, &window, &last);
  LaunchViewer(session, &window, &last);  // every click probes again
  EXPECT_EQ(window.boxes, (std::vector<std::string>{kAlreadyInvoked, kAlreadyInvoked}));
  EXPECT_EQ(last.command, "");

  // Without a window the message goes to standard output and the application's box.
  LaunchViewer(session, nullptr, &last);
  EXPECT_EQ(platform.stdoutText, std::string(kAlreadyInvoked) + "\n");
  EXPECT_EQ(platform.appBoxes, std::vector<std::string>{kAlreadyInvoked});

  // Released: the viewer starts, and the probe itself holds nothing afterwards.
  guard.reset();
  LaunchViewer(session, &window, &last);
  EXPECT_EQ(last.result, 33);
  EXPECT_EQ(window.boxes.size(), 2u);
  EXPECT_FALSE(GuardHeldElsewhere(platform, kViewerGuard));
}

TEST_F(ViewerLaunchPosixTest, EmptySettingStartsTalvenViewBesideTheProgram) {
  ::mkdir((dir / "bin").c_str(), 0755);
  platform.programPath = dir / "bin/talven";
  WriteRecordingViewer(dir / "bin/talven-view", dir / "args.txt");
  Settings("Notepad=\n");

  LaunchViewer(session, &window, &last);
  EXPECT_EQ(last.command, dir / "bin/talven-view " + session.config.resultPath);
  EXPECT_EQ(last.result, 33);
  EXPECT_EQ(WaitForFile(dir / "args.txt"), std::string("[") + (dir / "check.tbl") + "]\n");
  EXPECT_TRUE(window.boxes.empty());
}

TEST_F(ViewerLaunchPosixTest, DefaultViewerInADirectoryWithBlanksIsQuoted) {
  ::mkdir((dir / "my tools").c_str(), 0755);
  platform.programPath = dir / "my tools/talven";
  WriteRecordingViewer(dir / "my tools/talven-view", dir / "args.txt");
  Settings("");
  EXPECT_EQ(DefaultViewer(session.platform), std::string("\"") + (dir / "my tools/talven-view") + "\"");

  LaunchViewer(session, &window, &last);
  EXPECT_EQ(last.result, 33);
  EXPECT_EQ(WaitForFile(dir / "args.txt"), std::string("[") + (dir / "check.tbl") + "]\n");
}

TEST_F(ViewerLaunchPosixTest, ResultPathWithBlanksIsOneArgument) {
  WriteRecordingViewer(dir / "viewer", dir / "args.txt");
  LoadSettingsText("[File]\nResult=my  \"check\".tbl\nNotepad=" + (dir / "viewer") + "\n");
  LaunchViewer(session, &window, &last);
  // The command kept for the message is the setting, a blank and the path, as on Windows.
  EXPECT_EQ(last.command, dir / "viewer " + (dir / "my  \"check\".tbl"));
  EXPECT_EQ(last.result, 33);
  // The path arrives as one argument, blanks and quotes kept.
  EXPECT_EQ(WaitForFile(dir / "args.txt"), "[" + (dir / "my  \"check\".tbl") + "]\n");
}

TEST_F(ViewerLaunchPosixTest, ViewerSettingIsSplitAsWindowsSplitsACommandLine) {
  ::mkdir((dir / "my  app").c_str(), 0755);
  WriteRecordingViewer(dir / "my  app/viewer", dir / "args.txt");
  // A quoted program with two blanks, a quoted argument with a blank, a plain argument.
  Settings("Notepad=\"" + (dir / "my  app/viewer") + "\" \"--title=a  b\" -x\n");
  LaunchViewer(session, &window, &last);
  EXPECT_EQ(last.result, 33);
  EXPECT_TRUE(window.boxes.empty());
  EXPECT_EQ(WaitForFile(dir / "args.txt"),
            "[--title=a  b][-x][" + session.config.resultPath + "]\n");
}

TEST_F(ViewerLaunchPosixTest, FailedStartsShowMessage9WithTheProgramAndResult) {
  WriteFile(dir / "not-executable", "text\n");
  ::chmod((dir / "not-executable").c_str(), 0644);
  struct Case {
    std::string viewer;
    uint16_t result;
    std::string named;  // what the message names
  } cases[] = {
      {"/no/such/dir/viewer", 3, "/no/such/dir/viewer"},
      {"no-such-viewer-program", 2, "no-such-viewer-program"},
      {dir / "not-executable", 5, dir / "not-executable"},
      {"C:\\Program Files\\Viewer\\view.exe", 2, "C:\\Program"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.viewer);
    window.boxes.clear();
    Settings("Notepad=" + c.viewer + "\n");
    LaunchViewer(session, &window, &last);
    EXPECT_EQ(last.command, c.viewer + " " + session.config.resultPath);
    EXPECT_EQ(last.result, c.result);
    EXPECT_EQ(window.boxes, std::vector<std::string>{"Error: Exe file cannot be opened. ->" +
                                                     c.named + " (" +
                                                     std::to_string(c.result) + ")"});
  }
}

TEST_F(ViewerLaunchPosixTest, FailedStartInJapanese) {
  UseJapanese();
  Settings("Notepad=/no/such/dir/viewer\n");
  LaunchViewer(session, &window, &last);
  EXPECT_EQ(window.boxes, std::vector<std::string>{"起動できません。->/no/such/dir/viewer (3)"});
}

TEST_F(ViewerLaunchPosixTest, FailedStartWithoutWindowPrintsAndShowsTheAppBox) {
  Settings("Notepad=/no/such/dir/viewer\n");
  LaunchViewer(session, nullptr, &last);
  std::string message = "Error: Exe file cannot be opened. ->/no/such/dir/viewer (3)";
  EXPECT_EQ(platform.stdoutText, message + "\n");
  EXPECT_EQ(platform.appBoxes, std::vector<std::string>{message});
}

TEST_F(ViewerLaunchPosixTest, CommandAtTheLimitStartsAndOneByteMoreIsRefused) {
  Settings("");
  const std::string& result = session.config.resultPath;
  // "/bin/./././true" grows two bytes at a time; the path's length picks the parity.
  auto viewerOfLength = [](size_t n) {
    std::string v((n % 2 == 0) ? "//bin" : "/bin");  // "//bin" is the same directory
    while (v.size() + 5 < n) v.append("/.");
    return v.append("/true");
  };
  size_t room = kMaxViewerCommand - 1 - result.size();
  for (size_t length : {room, room + 1}) {
    std::string viewer = viewerOfLength(length);
    ASSERT_EQ(viewer.size(), length);
    SCOPED_TRACE(length);
    window.boxes.clear();
    last = {};
    Settings("Notepad=" + viewer + "\n");
    LaunchViewer(session, &window, &last);
    if (length == room) {
      EXPECT_EQ(last.command.size(), kMaxViewerCommand);
      EXPECT_EQ(last.result, 33);
      EXPECT_TRUE(window.boxes.empty());
    } else {
      // Refused, not cut: nothing starts, and the message names the viewer with result 0.
      EXPECT_EQ(last.command, viewer);
      EXPECT_EQ(last.result, 0);
      ASSERT_EQ(window.boxes.size(), 1u);
      EXPECT_EQ(window.boxes[0].rfind("Error: Exe file cannot be opened. ->", 0), 0u);
      EXPECT_LE(window.boxes[0].size(), kMaxMessage);
      EXPECT_EQ(window.boxes[0].substr(window.boxes[0].size() - 4), " (0)");
    }
  }
}

// The children of this process that have ended but were not reaped.
int ZombieChildren() {
  int zombies = 0;
  DIR* proc = ::opendir("/proc");
  while (dirent* entry = proc != nullptr ? ::readdir(proc) : nullptr) {
    std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
    std::string pid, name, state, ppid;
    // The name is in parentheses and holds no blanks for the programs started here.
    if (stat >> pid >> name >> state >> ppid && state == "Z" &&
        ppid == std::to_string(::getpid())) {
      ++zombies;
    }
  }
  if (proc != nullptr) ::closedir(proc);
  return zombies;
}

// A started program is not waited for, yet once it ends it does not linger as a zombie.
TEST_F(ViewerLaunchPosixTest, FinishedViewerIsReaped) {
  ASSERT_EQ(platform.StartProgram("true", ""), 33u);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (ZombieChildren() > 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Give a program that has not ended yet the time to end, then look again.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(ZombieChildren(), 0);
}


}  // namespace
}  // namespace talven::testing
