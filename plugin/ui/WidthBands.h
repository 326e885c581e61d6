#pragma once

#include "dsp/BandSplit.h"

#include <array>
#include <optional>

namespace VTX
{
// The width bands as the sound plays them, for what the editor draws and says of them:
// each band's edges in hertz within 20 Hz to 20 kHz (the low band from Mono Maker to
// Low/Mid, the mid band from Low/Mid to Mid/High, the high band above; nothing below
// Mono Maker is wide, and Low/Mid plays at the lower of the two splits), whether it is
// empty (Low/Mid at or below Mono Maker empties the low band, at or above Mid/High the
// mid band: the sound's own rule, emptyBands) and the width it plays at (an empty band
// at that of the band above, bandWidthTargets).
struct WidthBands
{
    std::array<float, numWidthBands> from {}, to {}, width {};
    std::array<bool, numWidthBands> empty {};

    static WidthBands of (float monoHz, float lowMidHz, float midHighHz,
                          const std::array<float, numWidthBands>& widths) noexcept;

    // The empty band, if one is (at most one can be: Low/Mid cannot be at or below
    // Mono Maker, at most 500 Hz, and at or above Mid/High, at least 1 kHz, at once).
    std::optional<int> emptyBand() const noexcept;

    static const char* name (int band) noexcept; // "LOW", "MID", "HIGH"
};
} // namespace VTX
