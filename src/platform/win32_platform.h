// What the Windows backend offers besides the Platform interface: the conversions between
// the ANSI code page, in which the tool keeps every text, and the wide characters of the
// system calls. Tests of the backend use them to name files as the program does.
#pragma once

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

// UTF-16 in the ANSI code page. *lossless (where given) is cleared when a character has no
// form in the code page and was replaced.
std::string WideToAnsi(const std::wstring& text, bool* lossless = nullptr);

// UTF-8 as UTF-16, for the console; invalid sequences become U+FFFD.
std::wstring Utf8ToWide(const std::string& text);

}  // namespace talven
