#pragma once

#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "../support/MessagePump.h"
#include "../support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// A processor with its editor, with the preset folder in a temporary XDG home so
// the tests never touch the user's real presets.
class EditorFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        home = halcyra::test::makeTempFolder ("halcyra-editor-home");
        setenv ("XDG_CONFIG_HOME", home.getFullPathName().toRawUTF8(), 1);
        processor = std::make_unique<WidenerProcessor>();
        editor.reset (new WidenerEditor (*processor));
    }

    void TearDown() override
    {
        editor.reset();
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
        halcyra::test::pumpMessages (5);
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
    std::unique_ptr<WidenerProcessor> processor;
    std::unique_ptr<WidenerEditor> editor;
};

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
