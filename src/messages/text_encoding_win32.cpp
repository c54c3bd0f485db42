// The conversions of text_encoding.h through the system's code-page tables.
#include "messages/text_encoding.h"

#include <windows.h>

#include "platform/win32_platform.h"

namespace talven {

std::string Cp932ToUtf8(const std::string& bytes) {
  return WideToUtf8(CodePageToWide(932, bytes));
}

bool IsValidUtf8(const std::string& bytes) {
  if (bytes.empty()) return true;
  // Overlong forms, surrogates and code points above U+10FFFF are refused as well.
  return ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(),
                               static_cast<int>(bytes.size()), nullptr, 0) > 0;
}

}  // namespace talven
