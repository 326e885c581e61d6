// What an inserted instance does to the sound at its default settings (Mono Maker at
// 120 Hz, 24 dB/oct, width 1): mid and side sines in, levels out.
#include "ExpectedParameters.h"
#include "HostFixture.h"
#include "Vst3Module.h"
#include "state/Parameters.h"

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

// A host's value between a parameter's steps (Width 1.234 as a normalised value, where
// Width moves in hundredths): the controller reports the value on the step, the value
// the processor plays, and that is what the state holds. Sound through JUCE's hosting,
// bit for bit against an instance given the reported value; the controller as a host
// talks to it. A parameter without steps (Mono Maker) keeps the host's value.
TEST (Vst3Sound, AValueBetweenStepsPlaysAsTheControllerReportsItAndASaveKeepsIt)
{
    struct Case
    {
        Param param;
        float hostValue;
        float reported; // on the parameter's step
    };
    const Case cases[] = {
        { Param::width, 1.234f, 1.23f },  { Param::width, 0.996f, 1.0f },    { Param::air, 0.456f, 0.46f },
        { Param::output, 1.23f, 1.2f },   { Param::output, -11.96f, -12.0f }, { Param::monoFreq, 150.3f, 150.3f },
    };
    host::Vst3Module module (host::vst3Bundle());
    ASSERT_NE (module.factory, nullptr);
    host::Vst3Pair plugin (*module.factory, nullptr);
    ASSERT_TRUE (plugin.ready);

    for (const auto& c : cases)
    {
        const auto& row = params::info (c.param);
        const auto name = row.id + std::string (" at ") + std::to_string (c.hostValue);
        const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (host::expectedParameters()[(int) c.param]);
        ASSERT_NE (ranged, nullptr);
        // The host's normalised value: between two steps' normalised values.
        const double hostNormalised = ranged->getNormalisableRange().convertTo0to1 (c.hostValue);

        const auto id = plugin.parameterId (row.name);
        plugin.controller->setParamNormalized (id, hostNormalised);
        const double reported = plugin.controller->getParamNormalized (id);
        // What the reported value stands for, read as a host reads it (not put on a step),
        // up to the float round trip of a normalised value (Output 1.2 as 1.2000008).
        EXPECT_NEAR (ranged->getNormalisableRange().convertFrom0to1 ((float) reported), c.reported, 1e-4) << name;

        // It plays as the value reported, and so does a state saved with it.
        const auto render = [&] (juce::AudioPluginInstance& instance) {
            auto output = host::stereoTestSignal (8 * blockSize);
            host::processInBlocks (instance, output, blockSize);
            return output;
        };
        const auto playing = [&] (double normalised) {
            auto instance = host::createVst3Instance (host::vst3Bundle(), rate, blockSize);
            EXPECT_NE (instance, nullptr);
            if (instance != nullptr)
                host::findParameter (*instance, row.name)->setValueNotifyingHost ((float) normalised);
            return instance;
        };
        auto set = playing (hostNormalised), asReported = playing (reported);
        ASSERT_TRUE (set != nullptr && asReported != nullptr);
        const auto played = render (*set), wanted = render (*asReported);
        EXPECT_EQ (host::firstDifference (played, wanted).channel, -1) << name << ": " << host::firstDifference (played, wanted);

        juce::MemoryBlock saved;
        set->getStateInformation (saved);
        auto restored = host::createVst3Instance (host::vst3Bundle(), rate, blockSize);
        ASSERT_NE (restored, nullptr);
        restored->setStateInformation (saved.getData(), (int) saved.getSize());
        const auto fromState = render (*restored), fromValue = render (*playing (reported));
        EXPECT_EQ (host::firstDifference (fromState, fromValue).channel, -1) << name << ": " << host::firstDifference (fromState, fromValue);
    }
}
