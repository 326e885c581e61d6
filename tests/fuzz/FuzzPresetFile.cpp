// Feeds arbitrary bytes to the user preset reader, as a broken or hostile preset
// file in the preset folder would.
#include "FuzzSupport.h"

#include <cstdint>

using namespace VTX;
using namespace VTX::test;

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static FuzzWorld world;
    auto& presets = world.processor->presetManager;
    presets.userPresetFile ("Fuzz").replaceWithData (data, size);
    presets.loadUserPreset ("Fuzz");
    if (! world.parametersSound())
        __builtin_trap();
    presets.userPresetNames();
    return 0;
}
