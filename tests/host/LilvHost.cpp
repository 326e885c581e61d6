/*
 * Drives one LV2 plug-in through lilv, with the tests holding its control values. The constructor
 * loads the bundle, sorts the ports by class, fills the control floats with defaults, then
 * instantiates, connects and activates. After that the float array is the shared state: the
 * plug-in works on it in place, set and get reach it by symbol, and saving and restoring states
 * use it through two callbacks. URIs become numbers in one map per host, which serves both the
 * plug-in and lilv, so an id means the same to both. Running audio and handling states need an
 * instance, so ok() comes first.
 */
#include "LilvHost.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/presets/presets.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <cstring>

namespace VTX::test::host
{
namespace
{
// Only for nodes the caller owns, such as those from lilv_new_uri or lilv_world_get. A node
// borrowed from a port or a collection would be freed twice.
struct NodeFree { void operator() (LilvNode* n) const { lilv_node_free (n); } };
using Node = std::unique_ptr<LilvNode, NodeFree>;
} // namespace

// The host's URI map, one per host.
struct LilvHost::Urids
{
    // An id is the position here plus one, which leaves 0 free as LV2's "no id". Entries are only
    // appended, so ids already handed out keep their meaning.
    std::vector<std::string> uris;
    // The map, the unmap and the features hold pointers into this object, so it must stay at one
    // address; the host keeps it on the heap.
    LV2_URID_Map map { this, [] (LV2_URID_Map_Handle h, const char* uri) { return static_cast<Urids*> (h)->id (uri); } };
    LV2_URID_Unmap unmap { this, [] (LV2_URID_Unmap_Handle h, LV2_URID id) { return static_cast<Urids*> (h)->uri (id); } };
    LV2_Feature mapFeature { LV2_URID__map, &map };
    LV2_Feature unmapFeature { LV2_URID__unmap, &unmap };
    const LV2_Feature* features[3] { &mapFeature, &unmapFeature, nullptr };

    // The first URI asked for gets 1, the next new one 2, and asking for the first again gives 1.
    LV2_URID id (const char* uri)
    {
        for (size_t i = 0; i < uris.size(); ++i)
            if (uris[i] == uri)
                return (LV2_URID) (i + 1);
        uris.emplace_back (uri);
        return (LV2_URID) uris.size();
    }

    // With two URIs known, id 2 gives the second, while 0 and 3 give null.
    const char* uri (LV2_URID id) const { return id > 0 && id <= uris.size() ? uris[id - 1].c_str() : nullptr; }
};

LilvHost::LilvHost (const juce::File& bundle, double rate) : urids (std::make_unique<Urids>())
{
    world = lilv_world_new();
    // lilv takes a bundle's URI only as a folder, with the slash at its end.
    const auto folder = juce::File::addTrailingSeparator (bundle.getFullPathName());
    Node bundleUri (lilv_new_file_uri (world, nullptr, folder.toRawUTF8()));
    lilv_world_load_bundle (world, bundleUri.get());
    const auto* plugins = lilv_world_get_all_plugins (world);
    // The last plug-in listed is kept. With none, the constructor ends early and the instance
    // stays null.
    LILV_FOREACH (plugins, i, plugins)
        plugin = lilv_plugins_get (plugins, i);
    if (plugin == nullptr)
        return;
    lilv_world_load_resource (world, lilv_plugin_get_uri (plugin));

    const auto ports = lilv_plugin_get_num_ports (plugin);
    // One slot per port, audio ports included, so that a port's index is its slot. The instance is
    // given addresses of these floats, so the vector must not be resized later.
    controls.assign (ports, 0.0f);
    Node audioClass (lilv_new_uri (world, LV2_CORE__AudioPort));
    Node controlClass (lilv_new_uri (world, LV2_CORE__ControlPort));
    Node inputClass (lilv_new_uri (world, LV2_CORE__InputPort));
    // Audio ports are listed in index order, which process relies on to pair inputs with outputs.
    // Control outputs are indexed with the control inputs, so get reads them too.
    for (uint32_t i = 0; i < ports; ++i)
    {
        const auto* port = lilv_plugin_get_port_by_index (plugin, i);
        if (lilv_port_is_a (plugin, port, controlClass.get()))
            controlIndex[lilv_node_as_string (lilv_port_get_symbol (plugin, port))] = i;
        else if (lilv_port_is_a (plugin, port, audioClass.get()))
            (lilv_port_is_a (plugin, port, inputClass.get()) ? audioIn : audioOut).push_back (i);
    }
    setAllToDefaults();

    instance = lilv_plugin_instantiate (plugin, rate, urids->features);
    if (instance == nullptr)
        return;
    // Connected once: a value written to the array later reaches the plug-in without another call.
    for (const auto& [symbol, index] : controlIndex)
        lilv_instance_connect_port (instance, index, &controls[index]);
    lilv_instance_activate (instance);
}

// The instance goes before the world that its plug-in description belongs to. The URI map is a
// member and outlives both.
LilvHost::~LilvHost()
{
    if (instance != nullptr)
    {
        lilv_instance_deactivate (instance);
        lilv_instance_free (instance);
    }
    lilv_world_free (world);
}

void LilvHost::set (const juce::String& symbol, float value)
{
    if (const auto it = controlIndex.find (symbol); it != controlIndex.end())
        controls[it->second] = value;
    else
        ADD_FAILURE_AT (__FILE__, __LINE__);
}

// An unknown symbol gives NaN, which equals nothing, so a test comparing it for equality fails.
float LilvHost::get (const juce::String& symbol) const
{
    const auto it = controlIndex.find (symbol);
    return it != controlIndex.end() ? controls[it->second] : std::numeric_limits<float>::quiet_NaN();
}

// Sorted by symbol, as the map keeps them, not in port order.
juce::StringArray LilvHost::controlSymbols() const
{
    juce::StringArray symbols;
    for (const auto& entry : controlIndex)
        symbols.add (entry.first);
    return symbols;
}

void LilvHost::setAllToDefaults()
{
    for (const auto& [symbol, index] : controlIndex)
    {
        // lilv hands over a node of its own here, to be freed; it stays null for a port without a
        // default, which then gets 0.
        LilvNode* def = nullptr;
        lilv_port_get_range (plugin, lilv_plugin_get_port_by_index (plugin, index), &def, nullptr, nullptr);
        controls[index] = def != nullptr ? lilv_node_as_float (def) : 0.0f;
        lilv_node_free (def);
    }
}

// 1000 samples in blocks of 256 run as 256, 256, 256 and 232. The block size must be above zero,
// or the loop never advances.
void LilvHost::process (juce::AudioBuffer<float>& buffer, int blockSize)
{
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        const int n = juce::jmin (blockSize, buffer.getNumSamples() - start);
        for (size_t ch = 0; ch < audioIn.size() && ch < (size_t) buffer.getNumChannels(); ++ch)
        {
            // In place, as most hosts run effects.
            lilv_instance_connect_port (instance, audioIn[ch], buffer.getWritePointer ((int) ch, start));
            lilv_instance_connect_port (instance, audioOut[ch], buffer.getWritePointer ((int) ch, start));
        }
        lilv_instance_run (instance, (uint32_t) n);
    }
}

// Needs two audio inputs and two outputs; at() throws otherwise. The ports stay connected to these
// buffers until a later call connects others.
void LilvHost::run (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int n)
{
    // lilv takes every port's buffer as writable; the plug-in only reads its inputs.
    lilv_instance_connect_port (instance, audioIn.at (0), const_cast<float*> (inLeft));
    lilv_instance_connect_port (instance, audioIn.at (1), const_cast<float*> (inRight));
    lilv_instance_connect_port (instance, audioOut.at (0), outLeft);
    lilv_instance_connect_port (instance, audioOut.at (1), outRight);
    lilv_instance_run (instance, (uint32_t) n);
}

// lilv calls this for a port's value while saving; `self` is the host. The pointer returned leads
// into the host's own array.
const void* LilvHost::portValue (const char* symbol, void* self, uint32_t* size, uint32_t* type)
{
    auto& host = *static_cast<LilvHost*> (self);
    const auto it = host.controlIndex.find (symbol);
    if (it == host.controlIndex.end())
        return nullptr;
    *size = sizeof (float);
    *type = host.urids->id (LV2_ATOM__Float);
    return &host.controls[it->second];
}

// The counterpart for restoring. Type and size must both match before the bytes are read; doubles
// and ints are narrowed to float, another type fails the test, and a symbol the plug-in lacks is
// passed over.
void LilvHost::setPortValue (const char* symbol, void* self, const void* value, uint32_t size, uint32_t type)
{
    auto& host = *static_cast<LilvHost*> (self);
    const auto it = host.controlIndex.find (symbol);
    if (it == host.controlIndex.end())
        return;
    if (type == host.urids->id (LV2_ATOM__Float) && size == sizeof (float))
        host.controls[it->second] = *static_cast<const float*> (value);
    else if (type == host.urids->id (LV2_ATOM__Double) && size == sizeof (double))
        host.controls[it->second] = (float) *static_cast<const double*> (value);
    else if (type == host.urids->id (LV2_ATOM__Int) && size == sizeof (int32_t))
        host.controls[it->second] = (float) *static_cast<const int32_t*> (value);
    else
        ADD_FAILURE() << "port value of type " << host.urids->uri (type);
}

std::string LilvHost::saveState()
{
    // Collects the port values through portValue and the plug-in's own properties through its
    // state interface.
    auto* state = lilv_state_new_from_instance (plugin, instance, &urids->map, nullptr, nullptr, nullptr, nullptr, portValue,
                                                this, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, nullptr);
    char* text = lilv_state_to_string (world, &urids->map, &urids->unmap, state, "urn:halcyra:test-state", nullptr);
    std::string result = text != nullptr ? text : "";
    lilv_free (text);
    lilv_state_free (state);
    return result;
}

// Calls the plug-in's save directly, without a lilv state. The block is empty when the plug-in has
// no state interface or stores no such property.
juce::MemoryBlock LilvHost::pluginBlock()
{
    const auto* iface = static_cast<const LV2_State_Interface*> (lilv_instance_get_extension_data (instance, LV2_STATE__interface));
    if (iface == nullptr)
        return {};
    struct Capture
    {
        LV2_URID key;
        juce::String text;
    } capture { urids->id ("https://www.veltrax.example/plugins/halcyra:StateString"), {} };
    iface->save (lilv_instance_get_handle (instance),
                 [] (LV2_State_Handle h, uint32_t key, const void* value, size_t size, uint32_t, uint32_t) -> LV2_State_Status {
                     // A lambda without captures can serve as the C callback, so the result
                     // travels through the handle. Other keys are accepted but ignored, and
                     // strnlen keeps the read within `size` if the text has no terminator.
                     auto& c = *static_cast<Capture*> (h);
                     if (key == c.key)
                         c.text = juce::String::fromUTF8 (static_cast<const char*> (value), (int) strnlen (static_cast<const char*> (value), size));
                     return LV2_STATE_SUCCESS;
                 },
                 &capture, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, nullptr);
    juce::MemoryBlock block;
    if (capture.text.isNotEmpty())
        block.fromBase64Encoding (capture.text);
    return block;
}

// Takes over `state` and frees it, so callers must not use it afterwards. A null callback makes
// lilv leave the port values alone.
void LilvHost::restore (LilvState* state, bool setPorts)
{
    lilv_state_restore (state, instance, setPorts ? setPortValue : nullptr, this, 0, urids->features);
    lilv_state_free (state);
}

bool LilvHost::restoreState (const std::string& turtle, bool setPorts)
{
    auto* state = lilv_state_new_from_string (world, &urids->map, turtle.c_str());
    if (state == nullptr)
        return false;
    restore (state, setPorts);
    return true;
}

// Presets without a label are left out, and of two with the same label the later one stays.
std::map<juce::String, juce::String> LilvHost::presets() const
{
    std::map<juce::String, juce::String> found;
    Node presetClass (lilv_new_uri (world, LV2_PRESETS__Preset));
    Node label (lilv_new_uri (world, "http://www.w3.org/2000/01/rdf-schema#label"));
    auto* related = lilv_plugin_get_related (plugin, presetClass.get());
    LILV_FOREACH (nodes, i, related)
    {
        const auto* preset = lilv_nodes_get (related, i);
        // The label is found only once the preset's own file has been loaded.
        lilv_world_load_resource (world, preset);
        Node name (lilv_world_get (world, preset, label.get(), nullptr));
        if (name != nullptr)
            found[juce::String::fromUTF8 (lilv_node_as_string (name.get()))] = lilv_node_as_uri (preset);
    }
    lilv_nodes_free (related);
    return found;
}

// Also moves the control ports to the preset's values. Returns false, with nothing changed in the
// plug-in, when lilv finds no state under the URI.
bool LilvHost::applyPreset (const juce::String& presetUri)
{
    Node uri (lilv_new_uri (world, presetUri.toRawUTF8()));
    // A preset's statements are in a file of its own, read when asked for.
    lilv_world_load_resource (world, uri.get());
    auto* state = lilv_state_new_from_world (world, &urids->map, uri.get());
    if (state == nullptr)
        return false;
    restore (state);
    return true;
}

// A block that is not JUCE's binary XML gives an empty map.
std::map<juce::String, double> LilvHost::valuesIn (const juce::MemoryBlock& pluginBlock)
{
    std::map<juce::String, double> values;
    if (const auto xml = juce::AudioProcessor::getXmlFromBinary (pluginBlock.getData(), (int) pluginBlock.getSize()))
        for (const auto* child : xml->getChildWithTagNameIterator ("PARAM"))
            values[child->getStringAttribute ("id")] = child->getDoubleAttribute ("value");
    return values;
}

// An empty result means either an unreadable block or one without a preset name.
juce::String LilvHost::presetNameIn (const juce::MemoryBlock& pluginBlock)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary (pluginBlock.getData(), (int) pluginBlock.getSize());
    return xml != nullptr ? xml->getStringAttribute ("presetName") : juce::String();
}
} // namespace VTX::test::host
