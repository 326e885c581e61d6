#pragma once

#include "ChainControls.h"

namespace VTX
{
// Internal linkage on purpose: the SIMD units include this, one of them compiled for
// AVX, and an out-of-line copy with external linkage made there could be the one the
// linker keeps for every caller, also on processors without AVX. Each unit that
// includes this gets a copy of its own instead.
namespace
{
// The chain after the filters for one sample, in float: mono fold of the low bands,
// mid/side with width and air, delta, output gain, mono check and the bypass
// crossfade. The SIMD renderer and the plain reference rendering both call this, so
// the two can only differ in the filters.
// bands = (lowL, highL, lowR, highR) from the crossover; split = (midL, airL, midR,
// airR) from the 5 kHz split of the high bands.
inline void mixSample (const float* bands, const float* split, float dryL, float dryR, const SampleControls& c,
                       float& outL, float& outR) noexcept
{
    const auto at = [&c] (Control k) noexcept { return c.values[(std::size_t) k]; };
    const float lowL = bands[0], lowR = bands[2];
    const float midL = split[0], airL = split[1], midR = split[2], airR = split[3];

    const float b = at (Control::bypass);
    const float w = at (Control::width);
    const float a = at (Control::air);
    const float g = at (Control::gain);
    const float d = at (Control::delta);
    const float m = at (Control::monoCheck);

    const float ML = 0.5f * (lowL + lowR);
    const float M = ML + 0.5f * ((midL + airL) + (midR + airR));
    const float S = w * 0.5f * (midL - midR) + w * (1.0f + a) * 0.5f * (airL - airR);
    const float L1 = M + S;
    const float R1 = M - S;
    const float L2 = (L1 - d * dryL) * g;
    const float R2 = (R1 - d * dryR) * g;
    const float C = 0.5f * (L2 + R2);
    const float L3 = L2 + m * (C - L2);
    const float R3 = R2 + m * (C - R2);
    outL = (1.0f - b) * L3 + b * dryL;
    outR = (1.0f - b) * R3 + b * dryR;
}

// Outputs below this magnitude are written as exact zeros, which also keeps denormals
// out of the host's buffer and the analysis.
constexpr float flushBelow = 1.0e-7f;

// The control values of sample i of a run.
inline SampleControls controlsAt (const ControlRun& run, int i) noexcept
{
    SampleControls c;
    for (std::size_t k = 0; k < numControls; ++k)
        c.values[k] = run.values[k][i];
    return c;
}

inline void flushTiny (float& outL, float& outR) noexcept
{
    if (__builtin_fabsf (outL) < flushBelow)
        outL = 0.0f;
    if (__builtin_fabsf (outR) < flushBelow)
        outR = 0.0f;
}
} // namespace
} // namespace VTX
