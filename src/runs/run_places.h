// What a run checks about the files it trusts and the files it writes, before it trusts or
// writes them: the place of a baseline (its owner, who may write it and its folders), the
// place of a file to be written (the same folders, and no link at its name), and that a
// file to be written is none of the files the run measures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "resources/error_code.h"
#include "runs/run_outcome.h"

namespace talven {

struct Measurement;

// Judges the place of path for use. True when it may be trusted or written; else false,
// with code, the path that failed and the reason in *outcome.
bool PlaceAllowed(Platform& platform, const std::string& path, PlaceUse use, ErrorCode code,
                  RunOutcome* outcome);

// The files a run is going to write, each with the code that refuses it, to be compared
// with every file the run measures: a file to be written never takes the place of a listed
// file.
class OutputFiles {
 public:
  // Notes path (a full path; empty: none) as a file the run writes, refused with code.
  void Add(Platform& platform, const std::string& path, ErrorCode code);
  // True when the file that file names is one of the files to be written: the same file
  // where it was opened, else (a listed file that is not there) the same full path; *code and *path are then that output's.
  bool Names(const Measurement& file, ErrorCode* code, std::string* path) const;

 private:
  struct Output {
    std::string path;  // as the run writes it
    ErrorCode code = kOk;
    bool exists = false;  // device and inode are known
    uint64_t device = 0;
    uint64_t inode = 0;
  };
  std::vector<Output> outputs_;
};

}  // namespace talven
