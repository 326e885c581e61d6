#pragma once

#include "dsp/ChainControls.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace VTX
{
class WidenerProcessor;

// One --set NAME=VALUE of `halcyra render`, read through the parameter table: NAME is a
// parameter's ID or name in any letter case ("width", "Mono Maker"), VALUE a plain value
// as the parameter's text rule reads it ("1.5", "150 Hz", "48" or "48 dB/oct", "on").
// Every parameter of the table is accepted, so a new row needs nothing here.
struct ParameterSetting
{
    Param param {};
    float value = 0.0f; // plain units, as the rule read it
};

// The setting `text` holds. None, with `error`, for a text without '=', an unknown
// name (the error lists every parameter and what it takes) or a value the rule cannot
// read or that lies outside the range (the error says what the parameter takes).
std::optional<ParameterSetting> readParameterSetting (const juce::String& text, juce::String& error);

// "width (Width): a number from 0 to 2", one line per parameter of the table.
juce::String acceptedParameters();

// Sets the values on the processor's parameters, as a host sets them.
void applySettings (WidenerProcessor& processor, const std::vector<ParameterSetting>& settings);
} // namespace VTX
