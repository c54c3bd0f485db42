// The sample check-run component for Windows: an in-process COM server. Each Begin and End
// goes to the Application event log under the source "TALVEN", so an operator can see when
// checks ran; where the environment variable TALVEN_CHECKRUN_RECORD names a file, each is
// also appended to that file as a line of text. A real component registers its own DLL under the same class identifier.
//
// regsvr32 talven-checkrun.dll registers it for the current user
// (HKCU\Software\Classes\CLSID\{class}\InprocServer32, apartment-threaded);
// regsvr32 /u talven-checkrun.dll removes that key again.
// The MSI (packaging/windows/talven.wxs) writes the same entries under HKLM for the
// machine instead, without calling DllRegisterServer.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <objbase.h>
#include <olectl.h>
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cwchar>
#include <new>

#include "platform/checkrun_com_win32.h"

namespace {

HMODULE g_module = nullptr;
// Objects alive and LockServer calls outstanding: the DLL may be unloaded only at 0.
std::atomic<long> g_users{0};

constexpr wchar_t kEventSource[] = L"TALVEN";

// Appends text and a line feed to the file that TALVEN_CHECKRUN_RECORD names, if any.
void RecordInFile(const wchar_t* text) {
  wchar_t path[MAX_PATH * 4];
  DWORD n = ::GetEnvironmentVariableW(L"TALVEN_CHECKRUN_RECORD", path, std::size(path));
  if (n == 0 || n >= std::size(path)) return;
  HANDLE file = ::CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  char line[256];
  int length = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, line, sizeof line - 1, nullptr,
                                     nullptr);
  if (length > 0) {
    line[length - 1] = '\n';  // in place of the terminating NUL
    DWORD written = 0;
    ::WriteFile(file, line, static_cast<DWORD>(length), &written, nullptr);
  }
  ::CloseHandle(file);
}

void Record(const wchar_t* text) {
  RecordInFile(text);
  HANDLE log = ::RegisterEventSourceW(nullptr, kEventSource);
  if (log == nullptr) return;
  const wchar_t* strings[] = {text};
  ::ReportEventW(log, EVENTLOG_INFORMATION_TYPE, 0, 1, nullptr, 1, 0, strings, nullptr);
  ::DeregisterEventSource(log);
}

class SampleCheckRun : public ITalvenCheckRun {
 public:
  SampleCheckRun() { ++g_users; }
  virtual ~SampleCheckRun() { --g_users; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, kTalvenCheckRunInterface)) {
      *out = static_cast<ITalvenCheckRun*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT STDMETHODCALLTYPE Begin(const char* accessName, LONG mode) override {
    wchar_t text[96];
    std::swprintf(text, std::size(text), L"talven check run begins (access %.9hs, mode %ld)",
                  accessName != nullptr ? accessName : "", static_cast<long>(mode));
    Record(text);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE End() override {
    Record(L"talven check run ends");
    return S_OK;
  }

 private:
  std::atomic<ULONG> references_{1};
};

class Factory : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
      *out = static_cast<IClassFactory*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // The factory is one static object: counting it would keep nothing alive.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    auto* object = new (std::nothrow) SampleCheckRun;
    if (object == nullptr) return E_OUTOFMEMORY;
    HRESULT hr = object->QueryInterface(iid, out);
    object->Release();
    return hr;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
    if (lock) {
      ++g_users;
    } else {
      --g_users;
    }
    return S_OK;
  }
};

Factory g_factory;

// HKCU\Software\Classes\CLSID\{class identifier}
bool ClassKeyPath(wchar_t* path, size_t size) {
  wchar_t guid[40];
  if (::StringFromGUID2(kTalvenCheckRunClass, guid, 40) == 0) return false;
  return std::swprintf(path, size, L"Software\\Classes\\CLSID\\%ls", guid) > 0;
}

bool SetValue(HKEY key, const wchar_t* name, const wchar_t* value) {
  auto bytes = static_cast<DWORD>((std::wcslen(value) + 1) * sizeof(wchar_t));
  return ::RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), bytes) ==
         ERROR_SUCCESS;
}

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_module = instance;
    ::DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}

HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID classId, REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (!IsEqualCLSID(classId, kTalvenCheckRunClass)) return CLASS_E_CLASSNOTAVAILABLE;
  return g_factory.QueryInterface(iid, out);
}

HRESULT STDAPICALLTYPE DllCanUnloadNow() { return g_users == 0 ? S_OK : S_FALSE; }

HRESULT STDAPICALLTYPE DllRegisterServer() {
  wchar_t modulePath[MAX_PATH * 4];
  DWORD n = ::GetModuleFileNameW(g_module, modulePath, static_cast<DWORD>(std::size(modulePath)));
  if (n == 0 || n >= std::size(modulePath)) return SELFREG_E_CLASS;
  wchar_t classKey[96];
  if (!ClassKeyPath(classKey, std::size(classKey))) return SELFREG_E_CLASS;
  wchar_t serverKey[128];
  std::swprintf(serverKey, std::size(serverKey), L"%ls\\InprocServer32", classKey);
  HKEY key = nullptr;
  if (::RegCreateKeyExW(HKEY_CURRENT_USER, serverKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS) {
    return SELFREG_E_CLASS;
  }
  bool ok = SetValue(key, nullptr, modulePath) && SetValue(key, L"ThreadingModel", L"Apartment");
  ::RegCloseKey(key);
  if (ok && ::RegOpenKeyExW(HKEY_CURRENT_USER, classKey, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
    ok = SetValue(key, nullptr, L"TALVEN sample check-run component");
    ::RegCloseKey(key);
  }
  return ok ? S_OK : SELFREG_E_CLASS;
}

HRESULT STDAPICALLTYPE DllUnregisterServer() {
  wchar_t classKey[96];
  if (!ClassKeyPath(classKey, std::size(classKey))) return SELFREG_E_CLASS;
  LSTATUS status = ::RegDeleteTreeW(HKEY_CURRENT_USER, classKey);
  return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND ? S_OK : SELFREG_E_CLASS;
}

}  // extern "C"
