// The native Windows dialog, the About box and the report viewer, driven by messages as a
// person's keys and clicks arrive: the dialog runs modally (DialogBoxIndirectParamW) on a
// thread of its own, the test sends it clicks and keys and reads its controls back. Needs
// a desktop: under wine an X server (scripts/test-windows.sh starts Xvfb).
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <cstdlib>
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cwchar>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "config/run_config.h"
#include "dialog/viewer_launch.h"
#include "messages/messages.h"
#include "platform/platform.h"
#include "resources/string_ids.h"
#include "text/wide_text.h"
#include "resources/dialog_templates.h"
#include "ui/win32/report_window_win32.h"
#include "ui/win32/talven_dialog_win32.h"
#include "verify/report.h"
#include "viewer/report_display.h"
#include "verify/report.h"
#include "fault_platform.h"
#include "win32_test_support.h"

namespace talven::testing {
namespace {

// What a program wrote to standard output, then to standard error.
std::string Output(const ProcessResult& r) { return r.out + r.err; }

constexpr char kPassed[] = "Check is finished. << Integrity Check Passed >>";
constexpr char kFailed[] = "Check is finished. << Integrity Check Failed >>";

// Runs pred until it holds; the bound only keeps a broken test from hanging.
bool WaitUntil(const std::function<bool()>& pred, int seconds = 60) {
  for (int i = 0; i < seconds * 100; ++i) {
    if (pred()) return true;
    ::Sleep(10);
  }
  return pred();
}

std::string ItemText(HWND dialog, int id) {
  wchar_t text[2048] = {};
  ::GetDlgItemTextW(dialog, id, text, static_cast<int>(std::size(text)));
  return WideToUtf8(text);
}

std::string WindowText(HWND hwnd) {
  wchar_t text[512] = {};
  ::GetWindowTextW(hwnd, text, static_cast<int>(std::size(text)));
  return WideToUtf8(text);
}

// The control with the keyboard focus on the window's thread.
HWND FocusOf(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  ::GetGUIThreadInfo(::GetWindowThreadProcessId(window, nullptr), &info);
  return info.hwndFocus;
}

// A key as a person presses it on a control of a dialog: the dialog's message loop turns
// Enter and Esc into its commands.
void PressKey(HWND control, WPARAM key) {
  ::PostMessageW(control, WM_KEYDOWN, key, 1);
  ::PostMessageW(control, WM_KEYUP, key, 0xC0000001);
}

// Every box instead of showing it.
class RecordingPresenter : public Win32MessagePresenter {
 public:
  struct Box {
    HWND owner;
    std::string text;
    std::string caption;  // empty with defaultCaption
    bool defaultCaption;  // no caption given: the system's own
    UINT type;
  };
  int Show(HWND owner, const std::wstring& text, const wchar_t* caption, UINT type) override {
    std::lock_guard<std::mutex> lock(mutex);
    boxes.push_back({owner, WideToUtf8(text), caption != nullptr ? WideToUtf8(caption) : "",
                     caption == nullptr, type});
    return IDOK;
  }
  std::vector<Box> Boxes() {
    std::lock_guard<std::mutex> lock(mutex);
    return boxes;
  }
  std::mutex mutex;
  std::vector<Box> boxes;
};

// A scratch folder with three listed files, the settings file, and the dialog over it.
class Win32DialogTest : public ::testing::Test {
 protected:
  Win32DialogTest() : platform(CreateNativePlatform()), session(*platform) {
    ::CreateDirectoryW(AnsiToWide(dir / "sub").c_str(), nullptr);
    WriteFile(dir / "a.txt", "alpha\r\n");
    WriteFile(dir / "sub\\b.bin", std::string(3000, 'Z'));
    WriteFile(dir / "c.txt", "gamma\r\n");
    runFinished = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    opened = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  }
  ~Win32DialogTest() override {
    if (hwnd != nullptr && ::IsWindow(hwnd)) ::PostMessageW(hwnd, WM_COMMAND, IDCANCEL, 0);
    if (thread.joinable()) thread.join();
    ::CloseHandle(runFinished);
    ::CloseHandle(opened);
  }

  void WriteSettings(const std::string& mode, const std::string& extra = "") {
    WriteFile(dir / "talven.ini",
               "[Program]\r\nName=Sample Tool\r\nVersion=2.1\r\n[File]\r\nCheckTbl=talven.tbl\r\n"
               "Result=check.tbl\r\nCheckTblIni=" + dir / "out.ini" + "\r\n" + extra +
                   "[Mode]\r\n" + mode + "\r\n[CheckSum]\r\nBand=1024\r\n"
                   "[CheckFiles]\r\n1=a.txt\r\n2=sub\\b.bin\r\n3=c.txt\r\n");
  }
  void MakeTable() {
    ProcessResult made = RunProcess({BuiltProgram("talven"), "-MAKE", "-INI", dir / "talven.ini"});
    ASSERT_EQ(made.exitCode, 0) << Output(made);
  }

  // Opens the dialog on its own thread and waits until it is up.
  void Open() {
    ::ResetEvent(opened);
    dialog = std::make_unique<Win32TalvenDialog>(
        (dialogApp != nullptr ? *dialogApp : session.app).Dialog(), presenter);
    dialog->settingsPath = settingsFile.empty() ? dir / "talven.ini" : settingsFile;
    dialog->onOpened = [this](HWND h) {
      hwnd = h;
      ::SetEvent(opened);
    };
    dialog->onItemText = [this](int control, const std::string& text) {
      std::lock_guard<std::mutex> lock(historyMutex);
      if (control == kIdStatusLine) statusHistory.push_back(text);
      if (onItemText) onItemText(control, text);
    };
    dialog->onRunFinished = [this] { ::SetEvent(runFinished); };
    thread = std::thread([this] { modalResult = dialog->DoModal(); });
    ASSERT_EQ(::WaitForSingleObject(opened, 60000), WAIT_OBJECT_0) << "the dialog did not open";
  }
  HWND Item(int id) { return ::GetDlgItem(hwnd, id); }
  bool Enabled(int id) { return ::IsWindowEnabled(Item(id)) != FALSE; }
  // A click on a button, and the run it starts to its end.
  void ClickAndWait(int id) {
    ::ResetEvent(runFinished);
    ::SendMessageW(Item(id), BM_CLICK, 0, 0);
    ASSERT_EQ(::WaitForSingleObject(runFinished, 120000), WAIT_OBJECT_0) << "the run did not end";
  }
  // Esc, and the dialog's end.
  void Escape() {
    PressKey(::GetDlgItem(hwnd, kIdExecute), VK_ESCAPE);
    thread.join();
    EXPECT_EQ(modalResult, IDCANCEL);
  }
  std::vector<std::string> StatusHistory() {
    std::lock_guard<std::mutex> lock(historyMutex);
    return statusHistory;
  }
  std::string PassedStatus() {
    return std::string(kPassed) + "\nReport is in " + dir / "check.tbl" +
           ".  Press 'Browse' to view the report.";
  }

  TempDir dir;
  std::string settingsFile;  // the dialog's settings file; empty: talven.ini in dir
  std::unique_ptr<Platform> platform;
  RunHarness session;
  // The application the dialog runs in; none: the session's.
  AppContext* dialogApp = nullptr;
  RecordingPresenter presenter;
  std::unique_ptr<Win32TalvenDialog> dialog;
  std::thread thread;
  INT_PTR modalResult = 0;
  HWND hwnd = nullptr;
  HANDLE runFinished;
  HANDLE opened;
  std::mutex historyMutex;
  std::vector<std::string> statusHistory;
  std::function<void(int, const std::string&)> onItemText;
};

TEST_F(Win32DialogTest, OpensWithTheTemplateOfEachLanguageAndMode) {
  struct Case {
    Language language;
    const char* mode;
    const char* caption;
    const char* button1000;
    bool button1000Enabled;
  } cases[] = {
      {Language::kEnglish, "MakeTbl=0", "Check the CheckData Files", "Browse...", false},
      {Language::kEnglish, "MakeTbl=-1", "Check the CheckData Files", "Make Table", true},
      {Language::kJapanese, "MakeTbl=0", "CheckDataの改ざんﾁｪｯｸ", "参照...", false},
      {Language::kJapanese, "MakeTbl=2", "CheckDataの改ざんﾁｪｯｸ", "ﾃｰﾌﾞﾙ作成", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.caption) + " " + c.mode);
    session.SetLanguage(c.language);
    WriteSettings(c.mode);
    Open();
    const DialogTemplate& layout = *FindDialogTemplate(kDialogMain, c.language);
    EXPECT_EQ(WindowText(hwnd), c.caption);
    // In check mode the program sets the caption, in the ANSI code page (which may not spell
    // the Japanese one); in make-table mode it is the template's own.
    EXPECT_EQ(ItemText(hwnd, kIdButton1000),
              c.button1000Enabled ? c.button1000 : WideToUtf8(AnsiToWide(Shown(c.button1000))));
    EXPECT_EQ(Enabled(kIdButton1000), c.button1000Enabled);
    EXPECT_TRUE(Enabled(kIdExecute));
    EXPECT_EQ(FocusOf(hwnd), Item(kIdExecute));
    EXPECT_NE(ItemText(hwnd, kIdIntroText).find("Sample Tool"), std::string::npos);
    // The styles of the template: no minimise or maximise box, shown in the taskbar.
    LONG style = ::GetWindowLongW(hwnd, GWL_STYLE);
    EXPECT_EQ(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0);
    EXPECT_NE(style & WS_SYSMENU, 0);
    EXPECT_NE(::GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_APPWINDOW, 0);
    EXPECT_NE(::GetWindowLongW(Item(kIdExecute), GWL_STYLE) & BS_DEFPUSHBUTTON, 0);
    // Every control where the template puts it, in dialog units of the template's font.
    for (size_t i = 0; i < layout.controlCount; ++i) {
      const ControlTemplate& control = layout.controls[i];
      if (control.id == kNoControlId) continue;
      // Position and size are each mapped, as the dialog manager maps them.
      RECT want{control.rect.x, control.rect.y, control.rect.width, control.rect.height};
      ::MapDialogRect(hwnd, &want);
      RECT got{};
      ::GetWindowRect(Item(control.id), &got);
      ::MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&got), 2);
      EXPECT_EQ(got.left, want.left) << control.id;
      EXPECT_EQ(got.top, want.top) << control.id;
      EXPECT_EQ(got.right - got.left, want.right) << control.id;
      EXPECT_EQ(got.bottom - got.top, want.bottom) << control.id;
    }
    // Icon 128 as the big and the small icon; nothing added to the system menu.
    EXPECT_NE(::SendMessageW(hwnd, WM_GETICON, ICON_BIG, 0), 0);
    EXPECT_NE(::SendMessageW(hwnd, WM_GETICON, ICON_SMALL, 0), 0);
    EXPECT_EQ(::GetMenuState(::GetSystemMenu(hwnd, FALSE), kCommandAbout, MF_BYCOMMAND),
              static_cast<UINT>(-1));
    Escape();
    EXPECT_EQ(DialogExitCode(session), kExitNoCheck);
  }
}

TEST_F(Win32DialogTest, ExecuteChecksAndSetsTheExitCodeInCheckMode) {
  WriteSettings("MakeTbl=0");
  MakeTable();
  Open();
  EXPECT_FALSE(Enabled(kIdButton1000));
  ClickAndWait(kIdExecute);
  EXPECT_EQ(ItemText(hwnd, kIdStatusLine), PassedStatus());
  std::vector<std::string> history = StatusHistory();
  ASSERT_FALSE(history.empty());
  EXPECT_EQ(history.back(), PassedStatus());
  EXPECT_EQ(DialogExitCode(session), kExitPassed);
  EXPECT_TRUE(Enabled(kIdButton1000));
  EXPECT_TRUE(Enabled(kIdExecute));
  EXPECT_TRUE(Enabled(kIdCancel));
  EXPECT_EQ(FocusOf(hwnd), Item(kIdExecute));

  // A changed file: -2. Then a passing check again: -1. Enter runs Execute.
  WriteFile(dir / "c.txt", "gamma and more\r\n");
  ::ResetEvent(runFinished);
  PressKey(Item(kIdExecute), VK_RETURN);
  ASSERT_EQ(::WaitForSingleObject(runFinished, 120000), WAIT_OBJECT_0);
  EXPECT_EQ(ItemText(hwnd, kIdStatusLine).rfind(kFailed, 0), 0u) << ItemText(hwnd, kIdStatusLine);
  EXPECT_EQ(DialogExitCode(session), kExitDiffers);
  WriteFile(dir / "c.txt", "gamma\r\n");
  ClickAndWait(kIdExecute);
  EXPECT_EQ(DialogExitCode(session), kExitPassed);
  EXPECT_TRUE(presenter.Boxes().empty());
  Escape();
}

TEST_F(Win32DialogTest, AFailedCheckShowsItsBoxOverTheDialogAndEnablesBrowse) {
  WriteSettings("MakeTbl=0");  // no table made
  Open();
  ClickAndWait(kIdExecute);
  std::vector<RecordingPresenter::Box> boxes = presenter.Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].owner, hwnd);
  EXPECT_NE(boxes[0].text.find("Error: Open Check Table."), std::string::npos) << boxes[0].text;
  EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OK));
  EXPECT_TRUE(boxes[0].defaultCaption) << boxes[0].caption;
  // Nothing was checked: not "passed".
  EXPECT_EQ(DialogExitCode(session), kExitRunError);
  EXPECT_TRUE(Enabled(kIdButton1000));
  Escape();
}

// A name listed since the table was made stops Execute, a key the list never reads stops
// Make Table: the box below the message names what to change, the status line the
// settings file.
TEST_F(Win32DialogTest, AListTheTableDoesNotCoverShowsItsErrorInTheBox) {
  WriteFile(dir / "d.txt", "delta\r\n");
  WriteSettings("MakeTbl=0");
  MakeTable();
  WriteFile(dir / "talven.ini", ReadFile(dir / "talven.ini") + "4=d.txt\r\n");
  Open();
  ClickAndWait(kIdExecute);
  std::vector<RecordingPresenter::Box> boxes = presenter.Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text,
            "Error: The check table does not hold every listed file: make it again.\n"
            "Not in the check table: d.txt\nFiles not checked: 1");
  EXPECT_EQ(ItemText(hwnd, kIdStatusLine), dir / "talven.ini");
  EXPECT_EQ(DialogExitCode(session), kExitRunError);
  Escape();

  const std::string table = ReadFile(dir / "talven.tbl");
  WriteSettings("MakeTbl=1");
  WriteFile(dir / "talven.ini", ReadFile(dir / "talven.ini") + "5=d.txt\r\n");
  presenter.boxes.clear();
  Open();
  ClickAndWait(kIdButton1000);
  boxes = presenter.Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text,
            "Error: [CheckFiles] has a key the list never reads.\n"
            "Entry 5 is never read: the list ends at 3.");
  EXPECT_EQ(ItemText(hwnd, kIdStatusLine), dir / "talven.ini");
  EXPECT_EQ(ReadFile(dir / "talven.tbl"), table);
  Escape();
}

// A check that finds a file that differs keeps its verdict when it cannot open a later one
// (held open by another process with no sharing): the status line shows the failed verdict,
// the file not read and where the report is, the box says the error and the verdict, and
// the exit code is -2.
TEST_F(Win32DialogTest, ADifferenceStaysShownWhenALaterFileCannotBeOpened) {
  WriteSettings("MakeTbl=0");
  MakeTable();
  Open();
  WriteFile(dir / "sub\\b.bin", std::string(3001, 'Z'));
  HANDLE held = ::CreateFileW(AnsiToWide(dir / "c.txt").c_str(), GENERIC_READ, 0, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  ClickAndWait(kIdExecute);
  ::CloseHandle(held);
  const std::vector<RecordingPresenter::Box> boxes = presenter.Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Error: Open Exe.\nA file differs. << Integrity Check Failed >>");
  EXPECT_EQ(ItemText(hwnd, kIdStatusLine),
            "A file differs. << Integrity Check Failed >>\n" + dir / "c.txt" + "\nReport is in " +
                dir / "check.tbl" + ".  Press 'Browse' to view the report.");
  EXPECT_EQ(DialogExitCode(session), kExitDiffers);
  Escape();
}

// After a check that could not write its report (the old one is read-only), Browse names
// the report and why instead of opening the old one, which said the files passed.
TEST_F(Win32DialogTest, BrowseAfterACheckThatWroteNoReportSaysSo) {
  WriteSettings("MakeTbl=0");
  MakeTable();
  Open();
  ClickAndWait(kIdExecute);
  const std::string passed = ReadFile(dir / "check.tbl");
  ASSERT_TRUE(::SetFileAttributesW(AnsiToWide(dir / "check.tbl").c_str(), FILE_ATTRIBUTE_READONLY));
  WriteFile(dir / "a.txt", "alpha changed\r\n");
  ClickAndWait(kIdExecute);
  std::vector<RecordingPresenter::Box> boxes = presenter.Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Error: Open Check Result.\n" + dir / "check.tbl");
  EXPECT_EQ(ItemText(hwnd, kIdStatusLine), dir / "check.tbl");
  EXPECT_EQ(ReadFile(dir / "check.tbl"), passed);
  ::SendMessageW(Item(kIdButton1000), BM_CLICK, 0, 0);
  boxes = presenter.Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, "The last check wrote no report to " + dir / "check.tbl" +
                               ".\nError: Open Check Result.");
  EXPECT_EQ(dialog->LastLaunch().command, "");
  ::SetFileAttributesW(AnsiToWide(dir / "check.tbl").c_str(), FILE_ATTRIBUTE_NORMAL);
  Escape();
}

// Without its settings file the dialog names the file it looked for, when it opens and in
// the box of a check that then finds no table, in the user's language.
TEST_F(Win32DialogTest, AMissingSettingsFileIsNamed) {
  settingsFile = dir / "absent.ini";
  const bool japanese = platform->JapaneseUser();
  const std::string path = WideToUtf8(AnsiToWide(settingsFile));
  const std::string notFound =
      (japanese ? "設定ﾌｧｲﾙが見つかりません: " : "Settings file not found: ") + path;
  Open();
  EXPECT_EQ(ItemText(hwnd, kIdStatusLine), notFound);
  ClickAndWait(kIdExecute);
  const std::vector<RecordingPresenter::Box> boxes = presenter.Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, (japanese ? "ﾁｪｯｸﾃｰﾌﾞﾙのｵｰﾌﾟﾝ時にｴﾗｰが起きました。\n"
                                     : "Error: Open Check Table.\n") +
                               notFound);
  Escape();
}

TEST_F(Win32DialogTest, MakeTableModeMakesTheTableThenChecksAgainstIt) {
  WriteSettings("MakeTbl=1");
  Open();
  ClickAndWait(kIdButton1000);
  EXPECT_TRUE(FileExists(dir / "talven.tbl"));
  EXPECT_TRUE(FileExists(dir / "out.ini"));
  std::vector<std::string> history = StatusHistory();
  ASSERT_FALSE(history.empty());
  EXPECT_EQ(history.front(), "Creating INI file...");
  EXPECT_TRUE(presenter.Boxes().empty());
  EXPECT_EQ(DialogExitCode(session), kExitNoCheck);
  ClickAndWait(kIdExecute);
  EXPECT_EQ(ItemText(hwnd, kIdStatusLine).rfind(kPassed, 0), 0u);
  EXPECT_EQ(DialogExitCode(session), kExitPassed);
  EXPECT_TRUE(Enabled(kIdButton1000));
  Escape();
}

// During a run only a cancel is taken: Cancel, Esc (the dialog's IDCANCEL), the close box
// and WM_CLOSE stop the run before its next file and leave the table and the report as
// they were; Execute and button 1000 are refused and the dialog stays open.
TEST_F(Win32DialogTest, DuringARunCancelAndTheCloseBoxCancelItAndEnterIsRefused) {
  WriteSettings("MakeTbl=0");
  MakeTable();
  // The dialog's runs open the files through a platform that holds the run at its first
  // file until the keys and commands were given.
  FaultPlatform gate(*platform);
  RunHarness held(gate);
  dialogApp = &held.app;
  std::atomic<bool> holding{false}, given{false}, reached{false};
  gate.Hook(Op::kOpenRead, dir / "a.txt", [&] {
    if (!holding.load()) return;
    reached = true;
    for (int waited = 0; !given.load() && waited < 60000; ++waited) ::Sleep(1);
  });
  Open();
  ClickAndWait(kIdExecute);  // the report of a finished check
  const std::string table = ReadFile(dir / "talven.tbl");
  const std::string report = ReadFile(dir / "check.tbl");
  WriteFile(dir / "a.txt", "alpha changed\r\n");

  struct Way {
    const char* name;
    UINT message;
    WPARAM wParam;
  };
  const Way ways[] = {{"Cancel", WM_COMMAND, IDCANCEL},
                      {"close box", WM_SYSCOMMAND, SC_CLOSE},
                      {"WM_CLOSE", WM_CLOSE, 0}};
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    struct Seen {
      bool executeEnabled, cancelEnabled, browseEnabled, stillOpen;
      std::pair<int32_t, int32_t> taskbar;
      std::string status;
    };
    std::vector<Seen> seen;
    // While the run is held at its first file, the dialog's thread shows its first status
    // text: the keys and commands a person could give arrive now.
    holding = true;
    given = false;
    reached = false;
    onItemText = [&](int control, const std::string& text) {
      if (control != kIdStatusLine || !seen.empty()) return;
      ::SendMessageW(hwnd, way.message, way.wParam, 0);
      ::SendMessageW(hwnd, WM_COMMAND, IDOK, 0);
      seen.push_back({Enabled(kIdExecute), Enabled(kIdCancel), Enabled(kIdButton1000),
                      ::IsWindow(hwnd) != FALSE, dialog->TaskbarShown(), text});
      given = true;
    };
    ClickAndWait(kIdExecute);
    holding = false;
    onItemText = nullptr;
    EXPECT_TRUE(reached.load()) << "the run was not held at its first file";
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen[0].executeEnabled);
    EXPECT_TRUE(seen[0].cancelEnabled);
    EXPECT_FALSE(seen[0].browseEnabled);
    EXPECT_TRUE(seen[0].stillOpen);
    // The first file's count in the status line and on the taskbar button.
    EXPECT_EQ(seen[0].status, "1/3 Check the file. -> " + dir / "a.txt");
    EXPECT_EQ(seen[0].taskbar, (std::pair<int32_t, int32_t>{1, 3}));
    EXPECT_EQ(dialog->TaskbarShown(), (std::pair<int32_t, int32_t>{0, 0}));
    // The run stopped after its first file; the second Execute started none.
    EXPECT_EQ(ItemText(hwnd, kIdStatusLine),
              "Error: Cancelled. The table and the report were left as they were.");
    ASSERT_TRUE(held.app.lastCheck.has_value());
    EXPECT_EQ(held.app.lastCheck->code, kErrCancelled);
    EXPECT_EQ(held.app.lastCheck->checked, 1);
    EXPECT_TRUE(presenter.Boxes().empty());
    EXPECT_EQ(ReadFile(dir / "talven.tbl"), table);
    EXPECT_EQ(ReadFile(dir / "check.tbl"), report);
    EXPECT_TRUE(::IsWindow(hwnd));
    EXPECT_TRUE(Enabled(kIdExecute));
  }
  Escape();
}

TEST_F(Win32DialogTest, BrowseProbesTheViewerGuardAndStartsTheViewer) {
  WriteSettings("MakeTbl=0", "Notepad=" + dir / "no such viewer.exe" + "\r\n");
  MakeTable();
  Open();
  ClickAndWait(kIdExecute);
  // Another process holds the viewer guard: message 102 with an exclamation mark.
  HANDLE guard = ::CreateMutexW(nullptr, FALSE, L"VESTORIA_PROGRAM_CHECK_VIEWER");
  ::SendMessageW(Item(kIdButton1000), BM_CLICK, 0, 0);
  ::CloseHandle(guard);
  // Once released, the viewer is started: a program that is not there fails with message 9.
  ::SendMessageW(Item(kIdButton1000), BM_CLICK, 0, 0);
  std::vector<RecordingPresenter::Box> boxes = presenter.Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "This Application is already invoked.");
  EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
  // The application's box has the program's caption; an error's box the system's.
  EXPECT_EQ(boxes[0].caption, "talven_tests");
  EXPECT_NE(boxes[1].text.find(dir / "no"), std::string::npos) << boxes[1].text;
  EXPECT_EQ(boxes[1].type, static_cast<UINT>(MB_OK));
  EXPECT_TRUE(boxes[1].defaultCaption) << boxes[1].caption;
  EXPECT_LT(dialog->LastLaunch().result, 32);
  Escape();
}

TEST_F(Win32DialogTest, BrowseOpensTheDefaultViewerWhichHoldsTheGuard) {
  WriteSettings("MakeTbl=0");
  MakeTable();
  Open();
  ClickAndWait(kIdExecute);
  ::SendMessageW(Item(kIdButton1000), BM_CLICK, 0, 0);
  EXPECT_GE(dialog->LastLaunch().result, 32) << dialog->LastLaunch().command;
  EXPECT_NE(dialog->LastLaunch().command.find("talven-view.exe"), std::string::npos);
  HWND viewer = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    viewer = ::FindWindowW(L"TalvenReportView", L"check.tbl - talven-view");
    return viewer != nullptr;
  })) << "the viewer's window did not appear";
  HWND edit = ::GetDlgItem(viewer, kReportEditId);
  std::string shown;
  ASSERT_TRUE(WaitUntil([&] {
    // The edit belongs to another process: its text comes by WM_GETTEXT.
    wchar_t text[8192] = {};
    ::SendMessageW(edit, WM_GETTEXT, 8192, reinterpret_cast<LPARAM>(text));
    shown = WideToUtf8(text);
    return shown.find("Total        : Pass") != std::string::npos;
  })) << shown;
  EXPECT_NE(shown.find("sub\\b.bin"), std::string::npos);
  EXPECT_NE(::GetWindowLongW(edit, GWL_STYLE) & ES_READONLY, 0);
  // While it is open, a second Browse is refused.
  ::SendMessageW(Item(kIdButton1000), BM_CLICK, 0, 0);
  ASSERT_EQ(presenter.Boxes().size(), 1u);
  EXPECT_EQ(presenter.Boxes()[0].text, "This Application is already invoked.");
  ::PostMessageW(viewer, WM_CLOSE, 0, 0);
  ASSERT_TRUE(WaitUntil([] {
    HANDLE probe = ::CreateMutexW(nullptr, FALSE, L"VESTORIA_PROGRAM_CHECK_VIEWER");
    bool held = ::GetLastError() == ERROR_ALREADY_EXISTS;
    ::CloseHandle(probe);
    return !held;
  })) << "the viewer kept its guard after its window closed";
  Escape();
}

// Names beyond ASCII in the ANSI code page, in code page 932 ones whose second byte is that
// of '\': the dialog makes the table and the copy, checks, and the viewer shows the report.
TEST_F(Win32DialogTest, NamesBeyondAsciiFromMakingToTheViewer) {
  const std::vector<std::string> names = NamesBeyondAscii();
  if (names.empty()) GTEST_SKIP() << "no sample names for code page " << ::GetACP();
  const std::string folder = dir / names[0], sub = folder + "\\" + names[3];
  ASSERT_TRUE(MakeDirectory(folder));
  ASSERT_TRUE(MakeDirectory(sub));
  WriteFile(folder + "\\" + names[1] + ".exe", "program bytes");
  WriteFile(sub + "\\" + names[4] + ".dat", "data bytes");
  settingsFile = folder + "\\" + names[1] + ".ini";
  const std::string report = folder + "\\" + names[2] + ".txt";
  WriteFile(settingsFile, "[File]\r\nCheckTbl=" + names[2] + ".tbl\r\nResult=" + names[2] +
                              ".txt\r\nCheckTblIni=" + folder + "\\copy.ini\r\n[Mode]\r\n"
                              "MakeTbl=1\r\n[CheckFiles]\r\n1=" + names[1] + ".exe\r\n2=" +
                              names[3] + "\\" + names[4] + ".dat\r\n");
  Open();
  ClickAndWait(kIdButton1000);
  EXPECT_TRUE(presenter.Boxes().empty());
  EXPECT_TRUE(FileExists(folder + "\\" + names[2] + ".tbl"));
  EXPECT_TRUE(FileExists(folder + "\\copy.ini"));
  Escape();
  // The copy is the settings file of the checks: the dialog on it is in check mode.
  settingsFile = folder + "\\copy.ini";
  Open();
  ClickAndWait(kIdExecute);
  EXPECT_EQ(DialogExitCode(session), kExitPassed);
  ASSERT_TRUE(FileExists(report));

  ::SendMessageW(Item(kIdButton1000), BM_CLICK, 0, 0);
  EXPECT_GE(dialog->LastLaunch().result, 32) << dialog->LastLaunch().command;
  const std::wstring title = AnsiToWide(names[2] + ".txt - talven-view");
  HWND viewer = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    viewer = ::FindWindowW(L"TalvenReportView", title.c_str());
    return viewer != nullptr;
  })) << "the viewer's window did not appear";
  // The report's names as the viewer shows them, in the ANSI code page's characters.
  std::string shown;
  EXPECT_TRUE(WaitUntil([&] {
    wchar_t text[8192] = {};
    ::SendMessageW(::GetDlgItem(viewer, kReportEditId), WM_GETTEXT, 8192,
                   reinterpret_cast<LPARAM>(text));
    shown = WideToUtf8(text);
    return shown.find(WideToUtf8(AnsiToWide(names[3] + "\\" + names[4] + ".dat"))) !=
           std::string::npos;
  })) << shown;
  EXPECT_NE(shown.find(WideToUtf8(AnsiToWide(names[1] + ".exe"))), std::string::npos) << shown;
  ::PostMessageW(viewer, WM_CLOSE, 0, 0);
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(viewer); }));
  Escape();
}

// [Program] Name keeps at most 79 bytes and Version 29, cut before a character of the ANSI
// code page that would not fit whole: under code page 932 a double-byte character at the
// limit goes whole, so that no lone lead byte reaches the dialog or the report. (Under a
// single-byte code page every byte is a character, and the limit cuts there.)
TEST_F(Win32DialogTest, NamesBeyondTheLimitsAreCutBetweenCharacters) {
  const bool doubleByte = ::GetACP() == 932;
  const std::string kanji = "\x8c\x9f";  // 検 in code page 932
  struct Case {
    std::string name, version;
    std::string keptName, keptVersion;  // under code page 932
  };
  const Case cases[] = {
      {std::string(78, 'n') + kanji, std::string(28, 'v') + kanji, std::string(78, 'n'),
       std::string(28, 'v')},
      {std::string(77, 'n') + kanji + "n", std::string(27, 'v') + kanji + "v",
       std::string(77, 'n') + kanji, std::string(27, 'v') + kanji},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keptName);
    const std::string name = doubleByte ? c.keptName : c.name.substr(0, 79);
    const std::string version = doubleByte ? c.keptVersion : c.version.substr(0, 29);
    WriteFile(dir / "talven.ini", "[Program]\r\nName=" + c.name + "\r\nVersion=" + c.version +
                                      "\r\n[File]\r\nCheckTbl=talven.tbl\r\nResult=check.tbl\r\n"
                                      "[CheckFiles]\r\n1=a.txt\r\n");
    MakeTable();
    Open();
    // The name stands before a blank in either language's text.
    const std::string intro = ItemText(hwnd, kIdIntroText);
    EXPECT_NE(intro.find(WideToUtf8(AnsiToWide(name)) + " "), std::string::npos) << intro;
    ClickAndWait(kIdExecute);
    std::string report, error;
    ASSERT_TRUE(DecodeReport(ReadFile(dir / "check.tbl"), &report, &error)) << error;
    EXPECT_NE(report.find(" : " + name + "\n"), std::string::npos) << report;
    EXPECT_NE(report.find(" : " + version + "\n"), std::string::npos) << report;
    Escape();
    RemoveFile(dir / "check.tbl");
  }
}

TEST_F(Win32DialogTest, SystemCommandsSixteenToThirtyOneOpenTheAboutBox) {
  struct Case {
    Language language;
    WPARAM command;
    const char* caption;
    const char* line1;
  } cases[] = {
      {Language::kEnglish, 0x0010, "About TALVEN", "TALVEN Version " TALVEN_VERSION},
      {Language::kEnglish, 0x001F, "About TALVEN", "TALVEN Version " TALVEN_VERSION},
      {Language::kJapanese, 0x0010, "TALVEN のバージョン情報", "TALVEN バージョン " TALVEN_VERSION},
  };
  WriteSettings("MakeTbl=0");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    session.SetLanguage(c.language);
    Open();
    ::PostMessageW(hwnd, WM_SYSCOMMAND, c.command, 0);
    HWND about = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
      about = ::FindWindowW(L"#32770", Utf8ToWide(c.caption).c_str());
      return about != nullptr && ::IsWindowVisible(about);
    }));
    EXPECT_EQ(::GetWindow(about, GW_OWNER), hwnd);
    std::vector<std::string> texts;
    bool iconShown = false;
    for (HWND child = ::GetWindow(about, GW_CHILD); child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
      if ((::GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
        iconShown = ::SendMessageW(child, STM_GETICON, 0, 0) != 0;
      } else {
        texts.push_back(WindowText(child));
      }
    }
    EXPECT_TRUE(iconShown);
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts[0], c.line1);
    EXPECT_EQ(texts[2], "OK");
    ::SendMessageW(::GetDlgItem(about, IDOK), BM_CLICK, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(about); }));
    EXPECT_TRUE(::IsWindowEnabled(hwnd));
    Escape();
  }
}

// The viewer on its own: the window's text, and the program's --print and refusal.
class Win32ViewerTest : public Win32DialogTest {};

TEST_F(Win32ViewerTest, ShowsTheReportInAReadOnlyFixedWidthEdit) {
  std::string text = "line one\nline two ｶﾅ 日本\n";
  HWND window = CreateReportWindow(::GetModuleHandleW(nullptr), dir / "r.tbl", text,
                                   Language::kJapanese);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(WindowText(window), "r.tbl - talven-view");
  HWND edit = ::GetDlgItem(window, kReportEditId);
  wchar_t shown[256] = {};
  ::GetWindowTextW(edit, shown, 256);
  EXPECT_EQ(std::wstring(shown), L"line one\r\nline two ｶﾅ 日本\r\n");
  LONG style = ::GetWindowLongW(edit, GWL_STYLE);
  EXPECT_NE(style & ES_READONLY, 0);
  EXPECT_NE(style & ES_MULTILINE, 0);
  HDC dc = ::GetDC(edit);
  HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(edit, WM_GETFONT, 0, 0)));
  // The report's columns line up: every half-width character takes one cell, a full-width
  // one two. (Wine calls a CJK face with two widths variable-pitch, so the font's pitch
  // flag is not what is asked.)
  auto width = [&](const wchar_t* sample) {
    SIZE extent{};
    ::GetTextExtentPoint32W(dc, sample, static_cast<int>(wcslen(sample)), &extent);
    return extent.cx;
  };
  EXPECT_EQ(width(L"iiii"), width(L"MMMM"));
  EXPECT_EQ(width(L"ｶﾅ.."), width(L"MMMM"));
  // A full-width glyph is two cells up to the rounding of its advance to whole pixels.
  EXPECT_NEAR(width(L"日本"), width(L"MMMM"), 2);
  ::SelectObject(dc, old);
  ::ReleaseDC(edit, dc);
  ::DestroyWindow(window);
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
  EXPECT_EQ(ReportEditText("a\r\nb\n"), L"a\r\nb\r\n");
}

TEST_F(Win32ViewerTest, ACheckBoxSwitchesToTheFailedLinesOnly) {
  const std::string whole = "a  Pass\nb  Fail\n", failed = "b  Fail\n";
  HWND window = CreateReportWindow(::GetModuleHandleW(nullptr), dir / "r.tbl", whole,
                                   Language::kEnglish, &failed, false);
  ASSERT_NE(window, nullptr);
  HWND box = ::GetDlgItem(window, kReportFailedOnlyId);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(WindowText(box), "Failed files only");
  HWND edit = ::GetDlgItem(window, kReportEditId);
  auto shown = [&] {
    wchar_t text[256] = {};
    ::GetWindowTextW(edit, text, 256);
    return std::wstring(text);
  };
  EXPECT_EQ(shown(), L"a  Pass\r\nb  Fail\r\n");
  ::SendMessageW(box, BM_CLICK, 0, 0);
  EXPECT_EQ(shown(), L"b  Fail\r\n");
  ::SendMessageW(box, BM_CLICK, 0, 0);
  EXPECT_EQ(shown(), L"a  Pass\r\nb  Fail\r\n");
  ::DestroyWindow(window);
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
}

// A report with the line of a file added to a walked folder, written by the report's own
// writer: the viewer reads it, and its failed lines keep the added file's line.
TEST_F(Win32ViewerTest, TheFailedLinesKeepAnAddedFile) {
  WriteSettings("MakeTbl=0");
  RunConfig config = LoadRunConfig(*platform, Language::kEnglish, (dir / "talven.ini").c_str());
  ReportWriter writer(*platform, config);
  ASSERT_EQ(writer.Begin(), kOk);
  writer.AddLine("a.txt", Comparison{});
  writer.AddAddedLine("new.txt");
  ASSERT_EQ(writer.Finish(Total::Differs()), kOk);
  std::string whole, failed, error;
  ASSERT_TRUE(LoadReportForDisplay(*platform, config.resultPath, &whole, &error, false, &failed))
      << error;
  const std::string added = "Added: new.txt" + std::string(40 - 14, ' ') +
                            "  Fail       Fail       Fail\n";
  EXPECT_NE(whole.find("\n" + added), std::string::npos) << whole;
  EXPECT_EQ(failed.find("a.txt "), std::string::npos) << failed;
  EXPECT_NE(failed.find("\n" + added), std::string::npos) << failed;
  HWND window = CreateReportWindow(::GetModuleHandleW(nullptr), config.resultPath, whole,
                                   Language::kEnglish, &failed, false);
  ASSERT_NE(window, nullptr);
  HWND box = ::GetDlgItem(window, kReportFailedOnlyId);
  ASSERT_NE(box, nullptr);
  ::SendMessageW(box, BM_CLICK, 0, 0);
  HWND edit = ::GetDlgItem(window, kReportEditId);
  std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(edit)) + 1, L'\0');
  text.resize(static_cast<size_t>(::GetWindowTextW(edit, text.data(), static_cast<int>(text.size()))));
  const std::string shown = WideToUtf8(text);
  EXPECT_NE(shown.find("\r\nAdded: new.txt "), std::string::npos) << shown;
  EXPECT_EQ(shown.find("a.txt "), std::string::npos) << shown;
  ::DestroyWindow(window);
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
}

// At the widest name column the report's lines are wider than a screen: the window opens
// within the work area, the edit scrolls sideways, and Esc and Ctrl+W close the window.
TEST_F(Win32ViewerTest, WideReportFitsTheWorkAreaAndClosesOnItsKeys) {
  std::string text;
  for (int i = 0; i < 80; ++i) {
    text += std::string(255, static_cast<char>('a' + i % 26)) +
            "  Pass       Pass       Fail\n";
  }
  struct Key {
    const char* name;
    WPARAM key;
    bool control;
  };
  const Key keys[] = {{"Esc", VK_ESCAPE, false}, {"Ctrl+W", 'W', true}};
  for (const Key& k : keys) {
    SCOPED_TRACE(k.name);
    HWND window = CreateReportWindow(::GetModuleHandleW(nullptr), dir / "r.tbl", text,
                                     Language::kEnglish);
    ASSERT_NE(window, nullptr);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ASSERT_TRUE(::GetMonitorInfoW(::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor));
    RECT placed{};
    ::GetWindowRect(window, &placed);
    const RECT& work = monitor.rcWork;
    EXPECT_GE(placed.left, work.left);
    EXPECT_GE(placed.top, work.top);
    EXPECT_LE(placed.right, work.right);
    EXPECT_LE(placed.bottom, work.bottom);
    HWND edit = ::GetDlgItem(window, kReportEditId);
    EXPECT_NE(::GetWindowLongW(edit, GWL_STYLE) & WS_HSCROLL, 0);
    SCROLLINFO scroll{};
    scroll.cbSize = sizeof scroll;
    scroll.fMask = SIF_RANGE | SIF_PAGE;
    ASSERT_TRUE(::GetScrollInfo(edit, SB_HORZ, &scroll));
    EXPECT_GT(scroll.nMax - scroll.nMin + 1, static_cast<int>(scroll.nPage));

    // The key as the focused edit gets it, with Ctrl held in the thread's key state.
    BYTE state[256] = {};
    ::GetKeyboardState(state);
    BYTE held[256];
    std::copy(std::begin(state), std::end(state), held);
    held[VK_CONTROL] = k.control ? 0x80 : 0;
    ::SetKeyboardState(held);
    ::PostMessageW(edit, WM_KEYDOWN, k.key, 1);
    EXPECT_EQ(RunMessageLoop(), 0);
    ::SetKeyboardState(state);
    EXPECT_FALSE(::IsWindow(window));
  }
  // Another key closes nothing.
  MSG plain{};
  plain.message = WM_KEYDOWN;
  plain.wParam = 'W';
  EXPECT_FALSE(IsCloseKey(plain));
}

TEST_F(Win32ViewerTest, PrintsJoinsItsArgumentsAndRefusesInABox) {
  WriteSettings("MakeTbl=0");
  MakeTable();
  ProcessResult check = RunProcess({BuiltProgram("talven"), "-VERIFY", "-INI", dir / "talven.ini"});
  ASSERT_EQ(check.exitCode, -1) << Output(check);
  ::CreateDirectoryW(AnsiToWide(dir / "my reports").c_str(), nullptr);
  ::CopyFileW(AnsiToWide(dir / "check.tbl").c_str(),
              AnsiToWide(dir / "my reports\\check  two.tbl").c_str(), FALSE);
  std::string view = "\"" + ProgramDirectory() + "talven-view.exe\"";
  std::string expected;
  std::string error;
  ASSERT_TRUE(LoadReportForDisplay(*platform, dir / "check.tbl", &expected, &error)) << error;
  struct Case {
    std::string arguments;
    int exitCode;
    std::string output;
  } cases[] = {
      {"--print \"" + dir / "check.tbl" + "\"", 0, expected},
      // Unquoted: the words are joined with single blanks, so a double blank is lost.
      {"--print " + dir / "my reports\\check two.tbl", 1, ""},
      {"--print \"" + dir / "my reports\\check  two.tbl\"", 0, expected},
      {"--help", 0, ViewUsage(Language::kEnglish)},
      {"--version", 0, kViewVersion},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    ProcessResult r = RunCommandLine(view + " " + c.arguments);
    EXPECT_EQ(r.exitCode, c.exitCode) << Output(r);
    if (c.exitCode == 0) {
      // Standard output is in text mode, as a Windows program's is: lines end in CR LF.
      EXPECT_EQ(Output(r), StdoutText(c.output));
    }
  }
  // Without --print a person sees the refusal in a box, and presses Enter.
  std::string missing = dir / "missing.tbl";
  StartedProcess viewer({BuiltProgram("talven-view"), missing});
  HWND box = nullptr;
  bool appeared = WaitUntil([&] {
    box = ::FindWindowW(L"#32770", L"talven-view");
    return box != nullptr && ::IsWindowVisible(box);
  });
  std::string boxText;
  if (appeared) {
    boxText = ItemText(box, 0xFFFF);
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
  }
  ProcessResult refused = viewer.Wait();
  ASSERT_TRUE(appeared) << Output(refused);
  EXPECT_NE(boxText.find(missing), std::string::npos) << boxText;
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(Output(refused).find("talven-view: " + missing + ": "), std::string::npos);
}

// talven.exe as a person runs it: the dialog found by its caption, Enter, the report, Esc.
class Win32DialogProgramTest : public Win32DialogTest {
 protected:
  // The dialog's command line, and its options with LC_ALL set to lcAll.
  std::vector<std::string> Command() { return {BuiltProgram("talven"), "-INI", dir / "talven.ini"}; }
  static RunOptions WithLocale(const std::string& lcAll) {
    RunOptions options;
    options.environment = {{"LC_ALL", lcAll}};
    options.timeoutSeconds = 120;
    return options;
  }
};

TEST_F(Win32DialogProgramTest, EnterChecksEscClosesAndTheExitCodeTellsThePass) {
  struct Case {
    const char* lcAll;
    const wchar_t* caption;
    const char* finished;  // the start of the status line after a passing check
  } cases[] = {
      {"en_US.UTF-8", L"Check the CheckData Files", kPassed},
      // Needs the ja_JP.UTF-8 locale on the host (scripts/test-windows.sh makes it).
      {"ja_JP.UTF-8", L"CheckDataの改ざんﾁｪｯｸ", "ﾁｪｯｸが完了しました。"},
  };
  WriteSettings("MakeTbl=0");
  MakeTable();
  for (const Case& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.caption));
    ::DeleteFileW(AnsiToWide(dir / "check.tbl").c_str());
    StartedProcess process(Command(), WithLocale(c.lcAll));
    HWND window = nullptr;
    HWND other = nullptr;
    bool found = WaitUntil([&] {
      // Found once it is shown: its controls are made and filled by then.
      auto shown = [](HWND w) {
        return w != nullptr && ::IsWindowVisible(w) && ::GetDlgItem(w, kIdExecute) != nullptr;
      };
      window = ::FindWindowW(L"#32770", c.caption);
      other = ::FindWindowW(L"#32770", c.caption == cases[0].caption ? cases[1].caption
                                                                      : cases[0].caption);
      return shown(window) || shown(other);
    });
    if (!found || window == nullptr) {
      if (other != nullptr) ::PostMessageW(other, WM_COMMAND, IDCANCEL, 0);
      process.Wait();
      // A suite run as on a Japanese Windows keeps its prefix's language whatever LC_ALL a
      // program gets: the English dialog is the other run's.
      const char* suiteLocale = std::getenv("LC_ALL");
      if (found && c.caption == cases[0].caption && suiteLocale != nullptr &&
          std::string(suiteLocale).rfind("ja", 0) == 0) {
        continue;
      }
      ASSERT_TRUE(found) << "talven.exe showed no dialog";
      if (c.caption == cases[1].caption) {
        GTEST_SKIP() << "wine did not take LC_ALL=ja_JP.UTF-8: generate the locale "
                        "(locale-gen) to run the Japanese dialog";
      }
      FAIL() << "the dialog has another caption";
    }
    PressKey(::GetDlgItem(window, kIdExecute), VK_RETURN);
    std::string status;
    EXPECT_TRUE(WaitUntil([&] {
      status = ItemText(window, kIdStatusLine);
      return status.rfind(c.finished, 0) == 0 && ::IsWindowEnabled(::GetDlgItem(window, kIdExecute));
    })) << status;
    EXPECT_TRUE(FileExists(dir / "check.tbl"));
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(window, kIdButton1000)));
    PressKey(::GetDlgItem(window, kIdExecute), VK_ESCAPE);
    // -1 in all 32 bits for a Windows parent (a POSIX parent of wine sees 255).
    EXPECT_EQ(process.Wait().exitCode, -1);
  }
}

// The first window of process pid that is shown: a message box or a dialog (both of the
// dialog class); nullptr while there is none.
HWND ShownWindowOf(uint32_t pid) {
  struct Search {
    DWORD pid;
    HWND found;
  } search{static_cast<DWORD>(pid), nullptr};
  ::EnumWindows(
      [](HWND window, LPARAM param) -> BOOL {
        auto* s = reinterpret_cast<Search*>(param);
        DWORD owner = 0;
        ::GetWindowThreadProcessId(window, &owner);
        wchar_t name[16] = {};
        ::GetClassNameW(window, name, static_cast<int>(std::size(name)));
        if (owner != s->pid || std::wcscmp(name, L"#32770") != 0 || !::IsWindowVisible(window)) {
          return TRUE;
        }
        s->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// An installer's custom action runs talven.exe where no one sees its windows: with -QUIET
// (or, for a script, -STATUS) a failing making run ends without a box, and a start without
// -MAKE or -VERIFY opens no dialog. Without them a person gets the box, and presses Enter.
TEST_F(Win32DialogProgramTest, QuietRunsShowNoWindow) {
  WriteFile(dir / "a.bin", "a");
  const std::string bad = dir / "bad.ini", good = dir / "good.ini";
  WriteFile(bad, "[CheckFiles]\r\n1=a.bin\r\n2=gone.bin\r\n");
  WriteFile(good, "[CheckFiles]\r\n1=a.bin\r\n");
  const std::string talven = BuiltProgram("talven");
  struct Case {
    std::vector<std::string> command;
    bool window;
    int exitCode;
  } cases[] = {
      {{talven, "-MAKE", "-INI", bad}, true, -3},
      {{talven, "-MAKE", "-QUIET", "-INI", bad}, false, -3},
      {{talven, "-MAKE", "-STATUS", "-INI", bad}, false, 2},
      {{talven, "/quiet", "-INI", good}, false, -3},
      {{talven, "-QUIET", "-STATUS", "-INI", good}, false, 2},
  };
  for (const Case& c : cases) {
    const std::string what = c.command[1] + " " + c.command[2];
    SCOPED_TRACE(what);
    RunOptions options;
    options.timeoutSeconds = 120;
    StartedProcess process(c.command, options);
    HWND window = nullptr;
    WaitUntil([&] {
      window = ShownWindowOf(process.id());
      return window != nullptr || !process.Running();
    });
    if (window != nullptr) ::PostMessageW(window, WM_COMMAND, IDOK, 0);
    ProcessResult run = process.Wait();
    EXPECT_EQ(window != nullptr, c.window) << Output(run);
    // -1 ... -3 in all 32 bits for a Windows parent.
    EXPECT_EQ(run.exitCode, c.exitCode) << Output(run);
    if (c.command[1] == "-MAKE") {
      EXPECT_EQ(run.out.rfind(StdoutText("Error :" + dir / "gone.bin" + "\n"), 0), 0u) << run.out;
    }
  }
  EXPECT_FALSE(FileExists(dir / "talven.tbl"));
}

// --help of both programs and talven-view's refusals speak the user's language (Japanese on
// a Japanese Windows), and name the manual Windows has: the text beside the program.
TEST_F(Win32DialogProgramTest, HelpAndTheViewersRefusalsSpeakTheUsersLanguage) {
  const Language language =
      CreateNativePlatform()->JapaneseUser() ? Language::kJapanese : Language::kEnglish;
  auto text = [&](int id) { return ToDisplay(language, LoadMessage(language, id, std::string::npos)); };
  ProcessResult help = RunProcess({BuiltProgram("talven"), "--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.out.rfind(StdoutText(text(kStrUsage) + text(kStrUsageManualText)), 0), 0u)
      << help.out;
  ProcessResult viewHelp = RunProcess({BuiltProgram("talven-view"), "--help"});
  EXPECT_EQ(viewHelp.exitCode, 0);
  EXPECT_EQ(viewHelp.out, StdoutText(text(kStrViewUsage) + text(kStrViewUsageManualText)));

  WriteFile(dir / "short.tbl", "too short");
  const struct {
    std::string file;
    int reason;
  } refusals[] = {
      {dir / "missing.tbl", kStrViewNotFound},
      {dir / "short.tbl", kStrViewTooShort},
  };
  for (const auto& c : refusals) {
    SCOPED_TRACE(c.file);
    ProcessResult refused = RunProcess({BuiltProgram("talven-view"), "--print", c.file});
    EXPECT_EQ(refused.exitCode, 1);
    const std::string reason = text(c.reason);
    // The reason up to its insert (the length of the short file).
    EXPECT_NE(refused.err.find("talven-view: " + c.file + ": " + reason.substr(0, reason.find('%'))),
              std::string::npos)
        << refused.err;
  }
}

}  // namespace
}  // namespace talven::testing
