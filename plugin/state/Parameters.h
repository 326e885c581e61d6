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

// A parameter's text rule, one object for both directions and the question between
// them: the text a value shows as, the value a text stands for, and whether a text
// holds a value at all. Every edition shows and reads by the row's rule (the VST3
// parameter objects, the CLAP client's value_to_text and text_to_value, the editor's
// boxes that show the host's texts, the LV2 scale points), so no edition can refuse a
// text another reads as a value, or show a text it reads back as another value. A rule
// is made whole, its three functions together; a row without one of its own has its
// type's (params::numberText, choiceText, switchText).
struct ValueText
{
    using Show = juce::String (*) (const ParameterInfo& row, float value);
    using Read = float (*) (const ParameterInfo& row, const juce::String& text);
    using Holds = bool (*) (const ParameterInfo& row, const juce::String& text);

    constexpr ValueText (Show showValue, Read readText, Holds holds) noexcept
        : show (showValue), read (readText), holdsValue (holds)
    {
    }

    // The text of a value the parameter can hold (in its range, on its step).
    Show show;
    // The value a text stands for, for every text; a text without a value gives the
    // rule's fallback. Limited to the range (and put on a choice or switch position)
    // by params::textToValue afterwards.
    Read read;
    // Whether `read` finds a value in the text rather than falling back for a text it
    // cannot read: a host asking for a text's value (CLAP's text_to_value) hears "no"
    // for the others. Every text `show` gives holds one.
    Holds holdsValue;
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
    const ValueText* ownText = nullptr;   // nullptr: the type's rule (params::textRule)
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
    // A host may modulate it (CLAP's non-destructive modulation: the sound follows the
    // value plus the host's offset, while the value the host set stays what it reads,
    // shows and saves). For continuous sound controls whose offset the chain glides
    // through; a step, a switch or a choice never takes one.
    bool isModulatable = false;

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
    // A text rule of the row's own, in place of its type's; `rule` lives as long as the table.
    constexpr ParameterInfo withText (const ValueText& rule) const noexcept { auto r = *this; r.ownText = &rule; return r; }
    constexpr ParameterInfo withClapId (std::uint32_t number) const noexcept { auto r = *this; r.clapId = number; return r; }
    constexpr ParameterInfo withLv2Port (std::uint32_t index) const noexcept { auto r = *this; r.lv2Port = index; return r; }
    constexpr ParameterInfo newSinceSavedFiles() const noexcept { auto r = *this; r.defaultWhenUnnamed = true; return r; }
    constexpr ParameterInfo modulatable() const noexcept { auto r = *this; r.isModulatable = true; return r; }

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

// The types' own text rules, which rows without a rule of their own have: the texts
// the framework's parameter objects show and read by default, which every release's
// hosts have shown, typed and saved in their automation:
// - numbers: as many decimals as the step has ("1.00", "0.0"; 7 without a step), read
//   by their leading number (valueFromText: "-3 dB" is -3, "1k" is 1), which a text
//   holds when it starts with one (after white space and a sign: digits, or "inf");
// - a choice: its texts, read exactly, or by a text that is a choice's first word
//   alone ("48" for "48 dB/oct", as a command line gives it); any other text is the
//   first choice and holds no value;
// - a switch: "On" and "Off"; "on", "yes" or "true" read as 1 and "off", "no" or
//   "false" as 0 in any letter case, any other text as 1 when its whole-number part
//   is not 0; a text holds a value when it is one of those words or starts with a
//   number.
extern const ValueText numberText, choiceText, switchText;

// The rule the row shows and reads by: its own, else its type's.
const ValueText& textRule (const ParameterInfo& row) noexcept;

// The two text directions every plug-in format shows, exactly as the host-facing
// parameter objects of createLayout give them (getText with no length limit, and
// getValueForText), and the question between them, all by the row's text rule:
// - valueToText: the text of the value the parameter holds for `value` (limited to the
//   range, on its step, the nearest choice or switch position; NaN counts as 0).
// - textToValue: the value a typed or host-sent text stands for, limited to the range,
//   for a choice or a switch on its nearest position. Defined for every text; always a
//   value inside the range.
// - readsAsValue: whether the text holds a value rather than one the rule falls back
//   to for a text it cannot read.
juce::String valueToText (Param p, float value);
float textToValue (Param p, const juce::String& text);
bool readsAsValue (Param p, const juce::String& text);

// valueToText with the parameter's unit where the text does not show it ("0.0 dB";
// Mono Maker's "120 Hz" has its own): what a host that shows one text per value
// without a unit beside it (CLAP's) shows, and what the documentation's tables show.
juce::String valueToTextWithUnit (Param p, float value);

// The raw values a freshly made instance starts with.
ChainInputs defaults() noexcept;
} // namespace params
} // namespace VTX
