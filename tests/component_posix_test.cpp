// The sample component library of the POSIX build and the POSIX backend's loading of it:
// from one fixed path, with dlopen.
#include <dlfcn.h>

#include <memory>
#include <string>

#include "component_fixture.h"
#include "platform/checkrun_abi.h"
#include "test_support.h"

namespace talven::testing {
namespace {

// Checks the sample component library at two levels. One test opens it with dlopen and drives its
// factory and function table by hand; the others reach it through a platform made by
// CreateNativePlatform, whose componentLibrary option names the file. The last test passes that
// platform's component to the fixture's check run and compares whole outcomes with a run made
// beforehand without it.
class ComponentPosixTest : public ComponentTest {};

// The sample library's own interface table.
TEST(SampleComponent, FactoryAndReferenceCounting) {
  // RTLD_NOW resolves every undefined function here, so a missing one fails the load with a
  // dlerror text instead of failing at a later call.
  void* library = ::dlopen(TALVEN_SAMPLE_COMPONENT, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << ::dlerror();
  auto factory =
      reinterpret_cast<TalvenCreateCheckRunFn>(::dlsym(library, TALVEN_CHECKRUN_FACTORY));
  ASSERT_NE(factory, nullptr);

  // Starts as a non-null dummy, so the null check below proves that a refused request clears the
  // output pointer.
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
  // The factory and QueryInterface each left one reference, so this third one answers 3 and three
  // Release calls must follow.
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
    // A path that cannot be loaded yields a null component; the platform itself is still created.
    EXPECT_EQ(component != nullptr, c.created) << c.path;
    if (component) {
      EXPECT_GE(component->Begin(TALVEN_CHECKRUN_ACCESS_NAME, 1), 0);
      EXPECT_GE(component->End(), 0);
    }
  }
}

TEST_F(ComponentPosixTest, RunWithTheRealLibraryOrWithoutIt) {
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
    // The lambda holds references to this pass's posix and created, so Run must call it within the
    // same pass.
    platform.componentFactory = [&] {
      auto component = posix.CreateCheckRunComponent();
      created += component != nullptr;
      return component;
    };
    session.app.runOptions.checkRunComponent = !std::string("PROJECT1").empty();
    EXPECT_EQ(Run(), without);
    // Equal outcomes alone would also fit a library that never loaded; the count tells them apart,
    // 1 for the sample and 0 for the missing file.
    EXPECT_EQ(created, library == TALVEN_SAMPLE_COMPONENT ? 1 : 0);
  }
}

}  // namespace
}  // namespace talven::testing
