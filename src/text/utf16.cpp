/*
 * Turns marked UTF-16 bytes into checked code units, and UTF-8 text into marked UTF-16 bytes.
 * Utf16OrderOf comes first: Utf16Units skips the mark without looking at it and reads every order
 * but little-endian as big-endian.
 */
#include "text/utf16.h"

#include <string_view>

namespace talven {

Utf16Order Utf16OrderOf(const std::string& bytes) {
  if (bytes.size() < 2) return Utf16Order::kNone;
  if (bytes[0] == '\xFF' && bytes[1] == '\xFE') return Utf16Order::kLittleEndian;
  if (bytes[0] == '\xFE' && bytes[1] == '\xFF') return Utf16Order::kBigEndian;
  return Utf16Order::kNone;
}

bool Utf16Units(const std::string& bytes, Utf16Order order, std::u16string* units) {
  if (bytes.size() % 2 != 0) return false;
  units->clear();
  units->reserve(bytes.size() / 2 - 1);
  const bool little = order == Utf16Order::kLittleEndian;
  for (size_t i = 2; i < bytes.size(); i += 2) {
    const unsigned first = static_cast<unsigned char>(bytes[i]);
    const unsigned second = static_cast<unsigned char>(bytes[i + 1]);
    // In little-endian order the bytes 42 30 give 0x3042; in big-endian order 30 42 do.
    units->push_back(static_cast<char16_t>(little ? first | (second << 8) : (first << 8) | second));
  }
  // A second pass, since the first half of a pair is judged by the unit after it.
  for (size_t i = 0; i < units->size();) {
    const size_t length = DecodeUtf16Character(*units, i).length;
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::string Utf8ToUtf16Bytes(const std::string& text, Utf16Order order) {
  std::string out;
  out.reserve(2 + text.size() * 2);
  const bool little = order == Utf16Order::kLittleEndian;
  auto put = [&](char16_t unit) {
    const char low = static_cast<char>(unit & 0xFF);
    const char high = static_cast<char>(unit >> 8);
    out.push_back(little ? low : high);
    out.push_back(little ? high : low);
  };
  put(0xFEFF);
  std::string_view rest(text);
  while (!rest.empty()) {
    const Utf8Character c = DecodeUtf8Character(rest);
    // A bad byte is skipped alone, so the loop always advances and a valid character right after
    // it is still read.
    rest.remove_prefix(c.length == 0 ? 1 : c.length);
    EncodeUtf16(c.length == 0 ? 0xFFFD : c.code, put);
  }
  return out;
}

}  // namespace talven
