#include "platform/file_io.h"

namespace talven {

int64_t ReadFully(Platform& platform, int fd, void* buffer, size_t n) {
  auto* bytes = static_cast<uint8_t*>(buffer);
  size_t done = 0;
  while (done < n) {
    int64_t got = platform.Read(fd, bytes + done, n - done);
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return static_cast<int64_t>(done);
}

bool ReadToEnd(Platform& platform, int fd, std::string* contents, size_t limit) {
  contents->clear();
  char buffer[65536];
  for (;;) {
    int64_t got = platform.Read(fd, buffer, sizeof buffer);
    if (got < 0) return false;
    if (got == 0) return true;
    contents->append(buffer, static_cast<size_t>(got));
    if (contents->size() > limit) return false;
  }
}

namespace {

// One try of ReadSnapshot: kFound only for a whole, unchanged version of the file.
Presence ReadSnapshotOnce(Platform& platform, const std::string& path, std::string* contents,
                          FileStamp* stamp, size_t limit) {
  FileStamp before;
  Presence presence = platform.Stamp(path, &before);
  if (presence != Presence::kFound) return presence;
  FileFacts facts;
  int fd = platform.OpenRead(path, &facts);
  if (fd < 0) return Presence::kFailed;
  bool whole = false;
  if (facts.length >= 0 && static_cast<uint64_t>(facts.length) <= limit) {
    const auto length = static_cast<size_t>(facts.length);
    contents->resize(length);
    whole = ReadFully(platform, fd, contents->data(), length) == facts.length;
  }
  platform.Close(fd);
  FileStamp after;
  if (!whole || platform.Stamp(path, &after) != Presence::kFound || !(after == before) ||
      before.size != facts.length) {
    contents->clear();
    return Presence::kFailed;
  }
  *stamp = before;
  return Presence::kFound;
}

}  // namespace

Presence ReadSnapshot(Platform& platform, const std::string& path, std::string* contents,
                      FileStamp* stamp, size_t limit) {
  Presence presence = ReadSnapshotOnce(platform, path, contents, stamp, limit);
  if (presence == Presence::kFailed) {
    presence = ReadSnapshotOnce(platform, path, contents, stamp, limit);
  }
  return presence;
}

bool WriteFully(Platform& platform, int fd, const void* buffer, size_t n) {
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  size_t done = 0;
  while (done < n) {
    int64_t put = platform.Write(fd, bytes + done, n - done);
    if (put <= 0) return false;
    done += static_cast<size_t>(put);
  }
  return true;
}

bool SameFile(Platform& platform, const std::string& a, const std::string& b) {
  FileStamp first, second;
  Presence firstPresence = platform.Stamp(a, &first);
  if (firstPresence == Presence::kMissing) return false;
  Presence secondPresence = platform.Stamp(b, &second);
  if (secondPresence == Presence::kMissing) return false;
  // A name the file system cannot answer for may be the other file under another spelling:
  // the guards built on this refuse rather than replace it.
  if (firstPresence == Presence::kFailed || secondPresence == Presence::kFailed) return true;
  return first.device == second.device && first.inode == second.inode;
}

}  // namespace talven
