// An instance that never opens an editor never connects to an X server, in every
// edition: a sound server (PipeWire's filter-chain), a batch job (lv2apply) or a
// headless host must not end with an X server that goes away, which Xlib's default
// I/O error handler does to every process connected to it. The X library would connect
// to DISPLAY, or to :0 where it is unset; here DISPLAY is a display that counts
// connections (tests/support/CountedDisplay.h). Its own ctest entry (host.no-display),
// so that no earlier test in the process connected first.
#include "ClapHost.h"
#include "HostFixture.h"
#include "LilvHost.h"
#include "Lv2Fixture.h"
#include "state/Parameters.h"
#include "../support/CountedDisplay.h"

#include <dlfcn.h>

using namespace VTX;
using namespace VTX::test;

namespace
{
constexpr double sampleRate = 48000.0;

// Whether the X library, asked for `display`, reaches it: the display counts one
// connection then (the counting itself works here).
bool xLibraryReaches (const CountedDisplay& display)
{
    void* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (x11 == nullptr)
        return false;
    using OpenDisplay = void* (*) (const char*);
    const auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
    const int before = display.connections();
    // No X server answers, so it fails, after the connection was counted.
    const bool opened = openDisplay != nullptr && openDisplay (display.name().c_str()) != nullptr;
    return ! opened && display.connections() == before + 1;
}

juce::AudioBuffer<float> oneSecondOfSound()
{
    juce::AudioBuffer<float> buffer (2, (int) sampleRate);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const auto phase = juce::MathConstants<float>::twoPi * 440.0f * (float) i / (float) sampleRate;
        buffer.setSample (0, i, 0.5f * std::sin (phase));
        buffer.setSample (1, i, -0.5f * std::sin (phase));
    }
    return buffer;
}
} // namespace

class NoDisplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (display.ok()) << "no abstract socket for a counted display";
        ASSERT_TRUE (xLibraryReaches (display)) << "the X library does not reach " << display.name();
        counted = display.connections();
        const char* before = std::getenv ("DISPLAY");
        displayBefore = before != nullptr ? std::optional<std::string> (before) : std::nullopt;
        ::setenv ("DISPLAY", display.name().c_str(), 1);
    }
    void TearDown() override
    {
        if (displayBefore)
            ::setenv ("DISPLAY", displayBefore->c_str(), 1);
        else
            ::unsetenv ("DISPLAY");
    }

    // Connections since the test began (after the fixture's own).
    int connections() const { return display.connections() - counted; }

    CountedDisplay display;
    int counted = 0;
    std::optional<std::string> displayBefore;
};

// Made, run, saved, restored, given a preset, run again and ended, twice (the second after the first ended, as a
// host that scans first makes them): nothing connected.
TEST_F (NoDisplay, Lv2InstancesThroughLilvNeverConnect)
{
    if (host::lv2Bundle() == juce::File())
        GTEST_SKIP() << "no LV2 bundle given (--lv2-bundle=)";
    for (int instance = 0; instance < 2; ++instance)
    {
        host::LilvHost lv2 (host::lv2Bundle(), sampleRate);
        ASSERT_TRUE (lv2.ok());
        lv2.set ("width", 1.5f);
        auto sound = oneSecondOfSound();
        lv2.process (sound, 512);
        const auto state = lv2.saveState();
        EXPECT_TRUE (lv2.restoreState (state));
        const auto presets = lv2.presets();
        ASSERT_FALSE (presets.empty());
        EXPECT_TRUE (lv2.applyPreset (presets.begin()->second));
        lv2.process (sound, 512);
        EXPECT_EQ (connections(), 0) << "instance " << instance + 1 << " connected to " << display.name();
    }
    EXPECT_EQ (connections(), 0);
}

TEST_F (NoDisplay, ClapInstancesNeverConnect)
{
    if (host::clapLibrary() == juce::File())
        GTEST_SKIP() << "no CLAP library given (--clap=)";
    for (int instance = 0; instance < 2; ++instance)
    {
        host::ClapHost clap (host::clapLibrary());
        ASSERT_TRUE (clap.ok());
        ASSERT_TRUE (clap.activate (sampleRate, 512));
        auto sound = oneSecondOfSound();
        clap.processInBlocks (sound, 512, { { 0, params::info (Param::width).clapId, 1.5 } });
        const auto state = clap.saveState();
        ASSERT_TRUE (state.has_value());
        EXPECT_TRUE (clap.loadState (*state));
        EXPECT_TRUE (clap.loadPreset (clap12::locationPlugin, nullptr, "Master Gentle Width"));
        clap.processInBlocks (sound, 512);
        clap.runTimers();
        clap.runMainThreadCallbacks();
        clap.deactivate();
        EXPECT_EQ (connections(), 0) << "instance " << instance + 1 << " connected to " << display.name();
    }
    EXPECT_EQ (connections(), 0);
}

TEST_F (NoDisplay, Vst3InstancesNeverConnect)
{
    for (int instance = 0; instance < 2; ++instance)
    {
        auto vst3 = host::createVst3Instance (host::vst3Bundle(), sampleRate, 512);
        ASSERT_NE (vst3, nullptr);
        auto sound = oneSecondOfSound();
        host::processInBlocks (*vst3, sound, 512);
        juce::MemoryBlock state;
        vst3->getStateInformation (state);
        vst3->setStateInformation (state.getData(), (int) state.getSize());
        vst3->setCurrentProgram (0);
        host::processInBlocks (*vst3, sound, 512);
        vst3.reset();
        EXPECT_EQ (connections(), 0) << "instance " << instance + 1 << " connected to " << display.name();
    }
    EXPECT_EQ (connections(), 0);
}
