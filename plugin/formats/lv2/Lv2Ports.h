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
// Indices 7 and 8 keep what they were in every earlier release, the free-wheeling and
// the enabled port, with the same symbols: hosts store control values by index
// (Ardour's sessions do), and an earlier release's session must find the same
// meaning there, its bypass included. The free-wheeling port is the host's to set;
// the plug-in sounds the same either way and does not read it.
enum Port : std::uint32_t
{
    audioInLeft,
    audioInRight,
    audioOutLeft,
    audioOutRight,
    freeWheeling = 7
};

// Each parameter's port, in the order of Param.
inline constexpr std::array<std::uint32_t, numParams> controlPorts {
    8,  // bypass: "enabled"
    4,  // monoFreq
    5,  // slope
    6,  // width
    9,  // air
    10, // output
    11, // monoCheck
    12, // delta
};

constexpr std::uint32_t numPorts = 13;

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
