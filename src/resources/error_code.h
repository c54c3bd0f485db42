// The result of every operation of the making and checking runs: 0 for success, 1 to 18
// for a failure whose message is string 3000 + code.
#pragma once

#include <cstdint>

namespace talven {

using ErrorCode = uint16_t;

enum : ErrorCode {
  kOk = 0,
  kErrOpenCheckTable = 1,
  kErrCloseCheckTable = 2,  // no operation raises it
  kErrOpenExe = 3,
  kErrGetExeInfo = 4,
  kErrNoMemory = 5,
  kErrWriteCheckTable = 6,
  kErrOpenCheckResult = 7,
  kErrGetCheckTableInfo = 8,
  kErrViewerStart = 9,
  kErrCreateIni = 10,
  // The settings file is missing, is not a regular file, or cannot be read.
  kErrSettingsFile = 11,
  // The list holds more entries than a table's 16-bit count can carry.
  kErrTooManyFiles = 12,
  // A listed name does not fit the table's name field ([File] FilenameLength).
  kErrNameTooLong = 13,
  // The list names no file: a table of nothing would pass every check.
  kErrNoFiles = 14,
  // The person running the dialog cancelled the run; nothing it would write was committed.
  kErrCancelled = 15,
  // [CheckSum] Band is not a block size a table can carry (1 to 32767).
  kErrBadBand = 16,
  // A check's settings file lists a name that its table does not hold: the table was made
  // before the name was listed, and the file would go unchecked.
  kErrNotInTable = 17,
  // [CheckFiles] holds a key with a name that the list never reads (config/run_config.h,
  // UnreadListKey): a table made from it, or a check by it, would leave that file out.
  kErrUnreadListKey = 18,
};

}  // namespace talven
