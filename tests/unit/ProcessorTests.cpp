/*
 * Checks what a newly built processor tells a host before it is prepared or given audio: the bus
 * layouts it takes, its fixed answers, its single program and its bypass parameter. Each test
 * builds its own processor, so a parameter moved in one cannot affect another.
 */
#include "AudioTestUtils.h"

#include <gtest/gtest.h>

using namespace VTX;
using namespace VTX::test;

namespace
{
using Set = juce::AudioChannelSet;

// An empty optional adds no bus at all, while a disabled set adds a bus with zero channels. A host
// can present either, so the table covers both.
juce::AudioProcessor::BusesLayout layoutOf (std::optional<Set> in, std::optional<Set> out)
{
    juce::AudioProcessor::BusesLayout layout;
    if (in)
        layout.inputBuses.add (*in);
    if (out)
        layout.outputBuses.add (*out);
    return layout;
}
} // namespace

TEST (Processor, BusLayoutRule)
{
    struct Case { const char* what; std::optional<Set> in, out; bool accepted; };
    // Accepted only when input and output match and are mono or stereo: quad to quad matches but
    // is refused, and so is mono to stereo.
    const Case cases[] = {
        { "stereo -> stereo",     Set::stereo(),   Set::stereo(),   true },
        { "mono -> mono",         Set::mono(),     Set::mono(),     true },
        { "mono -> stereo",       Set::mono(),     Set::stereo(),   false },
        { "stereo -> mono",       Set::stereo(),   Set::mono(),     false },
        { "disabled -> stereo",   Set::disabled(), Set::stereo(),   false },
        { "disabled -> disabled", Set::disabled(), Set::disabled(), false },
        { "no buses",             std::nullopt,    std::nullopt,    false },
        { "no input -> stereo",   std::nullopt,    Set::stereo(),   false },
        { "5.1 -> 5.1",           Set::create5point1(), Set::create5point1(), false },
        { "quad -> quad",         Set::quadraphonic(),  Set::quadraphonic(),  false },
    };
    WidenerProcessor p;
    for (const auto& c : cases)
        EXPECT_EQ (p.isBusesLayoutSupported (layoutOf (c.in, c.out)), c.accepted) << c.what;
}

TEST (Processor, IdentityAndHostAnswers)
{
    WidenerProcessor p;
    EXPECT_EQ (p.getName(), "Halcyra");
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_EQ (p.getTailLengthSeconds(), 0.1);
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getLatencySamples(), 0);
    EXPECT_FALSE (p.supportsDoublePrecisionProcessing());

    EXPECT_EQ (p.getBusCount (true), 1);
    EXPECT_EQ (p.getBusCount (false), 1);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p.getBus (true, 0)->getDefaultLayout(), Set::stereo());
    EXPECT_EQ (p.getBus (false, 0)->getDefaultLayout(), Set::stereo());
}

TEST (Processor, OneProgramThatChangesNothing)
{
    WidenerProcessor p;
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "Default");

    // Moved off its default first, so a program call that reset the parameters would show in the
    // state compared below.
    p.apvts.getParameter ("width")->setValueNotifyingHost (0.8f);
    const auto before = p.apvts.copyState().toXmlString();
    // The one valid index, 0, among others outside the range on both sides.
    for (int index : { 3, 0, -1, 100 })
    {
        p.setCurrentProgram (index);
        p.changeProgramName (index, "renamed");
    }
    EXPECT_EQ (p.apvts.copyState().toXmlString(), before);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "Default");
}

TEST (Processor, BypassParameterIsTheHostBypass)
{
    WidenerProcessor p;
    auto* bypass = p.getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    // The same object, not just an equal value: a host's bypass and automation of the parameter
    // then move one value.
    EXPECT_EQ (bypass, p.apvts.getParameter ("bypass"));
    bypass->setValueNotifyingHost (1.0f);
    EXPECT_FLOAT_EQ (VTX::test::rawValue (p, VTX::Param::bypass), 1.0f);
}
