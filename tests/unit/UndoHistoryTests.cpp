// The undo history alone: what makes a step, how many it keeps, what clears the redo
// list. States are made by hand; ticks stand for the editor's timer.
#include "state/Parameters.h"
#include "state/UndoHistory.h"

#include <gtest/gtest.h>

using namespace VTX;

namespace
{
EditState withWidth (float width, float air = 0.0f)
{
    EditState s;
    for (const auto& row : params::all())
        s.live.values[row.param] = row.defaultValue;
    s.live.values[Param::width] = width;
    s.live.values[Param::air] = air;
    return s;
}

float widthOf (const EditState& s) { return s.live.values[Param::width]; }

// A change of the user's on Width from what `h` knows, `ticks` apart from the last.
struct Driver
{
    UndoHistory h;
    EditState now = withWidth (1.0f);
    int tick = 0;

    Driver() { h.startAt (now); }

    void edit (Param p, float value, int ticksLater = 100)
    {
        tick += ticksLater;
        h.beginChange (now, tick, p);
        now.live.values[p] = value;
        h.endChange (now, tick);
    }

    void host (float width, int ticksLater = 1)
    {
        tick += ticksLater;
        now.live.values[Param::width] = width;
        h.observe (now, tick);
    }

    // An undo or redo as the owner performs it: the step's state applied, then told.
    bool undo()
    {
        const auto* step = h.undo (now, tick);
        if (step == nullptr)
            return false;
        now = step->before;
        h.applied (now);
        return true;
    }

    bool redo()
    {
        const auto* step = h.redo (now, tick);
        if (step == nullptr)
            return false;
        now = step->after;
        h.applied (now);
        return true;
    }
};
} // namespace

TEST (UndoHistory, KeepsTheNewest100Steps)
{
    Driver d;
    for (int i = 1; i <= 130; ++i)
        d.edit (i % 2 == 0 ? Param::width : Param::air, (float) i / 100.0f);
    EXPECT_EQ (d.h.undoSteps(), UndoHistory::maxSteps);
    EXPECT_EQ (d.h.redoSteps(), 0);

    int undone = 0;
    while (d.undo())
        ++undone;
    EXPECT_EQ (undone, 100);
    // Back to where the oldest kept step began: after the first 30 edits.
    EXPECT_FLOAT_EQ (widthOf (d.now), 0.30f);
    EXPECT_FLOAT_EQ (d.now.live.values[Param::air], 0.29f);
    EXPECT_EQ (d.h.redoSteps(), 100);
    while (d.redo()) {}
    EXPECT_FLOAT_EQ (widthOf (d.now), 1.30f);
}

TEST (UndoHistory, ANewStepClearsTheRedoListUndoAndItsOwnWritesDoNot)
{
    Driver d;
    d.edit (Param::width, 1.5f);
    d.edit (Param::width, 1.8f);
    ASSERT_TRUE (d.undo());
    EXPECT_FLOAT_EQ (widthOf (d.now), 1.5f);
    // The instance now holds what the undo wrote: the next looks see no change of the host's.
    for (int t = 0; t < 100; ++t)
        d.host (1.5f);
    EXPECT_EQ (d.h.redoSteps(), 1);
    // A host that shows its old value until it takes the undo's (LV2's ports, the knob
    // brought back to the host's value and then to the new one): nothing changed.
    d.host (1.8f);
    d.host (1.5f, 5);
    for (int t = 0; t < 100; ++t)
        d.host (1.5f);
    EXPECT_EQ (d.h.redoSteps(), 1);
    EXPECT_EQ (d.h.undoSteps(), 1);
    ASSERT_TRUE (d.redo());
    EXPECT_FLOAT_EQ (widthOf (d.now), 1.8f);

    ASSERT_TRUE (d.undo());
    d.edit (Param::air, 0.3f); // a new step
    EXPECT_EQ (d.h.redoSteps(), 0);
    EXPECT_FALSE (d.redo());
    EXPECT_EQ (d.h.undoSteps(), 2);
}

// What a host does without a gesture: each burst is one step, and a host playing
// automation without pause stays one step and clears the redo list once.
TEST (UndoHistory, ChangesWithoutAGestureAreOneStepPerBurst)
{
    struct Case
    {
        const char* what;
        std::vector<int> gaps; // ticks between the host's changes
        int steps;
    };
    const Case cases[] = {
        { "automation every tick for 10 s", std::vector<int> (300, 1), 1 },
        { "automation every half second for a minute", std::vector<int> (120, 15), 1 },
        { "two moves a second and a half apart", { 1, 45 }, 2 },
        { "three moves, each after a quiet second", { 1, UndoHistory::quietTicks, UndoHistory::quietTicks }, 3 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Driver d;
        d.edit (Param::air, 0.5f); // the history has begun
        d.undo();                  // and has a step to redo
        float width = 1.0f;
        for (const int gap : c.gaps)
            d.host (width = width < 1.5f ? width + 0.01f : 0.5f, gap);
        EXPECT_EQ (d.h.undoSteps(), c.steps);
        d.host (width, UndoHistory::quietTicks); // the last burst ends
        EXPECT_EQ (d.h.undoSteps(), c.steps);
        EXPECT_EQ (d.h.redoSteps(), 0);
        // Each step takes back its burst whole.
        for (int i = 0; i < c.steps; ++i)
            ASSERT_TRUE (d.undo());
        EXPECT_FLOAT_EQ (widthOf (d.now), 1.0f);
    }
}

TEST (UndoHistory, WhatComesBeforeTheFirstStepIsTheStart)
{
    Driver d;
    d.host (1.7f); // a host's first values for a new instance
    d.host (1.9f, 40);
    EXPECT_EQ (d.h.undoSteps(), 0);
    EXPECT_FALSE (d.undo());

    // A restore in a history without a step is its start too; after a step it is one.
    d.h.beginChange (d.now, ++d.tick, std::nullopt);
    d.now = withWidth (0.4f);
    d.h.endChange (d.now, d.tick, true);
    EXPECT_EQ (d.h.undoSteps(), 0);

    d.edit (Param::width, 0.8f);
    d.h.beginChange (d.now, ++d.tick, std::nullopt);
    d.now = withWidth (0.2f, 0.7f);
    d.h.endChange (d.now, d.tick, true);
    EXPECT_EQ (d.h.undoSteps(), 2);
    ASSERT_TRUE (d.undo());
    EXPECT_FLOAT_EQ (widthOf (d.now), 0.8f);
    EXPECT_FLOAT_EQ (d.now.live.values[Param::air], 0.0f);
}

// Groups: a preset load (several gestures inside one change) is one step; a change that
// leaves everything as it was is none; quick changes of one parameter are one step,
// and coming back to where they began leaves none.
TEST (UndoHistory, GroupsNestAndQuickChangesOfOneParameterMerge)
{
    Driver d;
    d.tick += 100;
    d.h.beginChange (d.now, d.tick, std::nullopt);
    for (const auto p : { Param::width, Param::air, Param::output })
    {
        d.h.beginChange (d.now, d.tick, p);
        d.now.live.values[p] = 0.5f;
        d.h.endChange (d.now, d.tick);
    }
    d.now.live.presetName = "Subtle Air";
    d.h.endChange (d.now, d.tick);
    EXPECT_EQ (d.h.undoSteps(), 1);

    d.edit (Param::air, 0.5f); // no change
    EXPECT_EQ (d.h.undoSteps(), 1);

    // Wheel turns on Width, 0.2 s apart, then on Air: two steps.
    for (int i = 1; i <= 5; ++i)
        d.edit (Param::width, 0.5f + 0.1f * (float) i, i == 1 ? 100 : 6);
    d.edit (Param::air, 0.6f, 6);
    EXPECT_EQ (d.h.undoSteps(), 3);
    ASSERT_TRUE (d.undo());
    ASSERT_TRUE (d.undo());
    EXPECT_FLOAT_EQ (widthOf (d.now), 0.5f);
    ASSERT_TRUE (d.redo());
    ASSERT_TRUE (d.redo());

    // A switch clicked twice within a quarter second: back where it was, no step.
    d.edit (Param::monoGuard, 1.0f);
    d.edit (Param::monoGuard, 0.0f, 8);
    EXPECT_EQ (d.h.undoSteps(), 3);
    // Slower, two steps.
    d.edit (Param::monoGuard, 1.0f);
    d.edit (Param::monoGuard, 0.0f, UndoHistory::mergeTicks + 1);
    EXPECT_EQ (d.h.undoSteps(), 5);

    // No undo while a change is open (a knob held).
    d.h.beginChange (d.now, ++d.tick, Param::width);
    EXPECT_EQ (d.h.undo (d.now, d.tick), nullptr);
    d.h.endChange (d.now, d.tick);
}
