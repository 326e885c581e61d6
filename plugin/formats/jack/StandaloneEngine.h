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
    // Said once at the start when the remembered settings were damaged; else empty.
    const juce::String& startNote() const noexcept { return note; }

    // Connects to the server (and to the system ports when the command line asks).
    JackClient::Opened connect (juce::String& message);

    // Writes the remembered settings when they changed.
    void remember();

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
    juce::String note;
    juce::AudioBuffer<float> block;
    juce::MidiBuffer noMidi;
    JackClient client { *this }; // last: it stops calling back before the rest ends

    JUCE_DECLARE_NON_COPYABLE (StandaloneEngine)
};
} // namespace VTX
