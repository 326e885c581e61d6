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

// The chunk's sums from its start (they are 0 there), in step's order: slot j & 3
// takes samples j, j + 4, j + 8, j + 12 in turn.
void MonoGuard::Band::measureChunk (const float (*mid)[numWidthBands], const float (*side)[numWidthBands], int k) noexcept
{
    double m0 = 0.0, m1 = 0.0, m2 = 0.0, m3 = 0.0, s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
    for (int j = 0; j < chunkSamples; j += 4)
    {
        const double a0 = mid[j][k], a1 = mid[j + 1][k], a2 = mid[j + 2][k], a3 = mid[j + 3][k];
        const double d0 = side[j][k], d1 = side[j + 1][k], d2 = side[j + 2][k], d3 = side[j + 3][k];
        m0 += a0 * a0;
        m1 += a1 * a1;
        m2 += a2 * a2;
        m3 += a3 * a3;
        s0 += d0 * d0;
        s1 += d1 * d1;
        s2 += d2 * d2;
        s3 += d3 * d3;
    }
    sums[0][0] = m0, sums[0][1] = m1, sums[0][2] = m2, sums[0][3] = m3;
    sums[1][0] = s0, sums[1][1] = s1, sums[1][2] = s2, sums[1][3] = s3;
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
    step (mid, side, delta, hold, applied);
}

void MonoGuard::processRun (const float (*mid)[numWidthBands], const float (*side)[numWidthBands], const float* delta, int n,
                            float (*applied)[numWidthBands]) noexcept
{
    // On a local copy, which the compiler keeps in registers where it can.
    auto local = *this;
    int i = 0;
    while (i < n)
    {
        // A whole chunk with every band settled at exactly 1 and the switch at rest: it
        // is only measured, the same sums in the same order as step's.
        if (local.position == 0 && n - i >= chunkSamples && local.amount == local.target && local.settledAtOne())
        {
            for (int k = 0; k < numWidthBands; ++k)
                local.bands[k].measureChunk (mid + i, side + i, k);
            for (int j = 0; j < chunkSamples; ++j)
                applied[i + j][0] = applied[i + j][1] = applied[i + j][2] = 1.0f;
            i += chunkSamples;
            const bool hold = delta[i - 1] > 0.0f;
            for (auto& band : local.bands)
                band.endOfChunk (hold, local.follow, local.attackStep, local.releaseStep);
            if (local.amount == 0.0 && local.target == 0.0)
                local.pause();
            continue;
        }
        // A whole chunk with the switch settled on: the same sums, and each sample's
        // gains on the chunk's straight lines, as step computes them, band by band in
        // loops without a dependence from sample to sample (the smallest gain is the
        // same whichever order it is taken in).
        if (local.position == 0 && n - i >= chunkSamples && local.amount == local.target && local.target == 1.0)
        {
            for (int k = 0; k < numWidthBands; ++k)
                local.bands[k].measureChunk (mid + i, side + i, k);
            double weights[chunkSamples];
            for (int j = 0; j < chunkSamples; ++j)
                weights[j] = local.amount * (1.0 - (double) delta[i + j]);
            for (int k = 0; k < numWidthBands; ++k)
            {
                auto& band = local.bands[k];
                const double from = band.gain, slope = band.gainStep, to = band.rampTo;
                double lowest = band.lowest;
                for (int j = 0; j < chunkSamples; ++j)
                {
                    const int at = j + 1;
                    const double g = at == chunkSamples ? to : from + slope * (double) at;
                    const double a = g == 1.0 ? 1.0 : 1.0 - weights[j] * (1.0 - g);
                    const float taken = (float) a;
                    applied[i + j][k] = taken;
                    lowest = std::min (lowest, (double) taken);
                }
                band.lowest = lowest;
            }
            i += chunkSamples;
            const bool hold = delta[i - 1] > 0.0f;
            for (auto& band : local.bands)
                band.endOfChunk (hold, local.follow, local.attackStep, local.releaseStep);
            continue;
        }
        local.step (mid[i], side[i], delta[i], delta[i] > 0.0f, applied[i]);
        ++i;
    }
    *this = local;
}

inline void MonoGuard::step (const float (&mid)[numWidthBands], const float (&side)[numWidthBands], float delta, bool hold,
                             float (&applied)[numWidthBands]) noexcept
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

bool MonoGuard::settledAtOne() const noexcept
{
    for (const auto& band : bands)
        if (band.gain != 1.0 || band.rampTo != 1.0)
            return false;
    return true;
}

bool MonoGuard::isAtRest() const noexcept
{
    if (isIdle())
        return true;
    if (amount != target || ! settledAtOne())
        return false;
    for (const auto& band : bands)
        if (! band.fresh)
            return false;
    return true;
}

float MonoGuard::takeLowestGain (int band) noexcept
{
    const auto g = (float) bands[band].lowest;
    bands[band].lowest = 1.0;
    return g;
}
} // namespace VTX
