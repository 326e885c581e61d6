// JACK's process callback in the standalone program allocates nothing, takes no lock
// and never waits, while the window's side changes values and presets; inputs that JACK
// hands it in its outputs' buffers play as separate ones.
#include "JackTestSupport.h"

#include "../host/SharedBuffers.h"
#include "../support/RealtimeCounters.h"
#include "../support/TempFolder.h"

#include "PluginProcessor.h"
#include "formats/jack/StandaloneEngine.h"

#include <juce_events/juce_events.h>

#include <cstring>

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

// A block that is late when the client closes: the first one lasts until a second
// after the close began. Its wait runs through a call that may throw, from a noexcept
// function, as the chain's processing does in the engine.
struct LateBlock : AudioCallback
{
    void prepareAudio (double, int) override {}
    void processAudio (const float*, const float*, float* outL, float* outR, int n) noexcept override
    {
        std::fill (outL, outL + n, 0.0f);
        std::fill (outR, outR + n, 0.0f);
        if (! entered.exchange (true))
            lateWork();
    }
    std::function<void()> lateWork = [this] {
        while (! closing.load())
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        std::this_thread::sleep_for (std::chrono::seconds (1));
        finished.store (true);
    };
    std::atomic<bool> entered { false }, closing { false }, finished { false };
};
} // namespace

TEST (StandaloneRealtime, TheProcessCallbackAllocatesNothingAndNeverWaits)
{
    const auto folder = makeTempFolder ("halcyra-standalone-rt");
    DummyJackServer server (folder, 64);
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

// JACK may hand the callback an input in an output's buffer: PipeWire's JACK gives an
// input patched to nothing but an output of the same client that output's buffer (the
// program's out_left into its own in_right, or out_left into in_right and out_right into
// in_left). Every way an input can lie in an output's buffer (JACK's two outputs are
// always two buffers) plays what separate buffers play, bit for bit, in blocks that cut
// a Width change, and allocates nothing and never waits.
TEST (StandaloneRealtime, InputsInTheOutputsBuffersPlayAsSeparateBuffers)
{
    const auto folder = makeTempFolder ("halcyra-standalone-shared");
    ::setenv ("XDG_CONFIG_HOME", folder.getChildFile ("config").getFullPathName().toRawUTF8(), 1);
    constexpr int blockSize = 256;
    const auto render = [&] (const host::Sharing& sharing, const juce::AudioBuffer<float>& input) {
        CommandLine options;
        options.clientName = "shared";
        StandaloneEngine engine (options);
        auto& widener = engine.processor();
        // Sides unlike each other and every stage at work.
        for (const auto& [id, normalised] : { std::pair { "monoFreq", 0.6f }, { "slope", 1.0f }, { "width", 0.9f }, { "air", 0.5f } })
            widener.apvts.getParameter (id)->setValueNotifyingHost (normalised);
        engine.prepareAudio (48000.0, blockSize);
        int block = 0;
        return host::renderShared (sharing, input, blockSize, [&] (const float* inL, const float* inR, float* outL, float* outR, int n) {
            if (++block == 5)
                widener.apvts.getParameter ("width")->setValueNotifyingHost (0.2f);
            const CountingScope counting;
            engine.processAudio (inL, inR, outL, outR, n);
        });
    };
    juce::AudioBuffer<float> input (2, 16 * blockSize);
    for (int i = 0; i < input.getNumSamples(); ++i)
    {
        const auto [l, r] = sideSines (i);
        input.setSample (0, i, l + 0.3f * std::sin (0.0021f * (float) i));
        input.setSample (1, i, r);
    }

    allocations = 0;
    blockingCalls = 0;
    int ways = 0;
    for (const auto& sharing : host::everySharing())
    {
        if (sharing.outputsShared())
            continue;
        ++ways;
        SCOPED_TRACE (sharing.name());
        const auto expected = render (host::everySharing().front(), host::inputFor (sharing, input));
        const auto heard = render (sharing, input);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < heard.getNumSamples(); ++i)
                if (std::memcmp (heard.getReadPointer (ch) + i, expected.getReadPointer (ch) + i, sizeof (float)) != 0)
                {
                    ADD_FAILURE() << "channel " << ch << ", sample " << i << ": " << heard.getSample (ch, i) << " against "
                                  << expected.getSample (ch, i);
                    ch = 2;
                    break;
                }
    }
    EXPECT_EQ (ways, 10); // separate, in place and crossed among them
    EXPECT_EQ (allocations.load(), 0);
    EXPECT_EQ (blockingCalls.load(), 0);
    folder.deleteRecursively();
}

// A client closed while a block is still running (late, on a loaded machine; the server
// lets jack_deactivate return without waiting for it) lets that block end, and the close
// returns after it: jackd2's libjack cancels its process thread there, and a
// cancellation inside the block ended the program in std::terminate on SIGTERM. In a
// child process, which that would end. (Not gtest's death test: its matcher's memory
// crosses this binary's counting allocator under the sanitizers.)
TEST (StandaloneRealtime, AClientClosedDuringALateBlockLetsTheBlockEnd)
{
    const auto folder = makeTempFolder ("halcyra-standalone-late");
    DummyJackServer server (folder, 64);
    ASSERT_TRUE (server.ready()) << server.log();
    ::setenv ("JACK_DEFAULT_SERVER", server.name.c_str(), 1);

    const pid_t child = ::fork();
    ASSERT_GE (child, 0);
    if (child == 0)
    {
        LateBlock late;
        JackClient client (late);
        juce::String message;
        if (client.open ("late", message) != JackClient::Opened::yes)
        {
            std::fprintf (stderr, "not opened: %s\n", message.toRawUTF8());
            std::_Exit (2);
        }
        if (! eventually ([&] { return late.entered.load(); }))
            std::_Exit (3);
        late.closing.store (true);
        client.close();
        std::_Exit (late.finished.load() ? 0 : 4);
    }
    int status = 0;
    const bool ended = eventually ([&] { return ::waitpid (child, &status, WNOHANG) == child; }, std::chrono::seconds (60));
    if (! ended)
    {
        ::kill (child, SIGKILL);
        ::waitpid (child, &status, 0);
    }
    EXPECT_TRUE (ended) << "the close did not return";
    // 2: not opened, 3: no block came, 4: the close returned before the block ended.
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0)
        << (WIFEXITED (status) ? "exit code " + std::to_string (WEXITSTATUS (status)) : "signal " + std::to_string (WTERMSIG (status)));
    folder.deleteRecursively();
}
