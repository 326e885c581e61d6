#include "Parameters.h"

#include "XmlInput.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace VTX
{
namespace params
{
namespace
{
// The types' own text rules (numberText, choiceText, switchText): what the framework's
// parameter objects show and read when left to their defaults.

// The framework's decimals for a step: none for whole steps, else as many as the step
// has (7 for a continuous range).
int decimalsFor (float step)
{
    int decimals = 7;
    if (step != 0.0f)
    {
        if (juce::approximatelyEqual (std::abs (step - std::floor (step)), 0.0f))
            return 0;
        auto v = std::abs (juce::roundToInt (step * std::pow (10, decimals)));
        while ((v % 10) == 0 && decimals > 0)
        {
            --decimals;
            v /= 10;
        }
    }
    return decimals;
}

juce::String showNumber (const ParameterInfo& row, float value)
{
    return juce::String (value, decimalsFor (row.step));
}

float readNumber (const ParameterInfo& row, const juce::String& text)
{
    return valueFromText (row.param, text);
}

bool holdsNumber (const ParameterInfo&, const juce::String& text)
{
    return startsWithNumber (text);
}

juce::String showChoice (const ParameterInfo& row, float index)
{
    return row.choices[(int) index];
}

// The choice a text names: its exact text, or the text's first word alone ("48" for
// "48 dB/oct", as a command line or a host's text field gives it); -1 for none.
int choiceNamed (const ParameterInfo& row, const juce::String& text)
{
    for (int i = 0; i < row.numChoices; ++i)
        if (text == row.choices[i])
            return i;
    const auto word = text.trim();
    for (int i = 0; i < row.numChoices && word.isNotEmpty(); ++i)
        if (word == juce::String (row.choices[i]).upToFirstOccurrenceOf (" ", false, false))
            return i;
    return -1;
}

float readChoice (const ParameterInfo& row, const juce::String& text)
{
    return (float) juce::jmax (0, choiceNamed (row, text));
}

bool holdsChoice (const ParameterInfo& row, const juce::String& text)
{
    return choiceNamed (row, text) >= 0;
}

constexpr const char* switchOnWords[] = { "on", "yes", "true" };
constexpr const char* switchOffWords[] = { "off", "no", "false" };

juce::String showSwitch (const ParameterInfo&, float value)
{
    return value >= 0.5f ? "On" : "Off";
}

float readSwitch (const ParameterInfo&, const juce::String& text)
{
    const auto word = text.toLowerCase();
    for (auto on : switchOnWords)
        if (word == on)
            return 1.0f;
    for (auto off : switchOffWords)
        if (word == off)
            return 0.0f;
    return text.getIntValue() != 0 ? 1.0f : 0.0f;
}

bool holdsSwitch (const ParameterInfo&, const juce::String& text)
{
    const auto word = text.toLowerCase();
    const auto isWord = [&word] (const char* w) { return word == w; };
    return std::any_of (std::begin (switchOnWords), std::end (switchOnWords), isWord)
           || std::any_of (std::begin (switchOffWords), std::end (switchOffWords), isWord) || startsWithNumber (text);
}
} // namespace

constexpr ValueText numberText { showNumber, readNumber, holdsNumber };
constexpr ValueText choiceText { showChoice, readChoice, holdsChoice };
constexpr ValueText switchText { showSwitch, readSwitch, holdsSwitch };

namespace
{
constexpr const char* slopeTexts[] = { "12 dB/oct", "24 dB/oct", "48 dB/oct" };

juce::String showMonoFreq (const ParameterInfo&, float hertz)
{
    return monoFreqText (hertz);
}

// Mono Maker's texts: its own steps shown, read as every number is.
constexpr ValueText monoFreqRule { showMonoFreq, readNumber, holdsNumber };

using Kind = ParameterKind;
using Type = ParameterType;

// The host's parameter order. Every default lies on its parameter's step.
constexpr std::array<ParameterInfo, numParams> table { {
    parameterRow (Param::bypass, "bypass", "Bypass").withKind (Kind::bypass).asSwitch().withClapId (1).withLv2Port (8),
    parameterRow (Param::monoFreq, "monoFreq", "Mono Maker").withRange (20.0f, 500.0f).withDefault (120.0f).withCentre (120.0f)
        .withLabel ("Hz").withText (monoFreqRule).withClapId (2).withLv2Port (4).modulatable(),
    parameterRow (Param::slope, "slope", "Slope").withChoices (slopeTexts).withDefault (1.0f).withClapId (3).withLv2Port (5),
    parameterRow (Param::width, "width", "Width").withRange (0.0f, 2.0f, 0.01f).withDefault (1.0f).withClapId (4).withLv2Port (6)
        .modulatable(),
    parameterRow (Param::air, "air", "Air").withRange (0.0f, 1.0f, 0.01f).withDefault (0.0f).withClapId (5).withLv2Port (7)
        .modulatable(),
    parameterRow (Param::output, "output", "Output").withRange (-12.0f, 12.0f, 0.1f).withDefault (0.0f).withLabel ("dB")
        .withClapId (6).withLv2Port (9).modulatable(),
    parameterRow (Param::monoCheck, "monoCheck", "Mono Check").withKind (Kind::monitoring).asSwitch().withClapId (7)
        .withLv2Port (10),
    parameterRow (Param::delta, "delta", "Delta").withKind (Kind::monitoring).asSwitch().withClapId (8).withLv2Port (11),
    parameterRow (Param::monoGuard, "monoGuard", "Mono Guard").asSwitch().withClapId (9).withLv2Port (12)
        .newSinceSavedFiles(),
    parameterRow (Param::lowWidth, "lowWidth", "Low Width").withRange (0.0f, 2.0f, 0.01f).withDefault (1.0f).withClapId (10)
        .withLv2Port (13).newSinceSavedFiles().modulatable(),
    parameterRow (Param::midWidth, "midWidth", "Mid Width").withRange (0.0f, 2.0f, 0.01f).withDefault (1.0f).withClapId (11)
        .withLv2Port (14).newSinceSavedFiles().modulatable(),
    parameterRow (Param::highWidth, "highWidth", "High Width").withRange (0.0f, 2.0f, 0.01f).withDefault (1.0f)
        .withClapId (12).withLv2Port (15).newSinceSavedFiles().modulatable(),
    parameterRow (Param::lowMidFreq, "lowMidFreq", "Low/Mid").withRange (150.0f, 3000.0f, 1.0f).withDefault (600.0f)
        .withCentre (600.0f).withLabel ("Hz").withText (monoFreqRule).withClapId (13).withLv2Port (16).newSinceSavedFiles(),
    parameterRow (Param::midHighFreq, "midHighFreq", "Mid/High").withRange (1000.0f, 16000.0f, 1.0f).withDefault (4000.0f)
        .withCentre (4000.0f).withLabel ("Hz").withText (monoFreqRule).withClapId (14).withLv2Port (17).newSinceSavedFiles(),
} };

constexpr bool rowsFollowTheEnumeration()
{
    for (std::size_t i = 0; i < numParams; ++i)
        if ((std::size_t) table[i].param != i || table[i].id == nullptr)
            return false;
    return true;
}
static_assert (rowsFollowTheEnumeration(), "one row per parameter, in the order of Param");

constexpr bool everyRuleIsWhole()
{
    for (const auto& row : table)
        if (const auto* rule = row.ownText; rule != nullptr)
            if (rule->show == nullptr || rule->read == nullptr || rule->holdsValue == nullptr)
                return false;
    return true;
}
static_assert (everyRuleIsWhole(), "a text rule shows, reads and says whether a text holds a value: all three");

// A host's modulation is an offset of any size on a continuous value: a switch or a
// choice cannot take one.
constexpr bool onlyContinuousRowsModulate()
{
    for (const auto& row : table)
        if (row.isModulatable && row.type != ParameterType::continuous)
            return false;
    return true;
}
static_assert (onlyContinuousRowsModulate(), "only a continuous parameter is modulatable");

// Whether each row holds a number of its own in `column`, from `lowest` to `highest`.
constexpr bool eachRowHasItsOwn (std::uint32_t ParameterInfo::*column, std::uint32_t lowest, std::uint32_t highest)
{
    for (std::size_t i = 0; i < numParams; ++i)
    {
        const auto number = table[i].*column;
        if (number < lowest || number > highest)
            return false;
        for (std::size_t j = 0; j < i; ++j)
            if (table[j].*column == number)
                return false;
    }
    return true;
}
static_assert (eachRowHasItsOwn (&ParameterInfo::clapId, 1, 0xffffffffu), "each parameter has a CLAP ID of its own");
// The LV2 control ports are the indices firstLv2ControlPort to
// firstLv2ControlPort + numParams - 1, each one parameter's.
static_assert (eachRowHasItsOwn (&ParameterInfo::lv2Port, firstLv2ControlPort, firstLv2ControlPort + numParams - 1),
               "each parameter has an LV2 port of its own, the control ports following the audio ports");

// The range of a number or switch parameter's object. A skewed range puts `centre` at
// the middle of the normalised travel; the skew is held in single precision.
juce::NormalisableRange<float> rangeOf (const ParameterInfo& p)
{
    const float skew = p.centre > 0.0f ? std::log (0.5f) / std::log ((p.centre - p.minimum) / (p.maximum - p.minimum))
                                       : 1.0f;
    return { p.minimum, p.maximum, p.step, skew };
}

// What the parameter object holds after being set to `value`: the round trip through
// its normalised form, which limits the value to the range and puts it on the step.
float heldValue (const ParameterInfo& row, float value)
{
    const float v = valueFromNumber (row.param, (double) value);
    if (row.type == Type::choice)
        return (float) juce::roundToInt (v);
    const auto range = rangeOf (row);
    return range.snapToLegalValue (range.convertFrom0to1 (range.convertTo0to1 (range.snapToLegalValue (v))));
}

// `p` is a row of the table, which the objects' text functions keep pointing to. Every
// object shows and reads by the row's rule, its type's included, so what a host gets
// from it is what valueToText and textToValue give the other editions.
std::unique_ptr<juce::RangedAudioParameter> makeParameter (const ParameterInfo& p)
{
    using namespace juce;
    const ParameterID parameterId { p.id, 1 };
    const auto param = p.param;
    const auto* row = &p;

    switch (p.type)
    {
        case Type::toggle:
            return std::make_unique<AudioParameterBool> (
                parameterId, p.name, p.defaultValue > 0.5f,
                AudioParameterBoolAttributes()
                    .withStringFromValueFunction ([row] (bool on, int) { return textRule (*row).show (*row, on ? 1.0f : 0.0f); })
                    .withValueFromStringFunction ([param] (const String& text) { return textToValue (param, text) >= 0.5f; }));

        case Type::choice:
            return std::make_unique<AudioParameterChoice> (
                parameterId, p.name, StringArray (p.choices, p.numChoices), (int) p.defaultValue,
                AudioParameterChoiceAttributes()
                    .withStringFromValueFunction ([row] (int index, int) { return textRule (*row).show (*row, (float) index); })
                    .withValueFromStringFunction ([param] (const String& text) { return roundToInt (textToValue (param, text)); }));

        case Type::continuous:
            break;
    }

    auto attributes = AudioParameterFloatAttributes()
                          .withStringFromValueFunction ([row] (float v, int) { return textRule (*row).show (*row, v); })
                          .withValueFromStringFunction ([param] (const String& text) { return textToValue (param, text); });
    if (p.label != nullptr)
        attributes = attributes.withLabel (p.label);
    return std::make_unique<AudioParameterFloat> (parameterId, p.name, rangeOf (p), p.defaultValue, attributes);
}
} // namespace

const std::array<ParameterInfo, numParams>& all() noexcept
{
    return table;
}

const ParameterInfo& info (Param p) noexcept
{
    return table[(std::size_t) p];
}

std::optional<Param> find (const juce::String& parameterId) noexcept
{
    for (const auto& row : table)
        if (parameterId == row.id)
            return row.param;
    return std::nullopt;
}

std::optional<Param> findClapId (std::uint32_t clapId) noexcept
{
    for (const auto& row : table)
        if (clapId != 0 && row.clapId == clapId)
            return row.param;
    return std::nullopt;
}

juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (const auto& row : table)
        layout.add (makeParameter (row));
    return layout;
}

juce::StringArray slopeChoices()
{
    const auto& slope = info (Param::slope);
    return juce::StringArray (slope.choices, slope.numChoices);
}

// std::nearbyint rounds halves to the even neighbour in the default rounding mode.
juce::String monoFreqText (float v)
{
    if (v < 50.0f)
        return juce::String (std::nearbyint (2.0f * v) * 0.5f, 1) + " Hz";
    if (v < 200.0f)
        return juce::String ((int) std::nearbyint (v)) + " Hz";
    return juce::String ((int) std::nearbyint (v / 5.0f) * 5) + " Hz";
}

bool appliedFromPresets (Param p) noexcept
{
    return info (p).kind != ParameterKind::monitoring;
}

bool savedAsOff (Param p) noexcept
{
    return info (p).kind == ParameterKind::monitoring;
}

float valueFromText (Param p, const juce::String& text)
{
    return valueFromNumber (p, leadingNumber (text));
}

float valueFromNumber (Param p, double value) noexcept
{
    // NaN would pass any range check and reach the audio thread; it counts as no number.
    if (std::isnan (value))
        value = 0.0;
    const auto& row = info (p);
    return (float) juce::jlimit ((double) row.minimum, (double) row.maximum, value);
}

const ValueText& textRule (const ParameterInfo& row) noexcept
{
    if (row.ownText != nullptr)
        return *row.ownText;
    switch (row.type)
    {
        case Type::toggle: return switchText;
        case Type::choice: return choiceText;
        case Type::continuous: break;
    }
    return numberText;
}

juce::String valueToText (Param p, float value)
{
    const auto& row = info (p);
    return textRule (row).show (row, heldValue (row, value));
}

float textToValue (Param p, const juce::String& text)
{
    const auto& row = info (p);
    const float value = valueFromNumber (p, (double) textRule (row).read (row, text));
    switch (row.type)
    {
        case Type::toggle: return value >= 0.5f ? 1.0f : 0.0f;
        case Type::choice: return (float) juce::roundToInt (value);
        case Type::continuous: break;
    }
    return value;
}

bool readsAsValue (Param p, const juce::String& text)
{
    const auto& row = info (p);
    return textRule (row).holdsValue (row, text);
}

juce::String valueToTextWithUnit (Param p, float value)
{
    auto text = valueToText (p, value);
    if (const auto* unit = info (p).label; unit != nullptr && ! text.endsWith (unit))
        text << " " << unit;
    return text;
}

ChainInputs defaults() noexcept
{
    ChainInputs inputs;
    for (const auto& row : table)
        inputs[row.param] = row.defaultValue;
    return inputs;
}
} // namespace params
} // namespace VTX
