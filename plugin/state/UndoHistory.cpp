#include "UndoHistory.h"

namespace VTX
{
void UndoHistory::startAt (const EditState& now)
{
    steps.clear();
    cursor = 0;
    known = now;
    stepped = false;
    burst.reset();
    mergeParam.reset();
}

void UndoHistory::push (const Step& step)
{
    steps.erase (steps.begin() + cursor, steps.end());
    steps.push_back (step);
    if ((int) steps.size() > maxSteps)
        steps.pop_front();
    cursor = (int) steps.size();
    stepped = true;
}

void UndoHistory::closeBurst()
{
    // A burst that came back to where it began (a knob the host brought to its own
    // value and back again once it took the edit) is nothing to undo, and clears nothing.
    if (burst.has_value() && ! burst->after.live.values.sameAs (burst->before.live.values))
        push (*burst);
    burst.reset();
}

void UndoHistory::observe (const EditState& now, int tick)
{
    if (depth > 0)
        return; // what changes now is part of the open change

    if (burst.has_value() && tick - lastBurstTick >= quietTicks)
        closeBurst();

    if (! now.live.values.sameAs (known.live.values))
    {
        mergeParam.reset();
        if (burst.has_value())
        {
            burst->after = now;
        }
        else if (stepped)
        {
            // The host changes the sound only: the step's other parts are as they are now.
            auto before = now;
            before.live.values = known.live.values;
            burst = Step { before, now };
        }
        lastBurstTick = tick;
    }
    known = now;
}

void UndoHistory::beginChange (const EditState& now, int tick, std::optional<Param> only)
{
    if (depth++ > 0)
    {
        if (changeParam != only)
            changeSingle = false;
        return;
    }

    observe (now, tick);
    closeBurst();
    changeParam = only;
    changeSingle = only.has_value();
    changeIsRestore = false;
    changeMerges = changeSingle && mergeParam == only && newestIsCurrent() && tick - mergeEndTick <= mergeTicks;
    changeBefore = changeMerges ? steps.back().before : now;
}

void UndoHistory::endChange (const EditState& now, int tick, bool restore)
{
    if (depth == 0)
        return; // an end without its begin
    if (depth == 1 && restore)
        changeIsRestore = true;
    if (--depth > 0)
        return;

    known = now;
    mergeParam.reset();
    if (changeIsRestore && ! stepped)
    {
        startAt (now);
        return;
    }

    if (changeMerges && newestIsCurrent())
    {
        if (now == changeBefore)
        {
            steps.pop_back(); // back where the merged step began: nothing to undo
            cursor = (int) steps.size();
            return;
        }
        steps.back().after = now;
    }
    else if (now != changeBefore)
    {
        push ({ changeBefore, now });
    }
    else
    {
        return;
    }

    if (changeSingle)
    {
        mergeParam = changeParam;
        mergeEndTick = tick;
    }
}

const UndoHistory::Step* UndoHistory::undo (const EditState& now, int tick)
{
    if (depth > 0)
        return nullptr;
    observe (now, tick);
    closeBurst();
    mergeParam.reset();
    if (cursor == 0)
        return nullptr;
    return &steps[(size_t) --cursor];
}

const UndoHistory::Step* UndoHistory::redo (const EditState& now, int tick)
{
    if (depth > 0)
        return nullptr;
    observe (now, tick);
    closeBurst();
    mergeParam.reset();
    if (cursor == (int) steps.size())
        return nullptr;
    return &steps[(size_t) cursor++];
}

void UndoHistory::applied (const EditState& now)
{
    known = now;
}
} // namespace VTX
