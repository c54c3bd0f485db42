#include "platform/processor.h"

#if defined(__x86_64__) || defined(__i386__)
#if defined(__has_include)
#if __has_include(<sys/platform/x86.h>)
#if defined(__clang__)
// The C library's header spells its answers' type as C's _Bool, which clang's C++ lacks.
#define _Bool bool
#include <sys/platform/x86.h>
#undef _Bool
#else
#include <sys/platform/x86.h>
#endif
#define TALVEN_GLIBC_CPU_FEATURES 1
#endif
#endif
#endif

namespace talven {

bool ProcessorRunsAvx2() {
#if defined(TALVEN_GLIBC_CPU_FEATURES)
  // The C library asked the processor (and XGETBV for the saved registers) when it
  // started: reading its answer costs nothing, where asking again costs a few dozen
  // microseconds of every run's start in a virtual machine, which traps each CPUID.
  return CPU_FEATURE_ACTIVE(AVX2);
#elif defined(__x86_64__) || defined(__i386__)
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

}  // namespace talven
