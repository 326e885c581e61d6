// What careless or unusual hosts do: odd rates and block sizes, blocks before
// preparation, release/prepare cycles, non-finite and huge input. Output stays finite.
#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace VTX;

namespace
{
// A buffer with no samples passes, so for a block of 0 the check only shows that processBlock
// returned.
bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (ch, i)))
                return false;
    return true;
}

// nextFloat lies in [0, 1), so samples lie in [-scale, scale): a draw of 0.25 at scale 0.9 gives
// -0.45.
void fillNoise (juce::AudioBuffer<float>& buffer, juce::Random& random, float scale)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, (random.nextFloat() * 2.0f - 1.0f) * scale);
}

// Sweeps every control so the crossover, the air split and all smoothers move.
void automateEverything (WidenerProcessor& p, juce::Random& random)
{
    // Bypass gets a new value in about one call in eight and holds it until then; every other
    // parameter moves on each call.
    for (auto* param : p.getParameters())
        if (param != p.getBypassParameter() || random.nextInt (8) == 0)
            param->setValueNotifyingHost (random.nextFloat());
}
} // namespace

TEST (HostAbuse, SampleRatesAndVaryingBlockSizes)
{
    const double rates[] = { 8000.0, 22050.0, 44100.0, 96000.0, 192000.0, 384000.0 };
    const int blockSizes[] = { 0, 1, 7, 4096, 8192, 64, 3 };
    juce::Random random (11);
    // One processor goes through all the rates, so each prepareToPlay after the first has to
    // replace the state left by another rate.
    WidenerProcessor p;
    juce::MidiBuffer midi;
    for (double rate : rates)
    {
        SCOPED_TRACE (rate);
        // 8192 is the largest entry in blockSizes, so no block here exceeds the announced maximum.
        p.prepareToPlay (rate, 8192);
        for (int round = 0; round < 3; ++round)
            for (int n : blockSizes)
            {
                automateEverything (p, random);
                juce::AudioBuffer<float> buffer (2, n);
                fillNoise (buffer, random, 0.9f);
                p.processBlock (buffer, midi);
                ASSERT_TRUE (allFinite (buffer)) << "block of " << n;
            }
        p.releaseResources();
    }
}

TEST (HostAbuse, ProcessingBeforePrepareAndAcrossReleaseCycles)
{
    WidenerProcessor p;
    juce::MidiBuffer midi;
    juce::Random random (5);
    juce::AudioBuffer<float> buffer (2, 512);

    fillNoise (buffer, random, 1.0f);
    p.processBlock (buffer, midi);
    EXPECT_TRUE (allFinite (buffer));

    for (int cycle = 0; cycle < 10; ++cycle)
    {
        // Even cycles run at 48000 and odd ones at 44100, so the rate changes at every prepare
        // after the first.
        p.prepareToPlay (cycle % 2 == 0 ? 48000.0 : 44100.0, 512);
        for (int b = 0; b < 4; ++b)
        {
            // processBlock writes its output into the same buffer, so each block needs fresh
            // noise.
            fillNoise (buffer, random, 1.0f);
            p.processBlock (buffer, midi);
            ASSERT_TRUE (allFinite (buffer));
        }
        p.releaseResources();
    }
}

TEST (HostAbuse, NonFiniteAndHugeInputGiveFiniteOutput)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case { const char* what; float left, right; };
    // In the last case each sample is finite, but left minus right overflows a float to infinity.
    const Case cases[] = {
        { "NaN left", nan, 0.1f }, { "NaN right", 0.1f, nan }, { "+inf", inf, inf },
        { "-inf", -inf, 0.0f },   { "+1e6", 1.0e6f, 1.0e6f },  { "-1e6 / +1e6", -1.0e6f, 1.0e6f },
        { "max float", std::numeric_limits<float>::max(), -std::numeric_limits<float>::max() },
    };
    juce::MidiBuffer midi;
    juce::Random random (3);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new processor for each case keeps one case's leftover state from affecting the next.
        WidenerProcessor p;
        p.prepareToPlay (48000.0, 256);
        for (int b = 0; b < 8; ++b)
        {
            juce::AudioBuffer<float> buffer (2, 256);
            fillNoise (buffer, random, 0.5f);
            // Blocks 0, 3 and 6 carry the bad values, at 16 positions each (0, 17, up to 255). The
            // blocks between are plain noise, so a bad value kept in the processor's state would
            // show there.
            if (b % 3 == 0)
                for (int i = 0; i < 256; i += 17)
                {
                    buffer.setSample (0, i, c.left);
                    buffer.setSample (1, i, c.right);
                }
            p.processBlock (buffer, midi);
            ASSERT_TRUE (allFinite (buffer)) << "block " << b;
        }

        // Once the bad input stops, ordinary input gives ordinary output again.
        juce::AudioBuffer<float> clean (2, 4096);
        fillNoise (clean, random, 0.5f);
        // This block is sixteen times the 256 samples announced to prepareToPlay, so it also
        // covers an oversized block.
        p.processBlock (clean, midi);
        EXPECT_TRUE (allFinite (clean));
        // Silence would pass allFinite, so this asks for a peak above a tenth of the input's
        // range. The first 2048 samples, about 43 ms, are left out as time to recover.
        EXPECT_GT (clean.getMagnitude (2048, 2048), 0.05f);
    }
}
