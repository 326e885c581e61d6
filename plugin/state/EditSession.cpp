/*
 * Turns parameter gestures, preset loads and slot switches into steps of one undo history, and
 * plays those steps back. Each event hands the history a snapshot from current(), which joins the
 * live values, the preset and the compare slots. Switching, copying, undo and redo all make their
 * changes through apply, which sets `applying` so that its own changes are not recorded as new
 * steps. start must run before gestures or preset loads are noticed.
 */
#include "EditSession.h"

#include "Parameters.h"

namespace VTX
{
EditSession::EditSession (juce::AudioProcessorValueTreeState& state, PresetManager& presetManager)
    : apvts (state), presets (presetManager)
{
}

EditSession::~EditSession()
{
    if (! started)
        return;
    // The preset manager must not keep a pointer to this session once it is gone.
    presets.groupLoadsWith (nullptr);
    for (const auto& row : params::all())
        if (row.kind == ParameterKind::sound)
            if (auto* parameter = apvts.getParameter (row.id))
                parameter->removeListener (this);
}

void EditSession::start()
{
    if (started)
        return;
    started = true;
    for (const auto& row : params::all())
        if (row.kind == ParameterKind::sound)
            if (auto* parameter = apvts.getParameter (row.id))
                parameter->addListener (this);
    presets.groupLoadsWith (this);
    // Taken last, as the state that the first step is measured against.
    history.startAt (current());
}

EditState EditSession::current() const
{
    return { { SoundValues::of (apvts), presets.currentPresetName(), presets.currentPresetValues() }, slots };
}

//==============================================================================
void EditSession::parameterGestureChanged (int parameterIndex, bool gestureIsStarting)
{
    // The parameters are the table's, in its order.
    if (applying || ! juce::isPositiveAndBelow (parameterIndex, (int) numParams))
        return;
    // One flag per parameter keeps the begins and ends sent to history in pairs.
    auto& open = gestureOpen[(size_t) parameterIndex];
    if (open == gestureIsStarting)
        return; // a second begin, or an end without its begin
    open = gestureIsStarting;
    if (gestureIsStarting)
        history.beginChange (current(), ticks, (Param) parameterIndex);
    else
        history.endChange (current(), ticks);
}

void EditSession::beginChangeGroup()
{
    // A group must begin and end with the same value of `applying`, or history would see only half
    // of the pair.
    if (! applying)
        history.beginChange (current(), ticks, std::nullopt);
}

void EditSession::endGroup (bool restore)
{
    if (! applying)
        history.endChange (current(), ticks, restore);
}

void EditSession::editorClosed()
{
    for (size_t i = 0; i < numParams; ++i)
        if (gestureOpen[i])
        {
            // Cleared first, so an end that still arrives late is ignored by
            // parameterGestureChanged.
            gestureOpen[i] = false;
            history.endChange (current(), ticks);
        }
}

void EditSession::tick()
{
    // This count is the only clock history gets: it advances with the calls to tick, not with real
    // time.
    ++ticks;
    history.observe (current(), ticks);
}

//==============================================================================
void EditSession::switchTo (Slot slot)
{
    // Refused during an open gesture or group. The test has to come before oneStep, which opens a
    // change itself.
    if (slot == slots.active || history.changeIsOpen())
        return;
    const ChangeGroups::Scoped oneStep (this);
    const auto now = current();
    EditState target;
    // A slot never filled starts as a copy of the one being left.
    target.live = slots.other.value_or (now.live);
    // With A playing and B empty, the target has B active, A's settings live and the same settings
    // kept for A.
    target.slots.active = slot;
    target.slots.other = now.live;
    apply (now, target);
}

void EditSession::copyToOtherSlot()
{
    if (history.changeIsOpen())
        return;
    const ChangeGroups::Scoped oneStep (this);
    const auto now = current();
    auto target = now;
    // The live settings are equal on both sides, so apply changes nothing but the slots.
    target.slots.other = now.live;
    apply (now, target);
}

bool EditSession::undo()
{
    const auto* step = history.undo (current(), ticks);
    if (step == nullptr)
        return false;
    // Copied, so that nothing depends on history's own step while apply sets off listeners.
    const auto from = step->after, to = step->before;
    apply (from, to);
    // History gets the state actually reached, which can differ from `to` where other parameters
    // have changed since the step.
    history.applied (current());
    return true;
}

bool EditSession::redo()
{
    const auto* step = history.redo (current(), ticks);
    if (step == nullptr)
        return false;
    const auto from = step->before, to = step->after;
    apply (from, to);
    history.applied (current());
    return true;
}

void EditSession::apply (const EditState& from, const EditState& to)
{
    const juce::ScopedValueSetter<bool> own (applying, true);

    // Only the parameters the step changed: what else changed since stays.
    auto values = SoundValues::of (apvts);
    // If a step moved one parameter from 0.2 to 0.5, undo sets that one back to 0.2 and writes the
    // others with the values they have now.
    for (const auto& row : params::all())
        if (row.kind == ParameterKind::sound && ! from.live.values.sameValue (to.live.values, row.param))
            values[row.param] = to.live.values[row.param];
    values.applyTo (apvts);

    if (! from.live.samePreset (to.live))
    {
        // The null undo manager keeps this change out of the value tree's own undo, as history
        // already holds the step.
        apvts.state.setProperty (PresetManager::presetNameProperty, to.live.presetName, nullptr);
        presets.setCurrentPresetValues (to.live.presetValues);
    }
    if (from.slots != to.slots)
        setSlots (to.slots);
}

void EditSession::setSlots (const CompareSlots& newSlots)
{
    if (newSlots == slots)
        return;
    // Assigned before the callback, so that a listener asking for the slots finds the new ones.
    slots = newSlots;
    if (onSlotsChanged)
        onSlotsChanged();
}

//==============================================================================
hostState::Comparison EditSession::savedComparison() const
{
    return { presets.currentPresetValues(), slots };
}

void EditSession::takeRestored (const hostState::Comparison& restored)
{
    // History is not told here; it meets the restored state in the next snapshot from current().
    presets.setCurrentPresetValues (restored.presetValues);
    // The host restored these itself: nothing to tell it.
    slots = restored.slots;
}
} // namespace VTX
