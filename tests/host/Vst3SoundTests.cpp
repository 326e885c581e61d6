// What an inserted instance does to the sound at its default settings (Mono Maker at
// 120 Hz, 24 dB/oct, width 1): mid and side sines in, levels out.
#include "HostFixture.h"

#include <cmath>

using namespace VTX;
using namespace VTX::test;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

// Two seconds of a sine on both channels: mid-only (L = R) or side-only (L = -R).
juce::AudioBuffer<float> stereoSine (double hertz, bool sideOnly, float amplitude = 0.5f)
{
    juce::AudioBuffer<float> buffer (2, (int) (2.0 * rate));
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const auto x = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hertz * i / rate);
        buffer.setSample (0, i, x);
        buffer.setSample (1, i, sideOnly ? -x : x);
    }
    return buffer;
}

// Level in dB of one channel over its last second: a whole number of periods of every
// test frequency, long after the filters have settled.
double levelDb (const juce::AudioBuffer<float>& buffer, int channel)
{
    const int n = (int) rate;
    const float* x = buffer.getReadPointer (channel) + buffer.getNumSamples() - n;
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += (double) x[i] * x[i];
    return 10.0 * std::log10 (std::max (sum / n, 1e-30));
}
} // namespace

TEST (Vst3Sound, MidAndSideSinesAtDefaults)
{
    struct Case { const char* what; double hertz; bool sideOnly; double minDb, maxDb; };
    const Case cases[] = {
        // The 24 dB/oct crossover at 120 Hz takes 38 dB off a side signal at 40 Hz.
        { "side 40 Hz is folded away",  40.0,   true,  -1000.0, -35.0 },
        { "side 2 kHz passes",          2000.0, true,  -0.05,   0.05 },
        { "mid 40 Hz passes",           40.0,   false, -0.05,   0.05 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto instance = host::createVst3Instance (host::vst3Bundle(), rate, blockSize);
        ASSERT_NE (instance, nullptr);
        instance->prepareToPlay (rate, blockSize);

        const auto input = stereoSine (c.hertz, c.sideOnly);
        auto output = input;
        host::processInBlocks (*instance, output, blockSize);
        instance->releaseResources();

        for (int ch = 0; ch < 2; ++ch)
        {
            const double change = levelDb (output, ch) - levelDb (input, ch);
            EXPECT_GE (change, c.minDb) << "channel " << ch;
            EXPECT_LE (change, c.maxDb) << "channel " << ch;
        }
    }
}
