// The ANSI code page: which bytes begin a double-byte character, and how UTF-16 text
// becomes the narrow text the tool keeps.
#pragma once

#include <string>

namespace talven {

// No double-byte characters: every byte is a character of its own (UTF-8 and the
// single-byte code pages, as far as a separator is concerned).
inline constexpr unsigned kSingleByteCodePage = 0;
inline constexpr unsigned kCodePage932 = 932;

// The code page 932 lead bytes: 0x81 to 0x9F and 0xE0 to 0xFC. The byte after one is its
// trail byte, which may be '\' (0x5C) and is never a separator then.
constexpr bool IsCp932LeadByte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// The code page narrow texts (paths, settings values) are in: on Windows the system's ANSI
// code page; on POSIX systems kSingleByteCodePage, as their texts are UTF-8, whose bytes of
// a character are all above 0x7F.
unsigned AnsiCodePage();

// True when byte begins a double-byte character of codePage. Code page 932 is known
// without asking the system, so that the Windows rules can be checked on any system; on
// Windows other code pages are asked of the system, elsewhere they have none.
bool IsLeadByte(unsigned codePage, unsigned char byte);

// UTF-16 code units (whole characters, surrogates paired) as the narrow text the tool
// keeps: UTF-8 on POSIX systems, the ANSI code page on Windows. False when a character has
// no form there; *out is then undefined.
bool Utf16ToNarrow(const std::u16string& text, std::string* out);

// Whether bytes are text of the narrow code page, every byte part of one of its characters:
// valid UTF-8 on POSIX systems; on Windows text of the ANSI code page (in code page 932 no
// lead byte without its trail, no double-byte code the code page does not define).
bool IsNarrowText(const std::string& bytes);

}  // namespace talven
