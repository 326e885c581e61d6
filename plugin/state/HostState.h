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

// Replaces the state with a block saved by save(). Anything that is not a "PARAMS"
// document in the container leaves the state exactly as it is; returns whether the
// block was taken.
bool restore (juce::AudioProcessorValueTreeState& apvts, const void* data, int sizeInBytes);
} // namespace hostState
} // namespace VTX
