#pragma once

#include "RampedBiquad.h"

#include <array>

namespace VTX
{
// The fixed 5 kHz split of the upper band that Air works above: a fourth-order
// Linkwitz-Riley split, two Q 0.70710678 sections in each of its four chains.
// Sections: left first, left second, right first, right second.
using AirSections = std::array<RampedBiquad, 4>;

// The low-pass and high-pass chains for a sample rate, loaded at once with their
// states cleared. At low rates 5 kHz nears Nyquist and the sections turn unstable, so
// where 5 kHz is at or above 0.45 x the rate the split sits at 0.45 x the rate instead.
void setUpAirSplit (AirSections& lowpass, AirSections& highpass, double sampleRate) noexcept;
} // namespace VTX
