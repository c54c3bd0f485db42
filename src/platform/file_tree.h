// Looking into directories, for the program that builds a list of files from a tree
// (talven-list). The runs never walk a directory: they open the files a list names.
//
// Each operating system implements DirectoryReader in a file of its own
// (file_tree_posix.cpp, file_tree_win32.cpp); tests that need another one derive from it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/status.h"

namespace talven {

// What a path names.
enum class EntryKind {
  kRegular,    // a regular file
  kDirectory,  // a directory
  kLink,       // a symbolic link, not followed (on Windows any reparse point)
  kOther,      // a FIFO, a device, a socket, ...
};

class DirectoryReader {
 public:
  virtual ~DirectoryReader() = default;

  // What path names, and for a regular file its length. A final symbolic link is followed
  // when followLink is set, else reported as kLink. Fails (Failure::kNotFound) when nothing is
  // there.
  virtual Status Inspect(const std::string& path, bool followLink, EntryKind* kind,
                         int64_t* size) = 0;
  // The names of the entries of a directory, without "." and "..", in no particular order.
  // Fails when the directory cannot be read to its end.
  virtual Status List(const std::string& path, std::vector<std::string>* names) = 0;
  // A full path (as ResolveFullPath gives it) spelt as the names that List gives: on Windows,
  // whose names match in any case and in their short forms, each existing name of it as its
  // folder lists it and the drive letter in upper case, so that it compares, byte for byte,
  // with the paths of a walk; a part that does not exist stays as it is. On POSIX systems the
  // path itself.
  virtual std::string AsListed(const std::string& fullPath) = 0;
};

// The reader of this build's operating system.
std::unique_ptr<DirectoryReader> CreateNativeDirectoryReader();

}  // namespace talven
