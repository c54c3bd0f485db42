#include "ui/win32/report_window_win32.h"

#include <algorithm>

#include "messages/messages.h"
#include "resources/string_ids.h"
#include "text/wide_text.h"
#include "ui/win32/talven_dialog_win32.h"

namespace talven {
namespace {

constexpr wchar_t kWindowClass[] = L"TalvenReportView";

struct WindowState {
  HFONT font = nullptr;
  // With a check box: its height, and the two texts it switches between.
  int barHeight = 0;
  std::wstring fullText;
  std::wstring failedText;
  HICON bigIcon = nullptr;
  HICON smallIcon = nullptr;
};

LRESULT CALLBACK ReportProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = reinterpret_cast<WindowState*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  switch (message) {
    case WM_SIZE: {
      const int bar = state != nullptr ? state->barHeight : 0;
      if (HWND box = ::GetDlgItem(hwnd, kReportFailedOnlyId)) {
        ::MoveWindow(box, 4, 0, std::max(0, LOWORD(lParam) - 8), bar, TRUE);
      }
      if (HWND edit = ::GetDlgItem(hwnd, kReportEditId)) {
        ::MoveWindow(edit, 0, bar, LOWORD(lParam), std::max(0, HIWORD(lParam) - bar), TRUE);
      }
      return 0;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == kReportFailedOnlyId && HIWORD(wParam) == BN_CLICKED &&
          state != nullptr) {
        const bool on = ::SendMessageW(reinterpret_cast<HWND>(lParam), BM_GETCHECK, 0, 0) ==
                        BST_CHECKED;
        ::SetWindowTextW(::GetDlgItem(hwnd, kReportEditId),
                         (on ? state->failedText : state->fullText).c_str());
        return 0;
      }
      return ::DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_SETFOCUS:
      if (HWND edit = ::GetDlgItem(hwnd, kReportEditId)) ::SetFocus(edit);
      return 0;
    case WM_DESTROY:
      ::PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY:
      // The last message: the edit control, which uses the font, is gone by now.
      if (state != nullptr) {
        if (state->font) ::DeleteObject(state->font);
        if (state->bigIcon) ::DestroyIcon(state->bigIcon);
        if (state->smallIcon) ::DestroyIcon(state->smallIcon);
        delete state;
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      }
      return ::DefWindowProcW(hwnd, message, wParam, lParam);
    default:
      return ::DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

// The part of the monitor nearest to the window that windows may take (the taskbar's left
// out).
RECT WorkAreaOf(HWND hwnd) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (::GetMonitorInfoW(::MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &info)) {
    return info.rcWork;
  }
  // The fallback describes the primary monitor. The full screen is filled in first, so it remains
  // if the next call fails.
  RECT work{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  return work;
}

// Converts before searching, because in a double-byte code page such as 932 the second byte of a
// character can equal a backslash. A path without a separator is returned whole.
std::wstring FileNamePart(const std::string& path) {
  std::wstring wide = AnsiToWide(path);
  size_t slash = wide.find_last_of(L"\\/");
  return slash == std::wstring::npos ? wide : wide.substr(slash + 1);
}

// The class of the report's window, registered once in module; false where it cannot be.
bool RegisterReportClass(HINSTANCE module) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  if (!::GetClassInfoExW(module, kWindowClass, &wc)) {
    wc = WNDCLASSEXW{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = ReportProc;
    wc.hInstance = module;
    wc.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kWindowClass;
    if (!::RegisterClassExW(&wc)) return false;
  }
  return true;
}

// The report's fixed-width font: point size 10 at the screen's resolution.
HFONT CreateReportFont(Language language) {
  HDC screen = ::GetDC(nullptr);
  int height = -::MulDiv(10, ::GetDeviceCaps(screen, LOGPIXELSY), 72);
  ::ReleaseDC(nullptr, screen);
  const wchar_t* face = language == Language::kJapanese ? L"ＭＳ ゴシック" : L"Consolas";
  return ::CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       FIXED_PITCH | FF_MODERN, face);
}

// Sizes and places hwnd to show text in edit (in font): wide enough for the longest line and
// tall enough for the text, within reason and within the monitor's work area.
// extraHeight: what stands above the edit (the check box).
void FitWindowToText(HWND hwnd, HWND edit, HFONT font, const std::wstring& text,
                     int extraHeight) {
  HDC dc = ::GetDC(edit);
  HGDIOBJ old = ::SelectObject(dc, font);
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(dc, &metrics);
  int widest = 0;
  int lines = 0;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(L"\r\n", start);
    if (end == std::wstring::npos) end = text.size();
    SIZE extent{};
    ::GetTextExtentPoint32W(dc, text.c_str() + start, static_cast<int>(end - start), &extent);
    widest = std::max(widest, static_cast<int>(extent.cx));
    ++lines;
    start = end + 2;
  }
  ::SelectObject(dc, old);
  ::ReleaseDC(edit, dc);
  RECT frame{0, 0,
             std::min(widest + 4 * metrics.tmAveCharWidth, 160 * metrics.tmAveCharWidth) +
                 ::GetSystemMetrics(SM_CXVSCROLL),
             metrics.tmHeight * std::min(std::max(lines + 2, 10), 50) +
                 ::GetSystemMetrics(SM_CYHSCROLL) + extraHeight};
  ::AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, WS_EX_CLIENTEDGE);
  // A wide name column (FilenameLength up to 255) makes lines wider than most screens: the
  // window stays within the work area of the monitor it opens on, and the edit scrolls
  // sideways to the verdict columns at the lines' end.
  const RECT work = WorkAreaOf(hwnd);
  const int width = std::min(static_cast<int>(frame.right - frame.left),
                             static_cast<int>(work.right - work.left));
  const int tall = std::min(static_cast<int>(frame.bottom - frame.top),
                            static_cast<int>(work.bottom - work.top));
  RECT placed{};
  ::GetWindowRect(hwnd, &placed);
  const int x = std::max(static_cast<int>(work.left),
                         std::min(static_cast<int>(placed.left), static_cast<int>(work.right) - width));
  const int y = std::max(static_cast<int>(work.top),
                         std::min(static_cast<int>(placed.top), static_cast<int>(work.bottom) - tall));
  ::SetWindowPos(hwnd, nullptr, x, y, width, tall, SWP_NOZORDER);
}

}  // namespace

std::wstring ReportEditText(const std::string& utf8) {
  std::wstring wide = Utf8ToWide(utf8);
  std::wstring out;
  // Leaves room for one added CR per 16 characters; shorter lines only cost a reallocation.
  out.reserve(wide.size() + wide.size() / 16);
  for (size_t i = 0; i < wide.size(); ++i) {
    // Adds a CR only where none stands before the LF: "a\nb\r\nc" becomes "a\r\nb\r\nc". The test
    // for i == 0 covers a text that begins with LF.
    if (wide[i] == L'\n' && (i == 0 || wide[i - 1] != L'\r')) out += L'\r';
    out += wide[i];
  }
  return out;
}

HWND CreateReportWindow(HINSTANCE module, const std::string& path, const std::string& utf8Text,
                        Language language, const std::string* failedText, bool failedOnly) {
  if (!RegisterReportClass(module)) return nullptr;
  std::wstring title = FileNamePart(path) + L" - talven-view";
  HWND hwnd = ::CreateWindowExW(0, kWindowClass, title.c_str(), WS_OVERLAPPEDWINDOW,
                                CW_USEDEFAULT, CW_USEDEFAULT, 640, 480, nullptr, nullptr, module,
                                nullptr);
  if (hwnd == nullptr) return nullptr;
  auto* state = new WindowState;
  ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
  state->bigIcon = LoadApplicationIcon(module, language, ::GetSystemMetrics(SM_CXICON));
  state->smallIcon = LoadApplicationIcon(module, language, ::GetSystemMetrics(SM_CXSMICON));
  ::SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(state->bigIcon));
  ::SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(state->smallIcon));

  HWND edit = ::CreateWindowExW(
      WS_EX_CLIENTEDGE, L"EDIT", L"",
      WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY |
          ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_NOHIDESEL,
      0, 0, 0, 0, hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kReportEditId)), module,
      nullptr);
  if (edit == nullptr) {
    ::DestroyWindow(hwnd);
    return nullptr;
  }
  state->font = CreateReportFont(language);
  ::SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(state->font), FALSE);
  // No limit of the edit's default 32767 characters: a report may be megabytes.
  ::SendMessageW(edit, EM_SETLIMITTEXT, 0, 0);
  std::wstring text = ReportEditText(utf8Text);
  if (failedText != nullptr) {
    state->fullText = text;
    state->failedText = ReportEditText(*failedText);
    const std::wstring label =
        AnsiToWide(FormatString(language, kStrViewFailedOnly, nullptr, 64).display);
    HWND box = ::CreateWindowExW(
        0, L"BUTTON", label.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 0,
        0, 0, hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kReportFailedOnlyId)), module,
        nullptr);
    if (box != nullptr) {
      ::SendMessageW(box, WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)),
                     FALSE);
      ::SendMessageW(box, BM_SETCHECK, failedOnly ? BST_CHECKED : BST_UNCHECKED, 0);
      HDC screen = ::GetDC(nullptr);
      state->barHeight = ::MulDiv(20, ::GetDeviceCaps(screen, LOGPIXELSY), 96);
      ::ReleaseDC(nullptr, screen);
      if (failedOnly) text = state->failedText;
    }
  }
  ::SetWindowTextW(edit, text.c_str());

  FitWindowToText(hwnd, edit, state->font, text, state->barHeight);
  ::ShowWindow(hwnd, SW_SHOWNORMAL);
  ::UpdateWindow(hwnd);
  ::SetFocus(edit);
  return hwnd;
}

bool IsCloseKey(const MSG& msg) {
  if (msg.message != WM_KEYDOWN) return false;
  if (msg.wParam == VK_ESCAPE) return true;
  // A negative key state means the key is down. Alt has to be up, because AltGr reports as Ctrl
  // plus Alt and may type a character with W.
  return msg.wParam == 'W' && ::GetKeyState(VK_CONTROL) < 0 && ::GetKeyState(VK_MENU) >= 0;
}

int RunMessageLoop() {
  MSG msg;
  // GetMessageW returns 0 for WM_QUIT and -1 on failure; comparing with > 0 ends the loop on both.
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    // The keys reach the edit control, which has the focus; the window they close is the
    // one it sits in.
    if (IsCloseKey(msg) && msg.hwnd != nullptr) {
      ::PostMessageW(::GetAncestor(msg.hwnd, GA_ROOT), WM_CLOSE, 0, 0);
      // The key is used up here, so the edit never sees it.
      continue;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  // Only in WM_QUIT does wParam hold an exit code; a loop ended by a failure returns 0.
  return msg.message == WM_QUIT ? static_cast<int>(msg.wParam) : 0;
}

}  // namespace talven
