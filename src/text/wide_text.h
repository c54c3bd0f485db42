// Windows only: the conversions between the ANSI code page, in which the tool keeps every
// text, and the wide characters of the system calls (wide_text_win32.cpp). The backend, the
// Windows windows and the tests of the backend use them to name files as the program does.
#pragma once

#include <cstddef>
#include <string>

namespace talven {

// Text in code page codePage as UTF-16, character by character, so that every byte sequence
// that is no character of the code page becomes one U+FFFD per byte (the system's own
// conversion would put the code page's default character there, or drop it).
std::wstring CodePageToWide(unsigned codePage, const std::string& text);

// UTF-16 as UTF-8; an unpaired surrogate becomes U+FFFD.
std::string WideToUtf8(const std::wstring& text);

// Text in the ANSI code page as UTF-16. Bytes that are no character of the code page
// become U+FFFD.
std::wstring AnsiToWide(const std::string& text);

// UTF-16 in code page codePage. *lossless (where given) is cleared when a character has no
// form in the code page and was replaced. No best-fit look-alike is taken where the code
// page has default characters; UTF-8 (65001) has none and spells every character.
std::string WideToCodePage(unsigned codePage, const std::wstring& text, bool* lossless = nullptr);

// UTF-16 in the ANSI code page, as WideToCodePage.
std::string WideToAnsi(const std::wstring& text, bool* lossless = nullptr);

// Text of code page from in code page to, through UTF-16 (CodePageToWide, WideToCodePage);
// unchanged where the two are one.
std::string ConvertCodePage(unsigned from, unsigned to, const std::string& text);

// The largest n' <= n at which text in code page codePage can be cut without splitting a
// character: a double-byte character (a lead byte and its trail, which may be 0x5C) or a
// UTF-8 sequence stays whole.
size_t CodePageCharacterBoundary(unsigned codePage, const std::string& text, size_t n);

// UTF-8 as UTF-16, for the console; invalid sequences become U+FFFD.
std::wstring Utf8ToWide(const std::string& text);

}  // namespace talven
