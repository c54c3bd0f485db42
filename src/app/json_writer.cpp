/*
 * Builds JSON text by appending to one string. Values, keys and opening brackets first go through
 * Separate, which reads a stack of one flag per open bracket and the mark Key leaves. Nesting and
 * key order are left to the caller; no call checks them.
 */
#include "app/json_writer.h"

#include <string_view>

#include "text/utf8.h"

namespace talven {

std::string JsonString(const std::string& text) {
  static const char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x80) {
      Utf8Character c = DecodeUtf8Character(std::string_view(text).substr(i));
      if (c.length > 0) {
        out.append(text, i, c.length);
        i += c.length;
      } else {
        out += "\\udc";
        out += kHex[byte >> 4];
        out += kHex[byte & 15];
        ++i;
      }
      continue;
    }
    if (byte == '"' || byte == '\\') {
      out += '\\';
      out += static_cast<char>(byte);
    } else if (byte < 0x20 || byte == 0x7F) {
      out += "\\u00";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += static_cast<char>(byte);
    }
    ++i;
  }
  return out + "\"";
}

void JsonWriter::Separate() {
  // Key already placed any comma before the name, so its value takes none.
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (empty_.empty()) return;
  // In [1, 2] the flag starts true: 1 gets no comma and clears it, 2 gets one.
  if (!empty_.back()) text_ += ", ";
  empty_.back() = false;
}

JsonWriter& JsonWriter::Open(char bracket) {
  // Must precede the push, since the comma belongs to the enclosing container.
  Separate();
  text_ += bracket;
  empty_.push_back(true);
  return *this;
}

JsonWriter& JsonWriter::Close(char bracket) {
  // Uncovers the parent's flag, already cleared by Open.
  if (!empty_.empty()) empty_.pop_back();
  text_ += bracket;
  return *this;
}

JsonWriter& JsonWriter::BeginObject() { return Open('{'); }
JsonWriter& JsonWriter::EndObject() { return Close('}'); }
JsonWriter& JsonWriter::BeginArray() { return Open('['); }
JsonWriter& JsonWriter::EndArray() { return Close(']'); }

JsonWriter& JsonWriter::Key(const std::string& name) {
  Separate();
  text_ += JsonString(name);
  text_ += ": ";
  afterKey_ = true;
  return *this;
}

JsonWriter& JsonWriter::String(const std::string& text) {
  Separate();
  text_ += JsonString(text);
  return *this;
}

JsonWriter& JsonWriter::Number(int64_t value) {
  Separate();
  text_ += std::to_string(value);
  return *this;
}

JsonWriter& JsonWriter::Bool(bool value) {
  Separate();
  text_ += value ? "true" : "false";
  return *this;
}

JsonWriter& JsonWriter::Null() {
  Separate();
  text_ += "null";
  return *this;
}

}  // namespace talven
