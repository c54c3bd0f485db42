// How each form of entry name resolves into a path, under the Windows rules: '\' and '/'
// both separate and a joined name keeps its own; a name that starts with '.' or '\' is taken
// against the current directory as the system's full-path resolution takes it (a leading
// '\' on the current drive, trailing dots and blanks of the last component dropped) and
// stored as the shortest name that a check resolves to the same file; a name
// with a drive, or one starting with '/', is joined to the settings directory as it stands,
// as the Windows program did. (The POSIX rules: entry_list_posix_test.cpp.)
#include <string>
#include <vector>

#include "entry_list_fixture.h"
#include "test_support.h"

namespace talven::testing {
namespace {

class EntryListWin32Test : public HarnessTest {};

TEST_F(EntryListWin32Test, NameFormsResolve) {
  ASSERT_TRUE(MakeDirectory(dir / "work"));
  LoadSettingsText("");
  platform.windowsDirectory = "C:\\win\\dir";
  platform.systemDirectory = "C:\\sys\\dir";
  CurrentDirectory cwd(dir / "work");
  const std::string settingsDir = dir.path() + "\\";
  const std::string drive = dir.path().substr(0, 2);  // "C:"
  const std::vector<NameForm> forms = {
      {"<Win>notepad.exe", "C:\\win\\dir\\notepad.exe", "<Win>notepad.exe"},
      {"<Win>sub\\a.ini", "C:\\win\\dir\\sub\\a.ini", "<Win>sub\\a.ini"},
      {"<Win>sub/a.ini", "C:\\win\\dir\\sub/a.ini", "<Win>sub/a.ini"},
      {"<Win>\\x", "C:\\win\\dir\\\\x", "<Win>\\x"},
      {"<Win.Sys>kernel32.dll", "C:\\sys\\dir\\kernel32.dll", "<Win.Sys>kernel32.dll"},
      {"<win>notepad.exe", settingsDir + "<win>notepad.exe", "<win>notepad.exe"},
      {"<WIN.SYS>k.dll", settingsDir + "<WIN.SYS>k.dll", "<WIN.SYS>k.dll"},
      {"bin\\app.exe", settingsDir + "bin\\app.exe", "bin\\app.exe"},
      {"bin/app.exe", settingsDir + "bin/app.exe", "bin/app.exe"},
      {"C:\\Tools\\app.exe", settingsDir + "C:\\Tools\\app.exe", "C:\\Tools\\app.exe"},
      {"/usr/bin/env", settingsDir + "/usr/bin/env", "/usr/bin/env"},
      {".\\app.exe", dir / "work\\app.exe", "work\\app.exe"},
      {"./sub/../app.exe", dir / "work\\app.exe", "work\\app.exe"},
      {"..\\up.txt", dir / "up.txt", "up.txt"},
      {"\\Tools\\app.exe", drive + "\\Tools\\app.exe", "\\Tools\\app.exe"},
      {".\\name. .", dir / "work\\name", "work\\name"},
      // A trailing separator names a directory, kept as such.
      {".\\app.exe\\", dir / "work\\app.exe\\", "work\\app.exe\\"},
      // A share is on no drive of the settings directory: no name a check takes back to it.
      {"\\\\server\\share\\x.exe", "\\\\server\\share\\x.exe",
       "\\\\server\\share\\x.exe", false},
  };
  ExpectNameFormsResolve(session, forms);
}

}  // namespace
}  // namespace talven::testing
