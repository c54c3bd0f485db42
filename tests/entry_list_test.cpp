// The numbered file list and the rules that turn entry names into paths.
#include <algorithm>

#include <cstring>
#include <vector>

#include "checktable/measurement.h"
#include "settings/paths.h"
#include "entry_list_fixture.h"
#include "settings/profile.h"
#include "test_support.h"

namespace talven::testing {
namespace {

class EntryListTest : public HarnessTest {
 protected:
  // The names a making run takes, in order.
  std::vector<std::string> Listed() { return session.config.entries; }
};

TEST_F(EntryListTest, MaxNumberZeroEndsAtTheFirstGap) {
  LoadSettingsText("[CheckFiles]\n1=a\n2=b\n4=d\n");
  EXPECT_EQ(Listed(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(EntryListTest, MaxNumberSkipsGapsAndBoundsTheList) {
  LoadSettingsText("[CheckFiles]\nMaxNumber=5\n1=a\n2=b\n4=d\n6=f\n");
  EXPECT_EQ(Listed(), (std::vector<std::string>{"a", "b", "d"}));

  LoadSettingsText("[CheckFiles]\nMaxNumber=2\n1=a\n2=b\n3=c\n4=d\n");
  EXPECT_EQ(Listed(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(EntryListTest, EmptyValuesAndOtherSpellingsAreNoEntry) {
  LoadSettingsText(
      "[CheckFiles]\n1=a\n2=\n01=zero-one\n+3=plus\n 3 = c \n4=\"\"\n5=e\nMaxNumber=6\n");
  EXPECT_EQ(Listed(), (std::vector<std::string>{"a", "c", "e"}));

  // Without MaxNumber, "01" does not stand in for a missing entry 1.
  LoadSettingsText("[CheckFiles]\n01=zero-one\n2=b\n");
  EXPECT_EQ(Listed(), (std::vector<std::string>{}));
}

TEST_F(EntryListTest, KeysOutOfOrderAreTakenByNumberAndARepeatedKeyByItsFirstLine) {
  LoadSettingsText("[CheckFiles]\n3=c\n1=a\n2=\n2=b\n1=again\n4=d\n3=later\n");
  EXPECT_EQ(Listed(), (std::vector<std::string>{"a"}));  // 2 is empty on its first line

  LoadSettingsText("[CheckFiles]\nMaxNumber=9\n10=j\n3=c\n1=a\n3=later\n2=b\n");
  EXPECT_EQ(Listed(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(session.config.firstUnread, 10);
  EXPECT_EQ(session.config.unreadCount, 1);
}

// Every key of [CheckFiles] with a name that the list never reads, unless a MaxNumber cuts
// the list on purpose, is told: the first such line of the file, by the line that names it.
TEST_F(EntryListTest, KeysTheListNeverReadsAreToldByTheirFirstLine) {
  struct Case {
    const char* list;
    std::vector<std::string> names;  // the list as read
    std::string line;                // the key never read; empty: none
  } cases[] = {
      {"1=a\n2=b\n4=d\n", {"a", "b"}, "Entry 4 is never read: the list ends at 2."},
      {"2=b\n", {}, "Entry 2 is never read: the list has no entry 1."},
      // An empty value names nothing, and is no entry.
      {"1=a\n3=\n", {"a"}, ""},
      {"1=a\n2=\n3=c\n", {"a"}, "Entry 3 is never read: the list ends at 1."},
      // The first line of the file, not the lowest number.
      {"1=a\n7=g\n5=e\n", {"a"}, "Entry 7 is never read: the list ends at 1."},
      {"1=a\n5=e\n02=b\n", {"a"}, "Entry 5 is never read: the list ends at 1."},
      {"1=a\n02=b\n5=e\n", {"a"}, "Key 02 is not an entry number."},
      {"1=a\n 02 = b\n", {"a"}, "Key 02 is not an entry number."},
      {"1=a\n+2=b\n", {"a"}, "Key +2 is not an entry number."},
      {"1=a\n-2=b\n", {"a"}, "Key -2 is not an entry number."},
      {"1=a\n0=b\n", {"a"}, "Key 0 is not an entry number."},
      {"MaxNumber=9\n1=a\n2147483648=b\n", {"a"}, "Key 2147483648 is not an entry number."},
      {"1=a\n12345678901=b\n", {"a"}, "Key 12345678901 is not an entry number."},
      {"1=a\n01=\n", {"a"}, ""},
      // Keys that read as no number are other settings.
      {"1=a\nCount=3\n1a=x\n", {"a"}, ""},
      {"1=a\n2=b\n1=again\n", {"a", "b"}, "Entry 1 is never read: an earlier line gives the same number."},
      {"1=\n1=a\n", {}, "Entry 1 is never read: an earlier line gives the same number."},
      {"1=a\n1=\n", {"a"}, ""},
      {"1=a\n[Mode]\nLocalFileTime=1\n[CheckFiles]\n2=b\n", {"a"},
       "Key 2 is in a second [CheckFiles] section, which is never read."},
      {"1=a\n[checkfiles]\nMaxNumber=9\n", {"a"},
       "Key MaxNumber is in a second [CheckFiles] section, which is never read."},
      {"1=a\n[CheckFiles]\n2=\n", {"a"}, ""},
      // A MaxNumber cuts the list on purpose: plain keys past it are warned of, and every
      // other key is told as without one.
      {"MaxNumber=3\n1=a\n3=c\n5=e\n", {"a", "c"}, ""},
      {"MaxNumber=3\n1=a\n01=b\n", {"a"}, "Key 01 is not an entry number."},
      {"MaxNumber=3\n1=a\n3=c\n3=d\n", {"a", "c"},
       "Entry 3 is never read: an earlier line gives the same number."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    LoadSettingsText(std::string("[CheckFiles]\n") + c.list);
    EXPECT_EQ(Listed(), c.names);
    EXPECT_EQ(UnreadKeyLine(Language::kEnglish, session.config.unreadKey), c.line);
    EXPECT_EQ(SettingsFileStatus(session.config), c.line.empty() ? kOk : kErrUnreadListKey);
  }
  // Past MaxNumber: the lowest such key and how many, for the warning.
  LoadSettingsText("[CheckFiles]\nMaxNumber=3\n1=a\n9=i\n5=e\n");
  EXPECT_EQ(session.config.firstUnread, 5);
  EXPECT_EQ(session.config.unreadCount, 2);
  // The line in Japanese.
  LoadSettingsText("[CheckFiles]\n1=a\n3=c\n");
  EXPECT_EQ(UnreadKeyLine(Language::kJapanese, session.config.unreadKey),
            Shown("ｴﾝﾄﾘ 3 は読まれません: ﾘｽﾄは 1 で終わります。"));
}

TEST_F(EntryListTest, LongValueIsKeptWholeAndRefusedByTheMakingRun) {
  std::string name(300, 'x');
  LoadSettingsText("[CheckFiles]\n1=" + name + "\n");
  EXPECT_EQ(Listed(), (std::vector<std::string>{name}));
  // Cut to its 255-byte buffer it would name another file.
  EXPECT_EQ(MakeCheckTable(session, nullptr), kErrNameTooLong);
}

// How each form of name resolves: entry_list_posix_test.cpp, entry_list_win32_test.cpp.

TEST_F(EntryListTest, InPlaceRewriteKeepsTheLeftoverBytes) {
  LoadSettingsText("[CheckFiles]\n1=./sub/../name.txt\n");
  CurrentDirectory cwd(dir.path());
  Measurement record;
  CopyProfileText(session.config.entries.at(0), record.fingerprint.name);
  ASSERT_TRUE(ResolveEntryPath(platform, session.config.settingsDirectory, record.fingerprint.name,
                               record.path));
  EXPECT_EQ(std::string(record.path), (dir / "name.txt"));
  // "name.txt" and its NUL overwrite the start of "./sub/../name.txt"; the rest stays.
  const char expected[] = "name.txt\0name.txt";
  EXPECT_EQ(std::string(record.fingerprint.name.data(), sizeof expected - 1),
            std::string(expected, sizeof expected - 1));
  EXPECT_EQ(record.fingerprint.name.data()[sizeof expected - 1], '\0');
}

TEST_F(EntryListTest, OverLongPathsLeaveFullPathEmpty) {
  LoadSettingsText("");
  CurrentDirectory cwd(dir.path());
  const std::string settingsDir = dir.path() + PathSeparator();
  size_t room = 255 - settingsDir.size();
  std::string fits(room, 'f');
  std::string over(room + 1, 'o');
  platform.windowsDirectory = PathSeparator() + std::string(249, 'w');
  const std::vector<NameForm> forms = {
      {fits, settingsDir + fits, fits},
      {over, "", over},
      {"<Win>abcd", platform.windowsDirectory + PathSeparator() + "abcd", "<Win>abcd"},  // 255
      {"<Win>abcde", "", "<Win>abcde"},
      {"./" + fits, settingsDir + fits, fits},
      // Resolvable within 259 bytes, but longer than 255: refused, the name kept.
      {"./" + std::string(room + 3, 'p'), "", "./" + std::string(room + 3, 'p')},
      // Not resolvable at all.
      {"./" + std::string(room + 10, 'q'), "", "./" + std::string(room + 10, 'q')},
  };
  ExpectNameFormsResolve(session, forms);
}

}  // namespace
}  // namespace talven::testing
