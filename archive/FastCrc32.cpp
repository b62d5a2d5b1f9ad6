#include "archive/FastCrc32.h"

#include <zlib.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TARVIK_FOLDED_CRC 1
#endif

namespace {

#ifdef TARVIK_FOLDED_CRC

#define FOLDING __attribute__((target("pclmul,sse2")))

FOLDING inline __m128i Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

FOLDING inline __m128i Constants(const uint64_t* pair) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(pair));
}

// x carried 128 bits further along, and the next 16 bytes added.
FOLDING inline __m128i Fold(__m128i x, __m128i k, __m128i next) {
  return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x11), _mm_clmulepi64_si128(x, k, 0x00)), next);
}

// Folds 64 bytes at a time, then 16, then reduces to 32 bits (Intel's
// "Fast CRC Computation for Generic Polynomials Using PCLMULQDQ", with the
// constants of the bit-reflected CRC-32 polynomial). count is a multiple of
// 16 and at least 64; crc and the result are the inverted register, as the
// table steps keep it.
FOLDING uint32_t FoldedCrc32(const uint8_t* buf, size_t count, uint32_t crc) {
  alignas(16) static const uint64_t k1k2[] = {0x0154442bd4, 0x01c6e41596};
  alignas(16) static const uint64_t k3k4[] = {0x01751997d0, 0x00ccaa009e};
  alignas(16) static const uint64_t k5k0[] = {0x0163cd6124, 0x0000000000};
  alignas(16) static const uint64_t poly[] = {0x01db710641, 0x01f7011641};

  __m128i x1 = _mm_xor_si128(Load(buf), _mm_cvtsi32_si128(static_cast<int>(crc)));
  __m128i x2 = Load(buf + 16), x3 = Load(buf + 32), x4 = Load(buf + 48);
  __m128i k = Constants(k1k2);
  for (buf += 64, count -= 64; count >= 64; buf += 64, count -= 64) {
    x1 = Fold(x1, k, Load(buf));
    x2 = Fold(x2, k, Load(buf + 16));
    x3 = Fold(x3, k, Load(buf + 32));
    x4 = Fold(x4, k, Load(buf + 48));
  }
  k = Constants(k3k4);
  x1 = Fold(Fold(Fold(x1, k, x2), k, x3), k, x4);
  for (; count >= 16; buf += 16, count -= 16) x1 = Fold(x1, k, Load(buf));

  // 128 bits to 64, then Barrett's reduction to 32.
  const __m128i low32 = _mm_setr_epi32(~0, 0, ~0, 0);
  x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(x1, k, 0x10));
  k = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(k5k0));
  x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, low32), k, 0x00), _mm_srli_si128(x1, 4));
  k = Constants(poly);
  __m128i r = _mm_clmulepi64_si128(_mm_and_si128(x1, low32), k, 0x10);
  r = _mm_clmulepi64_si128(_mm_and_si128(r, low32), k, 0x00);
  x1 = _mm_xor_si128(x1, r);
  return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(x1, 4)));
}

bool CanFold() {
  static const bool can = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse2");
  return can;
}

#endif

}  // namespace

uint32_t Crc32(uint32_t crc, const void* data, size_t count) {
  const auto* bytes = static_cast<const uint8_t*>(data);
#ifdef TARVIK_FOLDED_CRC
  if (count >= 64 && CanFold()) {
    const size_t folded = count & ~size_t{15};
    crc = ~FoldedCrc32(bytes, folded, ~crc);
    bytes += folded;
    count -= folded;
  }
#endif
  return static_cast<uint32_t>(crc32_z(crc, bytes, count));
}
