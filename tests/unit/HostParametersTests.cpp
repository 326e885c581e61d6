// The parameters between a host and the processor, as the LV2 and CLAP clients hold
// them: what the plug-in changes itself reaches the host in the order it happened,
// gestures balanced, and nothing of a restore goes out as the user's edit.
#include "AudioTestUtils.h"
#include "formats/HostParameters.h"
#include "state/Parameters.h"

#include <gtest/gtest.h>

using namespace VTX;
using namespace VTX::test;

namespace
{
using Kind = HostParameters::Change::Kind;

struct Fixture
{
    WidenerProcessor processor;
    HostParameters host { processor };
    juce::RangedAudioParameter& width = *processor.apvts.getParameter ("width");

    void set (float plain) { width.setValueNotifyingHost (width.convertTo0to1 (plain)); }

    // The changes taken now, as text: "begin 1.20 end".
    std::string take()
    {
        std::string text;
        host.takeChanges ([&text] (const HostParameters::Change& c) {
            if (! text.empty())
                text += ' ';
            text += c.kind == Kind::gestureBegin ? "begin"
                  : c.kind == Kind::gestureEnd   ? "end"
                                                 : juce::String (c.value, 2).toStdString();
        });
        return text;
    }
};
} // namespace

TEST (HostParameters, EditorChangesReachTheHostInTheOrderTheyHappened)
{
    Fixture f;
    // Drag, release, press again; the host's flush comes later.
    f.width.beginChangeGesture();
    f.set (1.2f);
    f.set (1.3f);
    f.width.endChangeGesture();
    f.width.beginChangeGesture();
    f.set (1.4f);
    EXPECT_TRUE (f.host.hasChanges());
    EXPECT_EQ (f.take(), "begin 1.20 1.30 end begin 1.40");
    EXPECT_FALSE (f.host.hasChanges());

    // The release alone, flushed: an end after its begin, nothing else.
    f.width.endChangeGesture();
    EXPECT_EQ (f.take(), "end");

    // An end without a begin the host heard is never sent, nor a second begin.
    f.width.endChangeGesture();
    EXPECT_EQ (f.take(), "");
    f.width.beginChangeGesture();
    f.width.beginChangeGesture();
    f.set (0.5f);
    f.width.endChangeGesture();
    EXPECT_EQ (f.take(), "begin 0.50 end");
    EXPECT_FLOAT_EQ (f.host.value (Param::width), 0.5f);
}

// More changes than the queue holds between two flushes: the first ones in order,
// then the latest value and the gesture's end, so the host ends on what plays.
TEST (HostParameters, AFullQueueEndsOnTheLatestValue)
{
    Fixture f;
    f.width.beginChangeGesture();
    for (int i = 0; i < 3000; ++i)
        f.set (i % 2 == 0 ? 0.25f : 1.75f);
    f.set (1.11f);
    f.width.endChangeGesture();
    std::vector<HostParameters::Change> changes;
    f.host.takeChanges ([&changes] (const HostParameters::Change& c) { changes.push_back (c); });
    ASSERT_GE (changes.size(), 3u);
    EXPECT_EQ (changes.front().kind, Kind::gestureBegin);
    EXPECT_EQ (changes.back().kind, Kind::gestureEnd);
    EXPECT_EQ (changes[changes.size() - 2].kind, Kind::value);
    EXPECT_FLOAT_EQ (changes[changes.size() - 2].value, 1.11f);
    EXPECT_FALSE (f.host.hasChanges());
}

// A restore's changes are marked where they are made: the sound and the parameters
// take them, the host hears none of them, whenever it next asks.
TEST (HostParameters, ARestoresChangesNeverReachTheHost)
{
    Fixture f;
    f.set (1.5f);
    {
        const HostParameters::ScopedRestore restoring (f.host);
        f.width.beginChangeGesture();
        f.set (0.3f);
        f.width.endChangeGesture();
        f.processor.presetManager.applyFactoryPreset (15);
    }
    EXPECT_EQ (f.take(), "1.50");
    EXPECT_FLOAT_EQ (f.host.value (Param::width), rawValue (f.processor, Param::width));
    // Afterwards the editor's changes go out again.
    f.set (0.7f);
    EXPECT_EQ (f.take(), "0.70");
}

// Where the host owns the values (LV2's ports), an edit plays only once the host sets
// it: a host that drops the editor's writes keeps what plays, and the knob returns to
// the host's value a moment after the gesture ends, never during it.
TEST (HostParameters, WhereTheHostOwnsTheValuesOnlyItsValuesPlay)
{
    Fixture f;
    f.host.setHostOwnsValues (true);
    f.host.setFromHost (Param::width, 1.0f);
    f.host.updateProcessor();

    f.width.beginChangeGesture();
    f.set (1.48f);
    EXPECT_FLOAT_EQ (f.host.value (Param::width), 1.0f); // not yet the host's
    EXPECT_EQ (f.take(), "begin 1.48");
    // The host's automation goes on during the drag: it plays, the knob stays put.
    EXPECT_TRUE (f.host.setFromHost (Param::width, 1.1f));
    EXPECT_FLOAT_EQ (f.host.value (Param::width), 1.1f);
    f.host.updateProcessor();
    EXPECT_FLOAT_EQ (rawValue (f.processor, Param::width), 1.48f);
    f.width.endChangeGesture();
    EXPECT_EQ (f.take(), "end");

    for (int i = 0; i < HostParameters::knobReturnCalls; ++i)
    {
        f.host.updateProcessor();
        EXPECT_FLOAT_EQ (rawValue (f.processor, Param::width), 1.48f) << i;
    }
    f.host.updateProcessor();
    EXPECT_FLOAT_EQ (rawValue (f.processor, Param::width), 1.1f);
    EXPECT_EQ (f.take(), ""); // bringing the knob back is no edit

    // A host that takes the edit: the value comes back through it and plays.
    f.set (0.6f);
    EXPECT_FLOAT_EQ (f.host.value (Param::width), 1.1f);
    f.host.setFromHost (Param::width, 0.6f);
    EXPECT_FLOAT_EQ (f.host.value (Param::width), 0.6f);

    // A restore plays at once, also here.
    {
        const HostParameters::ScopedRestore restoring (f.host);
        f.set (1.9f);
    }
    EXPECT_FLOAT_EQ (f.host.value (Param::width), 1.9f);
}

// Where the host owns the values (LV2's ports), an A/B switch and an undo are changes of
// the plug-in's own like any edit: each changed parameter one gesture to the host,
// played once the host sets it.
TEST (HostParameters, ASwitchAndAnUndoGoToTheHostAsGestures)
{
    Fixture f;
    f.host.setHostOwnsValues (true);
    f.host.setFromHost (Param::width, 1.8f);
    f.host.updateProcessor();
    f.processor.edits.switchTo (Slot::b);
    EXPECT_EQ (f.take(), "");
    f.width.beginChangeGesture();
    f.set (2.0f);
    f.width.endChangeGesture();
    EXPECT_EQ (f.take(), "begin 2.00 end");
    f.host.setFromHost (Param::width, 2.0f);
    for (int i = 0; i <= HostParameters::knobReturnCalls; ++i)
        f.host.updateProcessor();

    f.processor.edits.switchTo (Slot::a);
    EXPECT_EQ (f.take(), "begin 1.80 end");
    EXPECT_FLOAT_EQ (f.host.value (Param::width), 2.0f); // until the host sets it
    f.host.setFromHost (Param::width, 1.8f);
    ASSERT_TRUE (f.processor.edits.undo());
    EXPECT_EQ (f.take(), "begin 2.00 end");
}

// A host's value between a parameter's steps: where the plug-in owns the values (CLAP)
// it plays on the step, exactly what the parameter object then holds and a saved state
// keeps; where the host owns them (LV2's ports) it plays as the host holds it. Both
// limit it to the range; a parameter without steps keeps it.
TEST (HostParameters, AValueBetweenStepsPlaysOnTheStepWhereThePlugInOwnsTheValues)
{
    struct Case
    {
        Param p;
        float host, plugInOwned, hostOwned;
    };
    const Case cases[] = {
        { Param::width, 1.234f, 1.23f, 1.234f },   { Param::width, 2.5f, 2.0f, 2.0f },
        { Param::output, 1.23f, 1.2f, 1.23f },     { Param::air, 0.996f, 1.0f, 0.996f },
        { Param::slope, 1.7f, 2.0f, 1.7f },        { Param::monoFreq, 150.3f, 150.3f, 150.3f },
    };
    for (const bool hostOwns : { false, true })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (params::id (c.p)) + (hostOwns ? ", host owns" : ", plug-in owns"));
            Fixture f;
            f.host.setHostOwnsValues (hostOwns);
            ASSERT_TRUE (f.host.setFromHost (c.p, c.host));
            EXPECT_NEAR (f.host.value (c.p), hostOwns ? c.hostOwned : c.plugInOwned, 2e-5f);
            if (hostOwns)
                continue;
            f.host.updateProcessor();
            EXPECT_EQ (rawValue (f.processor, c.p), f.host.value (c.p)); // bit for bit
        }
}

// The host's modulation: what the sound follows is the value plus its offset within the
// range; the value itself (what the host reads, what the parameter objects and so a
// saved state hold) stays as set, through later values; no offset, or an offset that is
// no number or of a parameter that takes none, changes nothing.
TEST (HostParameters, ModulationMovesTheSoundNotTheValue)
{
    Fixture f;
    struct Case
    {
        Param p;
        float value;
        double offset;
        float heard;
    };
    const Case cases[] = {
        { Param::width, 1.0f, 0.5, 1.5f },
        { Param::width, 1.5f, 3.0, 2.0f },
        { Param::width, 0.25f, -std::numeric_limits<double>::infinity(), 0.0f },
        { Param::air, 0.5f, -0.25, 0.25f },
        { Param::output, -6.0f, 3.0, -3.0f },
        { Param::monoFreq, 120.0f, 1000.0, 500.0f },
        { Param::width, 1.2f, std::numeric_limits<double>::quiet_NaN(), 1.2f }, // the last offset (0) stays
        { Param::slope, 1.0f, 1.0, 1.0f },
        { Param::bypass, 0.0f, 1.0, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (params::id (c.p));
        f.host.setModulationFromHost (Param::width, 0.0);
        ASSERT_TRUE (f.host.setFromHost (c.p, c.value));
        EXPECT_EQ (f.host.setModulationFromHost (c.p, c.offset), params::info (c.p).isModulatable && ! std::isnan (c.offset));
        EXPECT_FLOAT_EQ (f.host.values()[c.p], c.heard);
        EXPECT_FLOAT_EQ (f.host.value (c.p), c.value);
        f.host.updateProcessor();
        auto* parameter = f.processor.apvts.getParameter (params::id (c.p));
        EXPECT_FLOAT_EQ (parameter->convertFrom0to1 (parameter->getValue()), c.value);
        EXPECT_FALSE (f.host.hasChanges()); // the host's own, never reported back
    }
    // A new value keeps the offset on top; an offset of 0 gives the value exactly.
    f.host.setModulationFromHost (Param::air, 0.25);
    f.host.setFromHost (Param::air, 0.5f);
    EXPECT_EQ (f.host.values()[Param::air], 0.75f);
    f.host.setModulationFromHost (Param::air, 0.0);
    EXPECT_EQ (f.host.values()[Param::air], f.host.value (Param::air));
}

// A host's value is what plays when the host holds it, or what the plug-in made of
// it, or the processor's value written back through the normalised range (each a
// float round trip off the other: 150 Hz plays as 149.99998 Hz); a value a host or a
// user could tell apart, a thousandth of the range away, is not; NaN never is.
TEST (HostParameters, AHostsValueIsWhatPlaysUpToAFloatRoundTrip)
{
    Fixture f;
    f.host.setHostOwnsValues (true);
    for (const auto& row : params::all())
    {
        auto& parameter = *f.processor.apvts.getParameter (row.id);
        const auto& range = parameter.getNormalisableRange();
        std::vector<float> values { range.start, range.end, row.defaultValue };
        for (int i = 1; i < 200; ++i)
            values.push_back (range.start + (range.end - range.start) * (float) i / 200.0f);
        if (row.param == Param::monoFreq)
            values.insert (values.end(), { 150.0f, 137.3f, 333.0f, 20.05f, 499.9f });
        for (const float v : values)
        {
            SCOPED_TRACE (std::string (row.id) + " " + std::to_string (v));
            ASSERT_TRUE (f.host.setFromHost (row.param, v));
            f.host.updateProcessor();
            const float plays = f.host.value (row.param);
            const float inTheParameter = parameter.convertFrom0to1 (parameter.getValue());
            for (const float shown : { v, plays, inTheParameter })
                EXPECT_TRUE (f.host.playsAsHostValue (row.param, shown)) << shown;
            const float away = v + (range.end - range.start) * (v < range.end ? 0.001f : -0.001f);
            if (range.interval == 0.0f)
            {
                EXPECT_FALSE (f.host.playsAsHostValue (row.param, away)) << away;
            }
        }
        EXPECT_FALSE (f.host.playsAsHostValue (row.param, std::numeric_limits<float>::quiet_NaN()));
    }
}
