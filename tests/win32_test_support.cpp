#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include "win32_test_support.h"

#include <gtest/gtest.h>
#include <io.h>
#include <stdlib.h>
#include <windows.h>
#include <winioctl.h>

#include <cwchar>
#include <map>
#include <memory>

#include "platform/platform.h"
#include "text/wide_text.h"
#include "settings/paths.h"

namespace talven::testing {
bool RunningUnderWine() {
  HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

std::string ProgramDirectory() { return DirectoryPart(CreateNativePlatform()->ProgramPath()); }

std::filesystem::path NativePath(const std::string& path) { return AnsiToWide(path); }
std::string PathText(const std::filesystem::path& path) { return WideToAnsi(path.wstring()); }

bool SetLastWriteTime(const std::string& path, int64_t seconds, int64_t nanoseconds) {
  FileTime ticks = 0;
  if (!UnixTimeToFileTime(seconds, nanoseconds, &ticks)) return false;
  FILETIME time{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  HANDLE h = ::CreateFileW(AnsiToWide(path).c_str(), FILE_WRITE_ATTRIBUTES,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  bool ok = ::SetFileTime(h, nullptr, &time, &time) != 0;
  ::CloseHandle(h);
  return ok;
}

bool SetFileSize(const std::string& path, int64_t size) {
  HANDLE h = ::CreateFileW(AnsiToWide(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  // Sparse where the file system can (NTFS); elsewhere the new end alone, which writes no
  // zeros either. (The C run time's _chsize would write every zero.)
  DWORD returned = 0;
  ::DeviceIoControl(h, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
  LARGE_INTEGER end;
  end.QuadPart = size;
  bool ok = ::SetFilePointerEx(h, end, nullptr, FILE_BEGIN) && ::SetEndOfFile(h);
  ::CloseHandle(h);
  return ok;
}

bool MakeFifo(const std::string&) { return false; }
bool MakeLink(const std::string&, const std::string&) { return false; }

namespace {
void IgnoreInvalidParameter(const wchar_t*, const wchar_t*, const wchar_t*, unsigned, uintptr_t) {}
}  // namespace

int OpenDescriptorCount() {
  // The C run time calls its invalid-parameter handler for a number that is no open
  // descriptor; the probe answers "not open" instead of ending the process.
  _invalid_parameter_handler previous = ::_set_invalid_parameter_handler(IgnoreInvalidParameter);
  int count = 0;
  // 2048: the most descriptors msvcrt.dll keeps (_NHANDLE_).
  for (int fd = 0; fd < 2048; ++fd) {
    if (::_get_osfhandle(fd) != -1) ++count;
  }
  ::_set_invalid_parameter_handler(previous);
  return count;
}

std::string Utf8ToCodePage932(const std::string& utf8) {
  std::wstring wide = Utf8ToWide(utf8);
  if (wide.empty()) return {};
  BOOL lossy = FALSE;
  int n = ::WideCharToMultiByte(932, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                nullptr, &lossy);
  std::string out(static_cast<size_t>(n), '\0');
  ::WideCharToMultiByte(932, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n,
                        nullptr, &lossy);
  if (n == 0 || lossy) {
    ADD_FAILURE() << "cannot convert " << utf8 << " to code page 932";
    return {};
  }
  return out;
}

std::string Shown(const std::string& utf8) { return WideToAnsi(Utf8ToWide(utf8)); }

bool IsWholeShownText(const std::string& text) {
  return AnsiToWide(text).find(L'\ufffd') == std::wstring::npos;
}

uint32_t CurrentProcessId() { return ::GetCurrentProcessId(); }

std::string BuiltProgram(const std::string& name) { return ProgramDirectory() + name + ".exe"; }

std::string SourceFile(const std::string& relative) {
  std::string path = std::string(TALVEN_SOURCE_DIR) + "/" + relative;
  // A cross build names the source tree by its POSIX path; under wine that path is on drive
  // Z:, wine's view of the root directory. A native build names it with its drive.
  if (!path.empty() && path[0] == '/') path = "Z:" + path;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

namespace {

// One argument as the C run time's command-line parser reads it back: quoted where it is
// empty or holds a blank, a tab or a quote; inside quotes a run of backslashes is doubled
// before a quote (its own \" included) and at the end, and kept as it is elsewhere.
std::wstring QuoteArgument(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
  std::wstring quoted = L"\"";
  for (size_t i = 0;; ++i) {
    size_t backslashes = 0;
    while (i < arg.size() && arg[i] == L'\\') {
      ++i;
      ++backslashes;
    }
    if (i == arg.size()) {
      quoted.append(backslashes * 2, L'\\');
      break;
    }
    if (arg[i] == L'"') {
      quoted.append(backslashes * 2 + 1, L'\\');
    } else {
      quoted.append(backslashes, L'\\');
    }
    quoted.push_back(arg[i]);
  }
  quoted.push_back(L'"');
  return quoted;
}

// The environment block of a child: this process's, or none, with the changes made. Names
// are compared without regard to case, as Windows does.
std::wstring EnvironmentBlock(const RunOptions& options) {
  std::map<std::wstring, std::wstring, bool (*)(const std::wstring&, const std::wstring&)> vars(
      [](const std::wstring& a, const std::wstring& b) { return ::_wcsicmp(a.c_str(), b.c_str()) < 0; });
  // What any program needs to start and to find the system's own folders.
  static const wchar_t* const kSystemNeeds[] = {
      L"SystemRoot", L"SystemDrive", L"windir", L"PATH", L"PATHEXT", L"TEMP",
      L"TMP", L"USERPROFILE", L"APPDATA", L"LOCALAPPDATA", L"ProgramData", L"ProgramFiles",
      L"USERNAME", L"COMPUTERNAME"};
  wchar_t* inherited = ::GetEnvironmentStringsW();
  for (const wchar_t* e = inherited; e != nullptr && *e != L'\0'; e += ::wcslen(e) + 1) {
    std::wstring entry(e);
    // "=C:=C:\dir": the current directory of a drive; its name starts with '='.
    size_t eq = entry.find(L'=', 1);
    if (eq == std::wstring::npos) continue;
    std::wstring name = entry.substr(0, eq);
    bool keep = !options.cleanEnvironment;
    for (const wchar_t* needed : kSystemNeeds) keep = keep || ::_wcsicmp(name.c_str(), needed) == 0;
    if (keep) vars[name] = entry.substr(eq + 1);
  }
  ::FreeEnvironmentStringsW(inherited);
  for (const auto& [name, value] : options.environment) {
    if (value.empty()) {
      vars.erase(AnsiToWide(name));
    } else {
      vars[AnsiToWide(name)] = AnsiToWide(value);
    }
  }
  std::wstring block;
  for (const auto& [name, value] : vars) block += name + L"=" + value + L'\0';
  block.push_back(L'\0');
  return block;
}

// An inheritable handle to a new file that a child writes its output into.
HANDLE OutputFile(const std::string& path) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return ::CreateFileW(AnsiToWide(path).c_str(), GENERIC_WRITE,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                       CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

struct StartedProcess::Child {
  TempDir scratch;  // the files of its output
  PROCESS_INFORMATION process{};
  ULONGLONG deadline = 0;  // GetTickCount64
  bool ended = false;
  bool endedHere = false;  // terminated by the test: Stop, or the timeout
  bool timedOut = false;

  ~Child() {
    ::CloseHandle(process.hProcess);
    ::CloseHandle(process.hThread);
  }

  // Waits at most milliseconds for its end; true once it has ended.
  bool WaitFor(DWORD milliseconds) {
    if (!ended) ended = ::WaitForSingleObject(process.hProcess, milliseconds) == WAIT_OBJECT_0;
    return ended;
  }

  void Terminate() {
    endedHere = true;
    ::TerminateProcess(process.hProcess, 1);
    WaitFor(INFINITE);
  }

  ProcessResult Result() {
    ProcessResult result;
    result.started = true;
    result.timedOut = timedOut;
    DWORD code = 0;
    if (!endedHere && ::GetExitCodeProcess(process.hProcess, &code)) {
      result.exited = true;
      result.exitCode = static_cast<int>(code);
    }
    result.out = ReadFile(scratch / "out");
    result.err = ReadFile(scratch / "err");
    return result;
  }

  // Starts a complete command line; false when it cannot be started.
  bool Start(std::wstring command, const RunOptions& options) {
    // Output goes to files, so that neither stream can fill and block the child while the
    // other is being read.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE input = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 &inherit, OPEN_EXISTING, 0, nullptr);
    HANDLE out = OutputFile(scratch / "out"), err = OutputFile(scratch / "err");
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = input;
    start.hStdOutput = out;
    start.hStdError = err;
    std::wstring environment = EnvironmentBlock(options);
    std::wstring cwd = AnsiToWide(options.workingDirectory);
    bool started =
        ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE,
                         CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT, environment.data(),
                         cwd.empty() ? nullptr : cwd.c_str(), &start, &process) != 0;
    for (HANDLE h : {input, out, err}) {
      if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
    }
    if (!started) {
      ADD_FAILURE() << "cannot start " << WideToUtf8(command) << ": error " << ::GetLastError();
      return false;
    }
    deadline = ::GetTickCount64() + static_cast<ULONGLONG>(options.timeoutSeconds) * 1000;
    return true;
  }
};

namespace {

std::unique_ptr<StartedProcess::Child> StartChild(std::wstring command,
                                                  const RunOptions& options) {
  auto child = std::make_unique<StartedProcess::Child>();
  if (!child->Start(std::move(command), options)) return nullptr;
  return child;
}

}  // namespace

StartedProcess::StartedProcess(std::unique_ptr<Child> child) : child_(std::move(child)) {}

StartedProcess::StartedProcess(const std::vector<std::string>& argv, const RunOptions& options) {
  if (argv.empty()) return;
  // The program's own name is read up to its closing quote, without escapes.
  std::wstring commandLine = L"\"" + AnsiToWide(argv[0]) + L"\"";
  for (size_t i = 1; i < argv.size(); ++i) commandLine += L" " + QuoteArgument(AnsiToWide(argv[i]));
  child_ = StartChild(std::move(commandLine), options);
}

StartedProcess::~StartedProcess() {
  if (child_ && !child_->ended) Stop();
}

bool StartedProcess::started() const { return child_ != nullptr; }

uint32_t StartedProcess::id() const { return child_ ? child_->process.dwProcessId : 0; }

bool StartedProcess::Running() { return child_ && !child_->WaitFor(0); }

ProcessResult StartedProcess::Wait() {
  if (!child_) return {};
  ULONGLONG now = ::GetTickCount64();
  DWORD left = now < child_->deadline ? static_cast<DWORD>(child_->deadline - now) : 0;
  if (!child_->WaitFor(left)) {
    child_->timedOut = true;
    child_->Terminate();
  }
  return child_->Result();
}

ProcessResult StartedProcess::Stop() {
  if (!child_) return {};
  if (!child_->WaitFor(0)) child_->Terminate();
  return child_->Result();
}

ProcessResult RunCommandLine(const std::string& commandLine, const RunOptions& options) {
  return StartedProcess(StartChild(AnsiToWide(commandLine), options)).Wait();
}

bool WaitFor(const std::function<bool()>& pred, int seconds) {
  for (int i = 0; i < seconds * 100; ++i) {
    if (pred()) return true;
    ::Sleep(10);
  }
  return pred();
}

HWND WaitForShownDialog(const wchar_t* caption) {
  HWND found = nullptr;
  WaitFor([&] {
    found = ::FindWindowW(L"#32770", caption);
    // The main dialog's Execute (1) is made with the window; it is shown once filled.
    return found != nullptr && ::IsWindowVisible(found) && ::GetDlgItem(found, IDOK) != nullptr;
  });
  return found != nullptr && ::IsWindowVisible(found) ? found : nullptr;
}

std::wstring ControlText(HWND window, int id) {
  wchar_t text[2048] = {};
  ::GetDlgItemTextW(window, id, text, static_cast<int>(std::size(text)));
  return text;
}

void PressControlKey(HWND control, WPARAM key) {
  ::PostMessageW(control, WM_KEYDOWN, key, 1);
  ::PostMessageW(control, WM_KEYUP, key, 0xC0000001);
}

}  // namespace talven::testing
