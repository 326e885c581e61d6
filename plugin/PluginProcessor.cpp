#include "PluginProcessor.h"
#include "state/XmlInput.h"

#include <cmath>

namespace
{
// monoFreq: 20..500 Hz with 120 Hz at the middle of the normalised range.
constexpr float monoFreqMin = 20.0f;
constexpr float monoFreqMax = 500.0f;
constexpr float monoFreqCentre = 120.0f;

float monoFreqFromText (const juce::String& text)
{
    return text.getFloatValue();
}
} // namespace

// Half-hertz steps below 50 Hz, 1 Hz steps up to 200 Hz, 5 Hz steps above.
// std::nearbyint rounds halves to the even neighbour in the default rounding mode.
juce::String WidenerProcessor::monoFreqText (float v)
{
    if (v < 50.0f)
        return juce::String (std::nearbyint (2.0f * v) * 0.5f, 1) + " Hz";
    if (v < 200.0f)
        return juce::String ((int) std::nearbyint (v)) + " Hz";
    return juce::String ((int) std::nearbyint (v / 5.0f) * 5) + " Hz";
}

WidenerProcessor::WidenerProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "PARAMS", createParameterLayout()),
      presetManager (apvts)
{
    bypassParam = apvts.getRawParameterValue ("bypass");
    monoFreqParam = apvts.getRawParameterValue ("monoFreq");
    slopeParam = apvts.getRawParameterValue ("slope");
    widthParam = apvts.getRawParameterValue ("width");
    airParam = apvts.getRawParameterValue ("air");
    outputParam = apvts.getRawParameterValue ("output");
    monoCheckParam = apvts.getRawParameterValue ("monoCheck");
    deltaParam = apvts.getRawParameterValue ("delta");

    for (int i = 0; i < scopeSize; ++i)
    {
        scopeL[(size_t) i].store (0.0f, std::memory_order_relaxed);
        scopeR[(size_t) i].store (0.0f, std::memory_order_relaxed);
    }

    presetManager.applyFactoryPreset (0);
}

WidenerProcessor::~WidenerProcessor() = default;

juce::AudioProcessorValueTreeState::ParameterLayout WidenerProcessor::createParameterLayout()
{
    using namespace juce;

    const float monoFreqSkew = std::log (0.5f)
                               / std::log ((monoFreqCentre - monoFreqMin) / (monoFreqMax - monoFreqMin));

    AudioProcessorValueTreeState::ParameterLayout layout;

    layout.add (std::make_unique<AudioParameterBool> (ParameterID { "bypass", 1 }, "Bypass", false));

    layout.add (std::make_unique<AudioParameterFloat> (
        ParameterID { "monoFreq", 1 }, "Mono Maker",
        NormalisableRange<float> (monoFreqMin, monoFreqMax, 0.0f, monoFreqSkew), monoFreqCentre,
        AudioParameterFloatAttributes()
            .withLabel ("Hz")
            .withStringFromValueFunction ([] (float v, int) { return monoFreqText (v); })
            .withValueFromStringFunction (monoFreqFromText)));

    layout.add (std::make_unique<AudioParameterChoice> (
        ParameterID { "slope", 1 }, "Slope", StringArray { "12 dB/oct", "24 dB/oct", "48 dB/oct" }, 1));

    layout.add (std::make_unique<AudioParameterFloat> (
        ParameterID { "width", 1 }, "Width", NormalisableRange<float> (0.0f, 2.0f, 0.01f), 1.0f));

    layout.add (std::make_unique<AudioParameterFloat> (
        ParameterID { "air", 1 }, "Air", NormalisableRange<float> (0.0f, 1.0f, 0.01f), 0.0f));

    layout.add (std::make_unique<AudioParameterFloat> (
        ParameterID { "output", 1 }, "Output", NormalisableRange<float> (-12.0f, 12.0f, 0.1f), 0.0f,
        AudioParameterFloatAttributes().withLabel ("dB")));

    layout.add (std::make_unique<AudioParameterBool> (ParameterID { "monoCheck", 1 }, "Mono Check", false));
    layout.add (std::make_unique<AudioParameterBool> (ParameterID { "delta", 1 }, "Delta", false));

    return layout;
}

const juce::String WidenerProcessor::getName() const { return "Halcyra"; }

bool WidenerProcessor::isBusesLayoutSupported (const BusesLayout& layout) const
{
    const auto in = layout.inputBuses.isEmpty() ? juce::AudioChannelSet::disabled() : layout.inputBuses.getReference (0);
    const auto out = layout.outputBuses.isEmpty() ? juce::AudioChannelSet::disabled() : layout.outputBuses.getReference (0);

    if (in != out)
        return false;

    return in == juce::AudioChannelSet::stereo() || in == juce::AudioChannelSet::mono();
}

void WidenerProcessor::prepareToPlay (double sampleRate, int)
{
    currentSampleRate = sampleRate;
}

void WidenerProcessor::releaseResources() {}

void WidenerProcessor::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&)
{
    // Audio passes through unchanged.
}

bool WidenerProcessor::acceptsMidi() const { return false; }
bool WidenerProcessor::producesMidi() const { return false; }
double WidenerProcessor::getTailLengthSeconds() const { return 0.1; }

bool WidenerProcessor::hasEditor() const { return true; }

juce::AudioProcessorEditor* WidenerProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

// One program. JUCE's VST3 wrapper publishes a program list as soon as there is one
// program, and VST3 validators reject a list entry without a name, so it is "Default".
int WidenerProcessor::getNumPrograms() { return 1; }
int WidenerProcessor::getCurrentProgram() { return 0; }
void WidenerProcessor::setCurrentProgram (int) {}
const juce::String WidenerProcessor::getProgramName (int) { return "Default"; }
void WidenerProcessor::changeProgramName (int, const juce::String&) {}

// The block is the "PARAMS" tree in JUCE's binary XML container. The monitoring
// switches are stored as off, so a reopened project never starts folded to mono or
// playing only the difference; the running instance keeps them as they are.
void WidenerProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    auto state = apvts.copyState();

    for (auto child : state)
    {
        const auto id = child.getProperty ("id").toString();
        if (id == "monoCheck" || id == "delta")
            child.setProperty ("value", 0.0, nullptr);
    }

    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destination);
}

// Anything that is not a "PARAMS" document in the container leaves the instance as it
// is. VTX::xmlFromStateBlock reads the container as getXmlFromBinary does, and also
// refuses text that is not UTF-8 or whose nesting would overflow the parser's stack.
void WidenerProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto xml = VTX::xmlFromStateBlock (data, sizeInBytes);

    // Exact tag name: XmlElement::hasTagName ignores letter case, and "params" is not
    // this plug-in's state.
    if (xml == nullptr || xml->getTagName() != apvts.state.getType().toString())
        return;

    VTX::removeTextElements (*xml);
    auto state = juce::ValueTree::fromXml (*xml);

    // A "value" of "nan" would reach the parameter (and the audio thread) as NaN, the
    // range does not limit it; it reads as 0 like any other value that is no number.
    for (auto child : state)
        if (child.hasProperty ("value") && std::isnan ((double) child.getProperty ("value")))
            child.setProperty ("value", 0.0, nullptr);

    // A parameter that no child names keeps its value. JUCE 7.0.5 would give it a new
    // child without "value" and so reset it to its default; giving it a child with its
    // current value keeps it where it is (and the tree carries every parameter).
    for (auto* parameter : getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            if (! state.getChildWithProperty ("id", withId->paramID).isValid())
                state.appendChild (juce::ValueTree ("PARAM", { { "id", withId->paramID },
                                                               { "value", (double) apvts.getRawParameterValue (withId->paramID)->load() } }),
                                   nullptr);

    apvts.replaceState (state);
}

juce::AudioProcessorParameter* WidenerProcessor::getBypassParameter() const
{
    return apvts.state.isValid() ? apvts.getParameter ("bypass") : nullptr;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new WidenerProcessor();
}
