#pragma once

#include "state/Parameters.h"

#include <cstdint>
#include <optional>

namespace VTX::lv2
{
// The plug-in's URI, which every saved session and preset names it by: set once, in
// the build (HALCYRA_LV2_URI), never changed after a release.
inline constexpr const char* pluginUri = HALCYRA_LV2_URI;
inline constexpr const char* uiUri = HALCYRA_LV2_URI ":UI";
// The state property holding the plug-in's state block (JUCE's base64 text of it), as
// every earlier release saved it.
inline constexpr const char* stateStringUri = HALCYRA_LV2_URI ":StateString";
// The state property of the bundled presets: the factory preset's name.
inline constexpr const char* factoryPresetUri = HALCYRA_LV2_URI ":FactoryPreset";
// The mark of a state whose saved ports hold every value it plays (atom:Bool true):
// saved beside the state block by every release with control ports whenever the
// host's ports hold what plays. A state without it (every state of the releases
// without control ports) plays its block's values.
inline constexpr const char* portsHoldValuesUri = HALCYRA_LV2_URI ":PortsHoldValues";

// The ports, by index: the stereo audio pairs, then one control input per parameter,
// at the index of its row in the parameter table (ParameterInfo::lv2Port).
// Bypass is the host's lv2:enabled port, with the opposite sense (1 = processing).
//
// Hosts store control values by index (Ardour's sessions do). Every earlier release
// had two control inputs: index 7, free-wheeling, which hosts save as 0, and index 8,
// enabled. Index 8 is still the enabled port with its symbol, so an earlier session's
// bypass comes back; index 7 is Air, whose default is 0, so the 0 such a session
// holds there changes nothing.
enum Port : std::uint32_t
{
    audioInLeft,
    audioInRight,
    audioOutLeft,
    audioOutRight
};

static_assert (audioOutRight + 1 == firstLv2ControlPort, "the control ports follow the audio ports");

constexpr std::uint32_t numPorts = firstLv2ControlPort + numParams;

inline std::uint32_t portOf (Param p) noexcept
{
    return params::info (p).lv2Port;
}

inline std::optional<Param> paramOf (std::uint32_t port) noexcept
{
    for (const auto& row : params::all())
        if (row.lv2Port == port)
            return row.param;
    return std::nullopt;
}

// A parameter's value as its port holds it, and back.
constexpr float portValueOf (Param p, float value) noexcept
{
    return p == Param::bypass ? 1.0f - value : value;
}

constexpr float paramValueOf (Param p, float portValue) noexcept
{
    return p == Param::bypass ? (portValue > 0.5f ? 0.0f : 1.0f) : portValue;
}
} // namespace VTX::lv2
