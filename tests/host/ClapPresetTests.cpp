// The CLAP edition's presets in a host's browser: the preset discovery factory as a
// host's indexer reads it (ClapPresetIndex, in a process of its own that makes no
// instance of the plug-in), and preset-load applying what the browser lists, as the
// editor's preset box applies it.
#include "ClapHost.h"
#include "ClapPresetIndex.h"
#include "HostFixture.h"
#include "state/Parameters.h"
#include "state/PresetManager.h"
#include "../support/ConfigHome.h"
#include "../support/ParameterHome.h"
#include "../support/TempFolder.h"

#include <cerrno>
#include <filesystem>
#include <thread>

using namespace VTX;
using namespace VTX::test;
using host::ClapHost;
using host::ClapPresetIndex;

namespace
{
// A configuration folder of the test's own, with the user's preset folder in it: the
// plug-in's instances and its provider look there.
struct PresetFolder
{
    PresetFolder() : config (makeTempFolder ("halcyra-clap-presets")), home (config.getFullPathName().toRawUTF8())
    {
        (void) folder().createDirectory();
    }
    ~PresetFolder() { config.deleteRecursively(); }

    juce::File folder() const { return PresetManager::defaultPresetDir(); }
    juce::File file (const juce::String& name) const { return folder().getChildFile (name); }

    // A preset the editor's SAVE writes from these plain values (the others at their
    // defaults).
    juce::File save (const juce::String& name, const std::vector<std::pair<Param, float>>& values) const
    {
        ParameterHome source (params::createLayout());
        for (auto [param, value] : values)
            if (auto* p = source.apvts.getParameter (params::id (param)))
                p->setValueNotifyingHost (p->convertTo0to1 (value));
        EXPECT_TRUE (PresetManager (source.apvts, folder()).writeUserPreset (name));
        return folder().getChildFile (name + PresetManager::fileExtension);
    }

    juce::File config;
    ScopedConfigHome home;
};

int threadsOfThisProcess()
{
    std::error_code error;
    int n = 0;
    for (std::filesystem::directory_iterator it ("/proc/self/task", error); ! error && it != std::filesystem::directory_iterator();
         it.increment (error))
        ++n;
    return n;
}

const char* const bassSafeDescription = "Mono Maker 300 Hz, Slope 48 dB/oct, Width 0.60";
} // namespace

// Run in a process of its own (host.clap.presets), which makes no instance of the
// plug-in: a host's indexer lists every preset from the entry alone, on a thread of
// its own, and the library starts no thread (no message loop, no window) to do it.
TEST (ClapPresetIndex, ListsEveryPresetWithoutAnInstance)
{
    if (host::clapLibrary() == juce::File())
        GTEST_SKIP() << "no CLAP library given (--clap=)";
    const PresetFolder presets;
    const auto pad = presets.save ("Pad 2", { { Param::width, 1.4f } });
    presets.file ("Broken.hlcp").replaceWithText ("<PARAMS><PARAM id=\"width\" value=");
    presets.file ("Bass Safe.hlcp").replaceWithText ("<PARAMS/>"); // a factory preset's name: the box lists no such file
    presets.file ("readme.txt").replaceWithText ("<PARAMS/>");
    const auto factoryNames = host::factoryPresetNames();

    const int threadsBefore = threadsOfThisProcess();
    std::thread indexing ([&] {
        ClapPresetIndex index (host::clapLibrary());
        ASSERT_TRUE (index.ok());
        // The draft ID names the same factory; no other ID names one.
        EXPECT_EQ (ClapPresetIndex (host::clapLibrary(), clap12::presetDiscoveryFactoryIdCompat).factory, index.factory);
        EXPECT_EQ (host::clapEntry (host::clapLibrary())->get_factory ("clap.preset-discovery-factory/1"), nullptr);

        // One provider; creating it takes an indexer and its own ID.
        const auto& factory = *index.factory;
        ASSERT_EQ (factory.count (&factory), 1u);
        const auto* descriptor = factory.get_descriptor (&factory, 0);
        ASSERT_NE (descriptor, nullptr);
        EXPECT_TRUE (clap_version_is_compatible (descriptor->clap_version));
        EXPECT_STREQ (descriptor->id, HALCYRA_CLAP_ID ".presets");
        EXPECT_STREQ (descriptor->name, "Halcyra presets");
        EXPECT_STREQ (descriptor->vendor, "Veltrax");
        EXPECT_EQ (factory.get_descriptor (&factory, 1), nullptr);
        clap12::clap_preset_discovery_indexer_t someIndexer {};
        EXPECT_EQ (factory.create (&factory, nullptr, descriptor->id), nullptr);
        EXPECT_EQ (factory.create (&factory, &someIndexer, "example.other.presets"), nullptr);
        EXPECT_EQ (factory.create (&factory, &someIndexer, nullptr), nullptr);
        EXPECT_EQ (index.provider->get_extension (index.provider, "clap.anything"), nullptr);

        // The file type and the two locations.
        ASSERT_EQ (index.fileTypes.size(), 1u);
        EXPECT_EQ (index.fileTypes[0].extension, "hlcp");
        EXPECT_FALSE (index.fileTypes[0].name.empty());
        ASSERT_EQ (index.locations.size(), 2u);
        EXPECT_EQ (index.locations[0].kind, clap12::locationPlugin);
        EXPECT_EQ (index.locations[0].flags, clap12::isFactoryContent);
        EXPECT_FALSE (index.locations[0].location.has_value());
        EXPECT_EQ (index.locations[1].kind, clap12::locationFile);
        EXPECT_EQ (index.locations[1].flags, clap12::isUserContent);
        EXPECT_EQ (index.locations[1].location, presets.folder().getFullPathName().toStdString());

        // The factory presets, bundled in the plug-in, in the preset box's order, each
        // loaded by its name.
        ASSERT_TRUE (index.metadata (clap12::locationPlugin, nullptr));
        EXPECT_TRUE (index.errors.empty());
        ASSERT_EQ ((int) index.presets.size(), factoryNames.size());
        for (size_t i = 0; i < index.presets.size(); ++i)
        {
            const auto& preset = index.presets[i];
            SCOPED_TRACE (preset.name);
            EXPECT_EQ (preset.name, factoryNames[(int) i].toStdString());
            EXPECT_EQ (preset.loadKey, preset.name);
            EXPECT_EQ (preset.pluginIds, (std::vector<std::pair<std::string, std::string>> { { "clap", HALCYRA_CLAP_ID } }));
            EXPECT_EQ (preset.flags, clap12::isFactoryContent);
            EXPECT_EQ (preset.creators, std::vector<std::string> { "Veltrax" });
            EXPECT_EQ (preset.features, std::vector<std::string> { "audio-effect" });
            EXPECT_TRUE (preset.description.has_value() && ! preset.description->empty());
        }
        EXPECT_EQ (index.presets[3].description, bassSafeDescription);
        // A host that stops after the third preset hears of no more.
        ASSERT_TRUE (index.metadata (clap12::locationPlugin, nullptr, 3));
        ASSERT_EQ (index.presets.size(), 3u);
        EXPECT_EQ (index.presets[2].callsAfterStop, 0);

        // A user preset file: one preset, named as the box names it, without load key.
        ASSERT_TRUE (index.metadata (clap12::locationFile, pad.getFullPathName().toRawUTF8()));
        EXPECT_TRUE (index.errors.empty());
        ASSERT_EQ (index.presets.size(), 1u);
        EXPECT_EQ (index.presets[0].name, "Pad 2");
        EXPECT_FALSE (index.presets[0].loadKey.has_value());
        EXPECT_EQ (index.presets[0].pluginIds, (std::vector<std::pair<std::string, std::string>> { { "clap", HALCYRA_CLAP_ID } }));
        EXPECT_EQ (index.presets[0].flags, clap12::isUserContent);

        // A file the preset box does not list holds no preset of the plug-in's, and is no
        // error either: a host's crawl may come across such files.
        const auto pathOf = [&] (const char* name) { return presets.file (name).getFullPathName().toStdString(); };
        for (const auto* name : { "Bass Safe.hlcp", "readme.txt" })
        {
            SCOPED_TRACE (name);
            EXPECT_TRUE (index.metadata (clap12::locationFile, pathOf (name).c_str()));
            EXPECT_TRUE (index.presets.empty());
            EXPECT_TRUE (index.errors.empty());
        }

        // Whatever else a host hands over is an error with its reason, and no preset.
        struct Refused
        {
            std::uint32_t kind;
            std::optional<std::string> location;
            std::int32_t osError;
        };
        const Refused refused[] = {
            { clap12::locationFile, pathOf ("Broken.hlcp"), 0 },
            { clap12::locationFile, pathOf ("Missing.hlcp"), ENOENT },
            { clap12::locationFile, presets.folder().getFullPathName().toStdString(), 0 },
            { clap12::locationFile, std::string ("Pad 2.hlcp"), 0 },
            { clap12::locationFile, std::nullopt, 0 },
            { 7, std::nullopt, 0 },
        };
        for (const auto& r : refused)
        {
            SCOPED_TRACE (r.location.value_or ("(null)") + ", kind " + std::to_string (r.kind));
            EXPECT_FALSE (index.metadata (r.kind, r.location ? r.location->c_str() : nullptr));
            EXPECT_TRUE (index.presets.empty());
            ASSERT_EQ (index.errors.size(), 1u);
            EXPECT_EQ (index.errors[0].first, r.osError);
            EXPECT_FALSE (index.errors[0].second.empty());
        }
        // No receiver at all.
        EXPECT_FALSE (index.provider->get_metadata (index.provider, clap12::locationPlugin, nullptr, nullptr));

        // Before any instance made the preset folder, the provider makes it, as an
        // instance would, so the folder it declares is there to crawl.
        ASSERT_TRUE (presets.folder().deleteRecursively());
        ClapPresetIndex first (host::clapLibrary());
        ASSERT_TRUE (first.ok());
        ASSERT_EQ (first.locations.size(), 2u);
        EXPECT_EQ (first.locations[1].location, presets.folder().getFullPathName().toStdString());
        EXPECT_TRUE (presets.folder().isDirectory());
    });
    indexing.join();
    EXPECT_EQ (threadsOfThisProcess(), threadsBefore) << "listing presets started a thread of the plug-in's";
}

namespace
{
class ClapPresets : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (host::clapLibrary() == juce::File())
            GTEST_SKIP() << "no CLAP library given (--clap=)";
        presets = std::make_unique<PresetFolder>();
        clap = std::make_unique<ClapHost> (host::clapLibrary());
        ASSERT_TRUE (clap->ok());
    }

    void TearDown() override
    {
        clap.reset();
        presets.reset();
    }

    void set (const std::vector<std::pair<Param, float>>& values)
    {
        std::vector<ClapHost::ParamEvent> events;
        for (auto [p, v] : values)
            events.push_back ({ 0, params::info (p).clapId, (double) v });
        clap->flush (events);
    }

    // Every value as the host reads it, against what the preset box leaves in `box`.
    void expectValuesOf (const ParameterHome& box)
    {
        for (const auto& row : params::all())
            EXPECT_FLOAT_EQ ((float) clap->value (row.clapId), box.apvts.getRawParameterValue (row.id)->load()) << row.id;
    }

    juce::String savedPresetName()
    {
        const auto saved = clap->saveState();
        const auto xml = saved ? juce::AudioProcessor::getXmlFromBinary (saved->getData(), (int) saved->getSize()) : nullptr;
        return xml != nullptr ? xml->getStringAttribute (PresetManager::presetNameProperty) : "(no state)";
    }

    std::unique_ptr<PresetFolder> presets;
    std::unique_ptr<ClapHost> clap;
};

// A start no preset leaves: Bypass and the monitoring switches on, the sound elsewhere.
const std::vector<std::pair<Param, float>> start {
    { Param::bypass, 1.0f }, { Param::monoCheck, 1.0f }, { Param::delta, 1.0f }, { Param::width, 1.7f },
    { Param::air, 0.3f },    { Param::output, -2.0f },   { Param::monoGuard, 1.0f },
};
} // namespace

// "Bass Safe" by its load key, through either extension ID: the six sound values and
// the name the preset box gives it, Bypass, Mono Check and Delta as they were; the host
// reads the values again (rescan) and hears the preset was loaded, and the load is no
// change of the plug-in's own (no events, no changed project).
TEST_F (ClapPresets, LoadsAFactoryPresetByItsNameAsThePresetBoxDoes)
{
    EXPECT_EQ (clap->extension<void> (clap12::extPresetLoadCompat), clap->extension<void> (clap12::extPresetLoad));
    set (start);
    clap->fromPlugin.clear();
    clap->runMainThreadCallbacks();
    const int dirtyBefore = clap->dirtyMarks;

    ASSERT_TRUE (clap->loadPreset (clap12::locationPlugin, nullptr, "Bass Safe"));
    expectValuesOf (*host::afterPresetBox (3, start));
    EXPECT_NEAR (clap->value (params::info (Param::monoFreq).clapId), 300.0, 1e-3);
    EXPECT_EQ (clap->value (params::info (Param::bypass).clapId), 1.0);
    EXPECT_EQ (clap->value (params::info (Param::delta).clapId), 1.0);
    EXPECT_EQ (savedPresetName(), "Bass Safe");
    EXPECT_EQ (clap->valueRescans, 1);
    ASSERT_EQ (clap->presetLoadReports.size(), 1u);
    const auto& report = clap->presetLoadReports[0];
    EXPECT_FALSE (report.failed);
    EXPECT_EQ (report.kind, clap12::locationPlugin);
    EXPECT_FALSE (report.location.has_value());
    EXPECT_EQ (report.loadKey, "Bass Safe");

    std::this_thread::sleep_for (std::chrono::milliseconds (100)); // what the framework delivers on its own thread
    clap->flush();
    clap->runMainThreadCallbacks();
    EXPECT_TRUE (clap->fromPlugin.empty());
    EXPECT_EQ (clap->dirtyMarks, dirtyBefore);
}

// A user preset by the path the browser listed it under: what the box applies when it
// loads that file, and the file's name as the current preset.
TEST_F (ClapPresets, LoadsAUserPresetByItsPath)
{
    const auto file = presets->save ("Wide Pad", { { Param::width, 1.35f }, { Param::monoFreq, 80.0f }, { Param::slope, 0.0f },
                                                   { Param::air, 0.6f }, { Param::monoCheck, 1.0f } });
    set (start);
    ParameterHome box (params::createLayout());
    for (auto [param, value] : start)
        if (auto* p = box.apvts.getParameter (params::id (param)))
            p->setValueNotifyingHost (p->convertTo0to1 (value));
    ASSERT_TRUE (PresetManager (box.apvts, presets->folder()).loadUserPreset ("Wide Pad"));

    const auto path = file.getFullPathName().toStdString();
    ASSERT_TRUE (clap->loadPreset (clap12::locationFile, path.c_str(), nullptr));
    expectValuesOf (box);
    EXPECT_EQ (savedPresetName(), "Wide Pad");
    EXPECT_EQ (clap->valueRescans, 1);
    ASSERT_EQ (clap->presetLoadReports.size(), 1u);
    EXPECT_FALSE (clap->presetLoadReports[0].failed);
    EXPECT_EQ (clap->presetLoadReports[0].kind, clap12::locationFile);
    EXPECT_EQ (clap->presetLoadReports[0].location, path);
    EXPECT_FALSE (clap->presetLoadReports[0].loadKey.has_value());
}

// Every failure answers false, tells the host why through its preset-load extension
// (with what it asked for), and changes nothing: no value, no name, no rescan.
TEST_F (ClapPresets, FailuresSayWhyAndChangeNothing)
{
    set (start);
    presets->file ("Broken.hlcp").replaceWithText ("not a preset at all");
    presets->file ("notes.txt").replaceWithText ("<PARAMS/>");
    const auto before = clap->saveState();
    ASSERT_TRUE (before.has_value());
    const auto pathOf = [&] (const char* name) { return presets->file (name).getFullPathName().toStdString(); };

    struct Case
    {
        std::uint32_t kind;
        std::optional<std::string> location, loadKey;
        std::int32_t osError;
        const char* mentions;
    };
    const Case cases[] = {
        { clap12::locationPlugin, std::nullopt, std::string ("Bass Unsafe"), 0, "Bass Unsafe" },
        { clap12::locationPlugin, std::nullopt, std::string ("bass safe"), 0, "bass safe" },
        { clap12::locationPlugin, std::nullopt, std::nullopt, 0, "load key" },
        { clap12::locationFile, pathOf ("Missing.hlcp"), std::nullopt, ENOENT, "Missing.hlcp" },
        { clap12::locationFile, pathOf ("Broken.hlcp"), std::nullopt, 0, "Broken.hlcp" },
        { clap12::locationFile, pathOf ("notes.txt"), std::nullopt, 0, "notes.txt" },
        { clap12::locationFile, std::string ("Wide Pad.hlcp"), std::nullopt, 0, "path" },
        { clap12::locationFile, std::nullopt, std::nullopt, 0, "path" },
        { 7, std::nullopt, std::string ("Bass Safe"), 0, "7" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.location.value_or ("(null)") + ", " + c.loadKey.value_or ("(null)"));
        clap->presetLoadReports.clear();
        EXPECT_FALSE (clap->loadPreset (c.kind, c.location ? c.location->c_str() : nullptr, c.loadKey ? c.loadKey->c_str() : nullptr));
        ASSERT_EQ (clap->presetLoadReports.size(), 1u);
        const auto& report = clap->presetLoadReports[0];
        EXPECT_TRUE (report.failed);
        EXPECT_EQ (report.kind, c.kind);
        EXPECT_EQ (report.location, c.location);
        EXPECT_EQ (report.loadKey, c.loadKey);
        EXPECT_EQ (report.osError, c.osError);
        EXPECT_NE (report.message.find (c.mentions), std::string::npos) << report.message;
        EXPECT_TRUE (clap->saveState() == before);
    }
    EXPECT_EQ (clap->valueRescans, 0);

    // Off the host's main thread: refused, and nothing reported.
    clap->presetLoadReports.clear();
    std::thread elsewhere ([this] { EXPECT_FALSE (clap->loadPreset (clap12::locationPlugin, nullptr, "Bass Safe")); });
    elsewhere.join();
    EXPECT_TRUE (clap->presetLoadReports.empty());
    EXPECT_TRUE (clap->saveState() == before);
}
