// The outcome of a file-system call: success, or the kind of failure, the backend's code for
// it and the path the call was about.
#pragma once

#include <string>
#include <utility>

namespace talven {

// What went wrong, in the terms the runs and their messages need. Each backend maps its
// system's codes onto these kinds in one place.
enum class Failure {
  kNone,
  kNotFound,     // nothing is there
  kNotAFolder,   // a component on the way is no folder
  kNameTooLong,  // the path or a name in it is longer than the system takes
  kDenied,       // the user may not do it
  kNotRegular,   // a folder, a device or anything else that is not a regular file
  kLink,         // a symbolic link where none may be (on Windows a reparse point)
  kExists,       // something is there already
  kNoSpace,      // the disk is full, or a write made no progress
  kTooLarge,     // the file is larger than may be read
  kOther,
};

// A kind of failure and the backend's code for it: the error number of the system (on
// Windows of the C run time, onto which the system's own errors are mapped), which the
// messages show as a number and explain with ErrorText.
struct FailureCode {
  Failure kind = Failure::kNone;
  int code = 0;
};

// The backend's code for a kind of failure, as a system call would give it.
int NativeCode(Failure kind);

class Status {
 public:
  // Success.
  Status() = default;
  // A failure of this kind with the backend's code, about path.
  static Status Error(Failure kind, int code, std::string path) {
    return Status({kind, code}, std::move(path));
  }
  // A failure that the core finds itself: the code is the backend's for the kind.
  static Status Error(Failure kind, std::string path) {
    return Status({kind, NativeCode(kind)}, std::move(path));
  }

  bool ok() const { return failure_.kind == Failure::kNone; }
  Failure kind() const { return failure_.kind; }
  int code() const { return failure_.code; }
  const FailureCode& failure() const { return failure_; }
  const std::string& path() const { return path_; }
  // The same failure, about another path.
  Status About(std::string path) const { return Status(failure_, std::move(path)); }

 private:
  Status(FailureCode failure, std::string path)
      : failure_(failure), path_(std::move(path)) {}

  FailureCode failure_;
  std::string path_;
};

// The system's text for a failure's code (strerror; on Windows the C run time's).
std::string ErrorText(int code);

// The backend's one map of its system's error numbers (on Windows those of the
// C run time) onto a Status about path. Only the backends call it.
Status SystemError(int code, std::string path);

}  // namespace talven
