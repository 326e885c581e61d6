#pragma once

#include "HostParameters.h"
#include "MessageLoop.h"
#include "WindowManagerAtoms.h"
#include "state/HostState.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

namespace VTX
{
class WidenerProcessor;

// One instance of the plug-in as a format client the project writes itself (LV2,
// CLAP) holds it: the framework set up for a GUI and its message loop, the processor,
// and the parameters the host sees (HostParameters). It owns the processor's life
// cycle and translates nothing of a host API; each client does that.
//
// Threads: construction, prepare, state and destruction on the host's main thread;
// process and reset on its audio thread, never at the same time as prepare.
class ClientProcessor
{
public:
    ClientProcessor();
    ~ClientProcessor();

    WidenerProcessor& processor() noexcept { return *widener; }
    HostParameters& parameters() noexcept { return *hostParameters; }
    const HostParameters& parameters() const noexcept { return *hostParameters; }

    // The rate and the longest block the host will hand in; clears the sound.
    void prepare (double sampleRate, int maximumBlockSize);

    // Clears the sound's memory without a new rate.
    void reset() noexcept;

    // Whether the chain has come to rest: nothing of its own still moves, so silence in
    // gives silence out until the input changes. Audio thread.
    bool isAtRest() const noexcept;

    // The sound's memory cleared for sound that starts again after the host let the
    // plug-in sleep on silence (as reset, but the editor's meters run on). Audio thread.
    void restartAfterSilence() noexcept;

    // One block of stereo audio. Any input and any output may share a buffer (in
    // place, crossed, both inputs on one): the outputs are those of separate buffers,
    // and where both outputs share one buffer it holds the right output. An input the
    // host left out is silence; without either output nothing is written. Allocates
    // nothing, locks nothing.
    void process (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int numSamples) noexcept;

    // The processor's state block with every value the host has set, the same bytes
    // the VST3 edition saves.
    juce::MemoryBlock saveState();

    // Restores a block saved by saveState (or by either other edition); anything else
    // restores nothing and leaves the instance as it was. Returns whether it was taken.
    // With hostState::Take::nameOnly the block gives its preset name and every value
    // stays as the host set it.
    bool restoreState (const void* data, size_t size, hostState::Take take = hostState::Take::valuesAndName);

private:
    // For the instance's life, so that its editor can open on a bare X server: see
    // WindowManagerAtomsHeld (nothing connects until an editor opens). Before the
    // framework, so that it ends after the framework's connection.
    WindowManagerAtomsHeld atoms;
    juce::ScopedJuceInitialiser_GUI juce;
    JuceMessages messages;
    std::unique_ptr<WidenerProcessor> widener;
    std::unique_ptr<HostParameters> hostParameters;
    // Where the left output plays when both outputs share one buffer (in pieces of
    // this size): room that is never allocated on the audio thread.
    std::array<float, 1024> sharedOutputScratch {};

    JUCE_DECLARE_NON_COPYABLE (ClientProcessor)
};
} // namespace VTX
