#include "HostFixture.h"

using namespace VTX;
using namespace VTX::test;

namespace VTX::test::host
{
juce::File& vst3Bundle()
{
    static juce::File bundle;
    return bundle;
}

juce::PluginDescription describeVst3 (const juce::File& bundle)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundle.getFullPathName());
    if (found.isEmpty())
        return {};
    return *found.getFirst();
}

std::unique_ptr<juce::AudioPluginInstance> createVst3Instance (const juce::File& bundle, double sampleRate, int blockSize)
{
    juce::AudioPluginFormatManager manager;
    manager.addFormat (new juce::VST3PluginFormat());
    juce::String error;
    auto instance = manager.createPluginInstance (describeVst3 (bundle), sampleRate, blockSize, error);
    EXPECT_NE (instance, nullptr) << error;
    return instance;
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (auto* p : instance.getParameters())
        if (p->getName (100) == name)
            return p;
    ADD_FAILURE() << "no parameter named " << name;
    return nullptr;
}

void setParameterText (juce::AudioPluginInstance& instance, const juce::String& name, const juce::String& text)
{
    if (auto* p = findParameter (instance, name))
        p->setValueNotifyingHost (p->getValueForText (text));
}

void processInBlocks (juce::AudioPluginInstance& instance, juce::AudioBuffer<float>& buffer, int blockSize)
{
    juce::MidiBuffer midi;
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        const int n = juce::jmin (blockSize, buffer.getNumSamples() - start);
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, n);
        instance.processBlock (block, midi);
    }
}
} // namespace VTX::test::host
