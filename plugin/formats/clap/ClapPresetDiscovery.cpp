#include "ClapPresetDiscovery.h"

#include "ClapPlugin.h"
#include "state/Parameters.h"
#include "state/PresetManager.h"
#include "state/XmlInput.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace VTX::clap
{
namespace
{
using namespace clap12;

const clap_preset_discovery_provider_descriptor_t providerDescriptor {
    version,
    presetProviderId,
    JucePlugin_Name " presets",
    JucePlugin_Manufacturer,
};

const clap_universal_plugin_id_t thisPlugin { "clap", pluginId };

constexpr const char* fileTypeExtension = "hlcp"; // PresetManager::fileExtension without its dot
static_assert (std::char_traits<char>::length (PresetManager::fileExtension) == 5);

// What a factory preset sets, as its line in a host's browser: "Mono Maker 300 Hz,
// Slope 48 dB/oct, Width 0.60". Made once, on the first thread that asks.
const std::vector<std::string>& factoryDescriptions()
{
    static const std::vector<std::string> descriptions = [] {
        std::vector<std::string> texts;
        for (const auto& preset : PresetManager::factory())
        {
            juce::StringArray parts;
            for (const auto& [param, value] : preset.values)
                parts.add (juce::String (params::info (param).name) + " " + params::valueToTextWithUnit (param, value));
            texts.push_back ((parts.isEmpty() ? juce::String ("Every parameter at its default") : parts.joinIntoString (", "))
                                 .toStdString());
        }
        return texts;
    }();
    return descriptions;
}

// The receiver's calls, each only where the host gave it.
struct Receiver
{
    const clap_preset_discovery_metadata_receiver_t& r;

    void error (int osError, const juce::String& message) const
    {
        if (r.on_error != nullptr)
            r.on_error (&r, osError, message.toRawUTF8());
    }

    bool begin (const char* name, const char* loadKey) const { return r.begin_preset (&r, name, loadKey); }

    // What every preset of the plug-in's says of itself: whose it is, what it is for.
    void describe (std::uint32_t flags, const char* creator, const char* description) const
    {
        if (r.add_plugin_id != nullptr)
            r.add_plugin_id (&r, &thisPlugin);
        if (r.set_flags != nullptr)
            r.set_flags (&r, flags);
        if (creator != nullptr && r.add_creator != nullptr)
            r.add_creator (&r, creator);
        if (description != nullptr && r.set_description != nullptr)
            r.set_description (&r, description);
        if (r.add_feature != nullptr)
            r.add_feature (&r, CLAP_PLUGIN_FEATURE_AUDIO_EFFECT);
    }
};

bool listFactoryPresets (const Receiver& receiver)
{
    const auto& presets = PresetManager::factory();
    const auto& descriptions = factoryDescriptions();
    for (size_t i = 0; i < presets.size(); ++i)
    {
        // The plug-in is the presets' container: each has its name as its load key.
        if (! receiver.begin (presets[i].name, presets[i].name))
            break;
        receiver.describe (isFactoryContent, JucePlugin_Manufacturer, descriptions[i].c_str());
    }
    return true;
}

bool describeFile (const Receiver& receiver, const char* path)
{
    const auto pathBytes = path != nullptr ? std::strlen (path) : 0;
    if (pathBytes == 0 || ! isWellFormedUtf8 (path, pathBytes) || path[0] != '/')
    {
        receiver.error (0, "Not the absolute path of a preset file");
        return false;
    }
    const juce::File file (juce::String::fromUTF8 (path, (int) pathBytes));
    if (! file.exists())
    {
        receiver.error (ENOENT, "The preset file " + file.getFullPathName() + " does not exist");
        return false;
    }
    if (file.isDirectory())
    {
        receiver.error (0, file.getFullPathName() + " is a folder, not a preset file");
        return false;
    }
    // A file the preset box does not list (another extension, a factory preset's name, a
    // name it cannot show) holds no preset of the plug-in's: nothing to report, and
    // nothing wrong with it either (a host's crawl may come across such files).
    const auto name = PresetManager::listedNameOf (file);
    if (name.isEmpty())
        return true;
    if (! PresetManager::readsAsPreset (file))
    {
        receiver.error (0, "The preset file " + file.getFullPathName() + " cannot be read (not a file of well-formed XML of at most "
                               + juce::String ((int) (maxXmlDocumentBytes / 1024)) + " KiB)");
        return false;
    }
    // One preset per file: no load key.
    if (receiver.begin (name.toRawUTF8(), nullptr))
        receiver.describe (isUserContent, nullptr, nullptr);
    return true;
}

// One provider, made for one indexer.
struct Provider
{
    explicit Provider (const clap_preset_discovery_indexer_t& host) : indexer (host)
    {
        provider.desc = &providerDescriptor;
        provider.provider_data = this;
        provider.init = [] (const clap_preset_discovery_provider_t* p) { return self (p).init(); };
        provider.destroy = [] (const clap_preset_discovery_provider_t* p) { delete &self (p); };
        provider.get_metadata = [] (const clap_preset_discovery_provider_t* p, std::uint32_t kind, const char* location,
                                    const clap_preset_discovery_metadata_receiver_t* receiver) {
            return self (p).metadata (kind, location, receiver);
        };
        provider.get_extension = [] (const clap_preset_discovery_provider_t*, const char*) -> const void* { return nullptr; };
    }

    static Provider& self (const clap_preset_discovery_provider_t* p) { return *static_cast<Provider*> (p->provider_data); }

    // The file type, the factory presets in the plug-in and the user's preset folder. The
    // folder is made here as an instance makes it when it loads (a host crawls what it
    // was told of, and a declared folder that is not there is an error to it); one that
    // cannot be made is not declared.
    bool init()
    {
        try
        {
            const auto folder = PresetManager::defaultPresetDir();
            (void) folder.createDirectory();
            if (folder.isDirectory())
                userFolder = folder.getFullPathName().toStdString();
            if (indexer.declare_filetype != nullptr)
            {
                const clap_preset_discovery_filetype_t type { JucePlugin_Name " preset", "A preset of the plug-in's preset box",
                                                              fileTypeExtension };
                indexer.declare_filetype (&indexer, &type);
            }
            if (indexer.declare_location != nullptr)
            {
                const clap_preset_discovery_location_t factory { isFactoryContent, JucePlugin_Name " factory presets", locationPlugin,
                                                                 nullptr };
                indexer.declare_location (&indexer, &factory);
                const clap_preset_discovery_location_t user { isUserContent, JucePlugin_Name " user presets", locationFile,
                                                              userFolder.c_str() };
                if (! userFolder.empty())
                    indexer.declare_location (&indexer, &user);
            }
            return true;
        }
        catch (...)
        {
            return false;
        }
    }

    bool metadata (std::uint32_t kind, const char* location, const clap_preset_discovery_metadata_receiver_t* receiver)
    {
        if (receiver == nullptr || receiver->begin_preset == nullptr)
            return false;
        const Receiver to { *receiver };
        try
        {
            if (kind == locationPlugin)
                return listFactoryPresets (to);
            if (kind == locationFile)
                return describeFile (to, location);
            to.error (0, "Unknown location kind " + juce::String (kind));
        }
        catch (...)
        {
        }
        return false;
    }

    clap_preset_discovery_provider_t provider {};
    const clap_preset_discovery_indexer_t& indexer;
    std::string userFolder;
};

const clap_preset_discovery_factory_t factory {
    [] (const clap_preset_discovery_factory_t*) -> std::uint32_t { return 1; },
    [] (const clap_preset_discovery_factory_t*, std::uint32_t index) { return index == 0 ? &providerDescriptor : nullptr; },
    [] (const clap_preset_discovery_factory_t*, const clap_preset_discovery_indexer_t* indexer,
        const char* id) -> const clap_preset_discovery_provider_t* {
        if (indexer == nullptr || id == nullptr || std::strcmp (id, presetProviderId) != 0)
            return nullptr;
        try
        {
            return &(new Provider (*indexer))->provider;
        }
        catch (...)
        {
            return nullptr;
        }
    },
};
} // namespace

const clap12::clap_preset_discovery_factory_t& presetDiscoveryFactory() noexcept
{
    return factory;
}
} // namespace VTX::clap
