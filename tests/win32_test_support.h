// What only the Windows tests need: whether they run under wine, the folder of the built
// programs, and a command line run as it stands. (Scratch folders, files and processes are
// test_support.h's, for both systems.) This file also holds the Windows half of what
// test_support.h declares "Per system".
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "test_support.h"

namespace talven::testing {

// True under wine, whose ntdll exports its version.
bool RunningUnderWine();

// The folder of the running test program, with a trailing '\': the build puts talven.exe,
// the sample component and the test helper there.
std::string ProgramDirectory();

// Runs a command line as it stands; RunProcess of test_support.h quotes its arguments into
// one and calls this.
ProcessResult RunCommandLine(const std::string& commandLine, const RunOptions& options = {});

// Runs pred until it holds; the bound only keeps a broken test from hanging.
bool WaitFor(const std::function<bool()>& pred, int seconds = 60);

// A shown dialog of any process with this caption, its controls made and filled; nullptr
// when none came within a minute.
HWND WaitForShownDialog(const wchar_t* caption);

// The text of a control of a window of any process (WM_GETTEXT crosses processes).
std::wstring ControlText(HWND window, int id);

// A key as a person presses it on a control: the dialog's message loop turns Enter and Esc
// into its commands.
void PressControlKey(HWND control, WPARAM key);

}  // namespace talven::testing
