// talven-list.exe over what only Windows has: names that only the system's wide names hold
// (a name the ANSI code page cannot spell, and one that ends in a dot or a blank, which the
// system's paths cut off), which are never listed under another name; paths spelt in
// another case or in short names; and names from a drive's root.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <windows.h>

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
  EXPECT_EQ(ReadFile(dir / "s.ini"),
            "[CheckFiles]\r\nMaxNumber=1\r\n1=d\\fine.txt\r\n[Folders]\r\nMaxNumber=1\r\n1=d\r\n");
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
                "\r\n[Folders]\r\nMaxNumber=1\r\n1=" + FromRoot(dir / "data") + "\r\n");
  EXPECT_EQ(Talven({"-MAKE", "-INI", dir / "conf\\s.ini"}, dir / "data").exitCode, 0);
  EXPECT_EQ(Talven({"-VERIFY", "-INI", dir / "conf\\s.ini"}, dir / "conf").exitCode,
            Status(kExitPassed));
  WriteFile(dir / "data/a.bin", "b");
  EXPECT_EQ(Talven({"-VERIFY", "-INI", dir / "conf\\s.ini"}, dir.path()).exitCode,
            Status(kExitDiffers));
}

// Windows names match in any case and in their short forms: a settings file and a folder
// named in another spelling of their paths give the names a walk finds, and the files of the
// runs are still left out.
TEST_F(ListCliTest, AnotherSpellingOfThePathsListsTheSameNames) {
  MakeDirectory(dir / "app");
  MakeDirectory(dir / "app\\Data");
  WriteFile(dir / "app\\Data\\File.bin", "data");
  WriteFile(dir / "app\\talven.tbl", "the table's place");
  const std::string settings = "[File]\r\nFilenameLength=40\r\n";
  auto flipped = [](std::string path) {
    for (char& c : path) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return path;
  };
  std::vector<std::string> spellings{dir / "app", flipped(dir / "app")};
  std::string lowerDrive = dir / "app";
  lowerDrive[0] = static_cast<char>(lowerDrive[0] | 0x20);
  spellings.push_back(lowerDrive);
  wchar_t shortForm[MAX_PATH];
  const std::wstring longForm = NativePath(dir / "app").wstring();
  DWORD n = ::GetShortPathNameW(longForm.c_str(), shortForm, MAX_PATH);
  // Where the volume makes short names (wine does for long ones).
  if (n > 0 && n < MAX_PATH && longForm != shortForm) {
    spellings.push_back(PathText(std::filesystem::path(shortForm)));
  }
  for (const std::string& folder : spellings) {
    SCOPED_TRACE(folder);
    WriteFile(dir / "app\\s.ini", settings);
    ProcessResult o = List({"--settings", folder + "\\S.INI", "--update", folder});
    ASSERT_EQ(o.exitCode, 0) << o.err;
    EXPECT_NE(o.err.find("talven.tbl: the check table"), std::string::npos) << o.err;
    // The folder, the settings file's own, from the root as its folders list it.
    EXPECT_EQ(ReadFile(dir / "app\\s.ini"),
              settings + "[CheckFiles]\r\nMaxNumber=2\r\n1=Data\\File.bin\r\n2=s.ini\r\n"
                         "[Folders]\r\nMaxNumber=1\r\n1=" + FromRoot(dir / "app") + "\r\n");
  }
  EXPECT_EQ(Talven({"-MAKE", "-INI", spellings.back() + "\\s.ini"}, dir.path()).exitCode, 0);
  EXPECT_EQ(Talven({"-VERIFY", "-INI", flipped(dir / "app\\s.ini")}, dir.path()).exitCode,
            Status(kExitPassed));
}

}  // namespace
}  // namespace talven::testing
