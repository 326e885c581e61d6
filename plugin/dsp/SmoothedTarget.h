#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace VTX
{
// Sets a smoother's target unless it is approximately the present one: within the
// smallest normal float absolutely or one float epsilon relatively, exact for
// non-finite values. A new target always restarts the full ramp, so a host that
// re-sends a value with rounding noise must not restart a glide.
// (juce::SmoothedValue::setTargetValue itself compares exactly in this JUCE version.)
inline void setSmoothedTarget (juce::SmoothedValue<float>& smoother, float value) noexcept
{
    const float present = smoother.getTargetValue();
    if (std::isfinite (value) && std::isfinite (present))
    {
        const float diff = std::abs (value - present);
        if (diff <= std::numeric_limits<float>::min()
            || diff <= std::numeric_limits<float>::epsilon() * std::max (std::abs (value), std::abs (present)))
            return;
    }
    else if (value == present)
    {
        return;
    }
    smoother.setTargetValue (value);
}
} // namespace VTX
