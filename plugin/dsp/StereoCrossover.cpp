/*
 * Turns a slope and a frequency into filter sections: setup picks the Q table and loads both
 * channels alike, while reset clears their memory separately.
 */
#include "StereoCrossover.h"

#include <cmath>

namespace VTX
{
void StereoCrossover::setup (double sampleRate, double frequencyHz, int slopeIndex) noexcept
{
    const double* q = q8.data();
    numStages = (int) q8.size();
    if (slopeIndex <= 0)
    {
        q = q2.data();
        numStages = (int) q2.size();
    }
    else if (slopeIndex == 1)
    {
        q = q4.data();
        numStages = (int) q4.size();
    }
    // Of the possible counts 1, 2 and 4 only 1 is odd, so just slope index 0 or below flips the
    // high band.
    invertHigh = (numStages % 2) != 0;

    // One angle serves every section; only Q differs between them.
    const double w0 = angularFrequency (sampleRate, frequencyHz);
    const double sinW0 = std::sin (w0), cosW0 = std::cos (w0);
    for (int s = 0; s < numStages; ++s)
    {
        const auto pair = makeBiquadPair (sinW0, cosW0, q[s]);
        for (int ch = 0; ch < 2; ++ch)
        {
            auto& low = lowpass[(std::size_t) ch][(std::size_t) s];
            auto& high = highpass[(std::size_t) ch][(std::size_t) s];
            low.setCoefficients (pair.lowpass);
            high.setCoefficients (pair.highpass);
        }
    }
}

void StereoCrossover::reset() noexcept
{
    // Walks whole cascades, past numStages too, so a later, steeper slope finds no stale state.
    for (auto* bank : { &lowpass, &highpass })
        for (auto& cascade : *bank)
            for (auto& section : cascade)
                section.reset();
}
} // namespace VTX
