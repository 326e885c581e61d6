/*
 * Sets both filter chains of the Air split from one corner frequency, so low-pass and high-pass
 * meet at the same point.
 */
#include "AirSplit.h"

namespace VTX
{
namespace
{
constexpr double airSplitHz = 5000.0;
constexpr double airSplitQ = 0.70710678;
constexpr double airSplitW0TimesRate = 31415.926535897932; // 2 pi x 5000 Hz
constexpr double airSplitMaxFraction = 0.45;
} // namespace

void setUpAirSplit (AirSections& lowpass, AirSections& highpass, double sampleRate) noexcept
{
    // The fixed corner holds for rates above about 11.1 kHz (5000 / 0.45); at 8 kHz the split
    // moves down to 3600 Hz.
    const double w0 = airSplitHz < airSplitMaxFraction * sampleRate
                          ? airSplitW0TimesRate / sampleRate
                          : angularFrequency (sampleRate, airSplitMaxFraction * sampleRate);
    const auto pair = makeBiquadPair (w0, airSplitQ);
    for (auto& section : lowpass)
    {
        section.setCoefficients (pair.lowpass);
        section.reset();
    }
    for (auto& section : highpass)
    {
        section.setCoefficients (pair.highpass);
        section.reset();
    }
}
} // namespace VTX
