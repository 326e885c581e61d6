#pragma once

#include <array>
#include <cstddef>

namespace VTX
{
// The plug-in's parameters, in the order the host lists them. The signal chain reads
// one raw (denormalised) value of each once per block, in the parameters' own units:
// hertz, the slope's choice index, factors, decibels, 0 or 1 for the switches. The
// parameter table (IDs, ranges, texts) is built on this enumeration.
enum class Param
{
    bypass,
    monoFreq,
    slope,
    width,
    air,
    output, // dB
    monoCheck,
    delta,
    monoGuard, // 0 or 1: the Mono Guard (MonoGuard), after the chain's mix
    lowWidth,    // the width bands' widths, factors on Width within each band
    midWidth,
    highWidth,
    lowMidFreq,  // Hz: the split between the low and the mid band
    midHighFreq, // Hz: the split between the mid and the high band
    count
};

constexpr std::size_t numParams = (std::size_t) Param::count;

// One block's parameter values, as the chain reads them.
struct ChainInputs
{
    std::array<float, numParams> values {};

    float& operator[] (Param i) noexcept { return values[(std::size_t) i]; }
    float operator[] (Param i) const noexcept { return values[(std::size_t) i]; }
};

// The smoothed values the sample loop reads on every sample.
enum class Control
{
    bypass,    // b: weight of the dry signal
    width,     // w
    air,       // a
    gain,      // g, linear
    delta,     // d
    monoCheck, // m
    lowWidth,  // the width bands' widths
    midWidth,
    highWidth,
    count
};

constexpr std::size_t numControls = (std::size_t) Control::count;

// Whether a table of per-control rows (each with a `control` field) has exactly one row
// per control, in the order of Control. Every table indexed by Control asserts it, so a
// control added to the enumeration but not to a table fails to compile.
template <typename Row, std::size_t n>
constexpr bool oneRowPerControl (const Row (&rows)[n]) noexcept
{
    if (n != numControls)
        return false;
    for (std::size_t i = 0; i < n; ++i)
        if ((std::size_t) rows[i].control != i)
            return false;
    return true;
}

// Longest run of samples rendered in one piece; the chain cuts longer blocks.
constexpr int maxRun = 256;

// One run of per-sample control values, one row per control. Every row is always
// there, so a control the chain forgets to fill is a row of zeros, never a dangling
// pointer, and adding a control means adding a row, not a field to wire up by hand.
// (Plain arrays, no member functions: the SIMD units read these, and nothing they
// call may have an out-of-line copy built for AVX.)
struct ControlRun
{
    alignas (16) float values[numControls][maxRun];
};

// The control values of one sample.
struct SampleControls
{
    float values[numControls];
};

// The analysis accumulators the sample loop updates with every written sample pair:
// the block's peak and the one-pole smoothed L*L, R*R and L*R of the output.
struct ChainTaps
{
    float peak = 0.0f;
    float corrLL = 0.0f, corrRR = 0.0f, corrLR = 0.0f;
    float corrCoeff = 0.999f; // the smoothers' pole
};

// At or above this bypass weight a sample is the dry input and the filters stand still.
constexpr float bypassSettled = 0.999f;
} // namespace VTX
