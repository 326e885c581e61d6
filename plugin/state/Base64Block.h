#pragma once

#include <juce_core/juce_core.h>

// JUCE's base64 text of a memory block, "<size>.<characters>" as
// juce::MemoryBlock::toBase64Encoding writes it (its own alphabet, six bits a
// character, least significant bits first). The LV2 edition stores the plug-in's state
// block in this form, as every release has. MemoryBlock::fromBase64Encoding would size
// the block from the prefix without a check: "-1." or "9000000000000000000." asks for
// more memory than exists, and the std::bad_alloc ends the host. The LV2 edition reads
// it with this decoder instead.
namespace VTX
{
// Decodes `text` into `block` when it is a block's base64 text: a size of decimal
// digits alone, a '.', then only characters of the alphabet, at least as many as
// that size needs (4 for every 3 bytes); characters past those are ignored, as
// JUCE ignores them. The size is at most what a block handed to
// setStateInformation can hold (2^31 - 1 bytes). Anything else returns false and
// leaves `block` unchanged.
bool decodeBase64Block (juce::StringRef text, juce::MemoryBlock& block);
} // namespace VTX
