// The encodings of the texts the tool shows. The string table holds its Japanese texts in
// code page 932; what a person is shown is built in the platform's own text encoding, fixed
// texts and inserted values (paths, names) alike: UTF-8 on Linux, where file names are
// UTF-8; the ANSI code page on Windows, in which the system gives the tool its paths.
// Files keep their own bytes.
#pragma once

#include <cstddef>
#include <string>

namespace talven {

// Code page 932 bytes as UTF-8. A byte sequence that is not valid code page 932 becomes
// U+FFFD; nothing is dropped silently.
std::string Cp932ToUtf8(const std::string& bytes);

// Code page 932 bytes (the string table's Japanese texts) in the platform's text encoding.
// On Windows a character that the ANSI code page cannot spell becomes its default
// character; with code page 932 the bytes stay as they are.
std::string Cp932ToShown(const std::string& bytes);

// The largest n' <= n at which text (in the platform's text encoding) can be cut without
// splitting a character: UTF-8 continuation bytes, and the trail byte of a double-byte
// character of the ANSI code page, stay with their lead.
size_t ShownCharacterBoundary(const std::string& text, size_t n);

// Text in the platform's text encoding as UTF-8, for output that is UTF-8 on every system:
// as it is on Linux (bytes that are no UTF-8 stay, for the caller to escape); through the
// ANSI code page on Windows.
std::string ShownToUtf8(const std::string& text);

// A name whose bytes are no UTF-8, as UTF-8: read in the code page of the system that wrote
// it, the ANSI code page on Windows; elsewhere code page 932, the code page of the tables and
// reports that Windows systems in Japan write.
std::string LegacyNameToUtf8(const std::string& bytes);

// True when the bytes are valid UTF-8 (plain ASCII is).
bool IsValidUtf8(const std::string& bytes);

}  // namespace talven
