// Narrow texts on POSIX systems are UTF-8.
#include "text/code_page.h"

#include "text/utf8.h"

namespace talven {

unsigned AnsiCodePage() { return kSingleByteCodePage; }

bool IsLeadByte(unsigned codePage, unsigned char byte) {
  return codePage == kCodePage932 && IsCp932LeadByte(byte);
}

bool Utf16ToNarrow(const std::u16string& text, std::string* out) {
  out->clear();
  out->reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      return false;  // half of a pair: no character
    }
    AppendUtf8(c, out);
  }
  return true;
}

}  // namespace talven
