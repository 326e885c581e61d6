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
// crossfade. The SIMD renderer and the plain reference rendering both call these, so
// the two can only differ in the filters.
// bands = (lowL, highL, lowR, highR) from the crossover; split = (midL, airL, midR,
// airR) from the 5 kHz split of the high bands.

// The mid (the mono fold of the low bands and the mid of the high bands) and the side
// (Width, and Air above 5 kHz) of one sample.
inline void midAndSide (const float* bands, const float* split, float w, float a, float& M, float& S) noexcept
{
    const float lowL = bands[0], lowR = bands[2];
    const float midL = split[0], airL = split[1], midR = split[2], airR = split[3];

    const float ML = 0.5f * (lowL + lowR);
    M = ML + 0.5f * ((midL + airL) + (midR + airR));
    S = w * 0.5f * (midL - midR) + w * (1.0f + a) * 0.5f * (airL - airR);
}

inline void midAndSide (const float* bands, const float* split, const SampleControls& c, float& M, float& S) noexcept
{
    midAndSide (bands, split, c.values[(std::size_t) Control::width], c.values[(std::size_t) Control::air], M, S);
}

// From a sample's mid and side on: delta, output gain, mono check, the bypass crossfade.
inline void finishSample (float M, float S, float dryL, float dryR, const SampleControls& c, float& outL,
                          float& outR) noexcept
{
    const auto at = [&c] (Control k) noexcept { return c.values[(std::size_t) k]; };
    const float b = at (Control::bypass);
    const float g = at (Control::gain);
    const float d = at (Control::delta);
    const float m = at (Control::monoCheck);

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

inline void mixSample (const float* bands, const float* split, float dryL, float dryR, const SampleControls& c,
                       float& outL, float& outR) noexcept
{
    float M, S;
    midAndSide (bands, split, c, M, S);
    finishSample (M, S, dryL, dryR, c, outL, outR);
}

// Each width band's side at its width (the band widths' controls), before the guard.
inline void bandSides (const float* sideBands, const SampleControls& c, float (&sides)[3]) noexcept
{
    sides[0] = c.values[(std::size_t) Control::lowWidth] * sideBands[0];
    sides[1] = c.values[(std::size_t) Control::midWidth] * sideBands[1];
    sides[2] = c.values[(std::size_t) Control::highWidth] * sideBands[2];
}

// The mid and side the width bands give for one sample: the mid bands summed, each
// band's side (at its width) at the guard's gain for it, and both against the plain mid
// and side by the split's weight `amount` (1 once it has faded in: the bands' alone).
// (A gain of exactly 1 multiplies nothing: 1 x s is s, so without the guard the sum is
// taken of the sides alone, the same bits.)
inline void mixBands (const float* midBands, const float (&sides)[3], const float* guard, float amount, float& M,
                      float& S) noexcept
{
    const float bandMid = (midBands[0] + midBands[1]) + midBands[2];
    const float bandSide = guard != nullptr ? (guard[0] * sides[0] + guard[1] * sides[1]) + guard[2] * sides[2]
                                            : (sides[0] + sides[1]) + sides[2];
    if (amount == 1.0f)
    {
        M = bandMid;
        S = bandSide;
    }
    else if (amount != 0.0f)
    {
        M = M + amount * (bandMid - M);
        S = S + amount * (bandSide - S);
    }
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
