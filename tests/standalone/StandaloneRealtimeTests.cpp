// JACK's process callback in the standalone program allocates nothing, takes no lock
// and never waits, while the window's side changes values and presets.
#include "JackTestSupport.h"

#include "../support/RealtimeCounters.h"
#include "../support/TempFolder.h"

#include "PluginProcessor.h"
#include "formats/jack/StandaloneEngine.h"

#include <juce_events/juce_events.h>

using namespace VTX;
using namespace VTX::test;

namespace
{
// Counts what the engine's processing does on JACK's thread.
struct CountedEngine : AudioCallback
{
    explicit CountedEngine (AudioCallback& e) : engine (e) {}
    void prepareAudio (double rate, int blockSize) override { engine.prepareAudio (rate, blockSize); }
    void processAudio (const float* inL, const float* inR, float* outL, float* outR, int n) noexcept override
    {
        {
            CountingScope scope;
            engine.processAudio (inL, inR, outL, outR, n);
        }
        cycles.fetch_add (1);
    }
    AudioCallback& engine;
    std::atomic<int> cycles { 0 };
};
} // namespace

TEST (StandaloneRealtime, TheProcessCallbackAllocatesNothingAndNeverWaits)
{
    const auto folder = makeTempFolder ("halcyra-standalone-rt");
    DummyJackServer server (testServerName, folder, 64);
    ASSERT_TRUE (server.ready()) << server.log();
    ::setenv ("JACK_DEFAULT_SERVER", server.name.c_str(), 1);
    // The engine takes its client name's lock in the settings folder: the test's own.
    ::setenv ("XDG_CONFIG_HOME", folder.getChildFile ("config").getFullPathName().toRawUTF8(), 1);

    CommandLine options;
    options.clientName = "rt";
    StandaloneEngine engine (options);
    CountedEngine counted (engine);
    JackClient client (counted);
    juce::String message;
    ASSERT_EQ (client.open ("rt", message), JackClient::Opened::yes) << message;

    // NaN and loud samples now and then, beside the sines.
    Probe probe (server.name, [] (std::int64_t t) {
        auto [l, r] = sideSines (t);
        if (t % 4801 == 0)
            l = std::numeric_limits<float>::quiet_NaN();
        if (t % 977 == 0)
            r = 40.0f;
        return std::make_pair (l, r);
    });
    ASSERT_TRUE (probe.patch ("rt"));

    allocations = 0;
    blockingCalls = 0;
    auto& widener = engine.processor();
    const auto* width = widener.apvts.getParameter ("width");
    const auto* monoFreq = widener.apvts.getParameter ("monoFreq");
    ASSERT_TRUE (width != nullptr && monoFreq != nullptr);
    for (int step = 0; step < 60; ++step)
    {
        widener.apvts.getParameter ("width")->setValueNotifyingHost ((float) (step % 7) / 6.0f);
        widener.apvts.getParameter ("monoFreq")->setValueNotifyingHost ((float) (step % 5) / 4.0f);
        if (step % 10 == 0)
            widener.presetManager.applyFactoryPreset (step / 10);
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
    client.close();

    EXPECT_GT (counted.cycles.load(), 300); // 1.2 s of 64-frame blocks
    EXPECT_EQ (allocations.load(), 0);
    EXPECT_EQ (blockingCalls.load(), 0);
    folder.deleteRecursively();
}
