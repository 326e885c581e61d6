/*
 * Cuts side and mid into three bands through two filter trees. setup turns the two prewarped
 * frequencies into one set of coefficients and loads it into both trees, so side and mid get the
 * same phase shift; processSample then runs one sample through each tree. The filter states carry
 * over between calls until reset clears them.
 */
#include "BandSplit.h"

#include <cmath>

namespace VTX
{
namespace
{
float cascade (std::array<RampedBiquad, 2>& filter, float x) noexcept
{
    return filter[1].process (filter[0].process (x));
}

void load (std::array<RampedBiquad, 2>& filter, const BiquadCoefficients& c) noexcept
{
    for (auto& section : filter)
        section.setCoefficients (c);
}
// Half-angle identities that spare a gliding split the trigonometric calls: omega 1, a quarter of
// the rate, gives sine 1 and cosine 0.
double sinOf (double omega) noexcept { return 2.0 * omega / (1.0 + omega * omega); }
double cosOf (double omega) noexcept { return (1.0 - omega * omega) / (1.0 + omega * omega); }

BiquadPair pairAt (double omega) noexcept
{
    return makeBiquadPair (sinOf (omega), cosOf (omega), BandSplit::q);
}
} // namespace

BiquadCoefficients allpassAt (double omega, double q) noexcept
{
    const double sn = sinOf (omega), cs = cosOf (omega);
    const double alpha = sn / (2.0 * q);
    const double a0 = 1.0 + alpha;
    BiquadCoefficients c;
    // The numerator is the denominator in reverse order, which holds the gain at 1 and alters only
    // the phase.
    c.b0 = (1.0 - alpha) / a0;
    c.b1 = -2.0 * cs / a0;
    c.b2 = (1.0 + alpha) / a0;
    c.a1 = -2.0 * cs / a0;
    c.a2 = (1.0 - alpha) / a0;
    return c;
}

void BandSplit::setup (double lowMidOmega, double midHighOmega) noexcept
{
    const auto pair1 = pairAt (lowMidOmega), pair2 = pairAt (midHighOmega);
    const auto allpass2 = allpassAt (midHighOmega, q);
    for (auto& tree : trees)
    {
        load (tree.lowpass1, pair1.lowpass);
        load (tree.highpass1, pair1.highpass);
        load (tree.lowpass2, pair2.lowpass);
        load (tree.highpass2, pair2.highpass);
        tree.allpass2.setCoefficients (allpass2);
    }
}

void BandSplit::reset() noexcept
{
    for (auto& tree : trees)
    {
        for (auto* filter : { &tree.lowpass1, &tree.highpass1, &tree.lowpass2, &tree.highpass2 })
            for (auto& section : *filter)
                section.reset();
        tree.allpass2.reset();
    }
}

BandSignals BandSplit::processSample (float side, float mid) noexcept
{
    BandSignals out;
    const float in[2] = { side, mid };
    for (int t = 0; t < 2; ++t)
    {
        auto& tree = trees[(std::size_t) t];
        const float low = cascade (tree.lowpass1, in[t]);
        const float high = cascade (tree.highpass1, in[t]);
        float* bands = t == 0 ? out.side : out.mid;
        // The low band skips the second pair, so the all-pass gives it the phase shift the other
        // two pick up there.
        bands[0] = tree.allpass2.process (low);
        bands[1] = cascade (tree.lowpass2, high);
        bands[2] = cascade (tree.highpass2, high);
    }
    return out;
}
} // namespace VTX
