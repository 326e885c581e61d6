#pragma once

// Mono Maker moved while a sine plays, as hosts and the editor move it: the cases, the
// schedule of values a host hands the plug-in block by block, and the verdict on the
// output. A stereo-width effect at Width 1 must pass the sine at its level whatever
// the crossover does: no burst above the input's peak, and for mono material no dip
// below its level (the bands of a crossover sum to an all-pass).
//
// Shared by the chain's own test and the tests that run each edition through a host.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace VTX::test::moves
{
enum class Move
{
    jump,    // one automation point: the new value from one block on
    ramp10,  // a host's automation ramp over 10 ms, one value per block
    ramp100, // the same over 100 ms
    drag     // the editor's handle: a new value every 16 ms, 150 ms from end to end
};

inline const char* name (Move m)
{
    switch (m)
    {
        case Move::jump: return "jump";
        case Move::ramp10: return "10 ms ramp";
        case Move::ramp100: return "100 ms ramp";
        case Move::drag: return "drag";
    }
    return "?";
}

struct Case
{
    double sampleRate;
    int slopeIndex;
    double sineHz;
    bool stereo; // the right channel a phase-shifted copy of the left, else both the same
    float fromHz, toHz;
    Move move;
    int blockSize;

    std::string describe() const
    {
        char text[160];
        std::snprintf (text, sizeof text, "%g Hz, slope %d, %g Hz %s sine, %g -> %g Hz as %s, blocks of %d", sampleRate,
                       slopeIndex, sineHz, stereo ? "stereo" : "mono", (double) fromHz, (double) toHz, name (move),
                       blockSize);
        return text;
    }
};

constexpr double startSeconds = 0.25; // the move starts here
constexpr double totalSeconds = 2.85; // the longest glide (500 -> 20 Hz, about 2.2 s) has ended and settled
constexpr double warmUpSeconds = 0.1; // the sine's onset through the filters is not judged
constexpr float amplitude = 0.5f;     // -6 dBFS
constexpr double stereoPhase = 1.3;   // radians between left and right for stereo material

// Mono Maker's value for the block whose last sample is `sample`: a host hands the
// plug-in one value per block, the latest.
inline float valueAt (const Case& c, int sample)
{
    const double t = sample / c.sampleRate - startSeconds;
    if (t < 0.0)
        return c.fromHz;
    double progress = 1.0;
    switch (c.move)
    {
        case Move::jump: break;
        case Move::ramp10: progress = std::min (1.0, t / 0.010); break;
        case Move::ramp100: progress = std::min (1.0, t / 0.100); break;
        case Move::drag: progress = std::min (1.0, std::floor (t / 0.016) * 0.016 / 0.150); break;
    }
    // The handle and the host's ramps move on the parameter's log-like scale.
    return (float) (c.fromHz * std::pow ((double) c.toHz / c.fromHz, progress));
}

struct Signal
{
    std::vector<float> left, right;
};

inline Signal input (const Case& c)
{
    const int n = (int) (totalSeconds * c.sampleRate);
    Signal s { std::vector<float> ((size_t) n), std::vector<float> ((size_t) n) };
    for (int i = 0; i < n; ++i)
    {
        const double phase = 6.283185307179586 * c.sineHz * i / c.sampleRate;
        s.left[(size_t) i] = amplitude * (float) std::sin (phase);
        s.right[(size_t) i] = c.stereo ? amplitude * (float) std::sin (phase + stereoPhase) : s.left[(size_t) i];
    }
    return s;
}

struct Verdict
{
    double peakExcessDb;  // output peak over input peak
    double lowestLevelDb; // mono material: the output's level against the input's, over one period at a time
};

inline Verdict judge (const Case& c, const Signal& in, const Signal& out)
{
    const int n = (int) in.left.size();
    const int from = (int) (warmUpSeconds * c.sampleRate);
    double peakIn = 0.0, peakOut = 0.0;
    for (int i = from; i < n; ++i)
    {
        peakIn = std::max (peakIn, (double) std::max (std::abs (in.left[(size_t) i]), std::abs (in.right[(size_t) i])));
        peakOut = std::max (peakOut, (double) std::max (std::abs (out.left[(size_t) i]), std::abs (out.right[(size_t) i])));
    }

    // Level over a sliding window of one period (at least 2 ms), left channel.
    const int window = std::max ((int) std::lround (c.sampleRate / c.sineHz), (int) (0.002 * c.sampleRate));
    double lowest = 0.0;
    if (! c.stereo)
    {
        double energyIn = 0.0, energyOut = 0.0;
        lowest = 1.0e9;
        for (int i = from; i < n; ++i)
        {
            energyIn += (double) in.left[(size_t) i] * in.left[(size_t) i];
            energyOut += (double) out.left[(size_t) i] * out.left[(size_t) i];
            if (i - window >= from)
            {
                energyIn -= (double) in.left[(size_t) (i - window)] * in.left[(size_t) (i - window)];
                energyOut -= (double) out.left[(size_t) (i - window)] * out.left[(size_t) (i - window)];
            }
            if (i - from >= window)
                lowest = std::min (lowest, 10.0 * std::log10 (std::max (energyOut, 1.0e-30) / energyIn));
        }
    }
    return { 20.0 * std::log10 (peakOut / peakIn), lowest };
}

constexpr double allowedPeakExcessDb = 0.5;
constexpr double allowedDipDb = -0.5;

inline bool passes (const Verdict& v)
{
    return v.peakExcessDb <= allowedPeakExcessDb && v.lowestLevelDb >= allowedDipDb;
}

// The whole table for one rate and slope: every sine, both materials, both directions,
// the jump at every block size and the ramps and the drag at `moveBlockSize`.
inline std::vector<Case> table (double sampleRate, int slopeIndex, std::vector<int> jumpBlockSizes = { 1, 64, 512, 4096, 8192 },
                                int moveBlockSize = 256, std::vector<double> sines = { 30.0, 60.0, 120.0, 250.0, 500.0 })
{
    std::vector<Case> cases;
    for (const double sineHz : sines)
        for (const bool stereo : { false, true })
            for (const auto& [from, to] : { std::pair { 500.0f, 20.0f }, std::pair { 20.0f, 500.0f } })
            {
                for (const int block : jumpBlockSizes)
                    cases.push_back ({ sampleRate, slopeIndex, sineHz, stereo, from, to, Move::jump, block });
                for (const auto move : { Move::ramp10, Move::ramp100, Move::drag })
                    cases.push_back ({ sampleRate, slopeIndex, sineHz, stereo, from, to, move, moveBlockSize });
            }
    return cases;
}

// Renders a case block by block through `process` (left, right, samples, Mono Maker's
// value for the block), after `prepare` has been given the starting value.
inline Signal render (const Case& c, const Signal& in, const std::function<void (float*, float*, int, float)>& process)
{
    Signal out = in;
    const int n = (int) in.left.size();
    for (int start = 0; start < n; start += c.blockSize)
    {
        const int len = std::min (c.blockSize, n - start);
        process (out.left.data() + start, out.right.data() + start, len, valueAt (c, start + len - 1));
    }
    return out;
}
} // namespace VTX::test::moves
