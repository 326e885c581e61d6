#include "ExpectedParameters.h"

#include "state/Parameters.h"

namespace VTX::test::host
{
namespace
{
// Only a home for the parameter state; it never processes anything.
struct TableProcessor final : juce::AudioProcessor
{
    TableProcessor() : apvts (*this, nullptr, "PARAMS", params::createLayout()) {}

    const juce::String getName() const override { return "table"; }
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
} // namespace

const juce::Array<juce::AudioProcessorParameter*>& expectedParameters()
{
    static TableProcessor table;
    return table.getParameters();
}
} // namespace VTX::test::host
