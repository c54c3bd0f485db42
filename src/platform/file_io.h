// Whole reads and writes over a file's single calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/platform.h"

namespace talven {

// Reads until n bytes are in or the file ends; *got receives the count read (less than n
// only at the end of the file). Fails when a read fails.
Status ReadFully(File& file, void* buffer, size_t n, size_t* got);

// Reads an open file from its present position to its end into *contents. Fails when a read
// fails, or (EFBIG) when the file holds more than limit bytes.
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

// Writes contents into a file opened by CreateReplacement, makes it durable and closes it
// (the file is closed whatever the result): all that a replacement needs before its rename.
Status WriteAndClose(std::unique_ptr<File> file, const std::string& contents);

// WriteAndClose, then renames the file from tempPath onto path; on any failure removes
// tempPath.
Status CommitReplacement(FileSystem& fs, std::unique_ptr<File> file, const std::string& tempPath,
                         const std::string& path, const std::string& contents);

// Writes contents as a new file beside path, through CreateReplacement (the new file's mode
// never more than modeFrom's), WriteAndClose, and leaves it there under its own name
// (*tempPath) for RenameFile to put in place or Unlink to remove; path itself is not
// touched. A failure leaves no new file.
Status StageWholeFile(FileSystem& fs, const std::string& path, const std::string& contents,
                      const std::string& modeFrom, std::string* tempPath);

// A whole file written beside its place (StageWholeFile) and not yet in it: it
// takes the place of the old file only when committed, and is removed when it goes
// uncommitted, so that a run can put several files in place only once all of them are made.
class StagedFile {
 public:
  explicit StagedFile(FileSystem& fs) : fs_(fs) {}
  ~StagedFile() { Abandon(); }
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  // Writes contents beside path; a file staged before is abandoned first.
  Status Stage(const std::string& path, const std::string& contents, const std::string& modeFrom);
  // Renames the staged file onto its path (removing it when that fails).
  Status Commit();
  // Removes the staged file, if any.
  void Abandon();
  // True while a file is staged and not yet committed or abandoned.
  bool staged() const { return !temp_.empty(); }

 private:
  FileSystem& fs_;
  std::string path_;
  std::string temp_;
};

// Writes contents as the file at path (StageWholeFile, then RenameFile), so that an existing
// file is replaced only once the new one is complete; a failure leaves the old file as it
// was.
Status ReplaceWholeFile(FileSystem& fs, const std::string& path, const std::string& contents,
                        const std::string& modeFrom);

// True when both paths name one existing file, by whatever spelling or link, and also when
// neither is missing but the file system cannot tell for one of them (a failed stat), so that
// a guard that refuses to write over a file it must keep refuses then as well.
bool SameFile(FileSystem& fs, const std::string& a, const std::string& b);

}  // namespace talven
