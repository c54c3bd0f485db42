#include "platform/processor.h"

namespace talven {

bool ProcessorRunsAvx2() {
#if defined(__x86_64__) || defined(__i386__)
  // Also true only where the system saves the AVX registers (libgcc checks XGETBV).
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

}  // namespace talven
