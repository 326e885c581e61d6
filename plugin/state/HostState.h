#pragma once

#include "CompareSlots.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace VTX
{
// The block a host saves with its project: the parameter state tree ("PARAMS", with
// the "presetName" attribute and one "PARAM" child per parameter holding "id" and the
// denormalised "value") written as XML in the framework's binary container.
namespace hostState
{
// What a state keeps beside the parameters and the preset's name: what the current
// preset set (its "PRESET" element, while the values differ from it) and the A/B
// slots (the "SLOTS" element, while there is anything to keep).
struct Comparison
{
    std::optional<SoundValues> presetValues;
    CompareSlots slots;
};

// What a restore takes from the block: everything, or the preset name (and what the
// comparison keeps) alone where the values come from elsewhere (an LV2 host's control
// ports, which rule over the block a state of theirs carries).
enum class Take
{
    valuesAndName,
    nameOnly
};

// The live tree with the monitoring switches stored as off (the running instance
// keeps them as they are), and `comparison`.
void save (juce::AudioProcessorValueTreeState& apvts, const Comparison& comparison, juce::MemoryBlock& destination);

// Replaces the state with a block saved by save(), and gives what it keeps beside the
// parameters in `comparison` (a block without it gives what the preset's values are
// when they were not changed, and a fresh instance's slots). Anything that is not a
// "PARAMS" document in the container leaves the state and `comparison` exactly as
// they are; returns whether the block was taken.
bool restore (juce::AudioProcessorValueTreeState& apvts, const void* data, int sizeInBytes, Comparison& comparison,
              Take take = Take::valuesAndName);
} // namespace hostState
} // namespace VTX
