#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

// One built-in preset: the five sound-shaping values, denormalised.
struct FactoryPreset
{
    const char* name;
    float monoFreq; // Hz
    int slope;      // choice index: 0 = 12, 1 = 24, 2 = 48 dB/oct
    float width;
    float air;
    float output; // dB
};

// The presets of one plug-in instance: the factory table, the user preset folder and
// the user preset files in it.
//
// Threading: message thread only. Parameters are written through the host-notifying
// setters, one begun and ended gesture per parameter, so the audio thread only ever
// sees the atomic raw values change.
class PresetManager
{
public:
    // Uses defaultPresetDir() and creates it (with its parents); a folder that cannot
    // be created is not an error, user preset writes then simply fail.
    explicit PresetManager (juce::AudioProcessorValueTreeState& state);

    // The same with another folder.
    PresetManager (juce::AudioProcessorValueTreeState& state, const juce::File& folder);

    // The sixteen factory presets, in the preset box's order. Built on first use
    // (thread-safe), immutable afterwards.
    static const std::vector<FactoryPreset>& factory();

    // Applies factory preset `index` (0-based) and sets "presetName" to its name.
    // Indices outside the table are ignored.
    void applyFactoryPreset (int index);

    // <per-user application-data folder>/Veltrax/Halcyra/Presets. On Linux the
    // application-data folder is $XDG_CONFIG_HOME when that is an absolute path,
    // else what JUCE reports (~/.config unless ~/.config/user-dirs.dirs says otherwise).
    static juce::File defaultPresetDir();

    //==============================================================================
    // User preset files: "<name>.hlcp" directly in presetDir.

    // Names (file names without extension) of the "*.hlcp" files directly in the
    // folder, in natural order (case-insensitive, digit runs by value: Pad 2 < Pad 10).
    // Empty when the folder is missing.
    juce::StringArray userPresetNames() const;

    // The file a preset name maps to: the name made a legal file name (JUCE's rule:
    // "#@,;:<>*^|?\/ and the double quote removed, at most 128 characters) plus
    // ".hlcp", always directly inside presetDir. An invalid File() when nothing of the
    // name is left.
    juce::File userPresetFile (const juce::String& name) const;

    // Whether the file for `name` exists as a file.
    bool userPresetExists (const juce::String& name) const;

    // Writes every parameter's live value (monitoring switches included) to the file
    // for `name`, through a temporary file beside it, so an existing preset is only
    // replaced by a complete new one. Returns whether the file was written.
    // Does not touch "presetName": the caller sets it when the write succeeded.
    bool writeUserPreset (const juce::String& name);

    // Applies the file for `name` (all parameters it names except monoCheck and
    // delta, in file order) and sets "presetName" to `name`. A file that is missing,
    // unreadable or not XML changes nothing, "presetName" included.
    void loadUserPreset (const juce::String& name);

    // Deletes the file for `name`; returns whether a file was deleted.
    bool deleteUserPreset (const juce::String& name);

    static constexpr const char* presetNameProperty = "presetName";
    static constexpr const char* fileExtension = ".hlcp";

    juce::AudioProcessorValueTreeState& apvts;
    const juce::File presetDir;

private:
    // Begin gesture, set through the parameter's own range, end gesture.
    void setParameterWithGesture (juce::RangedAudioParameter& parameter, float denormalised);

    JUCE_DECLARE_NON_COPYABLE (PresetManager)
};
