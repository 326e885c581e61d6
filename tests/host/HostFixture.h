#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "../support/ParameterHome.h"
#include "dsp/ChainControls.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace VTX::test::host
{
// The bundle under test, set once by main from --bundle= or $HALCYRA_VST3.
juce::File& vst3Bundle();

// The folder of the generated factory .vstpreset files, set once by main from
// --vst3-presets=; empty when not given.
juce::File& vst3PresetFolder();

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

// The plug-in's component state as JUCE's VST3 hosting keeps it in the instance's state:
// the plug-in's own block ("VC2!" container), followed by the wrapper's private-data
// trailer.
juce::MemoryBlock componentState (juce::AudioPluginInstance& instance);

// The "PARAMS" document inside a component state (the container's length field ends
// it before the trailer).
std::unique_ptr<juce::XmlElement> paramsOf (const juce::MemoryBlock& component);

// Hands a component state to the instance as a host restoring a project does.
void restoreComponentState (juce::AudioPluginInstance& instance, const juce::MemoryBlock& component);

// A state block written by hand: the XML text in the container.
juce::MemoryBlock handMadeBlock (const juce::String& xmlText);

// What the editor's preset box leaves after choosing factory preset `index` from
// parameters holding the plain values `start` (the others at their defaults): the
// plug-in's own preset code on a parameter state of its own.
std::unique_ptr<ParameterHome> afterPresetBox (int index, const std::vector<std::pair<Param, float>>& start);

// The factory presets' names, in the preset box's order.
juce::StringArray factoryPresetNames();

// A start that no factory preset leaves, for every parameter of the table in its
// order: each value off its default and, where it has one, on a value no factory
// preset gives it (else on the one the fewest give): the switches on, a number on its
// step. Plain values.
const std::vector<std::pair<Param, float>>& valuesNoPresetLeaves();

// Two seconds' worth of test signal at 48 kHz or less: different material on each side
// (a low tone on the left, a high one on the right, noise on both), so a channel swap
// or a fold to mono shows.
juce::AudioBuffer<float> stereoTestSignal (int samples);

// The first sample whose bits differ between two buffers (channel -1 when none does),
// with both values for the message.
struct Difference
{
    int channel = -1, sample = -1;
    float a = 0, b = 0;
};
Difference firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b);
std::ostream& operator<< (std::ostream& os, const Difference& d);
// The largest difference between two buffers' samples.
float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b);

// Runs a buffer through an instance in blocks of blockSize samples.
void processInBlocks (juce::AudioPluginInstance& instance, juce::AudioBuffer<float>& buffer, int blockSize);
} // namespace VTX::test::host
