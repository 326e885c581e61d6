/*
 * Builds the two value-text rules from plain functions, each a triple that shows a value, reads a
 * text and tells whether a text holds a value.
 */
#include "KnobTexts.h"

#include "state/XmlInput.h"

#include <cmath>

namespace VTX::knobTexts
{
namespace
{
juce::String showPercent (const ParameterInfo&, float value)
{
    return juce::String ((int) std::nearbyint ((double) value * 100.0)) + " %";
}

float readPercent (const ParameterInfo&, const juce::String& text)
{
    return (float) (leadingNumber (text) / 100.0);
}

bool holdsNumber (const ParameterInfo&, const juce::String& text)
{
    return startsWithNumber (text);
}

juce::String showSignedDecibels (const ParameterInfo&, float value)
{
    // The threshold follows the single decimal shown: 0.04 gives "0.0 dB" without a plus, 0.06
    // gives "+0.1 dB"; a negative value brings its own minus.
    return ((double) value > 0.05 ? "+" : "") + juce::String ((double) value, 1) + " dB";
}

float readAsTheHost (const ParameterInfo& row, const juce::String& text)
{
    return params::textToValue (row.param, text);
}

bool holdsAsTheHost (const ParameterInfo& row, const juce::String& text)
{
    return params::readsAsValue (row.param, text);
}
} // namespace

const ValueText percent { showPercent, readPercent, holdsNumber };
const ValueText signedDecibels { showSignedDecibels, readAsTheHost, holdsAsTheHost };
} // namespace VTX::knobTexts
