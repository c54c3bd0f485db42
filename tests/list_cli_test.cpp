// talven-list started as a process over real trees of files, on every system, and the list it
// writes taken through real making and checking runs of talven: names beyond ASCII in the
// narrow text of the system (on Windows the ANSI code page, whose double-byte characters may
// end in the byte of '\'), the files a run rewrites left out, a UTF-16 settings file kept
// UTF-16, and lists that do not fit the settings.
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "app/exit_code.h"
#include "list_cli_fixture.h"
#include "settings/paths.h"
#include "test_support.h"
#include "text/code_page.h"
#include "text/utf16.h"

namespace talven::testing {
namespace {

const std::string kSep(1, PathSeparator());

// The numbered lines of a list of names below one folder: in the byte order of their paths,
// which is the order of their bytes in the code page (the names beyond ASCII of code page
// 1252 sort otherwise than those of UTF-8 or code page 932).
std::string InByteOrder(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  std::string lines;
  for (size_t i = 0; i < names.size(); ++i) {
    lines += std::to_string(i + 1) + "=" + names[i] + "\n";
  }
  return lines;
}

TEST_F(ListCliTest, NamesBeyondAsciiAreListedAsACheckFindsThemAgain) {
  const std::vector<std::string> names = NamesBeyondAscii();
  if (names.empty()) GTEST_SKIP() << "no sample names for code page " << AnsiCodePage();
  // In code page 932 the folders 一覧表 and 能 and the first character of ソフト end in the
  // byte of '\', which neither ends a folder's path nor separates.
  const std::string &top = names[0], &program = names[1], &folder = names[3], &file = names[4];
  if (kWindows && AnsiCodePage() == kCodePage932) {
    ASSERT_EQ(top.back(), '\\');
    ASSERT_EQ(folder.back(), '\\');
    ASSERT_EQ(program[1], '\\');
  }
  const std::string tree = dir / top;
  MakeDirectory(tree);
  MakeDirectory(tree + kSep + folder);
  WriteFile(tree + kSep + "a.txt", "plain");
  WriteFile(tree + kSep + program + ".exe", std::string(3000, 'p'));
  WriteFile(tree + kSep + folder + kSep + file + ".dat", "1,2,3\n");
  const std::string settings = tree + kSep + "s.ini";

  // A settings file made for the tree, named from the folder above it; the folder below is
  // named with a separator after it. Made in a folder walked, it is listed itself; the
  // folders walked are named as files are, the settings file's own from the root.
  ProcessResult o = List({"--settings", top + kSep + "s.ini", "--update", top,
                          top + kSep + folder + kSep});
  ASSERT_EQ(o.exitCode, 0) << o.err;
  const std::string list =
      InByteOrder({"a.txt", "s.ini", program + ".exe", folder + kSep + file + ".dat"});
  EXPECT_EQ(ReadFile(settings),
            "; made by talven-list: the name field and the Band fit the files listed\n"
            "[File]\nFilenameLength=22\n[CheckSum]\nBand=1024\nDigest=SHA256\n"
            "[CheckFiles]\nMaxNumber=4\n" + list + "[Folders]\nMaxNumber=2\n1=" +
                FromRoot(tree) + "\n2=" + folder + "\n");
  ProcessResult made = Talven({"-MAKE", "-INI", settings}, dir.path());
  ASSERT_EQ(made.exitCode, 0) << made.out << made.err;
  ProcessResult check = Talven({"-VERIFY", "-INI", settings}, dir.path());
  EXPECT_EQ(check.exitCode, Status(kExitPassed)) << check.out;

  // Listed again from inside the tree: the settings file is listed, the table, its seal and
  // the report that the runs wrote beside it are not (they change with every run).
  o = List({"--settings", "s.ini", "."}, tree);
  ASSERT_EQ(o.exitCode, 0) << o.err;
  EXPECT_EQ(o.out, StdoutText("[CheckFiles]\nMaxNumber=4\n" + list + "[Folders]\nMaxNumber=1\n1=" +
                              FromRoot(tree) + "\n"));
  for (const char* skipped : {"talven.tbl: the check table", "talven.tbl.sha256: the seal",
                              "check.tbl: the check-result report"}) {
    EXPECT_NE(o.err.find("skipped " + tree + kSep + skipped), std::string::npos) << o.err;
  }
  o = List({"--settings", "s.ini", "--update", "."}, tree);
  ASSERT_EQ(o.exitCode, 0) << o.err;
  made = Talven({"-MAKE", "-INI", settings}, dir.path());
  ASSERT_EQ(made.exitCode, 0) << made.out << made.err;
  check = Talven({"-VERIFY", "-INI", settings}, tree);
  EXPECT_EQ(check.exitCode, Status(kExitPassed)) << check.out;

  WriteFile(tree + kSep + folder + kSep + file + ".dat", "1,2,4\n");
  check = Talven({"-VERIFY", "-INI", settings}, dir.path());
  EXPECT_EQ(check.exitCode, Status(kExitDiffers)) << check.out;
  EXPECT_NE(check.out.find(folder + kSep + file + ".dat"), std::string::npos) << check.out;
}

// UTF-16 bytes of text, with a byte-order mark, in either order.
std::string Utf16Bytes(const std::u16string& text, bool little) {
  std::string out;
  for (char16_t unit : u"\uFEFF" + text) {
    const char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
    out += little ? std::string{low, high} : std::string{high, low};
  }
  return out;
}

// A file name beyond ASCII that this system's narrow text spells (Japanese where the code
// page has it), with that narrow form; empty where none of the samples fits.
std::u16string NameBeyondAscii(std::string* narrow) {
  for (const char16_t* candidate : {u"ソフト", u"Ölfaß"}) {
    if (Utf16ToNarrow(candidate, narrow)) return candidate;
  }
  return {};
}

// A settings file in UTF-8, after a byte-order mark or read as UTF-8 without one (its
// comment names a file beyond ASCII), stays UTF-8 when the list is written into it: on
// Windows the names are spliced in as UTF-8, not in the ANSI code page the program keeps.
TEST_F(ListCliTest, AUtf8SettingsFileStaysUtf8) {
  std::string narrow;
  const std::u16string wide = NameBeyondAscii(&narrow);
  if (wide.empty()) GTEST_SKIP() << "no sample name for code page " << AnsiCodePage();
  const std::string utf8 = Utf16ToUtf8(wide), mark = "\xEF\xBB\xBF";
  MakeDirectory(dir / "d");
  WriteFile(dir / "d" + kSep + narrow + ".bin", "beyond ascii");
  WriteFile(dir / "d/plain.bin", "ascii");
  const std::string head = "; " + utf8 + "\r\n[File]\r\nFilenameLength=30\r\n[CheckFiles]\r\n";
  const std::string tail = "[Mode]\r\nLocalFileTime=1\r\n";
  for (const bool marked : {true, false}) {
    SCOPED_TRACE(marked ? "with a mark" : "without a mark");
    WriteFile(dir / "d/s.ini", (marked ? mark : "") + head + "1=old.bin\r\n" + tail);
    ProcessResult o = List({"--settings", "d/s.ini", "--update", "d"});
    ASSERT_EQ(o.exitCode, 0) << o.err;
    EXPECT_EQ(ReadFile(dir / "d/s.ini"),
              (marked ? mark : "") + head + "MaxNumber=3\r\n1=plain.bin\r\n2=s.ini\r\n3=" + utf8 +
                  ".bin\r\n" + tail + "[Folders]\r\nMaxNumber=1\r\n1=" + FromRoot(dir / "d") +
                  "\r\n");
    ProcessResult made = Talven({"-MAKE", "-INI", dir / "d/s.ini"}, dir.path());
    ASSERT_EQ(made.exitCode, 0) << made.out << made.err;
    EXPECT_EQ(Talven({"-VERIFY", "-INI", dir / "d/s.ini"}, dir.path()).exitCode,
              Status(kExitPassed));
  }
}

TEST_F(ListCliTest, AUtf16SettingsFileStaysUtf16InItsOwnByteOrder) {
  // A file name beyond ASCII that the narrow text of this system spells; the settings file
  // holds it in a comment as well, outside the list.
  std::string narrow;
  const std::u16string wide = NameBeyondAscii(&narrow);
  if (wide.empty()) GTEST_SKIP() << "no sample name for code page " << AnsiCodePage();
  MakeDirectory(dir / "d");
  WriteFile(dir / "d" + kSep + narrow + ".bin", "beyond ascii");
  WriteFile(dir / "d/plain.bin", "ascii");
  const std::u16string head = u"; " + wide + u"\r\n[File]\r\nFilenameLength=30\r\n[CheckFiles]\r\n";
  const std::u16string tail = u"[Mode]\r\nLocalFileTime=1\r\n";
  const std::u16string before = head + u"1=old.bin\r\n" + tail;
  // The folder walked, from the root: its path is ASCII.
  std::u16string folder;
  for (char c : FromRoot(dir / "d")) {
    ASSERT_LT(static_cast<unsigned char>(c), 0x80u);
    folder += static_cast<char16_t>(c);
  }
  const std::u16string after = head + u"MaxNumber=3\r\n1=plain.bin\r\n2=s.ini\r\n3=" + wide +
                               u".bin\r\n" + tail + u"[Folders]\r\nMaxNumber=1\r\n1=" + folder +
                               u"\r\n";
  for (bool little : {true, false}) {
    SCOPED_TRACE(little ? "little-endian" : "big-endian");
    WriteFile(dir / "d/s.ini", Utf16Bytes(before, little));
    ProcessResult o = List({"--settings", "d/s.ini", "--update", "d"});
    ASSERT_EQ(o.exitCode, 0) << o.err;
    EXPECT_EQ(ReadFile(dir / "d/s.ini"), Utf16Bytes(after, little));
    // The reader takes the list back: the files are made and checked by those names.
    ProcessResult made = Talven({"-MAKE", "-INI", dir / "d/s.ini"}, dir.path());
    ASSERT_EQ(made.exitCode, 0) << made.out << made.err;
    EXPECT_EQ(Talven({"-VERIFY", "-INI", dir / "d/s.ini"}, dir.path()).exitCode,
              Status(kExitPassed));
    WriteFile(dir / "d" + kSep + narrow + ".bin", "beyond asciI");
    EXPECT_EQ(Talven({"-VERIFY", "-INI", dir / "d/s.ini"}, dir.path()).exitCode,
              Status(kExitDiffers));
    WriteFile(dir / "d" + kSep + narrow + ".bin", "beyond ascii");
  }
}

TEST_F(ListCliTest, ListsThatDoNotFitTheSettingsAreReportedAndNothingIsWritten) {
  MakeDirectory(dir / "d");
  MakeDirectory(dir / "d/a-directory-of-some-length");
  WriteFile(dir / "d/a-directory-of-some-length/name.bin", "x");  // 35 bytes from d
  WriteFile(dir / "d/short", std::string(32768, 's'));
  struct Case {
    std::string settings;
    std::vector<std::string> reported;  // each appears in standard error
  } cases[] = {
      // The name field is 22 bytes at the least, whatever FilenameLength says.
      {"[File]\nFilenameLength=5\n",
       {"1 name(s) longer than FilenameLength=22:\n",
        NativeSeparators("  a-directory-of-some-length/name.bin (35 bytes)\n"),
        "set [File] FilenameLength=35 (or more) in " + NativeSeparators(dir / "d/s.ini")}},
      // 32768 bytes are 32768 blocks of one byte, one more than a record carries.
      {"[File]\nFilenameLength=35\n[CheckSum]\nBand=1\n",
       {"1 file(s) larger than Band=1 x 32767 = 32767 bytes:\n", "  short (32768 bytes)\n",
        "set [CheckSum] Band=2 (or more) in "}},
      {"[File]\nFilenameLength=35\n[CheckSum]\nBand=0\n",
       {"Band=0 cannot measure a file", "set [CheckSum] Band=2 (or more)"}},
      // A Band of 32768 is stored as a negative block size.
      {"[File]\nFilenameLength=35\n[CheckSum]\nBand=32768\n",
       {"Band=-32768 cannot measure a file"}},
      {"[File]\nFilenameLength=30\n[CheckSum]\nBand=1\n",
       {"set [File] FilenameLength=35 (or more)", "set [CheckSum] Band=2 (or more)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    WriteFile(dir / "d/s.ini", c.settings);
    ProcessResult o = List({"--settings", "d/s.ini", "--update", "d"});
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_EQ(o.out, "");
    for (const std::string& text : c.reported) {
      EXPECT_NE(o.err.find(StdoutText(text)), std::string::npos) << o.err;
    }
    EXPECT_NE(o.err.find("nothing was written"), std::string::npos);
    EXPECT_EQ(ReadFile(dir / "d/s.ini"), c.settings);
  }
  // At the limits themselves the list fits, and the making run takes it.
  WriteFile(dir / "d/short", std::string(32767, 's'));
  WriteFile(dir / "d/s.ini", "[File]\nFilenameLength=35\n[CheckSum]\nBand=1\n");
  ProcessResult o = List({"--settings", "d/s.ini", "--update", "d"});
  EXPECT_EQ(o.exitCode, 0) << o.err;
  EXPECT_EQ(Talven({"-MAKE", "-INI", dir / "d/s.ini"}, dir.path()).exitCode, 0);
  EXPECT_EQ(Talven({"-VERIFY", "-INI", dir / "d/s.ini"}, dir.path()).exitCode,
            Status(kExitPassed));
}

TEST_F(ListCliTest, ASettingsFileThatUpdateMakesFitsTheTreeAndAsksForTheDigest) {
  const std::string longName = "a-name-longer-than-the-default-field-of-forty-bytes";
  MakeDirectory(dir / "d");
  WriteFile(dir / "d" + "/" + longName, "x");
  // A byte more than the default Band holds (sparse where the system can).
  WriteFile(dir / "d/big", "b");
  const int64_t bigSize = int64_t{1024} * 32767 + 1;
  ASSERT_TRUE(SetFileSize(dir / "d/big", bigSize));
  ProcessResult o = List({"--settings", "d/s.ini", "--update", "d"});
  ASSERT_EQ(o.exitCode, 0) << o.err;
  EXPECT_NE(o.out.find("a new settings file, with FilenameLength=" +
                       std::to_string(longName.size()) + ", Band=1025 and Digest=SHA256"),
            std::string::npos)
      << o.out;
  // The smallest name field that holds the longest name, and the smallest Band above the
  // default that holds the largest file in 32,767 blocks. Made in the folder walked, the
  // settings file is one of its files, and a check finds it there.
  EXPECT_EQ(ReadFile(dir / "d/s.ini"),
            "; made by talven-list: the name field and the Band fit the files listed\n"
            "[File]\nFilenameLength=" + std::to_string(longName.size()) +
                "\n[CheckSum]\nBand=1025\nDigest=SHA256\n[CheckFiles]\nMaxNumber=3\n1=" +
                longName + "\n2=big\n3=s.ini\n[Folders]\nMaxNumber=1\n1=" +
                FromRoot(dir / "d") + "\n");
  EXPECT_EQ(Talven({"-MAKE", "-INI", dir / "d/s.ini"}, dir.path()).exitCode, 0);
  EXPECT_EQ(Talven({"-VERIFY", "-INI", dir / "d/s.ini"}, dir.path()).exitCode,
            Status(kExitPassed));
  {
    std::fstream big(NativePath(dir / "d/big"), std::ios::in | std::ios::out | std::ios::binary);
    big.seekp(-1, std::ios::end);
    big.put('c');
  }
  EXPECT_EQ(Talven({"-VERIFY", "-INI", dir / "d/s.ini"}, dir.path()).exitCode,
            Status(kExitDiffers));
}

}  // namespace
}  // namespace talven::testing
