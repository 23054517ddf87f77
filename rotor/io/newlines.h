// The number of newlines in a stretch of bytes, for the threaded reader,
// which counts every line of a large frame before it parses them. Internal
// to the library.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace rotor::detail {

// std::count compiles to a byte at a time here, a third of the speed of
// reading the file; sixteen bytes at a time it costs next to nothing.
inline std::size_t count_newlines(const char* p, std::size_t size) {
  std::size_t n = 0;
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i newline = _mm_set1_epi8('\n');
  while (i + 16 <= size) {
    // Each byte of `hits` counts up to 255 newlines, then the bytes are
    // added up.
    __m128i hits = _mm_setzero_si128();
    const std::size_t stop = size - i >= 255 * 16 ? i + 255 * 16 : size - 15;
    for (; i < stop; i += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      hits = _mm_sub_epi8(hits, _mm_cmpeq_epi8(bytes, newline));
    }
    const __m128i sums = _mm_sad_epu8(hits, _mm_setzero_si128());
    n += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
         static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums)));
  }
#endif
  for (; i < size; ++i) {
    n += p[i] == '\n' ? 1 : 0;
  }
  return n;
}

}  // namespace rotor::detail
