// The string table: every fixed text the tool shows or writes, in English and Japanese.
#pragma once

#include <cstddef>

namespace talven {

enum class Language { kEnglish, kJapanese };

struct StringEntry {
  int id;
  const char* english;   // ASCII
  const char* japanese;  // code page 932 bytes
};

extern const StringEntry kStringTable[];
extern const size_t kStringTableSize;

// The text of a string id in a language, as bytes of that language's code page; nullptr
// for an id the table does not hold.
const char* LoadText(Language language, int id);

}  // namespace talven
