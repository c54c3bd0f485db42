// One UTF-8 character read from the front of a run of bytes: the step that every reader of
// UTF-8 text in the tool takes, so that all of them agree on what is a character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace talven {

struct Utf8Character {
  char32_t code = 0;  // the character; 0 when none
  // The bytes it takes, 1 to 4; 0 when the bytes do not start with a whole, valid character.
  size_t length = 0;
  // The bytes end inside the character that their first byte announces: a lead byte
  // followed only by continuation bytes, fewer than it needs (a name cut at a column's
  // width). length is 0 then.
  bool truncated = false;
};

// Valid is the shortest form only, never a surrogate (U+D800 to U+DFFF), nothing beyond
// U+10FFFF: lead bytes C0, C1 and F5 to FF start nothing, and neither does a continuation
// byte (80 to BF).
// REQUIRES: bytes is not empty.
inline Utf8Character DecodeUtf8Character(std::string_view bytes) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(bytes[k]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {lead, 1, false};
  const size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                        : lead >= 0xE0 && lead <= 0xEF ? 3
                        : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                       : 0;
  if (length == 0) return {};
  char32_t code = lead & (0x7Fu >> length);
  for (size_t k = 1; k < length; ++k) {
    if (k == bytes.size()) return {0, 0, true};
    if ((byte(k) & 0xC0) != 0x80) return {};
    code = (code << 6) | (byte(k) & 0x3Fu);
  }
  // A two-byte lead of C2 or more is never overlong; the longer forms may be.
  if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
      (code >= 0xD800 && code <= 0xDFFF)) {
    return {};
  }
  return {code, length, false};
}

// The largest n' <= n at which UTF-8 text can be cut without splitting a character: the
// continuation bytes after n stay with their lead.
inline size_t Utf8CharacterBoundary(const std::string& text, size_t n) {
  if (n >= text.size()) return text.size();
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return n;
}

// Appends the UTF-8 form of code, a character (no surrogate, at most U+10FFFF).
inline void AppendUtf8(char32_t code, std::string* out) {
  auto put = [&](char32_t byte) { out->push_back(static_cast<char>(byte)); };
  if (code < 0x80) {
    put(code);
  } else if (code < 0x800) {
    put(0xC0 | (code >> 6));
    put(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    put(0xE0 | (code >> 12));
    put(0x80 | ((code >> 6) & 0x3F));
    put(0x80 | (code & 0x3F));
  } else {
    put(0xF0 | (code >> 18));
    put(0x80 | ((code >> 12) & 0x3F));
    put(0x80 | ((code >> 6) & 0x3F));
    put(0x80 | (code & 0x3F));
  }
}

}  // namespace talven
