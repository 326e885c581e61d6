// PresetManager's user preset files: "<name>.hlcp" XML documents directly in presetDir,
// holding the "PARAMS" tree without "presetName". The folder is the list: no index, no
// cache, so files copied in from another machine or written by hand simply appear.
// Each listed name reaches the file it was listed from; only saving makes a file name
// from a name (the legal-name rule).
#include "PresetManager.h"
#include "FileReplacement.h"
#include "Parameters.h"
#include "PresetNames.h"
#include "XmlInput.h"

#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <vector>

namespace VTX
{
namespace
{
// A preset file is a few hundred bytes; anything bigger than a host state may be is
// not one, and parsing it on the message thread could stall the host.
constexpr std::uintmax_t maxPresetFileBytes = maxXmlDocumentBytes;

// Regular files only, at most maxPresetFileBytes, parsed from memory with the checks
// on every document that comes from outside.
std::unique_ptr<juce::XmlElement> readPresetFile (const juce::File& file)
{
    return readUntrustedXmlFile (file, maxPresetFileBytes);
}

// The name the box lists a file named `fileName` (its bytes, without a folder) under,
// or an empty name for a file it does not list: the rules of listUserPresets.
juce::String listedName (const std::string& fileName, const juce::StringArray& factoryNames)
{
    const std::string extension (PresetManager::fileExtension);
    if (fileName.size() <= extension.size()
        || fileName.compare (fileName.size() - extension.size(), extension.size(), extension) != 0)
        return {};

    const auto stemBytes = fileName.size() - extension.size();
    if (! isWellFormedUtf8 (fileName.data(), stemBytes))
        return {};

    const auto name = juce::String::fromUTF8 (fileName.data(), (int) stemBytes);
    if (! presetNames::isListable (name) || factoryNames.contains (name))
        return {};
    return name;
}

// "<folder>/<stem>.hlcp". Appended to the folder's full path rather than made with
// File::getChildFile, which would take a stem with a leading '~' for a path in a
// user's home folder (or the working directory) and leave the folder.
juce::File childFile (const juce::File& folder, const juce::String& stem)
{
    return juce::File (folder.getFullPathName() + juce::File::getSeparatorString() + stem + PresetManager::fileExtension);
}
} // namespace

// The folder is read with the raw bytes of each name: JUCE's directory iterator drops
// the bytes of a name that are not UTF-8 ("Bad\xff\xfeUtf.hlcp" would come back as
// "BadUtf.hlcp", which is another file), so only names that are valid UTF-8 become
// juce::Strings at all.
std::vector<PresetManager::ListedPreset> PresetManager::listUserPresets() const
{
    ++listings;

    std::vector<ListedPreset> listed;
    if (presetDir == juce::File())
        return listed;

    const auto factoryNames = factoryPresetNames();
    std::error_code error;
    std::filesystem::directory_iterator it (presetDir.getFullPathName().toStdString(), error);
    for (; ! error && it != std::filesystem::directory_iterator(); it.increment (error))
    {
        const auto name = listedName (it->path().filename().native(), factoryNames);
        if (name.isEmpty())
            continue;

        // Folders are not presets; links count as what they point to, and an entry
        // whose type cannot be told is listed (reading it then fails safely).
        std::error_code typeError;
        if (std::filesystem::is_directory (it->path(), typeError))
            continue;

        listed.push_back ({ name, childFile (presetDir, name) });
    }
    return listed;
}

juce::String PresetManager::listedNameOf (const juce::File& file)
{
    juce::StringArray factoryNames;
    for (const auto& preset : factory())
        factoryNames.add (preset.name);
    return listedName (file.getFileName().toStdString(), factoryNames);
}

bool PresetManager::readsAsPreset (const juce::File& file)
{
    return ! file.isDirectory() && readPresetFile (file) != nullptr;
}

bool PresetManager::loadUserPresetFile (const juce::File& file)
{
    const auto name = listedNameOf (file);
    if (name.isEmpty() || file.isDirectory())
        return false;
    const auto xml = readPresetFile (file);
    if (xml == nullptr)
        return false;
    applyPreset (*xml, name);
    return true;
}

juce::StringArray PresetManager::userPresetNames() const
{
    juce::StringArray names;
    for (const auto& preset : listUserPresets())
        names.add (preset.name);

    names.sortNatural();
    return names;
}

juce::File PresetManager::listedUserPresetFile (const juce::String& name) const
{
    for (const auto& preset : listUserPresets())
        if (preset.name == name)
            return preset.file;
    return {};
}

juce::File PresetManager::userPresetFile (const juce::String& name) const
{
    const auto legal = juce::File::createLegalFileName (name);

    if (legal.isEmpty() || presetDir == juce::File())
        return {};

    // The legal name has no separators; the parent check makes "always directly in
    // the folder" a guarantee.
    const auto file = childFile (presetDir, legal);
    return file.getParentDirectory() == presetDir ? file : juce::File();
}

bool PresetManager::userPresetExists (const juce::String& name) const
{
    return listedUserPresetFile (name).existsAsFile();
}

juce::String PresetManager::nameToOfferForSaving() const
{
    const auto current = currentPresetName();
    return userPresetExists (current) ? current : juce::String (presetNames::offeredForANewPreset);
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

    juce::MemoryOutputStream text;
    xml->writeTo (text, juce::XmlElement::TextFormat());
    juce::String problem;
    return replaceFileWith (file, text.getData(), text.getDataSize(), problem);
}

PresetSaveResult PresetManager::saveUserPreset (const juce::String& typedName)
{
    using Outcome = PresetSaveResult::Outcome;

    const auto name = presetNames::forSaving (typedName, factoryPresetNames());
    if (name.isEmpty())
        return { Outcome::emptyName, {} };
    // Overwriting a user preset of that name is ordinary; a new one would make the
    // box's text for "no preset" stand for a file.
    if (name == presetNames::shownForNone && ! userPresetExists (name))
        return { Outcome::boxesOwnName, name };

    if (! writeUserPreset (name))
        return { Outcome::writeFailed, name };

    apvts.state.setProperty (presetNameProperty, name, nullptr);
    rememberPresetValues();
    return { Outcome::saved, name };
}

bool PresetManager::loadUserPreset (const juce::String& name)
{
    return loadFirstReadableUserPreset (juce::StringArray (name)) == 0;
}

int PresetManager::loadFirstReadableUserPreset (const juce::StringArray& names)
{
    std::map<juce::String, juce::File> files;
    for (auto& preset : listUserPresets())
        files.emplace (std::move (preset.name), std::move (preset.file));

    for (int i = 0; i < names.size(); ++i)
    {
        const auto listed = files.find (names[i]);
        if (listed == files.end())
            continue;

        if (const auto xml = readPresetFile (listed->second))
        {
            applyPreset (*xml, names[i]);
            return i;
        }
    }
    return -1;
}

void PresetManager::applyPreset (const juce::XmlElement& xml, const juce::String& name)
{
    const ChangeGroups::Scoped oneChange (loadGroups);
    // The tag names play no part: any root, any child with "id" and "value".
    std::array<bool, numParams> named {};
    for (const auto* child : xml.getChildIterator())
    {
        if (! child->hasAttribute ("id") || ! child->hasAttribute ("value"))
            continue;

        // Loading a preset never switches the monitoring on or off.
        const auto param = params::find (child->getStringAttribute ("id"));
        if (! param || ! params::appliedFromPresets (*param))
            continue;

        auto* parameter = apvts.getParameter (params::id (*param));
        if (parameter == nullptr)
            continue;

        setParameterWithGesture (*parameter, params::valueFromText (*param, child->getStringAttribute ("value")));
        named[(std::size_t) *param] = true;
    }

    // A preset file of an earlier release, which does not name the parameters added
    // since, gives them their defaults (the Mono Guard comes back off).
    for (const auto& row : params::all())
        if (row.defaultWhenUnnamed && ! named[(std::size_t) row.param] && params::appliedFromPresets (row.param))
            if (auto* parameter = apvts.getParameter (row.id))
                setParameterWithGesture (*parameter, row.defaultValue);

    apvts.state.setProperty (presetNameProperty, name, nullptr);
    rememberPresetValues();
}

bool PresetManager::deleteUserPreset (const juce::String& name)
{
    const auto file = listedUserPresetFile (name);

    // Files and links only; a folder that carries the name stays.
    const bool deleted = file != juce::File() && ! file.isDirectory() && (file.existsAsFile() || file.isSymbolicLink())
                         && file.deleteFile();

    if (name == currentPresetName())
        apvts.state.setProperty (presetNameProperty, juce::String (presetNames::none), nullptr);

    return deleted;
}
} // namespace VTX
