// talven-view's run, the same on every system: read the arguments, print or refuse, or hold
// the viewer guard and show the report in a window. The window system's part is handed in.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "viewer/report_display.h"

namespace talven {

// What talven-view needs of a window system.
class ViewerWindows {
 public:
  virtual ~ViewerWindows() = default;
  // Says a refused file in a message box, for a person who started the viewer from a
  // window (the dialog's Browse button) and has no terminal to read.
  virtual void ShowRefusal(const std::string& refusal) = 0;
  // Shows plan.report in a window until it is closed, and returns the program's exit code;
  // none when no window can be shown (no desktop), and the report is printed instead.
  virtual std::optional<int> ShowReport(const ViewPlan& plan) = 0;
};

// Carries out talven-view with arguments (argv[1..]) and returns its exit code: 0 when
// done, 1 for a refused file or output that did not arrive, 2 for usage. --version counts
// only as the first argument. Standard output is written through platform.WriteStdout.
int RunViewer(Platform& platform, const std::vector<std::string>& arguments,
              ViewerWindows& windows);

}  // namespace talven
