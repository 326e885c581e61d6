/*
 * Moves the two crossover points of the width bands and sets how much of the split is heard. Once
 * per block setTargets turns the settings into prewarped targets and may start the split; step
 * then moves the omegas on the grid, and advanceFade carries the fade and its phase changes from
 * sample to sample. Two free functions find bands squeezed to nothing and lend them a neighbour's
 * width.
 */
#include "BandEdges.h"

#include <algorithm>
#include <cmath>

namespace VTX
{
double BandEdges::omegaOf (double sampleRate, double hz) noexcept
{
    // tan (w0 / 2) from the sine and cosine the crossover's own coefficients use.
    const double w0 = angularFrequency (sampleRate, hz);
    return std::sin (w0) / (1.0 + std::cos (w0));
}

bool BandEdges::Glide::step (double rate) noexcept
{
    if (! isGliding())
        return false;
    const double pace = std::min (rate * omega / 3.141592653589793, fastestHz);
    // At the full pace of 4000 Hz and 48 kHz the exponent is 1/24, so omega changes by about 2.9 %
    // a step.
    const double ratio = std::exp2 (pace * (double) stepSamples / (periodsPerOctave * rate));
    // The clamp lands on the target bit for bit, which isGliding's exact comparison needs to end
    // the glide.
    omega = target > omega ? std::min (target, omega * ratio) : std::max (target, omega / ratio);
    return true;
}

void BandEdges::Glide::setTarget (double hz, double omegaForHz) noexcept
{
    // A settled split ignores rounding noise from a host, as Mono Maker does.
    if (! isGliding() && std::abs (hz - targetHz) <= deadBandHz)
        return;
    targetHz = hz;
    target = omegaForHz;
}

double BandEdges::targetOmega (double hz) const noexcept
{
    return omegaOf (rate, std::min (hz, highestFraction * rate));
}

void BandEdges::reset (double sampleRate, double lowMidHz, double midHighHz, bool needed) noexcept
{
    rate = sampleRate;
    isNeeded = hasLanded = needed;
    phase = needed ? Phase::running : Phase::stopped;
    fadePosition = needed ? fadeSamples : 0;
    lowMid.targetHz = needed ? std::min (lowMidHz, midHighHz) : 0.0;
    midHigh.targetHz = needed ? midHighHz : 0.0;
    lowMid.omega = lowMid.target = needed ? targetOmega (lowMid.targetHz) : parkOmega;
    midHigh.omega = midHigh.target = needed ? targetOmega (midHigh.targetHz) : parkOmega;
}

bool BandEdges::setTargets (double lowMidHz, double midHighHz, bool needed) noexcept
{
    const bool starts = needed && phase == Phase::stopped;
    if (starts)
    {
        // From the park, where a stopped split always stands.
        lowMid.omega = midHigh.omega = parkOmega;
        phase = Phase::fadingIn;
        fadePosition = 0;
        hasLanded = false;
    }
    else if (needed && phase == Phase::fadingOut)
    {
        phase = Phase::fadingIn; // back in from where the fade stands
    }
    isNeeded = needed;
    if (phase == Phase::stopped)
        return false;
    const double lowHz = needed ? std::min (lowMidHz, midHighHz) : 0.0, highHz = needed ? midHighHz : 0.0;
    lowMid.setTarget (lowHz, needed ? targetOmega (lowHz) : parkOmega);
    midHigh.setTarget (highHz, needed ? targetOmega (highHz) : parkOmega);
    // A landed split stays landed while it glides to new settings; here only losing the need or a
    // fresh start clears the flag.
    if (! needed)
        hasLanded = false;
    else if (phase == Phase::running && ! gliding())
        hasLanded = true;
    return starts;
}

bool BandEdges::step() noexcept
{
    if (phase != Phase::running)
        return false;
    const bool movedLow = lowMid.step (rate);
    const bool movedHigh = midHigh.step (rate);
    if (isNeeded && ! gliding())
        hasLanded = true;
    return movedLow || movedHigh;
}

double BandEdges::advanceFade() noexcept
{
    // A split that loses its need during the fade in finishes that fade first, since only the
    // running phase leads to the fade out.
    if (phase == Phase::running && ! isNeeded && lowMid.omega == parkOmega && midHigh.omega == parkOmega)
        phase = Phase::fadingOut;
    // Read before the position moves: a full fade in starts at weight 0 and its last sample has
    // 255/256.
    const double amount = fadeAmount();
    if (phase == Phase::fadingIn && ++fadePosition == fadeSamples)
        phase = Phase::running;
    else if (phase == Phase::fadingOut && --fadePosition == 0)
        phase = Phase::stopped;
    return amount;
}

EmptyBands emptyBands (float monoHz, float lowMidHz, float midHighHz) noexcept
{
    EmptyBands e;
    e.low = lowMidHz <= monoHz;
    e.mid = lowMidHz >= midHighHz;
    return e;
}

std::array<float, numWidthBands> bandWidthTargets (const std::array<float, numWidthBands>& widths,
                                                   EmptyBands empty) noexcept
{
    std::array<float, numWidthBands> out = widths;
    // Mid comes before low so the high band's width can pass through both: widths 0.5, 1, 1.5 with
    // both empty become 1.5 throughout.
    if (empty.mid)
        out[1] = out[2];
    if (empty.low)
        out[0] = out[1];
    return out;
}
} // namespace VTX
