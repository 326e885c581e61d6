// Writes the factory presets as VST3 preset files, one "<preset name>.vstpreset" per
// preset of the factory table, for hosts' own preset menus:
//   halcyra_vstpresets OUTPUT_FOLDER
// Each file holds the component state that choosing the preset in the editor's preset
// box leaves: the preset's name and the values the preset sets, nothing else, so that
// loading it keeps every other parameter (the monitoring switches, Bypass) as it is.
// The folder ends up holding exactly these files: any other .vstpreset in it goes.
#include "VstPresetFile.h"

#include "PluginProcessor.h"
#include "state/Parameters.h"

#include <cstdlib>
#include <iostream>
#include <set>

using namespace VTX;

namespace
{
// The parameters a preset sets: PresetManager begins one gesture per parameter it
// writes.
struct GestureRecorder final : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { touched.insert (index); }

    std::set<int> touched;
};

// The name is used as it is for the file name: no character a file name or a host's
// preset menu could not carry, no hidden file, room for the extension.
bool isUsableFileName (const juce::String& name)
{
    return name.isNotEmpty() && name == juce::File::createLegalFileName (name) && name.trim() == name
           && ! name.startsWithChar ('.') && name.getNumBytesAsUTF8() + std::strlen (".vstpreset") <= 255;
}

// The processor's state block after choosing factory preset `index`, holding only the
// preset name and the parameters the preset set.
juce::MemoryBlock factoryPresetState (int index)
{
    WidenerProcessor processor;
    GestureRecorder recorder;
    processor.addListener (&recorder);
    processor.presetManager.applyFactoryPreset (index);
    processor.removeListener (&recorder);

    juce::MemoryBlock block;
    processor.getStateInformation (block);
    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    if (xml == nullptr)
        return {};

    std::set<juce::String> setIds;
    for (auto i : recorder.touched)
        if (auto* parameter = dynamic_cast<juce::AudioProcessorParameterWithID*> (processor.getParameters()[i]))
            setIds.insert (parameter->getParameterID());

    for (auto* child = xml->getFirstChildElement(); child != nullptr;)
    {
        auto* next = child->getNextElement();
        if (setIds.count (child->getStringAttribute ("id")) == 0)
            xml->removeChildElement (child, true);
        child = next;
    }
    if (xml->getNumChildElements() != (int) setIds.size())
        return {};

    juce::MemoryBlock trimmed;
    juce::AudioProcessor::copyXmlToBinary (*xml, trimmed);
    return trimmed;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: " << argv[0] << " OUTPUT_FOLDER\n";
        return 2;
    }
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1])));

    juce::ScopedJuceInitialiser_GUI juce;
    // Every processor makes its user preset folder in the configuration folder: here a
    // temporary one, never the user's.
    const auto configHome = juce::File::createTempFile ("halcyra-vstpreset-config");
    if (! configHome.createDirectory() || ::setenv ("XDG_CONFIG_HOME", configHome.getFullPathName().toRawUTF8(), 1) != 0)
    {
        std::cerr << "cannot make a temporary configuration folder\n";
        return 1;
    }
    const auto cleanUp = [&] { configHome.deleteRecursively(); };

    if (! folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << "\n";
        cleanUp();
        return 1;
    }
    for (const auto& stale : folder.findChildFiles (juce::File::findFiles, false, "*.vstpreset"))
        stale.deleteFile();

    const auto classId = vstPresetFile::juceComponentClassId ((juce::uint32) JucePlugin_ManufacturerCode, (juce::uint32) JucePlugin_PluginCode);
    const auto& table = PresetManager::factory();
    int failures = 0;
    for (int i = 0; i < (int) table.size(); ++i)
    {
        const juce::String name (juce::CharPointer_UTF8 (table[(size_t) i].name));
        const auto state = factoryPresetState (i);
        if (! isUsableFileName (name) || state.isEmpty())
        {
            std::cerr << "factory preset " << i << " \"" << name << "\": " << (state.isEmpty() ? "no state" : "not usable as a file name") << "\n";
            ++failures;
            continue;
        }
        const auto file = folder.getChildFile (name + ".vstpreset");
        const auto contents = vstPresetFile::write (classId, vstPresetFile::juceComponentState (state));
        if (file.existsAsFile() || ! file.replaceWithData (contents.getData(), contents.getSize()))
        {
            // existsAsFile: two names that differ only where the file system cannot tell.
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            ++failures;
        }
    }
    cleanUp();
    return failures == 0 ? 0 : 1;
}
