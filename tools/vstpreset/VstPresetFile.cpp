/*
 * Builds the bytes of a VST3 preset in memory. The results of juceComponentClassId and
 * juceComponentState are the two arguments write takes to lay out header, state and chunk list. No
 * state is kept between calls.
 */
#include "VstPresetFile.h"

namespace VTX::vstPresetFile
{
namespace
{
constexpr int classIdLength = 32;

struct Chunk
{
    const char* id;
    juce::int64 offset, size;
};
} // namespace

juce::MemoryBlock write (const juce::String& componentClassId, const juce::MemoryBlock& componentState)
{
    jassert (componentClassId.length() == classIdLength && componentClassId.containsOnly ("0123456789ABCDEF"));

    juce::MemoryBlock file;
    juce::MemoryOutputStream out (file, false);

    out.write ("VST3", 4);
    out.writeInt (1);
    out.write (componentClassId.toRawUTF8(), classIdLength);
    const auto listOffsetPosition = out.getPosition();
    out.writeInt64 (0); // the chunk list's offset, known once the chunks are written

    // Taken before the state is written, while the position is still the header's end: 4 + 4 + 32
    // + 8 = 48. A 100-byte state gives Comp at 48, Cont and the list both at 148.
    const Chunk chunks[] = {
        { "Comp", out.getPosition(), (juce::int64) componentState.getSize() },
        { "Cont", out.getPosition() + (juce::int64) componentState.getSize(), 0 },
    };
    out.write (componentState.getData(), componentState.getSize());

    const auto listOffset = out.getPosition();
    out.write ("List", 4);
    out.writeInt ((int) std::size (chunks));
    for (const auto& chunk : chunks)
    {
        out.write (chunk.id, 4);
        out.writeInt64 (chunk.offset);
        out.writeInt64 (chunk.size);
    }

    out.setPosition (listOffsetPosition);
    out.writeInt64 (listOffset);
    // Cuts the block to the bytes written; the stream may have grown it further.
    out.flush();
    return file;
}

juce::String juceComponentClassId (juce::uint32 manufacturerCode, juce::uint32 pluginCode)
{
    // JuceVST3Component's class ID: 0xABCDEF01, 0x9182FAEB, manufacturer, plug-in.
    const juce::uint32 words[] = { 0xABCDEF01u, 0x9182FAEBu, manufacturerCode, pluginCode };
    juce::String id;
    // Hex conversion drops leading zeros, so 0x1 is padded to 00000001, keeping the 32 characters
    // write requires.
    for (auto word : words)
        id << juce::String::toHexString ((juce::int64) word).paddedLeft ('0', 8).toUpperCase();
    return id;
}

juce::MemoryBlock juceComponentState (const juce::MemoryBlock& processorState)
{
    juce::MemoryBlock state (processorState);
    // true appends after the processor's bytes instead of overwriting them.
    juce::MemoryOutputStream out (state, true);
    out.writeInt64 (0); // the private section's start marker
    out.writeInt64 (0); // the private section's size: nothing in it
    // Written without a terminating zero, so the trailer is 8 + 8 + 15 = 31 bytes.
    out << "JUCEPrivateData";
    out.flush();
    return state;
}
} // namespace VTX::vstPresetFile
