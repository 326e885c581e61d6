#pragma once

#include "ChangeGroups.h"
#include "PresetFrontEnd.h"
#include "SoundValues.h"
#include "dsp/ChainControls.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
#include <utility>
#include <vector>

namespace VTX
{
// One built-in preset: its name and the sound parameters it sets, with their values
// (denormalised). Every sound parameter it does not name takes its default; it never
// sets the bypass or the monitoring switches.
struct FactoryPreset
{
    const char* name;
    std::vector<std::pair<Param, float>> values;

    // The value applying the preset gives the sound parameter `p`.
    float valueOf (Param p) const noexcept;
};

// The presets of one plug-in instance: the factory table, the user preset folder and
// the user preset files in it, and the rules for the names the preset bar shows.
//
// Threading: message thread only. Parameters are written through the host-notifying
// setters, one begun and ended gesture per parameter, so the audio thread only ever
// sees the atomic raw values change.
class PresetManager : public PresetFrontEnd
{
public:
    // Uses defaultPresetDir() and creates it (with its parents); a folder that cannot
    // be created is not an error, user preset writes then simply fail.
    explicit PresetManager (juce::AudioProcessorValueTreeState& state);

    // The same with another folder.
    PresetManager (juce::AudioProcessorValueTreeState& state, const juce::File& folder);

    // The twenty factory presets, in the preset box's order. Built on first use
    // (thread-safe), immutable afterwards.
    static const std::vector<FactoryPreset>& factory();

    // Applies factory preset `index` (0-based): every sound parameter, in the table's
    // order, each with its own gesture, then "presetName" to its name. Indices outside
    // the table are ignored.
    void applyFactoryPreset (int index) override;

    // <per-user application-data folder>/Veltrax/Halcyra/Presets. On Linux the
    // application-data folder is $XDG_CONFIG_HOME when that is an absolute path,
    // else what JUCE reports (~/.config unless ~/.config/user-dirs.dirs says otherwise).
    static juce::File defaultPresetDir();

    juce::StringArray factoryPresetNames() const override;
    juce::String currentPresetName() const override;
    juce::String nameToOfferForSaving() const override;

    //==============================================================================
    // The modified mark: what the current preset set when it was loaded (a factory
    // preset: its row of the table; a user preset: what its file gave, and the values
    // it left as they were) or saved, compared with the live sound parameters.

    // Whether a sound parameter now differs from what the current preset set. False
    // while no preset is current, and for a current preset whose values are not known
    // (its name set by other means than a load, a save or a restore).
    bool currentPresetIsModified() const override;

    // What the current preset set, while they are known.
    std::optional<SoundValues> currentPresetValues() const;
    // Makes `values` what the current preset set (a restored state, an A/B slot), or
    // forgets them (none).
    void setCurrentPresetValues (const std::optional<SoundValues>& values);

    // Every preset load (applyFactoryPreset, a user preset file) runs inside a group of
    // `groups` (the undo history's), or of none.
    void groupLoadsWith (ChangeGroups* groups) noexcept { loadGroups = groups; }

    //==============================================================================
    // User preset files: "<name>.hlcp" directly in presetDir.
    //
    // The list is the folder: every entry directly in it whose name ends in ".hlcp"
    // (lower case) and is not a folder (links are followed), listed under its file
    // name without the extension, except
    // - names that are not valid UTF-8: no text can show or store them faithfully,
    //   so they could only ever stand for another file;
    // - names equal to a factory preset's: the box could not tell them from the
    //   factory item, and saving never makes such a name.
    // Loading and deleting go to the file a name was listed from, never to a file
    // name made again from the name.

    // The listed names in natural order (case-insensitive, digit runs by value:
    // Pad 2 < Pad 10). Empty when the folder is missing.
    juce::StringArray userPresetNames() const override;

    // The file the listed user preset `name` stands for; File() when no listed preset
    // has that name.
    juce::File listedUserPresetFile (const juce::String& name) const;

    // Whether a listed user preset has that name and its file exists as a file.
    bool userPresetExists (const juce::String& name) const override;

    // The file saving under `name` writes: the name made a legal file name (JUCE's
    // rule: "#@,;:<>*^|?\/ and the double quote removed, at most 128 characters) plus
    // ".hlcp", always directly inside presetDir. An invalid File() when nothing of the
    // name is left. Saving under a legal name reaches the file listed under it.
    juce::File userPresetFile (const juce::String& name) const;

    // Writes every parameter's live value (monitoring switches included) to
    // userPresetFile (name), through a temporary file beside it, so an existing preset
    // is only replaced by a complete new one. Returns whether the file was written.
    // Does not touch "presetName" (saveUserPreset does).
    bool writeUserPreset (const juce::String& name);

    // The preset bar's save: presetNames::forSaving makes the name, writeUserPreset
    // writes it, and only a written preset becomes current.
    PresetSaveResult saveUserPreset (const juce::String& typedName) override;

    // Applies the file listed under `name` (all parameters it names except monoCheck
    // and delta, in file order) and sets "presetName" to `name`. A name that is not
    // listed, or a file that is missing, unreadable or not XML, changes nothing,
    // "presetName" included; returns whether the preset was applied.
    bool loadUserPreset (const juce::String& name) override;

    // The name the preset box lists a user preset file under by the rules above (from
    // its file name alone, wherever the file is), or an empty name for a file it would
    // not list. Any thread: it needs no instance.
    static juce::String listedNameOf (const juce::File& file);

    // Whether the file reads as a preset, as loading it would read it (a regular file of
    // well-formed XML within the size limit). Any thread: it needs no instance.
    static bool readsAsPreset (const juce::File& file);

    // loadUserPreset for a file named by its path rather than by its name in the box,
    // in the preset folder or not: applies it by the same rules and makes
    // listedNameOf (file) current. A file the box would not list, or that is missing,
    // unreadable or not XML, changes nothing; returns whether the preset was applied.
    bool loadUserPresetFile (const juce::File& file);

    // loadUserPreset for each of `names` in turn until one is applied, all against one
    // reading of the folder; the index of the applied name, or -1.
    int loadFirstReadableUserPreset (const juce::StringArray& names) override;

    // A preset named on a command line (`halcyra --preset`, `halcyra render --preset`):
    // the factory preset of that name, else the user preset of that name. Returns
    // whether one was applied; allPresetNames() lists what may be named, factory first.
    bool applyNamedPreset (const juce::String& name);
    juce::StringArray allPresetNames() const;

    // Deletes the file listed under `name` (a file or a link, never a folder);
    // returns whether a file was deleted. If `name` is the current preset, "Custom"
    // becomes current even when the file system refuses.
    bool deleteUserPreset (const juce::String& name) override;

    // How many times this instance has read its folder: every list, lookup, load
    // and delete of user presets reads it once.
    int folderListings() const noexcept { return listings; }

    static constexpr const char* presetNameProperty = "presetName";
    static constexpr const char* fileExtension = ".hlcp";

    juce::AudioProcessorValueTreeState& apvts;
    const juce::File presetDir;

private:
    struct ListedPreset
    {
        juce::String name;
        juce::File file;
    };

    // The listed user presets in the folder's order: one reading of the folder.
    std::vector<ListedPreset> listUserPresets() const;

    // Sets every parameter a preset document names (loadUserPreset's rules) and makes
    // `name` current.
    void applyPreset (const juce::XmlElement& xml, const juce::String& name);

    // Begin gesture, set through the parameter's own range, end gesture.
    void setParameterWithGesture (juce::RangedAudioParameter& parameter, float denormalised);

    // The current preset's values as it set them, and the name they belong to: they
    // count only while that name is current.
    void rememberPresetValues();
    std::optional<std::pair<juce::String, SoundValues>> presetValues;

    ChangeGroups* loadGroups = nullptr;
    mutable int listings = 0;

    JUCE_DECLARE_NON_COPYABLE (PresetManager)
};
} // namespace VTX
