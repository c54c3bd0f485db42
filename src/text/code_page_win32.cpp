// Narrow texts on Windows are in the system's ANSI code page.
#include <windows.h>

#include "text/code_page.h"
#include "text/utf16.h"
#include "text/wide_text.h"

namespace talven {

unsigned AnsiCodePage() { return ::GetACP(); }

bool IsLeadByte(unsigned codePage, unsigned char byte) {
  if (codePage == kSingleByteCodePage) return false;
  if (codePage == kCodePage932) return IsCp932LeadByte(byte);
  return ::IsDBCSLeadByteEx(codePage, byte) != 0;
}

bool Utf16ToNarrow(const std::u16string& text, std::string* out) {
  static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide characters are UTF-16");
  const std::wstring wide(text.begin(), text.end());
  // A character the code page cannot hold would be replaced by another; a name spelt with
  // it would then name another file, or none.
  for (size_t i = 0; i < text.size();) {
    const size_t length = DecodeUtf16Character(text, i).length;
    if (length == 0) return false;  // half of a pair: no character
    i += length;
  }
  bool lossless = true;
  *out = WideToAnsi(wide, &lossless);
  return lossless;
}

bool IsNarrowText(const std::string& bytes) {
  if (bytes.empty()) return true;
  // The system says which byte sequences are characters of the code page; a file of the
  // settings size limit fits an int.
  return ::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes.data(),
                               static_cast<int>(bytes.size()), nullptr, 0) > 0;
}

}  // namespace talven
