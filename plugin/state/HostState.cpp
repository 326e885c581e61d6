#include "HostState.h"

#include "Parameters.h"
#include "PresetManager.h"
#include "PresetNames.h"
#include "XmlInput.h"

namespace VTX
{
namespace hostState
{
void save (juce::AudioProcessorValueTreeState& apvts, const Comparison& comparison, juce::MemoryBlock& destination)
{
    auto state = apvts.copyState();

    for (auto child : state)
        if (const auto p = params::find (child.getProperty ("id").toString()); p && params::savedAsOff (*p))
            child.setProperty ("value", 0.0, nullptr);

    if (auto xml = state.createXml())
    {
        // After every PARAM, where no reader of an earlier release looks: they read the
        // root's children that carry an "id", and these carry none.
        SlotSettings live { SoundValues::of (apvts), state.getProperty (PresetManager::presetNameProperty).toString(),
                            comparison.presetValues };
        live.writePresetValues (*xml);
        comparison.slots.writeTo (*xml);
        juce::AudioProcessor::copyXmlToBinary (*xml, destination);
    }
}

// xmlFromStateBlock reads the container as the framework's getXmlFromBinary does, and
// also refuses text that is not UTF-8 or whose nesting would overflow the parser's
// stack.
//
// The restored tree is built anew from what the format defines, the preset name and
// one "PARAM" child per parameter, in the order the live tree has them (the framework
// made them sorted by ID); anything else the block carried is dropped, so nothing
// unknown is kept and written back by every later save. Building it by hand also
// keeps the framework's own readers away from the text: ValueTree::fromXml would
// size a binary property from an unchecked "base64:" attribute, and replaceState
// would read each value with a number parser that overflows on a long exponent.
bool restore (juce::AudioProcessorValueTreeState& apvts, const void* data, int sizeInBytes, Comparison& comparison,
              Take take)
{
    const auto xml = xmlFromStateBlock (data, sizeInBytes);

    // Exact tag name: XmlElement::hasTagName ignores letter case, and "params" is not
    // this plug-in's state.
    if (xml == nullptr || xml->getTagName() != apvts.state.getType().toString())
        return false;

    // A name the preset box could not show as an item (too long for a file name, a
    // line break in it) comes back as the name it shows when nothing is selected.
    juce::ValueTree state (apvts.state.getType());
    if (xml->hasAttribute (PresetManager::presetNameProperty))
        state.setProperty (PresetManager::presetNameProperty,
                           presetNames::forRestoring (xml->getStringAttribute (PresetManager::presetNameProperty)), nullptr);

    for (const auto live : apvts.state)
    {
        const auto p = params::find (live.getProperty ("id").toString());
        if (! p)
            continue;

        // The last element that names the parameter counts, whatever its tag, as it
        // did when the framework read the tree itself. A parameter no element names
        // keeps its value, unless earlier releases' states do not hold it (Mono Guard),
        // which then takes its default; one named without a value goes back to its
        // default.
        const juce::XmlElement* element = nullptr;
        for (const auto* child : xml->getChildIterator())
            if (child->compareAttribute ("id", params::id (*p)))
                element = child;
        float value = params::info (*p).defaultWhenUnnamed ? params::info (*p).defaultValue
                                                           : apvts.getRawParameterValue (params::id (*p))->load();
        if (element != nullptr)
            value = element->hasAttribute ("value") ? params::valueFromText (*p, element->getStringAttribute ("value"))
                                                    : params::info (*p).defaultValue;
        if (take == Take::nameOnly)
            value = apvts.getRawParameterValue (params::id (*p))->load();

        state.appendChild (juce::ValueTree ("PARAM", { { "id", params::id (*p) }, { "value", (double) value } }), nullptr);
    }

    apvts.replaceState (state);

    // Each child holds the value its parameter took (limited to the range, on its
    // step), as the tree of an instance that got those values by hand would.
    for (auto child : apvts.state)
        if (const auto p = params::find (child.getProperty ("id").toString()))
            child.setProperty ("value", (double) apvts.getRawParameterValue (params::id (*p))->load(), nullptr);

    const auto restored = SoundValues::of (apvts);
    comparison.presetValues = SlotSettings::readPresetValues (
        *xml, apvts.state.getProperty (PresetManager::presetNameProperty).toString(), restored);
    comparison.slots = CompareSlots::readFrom (*xml, restored);
    return true;
}
} // namespace hostState
} // namespace VTX
