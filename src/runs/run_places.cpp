/*
 * Turns a platform verdict on a path into a run's refusal, and matches measured files against the
 * run's outputs. PlaceAllowed fills the outcome only on refusal, translating the distrust through
 * RefusalOf. OutputFiles works in two steps: Add stamps an output's identity at the time of the
 * call, and Names later compares against those notes without asking the platform again.
 */
#include "runs/run_places.h"

#include "checktable/measurement.h"

namespace talven {
namespace {

Refusal RefusalOf(Distrust distrust) {
  switch (distrust) {
    case Distrust::kForeignOwner:
      return Refusal::kForeignOwner;
    case Distrust::kOthersWrite:
      return Refusal::kOthersWrite;
    case Distrust::kSymbolicLink:
      return Refusal::kSymbolicLink;
    case Distrust::kUnknown:
      return Refusal::kPlaceUnknown;
    case Distrust::kNone:
      break;
  }
  return Refusal::kNone;
}

}  // namespace

bool PlaceAllowed(Platform& platform, const std::string& path, PlaceUse use, ErrorCode code,
                  RunOutcome* outcome) {
  // An empty path means no such file is in use, so it passes with the outcome untouched.
  if (path.empty()) return true;
  const PlaceCheck check = platform.CheckPlace(path, use);
  if (check.ok()) return true;
  outcome->code = code;
  outcome->path = check.path.empty() ? path : check.path;
  outcome->refusal = RefusalOf(check.distrust);
  outcome->placeError = check.failure;
  return false;
}

void OutputFiles::Add(Platform& platform, const std::string& path, ErrorCode code) {
  if (path.empty()) return;
  Output output;
  output.path = path;
  output.code = code;
  FileStamp stamp;
  if (platform.Stamp(path, &stamp) == Presence::kFound) {
    output.exists = true;
    output.device = stamp.device;
    output.inode = stamp.inode;
  }
  outputs_.push_back(std::move(output));
}

bool OutputFiles::Names(const Measurement& file, ErrorCode* code, std::string* path) const {
  // Zero counts as opened, so an empty file is still compared by identity.
  const bool opened = file.opened.length >= 0;
  for (const Output& output : outputs_) {
    // Device and inode match a hard link or another spelling of the path, which comparing text
    // would miss.
    const bool same = opened ? output.exists && output.device == file.opened.device &&
                                   output.inode == file.opened.inode
                             : !output.exists && !file.path.empty() &&
                                   output.path == file.path;
    if (same) {
      *code = output.code;
      *path = output.path;
      return true;
    }
  }
  return false;
}

}  // namespace talven
