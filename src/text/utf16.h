// UTF-16: one character read from code units, one written as units, and the settings
// file's UTF-16 bytes (a byte-order mark, then units in its order). Surrogate pairs are
// joined and split here only.
#pragma once

#include <cstddef>
#include <string>

#include "text/utf8.h"

namespace talven {

struct Utf16Character {
  char32_t code = 0;
  // The units it takes: 1, or 2 for a surrogate pair; 0 for half of a pair without its
  // other half, which is no character.
  size_t length = 0;
};

// The character that starts at units[i] (i < units.size()); units are UTF-16 code units in
// any 16-bit string (std::u16string; std::wstring on Windows).
template <class Units>
Utf16Character DecodeUtf16Character(const Units& units, size_t i) {
  const auto unit = [&](size_t k) {
    return static_cast<char32_t>(static_cast<char16_t>(units[k]));
  };
  const char32_t first = unit(i);
  if (first < 0xD800 || first > 0xDFFF) return {first, 1};
  if (first <= 0xDBFF && i + 1 < units.size()) {
    const char32_t second = unit(i + 1);
    if (second >= 0xDC00 && second <= 0xDFFF) {
      return {0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00), 2};
    }
  }
  return {};
}

// Hands put the one or two code units of code, a character (no surrogate, at most
// U+10FFFF).
template <class Put>
void EncodeUtf16(char32_t code, Put put) {
  if (code >= 0x10000) {
    put(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
    put(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
  } else {
    put(static_cast<char16_t>(code));
  }
}

// UTF-16 code units as UTF-8; half of a pair becomes U+FFFD.
template <class Units>
std::string Utf16ToUtf8(const Units& units) {
  std::string out;
  out.reserve(units.size());
  for (size_t i = 0; i < units.size();) {
    const Utf16Character c = DecodeUtf16Character(units, i);
    AppendUtf8(c.length == 0 ? 0xFFFD : c.code, &out);
    i += c.length == 0 ? 1 : c.length;
  }
  return out;
}

// The byte order of UTF-16 bytes, as their byte-order mark tells it.
enum class Utf16Order { kNone, kLittleEndian, kBigEndian };

// The byte order a UTF-16 byte-order mark at the start of bytes announces; kNone without one.
Utf16Order Utf16OrderOf(const std::string& bytes);

// The code units after the mark, each a whole character or half of a surrogate pair in its
// place. False for an odd number of bytes or a half without its other half.
bool Utf16Units(const std::string& bytes, Utf16Order order, std::u16string* units);

// UTF-8 as UTF-16 bytes in order, with a mark; bytes that are no UTF-8 become U+FFFD.
std::string Utf8ToUtf16Bytes(const std::string& text, Utf16Order order);

}  // namespace talven
