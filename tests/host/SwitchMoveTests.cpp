// Bypass and Slope switched while a sine plays, in each edition as its host switches
// them: VST3 through JUCE's hosting and LV2 through lilv (its enabled port) one value
// per block, CLAP with each switch an event at its sample, at offsets across a block.
// The reported cases (tests/support/SwitchMoves.h), and the slope changed by restoring
// a state that differs from the one playing in Slope alone.
#include "ClapHost.h"
#include "ExpectedParameters.h"
#include "HostFixture.h"
#include "LilvHost.h"
#include "Lv2Fixture.h"

#include "state/Parameters.h"
#include "../support/SwitchMoves.h"

using namespace VTX;
using namespace VTX::test;

namespace
{
constexpr double rate = 48000.0;
constexpr int maxBlock = 4096;

// Silence first while Mono Maker glides from its default to the case's setting.
constexpr double prerollSeconds = 2.5;

// The reported cases, and the slope change again by state.
struct HostCase
{
    // The signal, settings and switch to play; byState says how a slope change reaches the
    // plug-in.
    switches::Case c;
    bool byState = false;
};

// Cases for hosts that set values once per block, each at blocks of 64 and 512 samples. The VST3
// and LV2 tests share it.
std::vector<HostCase> perBlockTable()
{
    std::vector<HostCase> cases;
    for (const auto& c : switches::reported (rate, { 64, 512 }))
        cases.push_back ({ c });
    for (const int block : { 64, 512 })
        cases.push_back ({ { rate, 20.0f, 1, 2, 40.0, false, switches::Switch::slope, block }, true });
    return cases;
}

// Compares the output's peak with the input's. EXPECT rather than ASSERT, so the remaining cases
// still run after one is over the limit.
void expectNoBurst (const HostCase& hc, const moves::Signal& in, const moves::Signal& out)
{
    const double db = switches::peakExcessDb (hc.c, in, out);
    EXPECT_LE (db, switches::allowedPeakExcessDb) << hc.c.describe() << (hc.byState ? ", by state" : "") << ": peak " << db
                                                  << " dB over the input's";
}

// Converts a plain value to the 0 to 1 range that setValueNotifyingHost takes, using the range of
// the expected parameter at the enum's index, so that list must stand in the enum's order. A
// parameter without a range gives 0.
float normalised (Param p, float plain)
{
    auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (host::expectedParameters()[(int) p]);
    return ranged != nullptr ? ranged->convertTo0to1 (plain) : 0.0f;
}

// 2.5 s at 48 kHz is 120000 samples. Each caller gets its own buffer, since processing overwrites
// it.
juce::AudioBuffer<float> silence()
{
    juce::AudioBuffer<float> buffer (2, (int) (prerollSeconds * rate));
    buffer.clear();
    return buffer;
}
} // namespace

// Each case gets a fresh instance, so no filter memory or setting carries over from the case
// before.
TEST (SwitchMovesVst3, NeitherBurstNorSwell)
{
    for (const auto& hc : perBlockTable())
    {
        const auto& c = hc.c;
        auto vst3 = host::createVst3Instance (host::vst3Bundle(), rate, maxBlock);
        ASSERT_NE (vst3, nullptr);
        vst3->prepareToPlay (rate, maxBlock);
        auto* monoFreq = host::findParameter (*vst3, "Mono Maker");
        auto* slope = host::findParameter (*vst3, "Slope");
        auto* bypass = host::findParameter (*vst3, "Bypass");
        ASSERT_TRUE (monoFreq != nullptr && slope != nullptr && bypass != nullptr);
        // Set before the states are saved, so both hold the same frequency and restoring one moves
        // only Slope.
        monoFreq->setValueNotifyingHost (normalised (Param::monoFreq, c.monoFreq));

        // The states a project would restore: the same but for Slope.
        std::map<float, juce::MemoryBlock> states;
        // The order matters: slopeIndex comes last and leaves the plug-in on the slope the signal
        // starts with.
        for (const int s : { c.otherSlope, c.slopeIndex })
        {
            slope->setValueNotifyingHost (normalised (Param::slope, (float) s));
            states[(float) s] = host::componentState (*vst3);
        }
        auto buffer = silence();
        host::processInBlocks (*vst3, buffer, c.blockSize);

        juce::MidiBuffer midi;
        // The slope last handed over, so that a state is restored only at a change and not at
        // every block.
        float playing = (float) c.slopeIndex;
        const auto in = switches::input (c);
        const auto out = switches::render (c, in, [&] (float* l, float* r, int n, const switches::Values& v)
        {
            // Sent at every block, changed or not, as a host that passes one value per block does.
            bypass->setValueNotifyingHost (v.bypass);
            if (hc.byState && v.slope != playing)
                host::restoreComponentState (*vst3, states[v.slope]);
            else if (! hc.byState)
                slope->setValueNotifyingHost (normalised (Param::slope, v.slope));
            playing = v.slope;
            float* channels[] = { l, r };
            // This buffer refers to l and r without copying, so processBlock writes its output
            // straight into them.
            juce::AudioBuffer<float> block (channels, 2, n);
            vst3->processBlock (block, midi);
        });
        vst3->releaseResources();
        expectNoBurst (hc, in, out);
    }
}

// The same steps as the VST3 test, but the ports take plain values, so nothing is normalised.
TEST (SwitchMovesLv2, NeitherBurstNorSwell)
{
    if (host::lv2Bundle() == juce::File())
        GTEST_SKIP() << "no LV2 bundle given (--lv2-bundle=)";
    for (const auto& hc : perBlockTable())
    {
        const auto& c = hc.c;
        host::LilvHost lv2 (host::lv2Bundle(), rate);
        ASSERT_TRUE (lv2.ok());
        lv2.set ("monoFreq", c.monoFreq);
        std::map<float, std::string> states;
        // As in the VST3 test, the starting slope is set and saved last.
        for (const int s : { c.otherSlope, c.slopeIndex })
        {
            lv2.set ("slope", (float) s);
            states[(float) s] = lv2.saveState();
        }
        auto buffer = silence();
        lv2.process (buffer, c.blockSize);

        float playing = (float) c.slopeIndex;
        const auto in = switches::input (c);
        const auto out = switches::render (c, in, [&] (float* l, float* r, int n, const switches::Values& v)
        {
            // The enabled port is bypass inverted: bypass 1 sends 0.
            lv2.set ("enabled", 1.0f - v.bypass);
            // A failed ASSERT returns from this callback alone. `playing` then keeps the old
            // slope, so the next block tries the restore again.
            if (hc.byState && v.slope != playing)
                ASSERT_TRUE (lv2.restoreState (states[v.slope]));
            else if (! hc.byState)
                lv2.set ("slope", v.slope);
            playing = v.slope;
            float* channels[] = { l, r };
            juce::AudioBuffer<float> block (channels, 2, n);
            lv2.process (block, n);
        });
        expectNoBurst (hc, in, out);
    }
}

// Each switch an event at its own sample, at offsets across a block of 512: the chain
// runs on across the piece before the event and the piece after it.
TEST (SwitchMovesClap, NeitherBurstNorSwellWithEventsInsideBlocks)
{
    if (host::clapLibrary() == juce::File())
        GTEST_SKIP() << "no CLAP library given (--clap=)";
    const auto idOf = [] (Param p) { return params::info (p).clapId; };
    std::vector<HostCase> cases;
    // Offsets next to both edges of the 512-sample block, at its middle and in between.
    for (const int offset : { 1, 97, 256, 311, 511 })
        for (auto c : switches::reported (rate, { 512 }))
        {
            // Added to the case's own offset; `c` is a copy, so the shift does not build up from
            // one pass to the next.
            c.offset += offset;
            cases.push_back ({ c });
        }
    // The restored state goes in once, at offset 311, so the block has to be cut in two there.
    cases.push_back ({ { rate, 20.0f, 1, 2, 40.0, false, switches::Switch::slope, 512, 311 }, true });

    for (const auto& hc : cases)
    {
        const auto& c = hc.c;
        host::ClapHost clap (host::clapLibrary());
        ASSERT_TRUE (clap.ok());
        ASSERT_TRUE (clap.activate (rate, maxBlock));
        std::map<float, juce::MemoryBlock> states;
        for (const int s : { c.otherSlope, c.slopeIndex })
        {
            // Both values go in each time, so the two states differ in Slope alone. CLAP takes
            // plain values, and the last pass leaves the starting slope set.
            clap.flush ({ { 0, idOf (Param::monoFreq), (double) c.monoFreq }, { 0, idOf (Param::slope), (double) s } });
            auto saved = clap.saveState();
            ASSERT_TRUE (saved.has_value());
            states[(float) s] = *saved;
        }
        auto preroll = silence();
        clap.processInBlocks (preroll, c.blockSize);

        const auto in = switches::input (c);
        // A copy, because process works in place and `in` is still needed for the comparison at
        // the end.
        juce::AudioBuffer<float> buffer (2, (int) in.left.size());
        buffer.copyFrom (0, 0, in.left.data(), buffer.getNumSamples());
        buffer.copyFrom (1, 0, in.right.data(), buffer.getNumSamples());
        // The values at sample 0 count as already playing, so only a later change makes an event.
        auto previous = switches::valueAt (c, 0);
        for (int start = 0; start < buffer.getNumSamples(); start += c.blockSize)
        {
            const int n = std::min (c.blockSize, buffer.getNumSamples() - start);
            std::vector<host::ClapHost::ParamEvent> events;
            // The start, within this block, of the part not yet processed; it stays 0 unless a
            // state cuts the block.
            int from = 0;
            // Going sample by sample puts the events in rising time order, which CLAP requires of
            // an event list.
            for (int i = 0; i < n; ++i)
            {
                const auto v = switches::valueAt (c, start + i);
                if (v.bypass != previous.bypass)
                    events.push_back ({ (std::uint32_t) i, idOf (Param::bypass), (double) v.bypass });
                if (v.slope != previous.slope)
                {
                    if (! hc.byState)
                        events.push_back ({ (std::uint32_t) i, idOf (Param::slope), (double) v.slope });
                    else
                    {
                        // A state restored between two process calls: the block cut there.
                        clap.process (buffer, start + from, i - from);
                        ASSERT_TRUE (clap.loadState (states[v.slope]));
                        // What follows the cut is played by the process call after the loop. As i
                        // is below n, at least one sample is left for it.
                        from = i;
                    }
                }
                previous = v;
            }
            // Event times were counted from the block's start but must count from the start of the
            // piece: after a cut at 311, time 400 becomes 89.
            for (auto& e : events)
                e.time -= (std::uint32_t) from;
            clap.process (buffer, start + from, n - from, events);
        }
        clap.deactivate();

        // Each pair of pointers marks the begin and end of one channel, copied into the form
        // expectNoBurst takes.
        moves::Signal out { { buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples() },
                            { buffer.getReadPointer (1), buffer.getReadPointer (1) + buffer.getNumSamples() } };
        expectNoBurst (hc, in, out);
    }
}
