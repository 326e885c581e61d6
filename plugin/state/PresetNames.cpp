#include "PresetNames.h"

namespace VTX::presetNames
{
namespace
{
bool isControlCharacter (juce::juce_wchar c) noexcept
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f);
}
} // namespace

bool isListable (const juce::String& name)
{
    if (name.isEmpty() || name.getNumBytesAsUTF8() > (size_t) maxListedNameBytes || name.containsChar ('/'))
        return false;

    for (auto p = name.getCharPointer(); ! p.isEmpty();)
        if (isControlCharacter (p.getAndAdvance()))
            return false;

    return true;
}

juce::String forSaving (const juce::String& typed, const juce::StringArray& factoryNames)
{
    juce::String printable;
    for (auto p = typed.getCharPointer(); ! p.isEmpty();)
        if (const auto c = p.getAndAdvance(); ! isControlCharacter (c))
            printable += c;

    // Trimmed again once the illegal characters are gone: ": :" is as empty as a name
    // of spaces, and a name never ends in a space that its file name would hide.
    auto name = juce::File::createLegalFileName (printable.trim()).trim();

    if (name.isNotEmpty() && factoryNames.contains (name))
        name << factoryNameSuffix;

    return name;
}

juce::String forRestoring (const juce::String& restored)
{
    return isListable (restored) ? restored : juce::String (none);
}
} // namespace VTX::presetNames
