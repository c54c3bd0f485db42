// The Windows program as a whole, and the sample component as a COM server: talven.exe run
// as a real process on real files, its 32-bit exit codes, and the component registered in
// the user's classes, created by the platform and called around a check; the manifest that
// both programs carry.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <gtest/gtest.h>
#include <objbase.h>
#include <windows.h>

#include <memory>
#include <string>

#include "platform/checkrun_abi.h"
#include "platform/checkrun_com_win32.h"
#include "platform/platform.h"
#include "text/wide_text.h"
#include "win32_test_support.h"

namespace talven::testing {
namespace {

// The sample component, loaded as regsvr32 loads it, for its registration entry points.
class SampleServer {
 public:
  SampleServer() {
    path_ = ProgramDirectory() + TALVEN_SAMPLE_COMPONENT;
    module_ = ::LoadLibraryW(AnsiToWide(path_).c_str());
  }
  ~SampleServer() {
    if (module_ != nullptr) ::FreeLibrary(module_);
  }
  SampleServer(const SampleServer&) = delete;
  SampleServer& operator=(const SampleServer&) = delete;

  bool loaded() const { return module_ != nullptr; }

  // What regsvr32 does. Windows finds the user's classes through HKEY_CLASSES_ROOT; wine 8
  // does not merge them in there, so under wine the entry is also made machine-wide, where
  // it looks.
  HRESULT Register() {
    HRESULT hr = Call("DllRegisterServer");
    if (SUCCEEDED(hr) && RunningUnderWine()) {
      HKEY key = nullptr;
      if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, (MachineKey() + L"\\InprocServer32").c_str(), 0,
                            nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return E_FAIL;
      }
      std::wstring dll = AnsiToWide(path_);
      ::RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(dll.c_str()),
                       static_cast<DWORD>((dll.size() + 1) * sizeof(wchar_t)));
      // Without a threading model COM makes the object in the first apartment of the
      // process only, and a worker's apartment would get a proxy the interface has none of.
      const wchar_t kApartment[] = L"Apartment";
      ::RegSetValueExW(key, L"ThreadingModel", 0, REG_SZ, reinterpret_cast<const BYTE*>(kApartment),
                       sizeof kApartment);
      ::RegCloseKey(key);
    }
    return hr;
  }
  HRESULT Unregister() {
    if (RunningUnderWine()) ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, MachineKey().c_str());
    return Call("DllUnregisterServer");
  }
  const std::string& path() const { return path_; }
  HRESULT Call(const char* entry) {
    auto function = reinterpret_cast<HRESULT(STDAPICALLTYPE*)()>(
        reinterpret_cast<void*>(::GetProcAddress(module_, entry)));
    return function != nullptr ? function() : E_NOTIMPL;
  }

 private:
  static std::wstring MachineKey() {
    wchar_t guid[40];
    ::StringFromGUID2(kTalvenCheckRunClass, guid, 40);
    return std::wstring(L"Software\\Classes\\CLSID\\") + guid;
  }

  std::string path_;
  HMODULE module_ = nullptr;
};

std::wstring RegistryText(const std::wstring& key, const wchar_t* value) {
  wchar_t data[1024] = {};
  DWORD size = sizeof data;
  if (::RegGetValueW(HKEY_CURRENT_USER, key.c_str(), value, RRF_RT_REG_SZ, nullptr, data,
                     &size) != ERROR_SUCCESS) {
    return L"<none>";
  }
  return data;
}

// A scratch folder with two listed files, its settings file and the command that runs
// talven.exe on it.
class Win32ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(dir / "a.bin", "alpha");
    ASSERT_TRUE(::CreateDirectoryW(AnsiToWide(dir / "sub").c_str(), nullptr));
    WriteFile(dir / "sub\\b.bin", std::string(3000, 'b'));
    WriteFile(dir / "talven.ini",
               "[Program]\r\nName=P\r\nVersion=1\r\n[File]\r\nCheckTblIni=" + dir / "copy.ini" +
                   "\r\n[CheckFiles]\r\n1=a.bin\r\n2=sub\\b.bin\r\n");
  }

  ProcessResult Talven(const std::string& arguments) {
    return RunCommandLine("\"" + BuiltProgram("talven") + "\" " + arguments);
  }
  std::string Ini() { return "\"" + dir / "talven.ini" + "\""; }

  TempDir dir;
};

TEST_F(Win32ProgramTest, SampleComponentRegisteredPerUserCreatedAndCalledThenGone) {
  SampleServer server;
  ASSERT_TRUE(server.loaded()) << server.path();
  ASSERT_EQ(server.Register(), S_OK);
  wchar_t guid[40];
  ::StringFromGUID2(kTalvenCheckRunClass, guid, 40);
  // The class identifier of the ABI header, registered where CoCreateInstance finds it.
  EXPECT_EQ(WideToAnsi(guid), TALVEN_CHECKRUN_CLASS_ID);
  const std::wstring key = std::wstring(L"Software\\Classes\\CLSID\\") + guid +
                           L"\\InprocServer32";
  EXPECT_EQ(WideToAnsi(RegistryText(key, nullptr)), server.path());
  EXPECT_EQ(RegistryText(key, L"ThreadingModel"), L"Apartment");

  {
    std::unique_ptr<Platform> platform = CreateNativePlatform();
    std::unique_ptr<CheckRunComponent> component = platform->CreateCheckRunComponent();
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(server.Call("DllCanUnloadNow"), S_FALSE);  // an object is alive
    EXPECT_GE(component->Begin(TALVEN_CHECKRUN_ACCESS_NAME, 1), 0);
    EXPECT_GE(component->End(), 0);
    component.reset();
    EXPECT_EQ(server.Call("DllCanUnloadNow"), S_OK);
  }

  ASSERT_EQ(server.Unregister(), S_OK);
  EXPECT_EQ(RegistryText(key, nullptr), L"<none>");
  EXPECT_EQ(CreateNativePlatform()->CreateCheckRunComponent(), nullptr);
  // Removing what is not there is no failure.
  EXPECT_EQ(server.Unregister(), S_OK);
}

TEST_F(Win32ProgramTest, ExitCodesAreThirtyTwoBits) {
  // A Windows parent sees all 32 bits. (A POSIX parent of wine sees only the low 8: 255,
  // 254 and 253.)
  ProcessResult made = Talven("-MAKE -INI " + Ini());
  ASSERT_TRUE(made.started);
  EXPECT_EQ(made.exitCode, 0) << made.out;
  EXPECT_TRUE(FileExists(dir / "talven.tbl"));
  EXPECT_TRUE(FileExists(dir / "copy.ini"));

  struct Case {
    const char* what;
    std::string arguments;
    int exitCode;
    const char* shown;
  } cases[] = {
      {"passes", "-VERIFY -INI " + Ini(), -1, "<< Integrity Check Passed >>"},
      {"flags with a slash", "/verify /ini " + Ini(), -1, "Passed"},
      {"a changed file", "-VERIFY -INI " + Ini(), -2, "<< Integrity Check Failed >>"},
      {"a file gone", "-VERIFY -JSON -INI " + Ini(), -2,
       "\"exitCode\": -2, \"filesChecked\": 2, \"filesNotChecked\": 0, \"differing\": [{\"name\": "
       "\"a.bin\", \"size\": true, \"time\": true, \"sums\": true, \"state\": \"gone\"}"},
      {"no table", "-VERIFY -INI " + Ini(), -3, "Error: Open Check Table."},
  };
  for (const Case& c : cases) {
    if (std::string(c.what) == "a changed file") WriteFile(dir / "a.bin", "alpha and more");
    if (std::string(c.what) == "a file gone") ::DeleteFileW(AnsiToWide(dir / "a.bin").c_str());
    if (std::string(c.what) == "no table") ::DeleteFileW(AnsiToWide(dir / "talven.tbl").c_str());
    ProcessResult run = Talven(c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.what << "\n" << run.out;
    EXPECT_NE(run.out.find(c.shown), std::string::npos) << c.what << "\n" << run.out;
  }
}

// A check that finds a file that differs and cannot open another (held open by another
// process with no sharing) prints the Differs: line before the error lines, whichever file
// comes first in the table, and ends with -2.
TEST_F(Win32ProgramTest, DifferencesComeBeforeTheErrorOfAFileHeldOpen) {
  struct Case {
    const char* changed;
    const char* held;
  };
  for (const Case& c : {Case{"a.bin", "sub\\b.bin"}, Case{"sub\\b.bin", "a.bin"}}) {
    SCOPED_TRACE(c.changed);
    WriteFile(dir / "a.bin", "alpha");
    WriteFile(dir / "sub\\b.bin", std::string(3000, 'b'));
    ProcessResult made = Talven("-MAKE -INI " + Ini());
    ASSERT_EQ(made.exitCode, 0) << made.out;
    WriteFile(dir / c.changed, "changed, and longer than alpha was");
    HANDLE held = ::CreateFileW(AnsiToWide(dir / c.held).c_str(), GENERIC_READ, 0, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    ProcessResult run = Talven("-VERIFY -INI " + Ini());
    ::CloseHandle(held);
    EXPECT_EQ(run.exitCode, -2) << run.out;
    EXPECT_EQ(run.out, StdoutText("Differs: " + std::string(c.changed) +
                                  " (size, check sum)\nError :" + dir / c.held +
                                  "\nError: Open Exe.\nFiles not checked: 1\n"));
  }
}

// JSON is read as UTF-8: a name of the ANSI code page (Japanese, or code page 1252) is
// written in UTF-8, not as its code-page bytes.
TEST_F(Win32ProgramTest, JsonNamesAreUtf8WhateverTheCodePage) {
  const std::vector<std::string> names = NamesBeyondAscii();
  if (names.empty()) GTEST_SKIP() << "no sample names for code page " << ::GetACP();
  const std::string file = names[1] + ".dat";
  WriteFile(dir / file, "data bytes");
  const std::string ini = dir / "names.ini";
  WriteFile(ini, "[File]\r\nCheckTbl=names.tbl\r\nResult=names.txt\r\nCheckTblIni=names-copy.ini"
                 "\r\n[CheckFiles]\r\n1=" + file + "\r\n");
  ASSERT_EQ(Talven("-MAKE -INI \"" + ini + "\"").exitCode, 0);
  ::DeleteFileW(AnsiToWide(dir / file).c_str());
  ProcessResult run = Talven("-VERIFY -JSON -INI \"" + ini + "\"");
  EXPECT_EQ(run.exitCode, -2) << run.out;
  EXPECT_NE(run.out.find(WideToUtf8(AnsiToWide(file)) + "\", \"size\": true"), std::string::npos)
      << run.out;
}

TEST_F(Win32ProgramTest, ACheckWithTheRegisteredComponentRunsAsOneWithout) {
  ASSERT_EQ(Talven("-MAKE -INI " + Ini()).exitCode, 0);
  SampleServer server;
  ASSERT_TRUE(server.loaded());
  ASSERT_EQ(server.Register(), S_OK);
  ProcessResult with = Talven("-VERIFY -INI " + Ini() + " PROJECT1");
  ASSERT_EQ(server.Unregister(), S_OK);
  ProcessResult without = Talven("-VERIFY -INI " + Ini() + " PROJECT1");
  EXPECT_EQ(with.exitCode, -1) << with.out;
  EXPECT_EQ(with.exitCode, without.exitCode);
  EXPECT_EQ(with.out, without.out);
}

TEST_F(Win32ProgramTest, TheDialogsChecksCallTheComponentInTheirOwnApartment) {
  // The dialog runs each check on a worker thread of its own; there the component is made,
  // called and released as in the window-less run. The sample records its calls in a file.
  ASSERT_EQ(Talven("-MAKE -INI " + Ini()).exitCode, 0);
  SampleServer server;
  ASSERT_TRUE(server.loaded());
  ASSERT_EQ(server.Register(), S_OK);
  RunOptions options;
  options.environment = {{"LC_ALL", "en_US.UTF-8"}, {"TALVEN_CHECKRUN_RECORD", dir / "calls.txt"}};
  options.timeoutSeconds = 120;
  StartedProcess process({BuiltProgram("talven"), "-INI", dir / "talven.ini", "PROJECT1"},
                         options);
  HWND dialog = WaitForShownDialog(L"Check the CheckData Files");
  if (dialog != nullptr) {
    for (int run = 1; run <= 2; ++run) {
      PressControlKey(::GetDlgItem(dialog, IDOK), VK_RETURN);
      EXPECT_TRUE(WaitFor([&] {
        return ControlText(dialog, 1002).rfind(L"Check is finished.", 0) == 0 &&
               ::IsWindowEnabled(::GetDlgItem(dialog, IDOK));
      })) << run;
      // Begin before the first file, End after the closing text.
      std::string ends;
      for (int i = 0; i < run; ++i) {
        ends += "talven check run begins (access " TALVEN_CHECKRUN_ACCESS_NAME ", mode 1)\n"
                "talven check run ends\n";
      }
      EXPECT_TRUE(WaitFor([&] { return ReadFile(dir / "calls.txt") == ends; }))
          << ReadFile(dir / "calls.txt");
    }
    PressControlKey(::GetDlgItem(dialog, IDOK), VK_ESCAPE);
  }
  ProcessResult ended = process.Wait();
  ASSERT_EQ(server.Unregister(), S_OK);
  ASSERT_NE(dialog, nullptr) << "talven.exe showed no dialog";
  EXPECT_EQ(ended.exitCode, -1);
}

TEST_F(Win32ProgramTest, ASecondInstanceIsRefused) {
  // The running instance's guard is a named mutex; a making run beside it is refused with
  // -3 and message 102 (with -VERIFY, so that no message box waits for a click). A check
  // alone takes its table's guard instead.
  HANDLE guard = ::CreateMutexW(nullptr, FALSE, L"VESTORIA_PROGRAM_CHECK");
  ASSERT_NE(guard, nullptr);
  bool ours = ::GetLastError() != ERROR_ALREADY_EXISTS;
  ProcessResult refused = Talven("-MAKE -VERIFY -INI " + Ini());
  ::CloseHandle(guard);
  ASSERT_TRUE(ours) << "another instance runs on this desktop";
  EXPECT_EQ(refused.exitCode, -3);
  EXPECT_NE(refused.out.find("This Application is already invoked."), std::string::npos)
      << refused.out;
}

// The manifest compiled into a program (resource 1 of type RT_MANIFEST), read from the file
// without starting it; empty when the program has none.
std::string ProgramManifest(const std::string& program) {
  HMODULE module = ::LoadLibraryExW(AnsiToWide(BuiltProgram(program)).c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (module == nullptr) return {};
  std::string text;
  HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  HGLOBAL loaded = found != nullptr ? ::LoadResource(module, found) : nullptr;
  const void* bytes = loaded != nullptr ? ::LockResource(loaded) : nullptr;
  if (bytes != nullptr) {
    text.assign(static_cast<const char*>(bytes), ::SizeofResource(module, found));
  }
  ::FreeLibrary(module);
  return text;
}

TEST(Win32ManifestTest, BothProgramsRunWithTheRightsOfWhoeverStartsThem) {
  // Without a requested level, Windows guesses from the file name and the version texts
  // whether a program installs something, and may ask for elevation. Each program asks to
  // run as its invoker, once, in the trust section.
  for (const char* program : {"talven", "talven-view"}) {
    const std::string manifest = ProgramManifest(program);
    ASSERT_FALSE(manifest.empty()) << program;
    const size_t trust = manifest.find("<trustInfo xmlns=\"urn:schemas-microsoft-com:asm.v3\">");
    const size_t level = manifest.find("<requestedExecutionLevel level=\"asInvoker\"");
    const size_t trustEnd = manifest.find("</trustInfo>");
    ASSERT_NE(trust, std::string::npos) << program << "\n" << manifest;
    ASSERT_NE(level, std::string::npos) << program << "\n" << manifest;
    EXPECT_LT(trust, level) << program;
    EXPECT_LT(level, trustEnd) << program;
    EXPECT_EQ(manifest.find("<requestedExecutionLevel", level + 1), std::string::npos)
        << program;
    EXPECT_NE(manifest.find("uiAccess=\"false\"", level), std::string::npos) << program;
  }
}

}  // namespace
}  // namespace talven::testing
