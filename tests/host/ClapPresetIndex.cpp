/*
 * Plays the host's side of CLAP preset discovery and records what a provider says. The constructor
 * fills in an indexer, fetches the factory from the library's entry, then creates and initialises
 * its first provider, whose declarations land in the index through the indexer's callbacks. Each
 * metadata() call then hands that provider a temporary receiver, and its callbacks build up the
 * presets and errors lists. The callbacks are lambdas without captures, as C function pointers
 * require, so they find their state through the indexer_data and receiver_data pointers.
 */
#include "ClapPresetIndex.h"
#include "ClapHost.h"

#include <gtest/gtest.h>

#include <cstring>

namespace VTX::test::host
{
namespace
{
ClapPresetIndex& owner (const clap12::clap_preset_discovery_indexer_t* i)
{
    return *static_cast<ClapPresetIndex*> (i->indexer_data);
}

std::optional<std::string> textOrNone (const char* text)
{
    // Keeps NULL apart from an empty string, so a test can tell "no location" or "no load key"
    // from a blank one.
    return text != nullptr ? std::optional<std::string> (text) : std::nullopt;
}

// The receiver's context: the index it reports into.
struct Context
{
    ClapPresetIndex& index;
    // Number of the preset at which begin_preset answers false, counted from 1; 0 or less never
    // stops.
    int stopAt;
    bool stopped = false;
};

Context& context (const clap12::clap_preset_discovery_metadata_receiver_t* r)
{
    return *static_cast<Context*> (r->receiver_data);
}

// The preset now being described, or nullptr (and the call counted) once the receiver
// asked to stop.
ClapPresetIndex::Preset* current (const clap12::clap_preset_discovery_metadata_receiver_t* r)
{
    auto& c = context (r);
    // The list is empty until the first begin_preset, so the check also keeps back() from being
    // called on an empty vector. A call after the stop is counted on the last preset, the one that
    // was refused.
    if (c.stopped || c.index.presets.empty())
    {
        if (! c.index.presets.empty())
            ++c.index.presets.back().callsAfterStop;
        else
            ADD_FAILURE() << "metadata before begin_preset";
        return nullptr;
    }
    return &c.index.presets.back();
}
} // namespace

ClapPresetIndex::ClapPresetIndex (const juce::File& library, const char* factoryId)
{
    // The indexer has to be complete before create and init below, since the provider is given its
    // address and may call back into it.
    indexer.clap_version = clap12::version;
    indexer.name = "halcyra_host";
    indexer.vendor = "Veltrax";
    indexer.url = nullptr;
    indexer.version = nullptr;
    indexer.indexer_data = this;
    indexer.declare_filetype = [] (const clap12::clap_preset_discovery_indexer_t* i, const clap12::clap_preset_discovery_filetype_t* t) {
        owner (i).fileTypes.push_back ({ t->name != nullptr ? t->name : "", t->file_extension != nullptr ? t->file_extension : "" });
        return true;
    };
    indexer.declare_location = [] (const clap12::clap_preset_discovery_indexer_t* i, const clap12::clap_preset_discovery_location_t* l) {
        owner (i).locations.push_back ({ l->flags, l->kind, l->name != nullptr ? l->name : "", textOrNone (l->location) });
        return true;
    };
    indexer.declare_soundpack = [] (const clap12::clap_preset_discovery_indexer_t*, const clap12::clap_preset_discovery_soundpack_t*) {
        return true;
    };
    indexer.get_extension = [] (const clap12::clap_preset_discovery_indexer_t*, const char*) -> const void* { return nullptr; };

    const auto* entry = clapEntry (library);
    if (entry == nullptr)
        return;
    // Stored before the checks that follow, so the factory can be compared even when no provider
    // comes of it. Each early return leaves provider null and ok() false.
    factory = static_cast<const clap12::clap_preset_discovery_factory_t*> (entry->get_factory (factoryId));
    if (factory == nullptr || factory->count (factory) < 1)
        return;
    const auto* descriptor = factory->get_descriptor (factory, 0);
    if (descriptor == nullptr || descriptor->id == nullptr)
        return;
    // A provider whose init fails is kept: ok() is false, but the destructor still destroys it.
    provider = factory->create (factory, &indexer, descriptor->id);
    if (provider != nullptr)
        initialised = provider->init (provider);
}

ClapPresetIndex::~ClapPresetIndex()
{
    if (provider != nullptr)
        provider->destroy (provider);
}

bool ClapPresetIndex::metadata (std::uint32_t kind, const char* location, int stopAtPreset)
{
    // Results are those of the latest call only. fileTypes and locations stay, as they come from
    // the constructor.
    presets.clear();
    errors.clear();
    // Lives on the stack, as does the receiver, so both are valid only until get_metadata returns.
    Context reporting { *this, stopAtPreset };
    clap12::clap_preset_discovery_metadata_receiver_t receiver {};
    receiver.receiver_data = &reporting;
    receiver.on_error = [] (const clap12::clap_preset_discovery_metadata_receiver_t* r, std::int32_t osError, const char* message) {
        context (r).index.errors.emplace_back (osError, message != nullptr ? message : "");
    };
    receiver.begin_preset = [] (const clap12::clap_preset_discovery_metadata_receiver_t* r, const char* name, const char* key) {
        auto& c = context (r);
        if (c.stopped)
        {
            // back() is valid here because stopped is set only after a preset was added.
            ++c.index.presets.back().callsAfterStop;
            return false;
        }
        // Added before the stop check, so the refused preset stays in the list with just its name
        // and load key. With stopAt 3, two presets are accepted, the third is stored and answered
        // false, and the list ends at three.
        c.index.presets.push_back ({ name != nullptr ? name : "", textOrNone (key), {}, {}, {}, {}, {}, 0 });
        if (c.stopAt > 0 && (int) c.index.presets.size() >= c.stopAt)
        {
            c.stopped = true;
            return false;
        }
        return true;
    };
    receiver.add_plugin_id = [] (const clap12::clap_preset_discovery_metadata_receiver_t* r, const clap12::clap_universal_plugin_id_t* id) {
        if (auto* p = current (r))
            p->pluginIds.emplace_back (id->abi, id->id);
    };
    // The value is dropped, but current() still notes a call that comes too early or after the
    // stop.
    receiver.set_soundpack_id = [] (const clap12::clap_preset_discovery_metadata_receiver_t* r, const char*) { current (r); };
    receiver.set_flags = [] (const clap12::clap_preset_discovery_metadata_receiver_t* r, std::uint32_t flags) {
        if (auto* p = current (r))
            p->flags = flags;
    };
    receiver.add_creator = [] (const clap12::clap_preset_discovery_metadata_receiver_t* r, const char* creator) {
        if (auto* p = current (r))
            p->creators.push_back (creator);
    };
    receiver.set_description = [] (const clap12::clap_preset_discovery_metadata_receiver_t* r, const char* text) {
        if (auto* p = current (r))
            p->description = text;
    };
    receiver.set_timestamps = [] (const clap12::clap_preset_discovery_metadata_receiver_t* r, clap12::clap_timestamp_t, clap12::clap_timestamp_t) {
        current (r);
    };
    receiver.add_feature = [] (const clap12::clap_preset_discovery_metadata_receiver_t* r, const char* feature) {
        if (auto* p = current (r))
            p->features.push_back (feature);
    };
    receiver.add_extra_info = [] (const clap12::clap_preset_discovery_metadata_receiver_t* r, const char*, const char*) { current (r); };
    // Uses provider without a check, so callers must have seen ok() return true.
    return provider->get_metadata (provider, kind, location, &receiver);
}
} // namespace VTX::test::host
