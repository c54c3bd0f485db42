// What a check trusts and what a run writes, through the real program: a baseline (the
// settings file, the table) only its own user or root controls, nothing written at or
// through a link, no listed file replaced by a file the run writes, the settings copy put in
// place only with its table, and files whose length says nothing of their bytes.
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "test_support.h"
#include "verify_cli_fixture.h"

namespace talven::testing {
namespace {

std::string JsonQuoted(const std::string& text) { return "\"" + text + "\""; }

bool IsLink(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// A user id that owns nothing on this machine: "another user" of the tests.
constexpr uid_t kOtherUser = 54321;

class TrustPosixTest : public VerifyCliTest {
 protected:
  static bool Root() { return ::geteuid() == 0; }
  static void Chown(const std::string& path, uid_t owner) {
    ASSERT_EQ(::lchown(path.c_str(), owner, owner), 0) << path;
  }
  static void Chmod(const std::string& path, mode_t mode) {
    ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
  }
  // What a run that stopped on path prints on standard output, and the reason it gives on
  // standard error.
  static void ExpectRefused(const ProcessResult& run, const std::string& path,
                            const std::string& error, const std::string& reason) {
    EXPECT_EQ(run.exitCode, 253) << run.out << run.err;
    EXPECT_EQ(run.out.rfind("Error :" + path + "\n" + error + "\n", 0), 0u) << run.out;
    EXPECT_NE(run.err.find("Reason: " + reason + "\n"), std::string::npos) << run.err;
  }
};

TEST_F(TrustPosixTest, ACheckTrustsOnlyABaselineItsOwnUserOrRootControls) {
  if (!Root()) GTEST_SKIP() << "files of another user can be made by root only";
  const std::string shared = dir / "shared";  // a sticky folder that everyone may write
  const std::string theirs = dir / "theirs";  // a folder of another user
  ASSERT_TRUE(MakeDirectory(shared));
  ASSERT_TRUE(MakeDirectory(theirs));
  Chmod(shared, 01777);
  Chown(theirs, kOtherUser);
  struct Case {
    const char* what;
    std::string tableKey;                // [File] CheckTbl
    std::function<void()> spoil;         // after the table was made
    std::string refusedPath;             // empty: the check goes through
    std::string error;
    std::string reason;
  };
  const std::string table = dir / "talven.tbl";
  const Case cases[] = {
      {"the table is another user's", "talven.tbl", [&] { Chown(table, kOtherUser); }, table,
       "Error: Open Check Table.", "owned by another user."},
      {"others may write the table", "talven.tbl", [&] { Chmod(table, 0666); }, table,
       "Error: Open Check Table.", "writable by other users."},
      {"the group may write the table", "talven.tbl", [&] { Chmod(table, 0664); }, table,
       "Error: Open Check Table.", "writable by other users."},
      {"the settings file is another user's", "talven.tbl", [&] { Chown(ini, kOtherUser); }, ini,
       "Error: Settings file not found.", "owned by another user."},
      {"the table's folder is another user's", "theirs/t.tbl", [] {}, theirs,
       "Error: Open Check Table.", "owned by another user."},
      {"a table planted in a shared folder", "shared/t.tbl",
       [&] { Chown(shared + "/t.tbl", kOtherUser); }, shared, "Error: Open Check Table.",
       "writable by other users."},
      {"the user's own table in a shared folder", "shared/t.tbl", [] {}, "", "", ""},
      {"a link of another user in a shared folder names the table", "shared/link.tbl",
       [&] {
         ASSERT_EQ(::rename((shared + "/link.tbl").c_str(), (dir / "moved.tbl").c_str()), 0);
         ASSERT_TRUE(MakeLink(dir / "moved.tbl", shared + "/link.tbl"));
         Chown(shared + "/link.tbl", kOtherUser);
       },
       shared, "Error: Open Check Table.", "writable by other users."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Chown(theirs, 0);
    Prepare("CheckTbl=" + c.tableKey + "\n");
    ASSERT_EQ(Make().exitCode, 0);
    Chown(theirs, kOtherUser);
    c.spoil();
    ProcessResult checked = Verify();
    if (c.refusedPath.empty()) {
      EXPECT_EQ(checked.exitCode, 255) << checked.out << checked.err;
    } else {
      ExpectRefused(checked, c.refusedPath, c.error, c.reason);
      // Nothing was checked, so no report was written.
      EXPECT_FALSE(FileExists(dir / "check.tbl"));
    }
    RemoveFile(dir / "check.tbl");
    for (const std::string& made : {table, shared + "/t.tbl", theirs + "/t.tbl",
                                    shared + "/link.tbl", dir / "moved.tbl"}) {
      if (FileExists(made) || IsLink(made)) {
        Chown(made, 0);
        RemoveFile(made);
      }
    }
    Chown(ini, 0);
  }
}

TEST_F(TrustPosixTest, AReportIsNeverSentThroughAFolderOthersCanRedirect) {
  if (!Root()) GTEST_SKIP() << "a link of another user can be made by root only";
  const std::string shared = dir / "shared";
  const std::string elsewhere = dir / "elsewhere";
  ASSERT_TRUE(MakeDirectory(shared));
  ASSERT_TRUE(MakeDirectory(elsewhere));
  Chmod(shared, 01777);
  ASSERT_TRUE(MakeLink(elsewhere, shared + "/rdir"));
  Chown(shared + "/rdir", kOtherUser);
  Prepare("Result=shared/rdir/r.tbl\n");
  ASSERT_EQ(Make().exitCode, 0);
  ExpectRefused(Verify(), shared, "Error: Open Check Result.", "writable by other users.");
  EXPECT_EQ(NamesIn(elsewhere), std::vector<std::string>{});
  // Made by this user, the same link is a way it may take.
  Chown(shared + "/rdir", 0);
  EXPECT_EQ(Verify().exitCode, 255);
  EXPECT_TRUE(FileExists(elsewhere + "/r.tbl"));
}

TEST_F(TrustPosixTest, NothingIsWrittenAtOrThroughALink) {
  ASSERT_EQ(Make().exitCode, 0);
  const std::string real = dir / "real";
  const std::string link = dir / "out";
  WriteFile(real, "not a report");
  ASSERT_TRUE(MakeLink(real, link));
  ExpectRefused(Talven({"-VERIFY", "-INI", ini, "-RESULT", link}), link,
                "Error: Open Check Result.", "a symbolic link.");
  ProcessResult json = Talven({"-VERIFY", "-JSON", "-INI", ini, "-RESULT", link});
  EXPECT_NE(json.out.find("\"path\": " + JsonQuoted(link) +
                          ", \"reason\": \"Reason: a symbolic link.\"}"),
            std::string::npos)
      << json.out;
  // The system's own links, as a caller may name them.
  ExpectRefused(Talven({"-VERIFY", "-INI", ini, "-RESULT", "/dev/stderr"}), "/dev/stderr",
                "Error: Open Check Result.", "a symbolic link.");
  struct stat st {};
  ASSERT_EQ(::lstat("/dev/stderr", &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  Prepare("CheckTblIni=" + link + "\n");
  ExpectRefused(Make(), link, "Error: Failed to create INI file.", "a symbolic link.");
  Prepare("CheckTbl=out\n");
  ExpectRefused(Make(), link, "Error: Open Check Table.", "a symbolic link.");
  EXPECT_TRUE(IsLink(link));
  EXPECT_EQ(ReadFile(real), "not a report");
  EXPECT_EQ(TemporaryFilesIn(dir.path()), std::vector<std::string>{});
}

TEST_F(TrustPosixTest, NoFileARunWritesTakesThePlaceOfAListedFile) {
  ASSERT_EQ(Make().exitCode, 0);
  const std::string table = ReadFile(dir / "talven.tbl");
  // The report named after a listed file, found by its path or by another name of it.
  ASSERT_TRUE(MakeLink(dir / "c.bin", dir / "also-c.bin"));
  struct Case {
    std::vector<std::string> arguments;
    std::string fileKeys;
    std::string refusedPath;
    std::string error;
  };
  const Case cases[] = {
      {{"-VERIFY", "-INI", ini, "-RESULT", dir / "a.bin"}, "", dir / "a.bin",
       "Error: Open Check Result."},
      {{"-VERIFY", "-INI", ini}, "Result=b.bin\n", dir / "b.bin", "Error: Open Check Result."},
      {{"-MAKE", "-INI", ini}, "CheckTbl=b.bin\n", dir / "b.bin", "Error: Open Check Table."},
      {{"-MAKE", "-INI", ini}, "CheckTblIni=" + (dir / "c.bin") + "\n", dir / "c.bin",
       "Error: Failed to create INI file."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fileKeys + c.arguments.back());
    Prepare(c.fileKeys);
    ExpectRefused(Talven(c.arguments), c.refusedPath, c.error, "it is one of the listed files.");
    EXPECT_EQ(ReadFile(dir / "a.bin"), "alpha alpha alpha");
    EXPECT_EQ(ReadFile(dir / "b.bin"), std::string(3000, 'b'));
    EXPECT_EQ(ReadFile(dir / "c.bin"), "charlie");
    EXPECT_EQ(ReadFile(dir / "talven.tbl"), table);
  }
  // A listed file that is gone, where the report would go: refused as well.
  Prepare();
  RemoveFile(dir / "c.bin");
  ExpectRefused(Talven({"-VERIFY", "-INI", ini, "-RESULT", dir / "c.bin"}), dir / "c.bin",
                "Error: Open Check Result.", "it is one of the listed files.");
  EXPECT_FALSE(FileExists(dir / "c.bin"));
}

TEST_F(TrustPosixTest, AFailedMakingRunLeavesTheOldCopyBesideTheOldTable) {
  const std::string copyPath = dir / "copy.ini";
  Prepare("CheckTblIni=" + copyPath + "\n");
  ASSERT_EQ(Talven({"-MAKE", "-INI", ini}, "C").exitCode, 0);
  const std::string table = ReadFile(dir / "talven.tbl");
  const std::string copy = ReadFile(copyPath);
  ASSERT_NE(copy, "");
  // Another name width and a file that is missing: the run stops at that file.
  WriteFile(ini, "[File]\nFilenameLength=30\nCheckTblIni=" + copyPath +
                     "\n[CheckFiles]\n1=a.bin\n2=gone.bin\n");
  ProcessResult made = Make();
  EXPECT_EQ(made.exitCode, 253);
  EXPECT_EQ(ReadFile(dir / "talven.tbl"), table);
  EXPECT_EQ(ReadFile(dir / "copy.ini"), copy);
  EXPECT_EQ(TemporaryFilesIn(dir.path()), std::vector<std::string>{});
  // The pair still checks.
  ProcessResult checked = Talven({"-VERIFY", "-INI", dir / "copy.ini"});
  EXPECT_EQ(checked.exitCode, 255) << checked.out << checked.err;
}

TEST_F(TrustPosixTest, AFileWhoseLengthReadsZeroIsReadToSeeThatItIsEmpty) {
  // A pseudo-file reports a length of 0 whatever it holds.
  WriteFile(ini, "[File]\nFilenameLength=40\n[CheckFiles]\n1=a.bin\n2=/proc/self/status\n");
  ExpectRefused(Make(), "/proc/self/status", "Error: Get Exe Info.",
                "its length is not known in advance.");
  EXPECT_FALSE(FileExists(dir / "talven.tbl"));
  // An empty file made into a table, then a name for such a file in its place: it differs.
  WriteFile(dir / "d.bin", "");
  WriteFile(ini, "[File]\nFilenameLength=22\n[CheckFiles]\n1=a.bin\n2=d.bin\n");
  ASSERT_EQ(Make().exitCode, 0);
  EXPECT_EQ(Verify().exitCode, 255);
  RemoveFile(dir / "d.bin");
  ASSERT_TRUE(MakeLink("/proc/self/status", dir / "d.bin"));
  ProcessResult checked = Verify();
  EXPECT_EQ(checked.exitCode, 254);
  EXPECT_NE(checked.out.find("Differs: d.bin (size, check sum; length not known in advance)\n"),
            std::string::npos)
      << checked.out;
}

}  // namespace
}  // namespace talven::testing
