// The editor window: layout, knob texts, wiring to the parameters and the picture.
#include "EditorFixture.h"

#include <gtest/gtest.h>

using juce::Rectangle;

namespace
{
// Where the tests leave pictures for a person to look at: the test's build folder.
juce::File testOutputFolder()
{
    return juce::File (HALCYRA_EDITOR_TEST_OUTPUT_DIR);
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream stream (file);
    return stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream);
}

// The whole window painted by JUCE's software renderer, without alpha (the window
// paints every pixel opaque, and a PNG round trip of RGB pixels is exact).
juce::Image renderWindow (juce::Component& window)
{
    juce::Image image (juce::Image::ARGB, window.getWidth(), window.getHeight(), true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        window.paintEntireComponent (g, true);
    }
    return image.convertedToFormat (juce::Image::RGB);
}

// Compares a render with its reference picture in tests/editor/golden, pixel for
// pixel. To accept a deliberate change of the window's look, run the editor tests
// once with HALCYRA_UPDATE_GOLDEN=1 in the environment: each test then rewrites its
// reference from what it rendered (and passes); commit the new pictures.
// A mismatch leaves the render and a map of the differing pixels (white) in the
// test's build folder.
void expectMatchesGolden (const juce::Image& rendered, const char* name)
{
    const auto reference = juce::File (HALCYRA_EDITOR_GOLDEN_DIR).getChildFile (juce::String (name) + ".png");

    if (juce::SystemStats::getEnvironmentVariable ("HALCYRA_UPDATE_GOLDEN", {}).isNotEmpty())
    {
        EXPECT_TRUE (writePng (rendered, reference)) << reference.getFullPathName();
        return;
    }

    const auto expected = juce::ImageFileFormat::loadFrom (reference);
    ASSERT_TRUE (expected.isValid()) << "no reference picture " << reference.getFullPathName();
    ASSERT_EQ (expected.getBounds(), rendered.getBounds());

    juce::Image differences (juce::Image::RGB, rendered.getWidth(), rendered.getHeight(), true, juce::SoftwareImageType());
    int differing = 0;
    juce::Point<int> first;
    for (int y = 0; y < rendered.getHeight(); ++y)
        for (int x = 0; x < rendered.getWidth(); ++x)
            if (rendered.getPixelAt (x, y) != expected.getPixelAt (x, y))
            {
                if (differing++ == 0)
                    first = { x, y };
                differences.setPixelAt (x, y, juce::Colours::white);
            }

    if (differing > 0)
    {
        writePng (rendered, testOutputFolder().getChildFile (juce::String (name) + "-actual.png"));
        writePng (differences, testOutputFolder().getChildFile (juce::String (name) + "-differences.png"));
    }
    EXPECT_EQ (differing, 0) << name << ": first difference at " << first.toString() << ", render and map in "
                             << testOutputFolder().getFullPathName();
}
} // namespace

TEST_F (EditorFixture, LayoutAt820x570)
{
    auto& e = *editor;
    EXPECT_EQ (e.getWidth(), 820);
    EXPECT_EQ (e.getHeight(), 570);
    EXPECT_FALSE (e.isResizable());

    struct Row { const char* what; Rectangle<int> actual, expected; };
    const Row rows[] = {
        { "headerArea",      e.headerArea,                      { 0, 0, 820, 72 } },
        { "presetArea",      e.presetArea,                      { 24, 84, 772, 32 } },
        { "prevButton",      e.prevButton.getBounds(),          { 24, 84, 34, 32 } },
        { "presetBox",       e.presetBox.getBounds(),           { 64, 84, 510, 32 } },
        { "nameEditor",      e.nameEditor.getBounds(),          { 64, 84, 510, 32 } },
        { "nextButton",      e.nextButton.getBounds(),          { 580, 84, 34, 32 } },
        { "saveButton",      e.saveButton.getBounds(),          { 626, 84, 72, 32 } },
        { "deleteButton",    e.deleteButton.getBounds(),        { 704, 84, 92, 32 } },
        { "graphPanel",      e.graphPanel,                      { 24, 130, 524, 196 } },
        { "freqGraph",       e.freqGraph.getBounds(),           { 26, 132, 520, 192 } },
        { "scopePanel",      e.scopePanel,                      { 560, 130, 236, 196 } },
        { "scopeView",       e.scopeView.getBounds(),           { 562, 132, 232, 192 } },
        { "knobPanel",       e.knobPanel,                       { 24, 340, 772, 184 } },
        { "monoLabel",       e.monoLabel.getBounds(),           { 42, 352, 186, 18 } },
        { "monoKnob",        e.monoKnob.getBounds(),            { 42, 370, 186, 142 } },
        { "widthLabel",      e.widthLabel.getBounds(),          { 228, 366, 140, 18 } },
        { "widthKnob",       e.widthKnob.getBounds(),           { 228, 384, 140, 114 } },
        { "airLabel",        e.airLabel.getBounds(),            { 368, 366, 140, 18 } },
        { "airKnob",         e.airKnob.getBounds(),             { 368, 384, 140, 114 } },
        { "outputLabel",     e.outputLabel.getBounds(),         { 508, 366, 140, 18 } },
        { "outputKnob",      e.outputKnob.getBounds(),          { 508, 384, 140, 114 } },
        { "slopeLabel",      e.slopeLabel.getBounds(),          { 660, 352, 118, 18 } },
        { "slopeBox",        e.slopeBox.getBounds(),            { 660, 370, 118, 30 } },
        { "monoCheckButton", e.monoCheckButton.getBounds(),     { 660, 414, 118, 40 } },
        { "deltaButton",     e.deltaButton.getBounds(),         { 660, 462, 118, 40 } },
        { "footerArea",      e.footerArea,                      { 0, 526, 820, 44 } },
        { "bypassButton",    e.bypassButton.getBounds(),        { 750, 530, 46, 36 } },
    };
    for (const auto& row : rows)
        EXPECT_EQ (row.actual, row.expected) << row.what << ": " << row.actual.toString();

    EXPECT_FALSE (e.nameEditor.isVisible());
    EXPECT_EQ (e.slopeLabel.getText(), "SLOPE");
    EXPECT_EQ (e.monoLabel.getText(), "MONO MAKER");
    EXPECT_EQ (e.monoCheckButton.getTooltip(), "Escucha la salida en mono para verificar la compatibilidad");
    EXPECT_EQ (e.deltaButton.getTooltip(), "Escucha solo la diferencia (procesado - seco)");
    EXPECT_EQ (e.slopeBox.getNumItems(), 3);
    EXPECT_EQ (e.slopeBox.getSelectedId(), 2);
    EXPECT_EQ (e.bypassButton.getTooltip(), "Bypass: click para activar/desactivar el procesamiento");
    EXPECT_EQ (e.presetBox.getTextWhenNothingSelected(), "Custom");
    EXPECT_EQ (e.nameEditor.getTextToShowWhenEmpty(), "Preset name...");
    e.nameEditor.insertTextAtCaret (juce::String::repeatedString ("a:", 30)); // any characters, 40 at most
    EXPECT_EQ (e.nameEditor.getText(), juce::String::repeatedString ("a:", 20));
    e.nameEditor.clear();

    for (auto* knob : { &e.monoKnob, &e.widthKnob, &e.airKnob, &e.outputKnob })
    {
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
    editor->shortLogo = juce::Image();
    editor->resized();
    EXPECT_EQ (editor->bypassButton.getBounds(), Rectangle<int> (750, 530, 46, 36));
}

TEST_F (EditorFixture, KnobTexts)
{
    struct Case { const char* id; float value; juce::Slider* knob; const char* text; };
    const Case cases[] = {
        { "width",    1.15f,  &editor->widthKnob,  "115 %" },
        { "width",    1.0f,   &editor->widthKnob,  "100 %" },
        { "air",      0.0f,   &editor->airKnob,    "0 %" },
        { "air",      0.35f,  &editor->airKnob,    "35 %" },
        { "output",   0.0f,   &editor->outputKnob, "0.0 dB" },
        { "output",   0.1f,   &editor->outputKnob, "+0.1 dB" },
        { "output",   3.0f,   &editor->outputKnob, "+3.0 dB" },
        { "output",   -1.5f,  &editor->outputKnob, "-1.5 dB" },
        { "output",   -12.0f, &editor->outputKnob, "-12.0 dB" },
        { "output",   12.0f,  &editor->outputKnob, "+12.0 dB" },
        { "monoFreq", 120.0f, &editor->monoKnob,   "120 Hz" },
    };
    for (const auto& c : cases)
    {
        setParameter (c.id, c.value);
        EXPECT_EQ (c.knob->getTextFromValue (c.knob->getValue()), c.text) << c.id << " " << c.value;
    }

    // Typing into the WIDTH box: the leading number in percent.
    EXPECT_DOUBLE_EQ (editor->widthKnob.getValueFromText ("150"), 1.5);
    EXPECT_DOUBLE_EQ (editor->widthKnob.getValueFromText ("85 %"), 0.85);
    editor->widthKnob.setValue (editor->widthKnob.getValueFromText ("150"), juce::sendNotificationSync);
    EXPECT_NEAR (processor->widthParam->load(), 1.5f, 1e-6f);
}

TEST_F (EditorFixture, ControlsFollowParameterChangesFromOutside)
{
    setParameter ("width", 1.7f);
    setParameter ("slope", 2.0f);
    setParameter ("monoCheck", 1.0f);
    setParameter ("bypass", 1.0f);
    flushParameterCallbacks();
    EXPECT_NEAR (editor->widthKnob.getValue(), 1.7, 1e-6);
    EXPECT_EQ (editor->slopeBox.getSelectedId(), 3);
    EXPECT_TRUE (editor->monoCheckButton.getToggleState());
    EXPECT_TRUE (editor->bypassButton.getToggleState());
}

TEST_F (EditorFixture, GraphDragIsOneGestureOnMonoFreq)
{
    GestureRecorder recorder (*processor->apvts.getParameter ("monoFreq"));
    auto& graph = editor->freqGraph;
    graph.onDragStart();
    graph.onFreqChange (200.0f);
    graph.onFreqChange (300.0f);
    graph.onDragEnd();
    EXPECT_EQ (recorder.begins, 1);
    EXPECT_EQ (recorder.ends, 1);
    EXPECT_EQ (recorder.events.front(), "begin");
    EXPECT_EQ (recorder.events.back(), "end");
    EXPECT_NEAR (processor->monoFreqParam->load(), 300.0f, 1e-3f);
}

TEST_F (EditorFixture, TimerPushesGraphValuesOnlyWhenTheyChange)
{
    auto& graphRepaints = RepaintCounter::attachTo (editor->freqGraph);
    editor->timerCallback();
    editor->timerCallback();
    EXPECT_FLOAT_EQ (editor->freqGraph.freq, 120.0f);
    EXPECT_EQ (editor->freqGraph.slopeIndex, 1);
    EXPECT_EQ (graphRepaints.count, 0);

    // A slope change alone reaches the graph within one tick.
    processor->slopeParam->store (0.0f);
    editor->timerCallback();
    EXPECT_EQ (editor->freqGraph.slopeIndex, 0);
    EXPECT_EQ (graphRepaints.count, 1);

    processor->monoFreqParam->store (250.0f);
    editor->timerCallback();
    editor->timerCallback();
    EXPECT_FLOAT_EQ (editor->freqGraph.freq, 250.0f);
    EXPECT_EQ (graphRepaints.count, 2);
}

TEST_F (EditorFixture, TimerRepaintsScopeOnlyWhenTheFeedMoved)
{
    auto& scopeRepaints = RepaintCounter::attachTo (editor->scopeView);
    editor->timerCallback();
    editor->timerCallback();
    EXPECT_EQ (scopeRepaints.count, 0);
    EXPECT_EQ (editor->lastScopeCounter, 0);

    processor->scopeUpdateCounter.fetch_add (1);
    editor->timerCallback();
    EXPECT_EQ (scopeRepaints.count, 1);
    EXPECT_EQ (editor->lastScopeCounter, 1);
    editor->timerCallback();
    EXPECT_EQ (scopeRepaints.count, 1);
}

TEST_F (EditorFixture, ReopeningLeavesNothingBehind)
{
    editor->onDeleteClicked(); // a factory preset is current: refused
    EXPECT_EQ (editor->deleteButton.getButtonText(), "USER ONLY");
    for (int i = 0; i < 5; ++i)
    {
        editor.reset();
        editor.reset (new WidenerEditor (*processor));
        EXPECT_EQ (editor->deleteButton.getButtonText(), "DELETE");
        EXPECT_EQ (editor->deleteCountdown, 0);
        EXPECT_FALSE (editor->deleteArmed);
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
    const auto knob = editor->widthKnob.getBounds();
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
    editor->refreshPresetList();
    editor->presetBox.setSelectedItemIndex (16, juce::sendNotificationSync);
    ASSERT_EQ (editor->presetBox.getText(), "My Mix");
    editor->onDeleteClicked();
    ASSERT_EQ (editor->deleteButton.getButtonText(), "SURE?");
    expectMatchesGolden (renderWindow (*editor), "editor-delete-armed");
}
