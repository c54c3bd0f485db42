// The outside component around a check: when it is created, the order of its calls, and
// that nothing it answers changes the run. Also the sample component library itself.
#include <cctype>
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "runs/make_run.h"
#include "platform/checkrun_abi.h"
#include "component_fixture.h"
#include "test_support.h"
#include "runs/run_check.h"
#include "verify/report.h"

namespace talven::testing {
namespace {

// Records its calls, and what the run had done at each of them, into a log.
class RecordingComponent : public CheckRunComponent {
 public:
  RecordingComponent(std::vector<std::string>& log, int32_t beginResult,
                     std::function<std::string()> observe)
      : log_(log), beginResult_(beginResult), observe_(std::move(observe)) {}
  ~RecordingComponent() override { log_.push_back("release"); }

  int32_t Begin(const char* accessName, int32_t mode) override {
    bool nineCapitals = std::strlen(accessName) == 9;
    for (size_t i = 0; i < 9 && nineCapitals; ++i) {
      nineCapitals = std::isupper(static_cast<unsigned char>(accessName[i])) != 0;
    }
    log_.push_back(std::string("Begin(") + accessName + "," + std::to_string(mode) + ")" +
                   (nineCapitals ? "" : " not nine capitals") + observe_());
    return beginResult_;
  }
  int32_t End() override {
    log_.push_back("End" + observe_());
    return -1;  // ignored
  }

 private:
  std::vector<std::string>& log_;
  int32_t beginResult_;
  std::function<std::string()> observe_;
};

TEST_F(ComponentTest, CallsAndTheirOrder) {
  const std::string begin = "Begin(" TALVEN_CHECKRUN_ACCESS_NAME ",1)";
  struct Case {
    const char* what;
    std::string plain;
    bool created;
    int32_t beginResult;
    std::vector<std::string> log;
  };
  const std::vector<Case> cases = {
      {"no plain parameter", "", true, 0, {}},
      {"creation fails", "PRJ", false, 0, {}},
      {"Begin succeeds",
       "PRJ",
       true,
       0,
       {begin + " [no report]", "End [report written]", "release"}},
      {"Begin answers a positive status",
       "PRJ",
       true,
       1,
       {begin + " [no report]", "End [report written]", "release"}},
      {"Begin fails", "PRJ", true, -1, {begin + " [no report]", "release"}},
      {"Begin fails badly", "PRJ", true, INT32_MIN, {begin + " [no report]", "release"}},
  };
  // The run without any component, for comparison; a difference, then a stop at a
  // missing file, then a missing table.
  struct Scene {
    const char* what;
    std::function<void()> prepare;
  } scenes[] = {
      {"passing", [] {}},
      {"a differs", [this] { WriteFile(dir / "a.bin", "ALPHA"); }},
      {"b missing", [this] { RemoveFile(dir / "b.bin"); }},
      {"table missing", [this] { RemoveFile(session.config.tablePath); }},
  };
  for (const Scene& scene : scenes) {
    scene.prepare();
    session.app.runOptions.checkRunComponent = false;
    platform.componentFactory = nullptr;
    const Outcome without = Run();
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(scene.what) + ", " + c.what);
      std::vector<std::string> log;
      int creations = 0;
      platform.componentFactory = [&]() -> std::unique_ptr<CheckRunComponent> {
        ++creations;
        if (!c.created) return nullptr;
        return std::make_unique<RecordingComponent>(log, c.beginResult,
                                                    [this] { return Observe(); });
      };
      session.app.runOptions.checkRunComponent = !std::string(c.plain).empty();
      std::vector<std::string> expectedLog = c.log;
      if (std::string(scene.what) == "table missing" && !expectedLog.empty() &&
          c.beginResult >= 0) {
        expectedLog[1] = "End [no report]";
      }
      EXPECT_EQ(Run(), without);
      EXPECT_EQ(log, expectedLog);
      EXPECT_EQ(creations, c.plain.empty() ? 0 : 1);
    }
  }
}

// The sample library and the POSIX backend's loading of it: component_posix_test.cpp; the
// sample COM server: program_win32_test.cpp.

}  // namespace
}  // namespace talven::testing
