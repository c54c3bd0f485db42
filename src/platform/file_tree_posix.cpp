/*
 * Answers each question about a path with fresh stat, lstat or readdir calls and keeps nothing
 * between them, so a result holds only for the moment it was taken.
 */
#include "platform/file_tree.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace talven {
namespace {

class PosixDirectoryReader : public DirectoryReader {
 public:
  Status Inspect(const std::string& path, bool followLink, EntryKind* kind,
                 int64_t* size) override {
    struct stat st;
    // stat goes through every link to the end, so a link whose target is gone fails here; kLink
    // can come out only of lstat.
    int result = followLink ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
    if (result != 0) return SystemError(errno, path);
    *size = 0;
    // Directories and links have an st_size too, but theirs is not passed on: *size stays 0.
    if (S_ISREG(st.st_mode)) {
      *kind = EntryKind::kRegular;
      *size = static_cast<int64_t>(st.st_size);
    } else if (S_ISDIR(st.st_mode)) {
      *kind = EntryKind::kDirectory;
    } else if (S_ISLNK(st.st_mode)) {
      *kind = EntryKind::kLink;
    } else {
      *kind = EntryKind::kOther;
    }
    return {};
  }

  Status List(const std::string& path, std::vector<std::string>* names) override {
    names->clear();
    DIR* dir = ::opendir(path.c_str());
    if (dir == nullptr) return SystemError(errno, path);
    for (;;) {
      // readdir tells its end from a failure only through errno.
      errno = 0;
      struct dirent* entry = ::readdir(dir);
      if (entry == nullptr) break;
      // Whole names are compared, so hidden entries such as ".profile" are listed.
      if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) {
        continue;
      }
      // Copied at once, because the next readdir may overwrite the entry.
      names->emplace_back(entry->d_name);
    }
    // Saved before closedir, which may change errno; 0 means the end was reached.
    int error = errno;
    ::closedir(dir);
    if (error != 0) {
      // Names read before the failure are dropped, so a partial list is never handed out.
      names->clear();
      return SystemError(error, path);
    }
    return {};
  }

  std::string AsListed(const std::string& fullPath) override { return fullPath; }
};

}  // namespace

std::unique_ptr<DirectoryReader> CreateNativeDirectoryReader() {
  return std::make_unique<PosixDirectoryReader>();
}

}  // namespace talven
