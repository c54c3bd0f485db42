// talven-list.exe over what only Windows has: names that only the system's wide names hold
// (a name the ANSI code page cannot spell, and one that ends in a dot or a blank, which the
// system's paths cut off), which are never listed under another name; and names from a
// drive's root.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/exit_code.h"
#include "list_cli_fixture.h"
#include "test_support.h"

namespace talven::testing {
namespace {

TEST_F(ListCliTest, NamesNoPathOfTheAnsiCodePageNamesAreRefused) {
  namespace fs = std::filesystem;
  struct Case {
    const wchar_t* name;  // made through the wide name
    int code;             // the C run time's error number in the error line
  } cases[] = {
      // U+0100, Latin A with macron: neither code page 1252 nor code page 932 has it; the
      // line names it with the code page's default character.
      {L"\u0100.txt", EILSEQ},
      {L"dot.", EINVAL},
      {L"blank ", EINVAL},
  };
  MakeDirectory(dir / "d");
  WriteFile(dir / "d/fine.txt", "fine");
  WriteFile(dir / "s.ini", "[CheckFiles]\r\n1=keep\r\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // The "\\?\" form takes a name as it is, dots and blanks at its end included.
    const fs::path odd = fs::path(L"\\\\?\\") / NativePath(dir / "d") / c.name;
    { std::ofstream(odd) << "odd"; }
    bool made = false;
    for (const fs::directory_entry& e : fs::directory_iterator(NativePath(dir / "d"))) {
      made = made || e.path().filename().wstring() == c.name;
    }
    if (!made) {
      // Wine cuts the dots and blanks of a "\\?\" name too, unlike Windows: the file it
      // made has another name, and this case cannot be made here.
      for (const std::string& name : NamesIn(dir / "d")) {
        if (name != "fine.txt") RemoveFile(dir / "d" + "\\" + name);
      }
      continue;
    }
    ProcessResult o = List({"--settings", "s.ini", "--update", "d"});
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_NE(o.err.find(dir / "d\\"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find(std::string(": ") + std::strerror(c.code) + "\r\n"), std::string::npos)
        << o.err;
    EXPECT_NE(o.err.find("nothing was written"), std::string::npos) << o.err;
    EXPECT_EQ(ReadFile(dir / "s.ini"), "[CheckFiles]\r\n1=keep\r\n");
    fs::remove(odd);
  }
  // Without them the list is written.
  ProcessResult o = List({"--settings", "s.ini", "--update", "d"});
  EXPECT_EQ(o.exitCode, 0) << o.err;
  EXPECT_EQ(ReadFile(dir / "s.ini"), "[CheckFiles]\r\nMaxNumber=1\r\n1=d\\fine.txt\r\n");
}

// A file outside the settings file's folder is named from its drive's root, without the
// drive: a check takes it on the settings file's drive, from any working directory.
TEST_F(ListCliTest, FilesOutsideTheSettingsFolderAreNamedFromTheRootOfItsDrive) {
  MakeDirectory(dir / "conf");
  MakeDirectory(dir / "data");
  WriteFile(dir / "data/a.bin", "a");
  WriteFile(dir / "conf/s.ini", "[File]\r\nFilenameLength=255\r\n");
  ASSERT_EQ(dir.path()[1], ':');
  ProcessResult o = List({"--settings", "conf\\s.ini", "--update", "data"});
  ASSERT_EQ(o.exitCode, 0) << o.err;
  const std::string fromRoot = (dir / "data\\a.bin").substr(2);
  EXPECT_EQ(ReadFile(dir / "conf/s.ini"),
            "[File]\r\nFilenameLength=255\r\n[CheckFiles]\r\nMaxNumber=1\r\n1=" + fromRoot +
                "\r\n");
  EXPECT_EQ(Talven({"-MAKE", "-INI", dir / "conf\\s.ini"}, dir / "data").exitCode, 0);
  EXPECT_EQ(Talven({"-VERIFY", "-INI", dir / "conf\\s.ini"}, dir / "conf").exitCode,
            Status(kExitPassed));
  WriteFile(dir / "data/a.bin", "b");
  EXPECT_EQ(Talven({"-VERIFY", "-INI", dir / "conf\\s.ini"}, dir.path()).exitCode,
            Status(kExitDiffers));
}

}  // namespace
}  // namespace talven::testing
