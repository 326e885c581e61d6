#pragma once

#include "RampedBiquad.h"

#include <array>

namespace VTX
{
// The three width bands: low (Mono Maker to Low/Mid), mid (Low/Mid to Mid/High) and
// high (above Mid/High).
constexpr int numWidthBands = 3;

// One sample's side and mid in the three width bands.
struct BandSignals
{
    float side[numWidthBands];
    float mid[numWidthBands];
};

// The split of the width bands: fourth-order Linkwitz-Riley pairs at Low/Mid (f1) and
// Mid/High (f2), each filter two Q 0.70710678 sections, in one tree that the side and
// the mid each go through:
//     low  = AP2 (LP1 LP1 x)
//     mid  = LP2 LP2 (HP1 HP1 x)
//     high = HP2 HP2 (HP1 HP1 x)
// AP2 is the all-pass that LP2 LP2 + HP2 HP2 sums to, one section (the cookbook
// all-pass of f2, Q 0.70710678), so the three bands sum to the all-pass of both pairs,
// in phase with each other at every frequency: with the three bands at one width the
// output is the whole signal, mid and side alike, through one all-pass; left and right
// keep their balance and their phase to each other (a hard-panned source stays where it
// was), and only the bands' widths tell them apart.
//
// (A split by subtraction, bands that sum to the side itself, would leave the sound
// untouched at equal widths without any all-pass; but a band at 0 then removes only the
// part of its side in phase with its filter's output: see docs/architecture.md.)
//
// Sections are RampedBiquad's transposed direct form, double coefficients and state,
// float samples between sections as in every other filter of the chain. Audio thread
// only.
class BandSplit
{
public:
    static constexpr double q = 0.70710678;

    // The coefficients of both pairs at once (a gliding split calls this every 16
    // samples), states kept, from their prewarped frequencies omega = tan (w0 / 2)
    // (BandEdges): the cookbook sections with sin w0 = 2 omega / (1 + omega^2) and
    // cos w0 = (1 - omega^2) / (1 + omega^2). f1 above f2 is allowed: the mid band is
    // then (nearly) empty and the tree still sums to its all-pass.
    void setup (double lowMidOmega, double midHighOmega) noexcept;

    // Clears every state, coefficients kept.
    void reset() noexcept;

    BandSignals processSample (float side, float mid) noexcept;

    // One tree: each filter's two sections in the order they run.
    struct Tree
    {
        std::array<RampedBiquad, 2> lowpass1, highpass1; // the f1 pair on the input
        std::array<RampedBiquad, 2> lowpass2, highpass2; // the f2 pair on f1's high-pass
        RampedBiquad allpass2;                           // f2's all-pass on f1's low-pass
    };

    std::array<Tree, 2> trees; // [0] the side, [1] the mid
};

// The cookbook all-pass for the prewarped frequency omega and q: with sin w0 and cos w0
// as setup has them, alpha = sin w0 / (2 q), a0 = 1 + alpha: b0 = a2 = (1 - alpha) / a0,
// b1 = a1 = -2 cos w0 / a0, b2 = (1 + alpha) / a0.
BiquadCoefficients allpassAt (double omega, double q) noexcept;
} // namespace VTX
