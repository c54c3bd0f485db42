/*
 * Tells by binary search in a range table whether a code point has zero width, and turns UTF-8
 * into code points, with U+FFFD standing in for malformed bytes.
 */
#include "viewer/zero_width.h"

#include <algorithm>
#include <iterator>

namespace talven {
namespace {

struct Range {
  char32_t first;
  char32_t last;
};

// Must stay sorted by first and free of overlaps, or the binary search misses ranges; both ends
// are inclusive.
constexpr Range kZeroWidth[] = {
#include "viewer/zero_width_ranges.inc"
};

}  // namespace

bool ZeroWidth(char32_t c) {
  const Range* end = std::end(kZeroWidth);
  // Finds the first range starting after c, so only the one before it can hold c; at begin there
  // is none.
  const Range* at = std::upper_bound(std::begin(kZeroWidth), end, c,
                                     [](char32_t value, const Range& r) { return value < r.first; });
  return at != std::begin(kZeroWidth) && c <= (at - 1)->last;
}

std::u32string DecodeUtf8(std::string_view utf8) {
  std::u32string out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(utf8[k]); };
    unsigned char lead = byte(i);
    // 0 marks a byte that can't lead: a stray continuation byte, C0, C1 or F5 and up.
    size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2
                    : lead >= 0xE0 && lead <= 0xEF                 ? 3
                    : lead >= 0xF0 && lead <= 0xF4                 ? 4
                                                                   : 0;
    char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1Fu : length == 3 ? lead & 0x0Fu
                                                                               : lead & 0x07u;
    bool good = length != 0 && i + length <= utf8.size();
    for (size_t k = 1; good && k < length; ++k) {
      if ((byte(i + k) & 0xC0) != 0x80) good = false;
      c = (c << 6) | (byte(i + k) & 0x3Fu);
    }
    // The shortest form only, no surrogates, nothing beyond U+10FFFF.
    if (good && ((length == 3 && c < 0x800) || (length == 4 && (c < 0x10000 || c > 0x10FFFF)) ||
                 (c >= 0xD800 && c <= 0xDFFF))) {
      good = false;
    }
    if (good) {
      out.push_back(c);
      i += length;
    } else {
      // Only one byte is skipped, so a valid character right after a broken sequence survives: E2
      // 82 41 gives U+FFFD, U+FFFD, 'A'.
      out.push_back(0xFFFD);
      ++i;
    }
  }
  return out;
}

}  // namespace talven
