// The window-less check as a real process: its standard output and its exit status.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "test_support.h"
#include "verify/report.h"

namespace talven::testing {
namespace {

struct Finished {
  int status = -1;  // the exit status, or -1 when the program did not exit normally
  std::string out;  // everything it wrote to standard output
};

// Runs the talven program with a clean environment: no display, its own runtime directory.
Finished RunTalven(const std::vector<std::string>& arguments, const std::string& runtimeDir,
                   const std::string& lang = "C") {
  std::vector<std::string> argv = {TALVEN_BINARY_DIR "/talven"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<std::string> env = {"PATH=/usr/bin:/bin", "LANG=" + lang,
                                  "XDG_RUNTIME_DIR=" + runtimeDir};
  std::vector<char*> argp, envp;
  for (std::string& a : argv) argp.push_back(a.data());
  argp.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  Finished result;
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  pid_t pid = -1;
  int spawned = ::posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (spawned != 0) {
    ::close(out[0]);
    return result;
  }
  char buffer[4096];
  for (;;) {
    ssize_t got = ::read(out[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    result.out.append(buffer, static_cast<size_t>(got));
  }
  ::close(out[0]);
  int wstatus = 0;
  while (::waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
  return result;
}

class VerifyCliTest : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
    Prepare();
  }

  // Fresh files and settings.
  void Prepare(const std::string& extraFileKeys = "") {
    WriteFile(dir / "a.bin", "alpha alpha alpha");
    WriteFile(dir / "b.bin", std::string(3000, 'b'));
    WriteFile(dir / "c.bin", "charlie");
    WriteFile(ini, "[Program]\nName=Sample Tool\nVersion=2.1\n[File]\nFilenameLength=22\n" +
                       extraFileKeys + "[CheckFiles]\n1=a.bin\n2=b.bin\n3=c.bin\n");
  }

  Finished Make() { return RunTalven({"-MAKE", "-INI", ini}, runtime); }
  Finished Verify() { return RunTalven({"-VERIFY", "-INI", ini}, runtime); }

  // What a check that went through prints: the verdict, the files that differ, the count
  // and where the report is, with the command that shows it.
  std::string Closing(bool passed, const std::string& differs = "", int checked = 3) {
    return std::string("Check is finished. ") +
           (passed ? "<< Integrity Check Passed >>" : "<< Integrity Check Failed >>") + "\n" +
           differs + "Files checked: " + std::to_string(checked) + "\nReport is in " +
           (dir / "check.tbl") + ".\nShow it with: " TALVEN_BINARY_DIR "/talven-view " +
           (dir / "check.tbl") + "\n";
  }

  std::string Report() {
    std::string text, error;
    EXPECT_TRUE(DecodeReport(ReadFile(dir / "check.tbl"), &text, &error)) << error;
    return text;
  }

  TempDir dir;
  std::string runtime = dir / "runtime";
  std::string ini = dir / "talven.ini";
};

TEST_F(VerifyCliTest, PassingCheck) {
  Finished made = Make();
  EXPECT_EQ(made.status, 0);
  EXPECT_EQ(made.out, "");
  Finished checked = Verify();
  EXPECT_EQ(checked.status, 255);
  // Only the closing text: no per-file status lines.
  EXPECT_EQ(checked.out, Closing(true));
  std::string report = Report();
  EXPECT_EQ(report.rfind("** Check the CheckData Files **\n\nProgram Name : Sample Tool\n"
                         "Version      : 2.1\nCheck Date   : ",
                         0),
            0u)
      << report;
  EXPECT_NE(report.find("\nc.bin                   Pass       Pass       Pass\n"),
            std::string::npos);
  EXPECT_EQ(report.substr(report.size() - 20), "Total        : Pass\n");
}

TEST_F(VerifyCliTest, OutcomesAndExitStatuses) {
  struct Case {
    const char* what;
    std::function<void(VerifyCliTest&)> spoil;
    int status;
    std::string out;  // the whole output, or a line that differs ending in "\n" for a
                      // check that went through
  };
  const std::string bPath = dir / "b.bin", cPath = dir / "c.bin";
  const Case cases[] = {
      {"a file differs", [](VerifyCliTest& t) { WriteFile(t.dir / "b.bin", "short"); }, 254,
       "Differs: b.bin (size, check sum)\n"},
      {"a file is missing", [](VerifyCliTest& t) { ::unlink((t.dir / "b.bin").c_str()); }, 253,
       "Error :" + bPath + "\nError: Open Exe.\n"},
      {"a file differs, then one is missing",
       [](VerifyCliTest& t) {
         WriteFile(t.dir / "a.bin", "ALPHA ALPHA ALPHA");
         ::unlink((t.dir / "c.bin").c_str());
       },
       254, "Error :" + cPath + "\nError: Open Exe.\n"},
      {"a file was emptied", [](VerifyCliTest& t) { WriteFile(t.dir / "c.bin", ""); }, 254,
       "Differs: c.bin (size, check sum)\n"},
      {"the table is missing", [](VerifyCliTest& t) { ::unlink((t.dir / "talven.tbl").c_str()); },
       253, "Error :" + (dir / "talven.tbl") + "\nError: Open Check Table.\n"},
      {"the table was cut short",
       [](VerifyCliTest& t) {
         std::string table = ReadFile(t.dir / "talven.tbl");
         WriteFile(t.dir / "talven.tbl", table.substr(0, table.size() - 1));
       },
       253, "Error :" + (dir / "talven.tbl") + "\nError: Get Check Table Info.\n"},
      {"the report's directory is missing",
       [](VerifyCliTest& t) { t.Prepare("Result=absent/check.tbl\n"); }, 253,
       "Error :" + (dir / "absent/check.tbl") + "\nError: Open Check Result.\n"},
      {"the report would replace the settings file",
       [](VerifyCliTest& t) { t.Prepare("Result=talven.ini\n"); }, 253,
       "Error :" + (dir / "talven.ini") + "\nError: Open Check Result.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Prepare();
    ASSERT_EQ(Make().status, 0);
    c.spoil(*this);
    Finished checked = Verify();
    EXPECT_EQ(checked.status, c.status);
    EXPECT_EQ(checked.out, c.out.rfind("Differs: ", 0) == 0 ? Closing(false, c.out) : c.out);
  }
}

TEST_F(VerifyCliTest, MissingTableLeavesAnEarlierReport) {
  WriteFile(dir / "check.tbl", "an earlier report");
  Finished checked = Verify();
  EXPECT_EQ(checked.status, 253);
  EXPECT_EQ(checked.out, "Error :" + (dir / "talven.tbl") + "\nError: Open Check Table.\n");
  EXPECT_EQ(ReadFile(dir / "check.tbl"), "an earlier report");
}

TEST_F(VerifyCliTest, AnEmptyListShowsThatNothingWasChecked) {
  WriteFile(ini, "[File]\nFilenameLength=22\n[CheckFiles]\n");
  ASSERT_EQ(Make().status, 0);
  Finished checked = Verify();
  EXPECT_EQ(checked.status, 255);
  EXPECT_EQ(checked.out, Closing(true, "", 0));
}

TEST_F(VerifyCliTest, MakeAndVerifyTogether) {
  for (std::vector<std::string> flags : {std::vector<std::string>{"-MAKE", "-VERIFY"},
                                         std::vector<std::string>{"/verify", "-make"}}) {
    ::unlink((dir / "talven.tbl").c_str());
    flags.insert(flags.end(), {"-INI", ini});
    Finished both = RunTalven(flags, runtime);
    EXPECT_EQ(both.status, 255) << flags[0];
    EXPECT_EQ(both.out, Closing(true)) << flags[0];
    EXPECT_TRUE(FileExists(dir / "talven.tbl"));
  }
  // A making run that fails runs no check and says so by its status; no report.
  ::unlink((dir / "check.tbl").c_str());
  ::unlink((dir / "c.bin").c_str());
  Finished failed = RunTalven({"-MAKE", "-VERIFY", "-INI", ini}, runtime);
  EXPECT_EQ(failed.status, 253);
  EXPECT_EQ(failed.out, "Error :" + (dir / "c.bin") + "\nError: Open Exe.\n");
  EXPECT_FALSE(FileExists(dir / "check.tbl"));
}

TEST_F(VerifyCliTest, PlainParameterBringsTheComponentAndChangesNothing) {
  ASSERT_EQ(Make().status, 0);
  Finished checked = RunTalven({"-VERIFY", "-INI", ini, "PROJECT1"}, runtime);
  EXPECT_EQ(checked.status, 255);
  EXPECT_EQ(checked.out, Closing(true));
}

TEST_F(VerifyCliTest, JapaneseUser) {
  ASSERT_EQ(Make().status, 0);
  Finished checked = RunTalven({"-VERIFY", "-INI", ini}, runtime, "ja_JP.UTF-8");
  EXPECT_EQ(checked.status, 255);
  EXPECT_EQ(checked.out, "ﾁｪｯｸが完了しました。 << 改ざん無し >>\nﾁｪｯｸしたﾌｧｲﾙ数: 3\n結果は " +
                             (dir / "check.tbl") +
                             " にあります。\n表示するには: " TALVEN_BINARY_DIR "/talven-view " +
                             (dir / "check.tbl") + "\n");
  // The report holds code page 932 bytes: "   OK      " columns and the total "OK".
  std::string report = Report();
  EXPECT_NE(report.find("\na.bin" + std::string(17, ' ') + "   OK         OK         OK\n"),
            std::string::npos);
  EXPECT_EQ(report.substr(report.size() - 15), "\xc4\xb0\xc0\xd9      : OK\n");

  ::unlink((dir / "b.bin").c_str());
  checked = RunTalven({"-VERIFY", "-INI", ini}, runtime, "ja_JP.UTF-8");
  EXPECT_EQ(checked.status, 253);
  EXPECT_EQ(checked.out, "Error :" + (dir / "b.bin") + "\nEXEﾌｧｲﾙのｵｰﾌﾟﾝ時にｴﾗｰが起きました。\n");
}

}  // namespace
}  // namespace talven::testing
