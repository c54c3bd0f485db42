// libFuzzer entry of the command-line parser; the body is FuzzCommandLine in targets.cpp.
#include <cstddef>
#include <cstdint>

#include "targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return talven::fuzzing::FuzzCommandLine(data, size);
}
