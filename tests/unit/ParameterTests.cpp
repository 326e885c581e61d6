#include "AudioTestUtils.h"

#include <gtest/gtest.h>

#include <limits>

using namespace VTX;
using namespace VTX::test;

namespace
{
// The released parameters, pinned: users' projects, presets and automation hold their
// IDs, ranges (VST3 hosts store normalised values), CLAP IDs and LV2 port indices, so
// none of these may change. A new parameter follows them in the table and is checked
// against its own row below; it joins this list once released.
struct ReleasedRow
{
    const char* id;
    const char* name;
    float min, max, interval, def;
    const char* label;
    const char* defaultText;
    std::uint32_t clapId;
    std::uint32_t lv2Port;
};

const ReleasedRow released[] = {
    { "bypass",    "Bypass",     0.0f,   1.0f,   1.0f,  0.0f,   "",   "Off",       1, 8 },
    { "monoFreq",  "Mono Maker", 20.0f,  500.0f, 0.0f,  120.0f, "Hz", "120 Hz",    2, 4 },
    { "slope",     "Slope",      0.0f,   2.0f,   1.0f,  1.0f,   "",   "24 dB/oct", 3, 5 },
    { "width",     "Width",      0.0f,   2.0f,   0.01f, 1.0f,   "",   "1.00",      4, 6 },
    { "air",       "Air",        0.0f,   1.0f,   0.01f, 0.0f,   "",   "0.00",      5, 7 },
    { "output",    "Output",     -12.0f, 12.0f,  0.1f,  0.0f,   "dB", "0.0",       6, 9 },
    { "monoCheck", "Mono Check", 0.0f,   1.0f,   1.0f,  0.0f,   "",   "Off",       7, 10 },
    { "delta",     "Delta",      0.0f,   1.0f,   1.0f,  0.0f,   "",   "Off",       8, 11 },
};

juce::RangedAudioParameter& param (WidenerProcessor& p, const char* id)
{
    auto* rp = p.apvts.getParameter (id);
    EXPECT_NE (rp, nullptr) << id;
    return *rp;
}
} // namespace

// The released parameters come first in host order and keep every stored fact.
TEST (Parameters, ReleasedParametersKeepTheirIdsRangesAndNumbers)
{
    WidenerProcessor p;
    const auto& params = p.getParameters();
    ASSERT_GE (params.size(), (int) std::size (released));

    for (size_t i = 0; i < std::size (released); ++i)
    {
        const auto& pinned = released[i];
        const auto& row = VTX::params::all()[i];
        SCOPED_TRACE (pinned.id);
        EXPECT_STREQ (row.id, pinned.id);
        EXPECT_STREQ (row.name, pinned.name);
        EXPECT_EQ (row.clapId, pinned.clapId);
        EXPECT_EQ (row.lv2Port, pinned.lv2Port);
        auto* rp = dynamic_cast<juce::RangedAudioParameter*> (params[(int) i]);
        ASSERT_NE (rp, nullptr);
        EXPECT_EQ (rp->getLabel(), pinned.label);
        const auto& range = rp->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, pinned.min);
        EXPECT_FLOAT_EQ (range.end, pinned.max);
        EXPECT_FLOAT_EQ (range.interval, pinned.interval);
        EXPECT_FLOAT_EQ (range.convertFrom0to1 (rp->getDefaultValue()), pinned.def);
        EXPECT_EQ (rp->getCurrentValueAsText(), pinned.defaultText);
    }
}

// Every row of the table, released or new, as the host's parameter object: its ID with
// version hint 1, name, unit, range and default, found again by its CLAP ID,
// automatable and plain.
TEST (Parameters, LayoutMatchesTableInHostOrder)
{
    WidenerProcessor p;
    const auto& params = p.getParameters();
    ASSERT_EQ (params.size(), (int) VTX::params::all().size());

    for (int i = 0; i < params.size(); ++i)
    {
        const auto& row = VTX::params::all()[(size_t) i];
        SCOPED_TRACE (row.id);
        EXPECT_EQ (row.param, (Param) i);
        auto* rp = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (rp, nullptr);
        EXPECT_EQ (rp->getParameterID(), row.id);
        EXPECT_EQ (rp->getVersionHint(), 1);
        EXPECT_EQ (VTX::params::findClapId (row.clapId), row.param);
        EXPECT_EQ (rp->getName (100), row.name);
        EXPECT_EQ (rp->getLabel(), juce::String (row.label));
        const auto& range = rp->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, row.minimum);
        EXPECT_FLOAT_EQ (range.end, row.maximum);
        EXPECT_FLOAT_EQ (range.interval, row.step);
        EXPECT_FALSE (range.symmetricSkew);
        EXPECT_FLOAT_EQ (range.convertFrom0to1 (rp->getDefaultValue()), row.defaultValue);
        EXPECT_FLOAT_EQ (p.apvts.getRawParameterValue (row.id)->load(), row.defaultValue);
        EXPECT_EQ (rp->getCurrentValueAsText(), VTX::params::valueToText (row.param, row.defaultValue));
        EXPECT_TRUE (rp->isAutomatable());
        EXPECT_FALSE (rp->isMetaParameter());
        EXPECT_FALSE (rp->isOrientationInverted());
        EXPECT_EQ (rp->getCategory(), juce::AudioProcessorParameter::genericParameter);
        if (row.centre == 0.0f)
        {
            EXPECT_FLOAT_EQ (range.skew, 1.0f);
        }
    }
}

TEST (Parameters, KindsAndChoices)
{
    WidenerProcessor p;
    for (const auto& row : VTX::params::all())
    {
        auto* rp = &param (p, row.id);
        switch (row.type)
        {
            case ParameterType::toggle: EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (rp), nullptr) << row.id; break;
            case ParameterType::choice: EXPECT_NE (dynamic_cast<juce::AudioParameterChoice*> (rp), nullptr) << row.id; break;
            case ParameterType::continuous: EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (rp), nullptr) << row.id; break;
        }
    }

    auto* slope = dynamic_cast<juce::AudioParameterChoice*> (&param (p, "slope"));
    ASSERT_NE (slope, nullptr);
    EXPECT_EQ (slope->choices, juce::StringArray ({ "12 dB/oct", "24 dB/oct", "48 dB/oct" }));
    EXPECT_EQ (static_cast<juce::AudioProcessorParameter*> (slope)->getNumSteps(), 3);
    EXPECT_FLOAT_EQ (slope->convertTo0to1 (2.0f), 1.0f);
    EXPECT_FLOAT_EQ (slope->convertTo0to1 (1.0f), 0.5f);
}

TEST (Parameters, MonoFreqSkewPutsCentreAt120Hz)
{
    WidenerProcessor p;
    auto& mf = param (p, "monoFreq");
    const auto& range = mf.getNormalisableRange();
    EXPECT_NEAR (range.skew, 0.442, 0.001);
    EXPECT_NEAR (range.convertFrom0to1 (0.5f), 120.0f, 1e-3f);
    EXPECT_FLOAT_EQ (range.convertFrom0to1 (0.0f), 20.0f);
    EXPECT_FLOAT_EQ (range.convertFrom0to1 (1.0f), 500.0f);
    // p = ((f - 20) / 480)^s
    EXPECT_NEAR (range.convertTo0to1 (260.0f), std::pow (0.5f, range.skew), 1e-6f);
}

TEST (Parameters, MonoFreqValueTexts)
{
    const std::pair<float, const char*> cases[] = {
        { 20.0f, "20.0 Hz" },  { 37.3f, "37.5 Hz" }, { 49.74f, "49.5 Hz" }, { 49.76f, "50.0 Hz" },
        { 50.0f, "50 Hz" },    { 120.0f, "120 Hz" }, { 199.6f, "200 Hz" },  { 202.5f, "200 Hz" },
        { 207.5f, "210 Hz" },  { 333.0f, "335 Hz" }, { 500.0f, "500 Hz" },
    };
    for (auto [value, text] : cases)
        EXPECT_EQ (VTX::params::monoFreqText (value), text) << value;

    // Hosts get the same text through the parameter; the length limit they pass is ignored.
    WidenerProcessor p;
    auto& mf = param (p, "monoFreq");
    for (auto [value, text] : { std::pair { 37.3f, "37.5 Hz" }, { 120.0f, "120 Hz" }, { 333.0f, "335 Hz" } })
    {
        EXPECT_EQ (mf.getText (mf.convertTo0to1 (value), 3), text) << value;
        EXPECT_EQ (mf.getText (mf.convertTo0to1 (value), 0), text) << value;
    }
}

// The texts a host shows: the table's valueToText (what the other formats' clients
// call) and the host-facing parameter objects agree, for values on and off the step,
// out of range and between choices.
TEST (Parameters, ValueToText)
{
    struct Case { const char* id; float value; const char* text; };
    const Case cases[] = {
        { "bypass", 0.0f, "Off" },         { "bypass", 1.0f, "On" },              { "bypass", 0.7f, "On" },
        { "monoCheck", 0.2f, "Off" },      { "delta", 1.0f, "On" },               { "monoFreq", 120.0f, "120 Hz" },
        { "monoFreq", 37.3f, "37.5 Hz" },  { "monoFreq", 333.0f, "335 Hz" },      { "monoFreq", 9000.0f, "500 Hz" },
        { "monoFreq", -5.0f, "20.0 Hz" },  { "slope", 0.0f, "12 dB/oct" },        { "slope", 1.0f, "24 dB/oct" },
        { "slope", 2.0f, "48 dB/oct" },    { "slope", 1.6f, "48 dB/oct" },        { "slope", 7.0f, "48 dB/oct" },
        { "slope", -1.0f, "12 dB/oct" },   { "width", 1.0f, "1.00" },             { "width", 1.234f, "1.23" },
        { "width", 2.5f, "2.00" },         { "air", 0.0f, "0.00" },               { "air", 0.42f, "0.42" },
        { "output", 0.0f, "0.0" },         { "output", -4.3f, "-4.3" },           { "output", 3.14159f, "3.1" },
        { "output", -12.0f, "-12.0" },     { "output", 99.0f, "12.0" },
    };
    WidenerProcessor p;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.id << " " << c.value);
        const auto id = VTX::params::find (c.id);
        ASSERT_TRUE (id.has_value());
        auto& rp = param (p, c.id);
        EXPECT_EQ (VTX::params::valueToText (*id, c.value), c.text);
        EXPECT_EQ (rp.getText (rp.convertTo0to1 (c.value), 0), c.text);
    }

    // Not a number: as 0, then limited to the range.
    EXPECT_EQ (VTX::params::valueToText (Param::monoFreq, std::numeric_limits<float>::quiet_NaN()), "20.0 Hz");
    EXPECT_EQ (VTX::params::valueToText (Param::slope, std::numeric_limits<float>::quiet_NaN()), "12 dB/oct");
}

// Typed and host-sent texts: the table's textToValue gives what the parameter objects
// read, to the bit in their normalised form, and readsAsValue whether the text holds
// that value or the rule fell back for a text it cannot read (CLAP's text_to_value
// refuses those).
TEST (Parameters, TextToValue)
{
    struct Case { const char* id; const char* text; float expected; bool holds; };
    const Case cases[] = {
        { "monoFreq", "150 Hz", 150.0f, true },    { "monoFreq", "150", 150.0f, true },     { "monoFreq", "1k", 20.0f, true },
        { "monoFreq", "abc", 20.0f, false },       { "monoFreq", "9000", 500.0f, true },    { "monoFreq", " -inf", 20.0f, true },
        { "width", "1.5", 1.5f, true },            { "width", "xyz", 0.0f, false },         { "width", "1.234", 1.234f, true },
        { "width", ".5", 0.5f, true },             { "width", "nan", 0.0f, false },         { "air", "0.25", 0.25f, true },
        { "output", "-6.5", -6.5f, true },         { "output", "nothing", 0.0f, false },    { "output", "-3 dB", -3.0f, true },
        { "output", "- 3", 0.0f, false },          { "output", "+1.5 dB", 1.5f, true },     { "slope", "48 dB/oct", 2.0f, true },
        { "slope", "12 dB/oct", 0.0f, true },      { "slope", "24 dB/oct", 1.0f, true },    { "slope", "2", 0.0f, false },
        { "slope", "48 db/oct", 0.0f, false },     { "slope", "", 0.0f, false },            { "bypass", "On", 1.0f, true },
        { "slope", "48", 2.0f, true },             { "slope", " 48 ", 2.0f, true },         { "slope", "24", 1.0f, true },
        { "bypass", "TRUE", 1.0f, true },          { "bypass", "no", 0.0f, true },          { "bypass", "1", 1.0f, true },
        { "bypass", "0", 0.0f, true },             { "bypass", "0.7", 0.0f, true },         { "bypass", "2.5", 1.0f, true },
        { "bypass", "abc", 0.0f, false },          { "bypass", " on", 0.0f, false },        { "delta", "Off", 0.0f, true },
        { "monoCheck", "Yes", 1.0f, true },        { "monoGuard", "maybe", 0.0f, false },
    };
    WidenerProcessor p;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.id << " '" << c.text << "'");
        const auto id = VTX::params::find (c.id);
        ASSERT_TRUE (id.has_value());
        auto& rp = param (p, c.id);
        const float value = VTX::params::textToValue (*id, c.text);
        EXPECT_NEAR (value, c.expected, 1e-5f);
        EXPECT_EQ (rp.convertTo0to1 (value), rp.getValueForText (c.text));
        EXPECT_EQ (VTX::params::readsAsValue (*id, c.text), c.holds);
    }
}

// Every row's rule, its own or its type's, reads back each text it shows as a value that
// shows the same text, and says the text holds a value (so CLAP's text_to_value takes
// every text its value_to_text gives, unit and all).
TEST (Parameters, EveryRowReadsBackWhatItShows)
{
    for (const auto& row : VTX::params::all())
        for (int k = 0; k <= 100; ++k)
        {
            const float value = row.minimum + (row.maximum - row.minimum) * (float) k / 100.0f;
            for (const auto& text : { VTX::params::valueToText (row.param, value), VTX::params::valueToTextWithUnit (row.param, value) })
            {
                SCOPED_TRACE (testing::Message() << row.id << " " << value << " '" << text << "'");
                EXPECT_TRUE (VTX::params::readsAsValue (row.param, text));
                EXPECT_EQ (VTX::params::valueToText (row.param, VTX::params::textToValue (row.param, text)),
                           VTX::params::valueToText (row.param, value));
            }
        }
}

TEST (Parameters, DefaultTextsAndRawValues)
{
    WidenerProcessor p;
    EXPECT_EQ (param (p, "slope").getCurrentValueAsText(), "24 dB/oct");
    EXPECT_FLOAT_EQ (VTX::test::rawValue (p, VTX::Param::slope), 1.0f);
    EXPECT_EQ (param (p, "width").getCurrentValueAsText(), "1.00");
    EXPECT_EQ (param (p, "output").getCurrentValueAsText(), "0.0");
    EXPECT_EQ (param (p, "output").getLabel(), "dB");
}

TEST (Parameters, RawHandlesFollowHostWrites)
{
    WidenerProcessor p;
    for (const auto& row : VTX::params::all())
    {
        auto& rp = param (p, row.id);
        rp.setValueNotifyingHost (1.0f);
        EXPECT_FLOAT_EQ (VTX::test::rawValue (p, row.param), rp.getNormalisableRange().end) << row.id;
        rp.setValueNotifyingHost (0.0f);
        EXPECT_FLOAT_EQ (VTX::test::rawValue (p, row.param), rp.getNormalisableRange().start) << row.id;
    }
}
