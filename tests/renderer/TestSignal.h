#pragma once

// The renderer tests' input signal, in plain C++ (the cross build's comparison writes it
// with a small program of its own: SoundFixture.cpp).

#include <cmath>
#include <cstdint>
#include <vector>

namespace VTX::test
{
// Interleaved stereo frames: a low tone on the left, a high one on the right, a
// little noise on both (so a channel swap, a fold to mono or a lost sample shows), at
// `level` of full scale.
inline std::vector<float> testSignal (std::int64_t frames, double rate, float level = 0.5f)
{
    std::vector<float> x ((size_t) frames * 2);
    std::uint32_t noise = 12345;
    for (std::int64_t i = 0; i < frames; ++i)
    {
        noise = noise * 1664525u + 1013904223u;
        const auto n = (float) ((double) (noise >> 8) / 16777216.0 - 0.5) * 0.1f;
        const double t = (double) i / rate;
        x[(size_t) (2 * i)] = level * (0.6f * (float) std::sin (2.0 * M_PI * 80.0 * t) + n);
        x[(size_t) (2 * i + 1)] = level * (0.6f * (float) std::sin (2.0 * M_PI * 3000.0 * t) - n);
    }
    return x;
}
} // namespace VTX::test
