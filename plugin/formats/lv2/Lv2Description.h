#pragma once

#include "state/Parameters.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace VTX::lv2
{
// One bundled preset as the description lists it: its name and the port values it
// sets (symbol, value), what applying it in the editor's preset box sets.
struct DescribedPreset
{
    juce::String name;
    std::vector<std::pair<juce::String, float>> portValues;
};

// The Turtle files of the bundle, written at build time from the parameter table and
// the factory presets: manifest.ttl (what the bundle holds), dsp.ttl (the plug-in and
// its ports), ui.ttl (the editor) and presets.ttl.
juce::String manifestTtl (const juce::String& libraryFileName, const std::vector<DescribedPreset>& presets);
juce::String dspTtl();
juce::String uiTtl();
juce::String presetsTtl (const std::vector<DescribedPreset>& presets);

// The symbol of a parameter's port: its ID, but "enabled" for bypass.
juce::String portSymbol (Param p);

// What the description says of a parameter's control port besides its index, symbol
// and range: what dspTtl writes, and the documentation's port table shows.
struct ControlPortTerms
{
    juce::String name;
    bool hostBypass = false;       // lv2:designation lv2:enabled: 1 processes, 0 is the parameter on
    juce::String unit;             // units:unit ("units:hz", "units:db"), or empty
    juce::StringArray properties;  // the lv2:portProperty terms
    int rangeSteps = 0;            // pprop:rangeSteps, 0 for none
    juce::StringArray scalePoints; // a choice's labels, by value
};
ControlPortTerms controlPortTerms (const ParameterInfo& row);

// The URI of a bundled preset: the plug-in's, then ":preset:" and the name in lower
// case with every run of other characters than letters and digits made one '-'
// ("Kick + Bass Mono" is ...:preset:kick-bass-mono).
juce::String presetUri (const juce::String& name);
} // namespace VTX::lv2
