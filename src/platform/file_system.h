// The file calls of the platform: files opened as objects that close themselves, and the
// calls that name files by path.
//
// Each operating system implements FileSystem in its backend (posix_platform.cpp,
// win32_platform.cpp); tests/memory_platform.h keeps files in memory for the unit tests and
// the fuzzers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/status.h"

namespace talven {

// A FILETIME as one number: 100-nanosecond intervals since 1601-01-01 00:00:00.
using FileTime = uint64_t;

// 100-nanosecond ticks in a second, and seconds from 1601-01-01 to 1970-01-01.
constexpr int64_t kFileTimeTicksPerSecond = 10000000;
constexpr int64_t kSecondsFrom1601To1970 = 11644473600LL;

// The FILETIME of a time counted from 1970-01-01 00:00:00 UTC:
// (seconds + 11644473600) * 10^7 + nanoseconds / 100. Returns false for a time before 1601.
inline bool UnixTimeToFileTime(int64_t seconds, int64_t nanoseconds, FileTime* time) {
  if (seconds < -kSecondsFrom1601To1970) return false;
  *time = static_cast<FileTime>(seconds + kSecondsFrom1601To1970) *
              static_cast<FileTime>(kFileTimeTicksPerSecond) +
          static_cast<FileTime>(nanoseconds / 100);
  return true;
}

// What identifies one version of a file, so that a reader can tell whether the file it
// parsed earlier is still the same.
struct FileStamp {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t size = -1;
  int64_t mtimeNs = 0;
  int64_t ctimeNs = 0;
  bool operator==(const FileStamp&) const = default;
};

// What opening a file found out about it, from the one status query the open makes.
struct FileFacts {
  int64_t length = -1;     // bytes; -1 when unknown
  FileTime lastWrite = 0;  // valid only when timeKnown
  bool timeKnown = false;  // false for a time the FILETIME cannot hold (before 1601)
  // The file's identity (device and inode; on Windows the volume and the file index), so
  // that a run can tell the file it measured from a file it is about to write.
  uint64_t device = 0;
  uint64_t inode = 0;
  // The permission bits (with set-user-id, set-group-id and sticky) and the numeric owner
  // and group; 0 on Windows, where attributes holds the file's attribute bits instead.
  uint32_t mode = 0;
  uint32_t owner = 0;
  uint32_t group = 0;
  uint32_t attributes = 0;
  bool attributesKnown = false;  // Windows: attributes was read
  // Where the open could tell without another call: the path itself names the regular
  // file, no symbolic link leads to it (POSIX).
  bool plainRegular = false;
};

// The attribute bits of FileFacts::attributes that a seal keeps (the values are Windows').
constexpr uint32_t kAttributeReadOnly = 0x1;
constexpr uint32_t kAttributeHidden = 0x2;
constexpr uint32_t kAttributeSystem = 0x4;
constexpr uint32_t kAttributeReparse = 0x400;

// What a path itself names, its last component not followed where it is a link.
enum class PathType { kRegular, kLink, kDirectory, kFifo, kDevice, kSocket, kOther };

// Whether a file is there, as far as the file system can tell.
enum class Presence { kFound, kMissing, kFailed };

// What a place is wanted for: a file to be trusted as it is read (a baseline), or a file to
// be written (replaced).
enum class PlaceUse { kRead, kWrite };

// Why a place is not one that only the running user (or root) controls.
enum class Distrust {
  kNone,          // trusted, or nothing there yet to judge
  kForeignOwner,  // a folder on the way, or the file read, is owned by another user
  kOthersWrite,   // a folder on the way (not sticky), or the file read, others may write
  kSymbolicLink,  // the file to be written is a symbolic link
  kUnknown,       // the file system could not tell (error says why)
};

// The verdict on a place: kNone, or the first folder or file on the way that failed.
struct PlaceCheck {
  Distrust distrust = Distrust::kNone;
  std::string path;  // the folder or file that failed
  FailureCode failure;  // kUnknown: the system's reason
  bool ok() const { return distrust == Distrust::kNone; }
};

// An open file. Destroying it closes it; a close whose failure matters (the writer's, which
// may lose what was written) is made with Close instead. One thread at a time uses a file;
// different files may be used from different threads at once.
class File {
 public:
  File() = default;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  // Closes the file unless Close did; a failure to close is then not reported.
  virtual ~File() = default;

  // One read of at most n bytes, retried when a signal interrupts it; *got receives the
  // count read (0 at the end of the file, and on failure).
  virtual Status Read(void* buffer, size_t n, size_t* got) = 0;
  // One write of at most n bytes, retried when a signal interrupts it; *put receives the
  // count written (0 on failure).
  virtual Status Write(const void* buffer, size_t n, size_t* put) = 0;
  // Moves the position to offset 0.
  virtual Status SeekStart() = 0;
  // Makes what was written durable (fsync; FlushFileBuffers on Windows), before the file is
  // renamed into place. A failure means the file is not safely written.
  virtual Status Sync() = 0;
  // Closes the file now. The file is closed whatever the result; every later call fails.
  virtual Status Close() = 0;
  // Where the next n bytes from the position are in memory already (read ahead), points
  // *bytes at them, valid until the next call on the file, moves the position past them and
  // returns true: what Read would have copied, without the copy. Else false, and nothing
  // changes: the bytes are to be read.
  virtual bool TakeHeld(size_t n, const uint8_t** bytes) {
    (void)n;
    *bytes = nullptr;
    return false;
  }
};

// Files opened as FileSystem::OpenRead opens them, and their first bytes read, many at once
// with few threads, so that a disk that must be waited for always has work queued. Made by
// FileSystem::StartReadAhead; one thread at a time calls it, not necessarily the same one.
// The files it gives are used like those of OpenRead: their first reads are served from
// the bytes read ahead, the rest from the file.
class ReadAhead {
 public:
  ReadAhead() = default;
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;
  // Waits for what is in flight and closes every file not taken.
  virtual ~ReadAhead() = default;

  // True while it takes another file (fewer in flight than it was made for, and not too
  // many bytes of files held that were not yet taken): Start may be called.
  virtual bool HasRoom() const = 0;
  // True while any file started is not yet taken by Finish.
  virtual bool Busy() const = 0;
  // Starts opening path (which the caller keeps unchanged until Finish gives its tag back)
  // and reading its first bytes.
  virtual void Start(uint64_t tag, const char* path) = 0;
  // Waits for the file started first of those not yet taken, so that the files come back in
  // the order they were started (a file that is slow to read holds back only those after
  // it): its tag, and what OpenRead would have given for it (the status, the file
  // positioned at its start, the facts). False when none is in flight.
  virtual bool Finish(uint64_t* tag, Status* status, std::unique_ptr<File>* file,
                      FileFacts* facts) = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // A reader of files ahead keeping at most depth of them in flight, or none where this
  // file system has no better way than OpenRead from several threads.
  virtual std::unique_ptr<ReadAhead> StartReadAhead(int depth) {
    (void)depth;
    return nullptr;
  }

  // OpenRead and the calls of the files it gives may come from several threads at once (a
  // run measures files on worker threads); an implementation keeps no state between them
  // that such calls could race on. Every file is closed when a program is started.

  // Opens a regular file for reading, positioned at its start, into *file (reset on
  // failure). A directory, or anything else that cannot be read as a file, fails
  // (Failure::kNotRegular); on POSIX systems such a path is never opened, so that a FIFO
  // cannot block and a device is not acted on (Windows refuses a directory before the
  // open, a device or a pipe after it). Where facts is given, it receives the file's
  // length, last-write time, identity and attributes as the open found them.
  virtual Status OpenRead(const std::string& path, std::unique_ptr<File>* file,
                          FileFacts* facts) = 0;
  // Starts the replacement of the file at path: creates a new, empty file under a name of
  // its own in the same directory and opens it write-only into *file; *tempPath receives its
  // name (both are reset on failure). The name has a fixed length whatever the length of
  // path's last component (platform/replacement_name.h), so any final name the file system
  // takes can be replaced.
  // The new file never carries set-user-id, set-group-id or sticky bits: it takes the
  // permission bits of the file it replaces when that is a regular file owned by the
  // running user, else read and write as the umask allows (on Windows
  // the system's defaults). Where modeFrom is not empty it names a file that must exist:
  // the new file's permission bits are then never more than its (on Windows its read-only,
  // hidden, system and archive attributes are given to the new file when it is closed).
  // Refuses when path names something that is not a regular file (a FIFO, a device, a
  // directory), a file this process may not write, or a symbolic link (Failure::kLink; on Windows a
  // reparse point), so that such a file is never replaced and nothing is written through a
  // link; and (Failure::kDenied) where CheckPlace does not let the file be written.
  // Before it makes its file it removes the temporary files that earlier replacements of
  // the same file left (a killed run): only those of this naming and of this user whose
  // process no longer runs. The new file takes the place of the old one only through
  // RenameFile, so an interrupted writer leaves the old file or none.
  virtual Status CreateReplacement(const std::string& path, const std::string& modeFrom,
                                   std::unique_ptr<File>* file, std::string* tempPath) = 0;
  // CreateReplacement with no file to take the mode from.
  Status CreateReplacement(const std::string& path, std::unique_ptr<File>* file,
                           std::string* tempPath) {
    return CreateReplacement(path, std::string(), file, tempPath);
  }
  // Renames a file onto another name, replacing what was there, and makes the rename itself
  // durable where the system can (the directory is synced; on Windows the move is written
  // through).
  virtual Status RenameFile(const std::string& from, const std::string& to) = 0;
  // Gives the file at from a second name, to (a hard link; to must not exist). Fails where
  // the file system has no such links.
  virtual Status LinkFile(const std::string& from, const std::string& to) = 0;
  // Deletes a file. Its callers remove what a failed write left, and go on whatever the
  // result.
  virtual Status Unlink(const std::string& path) = 0;

  // Identifies the present version of a file: kFound with *stamp filled, kMissing when
  // nothing is there (or a directory on the way is missing), kFailed when the file system
  // could not answer.
  virtual Presence Stamp(const std::string& path, FileStamp* stamp) = 0;

  // What path itself is, its last component not followed (lstat), into *type, and where it
  // is a link its target as the link holds it into *target (else cleared). kNotFound where
  // nothing is there. Like OpenRead it may be called from several threads at once. A file
  // system without links or special files (the memory one of the tests) says kRegular for
  // whatever it holds.
  virtual Status Describe(const std::string& path, PathType* type, std::string* target) {
    (void)path;
    *type = PathType::kRegular;
    target->clear();
    return Status();
  }

  // Judges the place of path: every folder on its way, as the links on it resolve, must be owned by the running user or by
  // root and writable by no one else, unless it is sticky and what it holds on the way is
  // owned by the running user or root. For kRead the file itself must be owned by the
  // running user or root and writable by no one else; for kWrite the file must not be a
  // symbolic link (what is there is replaced, never written through). A path with nothing
  // there is not judged past the folder that lacks it (opening it fails on its own).
  // Systems without owners on files (Windows) judge only the link rule.
  virtual PlaceCheck CheckPlace(const std::string& path, PlaceUse use) = 0;

  // The process's current directory, against which relative paths are taken, or an empty
  // text when it cannot be had.
  virtual std::string CurrentDirectory() = 0;
};

}  // namespace talven
