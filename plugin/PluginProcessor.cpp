#include "PluginProcessor.h"
#include "PluginEditor.h"

#include "state/Parameters.h"

namespace VTX
{
WidenerProcessor::WidenerProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "PARAMS", createParameterLayout()),
      presetManager (apvts)
{
    for (const auto& row : params::all())
        rawValues[(size_t) row.param] = apvts.getRawParameterValue (row.id);

    presetManager.applyFactoryPreset (0);
    edits.start();
    // The slots are kept in the state, though no parameter shows them.
    edits.onSlotsChanged = [this] { updateHostDisplay (ChangeDetails().withNonParameterStateChanged (true)); };
}

WidenerProcessor::~WidenerProcessor() = default;

juce::AudioProcessorValueTreeState::ParameterLayout WidenerProcessor::createParameterLayout()
{
    return params::createLayout();
}

const juce::String WidenerProcessor::getName() const { return "Halcyra"; }

// Stereo in and out, or mono in and out; nothing else.
bool WidenerProcessor::isBusesLayoutSupported (const BusesLayout& layout) const
{
    const auto in = layout.inputBuses.isEmpty() ? juce::AudioChannelSet::disabled() : layout.inputBuses.getReference (0);
    const auto out = layout.outputBuses.isEmpty() ? juce::AudioChannelSet::disabled() : layout.outputBuses.getReference (0);

    if (in != out)
        return false;

    return in == juce::AudioChannelSet::stereo() || in == juce::AudioChannelSet::mono();
}

ChainInputs WidenerProcessor::readParameters() const noexcept
{
    ChainInputs inputs;
    for (size_t i = 0; i < numParams; ++i)
        inputs.values[i] = rawValues[i]->load();
    return inputs;
}

void WidenerProcessor::prepareToPlay (double sampleRate, int)
{
    prepareChain (sampleRate, readParameters());
}

void WidenerProcessor::prepareChain (double sampleRate, const ChainInputs& values)
{
    chain.prepare (sampleRate, values);
}

void WidenerProcessor::resetChain (const ChainInputs& values) noexcept
{
    chain.reset (values);
}

void WidenerProcessor::releaseResources() {}

// Real-time contract: no allocation, no lock, no wait; each parameter is read once,
// here at the top of the block, never inside the sample loop.
void WidenerProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    // A mono (or empty) buffer passes through untouched; channels past the second too.
    if (buffer.getNumChannels() < 2)
        return;

    processChain (buffer.getWritePointer (0), buffer.getWritePointer (1), buffer.getNumSamples(), readParameters());
}

void WidenerProcessor::processChain (float* left, float* right, int numSamples, const ChainInputs& values) noexcept
{
    chain.process (left, right, numSamples, values);
}

bool WidenerProcessor::acceptsMidi() const { return false; }
bool WidenerProcessor::producesMidi() const { return false; }
double WidenerProcessor::getTailLengthSeconds() const { return 0.1; }

bool WidenerProcessor::hasEditor() const { return true; }

juce::AudioProcessorEditor* WidenerProcessor::createEditor()
{
    return new WidenerEditor (*this);
}

// One program. JUCE's VST3 wrapper publishes a program list as soon as there is one
// program, and VST3 validators reject a list entry without a name, so it is "Default".
int WidenerProcessor::getNumPrograms() { return 1; }
int WidenerProcessor::getCurrentProgram() { return 0; }
void WidenerProcessor::setCurrentProgram (int) {}
const juce::String WidenerProcessor::getProgramName (int) { return "Default"; }
void WidenerProcessor::changeProgramName (int, const juce::String&) {}

void WidenerProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    hostState::save (apvts, edits.savedComparison(), destination);
}

void WidenerProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    restoreState (data, sizeInBytes);
}

bool WidenerProcessor::restoreState (const void* data, int sizeInBytes, hostState::Take take)
{
    const EditSession::ScopedRestore oneStep (edits);
    hostState::Comparison restored;
    if (! hostState::restore (apvts, data, sizeInBytes, restored, take))
        return false;
    edits.takeRestored (restored);
    return true;
}

juce::AudioProcessorParameter* WidenerProcessor::getBypassParameter() const
{
    return apvts.getParameter (params::id (Param::bypass));
}
} // namespace VTX

// The framework's factory hook, called by the VST3 and LV2 wrappers for each new instance.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VTX::WidenerProcessor();
}
