// The conversions between the code pages and the wide characters of the Windows system
// calls (text/wide_text.h).
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include "text/wide_text.h"

#include <windows.h>

#include "text/utf16.h"
#include "text/utf8.h"

namespace talven {
namespace {

constexpr wchar_t kReplacementCharacter = 0xFFFD;

}  // namespace

std::wstring CodePageToWide(unsigned codePage, const std::string& text) {
  std::wstring out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      out.push_back(static_cast<wchar_t>(byte));
      ++i;
      continue;
    }
    // The shortest run of bytes from here that is one character: one or two bytes in the
    // double-byte code pages (932), up to four in UTF-8.
    size_t length = 0;
    wchar_t converted[2];
    int n = 0;
    for (size_t tried = 1; tried <= 4 && i + tried <= text.size(); ++tried) {
      n = ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data() + i,
                                static_cast<int>(tried), converted, 2);
      if (n > 0) {
        length = tried;
        break;
      }
    }
    if (length == 0) {
      out.push_back(kReplacementCharacter);
      ++i;
    } else {
      out.append(converted, static_cast<size_t>(n));
      i += length;
    }
  }
  return out;
}

std::string WideToUtf8(const std::wstring& text) { return Utf16ToUtf8(text); }

std::wstring AnsiToWide(const std::string& text) { return CodePageToWide(::GetACP(), text); }

std::string WideToCodePage(unsigned codePage, const std::wstring& text, bool* lossless) {
  if (lossless != nullptr) *lossless = true;
  if (text.empty()) return {};
  // UTF-7 and UTF-8 take neither a default character nor WC_NO_BEST_FIT_CHARS: the system
  // refuses the call with either.
  const bool takesDefault = codePage != CP_UTF7 && codePage != CP_UTF8;
  // Unpaired surrogates make UTF-8 fail rather than become U+FFFD unnoticed.
  const DWORD flags =
      takesDefault ? WC_NO_BEST_FIT_CHARS : (codePage == CP_UTF8 ? WC_ERR_INVALID_CHARS : 0);
  BOOL usedDefault = FALSE;
  int n = ::WideCharToMultiByte(codePage, flags, text.data(), static_cast<int>(text.size()),
                                nullptr, 0, nullptr, takesDefault ? &usedDefault : nullptr);
  if (n <= 0) {
    if (lossless != nullptr) *lossless = false;
    return {};
  }
  std::string out(static_cast<size_t>(n), '\0');
  ::WideCharToMultiByte(codePage, flags, text.data(), static_cast<int>(text.size()), out.data(),
                        n, nullptr, nullptr);
  if (usedDefault && lossless != nullptr) *lossless = false;
  return out;
}

std::string WideToAnsi(const std::wstring& text, bool* lossless) {
  return WideToCodePage(::GetACP(), text, lossless);
}

std::string ConvertCodePage(unsigned from, unsigned to, const std::string& text) {
  if (from == to) return text;
  return WideToCodePage(to, CodePageToWide(from, text));
}

size_t CodePageCharacterBoundary(unsigned codePage, const std::string& text, size_t n) {
  if (n >= text.size()) return text.size();
  if (codePage == CP_UTF8) return Utf8CharacterBoundary(text, n);
  CPINFO info{};
  if (!::GetCPInfo(codePage, &info) || info.MaxCharSize < 2) return n;
  // A trail byte looks like a lead or a single byte: only a walk from the start tells.
  size_t at = 0;
  while (at < n) {
    const size_t length =
        ::IsDBCSLeadByteEx(codePage, static_cast<BYTE>(text[at])) && at + 1 < text.size() ? 2
                                                                                           : 1;
    if (at + length > n) break;
    at += length;
  }
  return at;
}

std::wstring Utf8ToWide(const std::string& text) {
  if (text.empty()) return {};
  // Without MB_ERR_INVALID_CHARS the system puts U+FFFD for invalid sequences.
  int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (n <= 0) return {};
  std::wstring out(static_cast<size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

}  // namespace talven
