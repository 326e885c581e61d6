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
// Who owns the values is the format's choice (setHostOwnsValues):
// - the plug-in (CLAP, and VST3 through the framework): its own changes play at once
//   and are reported to the host. While the editor holds a gesture on a parameter (a
//   knob being dragged) the host's values for it are ignored, as hosts themselves
//   ignore their automation then: a late echo of an earlier step of the drag must not
//   pull the knob back.
// - the host (LV2's control ports): the sound plays only what the host sets. The
//   editor's changes go to the host and play when the host's value comes back; a host
//   that drops them (automation in Play mode) keeps what plays, and the knob returns
//   to the host's value shortly after the gesture ends (not during it, so the echoes
//   of a drag never pull it back).
class HostParameters : private juce::AudioProcessorParameter::Listener
{
public:
    // The processor's parameters, which must be the parameter table's, in its order.
    explicit HostParameters (juce::AudioProcessor& processor);

    // Message thread, before any change: the host's values are the only ones that play.
    void setHostOwnsValues (bool hostOwns) noexcept { hostOwnsValues = hostOwns; }

    // Idle calls (about 30 a second) after a gesture ends before the knob is brought
    // to the host's value, when the host owns the values.
    static constexpr int knobReturnCalls = 6;
    ~HostParameters() override;

    // A value from the host in the parameter's own units, limited to its range. Where
    // the plug-in owns the values it is also put on the parameter's step, as the
    // parameter object takes it, so that what plays is what value() reports and a
    // saved state holds; where the host owns them it plays as the host holds it. NaN is
    // no value and is ignored. Any thread; lock-free, allocation-free. Returns whether
    // the value was taken (not ignored).
    bool setFromHost (Param p, float plainValue) noexcept;

    // The host's own gestures (CLAP's gesture events from the host: the user at the
    // host's controls), balanced per parameter. Any thread; lock-free, allocation-free.
    void setHostGesture (Param p, bool begins) noexcept;
    // How many of them are open now, and how many have ended so far: a client shows the
    // plug-in's undo history where a gesture of the host's begins and ends.
    struct HostGestures
    {
        int open = 0;
        std::uint32_t ended = 0;
    };
    HostGestures hostGestures() const noexcept;

    // The host's modulation of a modulatable parameter (CLAP's non-destructive
    // modulation): an offset in the parameter's own units that the sound adds to the
    // value, limited to the range, until the host sends another; the value itself (what
    // value() answers, the editor shows and a saved state holds) stays the host's or
    // the editor's. It outlives value changes, restores, presets and resets, as the
    // host's modulator does. NaN is no offset and is ignored, and so is any offset for
    // a parameter the table does not mark modulatable. Any thread; lock-free,
    // allocation-free. Returns whether it was taken.
    bool setModulationFromHost (Param p, double offset) noexcept;

    // The value set for the parameter, without modulation. Any thread; lock-free.
    float value (Param p) const noexcept;
    // What the sound follows now: each value plus its modulation, within the range (a
    // value without modulation exactly as set). Any thread; lock-free.
    ChainInputs values() const noexcept;

    // Whether a host's value, taken as setFromHost would take it, is what the sound
    // follows now: compared in the parameter's own units, on its step where it has
    // one, up to what a float round trip through its normalised range moves a value
    // (150 Hz comes back as 149.99998 Hz). So a host that shows a value a hair from
    // what plays is not told it again. NaN is never what plays. Any thread.
    bool playsAsHostValue (Param p, float plainValue) const noexcept;

    // Message thread: writes the host's values into the processor's parameters, so
    // the editor shows them and a saved state holds them. Nothing of it goes back to
    // the host as a change of the plug-in's own.
    void updateProcessor();

    // One change the plug-in made itself, as the host hears of it.
    struct Change
    {
        enum class Kind
        {
            gestureBegin,
            value,
            gestureEnd
        };
        Param param;
        Kind kind = Kind::value;
        float value = 0.0f; // for Kind::value: the plain value
    };

    // Hands every waiting change to `fn` in the order the plug-in made them, and
    // forgets them. Each parameter's gestures reach the host balanced: never a second
    // begin before its end, never an end without its begin. One caller at a time, on
    // any thread; lock-free, allocation-free.
    template <typename Fn>
    void takeChanges (Fn&& fn) noexcept
    {
        const auto end = written.load (std::memory_order_acquire);
        for (auto at = taken.load (std::memory_order_relaxed); at != end; ++at)
        {
            deliver (queue[at % queueSize], fn);
        }
        taken.store (end, std::memory_order_release);

        // What a full queue could not hold: the latest value, then the gesture's end.
        for (size_t i = 0; i < numParams; ++i)
        {
            const auto bits = overflow[i].exchange (0, std::memory_order_acq_rel);
            if ((bits & lostValue) != 0)
                deliver ({ (Param) i, Change::Kind::value, current[i].load (std::memory_order_acquire) }, fn);
            if ((bits & lostEnd) != 0)
                deliver ({ (Param) i, Change::Kind::gestureEnd, 0.0f }, fn);
        }
    }

    bool hasChanges() const noexcept;

    // Message thread: while one lives, the plug-in's parameter changes come from a
    // restore (a state or a preset the host applies): they reach the sound and the
    // parameters, never the host as changes of the plug-in's own, which a host would
    // take for the user's edits (a changed project, or automation written in a Write
    // pass). Marked where they are made, so no process call can pass them on.
    class ScopedRestore
    {
    public:
        explicit ScopedRestore (HostParameters& p) : owner (p), before (p.restoring) { owner.restoring = true; }
        ~ScopedRestore() { owner.restoring = before; }

    private:
        HostParameters& owner;
        bool before;
    };

    // Called on the thread of a change of the plug-in's own (the message thread) once
    // it waits for the host, with the parameter it changed: a client asks its host for
    // a moment to pass it on.
    std::function<void (Param)> onChange;

private:
    void parameterValueChanged (int parameterIndex, float normalisedValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;
    void push (Change change) noexcept;

    template <typename Fn>
    void deliver (const Change& change, Fn& fn) noexcept
    {
        // Consumer side: each parameter's gestures as the host has seen them.
        auto& open = gestureOpenForHost[(size_t) change.param];
        if (change.kind == Change::Kind::gestureBegin)
        {
            if (open)
                return;
            open = true;
        }
        else if (change.kind == Change::Kind::gestureEnd)
        {
            if (! open)
                return;
            open = false;
        }
        fn (change);
    }

    // The plug-in's changes, in order: written by the message thread, taken by one
    // caller at a time (single producer, single consumer).
    static constexpr std::size_t queueSize = 1024;
    std::array<Change, queueSize> queue {};
    std::atomic<std::size_t> written { 0 }, taken { 0 };
    static constexpr std::uint32_t lostValue = 1, lostEnd = 2;
    std::array<std::atomic<std::uint32_t>, numParams> overflow {};
    std::array<bool, numParams> gestureOpenForHost {}; // the taker's

    std::array<juce::RangedAudioParameter*, numParams> parameters {};
    std::array<std::atomic<float>, numParams> current {};
    std::array<std::atomic<float>, numParams> modulation {}; // the host's offsets, 0 for none
    std::array<std::atomic<bool>, numParams> hostValueWaits {};  // for updateProcessor
    std::array<std::atomic<bool>, numParams> editorGesture {};   // the plug-in's own gesture is open
    std::array<std::atomic<bool>, numParams> hostGestureOpen {}; // one of the host's is
    std::atomic<std::uint32_t> hostGesturesEnded { 0 };
    bool updatingProcessor = false; // message thread only
    bool restoring = false;         // message thread only
    bool hostOwnsValues = false;    // set once, before any change
    std::array<int, numParams> knobWaits {}; // message thread: updateProcessor calls to wait after a gesture

    JUCE_DECLARE_NON_COPYABLE (HostParameters)
};
} // namespace VTX
