// The Windows path and command-line rules. They are plain text rules, so they are checked
// on every system; paths_win32_test.cpp also holds them against the system's own
// full-path resolution.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"
#include "settings/paths.h"

namespace talven::testing {
namespace {

constexpr PathStyle kWin = PathStyle::kWindows;

TEST(WindowsPathsTest, FullPathResolution) {
  struct Case {
    const char* cwd;
    const char* path;
    const char* full;
  } cases[] = {
      // Relative names, both separators, "." and "..", a kept trailing separator.
      {"C:\\w", "a\\b", "C:\\w\\a\\b"},
      {"C:\\w", "a/b", "C:\\w\\a\\b"},
      {"C:\\w\\x", "..\\a", "C:\\w\\a"},
      {"C:\\w", ".\\a\\.\\b", "C:\\w\\a\\b"},
      {"D:\\Work", ".\\app.exe", "D:\\Work\\app.exe"},
      {"C:\\w", "sub\\", "C:\\w\\sub\\"},
      {"C:\\w\\", "f", "C:\\w\\f"},
      {"C:\\", ".", "C:\\"},
      // ".." stops at the drive's root.
      {"C:\\w", "..\\..\\..", "C:\\"},
      {"C:\\w", "..\\..\\x", "C:\\x"},
      // The last component loses trailing dots and blanks; others keep theirs.
      {"C:\\w", "a.", "C:\\w\\a"},
      {"C:\\w", "a. .", "C:\\w\\a"},
      {"C:\\w", "x\\b. \\c", "C:\\w\\x\\b. \\c"},
      {"C:\\w", "f.ini", "C:\\w\\f.ini"},
      // One leading separator: the current drive.
      {"C:\\w", "\\Tools\\app.exe", "C:\\Tools\\app.exe"},
      {"C:\\w", "/Tools//app.exe", "C:\\Tools\\app.exe"},
      // A drive and a separator: full already.
      {"C:\\w", "D:\\x\\..\\y", "D:\\y"},
      {"", "C:\\abs", "C:\\abs"},
      {"C:\\w", "e:/a/b", "e:\\a\\b"},
      // A drive without a separator: against the current directory on the same drive
      // (in any case of the letter), else against that drive's root.
      {"C:\\w", "c:sub", "C:\\w\\sub"},
      {"C:\\w", "D:sub", "D:\\sub"},
      {"C:\\w", "D:", "D:\\"},
      // UNC paths: server and share are the root.
      {"C:\\w", "\\\\srv\\share\\a\\..\\b", "\\\\srv\\share\\b"},
      {"C:\\w", "//srv/share/b", "\\\\srv\\share\\b"},
      {"C:\\w", "\\\\srv\\share", "\\\\srv\\share\\"},
      {"\\\\srv\\share\\dir", "f.ini", "\\\\srv\\share\\dir\\f.ini"},
      {"\\\\srv\\share\\dir", "\\f.ini", "\\\\srv\\share\\f.ini"},
      {"\\\\srv\\share\\dir", "..\\..\\..\\f", "\\\\srv\\share\\f"},
      // Without a usable current directory, what needs one has no full form.
      {"", "rel", ""},
      {"/w", "rel", ""},
      {"relative\\dir", "\\x", ""},
      {"\\\\srv", "x", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResolveFullPathIn(c.cwd, c.path, kWin), c.full) << c.cwd << " | " << c.path;
  }
}

TEST(WindowsPathsTest, FullPathsLongerThan259CharactersAreRefused) {
  // "C:\" and 250 characters: 253; a separator and six more make 260.
  const std::string cwd = "C:\\" + std::string(250, 'c');
  EXPECT_EQ(ResolveFullPathIn(cwd, "abcde", kWin).size(), 259u);
  EXPECT_EQ(ResolveFullPathIn(cwd, "abcdef", kWin), "");
  // Folding happens first: a long detour that ends short is fine.
  EXPECT_EQ(ResolveFullPathIn(cwd, std::string(300, 'x') + "\\..\\f", kWin), cwd + "\\f");
  const std::string unc = "\\\\srv\\share\\" + std::string(247, 'u');
  EXPECT_EQ(ResolveFullPathIn("C:\\", unc, kWin).size(), 259u);
  EXPECT_EQ(ResolveFullPathIn("C:\\", unc + "u", kWin), "");
}

TEST(WindowsPathsTest, FullJoinsAndEntryForms) {
  struct Case {
    const char* path;
    bool full;
    bool currentDirectoryEntry;
  } cases[] = {
      {"C:\\x", true, false},     {"c:/x", true, false},  {"C:x", false, false},
      {"\\\\s\\h\\x", true, true}, {"//s/h", true, false}, {"\\x", false, true},
      {"/x", false, false},       {".\\x", false, true},  {"..", false, true},
      {"x", false, false},        {"", false, false},     {"<Win>x", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsFullPath(c.path, kWin), c.full) << c.path;
    EXPECT_EQ(IsCurrentDirectoryEntry(c.path, kWin), c.currentDirectoryEntry) << c.path;
  }
  // The names of a list stay as written; Windows takes either separator.
  EXPECT_EQ(JoinPath("c:\\apps\\", "bin\\app.exe", kWin), "c:\\apps\\bin\\app.exe");
  EXPECT_EQ(JoinPath("c:\\apps\\", "bin/app.exe", kWin), "c:\\apps\\bin/app.exe");
  EXPECT_EQ(JoinPath(std::string(200, 'a'), std::string(55, 'b'), kWin).size(), 255u);
  EXPECT_EQ(JoinPath(std::string(200, 'a'), std::string(56, 'b'), kWin), "");
  EXPECT_EQ(PathSeparator(kWin), '\\');
  EXPECT_EQ(DefaultSettingsPath("C:\\Program Files\\talven\\talven.exe"),
            "C:\\Program Files\\talven\\talven.ini");
}

TEST(WindowsPathsTest, StoredNameForms) {
  using Forms = std::vector<std::string>;
  const std::string apps = "C:\\apps\\";
  EXPECT_EQ(StoredNameForms("C:\\apps\\a.exe", apps, kWin), (Forms{"a.exe", "a.exe", "\\apps\\a.exe"}));
  EXPECT_EQ(StoredNameForms("c:\\apps\\bin\\a.exe", apps, kWin),
            (Forms{"a.exe", "\\apps\\bin\\a.exe"}));  // the directory spelt otherwise
  EXPECT_EQ(StoredNameForms("C:\\Tools\\a.exe", apps, kWin), (Forms{"a.exe", "\\Tools\\a.exe"}));
  // Another drive, or a share, has no rooted form the settings directory's drive would give.
  EXPECT_EQ(StoredNameForms("D:\\Tools\\a.exe", apps, kWin), (Forms{"a.exe"}));
  EXPECT_EQ(StoredNameForms("\\\\s\\h\\a.exe", apps, kWin), (Forms{"a.exe"}));
  EXPECT_EQ(StoredNameForms("/etc/hosts", "/srv/app/", PathStyle::kPosix),
            (Forms{"hosts", "/etc/hosts"}));
  EXPECT_EQ(StoredNameForms("/srv/app/sub/x", "/srv/app/", PathStyle::kPosix),
            (Forms{"x", "sub/x", "/srv/app/sub/x"}));
}

TEST(WindowsPathsTest, EveryArgumentStartingWithASlashIsAFlag) {
  struct Case {
    std::vector<std::string> arguments;
    bool make;
    std::string settings;
    std::string plain;
  } cases[] = {
      {{"/MAKE"}, true, "", ""},
      {{"/srv/a=b"}, false, "", ""},
      {{"/opt/tool"}, false, "", ""},
      {{"/INI", "C:\\w\\t.ini", "/make"}, true, "C:\\w\\t.ini", ""},
      {{"/INI", "\\\\srv\\share\\t.ini"}, false, "\\\\srv\\share\\t.ini", ""},
      {{"-INI", "/x.ini"}, false, "/x.ini", ""},  // a value after INI, whatever it starts with
      {{"C:\\plain", "/AUTO"}, false, "", "C:\\plain"},
  };
  for (const Case& c : cases) {
    CommandLine info;
    ParseCommandLine(info, c.arguments, kWin);
    EXPECT_EQ(info.makeFlag, c.make) << c.arguments[0];
    EXPECT_EQ(info.settingsArgument, c.settings) << c.arguments[0];
    EXPECT_EQ(info.plainParameter, c.plain) << c.arguments[0];
  }
}

}  // namespace
}  // namespace talven::testing
