#pragma once

#include "CompareSlots.h"

#include <deque>
#include <optional>

namespace VTX
{
// What one step of the undo history takes back: the settings that play (the sound
// parameters and the current preset with its values) and the A/B slots.
struct EditState
{
    SlotSettings live;
    CompareSlots slots;

    bool operator== (const EditState& other) const noexcept { return live == other.live && slots == other.slots; }
    bool operator!= (const EditState& other) const noexcept { return ! (*this == other); }
};

// The steps of one instance's edits, newest last, and where undo and redo stand among
// them. It sees the instance's settings only as its owner hands them in, with the
// time counted in the owner's ticks (the editor's timer, 30 a second), so it is plain
// and is tested alone.
//
// What makes a step:
// - a change of the user's: from beginChange to the matching endChange (a knob drag,
//   a graph handle drag, a typed value, a switch click, a preset load, an A/B switch
//   or copy, a restored state), nested changes being one; a change that leaves
//   everything as it was is no step. A change on one single parameter that begins
//   within mergeTicks of the end of the step before, which was one on the same
//   parameter, continues that step (the turns of a mouse wheel, arrow keys, double
//   clicks on a switch);
// - changes of the sound parameters seen without one (observe: the host's own
//   controls and generic windows, automation the host plays): one step per burst,
//   the burst ending after quietTicks without a change or at the next change of the
//   user's, undo or redo; one that comes back to where it began is none. So a host
//   playing automation adds one step however long it plays without a pause, and clears
//   the redo list once, as that step is made, not once a block.
// - before the first step ever, nothing seen without a change of the user's is a step
//   (the values a project or a host brings to a new instance are where it starts).
//
// A new step clears the redo list; the changes an undo or redo makes (applied) are no
// step and clear nothing. At most maxSteps are kept; the oldest go first.
class UndoHistory
{
public:
    static constexpr int maxSteps = 100;
    static constexpr int quietTicks = 30;
    static constexpr int mergeTicks = 15;

    struct Step
    {
        EditState before, after;
    };

    // Starts over at `now`: nothing to undo or redo, no step yet.
    void startAt (const EditState& now);

    // What the instance holds at `tick`, outside any change of the user's. Changes of
    // the sound parameters since what the history knew are the host's; anything else
    // that changed (a preset saved or deleted) is taken as it is, no step.
    void observe (const EditState& now, int tick);

    // A change of the user's begins on `now` (the settings before it), on the one
    // parameter `only` or on several (none).
    void beginChange (const EditState& now, int tick, std::optional<Param> only);
    // The matching end, on the settings after it. A restore that began the outermost
    // change (`restore`) in a history without any step yet is its new start instead.
    void endChange (const EditState& now, int tick, bool restore = false);
    bool changeIsOpen() const noexcept { return depth > 0; }

    // The step to take back (the owner brings the instance from its `after` to its
    // `before`), after taking in what `now` holds; nullptr when there is none or a change
    // is open. redo likewise, from `before` to `after`.
    const Step* undo (const EditState& now, int tick);
    const Step* redo (const EditState& now, int tick);
    // What the instance holds once the owner brought it there for undo or redo.
    void applied (const EditState& now);

    // A burst not ended yet counts as the step it will be.
    int undoSteps() const noexcept
    {
        return cursor + (burst.has_value() && ! burst->after.live.values.sameAs (burst->before.live.values) ? 1 : 0);
    }
    int redoSteps() const noexcept { return (int) steps.size() - cursor; }
    bool hasSteps() const noexcept { return stepped; }

private:
    void push (const Step& step);
    void closeBurst();
    bool newestIsCurrent() const noexcept { return cursor == (int) steps.size() && ! steps.empty(); }

    std::deque<Step> steps;
    int cursor = 0;      // steps[0, cursor) can be undone, steps[cursor, end) redone
    EditState known;     // what the instance held when the history last looked
    bool stepped = false;

    // The host's changes of a burst not ended yet: a step once it ends (a new step then
    // clears the redo list), unless it came back to where it began.
    std::optional<Step> burst;
    int lastBurstTick = 0;

    // The newest step while a change on `mergeParam` may still continue it.
    std::optional<Param> mergeParam;
    int mergeEndTick = 0;

    // The open change of the user's.
    int depth = 0;
    EditState changeBefore;
    std::optional<Param> changeParam;
    bool changeSingle = false, changeMerges = false, changeIsRestore = false;
};
} // namespace VTX
