/*
 * Moves a frequency towards a stored target, one step per call. reset supplies the rate that step
 * divides by, and setTarget changes just the goal.
 */
#include "CrossoverGlide.h"

#include <algorithm>
#include <cmath>

namespace VTX
{
void CrossoverGlide::reset (double sampleRate, double frequencyHz) noexcept
{
    rate = sampleRate;
    frequency = target = frequencyHz;
    phase = 0;
}

void CrossoverGlide::setTarget (double frequencyHz) noexcept
{
    if (! (std::isfinite (frequencyHz) && frequencyHz > 0.0))
        return; // the glide needs a positive frequency to move on a log scale
    if (! isGliding() && std::abs (frequencyHz - frequency) <= deadBandHz)
        return;
    target = frequencyHz;
}

bool CrossoverGlide::step() noexcept
{
    if (! isGliding())
        return false;
    // At 120 Hz and 44100 Hz the exponent is 1920 / 1411200, about 0.00136 octave.
    const double ratio = std::exp2 (frequency * stepSamples / (periodsPerOctave * rate));
    // The clamp makes both values exactly equal, which ends isGliding().
    frequency = target > frequency ? std::min (target, frequency * ratio) : std::max (target, frequency / ratio);
    return true;
}
} // namespace VTX
