#pragma once

#include <juce_core/juce_core.h>

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>

#include <dlfcn.h>

namespace VTX::test::host
{
// The module as a host loads it: dlopen, ModuleEntry, GetPluginFactory ... ModuleExit.
class Vst3Module
{
public:
    explicit Vst3Module (const juce::File& bundle)
    {
        const auto so = bundle.getChildFile ("Contents/" HALCYRA_VST3_ARCH_FOLDER).getChildFile (bundle.getFileNameWithoutExtension() + ".so");
        handle = dlopen (so.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            return;
        using Entry = bool (*) (void*);
        if (auto entry = reinterpret_cast<Entry> (dlsym (handle, "ModuleEntry")))
            entered = entry (handle);
        using GetFactory = Steinberg::IPluginFactory* (*)();
        if (auto get = reinterpret_cast<GetFactory> (dlsym (handle, "GetPluginFactory")))
            factory = get();
    }

    ~Vst3Module()
    {
        if (factory != nullptr)
            factory->release();
        if (entered)
            if (auto exit = reinterpret_cast<bool (*)()> (dlsym (handle, "ModuleExit")))
                exit();
        if (handle != nullptr)
            dlclose (handle);
    }

    Vst3Module (const Vst3Module&) = delete;
    Vst3Module& operator= (const Vst3Module&) = delete;

    void* handle = nullptr;
    bool entered = false;
    Steinberg::IPluginFactory* factory = nullptr;
};
} // namespace VTX::test::host
