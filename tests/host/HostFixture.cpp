/*
 * Loads the VST3 bundle through JUCE's hosting, drives the instance's parameters, audio and state,
 * and works out what the factory presets leave behind. State moves in layers: componentState
 * unwraps the host's document to the plug-in's block, paramsOf reads the XML in that block, and
 * restoreComponentState wraps a block for the instance again. The bundle and preset folder are
 * shared statics handed out by reference, so they must be filled before a test reads them. Several
 * helpers record a gtest failure and still return null or empty, so callers have to check the
 * result.
 */
#include "HostFixture.h"

#include <cmath>
#include <cstring>
#include <optional>

#include <gtest/gtest.h>

#include "state/Parameters.h"
#include "state/PresetManager.h"

using namespace VTX;
using namespace VTX::test;

namespace VTX::test::host
{
juce::File& vst3Bundle()
{
    static juce::File bundle;
    return bundle;
}

juce::File& vst3PresetFolder()
{
    static juce::File folder;
    return folder;
}

juce::PluginDescription describeVst3 (const juce::File& bundle)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundle.getFullPathName());
    // A default description, with an empty name, stands for "nothing found"; the describe
    // functions in main test for that.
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
    // EXPECT rather than ASSERT, because ASSERT cannot leave a function that returns a value;
    // after the failure the caller still receives null.
    EXPECT_NE (instance, nullptr) << error;
    return instance;
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& name)
{
    // The first match wins. Names are cut at 100 characters, so a longer one would never match.
    for (auto* p : instance.getParameters())
        if (p->getName (100) == name)
            return p;
    ADD_FAILURE() << "no parameter named " << name;
    return nullptr;
}

void setParameterText (juce::AudioPluginInstance& instance, const juce::String& name, const juce::String& text)
{
    // A missing parameter has already been reported by findParameter, so it is only skipped here.
    // getValueForText gives the normalised value that setValueNotifyingHost expects.
    if (auto* p = findParameter (instance, name))
        p->setValueNotifyingHost (p->getValueForText (text));
}

void processInBlocks (juce::AudioPluginInstance& instance, juce::AudioBuffer<float>& buffer, int blockSize)
{
    juce::MidiBuffer midi;
    // blockSize must be above zero, or start never advances.
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        // The last block may be shorter: 1000 samples in blocks of 512 run as 512 and then 488.
        const int n = juce::jmin (blockSize, buffer.getNumSamples() - start);
        // The block refers to the buffer's own memory from start onwards, so the output replaces
        // the input in place.
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, n);
        instance.processBlock (block, midi);
    }
}
// JUCE's VST3 hosting wraps the plug-in's component and controller states as base64
// children of a "VST3PluginState" document.
juce::MemoryBlock componentState (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock hostState;
    instance.getStateInformation (hostState);
    auto head = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    juce::MemoryBlock component;
    if (head == nullptr || ! head->hasTagName ("VST3PluginState"))
    {
        ADD_FAILURE() << "no VST3PluginState in the host's state";
        return component;
    }
    if (auto* child = head->getChildByName ("IComponent"))
        EXPECT_TRUE (component.fromBase64Encoding (child->getAllSubText()));
    else
        ADD_FAILURE() << "no IComponent state";
    return component;
}

std::unique_ptr<juce::XmlElement> paramsOf (const juce::MemoryBlock& component)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary (component.getData(), (int) component.getSize());
    EXPECT_NE (xml, nullptr);
    if (xml != nullptr)
    {
        EXPECT_EQ (xml->getTagName(), "PARAMS");
    }
    return xml;
}

void restoreComponentState (juce::AudioPluginInstance& instance, const juce::MemoryBlock& component)
{
    // Only the component's child is written; the document carries no controller state.
    juce::XmlElement head ("VST3PluginState");
    head.createNewChildElement ("IComponent")->addTextElement (component.toBase64Encoding());
    juce::MemoryBlock hostState;
    juce::AudioProcessor::copyXmlToBinary (head, hostState);
    instance.setStateInformation (hostState.getData(), (int) hostState.getSize());
}

juce::MemoryBlock handMadeBlock (const juce::String& xmlText)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.write ("VC2!", 4);
    // The length counts the text's UTF-8 bytes without the closing zero. "<PARAMS/>" has 9, so the
    // whole block is 4 + 4 + 9 + 1 = 18 bytes.
    out.writeInt ((int) xmlText.getNumBytesAsUTF8());
    out.write (xmlText.toRawUTF8(), xmlText.getNumBytesAsUTF8());
    out.writeByte (0);
    // Flushing trims the block to the bytes written. It has to happen before the return, since the
    // stream is destroyed only after the result has been made.
    out.flush();
    return block;
}

std::unique_ptr<ParameterHome> afterPresetBox (int index, const std::vector<std::pair<Param, float>>& start)
{
    auto home = std::make_unique<ParameterHome> (params::createLayout());
    // The start values are plain, so each is converted to the normalised range before it is set.
    // They go in before the preset, which then acts on top of them.
    for (auto [param, value] : start)
        if (auto* p = home->apvts.getParameter (params::id (param)))
            p->setValueNotifyingHost (p->convertTo0to1 (value));
    PresetManager presets (home->apvts, juce::File());
    presets.applyFactoryPreset (index);
    return home;
}

juce::StringArray factoryPresetNames()
{
    ParameterHome home (params::createLayout());
    return PresetManager (home.apvts, juce::File()).factoryPresetNames();
}

const std::vector<std::pair<Param, float>>& valuesNoPresetLeaves()
{
    // Computed once and kept, so a failure recorded inside shows up only in the test that calls
    // this first.
    static const auto start = [] {
        std::vector<std::vector<float>> presetValues;
        for (int i = 0; i < factoryPresetNames().size(); ++i)
        {
            // Each preset is applied to a fresh table at its defaults, so a parameter the preset
            // leaves alone counts with its default.
            const auto home = afterPresetBox (i, {});
            auto& preset = presetValues.emplace_back();
            for (const auto& row : params::all())
                preset.push_back (home->apvts.getRawParameterValue (row.id)->load());
        }

        std::vector<std::pair<Param, float>> values;
        for (const auto& row : params::all())
        {
            // The preset values were stored in table order but are read by the enum's value, so
            // the two orders must agree.
            const auto i = (size_t) row.param;
            // A ten-thousandth of the range absorbs float rounding: a range 480 wide allows 0.048.
            const float tolerance = 1.0e-4f * (row.maximum - row.minimum);
            const auto presetsGiving = [&] (float v) {
                int n = 0;
                for (const auto& preset : presetValues)
                    n += std::abs (v - preset[i]) <= tolerance ? 1 : 0;
                return n;
            };
            // Twentieths of the range on the step, off the default: the one the fewest
            // presets give (none, where there is such a value), nearest the lower end.
            std::optional<float> found;
            int fewest = 0;
            for (int k = 0; k <= 20; ++k)
            {
                float v = row.minimum + (row.maximum - row.minimum) * (float) k / 20.0f;
                // Twentieths are rounded to the nearest step; a step of zero leaves them as they
                // are. With a range of 0 to 2 and a step of 1, k = 5 gives 0.5, which becomes 1.
                // The upper limit matters when the step does not divide the range: 0 to 1 in steps
                // of 0.6 would otherwise round up to 1.2.
                if (row.step > 0.0f)
                    v = juce::jmin (row.maximum, row.minimum + row.step * std::round ((v - row.minimum) / row.step));
                if (std::abs (v - row.defaultValue) <= tolerance)
                    continue;
                // The strict comparison keeps the earlier candidate on a tie, which is the lower
                // value.
                if (! found || presetsGiving (v) < fewest)
                {
                    found = v;
                    fewest = presetsGiving (v);
                }
            }
            if (! found)
                ADD_FAILURE() << row.id << ": no value off its default";
            // Falling back to the default keeps one entry for each row even after a failure.
            values.emplace_back (row.param, found.value_or (row.defaultValue));
        }
        return values;
    }();
    return start;
}
juce::AudioBuffer<float> stereoTestSignal (int samples)
{
    constexpr float rate = 48000.0f;
    // The fixed seed makes the noise the same on each call, so separate runs can be compared
    // sample by sample.
    juce::Random random (29);
    juce::AudioBuffer<float> buffer (2, samples);
    for (int i = 0; i < samples; ++i)
    {
        const auto t = (float) i / rate;
        buffer.setSample (0, i, 0.5f * std::sin (juce::MathConstants<float>::twoPi * 110.0f * t) + 0.2f * (random.nextFloat() - 0.5f));
        buffer.setSample (1, i, 0.3f * std::sin (juce::MathConstants<float>::twoPi * 3500.0f * t) + 0.2f * (random.nextFloat() - 0.5f));
    }
    return buffer;
}

Difference firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    // Only the channels and samples both buffers have are compared, so a difference in size is not
    // reported. Channel 0 is searched to its end before channel 1, so "first" goes by channel and
    // then by time.
    for (int ch = 0; ch < juce::jmin (a.getNumChannels(), b.getNumChannels()); ++ch)
        for (int i = 0; i < juce::jmin (a.getNumSamples(), b.getNumSamples()); ++i)
            if (std::memcmp (a.getReadPointer (ch) + i, b.getReadPointer (ch) + i, sizeof (float)) != 0)
                return { ch, i, a.getSample (ch, i), b.getSample (ch, i) };
    return {};
}

float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float largest = 0.0f;
    for (int ch = 0; ch < juce::jmin (a.getNumChannels(), b.getNumChannels()); ++ch)
        for (int i = 0; i < juce::jmin (a.getNumSamples(), b.getNumSamples()); ++i)
            largest = juce::jmax (largest, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));
    return largest;
}

std::ostream& operator<< (std::ostream& os, const Difference& d)
{
    return os << "channel " << d.channel << ", sample " << d.sample << ": " << d.a << " against " << d.b;
}
} // namespace VTX::test::host
