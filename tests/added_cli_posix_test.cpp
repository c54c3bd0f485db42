// Files added to a folder that talven-list walked: talven-list records the folders in
// [Folders], and a check of the real programs over real trees fails on a file there that its
// table does not hold, by the rules talven-list lists by.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/exit_code.h"
#include "listing/folder_walk.h"
#include "platform/replacement_name.h"
#include "test_support.h"
#include "verify/report.h"

namespace talven::testing {
namespace {

// The settings of the tree: the table, its seal and the report lie in the folder walked, so
// that a check must leave them out; the settings copy beside the settings file.
constexpr int kNameWidth = 60;
constexpr char kSettings[] =
    "[File]\nFilenameLength=60\nCheckTbl=app/t.tbl\nResult=app/r.rpt\nCheckTblIni=copy.ini\n"
    "[CheckSum]\nDigest=SHA256\n";

// A path below a folder.
std::string Below(const std::string& folder, const std::string& relative) {
  return folder + "/" + relative;
}

class AddedCliTest : public ::testing::Test {
 protected:
  AddedCliTest() { MakePrivateDirectory(runtime); }

  // Each case of a table in a folder of its own.
  void UseFolder(const std::string& name) {
    base = dir / name;
    ini = base + "/s.ini";
    MakeDirectory(base);
  }
  std::string In(const std::string& relative) const { return Below(base, relative); }

  // app/a.txt, app/sub/b.txt and an empty folder spare/, listed with --update into s.ini
  // and made into a table.
  void MakeTree() {
    MakeDirectory(In("app"));
    MakeDirectory(In("app/sub"));
    MakeDirectory(In("spare"));
    WriteFile(In("app/a.txt"), "alpha");
    WriteFile(In("app/sub/b.txt"), "bravo");
    WriteFile(ini, kSettings);
    ProcessResult listed = List({"--settings", ini, "--update", In("app"), In("spare")});
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    ASSERT_EQ(Talven({"-MAKE", "-INI", ini}).exitCode, 0);
  }

  ProcessResult List(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{BuiltProgram("talven-list")};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    RunOptions options;
    options.workingDirectory = base;
    return RunProcess(argv, options);
  }
  ProcessResult Talven(const std::vector<std::string>& arguments, const std::string& lang = "C") {
    return RunTalven(arguments, {base, runtime, lang});
  }
  // The exit status of a window-less check as a process sees it.
  static int Status(int code) { return code & 0xFF; }

  std::string Report() {
    std::string text, error;
    EXPECT_TRUE(DecodeReport(ReadFile(In("app/r.rpt")), &text, &error)) << error;
    return text;
  }

  TempDir dir;
  std::string runtime = dir / "runtime";
  std::string base = dir.path();  // the tree's folder, where s.ini is
  std::string ini = dir / "s.ini";
};

TEST_F(AddedCliTest, TheListRecordsTheFoldersItWalkedAndTheCopyKeepsThem) {
  MakeTree();
  const std::string settings = ReadFile(ini);
  EXPECT_NE(settings.find("[CheckFiles]\nMaxNumber=2\n1=app/a.txt\n2=app/sub/b.txt\n"),
            std::string::npos)
      << settings;
  EXPECT_NE(settings.find("[Folders]\nMaxNumber=2\n1=app\n2=spare\n"), std::string::npos)
      << settings;
  // A check from the copy walks the same folders.
  const std::string copy = ReadFile(In("copy.ini"));
  EXPECT_EQ(copy.find("[CheckFiles]"), std::string::npos);
  EXPECT_NE(copy.find("[Folders]\nMaxNumber=2\n1=app\n2=spare\n"), std::string::npos) << copy;
  ProcessResult check = Talven({"-VERIFY", "-INI", ini});
  EXPECT_EQ(check.exitCode, Status(kExitPassed)) << check.out << check.err;

  // Listed again from a file alone, no folder is walked: the section stays, empty.
  ProcessResult listed = List({"--settings", ini, "--update", In("app/a.txt")});
  ASSERT_EQ(listed.exitCode, 0) << listed.err;
  EXPECT_NE(ReadFile(ini).find("[Folders]\nMaxNumber=0\n"), std::string::npos) << ReadFile(ini);
  EXPECT_EQ(ReadFile(ini).find("1=app\n"), std::string::npos) << ReadFile(ini);
  ASSERT_EQ(Talven({"-MAKE", "-INI", ini}).exitCode, 0);
  WriteFile(In("app/new.txt"), "new");
  check = Talven({"-VERIFY", "-JSON", "-INI", ini});
  EXPECT_EQ(check.exitCode, Status(kExitPassed)) << check.out << check.err;
  EXPECT_NE(check.out.find("\"added\": []"), std::string::npos) << check.out;
  // A folder after a gap is not searched, and a check says so.
  const std::string relisted = ReadFile(ini);
  ASSERT_EQ(relisted.substr(relisted.size() - 22), "[Folders]\nMaxNumber=0\n");
  WriteFile(ini, relisted + "2=app\n");
  check = Talven({"-VERIFY", "-INI", ini});
  EXPECT_EQ(check.exitCode, Status(kExitPassed)) << check.out << check.err;
  EXPECT_NE(check.err.find("Warning: [Folders] 2 is never read: its folder is not searched"),
            std::string::npos)
      << check.err;
}

// What a check finds in a walked folder beside the table's files: what talven-list would
// list there is added, what it leaves out is not.
TEST_F(AddedCliTest, ACheckFailsOnWhatTheListWouldAddAndOnlyOnThat) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> change;
    std::vector<std::string> added;  // the Added: names; none: the check passes
  };
  const Case cases[] = {
      {"a new file", [](const std::string& d) { WriteFile(Below(d, "app/new.txt"), "new"); },
       {"app/new.txt"}},
      {"a new file in a new folder",
       [](const std::string& d) {
         MakeDirectory(Below(d, "app/n"));
         MakeDirectory(Below(d, "app/n/m"));
         WriteFile(Below(d, "app/n/m/deep.txt"), "");
       },
       {"app/n/m/deep.txt"}},
      {"files in two folders, sorted",
       [](const std::string& d) {
         WriteFile(Below(d, "spare/z"), "z");
         WriteFile(Below(d, "app/sub/y"), "y");
       },
       {"app/sub/y", "spare/z"}},
      {"a link to a file", [](const std::string& d) { MakeLink("a.txt", Below(d, "app/to-a")); },
       {"app/to-a"}},
      {"a link to a folder", [](const std::string& d) { MakeLink("sub", Below(d, "app/to-sub")); }, {}},
      {"a link that leads nowhere", [](const std::string& d) { MakeLink("gone", Below(d, "app/gone")); },
       {}},
      {"a FIFO, never opened", [](const std::string& d) { MakeFifo(Below(d, "app/fifo")); }, {}},
      {"a link to a FIFO",
       [](const std::string& d) {
         MakeFifo(Below(d, "spare/fifo"));
         MakeLink("../spare/fifo", Below(d, "app/to-fifo"));
       },
       {}},
      {"an empty folder", [](const std::string& d) { MakeDirectory(Below(d, "app/empty")); }, {}},
      {"the temporary report of a killed run",
       [](const std::string& d) {
         WriteFile(Below(d, "app/" + ReplacementTempName("r.rpt", false, 0x7ffffff0u, 0)), "");
       },
       {}},
      // A temporary name of a file that no run writes is a file as any other.
      {"a file named like a temporary one of another file",
       [](const std::string& d) {
         WriteFile(Below(d, "app/" + ReplacementTempName("a.txt", false, 0x7ffffff0u, 0)), "");
       },
       {"app/" + ReplacementTempName("a.txt", false, 0x7ffffff0u, 0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UseFolder(c.what);
    MakeTree();
    if (HasFatalFailure()) return;
    // The table, its seal, the settings copy and an earlier report are in the folder walked.
    ASSERT_EQ(Talven({"-VERIFY", "-INI", ini}).exitCode, Status(kExitPassed));
    c.change(base);
    ProcessResult check = Talven({"-VERIFY", "-INI", ini});
    std::string lines;
    for (const std::string& name : c.added) lines += "Added: " + name + "\n";
    if (c.added.empty()) {
      EXPECT_EQ(check.exitCode, Status(kExitPassed)) << check.out << check.err;
      EXPECT_EQ(check.out.find("Added: "), std::string::npos) << check.out;
      continue;
    }
    EXPECT_EQ(check.exitCode, Status(kExitDiffers)) << check.out << check.err;
    EXPECT_EQ(check.out.rfind("Check is finished. << Integrity Check Failed >>\n" + lines +
                                  "Files checked: 2\n",
                              0),
              0u)
        << check.out;
    // The report: a line for each after the table's lines, every column failed.
    const std::string report = Report();
    std::string reportLines;
    for (const std::string& name : c.added) {
      std::string column = "Added: " + name;
      if (column.size() < kNameWidth) column.append(kNameWidth - column.size(), ' ');
      reportLines += column + "  Fail       Fail       Fail\n";
    }
    EXPECT_NE(report.find("app/sub/b.txt" + std::string(kNameWidth - 13, ' ') +
                          "  Pass       Pass       Pass\n" + reportLines +
                          std::string(kNameWidth + 31, '-') + "\nTotal        : Fail\n"),
              std::string::npos)
        << report;
    // The settings copy finds them as well.
    EXPECT_EQ(Talven({"-VERIFY", "-INI", In("copy.ini")}).exitCode, Status(kExitDiffers));
    // Listed again and made, they are checked files.
    ProcessResult listed = List({"--settings", ini, "--update", In("app"), In("spare")});
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    ASSERT_EQ(Talven({"-MAKE", "-INI", ini}).exitCode, 0);
    check = Talven({"-VERIFY", "-INI", ini});
    EXPECT_EQ(check.exitCode, Status(kExitPassed)) << check.out << check.err;
    EXPECT_NE(check.out.find("Files checked: " + std::to_string(2 + c.added.size())),
              std::string::npos)
        << check.out;
  }
}

TEST_F(AddedCliTest, AddedFilesAfterTheDifferencesAndInJson) {
  MakeTree();
  WriteFile(In("app/a.txt"), "alphA");
  WriteFile(In("app/new.txt"), "new");
  ProcessResult check = Talven({"-VERIFY", "-INI", ini});
  EXPECT_EQ(check.exitCode, Status(kExitDiffers));
  EXPECT_NE(check.out.find("Differs: app/a.txt (check sum; digest)\nAdded: app/new.txt\n"
                           "Files checked: 2\n"),
            std::string::npos)
      << check.out;
  ProcessResult json = Talven({"-VERIFY", "-JSON", "-INI", ini});
  EXPECT_EQ(json.exitCode, Status(kExitDiffers));
  EXPECT_NE(json.out.find("\"verdict\": \"failed\", \"exitCode\": -2"), std::string::npos)
      << json.out;
  EXPECT_NE(json.out.find("], \"added\": [\"app/new.txt\"], \"error\": null"), std::string::npos)
      << json.out;

  // Nothing added: the key is there, empty.
  ASSERT_EQ(List({"--settings", ini, "--update", In("app"), In("spare")}).exitCode, 0);
  ASSERT_EQ(Talven({"-MAKE", "-INI", ini}).exitCode, 0);
  json = Talven({"-VERIFY", "-JSON", "-INI", ini});
  EXPECT_EQ(json.exitCode, Status(kExitPassed)) << json.out;
  EXPECT_NE(json.out.find("\"differing\": [], \"added\": [], \"error\": null"), std::string::npos)
      << json.out;
}

// Without [Folders] nothing is walked: a file beside the listed ones changes nothing, and
// the JSON and the report are what they were before folders were walked at all.
TEST_F(AddedCliTest, WithoutTheSectionNothingIsWalked) {
  MakeDirectory(In("app"));
  WriteFile(In("app/a.txt"), "alpha");
  WriteFile(ini, "[File]\nFilenameLength=22\nResult=app/r.rpt\n[CheckFiles]\n1=app/a.txt\n");
  ASSERT_EQ(Talven({"-MAKE", "-INI", ini}).exitCode, 0);
  WriteFile(In("app/new.txt"), "new");
  ProcessResult json = Talven({"-VERIFY", "-JSON", "-INI", ini});
  EXPECT_EQ(json.exitCode, Status(kExitPassed)) << json.out;
  EXPECT_EQ(json.out.find("added"), std::string::npos) << json.out;
  const std::string report = Report();
  const size_t head = report.find("-----");
  ASSERT_NE(head, std::string::npos);
  EXPECT_EQ(report.substr(head), std::string(53, '-') + "\n" +
                                     "Filename              File.Size  Date.Time  Check.Sum\n"
                                     "app/a.txt               Pass       Pass       Pass\n" +
                                     std::string(53, '-') + "\nTotal        : Pass\n");
}

// What talven-list was told to leave out (--exclude) it records, and a check leaves it out
// too: a matching file, a matching folder with all it holds, at any depth.
TEST_F(AddedCliTest, ExclusionsOfTheListHoldForTheCheck) {
  MakeDirectory(In("app"));
  MakeDirectory(In("app/cache"));
  MakeDirectory(In("app/sub"));
  WriteFile(In("app/a.txt"), "alpha");
  WriteFile(In("app/x.log"), "log");
  WriteFile(In("app/cache/c"), "cached");
  WriteFile(In("app/sub/b.log"), "log");
  WriteFile(ini, kSettings);
  ProcessResult listed =
      List({"--settings", ini, "--update", "--exclude", "*.log", "--exclude", "cache", In("app")});
  ASSERT_EQ(listed.exitCode, 0) << listed.err;
  EXPECT_NE(listed.err.find("skipped " + In("app/cache") + ": excluded by cache\n"),
            std::string::npos)
      << listed.err;
  EXPECT_NE(listed.err.find("skipped " + In("app/sub/b.log") + ": excluded by *.log\n"),
            std::string::npos)
      << listed.err;
  const std::string settings = ReadFile(ini);
  EXPECT_NE(settings.find("[CheckFiles]\nMaxNumber=1\n1=app/a.txt\n"), std::string::npos)
      << settings;
  EXPECT_NE(settings.find("[FolderExclude]\nMaxNumber=2\n1=*.log\n2=cache\n"), std::string::npos)
      << settings;
  ASSERT_EQ(Talven({"-MAKE", "-INI", ini}).exitCode, 0);
  EXPECT_NE(ReadFile(In("copy.ini")).find("[FolderExclude]"), std::string::npos);

  WriteFile(In("app/new.log"), "log");
  WriteFile(In("app/cache/new"), "cached");
  MakeDirectory(In("app/sub/cache"));
  WriteFile(In("app/sub/cache/deep"), "cached");
  WriteFile(In("app/sub/new.log.1"), "not a match");
  for (const std::string& settingsFile : {ini, In("copy.ini")}) {
    SCOPED_TRACE(settingsFile);
    ProcessResult check = Talven({"-VERIFY", "-INI", settingsFile});
    EXPECT_EQ(check.exitCode, Status(kExitDiffers)) << check.out << check.err;
    EXPECT_NE(check.out.find("Check is finished. << Integrity Check Failed >>\n"
                             "Added: app/sub/new.log.1\nFiles checked: 1\n"),
              std::string::npos)
        << check.out;
  }

  // A pattern names one entry.
  ProcessResult refused = List({"--settings", ini, "--exclude", "sub/x", In("app")});
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_NE(refused.err.find("--exclude sub/x: a pattern matches one name"), std::string::npos)
      << refused.err;
}

// A walked folder that is gone, is no folder now or holds a tree deeper than a walk goes
// cannot be searched: the check is an error, never a pass (and still fails where a file
// differs).
TEST_F(AddedCliTest, AFolderThatCannotBeWalkedIsAnError) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> change;
    std::string errorPath;  // the path of the "Error :" line, below the tree
    const char* reason;     // on standard error, where one is told
  };
  const std::string deep = [] {
    std::string path = "spare";
    // The folder below the walked one at the depth a walk no longer goes into.
    for (int i = 0; i <= kMaxWalkDepth; ++i) path += "/d";
    return path;
  }();
  const Case cases[] = {
      {"gone", [](const std::string& d) { std::filesystem::remove_all(Below(d, "spare")); }, "spare",
       "Reason: the file does not exist.\n"},
      {"a link to a folder in its place",
       [](const std::string& d) {
         std::filesystem::remove_all(Below(d, "spare"));
         MakeLink("app", Below(d, "spare"));
       },
       "spare", "Reason: a part of the path is not a folder.\n"},
      {"a file in its place",
       [](const std::string& d) {
         std::filesystem::remove_all(Below(d, "spare"));
         WriteFile(Below(d, "spare"), "");
       },
       "spare", "Reason: a part of the path is not a folder.\n"},
      {"a tree deeper than a walk goes",
       [&deep](const std::string& d) {
         for (size_t at = 0; (at = deep.find('/', at + 1)) != std::string::npos;) {
           MakeDirectory(Below(d, deep.substr(0, at)));
         }
         MakeDirectory(Below(d, deep));
       },
       deep, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UseFolder(c.what);
    MakeTree();
    if (HasFatalFailure()) return;
    c.change(base);
    ProcessResult check = Talven({"-VERIFY", "-INI", ini});
    EXPECT_EQ(check.exitCode, Status(kExitRunError)) << check.out << check.err;
    EXPECT_NE(check.out.find("Error :" + In(c.errorPath) + "\nError: Open Exe.\n"),
              std::string::npos)
        << check.out;
    EXPECT_NE(check.out.find("Files not checked: 1\n"), std::string::npos) << check.out;
    if (c.reason != nullptr) {
      EXPECT_NE(check.err.find(c.reason), std::string::npos) << check.err;
    }
    EXPECT_NE(Report().find("Total        : Error: Open Exe. Files not checked: 1\n"),
              std::string::npos)
        << Report();
    // A difference still fails the check.
    WriteFile(In("app/a.txt"), "alphA");
    EXPECT_EQ(Talven({"-VERIFY", "-INI", ini}).exitCode, Status(kExitDiffers));
  }
}

}  // namespace
}  // namespace talven::testing
