#pragma once

#include "dsp/AnalysisFeed.h"
#include "dsp/ChainControls.h"
#include "dsp/SignalChain.h"
#include "state/EditSession.h"
#include "state/HostState.h"
#include "state/PresetManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

namespace VTX
{
// The plug-in instance as the host sees it: identity, buses, programs, the parameters,
// the state, the editor. The sound itself is the signal chain's, which this class
// hands each block with the parameters read once.
class WidenerProcessor : public juce::AudioProcessor
{
public:
    WidenerProcessor();
    ~WidenerProcessor() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    const juce::String getName() const override;
    bool isBusesLayoutSupported (const BusesLayout& layout) const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    bool acceptsMidi() const override;
    bool producesMidi() const override;
    double getTailLengthSeconds() const override;

    bool hasEditor() const override;
    juce::AudioProcessorEditor* createEditor() override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    juce::AudioProcessorParameter* getBypassParameter() const override;

    // setStateInformation's answer for the clients that can pass it on to a host:
    // whether the block was taken (anything else restores nothing). With
    // hostState::Take::nameOnly only its preset name is taken.
    bool restoreState (const void* data, int sizeInBytes, hostState::Take take = hostState::Take::valuesAndName);

    // The entry points of the format clients the project writes itself (LV2, CLAP),
    // which hold the parameter values the host sees and hand them in with every call.
    // They mean what prepareToPlay, processBlock on two channels and a fresh start of
    // the sound mean; processChain and resetChain follow the audio thread's rules.
    void prepareChain (double sampleRate, const ChainInputs& values);
    void processChain (float* left, float* right, int numSamples, const ChainInputs& values) noexcept;
    void resetChain (const ChainInputs& values) noexcept;
    // For a client that lets its host stop calling it on silence (CLAP's sleep): whether
    // the chain has come to rest (SignalChain::isAtRest), and the sound's memory cleared
    // for the sound that wakes it, the meters running on.
    bool isChainAtRest() const noexcept { return chain.isAtRest(); }
    void restartChainSound (const ChainInputs& values) noexcept { chain.restartSound (values); }

    // What the audio thread publishes for the editor.
    const AnalysisFeed& analysisFeed() const noexcept { return feed; }

    juce::AudioProcessorValueTreeState apvts;
    PresetManager presetManager;
    // The A/B slots and the undo history (message thread).
    EditSession edits { apvts, presetManager };

private:
    // The parameters' values as the audio thread reads them, once per block.
    ChainInputs readParameters() const noexcept;

    AnalysisFeed feed;
    SignalChain chain { feed };

    // The live denormalised value of each parameter, in the order of Param,
    // fetched once in the constructor: the only way the audio thread reads parameters.
    std::array<std::atomic<float>*, numParams> rawValues {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WidenerProcessor)
};
} // namespace VTX
