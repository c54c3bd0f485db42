// The dialog's progress on its taskbar button, through the shell's ITaskbarList3.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdint>

struct ITaskbarList3;

namespace talven {

// Shows a run's progress on the taskbar button of a window. Where the shell offers no
// taskbar list (an older system, a desktop without a taskbar) nothing is shown, and the
// status line's count is all there is. Used on the window's own thread.
class TaskbarProgress {
 public:
  TaskbarProgress() = default;
  ~TaskbarProgress();
  TaskbarProgress(const TaskbarProgress&) = delete;
  TaskbarProgress& operator=(const TaskbarProgress&) = delete;

  // Shows number of total on window's button; (0, 0) takes the progress off it.
  void Show(HWND window, int32_t number, int32_t total);
  // True once the shell's taskbar list was had.
  bool Available() const { return list_ != nullptr; }

 private:
  ITaskbarList3* list_ = nullptr;
  bool tried_ = false;
};

}  // namespace talven
