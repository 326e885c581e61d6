#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace VTX
{
// Coefficients of one second-order section, already divided by a0.
struct BiquadCoefficients
{
    double b0 = 0.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
};

// The low-pass and high-pass of one crossover position: they share w0, Q, a1 and a2.
struct BiquadPair
{
    BiquadCoefficients lowpass, highpass;
};

// Cookbook low-pass and high-pass for the angular frequency w0 (radians per sample)
// and quality factor q. Trigonometry and division live here, never in process().
BiquadPair makeBiquadPair (double w0, double q);

// The same from sin (w0) and cos (w0) already at hand: a crossover's sections share
// w0, and a moving crossover sets them up every 16 samples.
BiquadPair makeBiquadPair (double sinW0, double cosW0, double q);

// w0 of frequencyHz at sampleRate, with f widened to double before the product.
double angularFrequency (double sampleRate, double frequencyHz);

// One second-order section in transposed direct form II with a linear coefficient ramp.
// Coefficients and state are double; samples in and out are float, so a cascade hands
// single-precision samples from section to section. Audio thread only.
//
// The fields are public because the chain's lane-parallel renderer loads and stores them
// as a whole around each block; nothing else writes them.
class RampedBiquad
{
public:
    // A ramp counts samples, not time: the same length at every sample rate.
    static constexpr int rampSamples = 64;

    // Uses c from the next sample on and stops any running ramp.
    void setCoefficients (const BiquadCoefficients& c) noexcept;

    // Moves linearly from the coefficients in use to c over the next 64 samples. Issued
    // during a ramp, it starts the new ramp from the coefficients reached so far.
    void rampTo (const BiquadCoefficients& c) noexcept;

    // Clears the state and stops the ramp where it is; the coefficients in use stay.
    void reset() noexcept;

    BiquadCoefficients coefficients() const noexcept { return { b0, b1, b2, a1, a2 }; }

    float process (float x) noexcept
    {
        if (rampPos < rampLength)
        {
            ++rampPos;
            const double t = (double) rampPos / (double) rampLength;
            b0 = start[0] + t * (target[0] - start[0]);
            b1 = start[1] + t * (target[1] - start[1]);
            b2 = start[2] + t * (target[2] - start[2]);
            a1 = start[3] + t * (target[3] - start[3]);
            a2 = start[4] + t * (target[4] - start[4]);
        }

        const double in = x;
        const double y = b0 * in + z1;
        z1 = b1 * in - a1 * y + z2;
        z2 = b2 * in - a2 * y;
        return (float) y;
    }

    // A section never given coefficients is all zero and outputs silence.
    double b0 = 0.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double z1 = 0.0, z2 = 0.0;
    std::array<double, 5> target {}; // b0, b1, b2, a1, a2 the ramp moves towards
    std::array<double, 5> start {};  // b0, b1, b2, a1, a2 the ramp started from
    std::int32_t rampLength = 0;     // 0 = no ramp
    std::int32_t rampPos = 0;        // samples of the ramp already done
};
} // namespace VTX
