#include "viewer/run_viewer.h"

#include <cstdio>
#include <memory>

#include "resources/guard_names.h"

namespace talven {
namespace {

// Writes text to standard output; 0 when it all arrived, 1 otherwise.
int PrintAndEnd(Platform& platform, const std::string& text) {
  platform.WriteStdoutUtf8(text);
  return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

Language LanguageOf(Platform& platform) {
  return platform.JapaneseUser() ? Language::kJapanese : Language::kEnglish;
}

}  // namespace

int RunViewer(Platform& platform, const std::vector<std::string>& arguments,
              ViewerWindows& windows) {
  // --version only as the first argument, before anything else is looked at.
  if (!arguments.empty() && arguments[0] == "--version") return PrintAndEnd(platform, kViewVersion);
  using Action = ViewPlan::Action;
  ViewPlan plan = PlanView(platform, arguments);
  switch (plan.action) {
    case Action::kHelp: {
      // In the platform's text encoding, as the usage is built.
      platform.WriteStdout(ViewUsage(LanguageOf(platform)));
      return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    }
    case Action::kUsage:
      std::fputs(ViewUsage(LanguageOf(platform)).c_str(), stderr);
      return 2;
    case Action::kRefuse:
      std::fputs(("talven-view: " + plan.refusal + "\n").c_str(), stderr);
      std::fflush(stderr);
      if (plan.refusalBox) windows.ShowRefusal(plan.refusal);
      return 1;
    case Action::kPrint:
      return PrintAndEnd(platform, plan.report);
    case Action::kWindow:
      break;
  }

  bool alreadyHeld = false;
  // Held until the window is closed; another viewer that holds it already does no harm.
  std::unique_ptr<NamedGuard> guard = platform.TakeGuard(kViewerGuard, &alreadyHeld);
  std::optional<int> shown = windows.ShowReport(plan);
  return shown ? *shown : PrintAndEnd(platform, plan.report);
}

}  // namespace talven
