/*
 * Turns NAME=VALUE texts into parameter values and puts them on a processor. Names, ranges and
 * choices all come from the parameter table, which also supplies the wording of the errors and the
 * help. readParameterSetting does all the checking and touches no processor, so a bad setting is
 * refused before anything is built; applySettings later writes the accepted values without
 * checking them again.
 */
#include "ParameterSettings.h"

#include "PluginProcessor.h"

#include "state/Parameters.h"
#include "state/XmlInput.h"

namespace VTX
{
namespace
{
std::optional<Param> parameterNamed (const juce::String& name)
{
    // The first row whose ID or name matches wins, so an ID or name shared by two rows would reach
    // only the earlier one.
    for (const auto& row : params::all())
        if (name.equalsIgnoreCase (row.id) || name.equalsIgnoreCase (row.name))
            return row.param;
    return std::nullopt;
}

// What a parameter takes, in words the user can type back.
juce::String takes (const ParameterInfo& row)
{
    switch (row.type)
    {
        case ParameterType::toggle:
            return "on or off (1 or 0)";
        case ParameterType::choice:
        {
            juce::StringArray texts, words;
            for (int i = 0; i < row.numChoices; ++i)
            {
                texts.add (row.choices[i]);
                // The first word serves as a short form: "48 dB/oct" is also offered as "48". A
                // choice without a space is repeated whole.
                words.add (juce::String (row.choices[i]).upToFirstOccurrenceOf (" ", false, false));
            }
            return "one of " + texts.joinIntoString (", ") + " (or " + words.joinIntoString (", ") + ")";
        }
        case ParameterType::continuous:
            break;
    }
    return "a number from " + params::valueToTextWithUnit (row.param, row.minimum) + " to "
           + params::valueToTextWithUnit (row.param, row.maximum);
}
} // namespace

juce::String acceptedParameters()
{
    juce::StringArray lines;
    for (const auto& row : params::all())
        lines.add (juce::String (row.id) + " (" + row.name + "): " + takes (row));
    return lines.joinIntoString ("\n");
}

std::optional<ParameterSetting> readParameterSetting (const juce::String& text, juce::String& error)
{
    if (! text.containsChar ('='))
    {
        error = "--set takes NAME=VALUE, not \"" + text + "\"";
        return std::nullopt;
    }
    // Split at the first '=', so any later one stays in the value. Trimming makes "Mono Maker =
    // 150" the same as "Mono Maker=150".
    const auto name = text.upToFirstOccurrenceOf ("=", false, false).trim();
    const auto valueText = text.fromFirstOccurrenceOf ("=", false, false).trim();
    const auto param = parameterNamed (name);
    if (! param.has_value())
    {
        error = "there is no parameter \"" + name + "\". The parameters (by ID or name) are:\n  "
                + acceptedParameters().replace ("\n", "\n  ");
        return std::nullopt;
    }
    const auto& row = params::info (*param);
    bool inRange = true;
    // Only continuous parameters have a numeric range to test, and both ends belong to it: with a
    // range of 0 to 2, "2" passes and "2.5" is refused. Unreadable text leaves inRange true and is
    // caught by the next test.
    if (row.type == ParameterType::continuous && params::readsAsValue (*param, valueText))
    {
        const auto number = leadingNumber (valueText);
        inRange = number >= row.minimum && number <= row.maximum;
    }
    if (valueText.isEmpty() || ! params::readsAsValue (*param, valueText) || ! inRange)
    {
        error = "\"" + valueText + "\" is no value for " + row.id + " (" + row.name + "), which takes " + takes (row);
        return std::nullopt;
    }
    return ParameterSetting { *param, params::textToValue (*param, valueText) };
}

void applySettings (WidenerProcessor& processor, const std::vector<ParameterSetting>& settings)
{
    // Applied in order, so the last of several settings for one parameter stands.
    // setValueNotifyingHost expects a normalised 0 to 1 value, hence the conversion from plain
    // units.
    for (const auto& setting : settings)
        if (auto* parameter = processor.apvts.getParameter (params::id (setting.param)))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (setting.value));
}
} // namespace VTX
