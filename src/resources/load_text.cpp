/*
 * Finds a fixed text by scanning the string table from its start; the returned pointer is the
 * table's own.
 */
#include "resources/string_table.h"

namespace talven {

const char* LoadText(Language language, int id) {
  for (size_t i = 0; i < kStringTableSize; ++i) {
    if (kStringTable[i].id == id) {
      return language == Language::kJapanese ? kStringTable[i].japanese
                                             : kStringTable[i].english;
    }
  }
  return nullptr;
}

}  // namespace talven
