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

using Kind = ParameterKind;
using Type = ParameterType;

// The host's parameter order. Every default lies on its parameter's step.
constexpr std::array<ParameterInfo, numParams> table { {
    // param            id           name          kind              type              min     max     step   default centre  label    choices     n  value text
    { Param::bypass,    "bypass",    "Bypass",     Kind::bypass,     Type::toggle,     0.0f,   1.0f,   1.0f,  0.0f,   0.0f,   nullptr, nullptr,    0, nullptr },
    { Param::monoFreq,  "monoFreq",  "Mono Maker", Kind::sound,      Type::continuous, 20.0f,  500.0f, 0.0f,  120.0f, 120.0f, "Hz",    nullptr,    0, monoFreqText },
    { Param::slope,     "slope",     "Slope",      Kind::sound,      Type::choice,     0.0f,   2.0f,   1.0f,  1.0f,   0.0f,   nullptr, slopeTexts, 3, nullptr },
    { Param::width,     "width",     "Width",      Kind::sound,      Type::continuous, 0.0f,   2.0f,   0.01f, 1.0f,   0.0f,   nullptr, nullptr,    0, nullptr },
    { Param::air,       "air",       "Air",        Kind::sound,      Type::continuous, 0.0f,   1.0f,   0.01f, 0.0f,   0.0f,   nullptr, nullptr,    0, nullptr },
    { Param::output,    "output",    "Output",     Kind::sound,      Type::continuous, -12.0f, 12.0f,  0.1f,  0.0f,   0.0f,   "dB",    nullptr,    0, nullptr },
    { Param::monoCheck, "monoCheck", "Mono Check", Kind::monitoring, Type::toggle,     0.0f,   1.0f,   1.0f,  0.0f,   0.0f,   nullptr, nullptr,    0, nullptr },
    { Param::delta,     "delta",     "Delta",      Kind::monitoring, Type::toggle,     0.0f,   1.0f,   1.0f,  0.0f,   0.0f,   nullptr, nullptr,    0, nullptr },
} };

constexpr bool rowsFollowTheEnumeration()
{
    for (std::size_t i = 0; i < numParams; ++i)
        if ((std::size_t) table[i].param != i)
            return false;
    return true;
}
static_assert (rowsFollowTheEnumeration(), "one row per parameter, in the order of Param");

std::unique_ptr<juce::RangedAudioParameter> makeParameter (const ParameterInfo& p)
{
    using namespace juce;
    const ParameterID parameterId { p.id, 1 };

    switch (p.type)
    {
        case Type::toggle:
            return std::make_unique<AudioParameterBool> (parameterId, p.name, p.defaultValue > 0.5f);

        case Type::choice:
            return std::make_unique<AudioParameterChoice> (parameterId, p.name, StringArray (p.choices, p.numChoices),
                                                           (int) p.defaultValue);

        case Type::continuous:
            break;
    }

    // A skewed range puts `centre` at the middle of the normalised travel; the skew is
    // held in single precision.
    const float skew = p.centre > 0.0f ? std::log (0.5f) / std::log ((p.centre - p.minimum) / (p.maximum - p.minimum))
                                       : 1.0f;

    auto attributes = AudioParameterFloatAttributes();
    if (p.label != nullptr)
        attributes = attributes.withLabel (p.label);
    if (p.valueToText != nullptr)
        attributes = attributes.withStringFromValueFunction ([f = p.valueToText] (float v, int) { return f (v); });
    // Typed or host-sent texts: the leading number, so "150 Hz" and "150" both give
    // 150 (and "1k" gives 1, then 20 Hz by the range), read by a parser that is
    // defined for every text.
    attributes = attributes.withValueFromStringFunction ([param = p.param] (const String& text) { return valueFromText (param, text); });

    return std::make_unique<AudioParameterFloat> (parameterId, p.name, NormalisableRange<float> (p.minimum, p.maximum, p.step, skew),
                                                  p.defaultValue, attributes);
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

ChainInputs defaults() noexcept
{
    ChainInputs inputs;
    for (const auto& row : table)
        inputs[row.param] = row.defaultValue;
    return inputs;
}
} // namespace params
} // namespace VTX
