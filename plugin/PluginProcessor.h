#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "dsp/ChainKernel.h"
#include "dsp/StereoCrossover.h"
#include "state/PresetManager.h"

#include <array>
#include <atomic>
#include <cstdint>

// The plug-in instance as the host sees it: identity, buses, programs, the eight
// parameters and the audio callback.
class WidenerProcessor : public juce::AudioProcessor
{
public:
    WidenerProcessor();
    ~WidenerProcessor() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    // The value text of monoFreq, as hosts and the MONO MAKER knob show it.
    static juce::String monoFreqText (float hertz);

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

    juce::AudioProcessorValueTreeState apvts;
    PresetManager presetManager;

    // Analysis feed: written by the audio thread at the end of each processed block,
    // read lock-free by the editor. The newest point is at (scopeWritePos - 1) mod scopeSize.
    static constexpr int scopeSize = 1024;
    std::array<std::atomic<float>, scopeSize> scopeL;
    std::array<std::atomic<float>, scopeSize> scopeR;
    std::atomic<int> scopeWritePos { 0 };
    std::atomic<float> correlation { 0.0f };
    std::atomic<int> scopeUpdateCounter { 0 };

    // Live denormalised parameter values; the only way the audio thread reads parameters.
    std::atomic<float>* bypassParam = nullptr;
    std::atomic<float>* monoFreqParam = nullptr;
    std::atomic<float>* slopeParam = nullptr;
    std::atomic<float>* widthParam = nullptr;
    std::atomic<float>* airParam = nullptr;
    std::atomic<float>* outputParam = nullptr;
    std::atomic<float>* monoCheckParam = nullptr;
    std::atomic<float>* deltaParam = nullptr;

private:
    // Signal chain: audio thread only (prepareToPlay never overlaps processBlock).
    double currentSampleRate = 44100.0;
    StereoCrossover crossover;
    float lastCrossoverFreq = -1.0f; // frequency of the last crossover setup; -1 = set up at once
    int lastSlopeIndex = -1;
    AirSections airLowpass;  // 5 kHz low-pass: left first, left second, right first, right second
    AirSections airHighpass; // 5 kHz high-pass, same order
    juce::SmoothedValue<float> bypassSmooth;     // 5 ms
    juce::SmoothedValue<float> monoFreqSmooth;   // 30 ms, Hz
    juce::SmoothedValue<float> widthSmooth;      // 30 ms
    juce::SmoothedValue<float> airSmooth;        // 30 ms
    juce::SmoothedValue<float> outputGainSmooth; // 30 ms, linear gain
    juce::SmoothedValue<float> monoCheckSmooth;  // 20 ms
    juce::SmoothedValue<float> deltaSmooth;      // 20 ms

    // Analysis feed, writer side: audio thread only.
    int scopeIndex = 0;
    std::uint32_t scopeSampleCounter = 0; // only its value modulo 4 matters
    float corrLL = 0.0f, corrRR = 0.0f, corrLR = 0.0f;
    float corrCoeff = 0.999f; // pole of the 300 ms correlation smoothers
    int scopeBlockCount = 0;

    // The sample loop's SIMD renderer and the per-sample control values it reads,
    // filled in runs of controlRun samples so no block size needs more memory.
    static constexpr int controlRun = 256;
    ChainKernel chainKernel;
    std::array<std::array<float, controlRun>, 6> controlValues {};

    void tapScope (const float* left, const float* right, int numSamples) noexcept;
    void publishAnalysis (float blockPeak) noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WidenerProcessor)
};
