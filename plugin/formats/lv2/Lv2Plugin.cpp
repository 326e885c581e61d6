#include "Lv2Plugin.h"

#include "PluginProcessor.h"
#include "state/Base64Block.h"
#include "state/Parameters.h"

#include <lv2/atom/atom.h>

#include <cstring>

namespace VTX::lv2
{
Plugin::Plugin (double sampleRate, const LV2_URID_Map* map) : rate (sampleRate)
{
    // "Control from a UI all occurs via ports": the editor's changes play once the host
    // sets them on its ports.
    instance.parameters().setHostOwnsValues (true);
    if (map != nullptr && map->map != nullptr)
    {
        stateStringKey = map->map (map->handle, stateStringUri);
        factoryPresetKey = map->map (map->handle, factoryPresetUri);
        portsHoldValuesKey = map->map (map->handle, portsHoldValuesUri);
        atomString = map->map (map->handle, LV2_ATOM__String);
        atomBool = map->map (map->handle, LV2_ATOM__Bool);
    }

    // Until the host's first run the ports count as holding their defaults: a port
    // the host sets to its default before then changes nothing.
    for (const auto& row : params::all())
    {
        const auto i = (size_t) row.param;
        seen[i] = portValueOf (row.param, row.defaultValue);
        published[i].store (seen[i]);
    }
    instance.prepare (rate, 8192);
}

void Plugin::connect (std::uint32_t port, void* data) noexcept
{
    if (port < numPorts)
        buffers[port] = static_cast<float*> (data);
}

void Plugin::activate()
{
    instance.prepare (rate, 8192);
    startOnPorts.store (true, std::memory_order_release);
}

void Plugin::run (std::uint32_t numSamples) noexcept
{
    auto& parameters = instance.parameters();
    const auto afterRestore = restored.exchange (nothingRestored, std::memory_order_acq_rel);
    for (size_t i = 0; i < numParams; ++i)
    {
        const auto p = (Param) i;
        const auto* port = buffers[portOf (p)];
        if (port == nullptr)
            continue;
        const float value = *port;
        // Compared bit for bit: NaN differs from itself and is ignored by the parameters.
        // After a restore the ports play again whether they changed or not: all of them,
        // or, after a block whose values play, the monitoring switches it turned off.
        const bool retake = afterRestore == portValues || (afterRestore == blockValues && params::savedAsOff (p));
        if (std::memcmp (&value, &seen[i], sizeof (float)) == 0 && ! retake)
            continue;
        seen[i] = value;
        published[i].store (value, std::memory_order_release);
        parameters.setFromHost (p, paramValueOf (p, value));
    }
    if (startOnPorts.exchange (false, std::memory_order_acq_rel))
        instance.reset(); // every control snaps to the values just read

    instance.process (buffers[audioInLeft], buffers[audioInRight], buffers[audioOutLeft], buffers[audioOutRight],
                      (int) juce::jmin (numSamples, (std::uint32_t) std::numeric_limits<int>::max()));
}

float Plugin::lastPortValue (Param p) const noexcept
{
    return published[(size_t) p].load (std::memory_order_acquire);
}

bool Plugin::portHoldsWhatPlays (Param p) const noexcept
{
    return instance.parameters().playsAsHostValue (p, paramValueOf (p, lastPortValue (p)));
}

LV2_State_Status Plugin::save (LV2_State_Store_Function store, LV2_State_Handle handle)
{
    if (atomString == 0)
        return LV2_STATE_ERR_NO_FEATURE;
    // The host saves its ports with the state: where they hold what plays, the mark
    // tells a restore that they are the values. Where they do not (a state without
    // the mark whose values the host has not taken yet), the block's values must play
    // again when the state comes back, and the mark stays out.
    bool portsHoldValues = true;
    for (size_t i = 0; i < numParams; ++i)
        portsHoldValues = portsHoldValues && portHoldsWhatPlays ((Param) i);

    // JUCE's base64 text of the block, the form every earlier release saved.
    const auto text = instance.saveState().toBase64Encoding();
    const auto status = (LV2_State_Status) store (handle, stateStringKey, text.toRawUTF8(), text.getNumBytesAsUTF8() + 1,
                                                  atomString, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
    if (status != LV2_STATE_SUCCESS || ! portsHoldValues)
        return status;
    const std::int32_t yes = 1; // an atom:Bool's body
    return (LV2_State_Status) store (handle, portsHoldValuesKey, &yes, sizeof (yes), atomBool,
                                     LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

LV2_State_Status Plugin::restore (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle)
{
    if (atomString == 0)
        return LV2_STATE_ERR_NO_FEATURE;
    size_t size = 0;
    std::uint32_t type = 0, flags = 0;
    const auto textOf = [&] (const void* data) {
        // An atom:String holds its text and a terminating zero; a text without it is
        // read up to its size.
        const auto* chars = static_cast<const char*> (data);
        const auto length = strnlen (chars, size);
        return juce::String::fromUTF8 (chars, (int) juce::jmin (length, (size_t) std::numeric_limits<int>::max()));
    };

    // Only an atom:Bool true is the mark; anything else under its key is no mark.
    bool portsHoldValues = false;
    if (const auto* mark = retrieve (handle, portsHoldValuesKey, &size, &type, &flags))
        if (type == atomBool && size == sizeof (std::int32_t))
        {
            std::int32_t body = 0;
            std::memcpy (&body, mark, sizeof (body));
            portsHoldValues = body != 0;
        }

    if (const auto* data = retrieve (handle, stateStringKey, &size, &type, &flags))
    {
        if (type != atomString)
            return LV2_STATE_ERR_BAD_TYPE;
        juce::MemoryBlock block;
        // The host holds the state, and sets the ports it saved: nothing of it goes back
        // to the host as the user's edit.
        const HostParameters::ScopedRestore fromTheHost (instance.parameters());
        if (! decodeBase64Block (textOf (data), block)
            || ! instance.restoreState (block.getData(), block.getSize(),
                                        portsHoldValues ? hostState::Take::nameOnly : hostState::Take::valuesAndName))
            return LV2_STATE_ERR_UNKNOWN;
        restored.store (portsHoldValues ? portValues : blockValues, std::memory_order_release);
        return LV2_STATE_SUCCESS;
    }

    // A bundled preset: its ports carry the values, its name makes it the current
    // preset. The preset is applied as the editor's box applies it, so the editor
    // shows it at once, and the next run takes every port, so what plays is what the
    // host's ports hold whichever the host delivers first.
    if (const auto* data = retrieve (handle, factoryPresetKey, &size, &type, &flags))
    {
        if (type != atomString)
            return LV2_STATE_ERR_BAD_TYPE;
        auto& presets = instance.processor().presetManager;
        const auto index = presets.factoryPresetNames().indexOf (textOf (data));
        if (index < 0)
            return LV2_STATE_ERR_UNKNOWN;
        instance.parameters().updateProcessor();
        const HostParameters::ScopedRestore fromTheHost (instance.parameters());
        presets.applyFactoryPreset (index);
        restored.store (portValues, std::memory_order_release);
        return LV2_STATE_SUCCESS;
    }

    return LV2_STATE_ERR_NO_PROPERTY;
}

namespace
{
Plugin* self (LV2_Handle handle)
{
    return static_cast<Plugin*> (handle);
}

const LV2_Feature* findFeature (const LV2_Feature* const* features, const char* uri)
{
    for (auto* const* f = features; f != nullptr && *f != nullptr; ++f)
        if (std::strcmp ((*f)->URI, uri) == 0)
            return *f;
    return nullptr;
}

const LV2_State_Interface stateInterface {
    [] (LV2_Handle h, LV2_State_Store_Function store, LV2_State_Handle sh, uint32_t, const LV2_Feature* const*) {
        return self (h)->save (store, sh);
    },
    [] (LV2_Handle h, LV2_State_Retrieve_Function retrieve, LV2_State_Handle sh, uint32_t, const LV2_Feature* const*) {
        return self (h)->restore (retrieve, sh);
    },
};
} // namespace

const LV2_Descriptor Plugin::descriptor {
    pluginUri,
    [] (const LV2_Descriptor*, double sampleRate, const char*, const LV2_Feature* const* features) -> LV2_Handle {
        const auto* mapFeature = findFeature (features, LV2_URID__map);
        try
        {
            return new Plugin (sampleRate, mapFeature != nullptr ? static_cast<const LV2_URID_Map*> (mapFeature->data) : nullptr);
        }
        catch (...)
        {
            return nullptr;
        }
    },
    [] (LV2_Handle h, uint32_t port, void* data) { self (h)->connect (port, data); },
    [] (LV2_Handle h) { self (h)->activate(); },
    [] (LV2_Handle h, uint32_t numSamples) { self (h)->run (numSamples); },
    [] (LV2_Handle) {},
    [] (LV2_Handle h) { delete self (h); },
    [] (const char* uri) -> const void* {
        return std::strcmp (uri, LV2_STATE__interface) == 0 ? &stateInterface : nullptr;
    },
};
} // namespace VTX::lv2

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    return index == 0 ? &VTX::lv2::Plugin::descriptor : nullptr;
}
