// processBlock must not allocate, lock or wait. The counters (support/RealtimeCounters.h)
// count what a thread does while it is inside processBlock; this program drives the
// processor through everything that could tempt it to allocate.
#include "AudioTestUtils.h"
#include "../support/RealtimeCounters.h"

#include <gtest/gtest.h>

#include <lv2/core/lv2.h>
#include <lv2/urid/urid.h>

#include <clap/entry.h>
#include <clap/events.h>
#include <clap/plugin-factory.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>

#include "formats/clap/Clap12.h"

using namespace VTX;
using namespace VTX::test;

using VTX::test::setParam;

static_assert (std::atomic<float>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
               "the analysis feed relies on lock-free 32-bit atomics");

// The counters see what they are meant to see, or a clean run would prove nothing.
// Every allocation passes through a volatile pointer: a compiler may drop a new/delete
// pair whose result is unused, and clang does.
TEST (RealtimeSafety, CountersCatchAllocationsAndLocks)
{
    static void* volatile sink = nullptr;
    const auto countsOf = [] (auto&& action)
    {
        allocations = 0;
        {
            CountingScope scope;
            action();
        }
        return allocations.load();
    };

    EXPECT_GE (countsOf ([] { sink = new int (3); delete static_cast<int*> (sink); }), 1);
    EXPECT_GE (countsOf ([] { sink = malloc (10); free (sink); }), 1);
    EXPECT_GE (countsOf ([] { std::vector<float> v (100); sink = v.data(); }), 1);
    EXPECT_GE (countsOf ([] { sink = realloc (nullptr, 10); free (sink); }), 1);
    struct alignas (64) Wide { char c[3]; };
    EXPECT_GE (countsOf ([] { sink = new Wide; delete static_cast<Wide*> (sink); }), 1);
    auto* wide = new Wide;
    EXPECT_EQ ((std::uintptr_t) wide % 64, 0u);
    delete wide;

    blockingCalls = 0;
    {
        CountingScope scope;
        std::mutex mutex;
        mutex.lock();
        mutex.unlock();
        juce::CriticalSection cs;
        const juce::ScopedLock lock (cs);
    }
    EXPECT_GE (blockingCalls.load(), 2);
}

namespace
{
// A parameter's value in round `round` of a host's automation: numbers anywhere in
// their range every round, choices and switches to their next position every few
// rounds, each at a pace of its own.
float automatedValue (const ParameterInfo& row, int round, juce::Random& random)
{
    if (row.type == ParameterType::continuous)
        return randomValue (row, random);
    const int pace = 5 + 2 * (int) row.param;
    return (float) (round / pace % ((int) row.maximum + 1));
}
} // namespace

TEST (RealtimeSafety, ProcessBlockNeitherAllocatesNorLocks)
{
    WidenerProcessor p;
    juce::MidiBuffer midi;
    juce::Random random (99);
    const int blockSizes[] = { 0, 1, 2, 7, 64, 255, 256, 257, 480, 512, 1000, 2048, 4096, 8192 };
    juce::AudioBuffer<float> buffer (2, 8192);
    juce::AudioBuffer<float> wide (3, 512);
    juce::AudioBuffer<float> mono (1, 512);

    allocations = 0;
    blockingCalls = 0;
    int blocks = 0;
    auto processOnce = [&] (juce::AudioBuffer<float>& b, int n)
    {
        juce::AudioBuffer<float> view (b.getArrayOfWritePointers(), b.getNumChannels(), 0, n);
        CountingScope scope;
        p.processBlock (view, midi);
        ++blocks;
    };

    for (double rate : { 48000.0, 44100.0, 96000.0, 192000.0, 22050.0, 8000.0 })
    {
        p.prepareToPlay (rate, 8192);
        for (int round = 0; round < 120; ++round)
        {
            // Parameter changes happen on the host's side, outside the counted calls.
            for (const auto& row : params::all())
                setParam (p, row.id, automatedValue (row, round, random));

            const int n = blockSizes[round % (int) std::size (blockSizes)];
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                    buffer.setSample (ch, i, random.nextFloat() - 0.5f);
            if (round % 17 == 0 && n > 0)
                buffer.setSample (0, n / 2, std::numeric_limits<float>::quiet_NaN());
            processOnce (buffer, n);
        }
        processOnce (wide, 512);
        processOnce (mono, 512);
    }

    EXPECT_GT (blocks, 700);
    EXPECT_EQ (allocations.load(), 0);
    EXPECT_EQ (blockingCalls.load(), 0);
}

// The Mono Guard on and acting (side four times the mid after Width 2), in blocks of
// every size: nothing allocates or locks.
TEST (RealtimeSafety, ProcessBlockWithTheMonoGuardActingNeitherAllocatesNorLocks)
{
    WidenerProcessor p;
    juce::MidiBuffer midi;
    juce::Random random (7);
    setParam (p, "width", 2.0f);
    setParam (p, "monoGuard", 1.0f);
    const int blockSizes[] = { 1, 7, 64, 256, 257, 512, 4096 };
    juce::AudioBuffer<float> buffer (2, 4096);

    allocations = 0;
    blockingCalls = 0;
    float lowestGain = 1.0f;
    for (double rate : { 44100.0, 48000.0, 192000.0 })
    {
        p.prepareToPlay (rate, 4096);
        for (int round = 0; round < 200; ++round)
        {
            if (round % 50 == 49)
                setParam (p, "monoGuard", (round / 50) % 2 == 0 ? 0.0f : 1.0f);
            const int n = blockSizes[round % (int) std::size (blockSizes)];
            for (int i = 0; i < n; ++i)
            {
                const float m = 0.1f * (random.nextFloat() - 0.5f), s = 0.2f * (random.nextFloat() - 0.5f);
                buffer.setSample (0, i, m + s);
                buffer.setSample (1, i, m - s);
            }
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, 0, n);
            {
                CountingScope scope;
                p.processBlock (view, midi);
            }
            lowestGain = std::min (lowestGain, p.analysisFeed().guardGain.load());
        }
    }

    EXPECT_LT (lowestGain, 0.5f); // the guard acted
    EXPECT_EQ (allocations.load(), 0);
    EXPECT_EQ (blockingCalls.load(), 0);
}

// A plug-in library loaded with dlopen brings its own sanitizer allocator in a
// sanitizer build, which cannot share its blocks with this program's counting one.
static void skipUnderAddressSanitizer()
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the library's sanitizer allocator and this program's counting one cannot share its blocks";
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer)
    GTEST_SKIP() << "the library's sanitizer allocator and this program's counting one cannot share its blocks";
 #endif
#endif
}

// The LV2 edition's run, loaded from its library as a host loads it: ports the host
// changes between blocks (every parameter, bypass included), odd block sizes, in and
// out apart, in place and sharing buffers otherwise, a NaN sample.
TEST (RealtimeSafety, Lv2RunNeitherAllocatesNorLocks)
{
    skipUnderAddressSanitizer();
    if (IsSkipped())
        return;
    void* library = dlopen (HALCYRA_LV2_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (library, nullptr) << dlerror();
    const auto entry = reinterpret_cast<const LV2_Descriptor* (*) (uint32_t)> (dlsym (library, "lv2_descriptor"));
    ASSERT_NE (entry, nullptr);
    const auto* descriptor = entry (0);
    ASSERT_NE (descriptor, nullptr);

    static std::vector<std::string> uris;
    LV2_URID_Map map { nullptr, [] (LV2_URID_Map_Handle, const char* uri) {
                          const auto it = std::find (uris.begin(), uris.end(), uri);
                          if (it != uris.end())
                              return (LV2_URID) (it - uris.begin() + 1);
                          uris.emplace_back (uri);
                          return (LV2_URID) uris.size();
                      } };
    const LV2_Feature mapFeature { LV2_URID__map, &map };
    const LV2_Feature* features[] { &mapFeature, nullptr };

    for (double rate : { 48000.0, 44100.0, 96000.0 })
    {
        auto* handle = descriptor->instantiate (descriptor, rate, "", features);
        ASSERT_NE (handle, nullptr);
        std::vector<float> in (2 * 4096), out (2 * 4096);
        // One control port per parameter, at its index; bypass as the enabled port, 1
        // while processing.
        const auto portValue = [] (const ParameterInfo& row, float value) {
            return row.kind == ParameterKind::bypass ? 1.0f - value : value;
        };
        std::array<float, numParams> controls {};
        for (const auto& row : params::all())
        {
            controls[(size_t) row.param] = portValue (row, row.defaultValue);
            descriptor->connect_port (handle, row.lv2Port, &controls[(size_t) row.param]);
        }
        descriptor->activate (handle);

        juce::Random random (7);
        const uint32_t blockSizes[] = { 1, 7, 64, 255, 256, 257, 512, 1000, 4096 };
        allocations = 0;
        blockingCalls = 0;
        for (int round = 0; round < 200; ++round)
        {
            for (const auto& row : params::all())
                controls[(size_t) row.param] = portValue (row, automatedValue (row, round, random));
            const auto n = blockSizes[round % (int) std::size (blockSizes)];
            for (auto& s : in)
                s = random.nextFloat() - 0.5f;
            if (round % 17 == 0)
                in[n / 2] = std::numeric_limits<float>::quiet_NaN();
            // Apart, in place, crossed, and both outputs on one buffer, in turn.
            float* const ins[2] = { in.data(), in.data() + 4096 };
            const std::array<std::array<float*, 2>, 4> outsByRound { { { out.data(), out.data() + 4096 },
                                                                      { ins[0], ins[1] },
                                                                      { ins[1], ins[0] },
                                                                      { out.data(), out.data() } } };
            const auto& outs = outsByRound[(size_t) round % outsByRound.size()];
            descriptor->connect_port (handle, 0, ins[0]);
            descriptor->connect_port (handle, 1, ins[1]);
            descriptor->connect_port (handle, 2, outs[0]);
            descriptor->connect_port (handle, 3, outs[1]);
            {
                CountingScope scope;
                descriptor->run (handle, n);
            }
        }
        EXPECT_EQ (allocations.load(), 0) << rate;
        EXPECT_EQ (blockingCalls.load(), 0) << rate;
        descriptor->deactivate (handle);
        descriptor->cleanup (handle);
    }
    dlclose (library);
}

// The CLAP edition's process, loaded from its library as a host loads it (a host
// offering no extensions): parameter events for every parameter and modulation of
// every modulatable one at their samples in each block, the plug-in's own changes after
// a state load going out as events, odd block sizes, in and out apart, in place and
// sharing buffers otherwise, a NaN sample, a stretch of silence long enough to sleep on
// and the sound that wakes it, the tail asked for; and flush between blocks.
TEST (RealtimeSafety, ClapProcessNeitherAllocatesNorLocks)
{
    skipUnderAddressSanitizer();
    if (IsSkipped())
        return;
    void* library = dlopen (HALCYRA_CLAP_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (library, nullptr) << dlerror();
    const auto* entry = static_cast<const clap_plugin_entry_t*> (dlsym (library, "clap_entry"));
    ASSERT_NE (entry, nullptr);
    ASSERT_TRUE (entry->init (HALCYRA_CLAP_LIBRARY));
    const auto* factory = static_cast<const clap_plugin_factory_t*> (entry->get_factory (CLAP_PLUGIN_FACTORY_ID));
    ASSERT_NE (factory, nullptr);

    clap_host_t host {};
    host.clap_version = CLAP_VERSION;
    host.name = "realtime test";
    host.version = "1";
    host.get_extension = [] (const clap_host_t*, const char*) -> const void* { return nullptr; };
    host.request_restart = host.request_process = host.request_callback = [] (const clap_host_t*) {};

    // Fixed storage for the events both ways: nothing of the host allocates either.
    struct Events
    {
        std::array<clap_event_param_value_t, numParams> values {};
        std::array<clap_event_param_mod_t, numParams> mods {};
        std::array<const clap_event_header_t*, 2 * numParams> in {};
        std::uint32_t count = 0;
        int pushed = 0;
    } events;
    const clap_input_events_t in { &events,
                                   [] (const clap_input_events_t* l) { return static_cast<Events*> (l->ctx)->count; },
                                   [] (const clap_input_events_t* l, std::uint32_t i) -> const clap_event_header_t* {
                                       return static_cast<Events*> (l->ctx)->in[i];
                                   } };
    const clap_output_events_t out { &events, [] (const clap_output_events_t* l, const clap_event_header_t*) {
                                        ++static_cast<Events*> (l->ctx)->pushed;
                                        return true;
                                    } };

    for (double rate : { 48000.0, 44100.0, 96000.0 })
    {
        const auto* plugin = factory->create_plugin (factory, &host, factory->get_plugin_descriptor (factory, 0)->id);
        ASSERT_NE (plugin, nullptr);
        ASSERT_TRUE (plugin->init (plugin));
        ASSERT_TRUE (plugin->activate (plugin, rate, 1, 4096));
        ASSERT_TRUE (plugin->start_processing (plugin));
        const auto* params = static_cast<const clap_plugin_params_t*> (plugin->get_extension (plugin, CLAP_EXT_PARAMS));
        const auto* state = static_cast<const clap_plugin_state_t*> (plugin->get_extension (plugin, CLAP_EXT_STATE));
        const auto* tail = static_cast<const clap12::clap_plugin_tail_t*> (plugin->get_extension (plugin, clap12::extTail));
        ASSERT_TRUE (params != nullptr && state != nullptr && tail != nullptr);

        // A state to restore now and then, between blocks, as a host loads a project or
        // a preset while playing.
        struct Saved { juce::MemoryBlock data; size_t read = 0; } saved;
        const clap_ostream_t sink { &saved, [] (const clap_ostream_t* s, const void* b, std::uint64_t n) -> std::int64_t {
                                       static_cast<Saved*> (s->ctx)->data.append (b, (size_t) n);
                                       return (std::int64_t) n;
                                   } };
        ASSERT_TRUE (state->save (plugin, &sink));
        const clap_istream_t source { &saved, [] (const clap_istream_t* s, void* b, std::uint64_t n) -> std::int64_t {
                                         auto& from = *static_cast<Saved*> (s->ctx);
                                         const auto k = std::min ((size_t) n, from.data.getSize() - from.read);
                                         std::memcpy (b, static_cast<const char*> (from.data.getData()) + from.read, k);
                                         from.read += k;
                                         return (std::int64_t) k;
                                     } };

        std::vector<float> buffers (4 * 4096);
        float* channels[4] { buffers.data(), buffers.data() + 4096, buffers.data() + 2 * 4096, buffers.data() + 3 * 4096 };
        juce::Random random (11);
        const std::uint32_t blockSizes[] = { 1, 7, 64, 255, 256, 257, 512, 1000, 4096 };
        allocations = 0;
        blockingCalls = 0;
        int sleeps = 0;
        for (int round = 0; round < 300; ++round)
        {
            // Rounds 120 to 219: silence without events in blocks of 4096, over 4 s even
            // at 96 kHz, which the plug-in sleeps on once Mono Maker's glide has come to
            // rest; the round after it wakes it.
            const bool silent = round >= 120 && round < 220;
            const auto n = silent ? 4096u : blockSizes[round % (int) std::size (blockSizes)];
            events.count = 0;
            for (size_t k = 0; k < numParams && ! silent; ++k)
            {
                const auto& row = params::all()[k];
                const auto time = (std::uint32_t) random.nextInt ((int) n);
                auto& e = events.values[k];
                e = {};
                e.header = { sizeof (e), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
                e.param_id = row.clapId;
                e.note_id = -1;
                e.port_index = e.channel = e.key = -1;
                e.value = row.minimum + (row.maximum - row.minimum) * random.nextDouble();
                events.in[events.count++] = &e.header;
                if (! row.isModulatable)
                    continue;
                auto& m = events.mods[k];
                m = {};
                m.header = { sizeof (m), (std::uint32_t) random.nextInt ((int) n), CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_MOD, 0 };
                m.param_id = row.clapId;
                m.note_id = -1;
                m.port_index = m.channel = m.key = -1;
                m.amount = (row.maximum - row.minimum) * (2.0 * random.nextDouble() - 1.0);
                events.in[events.count++] = &m.header;
            }
            std::sort (events.in.begin(), events.in.begin() + events.count, [] (auto* a, auto* b) { return a->time < b->time; });
            for (auto& s : buffers)
                s = silent ? 0.0f : random.nextFloat() - 0.5f;
            if (round % 17 == 0)
                channels[0][n / 2] = std::numeric_limits<float>::quiet_NaN();
            if (round % 10 == 0 && ! silent)
            {
                saved.read = 0;
                ASSERT_TRUE (state->load (plugin, &source));
            }

            // Apart, in place, crossed, and both outputs on one buffer, in turn.
            float* crossed[2] { channels[1], channels[0] };
            float* sharedOutputs[2] { channels[2], channels[2] };
            float** const outsByRound[] { channels + 2, channels, crossed, sharedOutputs };
            clap_audio_buffer_t input { channels, nullptr, 2, 0, 0 };
            clap_audio_buffer_t output { outsByRound[round % 4], nullptr, 2, 0, 0 };
            clap_process_t process {};
            process.steady_time = -1;
            process.frames_count = n;
            process.audio_inputs = &input;
            process.audio_outputs = &output;
            process.audio_inputs_count = process.audio_outputs_count = 1;
            process.in_events = &in;
            process.out_events = &out;
            {
                CountingScope scope;
                const auto status = plugin->process (plugin, &process);
                EXPECT_TRUE (status == CLAP_PROCESS_CONTINUE || (silent && status == CLAP_PROCESS_SLEEP)) << round << ": " << status;
                sleeps += status == CLAP_PROCESS_SLEEP ? 1 : 0;
                EXPECT_EQ (tail->get (plugin), (std::uint32_t) std::ceil (rate / 10.0));
                if (round % 7 == 0)
                    params->flush (plugin, &in, &out);
            }
        }
        EXPECT_GT (sleeps, 0) << rate;
        // The host's own values and a restored state are nothing the plug-in reports back
        // (the host reads a restored state's values itself); the editor's changes, the
        // only ones it sends, are the window tests' part.
        EXPECT_EQ (events.pushed, 0) << rate;
        EXPECT_EQ (allocations.load(), 0) << rate;
        EXPECT_EQ (blockingCalls.load(), 0) << rate;
        plugin->stop_processing (plugin);
        plugin->deactivate (plugin);
        plugin->destroy (plugin);
    }
    entry->deinit();
    dlclose (library);
}
