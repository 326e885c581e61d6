// Reads the LV2 bundle's Turtle files the way a host's scanner does, with lilv (the
// copy JUCE compiles into its LV2 hosting), before any instance exists.
#include "HostFixture.h"
#include "Lv2Fixture.h"
#include "state/Parameters.h"

#include <lilv/lilv.h>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

using namespace VTX;
using namespace VTX::test;

namespace
{
constexpr const char* lv2Core = "http://lv2plug.in/ns/lv2core#";
constexpr const char* rdfsLabel = "http://www.w3.org/2000/01/rdf-schema#label";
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

// Every parameter of the plug-in's table as a control input port, in its order: the
// ID as symbol (bypass: the host's lv2:enabled port, 1 while processing), name, plain
// range and default, unit and properties. Nothing is published twice as a patch
// property.
TEST_F (Lv2Description, ControlPortsWithTheNamesRangesUnitsAndDefaultsOfTheParameterTable)
{
    for (const auto* patch : { patchWritable, patchReadable })
    {
        const Nodes published (lilv_world_find_nodes (world, pluginUri.get(), uri (patch).get(), nullptr));
        EXPECT_EQ (lilv_nodes_size (published.get()), 0u) << patch;
    }

    const auto control = uri (juce::String (lv2Core) + "ControlPort");
    const auto input = uri (juce::String (lv2Core) + "InputPort");
    EXPECT_EQ (lilv_plugin_get_num_ports_of_class (plugin, control.get(), nullptr), params::all().size());
    EXPECT_EQ (lilv_plugin_get_num_ports_of_class (plugin, control.get(), input.get(), nullptr), params::all().size());

    // What each parameter's port is beyond its range; the properties it must not have
    // are the other ones of the list.
    const auto toggled = juce::String (lv2Core) + "toggled";
    const auto integer = juce::String (lv2Core) + "integer";
    const auto enumeration = juce::String (lv2Core) + "enumeration";
    const juce::String logarithmic ("http://lv2plug.in/ns/ext/port-props#logarithmic");
    const juce::StringArray allProperties { toggled, integer, enumeration, logarithmic };

    // What each row's port must be beyond its range (its index, which hosts store, is
    // pinned with the table's released rows): the ID as symbol, bypass as the host's
    // enabled port; the unit of its label; switches toggled, choices integer
    // enumerations, skewed ranges logarithmic. The properties it must not have are the
    // other ones of the list.
    struct Port { Param param; uint32_t index; const char* symbol; const char* unit; juce::StringArray properties; };
    const std::map<juce::String, const char*> units { { "Hz", "hz" }, { "dB", "db" } };
    std::vector<Port> ports;
    for (const auto& row : params::all())
    {
        Port port { row.param, row.lv2Port, row.kind == ParameterKind::bypass ? "enabled" : row.id, nullptr, {} };
        if (row.label != nullptr)
        {
            ASSERT_TRUE (units.count (row.label) != 0) << row.id << ": an LV2 unit for \"" << row.label << "\"";
            port.unit = units.at (row.label);
        }
        if (row.type == ParameterType::toggle)
            port.properties.add (toggled);
        if (row.type == ParameterType::choice)
            port.properties.addArray ({ integer, enumeration });
        if (row.centre > 0.0f)
            port.properties.add (logarithmic);
        ports.push_back (port);
    }

    const auto enabledDesignation = uri (juce::String (lv2Core) + "enabled");
    for (const auto& expected : ports)
    {
        const auto& row = params::info (expected.param);
        SCOPED_TRACE (row.id);
        const Node symbol (lilv_new_string (world, expected.symbol));
        const auto* port = lilv_plugin_get_port_by_symbol (plugin, symbol.get());
        ASSERT_NE (port, nullptr);
        EXPECT_EQ (lilv_port_get_index (plugin, port), expected.index);
        EXPECT_TRUE (lilv_port_is_a (plugin, port, control.get()));
        EXPECT_TRUE (lilv_port_is_a (plugin, port, input.get()));

        LilvNode *def = nullptr, *min = nullptr, *max = nullptr;
        lilv_port_get_range (plugin, port, &def, &min, &max);
        const Node d (def), lo (min), hi (max);
        ASSERT_TRUE (d != nullptr && lo != nullptr && hi != nullptr);
        const bool isEnabled = expected.param == Param::bypass;
        // The enabled port has the opposite sense of Bypass: 1 while processing.
        EXPECT_FLOAT_EQ (lilv_node_as_float (d.get()), isEnabled ? 1.0f - row.defaultValue : row.defaultValue);
        EXPECT_FLOAT_EQ (lilv_node_as_float (lo.get()), row.minimum);
        EXPECT_FLOAT_EQ (lilv_node_as_float (hi.get()), row.maximum);

        const Node name (lilv_port_get_name (plugin, port));
        EXPECT_EQ (text (name.get()), isEnabled ? juce::String ("Enabled") : juce::String (row.name));
        const auto designation = get (lilv_port_get_node (plugin, port), juce::String (lv2Core) + "designation");
        EXPECT_EQ (designation != nullptr && lilv_node_equals (designation.get(), enabledDesignation.get()), isEnabled);

        const auto unit = get (lilv_port_get_node (plugin, port), "http://lv2plug.in/ns/extensions/units#unit");
        EXPECT_EQ (text (unit.get()),
                   expected.unit != nullptr ? "http://lv2plug.in/ns/extensions/units#" + juce::String (expected.unit) : juce::String());

        for (const auto& property : allProperties)
            EXPECT_EQ (lilv_port_has_property (plugin, port, uri (property).get()), expected.properties.contains (property))
                << property;
    }

    // The Mono Guard after the released ports: index 12, toggled, off.
    const Node guardSymbol (lilv_new_string (world, "monoGuard"));
    const auto* guard = lilv_plugin_get_port_by_symbol (plugin, guardSymbol.get());
    ASSERT_NE (guard, nullptr);
    EXPECT_EQ (lilv_port_get_index (plugin, guard), 12u);
    EXPECT_TRUE (lilv_port_has_property (plugin, guard, uri (toggled).get()));
    const Node guardName (lilv_port_get_name (plugin, guard));
    EXPECT_EQ (text (guardName.get()), "Mono Guard");

    // The width bands after it: ports 13 to 17, the splits in hertz on a logarithmic
    // travel.
    const char* const bandSymbols[] = { "lowWidth", "midWidth", "highWidth", "lowMidFreq", "midHighFreq" };
    for (std::uint32_t k = 0; k < 5; ++k)
    {
        const Node bandSymbol (lilv_new_string (world, bandSymbols[k]));
        const auto* band = lilv_plugin_get_port_by_symbol (plugin, bandSymbol.get());
        ASSERT_NE (band, nullptr) << bandSymbols[k];
        EXPECT_EQ (lilv_port_get_index (plugin, band), 13u + k);
        const auto unit = get (lilv_port_get_node (plugin, band), "http://lv2plug.in/ns/extensions/units#unit");
        EXPECT_EQ (text (unit.get()), k < 3 ? juce::String() : juce::String ("http://lv2plug.in/ns/extensions/units#hz"));
    }
}

TEST_F (Lv2Description, SlopeScalePointsAreItsChoiceIndices)
{
    // A host sends the value of the scale point the user picks, which the plug-in
    // reads as the choice index. The description lists them in the order of their
    // values, which hosts that search them (Audacity) rely on. lilv's own order is
    // that of the addresses its nodes were given (a run with another allocator hands
    // them over in another order), so its points are compared in the order of their
    // values.
    const Node symbol (lilv_new_string (world, "slope"));
    const auto* port = lilv_plugin_get_port_by_symbol (plugin, symbol.get());
    ASSERT_NE (port, nullptr);
    std::vector<std::pair<juce::String, float>> points;
    auto* found = lilv_port_get_scale_points (plugin, port);
    LILV_FOREACH (scale_points, i, found)
    {
        const auto* point = lilv_scale_points_get (found, i);
        points.emplace_back (text (lilv_scale_point_get_label (point)), lilv_node_as_float (lilv_scale_point_get_value (point)));
    }
    lilv_scale_points_free (found);
    std::sort (points.begin(), points.end(), [] (auto& a, auto& b) { return a.second < b.second; });
    const std::vector<std::pair<juce::String, float>> expected { { "12 dB/oct", 0.0f }, { "24 dB/oct", 1.0f }, { "48 dB/oct", 2.0f } };
    EXPECT_EQ (points, expected);

    const auto description = host::lv2Bundle().getChildFile ("dsp.ttl").loadFileAsString();
    EXPECT_TRUE (description.contains ("lv2:scalePoint _:slope_0 , _:slope_1 , _:slope_2"));
}

// The factory presets in hosts' own preset menus: one pset:Preset each, named as in
// the editor's box, setting the sound's ports only (never the monitoring switches or
// the host's bypass).
TEST_F (Lv2Description, TheFactoryPresetsAreListedWithTheSoundsPortsOnly)
{
    const auto presetClass = uri ("http://lv2plug.in/ns/ext/presets#Preset");
    const Nodes related (lilv_plugin_get_related (plugin, presetClass.get()));
    juce::StringArray soundSymbols;
    for (const auto& row : params::all())
        if (row.kind == ParameterKind::sound)
            soundSymbols.add (row.id);
    soundSymbols.sort (false);
    juce::StringArray labels;
    LILV_FOREACH (nodes, i, related.get())
    {
        const auto* preset = lilv_nodes_get (related.get(), i);
        lilv_world_load_resource (world, preset);
        const auto label = get (preset, rdfsLabel);
        labels.add (text (label.get()));
        SCOPED_TRACE (labels.strings.getLast());

        juce::StringArray symbols;
        const Nodes ports (lilv_world_find_nodes (world, preset, uri (juce::String (lv2Core) + "port").get(), nullptr));
        LILV_FOREACH (nodes, p, ports.get())
            symbols.add (text (get (lilv_nodes_get (ports.get(), p), juce::String (lv2Core) + "symbol").get()));
        symbols.sort (false);
        EXPECT_EQ (symbols, soundSymbols);
    }
    labels.sort (false);
    auto expected = host::factoryPresetNames();
    expected.sort (false);
    EXPECT_EQ (labels, expected);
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
