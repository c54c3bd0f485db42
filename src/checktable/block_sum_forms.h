// The forms of BlockSums (measurement.h) that this build holds, for the test that compares
// each with the plain definition. Nothing else includes this header: the rest of the code
// calls BlockSums, which picks the form once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace talven::block_sum_forms {

// sums[i] = the 8-bit sum of bytes [i * block, min(n, (i + 1) * block)), for every block of
// the first n bytes. REQUIRES: block > 0.
using Form = void (*)(const uint8_t* bytes, size_t n, size_t block, uint8_t* sums);

struct NamedForm {
  const char* name;
  Form sums;
};

// The forms this build holds and this processor can run, the plain loop first; the last is
// the one BlockSums uses.
std::vector<NamedForm> Usable();

}  // namespace talven::block_sum_forms
