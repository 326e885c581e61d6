#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace VTX::test
{
// A processor that only holds a parameter state for the parameters of a layout; it
// never processes anything. For tests that need parameters without the plug-in.
struct ParameterHome final : juce::AudioProcessor
{
    explicit ParameterHome (juce::AudioProcessorValueTreeState::ParameterLayout layout)
        : apvts (*this, nullptr, "PARAMS", std::move (layout))
    {
    }

    const juce::String getName() const override { return "parameters"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    juce::AudioProcessorValueTreeState apvts;
};
} // namespace VTX::test
