#include "platform/file_io.h"


namespace talven {

Status ReadFully(File& file, void* buffer, size_t n, size_t* got) {
  auto* bytes = static_cast<uint8_t*>(buffer);
  *got = 0;
  while (*got < n) {
    size_t count = 0;
    if (Status s = file.Read(bytes + *got, n - *got, &count); !s.ok()) return s;
    if (count == 0) break;
    *got += count;
  }
  return Status();
}

Status ReadToEnd(File& file, const std::string& path, std::string* contents, size_t limit) {
  contents->clear();
  char buffer[65536];
  for (;;) {
    size_t got = 0;
    if (Status s = file.Read(buffer, sizeof buffer, &got); !s.ok()) return s;
    if (got == 0) return Status();
    contents->append(buffer, got);
    if (contents->size() > limit) return Status::Error(Failure::kTooLarge, path);
  }
}

namespace {

// One try of ReadSnapshot: kFound only for a whole, unchanged version of the file.
Presence ReadSnapshotOnce(FileSystem& fs, const std::string& path, std::string* contents,
                          FileStamp* stamp, size_t limit, bool* tooLarge) {
  *tooLarge = false;
  FileStamp before;
  Presence presence = fs.Stamp(path, &before);
  if (presence != Presence::kFound) return presence;
  FileFacts facts;
  std::unique_ptr<File> file;
  if (!fs.OpenRead(path, &file, &facts).ok()) return Presence::kFailed;
  bool whole = false;
  *tooLarge = facts.length >= 0 && static_cast<uint64_t>(facts.length) > limit;
  if (facts.length >= 0 && !*tooLarge) {
    const auto length = static_cast<size_t>(facts.length);
    contents->resize(length);
    size_t got = 0;
    whole = ReadFully(*file, contents->data(), length, &got).ok() && got == length;
  }
  file.reset();
  FileStamp after;
  if (!whole || fs.Stamp(path, &after) != Presence::kFound || !(after == before) ||
      before.size != facts.length) {
    contents->clear();
    return Presence::kFailed;
  }
  *stamp = before;
  return Presence::kFound;
}

}  // namespace

Presence ReadSnapshot(FileSystem& fs, const std::string& path, std::string* contents,
                      FileStamp* stamp, size_t limit, bool* tooLarge) {
  bool large = false;
  Presence presence = ReadSnapshotOnce(fs, path, contents, stamp, limit, &large);
  if (presence == Presence::kFailed) {
    presence = ReadSnapshotOnce(fs, path, contents, stamp, limit, &large);
  }
  if (tooLarge != nullptr) *tooLarge = presence == Presence::kFailed && large;
  return presence;
}

Status WriteFully(File& file, const void* buffer, size_t n) {
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  size_t done = 0;
  while (done < n) {
    size_t put = 0;
    if (Status s = file.Write(bytes + done, n - done, &put); !s.ok()) return s;
    // A write that makes no progress would never end; it counts as a full disk.
    if (put == 0) return Status::Error(Failure::kNoSpace, {});
    done += put;
  }
  return Status();
}

Status Replacement::Begin(FileSystem& fs, const std::string& path, const std::string& modeFrom) {
  Abandon();
  fs_ = &fs;
  path_ = path;
  Status status = fs.CreateReplacement(path, modeFrom, &file_, &tempPath_);
  if (!status.ok()) {
    file_.reset();
    tempPath_.clear();
  }
  return status;
}

Status Replacement::Close() {
  if (!file_) return Status::Error(Failure::kOther, tempPath_);
  // On disk before the rename, so that a crash after it finds the new file whole.
  Status status = file_->Sync();
  // A close that fails may have lost what was written.
  Status closed = file_->Close();
  file_.reset();
  if (status.ok()) status = closed;
  if (!status.ok()) Abandon();
  return status;
}

Status Replacement::Stage(FileSystem& fs, const std::string& path, const std::string& contents,
                          const std::string& modeFrom) {
  Status status = Begin(fs, path, modeFrom);
  if (status.ok()) status = Write(contents);
  if (status.ok()) return Close();
  Abandon();
  return status;
}

Status Replacement::Commit() {
  if (tempPath_.empty()) return Status::Error(Failure::kNotFound, path_);
  if (file_) {
    if (Status s = Close(); !s.ok()) return s;
  }
  Status status = fs_->RenameFile(tempPath_, path_);
  if (!status.ok()) fs_->Unlink(tempPath_);
  tempPath_.clear();
  return status;
}

void Replacement::Abandon() {
  file_.reset();
  if (!tempPath_.empty()) fs_->Unlink(tempPath_);
  tempPath_.clear();
}

Replacement::Then Replacement::CommitThen(const std::function<bool()>& then, bool mayMove) {
  if (!then || !pending()) return Commit().ok() ? Then::kDone : Then::kCommitFailed;
  FileSystem& fs = *fs_;
  const std::string path = path_;
  FileStamp stamp;
  const bool had = fs.Stamp(path, &stamp) != Presence::kMissing;
  // A fresh name of the replacement naming, so that a killed run's second name is cleared
  // by the next run like any unfinished file.
  std::string aside;
  bool moved = false;
  if (had) {
    std::unique_ptr<File> placeholder;
    if (fs.CreateReplacement(path, &placeholder, &aside).ok()) {
      placeholder.reset();
      if (!fs.Unlink(aside).ok() || !fs.LinkFile(path, aside).ok()) {
        moved = mayMove && fs.RenameFile(path, aside).ok();
        if (!moved) {
          fs.Unlink(aside);
          aside.clear();
        }
      }
    }
  }
  if (!Commit().ok()) {
    if (moved) {
      fs.RenameFile(aside, path);
    } else if (!aside.empty()) {
      fs.Unlink(aside);
    }
    return Then::kCommitFailed;
  }
  if (!then()) {
    if (!aside.empty()) {
      if (!fs.RenameFile(aside, path).ok()) fs.Unlink(aside);
    } else if (!had) {
      fs.Unlink(path);
    }
    return Then::kThenFailed;
  }
  if (!aside.empty()) fs.Unlink(aside);
  return Then::kDone;
}

Status ReplaceWholeFile(FileSystem& fs, const std::string& path, const std::string& contents,
                        const std::string& modeFrom) {
  Replacement replacement;
  if (Status s = replacement.Stage(fs, path, contents, modeFrom); !s.ok()) return s;
  return replacement.Commit();
}

bool SameFile(FileSystem& fs, const std::string& a, const std::string& b) {
  FileStamp first, second;
  Presence firstPresence = fs.Stamp(a, &first);
  if (firstPresence == Presence::kMissing) return false;
  Presence secondPresence = fs.Stamp(b, &second);
  if (secondPresence == Presence::kMissing) return false;
  // A name the file system cannot answer for may be the other file under another spelling:
  // the guards built on this refuse rather than replace it.
  if (firstPresence == Presence::kFailed || secondPresence == Presence::kFailed) return true;
  return first.device == second.device && first.inode == second.inode;
}

}  // namespace talven
