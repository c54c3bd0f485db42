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
