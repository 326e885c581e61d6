#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// What a host should find: the parameters the plug-in's own parameter table makes,
// built here in a processor of their own (the table itself is checked against the
// product's list by the unit tests). The host tests compare what JUCE's VST3 and LV2
// hosting see of the built bundles with these.
namespace VTX::test::host
{
// The table's parameters at their defaults, in host order.
const juce::Array<juce::AudioProcessorParameter*>& expectedParameters();
} // namespace VTX::test::host
