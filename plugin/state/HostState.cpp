#include "HostState.h"

#include "Parameters.h"
#include "XmlInput.h"

#include <cmath>

namespace VTX
{
namespace hostState
{
void save (juce::AudioProcessorValueTreeState& apvts, juce::MemoryBlock& destination)
{
    auto state = apvts.copyState();

    for (auto child : state)
        if (const auto p = params::find (child.getProperty ("id").toString()); p && params::savedAsOff (*p))
            child.setProperty ("value", 0.0, nullptr);

    if (auto xml = state.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, destination);
}

// xmlFromStateBlock reads the container as the framework's getXmlFromBinary does, and
// also refuses text that is not UTF-8 or whose nesting would overflow the parser's
// stack.
bool restore (juce::AudioProcessorValueTreeState& apvts, const void* data, int sizeInBytes)
{
    auto xml = xmlFromStateBlock (data, sizeInBytes);

    // Exact tag name: XmlElement::hasTagName ignores letter case, and "params" is not
    // this plug-in's state.
    if (xml == nullptr || xml->getTagName() != apvts.state.getType().toString())
        return false;

    removeTextElements (*xml);
    auto state = juce::ValueTree::fromXml (*xml);

    // A "value" of "nan" would reach the parameter (and the audio thread) as NaN, the
    // range does not limit it; it reads as 0 like any other value that is no number.
    for (auto child : state)
        if (child.hasProperty ("value") && std::isnan ((double) child.getProperty ("value")))
            child.setProperty ("value", 0.0, nullptr);

    // A parameter that no child names keeps its value. JUCE 7.0.5 would give it a new
    // child without "value" and so reset it to its default; giving it a child with its
    // current value keeps it where it is (and the tree carries every parameter).
    for (const auto& row : params::all())
        if (! state.getChildWithProperty ("id", row.id).isValid())
            state.appendChild (juce::ValueTree ("PARAM", { { "id", row.id },
                                                           { "value", (double) apvts.getRawParameterValue (row.id)->load() } }),
                               nullptr);

    apvts.replaceState (state);
    return true;
}
} // namespace hostState
} // namespace VTX
