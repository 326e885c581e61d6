#pragma once

#include <juce_core/juce_core.h>

// The names the preset component gives presets of its own accord, and the rule that
// turns a typed name into the name a user preset is saved under.
namespace VTX::presetNames
{
// Offered in the name field when the current preset has no user file to overwrite.
constexpr const char* offeredForANewPreset = "My Preset";

// The current preset once its user file has been deleted. No factory preset has this
// name, so the box shows it as its text for "nothing selected" (unless a user preset
// happens to be called so).
constexpr const char* afterDeletion = "Custom";

// Appended to a typed name that equals a factory preset's name, so a user preset can
// never be mistaken for (or listed as) a factory preset.
constexpr const char* factoryNameSuffix = " (User)";

// The name `typed` is saved under: white space trimmed, made a legal file name
// (juce::File::createLegalFileName: the characters "#@,;:<>*^|?\/ and the double
// quote removed, at most 128 characters), trimmed again ("Pad :" saves as "Pad"), and
// factoryNameSuffix appended when the result equals one of `factoryNames` exactly
// (case-sensitive). Empty when nothing is left: such a name saves nothing.
juce::String forSaving (const juce::String& typed, const juce::StringArray& factoryNames);
} // namespace VTX::presetNames
