// talven-list over what POSIX systems have: symbolic links, FIFOs, names with a '\', a line
// break or blanks at their ends, names that are no UTF-8, names from the root as a path
// without a drive; and a tree of more files than a table holds (slow to make under wine).
// The portable cases are in list_cli_test.cpp.
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/exit_code.h"
#include "list_cli_fixture.h"
#include "test_support.h"

namespace talven::testing {
namespace {

TEST_F(ListCliTest, UpdateKeepsTheRestOfTheFileAndTheListChecksTheTree) {
  MakeDirectory(dir / "app");
  MakeDirectory(dir / "app/sub dir");
  MakeDirectory(dir / "app/sub dir/deep");
  WriteFile(dir / "app/main.bin", std::string(5000, 'm'));
  WriteFile(dir / "app/sub dir/ü ファイル.txt", "utf-8 name\n");
  WriteFile(dir / "app/sub dir/deep/z", "");
  WriteFile(dir / "app/ lead and trail ", "blanks at both ends\n");
  WriteFile(dir / "app/\"quoted\"", "a name in quotation marks\n");
  MakeFifo(dir / "app/fifo");
  MakeLink("main.bin", dir / "app/link");
  const std::string head = "; checks the app\r\n[File]\r\nFilenameLength=60\r\n[CheckFiles]\r\n"
                           "; the list follows\r\n";
  const std::string tail = "0=not an entry\r\n[Mode]\r\nLocalFileTime=1\r\n[CheckFiles]\r\n"
                           "1=a later section of the same name, which the reader skips\r\n";
  // The settings file in the folder of the files, named from another working directory.
  WriteFile(dir / "app/s.ini", head + "1=old.bin\r\nMaxNumber=9\r\n2=gone\r\n" + tail);
  ProcessResult o = List({"--settings", dir / "app/s.ini", "--update", dir / "app"}, "/");
  ASSERT_EQ(o.exitCode, 0) << o.err;
  EXPECT_NE(o.err.find("skipped " + (dir / "app/fifo") + ": not a regular file"),
            std::string::npos);
  // The settings file lists itself: it does not change from the making run on.
  const std::string list =
      "MaxNumber=7\r\n"
      "1=\" lead and trail \"\r\n"
      "2=\"\"quoted\"\"\r\n"
      "3=link\r\n"
      "4=main.bin\r\n"
      "5=s.ini\r\n"
      "6=sub dir/deep/z\r\n"
      "7=sub dir/ü ファイル.txt\r\n";
  // The folder walked, named from the root: it is the settings file's own folder.
  const std::string folders = "[Folders]\r\nMaxNumber=1\r\n1=" + (dir / "app") + "\r\n";
  const std::string expected = head + list + tail + folders;
  EXPECT_EQ(ReadFile(dir / "app/s.ini"), expected);
  EXPECT_EQ(TemporaryFilesIn(dir / "app"), std::vector<std::string>{});

  // The keys the list never reads stay as they were, and no table is made while they do:
  // the first of them is named.
  ProcessResult refused = Talven({"-MAKE", "-INI", dir / "app/s.ini"});
  EXPECT_EQ(refused.exitCode, Status(kExitRunError));
  EXPECT_EQ(refused.err, "Key 0 is not an entry number.\n");
  EXPECT_FALSE(FileExists(dir / "app/talven.tbl"));
  const std::string cleaned = head + list + "[Mode]\r\nLocalFileTime=1\r\n" + folders;
  WriteFile(dir / "app/s.ini", cleaned);

  EXPECT_EQ(Talven({"-MAKE", "-INI", dir / "app/s.ini"}).exitCode, 0);
  ProcessResult check = Talven({"-VERIFY", "-INI", dir / "app/s.ini"});
  EXPECT_EQ(check.exitCode, Status(kExitPassed)) << check.out;
  EXPECT_NE(check.out.find("Files checked: 7"), std::string::npos) << check.out;

  // Listed again, the table and the report that the runs wrote beside the settings file are
  // left out: they change with every run.
  o = List({"--settings", "app/s.ini", "app"});
  ASSERT_EQ(o.exitCode, 0) << o.err;
  EXPECT_NE(o.err.find("skipped " + (dir / "app/talven.tbl")), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("skipped " + (dir / "app/check.tbl")), std::string::npos) << o.err;
  EXPECT_EQ(o.out, "[CheckFiles]\nMaxNumber=7\n1=\" lead and trail \"\n2=\"\"quoted\"\"\n"
                   "3=link\n4=main.bin\n5=s.ini\n6=sub dir/deep/z\n7=sub dir/ü ファイル.txt\n"
                   "[Folders]\nMaxNumber=1\n1=" + (dir / "app") + "\n");
  EXPECT_EQ(ReadFile(dir / "app/s.ini"), cleaned);  // printed, not written

  WriteFile(dir / "app/sub dir/ü ファイル.txt", "utf-8 namf\n");
  EXPECT_EQ(Talven({"-VERIFY", "-INI", dir / "app/s.ini"}).exitCode, Status(kExitDiffers));
}

TEST_F(ListCliTest, LinksToFilesAreListedUnderTheirOwnNamesAndOthersAreSkipped) {
  MakeDirectory(dir / "t");
  MakeDirectory(dir / "t/dir");
  MakeDirectory(dir / "elsewhere");
  WriteFile(dir / "t/dir/in", "inside");
  WriteFile(dir / "elsewhere/out", "outside the tree");
  MakeFifo(dir / "t/fifo");
  MakeLink("dir/in", dir / "t/to-in");
  MakeLink(dir / "elsewhere/out", dir / "t/to-out");
  MakeLink("dir", dir / "t/to-dir");
  MakeLink("gone", dir / "t/dangling");
  MakeLink("fifo", dir / "t/to-fifo");
  MakeLink("loop", dir / "t/loop");
  WriteFile(dir / "s.ini", "[File]\nFilenameLength=40\n");
  ProcessResult o = List({"--settings", "s.ini", "--update", "t"});
  ASSERT_EQ(o.exitCode, 0) << o.err;
  for (const char* skipped :
       {"t/to-dir: a symbolic link to a directory", "t/dangling: a symbolic link that leads to no file",
        "t/loop: a symbolic link that leads to no file",
        "t/to-fifo: a symbolic link to a file that is not a regular file",
        "t/fifo: not a regular file"}) {
    EXPECT_NE(o.err.find("skipped " + (dir / skipped)), std::string::npos) << o.err;
  }
  // Named as the links, not as the files they lead to; the directory a link leads to is not
  // walked through again.
  EXPECT_EQ(ReadFile(dir / "s.ini"),
            "[File]\nFilenameLength=40\n[CheckFiles]\nMaxNumber=3\n1=t/dir/in\n2=t/to-in\n"
            "3=t/to-out\n[Folders]\nMaxNumber=1\n1=t\n");
  EXPECT_EQ(Talven({"-MAKE", "-INI", dir / "s.ini"}).exitCode, 0);
  EXPECT_EQ(Talven({"-VERIFY", "-INI", dir / "s.ini"}).exitCode, Status(kExitPassed));
  // A check measures the file a link leads to.
  WriteFile(dir / "elsewhere/out", "outside the trea");
  EXPECT_EQ(Talven({"-VERIFY", "-INI", dir / "s.ini"}).exitCode, Status(kExitDiffers));
}

TEST_F(ListCliTest, SettingsFileElsewhereNamesTheFilesFromTheRoot) {
  MakeDirectory(dir / "conf");
  MakeDirectory(dir / "data");
  WriteFile(dir / "data/a.bin", "a");
  WriteFile(dir / "data/b.bin", "bb");
  WriteFile(dir / "conf/local.txt", "beside the settings");
  const std::vector<std::string> arguments{"--settings", "conf/s.ini", "--update", "data/",
                                           "conf/local.txt", dir / "data/a.bin"};
  // Names from the root outgrow the default name field of 40 bytes: printed for the
  // defaults of a settings file not there yet, the list is refused.
  const std::string width = std::to_string((dir / "data/a.bin").size());
  ProcessResult o = List({"--settings", "conf/s.ini", "data/", "conf/local.txt"});
  EXPECT_EQ(o.exitCode, 1);
  EXPECT_NE(o.err.find("set [File] FilenameLength=" + width + " (or more)"), std::string::npos)
      << o.err;
  EXPECT_FALSE(FileExists(dir / "conf/s.ini"));

  // The settings file that --update makes has a name field that holds them.
  o = List(arguments);
  ASSERT_EQ(o.exitCode, 0) << o.err;
  EXPECT_EQ(ReadFile(dir / "conf/s.ini"),
            "; made by talven-list: the name field and the Band fit the files listed\n"
            "[File]\nFilenameLength=" + width + "\n[CheckSum]\nBand=1024\nDigest=SHA256\n"
            "[CheckFiles]\nMaxNumber=3\n1=local.txt\n2=" + (dir / "data/a.bin") + "\n3=" +
                (dir / "data/b.bin") + "\n[Folders]\nMaxNumber=1\n1=" + (dir / "data") + "\n");

  WriteFile(dir / "conf/s.ini", "[File]\nFilenameLength=255\n");
  o = List(arguments);
  ASSERT_EQ(o.exitCode, 0) << o.err;
  EXPECT_EQ(ReadFile(dir / "conf/s.ini"),
            "[File]\nFilenameLength=255\n[CheckFiles]\nMaxNumber=3\n1=local.txt\n2=" +
                (dir / "data/a.bin") + "\n3=" + (dir / "data/b.bin") +
                "\n[Folders]\nMaxNumber=1\n1=" + (dir / "data") + "\n");
  // Made and checked from working directories other than the one the list was made in.
  EXPECT_EQ(Talven({"-MAKE", "-INI", dir / "conf/s.ini"}, dir / "data").exitCode, 0);
  ProcessResult check = Talven({"-VERIFY", "-INI", dir / "conf/s.ini"}, "/");
  EXPECT_EQ(check.exitCode, Status(kExitPassed)) << check.out;
  WriteFile(dir / "data/b.bin", "bc");
  EXPECT_EQ(Talven({"-VERIFY", "-INI", dir / "conf/s.ini"}).exitCode, Status(kExitDiffers));
}

TEST_F(ListCliTest, FilesWithoutANameACheckFindsAgainAreRefused) {
  MakeDirectory(dir / "d");
  WriteFile(dir / "d/back\\slash", "a '\\' separates in a listed name");
  WriteFile(dir / "d/line\nbreak", "no settings line holds this name");
  WriteFile(dir / "d/fine", "");
  ProcessResult o = List({"--settings", "s.ini", "--update", "d"});
  EXPECT_EQ(o.exitCode, 1);
  EXPECT_NE(o.err.find("2 file(s) have no name"), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("  " + (dir / "d/back\\slash") + "\n"), std::string::npos) << o.err;
  EXPECT_FALSE(FileExists(dir / "s.ini"));

  // Without them the list is written, into a settings file made for it.
  RemoveFile(dir / "d/back\\slash");
  RemoveFile(dir / "d/line\nbreak");
  o = List({"--settings", "s.ini", "--update", "d"});
  EXPECT_EQ(o.exitCode, 0) << o.err;
  EXPECT_EQ(ReadFile(dir / "s.ini"),
            "; made by talven-list: the name field and the Band fit the files listed\n"
            "[File]\nFilenameLength=22\n[CheckSum]\nBand=1024\nDigest=SHA256\n"
            "[CheckFiles]\nMaxNumber=1\n1=d/fine\n[Folders]\nMaxNumber=1\n1=d\n");
}

// A UTF-16 settings file holds characters: a name whose bytes are no UTF-8 has no form there
// that the reader would take back, and the file is left as it was. In a narrow settings
// file the same name is written as its bytes.
TEST_F(ListCliTest, ANameThatIsNoUtf8IsNotWrittenIntoAUtf16SettingsFile) {
  MakeDirectory(dir / "d");
  WriteFile(dir / "d/\xFF\xFEnot utf-8", "x");
  const std::string utf16("\xFF\xFE[\0C\0h\0e\0c\0k\0F\0i\0l\0e\0s\0]\0\n\0", 28);
  WriteFile(dir / "s.ini", utf16);
  ProcessResult o = List({"--settings", "s.ini", "--update", "d"});
  EXPECT_EQ(o.exitCode, 1);
  EXPECT_NE(o.err.find("cannot be written into this UTF-16 settings file"), std::string::npos)
      << o.err;
  EXPECT_EQ(ReadFile(dir / "s.ini"), utf16);

  WriteFile(dir / "s.ini", "[CheckFiles]\n");
  o = List({"--settings", "s.ini", "--update", "d"});
  ASSERT_EQ(o.exitCode, 0) << o.err;
  EXPECT_EQ(ReadFile(dir / "s.ini"),
            "[CheckFiles]\nMaxNumber=1\n1=d/\xFF\xFEnot utf-8\n[Folders]\nMaxNumber=1\n1=d\n");
  EXPECT_EQ(Talven({"-MAKE", "-INI", dir / "s.ini"}).exitCode, 0);
  EXPECT_EQ(Talven({"-VERIFY", "-INI", dir / "s.ini"}).exitCode, Status(kExitPassed));
}

TEST_F(ListCliTest, MoreFilesThanATableHoldsAreRefused) {
  MakeDirectory(dir / "many");
  for (int i = 0; i <= 32767; ++i) WriteFile(dir / "many" + "/" + std::to_string(i), "");
  WriteFile(dir / "s.ini", "[CheckFiles]\n1=keep\n");
  ProcessResult o = List({"--settings", "s.ini", "--update", "many"});
  EXPECT_EQ(o.exitCode, 1);
  EXPECT_NE(o.err.find("32768 files: a check table holds at most 32767"), std::string::npos);
  EXPECT_EQ(ReadFile(dir / "s.ini"), "[CheckFiles]\n1=keep\n");
}

TEST_F(ListCliTest, BadCommandLinesAndUnreadablePathsWriteNothing) {
  WriteFile(dir / "s.ini", "[CheckFiles]\n1=keep\n");
  WriteFile(dir / "f", "");
  MakeFifo(dir / "fifo");
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    std::string reported;
  } cases[] = {
      {{"--settings", "s.ini", "--update"}, 2, "no PATH given"},
      {{"--settings"}, 2, "--settings needs a file"},
      {{"--settings", "s.ini", "--frobnicate", "f"}, 2, "unknown option --frobnicate"},
      {{"--settings", "s.ini", "--update", "f", "missing"}, 1,
       "missing: No such file or directory"},
      {{"--settings", "s.ini", "--update", "fifo"}, 1, "fifo: not a regular file or a directory"},
      {{"--settings", "s.ini", "--update", "--", "--help"}, 1, "--help: No such file"},
      // A settings path that is a directory cannot be read, let alone updated.
      {{"--settings", dir.path(), "--update", "f"}, 1, "the settings file cannot be read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reported);
    ProcessResult o = List(c.arguments);
    EXPECT_EQ(o.exitCode, c.exitCode);
    EXPECT_NE(o.err.find(c.reported), std::string::npos) << o.err;
    EXPECT_EQ(ReadFile(dir / "s.ini"), "[CheckFiles]\n1=keep\n");
  }
  ProcessResult help = List({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.out.rfind("usage: talven-list ", 0), 0u);
}

}  // namespace
}  // namespace talven::testing
