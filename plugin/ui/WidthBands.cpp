/*
 * Works out where the width bands lie and which are empty, from the three split frequencies. The
 * empty flags and widths come from the sound's own functions on the raw values, while the edges
 * are first held to the drawn range and put in order.
 */
#include "WidthBands.h"

#include "dsp/BandEdges.h"

#include <juce_core/juce_core.h>

namespace VTX
{
namespace
{
// Below 20 Hz (or not a number) as 20 Hz, above 20 kHz as 20 kHz.
float onAxis (float hertz) noexcept
{
    if (! (hertz > 20.0f))
        return 20.0f;
    return juce::jmin (hertz, 20000.0f);
}
} // namespace

WidthBands WidthBands::of (float monoHz, float lowMidHz, float midHighHz,
                           const std::array<float, numWidthBands>& widths) noexcept
{
    const auto e = emptyBands (monoHz, lowMidHz, midHighHz);
    WidthBands b;
    b.empty = { e.low, e.mid, false };
    b.width = bandWidthTargets (widths, e);

    const float mono = onAxis (monoHz), midHigh = juce::jmax (onAxis (midHighHz), mono);
    // Both limits are already in order, so an empty band gets equal edges, never reversed ones.
    const float lowMid = juce::jlimit (mono, midHigh, onAxis (lowMidHz));
    b.from = { mono, lowMid, midHigh };
    b.to = { lowMid, midHigh, 20000.0f };
    return b;
}

std::optional<int> WidthBands::emptyBand() const noexcept
{
    for (int band = 0; band < numWidthBands; ++band)
        if (empty[(size_t) band])
            return band;
    return std::nullopt;
}

const char* WidthBands::name (int band) noexcept
{
    static const char* const names[numWidthBands] = { "LOW", "MID", "HIGH" };
    return names[juce::jlimit (0, numWidthBands - 1, band)];
}
} // namespace VTX
