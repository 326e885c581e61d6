#pragma once

// Bypass and Slope switched while a sine plays, as hosts switch them: the cases, the
// values a host hands the plug-in, and the verdict on the output. At Width 1 every
// settled setting passes a sine at no more than its level (the crossover's bands sum
// to an all-pass, and below it the fold can only lower a stereo sine), and so does
// the dry signal: leaving bypass and changing the slope may not swell it either.
//
// Shared by the chain's own test and the tests that run each edition through a host.

#include "MonoMakerMoves.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace VTX::test::switches
{
enum class Switch
{
    bypass,        // Bypass on, and off again 5400 samples (112.5 ms at 48 kHz) later
    slope,         // one change of slope
    slopeToAndFro, // the slope changed to the other and back, every `period` seconds
};

struct Case
{
    double sampleRate;
    float monoFreq;
    int slopeIndex;
    int otherSlope; // where the slope switches go
    double sineHz;
    bool stereo;
    Switch what;
    int blockSize;
    int offset = 0;      // samples by which every switch comes later
    double period = 0.1; // slopeToAndFro: seconds between changes

    std::string describe() const
    {
        char text[200];
        std::snprintf (text, sizeof text, "%g Hz, Mono Maker %g Hz, slope %d, %g Hz %s sine, %s%s, blocks of %d, offset %d",
                       sampleRate, (double) monoFreq, slopeIndex, sineHz, stereo ? "stereo" : "mono",
                       what == Switch::bypass ? "bypass on and off" : (what == Switch::slope ? "slope to " : "slope to and fro to "),
                       what == Switch::bypass ? "" : (std::to_string (otherSlope) + (what == Switch::slopeToAndFro ? " every " + std::to_string (period) + " s" : "")).c_str(),
                       blockSize, offset);
        return text;
    }
};

constexpr double firstSwitchSeconds = 0.5;  // the crossover has long settled on the sine
constexpr double judgedFromSeconds = 0.45;  // the sine's onset through the filters is not judged
constexpr double totalSeconds = 1.25;
constexpr double fadeInSeconds = 0.05;      // the sine's onset
constexpr int bypassSamples = 5400;         // at 48 kHz; scaled with the rate
constexpr double toAndFroSeconds = 0.6;     // how long slopeToAndFro goes on

// The sample of the first switch: firstSwitchSeconds plus the case's offset.
inline int firstSwitch (const Case& c)
{
    return (int) (firstSwitchSeconds * c.sampleRate) + c.offset;
}

// The parameter values at a sample, as plain values.
struct Values
{
    float bypass = 0.0f;
    float slope = 0.0f;
};

inline Values valueAt (const Case& c, int sample)
{
    Values v { 0.0f, (float) c.slopeIndex };
    const int first = firstSwitch (c);
    if (sample < first)
        return v;
    switch (c.what)
    {
        case Switch::bypass:
            v.bypass = sample < first + (int) std::lround (bypassSamples * c.sampleRate / 48000.0) ? 1.0f : 0.0f;
            break;
        case Switch::slope: v.slope = (float) c.otherSlope; break;
        case Switch::slopeToAndFro:
        {
            const int step = (int) std::lround (c.period * c.sampleRate);
            const int changes = std::min ((sample - first) / step, (int) (toAndFroSeconds / c.period));
            v.slope = (float) (changes % 2 == 0 ? c.otherSlope : c.slopeIndex);
            break;
        }
    }
    return v;
}

// A sine at moves::amplitude (-6 dBFS), faded in; for stereo material the right
// channel a phase-shifted copy of the left.
inline moves::Signal input (const Case& c)
{
    const int n = (int) (totalSeconds * c.sampleRate);
    moves::Signal s { std::vector<float> ((size_t) n), std::vector<float> ((size_t) n) };
    for (int i = 0; i < n; ++i)
    {
        const double phase = 6.283185307179586 * c.sineHz * i / c.sampleRate;
        const double level = moves::amplitude * std::min (1.0, i / (fadeInSeconds * c.sampleRate));
        s.left[(size_t) i] = (float) (level * std::sin (phase));
        s.right[(size_t) i] = c.stereo ? (float) (level * std::sin (phase + moves::stereoPhase)) : s.left[(size_t) i];
    }
    return s;
}

// The output's peak over the input's, in dB, from judgedFromSeconds on.
inline double peakExcessDb (const Case& c, const moves::Signal& in, const moves::Signal& out)
{
    double peakIn = 0.0, peakOut = 0.0;
    for (size_t i = (size_t) (judgedFromSeconds * c.sampleRate); i < in.left.size(); ++i)
    {
        peakIn = std::max (peakIn, (double) std::max (std::abs (in.left[i]), std::abs (in.right[i])));
        peakOut = std::max (peakOut, (double) std::max (std::abs (out.left[i]), std::abs (out.right[i])));
    }
    return 20.0 * std::log10 (peakOut / peakIn);
}

constexpr double allowedPeakExcessDb = 0.5;

// Renders a case block by block through `process` (left, right, samples, the values
// for the block): a host hands the plug-in one value per block, the latest.
inline moves::Signal render (const Case& c, const moves::Signal& in,
                             const std::function<void (float*, float*, int, const Values&)>& process)
{
    moves::Signal out = in;
    const int n = (int) in.left.size();
    for (int start = 0; start < n; start += c.blockSize)
    {
        const int len = std::min (c.blockSize, n - start);
        process (out.left.data() + start, out.right.data() + start, len, valueAt (c, start + len - 1));
    }
    return out;
}

// The same with every switch at its own sample, as a host with sample-accurate events
// hands them over: each block cut where the values change (as the CLAP edition cuts
// it), `process` called for each piece.
inline moves::Signal renderAtEverySample (const Case& c, const moves::Signal& in,
                                          const std::function<void (float*, float*, int, const Values&)>& process)
{
    moves::Signal out = in;
    const int n = (int) in.left.size();
    const auto same = [] (const Values& a, const Values& b) { return a.bypass == b.bypass && a.slope == b.slope; };
    for (int start = 0; start < n; start += c.blockSize)
    {
        const int end = std::min (start + c.blockSize, n);
        for (int from = start; from < end;)
        {
            const auto values = valueAt (c, from);
            int to = from + 1;
            while (to < end && same (valueAt (c, to), values))
                ++to;
            process (out.left.data() + from, out.right.data() + from, to - from, values);
            from = to;
        }
    }
    return out;
}

// The reported reproductions: a 40 Hz sine over Mono Maker at 20 Hz, 48 dB/oct (the
// crossover that settles slowest), Bypass on and off, the slope from 24 to 48 dB/oct
// once and to and fro; and the defaults (120 Hz, 24 dB/oct) with a 300 Hz sine.
inline std::vector<Case> reported (double rate, std::vector<int> blockSizes)
{
    std::vector<Case> cases;
    for (const int block : blockSizes)
    {
        cases.push_back ({ rate, 20.0f, 2, 2, 40.0, false, Switch::bypass, block });
        cases.push_back ({ rate, 120.0f, 1, 1, 300.0, false, Switch::bypass, block, 64 });
        cases.push_back ({ rate, 20.0f, 1, 2, 40.0, false, Switch::slope, block });
        cases.push_back ({ rate, 20.0f, 1, 2, 40.0, false, Switch::slopeToAndFro, block, 0, 0.05 });
    }
    return cases;
}
} // namespace VTX::test::switches
