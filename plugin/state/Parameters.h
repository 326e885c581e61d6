#pragma once

#include "dsp/ChainControls.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cstdint>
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

struct ParameterInfo;

// The LV2 edition's first control port index: its four audio ports come first.
constexpr std::uint32_t firstLv2ControlPort = 4;

// A parameter's text rule, both directions: the text a value shows as, and the value a
// text stands for. Either left empty falls back to the parameter type's own rule (see
// params::valueToText and params::textToValue).
struct ValueText
{
    juce::String (*show) (const ParameterInfo& row, float value) = nullptr; // value: one the parameter can hold
    float (*read) (const ParameterInfo& row, const juce::String& text) = nullptr;
};

// One parameter: everything the host, the state, the presets and the editor need to
// know of it. Values are in the parameter's own (denormalised) units.
//
// The table's rows are written as a chain of the with... setters below, each naming the
// column it sets, so a new column (a field with its default and a setter) touches no
// existing row.
struct ParameterInfo
{
    Param param {};
    const char* id = nullptr; // the host's, the saved state's and the preset files' name for it
    const char* name = nullptr;
    ParameterKind kind = ParameterKind::sound;
    ParameterType type = ParameterType::continuous;
    float minimum = 0.0f, maximum = 1.0f, step = 0.0f, defaultValue = 0.0f; // step 0: no step
    float centre = 0.0f;                  // the value at mid-travel of a skewed range; 0 for a linear one
    const char* label = nullptr;          // unit shown beside the value, or nullptr
    const char* const* choices = nullptr; // the choice texts of a choice parameter, else nullptr
    int numChoices = 0;
    ValueText text {};                    // empty: the type's rule, which is also the framework's text
    // The CLAP edition's parameter ID (clap_id). Hosts store it in projects and
    // automation lanes, so a parameter keeps its number for good and a number once used
    // is never given to another; 0 is none.
    std::uint32_t clapId = 0;
    // The LV2 edition's port index for it. Hosts store control values by index, so this
    // too is fixed for good. The control ports fill the indices from
    // firstLv2ControlPort on, one each, in any order; 0 is none.
    std::uint32_t lv2Port = 0;
    // A parameter that states and preset files of earlier releases do not hold: a
    // state or preset that does not name it sets its default (rather than leaving the
    // value as it was), so they come back as they were made.
    bool defaultWhenUnnamed = false;

    constexpr ParameterInfo withKind (ParameterKind k) const noexcept { auto r = *this; r.kind = k; return r; }

    constexpr ParameterInfo withRange (float low, float high, float stepSize = 0.0f) const noexcept
    {
        auto r = *this;
        r.minimum = low;
        r.maximum = high;
        r.step = stepSize;
        return r;
    }

    constexpr ParameterInfo withDefault (float v) const noexcept { auto r = *this; r.defaultValue = v; return r; }
    constexpr ParameterInfo withCentre (float v) const noexcept { auto r = *this; r.centre = v; return r; }
    constexpr ParameterInfo withLabel (const char* unit) const noexcept { auto r = *this; r.label = unit; return r; }
    constexpr ParameterInfo withText (ValueText rule) const noexcept { auto r = *this; r.text = rule; return r; }
    constexpr ParameterInfo withClapId (std::uint32_t number) const noexcept { auto r = *this; r.clapId = number; return r; }
    constexpr ParameterInfo withLv2Port (std::uint32_t index) const noexcept { auto r = *this; r.lv2Port = index; return r; }
    constexpr ParameterInfo newSinceSavedFiles() const noexcept { auto r = *this; r.defaultWhenUnnamed = true; return r; }

    // An off/on switch: 0 or 1.
    constexpr ParameterInfo asSwitch() const noexcept
    {
        auto r = withRange (0.0f, 1.0f, 1.0f);
        r.type = ParameterType::toggle;
        return r;
    }

    // One of `texts`, held as its index.
    template <std::size_t n>
    constexpr ParameterInfo withChoices (const char* const (&texts)[n]) const noexcept
    {
        auto r = withRange (0.0f, (float) (n - 1), 1.0f);
        r.type = ParameterType::choice;
        r.choices = texts;
        r.numChoices = (int) n;
        return r;
    }
};

// The start of a row: what every parameter has.
constexpr ParameterInfo parameterRow (Param p, const char* id, const char* name) noexcept
{
    ParameterInfo r;
    r.param = p;
    r.id = id;
    r.name = name;
    return r;
}

namespace params
{
// The table, one row per parameter in the order of Param.
const std::array<ParameterInfo, numParams>& all() noexcept;

const ParameterInfo& info (Param p) noexcept;
inline const char* id (Param p) noexcept { return info (p).id; }

// The parameter with this ID, if there is one (exact, case-sensitive).
std::optional<Param> find (const juce::String& parameterId) noexcept;

// The parameter with this CLAP parameter ID, if there is one.
std::optional<Param> findClapId (std::uint32_t clapId) noexcept;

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

// The two text directions every plug-in format shows, exactly as the host-facing
// parameter objects of createLayout give them (getText with no length limit, and
// getValueForText):
// - valueToText: the text of the value the parameter holds for `value` (limited to the
//   range, on its step, the nearest choice or switch position; NaN counts as 0): the
//   row's own rule, else numbers with as many decimals as the step has ("1.00", "0.0"),
//   the choice's text, "On" or "Off".
// - textToValue: the value a typed or host-sent text stands for: the row's own rule,
//   else for numbers valueFromText; for a choice the index of its exact text or of the
//   choice whose first word the text is ("48" for "48 dB/oct"; any other text is the
//   first choice); for a switch "on", "yes" or "true" is 1 and "off", "no"
//   or "false" is 0 in any letter case, any other text 1 when its whole-number part is
//   not 0. Defined for every text; always a value inside the range.
juce::String valueToText (Param p, float value);
float textToValue (Param p, const juce::String& text);

// Whether textToValue finds a value in the text rather than falling back for a text it
// cannot read: a number needs a leading number, a choice one of its texts (or its first
// word), a switch one
// of its words or a leading number. A host asking for a text's value (CLAP's
// text_to_value) hears "no" for the others.
bool readsAsValue (Param p, const juce::String& text);

// The raw values a freshly made instance starts with.
ChainInputs defaults() noexcept;
} // namespace params
} // namespace VTX
