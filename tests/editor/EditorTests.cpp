// The editor window: layout, knob texts, wiring to the parameters and the picture.
#include "EditorFixture.h"
#include "state/Parameters.h"

#include <gtest/gtest.h>

using namespace VTX;
using namespace VTX::test;

using juce::Rectangle;

TEST_F (EditorFixture, LayoutAt820x570)
{
    auto& e = *editor;
    EXPECT_EQ (e.getWidth(), 820);
    EXPECT_EQ (e.getHeight(), 570);
    EXPECT_TRUE (e.isResizable()); // by the host, between 100 % and 200 % (WindowSizeTests)

    const auto areas = WidenerEditorTestPeer::areas (e);
    struct Row { const char* what; Rectangle<int> actual, expected; };
    const Row rows[] = {
        { "headerArea",      areas.header,                      { 0, 0, 820, 72 } },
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
        { "monoLabel",       boundsInWindow ("monoLabel"),      { 42, 352, 186, 18 } },
        { "monoKnob",        boundsInWindow ("monoKnob"),       { 42, 370, 186, 142 } },
        { "widthLabel",      boundsInWindow ("widthLabel"),     { 228, 366, 140, 18 } },
        { "widthKnob",       boundsInWindow ("widthKnob"),      { 228, 384, 140, 114 } },
        { "airLabel",        boundsInWindow ("airLabel"),       { 368, 366, 140, 18 } },
        { "airKnob",         boundsInWindow ("airKnob"),        { 368, 384, 140, 114 } },
        { "outputLabel",     boundsInWindow ("outputLabel"),    { 508, 366, 140, 18 } },
        { "outputKnob",      boundsInWindow ("outputKnob"),     { 508, 384, 140, 114 } },
        { "slopeLabel",      boundsInWindow ("slopeLabel"),     { 660, 352, 118, 18 } },
        { "slopeBox",        boundsInWindow ("slopeBox"),       { 660, 370, 118, 30 } },
        { "monoCheckButton", boundsInWindow ("monoCheckButton"), { 660, 414, 118, 40 } },
        { "deltaButton",     boundsInWindow ("deltaButton"),    { 660, 462, 118, 40 } },
        { "footerArea",      areas.footer,                      { 0, 526, 820, 44 } },
        { "bypassButton",    boundsInWindow ("bypassButton"),   { 750, 530, 46, 36 } },
        { "monoGuardButton", boundsInWindow ("monoGuardButton"), { 620, 534, 118, 28 } },
    };
    for (const auto& row : rows)
        EXPECT_EQ (row.actual, row.expected) << row.what << ": " << row.actual.toString();

    auto& nameEditor = child<juce::TextEditor> ("nameEditor");
    EXPECT_FALSE (nameEditor.isVisible());
    EXPECT_EQ (child<juce::Label> ("slopeLabel").getText(), "SLOPE");
    EXPECT_EQ (child<juce::Label> ("monoLabel").getText(), "MONO MAKER");
    EXPECT_EQ (child<juce::Button> ("monoCheckButton").getTooltip(), "Escucha la salida en mono para verificar la compatibilidad");
    EXPECT_EQ (child<juce::Button> ("deltaButton").getTooltip(), "Escucha solo la diferencia (procesado - seco)");
    EXPECT_EQ (child<juce::Button> ("monoGuardButton").getButtonText(), "MONO GUARD");
    EXPECT_EQ (child<juce::Button> ("monoGuardButton").getTooltip(),
               "Mantiene el lado por debajo del centro: la suma en mono pierde como mucho 3 dB");
    EXPECT_EQ (child<juce::ComboBox> ("slopeBox").getNumItems(), 3);
    EXPECT_EQ (child<juce::ComboBox> ("slopeBox").getSelectedId(), 2);
    EXPECT_EQ (child<juce::Button> ("bypassButton").getTooltip(), "Bypass: click para activar/desactivar el procesamiento");
    EXPECT_EQ (child<juce::ComboBox> ("presetBox").getTextWhenNothingSelected(), "Custom");
    EXPECT_EQ (nameEditor.getTextToShowWhenEmpty(), "Preset name...");
    nameEditor.insertTextAtCaret (juce::String::repeatedString ("a:", 30)); // any characters, 40 at most
    EXPECT_EQ (nameEditor.getText(), juce::String::repeatedString ("a:", 20));
    nameEditor.clear();

    for (auto* id : { "monoKnob", "widthKnob", "airKnob", "outputKnob" })
    {
        auto* knob = &child<juce::Slider> (id);
        EXPECT_EQ (knob->getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
        EXPECT_EQ (knob->getTextBoxPosition(), juce::Slider::TextBoxBelow);
        EXPECT_TRUE (knob->isTextBoxEditable());
        EXPECT_EQ (knob->getTextBoxWidth(), 90);
        EXPECT_EQ (knob->getTextBoxHeight(), 18);
        const auto rotary = knob->getRotaryParameters();
        EXPECT_NEAR (rotary.startAngleRadians, 3.9269908f, 1e-6f);
        EXPECT_NEAR (rotary.endAngleRadians, 8.6393798f, 1e-6f);
        EXPECT_TRUE (rotary.stopAtEnd);
    }
}

TEST_F (EditorFixture, BypassButtonWithoutLogoIs46Wide)
{
    child<LogoBypassButton> ("bypassButton").logo = juce::Image();
    editor->resized();
    EXPECT_EQ (boundsInWindow ("bypassButton"), Rectangle<int> (750, 530, 46, 36));
}

TEST_F (EditorFixture, KnobTexts)
{
    struct Case { const char* id; float value; juce::Slider* knob; const char* text; };
    auto* widthKnob = &child<juce::Slider> ("widthKnob");
    auto* airKnob = &child<juce::Slider> ("airKnob");
    auto* outputKnob = &child<juce::Slider> ("outputKnob");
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
    };
    for (const auto& c : cases)
    {
        setParameter (c.id, c.value);
        EXPECT_EQ (c.knob->getTextFromValue (c.knob->getValue()), c.text) << c.id << " " << c.value;
    }

    // Typing into the WIDTH box: the leading number in percent.
    EXPECT_FLOAT_EQ ((float) widthKnob->getValueFromText ("150"), 1.5f);
    EXPECT_FLOAT_EQ ((float) widthKnob->getValueFromText ("85 %"), 0.85f);
    widthKnob->setValue (widthKnob->getValueFromText ("150"), juce::sendNotificationSync);
    EXPECT_NEAR (processor->apvts.getRawParameterValue ("width")->load(), 1.5f, 1e-6f);
}

// A value box reads back every text it shows, as the value that shows it; Mono Maker's
// box, which shows the host's texts, reads a typed text as every host does.
TEST_F (EditorFixture, KnobBoxesReadWhatTheyShow)
{
    for (const char* id : { "monoKnob", "widthKnob", "airKnob", "outputKnob" })
    {
        auto& knob = child<juce::Slider> (id);
        for (int k = 0; k <= 40; ++k)
        {
            knob.setValue (knob.getMinimum() + (knob.getMaximum() - knob.getMinimum()) * k / 40.0, juce::dontSendNotification);
            const auto shown = knob.getTextFromValue (knob.getValue());
            SCOPED_TRACE (testing::Message() << id << " \"" << shown << "\"");
            knob.setValue (knob.getValueFromText (shown), juce::dontSendNotification);
            EXPECT_EQ (knob.getTextFromValue (knob.getValue()), shown);
        }
    }

    auto& monoKnob = child<juce::Slider> ("monoKnob");
    for (const char* typed : { "150 Hz", "150", " 87.5", "1k", "abc", "9000", "-inf" })
        EXPECT_NEAR (monoKnob.getValueFromText (typed), VTX::params::textToValue (VTX::Param::monoFreq, typed), 1e-3) << typed;
}

TEST_F (EditorFixture, ControlsFollowParameterChangesFromOutside)
{
    setParameter ("width", 1.7f);
    setParameter ("slope", 2.0f);
    setParameter ("monoCheck", 1.0f);
    setParameter ("bypass", 1.0f);
    setParameter ("monoGuard", 1.0f);
    flushParameterCallbacks();
    EXPECT_TRUE (child<juce::Button> ("monoGuardButton").getToggleState());
    EXPECT_NEAR (child<juce::Slider> ("widthKnob").getValue(), 1.7, 1e-6);
    EXPECT_EQ (child<juce::ComboBox> ("slopeBox").getSelectedId(), 3);
    EXPECT_TRUE (child<juce::Button> ("monoCheckButton").getToggleState());
    EXPECT_TRUE (child<juce::Button> ("bypassButton").getToggleState());
}

TEST_F (EditorFixture, GraphDragIsOneGestureOnMonoFreq)
{
    GestureRecorder recorder (*processor->apvts.getParameter ("monoFreq"));
    auto& graph = child<FreqGraph> ("freqGraph");
    graph.onDragStart();
    graph.onFreqChange (200.0f);
    graph.onFreqChange (300.0f);
    graph.onDragEnd();
    EXPECT_EQ (recorder.begins, 1);
    EXPECT_EQ (recorder.ends, 1);
    EXPECT_EQ (recorder.events.front(), "begin");
    EXPECT_EQ (recorder.events.back(), "end");
    EXPECT_NEAR (processor->apvts.getRawParameterValue ("monoFreq")->load(), 300.0f, 1e-3f);
}

TEST_F (EditorFixture, TimerPushesGraphValuesOnlyWhenTheyChange)
{
    auto& graph = child<FreqGraph> ("freqGraph");
    auto& graphRepaints = RepaintCounter::attachTo (graph);
    editor->timerCallback();
    editor->timerCallback();
    EXPECT_FLOAT_EQ (graph.freq, 120.0f);
    EXPECT_EQ (graph.slopeIndex, 1);
    EXPECT_EQ (graphRepaints.count, 0);

    // A slope change alone reaches the graph within one tick.
    processor->apvts.getRawParameterValue ("slope")->store (0.0f);
    editor->timerCallback();
    EXPECT_EQ (graph.slopeIndex, 0);
    EXPECT_EQ (graphRepaints.count, 1);

    processor->apvts.getRawParameterValue ("monoFreq")->store (250.0f);
    editor->timerCallback();
    editor->timerCallback();
    EXPECT_FLOAT_EQ (graph.freq, 250.0f);
    EXPECT_EQ (graphRepaints.count, 2);
}

TEST_F (EditorFixture, TimerRepaintsScopeOnlyWhenTheFeedMoved)
{
    auto& scopeRepaints = RepaintCounter::attachTo (child ("scopeView"));
    editor->timerCallback();
    editor->timerCallback();
    EXPECT_EQ (scopeRepaints.count, 0);
    EXPECT_EQ (WidenerEditorTestPeer::lastScopeCounter (*editor), 0);

    playLoudBlocks (8); // the feed's counter moves once per 8 blocks with signal
    editor->timerCallback();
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
    for (int i = 0; i < VTX::PresetBar::deleteRefusedTicks; ++i)
        editor->timerCallback();
    EXPECT_EQ (bar.deleteTicksLeft(), 0);
    EXPECT_EQ (child<juce::Button> ("deleteButton").getButtonText(), "DELETE");
}

TEST_F (EditorFixture, ReopeningLeavesNothingBehind)
{
    child<VTX::PresetBar> ("presetBar").onDeleteClicked(); // a factory preset is current: refused
    EXPECT_EQ (child<juce::Button> ("deleteButton").getButtonText(), "USER ONLY");
    for (int i = 0; i < 5; ++i)
    {
        editor.reset();
        editor.reset (new WidenerEditor (*processor));
        auto& bar = child<VTX::PresetBar> ("presetBar");
        EXPECT_EQ (child<juce::Button> ("deleteButton").getButtonText(), "DELETE");
        EXPECT_EQ (bar.deleteTicksLeft(), 0);
        EXPECT_FALSE (bar.isDeleteArmed());
        EXPECT_TRUE (editor->isTimerRunning());
        EXPECT_EQ (editor->getTimerInterval(), 33);
    }
}

TEST_F (EditorFixture, SnapshotShowsTheFinishedWindow)
{
    const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    ASSERT_EQ (image.getWidth(), 820);
    ASSERT_EQ (image.getHeight(), 570);

    // Kept as a test artefact in the build folder: the current look of the window.
    ASSERT_TRUE (writePng (image, testOutputFolder().getChildFile ("editor-snapshot.png")));

    // The brushed texture: neighbouring background pixels differ.
    int differing = 0;
    for (int x = 300; x < 340; ++x)
        differing += image.getPixelAt (x, 530) != image.getPixelAt (x + 1, 530) ? 1 : 0;
    EXPECT_GT (differing, 5);

    // The gold rule at y = 72 is bright gold in its middle and fades at its ends.
    const auto ruleMiddle = image.getPixelAt (410, 72);
    EXPECT_GT (ruleMiddle.getRed(), 200);
    EXPECT_GT (ruleMiddle.getGreen(), 170);
    EXPECT_LT (ruleMiddle.getBlue(), 120);
    EXPECT_LT (image.getPixelAt (26, 72).getGreen(), ruleMiddle.getGreen() - 60);

    // The panels are darker than the metal around them.
    EXPECT_LT (image.getPixelAt (30, 336).getBrightness(), image.getPixelAt (30, 120).getBrightness() + 0.2f);
    EXPECT_LT (image.getPixelAt (400, 520).getBrightness(), image.getPixelAt (400, 532).getBrightness());

    // A knob frame from the strip: the WIDTH knob's face is drawn, and its value ring
    // (width 1.0 of 2: half-way round) is gold at the ring's start on the lower left.
    const auto knob = boundsInWindow ("widthKnob");
    const auto face = image.getPixelAt (knob.getCentreX(), knob.getY() + 50);
    EXPECT_GT (face.getAlpha(), 200);
    int goldPixels = 0;
    for (int y = knob.getY(); y < knob.getBottom(); ++y)
        for (int x = knob.getX(); x < knob.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            goldPixels += (c.getRed() > 200 && c.getGreen() > 140 && c.getBlue() < 80) ? 1 : 0;
        }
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
    bar.refreshPresetList();
    child<juce::ComboBox> ("presetBox").setSelectedItemIndex (16, juce::sendNotificationSync);
    ASSERT_EQ (child<juce::ComboBox> ("presetBox").getText(), "My Mix");
    bar.onDeleteClicked();
    ASSERT_EQ (child<juce::Button> ("deleteButton").getButtonText(), "SURE?");
    expectMatchesGolden (renderWindow (*editor), "editor-delete-armed");
}

// The Mono Guard's switch in the footer sets the parameter, and back.
TEST_F (EditorFixture, MonoGuardButtonSwitchesTheGuard)
{
    auto& button = child<juce::Button> ("monoGuardButton");
    button.triggerClick();
    flushParameterCallbacks();
    EXPECT_EQ (processor->apvts.getRawParameterValue ("monoGuard")->load(), 1.0f);
    button.triggerClick();
    flushParameterCallbacks();
    EXPECT_EQ (processor->apvts.getRawParameterValue ("monoGuard")->load(), 0.0f);
}
