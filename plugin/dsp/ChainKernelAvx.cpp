// The lane loop on AVX: the four lanes in one 256-bit register. This unit alone is
// built with -mavx (no FMA); it runs only after ChainKernel has checked that the
// processor and the OS support AVX.
#include "ChainKernel.h"
#include "ChainKernelQuadSse.h"
#include "ChainMix.h"

#include <immintrin.h>

namespace VTX
{
namespace
{
struct AvxLanes
{
    __m256d v;

    static AvxLanes load (const double* p) noexcept { return { _mm256_load_pd (p) }; }
    void store (double* p) const noexcept { _mm256_store_pd (p, v); }
    static AvxLanes broadcast (double d) noexcept { return { _mm256_set1_pd (d) }; }
    static AvxLanes fromFloat4 (__m128 f) noexcept { return { _mm256_cvtps_pd (f) }; }
    static __m128 toFloat4 (AvxLanes a) noexcept { return _mm256_cvtpd_ps (a.v); }
};

inline AvxLanes operator+ (AvxLanes a, AvxLanes b) noexcept { return { _mm256_add_pd (a.v, b.v) }; }
inline AvxLanes operator- (AvxLanes a, AvxLanes b) noexcept { return { _mm256_sub_pd (a.v, b.v) }; }
inline AvxLanes operator* (AvxLanes a, AvxLanes b) noexcept { return { _mm256_mul_pd (a.v, b.v) }; }
} // namespace

#include "ChainKernelLanes.inl"

void runAvx (LaneState& state, float* left, float* right, int numSamples, const ControlRun& controls,
             ChainTaps& taps) noexcept
{
    renderAnySlope<AvxLanes> (state, left, right, numSamples, controls, taps);
}

void warmAvx (LaneState& state, const float* left, const float* right, int numSamples, bool withAir,
              const SampleControls* treeControls) noexcept
{
    warmAnySlope<AvxLanes> (state, left, right, numSamples, withAir, treeControls);
}
} // namespace VTX
