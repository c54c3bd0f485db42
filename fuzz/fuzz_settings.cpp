// libFuzzer entry of the settings reader; the body is FuzzSettings in targets.cpp.
#include <cstddef>
#include <cstdint>

#include "targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return talven::fuzzing::FuzzSettings(data, size);
}
