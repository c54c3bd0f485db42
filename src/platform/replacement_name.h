// The names of the temporary files that replace a file (the check table, the report, the
// settings copy) until they are complete, shared by the backends.
//
// A temporary file lives beside the file it replaces (so that the final rename stays on one
// file system) under a name of a fixed length, whatever the length of the final name:
//
//   .talven-<name hash, 8 hex>-<process id, 8 hex>-<serial, 8 hex>.tmp   (38 bytes)
//
// The hash is that of the final file name (its last path component), so that a later run
// that replaces the same file finds the temporaries of earlier runs of it; the process id
// tells whether the run that made one still runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace talven {

inline constexpr char kReplacementPrefix[] = ".talven-";
inline constexpr char kReplacementSuffix[] = ".tmp";
// ".talven-" + 8 + "-" + 8 + "-" + 8 + ".tmp"
inline constexpr size_t kReplacementNameLength = 8 + 8 + 1 + 8 + 1 + 8 + 4;

// FNV-1a over the bytes of a file name; with foldCase, ASCII letters count as lower case
// (Windows names are so compared).
inline uint32_t ReplacementNameHash(const std::string& finalName, bool foldCase) {
  uint32_t hash = 2166136261u;
  for (char c : finalName) {
    auto byte = static_cast<unsigned char>(c);
    if (foldCase && byte >= 'A' && byte <= 'Z') byte = static_cast<unsigned char>(byte + 32);
    hash = (hash ^ byte) * 16777619u;
  }
  return hash;
}

namespace replacement_detail {
inline void AppendHex8(std::string& out, uint32_t value) {
  static const char kDigits[] = "0123456789abcdef";
  for (int shift = 28; shift >= 0; shift -= 4) out.push_back(kDigits[(value >> shift) & 0xF]);
}
inline bool ParseHex8(const std::string& text, size_t at, uint32_t* value) {
  uint32_t v = 0;
  for (size_t i = at; i < at + 8; ++i) {
    char c = text[i];
    uint32_t digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<uint32_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<uint32_t>(c - 'a' + 10);
    } else {
      return false;
    }
    v = (v << 4) | digit;
  }
  *value = v;
  return true;
}
}  // namespace replacement_detail

// The temporary name (no directory) of the serial-th replacement of finalName by process pid.
inline std::string ReplacementTempName(const std::string& finalName, bool foldCase, uint32_t pid,
                                       uint32_t serial) {
  std::string name = kReplacementPrefix;
  replacement_detail::AppendHex8(name, ReplacementNameHash(finalName, foldCase));
  name.push_back('-');
  replacement_detail::AppendHex8(name, pid);
  name.push_back('-');
  replacement_detail::AppendHex8(name, serial);
  name += kReplacementSuffix;
  return name;
}

// True when name is a temporary name that a replacement of finalName makes; *pid receives
// the id of the process that made it.
inline bool ParseReplacementTempName(const std::string& name, const std::string& finalName,
                                     bool foldCase, uint32_t* pid) {
  const size_t prefix = sizeof kReplacementPrefix - 1;
  if (name.size() != kReplacementNameLength || name.compare(0, prefix, kReplacementPrefix) != 0 ||
      name.compare(name.size() - 4, 4, kReplacementSuffix) != 0 || name[prefix + 8] != '-' ||
      name[prefix + 17] != '-') {
    return false;
  }
  uint32_t hash = 0, serial = 0;
  return replacement_detail::ParseHex8(name, prefix, &hash) &&
         hash == ReplacementNameHash(finalName, foldCase) &&
         replacement_detail::ParseHex8(name, prefix + 9, pid) &&
         replacement_detail::ParseHex8(name, prefix + 18, &serial);
}

}  // namespace talven
