// The saved state as a host stores it: through the VST3 component state, into a fresh
// instance, and a block written by hand in the container format.
#include "HostFixture.h"
#include "state/Parameters.h"

#include <cstring>

using namespace VTX;
using namespace VTX::test;

namespace
{
bool isMonitoringSwitch (const juce::String& name)
{
    for (const auto& row : params::all())
        if (name == row.name)
            return row.kind == ParameterKind::monitoring;
    return false;
}
} // namespace

TEST (Vst3State, SavedStateRestoresIntoAFreshInstanceWithTheMonitoringSwitchesOff)
{
    auto source = host::createVst3Instance (host::vst3Bundle());
    ASSERT_NE (source, nullptr);

    // A distinctive preset name, set the way a host sets anything: by restoring a state.
    host::restoreComponentState (*source, host::handMadeBlock ("<PARAMS presetName=\"Night Drive\"/>"));

    // Every parameter off its default, set by its text as a host's generic controls do.
    for (auto [param, value] : host::valuesNoPresetLeaves())
        host::setParameterText (*source, params::info (param).name, params::valueToText (param, value));

    const auto saved = host::componentState (*source);
    const auto savedXml = host::paramsOf (saved);
    ASSERT_NE (savedXml, nullptr);
    EXPECT_EQ (savedXml->getStringAttribute ("presetName"), "Night Drive");
    EXPECT_EQ (savedXml->getChildByAttribute ("id", "monoCheck")->getDoubleAttribute ("value", -1.0), 0.0);
    EXPECT_EQ (savedXml->getChildByAttribute ("id", "delta")->getDoubleAttribute ("value", -1.0), 0.0);

    // Saving leaves the running switches on.
    EXPECT_EQ (host::findParameter (*source, "Mono Check")->getCurrentValueAsText(), "On");
    EXPECT_EQ (host::findParameter (*source, "Delta")->getCurrentValueAsText(), "On");

    juce::MemoryBlock hostState;
    source->getStateInformation (hostState);

    auto fresh = host::createVst3Instance (host::vst3Bundle());
    ASSERT_NE (fresh, nullptr);
    fresh->setStateInformation (hostState.getData(), (int) hostState.getSize());

    const auto& before = source->getParameters();
    const auto& after = fresh->getParameters();
    ASSERT_EQ (after.size(), before.size());
    for (int i = 0; i < after.size(); ++i)
    {
        const auto name = after[i]->getName (100);
        SCOPED_TRACE (name);
        if (isMonitoringSwitch (name))
            EXPECT_EQ (after[i]->getCurrentValueAsText(), "Off");
        else
        {
            EXPECT_NEAR (after[i]->getValue(), before[i]->getValue(), 1e-6f);
            EXPECT_EQ (after[i]->getCurrentValueAsText(), before[i]->getCurrentValueAsText());
        }
    }

    const auto restoredXml = host::paramsOf (host::componentState (*fresh));
    ASSERT_NE (restoredXml, nullptr);
    EXPECT_EQ (restoredXml->getStringAttribute ("presetName"), "Night Drive");
}

TEST (Vst3State, AHandMadeBlockRestores)
{
    auto instance = host::createVst3Instance (host::vst3Bundle());
    ASSERT_NE (instance, nullptr);

    // Written as a person would: any order, some parameters left out, the monitoring
    // switch stored on (only saving forces it off), an out-of-range value.
    const juce::String xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<PARAMS presetName=\"By Hand\">\n"
        "  <PARAM id=\"width\" value=\"1.8\"/>\n"
        "  <PARAM id=\"monoFreq\" value=\"1000\"/>\n"
        "  <PARAM id=\"slope\" value=\"0\"/>\n"
        "  <PARAM id=\"monoCheck\" value=\"1\"/>\n"
        "  <PARAM id=\"output\" value=\"-3\"/>\n"
        "</PARAMS>\n";
    host::restoreComponentState (*instance, host::handMadeBlock (xml));

    const std::pair<const char*, const char*> expected[] = {
        { "Bypass", "Off" },  { "Mono Maker", "500 Hz" }, { "Slope", "12 dB/oct" }, { "Width", "1.80" },
        { "Air", "0.00" },    { "Output", "-3.0" },       { "Mono Check", "On" },     { "Delta", "Off" },
    };
    for (auto [name, text] : expected)
        EXPECT_EQ (host::findParameter (*instance, name)->getCurrentValueAsText(), text) << name;

    const auto restored = host::paramsOf (host::componentState (*instance));
    ASSERT_NE (restored, nullptr);
    EXPECT_EQ (restored->getStringAttribute ("presetName"), "By Hand");

    // A block that is not the container leaves everything as it is.
    host::restoreComponentState (*instance, juce::MemoryBlock ("VC3!junk", 8));
    EXPECT_EQ (host::findParameter (*instance, "Width")->getCurrentValueAsText(), "1.80");
    const auto unchanged = host::paramsOf (host::componentState (*instance));
    ASSERT_NE (unchanged, nullptr);
    EXPECT_EQ (unchanged->getStringAttribute ("presetName"), "By Hand");
}
