#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>

namespace VTX::test::host
{
// The LV2 bundle under test, set once by main from --lv2-bundle= or $HALCYRA_LV2;
// empty when none was given, and the LV2 suites then skip.
juce::File& lv2Bundle();

// The plug-in URI the build gave the LV2 edition.
juce::String lv2Uri();

// The plug-in's description as JUCE's LV2 host finds it after scanning the folder
// that holds the bundle; empty when the host finds no plug-in with the URI.
juce::PluginDescription describeLv2 (const juce::File& bundle);

// Creates an instance through JUCE's LV2 hosting, as a DAW inserts the plug-in.
std::unique_ptr<juce::AudioPluginInstance> createLv2Instance (const juce::File& bundle,
                                                             double sampleRate = 48000.0,
                                                             int blockSize = 512);

// The plug-in library the process has loaded from any *.lv2 folder. A host takes the
// first bundle with a URI it finds (~/.lv2, then /usr/lib/lv2), so an installed copy
// can stand in for the one under test; the tests check this against the bundle.
juce::StringArray loadedLv2Libraries();

// The plug-in's own state block inside a state that JUCE's LV2 host saved (the Turtle
// text of the LV2 state, whose StateString property holds the block in base64).
// Empty when the text holds no such property.
std::optional<juce::MemoryBlock> pluginBlockFromHostState (const juce::MemoryBlock& hostState);

// The StateString literal itself (JUCE's base64 text of the plug-in's block) inside
// a state that JUCE's LV2 host saved; empty when the text holds no such property.
std::optional<juce::String> stateStringInHostState (const juce::MemoryBlock& hostState);

// The host's saved state with its StateString literal replaced by `stateString`, as a
// corrupt or hand-edited project would carry it; empty when the state holds no
// StateString or holds its text more than once.
std::optional<juce::MemoryBlock> hostStateWithStateString (const juce::MemoryBlock& hostState,
                                                           const juce::String& stateString);

// The "value" of each "PARAM" child in a plug-in state block, by "id".
std::map<juce::String, double> parameterValuesInBlock (const juce::MemoryBlock& pluginBlock);
} // namespace VTX::test::host
