// BlockSums: the 8-bit sum of every block of a read piece, at the processor's vector width.
//
// A block's sum is the sum of its bytes modulo 256, and byte-wide additions wrap modulo 256
// exactly as that sum does: so the bytes are added lane by lane into vectors of byte lanes
// (paddb), each lane holding the sum modulo 256 of the bytes that fell in it, and the lanes
// are added at the end of the block with psadbw against zero (the lanes' sums in 64-bit
// halves, exact), of which the low byte is the block's sum. Every load is unaligned (loadu)
// and reads only bytes of the block; the bytes after the last whole vector are added one by
// one.
//
// Forms: the plain loop (every processor); SSE2 where it is the baseline (x86-64, or i686
// built with SSE2: Debian's i686 MinGW build is not, and takes the plain loop); AVX2, chosen
// at run time when the processor (and the system, which must save its registers) has it.
#include <cstddef>
#include <cstdint>

#include "checktable/block_sum_forms.h"
#include "checktable/measurement.h"
#include "platform/processor.h"

#if (defined(__x86_64__) || defined(__i386__)) && defined(__SSE2__)
#define TALVEN_BLOCK_SUMS_SSE2 1
#include <emmintrin.h>
#if defined(__GNUC__)
// GCC and Clang compile a function for AVX2 by its target attribute, without -mavx2.
#define TALVEN_BLOCK_SUMS_AVX2 1
#include <immintrin.h>
#endif
#endif

namespace talven {
namespace {

uint8_t PlainSum(const uint8_t* bytes, size_t n) {
  uint8_t sum = 0;
  for (size_t i = 0; i < n; ++i) sum = static_cast<uint8_t>(sum + bytes[i]);
  return sum;
}

void PlainSums(const uint8_t* bytes, size_t n, size_t block, uint8_t* sums) {
  for (size_t offset = 0; offset < n; offset += block) {
    *sums++ = PlainSum(bytes + offset, n - offset < block ? n - offset : block);
  }
}

#if defined(TALVEN_BLOCK_SUMS_SSE2)

// The low byte of the sum of the 16 byte lanes.
inline uint8_t LaneSum(__m128i lanes) {
  __m128i halves = _mm_sad_epu8(lanes, _mm_setzero_si128());
  halves = _mm_add_epi64(halves, _mm_unpackhi_epi64(halves, halves));
  return static_cast<uint8_t>(_mm_cvtsi128_si32(halves));
}

inline __m128i Load16(const uint8_t* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

uint8_t Sse2Sum(const uint8_t* bytes, size_t n) {
  // Four sums in flight, so that the additions do not wait for each other.
  __m128i a0 = _mm_setzero_si128(), a1 = a0, a2 = a0, a3 = a0;
  size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    a0 = _mm_add_epi8(a0, Load16(bytes + i));
    a1 = _mm_add_epi8(a1, Load16(bytes + i + 16));
    a2 = _mm_add_epi8(a2, Load16(bytes + i + 32));
    a3 = _mm_add_epi8(a3, Load16(bytes + i + 48));
  }
  for (; i + 16 <= n; i += 16) a0 = _mm_add_epi8(a0, Load16(bytes + i));
  auto sum = LaneSum(_mm_add_epi8(_mm_add_epi8(a0, a1), _mm_add_epi8(a2, a3)));
  for (; i < n; ++i) sum = static_cast<uint8_t>(sum + bytes[i]);
  return sum;
}

void Sse2Sums(const uint8_t* bytes, size_t n, size_t block, uint8_t* sums) {
  if (block < 16) {
    PlainSums(bytes, n, block, sums);
    return;
  }
  for (size_t offset = 0; offset < n; offset += block) {
    *sums++ = Sse2Sum(bytes + offset, n - offset < block ? n - offset : block);
  }
}

#endif  // TALVEN_BLOCK_SUMS_SSE2

#if defined(TALVEN_BLOCK_SUMS_AVX2)

// The whole block loop is one function, so that nothing compiled for AVX2 is inlined into
// code that runs on processors without it, and no 32-byte vector ever lives on the stack
// (GCC for 64-bit Windows cannot realign the stack for one): the four sums and the loads fit
// in registers.
__attribute__((target("avx2"))) void Avx2Sums(const uint8_t* bytes, size_t n, size_t block,
                                                uint8_t* sums) {
  if (block < 32) {
    Sse2Sums(bytes, n, block, sums);
    return;
  }
  for (size_t offset = 0; offset < n; offset += block) {
    const uint8_t* p = bytes + offset;
    const size_t length = n - offset < block ? n - offset : block;
    __m256i a0 = _mm256_setzero_si256(), a1 = a0, a2 = a0, a3 = a0;
    size_t i = 0;
    for (; i + 128 <= length; i += 128) {
      a0 = _mm256_add_epi8(a0, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i)));
      a1 = _mm256_add_epi8(a1, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 32)));
      a2 = _mm256_add_epi8(a2, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 64)));
      a3 = _mm256_add_epi8(a3, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 96)));
    }
    for (; i + 32 <= length; i += 32) {
      a0 = _mm256_add_epi8(a0, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i)));
    }
    const __m256i all = _mm256_add_epi8(_mm256_add_epi8(a0, a1), _mm256_add_epi8(a2, a3));
    __m128i lanes =
        _mm_add_epi8(_mm256_castsi256_si128(all), _mm256_extracti128_si256(all, 1));
    if (i + 16 <= length) {
      lanes = _mm_add_epi8(lanes, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)));
      i += 16;
    }
    __m128i halves = _mm_sad_epu8(lanes, _mm_setzero_si128());
    halves = _mm_add_epi64(halves, _mm_unpackhi_epi64(halves, halves));
    auto sum = static_cast<uint8_t>(_mm_cvtsi128_si32(halves));
    for (; i < length; ++i) sum = static_cast<uint8_t>(sum + p[i]);
    *sums++ = sum;
  }
}

bool HasAvx2() { return ProcessorRunsAvx2(); }

#endif  // TALVEN_BLOCK_SUMS_AVX2

// The widest form this processor runs, asked once.
block_sum_forms::Form Chosen() {
#if defined(TALVEN_BLOCK_SUMS_AVX2)
  if (HasAvx2()) return Avx2Sums;
#endif
#if defined(TALVEN_BLOCK_SUMS_SSE2)
  return Sse2Sums;
#else
  return PlainSums;
#endif
}

}  // namespace

void BlockSums(const uint8_t* bytes, size_t n, size_t block, uint8_t* sums) {
  static const block_sum_forms::Form form = Chosen();
  form(bytes, n, block, sums);
}

namespace block_sum_forms {

std::vector<NamedForm> Usable() {
  std::vector<NamedForm> forms{{"plain", PlainSums}};
#if defined(TALVEN_BLOCK_SUMS_SSE2)
  forms.push_back({"sse2", Sse2Sums});
#endif
#if defined(TALVEN_BLOCK_SUMS_AVX2)
  if (HasAvx2()) forms.push_back({"avx2", Avx2Sums});
#endif
  return forms;
}

}  // namespace block_sum_forms
}  // namespace talven
