// The library's entry point: one plug-in in the plug-in factory, and its presets in
// the preset discovery factory.
#include "ClapPlugin.h"
#include "ClapPresetDiscovery.h"

#include <cstring>

namespace VTX::clap
{
namespace
{
// The host starts at clap_entry, asks it for a factory by id, and through the plug-in factory
// reads the one descriptor and creates instances. The tables are constant and hold no instance's
// state.
const char* features[] {
    // Hosts read up to the nullptr, so a new feature goes before it.
    CLAP_PLUGIN_FEATURE_AUDIO_EFFECT,
    CLAP_PLUGIN_FEATURE_STEREO,
    CLAP_PLUGIN_FEATURE_UTILITY,
    CLAP_PLUGIN_FEATURE_MASTERING,
    nullptr,
};

const clap_plugin_descriptor_t pluginDescriptor {
    CLAP_VERSION_INIT,
    pluginId,
    JucePlugin_Name,
    JucePlugin_Manufacturer,
    JucePlugin_ManufacturerWebsite,
    "",
    "",
    JucePlugin_VersionString,
    "Stereo width with mono bass and air",
    features,
};

const clap_plugin_factory_t factory {
    [] (const clap_plugin_factory_t*) -> std::uint32_t { return 1; },
    [] (const clap_plugin_factory_t*, std::uint32_t index) { return index == 0 ? &pluginDescriptor : nullptr; },
    [] (const clap_plugin_factory_t*, const clap_host_t* host, const char* id) -> const clap_plugin_t* {
        // The null checks come first because strcmp and the version check read through these
        // pointers.
        if (host == nullptr || id == nullptr || std::strcmp (id, pluginId) != 0 || ! clap_version_is_compatible (host->clap_version))
            return nullptr;
        // No exception may cross into the host's C code: a failed construction becomes nullptr.
        try
        {
            // The host owns the instance from here: its destroy callback deletes the Plugin. The
            // processor is only made later, in init.
            return (new Plugin (host))->clapPlugin();
        }
        catch (...)
        {
            return nullptr;
        }
    },
};
} // namespace

// Lets Plugin's constructor point at the same descriptor the factory lists.
const clap_plugin_descriptor_t& descriptor() noexcept
{
    return pluginDescriptor;
}
} // namespace VTX::clap

extern "C" CLAP_EXPORT const clap_plugin_entry_t clap_entry {
    CLAP_VERSION_INIT,
    [] (const char*) { return true; },
    [] {},
    [] (const char* id) -> const void* {
        if (id == nullptr)
            return nullptr;
        if (std::strcmp (id, CLAP_PLUGIN_FACTORY_ID) == 0)
            return &VTX::clap::factory;
        // Either id gets the same factory.
        if (std::strcmp (id, VTX::clap12::presetDiscoveryFactoryId) == 0
            || std::strcmp (id, VTX::clap12::presetDiscoveryFactoryIdCompat) == 0)
            return &VTX::clap::presetDiscoveryFactory();
        return nullptr;
    },
};
