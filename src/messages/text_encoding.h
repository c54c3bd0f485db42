// Conversions between the code page of the string table and UTF-8, which is what a person
// sees on Linux (the dialog, message boxes, the terminal). Files keep their own bytes.
#pragma once

#include <string>

namespace talven {

// Code page 932 bytes as UTF-8. A byte sequence that is not valid code page 932 becomes
// U+FFFD; nothing is dropped silently.
std::string Cp932ToUtf8(const std::string& bytes);

// True when the bytes are valid UTF-8 (plain ASCII is).
bool IsValidUtf8(const std::string& bytes);

}  // namespace talven
