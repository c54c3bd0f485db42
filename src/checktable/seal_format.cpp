/*
 * Turns records into the text of a seal and back. Encoding appends two lines per record and no
 * first line, so a caller puts the head from SealHead before them. Decoding checks that head, then
 * takes the remaining lines in pairs: the attribute line is consumed field by field from its
 * front, and the digest line is split at fixed positions. Escaping keeps line feeds out of paths
 * and link targets, which is what lets the reader cut the text at each line feed.
 */
#include "checktable/seal_format.h"

#include <cstdio>
#include <cstdlib>

namespace talven {
namespace {

constexpr char kHead[] = "# talven seal 1\n";

// Reverses EscapeSealPath. On false, *out holds what was decoded before the bad escape.
bool Unescape(const std::string& text, std::string* out) {
  out->clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      *out += text[i];
      continue;
    }
    // Steps onto the character after the backslash; a backslash that ends the text has none and is
    // refused.
    if (++i == text.size()) return false;
    if (text[i] == '\\') {
      *out += '\\';
    } else if (text[i] == 'n') {
      *out += '\n';
    } else {
      return false;
    }
  }
  return true;
}

// A decimal or octal field's value; false for anything but digits of that base.
bool Number(const std::string& text, int base, uint32_t* value) {
  // 11 characters are enough for the largest 32-bit value in octal (37777777777), and no 11 digits
  // overflow the 64-bit parse below. The digit check comes first because strtoull would also take
  // leading blanks and a sign.
  if (text.empty() || text.size() > 11) return false;
  for (char c : text) {
    if (c < '0' || c > (base == 8 ? '7' : '9')) return false;
  }
  const unsigned long long parsed = std::strtoull(text.c_str(), nullptr, base);
  if (parsed > UINT32_MAX) return false;
  *value = static_cast<uint32_t>(parsed);
  return true;
}

bool KnownType(const std::string& type) {
  // A type added to PathTypeName must be added here too, or seals that hold it are refused on
  // reading.
  for (PathType known : {PathType::kRegular, PathType::kLink, PathType::kDirectory,
                         PathType::kFifo, PathType::kDevice, PathType::kSocket, PathType::kOther}) {
    if (type == PathTypeName(known)) return true;
  }
  return false;
}

bool DecodeAttributes(const std::string& line, FileAttributes* a) {
  // "# type=... mode=... owner=... group=..." then "attributes=..." (Windows) and
  // "target=..." (a link, the rest of the line).
  if (line.compare(0, 2, "# ") != 0) return false;
  std::string rest = line.substr(2);
  // Takes the named field only if it stands at the front of rest, so the order of fields is fixed.
  // From "mode=0755 owner=0" it gives "0755" and leaves "owner=0". With last set, the value runs
  // to the end of the line, blanks included, as a link target may need.
  auto field = [&rest](const char* name, std::string* value, bool last) {
    const std::string prefix = std::string(name) + "=";
    if (rest.compare(0, prefix.size(), prefix) != 0) return false;
    size_t end = last ? rest.size() : rest.find(' ', prefix.size());
    if (end == std::string::npos) end = rest.size();
    *value = rest.substr(prefix.size(), end - prefix.size());
    rest.erase(0, end < rest.size() ? end + 1 : end);
    return true;
  };
  std::string mode, owner, group;
  if (!field("type", &a->type, false) || !KnownType(a->type) || !field("mode", &mode, false) ||
      !field("owner", &owner, false) || !field("group", &group, false) ||
      !Number(mode, 8, &a->mode) || !Number(owner, 10, &a->owner) ||
      !Number(group, 10, &a->group)) {
    return false;
  }
  // The field's presence sets the flag, so "attributes=" with no value still counts as Windows.
  a->windows = rest.compare(0, 11, "attributes=") == 0;
  if (a->windows && !field("attributes", &a->attributes, false)) return false;
  a->target.clear();
  if (a->type == "link") {
    std::string target;
    if (!field("target", &target, true) || !Unescape(target, &a->target)) return false;
    return true;
  }
  return rest.empty();
}

}  // namespace

const char* PathTypeName(PathType type) {
  switch (type) {
    case PathType::kRegular:
      return "regular";
    case PathType::kLink:
      return "link";
    case PathType::kDirectory:
      return "directory";
    case PathType::kFifo:
      return "fifo";
    case PathType::kDevice:
      return "device";
    case PathType::kSocket:
      return "socket";
    case PathType::kOther:
      break;
  }
  return "other";
}

std::string EscapeSealPath(const std::string& path, bool* escaped) {
  std::string out;
  out.reserve(path.size());
  *escaped = false;
  for (char c : path) {
    if (c == '\\') {
      out += "\\\\";
      *escaped = true;
    } else if (c == '\n') {
      out += "\\n";
      *escaped = true;
    } else {
      out += c;
    }
  }
  return out;
}

std::string SealHead() { return kHead; }

void EncodeSealRecord(const SealRecord& record, std::string* out) {
  const FileAttributes& a = record.attributes;
  char numbers[64];
  // At least four octal digits: 0755 is written as "0755", not "755".
  std::snprintf(numbers, sizeof numbers, " mode=%04o owner=%u group=%u",
                static_cast<unsigned>(a.mode), static_cast<unsigned>(a.owner),
                static_cast<unsigned>(a.group));
  *out += "# type=" + a.type + numbers;
  if (a.windows) *out += " attributes=" + a.attributes;
  bool escaped = false;
  if (a.type == "link") *out += " target=" + EscapeSealPath(a.target, &escaped);
  *out += '\n';
  // This call resets escaped, so the target's escapes do not count: only the record's path decides
  // the leading backslash.
  const std::string path = EscapeSealPath(record.path, &escaped);
  if (escaped) *out += '\\';
  *out += HexDigest(record.digest) + "  " + path + "\n";
}

bool DecodeSeal(const std::string& bytes, std::vector<SealRecord>* records, std::string* error) {
  records->clear();
  if (bytes.compare(0, sizeof kHead - 1, kHead) != 0) {
    *error = "not a seal: its first line is not \"# talven seal 1\"";
    return false;
  }
  // With this check passed, the search for a line feed in next always finds one.
  if (bytes.back() != '\n') {
    *error = "the seal does not end in a line feed";
    return false;
  }
  size_t at = sizeof kHead - 1;
  size_t lineNumber = 1;
  auto next = [&](std::string* line) {
    if (at >= bytes.size()) return false;
    const size_t end = bytes.find('\n', at);
    *line = bytes.substr(at, end - at);
    at = end + 1;
    ++lineNumber;
    return true;
  };
  std::string comment, digestLine;
  while (next(&comment)) {
    SealRecord record;
    // Fixed before the digest line is read, so a missing digest line is reported at its attribute
    // line.
    const std::string where = "line " + std::to_string(lineNumber);
    if (!DecodeAttributes(comment, &record.attributes)) {
      *error = where + ": not the attributes of a file";
      return false;
    }
    if (!next(&digestLine)) {
      *error = where + ": a file's attributes without its digest line";
      return false;
    }
    const bool escaped = !digestLine.empty() && digestLine[0] == '\\';
    const std::string body = escaped ? digestLine.substr(1) : digestLine;
    // 64 digits, two blanks and at least one path character make 67. The length is tested first
    // because compare throws when its start lies past the end.
    if (body.size() < 67 || body.compare(64, 2, "  ") != 0 ||
        !ParseHexDigest(body.substr(0, 64), &record.digest)) {
      *error = "line " + std::to_string(lineNumber) + ": not a digest line";
      return false;
    }
    const std::string path = body.substr(66);
    // Without the leading backslash the path is taken literally, any backslash in it included.
    if (!escaped) {
      record.path = path;
    } else if (!Unescape(path, &record.path)) {
      *error = "line " + std::to_string(lineNumber) + ": a path escaped wrongly";
      return false;
    }
    records->push_back(std::move(record));
  }
  return true;
}

}  // namespace talven
