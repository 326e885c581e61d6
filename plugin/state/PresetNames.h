#pragma once

#include <juce_core/juce_core.h>

// The names the preset component gives presets of its own accord, and the rule that
// turns a typed name into the name a user preset is saved under.
namespace VTX::presetNames
{
// Offered in the name field when the current preset has no user file to overwrite.
constexpr const char* offeredForANewPreset = "My Preset";

// The name the state holds while no preset is current: after the current user preset
// was deleted, after a host restored a name the box could not show, or a state
// without one. Empty, so no preset file, factory preset or typed name is ever taken
// for it; older releases read it as their placeholder too.
constexpr const char* none = "";

// What the preset box shows while no preset is current. A user preset of this name is
// an ordinary user preset; saving a new one under it asks for another name, so the
// box's own text never starts to stand for a file.
constexpr const char* shownForNone = "Custom";

// Appended to a typed name that equals a factory preset's name, so a user preset can
// never be mistaken for (or listed as) a factory preset.
constexpr const char* factoryNameSuffix = " (User)";

// The most bytes (UTF-8) a user preset's name can have: a file name holds at most 255,
// ".hlcp" included.
constexpr int maxListedNameBytes = 250;

// Whether a user preset file could be listed under `name`, and so the preset box
// could show it as an item: not empty, at most maxListedNameBytes, no '/' and no
// control character (U+0000 to U+001F, U+007F to U+009F: a line break or a tab has no
// place in the one-line box). Every factory preset's name is such a name too.
bool isListable (const juce::String& name);

// The name `typed` is saved under: control characters removed, white space trimmed,
// made a legal file name (juce::File::createLegalFileName: the characters
// "#@,;:<>*^|?\/ and the double quote removed, at most 128 characters), trimmed
// again ("Pad :" saves as "Pad"), and factoryNameSuffix appended when the result
// equals one of `factoryNames` exactly (case-sensitive). Empty when nothing is left:
// such a name saves nothing.
juce::String forSaving (const juce::String& typed, const juce::StringArray& factoryNames);

// The current preset's name after a host restored `restored`: the name itself when
// the box could show it as an item (isListable: a factory preset's name, the name of
// any file the folder lists, every name saving makes), else `none`. The host state then never carries more than a
// file name's worth of name, nor a line break.
juce::String forRestoring (const juce::String& restored);
} // namespace VTX::presetNames
