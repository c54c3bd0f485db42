// What a making or checking run tells its caller: progress while it goes on, through an
// observer, and one outcome when it ends. How either is shown is the caller's business.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/run_config.h"
#include "platform/status.h"
#include "resources/error_code.h"
#include "verify/comparison.h"

namespace talven {

// Why a checked file differs beside what was compared.
enum class FileState {
  kMeasured,        // measured and compared
  kGone,            // no longer there: it differs in size, time and sums
  kPastBlockLimit,  // grown past the blocks a record carries: size and sums differ, time compared
  kLengthUnknown,   // its length read 0 but it holds bytes (a pseudo-file): size and sums differ
  kNotAFile,        // now a directory, a FIFO, a device or a socket: it differs in all three
};

// A file of the table that a check could not read (permission denied, an I/O error): it is
// neither passed nor failed, and the check goes on.
struct UncheckedFile {
  std::string path;  // as error lines name it
  ErrorCode code = kOk;  // kErrOpenExe or kErrGetExeInfo
  FailureCode failure;   // kErrOpenExe: the system's reason
};

// Why a run refused a file, beside the error code that stopped it.
enum class Refusal {
  kNone,
  kForeignOwner,     // the file, or a folder on its way, is owned by another user
  kOthersWrite,      // the file, or a folder on its way, is writable by other users
  kSymbolicLink,     // the file to be written is a symbolic link
  kPlaceUnknown,     // its place could not be judged (placeError says why)
  kListedFile,       // the file to be written is one of the listed files
  kLengthUnknown,    // a listed file holds bytes although its length read 0
};

// One checked file, and what of it differs (the comparison it is).
struct CheckedFile : Comparison {
  std::string name;  // the stored name, as the report shows it
  FileState state = FileState::kMeasured;
  // kPastBlockLimit: the smallest block size ([CheckSum] Band) that would measure it.
  int64_t neededBlockSize = 0;
  // Where the settings ask for a seal: what of it differs. Any change fails the sums column
  // (sums is then set), as the report's three columns are all it has.
  std::vector<SealChange> sealChanges;
};

enum class Verdict {
  kNone,    // no file was found to differ, and the run did not go through (or made a table)
  kPassed,  // a check went through every file, and none differs
  kFailed,  // a check found a file that differs (also when it stopped on an error later)
};

// Whether the outside component bracketed a check that asked for it.
enum class ComponentUse {
  kNotAsked,  // no plain parameter: the check runs without one
  kUsed,      // made, and its Begin succeeded
  kMissing,   // it could not be made (not installed or not registered)
  kRefused,   // its Begin returned a negative status (componentStatus)
};

struct RunOutcome {
  // kOk when the run went through; else the code that stopped it.
  ErrorCode code = kOk;
  // The file a stop concerns, as it was named (the settings file, the table, the report or
  // a listed file); empty where the stop concerns none.
  std::string path;
  Verdict verdict = Verdict::kNone;
  // A check's total, as the report's total line tells it: passed, a file differs, or
  // stopped on a code.
  Total total;
  int32_t checked = 0;  // the files a check compared
  // The check-result file a check wrote; empty where it wrote none.
  std::string reportPath;
  // The files of a check's table that were not compared because the run stopped (the file
  // it stopped on included).
  int32_t notChecked = 0;
  std::vector<CheckedFile> differing;
  // The files a check that went through its table could not read, in table order; code and
  // path are then the first one's, and notChecked their count.
  std::vector<UncheckedFile> unchecked;
  // What a caller may point out without changing anything of the run:
  // where a listed file could not be opened, the system's reason, else none;
  FailureCode openError;
  // where a listed name did not fit the table, the FilenameLength it needs, else 0;
  int32_t neededNameWidth = 0;
  // where a file had more blocks than a record carries, the Band it needs, else 0;
  int64_t neededBlockSize = 0;
  // for a check: the names of the settings file's list that its table does not hold, which
  // make it stop on kErrNotInTable (unless an unreadable file's error came first) and count
  // among the files not checked;
  std::vector<std::string> unlisted;
  // for kErrUnreadListKey: the key of the list that is never read.
  UnreadListKey unreadKey;
  // For a check of settings with [Folders]: the files found in those folders that the table
  // does not hold, named as the list names files, sorted. Each is a difference.
  std::vector<std::string> added;
  // A folder of [Folders] was not walked because this build has no reader of folders.
  bool foldersUnwalkable = false;
  // Why the file that path names was refused, where a reason beside the code is known; for
  // kPlaceUnknown the system's reason.
  Refusal refusal = Refusal::kNone;
  FailureCode placeError;
  // For a check: whether the outside component bracketed it, and where its Begin refused,
  // the status it returned. A check runs without it either way.
  ComponentUse component = ComponentUse::kNotAsked;
  int32_t componentStatus = 0;
};

// How a run goes about its work, beside what the settings file says.
struct RunOptions {
  // How many threads open and measure the listed files. 1: the run's own thread measures
  // each file when it comes to it. More: files are measured ahead of the run, which still
  // takes every result, and does everything else, in list order.
  int workers = 1;
  // Whether the outside component brackets a check (a plain parameter was given).
  bool checkRunComponent = false;
  // Set from another thread (a window's) to stop the run before its next file; none: the
  // run cannot be cancelled. A cancelled run ends with kErrCancelled and commits nothing:
  // the table and the report stay as they were.
  const std::atomic<bool>* cancel = nullptr;

  bool Cancelled() const { return cancel != nullptr && cancel->load(std::memory_order_relaxed); }
};

// The steps of a run, as its observer is told of them.
enum class Phase {
  kCopyingSettings,  // a making run writes the settings copy
  kMakingTable,      // a making run measures the listed files into its table
  kTableMade,        // a making run put its table (and the copy) in place
  kChecking,         // a check compares the files of its table
};

// Told about a run as it goes on, in the run's own terms; how any of it is shown is the
// observer's business. Called on the run's own thread.
class RunObserver {
 public:
  virtual ~RunObserver() = default;
  // The run reaches a step.
  virtual void OnPhase(Phase /*phase*/) {}
  // The run comes to file number (from 1) of total, at path, before its result is taken
  // (with workers it may be measured ahead).
  virtual void OnFile(int32_t /*number*/, int32_t /*total*/, std::string_view /*path*/) {}
  // A check compared one more file.
  virtual void OnCompared(const CheckedFile& /*file*/) {}
};

// An observer that is told nothing worth showing: a run for a script.
class QuietObserver : public RunObserver {};

}  // namespace talven
