#pragma once

#include "ChangeGroups.h"
#include "HostState.h"
#include "PresetManager.h"
#include "UndoHistory.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>

namespace VTX
{
// One instance's A/B slots and undo history, beside its parameters and presets. They
// belong to the instance, not to its window: they outlive closing and opening the
// editor, which only shows them and asks for their changes. The slots are saved with
// the host state; the history is not.
//
// Every change it makes to the sound parameters (an A/B switch, undo, redo) is made
// as the editor makes its own: one gesture per changed parameter through the
// host-notifying setter, so each format's host hears it on its own channel (VST3's
// begin, perform and end edit; CLAP's gesture and value events; LV2's port writes
// with touch) and records it as it records the user's edits. In the LV2 edition,
// where the host owns the ports, the sound takes them when the host sets them.
//
// It learns of the user's changes from the sound parameters' gestures (the editor's
// controls), from the presets' load groups and from restores, and of the host's own
// changes by looking at the parameters on every tick (the editor's timer): see
// UndoHistory for what makes a step. Bypass and the monitoring switches are neither
// compared nor undone.
//
// Message thread only (the listener's value callback, which a VST3 host's automation
// calls on its audio thread, does nothing).
class EditSession : public ChangeGroups,
                    private juce::AudioProcessorParameter::Listener
{
public:
    EditSession (juce::AudioProcessorValueTreeState& apvts, PresetManager& presets);
    ~EditSession() override;

    // Joins the parameters and the presets and takes what the instance holds now as
    // the history's start: once, after the instance has its first values.
    void start();

    // A/B. Switching stores the settings that play (values, preset, its values) in the
    // slot being left and brings the other slot's (a slot never filled is a copy of
    // the one being left), as one step. A preset loads into the slot that plays.
    Slot activeSlot() const noexcept { return slots.active; }
    bool otherSlotIsFilled() const noexcept { return slots.other.has_value(); }
    void switchTo (Slot slot);
    // Copies the settings that play into the other slot (A→B while A plays): a step,
    // so undo brings back what the other slot held.
    void copyToOtherSlot();

    bool canUndo() const noexcept { return history.undoSteps() > 0 && ! history.changeIsOpen(); }
    bool canRedo() const noexcept { return history.redoSteps() > 0 && ! history.changeIsOpen(); }
    // Take back the newest step, or bring back the one last taken back: what it changed
    // (the parameters, the current preset, the slots) returns to what it was, the rest
    // stays. Return whether there was one.
    bool undo();
    bool redo();
    int undoSteps() const noexcept { return history.undoSteps(); }
    int redoSteps() const noexcept { return history.redoSteps(); }

    // The editor's timer, 30 a second: the host's changes since the last tick, and the
    // quiet spells that end their bursts.
    void tick();

    // The editor closes: a gesture it left open (a knob held while the host closed
    // the window) ends here, so the history does not wait for it.
    void editorClosed();

    // What a saved state keeps of the comparison.
    hostState::Comparison savedComparison() const;

    // A restore (of a state the host holds) as one step; in an instance without any
    // step yet (a project opening) it is where the history starts.
    class ScopedRestore
    {
    public:
        explicit ScopedRestore (EditSession& s) : session (s) { session.beginChangeGroup(); }
        ~ScopedRestore() { session.endGroup (true); }
        ScopedRestore (const ScopedRestore&) = delete;
        ScopedRestore& operator= (const ScopedRestore&) = delete;

    private:
        EditSession& session;
    };
    // What a restored state said of the comparison: the preset's values and the slots.
    void takeRestored (const hostState::Comparison& restored);

    // Called when the slots change (a switch, a copy, an undo of one): a change a saved
    // state keeps, which no parameter may show.
    std::function<void()> onSlotsChanged;

    void beginChangeGroup() override;
    void endChangeGroup() override { endGroup (false); }

private:
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;
    void endGroup (bool restore);

    EditState current() const;
    // Brings the instance from `from` to `to` in what differs between the two.
    void apply (const EditState& from, const EditState& to);
    void setSlots (const CompareSlots& newSlots);

    juce::AudioProcessorValueTreeState& apvts;
    PresetManager& presets;
    CompareSlots slots;
    UndoHistory history;
    int ticks = 0;
    std::array<bool, numParams> gestureOpen {}; // the sound parameters' gestures now open
    bool applying = false;
    bool started = false;

    JUCE_DECLARE_NON_COPYABLE (EditSession)
};
} // namespace VTX
