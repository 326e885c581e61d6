// The editor window: layout, knob texts, wiring to the parameters and the picture.
#include "EditorFixture.h"
#include "state/Parameters.h"

#include <gtest/gtest.h>

using namespace VTX;
using namespace VTX::test;

using juce::Rectangle;

namespace
{
// A value typed into a knob's box and confirmed, as the user types it: the slider takes
// it inside a gesture of its own.
void typeInto (juce::Slider& knob, const juce::String& text)
{
    // The knob's value box is found by type, because JUCE gives the label no component ID. The
    // synchronous notification makes the slider read the text and set its value before setText
    // returns.
    for (auto* c : knob.getChildren())
        if (auto* box = dynamic_cast<juce::Label*> (c))
            box->setText (text, juce::sendNotificationSync);
    // Controls attached to parameters hear of changes through the message queue. Without this pump
    // a caller could check the window before the rest of it has followed the typed value.
    pumpMessages (5);
}
} // namespace

// Pins every rectangle of the window at its design size, then the controls' texts, tooltips and
// knob settings. Moving one control in the layout means changing its row here, and the reference
// pictures with it.
TEST_F (EditorFixture, LayoutAt820x570)
{
    auto& e = *editor;
    EXPECT_EQ (e.getWidth(), 820);
    EXPECT_EQ (e.getHeight(), 570);
    EXPECT_TRUE (e.isResizable()); // by the host, between 100 % and 200 % (WindowSizeTests)

    // These rectangles are plain members that paint draws from, not components, so they cannot be
    // looked up by ID and come through the test peer.
    const auto areas = WidenerEditorTestPeer::areas (e);
    struct Row { const char* what; Rectangle<int> actual, expected; };
    // Each rectangle is x, y, width, height in window pixels. The rows hang together: the three
    // band columns of 78 start at 252, 330 and 408, and bandsLabel spans them with 3 * 78 = 234.
    // The graph and the scope sit 2 pixels inside their panels, so a panel 524 wide holds a graph
    // 520 wide. The name editor has the same bounds as the preset box because it takes the box's
    // place.
    const Row rows[] = {
        { "headerArea",      areas.header,                      { 0, 0, 820, 72 } },
        { "compareBar",      boundsInWindow ("compareBar"),     { 301, 21, 218, 26 } },
        { "slotAButton",     boundsInWindow ("slotAButton"),    { 301, 21, 30, 26 } },
        { "slotBButton",     boundsInWindow ("slotBButton"),    { 335, 21, 30, 26 } },
        { "copyButton",      boundsInWindow ("copyButton"),     { 371, 21, 58, 26 } },
        { "undoButton",      boundsInWindow ("undoButton"),     { 447, 21, 34, 26 } },
        { "redoButton",      boundsInWindow ("redoButton"),     { 485, 21, 34, 26 } },
        { "presetArea",      areas.preset,                      { 24, 84, 772, 32 } },
        { "presetBar",       boundsInWindow ("presetBar"),      { 24, 84, 772, 32 } },
        { "prevButton",      boundsInWindow ("prevButton"),     { 24, 84, 34, 32 } },
        { "presetBox",       boundsInWindow ("presetBox"),      { 64, 84, 510, 32 } },
        { "nameEditor",      boundsInWindow ("nameEditor"),     { 64, 84, 510, 32 } },
        { "nextButton",      boundsInWindow ("nextButton"),     { 580, 84, 34, 32 } },
        { "saveButton",      boundsInWindow ("saveButton"),     { 626, 84, 72, 32 } },
        { "deleteButton",    boundsInWindow ("deleteButton"),   { 704, 84, 92, 32 } },
        { "graphPanel",      areas.graph,                       { 24, 130, 524, 196 } },
        { "freqGraph",       boundsInWindow ("freqGraph"),      { 26, 132, 520, 192 } },
        { "scopePanel",      areas.scope,                       { 560, 130, 236, 196 } },
        { "scopeView",       boundsInWindow ("scopeView"),      { 562, 132, 232, 192 } },
        { "knobPanel",       areas.knob,                        { 24, 340, 772, 184 } },
        { "monoLabel",       boundsInWindow ("monoLabel"),      { 42, 352, 124, 18 } },
        { "monoKnob",        boundsInWindow ("monoKnob"),       { 42, 370, 124, 142 } },
        { "widthLabel",      boundsInWindow ("widthLabel"),     { 166, 370, 78, 18 } },
        { "widthKnob",       boundsInWindow ("widthKnob"),      { 166, 388, 78, 114 } },
        { "bandsLabel",      boundsInWindow ("bandsLabel"),     { 252, 352, 234, 18 } },
        { "lowWidthLabel",   boundsInWindow ("lowWidthLabel"),  { 252, 370, 78, 18 } },
        { "lowWidthKnob",    boundsInWindow ("lowWidthKnob"),   { 252, 388, 78, 114 } },
        { "midWidthLabel",   boundsInWindow ("midWidthLabel"),  { 330, 370, 78, 18 } },
        { "midWidthKnob",    boundsInWindow ("midWidthKnob"),   { 330, 388, 78, 114 } },
        { "highWidthLabel",  boundsInWindow ("highWidthLabel"), { 408, 370, 78, 18 } },
        { "highWidthKnob",   boundsInWindow ("highWidthKnob"),  { 408, 388, 78, 114 } },
        { "airLabel",        boundsInWindow ("airLabel"),       { 494, 370, 78, 18 } },
        { "airKnob",         boundsInWindow ("airKnob"),        { 494, 388, 78, 114 } },
        { "outputLabel",     boundsInWindow ("outputLabel"),    { 572, 370, 78, 18 } },
        { "outputKnob",      boundsInWindow ("outputKnob"),     { 572, 388, 78, 114 } },
        { "slopeLabel",      boundsInWindow ("slopeLabel"),     { 660, 352, 118, 18 } },
        { "slopeBox",        boundsInWindow ("slopeBox"),       { 660, 370, 118, 30 } },
        { "monoCheckButton", boundsInWindow ("monoCheckButton"), { 660, 414, 118, 40 } },
        { "deltaButton",     boundsInWindow ("deltaButton"),    { 660, 462, 118, 40 } },
        { "footerArea",      areas.footer,                      { 0, 526, 820, 44 } },
        { "bypassButton",    boundsInWindow ("bypassButton"),   { 750, 530, 46, 36 } },
        { "monoGuardButton", boundsInWindow ("monoGuardButton"), { 620, 534, 118, 28 } },
    };
    // EXPECT rather than ASSERT, so one run reports every row that moved, each with its name and
    // the bounds it really has.
    for (const auto& row : rows)
        EXPECT_EQ (row.actual, row.expected) << row.what << ": " << row.actual.toString();

    // The lookup goes by component ID and ignores visibility, so it finds the name editor while it
    // is still hidden.
    auto& nameEditor = child<juce::TextEditor> ("nameEditor");
    EXPECT_FALSE (nameEditor.isVisible());
    EXPECT_EQ (child<juce::Label> ("slopeLabel").getText(), "SLOPE");
    for (auto [id, text] : { std::pair { "monoLabel", "MONO MAKER" }, std::pair { "bandsLabel", "BAND WIDTH" },
                             std::pair { "lowWidthLabel", "LOW" }, std::pair { "midWidthLabel", "MID" },
                             std::pair { "highWidthLabel", "HIGH" } })
        EXPECT_EQ (child<juce::Label> (id).getText(), text) << id;
    EXPECT_EQ (child<juce::Button> ("monoCheckButton").getTooltip(), "Escucha la salida en mono para verificar la compatibilidad");
    EXPECT_EQ (child<juce::Button> ("deltaButton").getTooltip(), "Escucha solo la diferencia (procesado - seco)");
    EXPECT_EQ (child<juce::Button> ("monoGuardButton").getButtonText(), "MONO GUARD");
    EXPECT_EQ (child<juce::Button> ("monoGuardButton").getTooltip(),
               "Mantiene el lado por debajo del centro: la suma en mono pierde como mucho 3 dB");
    EXPECT_EQ (child<juce::ComboBox> ("slopeBox").getNumItems(), 3);
    // Item IDs are the parameter's index plus one, because JUCE keeps ID 0 for "nothing selected".
    // ID 2 is therefore slope index 1.
    EXPECT_EQ (child<juce::ComboBox> ("slopeBox").getSelectedId(), 2);
    EXPECT_EQ (child<juce::Button> ("bypassButton").getTooltip(), "Bypass: click para activar/desactivar el procesamiento");
    EXPECT_EQ (child<juce::ComboBox> ("presetBox").getTextWhenNothingSelected(), "Custom");
    // The arrow is written as its UTF-8 bytes. The literal is split before the B because a hex
    // escape takes in every hex digit that follows, and B is one.
    EXPECT_EQ (child<juce::Button> ("copyButton").getButtonText(), juce::String (juce::CharPointer_UTF8 ("A\xe2\x86\x92" "B")));
    EXPECT_EQ (child<juce::Button> ("undoButton").getTooltip(), juce::String::fromUTF8 ("Deshacer el \xc3\xbaltimo cambio (Ctrl+Z)"));
    for (auto* id : { "slotAButton", "slotBButton", "copyButton", "undoButton", "redoButton" })
        EXPECT_TRUE (child<juce::Button> (id).getTooltip().isNotEmpty()) << id;
    EXPECT_EQ (nameEditor.getTextToShowWhenEmpty(), "Preset name...");
    nameEditor.insertTextAtCaret (juce::String::repeatedString ("a:", 30)); // any characters, 40 at most
    // 30 repeats are 60 characters; the limit of 40 cuts them to 20 whole pairs. The colons
    // survive, so typing filters no characters, not even those awkward in a file name.
    EXPECT_EQ (nameEditor.getText(), juce::String::repeatedString ("a:", 20));
    nameEditor.clear();

    // All seven knobs share one setup apart from the width of their value box.
    for (auto* id : { "monoKnob", "widthKnob", "lowWidthKnob", "midWidthKnob", "highWidthKnob", "airKnob", "outputKnob" })
    {
        SCOPED_TRACE (id);
        auto* knob = &child<juce::Slider> (id);
        EXPECT_EQ (knob->getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
        EXPECT_EQ (knob->getTextBoxPosition(), juce::Slider::TextBoxBelow);
        EXPECT_TRUE (knob->isTextBoxEditable());
        // Mono Maker's knob is 124 wide against 78 for the others, and its box is wider to match:
        // 90 against 66.
        EXPECT_EQ (knob->getTextBoxWidth(), juce::String (id) == "monoKnob" ? 90 : 66);
        EXPECT_EQ (knob->getTextBoxHeight(), 18);
        const auto rotary = knob->getRotaryParameters();
        // JUCE measures rotary angles clockwise from the top. The start is 1.25 pi (225 degrees,
        // lower left) and the end 2.75 pi (495 degrees, which is 135 after a full turn, lower
        // right), a sweep of 270 degrees.
        EXPECT_NEAR (rotary.startAngleRadians, 3.9269908f, 1e-6f);
        EXPECT_NEAR (rotary.endAngleRadians, 8.6393798f, 1e-6f);
        // With stopAtEnd a drag past the maximum stays there instead of jumping round to the
        // minimum.
        EXPECT_TRUE (rotary.stopAtEnd);
    }
}

// The button keeps its place and width in the footer when there is no logo picture to take a width
// from; the rectangle is the one in the layout table.
TEST_F (EditorFixture, BypassButtonWithoutLogoIs46Wide)
{
    child<LogoBypassButton> ("bypassButton").logo = juce::Image();
    // Replacing the image member triggers no layout by itself, so the layout is run again by hand.
    editor->resized();
    EXPECT_EQ (boundsInWindow ("bypassButton"), Rectangle<int> (750, 530, 46, 36));
}

// Checks both directions of the knobs' texts: value to text for each unit, then typed text to
// value, down to the parameter and the gesture the host sees.
TEST_F (EditorFixture, KnobTexts)
{
    struct Case { const char* id; float value; juce::Slider* knob; const char* text; };
    auto* widthKnob = &child<juce::Slider> ("widthKnob");
    auto* airKnob = &child<juce::Slider> ("airKnob");
    auto* outputKnob = &child<juce::Slider> ("outputKnob");
    // Widths and air are stored as factors and shown as whole percent, so 1.15 reads "115 %".
    // Output gains above zero carry a plus sign, and zero carries none.
    const Case cases[] = {
        { "width",    1.15f,  widthKnob,  "115 %" },
        { "width",    1.0f,   widthKnob,  "100 %" },
        { "air",      0.0f,   airKnob,    "0 %" },
        { "air",      0.35f,  airKnob,    "35 %" },
        { "output",   0.0f,   outputKnob, "0.0 dB" },
        { "output",   0.1f,   outputKnob, "+0.1 dB" },
        { "output",   3.0f,   outputKnob, "+3.0 dB" },
        { "output",   -1.5f,  outputKnob, "-1.5 dB" },
        { "output",   -12.0f, outputKnob, "-12.0 dB" },
        { "output",   12.0f,  outputKnob, "+12.0 dB" },
        { "monoFreq", 120.0f, &child<juce::Slider> ("monoKnob"), "120 Hz" },
        { "lowWidth", 0.6f, &child<juce::Slider> ("lowWidthKnob"), "60 %" },
        { "midWidth", 0.0f, &child<juce::Slider> ("midWidthKnob"), "0 %" },
        { "highWidth", 2.0f, &child<juce::Slider> ("highWidthKnob"), "200 %" },
        { "highWidth", 1.25f, &child<juce::Slider> ("highWidthKnob"), "125 %" },
    };
    for (const auto& c : cases)
    {
        // The value is given in the parameter's own units. setParameter normalises it and pumps
        // messages, so the knob already holds it when its text is read on the next line.
        setParameter (c.id, c.value);
        EXPECT_EQ (c.knob->getTextFromValue (c.knob->getValue()), c.text) << c.id << " " << c.value;
    }

    // Typing into the WIDTH box: the leading number in percent.
    EXPECT_FLOAT_EQ ((float) widthKnob->getValueFromText ("150"), 1.5f);
    EXPECT_FLOAT_EQ ((float) widthKnob->getValueFromText ("85 %"), 0.85f);
    // The synchronous notification carries the value through the attachment into the parameter, so
    // it can be read back without pumping messages.
    widthKnob->setValue (widthKnob->getValueFromText ("150"), juce::sendNotificationSync);
    EXPECT_NEAR (processor->apvts.getRawParameterValue ("width")->load(), 1.5f, 1e-6f);

    // A value typed into a band's box, as one complete gesture on its own parameter.
    auto& lowKnob = child<juce::Slider> ("lowWidthKnob");
    // The table above left lowWidth at 0.6, so typing 40 % is a real change and must produce a
    // value event. The recorder is attached only now, so none of the earlier changes are in its
    // list.
    GestureRecorder recorder (*processor->apvts.getParameter ("lowWidth"));
    // Opens the text editor inside the value box, as a click on it does. Until then the label has
    // no current editor.
    lowKnob.showTextBox();
    juce::Label* box = nullptr;
    for (auto* c : lowKnob.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (c))
            box = label;
    // Both pointers are used below, so a missing box or editor has to end the test here instead of
    // crashing it.
    ASSERT_NE (box, nullptr);
    ASSERT_NE (box->getCurrentTextEditor(), nullptr);
    // Setting the editor's text sends no change message. The value is committed by hideEditor,
    // whose argument false means the typed text is kept, not discarded.
    box->getCurrentTextEditor()->setText ("40 %", false);
    box->hideEditor (false);
    EXPECT_NEAR (processor->apvts.getRawParameterValue ("lowWidth")->load(), 0.4f, 1e-6f);
    EXPECT_EQ (recorder.events, (std::vector<std::string> { "begin", "value", "end" }));
}

// A value box reads back every text it shows, as the value that shows it; Mono Maker's
// box, which shows the host's texts, reads a typed text as every host does.
TEST_F (EditorFixture, KnobBoxesReadWhatTheyShow)
{
    for (const char* id : { "monoKnob", "widthKnob", "airKnob", "outputKnob", "lowWidthKnob", "midWidthKnob", "highWidthKnob" })
    {
        auto& knob = child<juce::Slider> (id);
        // 41 evenly spaced positions, both ends included. On a knob running from 0 to 2, k = 23
        // gives 1.15, which shows "115 %" and has to read back as a value that shows "115 %"
        // again.
        for (int k = 0; k <= 40; ++k)
        {
            // Nothing is notified, so the sweep stays inside the slider and leaves the parameter
            // alone.
            knob.setValue (knob.getMinimum() + (knob.getMaximum() - knob.getMinimum()) * k / 40.0, juce::dontSendNotification);
            const auto shown = knob.getTextFromValue (knob.getValue());
            SCOPED_TRACE (testing::Message() << id << " \"" << shown << "\"");
            knob.setValue (knob.getValueFromText (shown), juce::dontSendNotification);
            // Texts are compared, not values: the text is rounded, so the value read back may
            // differ slightly from the one first shown.
            EXPECT_EQ (knob.getTextFromValue (knob.getValue()), shown);
        }
    }

    auto& monoKnob = child<juce::Slider> ("monoKnob");
    // Besides plain numbers the list has a leading space, a "k" suffix, a word and values that may
    // lie outside the range. The expected value comes from the parameter's own conversion, so the
    // test demands that the two agree and does not fix what odd input means.
    for (const char* typed : { "150 Hz", "150", " 87.5", "1k", "abc", "9000", "-inf" })
        EXPECT_NEAR (monoKnob.getValueFromText (typed), VTX::params::textToValue (VTX::Param::monoFreq, typed), 1e-3) << typed;
}

// Changes made through the parameters, as a host's automation makes them, must reach every
// attached control and the graph without the user touching the window.
TEST_F (EditorFixture, ControlsFollowParameterChangesFromOutside)
{
    setParameter ("width", 1.7f);
    setParameter ("slope", 2.0f);
    setParameter ("monoCheck", 1.0f);
    setParameter ("bypass", 1.0f);
    setParameter ("monoGuard", 1.0f);
    setParameter ("lowWidth", 0.3f);
    setParameter ("midWidth", 1.2f);
    setParameter ("highWidth", 1.9f);
    setParameter ("lowMidFreq", 1500.0f);
    setParameter ("midHighFreq", 9000.0f);
    // Each setParameter has already pumped messages; this pump lets through whatever the last
    // changes queued in turn.
    flushParameterCallbacks();
    EXPECT_TRUE (child<juce::Button> ("monoGuardButton").getToggleState());
    EXPECT_NEAR (child<juce::Slider> ("lowWidthKnob").getValue(), 0.3, 1e-6);
    EXPECT_NEAR (child<juce::Slider> ("midWidthKnob").getValue(), 1.2, 1e-6);
    EXPECT_NEAR (child<juce::Slider> ("highWidthKnob").getValue(), 1.9, 1e-6);
    // The handles follow without waiting for the timer.
    const auto& drawn = child<FreqGraph> ("freqGraph").settings();
    EXPECT_FLOAT_EQ (drawn.lowMidFreq, 1500.0f);
    EXPECT_FLOAT_EQ (drawn.midHighFreq, 9000.0f);
    EXPECT_NEAR (child<juce::Slider> ("widthKnob").getValue(), 1.7, 1e-6);
    // Slope index 2 is the third item, whose ID is 3.
    EXPECT_EQ (child<juce::ComboBox> ("slopeBox").getSelectedId(), 3);
    EXPECT_TRUE (child<juce::Button> ("monoCheckButton").getToggleState());
    EXPECT_TRUE (child<juce::Button> ("bypassButton").getToggleState());
}

// Each handle's drag is one gesture on its own parameter, a typed readout one complete
// gesture; the other handles' parameters hear nothing.
TEST_F (EditorFixture, GraphDragsAreOneGestureOnTheirHandlesParameter)
{
    using H = FreqGraph::Handle;
    struct Case { H handle; const char* id; float first, last; };
    const Case cases[] = {
        { H::monoMaker, "monoFreq", 200.0f, 300.0f },
        { H::lowMid, "lowMidFreq", 800.0f, 1200.0f },
        { H::midHigh, "midHighFreq", 6000.0f, 9000.0f },
    };
    // The graph's callbacks are called directly in the order of a drag: start, changes, end. No
    // mouse events are needed, and the wiring from the graph to the parameters is what gets
    // tested.
    auto& graph = child<FreqGraph> ("freqGraph");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        // Each recorder registers its own address as a listener, so it must not move when the
        // vector grows; hence the pointers. They are made anew for each case, so every case starts
        // with empty lists.
        std::vector<std::unique_ptr<GestureRecorder>> recorders;
        // The order must match the values of FreqGraph::Handle, because the loop below compares a
        // recorder's index with the handle cast to an integer.
        for (const auto* id : { "monoFreq", "lowMidFreq", "midHighFreq" })
            recorders.push_back (std::make_unique<GestureRecorder> (*processor->apvts.getParameter (id)));
        graph.onDragStart (c.handle);
        graph.onFreqChange (c.handle, c.first);
        // A second change within the drag tells one gesture around the whole drag from one gesture
        // per change.
        graph.onFreqChange (c.handle, c.last);
        graph.onDragEnd (c.handle);
        for (size_t i = 0; i < recorders.size(); ++i)
        {
            const auto& r = *recorders[i];
            if (i == (size_t) c.handle)
            {
                EXPECT_EQ (r.events, (std::vector<std::string> { "begin", "value", "value", "end" }));
            }
            else
            {
                EXPECT_TRUE (r.events.empty()) << r.events.size();
            }
        }
        EXPECT_NEAR (processor->apvts.getRawParameterValue (c.id)->load(), c.last, 1e-3f);
        // The picture follows the parameter at once, during the drag too.
        EXPECT_FLOAT_EQ (graph.settings().frequencyOf (c.handle), c.last);

        GestureRecorder typed (*processor->apvts.getParameter (c.id));
        // The drag left the parameter at c.last, so typing c.first is a real change: Mono Maker
        // goes from 300 back to 200.
        graph.onFreqTyped (c.handle, c.first);
        EXPECT_EQ (typed.events, (std::vector<std::string> { "begin", "value", "end" }));
        EXPECT_NEAR (processor->apvts.getRawParameterValue (c.id)->load(), c.first, 1e-3f);
    }
}

// The timer compares the graph's settings with the parameters and repaints only on a difference,
// so an idle window costs no drawing.
TEST_F (EditorFixture, TimerPushesGraphValuesOnlyWhenTheyChange)
{
    auto& graph = child<FreqGraph> ("freqGraph");
    // The component takes ownership of the counter, so the reference stays valid for as long as
    // the graph lives.
    auto& graphRepaints = RepaintCounter::attachTo (graph);
    // Ticks are made by hand and no messages are pumped in this test, so the counts belong to
    // exactly these calls. Even the first tick must push nothing, since a fresh instance matches
    // the graph's default settings.
    editor->timerCallback();
    editor->timerCallback();
    EXPECT_EQ (graph.settings(), FreqGraph::Settings {});
    EXPECT_EQ (graphRepaints.count, 0);

    // A change of any value the graph draws reaches it within one tick, and repaints it once.
    struct Case { const char* id; float value; std::function<float (const FreqGraph::Settings&)> drawn; };
    const Case cases[] = {
        { "slope", 0.0f, [] (const FreqGraph::Settings& s) { return (float) s.slopeIndex; } },
        { "monoFreq", 250.0f, [] (const FreqGraph::Settings& s) { return s.monoFreq; } },
        { "lowMidFreq", 900.0f, [] (const FreqGraph::Settings& s) { return s.lowMidFreq; } },
        { "midHighFreq", 7000.0f, [] (const FreqGraph::Settings& s) { return s.midHighFreq; } },
        { "lowWidth", 0.5f, [] (const FreqGraph::Settings& s) { return s.bandWidths[0]; } },
        { "midWidth", 1.5f, [] (const FreqGraph::Settings& s) { return s.bandWidths[1]; } },
        { "highWidth", 2.0f, [] (const FreqGraph::Settings& s) { return s.bandWidths[2]; } },
    };
    int repaints = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        // Writing the raw value directly bypasses the parameter's listeners, so the graph can
        // learn of the change only from the timer.
        processor->apvts.getRawParameterValue (c.id)->store (c.value);
        editor->timerCallback();
        editor->timerCallback();
        EXPECT_FLOAT_EQ (c.drawn (graph.settings()), c.value);
        // The expected count runs on across the cases: each adds exactly one, although two ticks
        // have passed since its change.
        EXPECT_EQ (graphRepaints.count, ++repaints);
    }
}

// The timer remembers the last feed counter it saw and repaints the scope only when that counter
// has moved.
TEST_F (EditorFixture, TimerRepaintsScopeOnlyWhenTheFeedMoved)
{
    auto& scopeRepaints = RepaintCounter::attachTo (child ("scopeView"));
    editor->timerCallback();
    editor->timerCallback();
    EXPECT_EQ (scopeRepaints.count, 0);
    EXPECT_EQ (WidenerEditorTestPeer::lastScopeCounter (*editor), 0);

    playLoudBlocks (8); // the feed's counter moves once per 8 blocks with signal
    editor->timerCallback();
    // Eight blocks move the counter from 0 to 1, which gives one repaint. The tick after it finds
    // the counter unchanged and adds none.
    EXPECT_EQ (scopeRepaints.count, 1);
    EXPECT_EQ (WidenerEditorTestPeer::lastScopeCounter (*editor), 1);
    editor->timerCallback();
    EXPECT_EQ (scopeRepaints.count, 1);
}

// The window's one timer also drives the preset bar's timed texts.
TEST_F (EditorFixture, TimerCountsDownThePresetBar)
{
    auto& bar = child<VTX::PresetBar> ("presetBar");
    bar.onDeleteClicked(); // a factory preset is current: refused
    ASSERT_EQ (bar.deleteTicksLeft(), VTX::PresetBar::deleteRefusedTicks);
    // One tick takes one off the count, so exactly deleteRefusedTicks calls bring it to 0 and the
    // button's own text back.
    for (int i = 0; i < VTX::PresetBar::deleteRefusedTicks; ++i)
        editor->timerCallback();
    EXPECT_EQ (bar.deleteTicksLeft(), 0);
    EXPECT_EQ (child<juce::Button> ("deleteButton").getButtonText(), "DELETE");
}

// Closing the window while the bar shows a timed text must not carry that text, its countdown or
// an armed delete into the next window.
TEST_F (EditorFixture, ReopeningLeavesNothingBehind)
{
    child<VTX::PresetBar> ("presetBar").onDeleteClicked(); // a factory preset is current: refused
    EXPECT_EQ (child<juce::Button> ("deleteButton").getButtonText(), "USER ONLY");
    for (int i = 0; i < 5; ++i)
    {
        // The old editor is destroyed first. With the next line alone the new one would be built
        // while the old one still existed, which is not how a host closes and opens a window.
        editor.reset();
        editor.reset (new WidenerEditor (*processor));
        // The bar belongs to the editor, so it has to be looked up again for each new window.
        auto& bar = child<VTX::PresetBar> ("presetBar");
        EXPECT_EQ (child<juce::Button> ("deleteButton").getButtonText(), "DELETE");
        EXPECT_EQ (bar.deleteTicksLeft(), 0);
        EXPECT_FALSE (bar.isDeleteArmed());
        EXPECT_TRUE (editor->isTimerRunning());
        // 33 ms is about 30 ticks a second, the rate at which the bar's tick counts run down.
        EXPECT_EQ (editor->getTimerInterval(), 33);
    }
}

// Checks a few features of the drawn window with loose colour limits, so small changes of shade
// pass here; the reference pictures compare every pixel.
TEST_F (EditorFixture, SnapshotShowsTheFinishedWindow)
{
    const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    // At scale 1 image pixels are window pixels, so the fixed coordinates below hold only for this
    // size.
    ASSERT_EQ (image.getWidth(), 820);
    ASSERT_EQ (image.getHeight(), 570);

    // Kept as a test artefact in the build folder: the current look of the window.
    ASSERT_TRUE (writePng (image, testOutputFolder().getChildFile ("editor-snapshot.png")));

    // The brushed texture: neighbouring background pixels differ.
    int differing = 0;
    for (int x = 300; x < 340; ++x)
        differing += image.getPixelAt (x, 530) != image.getPixelAt (x + 1, 530) ? 1 : 0;
    // The loop compares 40 neighbouring pairs in the footer. A flat fill would give 0.
    EXPECT_GT (differing, 5);

    // The gold rule at y = 72 is bright gold in its middle and fades at its ends.
    const auto ruleMiddle = image.getPixelAt (410, 72);
    EXPECT_GT (ruleMiddle.getRed(), 200);
    EXPECT_GT (ruleMiddle.getGreen(), 170);
    EXPECT_LT (ruleMiddle.getBlue(), 120);
    // x = 26 lies near the rule's left end, and its green must be more than 60 steps below that of
    // the middle.
    EXPECT_LT (image.getPixelAt (26, 72).getGreen(), ruleMiddle.getGreen() - 60);

    // The panels are darker than the metal around them.
    EXPECT_LT (image.getPixelAt (30, 336).getBrightness(), image.getPixelAt (30, 120).getBrightness() + 0.2f);
    // y = 520 is inside the knob panel, which ends at 524; y = 532 is in the footer, which starts
    // at 526.
    EXPECT_LT (image.getPixelAt (400, 520).getBrightness(), image.getPixelAt (400, 532).getBrightness());

    // A knob frame from the strip: the WIDTH knob's face is drawn, and its value ring
    // (width 1.0 of 2: half-way round) is gold at the ring's start on the lower left.
    const auto knob = boundsInWindow ("widthKnob");
    // The WIDTH knob's bounds are 166, 388, 78, 114, so this samples the point 205, 438, above the
    // value box at the bottom.
    const auto face = image.getPixelAt (knob.getCentreX(), knob.getY() + 50);
    EXPECT_GT (face.getAlpha(), 200);
    int goldPixels = 0;
    for (int y = knob.getY(); y < knob.getBottom(); ++y)
        for (int x = knob.getX(); x < knob.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            goldPixels += (c.getRed() > 200 && c.getGreen() > 140 && c.getBlue() < 80) ? 1 : 0;
        }
    // Strong red and green with little blue counts as gold. The limit is far below the 78 * 114 =
    // 8892 pixels searched, and asks for a visible ring rather than an exact length.
    EXPECT_GT (goldPixels, 60);
}

// The window a user sees on a fresh instance (default state, no user presets, the
// scope silent), and with a user preset chosen and DELETE waiting for its "SURE?".
TEST_F (EditorFixture, RendersAsItsReferencePictures)
{
    ASSERT_EQ (editor->getBounds(), Rectangle<int> (0, 0, 820, 570));
    expectMatchesGolden (renderWindow (*editor), "editor-default");

    ASSERT_TRUE (processor->presetManager.writeUserPreset ("My Mix"));
    auto& bar = child<VTX::PresetBar> ("presetBar");
    // The preset file was written behind the bar's back, so its list must be read again before the
    // new preset can be chosen.
    bar.refreshPresetList();
    // The factory presets come first in the box and indices start at 0, so the number of factory
    // presets is the index of the first user preset.
    child<juce::ComboBox> ("presetBox").setSelectedItemIndex ((int) VTX::PresetManager::factory().size(),
                                                             juce::sendNotificationSync);
    ASSERT_EQ (child<juce::ComboBox> ("presetBox").getText(), "My Mix");
    // On a user preset the first click only arms the delete and asks; on a factory preset the same
    // click is refused.
    bar.onDeleteClicked();
    ASSERT_EQ (child<juce::Button> ("deleteButton").getButtonText(), "SURE?");
    expectMatchesGolden (renderWindow (*editor), "editor-delete-armed");
}

// B plays "Pad Spread" with its Width changed (the box marks it), A holds "Bass Safe";
// undo can take the change back. Kept in the build folder as the documentation's
// picture of A/B and the mark (docs/editor-compare.png).
TEST_F (EditorFixture, RendersTheComparisonAsItsReferencePicture)
{
    auto& presets = processor->presetManager;
    // Presets are looked up by name, so the picture does not depend on their order in the factory
    // list.
    presets.applyFactoryPreset (presets.factoryPresetNames().indexOf ("Bass Safe"));
    processor->edits.switchTo (Slot::b);
    presets.applyFactoryPreset (presets.factoryPresetNames().indexOf ("Pad Spread"));
    typeInto (child<juce::Slider> ("widthKnob"), "145");
    // The mark in the preset box is brought up to date by the timer, so a tick is needed before
    // its text is read or drawn.
    editor->timerCallback();
    ASSERT_EQ (child<VTX::PresetBar> ("presetBar").shownText(), "Pad Spread *");
    const auto image = renderWindow (*editor);
    // Written before the comparison, so the picture is there even when it differs from its
    // reference.
    ASSERT_TRUE (writePng (image, testOutputFolder().getChildFile ("editor-compare.png")));
    expectMatchesGolden (image, "editor-compare");
}

// The header's A/B and undo row and the preset box's mark, driven as a user drives them:
// the editor's controls, clicks on the buttons, the keyboard's shortcuts, the timer.
TEST_F (EditorFixture, TheHeaderComparesAndUndoesAndTheBoxMarksAChangedPreset)
{
    auto& bar = child<VTX::PresetBar> ("presetBar");
    auto& undo = child<juce::Button> ("undoButton");
    auto& redo = child<juce::Button> ("redoButton");
    const auto width = [&] { return processor->apvts.getRawParameterValue ("width")->load(); };
    const auto air = [&] { return processor->apvts.getRawParameterValue ("air")->load(); };
    const auto tick = [&] { editor->timerCallback(); };
    // Returns whether the editor took the key. The pump and the tick come after, so the controls,
    // the undo buttons and the mark show the new state before the caller checks them.
    const auto key = [&] (juce::juce_wchar c, int modifiers) {
        const bool taken = editor->keyPressed (juce::KeyPress (c, juce::ModifierKeys (modifiers), 0));
        flushParameterCallbacks();
        tick();
        return taken;
    };
    const auto click = [&] (const char* id) {
        // triggerClick only posts the click to the message queue; it takes effect in the pump on
        // the next line.
        child<juce::Button> (id).triggerClick();
        flushParameterCallbacks();
        tick();
    };
    // JUCE's commandModifier is Ctrl on Linux and Windows and Cmd on macOS.
    const auto ctrl = juce::ModifierKeys::commandModifier, shift = juce::ModifierKeys::shiftModifier;

    tick();
    EXPECT_EQ (bar.shownText(), "Init (Neutral)");
    EXPECT_FALSE (undo.isEnabled());
    EXPECT_FALSE (redo.isEnabled());
    EXPECT_TRUE (child<juce::Button> ("slotAButton").getToggleState());

    // A typed value is one gesture, one step; the box marks the preset.
    typeInto (child<juce::Slider> ("widthKnob"), "150");
    tick();
    EXPECT_EQ (bar.shownText(), "Init (Neutral) *");
    EXPECT_TRUE (undo.isEnabled());

    click ("slotBButton");
    EXPECT_EQ (processor->edits.activeSlot(), Slot::b);
    EXPECT_TRUE (child<juce::Button> ("slotBButton").getToggleState());
    EXPECT_FALSE (child<juce::Button> ("slotAButton").getToggleState());
    EXPECT_EQ (child<juce::Button> ("copyButton").getButtonText(), VTX::CompareBar::copyText (Slot::b));
    EXPECT_FLOAT_EQ (width(), 1.5f); // B starts as a copy of A
    // The history now holds three steps: the width, the switch to B and the air. The three undos
    // below take them back in reverse order.
    typeInto (child<juce::Slider> ("airKnob"), "50");

    EXPECT_TRUE (key ('z', ctrl));
    EXPECT_FLOAT_EQ (air(), 0.0f);
    EXPECT_TRUE (key ('z', ctrl)); // the switch
    EXPECT_EQ (processor->edits.activeSlot(), Slot::a);
    EXPECT_TRUE (key ('z', ctrl));
    EXPECT_FLOAT_EQ (width(), 1.0f);
    EXPECT_EQ (bar.shownText(), "Init (Neutral)"); // set back: no mark
    EXPECT_FALSE (undo.isEnabled());
    EXPECT_TRUE (redo.isEnabled());

    EXPECT_TRUE (key ('y', ctrl));
    EXPECT_FLOAT_EQ (width(), 1.5f);
    // Ctrl+Shift+Z redoes as Ctrl+Y does. The redo before this one brought back the width, so the
    // next step in line is the switch to B.
    EXPECT_TRUE (key ('Z', ctrl | shift));
    EXPECT_EQ (processor->edits.activeSlot(), Slot::b);
    click ("redoButton");
    EXPECT_FLOAT_EQ (air(), 0.5f);
    // Takes back only the air again, so B stays active with its width at 1.5 for the copy below.
    click ("undoButton");
    EXPECT_FLOAT_EQ (air(), 0.0f);

    // Keys that are not the shortcuts pass on to the host.
    EXPECT_FALSE (key ('z', 0));
    // An extra Alt makes it another key combination, so it must not undo anything.
    EXPECT_FALSE (key ('z', ctrl | juce::ModifierKeys::altModifier));
    EXPECT_FALSE (key ('x', ctrl));

    // Copy: B's settings into A (the button says B→A while B plays), then A plays them.
    click ("copyButton");
    // The copy leaves B playing; A has to be chosen before its settings can be heard or read from
    // the parameters.
    click ("slotAButton");
    EXPECT_FLOAT_EQ (width(), 1.5f);
    EXPECT_EQ (bar.shownText(), "Init (Neutral) *");

    // The slots and the history are the instance's: a new window shows them as they are.
    editor.reset (new WidenerEditor (*processor));
    tick();
    // The references bar, undo and redo point into the window just destroyed, so from here on
    // every control is looked up again.
    EXPECT_TRUE (child<juce::Button> ("slotAButton").getToggleState());
    EXPECT_TRUE (child<juce::Button> ("undoButton").isEnabled());
    EXPECT_EQ (child<VTX::PresetBar> ("presetBar").shownText(), "Init (Neutral) *");
    EXPECT_TRUE (key ('z', ctrl));
    // The last step in the history was the switch to A after the copy, so undoing it in the new
    // window makes B active again.
    EXPECT_EQ (processor->edits.activeSlot(), Slot::b);
}

// The width bands at work, at 100 % and 200 %: a factory preset that narrows the low band
// and opens the top, then Low/Mid at its lowest under Mono Maker (the low band empty).
TEST_F (EditorFixture, RendersTheBandsAsTheirReferencePictures)
{
    auto& box = child<juce::ComboBox> ("presetBox");
    const auto& factory = VTX::PresetManager::factory();
    const auto preset = std::find_if (factory.begin(), factory.end(), [] (const auto& p) { return juce::String (p.name) == "Master Tight Low Open Top"; });
    ASSERT_NE (preset, factory.end());
    // Factory presets fill the box from index 0 in list order, so the distance from the start of
    // the list is the item's index.
    box.setSelectedItemIndex ((int) (preset - factory.begin()), juce::sendNotificationSync);
    // The pump lets the controls follow the preset's parameters; the tick after it updates what
    // the timer drives. Both must be done before the picture is taken.
    flushParameterCallbacks();
    editor->timerCallback();
    expectMatchesGolden (renderWindow (*editor), "editor-bands");

    // Low/Mid at 150 Hz lies below Mono Maker at 200 Hz, which leaves no range between the two for
    // the low band.
    setParameter ("lowMidFreq", 150.0f);
    setParameter ("monoFreq", 200.0f);
    editor->timerCallback();
    // Makes sure that the low band really is empty before the picture is compared; otherwise the
    // reference would show another case than the one meant.
    ASSERT_TRUE (FreqGraph::bandsOf (child<FreqGraph> ("freqGraph").settings()).empty[0]);
    // At 200 % the 820 by 570 design needs a window of 1640 by 1140, and renderWindow takes its
    // image size from the window.
    editor->chooseWindowScale (2.0f);
    expectMatchesGolden (renderWindow (*editor), "editor-bands-200");
}

// The Mono Guard's switch in the footer sets the parameter, and back.
TEST_F (EditorFixture, MonoGuardButtonSwitchesTheGuard)
{
    auto& button = child<juce::Button> ("monoGuardButton");
    // The guard is off on a fresh instance, so the first click must set the parameter to 1 and the
    // second bring it back to 0. Each click is queued and needs its own pump.
    button.triggerClick();
    flushParameterCallbacks();
    EXPECT_EQ (processor->apvts.getRawParameterValue ("monoGuard")->load(), 1.0f);
    button.triggerClick();
    flushParameterCallbacks();
    EXPECT_EQ (processor->apvts.getRawParameterValue ("monoGuard")->load(), 0.0f);
}

