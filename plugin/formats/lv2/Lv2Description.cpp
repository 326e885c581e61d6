/*
 * Generates the Turtle texts that describe the plug-in to LV2 hosts: a manifest, the plug-in with
 * its ports, the editor, and the presets. controlPortTerms() turns a parameter's row into LV2
 * vocabulary, controlPort() writes those terms as statements, and node() closes them into a port.
 * The documents refer to each other by URI and port symbol, so presetUri(), portSymbol() and the
 * shared URI constants keep them in agreement. The functions return strings and write no files.
 */
#include "Lv2Description.h"

#include "Lv2Ports.h"
#include "state/Parameters.h"

#include <charconv>

namespace VTX::lv2
{
namespace
{
// Turtle prefixes hold for a single document, so each of the four texts starts with this whole
// block, whether or not it uses every name.
constexpr const char* prefixes = "@prefix doap:  <http://usefulinc.com/ns/doap#> .\n"
                                 "@prefix foaf:  <http://xmlns.com/foaf/0.1/> .\n"
                                 "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                                 "@prefix opts:  <http://lv2plug.in/ns/ext/options#> .\n"
                                 "@prefix owl:   <http://www.w3.org/2002/07/owl#> .\n"
                                 "@prefix pg:    <http://lv2plug.in/ns/ext/port-groups#> .\n"
                                 "@prefix pprop: <http://lv2plug.in/ns/ext/port-props#> .\n"
                                 "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
                                 "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                                 "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
                                 "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                                 "@prefix ui:    <http://lv2plug.in/ns/extensions/ui#> .\n"
                                 "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
                                 "@prefix urid:  <http://lv2plug.in/ns/ext/urid#> .\n"
                                 "@prefix xsd:   <http://www.w3.org/2001/XMLSchema#> .\n\n";

juce::String iri (const juce::String& uri)
{
    // The text goes in unescaped, so it must already be valid in an IRI. A bare file name is a
    // relative IRI, resolved against the document that holds it.
    return "<" + uri + ">";
}

// A Turtle string literal.
juce::String literal (const juce::String& text)
{
    // Backslashes are doubled first. Done after the quotes, that step would double the backslash
    // just put before a quote, and the quote would end the literal early.
    return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"").replace ("\n", "\\n") + "\"";
}

// The shortest text that reads back as the same float, always with a decimal point
// or an exponent so that Turtle reads it as a number with a fraction; independent of
// the locale.
juce::String number (float value)
{
    char text[32] {};
    // to_chars writes no terminating zero, so the length comes from the end pointer. 20 comes out
    // as "20" and becomes "20.0"; 0.5 is left as it is.
    const auto result = std::to_chars (text, text + sizeof (text) - 1, value);
    juce::String s (text, (size_t) (result.ptr - text));
    if (! s.containsAnyOf (".eE") && ! s.containsIgnoreCase ("inf") && ! s.containsIgnoreCase ("nan"))
        s << ".0";
    return s;
}

juce::String audioPort (std::uint32_t index, bool input, bool left)
{
    // Left is 1 and right is 2, so the left input's symbol is "audio_in_1". The group IRIs must
    // match the two groups dspTtl() defines.
    const juce::String n (left ? 1 : 2);
    return juce::String ("\t\ta lv2:") + (input ? "InputPort" : "OutputPort") + " , lv2:AudioPort ;\n"
           "\t\tlv2:index " + juce::String (index) + " ;\n"
           "\t\tlv2:symbol \"audio_" + (input ? "in_" : "out_") + n + "\" ;\n"
           "\t\tlv2:name \"Audio " + (input ? "In " : "Out ") + n + "\" ;\n"
           "\t\tpg:group " + iri (juce::String (pluginUri) + (input ? ":input" : ":output")) + " ;\n"
           "\t\tlv2:designation pg:" + (left ? "left" : "right") + " ;\n";
}

// Declared ahead because controlPort() refers to the nodes that scalePoints() describes later;
// both take the name from here, so that reference and description meet.
juce::String scalePointNode (const ParameterInfo& row, int index);

// Returns statements that each end in " ;", the last one too, as node() expects. The order of the
// ports in the text carries no meaning: a host goes by lv2:index.
juce::String controlPort (const ParameterInfo& row)
{
    const auto p = row.param;
    const auto terms = controlPortTerms (row);
    juce::String ttl;
    ttl << "\t\ta lv2:InputPort , lv2:ControlPort ;\n"
        << "\t\tlv2:index " << (int) portOf (p) << " ;\n"
        << "\t\tlv2:symbol " << literal (portSymbol (p)) << " ;\n";

    // The port's value differs in sense from the parameter's, so the default goes through
    // portValueOf(); the other ports write the row's default unchanged.
    if (terms.hostBypass)
    {
        // The host's own bypass switch, 1 while the plug-in processes.
        return ttl + "\t\tlv2:name " + literal (terms.name) + " ;\n"
                     "\t\tlv2:designation lv2:enabled ;\n"
                     "\t\tlv2:portProperty " + terms.properties.joinIntoString (" , ") + " ;\n"
                     "\t\tlv2:default " + number (portValueOf (p, row.defaultValue)) + " ;\n"
                     "\t\tlv2:minimum 0.0 ;\n"
                     "\t\tlv2:maximum 1.0 ;\n";
    }

    ttl << "\t\tlv2:name " << literal (terms.name) << " ;\n"
        << "\t\tlv2:default " << number (row.defaultValue) << " ;\n"
        << "\t\tlv2:minimum " << number (row.minimum) << " ;\n"
        << "\t\tlv2:maximum " << number (row.maximum) << " ;\n";
    if (terms.rangeSteps > 0)
        ttl << "\t\tpprop:rangeSteps " << terms.rangeSteps << " ;\n";
    // A predicate with no object is not valid Turtle, so an empty list has to leave out the whole
    // statement. The same goes for the scale points below.
    if (! terms.properties.isEmpty())
        ttl << "\t\tlv2:portProperty " << terms.properties.joinIntoString (" , ") << " ;\n";
    if (terms.unit.isNotEmpty())
        ttl << "\t\tunits:unit " << terms.unit << " ;\n";

    if (! terms.scalePoints.isEmpty())
    {
        juce::StringArray points;
        for (int i = 0; i < terms.scalePoints.size(); ++i)
            points.add (scalePointNode (row, i));
        ttl << "\t\tlv2:scalePoint " << points.joinIntoString (" , ") << " ;\n";
    }
    return ttl;
}

// The scale points of a choice parameter, each a named node ("_:slope_0") described
// after the plug-in. Hosts get them in the order their names sort in, and some
// (Audacity) take that for the order of their values: anonymous nodes would come in
// the order of the reader's own names for them ("b10" before "b9").
juce::String scalePointNode (const ParameterInfo& row, int index)
{
    return "_:" + juce::String (row.id) + "_" + juce::String (index);
}

// Describes the nodes the ports refer to. Rows without scale points add nothing. A label's
// position is its port value: the first choice gets 0.0, the second 1.0.
juce::String scalePoints()
{
    juce::String ttl;
    for (const auto& row : params::all())
    {
        const auto labels = controlPortTerms (row).scalePoints;
        for (int i = 0; i < labels.size(); ++i)
            ttl << scalePointNode (row, i) << "\n\trdfs:label " << literal (labels[i]) << " ;\n\trdf:value "
                << number ((float) i) << " .\n\n";
    }
    return ttl;
}

// A block of statements "\t\t..." with its last " ;" made the end of the node.
juce::String node (const juce::String& statements)
{
    // Cuts the final ";" by position: "pg:left ;" and its newline lose the newline, then the ";",
    // then the space. The statements must therefore end in ";", or a character of the last value
    // would go instead.
    return "[\n" + statements.trimEnd().dropLastCharacters (1).trimEnd() + "\n\t]";
}
} // namespace

juce::String portSymbol (Param p)
{
    // The bypass port has a symbol of its own, since it is 1 while the plug-in processes. Presets
    // name ports by symbol, so a change here must reach the symbols in DescribedPreset too.
    return p == Param::bypass ? "enabled" : params::id (p);
}

ControlPortTerms controlPortTerms (const ParameterInfo& row)
{
    ControlPortTerms terms;
    // Tested before the type, so this row gets none of the range, choice or unit terms below.
    if (row.kind == ParameterKind::bypass)
    {
        terms.name = "Enabled";
        terms.hostBypass = true;
        terms.properties.add ("lv2:toggled");
        return terms;
    }

    terms.name = row.name;
    switch (row.type)
    {
        case ParameterType::toggle:
            terms.properties.add ("lv2:toggled");
            break;
        case ParameterType::choice:
            // Together these tell a host that the values are whole numbers and that the scale
            // points are the full set of them.
            terms.properties.addArray ({ "lv2:integer", "lv2:enumeration" });
            // Labelled with the row's texts, as the other editions show the choices.
            for (int i = 0; i < row.numChoices; ++i)
                terms.scalePoints.add (params::textRule (row).show (row, (float) i));
            break;
        // A range with both a centre and a step is marked logarithmic and gets no step count. A
        // stepped range from 0 to 1 by 0.1 gives 10 steps, plus 1 for the end value: 11. Rounding
        // absorbs the division's floating-point error.
        case ParameterType::continuous:
            // A range skewed around its centre is closest to the host's logarithmic
            // travel; a stepped one has its number of values.
            if (row.centre > 0.0f)
                terms.properties.add ("pprop:logarithmic");
            else if (row.step > 0.0f)
                terms.rangeSteps = juce::roundToInt ((row.maximum - row.minimum) / row.step) + 1;
            break;
    }

    // The label may be null. One other than "Hz" or "dB" leaves the unit empty, and controlPort()
    // then writes no unit.
    if (row.label != nullptr)
    {
        const juce::String label (row.label);
        if (label == "Hz")
            terms.unit = "units:hz";
        else if (label == "dB")
            terms.unit = "units:db";
    }
    return terms;
}

juce::String presetUri (const juce::String& name)
{
    juce::String slug;
    bool gap = false;
    // Runs of other characters, letters beyond ASCII among them, become a single hyphen, written
    // when the next kept character arrives; so none stands at either end. "Wide & Deep (2)" gives
    // "wide-deep-2". Names must differ in more than case and punctuation to have URIs of their
    // own.
    for (const auto c : name.toLowerCase())
    {
        if (juce::CharacterFunctions::isLetterOrDigit (c) && c < 128)
        {
            if (gap && slug.isNotEmpty())
                slug << '-';
            slug << juce::String::charToString (c);
            gap = false;
        }
        else
        {
            gap = true;
        }
    }
    return juce::String (pluginUri) + ":preset:" + slug;
}

// Hosts read the manifest first and follow rdfs:seeAlso for the rest, so the other texts must be
// saved beside it as dsp.ttl, ui.ttl and presets.ttl. The plug-in and its editor name the same
// library.
juce::String manifestTtl (const juce::String& libraryFileName, const std::vector<DescribedPreset>& presets)
{
    juce::String ttl (prefixes);
    ttl << iri (pluginUri) << "\n"
        << "\ta lv2:Plugin ;\n"
        << "\tlv2:binary " << iri (libraryFileName) << " ;\n"
        << "\trdfs:seeAlso <dsp.ttl> .\n\n"
        << iri (uiUri) << "\n"
        << "\ta ui:X11UI ;\n"
        << "\tlv2:binary " << iri (libraryFileName) << " ;\n"
        << "\trdfs:seeAlso <ui.ttl> .\n";
    // The URI comes from presetUri() here and in presetsTtl(), which is what joins a preset's
    // entry to its values.
    for (const auto& preset : presets)
        ttl << "\n"
            << iri (presetUri (preset.name)) << "\n"
            << "\ta pset:Preset ;\n"
            << "\tlv2:appliesTo " << iri (pluginUri) << " ;\n"
            << "\trdfs:label " << literal (preset.name) << " ;\n"
            << "\trdfs:seeAlso <presets.ttl> .\n";
    return ttl;
}

juce::String dspTtl()
{
    const juce::String uri (pluginUri);
    juce::String ttl (prefixes);
    ttl << iri (uri + ":input") << "\n\ta pg:InputGroup , pg:StereoGroup ;\n\tlv2:name \"Input\" ;\n\tlv2:symbol \"input\" .\n\n"
        << iri (uri + ":output") << "\n\ta pg:OutputGroup , pg:StereoGroup ;\n\tlv2:name \"Output\" ;\n\tlv2:symbol \"output\" .\n\n";

    const juce::String version (JucePlugin_VersionString);
    // "2.4.1" gives minor version 4 and micro version 1. A part that is absent reads as an empty
    // string and so as 0. The major number appears in doap:revision alone.
    const auto versionParts = juce::StringArray::fromTokens (version, ".", "");
    ttl << iri (uri) << "\n"
        << "\ta lv2:Plugin , lv2:SpatialPlugin , doap:Project ;\n"
        << "\tdoap:name " << literal (JucePlugin_Name) << " ;\n"
        << "\trdfs:comment \"Stereo width: the lows folded to mono below an adjustable crossover, the side scaled above it, extra side gain above 5 kHz.\" ;\n"
        << "\tdoap:license <http://usefulinc.com/doap/licenses/gpl> ;\n"
        << "\tdoap:maintainer [\n\t\ta foaf:Person ;\n\t\tfoaf:name " << literal (JucePlugin_Manufacturer)
        << " ;\n\t\tfoaf:homepage " << iri (JucePlugin_ManufacturerWebsite) << "\n\t] ;\n"
        << "\tdoap:release [\n\t\tdoap:revision " << literal (version) << "\n\t] ;\n"
        << "\tlv2:minorVersion " << versionParts[1].getIntValue() << " ;\n"
        << "\tlv2:microVersion " << versionParts[2].getIntValue() << " ;\n"
        << "\tlv2:optionalFeature lv2:hardRTCapable , urid:map ;\n"
        << "\tlv2:extensionData state:interface ;\n"
        << "\tui:ui " << iri (uiUri) << " ;\n"
        << "\tpg:mainInput " << iri (uri + ":input") << " ;\n"
        << "\tpg:mainOutput " << iri (uri + ":output") << " ;\n"
        << "\tlv2:port ";

    juce::StringArray ports;
    ports.add (node (audioPort (audioInLeft, true, true)));
    ports.add (node (audioPort (audioInRight, true, false)));
    ports.add (node (audioPort (audioOutLeft, false, true)));
    ports.add (node (audioPort (audioOutRight, false, false)));
    // One port for each parameter, bypass included. A new row in the table is described here
    // without further work, with its index taken from portOf().
    for (const auto& row : params::all())
        ports.add (node (controlPort (row)));
    // The full stop ends the plug-in's own description; the scale points are separate subjects and
    // can follow only after it.
    ttl << ports.joinIntoString (" , ") << " .\n\n" << scalePoints();
    return ttl;
}

// A host lacking a required feature should not load the editor, while it may lack the optional
// ones. These lists have to match what the editor's code asks for and offers. The instance-access
// feature is written out in full, as the prefix block has no name for it.
juce::String uiTtl()
{
    juce::String ttl (prefixes);
    ttl << iri (uiUri) << "\n"
        << "\tlv2:requiredFeature ui:idleInterface , ui:parent ;\n"
        << "\tlv2:optionalFeature ui:resize , ui:touch , urid:map , opts:options , <http://lv2plug.in/ns/ext/instance-access> ;\n"
        << "\tlv2:extensionData ui:idleInterface , ui:resize , opts:interface ;\n"
        << "\topts:supportedOption ui:scaleFactor .\n";
    return ttl;
}

juce::String presetsTtl (const std::vector<DescribedPreset>& presets)
{
    juce::String ttl (prefixes);
    // The key of each preset's state, described so that hosts and validators know it.
    ttl << iri (factoryPresetUri) << "\n"
        << "\ta rdf:Property , owl:DatatypeProperty ;\n"
        << "\trdfs:label \"factory preset\" ;\n"
        << "\trdfs:comment \"The name of the bundled preset a state applies, as the editor's preset box applies it.\" ;\n"
        << "\trdfs:range xsd:string .\n\n";
    for (const auto& preset : presets)
    {
        juce::StringArray ports;
        // Values are written as given, with no conversion, so the caller supplies them in the
        // ports' own sense, including the one for "enabled".
        for (const auto& [symbol, value] : preset.portValues)
            ports.add ("[ lv2:symbol " + literal (symbol) + " ; pset:value " + number (value) + " ]");
        // The preset carries its port values and also its name as state, under the key described
        // above. The name has to stay exactly as the bundled preset spells it, whereas the URI
        // holds just the slug.
        ttl << iri (presetUri (preset.name)) << "\n"
            << "\ta pset:Preset ;\n"
            << "\tlv2:appliesTo " << iri (pluginUri) << " ;\n"
            << "\trdfs:label " << literal (preset.name) << " ;\n"
            << "\tlv2:port " << ports.joinIntoString (" , ") << " ;\n"
            << "\tstate:state [ " << iri (factoryPresetUri) << " " << literal (preset.name) << " ] .\n\n";
    }
    return ttl;
}
} // namespace VTX::lv2
