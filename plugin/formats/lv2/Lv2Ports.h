#pragma once

#include "dsp/ChainControls.h"

#include <array>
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

// The ports, by index: the stereo audio pairs, then one control input per parameter.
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

// Each parameter's port, in the order of Param.
inline constexpr std::array<std::uint32_t, numParams> controlPorts {
    8,  // bypass: "enabled"
    4,  // monoFreq
    5,  // slope
    6,  // width
    7,  // air
    9,  // output
    10, // monoCheck
    11, // delta
};

constexpr std::uint32_t numPorts = 12;

constexpr std::uint32_t portOf (Param p) noexcept
{
    return controlPorts[(std::size_t) p];
}

constexpr std::optional<Param> paramOf (std::uint32_t port) noexcept
{
    for (std::size_t i = 0; i < numParams; ++i)
        if (controlPorts[i] == port)
            return (Param) i;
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
