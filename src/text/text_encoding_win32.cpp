// The conversions of text_encoding.h through the system's code-page tables. The tool's
// texts are in the ANSI code page, which the system fixes for the process.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "text/text_encoding.h"
#include "text/wide_text.h"

namespace talven {

std::string Cp932ToUtf8(const std::string& bytes) {
  return WideToUtf8(CodePageToWide(932, bytes));
}

std::string Cp932ToShown(const std::string& bytes) {
  return ConvertCodePage(932, ::GetACP(), bytes);
}

std::string ShownToUtf8(const std::string& text) {
  return WideToUtf8(CodePageToWide(::GetACP(), text));
}

std::string LegacyNameToUtf8(const std::string& bytes) { return ShownToUtf8(bytes); }

size_t ShownCharacterBoundary(const std::string& text, size_t n) {
  return CodePageCharacterBoundary(::GetACP(), text, n);
}

}  // namespace talven
