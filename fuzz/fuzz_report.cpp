// libFuzzer entry of the check-result decoder; the body is FuzzReport in targets.cpp.
#include <cstddef>
#include <cstdint>

#include "targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return talven::fuzzing::FuzzReport(data, size);
}
