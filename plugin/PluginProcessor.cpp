#include "PluginProcessor.h"
#include "PluginEditor.h"
#include "state/XmlInput.h"

#include "dsp/SmoothedTarget.h"

#include <algorithm>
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

// Smoother ramps in seconds.
constexpr double bypassRampSeconds = 0.005;
constexpr double controlRampSeconds = 0.03;
constexpr double switchRampSeconds = 0.02;

// The air split: a fourth-order Linkwitz-Riley split at 5 kHz (two Q 0.70710678 sections).
constexpr double airSplitQ = 0.70710678;
constexpr double airSplitW0TimesRate = 31415.926535897932; // 2 pi x 5000 Hz
// At low rates 5 kHz nears Nyquist and the sections turn unstable; the split then
// sits at 0.45 x the rate instead.
constexpr double airSplitMaxFraction = 0.45;

constexpr float bypassSettled = 0.999f;     // at or above: the dry signal, filters idle
constexpr float crossoverGlideHz = 0.5f;    // smaller moves of Mono Maker keep the coefficients
constexpr float scopePeakThreshold = 1e-4f; // -80 dBFS: quieter blocks do not ask for a repaint
constexpr int scopeBlocksPerUpdate = 8;

int slopeIndexOf (float raw) noexcept
{
    // Truncation clamped to 0..2, written so that no float value can overflow an int.
    return raw >= 2.0f ? 2 : (raw >= 1.0f ? 1 : 0);
}

float switchTarget (float raw) noexcept { return raw > 0.5f ? 1.0f : 0.0f; }

// Steps are taken on a local copy, which the compiler keeps in registers; stepping the
// member itself would send every sample's value through memory.
void fillSmoothed (juce::SmoothedValue<float>& smoother, float* out, int numSamples) noexcept
{
    if (! smoother.isSmoothing())
    {
        std::fill (out, out + numSamples, smoother.getTargetValue());
        return;
    }
    auto local = smoother;
    for (int i = 0; i < numSamples; ++i)
        out[i] = local.getNextValue();
    smoother = local;
}

void advanceSmoothed (juce::SmoothedValue<float>& smoother, int numSamples) noexcept
{
    auto local = smoother;
    for (int i = 0; i < numSamples && local.isSmoothing(); ++i)
        local.getNextValue();
    smoother = local;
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
    // A host that reports no usable rate gets the rate assumed before preparation.
    if (! (std::isfinite (sampleRate) && sampleRate > 0.0))
        sampleRate = 44100.0;
    currentSampleRate = sampleRate;

    const double airW0 = 5000.0 < airSplitMaxFraction * sampleRate
                             ? airSplitW0TimesRate / sampleRate
                             : angularFrequency (sampleRate, airSplitMaxFraction * sampleRate);
    const auto air = makeBiquadPair (airW0, airSplitQ);
    for (auto& section : airLowpass)
    {
        section.setCoefficients (air.lowpass);
        section.reset();
    }
    for (auto& section : airHighpass)
    {
        section.setCoefficients (air.highpass);
        section.reset();
    }

    const auto snap = [sampleRate] (juce::SmoothedValue<float>& smoother, double seconds, float value)
    {
        smoother.reset (sampleRate, seconds);
        smoother.setCurrentAndTargetValue (value);
    };
    snap (bypassSmooth, bypassRampSeconds, bypassParam->load());
    snap (monoFreqSmooth, controlRampSeconds, monoFreqParam->load());
    snap (widthSmooth, controlRampSeconds, widthParam->load());
    snap (airSmooth, controlRampSeconds, airParam->load());
    snap (outputGainSmooth, controlRampSeconds, juce::Decibels::decibelsToGain (outputParam->load()));
    snap (monoCheckSmooth, switchRampSeconds, switchTarget (monoCheckParam->load()));
    snap (deltaSmooth, switchRampSeconds, switchTarget (deltaParam->load()));

    crossover.reset();
    lastCrossoverFreq = -1.0f;
    lastSlopeIndex = -1;

    // The rings, scopeWritePos and correlation keep their contents until the next block.
    scopeSampleCounter = 0;
    scopeIndex = 0;
    corrLL = corrRR = corrLR = 0.0f;
    scopeBlockCount = 0;
    scopeUpdateCounter.store (0, std::memory_order_release);
    corrCoeff = (float) std::exp (-1.0 / (0.3 * sampleRate));
}

void WidenerProcessor::releaseResources() {}

// Real-time contract: no allocation, no lock, no wait; each parameter is read once,
// here at the top of the block, never inside the sample loop.
void WidenerProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    if (buffer.getNumChannels() < 2)
        return;

    setSmoothedTarget (bypassSmooth, bypassParam->load());
    if (! bypassSmooth.isSmoothing() && bypassSmooth.getCurrentValue() >= bypassSettled)
        return; // settled bypass: untouched audio, idle filters, analysis unchanged

    const int slopeIndex = slopeIndexOf (slopeParam->load());
    if (slopeIndex != lastSlopeIndex)
    {
        lastCrossoverFreq = -1.0f;
        lastSlopeIndex = slopeIndex;
    }

    setSmoothedTarget (monoFreqSmooth, monoFreqParam->load());
    setSmoothedTarget (widthSmooth, widthParam->load());
    setSmoothedTarget (airSmooth, airParam->load());
    setSmoothedTarget (outputGainSmooth, juce::Decibels::decibelsToGain (outputParam->load()));
    setSmoothedTarget (monoCheckSmooth, switchTarget (monoCheckParam->load()));
    setSmoothedTarget (deltaSmooth, switchTarget (deltaParam->load()));

    // The crossover keeps one frequency per block: the smoother's value at the end of
    // the previous block. A slope change clears it and loads the new set at once.
    const float f = monoFreqSmooth.getCurrentValue();
    if (lastCrossoverFreq < 0.0f)
    {
        crossover.reset();
        crossover.setup (currentSampleRate, f, slopeIndex);
        lastCrossoverFreq = f;
    }
    else if (std::abs (f - lastCrossoverFreq) > crossoverGlideHz)
    {
        crossover.setup (currentSampleRate, f, slopeIndex);
        lastCrossoverFreq = f;
    }

    const int numSamples = buffer.getNumSamples();
    float* left = buffer.getWritePointer (0);
    float* right = buffer.getWritePointer (1);

    auto& [bypassValues, widthValues, airValues, gainValues, deltaValues, monoCheckValues] = controlValues;
    const ChainControls controls { bypassValues.data(), widthValues.data(), airValues.data(),
                                   gainValues.data(), deltaValues.data(), monoCheckValues.data() };
    ChainTaps taps { 0.0f, corrLL, corrRR, corrLR, corrCoeff };

    chainKernel.load (crossover, airLowpass, airHighpass);
    for (int start = 0; start < numSamples; start += controlRun)
    {
        const int n = std::min (controlRun, numSamples - start);
        // Every smoother steps once per sample, bypassed or not.
        fillSmoothed (bypassSmooth, bypassValues.data(), n);
        fillSmoothed (widthSmooth, widthValues.data(), n);
        fillSmoothed (airSmooth, airValues.data(), n);
        fillSmoothed (outputGainSmooth, gainValues.data(), n);
        fillSmoothed (deltaSmooth, deltaValues.data(), n);
        fillSmoothed (monoCheckSmooth, monoCheckValues.data(), n);

        chainKernel.run (left + start, right + start, n, controls, taps);
        tapScope (left + start, right + start, n);
    }
    chainKernel.store (crossover, airLowpass, airHighpass);

    // Its values matter only at the next block start, but it steps sample by sample
    // like the others so that it lands where they would.
    advanceSmoothed (monoFreqSmooth, numSamples);

    corrLL = taps.corrLL;
    corrRR = taps.corrRR;
    corrLR = taps.corrLR;
    publishAnalysis (taps.peak);
}

// Every 4th sample of the continuous output stream, wherever the host cuts its blocks.
void WidenerProcessor::tapScope (const float* left, const float* right, int numSamples) noexcept
{
    const int first = (int) ((4u - (scopeSampleCounter & 3u)) & 3u);
    for (int i = first; i < numSamples; i += 4)
    {
        scopeL[(size_t) scopeIndex].store (left[i], std::memory_order_relaxed);
        scopeR[(size_t) scopeIndex].store (right[i], std::memory_order_relaxed);
        scopeIndex = (scopeIndex + 1) % scopeSize;
    }
    scopeSampleCounter += (std::uint32_t) numSamples;
}

// Release stores after all ring writes: a reader that acquires scopeWritePos sees the
// points up to it.
void WidenerProcessor::publishAnalysis (float blockPeak) noexcept
{
    scopeWritePos.store (scopeIndex, std::memory_order_release);

    // Outputs near the float limit can overflow the accumulators, which would then
    // never recover; they start again from silence instead.
    if (! (std::isfinite (corrLL) && std::isfinite (corrRR) && std::isfinite (corrLR)))
        corrLL = corrRR = corrLR = 0.0f;

    const float d = std::sqrt (corrLL * corrRR);
    correlation.store (d > 1e-9f ? juce::jlimit (-1.0f, 1.0f, corrLR / d) : 0.0f, std::memory_order_release);

    if (blockPeak > scopePeakThreshold && ++scopeBlockCount >= scopeBlocksPerUpdate)
    {
        scopeBlockCount = 0;
        scopeUpdateCounter.fetch_add (1, std::memory_order_release);
    }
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
    VTX::removeBinaryAttributes (*xml);
    auto state = juce::ValueTree::fromXml (*xml);

    // Every "value" becomes a number read by the plug-in's own parser: replaceState would
    // convert the text with JUCE's, which overflows on a long exponent, and read "nan"
    // as NaN, which the range passes straight through to the audio thread.
    for (auto child : state)
        if (child.hasProperty ("value"))
            child.setProperty ("value", (double) VTX::leadingNumberAsFloat (child.getProperty ("value").toString()), nullptr);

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
