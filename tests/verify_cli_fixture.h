// The fixture of the tests that run the window-less check as a real process: three files
// listed in a settings file, the runtime directory of the guards, and what a check prints.
#pragma once

#include <string>
#include <vector>

#include "test_support.h"
#include "verify/report.h"

namespace talven::testing {

class VerifyCliTest : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_TRUE(MakePrivateDirectory(runtime));
    Prepare();
  }

  // Fresh files and settings.
  void Prepare(const std::string& extraFileKeys = "") {
    WriteFile(dir / "a.bin", "alpha alpha alpha");
    WriteFile(dir / "b.bin", std::string(3000, 'b'));
    WriteFile(dir / "c.bin", "charlie");
    WriteFile(ini, "[Program]\nName=Sample Tool\nVersion=2.1\n[File]\nFilenameLength=22\n" +
                       extraFileKeys + "[CheckFiles]\n1=a.bin\n2=b.bin\n3=c.bin\n");
  }

  // A window-less run of the built program, in the language that LANG names.
  ProcessResult Talven(const std::vector<std::string>& arguments, const std::string& lang = "C") {
    return RunTalven(arguments, {"", runtime, lang});
  }
  ProcessResult Make() { return Talven({"-MAKE", "-INI", ini}); }
  ProcessResult Verify() { return Talven({"-VERIFY", "-INI", ini}); }

  // What a check that went through prints: the verdict, the files that differ, the count
  // and where the report is, with the command that shows it.
  std::string Closing(bool passed, const std::string& differs = "", int checked = 3) {
    return std::string("Check is finished. ") +
           (passed ? "<< Integrity Check Passed >>" : "<< Integrity Check Failed >>") + "\n" +
           differs + "Files checked: " + std::to_string(checked) + "\nReport is in " +
           (dir / "check.tbl") + ".\nShow it with: " + BuiltProgram("talven-view") + " " +
           (dir / "check.tbl") + "\n";
  }

  std::string Report() {
    std::string text, error;
    EXPECT_TRUE(DecodeReport(ReadFile(dir / "check.tbl"), &text, &error)) << error;
    return text;
  }

  TempDir dir;
  std::string runtime = dir / "runtime";
  std::string ini = dir / "talven.ini";
};

}  // namespace talven::testing
