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
