// The lane loop on processors other than x86-64 (aarch64 above all): the compiler's
// generic vector types, which GCC and clang compile to the processor's own vector
// instructions (NEON on aarch64: two pairs of doubles, as the SSE2 unit has them). The
// operations are the SSE2 unit's one for one, each an IEEE operation of its own on
// every lane (the library is built with -ffp-contract=off, so nothing is fused), so the
// outputs are those of x86-64 bit for bit.
#include "ChainKernel.h"

namespace VTX
{
namespace
{
typedef float Quad __attribute__ ((vector_size (16)));
typedef float FloatPair __attribute__ ((vector_size (8)));
typedef double DoublePair __attribute__ ((vector_size (16)));
typedef unsigned int QuadBits __attribute__ ((vector_size (16)));

inline Quad quadLoad (const float* p) noexcept
{
    Quad q;
    __builtin_memcpy (&q, p, sizeof q);
    return q;
}
inline void quadStore (float* p, Quad q) noexcept { __builtin_memcpy (p, &q, sizeof q); }
inline Quad quadSetr (float a, float b, float c, float d) noexcept { return Quad { a, b, c, d }; }
inline Quad quadZero() noexcept { return Quad { 0.0f, 0.0f, 0.0f, 0.0f }; }
inline Quad quadSplat (float f) noexcept { return Quad { f, f, f, f }; }
inline Quad quadAdd (Quad a, Quad b) noexcept { return a + b; }
inline Quad quadMul (Quad a, Quad b) noexcept { return a * b; }
inline Quad quadXor (Quad a, Quad b) noexcept { return (Quad) ((QuadBits) a ^ (QuadBits) b); }
// Lanes (1, 1, 3, 3): the high bands of (low L, high L, low R, high R).
inline Quad quadOdds (Quad q) noexcept { return __builtin_shufflevector (q, q, 1, 1, 3, 3); }

struct PortableLanes
{
    DoublePair lo, hi;

    static DoublePair pairAt (const double* p) noexcept
    {
        DoublePair d;
        __builtin_memcpy (&d, p, sizeof d);
        return d;
    }
    static PortableLanes load (const double* p) noexcept { return { pairAt (p), pairAt (p + 2) }; }
    void store (double* p) const noexcept
    {
        __builtin_memcpy (p, &lo, sizeof lo);
        __builtin_memcpy (p + 2, &hi, sizeof hi);
    }
    static PortableLanes broadcast (double d) noexcept { return { DoublePair { d, d }, DoublePair { d, d } }; }
    static PortableLanes fromFloat4 (Quad f) noexcept
    {
        return { __builtin_convertvector (__builtin_shufflevector (f, f, 0, 1), DoublePair),
                 __builtin_convertvector (__builtin_shufflevector (f, f, 2, 3), DoublePair) };
    }
    // Each double rounded to float in the current rounding mode, as cvtpd2ps does.
    static Quad toFloat4 (PortableLanes v) noexcept
    {
        const FloatPair lo = __builtin_convertvector (v.lo, FloatPair);
        const FloatPair hi = __builtin_convertvector (v.hi, FloatPair);
        return __builtin_shufflevector (lo, hi, 0, 1, 2, 3);
    }
};

inline PortableLanes operator+ (PortableLanes a, PortableLanes b) noexcept { return { a.lo + b.lo, a.hi + b.hi }; }
inline PortableLanes operator- (PortableLanes a, PortableLanes b) noexcept { return { a.lo - b.lo, a.hi - b.hi }; }
inline PortableLanes operator* (PortableLanes a, PortableLanes b) noexcept { return { a.lo * b.lo, a.hi * b.hi }; }
} // namespace
} // namespace VTX

#include "ChainMix.h"

namespace VTX
{
#include "ChainKernelLanes.inl"

void runPortable (LaneState& state, float* left, float* right, int numSamples, const ControlRun& controls,
                  ChainTaps& taps) noexcept
{
    renderAnySlope<PortableLanes> (state, left, right, numSamples, controls, taps);
}

void warmPortable (LaneState& state, const float* left, const float* right, int numSamples, bool withAir,
                   const SampleControls* treeControls) noexcept
{
    warmAnySlope<PortableLanes> (state, left, right, numSamples, withAir, treeControls);
}
} // namespace VTX
