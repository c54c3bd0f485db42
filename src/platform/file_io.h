// Whole reads and writes over the platform's single calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace talven {

// Reads until n bytes are in or the file ends. Returns the count read (less than n only
// at the end of the file), or -1 when a read fails.
int64_t ReadFully(Platform& platform, int fd, void* buffer, size_t n);

// Reads an open file from its present position to its end into *contents. Returns false when
// a read fails, or when the file holds more than limit bytes.
bool ReadToEnd(Platform& platform, int fd, std::string* contents, size_t limit = SIZE_MAX);

// Reads a whole regular file as one consistent version: exactly the length its open
// reported, between two stamps of the path that must agree with each other and with that
// length. A read that ends early, fails, or overlaps a change of the file (an editor saving,
// a deployment rewriting it in place) is tried once more; if the second try fails as well,
// the result is kFailed, never a shorter text. kMissing when nothing is there; kFound with
// *contents and *stamp filled otherwise. A file longer than limit bytes is kFailed.
Presence ReadSnapshot(Platform& platform, const std::string& path, std::string* contents,
                      FileStamp* stamp, size_t limit);

// Writes all n bytes. Returns false when a write fails or stops short.
bool WriteFully(Platform& platform, int fd, const void* buffer, size_t n);

// True when both paths name one existing file, by whatever spelling or link, and also when
// neither is missing but the file system cannot tell for one of them (a failed stat), so that
// a guard that refuses to write over a file it must keep refuses then as well.
bool SameFile(Platform& platform, const std::string& a, const std::string& b);

}  // namespace talven
