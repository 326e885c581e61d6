#include "MonoGuard.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace VTX
{
namespace
{
// Followers below this (about -300 dB) are silence: they start afresh with the sound.
constexpr double silentEnergy = 1.0e-30;
} // namespace

void MonoGuard::prepare (double sampleRate, bool on) noexcept
{
    const double fs = std::isfinite (sampleRate) && sampleRate > 0.0 ? sampleRate : 44100.0;
    const double chunkSeconds = (double) chunkSamples / fs;
    follow = chunkSeconds / (followSeconds + chunkSeconds);
    attackStep = 1.0 / (attackSeconds * fs);
    releaseStep = 1.0 / (releaseSeconds * fs);
    switchStep = 1.0 / (switchSeconds * fs);
    reset (on);
}

void MonoGuard::reset (bool on) noexcept
{
    amount = target = on ? 1.0 : 0.0;
    pause();
    for (auto& band : bands)
        band.lowest = 1.0;
}

void MonoGuard::pause() noexcept
{
    amount = target;
    position = 0;
    for (auto& band : bands)
        band.restart();
}

void MonoGuard::Band::restart() noexcept
{
    midFollower = sideFollower = 0.0;
    fresh = true;
    gain = rampTo = 1.0;
    gainStep = 0.0;
    for (auto& row : sums)
        std::fill (std::begin (row), std::end (row), 0.0);
}

void MonoGuard::Band::endOfChunk (bool hold, double followCoefficient, double attack, double release) noexcept
{
    const double em = ((sums[0][0] + sums[0][1]) + (sums[0][2] + sums[0][3])) / (double) chunkSamples;
    const double es = ((sums[1][0] + sums[1][1]) + (sums[1][2] + sums[1][3])) / (double) chunkSamples;
    for (auto& row : sums)
        std::fill (std::begin (row), std::end (row), 0.0);

    if (! hold && std::isfinite (em) && std::isfinite (es))
    {
        if (fresh)
        {
            if (em + es > 0.0)
            {
                midFollower = em;
                sideFollower = es;
                fresh = false;
            }
        }
        else
        {
            midFollower += followCoefficient * (em - midFollower);
            sideFollower += followCoefficient * (es - sideFollower);
            if (sideFollower < silentEnergy && midFollower < silentEnergy)
            {
                midFollower = sideFollower = 0.0;
                fresh = true;
            }
        }
    }

    // Exactly 1 whenever the side is within the mid.
    double aim = 1.0;
    if (! fresh && sideFollower > midFollower)
        aim = std::sqrt (midFollower / sideFollower);

    // Down by at most the attack's ramp, up by at most the release's.
    const double from = rampTo;
    const double to = aim < from ? std::max (aim, from - attack * (double) chunkSamples)
                                 : std::min (aim, from + release * (double) chunkSamples);
    gain = from;
    rampTo = to;
    gainStep = (to - from) / (double) chunkSamples;
}

void MonoGuard::processSample (const float (&mid)[numWidthBands], const float (&side)[numWidthBands], float delta,
                               bool hold, float (&applied)[numWidthBands]) noexcept
{
    if (amount != target)
        amount = target > amount ? std::min (target, amount + switchStep) : std::max (target, amount - switchStep);

    const int slot = position & 3;
    ++position;
    const double weight = amount * (1.0 - (double) delta);
    for (int k = 0; k < numWidthBands; ++k)
    {
        auto& band = bands[k];
        const double m = mid[k], s = side[k];
        band.sums[0][slot] += m * m;
        band.sums[1][slot] += s * s;

        // This sample's gain on the chunk's straight line, landing exactly on its end.
        const double g = position == chunkSamples ? band.rampTo : band.gain + band.gainStep * (double) position;
        const double a = g == 1.0 ? 1.0 : 1.0 - weight * (1.0 - g);
        applied[k] = (float) a;
        band.lowest = std::min (band.lowest, (double) applied[k]);
    }

    if (position == chunkSamples)
    {
        position = 0;
        for (auto& band : bands)
            band.endOfChunk (hold, follow, attackStep, releaseStep);
    }

    // Off and settled: the next switch-on starts afresh.
    if (amount == 0.0 && target == 0.0)
        pause();
}

float MonoGuard::takeLowestGain (int band) noexcept
{
    const auto g = (float) bands[band].lowest;
    bands[band].lowest = 1.0;
    return g;
}
} // namespace VTX
