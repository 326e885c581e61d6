#pragma once

#include "dsp/ChainControls.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>

namespace VTX
{
// The parameters as a format client the project writes itself (LV2, CLAP) keeps them
// between the host and the processor. The host speaks in plain values (hertz, factors,
// decibels, the slope's index, 0 or 1) and may set them on its audio thread; the
// processor's parameter objects (which the editor, the presets and the saved state
// use) live on the message thread. This class holds one plain value per parameter,
// the value the sound follows, and carries changes both ways without a lock:
//
// - a host's value (setFromHost, any thread) is taken at once for the sound, and
//   updateProcessor later writes it into the parameter objects on the message
//   thread, without reporting it back to the host;
// - a change the plug-in makes itself (the editor, a preset, a restored state) is
//   taken at once for the sound too, and waits, with its gesture, until the client
//   hands it to the host (takeChanges).
//
// While the editor holds a gesture on a parameter (a knob being dragged) the host's
// values for it are ignored, as hosts themselves ignore their automation then: a
// late echo of an earlier step of the drag must not pull the knob back.
class HostParameters : private juce::AudioProcessorParameter::Listener
{
public:
    // The processor's parameters, which must be the parameter table's, in its order.
    explicit HostParameters (juce::AudioProcessor& processor);
    ~HostParameters() override;

    // A value from the host in the parameter's own units, taken as the parameter takes
    // a value: limited to its range and put on its step. NaN is no value and is
    // ignored. Any thread; lock-free, allocation-free. Returns whether the value was
    // taken (not ignored).
    bool setFromHost (Param p, float plainValue) noexcept;

    // What the sound follows now. Any thread; lock-free.
    float value (Param p) const noexcept;
    ChainInputs values() const noexcept;

    // Message thread: writes the host's values into the processor's parameters, so
    // the editor shows them and a saved state holds them. Nothing of it goes back to
    // the host as a change of the plug-in's own.
    void updateProcessor();

    // One parameter's changes made by the plug-in since they were last taken: a
    // gesture that began, the value (the latest one), a gesture that ended, in that
    // order for the host.
    struct Change
    {
        Param param;
        bool gestureBegan = false;
        bool valueChanged = false;
        bool gestureEnded = false;
        float value = 0.0f;
    };

    // Hands every waiting change to `fn` (in the parameter table's order) and forgets
    // it. One caller at a time, on any thread; lock-free, allocation-free.
    template <typename Fn>
    void takeChanges (Fn&& fn) noexcept
    {
        for (size_t i = 0; i < numParams; ++i)
        {
            const auto bits = pending[i].exchange (0, std::memory_order_acq_rel);
            if (bits == 0)
                continue;
            Change change { (Param) i };
            change.gestureBegan = (bits & gestureBeganBit) != 0;
            change.valueChanged = (bits & valueBit) != 0;
            change.gestureEnded = (bits & gestureEndedBit) != 0;
            change.value = current[i].load (std::memory_order_acquire);
            fn (change);
        }
    }

    bool hasChanges() const noexcept;

    // Marks every parameter's value as changed, for a host that must learn all of
    // them again (a reopened editor, a restored state).
    void reportAllValues() noexcept;

    // Called on the thread of a change of the plug-in's own (the message thread) once
    // it waits for the host, with the parameter it changed: a client asks its host for
    // a moment to pass it on.
    std::function<void (Param)> onChange;

private:
    void parameterValueChanged (int parameterIndex, float normalisedValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;
    void note (size_t index, std::uint32_t bits) noexcept;

    static constexpr std::uint32_t gestureBeganBit = 1, valueBit = 2, gestureEndedBit = 4;

    std::array<juce::RangedAudioParameter*, numParams> parameters {};
    std::array<std::atomic<float>, numParams> current {};
    std::array<std::atomic<bool>, numParams> hostValueWaits {};  // for updateProcessor
    std::array<std::atomic<bool>, numParams> editorGesture {};   // the plug-in's own gesture is open
    std::array<std::atomic<std::uint32_t>, numParams> pending {}; // changes for the host
    bool updatingProcessor = false; // message thread only

    JUCE_DECLARE_NON_COPYABLE (HostParameters)
};
} // namespace VTX
