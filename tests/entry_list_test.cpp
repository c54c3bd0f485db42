// The numbered file list and the rules that turn entry names into paths.
#include <algorithm>

#include <cstring>
#include <vector>

#include "checktable/check_record.h"
#include "checktable/entry_list.h"
#include "entry_list_fixture.h"
#include "test_support.h"

namespace talven::testing {
namespace {

struct Outcome {
  int result;
  bool end;
  std::string storedName;
  bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
  return out << "{" << o.result << ", " << o.end << ", \"" << o.storedName << "\"}";
}

class EntryListTest : public SessionTest {
 protected:
  Outcome Read(int64_t number) {
    CheckRecord record;
    bool end = false;
    int result = ReadEntry(session, number, record, &end);
    return {result, end, record.storedName};
  }
  // The numbers a making run would take entries from, stepping one at a time.
  std::vector<std::string> Walk() {
    std::vector<std::string> names;
    for (int64_t n = 1; n < 1000; ++n) {
      Outcome o = Read(n);
      if (o.result == 1) continue;
      if (o.end) break;
      names.push_back(o.storedName);
    }
    return names;
  }
};

TEST_F(EntryListTest, MaxNumberZeroEndsAtTheFirstGap) {
  LoadSettingsText("[CheckFiles]\n1=a\n2=b\n4=d\n");
  EXPECT_EQ(Read(1), (Outcome{0, false, "a"}));
  EXPECT_EQ(Read(3), (Outcome{0, true, ""}));
  EXPECT_EQ(Walk(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(EntryListTest, MaxNumberSkipsGapsAndBoundsTheList) {
  LoadSettingsText("[CheckFiles]\nMaxNumber=5\n1=a\n2=b\n4=d\n6=f\n");
  EXPECT_EQ(Read(3), (Outcome{1, false, ""}));
  EXPECT_EQ(Read(5), (Outcome{1, false, ""}));
  EXPECT_EQ(Read(6), (Outcome{0, true, ""}));  // not even read
  EXPECT_EQ(Walk(), (std::vector<std::string>{"a", "b", "d"}));
  EXPECT_EQ(NextListedNumber(session, 3), 4);
  EXPECT_EQ(NextListedNumber(session, 5), 6);  // MaxNumber + 1: nothing left

  LoadSettingsText("[CheckFiles]\nMaxNumber=2\n1=a\n2=b\n3=c\n4=d\n");
  EXPECT_EQ(Walk(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(EntryListTest, EmptyValuesAndOtherSpellingsAreNoEntry) {
  LoadSettingsText(
      "[CheckFiles]\n1=a\n2=\n01=zero-one\n+3=plus\n 3 = c \n4=\"\"\n5=e\nMaxNumber=6\n");
  EXPECT_EQ(Read(2), (Outcome{1, false, ""}));
  EXPECT_EQ(Read(3), (Outcome{0, false, "c"}));
  EXPECT_EQ(Read(4), (Outcome{1, false, ""}));
  EXPECT_EQ(Walk(), (std::vector<std::string>{"a", "c", "e"}));
  EXPECT_EQ(NextListedNumber(session, 2), 3);
  EXPECT_EQ(NextListedNumber(session, 4), 5);

  // Without MaxNumber, "01" does not stand in for a missing entry 1.
  LoadSettingsText("[CheckFiles]\n01=zero-one\n2=b\n");
  EXPECT_EQ(Read(1), (Outcome{0, true, ""}));
}

TEST_F(EntryListTest, LongValueIsCutTo255Bytes) {
  std::string name(300, 'x');
  LoadSettingsText("[CheckFiles]\n1=" + name + "\n");
  EXPECT_EQ(Read(1).storedName, std::string(255, 'x'));
}

// How each form of name resolves: entry_list_posix_test.cpp, entry_list_win32_test.cpp.

TEST_F(EntryListTest, InPlaceRewriteKeepsTheLeftoverBytes) {
  LoadSettingsText("[CheckFiles]\n1=./sub/../name.txt\n");
  CurrentDirectory cwd(dir.path());
  CheckRecord record;
  bool end = false;
  ASSERT_EQ(ReadEntry(session, 1, record, &end), 0);
  EXPECT_EQ(std::string(record.fullPath), (dir / "name.txt"));
  // "name.txt" and its NUL overwrite the start of "./sub/../name.txt"; the rest stays.
  const char expected[] = "name.txt\0name.txt";
  EXPECT_EQ(std::string(record.storedName, sizeof expected - 1),
            std::string(expected, sizeof expected - 1));
  EXPECT_EQ(record.storedName[sizeof expected - 1], '\0');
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
