#include "StandaloneEngine.h"

#include "PluginProcessor.h"

#include <algorithm>

namespace VTX
{
StandaloneEngine::StandaloneEngine (const CommandLine& options)
    : commandLine (options),
      widener (std::make_unique<WidenerProcessor>()),
      settings (RememberedSettings::fileFor (options.clientName))
{
    widener->setPlayConfigDetails (2, 2, 48000.0, 512);
}

StandaloneEngine::~StandaloneEngine()
{
    client.close();
}

juce::StringArray StandaloneEngine::presetNames() const
{
    auto names = widener->presetManager.factoryPresetNames();
    names.addArray (widener->presetManager.userPresetNames());
    return names;
}

bool StandaloneEngine::chooseStartValues (juce::String& message)
{
    if (! commandLine.preset.has_value())
    {
        if (settings.restoreInto (*widener) == RememberedSettings::Restored::setAside)
            note = settings.what();
        return true;
    }

    auto& presets = widener->presetManager;
    const auto& name = *commandLine.preset;
    const auto factory = presets.factoryPresetNames();
    if (const auto index = factory.indexOf (name); index >= 0)
    {
        presets.applyFactoryPreset (index);
        return true;
    }
    if (presets.userPresetExists (name) && presets.loadUserPreset (name))
        return true;

    message = "There is no preset \"" + name + "\". The presets are:\n  " + presetNames().joinIntoString ("\n  ");
    return false;
}

JackClient::Opened StandaloneEngine::connect (juce::String& message)
{
    const auto opened = client.open (commandLine.clientName, message);
    if (opened == JackClient::Opened::yes && commandLine.connect)
        client.connectToSystem();
    return opened;
}

void StandaloneEngine::remember()
{
    settings.save (*widener);
}

void StandaloneEngine::prepareAudio (double sampleRate, int blockSize)
{
    widener->setRateAndBufferSizeDetails (sampleRate, blockSize);
    widener->prepareToPlay (sampleRate, blockSize);
}

void StandaloneEngine::processAudio (const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                                     int numSamples) noexcept
{
    // The chain works in place: the inputs first go where the outputs are.
    std::copy (inLeft, inLeft + numSamples, outLeft);
    std::copy (inRight, inRight + numSamples, outRight);
    float* channels[] = { outLeft, outRight };
    // Refers to JACK's buffers through the buffer's own room for channel pointers:
    // nothing is allocated.
    block.setDataToReferTo (channels, 2, numSamples);
    widener->processBlock (block, noMidi);
}
} // namespace VTX
