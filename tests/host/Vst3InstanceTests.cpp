// An inserted instance as the host sees it: parameters, bypass, layouts and audio.
#include "ExpectedParameters.h"
#include "HostFixture.h"

#include <juce_audio_basics/juce_audio_basics.h>

using namespace VTX;
using namespace VTX::test;

namespace
{
// A fixed seed gives the same samples on every run. nextFloat() lies in [0, 1), so the result lies
// in [-1, 1): 0.75 becomes 0.5. One generator fills the channels in turn, so they differ and a
// swap of left and right would show.
juce::AudioBuffer<float> noise (int channels, int samples, int seed)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (channels, samples);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);
    return buffer;
}

// Stricter than comparing floats: 0.0f and -0.0f count as different, while NaNs with equal bits
// count as the same. The sizes are compared first, so memcmp stays inside both buffers.
bool bitIdentical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;
    return true;
}
} // namespace

// gtest builds a new fixture for each test, so a bypass or bus layout set in one does not carry
// over to the next. A fatal failure in SetUp skips the test body, which is why the bodies use
// instance without a null check.
class Vst3Instance : public ::testing::Test
{
protected:
    void SetUp() override
    {
        instance = host::createVst3Instance (host::vst3Bundle());
        ASSERT_NE (instance, nullptr);
    }

    std::unique_ptr<juce::AudioPluginInstance> instance;
};

// The parameters of the plug-in's table, in its order, with their names, labels,
// default texts and steps.
TEST_F (Vst3Instance, TheTablesParametersInOrderWithTextsAndSteps)
{
    const auto& expected = host::expectedParameters();
    const auto& params = instance->getParameters();
    // Equal sizes are required before the loop, which indexes both lists with the same i.
    ASSERT_EQ (params.size(), expected.size());
    for (int i = 0; i < params.size(); ++i)
    {
        SCOPED_TRACE (expected[i]->getName (100));
        EXPECT_EQ (params[i]->getName (100), expected[i]->getName (100));
        EXPECT_EQ (params[i]->getLabel(), expected[i]->getLabel());
        // Nothing has set a value on this new instance yet, so its current text is the default's
        // text.
        EXPECT_EQ (params[i]->getCurrentValueAsText(), expected[i]->getCurrentValueAsText());
        // Switches and choices report their steps, continuous parameters the host's
        // default step count.
        if (expected[i]->isDiscrete())
            EXPECT_EQ (params[i]->getNumSteps(), expected[i]->getNumSteps());
        else
            EXPECT_EQ (params[i]->getNumSteps(), juce::AudioProcessor::getDefaultNumParameterSteps());
        EXPECT_TRUE (params[i]->isAutomatable());
    }

    // The Mono Guard: ninth, a switch, off, automatable.
    ASSERT_GE (params.size(), 9);
    // Written out as literals: a renamed or moved entry in the table could change both sides of
    // the comparison above alike and go unnoticed there.
    EXPECT_EQ (params[8]->getName (100), "Mono Guard");
    EXPECT_EQ (params[8]->getNumSteps(), 2);
    EXPECT_EQ (params[8]->getCurrentValueAsText(), "Off");
    EXPECT_TRUE (params[8]->isAutomatable());

    // The width bands: tenth to fourteenth.
    ASSERT_EQ (params.size(), 14);
    const char* const bands[][2] = { { "Low Width", "1.00" }, { "Mid Width", "1.00" }, { "High Width", "1.00" },
                                      { "Low/Mid", "600 Hz" }, { "Mid/High", "4000 Hz" } };
    // 9 + k runs from 9 to 13, the last five of the 14 parameters asserted above.
    for (int k = 0; k < 5; ++k)
    {
        EXPECT_EQ (params[9 + k]->getName (100), bands[k][0]);
        EXPECT_EQ (params[9 + k]->getCurrentValueAsText(), bands[k][1]);
        EXPECT_TRUE (params[9 + k]->isAutomatable());
    }

    // The host's text entry goes through the plug-in's own parsing.
    auto* monoFreq = params[1];
    // A round trip: the text becomes a normalised value and then text again, so parsing and
    // formatting must agree. The next line pins "1k" to normalised 0, the bottom of the range.
    EXPECT_EQ (monoFreq->getText (monoFreq->getValueForText ("150 Hz"), 100), "150 Hz");
    EXPECT_NEAR (monoFreq->getValueForText ("1k"), 0.0f, 1e-6f);
    EXPECT_NEAR (params[1]->getDefaultValue(), 0.5f, 1e-4f);
}

TEST_F (Vst3Instance, BypassParameterIsTheHostsBypassSwitch)
{
    auto* bypass = instance->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    // The same object as the first parameter, not merely one with the same name.
    EXPECT_EQ (bypass, instance->getParameters()[0]);
    EXPECT_EQ (bypass->getName (100), "Bypass");
    bypass->setValueNotifyingHost (1.0f);
    EXPECT_EQ (bypass->getCurrentValueAsText(), "On");
}

// Matching input and output is not enough: 5.1 to 5.1 is refused as well, and so is a change of
// channel count in either direction.
TEST_F (Vst3Instance, AcceptsOnlyStereoToStereoAndMonoToMono)
{
    using Set = juce::AudioChannelSet;
    struct Case { const char* what; Set in, out; bool accepted; };
    const Case cases[] = {
        { "stereo -> stereo", Set::stereo(), Set::stereo(), true },
        { "mono -> mono",     Set::mono(),   Set::mono(),   true },
        { "mono -> stereo",   Set::mono(),   Set::stereo(), false },
        { "stereo -> mono",   Set::stereo(), Set::mono(),   false },
        { "5.1 -> 5.1",       Set::create5point1(), Set::create5point1(), false },
    };
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (instance->checkBusesLayoutSupported (layout), c.accepted) << c.what;
    }
}

TEST_F (Vst3Instance, NoMidiAndAnEditor)
{
    EXPECT_FALSE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
    EXPECT_TRUE (instance->hasEditor());
    // With no latency the host has nothing to compensate, and the bit-for-bit tests below can
    // compare output with input without an offset.
    EXPECT_EQ (instance->getLatencySamples(), 0);
    EXPECT_NEAR (instance->getTailLengthSeconds(), 0.1, 1e-9);
}

TEST_F (Vst3Instance, BypassedNoiseComesBackBitForBit)
{
    instance->getBypassParameter()->setValueNotifyingHost (1.0f);
    instance->prepareToPlay (48000.0, 512);
    // The bypass crossfade settles within the first few blocks.
    auto warmUp = noise (2, 4096, 1);
    // 4096 samples are 8 blocks of 512, about 85 ms at 48 kHz. This output is not checked, and
    // there is no second prepareToPlay before the measured run, which continues from the settled
    // state.
    host::processInBlocks (*instance, warmUp, 512);

    const auto input = noise (2, 8 * 512, 7);
    // processInBlocks writes its result into the buffer it is given, so the input is kept apart
    // for the comparison.
    auto output = input;
    host::processInBlocks (*instance, output, 512);
    EXPECT_TRUE (bitIdentical (input, output));
    instance->releaseResources();
}

// Bypass is left at its default here: it is the mono layout with default settings that has to
// leave the signal untouched.
TEST_F (Vst3Instance, MonoLayoutPassesNoiseBitForBit)
{
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    // The layout is chosen before prepareToPlay, since JUCE does not allow bus changes on a
    // running processor.
    ASSERT_TRUE (instance->setBusesLayout (mono));
    instance->prepareToPlay (48000.0, 512);

    // 2048 samples in one channel, matching the mono bus. Without a warm-up, the very first sample
    // has to match too.
    const auto input = noise (1, 4 * 512, 3);
    auto output = input;
    host::processInBlocks (*instance, output, 512);
    EXPECT_TRUE (bitIdentical (input, output));
    instance->releaseResources();
}
