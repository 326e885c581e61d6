#pragma once

#include "CommandLine.h"
#include "JackClient.h"
#include "RememberedSettings.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace VTX
{
class WidenerProcessor;

// The standalone program without its window: the processor, played by a JACK client,
// with the values remembered from the last run (or a preset the command line names).
//
// Threads: everything here on the program's main thread (JUCE's message thread),
// except processAudio, which JACK's real-time thread calls.
class StandaloneEngine : public AudioCallback
{
public:
    explicit StandaloneEngine (const CommandLine& options);
    ~StandaloneEngine() override;

    WidenerProcessor& processor() noexcept { return *widener; }
    JackClient& jack() noexcept { return client; }
    const CommandLine& options() const noexcept { return commandLine; }

    // The start's values: the preset the command line names, else the remembered ones.
    // Returns false, with `message` listing the names there are, for an unknown preset.
    bool chooseStartValues (juce::String& message);
    // Said once at the start when the remembered settings were damaged, or when another
    // program holds the client name; else empty.
    const juce::String& startNote() const noexcept { return note; }

    // Connects to the server (and to the system ports when the command line asks).
    // After a connection, connectNote() says what --connect could not connect.
    JackClient::Opened connect (juce::String& message);
    const juce::String& connectNote() const noexcept { return connectProblem; }

    // Writes the remembered settings when they changed. Returns what there is to say
    // now: that they could not be saved, the first time (or when the reason changes),
    // or that they are saved again; else nothing.
    juce::String remember();
    // Whether the last save failed, so that this run's values are not remembered.
    bool saveFailed() const noexcept { return saveProblem.isNotEmpty(); }
    // What the window's strip says of the settings while they are not remembered: in
    // full (its tooltip), or brief (its line).
    juce::String settingsProblem (bool brief = false) const;

    // Every preset name --preset accepts, factory first.
    juce::StringArray presetNames() const;

    // The processor as JACK plays it.
    void prepareAudio (double sampleRate, int blockSize) override;
    void processAudio (const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                       int numSamples) noexcept override;

private:

    const CommandLine commandLine;
    std::unique_ptr<WidenerProcessor> widener;
    RememberedSettings settings;
    juce::String note, connectProblem, saveProblem;
    juce::AudioBuffer<float> block;
    juce::MidiBuffer noMidi;
    JackClient client { *this }; // last: it stops calling back before the rest ends

    JUCE_DECLARE_NON_COPYABLE (StandaloneEngine)
};
} // namespace VTX
