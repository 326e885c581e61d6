/*
 * Computes matched low-pass and high-pass coefficients and hands them to a section, at once or as
 * a ramp. The setters just store values; process() interpolates while rampPos is below rampLength.
 */
#include "RampedBiquad.h"

#include <cmath>

namespace VTX
{
BiquadPair makeBiquadPair (double w0, double q)
{
    return makeBiquadPair (std::sin (w0), std::cos (w0), q);
}

BiquadPair makeBiquadPair (double sn, double cs, double q)
{
    const double alpha = sn / (2.0 * q);
    const double a0 = 1.0 + alpha;

    BiquadPair p;
    // At DC these three sum to 2(1 - cs) / a0, as does 1 + a1 + a2, so the low-pass gain there is
    // 1.
    p.lowpass.b0 = (1.0 - cs) / 2.0 / a0;
    p.lowpass.b1 = (1.0 - cs) / a0;
    p.lowpass.b2 = (1.0 - cs) / 2.0 / a0;
    p.highpass.b0 = (1.0 + cs) / 2.0 / a0;
    p.highpass.b1 = -(1.0 + cs) / a0;
    p.highpass.b2 = (1.0 + cs) / 2.0 / a0;
    p.lowpass.a1 = p.highpass.a1 = -2.0 * cs / a0;
    p.lowpass.a2 = p.highpass.a2 = (1.0 - alpha) / a0;
    return p;
}

double angularFrequency (double sampleRate, double frequencyHz)
{
    return frequencyHz * 6.283185307179586 / sampleRate;
}

void RampedBiquad::setCoefficients (const BiquadCoefficients& c) noexcept
{
    b0 = c.b0;
    b1 = c.b1;
    b2 = c.b2;
    a1 = c.a1;
    a2 = c.a2;
    // z1 and z2 stay, so the filter carries on from its present state.
    rampLength = 0;
    rampPos = 0;
}

void RampedBiquad::rampTo (const BiquadCoefficients& c) noexcept
{
    start = { b0, b1, b2, a1, a2 };
    target = { c.b0, c.b1, c.b2, c.a1, c.a2 };
    rampLength = rampSamples;
    rampPos = 0;
}

void RampedBiquad::reset() noexcept
{
    z1 = 0.0;
    z2 = 0.0;
    // Mid-ramp, this leaves the coefficients between start and target.
    rampLength = 0;
    rampPos = 0;
}
} // namespace VTX
