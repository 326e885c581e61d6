#pragma once

// What CLAP 1.2 defines beyond the CLAP 1.1 headers the build finds (Debian's
// dpf-source ships 1.1, without tail, remote controls, preset load or preset
// discovery), declared here from the published 1.2 ABI: the IDs, the constants and
// the structures' fields in their order and types, nothing more. This header follows
// CLAP 1.2.0 and nothing later.
//
// Everything is in VTX::clap12, so headers of CLAP 1.2 or later, if the build is ever
// given them, declare their own names beside these without a clash. The sizes and
// offsets asserted below are the natural C layout on the 64-bit Linux targets the
// project builds for (x86-64 and aarch64).
#include <clap/host.h>
#include <clap/plugin.h>
#include <clap/string-sizes.h>

#include <cstddef>
#include <cstdint>

namespace VTX::clap12
{
inline constexpr clap_version_t version { 1, 2, 0 };

//==============================================================================
// Parameters (ext/params.h): an enumerated value, which requires
// CLAP_PARAM_IS_STEPPED; every value from the minimum to the maximum has a non-blank
// text.
inline constexpr std::uint32_t paramIsEnum = 1u << 16;

//==============================================================================
// Universal plug-in ID (universal-plugin-id.h): abi in lower case ("clap"); for CLAP
// the id is the plug-in's CLAP ID.
struct clap_universal_plugin_id_t
{
    const char* abi;
    const char* id;
};

// Seconds since the Unix epoch (timestamp.h).
using clap_timestamp_t = std::uint64_t;
inline constexpr clap_timestamp_t timestampUnknown = 0;

//==============================================================================
// Preset discovery (factory/preset-discovery.h). The factory's calls are
// thread-safe; the provider, the indexer and the receiver are not.
inline constexpr const char presetDiscoveryFactoryId[] = "clap.preset-discovery-factory/2";
// The draft ID, fully compatible, which hosts of the draft still ask for.
inline constexpr const char presetDiscoveryFactoryIdCompat[] = "clap.preset-discovery-factory/draft-2";

// clap_preset_discovery_location_kind
inline constexpr std::uint32_t locationFile = 0;   // a path to a folder or a file
inline constexpr std::uint32_t locationPlugin = 1; // bundled in the plug-in; the location is NULL

// clap_preset_discovery_flags
inline constexpr std::uint32_t isFactoryContent = 1u << 0;
inline constexpr std::uint32_t isUserContent = 1u << 1;
inline constexpr std::uint32_t isDemoContent = 1u << 2;
inline constexpr std::uint32_t isFavorite = 1u << 3;

struct clap_preset_discovery_metadata_receiver_t
{
    void* receiver_data;
    // os_error is 0 where no error of the operating system applies.
    void (CLAP_ABI* on_error) (const clap_preset_discovery_metadata_receiver_t* receiver, std::int32_t os_error,
                               const char* error_message);
    // Before each preset's metadata. For a container (a file of several presets, or
    // the plug-in itself) name and load_key are mandatory, else optional. false: call
    // the receiver no more.
    bool (CLAP_ABI* begin_preset) (const clap_preset_discovery_metadata_receiver_t* receiver, const char* name,
                                   const char* load_key);
    void (CLAP_ABI* add_plugin_id) (const clap_preset_discovery_metadata_receiver_t* receiver,
                                    const clap_universal_plugin_id_t* plugin_id);
    void (CLAP_ABI* set_soundpack_id) (const clap_preset_discovery_metadata_receiver_t* receiver, const char* soundpack_id);
    // Unset, the flags are the location's.
    void (CLAP_ABI* set_flags) (const clap_preset_discovery_metadata_receiver_t* receiver, std::uint32_t flags);
    void (CLAP_ABI* add_creator) (const clap_preset_discovery_metadata_receiver_t* receiver, const char* creator);
    void (CLAP_ABI* set_description) (const clap_preset_discovery_metadata_receiver_t* receiver, const char* description);
    void (CLAP_ABI* set_timestamps) (const clap_preset_discovery_metadata_receiver_t* receiver, clap_timestamp_t creation_time,
                                     clap_timestamp_t modification_time);
    void (CLAP_ABI* add_feature) (const clap_preset_discovery_metadata_receiver_t* receiver, const char* feature);
    void (CLAP_ABI* add_extra_info) (const clap_preset_discovery_metadata_receiver_t* receiver, const char* key,
                                     const char* value);
};

struct clap_preset_discovery_filetype_t
{
    const char* name;
    const char* description;    // optional
    const char* file_extension; // without the dot; empty or NULL matches every file
};

struct clap_preset_discovery_location_t
{
    std::uint32_t flags;
    const char* name;
    std::uint32_t kind;
    const char* location; // NULL for locationPlugin
};

struct clap_preset_discovery_soundpack_t
{
    std::uint32_t flags;
    const char* id;
    const char* name;
    const char* description;  // optional
    const char* homepage_url; // optional
    const char* vendor;       // optional
    const char* image_path;   // optional
    clap_timestamp_t release_timestamp;
};

struct clap_preset_discovery_provider_descriptor_t
{
    clap_version_t clap_version;
    const char* id;
    const char* name;
    const char* vendor; // optional
};

struct clap_preset_discovery_provider_t
{
    const clap_preset_discovery_provider_descriptor_t* desc;
    void* provider_data;
    // Declares the provider's file types, locations and sound packs through the indexer.
    bool (CLAP_ABI* init) (const clap_preset_discovery_provider_t* provider);
    void (CLAP_ABI* destroy) (const clap_preset_discovery_provider_t* provider);
    // Reads one location (a file the host found by a declared file type, or with
    // locationPlugin and a NULL location the presets bundled in the plug-in) and
    // reports each of its presets to the receiver. true on success.
    bool (CLAP_ABI* get_metadata) (const clap_preset_discovery_provider_t* provider, std::uint32_t location_kind,
                                   const char* location, const clap_preset_discovery_metadata_receiver_t* metadata_receiver);
    // Not before init.
    const void* (CLAP_ABI* get_extension) (const clap_preset_discovery_provider_t* provider, const char* extension_id);
};

struct clap_preset_discovery_indexer_t
{
    clap_version_t clap_version;
    const char* name;
    const char* vendor;  // optional
    const char* url;     // optional
    const char* version; // optional
    void* indexer_data;
    // The provider does not call back into the host while inside one of these.
    bool (CLAP_ABI* declare_filetype) (const clap_preset_discovery_indexer_t* indexer,
                                       const clap_preset_discovery_filetype_t* filetype);
    bool (CLAP_ABI* declare_location) (const clap_preset_discovery_indexer_t* indexer,
                                       const clap_preset_discovery_location_t* location);
    bool (CLAP_ABI* declare_soundpack) (const clap_preset_discovery_indexer_t* indexer,
                                        const clap_preset_discovery_soundpack_t* soundpack);
    const void* (CLAP_ABI* get_extension) (const clap_preset_discovery_indexer_t* indexer, const char* extension_id);
};

struct clap_preset_discovery_factory_t
{
    std::uint32_t (CLAP_ABI* count) (const clap_preset_discovery_factory_t* factory);
    // NULL on error; never freed by the host.
    const clap_preset_discovery_provider_descriptor_t* (CLAP_ABI* get_descriptor) (const clap_preset_discovery_factory_t* factory,
                                                                                   std::uint32_t index);
    // Calls nothing of the indexer; the host calls init next, and frees the provider
    // with its destroy.
    const clap_preset_discovery_provider_t* (CLAP_ABI* create) (const clap_preset_discovery_factory_t* factory,
                                                                 const clap_preset_discovery_indexer_t* indexer,
                                                                 const char* provider_id);
};

//==============================================================================
// Preset load (ext/preset-load.h). Main thread, both sides.
inline constexpr const char extPresetLoad[] = "clap.preset-load/2";
inline constexpr const char extPresetLoadCompat[] = "clap.preset-load.draft/2";

struct clap_plugin_preset_load_t
{
    bool (CLAP_ABI* from_location) (const clap_plugin_t* plugin, std::uint32_t location_kind, const char* location,
                                    const char* load_key);
};

struct clap_host_preset_load_t
{
    // After from_location failed; os_error 0 where none applies.
    void (CLAP_ABI* on_error) (const clap_host_t* host, std::uint32_t location_kind, const char* location, const char* load_key,
                               std::int32_t os_error, const char* msg);
    // A preset was loaded; load_key only for a preset of a container, else NULL.
    void (CLAP_ABI* loaded) (const clap_host_t* host, std::uint32_t location_kind, const char* location, const char* load_key);
};

//==============================================================================
// Remote controls (ext/remote-controls.h). Main thread, both sides.
inline constexpr const char extRemoteControls[] = "clap.remote-controls/2";
inline constexpr const char extRemoteControlsCompat[] = "clap.remote-controls.draft/2";

inline constexpr std::uint32_t remoteControlsCount = 8;

struct clap_remote_controls_page_t
{
    char section_name[CLAP_NAME_SIZE];
    clap_id page_id;
    char page_name[CLAP_NAME_SIZE];
    clap_id param_ids[remoteControlsCount]; // CLAP_INVALID_ID in an unused slot
    bool is_for_preset;                     // false for the device's own pages
};

struct clap_plugin_remote_controls_t
{
    std::uint32_t (CLAP_ABI* count) (const clap_plugin_t* plugin);
    bool (CLAP_ABI* get) (const clap_plugin_t* plugin, std::uint32_t page_index, clap_remote_controls_page_t* page);
};

struct clap_host_remote_controls_t
{
    void (CLAP_ABI* changed) (const clap_host_t* host);
    void (CLAP_ABI* suggest_page) (const clap_host_t* host, clap_id page_id);
};

//==============================================================================
// Tail (ext/tail.h): the tail in samples, any value of INT32_MAX or more infinite.
// Main and audio thread; the host's changed is for the audio thread.
inline constexpr const char extTail[] = "clap.tail";

struct clap_plugin_tail_t
{
    std::uint32_t (CLAP_ABI* get) (const clap_plugin_t* plugin);
};

struct clap_host_tail_t
{
    void (CLAP_ABI* changed) (const clap_host_t* host);
};

//==============================================================================
// The layouts, as a C compiler lays these structures out on LP64.
static_assert (sizeof (void*) != 8 || (sizeof (clap_universal_plugin_id_t) == 16));
static_assert (sizeof (void*) != 8 || (sizeof (clap_preset_discovery_metadata_receiver_t) == 88));
static_assert (sizeof (void*) != 8 || (sizeof (clap_preset_discovery_filetype_t) == 24));
static_assert (sizeof (void*) != 8
               || (sizeof (clap_preset_discovery_location_t) == 32 && offsetof (clap_preset_discovery_location_t, name) == 8
                   && offsetof (clap_preset_discovery_location_t, kind) == 16
                   && offsetof (clap_preset_discovery_location_t, location) == 24));
static_assert (sizeof (void*) != 8
               || (sizeof (clap_preset_discovery_soundpack_t) == 64
                   && offsetof (clap_preset_discovery_soundpack_t, release_timestamp) == 56));
static_assert (sizeof (void*) != 8
               || (sizeof (clap_preset_discovery_provider_descriptor_t) == 40
                   && offsetof (clap_preset_discovery_provider_descriptor_t, id) == 16));
static_assert (sizeof (void*) != 8 || (sizeof (clap_preset_discovery_provider_t) == 48));
static_assert (sizeof (void*) != 8
               || (sizeof (clap_preset_discovery_indexer_t) == 88 && offsetof (clap_preset_discovery_indexer_t, name) == 16
                   && offsetof (clap_preset_discovery_indexer_t, indexer_data) == 48
                   && offsetof (clap_preset_discovery_indexer_t, declare_filetype) == 56));
static_assert (sizeof (void*) != 8 || (sizeof (clap_preset_discovery_factory_t) == 24));
static_assert (sizeof (clap_remote_controls_page_t) == 552 && offsetof (clap_remote_controls_page_t, page_id) == 256
               && offsetof (clap_remote_controls_page_t, page_name) == 260
               && offsetof (clap_remote_controls_page_t, param_ids) == 516
               && offsetof (clap_remote_controls_page_t, is_for_preset) == 548);
} // namespace VTX::clap12
