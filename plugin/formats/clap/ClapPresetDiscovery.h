#pragma once

#include "Clap12.h"

namespace VTX::clap
{
// The preset discovery factory, for clap_plugin_entry.get_factory under its ID and its
// draft ID: one provider, which lists the factory presets as presets bundled in the
// plug-in (location kind PLUGIN, each loaded by its name as load key) and the user
// presets as files of the preset folder (location kind FILE, file type "hlcp", each
// loaded by its path). The plug-in's preset-load extension (Plugin::loadPreset) loads
// what it lists.
//
// Hosts index on threads of their own, perhaps in a process of their own with no
// instance of the plug-in: nothing here needs an instance, the framework's message
// loop or a window. The factory's calls are thread-safe; each provider is used by one
// thread at a time.
const clap12::clap_preset_discovery_factory_t& presetDiscoveryFactory() noexcept;

// The provider's ID, which hosts may store.
inline constexpr const char* presetProviderId = HALCYRA_CLAP_ID ".presets";
} // namespace VTX::clap
