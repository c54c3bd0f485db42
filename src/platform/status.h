// The outcome of a file-system call: success, or the error number the system gave and the
// path the call was about.
#pragma once

#include <string>
#include <utility>

namespace talven {

class Status {
 public:
  // Success.
  Status() = default;
  // A failure: error is an errno value (the Windows backend maps the system's error onto one,
  // as the C run time does), path the file the call was about.
  static Status Error(int error, std::string path) { return Status(error, std::move(path)); }

  bool ok() const { return !failed_; }
  int error() const { return error_; }
  const std::string& path() const { return path_; }

 private:
  Status(int error, std::string path) : failed_(true), error_(error), path_(std::move(path)) {}

  bool failed_ = false;
  int error_ = 0;
  std::string path_;
};

}  // namespace talven
