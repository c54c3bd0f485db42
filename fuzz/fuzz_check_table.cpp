// libFuzzer entry of the check-table reader; the body is FuzzCheckTable in targets.cpp.
#include <cstddef>
#include <cstdint>

#include "targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return talven::fuzzing::FuzzCheckTable(data, size);
}
