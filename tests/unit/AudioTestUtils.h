#pragma once

#include "PluginProcessor.h"
#include "state/Parameters.h"
#include "../support/ScalarChain.h"

#include <cmath>
#include <cstring>

namespace VTX::test
{
constexpr double twoPi = 6.283185307179586;

// Amplitude of the component at freq, by projection onto sine and cosine. Exact for
// a window holding a whole number of periods.
inline double amplitudeAt (const float* x, int n, double freq, double sampleRate)
{
    double s = 0.0, c = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double ph = twoPi * freq * i / sampleRate;
        s += x[i] * std::sin (ph);
        c += x[i] * std::cos (ph);
    }
    return 2.0 * std::sqrt (s * s + c * c) / n;
}

inline double toDb (double ratio) { return 20.0 * std::log10 (ratio); }

inline void sine (float* out, int n, double freq, double sampleRate, float amplitude, int offset = 0)
{
    for (int i = 0; i < n; ++i)
        out[i] = amplitude * (float) std::sin (twoPi * freq * (i + offset) / sampleRate);
}

inline juce::AudioBuffer<float> noise (int channels, int samples, int seed, float amplitude = 0.5f)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (channels, samples);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (ch, i, amplitude * (random.nextFloat() * 2.0f - 1.0f));
    return buffer;
}

// Sets a parameter to a plain value the way a host or the editor does.
inline void setParam (WidenerProcessor& p, const char* id, float value)
{
    auto* param = p.apvts.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

// The raw values the audio thread sees.
inline VTX::ChainInputs rawParams (const WidenerProcessor& p)
{
    VTX::ChainInputs in;
    for (const auto& row : VTX::params::all())
        in[row.param] = p.apvts.getRawParameterValue (row.id)->load();
    return in;
}

inline float rawValue (const WidenerProcessor& p, VTX::Param param) { return rawParams (p)[param]; }

// A plain value anywhere in a parameter's range: a number in it, a choice's index, a
// switch's position.
inline float randomValue (const VTX::ParameterInfo& row, juce::Random& random)
{
    if (row.type == VTX::ParameterType::continuous)
        return row.minimum + (row.maximum - row.minimum) * random.nextFloat();
    return (float) random.nextInt ((int) row.maximum + 1);
}

inline void process (WidenerProcessor& p, juce::AudioBuffer<float>& buffer, int blockSize)
{
    juce::MidiBuffer midi;
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        const int n = juce::jmin (blockSize, buffer.getNumSamples() - start);
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, n);
        p.processBlock (block, midi);
    }
}

inline bool bitIdentical (const float* a, const float* b, int n)
{
    return std::memcmp (a, b, sizeof (float) * (size_t) n) == 0;
}

inline float maxAbsDiff (const float* a, const float* b, int n)
{
    float m = 0.0f;
    for (int i = 0; i < n; ++i)
        m = std::max (m, std::abs (a[i] - b[i]));
    return m;
}
} // namespace VTX::test
