// PresetManager's user preset files: "<name>.hlcp" XML documents directly in presetDir,
// holding the "PARAMS" tree without "presetName". The folder is the list: no index, no
// cache, so files copied in from another machine or written by hand simply appear.
#include "PresetManager.h"
#include "XmlInput.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace
{
// A preset file is a few hundred bytes; anything this big is not one, and reading it
// whole on the message thread would stall the host.
constexpr std::uintmax_t maxPresetFileBytes = 4u * 1024u * 1024u;

std::unique_ptr<juce::XmlElement> readPresetFile (const juce::File& file)
{
    if (file == juce::File())
        return {};

    // Regular files only (after following links): opening a FIFO blocks until someone
    // writes to it, and a device such as /dev/zero never ends.
    const std::filesystem::path path (file.getFullPathName().toStdString());
    std::error_code error;
    if (! std::filesystem::is_regular_file (path, error) || error)
        return {};

    const auto size = std::filesystem::file_size (path, error);
    if (error || size > maxPresetFileBytes)
        return {};

    juce::FileInputStream in (file);
    if (! in.openedOk())
        return {};

    juce::MemoryBlock data;
    in.readIntoMemoryBlock (data, (ssize_t) maxPresetFileBytes + 1);
    if (data.getSize() > maxPresetFileBytes)
        return {};

    // The text is decoded as JUCE decodes XML files (UTF-8, or UTF-16 with a byte-order
    // mark) but parsed from memory, so a DOCTYPE can never make the parser open files.
    return VTX::parseUntrustedXml (VTX::decodeText (data.getData(), data.getSize()));
}
} // namespace

juce::StringArray PresetManager::userPresetNames() const
{
    juce::StringArray names;

    for (const auto& file : presetDir.findChildFiles (juce::File::findFiles, false, juce::String ("*") + fileExtension,
                                                      juce::File::FollowSymlinks::yes))
    {
        // JUCE's Linux directory iterator matches the wildcard with fnmatch and
        // FNM_CASEFOLD, so "X.HLCP" and a bare ".hlcp" come back too. Neither can ever
        // be loaded by its name (the name maps to "<name>.hlcp" exactly), so neither
        // is listed.
        const auto fileName = file.getFileName();
        if (! fileName.endsWith (fileExtension))
            continue;

        const auto name = fileName.dropLastCharacters ((int) std::strlen (fileExtension));
        if (name.isNotEmpty())
            names.add (name);
    }

    names.sortNatural();
    return names;
}

juce::File PresetManager::userPresetFile (const juce::String& name) const
{
    const auto legal = juce::File::createLegalFileName (name);

    if (legal.isEmpty() || presetDir == juce::File())
        return {};

    // The legal name has no separators, but File::getChildFile would still take a
    // leading '~' for an absolute path ("~x.hlcp" resolves against the home folder of
    // a user or the working directory). Appending to the folder's full path keeps
    // every name a plain child; the parent check makes that a guarantee.
    const juce::File file (presetDir.getFullPathName() + juce::File::getSeparatorString() + legal + fileExtension);
    return file.getParentDirectory() == presetDir ? file : juce::File();
}

bool PresetManager::userPresetExists (const juce::String& name) const
{
    return userPresetFile (name).existsAsFile();
}

bool PresetManager::writeUserPreset (const juce::String& name)
{
    const auto file = userPresetFile (name);

    // A folder of that name is never replaced.
    if (file == juce::File() || file.isDirectory())
        return false;

    auto xml = apvts.copyState().createXml();
    if (xml == nullptr)
        return false;

    xml->removeAttribute (presetNameProperty);

    // writeTo (File) writes a temporary file beside the target and moves it over the
    // target only when complete.
    return xml->writeTo (file, juce::XmlElement::TextFormat());
}

void PresetManager::loadUserPreset (const juce::String& name)
{
    const auto xml = readPresetFile (userPresetFile (name));
    if (xml == nullptr)
        return;

    // The tag names play no part: any root, any child with "id" and "value".
    for (const auto* child : xml->getChildIterator())
    {
        if (! child->hasAttribute ("id") || ! child->hasAttribute ("value"))
            continue;

        const auto id = child->getStringAttribute ("id");

        // Loading a preset never switches the monitoring on or off.
        if (id == "monoCheck" || id == "delta")
            continue;

        auto* parameter = apvts.getParameter (id);
        if (parameter == nullptr)
            continue;

        // The leading number, 0 without one (never NaN, which the range would pass
        // straight through to the audio thread); the range limits the rest.
        const auto value = VTX::leadingNumberAsFloat (child->getStringAttribute ("value"));

        setParameterWithGesture (*parameter, value);
    }

    apvts.state.setProperty (presetNameProperty, name, nullptr);
}

bool PresetManager::deleteUserPreset (const juce::String& name)
{
    const auto file = userPresetFile (name);

    // Files and links only; a folder that carries the name stays.
    if (file == juce::File() || file.isDirectory() || ! (file.existsAsFile() || file.isSymbolicLink()))
        return false;

    return file.deleteFile();
}
