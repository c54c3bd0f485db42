// The talven program: the application object over the native platform, with the dialog and
// message boxes where a display is available.
//
// On Linux the dialog and the boxes live in a module that is loaded only when something is
// to be shown: the window-less runs (-MAKE, -VERIFY) load no GUI library at all, start as
// fast as a plain program and work on a machine without a display. On Windows the native
// dialog is linked in (ui/win32/shell_win32.cpp) and the window-less runs make no window.
// --help and --version answer before any of this.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/app_context.h"
#include "app/application.h"
#include "checktable/fingerprint_pipeline.h"
#include "config/run_config.h"
#include "messages/messages.h"
#include "settings/paths.h"
#include "resources/string_ids.h"
#include "platform/platform.h"
#include "shell/shell.h"

namespace {

// The usage in the user's language, with where the manual is and the settings file this
// build reads without -INI.
std::string Usage(talven::Language language) {
  using namespace talven;
  const std::string built = BuiltSettingsDefault();
  const std::string read =
      built.empty() ? ToDisplay(language, LoadMessage(language, kStrUsagePortableDefault)) : built;
  // Windows has no manual pages: the manual is a text file beside the program.
  const int manual =
      kNativePathStyle == PathStyle::kWindows ? kStrUsageManualText : kStrUsageManual;
  return ToDisplay(language, LoadMessage(language, kStrUsage, std::string::npos) +
                                 LoadMessage(language, manual)) +
         FormatString(language, kStrUsageDefaultSettings, &read, std::string::npos).display;
}

// Writes text to standard output; 0 when it all arrived, 1 otherwise.
int PrintAndEnd(talven::Platform& platform, const std::string& text) {
  platform.WriteStdout(text);
  return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  talven::NativePlatformOptions options;
  options.componentLibrary = TALVEN_COMPONENT_PATH;
  std::unique_ptr<talven::Platform> platform = talven::CreateNativePlatform(options);
  // Answered before the instance guard, the settings or Qt are touched, so they work on any
  // machine and while another instance runs. Only as the first argument: the rest of the
  // command line keeps its single-dash flags. Written through the platform, which finds
  // the console of a Windows program's parent.
  if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
    return PrintAndEnd(*platform, Usage(platform->JapaneseUser() ? talven::Language::kJapanese
                                                                : talven::Language::kEnglish));
  }
  if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
    return PrintAndEnd(*platform, "talven " TALVEN_VERSION "\n");
  }

  talven::AppContext app_context(*platform);
  app_context.runOptions.workers =
      talven::FingerprintWorkersFor(std::getenv("TALVEN_THREADS"), platform->UsableProcessors());

  std::unique_ptr<talven::Shell> shell =
      talven::CreateNativeShell(platform->ProgramPath(), argc, argv);
  const bool display = shell->DisplayAvailable();
  // The application's own boxes (errors of a window-less run, a refused second instance)
  // appear only where a person can see them; on standard output they appear in any case.
  if (shell->BoxesVisible()) {
    app_context.appMessageBox = [&shell](const std::string& text) { shell->ShowMessageBox(text); };
  }

  // Without a display the application says on standard error that the dialog cannot be
  // shown, and ends with exit code -3: nothing was checked.
  talven::Application app(app_context, display ? shell.get() : nullptr);
  app.Run(std::vector<std::string>(argv + 1, argv + argc));
  // Exit statuses are 8 bits: -1 arrives as 255, -2 as 254, -3 as 253.
  return app.Finish();
}
