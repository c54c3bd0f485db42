// The window-less runs as real processes, where the POSIX program alone can be tested so: its
// language follows LANG (on Windows it is the user's language of the system), and a making
// run that fails shows no message box that would wait for a click.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "test_support.h"
#include "verify_cli_fixture.h"

namespace talven::testing {
namespace {

class VerifyCliPosixTest : public VerifyCliTest {
 public:
  // Adds lines at the end of the settings file, whose last section is the list.
  void AppendToList(const std::string& lines) { WriteFile(ini, ReadFile(ini) + lines); }
};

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
  ASSERT_TRUE(MakeDirectory(dir / "b.bin"));
  checked = Talven({"-VERIFY", "-INI", ini}, "ja_JP.UTF-8");
  EXPECT_EQ(checked.exitCode, 254);
  EXPECT_EQ(checked.out, "ﾁｪｯｸが完了しました。 << 改ざん有り >>\n不一致: b.bin (ｻｲｽﾞ, 日時, "
                         "ﾁｪｯｸｻﾑ; 通常のﾌｧｲﾙではありません)\nﾁｪｯｸしたﾌｧｲﾙ数: 3\n結果は " +
                             (dir / "check.tbl") +
                             " にあります。\n表示するには: " TALVEN_BINARY_DIR "/talven-view " +
                             (dir / "check.tbl") + "\n");
  EXPECT_EQ(checked.err, "");
}

// -VERIFY -JSON: one JSON object that a real parser reads, in place of the text lines. Names
// that are not UTF-8 keep their bytes as \udcXX.
TEST_F(VerifyCliPosixTest, JsonOutputParses) {
  const std::string valid = "\xc3\xbc.bin", invalid = "d\xe9.bin";  // "ü.bin", a Latin-1 byte
  struct Case {
    const char* what;
    std::function<void(VerifyCliPosixTest&)> spoil;
    int exitCode;
    std::string parsed;  // as python's json.dumps(sort_keys=True) writes it back
  };
  const std::string report = "\"report\": \"" + (dir / "check.tbl") + "\"";
  const Case cases[] = {
      {"passed", [](VerifyCliPosixTest&) {}, 255,
       "{\"differing\": [], \"error\": null, \"exitCode\": -1, \"filesChecked\": 5, "
       "\"filesNotChecked\": 0, " + report + ", \"verdict\": \"passed\"}"},
      {"a file gone, two names changed",
       [&](VerifyCliPosixTest& t) {
         RemoveFile(t.dir / "b.bin");
         WriteFile(t.dir / valid, "YOU");
         WriteFile(t.dir / invalid, "DEE");
       },
       254,
       "{\"differing\": [{\"name\": \"b.bin\", \"size\": true, \"state\": \"gone\", \"sums\": "
       "true, \"time\": true}, {\"name\": \"\\u00fc.bin\", \"size\": false, \"state\": "
       "\"measured\", \"sums\": true, \"time\": false}, {\"name\": \"d\\udce9.bin\", \"size\": "
       "false, \"state\": \"measured\", \"sums\": true, \"time\": false}], \"error\": null, "
       "\"exitCode\": -2, \"filesChecked\": 5, \"filesNotChecked\": 0, " + report +
       ", \"verdict\": \"failed\"}"},
      {"a directory where a file was",
       [](VerifyCliPosixTest& t) {
         RemoveFile(t.dir / "b.bin");
         ASSERT_TRUE(MakeDirectory(t.dir / "b.bin"));
       },
       254,
       "{\"differing\": [{\"name\": \"b.bin\", \"size\": true, \"state\": \"not-a-file\", "
       "\"sums\": true, \"time\": true}], \"error\": null, \"exitCode\": -2, "
       "\"filesChecked\": 5, \"filesNotChecked\": 0, " + report + ", \"verdict\": \"failed\"}"},
      // A file whose reads fail (the memory of the process that reads it, at offset 0).
      {"a file that cannot be read",
       [](VerifyCliPosixTest& t) {
         RemoveFile(t.dir / "b.bin");
         ASSERT_TRUE(MakeLink("/proc/self/mem", t.dir / "b.bin"));
       },
       253,
       "{\"differing\": [], \"error\": {\"code\": 4, \"message\": \"Error: Get Exe Info.\", "
       "\"path\": \"" + (dir / "b.bin") + "\"}, \"exitCode\": -3, \"filesChecked\": 4, "
       "\"filesNotChecked\": 1, \"notChecked\": [{\"code\": 4, \"path\": \"" + (dir / "b.bin") +
       "\"}], " + report + ", \"verdict\": \"none\"}"},
      // The list as the check reads it: a name listed since the table was made, a key it
      // never reads, one past MaxNumber.
      {"a name listed since",
       [&](VerifyCliPosixTest& t) { t.AppendToList("6=new.bin\n7=" + invalid + ".new\n"); }, 253,
       "{\"differing\": [], \"error\": {\"code\": 17, \"message\": \"Error: The check table does "
       "not hold every listed file: make it again.\", \"path\": \"" + ini + "\"}, \"exitCode\": "
       "-3, \"filesChecked\": 5, \"filesNotChecked\": 2, \"notInTable\": [\"new.bin\", "
       "\"d\\udce9.bin.new\"], " + report + ", \"verdict\": \"none\"}"},
      {"a name listed since, and a file changed",
       [&](VerifyCliPosixTest& t) {
         WriteFile(t.dir / "c.bin", "changed, and longer");
         t.AppendToList("6=new.bin\n");
       },
       254,
       "{\"differing\": [{\"name\": \"c.bin\", \"size\": true, \"state\": \"measured\", "
       "\"sums\": true, \"time\": false}], \"error\": {\"code\": 17, \"message\": \"Error: The "
       "check table does not hold every listed file: make it again.\", \"path\": \"" + ini +
       "\"}, \"exitCode\": -2, \"filesChecked\": 5, \"filesNotChecked\": 1, \"notInTable\": "
       "[\"new.bin\"], " + report + ", \"verdict\": \"failed\"}"},
      // The first file's error stands; both count among the files not checked.
      {"a file that cannot be read, and a name listed since",
       [&](VerifyCliPosixTest& t) {
         RemoveFile(t.dir / "b.bin");
         ASSERT_TRUE(MakeLink("/proc/self/mem", t.dir / "b.bin"));
         t.AppendToList("6=new.bin\n");
       },
       253,
       "{\"differing\": [], \"error\": {\"code\": 4, \"message\": \"Error: Get Exe Info.\", "
       "\"path\": \"" + (dir / "b.bin") + "\"}, \"exitCode\": -3, \"filesChecked\": 4, "
       "\"filesNotChecked\": 2, \"notChecked\": [{\"code\": 4, \"path\": \"" + (dir / "b.bin") +
       "\"}], \"notInTable\": [\"new.bin\"], " + report + ", \"verdict\": \"none\"}"},
      {"a key after a gap", [&](VerifyCliPosixTest& t) { t.AppendToList("8=new.bin\n"); }, 253,
       "{\"differing\": [], \"error\": {\"code\": 18, \"message\": \"Error: [CheckFiles] has a "
       "key the list never reads.\", \"path\": \"" + ini + "\", \"reason\": \"Entry 8 is never "
       "read: the list ends at 5.\"}, \"exitCode\": -3, \"filesChecked\": 0, "
       "\"filesNotChecked\": 0, \"report\": null, \"verdict\": \"none\"}"},
      {"a key past MaxNumber",
       [&](VerifyCliPosixTest& t) { t.AppendToList("MaxNumber=5\n7=new.bin\n"); }, 255,
       "{\"differing\": [], \"error\": null, \"exitCode\": -1, \"filesChecked\": 5, "
       "\"filesNotChecked\": 0, " + report + ", \"verdict\": \"passed\", \"warnings\": "
       "[\"Warning: [CheckFiles] 7 is never read: it is past MaxNumber.\"]}"},
      {"no table", [](VerifyCliPosixTest& t) { RemoveFile(t.dir / "talven.tbl"); }, 253,
       "{\"differing\": [], \"error\": {\"code\": 1, \"message\": \"Error: Open Check Table.\", "
       "\"path\": \"" + (dir / "talven.tbl") + "\"}, \"exitCode\": -3, \"filesChecked\": 0, "
       "\"filesNotChecked\": 0, \"report\": null, \"verdict\": \"none\"}"},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A directory a case left where a listed file belongs is moved out of the way.
    std::rename((dir / "b.bin").c_str(), (dir / (std::to_string(++round) + "b.bin")).c_str());
    Prepare();
    WriteFile(dir / valid, "you");
    WriteFile(dir / invalid, "dee");
    WriteFile(ini, "[File]\nFilenameLength=22\n[CheckFiles]\n1=a.bin\n2=b.bin\n3=" + valid +
                       "\n4=" + invalid + "\n5=c.bin\n");
    ASSERT_EQ(Make().exitCode, 0);
    c.spoil(*this);
    ProcessResult checked = Talven({"-VERIFY", "-JSON", "-INI", ini});
    EXPECT_EQ(checked.exitCode, c.exitCode);
    ASSERT_EQ(checked.out.find('\n'), checked.out.size() - 1) << checked.out;
    WriteFile(dir / "out.json", checked.out);
    ProcessResult parsed = RunProcess(
        {"/usr/bin/python3", "-c",
         "import json, sys\n"
         "print(json.dumps(json.load(open(sys.argv[1], encoding='utf-8')), sort_keys=True))",
         dir / "out.json"});
    EXPECT_EQ(parsed.exitCode, 0) << parsed.err;
    EXPECT_EQ(parsed.out, c.parsed + "\n");
  }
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

// A listed path through a file, where a folder should be, is no missing file: the run stops,
// and the reason says which it is. (Windows calls it a path not found.)
TEST_F(VerifyCliPosixTest, APathThroughAFileIsToldAsSuch) {
  ASSERT_TRUE(MakeDirectory(dir / "sub"));
  WriteFile(dir / "sub/x", "x");
  struct Case {
    const char* what;
    std::string listed;
    bool check;  // make the table first, then turn sub into a file and check
    std::string out;
  };
  const Case cases[] = {
      {"making", "a.bin/x", false, "Error :" + (dir / "a.bin/x") + "\nError: Open Exe.\n"},
      {"checking", "sub/x", true,
       "Error :" + (dir / "sub/x") + "\nError: Open Exe.\nFiles not checked: 1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(ini, "[File]\nFilenameLength=22\n[CheckFiles]\n1=a.bin\n2=" + c.listed + "\n");
    RemoveFile(dir / "talven.tbl");
    ProcessResult run = Talven({"-MAKE", "-VERIFY", "-INI", ini});
    if (c.check) {
      ASSERT_EQ(run.exitCode, 255) << run.out << run.err;
      RemoveFile(dir / "sub/x");
      RemoveFile(dir / "sub");
      WriteFile(dir / "sub", "now a file");
      run = Verify();
    }
    EXPECT_EQ(run.exitCode, 253);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "Reason: a part of the path is not a folder.\n");
  }
}

// Where standard error is a terminal, a run shows its progress there on one line, rewritten
// in place and cleared at the end; where it is a pipe, as in every other test, nothing.
// `script` gives the program a pseudo-terminal; its standard output goes to a file, so the
// terminal's record holds standard error alone.
TEST_F(VerifyCliPosixTest, ProgressLineOnATerminalOnly) {
  if (!FileExists("/usr/bin/script")) GTEST_SKIP() << "no /usr/bin/script";
  ProcessResult made = Make();
  ASSERT_EQ(made.exitCode, 0);
  EXPECT_EQ(made.err, "");
  ProcessResult piped = Verify();
  EXPECT_EQ(piped.exitCode, 255);  // -1: passed
  EXPECT_EQ(piped.err, "");

  struct Case {
    const char* option;
    int exitCode;
    // The progress lines in order: the first file's, the second's (left out where it came
    // sooner than the interval after the first), the last one's.
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"-MAKE", 0, {"1/3 ", "2/3 ", "3/3 "}},
      {"-VERIFY", 255,
       {"1/3 " + (dir / "a.bin"), "2/3 " + (dir / "b.bin"), "3/3 " + (dir / "c.bin")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    const std::string record = dir / "terminal.txt";
    const std::string command = "'" + BuiltProgram("talven") + "' " + c.option + " -INI '" + ini +
                                "' >'" + (dir / "stdout.txt") + "'";
    RunOptions options;
    options.cleanEnvironment = true;
    options.environment = {
        {"LANG", "C"}, {"TZ", "UTC0"}, {"XDG_RUNTIME_DIR", runtime}, {"HOME", dir.path()}};
    ProcessResult run = RunProcess({"/usr/bin/script", "-qec", command, record}, options);
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, c.exitCode);
    if (c.option == std::string("-VERIFY")) {
      EXPECT_EQ(ReadFile(dir / "stdout.txt"), Closing(true));
    }

    // What the terminal was sent: each line after a carriage return, a shorter one padded
    // over the longer one before it and written again, and at the end blanks over the
    // last line with the cursor back at its start.
    auto sent = [](const std::vector<std::string>& lines) {
      std::string expected;
      size_t shown = 0;
      for (const std::string& line : lines) {
        expected += "\r" + line;
        if (shown > line.size()) expected += std::string(shown - line.size(), ' ') + "\r" + line;
        shown = line.size();
      }
      return expected + "\r" + std::string(shown, ' ') + "\r";
    };
    const std::string text = ReadFile(record);
    EXPECT_TRUE(text.find(sent(c.lines)) != std::string::npos ||
                text.find(sent({c.lines[0], c.lines[2]})) != std::string::npos)
        << text;
    // Nothing of the run's own text went to the terminal.
    EXPECT_EQ(text.find("Check is finished"), std::string::npos);
  }
}

}  // namespace
}  // namespace talven::testing
