// The portable reader of files ahead: a small pool of I/O threads that only open files
// through a file system's OpenRead and read their first bytes, for the workers to measure.
// The reader of systems without a submission queue of their own (Windows), and of POSIX
// systems where the kernel refuses one.
#pragma once

#include <chrono>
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

// An open and first read that took this long waited for the disk: the files after it are
// handed to the I/O threads. One whose records and bytes are in memory takes microseconds.
constexpr std::chrono::microseconds kReadAheadSlowOpen{50};

// A reader of at most depth files in flight on at most threads I/O threads of its own, over
// fs, whose OpenRead and files must allow calls from several threads at once. Its owner
// opens each file itself when it comes to it while the files are quick to open (no I/O
// thread is started); once one took slowOpen or longer, the files are handed to the I/O
// threads as they are started (a thread started only where none is idle), until 64 in a row
// were quick again.
std::unique_ptr<ReadAhead> StartThreadedReadAhead(FileSystem& fs, int depth, int threads,
                                                  std::chrono::microseconds slowOpen =
                                                      kReadAheadSlowOpen);

// The I/O threads of one reader that StartReadAhead of a system without a queue of its own
// gives: each blocks on one file at a time.
constexpr int kReadAheadThreads = 4;

}  // namespace talven
