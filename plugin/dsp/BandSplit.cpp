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
BiquadPair pairAt (double omega) noexcept
{
    const double squared = omega * omega;
    return makeBiquadPair (2.0 * omega / (1.0 + squared), (1.0 - squared) / (1.0 + squared), BandSplit::q);
}
} // namespace

void BandSplit::setup (double lowMidOmega, double midHighOmega) noexcept
{
    const auto pair1 = pairAt (lowMidOmega), pair2 = pairAt (midHighOmega);
    for (auto& tree : trees)
    {
        load (tree.lowpass1, pair1.lowpass);
        load (tree.highpass1, pair1.highpass);
        load (tree.lowLowpass2, pair2.lowpass);
        load (tree.lowHighpass2, pair2.highpass);
        load (tree.highLowpass2, pair2.lowpass);
        load (tree.highHighpass2, pair2.highpass);
    }
}

void BandSplit::reset() noexcept
{
    for (auto& tree : trees)
        for (auto* filter : { &tree.lowpass1, &tree.highpass1, &tree.lowLowpass2, &tree.lowHighpass2, &tree.highLowpass2,
                              &tree.highHighpass2 })
            for (auto& section : *filter)
                section.reset();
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
        bands[0] = cascade (tree.lowLowpass2, low) + cascade (tree.lowHighpass2, low);
        bands[1] = cascade (tree.highLowpass2, high);
        bands[2] = cascade (tree.highHighpass2, high);
    }
    return out;
}
} // namespace VTX
