#pragma once

#include <juce_core/juce_core.h>

namespace VTX
{
// How saving a typed name ended.
struct PresetSaveResult
{
    enum class Outcome
    {
        saved,      // written; `name` is now the current preset
        emptyName,  // nothing of the typed name was left: nothing written, nothing changed
        writeFailed, // the file could not be written (no folder, no permission, disk full): nothing changed
        boxesOwnName // a new preset under the name the box shows for no preset: nothing written, nothing changed
    };

    Outcome outcome = Outcome::emptyName;
    juce::String name; // the name saved under, or tried (empty for emptyName)

    bool saved() const noexcept { return outcome == Outcome::saved; }
};

// What the preset bar asks of the presets, and all it may do with them. The current
// preset is only a name (the state property "presetName"); every operation that
// changes it says so. Message thread only.
class PresetFrontEnd
{
public:
    virtual ~PresetFrontEnd() = default;

    // The factory presets' names in table order; the bar applies them by position.
    virtual juce::StringArray factoryPresetNames() const = 0;

    // The listed user presets, in the order the box shows them. Each name stands for
    // exactly one file, the one it was listed from.
    virtual juce::StringArray userPresetNames() const = 0;

    // "presetName"; empty (presetNames::none) while no preset is current, also when
    // the state has no such property.
    virtual juce::String currentPresetName() const = 0;

    // Whether a sound parameter differs from what the current preset set when it was
    // loaded: the box then marks its name. False while no preset is current.
    virtual bool currentPresetIsModified() const = 0;

    // Applies the factory preset at `index` (0-based) and makes it current; an index
    // outside the table does nothing.
    virtual void applyFactoryPreset (int index) = 0;

    // Applies the listed user preset `name` from its own file and makes it current.
    // Returns false, having changed nothing, when no listed preset has that name or
    // its file cannot be read.
    virtual bool loadUserPreset (const juce::String& name) = 0;

    // loadUserPreset for the first of `names`, tried in order, that loads, with the
    // folder read once however many are tried. Returns its index in `names`, or -1,
    // having changed nothing, when none of them loads.
    virtual int loadFirstReadableUserPreset (const juce::StringArray& names) = 0;

    // Whether a listed user preset has that name (and its file still exists).
    virtual bool userPresetExists (const juce::String& name) const = 0;

    // The name to offer when the user asks to save: the current preset's when it is a
    // user preset (confirming overwrites it), else "My Preset".
    virtual juce::String nameToOfferForSaving() const = 0;

    // Saves the current values under the name the naming rules make of `typedName`
    // and, once written, makes that name current.
    virtual PresetSaveResult saveUserPreset (const juce::String& typedName) = 0;

    // Deletes the file of the listed user preset `name`; returns whether a file was
    // deleted. When `name` is the current preset, "Custom" becomes current whatever
    // the outcome.
    virtual bool deleteUserPreset (const juce::String& name) = 0;
};
} // namespace VTX
