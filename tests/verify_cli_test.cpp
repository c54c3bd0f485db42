// The window-less check as a real process: its standard output and its exit status.
#include <functional>
#include <string>
#include <vector>

#include "test_support.h"
#include "verify_cli_fixture.h"

namespace talven::testing {
namespace {

TEST_F(VerifyCliTest, PassingCheck) {
  ProcessResult made = Make();
  EXPECT_EQ(made.exitCode, 0);
  EXPECT_EQ(made.out, "");
  ProcessResult checked = Verify();
  EXPECT_EQ(checked.exitCode, ExitCodeSeen(-1));
  // Only the closing text: no per-file status lines.
  EXPECT_EQ(checked.out, StdoutText(Closing(true)));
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
    int exitCode;
    std::string out;  // the whole output, or a line that differs ending in "\n" for a
                      // check that went through
  };
  const std::string bPath = dir / "b.bin", cPath = dir / "c.bin";
  const Case cases[] = {
      {"a file differs", [](VerifyCliTest& t) { WriteFile(t.dir / "b.bin", "short"); }, ExitCodeSeen(-2),
       "Differs: b.bin (size, check sum)\n"},
      {"a file is missing", [](VerifyCliTest& t) { RemoveFile(t.dir / "b.bin"); }, ExitCodeSeen(-3),
       "Error :" + bPath + "\nError: Open Exe.\n"},
      {"a file differs, then one is missing",
       [](VerifyCliTest& t) {
         WriteFile(t.dir / "a.bin", "ALPHA ALPHA ALPHA");
         RemoveFile(t.dir / "c.bin");
       },
       ExitCodeSeen(-2), "Error :" + cPath + "\nError: Open Exe.\n"},
      {"a file was emptied", [](VerifyCliTest& t) { WriteFile(t.dir / "c.bin", ""); }, ExitCodeSeen(-2),
       "Differs: c.bin (size, check sum)\n"},
      {"the table is missing", [](VerifyCliTest& t) { RemoveFile(t.dir / "talven.tbl"); },
       ExitCodeSeen(-3), "Error :" + (dir / "talven.tbl") + "\nError: Open Check Table.\n"},
      {"the table's count was lowered",
       [](VerifyCliTest& t) {
         std::string table = ReadFile(t.dir / "talven.tbl");
         table[0] = 2;
         WriteFile(t.dir / "talven.tbl", table);
       },
       ExitCodeSeen(-3), "Error :" + (dir / "talven.tbl") + "\nError: Get Check Table Info.\n"},
      {"the table was zero-filled",
       [](VerifyCliTest& t) {
         WriteFile(t.dir / "talven.tbl", std::string(ReadFile(t.dir / "talven.tbl").size(), '\0'));
       },
       ExitCodeSeen(-3), "Error :" + (dir / "talven.tbl") + "\nError: Get Check Table Info.\n"},
      {"the table was cut short",
       [](VerifyCliTest& t) {
         std::string table = ReadFile(t.dir / "talven.tbl");
         WriteFile(t.dir / "talven.tbl", table.substr(0, table.size() - 1));
       },
       ExitCodeSeen(-3), "Error :" + (dir / "talven.tbl") + "\nError: Get Check Table Info.\n"},
      {"the report's directory is missing",
       [](VerifyCliTest& t) { t.Prepare("Result=absent/check.tbl\n"); }, ExitCodeSeen(-3),
       "Error :" + (dir / "absent/check.tbl") + "\nError: Open Check Result.\n"},
      {"the report would replace the settings file",
       [](VerifyCliTest& t) { t.Prepare("Result=talven.ini\n"); }, ExitCodeSeen(-3),
       "Error :" + (dir / "talven.ini") + "\nError: Open Check Result.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Prepare();
    ASSERT_EQ(Make().exitCode, 0);
    c.spoil(*this);
    ProcessResult checked = Verify();
    EXPECT_EQ(checked.exitCode, c.exitCode);
    EXPECT_EQ(checked.out, StdoutText(c.out.rfind("Differs: ", 0) == 0 ? Closing(false, c.out) : c.out));
  }
}

TEST_F(VerifyCliTest, MissingTableLeavesAnEarlierReport) {
  WriteFile(dir / "check.tbl", "an earlier report");
  ProcessResult checked = Verify();
  EXPECT_EQ(checked.exitCode, ExitCodeSeen(-3));
  EXPECT_EQ(checked.out,
            StdoutText("Error :" + (dir / "talven.tbl") + "\nError: Open Check Table.\n"));
  EXPECT_EQ(ReadFile(dir / "check.tbl"), "an earlier report");
}

// (A making run over an empty list: verify_cli_posix_test.cpp.)
TEST_F(VerifyCliTest, ATableOfNoRecordPassesNothing) {
  WriteFile(dir / "talven.tbl", std::string("\0\0\0\4", 4));
  ProcessResult checked = Verify();
  EXPECT_EQ(checked.exitCode, ExitCodeSeen(-3));
  EXPECT_EQ(checked.out,
            StdoutText("Error :" + (dir / "talven.tbl") + "\nError: Get Check Table Info.\n"));
}

// Names taken against the current directory of the making run are stored so that every
// later check, started from anywhere, measures the very files the making run measured.
TEST_F(VerifyCliTest, NamesTakenAgainstTheCurrentDirectoryNameTheSameFilesAtEveryCheck) {
  TempDir other;
  ASSERT_TRUE(MakeDirectory(dir / "sub"));
  ASSERT_TRUE(MakeDirectory(dir / "elsewhere"));
  WriteFile(dir / "sub/app.bin", "application");
  WriteFile(dir / "sub/app.bin.bak", "a decoy beside it");
  WriteFile(dir / "app.bin", "a decoy in the settings directory");
  WriteFile(other / "outside.bin", "outside");
  // A path from the root: on Windows without its drive, which is the settings file's.
  const std::string outside = (other / "outside.bin").substr(kWindows ? 2 : 0);
  WriteFile(ini, "[File]\nFilenameLength=200\n[CheckFiles]\n1=./app.bin\n2=" + outside +
                     "\n3=../a.bin\n");
  ProcessResult made = RunTalven({"-MAKE", "-INI", ini}, {dir / "sub", runtime, "C"});
  ASSERT_EQ(made.exitCode, 0) << made.out;
  auto check = [&] { return RunTalven({"-VERIFY", "-INI", ini}, {dir / "elsewhere", runtime, "C"}); };
  ProcessResult checked = check();
  EXPECT_EQ(checked.exitCode, ExitCodeSeen(-1));
  EXPECT_EQ(checked.out, StdoutText(Closing(true)));
  // A change of the file listed as ./app.bin is found, not passed over for another file.
  WriteFile(dir / "sub/app.bin", "APPLICATION");
  checked = check();
  EXPECT_EQ(checked.exitCode, ExitCodeSeen(-2));
  EXPECT_EQ(checked.out, StdoutText(Closing(false, "Differs: " + NativeSeparators("sub/app.bin") +
                                                       " (check sum)\n")));
}

TEST_F(VerifyCliTest, MakeAndVerifyTogether) {
  for (std::vector<std::string> flags : {std::vector<std::string>{"-MAKE", "-VERIFY"},
                                         std::vector<std::string>{"/verify", "-make"}}) {
    RemoveFile(dir / "talven.tbl");
    flags.insert(flags.end(), {"-INI", ini});
    ProcessResult both = Talven(flags);
    EXPECT_EQ(both.exitCode, ExitCodeSeen(-1)) << flags[0];
    EXPECT_EQ(both.out, StdoutText(Closing(true))) << flags[0];
    EXPECT_TRUE(FileExists(dir / "talven.tbl"));
  }
  // A making run that fails runs no check and says so by its status; no report.
  RemoveFile(dir / "check.tbl");
  RemoveFile(dir / "c.bin");
  ProcessResult failed = Talven({"-MAKE", "-VERIFY", "-INI", ini});
  EXPECT_EQ(failed.exitCode, ExitCodeSeen(-3));
  EXPECT_EQ(failed.out, StdoutText("Error :" + (dir / "c.bin") + "\nError: Open Exe.\n"));
  EXPECT_FALSE(FileExists(dir / "check.tbl"));
}

TEST_F(VerifyCliTest, PlainParameterBringsTheComponentAndChangesNothing) {
  ASSERT_EQ(Make().exitCode, 0);
  ProcessResult checked = Talven({"-VERIFY", "-INI", ini, "PROJECT1"});
  EXPECT_EQ(checked.exitCode, ExitCodeSeen(-1));
  EXPECT_EQ(checked.out, StdoutText(Closing(true)));
}

}  // namespace
}  // namespace talven::testing
