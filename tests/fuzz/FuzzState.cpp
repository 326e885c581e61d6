// Feeds setStateInformation what a corrupt project file would: whole container blocks,
// or XML text in a well-formed container (see StateInput.h).
#include "FuzzSupport.h"
#include "StateInput.h"

#include <cstdint>

using namespace VTX;
using namespace VTX::test;

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static FuzzWorld world;
    auto& p = *world.processor;
    const auto block = fuzzinput::stateBlockFor (data, size);
    p.setStateInformation (block.getData(), (int) block.getSize());
    if (! world.parametersSound())
        __builtin_trap();

    // Whatever was accepted saves and restores again.
    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    p.setStateInformation (saved.getData(), (int) saved.getSize());
    return 0;
}
