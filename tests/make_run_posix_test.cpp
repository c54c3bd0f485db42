// The making run against what only POSIX file systems have: a symbolic link.
#include <unistd.h>

#include <string>
#include <vector>

#include "runs/make_run.h"
#include "resources/dialog_templates.h"
#include "test_support.h"

namespace talven::testing {
namespace {

class MakeRunPosixTest : public HarnessTest {};

// A missing directory, the settings file, a directory, a name too long: make_run_test.cpp.
TEST_F(MakeRunPosixTest, CopyThatCannotBeWrittenGivesCode10AndTouchesNoTable) {
  WriteFile(dir / "a", "data");
  WriteFile(dir / "talven.tbl", "old table");
  ASSERT_EQ(::symlink((dir / "talven.ini").c_str(), (dir / "link.ini").c_str()), 0);
  // A link to the settings file.
  const std::string settings = "[File]\nCheckTblIni=" + (dir / "link.ini") + "\n[CheckFiles]\n1=a\n";
  LoadSettingsText(settings);
  RecordingWindow window;
  EXPECT_EQ(RunMakeTable(session, &window), kErrCreateIni);
  EXPECT_EQ(window.boxes, std::vector<std::string>{"Error: Failed to create INI file."});
  EXPECT_EQ(window.history, (std::vector<std::pair<int, std::string>>{
                                {kIdStatusLine, "Creating INI file..."},
                                {kIdStatusLine, dir / "link.ini"}}));
  EXPECT_EQ(ReadFile(dir / "talven.ini"), settings);
  EXPECT_EQ(ReadFile(dir / "talven.tbl"), "old table");
}

}  // namespace
}  // namespace talven::testing
