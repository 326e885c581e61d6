// The signal chain on its own, without a processor or parameters: plain inputs in,
// samples and analysis out.
#include "AudioTestUtils.h"
#include "dsp/AnalysisFeed.h"
#include "dsp/SignalChain.h"

#include <gtest/gtest.h>

using namespace VTX;
using namespace VTX::test;
using VTX::Param;

namespace
{
// Inputs anywhere in the parameters' ranges, as raw as a host may send them: off-step
// values, switches between 0 and 1.
VTX::ChainInputs randomInputs (juce::Random& random, const VTX::ChainInputs& previous)
{
    auto in = previous;
    for (const auto& row : VTX::params::all())
        if (random.nextInt (6) == 0)
            in[row.param] = row.minimum + (row.maximum - row.minimum) * random.nextFloat();
    return in;
}
} // namespace

TEST (SignalChain, MatchesTheScalarReferenceWithoutAProcessor)
{
    VTX::AnalysisFeed feed;
    VTX::SignalChain chain (feed);
    ScalarChain ref;
    juce::Random random (77);

    for (double rate : { 44100.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        auto inputs = VTX::params::defaults();
        chain.prepare (rate, inputs);
        ref.prepare (rate, inputs);

        for (int block = 0; block < 200; ++block)
        {
            inputs = randomInputs (random, inputs);
            const int n = random.nextInt (1200);
            auto buffer = noise (2, n, block);
            if (n > 0 && random.nextInt (20) == 0)
                buffer.setSample (random.nextInt (2), random.nextInt (n), std::numeric_limits<float>::quiet_NaN());
            auto expected = buffer;

            chain.process (buffer.getWritePointer (0), buffer.getWritePointer (1), n, inputs);
            ref.process (expected.getWritePointer (0), expected.getWritePointer (1), n, inputs);
            for (int ch = 0; ch < 2; ++ch)
                ASSERT_TRUE (bitIdentical (buffer.getReadPointer (ch), expected.getReadPointer (ch), n)) << block;
            ASSERT_EQ (feed.scopeWritePos.load(), ref.scopeWritePos) << block;
            ASSERT_EQ (feed.correlation.load(), ref.correlation) << block;
            ASSERT_EQ (feed.scopeUpdateCounter.load(), ref.scopeUpdateCounter) << block;
        }
    }
}

// A rate that is not finite and positive counts as 44.1 kHz: the output stays sound.
TEST (SignalChain, UnusableRatesCountAs44100)
{
    for (double rate : { 0.0, -48000.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        SCOPED_TRACE (rate);
        VTX::AnalysisFeed feed;
        VTX::SignalChain chain (feed);
        chain.prepare (rate, VTX::params::defaults());
        EXPECT_EQ (chain.getSampleRate(), 44100.0);
        auto buffer = noise (2, 4096, 3);
        chain.process (buffer.getWritePointer (0), buffer.getWritePointer (1), 4096, VTX::params::defaults());
        EXPECT_LT (buffer.getMagnitude (0, 4096), 2.0f);
        EXPECT_GT (buffer.getRMSLevel (0, 0, 4096), 0.1f);
    }
}

// The chain comes to rest on silence only once nothing of its own still moves: each
// change below keeps it moving for about as long as its glide or hold lasts, and on
// silence every case ends at rest with silent output.
TEST (SignalChain, ComesToRestOnlyOnceNothingMoves)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<Param, float>> from, to;
        double movesAtLeastSeconds;
    };
    const Case cases[] = {
        { "Width", {}, { { Param::width, 2.0f } }, 0.025 },
        { "Mono Maker, 500 Hz to 20 Hz", { { Param::monoFreq, 500.0f } }, { { Param::monoFreq, 20.0f } }, 2.0 },
        { "the slope", {}, { { Param::slope, 2.0f } }, 0.015 },
        { "the Mono Guard switched on", {}, { { Param::monoGuard, 1.0f } }, 0.015 },
        { "Bypass on", {}, { { Param::bypass, 1.0f } }, 0.004 },
        { "Low Width 0 (the split fades in and lands first)", {}, { { Param::lowWidth, 0.0f } }, 0.01 },
        { "Mid/High, 4 kHz to 16 kHz with High Width 2",
          { { Param::highWidth, 2.0f } },
          { { Param::highWidth, 2.0f }, { Param::midHighFreq, 16000.0f } },
          0.01 },
    };
    const double rate = 48000.0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        AnalysisFeed feed;
        SignalChain chain (feed);
        auto inputs = params::defaults();
        for (auto [p, v] : c.from)
            inputs[p] = v;
        chain.prepare (rate, inputs);
        auto sound = noise (2, 4800, 3);
        chain.process (sound.getWritePointer (0), sound.getWritePointer (1), 4800, inputs);
        for (auto [p, v] : c.to)
            inputs[p] = v;

        juce::AudioBuffer<float> silence (2, 64);
        int movingSamples = 0, silentOutputs = 0;
        for (int block = 0; block < (int) (6.0 * rate / 64); ++block)
        {
            silence.clear();
            chain.process (silence.getWritePointer (0), silence.getWritePointer (1), 64, inputs);
            if (chain.isAtRest())
            {
                silentOutputs += silence.getMagnitude (0, 64) == 0.0f ? 1 : 0;
                continue;
            }
            EXPECT_EQ (silentOutputs, 0) << "moving again after rest";
            movingSamples += 64;
        }
        EXPECT_TRUE (chain.isAtRest());
        EXPECT_GE (movingSamples, c.movesAtLeastSeconds * rate);
        EXPECT_GT (silentOutputs, 0);
        EXPECT_EQ (silence.getMagnitude (0, 64), 0.0f);
    }
}
