// The one map of the C library's errno values onto the kinds of failure, and back:
// SystemError, NativeCode and ErrorText of both backends. The POSIX backend's calls give
// errno values; the Windows backend gives those of its C run time, and maps the system's
// own errors onto them first (win32_platform.cpp, WindowsError).
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "platform/status.h"

namespace talven {
namespace {

Failure KindOfCode(int code) {
  switch (code) {
    case ENOENT:
      return Failure::kNotFound;
    case ENOTDIR:
      return Failure::kNotAFolder;
    case ENAMETOOLONG:
      return Failure::kNameTooLong;
    case EACCES:
    case EPERM:
      return Failure::kDenied;
    case EISDIR:
      return Failure::kNotRegular;
    case ELOOP:
      return Failure::kLink;
    case EEXIST:
      return Failure::kExists;
    case ENOSPC:
      return Failure::kNoSpace;
    case EFBIG:
      return Failure::kTooLarge;
    default:
      return Failure::kOther;
  }
}

}  // namespace

Status SystemError(int code, std::string path) {
  return Status::Error(KindOfCode(code), code, std::move(path));
}

int NativeCode(Failure kind) {
  switch (kind) {
    case Failure::kNone:
      return 0;
    case Failure::kNotFound:
      return ENOENT;
    case Failure::kNotAFolder:
      return ENOTDIR;
    case Failure::kNameTooLong:
      return ENAMETOOLONG;
    case Failure::kDenied:
      return EACCES;
    case Failure::kNotRegular:
      return EISDIR;
    case Failure::kLink:
      return ELOOP;
    case Failure::kExists:
      return EEXIST;
    case Failure::kNoSpace:
      return ENOSPC;
    case Failure::kTooLarge:
      return EFBIG;
    case Failure::kOther:
      break;
  }
  return EIO;
}

std::string ErrorText(int code) { return std::strerror(code); }

}  // namespace talven
