#pragma once

// Helpers shared by the state and preset suites: parameter access by ID, whole-state
// snapshots, hand-made state blocks and a recorder of what a host is told.
#include "PluginProcessor.h"
#include "state/Parameters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <cmath>
#include <cstring>
#include <vector>

namespace VTX::test
{
// Every parameter's ID, from the parameter table.
inline const std::array<const char*, numParams> parameterIds = [] {
    std::array<const char*, numParams> ids {};
    for (const auto& row : params::all())
        ids[(size_t) row.param] = row.id;
    return ids;
}();

// The IDs of the parameters of these kinds, in the table's order.
inline std::vector<const char*> idsOfKind (std::initializer_list<ParameterKind> kinds)
{
    std::vector<const char*> ids;
    for (const auto& row : params::all())
        if (std::find (kinds.begin(), kinds.end(), row.kind) != kinds.end())
            ids.push_back (row.id);
    return ids;
}

// The same, sorted as saved state and preset files list their elements.
inline juce::StringArray sortedIdsOfKind (std::initializer_list<ParameterKind> kinds)
{
    juce::StringArray ids;
    for (auto id : idsOfKind (kinds))
        ids.add (id);
    ids.sort (false);
    return ids;
}

inline juce::RangedAudioParameter& param (WidenerProcessor& p, const char* id)
{
    auto* rp = p.apvts.getParameter (id);
    if (rp == nullptr)
        throw std::runtime_error (std::string ("no parameter ") + id);
    return *rp;
}

// The live denormalised value, as the audio thread reads it.
inline float value (WidenerProcessor& p, const char* id) { return p.apvts.getRawParameterValue (id)->load(); }

inline void set (WidenerProcessor& p, const char* id, float denormalised)
{
    auto& rp = param (p, id);
    rp.setValueNotifyingHost (rp.convertTo0to1 (denormalised));
}

inline juce::var presetName (WidenerProcessor& p) { return p.apvts.state.getProperty ("presetName"); }

// Everything a state restore could change: the whole tree (attributes, children,
// anything extra) and the bits of every live value.
struct Snapshot
{
    juce::String tree;
    std::array<std::uint32_t, parameterIds.size()> bits {};

    explicit Snapshot (WidenerProcessor& p) : tree (p.apvts.copyState().toXmlString())
    {
        for (size_t i = 0; i < parameterIds.size(); ++i)
        {
            const float v = value (p, parameterIds[i]);
            std::memcpy (&bits[i], &v, sizeof v);
        }
    }

    bool operator== (const Snapshot& other) const { return tree == other.tree && bits == other.bits; }
    bool operator!= (const Snapshot& other) const { return ! (*this == other); }
};

// A block in the container format: "VC2!", 32-bit little-endian length, the bytes, a
// zero byte. `declaredLength` < 0 writes the true length.
inline juce::MemoryBlock containerBlock (const void* bytes, size_t size, std::int64_t declaredLength = -1)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.write ("VC2!", 4);
    out.writeInt ((int) (std::uint32_t) (declaredLength < 0 ? (std::int64_t) size : declaredLength));
    out.write (bytes, size);
    out.writeByte (0);
    out.flush();
    return block;
}

inline juce::MemoryBlock containerBlock (const juce::String& xmlText, std::int64_t declaredLength = -1)
{
    return containerBlock (xmlText.toRawUTF8(), xmlText.getNumBytesAsUTF8(), declaredLength);
}

inline juce::MemoryBlock saveState (WidenerProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

inline void restoreState (WidenerProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), (int) block.getSize());
}

// What the host hears: gestures and value changes, in order.
struct HostRecorder : juce::AudioProcessorListener
{
    struct Event
    {
        char kind; // 'b' gesture begins, 'v' value, 'e' gesture ends
        int index;
        float normalised;
    };

    explicit HostRecorder (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~HostRecorder() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float v) override { events.push_back ({ 'v', index, v }); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { events.push_back ({ 'b', index, 0.0f }); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { events.push_back ({ 'e', index, 0.0f }); }

    juce::AudioProcessor& processor;
    std::vector<Event> events;
};

inline int indexOf (WidenerProcessor& p, const char* id) { return param (p, id).getParameterIndex(); }

// True when every live value is a finite number inside its parameter's range.
inline bool allValuesInRange (WidenerProcessor& p)
{
    for (auto id : parameterIds)
    {
        const auto& range = param (p, id).getNormalisableRange();
        const float v = value (p, id);
        if (! std::isfinite (v) || v < range.start || v > range.end)
            return false;
    }
    return true;
}
} // namespace VTX::test
