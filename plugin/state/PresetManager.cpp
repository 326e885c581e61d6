/*
 * Holds the factory preset table, applies a preset by writing each sound parameter through its
 * host-facing object, and tells whether those values have since changed. The current preset exists
 * only as a name in the state tree. The values it set are kept beside the name they belong to, and
 * count only while that name is still the current one. Applying therefore runs in a fixed order:
 * parameters, then name, then snapshot, since the snapshot reads the other two back.
 */
#include "PresetManager.h"

#include "ConfigFolder.h"
#include "Parameters.h"
#include "PresetNames.h"

namespace VTX
{
PresetManager::PresetManager (juce::AudioProcessorValueTreeState& state)
    : PresetManager (state, defaultPresetDir())
{
}

// `state` is held by reference, so it must outlive this object.
PresetManager::PresetManager (juce::AudioProcessorValueTreeState& state, const juce::File& folder)
    : apvts (state), presetDir (folder)
{
    // Failure is not an error: factory presets work without the folder, user preset
    // writes fail until a later instance manages to create it.
    (void) presetDir.createDirectory();
}

juce::File PresetManager::defaultPresetDir()
{
    return pluginConfigFolder().getChildFile ("Presets");
}

// A parameter the preset does not name gives its table default, so nothing of the previously
// loaded preset remains: "Bass Safe" gives 0.60 for Width and, naming no Air, 0.0 for that. The
// first entry wins if a parameter is named twice.
float FactoryPreset::valueOf (Param p) const noexcept
{
    for (const auto& [param, value] : values)
        if (param == p)
            return value;
    return params::info (p).defaultValue;
}

const std::vector<FactoryPreset>& PresetManager::factory()
{
    // Every value lies on its parameter's step; a preset names only the values that
    // differ from the defaults, so "Init (Neutral)" names none.
    using P = Param;
    // Built once, on the first call, so references to it stay valid. Values are in each
    // parameter's own units, and a choice is its index: slope 2.0 is "48 dB/oct", 0.0 is "12
    // dB/oct".
    static const std::vector<FactoryPreset> table {
        { "Init (Neutral)",        {} },
        { "Master Gentle Width",   { { P::width, 1.15f }, { P::air, 0.20f } } },
        { "Subtle Air",            { { P::air, 0.50f } } },
        { "Bass Safe",             { { P::monoFreq, 300.0f }, { P::slope, 2.0f }, { P::width, 0.60f } } },
        { "Kick + Bass Mono",      { { P::monoFreq, 150.0f }, { P::slope, 2.0f } } },
        { "Mono Below 150 (Soft)", { { P::monoFreq, 150.0f }, { P::slope, 0.0f } } },
        { "Psy Bass Control",      { { P::monoFreq, 250.0f }, { P::slope, 2.0f }, { P::width, 0.80f } } },
        { "Supersaw Wide",         { { P::monoFreq, 150.0f }, { P::width, 1.50f }, { P::air, 0.35f }, { P::output, -1.0f } } },
        { "Lead Air",              { { P::width, 1.20f }, { P::air, 0.70f }, { P::output, -0.5f } } },
        { "Pluck Stereo",          { { P::monoFreq, 200.0f }, { P::width, 1.60f }, { P::air, 0.50f }, { P::output, -1.0f } } },
        { "Uplifting Supersaw",    { { P::monoFreq, 160.0f }, { P::width, 1.80f }, { P::air, 0.40f }, { P::output, -1.5f } } },
        { "Pad Spread",            { { P::monoFreq, 180.0f }, { P::width, 1.70f }, { P::air, 0.40f }, { P::output, -1.5f } } },
        { "Breakdown Huge",        { { P::monoFreq, 100.0f }, { P::slope, 0.0f }, { P::width, 2.00f }, { P::air, 0.90f }, { P::output, -3.0f } } },
        { "Hats Wide",             { { P::monoFreq, 400.0f }, { P::width, 1.80f }, { P::air, 0.80f }, { P::output, -1.0f } } },
        { "Airy Hats (Extreme)",   { { P::monoFreq, 200.0f }, { P::width, 2.00f }, { P::air, 1.00f }, { P::output, -2.0f } } },
        { "Trance Pluck Wide",     { { P::monoFreq, 250.0f }, { P::width, 1.40f }, { P::air, 0.60f }, { P::output, -1.0f } } },
        // The width bands'.
        { "Master Tight Low Open Top", { { P::monoFreq, 150.0f }, { P::lowWidth, 0.60f }, { P::highWidth, 1.30f }, { P::air, 0.20f } } },
        { "Vocal Focus",           { { P::midWidth, 0.70f }, { P::highWidth, 1.25f }, { P::lowMidFreq, 1000.0f }, { P::midHighFreq, 5000.0f } } },
        { "Wide Mix Guarded",      { { P::width, 1.40f }, { P::lowWidth, 0.80f }, { P::midHighFreq, 6000.0f }, { P::monoGuard, 1.0f } } },
        { "Tame Wide Cymbals",     { { P::highWidth, 0.60f }, { P::midHighFreq, 7000.0f } } },
    };
    return table;
}

void PresetManager::setParameterWithGesture (juce::RangedAudioParameter& parameter, float denormalised)
{
    // Always a full gesture, even when the value does not change, so hosts that record
    // automation see every preset change as one touch per parameter.
    parameter.beginChangeGesture();
    // The host is given the normalised value: a Width of 1.5 in the range 0 to 2 is sent as 0.75.
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (denormalised));
    parameter.endChangeGesture();
}

void PresetManager::applyFactoryPreset (int index)
{
    const auto& table = factory();

    if (index < 0 || index >= (int) table.size())
        return;

    const auto& preset = table[(size_t) index];
    // Lives until the function returns, so the parameter writes, the name and the snapshot all
    // fall within one group; an unnamed temporary would end at once.
    const ChangeGroups::Scoped oneChange (loadGroups);
    // The bypass and the monitoring switches stay as they are.
    for (const auto& row : params::all())
        if (row.kind == ParameterKind::sound)
            if (auto* parameter = apvts.getParameter (row.id))
                setParameterWithGesture (*parameter, preset.valueOf (row.param));

    // Must come before rememberPresetValues, which files the snapshot under the current name. The
    // nullptr keeps the name change out of any undo history.
    apvts.state.setProperty (presetNameProperty, juce::String (preset.name), nullptr);
    rememberPresetValues();
}

void PresetManager::rememberPresetValues()
{
    // Taken from the parameters rather than from the preset, so rounding on the way through the
    // normalised form does not count as a modification. The emplace replaces any earlier snapshot.
    presetValues.emplace (currentPresetName(), SoundValues::of (apvts));
}

std::optional<SoundValues> PresetManager::currentPresetValues() const
{
    const auto name = currentPresetName();
    // The name can change without a new snapshot: values remembered for "Lead Air" say nothing
    // once the state names "Bass Safe".
    if (name.isEmpty() || ! presetValues.has_value() || presetValues->first != name)
        return std::nullopt;
    return presetValues->second;
}

// The values are filed under the name current at the time of the call, so set the name first. An
// empty optional forgets the snapshot.
void PresetManager::setCurrentPresetValues (const std::optional<SoundValues>& values)
{
    if (values.has_value())
        presetValues.emplace (currentPresetName(), *values);
    else
        presetValues.reset();
}

bool PresetManager::currentPresetIsModified() const
{
    const auto values = currentPresetValues();
    // With no values known for the current name, the preset counts as unmodified.
    return values.has_value() && ! values->sameAs (SoundValues::of (apvts));
}

juce::StringArray PresetManager::factoryPresetNames() const
{
    juce::StringArray names;
    for (const auto& preset : factory())
        names.add (preset.name);
    return names;
}

juce::String PresetManager::currentPresetName() const
{
    // A state restored without the property has no current preset, like one that
    // holds the empty name.
    return apvts.state.getProperty (presetNameProperty, juce::String (presetNames::none)).toString();
}
bool PresetManager::applyNamedPreset (const juce::String& name)
{
    // The match is exact and factory names go first, so a user preset sharing a factory name is
    // not reached here.
    if (const auto index = factoryPresetNames().indexOf (name); index >= 0)
    {
        applyFactoryPreset (index);
        return true;
    }
    return loadUserPreset (name);
}

juce::StringArray PresetManager::allPresetNames() const
{
    auto names = factoryPresetNames();
    // User names follow the factory ones, so the leading positions are also applyFactoryPreset's
    // indices. A name in both lists appears twice.
    names.addArray (userPresetNames());
    return names;
}
} // namespace VTX
