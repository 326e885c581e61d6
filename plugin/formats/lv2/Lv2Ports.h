#pragma once

#include "dsp/ChainControls.h"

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

// The ports, by index: the stereo audio pairs, then one control input per parameter
// in the parameter table's order. Bypass is the host's lv2:enabled port, with the
// opposite sense (1 = processing) and the symbol "enabled" every earlier release gave
// it, so sessions that saved a bypassed instance open bypassed.
enum Port : std::uint32_t
{
    audioInLeft,
    audioInRight,
    audioOutLeft,
    audioOutRight,
    firstControl
};

constexpr std::uint32_t numPorts = firstControl + (std::uint32_t) numParams;

constexpr std::uint32_t portOf (Param p) noexcept
{
    return firstControl + (std::uint32_t) p;
}

constexpr std::optional<Param> paramOf (std::uint32_t port) noexcept
{
    if (port < firstControl || port >= numPorts)
        return std::nullopt;
    return (Param) (port - firstControl);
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
