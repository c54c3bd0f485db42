// The portable reader of files ahead: a small pool of I/O threads that only open files
// through a file system's OpenRead and read their first bytes, for the workers to measure.
// The reader of systems without a submission queue of their own (Windows), and of POSIX
// systems where the kernel refuses one.
#pragma once

#include <memory>

#include "platform/file_system.h"

namespace talven {

// The most bytes of a file read ahead: all of a small file; the first pieces of a large
// one, whose later reads the system's own read-ahead keeps ahead of.
constexpr size_t kReadAheadFirstBytes = 256 << 10;
// The most bytes of files opened and not yet taken that a reader holds before it takes
// more: many small files, or one large one. A worker holding several large files would
// leave the others idle at the end of a list of them.
constexpr int64_t kReadAheadBytes = 1 << 20;

// A reader of at most depth files in flight on at most threads I/O threads of its own
// (started as files come, none before the first), over fs, whose OpenRead and files must
// allow calls from several threads at once. None where no thread can be started.
std::unique_ptr<ReadAhead> StartThreadedReadAhead(FileSystem& fs, int depth, int threads);

// The I/O threads of one reader that StartReadAhead of a system without a queue of its own
// gives: each blocks on one file at a time.
constexpr int kReadAheadThreads = 4;

}  // namespace talven
