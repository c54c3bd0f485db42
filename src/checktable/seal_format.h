// The seal: the SHA-256 of every file of a check table and what its listing says of it,
// beside the table, in the table's record order.
//
// The file is the digest list that the system's `sha256sum -c` reads (64 lowercase hex
// digits, two blanks, the path the run opened; a path holding a backslash or a line feed is
// written with those as \\ and \n and the line starts with a backslash), so that the
// contents can be verified with no TALVEN at hand. Each digest line follows a comment line,
// which `sha256sum -c` skips (also under --strict), with the file's attributes:
//
//   # talven seal 1
//   # type=regular mode=0755 owner=0 group=0
//   3f2a...  /usr/bin/tool
//   # type=link mode=0777 owner=0 group=0 target=tool
//   3f2a...  /usr/bin/tool-alias
//
// type is what the listed path is (regular, link, directory, fifo, device, socket, other),
// mode its permission bits in octal with set-user-id, set-group-id and sticky, owner and
// group its numeric ids; a link's target comes last, escaped as a path is. On Windows mode,
// owner and group are 0 and the file's attributes (readonly, hidden, system, reparse) follow
// as attributes=a,b or attributes= where it has none.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/digest.h"
#include "platform/file_system.h"

namespace talven {

struct FileAttributes {
  std::string type = "regular";
  uint32_t mode = 0;
  uint32_t owner = 0;
  uint32_t group = 0;
  bool windows = false;     // the attributes field is written
  std::string attributes;   // Windows: "readonly,hidden" or empty
  std::string target;       // a link's target
  bool operator==(const FileAttributes&) const = default;
};

struct SealRecord {
  std::string path;  // the full path the run opened
  Sha256Digest digest{};
  FileAttributes attributes;
};

// The name of a type in a seal's attributes: regular, link, directory, fifo, device, socket
// or other.
const char* PathTypeName(PathType type);

// Appends one record's two lines.
void EncodeSealRecord(const SealRecord& record, std::string* out);
// The seal's first line.
std::string SealHead();
// Reads a whole seal back. False, with a reason in *error, for anything that is not a seal
// as EncodeSealRecord writes it: another first line, a record without its comment or digest
// line, a digest that is not 64 lowercase hex digits, a field missing or unknown, or a file
// that does not end in a line feed.
bool DecodeSeal(const std::string& bytes, std::vector<SealRecord>* records, std::string* error);

// A path as the digest line spells it: backslash and line feed escaped. *escaped is set
// when the line must start with a backslash.
std::string EscapeSealPath(const std::string& path, bool* escaped);

}  // namespace talven
