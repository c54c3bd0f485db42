// The fixture of the tests of the outside component around a check: a table of two files
// and a check run whose outcome can be compared.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "runs/make_run.h"
#include "test_support.h"
#include "verify/report.h"
#include "runs/run_check.h"

namespace talven::testing {

class ComponentTest : public HarnessTest {
 protected:
  // Three files and their table; the check-result file is removed before each run.
  void SetUp() override {
    platform.utcOffset = 0;
    platform.daylightBias = 0;
    WriteFile(dir / "a.bin", "alpha");
    WriteFile(dir / "b.bin", "bravo bravo");
    LoadSettingsText(
        "[Program]\nName=P\nVersion=1\n[File]\nFilenameLength=22\n"
        "[CheckFiles]\n1=a.bin\n2=b.bin\n");
    ASSERT_EQ(MakeCheckTable(session, nullptr), kOk);
  }

  // What the run has done so far: whether the report is written.
  std::string Observe() {
    std::string bytes = ReadFile(session.config.resultPath);
    if (!FileExists(session.config.resultPath)) return " [no report]";
    std::string text, error;
    return DecodeReport(bytes, &text, &error) ? " [report written]" : " [report incomplete]";
  }

  struct Outcome {
    ErrorCode code;
    int exitCode;
    Total total;
    std::string report;
    std::vector<std::pair<int, std::string>> status;
    bool operator==(const Outcome&) const = default;
  };

  Outcome Run() {
    RemoveFile(session.config.resultPath);
    RecordingWindow window;
    session.exitCode = kExitPassed;
    CheckSummary summary;
    ErrorCode code = RunCheck(session, &window, &summary);
    return {code, session.exitCode, summary.total,
            ReadFile(session.config.resultPath), window.history};
  }
};

}  // namespace talven::testing
