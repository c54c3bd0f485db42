// The Win32 report viewer's window: a read-only multi-line edit in a fixed-width font.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>

#include "resources/string_table.h"

namespace talven {

// The identifier of the edit control inside the window.
constexpr int kReportEditId = 100;
// The identifier of the "Failed files only" check box above it, where there is one.
constexpr int kReportFailedOnlyId = 101;

// The edit control's text for a report (UTF-8, lines ending in LF): UTF-16, lines ending in
// CR LF as the edit control wants them.
std::wstring ReportEditText(const std::string& utf8);

// Makes and shows the window, titled "<file name> - talven-view", sized for the text within
// reason and within the work area of the monitor it opens on (the edit scrolls sideways
// to what does not fit). The font is a fixed-width face that holds Japanese ("ＭＳ ゴシック" for a Japanese
// user, Consolas else, whose fallback the system supplies), so that the report's columns
// line up. Returns nullptr where no window can be made. The window ends the thread's
// message loop (PostQuitMessage) when it is closed.
// failedText, where given, is the report's failed lines only: a check box above the edit
// ("Failed files only", checked at the start when failedOnly) switches between the two.
HWND CreateReportWindow(HINSTANCE module, const std::string& path, const std::string& utf8Text,
                        Language language, const std::string* failedText = nullptr,
                        bool failedOnly = false);

// True for a key that closes the viewer's window: Esc, and Ctrl+W.
bool IsCloseKey(const MSG& msg);

// Serves the thread's messages until the window posts its quit message; returns its code.
// A close key pressed in a window closes it.
int RunMessageLoop();

}  // namespace talven
