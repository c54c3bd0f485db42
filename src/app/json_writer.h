// One JSON text written value by value: objects, arrays, strings, numbers, true, false and
// null, with ", " between the members of an object or the elements of an array and ": "
// after a member's name, on one line. The writer places the separators; the caller says
// what comes in what order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace talven {

// Turns text into a JSON string, quotes included. Valid UTF-8 passes as it is (control
// characters, '"' and '\\' escaped); each byte that is not part of a valid UTF-8 character
// becomes \uDCxx, xx its value (the lone low surrogates U+DC80 to U+DCFF), so that a name of
// any bytes can be told and taken back.
std::string JsonString(const std::string& text);

class JsonWriter {
 public:
  JsonWriter& BeginObject();
  JsonWriter& EndObject();
  JsonWriter& BeginArray();
  JsonWriter& EndArray();
  // The name of the next member of the object that is open; its value follows.
  JsonWriter& Key(const std::string& name);
  JsonWriter& String(const std::string& text);
  JsonWriter& Number(int64_t value);
  JsonWriter& Bool(bool value);
  JsonWriter& Null();

  // The text written so far.
  const std::string& Text() const { return text_; }

 private:
  // The separator before a value or a member's name, where one is due.
  void Separate();
  JsonWriter& Open(char bracket);
  JsonWriter& Close(char bracket);

  std::string text_;
  // For each object or array open, whether nothing is in it yet.
  std::vector<bool> empty_;
  bool afterKey_ = false;
};

}  // namespace talven
