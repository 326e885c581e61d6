#include "AudioTestUtils.h"

#include <gtest/gtest.h>

using namespace VTX;
using namespace VTX::test;

namespace
{
constexpr double fs = 48000.0;

std::unique_ptr<WidenerProcessor> prepared (std::initializer_list<std::pair<const char*, float>> settings = {})
{
    auto p = std::make_unique<WidenerProcessor>();
    for (auto [id, value] : settings)
        setParam (*p, id, value);
    p->prepareToPlay (fs, 512);
    return p;
}

void processSilence (WidenerProcessor& p, int samples)
{
    juce::AudioBuffer<float> silence (2, samples);
    silence.clear();
    process (p, silence, 512);
}
} // namespace

TEST (Analysis, CorrelationOfIdenticalOppositeAndOneSidedOutput)
{
    struct Case { const char* what; float rightFactor; float expected; float tolerance; };
    // Side-only input stays side-only at 1 kHz: the low band it loses is exactly zero.
    for (const auto c : { Case { "identical", 1.0f, 1.0f, 1e-6f }, Case { "opposite", -1.0f, -1.0f, 1e-6f } })
    {
        SCOPED_TRACE (c.what);
        auto p = prepared();
        juce::AudioBuffer<float> buffer (2, 48000);
        sine (buffer.getWritePointer (0), 48000, 1000.0, fs, 0.5f);
        juce::FloatVectorOperations::multiply (buffer.getWritePointer (1), buffer.getReadPointer (0), c.rightFactor, 48000);
        process (*p, buffer, 512);
        const float r = p->analysisFeed().correlation.load();
        EXPECT_NEAR (r, c.expected, c.tolerance);
        EXPECT_LE (std::abs (r), 1.0f);

        // Silence: the accumulators decay with 300 ms and the value becomes exactly 0.
        processSilence (*p, 10 * 48000);
        EXPECT_EQ (p->analysisFeed().correlation.load(), 0.0f);
    }

    // 5 kHz on the left only, far above a 20 Hz crossover: the right output is exact
    // silence, its accumulator stays 0 and so does the correlation.
    auto p = prepared ({ { "monoFreq", 20.0f }, { "slope", 2.0f } });
    juce::AudioBuffer<float> buffer (2, 10 * 48000);
    buffer.clear();
    sine (buffer.getWritePointer (0), buffer.getNumSamples(), 5000.0, fs, 0.5f);
    process (*p, buffer, 512);
    EXPECT_EQ (buffer.getMagnitude (1, 5 * 48000, 5 * 48000), 0.0f);
    EXPECT_GT (buffer.getMagnitude (0, 0, buffer.getNumSamples()), 0.4f);
    EXPECT_EQ (p->analysisFeed().correlation.load(), 0.0f);
}

// Every 4th sample of the continuous output stream, whatever the block size.
TEST (Analysis, ScopeDecimationRunsAcrossBlocks)
{
    for (int blockSize : { 6, 1, 5, 512 })
    {
        SCOPED_TRACE (blockSize);
        auto p = prepared();
        auto buffer = noise (2, 4 * 1024 + 2, 21);
        process (*p, buffer, blockSize);
        // 1025 points: the ring has wrapped once and slot 0 holds the 1025th point.
        EXPECT_EQ (p->analysisFeed().scopeWritePos.load(), 1);
        for (int j = 0; j < 1024; ++j)
        {
            const int point = j == 0 ? 1024 : j;
            ASSERT_EQ (p->analysisFeed().scopeL[(size_t) j].load(), buffer.getSample (0, 4 * point)) << j;
            ASSERT_EQ (p->analysisFeed().scopeR[(size_t) j].load(), buffer.getSample (1, 4 * point)) << j;
        }
    }
}

// The last sample of a bypass ramp is the dry input, which gives exact block peaks.
TEST (Analysis, CounterMovesOncePerEightBlocksAboveOneInTenThousand)
{
    auto p = prepared();
    auto peakBlock = [&] (float peak)
    {
        // Engage bypass: 240 samples of silence through the ramp, the peak on the last one.
        setParam (*p, "bypass", 1.0f);
        juce::AudioBuffer<float> ramp (2, 240);
        ramp.clear();
        ramp.setSample (0, 239, peak);
        process (*p, ramp, 240);
        EXPECT_EQ (ramp.getMagnitude (0, 240), peak);
        // Release it again over a silent block, which never counts.
        setParam (*p, "bypass", 0.0f);
        processSilence (*p, 240);
    };

    for (int i = 0; i < 7; ++i)
        peakBlock (2e-4f);
    EXPECT_EQ (p->analysisFeed().scopeUpdateCounter.load(), 0);
    peakBlock (1e-4f); // exactly the threshold: not counted
    EXPECT_EQ (p->analysisFeed().scopeUpdateCounter.load(), 0);
    peakBlock (1.1e-4f); // the 8th counted block, not consecutive with the others
    EXPECT_EQ (p->analysisFeed().scopeUpdateCounter.load(), 1);

    // Continuous signal: once per 8 blocks.
    auto loud = noise (2, 64 * 512, 22);
    process (*p, loud, 512);
    EXPECT_EQ (p->analysisFeed().scopeUpdateCounter.load(), 9);

    // Preparation restarts the count; rings and the published position stay.
    const int pos = p->analysisFeed().scopeWritePos.load();
    p->prepareToPlay (44100.0, 512);
    EXPECT_EQ (p->analysisFeed().scopeUpdateCounter.load(), 0);
    EXPECT_EQ (p->analysisFeed().scopeWritePos.load(), pos);
}
