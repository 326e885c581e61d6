#pragma once

#include "dsp/ChainControls.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <optional>

namespace VTX
{
// What a parameter is for, which decides how presets and saved state treat it.
enum class ParameterKind
{
    sound,      // shapes the sound: saved, restored and applied from presets
    monitoring, // a listening aid: saved as off in host state, never applied from presets
    bypass      // the host's bypass switch: saved, restored and applied from presets
};

enum class ParameterType
{
    toggle,
    continuous,
    choice
};

// One parameter: everything the host, the state, the presets and the editor need to
// know of it. Values are in the parameter's own (denormalised) units.
struct ParameterInfo
{
    Param param;
    const char* id; // the host's, the saved state's and the preset files' name for it
    const char* name;
    ParameterKind kind;
    ParameterType type;
    float minimum, maximum, step, defaultValue;
    float centre;      // the value at mid-travel of a skewed range; 0 for a linear one
    const char* label; // unit shown beside the value, or nullptr
    const char* const* choices; // the choice texts of a choice parameter, else nullptr
    int numChoices;
    juce::String (*valueToText) (float value); // nullptr: the framework's text
};

namespace params
{
// The table, one row per parameter in the order of Param.
const std::array<ParameterInfo, numParams>& all() noexcept;

const ParameterInfo& info (Param p) noexcept;
inline const char* id (Param p) noexcept { return info (p).id; }

// The parameter with this ID, if there is one (exact, case-sensitive).
std::optional<Param> find (const juce::String& parameterId) noexcept;

// The host-facing parameter objects for the table, in its order (each ID with version
// hint 1).
juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

// The slope's choice texts, as the host and the editor's box show them.
juce::StringArray slopeChoices();

// Mono Maker's value text: half-hertz steps below 50 Hz, whole hertz below 200 Hz,
// 5 Hz steps above, then " Hz"; halves round to the even neighbour.
juce::String monoFreqText (float hertz);

// Which parameters a preset sets when it is applied: all but the monitoring switches,
// so applying a preset never switches the monitoring on or off.
bool appliedFromPresets (Param p) noexcept;

// Which parameters host state stores as off whatever they are: the monitoring
// switches, so a reopened project never starts folded to mono or playing only the
// difference.
bool savedAsOff (Param p) noexcept;

// A value that comes from outside (a preset file, a host's state, typed text) as the
// parameter will hold it: the leading number of the text (0 when there is none),
// then limited to the parameter's range. Defined for every input; never NaN.
float valueFromText (Param p, const juce::String& text);
float valueFromNumber (Param p, double value) noexcept;

// The raw values a freshly made instance starts with.
ChainInputs defaults() noexcept;
} // namespace params
} // namespace VTX
