// The check-run component as a COM object: the interface that the program asks for and the
// sample component implements. Its slots after IUnknown's three are Begin and End, as in
// checkrun_abi.h; the class and interface identifiers are the same two GUIDs.
#pragma once

#include <windows.h>
#include <unknwn.h>

// {6B1C2E40-5A7D-4F3B-9C21-0D8E4A6F1B35}: TALVEN_CHECKRUN_CLASS_ID
inline constexpr CLSID kTalvenCheckRunClass = {
    0x6B1C2E40, 0x5A7D, 0x4F3B, {0x9C, 0x21, 0x0D, 0x8E, 0x4A, 0x6F, 0x1B, 0x35}};
// {9F4D7A12-3E68-4B0C-A5D9-72C1E0B84F6A}: TALVEN_CHECKRUN_INTERFACE_ID
inline constexpr IID kTalvenCheckRunInterface = {
    0x9F4D7A12, 0x3E68, 0x4B0C, {0xA5, 0xD9, 0x72, 0xC1, 0xE0, 0xB8, 0x4F, 0x6A}};

struct ITalvenCheckRun : public IUnknown {
  // accessName: nine upper-case ASCII letters and a NUL; mode: 1. A negative result is a
  // failure.
  virtual HRESULT STDMETHODCALLTYPE Begin(const char* accessName, LONG mode) = 0;
  // The result is not used by the program.
  virtual HRESULT STDMETHODCALLTYPE End() = 0;
};
