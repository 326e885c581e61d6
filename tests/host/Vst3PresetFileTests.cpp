// The factory presets as .vstpreset files, loaded the way a host's preset menu loads
// them: each restores what choosing it in the editor's preset box restores, nothing
// more, and has the form a host saving the plug-in's state would give it.
#include "HostFixture.h"
#include "Vst3Module.h"
#include "../support/MessagePump.h"
#include "../support/ParameterHome.h"

#include "state/Parameters.h"
#include "state/PresetManager.h"

#include <chrono>

using namespace VTX;
using namespace VTX::test;

namespace
{
// A start that no preset leaves: every parameter off its default and, where it can
// be, off every preset's value; the monitoring switches and Bypass on.
const std::vector<std::pair<Param, float>>& startValues()
{
    return host::valuesNoPresetLeaves();
}

juce::String startBlockXml()
{
    juce::String xml = "<PARAMS presetName=\"Before\">";
    for (auto [param, value] : startValues())
        xml << "<PARAM id=\"" << params::id (param) << "\" value=\"" << value << "\"/>";
    return xml + "</PARAMS>";
}

// What the editor's preset box leaves after choosing factory preset `index` from the
// start above: the plug-in's own preset code on a parameter state of its own, as
// normalised values in the order of Param.
std::vector<float> editorResult (int index)
{
    const auto home = host::afterPresetBox (index, startValues());
    std::vector<float> values;
    for (const auto& row : params::all())
        values.push_back (home->apvts.getParameter (row.id)->getValue());
    return values;
}

juce::AudioProcessorParameter* hostedParameter (juce::AudioPluginInstance& instance, Param p)
{
    return host::findParameter (instance, params::info (p).name);
}

// The chunks of a preset file, as the VST3 SDK reads them.
struct PresetChunks
{
    juce::String classId;
    juce::StringArray ids;
    juce::MemoryBlock component;
};

PresetChunks readPreset (const juce::MemoryBlock& file)
{
    PresetChunks chunks;
    auto* stream = new Steinberg::MemoryStream (const_cast<void*> (file.getData()), (Steinberg::TSize) file.getSize());
    {
        Steinberg::Vst::PresetFile preset (stream);
        if (preset.readChunkList())
        {
            char id[33] {};
            preset.getClassID().toString (id);
            chunks.classId = id;
            for (int i = 0; i < preset.getEntryCount(); ++i)
            {
                const auto& entry = preset.at (i);
                chunks.ids.add (juce::String (entry.id, 4));
                if (chunks.ids[i] == "Comp" && entry.offset >= 0 && entry.offset + entry.size <= (Steinberg::TSize) file.getSize())
                    chunks.component.append (static_cast<const char*> (file.getData()) + entry.offset, (size_t) entry.size);
            }
        }
    }
    stream->release();
    return chunks;
}

// What follows the plug-in's own block (its "VC2!" container) in a component state.
juce::MemoryBlock trailerOf (const juce::MemoryBlock& component)
{
    if (component.getSize() < 8)
        return {};
    const auto blockSize = 8 + (size_t) juce::ByteOrder::littleEndianInt (static_cast<const char*> (component.getData()) + 4);
    if (blockSize > component.getSize())
        return {};
    return { static_cast<const char*> (component.getData()) + blockSize, component.getSize() - blockSize };
}

juce::MemoryBlock presetFileOf (const juce::String& name)
{
    juce::MemoryBlock data;
    host::vst3PresetFolder().getChildFile (name + ".vstpreset").loadFileAsData (data);
    return data;
}

// A host's preset menu: JUCE's VST3 hosting loads a preset file, or saves the
// instance as one, through the VST3 SDK's PresetFile.
struct PresetMenu final : juce::ExtensionsVisitor
{
    explicit PresetMenu (const juce::MemoryBlock* toLoad = nullptr) : file (toLoad) {}

    void visitVST3Client (const VST3Client& client) override
    {
        if (file != nullptr)
            loaded = client.setPreset (*file);
        else
            saved = client.getPreset();
    }

    const juce::MemoryBlock* file;
    bool loaded = false;
    juce::MemoryBlock saved;
};

bool loadPresetFile (juce::AudioPluginInstance& instance, const juce::MemoryBlock& file)
{
    PresetMenu menu (&file);
    instance.getExtensions (menu);
    return menu.loaded;
}

#define SKIP_WITHOUT_PRESET_FOLDER()                                                     \
    if (host::vst3PresetFolder() == juce::File())                                        \
    GTEST_SKIP() << "no --vst3-presets= folder given"
} // namespace

TEST (Vst3PresetFiles, OneFilePerFactoryPresetNamedAfterIt)
{
    SKIP_WITHOUT_PRESET_FOLDER();
    juce::StringArray expected, found;
    for (const auto& preset : PresetManager::factory())
        expected.add (juce::String (juce::CharPointer_UTF8 (preset.name)) + ".vstpreset");
    for (const auto& file : host::vst3PresetFolder().findChildFiles (juce::File::findFiles, false, "*.vstpreset"))
        found.add (file.getFileName());
    expected.sort (false);
    found.sort (false);
    EXPECT_EQ (found, expected);
}

TEST (Vst3PresetFiles, EachRestoresWhatThePresetBoxRestoresAndShowsItsName)
{
    SKIP_WITHOUT_PRESET_FOLDER();
    auto instance = host::createVst3Instance (host::vst3Bundle());
    ASSERT_NE (instance, nullptr);

    const auto& table = PresetManager::factory();
    for (int i = 0; i < (int) table.size(); ++i)
    {
        const juce::String name (juce::CharPointer_UTF8 (table[(size_t) i].name));
        SCOPED_TRACE (name);
        host::restoreComponentState (*instance, host::handMadeBlock (startBlockXml()));
        ASSERT_EQ (hostedParameter (*instance, Param::monoCheck)->getCurrentValueAsText(), "On");

        ASSERT_TRUE (loadPresetFile (*instance, presetFileOf (name)));

        // The host's view follows once the plug-in's restart has arrived.
        const auto expected = editorResult (i);
        const auto hostMatches = [&] {
            for (const auto& row : params::all())
                if (std::abs (hostedParameter (*instance, row.param)->getValue() - expected[(size_t) row.param]) > 1e-6f)
                    return false;
            return true;
        };
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds (5);
        while (! hostMatches() && std::chrono::steady_clock::now() < until)
            pumpMessages (5);

        for (const auto& row : params::all())
            EXPECT_NEAR (hostedParameter (*instance, row.param)->getValue(), expected[(size_t) row.param], 1e-6f) << row.name;
        EXPECT_EQ (hostedParameter (*instance, Param::monoCheck)->getCurrentValueAsText(), "On");
        EXPECT_EQ (hostedParameter (*instance, Param::delta)->getCurrentValueAsText(), "On");

        const auto restored = host::paramsOf (host::componentState (*instance));
        ASSERT_NE (restored, nullptr);
        EXPECT_EQ (restored->getStringAttribute ("presetName"), name);
    }
}

TEST (Vst3PresetFiles, HaveTheFormAHostSavesThePluginsStateIn)
{
    SKIP_WITHOUT_PRESET_FOLDER();
    auto instance = host::createVst3Instance (host::vst3Bundle());
    ASSERT_NE (instance, nullptr);

    PresetMenu menu;
    instance->getExtensions (menu);
    const auto hostSaved = readPreset (menu.saved);
    ASSERT_EQ (hostSaved.ids, juce::StringArray ("Comp", "Cont"));

    for (const auto& preset : PresetManager::factory())
    {
        const juce::String name (juce::CharPointer_UTF8 (preset.name));
        SCOPED_TRACE (name);
        const auto ours = readPreset (presetFileOf (name));
        EXPECT_EQ (ours.classId, hostSaved.classId);
        EXPECT_EQ (ours.ids, hostSaved.ids);
        EXPECT_FALSE (trailerOf (ours.component).isEmpty());
        EXPECT_EQ (trailerOf (ours.component), trailerOf (hostSaved.component));
    }
}
