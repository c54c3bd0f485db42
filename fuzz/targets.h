// The bodies of the fuzz targets: one function per input parser. The libFuzzer programs
// (fuzz_*.cpp) call them, and the replay test of talven_tests runs every file of the seed
// corpus through the same functions, so a corpus file checks exactly what it was found by.
//
// Each function returns 0. A broken invariant throws InvariantBroken, which libFuzzer
// reports as a crash and the replay test as a failure naming the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace talven::fuzzing {

class InvariantBroken : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// The settings reader: ProfileFile and its lookups, ParseProfileInt, TrimBlanks,
// CopyProfileText, LoadRunConfig, and the deletions of StripSettingsCopy.
int FuzzSettings(const uint8_t* data, size_t size);
// The check-table reader over a Session on the in-memory platform. The first byte chooses
// the name width; the rest is the table. An empty input has no table.
int FuzzCheckTable(const uint8_t* data, size_t size);
// The check-result decoder and its encoder.
int FuzzReport(const uint8_t* data, size_t size);
// The command-line parser; NUL bytes separate the arguments.
int FuzzCommandLine(const uint8_t* data, size_t size);

struct FuzzTarget {
  const char* name;  // also the name of its corpus folder, fuzz/corpus/<name>
  int (*run)(const uint8_t* data, size_t size);
};

inline constexpr FuzzTarget kFuzzTargets[] = {
    {"settings", FuzzSettings},
    {"check_table", FuzzCheckTable},
    {"report", FuzzReport},
    {"command_line", FuzzCommandLine},
};

}  // namespace talven::fuzzing
