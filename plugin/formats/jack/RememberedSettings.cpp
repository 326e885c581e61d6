#include "RememberedSettings.h"

#include "PluginProcessor.h"

#include "state/ConfigFolder.h"
#include "state/Parameters.h"
#include "state/XmlInput.h"

namespace VTX
{
namespace
{
constexpr const char* rootTag = "HalcyraStandalone";
// A state document is a few kilobytes; anything much larger is not ours.
constexpr std::uintmax_t maxSettingsFileBytes = 1 << 20;
} // namespace

RememberedSettings::RememberedSettings (juce::File settingsFile) : file (std::move (settingsFile)) {}

juce::File RememberedSettings::fileFor (const juce::String& clientName)
{
    auto legal = juce::File::createLegalFileName (clientName).trim();
    if (legal.isEmpty() || legal.containsOnly ("."))
        legal = "Halcyra";
    return pluginConfigFolder().getChildFile ("Standalone").getChildFile (legal + ".xml");
}

RememberedSettings::Restored RememberedSettings::restoreInto (WidenerProcessor& processor)
{
    if (! file.exists())
        return Restored::nothingSaved;

    bool taken = false;
    if (const auto xml = readUntrustedXmlFile (file, maxSettingsFileBytes); xml != nullptr && xml->hasTagName (rootTag))
    {
        if (const auto* state = xml->getFirstChildElement(); state != nullptr)
        {
            juce::MemoryBlock block;
            juce::AudioProcessor::copyXmlToBinary (*state, block);
            taken = processor.restoreState (block.getData(), (int) block.getSize());
            if (taken)
            {
                // The file is the user's to edit: the monitoring switches come back off
                // whatever it says, as in a host's project.
                for (size_t i = 0; i < numParams; ++i)
                    if (params::savedAsOff ((Param) i))
                        if (auto* parameter = processor.apvts.getParameter (params::id ((Param) i)))
                            parameter->setValueNotifyingHost (0.0f);
                processor.getStateInformation (lastSaved);
            }
        }
    }
    if (taken)
        return Restored::restored;

    const auto aside = file.getSiblingFile (file.getFileNameWithoutExtension() + ".damaged.xml").getNonexistentSibling();
    message = file.moveFileTo (aside) ? "The settings file " + file.getFullPathName() + " could not be read; it was moved to "
                                            + aside.getFullPathName() + ". Starting with the default settings."
                                      : "The settings file " + file.getFullPathName()
                                            + " could not be read (nor moved aside). Starting with the default settings.";
    return Restored::setAside;
}

bool RememberedSettings::save (WidenerProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    if (block == lastSaved && file.existsAsFile())
        return true;

    const auto state = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    if (state == nullptr)
        return false;
    juce::XmlElement root (rootTag);
    root.setAttribute ("version", 1);
    root.addChildElement (new juce::XmlElement (*state));

    // A folder where the file should be is never replaced.
    if (file.isDirectory() || ! file.getParentDirectory().createDirectory())
        return false;
    if (! root.writeTo (file))
        return false;
    lastSaved = block;
    return true;
}
} // namespace VTX
