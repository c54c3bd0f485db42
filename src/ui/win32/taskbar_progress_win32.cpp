#include "ui/win32/taskbar_progress_win32.h"

#include <shobjidl.h>

namespace talven {

TaskbarProgress::~TaskbarProgress() {
  if (list_ != nullptr) list_->Release();
}

void TaskbarProgress::Show(HWND window, int32_t number, int32_t total) {
  if (!tried_) {
    // The list is asked for once, at the first run; the window's thread has entered COM
    // (the platform does so at start).
    tried_ = true;
    ITaskbarList3* list = nullptr;
    if (SUCCEEDED(::CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER,
                                     IID_ITaskbarList3, reinterpret_cast<void**>(&list))) &&
        list != nullptr) {
      if (SUCCEEDED(list->HrInit())) {
        list_ = list;
      } else {
        list->Release();
      }
    }
  }
  if (list_ == nullptr || window == nullptr) return;
  if (total <= 0) {
    list_->SetProgressState(window, TBPF_NOPROGRESS);
    return;
  }
  list_->SetProgressState(window, TBPF_NORMAL);
  list_->SetProgressValue(window, static_cast<ULONGLONG>(number), static_cast<ULONGLONG>(total));
}

}  // namespace talven
