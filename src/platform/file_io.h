// Whole reads and writes over a file's single calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/platform.h"

namespace talven {

// Reads until n bytes are in or the file ends; *got receives the count read (less than n
// only at the end of the file). Fails when a read fails.
Status ReadFully(File& file, void* buffer, size_t n, size_t* got);

// Reads an open file from its present position to its end into *contents. Fails when a read
// fails, or (Failure::kTooLarge) when the file holds more than limit bytes.
Status ReadToEnd(File& file, const std::string& path, std::string* contents,
                 size_t limit = SIZE_MAX);

// Reads a whole regular file as one consistent version: exactly the length its open
// reported, between two stamps of the path that must agree with each other and with that
// length. A read that ends early, fails, or overlaps a change of the file (an editor saving,
// a deployment rewriting it in place) is tried once more; if the second try fails as well,
// the result is kFailed, never a shorter text. kMissing when nothing is there; kFound with
// *contents and *stamp filled otherwise. A file longer than limit bytes is kFailed, and
// *tooLarge, where given, tells whether that was why.
Presence ReadSnapshot(FileSystem& fs, const std::string& path, std::string* contents,
                      FileStamp* stamp, size_t limit, bool* tooLarge = nullptr);

// Writes all n bytes. Fails when a write fails or makes no progress.
Status WriteFully(File& file, const void* buffer, size_t n);

// A file that is to replace the one at a path: made beside it under a name of its own
// (FileSystem::CreateReplacement), written, made durable and closed, and put in place by
// Commit; until then the file at the path is as it was. One that is not committed is
// removed when it is abandoned or destroyed, so that a run can put several files in place
// only once all of them are made.
class Replacement {
 public:
  Replacement() = default;
  ~Replacement() { Abandon(); }
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;

  // Starts the file beside path (one started before is abandoned first); modeFrom as
  // CreateReplacement takes it (empty: none).
  Status Begin(FileSystem& fs, const std::string& path, const std::string& modeFrom = {});
  // The open file, from Begin until Close, Commit or Abandon.
  File& file() { return *file_; }
  // Writes all of bytes at the file's position.
  Status Write(const std::string& bytes) { return WriteFully(*file_, bytes.data(), bytes.size()); }
  // Makes what was written durable and closes the file (closed whatever the result); a
  // failure abandons the replacement.
  Status Close();
  // Begin, Write and Close: the whole file contents staged beside path, a failure leaving
  // no new file.
  Status Stage(FileSystem& fs, const std::string& path, const std::string& contents,
               const std::string& modeFrom = {});
  // Closes the file where it is still open and renames it onto its path; a failure removes
  // it.
  Status Commit();
  // How CommitThen ended.
  enum class Then { kDone, kCommitFailed, kThenFailed };
  // Commit, then what must follow it (a file that belongs with this one), so that the two
  // change together: while then runs, the file this one replaces keeps a second name of the
  // replacement naming (a hard link; where the file system has none and mayMove is set, the
  // old file moves there for the moment of the rename), and a then that fails puts it back,
  // or removes the new file where there was none. Without a then, just Commit.
  Then CommitThen(const std::function<bool()>& then, bool mayMove);
  // Closes and removes the file, if any.
  void Abandon();
  // True from a Begin that succeeded until Commit or Abandon.
  bool pending() const { return !tempPath_.empty(); }

 private:
  FileSystem* fs_ = nullptr;
  std::string path_;
  std::string tempPath_;
  std::unique_ptr<File> file_;  // open until Close
};

// Writes contents as the file at path (a Replacement staged and committed), so that an
// existing file is replaced only once the new one is complete; a failure leaves the old
// file as it was. modeFrom as CreateReplacement takes it.
Status ReplaceWholeFile(FileSystem& fs, const std::string& path, const std::string& contents,
                        const std::string& modeFrom);

// True when both paths name one existing file, by whatever spelling or link, and also when
// neither is missing but the file system cannot tell for one of them (a failed stat), so that
// a guard that refuses to write over a file it must keep refuses then as well.
bool SameFile(FileSystem& fs, const std::string& a, const std::string& b);

}  // namespace talven
