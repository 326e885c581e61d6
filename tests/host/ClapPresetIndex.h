#pragma once

#include "formats/clap/Clap12.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace VTX::test::host
{
// A host's preset indexer, as a host's browser runs it: from the library's entry alone
// (no plug-in instance), the preset discovery factory under `factoryId`, its first
// provider created and initialised, every declaration kept; metadata() reads one
// location as the host's crawl does and keeps what the provider reported.
class ClapPresetIndex
{
public:
    explicit ClapPresetIndex (const juce::File& library, const char* factoryId = clap12::presetDiscoveryFactoryId);
    ~ClapPresetIndex();

    bool ok() const noexcept { return provider != nullptr && initialised; }

    const clap12::clap_preset_discovery_factory_t* factory = nullptr;
    const clap12::clap_preset_discovery_provider_t* provider = nullptr;
    bool initialised = false;

    struct FileType
    {
        std::string name, extension;
    };
    struct Location
    {
        std::uint32_t flags, kind;
        std::string name;
        std::optional<std::string> location;
    };
    std::vector<FileType> fileTypes;
    std::vector<Location> locations;

    // One preset as the receiver heard of it.
    struct Preset
    {
        std::string name;
        std::optional<std::string> loadKey;
        std::vector<std::pair<std::string, std::string>> pluginIds; // abi, id
        std::optional<std::uint32_t> flags;
        std::vector<std::string> creators, features;
        std::optional<std::string> description;
        int callsAfterStop = 0; // receiver calls after begin_preset answered false
    };

    // get_metadata of one location: its answer; the presets and errors reported are
    // kept below. begin_preset answers false from the `stopAt`-th preset on (0: never).
    bool metadata (std::uint32_t kind, const char* location, int stopAt = 0);
    std::vector<Preset> presets;
    std::vector<std::pair<std::int32_t, std::string>> errors; // os_error, message

private:
    clap12::clap_preset_discovery_indexer_t indexer {};
};
} // namespace VTX::test::host
