#include "ui/win32/talven_dialog_win32.h"

#include <commctrl.h>
#include <objbase.h>

#include <utility>
#include <vector>

#include "text/wide_text.h"
#include "dialog/presentation.h"
#include "ui/win32/dialog_template_win32.h"

namespace talven {
namespace {

// Runs the oldest call posted, on the dialog's thread.
constexpr UINT kMsgCall = WM_APP + 1;
// The worker of a run has ended.
constexpr UINT kMsgRunDone = WM_APP + 2;

// The resource types of icons, as wide names (the build does not define UNICODE).
const wchar_t* const kTypeIcon = MAKEINTRESOURCEW(3);        // RT_ICON
const wchar_t* const kTypeGroupIcon = MAKEINTRESOURCEW(14);  // RT_GROUP_ICON

LANGID LanguageId(Language language) {
  return language == Language::kJapanese ? MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT)
                                         : MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
}

HICON IconOfLanguage(HINSTANCE module, LANGID language, int size) {
  HRSRC group = ::FindResourceExW(module, kTypeGroupIcon, MAKEINTRESOURCEW(kIconApplication),
                                  language);
  if (group == nullptr) return nullptr;
  auto* directory = static_cast<BYTE*>(::LockResource(::LoadResource(module, group)));
  if (directory == nullptr) return nullptr;
  int id = ::LookupIconIdFromDirectoryEx(directory, TRUE, size, size, LR_DEFAULTCOLOR);
  if (id == 0) return nullptr;
  // The images of a group carry its language; their numbers are unique in the module.
  HRSRC image = ::FindResourceExW(module, kTypeIcon, MAKEINTRESOURCEW(id), language);
  if (image == nullptr) image = ::FindResourceW(module, MAKEINTRESOURCEW(id), kTypeIcon);
  if (image == nullptr) return nullptr;
  auto* bits = static_cast<BYTE*>(::LockResource(::LoadResource(module, image)));
  if (bits == nullptr) return nullptr;
  return ::CreateIconFromResourceEx(bits, ::SizeofResource(module, image), TRUE, 0x00030000,
                                    size, size, LR_DEFAULTCOLOR);
}

struct AboutState {
  HINSTANCE module;
  Language language;
  HICON icon = nullptr;
};

INT_PTR CALLBACK AboutProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      auto* state = reinterpret_cast<AboutState*>(lParam);
      // The icon control shows icon 128 of the dialog's language.
      state->icon = LoadApplicationIcon(state->module, state->language, 32);
      for (HWND child = ::GetWindow(hwnd, GW_CHILD); child != nullptr;
           child = ::GetWindow(child, GW_HWNDNEXT)) {
        if ((::GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON && state->icon) {
          ::SendMessageW(child, STM_SETICON, reinterpret_cast<WPARAM>(state->icon), 0);
        }
      }
      return TRUE;  // the focus goes to OK, the first tab stop
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        ::EndDialog(hwnd, LOWORD(wParam));
        return TRUE;
      }
      break;
    default:
      break;
  }
  return FALSE;
}

}  // namespace

int SystemMessagePresenter::Show(HWND owner, const std::wstring& text, const wchar_t* caption,
                                 UINT type) {
  return ::MessageBoxW(owner, text.c_str(), caption, type);
}

std::wstring ProgramCaption() {
  wchar_t path[MAX_PATH * 4];
  DWORD n = ::GetModuleFileNameW(nullptr, path, static_cast<DWORD>(std::size(path)));
  if (n == 0 || n >= std::size(path)) return L"talven";
  std::wstring name(path, n);
  name = name.substr(name.find_last_of(L"\\/") + 1);
  return name.substr(0, name.rfind(L'.'));
}

HICON LoadApplicationIcon(HINSTANCE module, Language language, int size) {
  HICON icon = IconOfLanguage(module, LanguageId(language), size);
  if (icon == nullptr) icon = IconOfLanguage(module, LanguageId(Language::kEnglish), size);
  if (icon == nullptr) {
    icon = static_cast<HICON>(::LoadImageW(module, MAKEINTRESOURCEW(kIconApplication),
                                           IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
  }
  return icon;
}

INT_PTR ShowAboutBox(HINSTANCE module, HWND owner, Language language) {
  std::vector<uint32_t> bytes = BuildDialogTemplate(DialogTemplateFor(kDialogAbout, language));
  AboutState state{module, language};
  INT_PTR result = ::DialogBoxIndirectParamW(
      module, reinterpret_cast<const DLGTEMPLATE*>(bytes.data()), owner, AboutProc,
      reinterpret_cast<LPARAM>(&state));
  if (state.icon != nullptr) ::DestroyIcon(state.icon);
  return result;
}

Win32TalvenDialog::Win32TalvenDialog(const DialogContext& context, Win32MessagePresenter& presenter,
                                     HINSTANCE module)
    : language_(context.route.language),
      presenter_(presenter),
      module_(module),
      layout_(DialogTemplateFor(kDialogMain, language_)),
      logic_(context, *this) {}

Win32TalvenDialog::~Win32TalvenDialog() {
  // The dialog cannot close while a run goes on; a worker left here waits for nothing of
  // the dialog (it only posts: its calls are dropped with the window) and ends by itself.
  if (worker_.joinable()) worker_.join();
  if (bigIcon_ != nullptr) ::DestroyIcon(bigIcon_);
  if (smallIcon_ != nullptr) ::DestroyIcon(smallIcon_);
}

INT_PTR Win32TalvenDialog::DoModal(HWND parent) {
  // The manifest asks for common controls 6, whose classes live in comctl32.
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&controls);
  std::vector<uint32_t> bytes = BuildDialogTemplate(layout_);
  INT_PTR result = ::DialogBoxIndirectParamW(
      module_, reinterpret_cast<const DLGTEMPLATE*>(bytes.data()), parent, DialogProc,
      reinterpret_cast<LPARAM>(this));
  hwnd_ = nullptr;
  return result;
}

INT_PTR CALLBACK Win32TalvenDialog::DialogProc(HWND hwnd, UINT message, WPARAM wParam,
                                               LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    ::SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
    reinterpret_cast<Win32TalvenDialog*>(lParam)->hwnd_ = hwnd;
  }
  auto* self = reinterpret_cast<Win32TalvenDialog*>(::GetWindowLongPtrW(hwnd, DWLP_USER));
  return self != nullptr ? self->OnMessage(message, wParam, lParam) : FALSE;
}

INT_PTR Win32TalvenDialog::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      OnInitDialog();
      if (onOpened) onOpened(hwnd_);
      return FALSE;  // the logic has set the focus: Execute
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:  // Execute, and Enter
          logic_.OnOK();
          return TRUE;
        case IDCANCEL:  // Cancel, Esc and the close box; they cancel a run that goes on
          if (logic_.OnCancel()) ::EndDialog(hwnd_, IDCANCEL);
          return TRUE;
        case kIdButton1000:
          if (HIWORD(wParam) == BN_CLICKED) logic_.OnMakeTableOrBrowse();
          return TRUE;
        default:
          return FALSE;
      }
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0u) == kCommandAbout) {
        logic_.OnSysCommand(static_cast<uint32_t>(wParam), lParam);
        return TRUE;
      }
      return FALSE;  // the system's own handling
    case WM_SETFOCUS:
      // During a run the dialog keeps the focus it took from a disabled control, instead of
      // handing it back to that control (which would drop it).
      return logic_.Running() ? TRUE : FALSE;
    case WM_QUERYDRAGICON:
      return reinterpret_cast<INT_PTR>(bigIcon_);
    case kMsgCall:
      posted_.RunNext();
      return TRUE;
    case kMsgRunDone:
      OnRunDone();
      return TRUE;
    default:
      return FALSE;
  }
}

void Win32TalvenDialog::OnInitDialog() {
  // Icon 128 of the dialog's language as the big and the small icon.
  bigIcon_ = LoadApplicationIcon(module_, language_, ::GetSystemMetrics(SM_CXICON));
  smallIcon_ = LoadApplicationIcon(module_, language_, ::GetSystemMetrics(SM_CXSMICON));
  ::SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon_));
  ::SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_));
  // The system menu stays as the system gives it; the About box opens on a system command
  // from 16 to 31 sent to the window (OnSysCommand).
  logic_.settingsPath = settingsPath;
  logic_.OnInitDialog();
}

void Win32TalvenDialog::Post(std::function<void()> call) {
  posted_.Add(std::move(call));
  ::PostMessageW(hwnd_, kMsgCall, 0, 0);
}

void Win32TalvenDialog::SetItemText(int control, const std::string& text) {
  if (hwnd_ == nullptr) return;
  ::SetDlgItemTextW(hwnd_, control, AnsiToWide(text).c_str());
  if (onItemText) onItemText(control, text);
}

void Win32TalvenDialog::Box(const std::string& text, const wchar_t* caption, UINT type) {
  if (hwnd_ == nullptr) return;
  presenter_.Show(hwnd_, AnsiToWide(text), caption, MB_OK | type);
}

// An error's box over the dialog has the system's default caption, as a box without a
// caption of its own has.
void Win32TalvenDialog::ShowMessageBox(const std::string& text) { Box(text, nullptr, 0); }

// The application's own box (the refusal of a second viewer) has the program's caption.
void Win32TalvenDialog::WarningBox(const std::string& text) {
  const std::wstring caption = ProgramCaption();
  Box(text, caption.c_str(), MB_ICONEXCLAMATION);
}

void Win32TalvenDialog::EnableItem(int control, bool enabled) {
  if (hwnd_ == nullptr) return;
  HWND item = ::GetDlgItem(hwnd_, control);
  if (item == nullptr) return;
  // A control disabled while it has the focus would leave the dialog without one, and its
  // keys would reach no dialog: Esc would not cancel a run. The dialog window itself takes
  // the focus instead (WM_SETFOCUS keeps it there during a run), so that the dialog's keys
  // still work: Esc cancels, Enter asks the default button, Execute, which refuses.
  // Cancel does not take it: a focused push button takes Enter.
  if (!enabled && ::GetFocus() == item) ::SetFocus(hwnd_);
  ::EnableWindow(item, enabled ? TRUE : FALSE);
}

void Win32TalvenDialog::FocusItem(int control) {
  if (hwnd_ == nullptr) return;
  if (HWND item = ::GetDlgItem(hwnd_, control)) {
    ::SendMessageW(hwnd_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(item), TRUE);
  }
}

void Win32TalvenDialog::StartWork(std::function<ErrorCode()> work,
                                  std::function<void(ErrorCode)> done) {
  done_ = std::move(done);
  runResult_ = kOk;
  HWND hwnd = hwnd_;
  worker_ = std::thread([this, hwnd, work = std::move(work)] {
    // The check-run component is made, called and released in an apartment: the worker's
    // own, left when the run is over.
    const bool apartment = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    runResult_ = work();
    if (apartment) ::CoUninitialize();
    ::PostMessageW(hwnd, kMsgRunDone, 0, 0);
  });
}

void Win32TalvenDialog::OnRunDone() {
  if (!worker_.joinable()) return;
  worker_.join();
  std::function<void(ErrorCode)> done = std::move(done_);
  done_ = nullptr;
  if (done) done(runResult_);
  // The focused button lost the focus to the dialog when it was disabled for the run.
  // Execute takes it back, as when the dialog opened.
  HWND focused = ::GetFocus();
  if (focused == nullptr || focused == hwnd_ || !::IsWindowEnabled(focused)) {
    FocusItem(kIdExecute);
  }
  if (onRunFinished) onRunFinished();
}

void Win32TalvenDialog::ShowProgress(int32_t number, int32_t total) {
  if (hwnd_ == nullptr) return;
  taskbar_.Show(hwnd_, number, total);
  taskbarShown_ = {number, total};
}

void Win32TalvenDialog::ShowAbout() { ShowAboutBox(module_, hwnd_, language_); }

}  // namespace talven
