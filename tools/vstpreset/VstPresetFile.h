#pragma once

#include <juce_core/juce_core.h>

namespace VTX::vstPresetFile
{
// A VST3 preset file (.vstpreset), as the VST3 SDK's PresetFile writes one for a
// plug-in whose controller keeps no state of its own:
//   "VST3", version 1 (int32), the audio component's class ID as 32 ASCII hex
//   characters, the offset of the chunk list (int64);
//   the component state (chunk "Comp"), then the controller's empty state ("Cont");
//   the chunk list: "List", the entry count (int32), per entry its ID, offset and
//   size (int64 each).
// Numbers are little-endian.
juce::MemoryBlock write (const juce::String& componentClassId, const juce::MemoryBlock& componentState);

// The audio component's class ID of a plug-in built by JUCE 7.0.5's VST3 wrapper, in
// the file's ASCII form: the wrapper's fixed first two words, then the manufacturer
// and plug-in codes, as upper-case hex.
juce::String juceComponentClassId (juce::uint32 manufacturerCode, juce::uint32 pluginCode);

// The component state JUCE 7.0.5's VST3 wrapper hands a host from IComponent::getState,
// built without JUCE_VST3_CAN_REPLACE_VST2: the processor's own state block, then the
// wrapper's trailer, which here carries an empty private section (the plug-in has a
// bypass parameter of its own, so the wrapper stores no bypass value there).
juce::MemoryBlock juceComponentState (const juce::MemoryBlock& processorState);
} // namespace VTX::vstPresetFile
