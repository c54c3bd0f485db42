// The seal through real processes: a making run whose settings ask for digests writes it
// beside the table, and every check of those settings reads it and compares.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "checktable/seal_format.h"
#include "test_support.h"
#include "verify_cli_fixture.h"

namespace talven::testing {
namespace {

// Prepare takes this as settings text, and the tests that need other digest settings call Prepare
// again with their own.
constexpr char kDigestOn[] = "[CheckSum]\nDigest=SHA256\n";

// Every test starts from settings that ask for a digest. The base SetUp runs first, so the Prepare
// call here has the last word on the settings.
class SealCliTest : public VerifyCliTest {
 public:
  void SetUp() override {
    VerifyCliTest::SetUp();
    Prepare(kDigestOn);
  }
  // The name used when the settings give no Seal key: the table's path with .sha256 added. The
  // initialiser reads dir, which works because a base class's members are built before those of
  // the derived class.
  std::string seal = dir / "talven.tbl.sha256";
};

// Hashes with CreateSha256 in the test's own process, so a match shows which bytes went into the
// seal. The run of sha256sum below is the check by an independent implementation.
Sha256Digest DigestOf(const std::string& bytes) {
  auto sha = CreateSha256();
  Sha256Digest digest{};
  EXPECT_TRUE(sha->Update(bytes.data(), bytes.size()));
  EXPECT_TRUE(sha->Finish(&digest));
  return digest;
}

// Rebuilds the attribute line from what stat says now, so the expectation holds for whichever user
// and umask run the suite. The mask 07777 drops the file type bits but keeps set-user-id and its
// like: 0100644 becomes 0644.
std::string Attributes(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0);
  // With 32-bit ids of ten digits the line takes 59 characters and its terminator, so 80 bytes
  // hold the longest one.
  char text[80];
  std::snprintf(text, sizeof text, "# type=regular mode=%04o owner=%u group=%u\n",
                static_cast<unsigned>(st.st_mode & 07777), static_cast<unsigned>(st.st_uid),
                static_cast<unsigned>(st.st_gid));
  return text;
}

// The seal is compared as one string, so the head line, the order of the records, the two blanks
// before each path and the final line feed are all fixed by this test.
TEST_F(SealCliTest, TheMakingRunWritesTheSealInTableOrder) {
  ProcessResult made = Make();
  ASSERT_EQ(made.exitCode, 0) << made.err;
  std::string expected = "# talven seal 1\n";
  for (const char* name : {"a.bin", "b.bin", "c.bin"}) {
    expected += Attributes(dir / name) + HexDigest(DigestOf(ReadFile(dir / name))) + "  " +
                (dir / name) + "\n";
  }
  EXPECT_EQ(ReadFile(seal), expected);
  // The system's digest checker takes it as its own list, and fails a file changed since.
  const std::string sha256sum = "/usr/bin/sha256sum";
  // The skip comes after the comparison above, so the bytes are checked even where the tool is
  // absent.
  if (!FileExists(sha256sum)) GTEST_SKIP() << "no sha256sum here";
  // With --strict a badly formed line also makes sha256sum fail, so exit code 0 shows that it
  // takes the head and attribute lines as comments.
  ProcessResult checked = RunProcess({sha256sum, "-c", "--strict", seal});
  EXPECT_EQ(checked.exitCode, 0) << checked.out << checked.err;
  WriteFile(dir / "b.bin", std::string(2999, 'b') + "c");
  checked = RunProcess({sha256sum, "-c", "--strict", seal});
  EXPECT_EQ(checked.exitCode, 1) << checked.out << checked.err;
}

TEST_F(SealCliTest, SettingsWithoutDigestWriteNoSeal) {
  // An empty value means no digest, and the making run still succeeds. The second half shows that
  // a leading blank and lower case are accepted, and that a Seal key moves the file: nothing
  // appears under the default name.
  Prepare("[CheckSum]\nDigest=\n");
  ASSERT_EQ(Make().exitCode, 0);
  EXPECT_FALSE(FileExists(seal));
  Prepare("Seal=elsewhere.sha256\n[CheckSum]\nDigest= sha256\n");
  ASSERT_EQ(Make().exitCode, 0);
  EXPECT_FALSE(FileExists(seal));
  EXPECT_TRUE(FileExists(dir / "elsewhere.sha256"));
}

// The refusal has to come before anything is written, so neither table nor seal may exist
// afterwards. The check gives the same message as the making run, although there is no table for
// it to read.
TEST_F(SealCliTest, AnUnknownDigestIsRefused) {
  Prepare("[CheckSum]\nDigest=MD5\n");
  ProcessResult made = Make();
  // POSIX keeps the low eight bits of an exit status, so -3 arrives as 253; hence the comparison
  // through ExitCodeSeen.
  EXPECT_EQ(made.exitCode, ExitCodeSeen(-3)) << made.out << made.err;
  EXPECT_EQ(made.err,
            "Warning: [CheckSum] Digest=MD5 names no digest this program takes (SHA256, or empty "
            "for none).\n");
  EXPECT_FALSE(FileExists(dir / "talven.tbl"));
  EXPECT_FALSE(FileExists(seal));
  ProcessResult checked = Verify();
  EXPECT_EQ(checked.exitCode, ExitCodeSeen(-3));
  EXPECT_EQ(checked.err, made.err);
}

// One tamper of the file b.bin after the table and seal were made, and what the check's
// Differs: line says of it.
struct Tamper {
  const char* name;
  std::string bytes;  // b.bin as the table and seal are made
  std::function<void(const std::string& dir)> apply;
  // The text expected between the brackets after the file's name.
  std::string differs;
};

// The time of b.bin put back as the making run found it, so that only the seal can tell.
void KeepTime(const std::string& path, const std::function<void()>& change) {
  // Read before the change, with its nanoseconds: a time put back only to the second could still
  // show up as a date-time difference.
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  change();
  ASSERT_TRUE(SetLastWriteTime(path, st.st_mtim.tv_sec, st.st_mtim.tv_nsec));
}

// In each case size and date-time pass and the check sum column fails, so the seal alone finds the
// change. The last case gives the file away and expects a sealed owner of 0, so the test has to
// run as root; the group of -1 leaves the group as it was.
TEST_F(SealCliTest, EachClassOfTamperFailsTheCheck) {
  const std::vector<Tamper> tampers = {
      {"two bytes swapped within a block, the time set back", "ab" + std::string(2998, 'b'),
       [](const std::string& d) {
         KeepTime(d + "/b.bin", [&] { WriteFile(d + "/b.bin", "ba" + std::string(2998, 'b')); });
       },
       "check sum; digest"},
      {"digits swapped, the same sums, the time set back", "12.11" + std::string(2995, 'b'),
       [](const std::string& d) {
         KeepTime(d + "/b.bin", [&] { WriteFile(d + "/b.bin", "21.11" + std::string(2995, 'b')); });
       },
       "check sum; digest"},
      {"replaced by a link to an identical copy", std::string(3000, 'b'),
       [](const std::string& d) {
         // The copy is the same file renamed, so size, time and digest read through the link still
         // match. Only type and target differ, and the sealed target is empty, hence the two
         // blanks in the expected text.
         ASSERT_EQ(std::rename((d + "/b.bin").c_str(), (d + "/b.copy").c_str()), 0);
         ASSERT_TRUE(MakeLink("b.copy", d + "/b.bin"));
       },
       "check sum; type regular -> link, target  -> b.copy"},
      {"set-user-id added", std::string(3000, 'b'),
       [](const std::string& d) { ASSERT_EQ(::chmod((d + "/b.bin").c_str(), 04644), 0); },
       "check sum; mode 0644 -> 4644"},
      {"given to another owner", std::string(3000, 'b'),
       [](const std::string& d) { ASSERT_EQ(::chown((d + "/b.bin").c_str(), 54321, -1), 0); },
       "check sum; owner 0 -> 54321"},
  };
  for (const Tamper& tamper : tampers) {
    SCOPED_TRACE(tamper.name);
    Prepare(kDigestOn);
    // Removing the file first matters after the link case: writing to b.bin would go through the
    // link into b.copy and leave the link in place. A fresh file also drops the changed mode and
    // owner of earlier rounds. In most rounds b.copy is not there, so the results are not
    // asserted.
    RemoveFile(dir / "b.bin");
    RemoveFile(dir / "b.copy");
    WriteFile(dir / "b.bin", tamper.bytes);
    // Set outright because the umask decides the mode of a new file, while the set-user-id case
    // expects 0644 as the sealed one.
    ASSERT_EQ(::chmod((dir / "b.bin").c_str(), 0644), 0);
    ASSERT_EQ(Make().exitCode, 0);
    tamper.apply(dir.path());
    ProcessResult checked = Verify();
    EXPECT_EQ(checked.exitCode, ExitCodeSeen(-2)) << checked.out << checked.err;
    EXPECT_EQ(checked.out, Closing(false, "Differs: b.bin (" + tamper.differs + ")\n"));
    // The name is padded to 24 columns, five characters and 19 blanks. A difference found by the
    // seal is shown in the third column, the check sum's.
    EXPECT_NE(Report().find("\nb.bin" + std::string(19, ' ') + "Pass       Pass       Fail\n"),
              std::string::npos)
        << Report();
  }
}

TEST_F(SealCliTest, AnUntouchedTreePassesAndJsonNamesWhatDiffers) {
  ASSERT_EQ(::chmod((dir / "c.bin").c_str(), 0644), 0);
  ASSERT_EQ(Make().exitCode, 0);
  EXPECT_EQ(Verify().exitCode, ExitCodeSeen(-1));
  // A chmod leaves bytes and modification time alone, so the mode is the one change to be listed.
  ASSERT_EQ(::chmod((dir / "c.bin").c_str(), 0600), 0);
  ProcessResult checked = Talven({"-VERIFY", "-JSON", "-INI", ini});
  EXPECT_EQ(checked.exitCode, ExitCodeSeen(-2));
  EXPECT_NE(checked.out.find(R"("changes": [{"what": "mode", "sealed": "0644", "found": "0600"}])"),
            std::string::npos)
      << checked.out;
}

// A file replaced by a directory or a FIFO differs in all three columns and in its type; the
// check goes on past both, and never opens them.
TEST_F(SealCliTest, ADirectoryAndAFifoAreDifferencesAndTheCheckGoesOn) {
  ASSERT_EQ(Make().exitCode, 0);
  ASSERT_TRUE(RemoveFile(dir / "a.bin"));
  ASSERT_TRUE(MakeDirectory(dir / "a.bin"));
  ASSERT_TRUE(RemoveFile(dir / "b.bin"));
  // Opening a FIFO for reading waits for a writer, and there is none here. A check that opened it
  // would hang, which the timedOut expectation below would show.
  ASSERT_TRUE(MakeFifo(dir / "b.bin"));
  ProcessResult checked = Verify();
  EXPECT_FALSE(checked.timedOut);
  EXPECT_EQ(checked.exitCode, ExitCodeSeen(-2)) << checked.out << checked.err;
  EXPECT_EQ(checked.out,
            Closing(false,
                    "Differs: a.bin (size, date-time, check sum; not a regular file; type regular "
                    "-> directory)\nDiffers: b.bin (size, date-time, check sum; not a regular "
                    "file; type regular -> fifo)\n"));
  const std::string report = Report();
  EXPECT_NE(report.find("\nc.bin" + std::string(19, ' ') + "Pass       Pass       Pass\n"),
            std::string::npos)
      << report;
}

TEST_F(SealCliTest, AMissingSealIsAnErrorNamingIt) {
  ASSERT_EQ(Make().exitCode, 0);
  ASSERT_TRUE(RemoveFile(seal));
  ProcessResult checked = Verify();
  EXPECT_EQ(checked.exitCode, ExitCodeSeen(-3));
  EXPECT_EQ(checked.out,
            "Error :" + seal + "\nError: Get Check Table Info.\nFiles not checked: 3\n");
  // The report's total line names the error too.
  EXPECT_EQ(Report().substr(Report().rfind("Total")),
            "Total        : Error: Get Check Table Info.\n");
}

// The seal is trusted only as the table is: a seal others may write is refused.
TEST_F(SealCliTest, ASealOthersMayWriteIsRefused) {
  ASSERT_EQ(Make().exitCode, 0);
  ASSERT_EQ(::chmod(seal.c_str(), 0666), 0);
  ProcessResult checked = Verify();
  EXPECT_EQ(checked.exitCode, ExitCodeSeen(-3));
  EXPECT_EQ(checked.out, "Error :" + seal + "\nError: Get Check Table Info.\n");
  EXPECT_EQ(checked.err, "Reason: writable by other users.\n");
}

// A cut after a whole record still decodes as a shorter seal, so the check must also hold the
// number of records against the table. Length 0 and a seal lacking just its last line feed are
// among the cuts.
TEST_F(SealCliTest, ASealCutAtAnyLengthIsNeverAPass) {
  ASSERT_EQ(Make().exitCode, 0);
  const std::string whole = ReadFile(seal);
  for (size_t length = 0; length < whole.size(); ++length) {
    // WriteFile truncates the file in place, so the seal keeps its mode and the refusal comes from
    // the cut, not from who may write it.
    WriteFile(seal, whole.substr(0, length));
    ProcessResult checked = Verify();
    ASSERT_EQ(checked.exitCode, ExitCodeSeen(-3)) << "cut at " << length << "\n" << checked.out;
  }
  // The whole seal written back the same way passes, so rewriting alone is not what failed above.
  WriteFile(seal, whole);
  EXPECT_EQ(Verify().exitCode, ExitCodeSeen(-1));
}

TEST_F(SealCliTest, AReorderedOrEditedSealIsNeverAPass) {
  ASSERT_EQ(Make().exitCode, 0);
  const std::string whole = ReadFile(seal);
  std::vector<std::string> lines;
  // Each piece keeps its line feed, so joining the pieces gives back the same bytes. The loop ends
  // only because the seal ends in a line feed: without one, find gives npos and at would wrap
  // round to 0.
  for (size_t at = 0; at < whole.size();) {
    const size_t end = whole.find('\n', at);
    lines.push_back(whole.substr(at, end + 1 - at));
    at = end + 1;
  }
  // One head line and two lines for each of the three files.
  ASSERT_EQ(lines.size(), 7u);
  auto joined = [](const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) text += part;
    return text;
  };
  std::vector<std::string> reordered = lines;
  // Both lines of a record move together, so every record stays well formed and only the order
  // disagrees with the table.
  std::swap(reordered[1], reordered[3]);
  std::swap(reordered[2], reordered[4]);
  std::vector<std::string> otherDigest = lines;
  // Puts another valid hex digit in place of the first, so the line still parses and the digest is
  // simply wrong.
  otherDigest[2][0] = otherDigest[2][0] == '0' ? '1' : '0';
  std::vector<std::string> otherMode = lines;
  otherMode[1].replace(otherMode[1].find("mode="), 9, "mode=0777");
  std::vector<std::string> noOwner = lines;
  // Eight characters are "owner=0 " for owner 0. A longer number leaves digits behind, which is no
  // valid field either.
  noOwner[1].erase(noOwner[1].find("owner="), 8);
  std::vector<std::string> otherPath = lines;
  otherPath[2].insert(otherPath[2].size() - 1, "x");
  // An edit that still decodes and names the same files in the same order is a difference, -2. One
  // that breaks the format, the paths or the number of records makes the seal unusable, -3.
  struct Edit {
    const char* name;
    std::string bytes;
    int exitCode;
  };
  for (const Edit& edit : {Edit{"records swapped", joined(reordered), -3},
                           Edit{"a digest changed", joined(otherDigest), -2},
                           Edit{"a mode changed", joined(otherMode), -2},
                           Edit{"a field dropped", joined(noOwner), -3},
                           Edit{"a path changed", joined(otherPath), -3},
                           Edit{"a record added", whole + lines[1] + lines[2], -3}}) {
    SCOPED_TRACE(edit.name);
    WriteFile(seal, edit.bytes);
    ProcessResult checked = Verify();
    EXPECT_EQ(checked.exitCode, ExitCodeSeen(edit.exitCode)) << checked.out << checked.err;
  }
}

}  // namespace
}  // namespace talven::testing
