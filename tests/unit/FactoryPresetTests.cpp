// The twenty built-in presets and how they are applied.
#include "StateTestSupport.h"
#include "../support/ParameterHome.h"
#include "../support/TempFolder.h"

#include <climits>
#include <set>

using namespace VTX;
using namespace VTX::test;

namespace
{
// The rule every preset follows: a sound parameter it names takes that value, every
// other one its default.
float expectedValue (const FactoryPreset& preset, const ParameterInfo& row)
{
    // The first match wins, so a parameter named twice would go unseen here; the table test below
    // rules that out.
    for (const auto& [param, v] : preset.values)
        if (param == row.param)
            return v;
    return row.defaultValue;
}

// The value a parameter holds once set to `v` through its own range.
float held (juce::RangedAudioParameter& rp, float v)
{
    // Going to 0..1 and back clamps to the range, snaps to the step and leaves the same float
    // rounding as the parameter itself, so callers can compare exactly.
    return rp.convertFrom0to1 (rp.convertTo0to1 (v));
}

// Only two of the parameters, to show that unknown IDs are skipped.
juce::AudioProcessorValueTreeState::ParameterLayout twoParameters()
{
    juce::AudioProcessorValueTreeState::ParameterLayout l;
    // The range must hold what the test applies: -2 dB becomes (-2 + 12) / 24, about 0.417, and
    // comes back as -2 only to within float rounding.
    l.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "output", 1 }, "Output", juce::NormalisableRange<float> (-12.0f, 12.0f, 0.1f), 0.0f));
    l.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "air", 1 }, "Air", juce::NormalisableRange<float> (0.0f, 1.0f, 0.01f), 0.0f));
    return l;
}
} // namespace

TEST (FactoryPresets, EachNamesSoundParametersOnlyOnceEachInRangeAndOnTheirSteps)
{
    const auto& table = PresetManager::factory();
    // Stops the test here on a wrong count, as table[0] below needs at least one entry.
    ASSERT_EQ (table.size(), 20u);
    EXPECT_EQ (&table, &PresetManager::factory()); // one table for every caller
    EXPECT_TRUE (table[0].values.empty());          // "Init (Neutral)" is the defaults

    WidenerProcessor p;
    juce::StringArray names;
    for (const auto& preset : table)
    {
        SCOPED_TRACE (preset.name);
        EXPECT_FALSE (juce::String (preset.name).isEmpty());
        names.addIfNotAlreadyThere (preset.name);

        std::set<Param> named;
        for (const auto& [param, v] : preset.values)
        {
            const auto& row = params::info (param);
            EXPECT_EQ (row.kind, ParameterKind::sound) << row.id;
            // insert() gives false in `second` when the set already holds the parameter.
            EXPECT_TRUE (named.insert (param).second) << row.id << " named twice";
            const auto& range = VTX::test::param (p, row.id).getNormalisableRange();
            EXPECT_GE (v, range.start) << row.id;
            EXPECT_LE (v, range.end) << row.id;
            // A value between two steps would be moved when set, so the preset would not give what
            // it says. With steps of 0.1 from -12, -0.5 stays put but -0.53 moves by 0.03 and
            // fails; the tolerance is for float rounding only.
            EXPECT_NEAR (range.snapToLegalValue (v), v, 1e-5f) << row.id;
        }
    }
    // Repeated names were not added, so one duplicate among the 20 leaves 19.
    EXPECT_EQ (names.size(), (int) table.size()); // no name twice
}

TEST (FactoryPresets, ANewInstanceStartsOnInitNeutralAtTheDefaults)
{
    WidenerProcessor p;
    EXPECT_EQ (presetName (p), "Init (Neutral)");
    // getDefaultValue() is normalised, while value() is compared in the parameter's own units,
    // hence the conversion.
    for (auto id : parameterIds)
        EXPECT_FLOAT_EQ (value (p, id), param (p, id).convertFrom0to1 (param (p, id).getDefaultValue())) << id;
}

// Every sound parameter, named or not, from settings at either end of every range; the
// bypass and the monitoring switches stay on.
TEST (FactoryPresets, EveryPresetSetsEverySoundParameterAndItsNameAndNothingElse)
{
    const auto sound = idsOfKind ({ ParameterKind::sound });
    const auto others = idsOfKind ({ ParameterKind::bypass, ParameterKind::monitoring });
    const auto& table = PresetManager::factory();

    // One starting point is not enough: a preset that wants the very end a parameter starts from
    // would pass even if it never set it. Starting from the other end shows the omission.
    for (bool fromTop : { false, true })
    for (size_t i = 0; i < table.size(); ++i)
    {
        SCOPED_TRACE (testing::Message() << table[i].name << (fromTop ? " from the range ends" : " from the range starts"));
        // A new instance for each case, so nothing set by the preset before can hide a parameter
        // this one misses.
        WidenerProcessor p;
        for (auto id : sound)
            set (p, id, fromTop ? param (p, id).getNormalisableRange().end : param (p, id).getNormalisableRange().start);
        for (auto id : others)
            set (p, id, 1.0f);

        p.presetManager.applyFactoryPreset ((int) i);

        EXPECT_EQ (presetName (p), table[i].name);
        // The expected value takes the same round trip as the real one, which is why EXPECT_EQ
        // holds without a tolerance.
        for (auto id : sound)
            EXPECT_EQ (value (p, id), held (param (p, id), expectedValue (table[i], params::info (*params::find (id))))) << id;
        for (auto id : others)
            EXPECT_EQ (value (p, id), 1.0f) << id;
    }
}

// A few presets of the product's list, through the texts a host shows.
TEST (FactoryPresets, SomePresetsAsTheHostShowsThem)
{
    struct Case { int index; const char* name; std::vector<std::pair<const char*, const char*>> texts; };
    const Case cases[] = {
        { 0, "Init (Neutral)", { { "monoFreq", "120 Hz" }, { "slope", "24 dB/oct" }, { "width", "1.00" }, { "air", "0.00" }, { "output", "0.0" } } },
        { 3, "Bass Safe", { { "monoFreq", "300 Hz" }, { "slope", "48 dB/oct" }, { "width", "0.60" }, { "air", "0.00" } } },
        { 5, "Mono Below 150 (Soft)", { { "monoFreq", "150 Hz" }, { "slope", "12 dB/oct" }, { "width", "1.00" } } },
        { 8, "Lead Air", { { "monoFreq", "120 Hz" }, { "width", "1.20" }, { "air", "0.70" }, { "output", "-0.5" } } },
        { 14, "Airy Hats (Extreme)", { { "monoFreq", "200 Hz" }, { "width", "2.00" }, { "air", "1.00" }, { "output", "-2.0" } } },
    };
    // One instance serves all the cases, so each preset must also undo the one before: "Bass Safe"
    // leaves width at 0.60 and slope at 48 dB/oct, and the next case expects 1.00 and 12 dB/oct.
    WidenerProcessor p;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        p.presetManager.applyFactoryPreset (c.index);
        EXPECT_EQ (presetName (p), c.name);
        for (auto [id, text] : c.texts)
            EXPECT_EQ (param (p, id).getCurrentValueAsText(), text) << id;
    }
}

TEST (FactoryPresets, OneGesturePerParameterInOrderEvenWhenNothingChanges)
{
    WidenerProcessor p;
    // A name other than the preset's, so that the check at the end can tell it was written even
    // though no value changes.
    p.apvts.state.setProperty ("presetName", "Custom", nullptr);
    HostRecorder host (p);

    p.presetManager.applyFactoryPreset (0); // the values it already has

    // Three events in a row for each sound parameter, in the order idsOfKind() gives. Only 'v'
    // carries a value, read after the preset was applied; the other two are expected with 0.
    std::vector<HostRecorder::Event> expected;
    for (auto id : idsOfKind ({ ParameterKind::sound }))
    {
        const int index = indexOf (p, id);
        expected.push_back ({ 'b', index, 0.0f });
        expected.push_back ({ 'v', index, param (p, id).getValue() });
        expected.push_back ({ 'e', index, 0.0f });
    }
    // The loop indexes both lists by the expected size, so a shorter recording must stop the test
    // here.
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
    // Neither the width nor the name is Init's, so falling back to preset 0 for a bad index would
    // show.
    set (p, "width", 1.3f);
    p.apvts.state.setProperty ("presetName", "Mine", nullptr);
    const Snapshot before (p);
    HostRecorder host (p);

    const int size = (int) PresetManager::factory().size();
    // With 20 presets the last valid index is 19: 20 and -1 are the nearest misses on either side,
    // and the int limits catch arithmetic on the index that overflows.
    for (int index : { size, -1, size + 1, 1000, INT_MAX, INT_MIN })
        p.presetManager.applyFactoryPreset (index);

    EXPECT_EQ (Snapshot (p), before);
    // Writing the same values again would leave the snapshot equal but still reach the host, so
    // the events are checked as well.
    EXPECT_TRUE (host.events.empty());
}

TEST (FactoryPresets, ParametersTheStateDoesNotKnowAreSkipped)
{
    // This state has no monoFreq or width, which a full instance sets from the same preset; they
    // must not stop air and output from being set.
    ParameterHome two (twoParameters());
    const auto folder = VTX::test::makeTempFolder ("halcyra-two");
    PresetManager presets (two.apvts, folder);

    presets.applyFactoryPreset (14); // "Airy Hats (Extreme)": air 1.0, output -2 dB

    // The raw value is in the parameter's own units, not 0..1.
    EXPECT_FLOAT_EQ (two.apvts.getRawParameterValue ("air")->load(), 1.0f);
    EXPECT_NEAR (two.apvts.getRawParameterValue ("output")->load(), -2.0f, 1e-5f);
    EXPECT_EQ (two.apvts.state.getProperty ("presetName"), "Airy Hats (Extreme)");
    folder.deleteRecursively();
}
