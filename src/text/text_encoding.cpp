/*
 * Checks text by taking whole characters off its front until none remain, so empty input is valid.
 */
#include "text/text_encoding.h"

#include <string_view>

#include "text/utf8.h"

namespace talven {

bool IsValidUtf8(const std::string& bytes) {
  std::string_view rest(bytes);
  while (!rest.empty()) {
    size_t length = DecodeUtf8Character(rest).length;
    if (length == 0) return false;
    rest.remove_prefix(length);
  }
  return true;
}

}  // namespace talven
