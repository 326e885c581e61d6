#pragma once

#include <juce_graphics/juce_graphics.h>

namespace VTX
{
// One recessed panel: dark body, a metal rim lit from the top left, a shadow and a
// thin highlight along the top edge.
void paintPanel (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius);
} // namespace VTX
