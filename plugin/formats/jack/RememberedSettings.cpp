#include "RememberedSettings.h"

#include "PluginProcessor.h"

#include "state/ConfigFolder.h"
#include "state/FileReplacement.h"
#include "state/Parameters.h"
#include "state/XmlInput.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace VTX
{
namespace
{
constexpr const char* rootTag = "HalcyraStandalone";
constexpr const char* extension = ".xml";
// A state document is a few kilobytes; anything much larger is not ours.
constexpr std::uintmax_t maxSettingsFileBytes = 1 << 20;
// The longest encoded name: room for ".damaged (99).xml" within a file name's 255 bytes.
constexpr std::size_t maxStemBytes = 200;

juce::String stemOf (const juce::File& file)
{
    return file.getFileName().dropLastCharacters ((int) std::strlen (extension));
}

// Earlier releases wrote through the framework's temporary files,
// "<stem>_temp<hex digits>.xml" beside the file, which a killed run left behind.
bool isEarlierReleasesTemporary (const juce::String& fileName, const juce::String& stem)
{
    const auto mark = stem + "_temp";
    if (! fileName.startsWith (mark) || ! fileName.endsWith (extension))
        return false;
    const auto digits = fileName.substring (mark.length(), fileName.length() - (int) std::strlen (extension));
    return digits.isNotEmpty() && digits.length() <= 12 && digits.containsOnly ("0123456789abcdef");
}
} // namespace

juce::File RememberedSettings::defaultFolder()
{
    return pluginConfigFolder().getChildFile ("Standalone");
}

juce::String RememberedSettings::fileNameFor (const juce::String& name)
{
    const std::string bytes (name.toRawUTF8());
    std::string stem;
    for (std::size_t i = 0; i < bytes.size(); ++i)
    {
        const auto c = (unsigned char) bytes[i];
        const bool atAnEnd = i == 0 || i + 1 == bytes.size();
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                           || (c == ' ' && ! atAnEnd) || (c != 0 && std::strchr ("-_+,()@=", c) != nullptr);
        if (plain)
        {
            stem += (char) c;
        }
        else
        {
            static constexpr char hex[] = "0123456789ABCDEF";
            stem += '%';
            stem += hex[c >> 4];
            stem += hex[c & 15];
        }
    }
    // JACK refuses an empty name; a file must still have one.
    if (stem.empty())
        stem = "Halcyra";
    // PipeWire's JACK takes names of up to 255 bytes, three times that encoded: a long
    // one keeps its start and ends in "%%" and a hash of the whole name, within a file
    // name's 255 bytes with ".damaged.xml" and a number after it ("%%" is no escape, so
    // no shorter name gives this stem).
    if (stem.size() > maxStemBytes)
    {
        std::uint64_t hash = 14695981039346656037ull; // FNV-1a, 64 bits
        for (const auto c : bytes)
            hash = (hash ^ (unsigned char) c) * 1099511628211ull;
        stem = stem.substr (0, maxStemBytes - 18) + "%%" + juce::String::toHexString ((juce::int64) hash).paddedLeft ('0', 16).toStdString();
    }
    return juce::String (stem.c_str()) + extension;
}

RememberedSettings::RememberedSettings (const juce::String& name, const juce::File& folder)
    : clientName (name), file (folder.getChildFile (fileNameFor (name)))
{
    // The lock: a file of its own, since the settings file is replaced by every save
    // (and a lock on it would go with the old one). flock's lock ends with the program,
    // killed or not. A folder that cannot be written still takes a lock on a lock file
    // that exists; without one the program runs unlocked (it cannot save there anyway).
    if (folder.createDirectory())
    {
        const auto lockPath = folder.getChildFile (stemOf (file) + ".lock").getFullPathName();
        lockDescriptor = ::open (lockPath.toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (lockDescriptor < 0)
            lockDescriptor = ::open (lockPath.toRawUTF8(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (lockDescriptor >= 0 && ::flock (lockDescriptor, LOCK_EX | LOCK_NB) != 0)
        {
            heldElsewhere = errno == EWOULDBLOCK;
            ::close (lockDescriptor);
            lockDescriptor = -1;
        }
    }
    if (heldElsewhere)
        message = "Another halcyra runs with the client name \"" + clientName + "\" and keeps its values in "
                  + file.getFullPathName() + ": this one's values are not remembered (give it a name of its own with "
                  + "--client-name).";
    else
        removeLeftovers();
}

RememberedSettings::~RememberedSettings()
{
    if (lockDescriptor >= 0)
        ::close (lockDescriptor);
}

void RememberedSettings::removeLeftovers() const
{
    FileReplacement::removeStaleTemporaries (file);

    // Only this name's own: a name whose file is "<stem>_temp<hex>.xml" has held its lock
    // beside it.
    const auto stem = stemOf (file);
    for (const auto& entry : juce::RangedDirectoryIterator (file.getParentDirectory(), false, stem + "_temp*" + extension,
                                                            juce::File::findFiles))
    {
        const auto leftover = entry.getFile();
        if (isEarlierReleasesTemporary (leftover.getFileName(), stem)
            && ! leftover.getSiblingFile (leftover.getFileNameWithoutExtension() + ".lock").exists())
            leftover.deleteFile();
    }
}

juce::File RememberedSettings::earlierReleasesFile() const
{
    const auto legal = juce::File::createLegalFileName (clientName).trim();
    // An earlier release gave a name with nothing legal left the default's file, which
    // is the default's: nothing of this name's own to take.
    if (legal.isEmpty() || legal.containsOnly (".") || legal + extension == file.getFileName())
        return {};
    return file.getSiblingFile (legal + extension);
}

RememberedSettings::Restored RememberedSettings::restoreInto (WidenerProcessor& processor)
{
    if (heldElsewhere)
        return Restored::notMine;

    const auto readFrom = [&processor, this] (const juce::File& source) {
        const auto xml = readUntrustedXmlFile (source, maxSettingsFileBytes);
        if (xml == nullptr || ! xml->hasTagName (rootTag))
            return false;
        const auto* state = xml->getFirstChildElement();
        if (state == nullptr)
            return false;
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*state, block);
        if (! processor.restoreState (block.getData(), (int) block.getSize()))
            return false;
        // The file is the user's to edit: the monitoring switches come back off
        // whatever it says, as in a host's project.
        for (size_t i = 0; i < numParams; ++i)
            if (params::savedAsOff ((Param) i))
                if (auto* parameter = processor.apvts.getParameter (params::id ((Param) i)))
                    parameter->setValueNotifyingHost (0.0f);
        return true;
    };

    if (! file.exists())
    {
        // Taken once: the next save writes the name's own file. A damaged file of the
        // earlier naming is left where it is (it may be another name's).
        const auto earlier = earlierReleasesFile();
        if (earlier != juce::File() && earlier.existsAsFile() && readFrom (earlier))
            return Restored::restored;
        return Restored::nothingSaved;
    }

    if (readFrom (file))
    {
        processor.getStateInformation (lastSaved);
        return Restored::restored;
    }

    const auto aside = file.getSiblingFile (stemOf (file) + ".damaged.xml").getNonexistentSibling();
    message = file.moveFileTo (aside) ? "The settings file " + file.getFullPathName() + " could not be read; it was moved to "
                                            + aside.getFullPathName() + ". Starting with the default settings."
                                      : "The settings file " + file.getFullPathName()
                                            + " could not be read (nor moved aside). Starting with the default settings.";
    return Restored::setAside;
}

bool RememberedSettings::save (WidenerProcessor& processor)
{
    if (heldElsewhere)
        return true;

    juce::MemoryBlock block;
    processor.getStateInformation (block);
    if (block == lastSaved && file.existsAsFile())
        return true;

    const auto state = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    if (state == nullptr)
    {
        whyNotSaved = "could not make the settings document for " + file.getFullPathName();
        return false;
    }
    juce::XmlElement root (rootTag);
    root.setAttribute ("version", 1);
    root.addChildElement (new juce::XmlElement (*state));
    juce::MemoryOutputStream text;
    root.writeTo (text);

    if (! file.getParentDirectory().createDirectory())
    {
        whyNotSaved = "could not create the folder " + file.getParentDirectory().getFullPathName();
        return false;
    }
    if (! replaceFileWith (file, text.getData(), text.getDataSize(), whyNotSaved))
        return false;
    whyNotSaved.clear();
    lastSaved = block;
    return true;
}
} // namespace VTX
