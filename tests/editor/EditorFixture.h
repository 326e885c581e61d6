#pragma once

#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "ui/PresetBar.h"
#include "../support/MessagePump.h"
#include "../support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// What the editor tests may read of the window beyond its components: the layout
// rectangles that paint uses and the last scope counter the timer saw.
namespace VTX
{
struct WidenerEditorTestPeer
{
    struct Areas
    {
        juce::Rectangle<int> header, preset, graph, scope, knob, footer;
    };

    static Areas areas (const WidenerEditor& e)
    {
        return { e.headerArea, e.presetArea, e.graphPanel, e.scopePanel, e.knobPanel, e.footerArea };
    }

    static int lastScopeCounter (const WidenerEditor& e) { return e.lastScopeCounter; }
};
} // namespace VTX

using VTX::WidenerEditorTestPeer;

inline juce::Component* findDescendant (juce::Component& root, const juce::String& id)
{
    for (auto* child : root.getChildren())
    {
        if (child->getComponentID() == id)
            return child;
        if (auto* found = findDescendant (*child, id))
            return found;
    }
    return nullptr;
}

// The descendant of `root` with the component ID `id`, as a T; a test that asks for
// one that is not there fails with the exception.
template <typename T = juce::Component>
T& findById (juce::Component& root, const juce::String& id)
{
    if (auto* found = dynamic_cast<T*> (findDescendant (root, id)))
        return *found;
    throw std::out_of_range ("no component \"" + id.toStdString() + "\" of that type");
}

// A processor, with the preset folder in a temporary XDG home so the tests never
// touch the user's real presets.
class ProcessorFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        home = VTX::test::makeTempFolder ("halcyra-editor-home");
        setenv ("XDG_CONFIG_HOME", home.getFullPathName().toRawUTF8(), 1);
        processor = std::make_unique<VTX::WidenerProcessor>();
    }

    void TearDown() override
    {
        processor.reset();
        home.deleteRecursively();
    }

    void setParameter (const char* id, float plainValue)
    {
        auto* p = processor->apvts.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
        flushParameterCallbacks();
    }

    // Attachments hear of parameter changes asynchronously on the message thread.
    static void flushParameterCallbacks()
    {
        VTX::test::pumpMessages (5);
    }

    juce::File presetDir() const { return processor->presetManager.presetDir; }

    // Blocks of noise through the processor, as a host's audio thread plays them.
    void playLoudBlocks (int blocks)
    {
        processor->prepareToPlay (48000.0, 512);
        juce::Random random (1);
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        for (int b = 0; b < blocks; ++b)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 512; ++i)
                    buffer.setSample (ch, i, random.nextFloat() - 0.5f);
            processor->processBlock (buffer, midi);
        }
    }

    juce::File home;
    std::unique_ptr<VTX::WidenerProcessor> processor;
};

// The processor with its editor.
class EditorFixture : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        ProcessorFixture::SetUp();
        editor.reset (new VTX::WidenerEditor (*processor));
    }

    void TearDown() override
    {
        editor.reset();
        ProcessorFixture::TearDown();
    }

    template <typename T = juce::Component>
    T& child (const juce::String& id)
    {
        return findById<T> (*editor, id);
    }

    // A child's bounds in the window's coordinates.
    juce::Rectangle<int> boundsInWindow (const juce::String& id)
    {
        auto& c = child (id);
        return editor->getLocalArea (&c, c.getLocalBounds());
    }

    std::unique_ptr<VTX::WidenerEditor> editor;
};

// Where the tests leave pictures for a person to look at: the test's build folder.
inline juce::File testOutputFolder()
{
    return juce::File (HALCYRA_EDITOR_TEST_OUTPUT_DIR);
}

inline bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream stream (file);
    return stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream);
}

// The whole window painted by JUCE's software renderer, without alpha (the window
// paints every pixel opaque, and a PNG round trip of RGB pixels is exact).
inline juce::Image renderWindow (juce::Component& window)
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
inline void expectMatchesGolden (const juce::Image& rendered, const char* name)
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

// What a combo box shows: its item's text, or its text for "nothing selected".
inline juce::String shownText (const juce::ComboBox& box)
{
    return box.getSelectedId() == 0 ? box.getTextWhenNothingSelected() : box.getText();
}

// Records the gestures and value changes a parameter reports to its listeners.
struct GestureRecorder : private juce::AudioProcessorParameter::Listener
{
    explicit GestureRecorder (juce::AudioProcessorParameter& p) : param (p) { param.addListener (this); }
    ~GestureRecorder() override { param.removeListener (this); }

    void parameterValueChanged (int, float) override { events.push_back ("value"); }
    void parameterGestureChanged (int, bool starting) override
    {
        events.push_back (starting ? "begin" : "end");
        (starting ? begins : ends)++;
    }

    juce::AudioProcessorParameter& param;
    std::vector<std::string> events;
    int begins = 0, ends = 0;
};

// Counts the repaint requests of one component: the component owns it as its cached
// image, which the framework tells of every repaint before anything reaches a screen.
struct RepaintCounter : juce::CachedComponentImage
{
    static RepaintCounter& attachTo (juce::Component& c)
    {
        auto* counter = new RepaintCounter();
        c.setCachedComponentImage (counter);
        counter->count = 0; // installing the image repaints once
        return *counter;
    }

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { ++count; return true; }
    bool invalidate (const juce::Rectangle<int>&) override { ++count; return true; }
    void releaseResources() override {}

    int count = 0;
};
