#include "PresetManager.h"

#include "ConfigFolder.h"
#include "Parameters.h"

namespace VTX
{
PresetManager::PresetManager (juce::AudioProcessorValueTreeState& state)
    : PresetManager (state, defaultPresetDir())
{
}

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

const std::vector<FactoryPreset>& PresetManager::factory()
{
    // Every value lies on its parameter's step; index 0 equals the parameter defaults.
    static const std::vector<FactoryPreset> table {
        //  name                      monoFreq slope width  air    output
        { "Init (Neutral)",           120.0f,  1,    1.00f, 0.00f,  0.0f },
        { "Master Gentle Width",      120.0f,  1,    1.15f, 0.20f,  0.0f },
        { "Subtle Air",               120.0f,  1,    1.00f, 0.50f,  0.0f },
        { "Bass Safe",                300.0f,  2,    0.60f, 0.00f,  0.0f },
        { "Kick + Bass Mono",         150.0f,  2,    1.00f, 0.00f,  0.0f },
        { "Mono Below 150 (Soft)",    150.0f,  0,    1.00f, 0.00f,  0.0f },
        { "Psy Bass Control",         250.0f,  2,    0.80f, 0.00f,  0.0f },
        { "Supersaw Wide",            150.0f,  1,    1.50f, 0.35f, -1.0f },
        { "Lead Air",                 120.0f,  1,    1.20f, 0.70f, -0.5f },
        { "Pluck Stereo",             200.0f,  1,    1.60f, 0.50f, -1.0f },
        { "Uplifting Supersaw",       160.0f,  1,    1.80f, 0.40f, -1.5f },
        { "Pad Spread",               180.0f,  1,    1.70f, 0.40f, -1.5f },
        { "Breakdown Huge",           100.0f,  0,    2.00f, 0.90f, -3.0f },
        { "Hats Wide",                400.0f,  1,    1.80f, 0.80f, -1.0f },
        { "Airy Hats (Extreme)",      200.0f,  1,    2.00f, 1.00f, -2.0f },
        { "Trance Pluck Wide",        250.0f,  1,    1.40f, 0.60f, -1.0f },
    };
    return table;
}

void PresetManager::setParameterWithGesture (juce::RangedAudioParameter& parameter, float denormalised)
{
    // Always a full gesture, even when the value does not change, so hosts that record
    // automation see every preset change as one touch per parameter.
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (denormalised));
    parameter.endChangeGesture();
}

void PresetManager::applyFactoryPreset (int index)
{
    const auto& table = factory();

    if (index < 0 || index >= (int) table.size())
        return;

    const auto& preset = table[(size_t) index];
    const std::pair<Param, float> values[] = {
        { Param::monoFreq, preset.monoFreq },
        { Param::slope, (float) preset.slope },
        { Param::width, preset.width },
        { Param::air, preset.air },
        { Param::output, preset.output },
    };

    for (const auto& [param, value] : values)
        if (auto* parameter = apvts.getParameter (params::id (param)))
            setParameterWithGesture (*parameter, value);

    apvts.state.setProperty (presetNameProperty, juce::String (preset.name), nullptr);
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
    // A state restored without the property reads as "Init": no preset has that
    // name, so the box shows "Custom" and DELETE refuses.
    return apvts.state.getProperty (presetNameProperty, "Init").toString();
}
} // namespace VTX
