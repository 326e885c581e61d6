#include "Parameters.h"

#include "XmlInput.h"

#include <cmath>

namespace VTX
{
namespace params
{
namespace
{
constexpr const char* slopeTexts[] = { "12 dB/oct", "24 dB/oct", "48 dB/oct" };

constexpr ValueText monoFreqRule { [] (const ParameterInfo&, float hertz) { return monoFreqText (hertz); }, nullptr };

using Kind = ParameterKind;
using Type = ParameterType;

// The host's parameter order. Every default lies on its parameter's step.
constexpr std::array<ParameterInfo, numParams> table { {
    parameterRow (Param::bypass, "bypass", "Bypass").withKind (Kind::bypass).asSwitch().withClapId (1).withLv2Port (8),
    parameterRow (Param::monoFreq, "monoFreq", "Mono Maker").withRange (20.0f, 500.0f).withDefault (120.0f).withCentre (120.0f)
        .withLabel ("Hz").withText (monoFreqRule).withClapId (2).withLv2Port (4),
    parameterRow (Param::slope, "slope", "Slope").withChoices (slopeTexts).withDefault (1.0f).withClapId (3).withLv2Port (5),
    parameterRow (Param::width, "width", "Width").withRange (0.0f, 2.0f, 0.01f).withDefault (1.0f).withClapId (4).withLv2Port (6),
    parameterRow (Param::air, "air", "Air").withRange (0.0f, 1.0f, 0.01f).withDefault (0.0f).withClapId (5).withLv2Port (7),
    parameterRow (Param::output, "output", "Output").withRange (-12.0f, 12.0f, 0.1f).withDefault (0.0f).withLabel ("dB")
        .withClapId (6).withLv2Port (9),
    parameterRow (Param::monoCheck, "monoCheck", "Mono Check").withKind (Kind::monitoring).asSwitch().withClapId (7)
        .withLv2Port (10),
    parameterRow (Param::delta, "delta", "Delta").withKind (Kind::monitoring).asSwitch().withClapId (8).withLv2Port (11),
    parameterRow (Param::monoGuard, "monoGuard", "Mono Guard").asSwitch().withClapId (9).withLv2Port (12)
        .newSinceSavedFiles(),
} };

constexpr bool rowsFollowTheEnumeration()
{
    for (std::size_t i = 0; i < numParams; ++i)
        if ((std::size_t) table[i].param != i || table[i].id == nullptr)
            return false;
    return true;
}
static_assert (rowsFollowTheEnumeration(), "one row per parameter, in the order of Param");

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

//==============================================================================
// The types' own text rules: what the framework's parameter objects show and read
// when a row brings no rule of its own.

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

juce::String showSwitch (const ParameterInfo&, float value)
{
    return value >= 0.5f ? "On" : "Off";
}

float readSwitch (const ParameterInfo&, const juce::String& text)
{
    const auto word = text.toLowerCase();
    for (auto on : { "on", "yes", "true" })
        if (word == on)
            return 1.0f;
    for (auto off : { "off", "no", "false" })
        if (word == off)
            return 0.0f;
    return text.getIntValue() != 0 ? 1.0f : 0.0f;
}

ValueText textRule (const ParameterInfo& row) noexcept
{
    const ValueText own = row.text;
    const ValueText typeRule = row.type == Type::toggle ? ValueText { showSwitch, readSwitch }
                             : row.type == Type::choice ? ValueText { showChoice, readChoice }
                                                        : ValueText { showNumber, readNumber };
    return { own.show != nullptr ? own.show : typeRule.show, own.read != nullptr ? own.read : typeRule.read };
}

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

// `p` is a row of the table, which the objects' text functions keep pointing to.
std::unique_ptr<juce::RangedAudioParameter> makeParameter (const ParameterInfo& p)
{
    using namespace juce;
    const ParameterID parameterId { p.id, 1 };
    // Only a row's own text rule is given to the object; without one the framework's
    // own texts are the type's rule.
    const auto& own = p.text;
    const auto* row = &p;

    switch (p.type)
    {
        case Type::toggle:
        {
            auto attributes = AudioParameterBoolAttributes();
            if (own.show != nullptr)
                attributes = attributes.withStringFromValueFunction ([row] (bool on, int) { return row->text.show (*row, on ? 1.0f : 0.0f); });
            if (own.read != nullptr)
                attributes = attributes.withValueFromStringFunction ([row] (const String& text) { return row->text.read (*row, text) >= 0.5f; });
            return std::make_unique<AudioParameterBool> (parameterId, p.name, p.defaultValue > 0.5f, attributes);
        }

        case Type::choice:
        {
            auto attributes = AudioParameterChoiceAttributes();
            if (own.show != nullptr)
                attributes = attributes.withStringFromValueFunction ([row] (int index, int) { return row->text.show (*row, (float) index); });
            // Always the table's reading: the framework's takes only a choice's exact
            // text, the table's its first word too ("48").
            attributes = attributes.withValueFromStringFunction ([row] (const String& text) { return (int) textRule (*row).read (*row, text); });
            return std::make_unique<AudioParameterChoice> (parameterId, p.name, StringArray (p.choices, p.numChoices),
                                                           (int) p.defaultValue, attributes);
        }

        case Type::continuous:
            break;
    }

    auto attributes = AudioParameterFloatAttributes();
    if (p.label != nullptr)
        attributes = attributes.withLabel (p.label);
    if (own.show != nullptr)
        attributes = attributes.withStringFromValueFunction ([row] (float v, int) { return row->text.show (*row, v); });
    // Typed or host-sent texts by the row's rule, which for numbers is the leading number,
    // so "150 Hz" and "150" both give 150 (and "1k" gives 1, then 20 Hz by the range),
    // read by a parser that is defined for every text.
    attributes = attributes.withValueFromStringFunction ([param = p.param] (const String& text) { return textToValue (param, text); });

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

juce::String valueToText (Param p, float value)
{
    const auto& row = info (p);
    return textRule (row).show (row, heldValue (row, value));
}

float textToValue (Param p, const juce::String& text)
{
    const auto& row = info (p);
    return textRule (row).read (row, text);
}

bool readsAsValue (Param p, const juce::String& text)
{
    const auto& row = info (p);
    switch (row.type)
    {
        case Type::choice:
            return choiceNamed (row, text) >= 0;
        case Type::toggle:
            for (auto word : { "on", "yes", "true", "off", "no", "false" })
                if (text.equalsIgnoreCase (word))
                    return true;
            return startsWithNumber (text);
        case Type::continuous:
            break;
    }
    return startsWithNumber (text);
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
