#include "PresetNames.h"

namespace VTX::presetNames
{
juce::String forSaving (const juce::String& typed, const juce::StringArray& factoryNames)
{
    // Trimmed again once the illegal characters are gone: ": :" is as empty as a name
    // of spaces, and a name never ends in a space that its file name would hide.
    auto name = juce::File::createLegalFileName (typed.trim()).trim();

    if (name.isNotEmpty() && factoryNames.contains (name))
        name << factoryNameSuffix;

    return name;
}
} // namespace VTX::presetNames
