// Mono Maker moved while a sine plays, in each edition as its host moves it: VST3
// through JUCE's hosting (one value per block), LV2 through lilv (the control port,
// one value per block) and CLAP through the project's host (sample-accurate events,
// also inside a block). The part of the move table that shows a burst or a dip
// first: the two steeper slopes, a low and a high sine, both materials, both ways.
#include "ClapHost.h"
#include "ExpectedParameters.h"
#include "HostFixture.h"
#include "LilvHost.h"
#include "Lv2Fixture.h"

#include "state/Parameters.h"
#include "../support/MonoMakerMoves.h"

using namespace VTX;
using namespace VTX::test;

namespace
{
constexpr double rate = 48000.0;
constexpr int maxBlock = 4096;

std::vector<moves::Case> hostTable()
{
    std::vector<moves::Case> cases;
    for (const int slope : { 1, 2 })
        for (const auto& c : moves::table (rate, slope, { 512, maxBlock }, 512, { 60.0, 500.0 }))
            cases.push_back (c);
    return cases;
}

// Before the case: silence while Mono Maker stands at the case's first value, long
// enough for any glide of the instance's start to have ended.
constexpr double prerollSeconds = 2.5;

void expectNoBurst (const moves::Case& c, const moves::Signal& in, const moves::Signal& out)
{
    const auto v = moves::judge (c, in, out);
    EXPECT_TRUE (moves::passes (v)) << c.describe() << ": peak " << v.peakExcessDb << " dB over the input's, level down to "
                                    << v.lowestLevelDb << " dB";
}

float normalised (Param p, float plain)
{
    auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (host::expectedParameters()[(int) p]);
    return ranged != nullptr ? ranged->convertTo0to1 (plain) : 0.0f;
}
} // namespace

TEST (MonoMakerMovesVst3, NeverBurstNorDip)
{
    for (const auto& c : hostTable())
    {
        auto vst3 = host::createVst3Instance (host::vst3Bundle(), rate, maxBlock);
        ASSERT_NE (vst3, nullptr);
        vst3->prepareToPlay (rate, maxBlock);
        auto* monoFreq = host::findParameter (*vst3, "Mono Maker");
        auto* slope = host::findParameter (*vst3, "Slope");
        ASSERT_TRUE (monoFreq != nullptr && slope != nullptr);
        slope->setValueNotifyingHost (normalised (Param::slope, (float) c.slopeIndex));
        monoFreq->setValueNotifyingHost (normalised (Param::monoFreq, c.fromHz));
        juce::AudioBuffer<float> silence (2, (int) (prerollSeconds * rate));
        silence.clear();
        host::processInBlocks (*vst3, silence, c.blockSize);

        juce::MidiBuffer midi;
        const auto in = moves::input (c);
        const auto out = moves::render (c, in, [&] (float* l, float* r, int n, float hz)
        {
            monoFreq->setValueNotifyingHost (normalised (Param::monoFreq, hz));
            float* channels[] = { l, r };
            juce::AudioBuffer<float> block (channels, 2, n);
            vst3->processBlock (block, midi);
        });
        vst3->releaseResources();
        expectNoBurst (c, in, out);
    }
}

TEST (MonoMakerMovesLv2, NeverBurstNorDip)
{
    if (host::lv2Bundle() == juce::File())
        GTEST_SKIP() << "no LV2 bundle given (--lv2-bundle=)";
    for (const auto& c : hostTable())
    {
        host::LilvHost lv2 (host::lv2Bundle(), rate);
        ASSERT_TRUE (lv2.ok());
        lv2.set ("slope", (float) c.slopeIndex);
        lv2.set ("monoFreq", c.fromHz);
        juce::AudioBuffer<float> silence (2, (int) (prerollSeconds * rate));
        silence.clear();
        lv2.process (silence, c.blockSize);

        const auto in = moves::input (c);
        const auto out = moves::render (c, in, [&] (float* l, float* r, int n, float hz)
        {
            lv2.set ("monoFreq", hz);
            float* channels[] = { l, r };
            juce::AudioBuffer<float> block (channels, 2, n);
            lv2.process (block, n);
        });
        expectNoBurst (c, in, out);
    }
}

// Every change of the schedule as an event at its own sample: the jump lands inside a
// block, a ramp is one event per sample.
TEST (MonoMakerMovesClap, NeverBurstNorDipWithEventsInsideBlocks)
{
    if (host::clapLibrary() == juce::File())
        GTEST_SKIP() << "no CLAP library given (--clap=)";
    const auto monoFreqId = params::info (Param::monoFreq).clapId;
    const auto slopeId = params::info (Param::slope).clapId;
    for (const auto& c : hostTable())
    {
        host::ClapHost clap (host::clapLibrary());
        ASSERT_TRUE (clap.ok());
        ASSERT_TRUE (clap.activate (rate, maxBlock));
        juce::AudioBuffer<float> silence (2, (int) (prerollSeconds * rate));
        silence.clear();
        clap.processInBlocks (silence, c.blockSize, { { 0, slopeId, (double) c.slopeIndex }, { 0, monoFreqId, (double) c.fromHz } });

        const auto in = moves::input (c);
        juce::AudioBuffer<float> buffer (2, (int) in.left.size());
        buffer.copyFrom (0, 0, in.left.data(), buffer.getNumSamples());
        buffer.copyFrom (1, 0, in.right.data(), buffer.getNumSamples());
        float previous = c.fromHz;
        for (int start = 0; start < buffer.getNumSamples(); start += c.blockSize)
        {
            const int n = std::min (c.blockSize, buffer.getNumSamples() - start);
            std::vector<host::ClapHost::ParamEvent> events;
            for (int i = 0; i < n; ++i)
            {
                // A host's automation at the sample where it changes.
                const float hz = moves::valueAt (c, start + i);
                if (hz != previous)
                    events.push_back ({ (std::uint32_t) i, monoFreqId, (double) hz });
                previous = hz;
            }
            clap.process (buffer, start, n, events);
        }
        clap.deactivate();

        moves::Signal out { { buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples() },
                            { buffer.getReadPointer (1), buffer.getReadPointer (1) + buffer.getNumSamples() } };
        expectNoBurst (c, in, out);
    }
}
