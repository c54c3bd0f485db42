// The path rules over names in a double-byte code page: code page 932, whose characters
// ソ, 表, 能 and 十 have '\' (0x5C) as their second byte. Given the code page, these are
// plain text rules, checked on every system.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/code_page.h"
#include "settings/paths.h"

namespace talven::testing {
namespace {

constexpr PathStyle kWin = PathStyle::kWindows;
constexpr unsigned kCp932 = kCodePage932;

// Code page 932 characters, each written apart so that no hex escape runs on.
const std::string kSo = "\x83\x5C";                       // ソ
const std::string kHyo = "\x95\x5C";                      // 表
const std::string kNou = "\x94\x5C";                      // 能
const std::string kJuu = "\x8F\x5C";                      // 十
const std::string kIchiranHyo = "\x88\xEA\x97\x97" + kHyo;  // 一覧表
const std::string kSofuto = kSo + "\x83\x74\x83\x67";     // ソフト
const std::string kHalfWidthA = "\xB1";                   // ｱ, one byte

TEST(DoubleBytePathsTest, TheLeadBytesOfCodePage932) {
  for (unsigned b = 0; b < 256; ++b) {
    const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    EXPECT_EQ(IsLeadByte(kCp932, static_cast<unsigned char>(b)), lead) << b;
    EXPECT_FALSE(IsLeadByte(kSingleByteCodePage, static_cast<unsigned char>(b))) << b;
  }
}

TEST(DoubleBytePathsTest, FullPathResolutionKeepsTrailBytes) {
  struct Case {
    std::string cwd;
    std::string path;
    std::string full;
  } cases[] = {
      {"C:\\jp", ".\\" + kSofuto + ".exe", "C:\\jp\\" + kSofuto + ".exe"},
      {"C:\\jp", kIchiranHyo + "\\k.ini", "C:\\jp\\" + kIchiranHyo + "\\k.ini"},
      // A name that ends in a trail byte 0x5C is no directory.
      {"C:\\jp", kSo, "C:\\jp\\" + kSo},
      {"C:\\jp", kJuu + "\\", "C:\\jp\\" + kJuu + "\\"},
      // ".." takes away the whole component, and climbs out of one that ends in 0x5C.
      {"C:\\jp", kHyo + "\\..\\" + kNou, "C:\\jp\\" + kNou},
      {"C:\\" + kSo, "..\\x", "C:\\x"},
      {"C:\\" + kSo + "\\" + kHyo, ".\\.\\" + kNou + "\\..", "C:\\" + kSo + "\\" + kHyo},
      // The trail byte is no part of a folded "." either.
      {"C:\\jp", kSo + ".", "C:\\jp\\" + kSo},
      {"C:\\" + kSo, "x", "C:\\" + kSo + "\\x"},
      {"C:\\jp", "\\" + kIchiranHyo + "\\" + kSo, "C:\\" + kIchiranHyo + "\\" + kSo},
      {"C:\\" + kSo, kJuu + ":x", "C:\\" + kSo + "\\" + kJuu + ":x"},  // no drive
      // UNC: server and share whose names end in a trail byte stay whole.
      {"C:\\w", "\\\\srv" + kSo + "\\share\\f", "\\\\srv" + kSo + "\\share\\f"},
      {"\\\\srv\\" + kHyo + "\\dir", "..\\..\\f", "\\\\srv\\" + kHyo + "\\f"},
      // Single-byte katakana are characters of one byte; the byte after is a character.
      {"C:\\jp", kHalfWidthA + "\\b", "C:\\jp\\" + kHalfWidthA + "\\b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResolveFullPathIn(c.cwd, c.path, kWin, kCp932), c.full) << c.path;
  }
}

TEST(DoubleBytePathsTest, SingleByteCodePagesSplitAtEvery5C) {
  // In code page 1252, 0x83 is a character of its own and 0x5C after it separates: the
  // code page decides, not the bytes.
  EXPECT_EQ(ResolveFullPathIn("C:\\jp", kSo + "x", kWin, kSingleByteCodePage),
            "C:\\jp\\\x83\\x");
  EXPECT_EQ(FileNamePart("C:\\jp\\" + kSofuto, kSingleByteCodePage), "\x83\x74\x83\x67");
}

TEST(DoubleBytePathsTest, NamePartsAndTheDefaultSettingsFile) {
  struct Case {
    std::string path;
    std::string directory;
    std::string name;
    std::string settings;  // the program's default settings file
  } cases[] = {
      {"C:\\jp\\" + kSofuto + ".exe", "C:\\jp\\", kSofuto + ".exe",
       "C:\\jp\\" + kSofuto + ".ini"},
      {"C:\\jp\\" + kSo, "C:\\jp\\", kSo, "C:\\jp\\" + kSo + ".ini"},
      {"C:\\" + kIchiranHyo + "\\k.exe", "C:\\" + kIchiranHyo + "\\", "k.exe",
       "C:\\" + kIchiranHyo + "\\k.ini"},
      {"C:\\" + kSo + "\\" + kNou + "." + kJuu, "C:\\" + kSo + "\\", kNou + "." + kJuu,
       "C:\\" + kSo + "\\" + kNou + ".ini"},
      {kHyo + "/" + kJuu, kHyo + "/", kJuu, kHyo + "/" + kJuu + ".ini"},
      {kIchiranHyo, "", kIchiranHyo, kIchiranHyo + ".ini"},
      // A lead byte with nothing after it is a character of one byte.
      {"C:\\a\\\x83", "C:\\a\\", "\x83", "C:\\a\\\x83.ini"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DirectoryPart(c.path, kCp932), c.directory) << c.path;
    EXPECT_EQ(FileNamePart(c.path, kCp932), c.name) << c.path;
    EXPECT_EQ(DefaultSettingsPath(c.path, kCp932), c.settings) << c.path;
  }
}

TEST(DoubleBytePathsTest, StoredNameForms) {
  struct Case {
    std::string full;
    std::string settingsDirectory;
    std::vector<std::string> forms;
  } cases[] = {
      {"C:\\jp\\" + kSofuto + ".exe", "C:\\jp\\",
       {kSofuto + ".exe", kSofuto + ".exe", "\\jp\\" + kSofuto + ".exe"}},
      {"C:\\jp\\" + kIchiranHyo + "\\" + kSo, "C:\\jp\\",
       {kSo, kIchiranHyo + "\\" + kSo, "\\jp\\" + kIchiranHyo + "\\" + kSo}},
      {"C:\\" + kHyo + "\\" + kNou, "C:\\" + kSo + "\\", {kNou, "\\" + kHyo + "\\" + kNou}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StoredNameForms(c.full, c.settingsDirectory, kWin, kCp932), c.forms) << c.full;
  }
}

}  // namespace
}  // namespace talven::testing
