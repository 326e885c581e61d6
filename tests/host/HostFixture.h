#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <memory>

namespace VTX::test::host
{
// The bundle under test, set once by main from --bundle= or $HALCYRA_VST3.
juce::File& vst3Bundle();

// Finds the plug-in's description in the bundle, as a host's scan does.
juce::PluginDescription describeVst3 (const juce::File& bundle);

// Creates an instance through JUCE's VST3 hosting, as a DAW inserts the plug-in.
std::unique_ptr<juce::AudioPluginInstance> createVst3Instance (const juce::File& bundle,
                                                              double sampleRate = 48000.0,
                                                              int blockSize = 512);

// Finds a hosted parameter by its display name.
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& name);

// Sets a hosted parameter to a plain value through its own text parsing.
void setParameterText (juce::AudioPluginInstance& instance, const juce::String& name, const juce::String& text);

// Runs a buffer through an instance in blocks of blockSize samples.
void processInBlocks (juce::AudioPluginInstance& instance, juce::AudioBuffer<float>& buffer, int blockSize);
} // namespace VTX::test::host
