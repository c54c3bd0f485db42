// Narrow texts on POSIX systems are UTF-8.
#include "text/code_page.h"

#include <string_view>

#include "text/utf16.h"
#include "text/utf8.h"

namespace talven {

unsigned AnsiCodePage() { return kSingleByteCodePage; }

// With the code page AnsiCodePage returns here the answer is false for every byte; only 932 passed
// explicitly applies the lead-byte ranges, so 0x83 gives true and 0x41 false.
bool IsLeadByte(unsigned codePage, unsigned char byte) {
  return codePage == kCodePage932 && IsCp932LeadByte(byte);
}

bool Utf16ToNarrow(const std::u16string& text, std::string* out) {
  out->clear();
  out->reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const Utf16Character c = DecodeUtf16Character(text, i);
    if (c.length == 0) return false;  // half of a pair: no character
    AppendUtf8(c.code, out);
    i += c.length;
  }
  return true;
}

bool IsNarrowText(const std::string& bytes) {
  const std::string_view rest(bytes);
  for (size_t i = 0; i < rest.size();) {
    // The loop condition keeps substr(i) non-empty, as DecodeUtf8Character requires; a character
    // cut off at the end has length 0 too.
    const size_t length = DecodeUtf8Character(rest.substr(i)).length;
    if (length == 0) return false;
    i += length;
  }
  return true;
}

}  // namespace talven
