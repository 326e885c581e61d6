// The LV2 edition inserted through JUCE's own LV2 host, side by side with the VST3
// edition: same audio, same parameters, and state that survives the host.
#include "HostFixture.h"
#include "Lv2Fixture.h"
#include "state/Parameters.h"

using namespace VTX;
using namespace VTX::test;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// One block of silence: the host hands queued parameter changes to the plug-in, and
// the plug-in reports its own changes back, only while it runs.
void runOneBlock (juce::AudioPluginInstance& instance)
{
    juce::AudioBuffer<float> silence (2, blockSize);
    silence.clear();
    host::processInBlocks (instance, silence, blockSize);
}

juce::MemoryBlock hostState (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock state;
    instance.getStateInformation (state);
    return state;
}
} // namespace

class Lv2Host : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (host::lv2Bundle() == juce::File())
            GTEST_SKIP() << "no LV2 bundle given (--lv2-bundle=)";
        lv2 = host::createLv2Instance (host::lv2Bundle(), sampleRate, blockSize);
        ASSERT_NE (lv2, nullptr);
        lv2->prepareToPlay (sampleRate, blockSize);
    }

    void TearDown() override
    {
        if (lv2 != nullptr)
            lv2->releaseResources();
    }

    // The plug-in's own state block inside the host's saved state, or nullopt when the
    // plug-in saves nothing yet (the test then cannot see what the plug-in received).
    std::optional<juce::MemoryBlock> pluginBlock (juce::AudioPluginInstance& instance)
    {
        const auto state = hostState (instance);
        auto block = host::pluginBlockFromHostState (state);
        EXPECT_TRUE (block.has_value()) << "no plug-in state in the host's state:\n" << state.toString();
        if (block.has_value() && block->isEmpty())
            return std::nullopt;
        return block;
    }

    std::unique_ptr<juce::AudioPluginInstance> lv2;
};

TEST_F (Lv2Host, ScanFindsTheBundleByItsUri)
{
    const auto desc = host::describeLv2 (host::lv2Bundle());
    EXPECT_EQ (desc.fileOrIdentifier, host::lv2Uri());
    EXPECT_EQ (desc.name, "Halcyra");
    EXPECT_EQ (desc.manufacturerName, "Veltrax");
    EXPECT_EQ (desc.pluginFormatName, "LV2");
    EXPECT_FALSE (desc.isInstrument);
    EXPECT_EQ (desc.numInputChannels, 2);
    EXPECT_EQ (desc.numOutputChannels, 2);
    EXPECT_EQ (host::loadedLv2Libraries().joinIntoString (", "), host::lv2Bundle().getChildFile ("libHalcyra.so").getFullPathName());
}

// The host lists one parameter per control port, named as in the VST3 edition and in
// the table's order, except Bypass: that is the host's own switch on the plug-in's
// lv2:enabled port, which keeps the index earlier releases gave it (after Air).
TEST_F (Lv2Host, TheHostListsTheTablesParametersWithBypassAsItsOwnSwitch)
{
    auto vst3 = host::createVst3Instance (host::vst3Bundle(), sampleRate, blockSize);
    ASSERT_NE (vst3, nullptr);
    const auto namesBesideBypass = [] (juce::AudioPluginInstance& instance) {
        juce::StringArray names;
        for (auto* p : instance.getParameters())
            if (p != instance.getBypassParameter())
                names.add (p->getName (100));
        return names.joinIntoString (", ");
    };
    EXPECT_EQ (lv2->getParameters().size(), vst3->getParameters().size());
    EXPECT_EQ (namesBesideBypass (*lv2), namesBesideBypass (*vst3));
    ASSERT_NE (lv2->getBypassParameter(), nullptr);
    EXPECT_EQ (lv2->getBypassParameter()->getName (100), "Bypass");
    EXPECT_EQ (lv2->getBypassParameter()->getCurrentValueAsText(), "Off");
    EXPECT_EQ (lv2->getTotalNumInputChannels(), 2);
    EXPECT_EQ (lv2->getTotalNumOutputChannels(), 2);
}

TEST_F (Lv2Host, DefaultSettingsGiveTheVst3EditionsOutputSampleForSample)
{
    auto vst3 = host::createVst3Instance (host::vst3Bundle(), sampleRate, blockSize);
    ASSERT_NE (vst3, nullptr);
    vst3->prepareToPlay (sampleRate, blockSize);

    const auto input = host::stereoTestSignal (48 * blockSize);
    auto throughVst3 = input;
    auto throughLv2 = input;
    host::processInBlocks (*vst3, throughVst3, blockSize);
    host::processInBlocks (*lv2, throughLv2, blockSize);
    vst3->releaseResources();

    ASSERT_EQ (throughLv2.getNumChannels(), 2);
    const auto difference = host::firstDifference (throughVst3, throughLv2);
    EXPECT_EQ (difference.sample, -1) << difference;
}

// The labels are the description's scale points; a host that offers them sends their
// value, which must be the choice index the plug-in reads.
const struct { const char* label; int index; } slopeChoices[] = {
    { "12 dB/oct", 0 }, { "24 dB/oct", 1 }, { "48 dB/oct", 2 },
};

TEST_F (Lv2Host, SlopeLabelsStandForTheirChoiceIndices)
{
    auto* slope = host::findParameter (*lv2, "Slope");
    ASSERT_NE (slope, nullptr);
    EXPECT_EQ (slope->getNumSteps(), 3);
    EXPECT_EQ (slope->getCurrentValueAsText(), "24 dB/oct");
    for (const auto& choice : slopeChoices)
    {
        SCOPED_TRACE (choice.label);
        slope->setValueNotifyingHost (slope->getValueForText (choice.label));
        // The host's range is the description's plain 0..2.
        EXPECT_FLOAT_EQ (slope->getValue() * 2.0f, (float) choice.index);
        EXPECT_EQ (slope->getCurrentValueAsText(), juce::String (choice.label));
    }
}

TEST_F (Lv2Host, EachSlopeSetByLabelSoundsAsInTheVst3Edition)
{
    // The VST3 host sets the choice through the plug-in's own text parsing, the LV2
    // host through the description's scale points: a wrong point changes the sound.
    for (const auto& choice : slopeChoices)
    {
        SCOPED_TRACE (choice.label);
        auto vst3 = host::createVst3Instance (host::vst3Bundle(), sampleRate, blockSize);
        auto lv2Instance = host::createLv2Instance (host::lv2Bundle(), sampleRate, blockSize);
        ASSERT_TRUE (vst3 != nullptr && lv2Instance != nullptr);

        juce::AudioBuffer<float> throughVst3, throughLv2;
        for (auto* instance : { vst3.get(), lv2Instance.get() })
        {
            instance->prepareToPlay (sampleRate, blockSize);
            auto* slope = host::findParameter (*instance, "Slope");
            ASSERT_NE (slope, nullptr);
            slope->setValueNotifyingHost (slope->getValueForText (choice.label));
            // Either host hands the change over with the next block; one block of
            // silence delivers it before the signal comes, whatever block it lands in.
            runOneBlock (*instance);
            auto signal = host::stereoTestSignal (16 * blockSize);
            host::processInBlocks (*instance, signal, blockSize);
            (instance == vst3.get() ? throughVst3 : throughLv2) = std::move (signal);
            instance->releaseResources();
        }
        const auto difference = host::firstDifference (throughVst3, throughLv2);
        EXPECT_EQ (difference.sample, -1) << difference;
    }
}

// Tests that read back what the plug-in holds through the state it gives the host.
// While the plug-in's getStateInformation gives an empty block there is nothing to
// read: they skip, and so does their ctest entry (host.lv2.state).
class Lv2HostState : public Lv2Host
{
};

TEST_F (Lv2HostState, SlopeSetByLabelIsTheChoiceThePluginReceives)
{
    auto* slope = host::findParameter (*lv2, "Slope");
    ASSERT_NE (slope, nullptr);
    for (const auto& choice : slopeChoices)
    {
        SCOPED_TRACE (choice.label);
        slope->setValueNotifyingHost (slope->getValueForText (choice.label));
        runOneBlock (*lv2);
        const auto block = pluginBlock (*lv2);
        if (! block.has_value())
            GTEST_SKIP() << "the plug-in's getStateInformation gives an empty block: nothing to read back";
        const auto values = host::parameterValuesInBlock (*block);
        ASSERT_EQ (values.count ("slope"), 1u);
        EXPECT_EQ (values.at ("slope"), (double) choice.index);
    }
}

TEST_F (Lv2HostState, StateSavedByTheHostRestoresIntoAFreshInstanceWithMonitoringAsThePortsHold)
{
    struct Row { const char* id; const char* name; const char* text; double plain; };
    // Texts as the LV2 host takes them: plain numbers, and the labels for the slope.
    const Row saved[] = {
        { "monoFreq", "Mono Maker", "200", 200.0 }, { "slope", "Slope", "48 dB/oct", 2.0 },
        { "width", "Width", "1.5", 1.5 },           { "air", "Air", "0.25", 0.25 },
        { "output", "Output", "-3", -3.0 },
    };
    std::vector<const ParameterInfo*> monitoring;
    for (const auto& row : params::all())
        if (row.kind == ParameterKind::monitoring)
            monitoring.push_back (&row);
    const auto setMonitoring = [&monitoring] (juce::AudioPluginInstance& instance)
    {
        for (const auto* row : monitoring)
            if (auto* p = host::findParameter (instance, row->name))
                p->setValueNotifyingHost (1.0f);
    };

    for (const auto& row : saved)
        host::setParameterText (*lv2, row.name, row.text);
    setMonitoring (*lv2);
    runOneBlock (*lv2);

    const auto state = hostState (*lv2);
    const auto block = host::pluginBlockFromHostState (state);
    ASSERT_TRUE (block.has_value()) << "no plug-in state in the host's state:\n" << state.toString();
    if (block->isEmpty())
        GTEST_SKIP() << "the plug-in's getStateInformation gives an empty block: nothing to restore";

    // Saving stores the monitoring switches as off; the running instance keeps them on.
    auto values = host::parameterValuesInBlock (*block);
    for (const auto* row : monitoring)
    {
        EXPECT_EQ (values[row->id], 0.0) << row->id;
        EXPECT_EQ (host::findParameter (*lv2, row->name)->getCurrentValueAsText(), "On") << row->name;
    }

    // A fresh instance, its monitoring on, takes the saved state.
    auto fresh = host::createLv2Instance (host::lv2Bundle(), sampleRate, blockSize);
    ASSERT_NE (fresh, nullptr);
    fresh->prepareToPlay (sampleRate, blockSize);
    setMonitoring (*fresh);
    runOneBlock (*fresh);
    fresh->setStateInformation (state.getData(), (int) state.getSize());
    // The restored plug-in reports its new values to the host as it runs.
    runOneBlock (*fresh);

    const auto restored = pluginBlock (*fresh);
    ASSERT_TRUE (restored.has_value());
    values = host::parameterValuesInBlock (*restored);
    for (const auto& row : saved)
    {
        SCOPED_TRACE (row.id);
        ASSERT_EQ (values.count (row.id), 1u);
        EXPECT_NEAR (values.at (row.id), row.plain, 1e-4);
        // What the plug-in reported back: the value the first host set.
        EXPECT_NEAR (host::findParameter (*fresh, row.name)->getValue(), host::findParameter (*lv2, row.name)->getValue(), 1e-5);
    }
    // The monitoring switches play as the host's own two controls hold them, on: the
    // VST3 edition given the same block and then its switches on sounds the same.
    for (const auto* row : monitoring)
        EXPECT_EQ (host::findParameter (*fresh, row->name)->getCurrentValueAsText(), "On") << row->name;
    auto vst3 = host::createVst3Instance (host::vst3Bundle(), sampleRate, blockSize);
    ASSERT_NE (vst3, nullptr);
    vst3->prepareToPlay (sampleRate, blockSize);
    host::restoreComponentState (*vst3, *restored);
    setMonitoring (*vst3);
    // Silence until every glide of either history has ended (Mono Maker's longest,
    // across its whole range, takes about 2.2 s).
    for (auto* instance : { fresh.get(), vst3.get() })
        for (int i = 0; i < (int) (2.5 * sampleRate / blockSize); ++i)
            runOneBlock (*instance);
    auto throughLv2 = host::stereoTestSignal (8 * blockSize);
    auto throughVst3 = throughLv2;
    host::processInBlocks (*fresh, throughLv2, blockSize);
    host::processInBlocks (*vst3, throughVst3, blockSize);
    const auto difference = host::firstDifference (throughVst3, throughLv2);
    EXPECT_EQ (difference.sample, -1) << difference;
    vst3->releaseResources();
    fresh->releaseResources();
}


// A project whose saved state string is corrupt or hostile restores nothing through
// the LV2 wrapper: the instance lives on with every parameter and its preset name as
// they were. A size prefix taken as it stands would ask for the whole address space.
TEST_F (Lv2HostState, CorruptStateStringsRestoreNothing)
{
    const auto containerFor = [] (const juce::String& xml) {
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xml), block);
        return block;
    };
    const auto known = containerFor ("<PARAMS presetName=\"Kept\"><PARAM id=\"width\" value=\"1.5\"/>"
                                     "<PARAM id=\"monoFreq\" value=\"200\"/><PARAM id=\"output\" value=\"-3\"/></PARAMS>");
    const auto knownText = known.toBase64Encoding();
    const auto payload = knownText.fromFirstOccurrenceOf (".", false, false);

    // A state this instance accepts, with the values above: the template for every case.
    // It has the form of the earlier release's (tests/host/fixtures), whose block's
    // values play: a state of this release plays its ports' values, and a broken block
    // taken for a good one would show in them less.
    const auto fixture = juce::File (HALCYRA_HOST_FIXTURES).getChildFile ("lv2-1.2.0-state.ttl").loadFileAsString();
    const auto templateState = host::hostStateWithStateString (juce::MemoryBlock (fixture.toRawUTF8(), fixture.getNumBytesAsUTF8()), knownText);
    ASSERT_TRUE (templateState.has_value()) << fixture;
    lv2->setStateInformation (templateState->getData(), (int) templateState->getSize());
    runOneBlock (*lv2);
    const auto before = pluginBlock (*lv2);
    if (! before.has_value())
        GTEST_SKIP() << "the plug-in's getStateInformation gives an empty block: nothing to read back";
    ASSERT_NEAR (host::parameterValuesInBlock (*before).at ("width"), 1.5, 1e-6);
    const auto beforeXml = juce::AudioProcessor::getXmlFromBinary (before->getData(), (int) before->getSize());
    ASSERT_NE (beforeXml, nullptr);
    ASSERT_EQ (beforeXml->getStringAttribute ("presetName"), "Kept");

    juce::MemoryBlock truncated (known);
    truncated.setSize (known.getSize() - 20);
    juce::MemoryBlock noise (64);
    juce::Random (3).fillBitsRandomly (noise.getData(), noise.getSize());

    struct Case { const char* what; juce::String stateString; };
    const Case cases[] = {
        { "negative size", "-1.AAAA" },
        { "size near 2^32", "4294967290." + payload },
        { "size near 2^63", "9000000000000000000." + payload },
        { "empty", "" },
        { "size larger than the payload", juce::String (known.getSize() + 100) + "." + payload },
        { "no dot", payload },
        { "garbage after a valid size", juce::String (known.getSize()) + ".###" + payload.substring (3) },
        { "a valid text of a truncated block", truncated.toBase64Encoding() },
        { "a valid text of noise", noise.toBase64Encoding() },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto state = host::hostStateWithStateString (*templateState, c.stateString);
        ASSERT_TRUE (state.has_value());
        lv2->setStateInformation (state->getData(), (int) state->getSize());
        runOneBlock (*lv2);
        const auto after = pluginBlock (*lv2);
        ASSERT_TRUE (after.has_value());
        EXPECT_TRUE (*after == *before) << juce::AudioProcessor::getXmlFromBinary (after->getData(), (int) after->getSize())
                                                   ->toString();
    }
}
