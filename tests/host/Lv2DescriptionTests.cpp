// Reads the LV2 bundle's Turtle files the way a host's scanner does, with lilv (the
// copy JUCE compiles into its LV2 hosting), before any instance exists.
#include "Lv2Fixture.h"
#include "state/Parameters.h"

#include <lilv/lilv.h>

#include <map>

using namespace VTX;
using namespace VTX::test;

namespace
{
constexpr const char* lv2Core = "http://lv2plug.in/ns/lv2core#";
constexpr const char* rdfsLabel = "http://www.w3.org/2000/01/rdf-schema#label";
constexpr const char* rdfValue = "http://www.w3.org/1999/02/22-rdf-syntax-ns#value";
constexpr const char* patchWritable = "http://lv2plug.in/ns/ext/patch#writable";
constexpr const char* patchReadable = "http://lv2plug.in/ns/ext/patch#readable";
constexpr const char* portGroups = "http://lv2plug.in/ns/ext/port-groups#";

struct NodeFree { void operator() (LilvNode* n) const { lilv_node_free (n); } };
struct NodesFree { void operator() (LilvNodes* n) const { lilv_nodes_free (n); } };
using Node = std::unique_ptr<LilvNode, NodeFree>;
using Nodes = std::unique_ptr<LilvNodes, NodesFree>;
} // namespace

class Lv2Description : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (host::lv2Bundle() == juce::File())
            GTEST_SKIP() << "no LV2 bundle given (--lv2-bundle=)";

        world = lilv_world_new();
        const auto folder = juce::File::addTrailingSeparator (host::lv2Bundle().getFullPathName());
        bundleUri.reset (lilv_new_file_uri (world, nullptr, folder.toRawUTF8()));
        lilv_world_load_bundle (world, bundleUri.get());
        pluginUri = uri (host::lv2Uri());
        // lilv reads the files a manifest points to only when asked.
        lilv_world_load_resource (world, pluginUri.get());
        plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), pluginUri.get());
        ASSERT_NE (plugin, nullptr) << "no plug-in <" << host::lv2Uri() << "> in " << folder;
    }

    void TearDown() override
    {
        pluginUri.reset();
        bundleUri.reset();
        if (world != nullptr)
            lilv_world_free (world);
    }

    Node uri (const juce::String& text) const { return Node (lilv_new_uri (world, text.toRawUTF8())); }

    Node get (const LilvNode* subject, const juce::String& predicate) const
    {
        return Node (lilv_world_get (world, subject, uri (predicate).get(), nullptr));
    }

    juce::String text (const LilvNode* node) const
    {
        return node == nullptr ? juce::String() : juce::String::fromUTF8 (lilv_node_as_string (node));
    }

    std::map<juce::String, float> scalePoints (const LilvNode* parameter) const
    {
        std::map<juce::String, float> points;
        Nodes found (lilv_world_find_nodes (world, parameter, uri (juce::String (lv2Core) + "scalePoint").get(), nullptr));
        LILV_FOREACH (nodes, i, found.get())
        {
            const auto* point = lilv_nodes_get (found.get(), i);
            const auto label = get (point, rdfsLabel);
            const auto value = get (point, rdfValue);
            if (label != nullptr && value != nullptr)
                points[text (label.get())] = lilv_node_as_float (value.get());
        }
        return points;
    }

    bool hasPortProperty (const LilvNode* subject, const char* property) const
    {
        return lilv_world_ask (world, subject, uri (juce::String (lv2Core) + "portProperty").get(),
                               uri (juce::String (lv2Core) + property).get());
    }

    LilvWorld* world = nullptr;
    Node bundleUri, pluginUri;
    const LilvPlugin* plugin = nullptr;
};

TEST_F (Lv2Description, OnePluginUnderTheAbsoluteUriWithNameMakerAndVersion)
{
    // Both files name the plug-in by the absolute URI (never a relative <Halcyra>,
    // which a host would resolve to a path inside the bundle).
    const auto manifest = host::lv2Bundle().getChildFile ("manifest.ttl").loadFileAsString();
    const auto dsp = host::lv2Bundle().getChildFile ("dsp.ttl").loadFileAsString();
    EXPECT_TRUE (manifest.contains ("<" + host::lv2Uri() + ">\n\ta lv2:Plugin ;")) << manifest;
    EXPECT_TRUE (dsp.contains ("\n<" + host::lv2Uri() + ">\n")) << dsp;
    EXPECT_TRUE (host::lv2Uri().startsWith ("https://www.veltrax.example/"));

    EXPECT_EQ (lilv_plugins_size (lilv_world_get_all_plugins (world)), 1u);
    EXPECT_TRUE (lilv_plugin_verify (plugin));
    EXPECT_TRUE (lilv_node_equals (lilv_plugin_get_bundle_uri (plugin), bundleUri.get()));
    EXPECT_TRUE (text (lilv_plugin_get_library_uri (plugin)).endsWith ("/Halcyra.lv2/libHalcyra.so"));

    const Node name (lilv_plugin_get_name (plugin));
    const Node author (lilv_plugin_get_author_name (plugin));
    const Node homepage (lilv_plugin_get_author_homepage (plugin));
    const Node email (lilv_plugin_get_author_email (plugin));
    EXPECT_EQ (text (name.get()), "Halcyra");
    EXPECT_EQ (text (author.get()), "Veltrax");
    EXPECT_EQ (text (homepage.get()), "https://www.veltrax.example");
    // No address rather than one that resolves to the description file itself.
    EXPECT_EQ (email, nullptr) << text (email.get());

    EXPECT_EQ (lilv_node_as_int (get (pluginUri.get(), juce::String (lv2Core) + "minorVersion").get()), 2);
    EXPECT_EQ (lilv_node_as_int (get (pluginUri.get(), juce::String (lv2Core) + "microVersion").get()), 0);
}

TEST_F (Lv2Description, StereoAudioInAndOutAsLeftAndRight)
{
    const auto audio = uri (juce::String (lv2Core) + "AudioPort");
    const auto input = uri (juce::String (lv2Core) + "InputPort");
    const auto output = uri (juce::String (lv2Core) + "OutputPort");
    EXPECT_EQ (lilv_plugin_get_num_ports_of_class (plugin, audio.get(), input.get(), nullptr), 2u);
    EXPECT_EQ (lilv_plugin_get_num_ports_of_class (plugin, audio.get(), output.get(), nullptr), 2u);

    struct Row { const char* symbol; const char* kind; const char* side; };
    const Row rows[] = {
        { "audio_in_1", "InputPort", "left" },   { "audio_in_2", "InputPort", "right" },
        { "audio_out_1", "OutputPort", "left" }, { "audio_out_2", "OutputPort", "right" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.symbol);
        const Node symbol (lilv_new_string (world, row.symbol));
        const auto* port = lilv_plugin_get_port_by_symbol (plugin, symbol.get());
        ASSERT_NE (port, nullptr);
        EXPECT_TRUE (lilv_port_is_a (plugin, port, audio.get()));
        EXPECT_TRUE (lilv_port_is_a (plugin, port, uri (juce::String (lv2Core) + row.kind).get()));
        const auto designation = get (lilv_port_get_node (plugin, port), juce::String (lv2Core) + "designation");
        EXPECT_EQ (text (designation.get()), juce::String (portGroups) + row.side);
    }
}

// Every parameter of the plug-in's table, with its name, plain range and default.
TEST_F (Lv2Description, PatchParametersWithTheNamesRangesAndDefaultsOfTheParameterTable)
{
    const auto& rows = params::all();

    // JUCE publishes parameters as patch properties, not as control ports.
    const Nodes writable (lilv_world_find_nodes (world, pluginUri.get(), uri (patchWritable).get(), nullptr));
    const Nodes readable (lilv_world_find_nodes (world, pluginUri.get(), uri (patchReadable).get(), nullptr));
    EXPECT_EQ (lilv_nodes_size (writable.get()), std::size (rows));
    EXPECT_EQ (lilv_nodes_size (readable.get()), std::size (rows));

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.id);
        const auto parameter = uri (host::lv2Uri() + ":" + row.id);
        EXPECT_TRUE (lilv_nodes_contains (writable.get(), parameter.get()));
        EXPECT_TRUE (lilv_nodes_contains (readable.get(), parameter.get()));
        EXPECT_TRUE (lilv_world_ask (world, parameter.get(), uri ("http://www.w3.org/1999/02/22-rdf-syntax-ns#type").get(),
                                     uri (juce::String (lv2Core) + "Parameter").get()));
        EXPECT_EQ (text (get (parameter.get(), rdfsLabel).get()), juce::String (row.name));
        const auto minimum = get (parameter.get(), juce::String (lv2Core) + "minimum");
        const auto maximum = get (parameter.get(), juce::String (lv2Core) + "maximum");
        const auto defaultValue = get (parameter.get(), juce::String (lv2Core) + "default");
        ASSERT_TRUE (minimum != nullptr && maximum != nullptr && defaultValue != nullptr);
        EXPECT_FLOAT_EQ (lilv_node_as_float (minimum.get()), row.minimum);
        EXPECT_FLOAT_EQ (lilv_node_as_float (maximum.get()), row.maximum);
        EXPECT_FLOAT_EQ (lilv_node_as_float (defaultValue.get()), row.defaultValue);
    }
}

TEST_F (Lv2Description, ScalePointsOfDiscreteParametersAreInPlainUnits)
{
    // A host sends the value of the scale point the user picks; the plug-in reads it
    // in the same plain units as the range, so "24 dB/oct" must be 1, not 0.5.
    const auto slope = uri (host::lv2Uri() + ":slope");
    const std::map<juce::String, float> slopePoints { { "12 dB/oct", 0.0f }, { "24 dB/oct", 1.0f }, { "48 dB/oct", 2.0f } };
    EXPECT_EQ (scalePoints (slope.get()), slopePoints);
    EXPECT_TRUE (hasPortProperty (slope.get(), "enumeration"));

    const std::map<juce::String, float> switchPoints { { "Off", 0.0f }, { "On", 1.0f } };
    for (const auto& row : params::all())
    {
        SCOPED_TRACE (row.id);
        const auto parameter = uri (host::lv2Uri() + ":" + row.id);
        if (row.type == ParameterType::toggle)
        {
            EXPECT_EQ (scalePoints (parameter.get()), switchPoints);
            EXPECT_TRUE (hasPortProperty (parameter.get(), "toggled"));
        }
        else if (row.type == ParameterType::continuous)
        {
            EXPECT_TRUE (scalePoints (parameter.get()).empty());
        }
    }
}

TEST_F (Lv2Description, TheEditorIsAnX11UiInTheSameLibrary)
{
    struct UisFree { void operator() (LilvUIs* u) const { lilv_uis_free (u); } };
    const std::unique_ptr<LilvUIs, UisFree> uis (lilv_plugin_get_uis (plugin));
    ASSERT_EQ (lilv_uis_size (uis.get()), 1u);
    const auto* ui = lilv_uis_get (uis.get(), lilv_uis_begin (uis.get()));
    EXPECT_EQ (text (lilv_ui_get_uri (ui)), host::lv2Uri() + ":UI");
    EXPECT_TRUE (lilv_ui_is_a (ui, uri ("http://lv2plug.in/ns/extensions/ui#X11UI").get()));
    EXPECT_TRUE (lilv_node_equals (lilv_ui_get_binary_uri (ui), lilv_plugin_get_library_uri (plugin)));
}
