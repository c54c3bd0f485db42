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
#include "platform/platform.h"
#include "shell/shell.h"

namespace {

constexpr char kUsage[] =
    "usage: talven [-MAKE] [-VERIFY] [-INI <settings file>] [-RESULT <report file>]\n"
    "              [-JSON] [-STATUS] [-CHK <value>] [-AUTO] [-PROJECT] [<parameter>]\n"
    "       talven --help | --version\n"
    "\n"
    "Checks a configured set of files for tampering. Without -MAKE or -VERIFY the dialog\n"
    "opens. Flags start with '-' or '/' and are matched in any case.\n"
    "\n"
    "  -MAKE            make the check table and the settings copy, without a window\n"
    "  -VERIFY          check the listed files against the table, without a window;\n"
    "                   with -MAKE, after a successful making run. Where the settings\n"
    "                   have [Folders] (made by talven-list), a file there that the\n"
    "                   table does not hold fails the check: \"Added: <name>\"\n"
    "  -INI <file>      the settings file (default: see below)\n"
    "  -RESULT <file>   where -VERIFY writes its report, instead of [File] Result\n"
    "  -JSON            with -VERIFY: one JSON object on standard output instead of text\n"
    "  -STATUS          with -MAKE or -VERIFY: end with the status scripts read (below)\n"
    "  -CHK <value>     accepted; the value is not used\n"
    "  -AUTO, -PROJECT  accepted; no effect\n"
    "                   (any other flag is ignored and named on standard error; a script\n"
    "                   should give -VERIFY or -MAKE, or the dialog may open and wait)\n"
    "  <parameter>      when not empty, the check-run component brackets every check\n"
    "  --help           show this text and end (only as the first argument)\n"
    "  --version        show the program's name and version and end (likewise)\n"
    "\n"
    "Exit codes:\n"
    "  0    no check ran: the dialog closed without Execute, a successful making run,\n"
    "       a refused second dialog\n"
    "  255  (-1) the last check passed\n"
    "  254  (-2) a file differs (or is gone, or was added to a folder of [Folders]),\n"
    "       also when the check later stopped on an error\n"
    "  253  (-3) a check stopped on an error before any difference (also in the\n"
    "       dialog), or its settings file lists a name its table does not hold;\n"
    "       without a window: -MAKE stopped on an error, another instance\n"
    "       runs or another run holds the table; the dialog was asked for where none\n"
    "       can be shown\n"
    "\n"
    "The list ([CheckFiles]) is read whole: a key it never reads (a number after a\n"
    "gap without MaxNumber, 01, +3, 0, a number past 2147483647, a number given twice,\n"
    "a key of a second [CheckFiles] section) stops -MAKE and a check with an error\n"
    "naming the key; plain keys past a MaxNumber are only a warning. A check whose\n"
    "settings file lists names its table does not hold compares every file of the\n"
    "table, then ends with 253 (254 where a file differs): make the table again.\n"
    "\n"
    "With -STATUS, a run without a window ends instead with:\n"
    "  0    the check passed, or the making run succeeded\n"
    "  1    a file differs\n"
    "  2    an error, a refused start included\n"
    "\n"
    "See talven(1) for the settings file.\n";

// The usage, with the settings file this build reads without -INI.
std::string Usage() {
  std::string built = talven::BuiltSettingsDefault();
  return std::string(kUsage) + "Without -INI this build reads " +
         (built.empty() ? "the program's own path with its extension replaced by .ini"
                        : built) +
         ".\n";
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
  if (argc > 1 && std::strcmp(argv[1], "--help") == 0) return PrintAndEnd(*platform, Usage());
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
