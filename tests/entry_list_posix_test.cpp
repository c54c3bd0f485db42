// How each form of entry name resolves into a path, under the POSIX rules: '\' separates as
// '/' does, a name that starts with '.', '/' or '\' is taken against the current directory
// and stored as the shortest name that a check resolves to the same file (its file name, its
// path below the settings directory, or its path from the root), and "C:" is no drive. (The
// Windows rules: entry_list_win32_test.cpp.)
#include <string>
#include <vector>

#include "entry_list_fixture.h"
#include "test_support.h"

namespace talven::testing {
namespace {

class EntryListPosixTest : public HarnessTest {};

TEST_F(EntryListPosixTest, NameFormsResolve) {
  ASSERT_TRUE(MakeDirectory(dir / "work"));
  LoadSettingsText("");
  platform.windowsDirectory = "/win/dir";
  platform.systemDirectory = "/sys/dir";
  CurrentDirectory cwd(dir / "work");
  const std::string settingsDir = dir.path() + "/";
  const std::vector<NameForm> forms = {
      {"<Win>notepad.exe", "/win/dir/notepad.exe", "<Win>notepad.exe"},
      {"<Win>sub\\a.ini", "/win/dir/sub/a.ini", "<Win>sub\\a.ini"},
      {"<Win>\\x", "/win/dir//x", "<Win>\\x"},
      {"<Win.Sys>kernel32.dll", "/sys/dir/kernel32.dll", "<Win.Sys>kernel32.dll"},
      {"<win>notepad.exe", settingsDir + "<win>notepad.exe", "<win>notepad.exe"},
      {"<WIN.SYS>k.dll", settingsDir + "<WIN.SYS>k.dll", "<WIN.SYS>k.dll"},
      {"<Win.sys>k.dll", settingsDir + "<Win.sys>k.dll", "<Win.sys>k.dll"},
      {"bin\\app.exe", settingsDir + "bin/app.exe", "bin\\app.exe"},
      {"C:\\Tools\\app.exe", settingsDir + "C:/Tools/app.exe", "C:\\Tools\\app.exe"},
      {".\\app.exe", dir / "work/app.exe", "work/app.exe"},
      {"./sub/../app.exe", dir / "work/app.exe", "work/app.exe"},
      {"..\\up.txt", dir / "up.txt", "up.txt"},
      {"./.hidden/x", dir / "work/.hidden/x", "work/.hidden/x"},
      // A name of its own that starts with '.' would be taken against the current
      // directory of the check: the path from the root is stored.
      {"../.profile", dir / ".profile", dir / ".profile"},
      {"\\Tools\\app.exe", "/Tools/app.exe", "/Tools/app.exe"},
      {"/usr/bin/env", "/usr/bin/env", "/usr/bin/env"},
      {"/usr/../etc/./hosts", "/etc/hosts", "/etc/hosts"},
      // A trailing separator names a directory, kept as such.
      {"./app.exe/", dir / "work/app.exe/", "work/app.exe/"},
  };
  ExpectNameFormsResolve(session, forms);
}

}  // namespace
}  // namespace talven::testing
