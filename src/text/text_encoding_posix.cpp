/*
 * Converts code page 932 to UTF-8 through iconv, one buffer at a time; the shown and legacy-name
 * conversions share that loop. Shown text is already UTF-8 and passes through unchanged.
 */
#include "text/text_encoding.h"

#include <iconv.h>

#include <cerrno>

#include "text/utf8.h"

namespace talven {

std::string Cp932ToUtf8(const std::string& bytes) {
  iconv_t cd = ::iconv_open("UTF-8", "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) return bytes;
  std::string out;
  std::string input = bytes;
  char* in = input.data();
  size_t inLeft = input.size();
  char buffer[1024];
  while (inLeft > 0) {
    char* dst = buffer;
    size_t dstLeft = sizeof buffer;
    size_t rc = ::iconv(cd, &in, &inLeft, &dst, &dstLeft);
    out.append(buffer, static_cast<size_t>(dst - buffer));
    if (rc == static_cast<size_t>(-1)) {
      // A full buffer is no error: iconv has moved in and inLeft past what it converted, so the
      // next round resumes there.
      if (errno == E2BIG) continue;
      // An invalid or incomplete sequence: show a replacement character for one byte.
      out += "\xEF\xBF\xBD";
      // Without this step iconv would stop at the same byte forever.
      ++in;
      --inLeft;
    }
  }
  ::iconv_close(cd);
  return out;
}

// Linux shows UTF-8.
std::string Cp932ToShown(const std::string& bytes) { return Cp932ToUtf8(bytes); }

std::string ShownToUtf8(const std::string& text) { return text; }

std::string LegacyNameToUtf8(const std::string& bytes) { return Cp932ToUtf8(bytes); }

size_t ShownCharacterBoundary(const std::string& text, size_t n) {
  return Utf8CharacterBoundary(text, n);
}

}  // namespace talven
