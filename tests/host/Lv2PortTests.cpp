// The LV2 edition through the simplest kind of host (a bare lilv host, the command-line
// runners): control ports the host writes, states and presets restored through lilv,
// compared with the VST3 edition through JUCE's hosting.
#include "HostFixture.h"
#include "LilvHost.h"
#include "Lv2Fixture.h"
#include "SharedBuffers.h"

#include "state/Parameters.h"

#include <juce_audio_formats/juce_audio_formats.h>


using namespace VTX;
using namespace VTX::test;

#if defined(__SANITIZE_ADDRESS__)
 #define HALCYRA_SANITIZED_BUILD 1
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer)
  #define HALCYRA_SANITIZED_BUILD 1
 #endif
#endif
#ifndef HALCYRA_SANITIZED_BUILD
 #define HALCYRA_SANITIZED_BUILD 0
#endif

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// One silent block, then the signal: whatever a host set before is delivered with the
// first block in either edition. The LV2 edition starts on its ports' values; the VST3
// edition, given them as changes with its first block, glides to them, so it stands
// on them through long enough a silence first (the longest glide, Mono Maker's across
// its range, takes about 2.2 s).
juce::AudioBuffer<float> renderLv2 (host::LilvHost& lv2)
{
    juce::AudioBuffer<float> silence (2, blockSize);
    silence.clear();
    lv2.process (silence, blockSize);
    auto signal = host::stereoTestSignal (24 * blockSize);
    lv2.process (signal, blockSize);
    return signal;
}

juce::AudioBuffer<float> renderVst3 (juce::AudioPluginInstance& vst3)
{
    juce::AudioBuffer<float> silence (2, (int) (2.5 * sampleRate));
    silence.clear();
    host::processInBlocks (vst3, silence, blockSize);
    auto signal = host::stereoTestSignal (24 * blockSize);
    host::processInBlocks (vst3, signal, blockSize);
    return signal;
}

std::unique_ptr<juce::AudioPluginInstance> vst3Instance()
{
    auto vst3 = host::createVst3Instance (host::vst3Bundle(), sampleRate, blockSize);
    if (vst3 != nullptr)
        vst3->prepareToPlay (sampleRate, blockSize);
    return vst3;
}

class Lv2Ports : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (host::lv2Bundle() == juce::File())
            GTEST_SKIP() << "no LV2 bundle given (--lv2-bundle=)";
    }
};
} // namespace

// A value the host writes on a port sounds from the next block as the same value set
// on the VST3 edition's parameter. (Values that both hosts' own conversions keep
// exact: the VST3 host's normalised value can land a float step beside a plain one.)
TEST_F (Lv2Ports, PortValuesSoundAsTheVst3EditionsParameters)
{
    struct Setting { const char* symbol; float portValue; const char* name; const char* text; };
    const std::vector<std::vector<Setting>> cases {
        {},
        { { "width", 2.0f, "Width", "2" } },
        { { "monoFreq", 250.0f, "Mono Maker", "250" }, { "slope", 2.0f, "Slope", "48 dB/oct" },
          { "air", 0.5f, "Air", "0.5" }, { "output", -3.0f, "Output", "-3" } },
        { { "monoCheck", 1.0f, "Mono Check", "On" }, { "delta", 1.0f, "Delta", "On" } },
        // The host's bypass: the enabled port at 0.
        { { "enabled", 0.0f, "Bypass", "On" } },
    };
    for (const auto& settings : cases)
    {
        SCOPED_TRACE (settings.empty() ? "defaults" : settings.front().symbol);
        host::LilvHost lv2 (host::lv2Bundle(), sampleRate);
        ASSERT_TRUE (lv2.ok());
        auto vst3 = vst3Instance();
        ASSERT_NE (vst3, nullptr);
        for (const auto& s : settings)
        {
            lv2.set (s.symbol, s.portValue);
            host::setParameterText (*vst3, s.name, s.text);
        }
        const auto throughLv2 = renderLv2 (lv2);
        const auto throughVst3 = renderVst3 (*vst3);
        EXPECT_EQ (host::firstDifference (throughLv2, throughVst3).sample, -1) << host::firstDifference (throughLv2, throughVst3);
        vst3->releaseResources();
    }
}

// The first run after activation plays the ports' values from its first sample, as an
// instance that has long stood on them does: nothing glides from the defaults (an
// offline render, a session opening, lv2apply).
TEST_F (Lv2Ports, TheFirstRunPlaysThePortsValuesWithoutAGlide)
{
    const std::pair<const char*, float> ports[] = { { "width", 2.0f }, { "monoFreq", 300.0f }, { "air", 0.5f },
                                                    { "output", -3.0f }, { "slope", 2.0f } };
    const auto render = [&] (bool standFirst)
    {
        host::LilvHost lv2 (host::lv2Bundle(), sampleRate);
        EXPECT_TRUE (lv2.ok());
        for (const auto& [symbol, value] : ports)
            lv2.set (symbol, value);
        if (standFirst)
        {
            juce::AudioBuffer<float> silence (2, (int) (3.0 * sampleRate));
            silence.clear();
            lv2.process (silence, blockSize);
        }
        auto signal = host::stereoTestSignal (8 * blockSize);
        lv2.process (signal, blockSize);
        return signal;
    };
    const auto first = render (false);
    const auto settled = render (true);
    EXPECT_EQ (host::firstDifference (first, settled).sample, -1) << host::firstDifference (first, settled);
}

// A port's value between the parameter's steps (Width 1.234, where the editor and the
// other editions move in hundredths) plays as the port holds it: the port is what the
// host shows and saves, and a session saved with it plays it again (its port restored,
// bit for bit). It is not the step's sound.
TEST_F (Lv2Ports, AValueBetweenStepsPlaysAsThePortHoldsItAndASaveKeepsIt)
{
    const std::tuple<const char*, float, float> cases[] = { { "width", 1.234f, 1.23f }, { "air", 0.456f, 0.46f },
                                                            { "output", 1.23f, 1.2f } };
    for (const auto& [symbol, between, step] : cases)
    {
        host::LilvHost lv2 (host::lv2Bundle(), sampleRate), onStep (host::lv2Bundle(), sampleRate);
        ASSERT_TRUE (lv2.ok() && onStep.ok());
        lv2.set (symbol, between);
        onStep.set (symbol, step);
        const auto played = renderLv2 (lv2);
        EXPECT_NE (host::firstDifference (played, renderLv2 (onStep)).channel, -1) << symbol << " played as its step";

        host::LilvHost restored (host::lv2Bundle(), sampleRate);
        ASSERT_TRUE (restored.restoreState (lv2.saveState()));
        EXPECT_EQ (restored.get (symbol), between) << symbol;
        const auto again = renderLv2 (restored);
        EXPECT_EQ (host::firstDifference (played, again).channel, -1) << symbol << ": " << host::firstDifference (played, again);
    }
}

// Each preset in the host's menu leaves what choosing it in the editor's preset box
// leaves, from an instance whose every parameter is off its default: the preset's
// values, its name as the current preset, monitoring and bypass as they were.
TEST_F (Lv2Ports, EachBundledPresetAppliesAsTheEditorsPresetBox)
{
    const auto& start = host::valuesNoPresetLeaves();
    const auto names = host::factoryPresetNames();
    const auto menu = host::LilvHost (host::lv2Bundle(), sampleRate).presets();
    ASSERT_EQ (menu.size(), (size_t) names.size());

    for (int i = 0; i < names.size(); ++i)
    {
        SCOPED_TRACE (names[i]);
        ASSERT_EQ (menu.count (names[i]), 1u);
        host::LilvHost lv2 (host::lv2Bundle(), sampleRate);
        ASSERT_TRUE (lv2.ok());
        for (auto [param, value] : start)
            lv2.set (param == Param::bypass ? "enabled" : params::id (param), param == Param::bypass ? 1.0f - value : value);
        juce::AudioBuffer<float> silence (2, blockSize);
        silence.clear();
        lv2.process (silence, blockSize);

        ASSERT_TRUE (lv2.applyPreset (menu.at (names[i])));
        lv2.process (silence, blockSize);

        const auto block = lv2.pluginBlock();
        const auto values = host::LilvHost::valuesIn (block);
        EXPECT_EQ (host::LilvHost::presetNameIn (block), names[i]);
        const auto expected = host::afterPresetBox (i, start);
        for (const auto& row : params::all())
        {
            SCOPED_TRACE (row.id);
            // Saved state holds the monitoring switches as off; the ports show what plays.
            if (params::savedAsOff (row.param))
                EXPECT_EQ (lv2.get (row.id), expected->apvts.getRawParameterValue (row.id)->load());
            else
                EXPECT_FLOAT_EQ ((float) values.at (row.id), expected->apvts.getRawParameterValue (row.id)->load());
        }
        EXPECT_EQ (lv2.get ("enabled"), 0.0f) << "bypass stays on";
    }
}

// The host's ports are the one truth: a state of this release restored while the
// host keeps Width at 1.0 on its port (automation in Play mode, or a host that sets
// its own ports around the restore) plays Width 1.0 however the host orders its port
// writes, runs and the restore, and the state's dictionary, which holds 1.8, plays
// nowhere; the state's preset name comes back. The sound is, bit for bit, that of an
// instance given the same port writes and runs without any restore.
TEST_F (Lv2Ports, AfterARestoreThePortsPlayWhateverTheStatesDictionaryHolds)
{
    // The state: "Bass Safe" chosen, then Width 1.8 and the other sounds set on the ports.
    std::string saved;
    {
        host::LilvHost source (host::lv2Bundle(), sampleRate);
        ASSERT_TRUE (source.ok());
        const auto menu = source.presets();
        ASSERT_EQ (menu.count ("Bass Safe"), 1u);
        ASSERT_TRUE (source.applyPreset (menu.at ("Bass Safe")));
        for (const auto& [symbol, value] : { std::pair { "width", 1.8f }, { "air", 0.5f }, { "monoFreq", 200.0f }, { "output", -3.0f } })
            source.set (symbol, value);
        juce::AudioBuffer<float> silence (2, blockSize);
        silence.clear();
        source.process (silence, blockSize);
        saved = source.saveState();
        ASSERT_NEAR (host::LilvHost::valuesIn (source.pluginBlock()).at ("width"), 1.8, 1e-6);
    }

    // What the host does, in order: W sets its Width port to 1.0 (as automation does
    // before every run), R runs a block, S restores the state and sets the ports it
    // holds (lilv's order), s restores it leaving the ports to the host.
    const char* const orders[] = { "RSWRR", "WRSWRR", "WRSRWR", "SWRR", "RsRR", "WRsRR", "sWRR" };
    const auto input = host::stereoTestSignal (4 * blockSize);
    for (const std::string order : orders)
    {
        SCOPED_TRACE (order);
        host::LilvHost restored (host::lv2Bundle(), sampleRate), untouched (host::lv2Bundle(), sampleRate);
        ASSERT_TRUE (restored.ok() && untouched.ok());
        juce::AudioBuffer<float> heard (2, input.getNumSamples()), expected (2, input.getNumSamples());
        int block = 0;
        for (const char step : order)
        {
            if (step == 'W')
                for (auto* lv2 : { &restored, &untouched })
                    lv2->set ("width", 1.0f);
            if (step == 'S' || step == 's')
            {
                ASSERT_TRUE (restored.restoreState (saved, step == 'S'));
                // The host that restores with lilv sets the state's ports: the untouched
                // instance gets the same port writes.
                if (step == 'S')
                    for (const auto& symbol : restored.controlSymbols())
                        untouched.set (symbol, restored.get (symbol));
            }
            if (step == 'R')
            {
                for (auto [lv2, into] : { std::pair { &restored, &heard }, { &untouched, &expected } })
                {
                    juce::AudioBuffer<float> part (2, blockSize);
                    part.copyFrom (0, 0, input, 0, block * blockSize, blockSize);
                    part.copyFrom (1, 0, input, 1, block * blockSize, blockSize);
                    lv2->process (part, blockSize);
                    into->copyFrom (0, block * blockSize, part, 0, 0, blockSize);
                    into->copyFrom (1, block * blockSize, part, 1, 0, blockSize);
                }
                ++block;
            }
        }
        heard.setSize (2, block * blockSize, true);
        expected.setSize (2, block * blockSize, true);
        EXPECT_EQ (host::firstDifference (heard, expected).sample, -1)
            << host::firstDifference (heard, expected) << "; off by up to " << host::largestDifference (heard, expected);
        const auto state = restored.pluginBlock();
        EXPECT_NEAR (host::LilvHost::valuesIn (state).at ("width"), 1.0, 1e-6) << "what plays is saved";
        EXPECT_EQ (host::LilvHost::presetNameIn (state), "Bass Safe");
    }

    // Only the mark as this release writes it, true, says so: false, or a value of
    // another type, is no mark, and the block's values play as an earlier release's.
    const std::string mark = "halcyra:PortsHoldValues> true";
    const auto at = saved.find (mark);
    ASSERT_NE (at, std::string::npos) << saved;
    for (const char* other : { "false", "\"true\"", "1" })
    {
        SCOPED_TRACE (other);
        auto edited = saved;
        edited.replace (at + mark.size() - 4, 4, other);
        host::LilvHost lv2 (host::lv2Bundle(), sampleRate);
        ASSERT_TRUE (lv2.ok());
        juce::AudioBuffer<float> silence (2, blockSize);
        silence.clear();
        lv2.process (silence, blockSize);
        ASSERT_TRUE (lv2.restoreState (edited));
        lv2.set ("width", 1.0f);
        lv2.process (silence, blockSize);
        EXPECT_NEAR (host::LilvHost::valuesIn (lv2.pluginBlock()).at ("width"), 1.8, 1e-6);
    }
}

// A project saved by the release whose LV2 edition had no control ports: its state
// (the fixture, saved by lilv from that release) restores every value, whether the
// host sets the ports, which the project holds no values for, to their defaults
// before or after restoring it; and it sounds as the VST3 edition given the same block.
TEST_F (Lv2Ports, AnEarlierReleasesProjectRestoresEveryValueWhicheverOrderTheHostSetsPorts)
{
    const auto fixture = juce::File (HALCYRA_HOST_FIXTURES).getChildFile ("lv2-1.2.0-state.ttl").loadFileAsString();
    ASSERT_TRUE (fixture.isNotEmpty());
    const auto savedBlock = host::pluginBlockFromHostState (juce::MemoryBlock (fixture.toRawUTF8(), fixture.getNumBytesAsUTF8()));
    ASSERT_TRUE (savedBlock.has_value());
    auto saved = host::LilvHost::valuesIn (*savedBlock);
    ASSERT_NEAR (saved.at ("width"), 1.8, 1e-6);
    // A parameter that release did not have comes back at its default.
    for (const auto& row : params::all())
        saved.emplace (row.id, (double) row.defaultValue);

    for (const bool defaultsAfter : { true, false })
    {
        SCOPED_TRACE (defaultsAfter ? "ports set after the restore" : "ports set before the restore");
        host::LilvHost lv2 (host::lv2Bundle(), sampleRate);
        ASSERT_TRUE (lv2.ok());
        if (! defaultsAfter)
            lv2.setAllToDefaults();
        ASSERT_TRUE (lv2.restoreState (fixture.toStdString()));
        if (defaultsAfter)
            lv2.setAllToDefaults();
        const auto throughLv2 = renderLv2 (lv2);

        const auto block = lv2.pluginBlock();
        EXPECT_EQ (host::LilvHost::valuesIn (block), saved);
        EXPECT_EQ (host::LilvHost::presetNameIn (block), host::LilvHost::presetNameIn (*savedBlock));

        auto vst3 = vst3Instance();
        ASSERT_NE (vst3, nullptr);
        host::restoreComponentState (*vst3, *savedBlock);
        const auto throughVst3 = renderVst3 (*vst3);
        EXPECT_EQ (host::firstDifference (throughLv2, throughVst3).sample, -1) << host::firstDifference (throughLv2, throughVst3);
        vst3->releaseResources();

        // Saved again before the host took the values (the editor never opened), with
        // the defaults on its ports, the project opens as it did.
        const auto again = lv2.saveState();
        host::LilvHost reopened (host::lv2Bundle(), sampleRate);
        ASSERT_TRUE (reopened.restoreState (again));
        const auto reopenedThrough = renderLv2 (reopened);
        EXPECT_EQ (host::LilvHost::valuesIn (reopened.pluginBlock()), saved);
        EXPECT_EQ (host::firstDifference (reopenedThrough, throughLv2).sample, -1) << host::firstDifference (reopenedThrough, throughLv2);
    }
}

// lv2core lets a host connect any input and any output to one buffer: every way of
// sharing them plays what separate buffers play, bit for bit (an input overwritten
// before it is read gave out1 = in2, out2 = in1 an error of up to 1.1).
TEST_F (Lv2Ports, EveryWayOfSharingBuffersPlaysAsSeparateBuffers)
{
    const auto render = [] (const host::Sharing& sharing, const juce::AudioBuffer<float>& input, int blocks) {
        host::LilvHost lv2 (host::lv2Bundle(), sampleRate);
        EXPECT_TRUE (lv2.ok());
        // Sides unlike each other, and every stage at work.
        for (const auto& [symbol, value] : { std::pair { "width", 1.8f }, { "air", 0.5f }, { "monoFreq", 200.0f }, { "slope", 2.0f } })
            lv2.set (symbol, value);
        return host::renderShared (sharing, input, blocks, [&] (const float* inL, const float* inR, float* outL, float* outR, int n) {
            lv2.run (inL, inR, outL, outR, n);
        });
    };
    const auto input = host::stereoTestSignal (12 * blockSize);
    const auto all = host::everySharing();
    ASSERT_EQ (all.size(), 15u);
    // Blocks of 2500 pass the plug-in's scratch room for two outputs in one buffer.
    for (const int blocks : { blockSize, 2500 })
        for (const auto& sharing : all)
        {
            SCOPED_TRACE (sharing.name() + " in blocks of " + std::to_string (blocks));
            const auto expected = host::expectedShared (sharing, render (all.front(), host::inputFor (sharing, input), blocks));
            const auto heard = render (sharing, input, blocks);
            EXPECT_EQ (host::firstDifference (heard, expected).sample, -1)
                << host::firstDifference (heard, expected) << "; off by up to " << host::largestDifference (heard, expected);
        }
}

// lv2apply (Debian's lilv-utils) runs the plug-in on a file with a control value, and
// the file comes out as the VST3 edition renders it.
TEST_F (Lv2Ports, Lv2ApplyRendersAsTheVst3Edition)
{
    const juce::File tool ("/usr/bin/lv2apply");
    if (! tool.existsAsFile())
        GTEST_SKIP() << "lv2apply not installed (lilv-utils)";
#if HALCYRA_SANITIZED_BUILD
    GTEST_SKIP() << "lv2apply, built without the sanitizers, cannot load a library built with them";
#endif

    const juce::TemporaryFile in (".wav"), out (".wav");
    const auto input = host::stereoTestSignal (24 * blockSize);
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::FileOutputStream (in.getFile()), sampleRate, 2, 32, {}, 0));
        ASSERT_NE (writer, nullptr);
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (input, 0, input.getNumSamples()));
    }

    juce::ChildProcess run;
    const juce::StringArray command { "env", "LV2_PATH=" + host::lv2Bundle().getParentDirectory().getFullPathName(),
                                      tool.getFullPathName(), "-i", in.getFile().getFullPathName(), "-o",
                                      out.getFile().getFullPathName(), "-c", "width", "2", host::lv2Uri() };
    ASSERT_TRUE (run.start (command));
    const auto output = run.readAllProcessOutput();
    ASSERT_EQ (run.getExitCode(), 0u) << output;

    juce::AudioBuffer<float> throughLv2apply;
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (out.getFile()), true));
        ASSERT_NE (reader, nullptr);
        ASSERT_EQ (reader->lengthInSamples, input.getNumSamples());
        throughLv2apply.setSize (2, input.getNumSamples());
        reader->read (&throughLv2apply, 0, input.getNumSamples(), 0, true, true);
    }

    auto vst3 = vst3Instance();
    ASSERT_NE (vst3, nullptr);
    host::setParameterText (*vst3, "Width", "2");
    // lv2apply's first block plays Width 2 from its first sample; the VST3 edition,
    // given the value with its first block, stands on it after a silence.
    juce::AudioBuffer<float> silence (2, blockSize * 16);
    silence.clear();
    host::processInBlocks (*vst3, silence, blockSize);
    auto throughVst3 = input;
    host::processInBlocks (*vst3, throughVst3, blockSize);
    vst3->releaseResources();
    EXPECT_EQ (host::firstDifference (throughLv2apply, throughVst3).sample, -1) << host::firstDifference (throughLv2apply, throughVst3);
}

