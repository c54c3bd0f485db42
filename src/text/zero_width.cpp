/*
 * Looks characters up by binary search in a table of ranges, and decodes UTF-8 one sequence at a
 * time.
 */
#include "text/zero_width.h"

#include <algorithm>
#include <iterator>

#include "text/utf8.h"

namespace talven {
namespace {

struct Range {
  char32_t first;
  char32_t last;
};

// Ranges must ascend without overlapping, since the lookup tests only the last one starting at or
// before c.
constexpr Range kZeroWidth[] = {
#include "text/zero_width_ranges.inc"
};

}  // namespace

bool ZeroWidth(char32_t c) {
  const Range* end = std::end(kZeroWidth);
  const Range* at = std::upper_bound(std::begin(kZeroWidth), end, c,
                                     [](char32_t value, const Range& r) { return value < r.first; });
  return at != std::begin(kZeroWidth) && c <= (at - 1)->last;
}

std::u32string DecodeUtf8(std::string_view utf8) {
  std::u32string out;
  // Each pass consumes at least one byte per code point, so this capacity suffices.
  out.reserve(utf8.size());
  while (!utf8.empty()) {
    Utf8Character c = DecodeUtf8Character(utf8);
    if (c.length == 0) {
      out.push_back(0xFFFD);
      utf8.remove_prefix(1);
    } else {
      out.push_back(c.code);
      utf8.remove_prefix(c.length);
    }
  }
  return out;
}

}  // namespace talven
