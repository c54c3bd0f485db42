// The conversions of text_encoding.h through the system's code-page tables.
#include "messages/text_encoding.h"

#include "platform/win32_platform.h"

namespace talven {

std::string Cp932ToUtf8(const std::string& bytes) {
  return WideToUtf8(CodePageToWide(932, bytes));
}

}  // namespace talven
