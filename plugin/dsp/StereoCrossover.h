#pragma once

#include "RampedBiquad.h"

#include <array>

namespace VTX
{
// The four bands of one stereo sample.
struct CrossoverBands
{
    float lowL = 0.0f, highL = 0.0f, lowR = 0.0f, highR = 0.0f;
};

// Two-channel Linkwitz-Riley crossover of order 2, 4 or 8 (12, 24 or 48 dB/oct) built
// from cascaded RampedBiquad sections. Channel 0 is left, 1 is right. Audio thread only.
//
// Left and right sections of one position always receive the same coefficients at the
// same time, so both channels stay identical sample for sample, also while the
// frequency moves. How it moves is CrossoverGlide's rule: the coefficients always
// belong to one crossover frequency, never to a blend of two.
class StereoCrossover
{
public:
    static constexpr int maxStages = 4;

    // Quality factors per section; these exact decimals are the product's definition.
    static constexpr std::array<double, 1> q2 { 0.5 };
    static constexpr std::array<double, 2> q4 { 0.70710678, 0.70710678 };
    static constexpr std::array<double, 4> q8 { 0.5411961, 1.30656296, 0.5411961, 1.30656296 };

    // slopeIndex 0 or less: 12 dB/oct, 1: 24 dB/oct, anything else: 48 dB/oct.
    // Loads the coefficients of frequencyHz at once, states kept. (Blending the
    // coefficients of two distant frequencies makes filters that are not this
    // crossover's, and their states blow up.) Sections past the used count are left alone.
    void setup (double sampleRate, double frequencyHz, int slopeIndex) noexcept;

    // Clears all 16 sections (state and ramps, coefficients kept).
    void reset() noexcept;

    CrossoverBands processSample (float inL, float inR) noexcept
    {
        CrossoverBands out { inL, inL, inR, inR };
        for (int s = 0; s < numStages; ++s)
        {
            out.lowL = lowpass[0][(std::size_t) s].process (out.lowL);
            out.highL = highpass[0][(std::size_t) s].process (out.highL);
        }
        for (int s = 0; s < numStages; ++s)
        {
            out.lowR = lowpass[1][(std::size_t) s].process (out.lowR);
            out.highR = highpass[1][(std::size_t) s].process (out.highR);
        }
        if (invertHigh)
        {
            out.highL = -out.highL;
            out.highR = -out.highR;
        }
        return out;
    }

    using Cascade = std::array<RampedBiquad, maxStages>;
    std::array<Cascade, 2> lowpass;  // [channel][section]
    std::array<Cascade, 2> highpass; // [channel][section]
    int numStages = 2;
    bool invertHigh = false; // the single-section crossover sums flat only with the high band negated
};

// A change of slope while sound plays: the previous crossover, with its state, runs on
// beside the new one, and the bands fade from its output to the new one's over
// `length` filtered samples. Running while position < length.
struct CrossoverFade
{
    StereoCrossover from;
    int position = 0;
    int length = 0;

    bool running() const noexcept { return position < length; }
};
} // namespace VTX
