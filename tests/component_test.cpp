// The outside component around a check: when it is created, the order of its calls, and
// that nothing it answers changes the run. Also the sample component library itself.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "checktable/make_run.h"
#include "platform/checkrun_abi.h"
#include "test_support.h"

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

class ComponentTest : public SessionTest {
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
    LoadDialogSettings(session);
    ASSERT_EQ(MakeCheckTable(session, nullptr), kOk);
  }

  // What the run has done so far: whether the report is written.
  std::string Observe() {
    std::string bytes = ReadFile(session.settings.ResultPath);
    if (!FileExists(session.settings.ResultPath)) return " [no report]";
    std::string text, error;
    return DecodeReport(bytes, &text, &error) ? " [report written]" : " [report incomplete]";
  }

  struct Outcome {
    ErrorCode code;
    int exitCode;
    int16_t runState;
    std::string report;
    std::vector<std::pair<int, std::string>> status;
    bool operator==(const Outcome&) const = default;
  };

  Outcome Run() {
    ::unlink(session.settings.ResultPath.c_str());
    RecordingWindow window;
    session.exitCode = kExitPassed;
    ErrorCode code = RunCheck(session, &window);
    return {code, session.exitCode, session.runContext.runState,
            ReadFile(session.settings.ResultPath), window.history};
  }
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
      {"b missing", [this] { ::unlink((dir / "b.bin").c_str()); }},
      {"table missing", [this] { ::unlink(session.settings.TablePath.c_str()); }},
  };
  for (const Scene& scene : scenes) {
    scene.prepare();
    session.plainParameter.clear();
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
      session.plainParameter = c.plain;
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

// The sample library's own interface table.
TEST(SampleComponent, FactoryAndReferenceCounting) {
  void* library = ::dlopen(TALVEN_SAMPLE_COMPONENT, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << ::dlerror();
  auto factory =
      reinterpret_cast<TalvenCreateCheckRunFn>(::dlsym(library, TALVEN_CHECKRUN_FACTORY));
  ASSERT_NE(factory, nullptr);

  TalvenCheckRun* component = reinterpret_cast<TalvenCheckRun*>(&factory);
  EXPECT_LT(
      factory("{00000000-0000-0000-0000-000000000000}", TALVEN_CHECKRUN_INTERFACE_ID, &component),
      0);
  EXPECT_EQ(component, nullptr);
  EXPECT_LT(factory(TALVEN_CHECKRUN_CLASS_ID, "{bad}", &component), 0);
  EXPECT_LT(factory(nullptr, nullptr, &component), 0);

  ASSERT_EQ(factory(TALVEN_CHECKRUN_CLASS_ID, TALVEN_CHECKRUN_INTERFACE_ID, &component), 0);
  ASSERT_NE(component, nullptr);
  const TalvenCheckRunVtbl* vtbl = component->vtbl;
  void* other = &factory;
  EXPECT_LT(vtbl->QueryInterface(component, "{bad}", &other), 0);
  EXPECT_EQ(other, nullptr);
  ASSERT_EQ(vtbl->QueryInterface(component, TALVEN_CHECKRUN_INTERFACE_ID, &other), 0);
  EXPECT_EQ(other, component);
  EXPECT_EQ(vtbl->AddRef(component), 3u);
  EXPECT_GE(vtbl->Begin(component, TALVEN_CHECKRUN_ACCESS_NAME, 1), 0);
  EXPECT_GE(vtbl->End(component), 0);
  EXPECT_EQ(vtbl->Release(component), 2u);
  EXPECT_EQ(vtbl->Release(component), 1u);
  EXPECT_EQ(vtbl->Release(component), 0u);  // freed; ASan reports a leak otherwise
  ::dlclose(library);
}

TEST(SampleComponent, LoadedOnlyFromItsFixedAbsolutePath) {
  TempDir dir;
  WriteFile(dir / "not-a-library.so", "plain text");
  struct {
    std::string path;
    bool created;
  } cases[] = {
      {TALVEN_SAMPLE_COMPONENT, true},
      {"", false},
      {"libtalven-checkrun.so", false},  // never a search path or the current directory
      {dir / "missing.so", false},
      {dir / "not-a-library.so", false},
      {dir.path(), false},
  };
  for (const auto& c : cases) {
    NativePlatformOptions options;
    options.componentLibrary = c.path;
    options.guardDirectory = dir.path();
    std::unique_ptr<Platform> posixOwner = CreateNativePlatform(options);
    Platform& posix = *posixOwner;
    std::unique_ptr<CheckRunComponent> component = posix.CreateCheckRunComponent();
    EXPECT_EQ(component != nullptr, c.created) << c.path;
    if (component) {
      EXPECT_GE(component->Begin(TALVEN_CHECKRUN_ACCESS_NAME, 1), 0);
      EXPECT_GE(component->End(), 0);
    }
  }
}

TEST_F(ComponentTest, RunWithTheRealLibraryOrWithoutIt) {
  const Outcome without = Run();
  ASSERT_EQ(without.code, kOk);
  for (std::string library : {std::string(TALVEN_SAMPLE_COMPONENT), dir / "missing.so"}) {
    SCOPED_TRACE(library);
    NativePlatformOptions options;
    options.componentLibrary = library;
    options.guardDirectory = dir.path();
    std::unique_ptr<Platform> posixOwner = CreateNativePlatform(options);
    Platform& posix = *posixOwner;
    int created = 0;
    platform.componentFactory = [&] {
      auto component = posix.CreateCheckRunComponent();
      created += component != nullptr;
      return component;
    };
    session.plainParameter = "PROJECT1";
    EXPECT_EQ(Run(), without);
    EXPECT_EQ(created, library == TALVEN_SAMPLE_COMPONENT ? 1 : 0);
  }
}

}  // namespace
}  // namespace talven::testing
