// The sixteen built-in presets and how they are applied.
#include "StateTestSupport.h"
#include "../support/ParameterHome.h"
#include "../support/TempFolder.h"

#include <climits>

using namespace VTX;
using namespace VTX::test;

namespace
{
struct Row { const char* name; float monoFreq; int slope; float width, air, output; };

const Row expectedTable[] = {
    { "Init (Neutral)",        120.0f, 1, 1.00f, 0.00f,  0.0f },
    { "Master Gentle Width",   120.0f, 1, 1.15f, 0.20f,  0.0f },
    { "Subtle Air",            120.0f, 1, 1.00f, 0.50f,  0.0f },
    { "Bass Safe",             300.0f, 2, 0.60f, 0.00f,  0.0f },
    { "Kick + Bass Mono",      150.0f, 2, 1.00f, 0.00f,  0.0f },
    { "Mono Below 150 (Soft)", 150.0f, 0, 1.00f, 0.00f,  0.0f },
    { "Psy Bass Control",      250.0f, 2, 0.80f, 0.00f,  0.0f },
    { "Supersaw Wide",         150.0f, 1, 1.50f, 0.35f, -1.0f },
    { "Lead Air",              120.0f, 1, 1.20f, 0.70f, -0.5f },
    { "Pluck Stereo",          200.0f, 1, 1.60f, 0.50f, -1.0f },
    { "Uplifting Supersaw",    160.0f, 1, 1.80f, 0.40f, -1.5f },
    { "Pad Spread",            180.0f, 1, 1.70f, 0.40f, -1.5f },
    { "Breakdown Huge",        100.0f, 0, 2.00f, 0.90f, -3.0f },
    { "Hats Wide",             400.0f, 1, 1.80f, 0.80f, -1.0f },
    { "Airy Hats (Extreme)",   200.0f, 1, 2.00f, 1.00f, -2.0f },
    { "Trance Pluck Wide",     250.0f, 1, 1.40f, 0.60f, -1.0f },
};

// Only two of the parameters, to show that unknown IDs are skipped.
juce::AudioProcessorValueTreeState::ParameterLayout twoParameters()
{
    juce::AudioProcessorValueTreeState::ParameterLayout l;
    l.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "output", 1 }, "Output", juce::NormalisableRange<float> (-12.0f, 12.0f, 0.1f), 0.0f));
    l.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "air", 1 }, "Air", juce::NormalisableRange<float> (0.0f, 1.0f, 0.01f), 0.0f));
    return l;
}
} // namespace

TEST (FactoryPresets, TheTableInOrderEveryValueInRangeAndOnItsStep)
{
    const auto& table = PresetManager::factory();
    ASSERT_EQ (table.size(), std::size (expectedTable));
    EXPECT_EQ (&table, &PresetManager::factory()); // one table for every caller

    WidenerProcessor p;
    for (size_t i = 0; i < table.size(); ++i)
    {
        const auto& row = table[i];
        const auto& expected = expectedTable[i];
        SCOPED_TRACE (expected.name);
        EXPECT_STREQ (row.name, expected.name);
        EXPECT_EQ (row.monoFreq, expected.monoFreq);
        EXPECT_EQ (row.slope, expected.slope);
        EXPECT_EQ (row.width, expected.width);
        EXPECT_EQ (row.air, expected.air);
        EXPECT_EQ (row.output, expected.output);

        const std::pair<const char*, float> values[] = {
            { "monoFreq", row.monoFreq }, { "slope", (float) row.slope }, { "width", row.width }, { "air", row.air }, { "output", row.output },
        };
        for (auto [id, v] : values)
        {
            const auto& range = param (p, id).getNormalisableRange();
            EXPECT_GE (v, range.start) << id;
            EXPECT_LE (v, range.end) << id;
            EXPECT_NEAR (range.snapToLegalValue (v), v, 1e-5f) << id;
        }
    }

    // Preset 0 is the set of parameter defaults.
    for (auto [id, v] : { std::pair { "monoFreq", table[0].monoFreq }, { "slope", (float) table[0].slope }, { "width", table[0].width },
                          { "air", table[0].air }, { "output", table[0].output } })
        EXPECT_FLOAT_EQ (param (p, id).convertFrom0to1 (param (p, id).getDefaultValue()), v) << id;
}

TEST (FactoryPresets, ANewInstanceStartsOnInitNeutralAtTheDefaults)
{
    WidenerProcessor p;
    EXPECT_EQ (presetName (p), "Init (Neutral)");
    for (auto id : parameterIds)
        EXPECT_FLOAT_EQ (value (p, id), param (p, id).convertFrom0to1 (param (p, id).getDefaultValue())) << id;
}

TEST (FactoryPresets, EveryPresetSetsItsFiveValuesAndNameAndNothingElse)
{
    WidenerProcessor p;
    set (p, "bypass", 1.0f);
    set (p, "monoCheck", 1.0f);
    set (p, "delta", 1.0f);

    for (int i = 0; i < (int) std::size (expectedTable); ++i)
    {
        const auto& row = expectedTable[i];
        SCOPED_TRACE (row.name);
        p.presetManager.applyFactoryPreset (i);
        EXPECT_EQ (presetName (p), row.name);
        EXPECT_NEAR (value (p, "monoFreq"), row.monoFreq, 1e-3f);
        EXPECT_EQ (value (p, "slope"), (float) row.slope);
        EXPECT_NEAR (value (p, "width"), row.width, 1e-6f);
        EXPECT_NEAR (value (p, "air"), row.air, 1e-6f);
        EXPECT_NEAR (value (p, "output"), row.output, 1e-5f);
        EXPECT_EQ (value (p, "bypass"), 1.0f);
        EXPECT_EQ (value (p, "monoCheck"), 1.0f);
        EXPECT_EQ (value (p, "delta"), 1.0f);
    }

    // The two presets called out by name, through the texts a host shows.
    p.presetManager.applyFactoryPreset (5);
    EXPECT_EQ (param (p, "monoFreq").getCurrentValueAsText(), "150 Hz");
    EXPECT_EQ (param (p, "slope").getCurrentValueAsText(), "12 dB/oct");
    p.presetManager.applyFactoryPreset (14);
    EXPECT_EQ (param (p, "width").getCurrentValueAsText(), "2.00");
    EXPECT_EQ (param (p, "air").getCurrentValueAsText(), "1.00");
    EXPECT_EQ (param (p, "output").getCurrentValueAsText(), "-2.0");
}

TEST (FactoryPresets, OneGesturePerParameterInOrderEvenWhenNothingChanges)
{
    WidenerProcessor p;
    p.apvts.state.setProperty ("presetName", "Custom", nullptr);
    HostRecorder host (p);

    p.presetManager.applyFactoryPreset (0); // the values it already has

    std::vector<HostRecorder::Event> expected;
    for (auto id : { "monoFreq", "slope", "width", "air", "output" })
    {
        const int index = indexOf (p, id);
        expected.push_back ({ 'b', index, 0.0f });
        expected.push_back ({ 'v', index, param (p, id).getValue() });
        expected.push_back ({ 'e', index, 0.0f });
    }
    ASSERT_EQ (host.events.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (host.events[i].kind, expected[i].kind) << i;
        EXPECT_EQ (host.events[i].index, expected[i].index) << i;
        EXPECT_NEAR (host.events[i].normalised, expected[i].normalised, 1e-6f) << i;
    }
    EXPECT_EQ (presetName (p), "Init (Neutral)");
}

TEST (FactoryPresets, IndicesOutsideTheTableChangeNothing)
{
    WidenerProcessor p;
    set (p, "width", 1.3f);
    p.apvts.state.setProperty ("presetName", "Mine", nullptr);
    const Snapshot before (p);
    HostRecorder host (p);

    for (int index : { 16, -1, 17, 1000, INT_MAX, INT_MIN })
        p.presetManager.applyFactoryPreset (index);

    EXPECT_EQ (Snapshot (p), before);
    EXPECT_TRUE (host.events.empty());
}

TEST (FactoryPresets, ParametersTheStateDoesNotKnowAreSkipped)
{
    ParameterHome two (twoParameters());
    const auto folder = VTX::test::makeTempFolder ("halcyra-two");
    PresetManager presets (two.apvts, folder);

    presets.applyFactoryPreset (14); // "Airy Hats (Extreme)": air 1.0, output -2 dB

    EXPECT_FLOAT_EQ (two.apvts.getRawParameterValue ("air")->load(), 1.0f);
    EXPECT_NEAR (two.apvts.getRawParameterValue ("output")->load(), -2.0f, 1e-5f);
    EXPECT_EQ (two.apvts.state.getProperty ("presetName"), "Airy Hats (Extreme)");
    folder.deleteRecursively();
}
