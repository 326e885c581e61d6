// The lane loop on SSE2, which every x86-64 processor has: the four lanes as two
// pairs of doubles (left pair, right pair).
#include "ChainKernel.h"
#include "ChainKernelQuadSse.h"
#include "ChainMix.h"

#include <emmintrin.h>

namespace VTX
{
namespace
{
// Holds lanes 0 and 1 in lo and lanes 2 and 3 in hi. The operators work on both halves alike, so
// the lane templates below can treat the pair as one vector of four.
struct Sse2Lanes
{
    __m128d lo, hi;

    // Both this load and store need p aligned to 16 bytes, with four doubles behind it; the
    // aligned SSE2 moves fault on other addresses.
    static Sse2Lanes load (const double* p) noexcept { return { _mm_load_pd (p), _mm_load_pd (p + 2) }; }
    void store (double* p) const noexcept
    {
        _mm_store_pd (p, lo);
        _mm_store_pd (p + 2, hi);
    }
    static Sse2Lanes broadcast (double d) noexcept { return { _mm_set1_pd (d), _mm_set1_pd (d) }; }
    // The conversion widens just the low two floats, so movehl first brings the upper two down:
    // (1, 2, 3, 4) gives lo = (1, 2) and hi = (3, 4).
    static Sse2Lanes fromFloat4 (__m128 f) noexcept { return { _mm_cvtps_pd (f), _mm_cvtps_pd (_mm_movehl_ps (f, f)) }; }
    // Each conversion leaves its two floats in the low half, and movelh joins them in lane order.
    static __m128 toFloat4 (Sse2Lanes v) noexcept { return _mm_movelh_ps (_mm_cvtpd_ps (v.lo), _mm_cvtpd_ps (v.hi)); }
};

inline Sse2Lanes operator+ (Sse2Lanes a, Sse2Lanes b) noexcept { return { _mm_add_pd (a.lo, b.lo), _mm_add_pd (a.hi, b.hi) }; }
inline Sse2Lanes operator- (Sse2Lanes a, Sse2Lanes b) noexcept { return { _mm_sub_pd (a.lo, b.lo), _mm_sub_pd (a.hi, b.hi) }; }
inline Sse2Lanes operator* (Sse2Lanes a, Sse2Lanes b) noexcept { return { _mm_mul_pd (a.lo, b.lo), _mm_mul_pd (a.hi, b.hi) }; }
} // namespace

#include "ChainKernelLanes.inl"

void runSse2 (LaneState& state, float* left, float* right, int numSamples, const ControlRun& controls,
              ChainTaps& taps) noexcept
{
    renderAnySlope<Sse2Lanes> (state, left, right, numSamples, controls, taps);
}

void warmSse2 (LaneState& state, const float* left, const float* right, int numSamples, bool withAir,
               const SampleControls* treeControls) noexcept
{
    warmAnySlope<Sse2Lanes> (state, left, right, numSamples, withAir, treeControls);
}
} // namespace VTX
