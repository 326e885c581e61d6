/*
 * Ties one processor, its remembered settings and a JACK client together into a program that can
 * run without a window. chooseStartValues() fills the processor from the named preset or the
 * settings file, connect() opens the client, and the client then drives prepareAudio() and
 * processAudio(). remember() stores the values through the settings object and reduces repeated
 * failures to one message. The note and problem strings carry results from these calls to whoever
 * displays them.
 */
#include "StandaloneEngine.h"

#include "PluginProcessor.h"
#include "formats/InPlaceInputs.h"

namespace VTX
{
StandaloneEngine::StandaloneEngine (const CommandLine& options)
    : commandLine (options),
      widener (std::make_unique<WidenerProcessor>()),
      settings (options.clientName)
{
    // Stereo in and out; the rate and block size are provisional, since prepareAudio() replaces
    // both.
    widener->setPlayConfigDetails (2, 2, 48000.0, 512);
}

StandaloneEngine::~StandaloneEngine()
{
    // The callbacks use widener and block, so the client is closed while both still exist.
    client.close();
}

juce::StringArray StandaloneEngine::presetNames() const
{
    return widener->presetManager.allPresetNames();
}

bool StandaloneEngine::chooseStartValues (juce::String& message)
{
    if (! commandLine.preset.has_value())
    {
        // A damaged or held file is no reason to stop: the start goes on with the values the
        // processor has, and the note explains why.
        const auto restored = settings.restoreInto (*widener);
        if (restored == RememberedSettings::Restored::setAside || restored == RememberedSettings::Restored::notMine)
            note = settings.what();
        return true;
    }
    if (settings.heldByAnother())
        note = settings.what();

    const auto& name = *commandLine.preset;
    if (widener->presetManager.applyNamedPreset (name))
        return true;

    message = "There is no preset \"" + name + "\". The presets are:\n  " + presetNames().joinIntoString ("\n  ");
    return false;
}

JackClient::Opened StandaloneEngine::connect (juce::String& message)
{
    const auto opened = client.open (commandLine.clientName, message);
    // Cleared on every attempt, so that an earlier attempt's missed ports are not reported for
    // this one.
    connectProblem.clear();
    if (opened == JackClient::Opened::yes && commandLine.connect)
        if (const auto missed = client.connectToSystem(); ! missed.isEmpty())
            connectProblem = "--connect could not connect " + missed.joinIntoString ("; ") + ".";
    return opened;
}

juce::String StandaloneEngine::remember()
{
    if (settings.save (*widener))
    {
        // Success is worth a message just after a failure. Three failures for one reason followed
        // by a success give the problem, two empty strings, then "saved again".
        if (saveProblem.isEmpty())
            return {};
        saveProblem.clear();
        return "The values are saved again, in " + settings.file.getFullPathName() + ".";
    }
    const auto problem = "This run's values are not remembered: " + settings.problem() + ".";
    if (problem == saveProblem)
        return {};
    saveProblem = problem;
    return problem;
}

juce::String StandaloneEngine::settingsProblem (bool brief) const
{
    if (saveProblem.isNotEmpty())
    {
        // The line has room for the cause with the home folder as "~".
        const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName() + "/";
        return brief ? "Values not remembered: " + settings.problem().replace (home, "~/") : saveProblem;
    }
    // save() succeeds without writing while the name is held, so saveProblem stays empty then and
    // this case needs its own test.
    if (settings.heldByAnother())
        return brief ? "Values not remembered: another halcyra runs as \"" + settings.clientName + "\"" : settings.what();
    return {};
}

void StandaloneEngine::prepareAudio (double sampleRate, int blockSize)
{
    // The processor's own record of rate and block size is set first, so code run by
    // prepareToPlay() that asks for them gets the new ones.
    widener->setRateAndBufferSizeDetails (sampleRate, blockSize);
    widener->prepareToPlay (sampleRate, blockSize);
}

void StandaloneEngine::processAudio (const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                                     int numSamples) noexcept
{
    // The chain works in place: the inputs first go where the outputs are, each read
    // before its buffer is written (an input may lie in an output's buffer).
    bringInputsToOutputs (inLeft, inRight, outLeft, outRight, numSamples);
    float* channels[] = { outLeft, outRight };
    // Refers to JACK's buffers through the buffer's own room for channel pointers:
    // nothing is allocated.
    block.setDataToReferTo (channels, 2, numSamples);
    widener->processBlock (block, noMidi);
}
} // namespace VTX
