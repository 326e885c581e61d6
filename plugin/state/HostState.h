#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace VTX
{
// The block a host saves with its project: the parameter state tree ("PARAMS", with
// the "presetName" attribute and one "PARAM" child per parameter holding "id" and the
// denormalised "value") written as XML in the framework's binary container.
namespace hostState
{
// The live tree with the monitoring switches stored as off; the running instance
// keeps them as they are.
void save (juce::AudioProcessorValueTreeState& apvts, juce::MemoryBlock& destination);

// What a restore takes from the block: everything, or the preset name alone where the
// values come from elsewhere (an LV2 host's control ports, which rule over the block
// a state of theirs carries).
enum class Take
{
    valuesAndName,
    nameOnly
};

// Replaces the state with a block saved by save(). Anything that is not a "PARAMS"
// document in the container leaves the state exactly as it is; returns whether the
// block was taken.
bool restore (juce::AudioProcessorValueTreeState& apvts, const void* data, int sizeInBytes,
              Take take = Take::valuesAndName);
} // namespace hostState
} // namespace VTX
