// The lane loop's four-float type (ChainKernelLanes.inl) on x86-64: SSE's __m128 and
// its intrinsics, one for one. Included by the SSE2 and AVX units only; internal
// linkage, as everything those units compile.
#pragma once

#include <xmmintrin.h>

namespace VTX
{
namespace
{
using Quad = __m128;

__attribute__ ((always_inline)) inline Quad quadLoad (const float* p) noexcept { return _mm_load_ps (p); }
__attribute__ ((always_inline)) inline void quadStore (float* p, Quad q) noexcept { _mm_store_ps (p, q); }
__attribute__ ((always_inline)) inline Quad quadSetr (float a, float b, float c, float d) noexcept { return _mm_setr_ps (a, b, c, d); }
__attribute__ ((always_inline)) inline Quad quadZero() noexcept { return _mm_setzero_ps(); }
__attribute__ ((always_inline)) inline Quad quadSplat (float f) noexcept { return _mm_set1_ps (f); }
__attribute__ ((always_inline)) inline Quad quadAdd (Quad a, Quad b) noexcept { return _mm_add_ps (a, b); }
__attribute__ ((always_inline)) inline Quad quadMul (Quad a, Quad b) noexcept { return _mm_mul_ps (a, b); }
__attribute__ ((always_inline)) inline Quad quadXor (Quad a, Quad b) noexcept { return _mm_xor_ps (a, b); }
// Lanes (1, 1, 3, 3): the high bands of (low L, high L, low R, high R).
__attribute__ ((always_inline)) inline Quad quadOdds (Quad q) noexcept { return _mm_shuffle_ps (q, q, _MM_SHUFFLE (3, 3, 1, 1)); }
} // namespace
} // namespace VTX
