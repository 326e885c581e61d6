// Feeds arbitrary bytes to setStateInformation, as a corrupt project file would.
#include "FuzzSupport.h"

#include <cstdint>

using namespace VTX;
using namespace VTX::test;

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static FuzzWorld world;
    auto& p = *world.processor;
    p.setStateInformation (data, (int) size);
    if (! world.parametersSound())
        __builtin_trap();

    // Whatever was accepted saves and restores again.
    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    p.setStateInformation (saved.getData(), (int) saved.getSize());
    return 0;
}
