#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstring>

// How the state fuzzer turns its input into a block for setStateInformation, shared
// with the test that replays kept inputs. An input that starts with the container's
// magic "VC2!" is a whole block and goes in as it is, so broken lengths, missing
// zero bytes and truncated blocks stay reachable. Any other input is the XML text:
// it goes in wrapped in a container with its own length and a closing zero byte, so
// the fuzzer spends its mutations on the XML instead of rediscovering the
// container's length with every one.
namespace fuzzinput
{
inline juce::MemoryBlock stateBlockFor (const void* data, size_t size)
{
    constexpr char magic[] = "VC2!";

    if (size >= 4 && std::memcmp (data, magic, 4) == 0)
        return juce::MemoryBlock (data, size);

    juce::MemoryOutputStream out;
    out.write (magic, 4);
    out.writeInt ((int) (std::uint32_t) size);
    out.write (data, size);
    out.writeByte (0);
    return out.getMemoryBlock();
}
} // namespace fuzzinput
