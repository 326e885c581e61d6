// A/B, undo and the modified mark on the processor, as the editor and the host drive
// them: what the host is told, what a saved state keeps, what a damaged one restores.
#include "StateTestSupport.h"
#include "state/PresetNames.h"
#include "../support/TempFolder.h"

#include <gtest/gtest.h>

using namespace VTX;
using namespace VTX::test;

namespace
{
// A change as the editor makes it: one gesture.
void edit (WidenerProcessor& p, const char* id, float denormalised)
{
    auto& rp = param (p, id);
    rp.beginChangeGesture();
    rp.setValueNotifyingHost (rp.convertTo0to1 (denormalised));
    rp.endChangeGesture();
}

int factoryIndex (const char* name)
{
    const auto& table = PresetManager::factory();
    for (size_t i = 0; i < table.size(); ++i)
        if (juce::String (table[i].name) == name)
            return (int) i;
    return -1;
}

// The gestures and values the host heard, per parameter: "width: b v e".
juce::String heard (WidenerProcessor& p, const HostRecorder& r)
{
    juce::StringArray lines;
    for (const auto& row : params::all())
    {
        juce::String line;
        for (const auto& e : r.events)
            if (e.index == indexOf (p, row.id))
                line << e.kind << " ";
        if (line.isNotEmpty())
            lines.add (juce::String (row.id) + ": " + line.trim());
    }
    return lines.joinIntoString (", ");
}

class Compare : public ::testing::Test
{
protected:
    void SetUp() override
    {
        home = makeTempFolder ("halcyra-compare-home");
        setenv ("XDG_CONFIG_HOME", home.getFullPathName().toRawUTF8(), 1);
        p = std::make_unique<WidenerProcessor>();
    }
    void TearDown() override
    {
        p.reset();
        home.deleteRecursively();
    }

    bool modified() const { return p->presetManager.currentPresetIsModified(); }

    juce::File home;
    std::unique_ptr<WidenerProcessor> p;
};
} // namespace

// Switching writes only the parameters that differ, each as one gesture the host hears;
// each slot keeps its values and its preset; an empty B starts as a copy of A.
TEST_F (Compare, SwitchingBringsTheOtherSlotOneGesturePerChangedParameter)
{
    p->presetManager.applyFactoryPreset (factoryIndex ("Bass Safe"));
    edit (*p, "width", 1.5f);
    set (*p, "bypass", 1.0f);

    HostRecorder host (*p);
    p->edits.switchTo (Slot::b); // B was never filled: nothing changes but the slot
    EXPECT_EQ (host.events.size(), 0u);
    EXPECT_EQ (p->edits.activeSlot(), Slot::b);
    EXPECT_EQ (presetName (*p).toString(), "Bass Safe");
    EXPECT_TRUE (modified());

    p->presetManager.applyFactoryPreset (factoryIndex ("Subtle Air")); // loads into B
    edit (*p, "output", -2.0f);
    host.events.clear();
    p->edits.switchTo (Slot::a);
    // Bass Safe and Subtle Air differ in Mono Maker, Slope, Width, Air; B's Output too.
    EXPECT_EQ (heard (*p, host), "monoFreq: b v e, slope: b v e, width: b v e, air: b v e, output: b v e");
    EXPECT_FLOAT_EQ (value (*p, "width"), 1.5f);
    EXPECT_FLOAT_EQ (value (*p, "output"), 0.0f);
    EXPECT_FLOAT_EQ (value (*p, "bypass"), 1.0f); // not a slot's
    EXPECT_EQ (presetName (*p).toString(), "Bass Safe");
    EXPECT_TRUE (modified());

    p->edits.switchTo (Slot::b);
    EXPECT_EQ (presetName (*p).toString(), "Subtle Air");
    EXPECT_FLOAT_EQ (value (*p, "output"), -2.0f);
    EXPECT_TRUE (modified());

    // Copy: A gets B's settings; undo brings back what A held.
    p->edits.copyToOtherSlot();
    p->edits.switchTo (Slot::a);
    EXPECT_EQ (presetName (*p).toString(), "Subtle Air");
    ASSERT_TRUE (p->edits.undo()); // the switch
    ASSERT_TRUE (p->edits.undo()); // the copy
    p->edits.switchTo (Slot::a);
    EXPECT_EQ (presetName (*p).toString(), "Bass Safe");
    EXPECT_FLOAT_EQ (value (*p, "width"), 1.5f);
}

// Undo and redo reach the host as any change: a gesture per parameter the step changed,
// nothing else; their own writes are no step and keep the redo list.
TEST_F (Compare, UndoWritesThroughTheHostsChannelAndKeepsTheRedoList)
{
    p->presetManager.applyFactoryPreset (factoryIndex ("Lead Air")); // one step
    edit (*p, "width", 1.9f);
    set (*p, "monoCheck", 1.0f); // monitoring: no step, never undone
    EXPECT_EQ (p->edits.undoSteps(), 2);

    HostRecorder host (*p);
    ASSERT_TRUE (p->edits.undo());
    EXPECT_EQ (heard (*p, host), "width: b v e");
    EXPECT_FLOAT_EQ (value (*p, "width"), 1.2f);
    for (int i = 0; i < 100; ++i)
        p->edits.tick();
    EXPECT_EQ (p->edits.redoSteps(), 1);

    host.events.clear();
    ASSERT_TRUE (p->edits.undo()); // the preset load: its values and its name
    EXPECT_EQ (heard (*p, host), "width: b v e, air: b v e, output: b v e");
    EXPECT_EQ (presetName (*p).toString(), "Init (Neutral)");
    EXPECT_FALSE (modified());
    EXPECT_FLOAT_EQ (value (*p, "monoCheck"), 1.0f);
    EXPECT_FALSE (p->edits.undo());

    ASSERT_TRUE (p->edits.redo());
    ASSERT_TRUE (p->edits.redo());
    EXPECT_EQ (presetName (*p).toString(), "Lead Air");
    EXPECT_FLOAT_EQ (value (*p, "width"), 1.9f);
    EXPECT_TRUE (modified());

    // The host's own change (no gesture) is a step of its own, seen at the next tick.
    set (*p, "air", 0.1f);
    p->edits.tick();
    EXPECT_EQ (p->edits.undoSteps(), 3);
    ASSERT_TRUE (p->edits.undo());
    EXPECT_FLOAT_EQ (value (*p, "air"), 0.7f);
}

// The mark: on while a sound parameter differs from what the preset set, off when they
// match again (set back by hand, or undone), never for "Custom", never for Bypass or the
// monitoring switches; saving makes the saved values the preset's.
TEST_F (Compare, TheMarkFollowsTheSoundParameters)
{
    EXPECT_FALSE (modified());
    p->presetManager.applyFactoryPreset (factoryIndex ("Bass Safe"));
    EXPECT_FALSE (modified());
    for (const char* id : { "bypass", "monoCheck", "delta" })
        set (*p, id, 1.0f);
    EXPECT_FALSE (modified());

    edit (*p, "width", 0.8f);
    EXPECT_TRUE (modified());
    edit (*p, "width", 0.6f); // back by hand
    EXPECT_FALSE (modified());
    edit (*p, "monoGuard", 1.0f);
    EXPECT_TRUE (modified());
    ASSERT_TRUE (p->edits.undo());
    EXPECT_FALSE (modified());

    edit (*p, "air", 0.3f);
    ASSERT_EQ (p->presetManager.saveUserPreset ("Mine").outcome, PresetSaveResult::Outcome::saved);
    EXPECT_FALSE (modified());
    EXPECT_EQ (p->presetManager.nameToOfferForSaving(), "Mine");
    edit (*p, "air", 0.4f);
    EXPECT_TRUE (modified());
    EXPECT_EQ (p->presetManager.nameToOfferForSaving(), "Mine"); // the name, without a mark

    p->presetManager.deleteUserPreset ("Mine");
    EXPECT_EQ (p->presetManager.currentPresetName(), "");
    EXPECT_FALSE (modified());
}

// A saved state keeps the slots, the active slot and what the presets set, and brings
// the mark back right; a fresh instance's state holds none of it.
TEST_F (Compare, AStateKeepsTheSlotsAndTheMark)
{
    const auto fresh = saveState (*p);
    EXPECT_FALSE (juce::String::fromUTF8 ((const char*) fresh.getData() + 8, (int) fresh.getSize() - 9).contains ("SLOTS"));

    p->presetManager.applyFactoryPreset (factoryIndex ("Bass Safe"));
    edit (*p, "width", 1.1f);
    p->edits.switchTo (Slot::b);
    p->presetManager.applyFactoryPreset (factoryIndex ("Hats Wide"));
    const auto block = saveState (*p);

    // A user preset whose file changes on disk after the state was saved: the state's own
    // record of what it set still decides the mark.
    WidenerProcessor other;
    restoreState (other, block);
    EXPECT_EQ (other.edits.activeSlot(), Slot::b);
    EXPECT_EQ (other.presetManager.currentPresetName(), "Hats Wide");
    EXPECT_FALSE (other.presetManager.currentPresetIsModified());
    EXPECT_EQ (other.edits.undoSteps(), 0); // a project opening: where the history starts
    other.edits.switchTo (Slot::a);
    EXPECT_EQ (other.presetManager.currentPresetName(), "Bass Safe");
    EXPECT_FLOAT_EQ (value (other, "width"), 1.1f);
    EXPECT_TRUE (other.presetManager.currentPresetIsModified());
    edit (other, "width", 0.6f);
    EXPECT_FALSE (other.presetManager.currentPresetIsModified());

    // The same state saved again is the same bytes.
    WidenerProcessor again;
    restoreState (again, block);
    EXPECT_TRUE (saveState (again) == block);

    // Restoring into an instance with a history is one step, slots included.
    ASSERT_TRUE (other.edits.undo());
    restoreState (other, fresh);
    EXPECT_EQ (other.edits.activeSlot(), Slot::a);
    EXPECT_FALSE (other.edits.otherSlotIsFilled());
    ASSERT_TRUE (other.edits.undo());
    EXPECT_EQ (other.edits.activeSlot(), Slot::a);
    EXPECT_TRUE (other.edits.otherSlotIsFilled());
    EXPECT_EQ (other.presetManager.currentPresetName(), "Bass Safe");
}

// States of earlier releases, and slot blocks that are damaged or of another version:
// the values restore as they always did, the slots as a fresh instance's; nothing else
// is lost.
TEST_F (Compare, OldAndDamagedSlotBlocksRestoreAsBefore)
{
    const juce::String root = "<PARAMS presetName=\"Bass Safe\"><PARAM id=\"width\" value=\"1.3\"/>"
                              "<PARAM id=\"monoFreq\" value=\"300\"/><PARAM id=\"slope\" value=\"2\"/>";
    const juce::String slotB = "<SLOT name=\"B\" presetName=\"Lead Air\"><PARAM id=\"width\" value=\"1.2\"/></SLOT>";
    struct Case
    {
        const char* what;
        juce::String extra;
        bool slotsKept;
    };
    const Case cases[] = {
        { "an earlier release's state", "", false },
        { "a good block", "<SLOTS version=\"1\" active=\"A\">" + slotB + "</SLOTS>", true },
        { "a future version", "<SLOTS version=\"2\" active=\"A\">" + slotB + "</SLOTS>", false },
        { "no version", "<SLOTS active=\"A\">" + slotB + "</SLOTS>", false },
        { "a third slot active", "<SLOTS version=\"1\" active=\"C\">" + slotB + "</SLOTS>", false },
        { "the active slot stored as the other", "<SLOTS version=\"1\" active=\"B\">" + slotB + "</SLOTS>", false },
        { "values out of range and words", "<SLOTS version=\"1\" active=\"A\"><SLOT name=\"B\"><PARAM id=\"width\" value=\"9e99\"/>"
                                           "<PARAM id=\"air\" value=\"wide\"/><PARAM id=\"bogus\" value=\"1\"/></SLOT></SLOTS>", true },
        { "a preset element of another preset", "<PRESET name=\"Lead Air\"><PARAM id=\"width\" value=\"0.2\"/></PRESET>", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        WidenerProcessor q;
        restoreState (q, containerBlock (root + c.extra + "</PARAMS>"));
        EXPECT_FLOAT_EQ (value (q, "width"), 1.3f);
        EXPECT_FLOAT_EQ (value (q, "monoFreq"), 300.0f);
        EXPECT_EQ (q.presetManager.currentPresetName(), "Bass Safe");
        // No record of what the preset set: the restored values are the preset's.
        EXPECT_FALSE (q.presetManager.currentPresetIsModified());
        EXPECT_EQ (q.edits.activeSlot(), Slot::a);
        EXPECT_EQ (q.edits.otherSlotIsFilled(), c.slotsKept);
        if (! c.slotsKept)
            continue;
        q.edits.switchTo (Slot::b);
        EXPECT_TRUE (allValuesInRange (q));
        // What the slot does not name, it holds as the state's live value.
        EXPECT_FLOAT_EQ (value (q, "monoFreq"), 300.0f);
    }

    // The slot's values as read: limited to the range, a word read as 0.
    WidenerProcessor q;
    restoreState (q, containerBlock (root + cases[6].extra + "</PARAMS>"));
    q.edits.switchTo (Slot::b);
    EXPECT_FLOAT_EQ (value (q, "width"), 2.0f);
    EXPECT_FLOAT_EQ (value (q, "air"), 0.0f);
}
