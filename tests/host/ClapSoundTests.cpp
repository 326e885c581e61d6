// What the CLAP edition plays under a host's modulation, and around the sleep it lets
// a host put it to after silence: each against a second instance the host drives by
// plain values, sample for sample.
#include "ClapHost.h"
#include "HostFixture.h"
#include "state/Parameters.h"

#include <thread>

using namespace VTX;
using namespace VTX::test;
using host::ClapHost;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

clap_id idOf (Param p)
{
    return params::info (p).clapId;
}

ClapHost::ParamEvent valueEvent (Param p, double value, std::uint32_t time = 0)
{
    return { time, idOf (p), value };
}

ClapHost::ParamEvent modEvent (Param p, double amount, std::uint32_t time = 0, std::int32_t noteId = -1)
{
    return { time, idOf (p), amount, true, noteId };
}

class ClapSound : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (host::clapLibrary() == juce::File())
            GTEST_SKIP() << "no CLAP library given (--clap=)";
    }

    // An instance activated on these values (set before activation, so nothing glides
    // from the defaults).
    static std::unique_ptr<ClapHost> activeInstance (const std::vector<ClapHost::ParamEvent>& values = {})
    {
        auto clap = std::make_unique<ClapHost> (host::clapLibrary());
        EXPECT_TRUE (clap->ok());
        clap->flush (values);
        EXPECT_TRUE (clap->activate (sampleRate, blockSize));
        return clap;
    }

    // The same signal through two instances in blocks, each block's events (by block
    // index) for each; the two outputs.
    using Script = std::map<int, std::vector<ClapHost::ParamEvent>>;
    static std::pair<juce::AudioBuffer<float>, juce::AudioBuffer<float>> renderBoth (ClapHost& a, const Script& forA, ClapHost& b,
                                                                                    const Script& forB, int blocks)
    {
        const auto input = host::stereoTestSignal (blocks * blockSize);
        auto outA = input, outB = input;
        const auto eventsOf = [] (const Script& script, int block) {
            const auto it = script.find (block);
            return it != script.end() ? it->second : std::vector<ClapHost::ParamEvent>();
        };
        for (int block = 0; block < blocks; ++block)
        {
            a.process (outA, block * blockSize, blockSize, eventsOf (forA, block));
            b.process (outB, block * blockSize, blockSize, eventsOf (forB, block));
        }
        return { outA, outB };
    }
};

using ClapModulation = ClapSound;
} // namespace

// Width modulated by +0.5 from sample 300 of a block sounds as Width set to 1.5 at that
// sample, bit for bit, while the value the host reads and the state saves stay 1.00;
// the sound differs from the unmodulated one.
TEST_F (ClapModulation, WidthFollowsValuePlusModulationWhileItsValueStays)
{
    auto modulated = activeInstance(), byValue = activeInstance(), plain = activeInstance();
    const auto [heard, wanted] = renderBoth (*modulated, { { 4, { modEvent (Param::width, 0.5, 300) } } }, *byValue,
                                             { { 4, { valueEvent (Param::width, 1.5, 300) } } }, 8);
    EXPECT_EQ (host::firstDifference (heard, wanted).channel, -1) << host::firstDifference (heard, wanted);
    const auto [unmodulated, unused] = renderBoth (*plain, {}, *activeInstance(), {}, 8);
    EXPECT_NE (host::firstDifference (heard, unmodulated).channel, -1) << "the modulation is not heard";

    EXPECT_EQ (modulated->value (idOf (Param::width)), 1.0);
    const auto saved = modulated->saveState();
    ASSERT_TRUE (saved.has_value());
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved->getData(), (int) saved->getSize());
    ASSERT_NE (xml, nullptr);
    for (const auto* child : xml->getChildIterator())
    {
        if (child->getStringAttribute ("id") == "width")
        {
            EXPECT_EQ (child->getDoubleAttribute ("value"), 1.0);
        }
    }
    // The host's own values and modulation are nothing the plug-in reports back.
    EXPECT_TRUE (modulated->fromPlugin.empty());
}

// The sound takes value + modulation within the range, exactly as it takes that value
// (Mono Maker through its glide, so it never bursts); modulation that is no number,
// of a parameter that is not modulatable or of one note goes unheard.
TEST_F (ClapModulation, TheSoundTakesValuePlusModulationWithinTheRange)
{
    struct Case
    {
        const char* what;
        std::vector<ClapHost::ParamEvent> modulated, byValue;
    };
    const Case cases[] = {
        { "Width 1.5 + 3", { valueEvent (Param::width, 1.5), modEvent (Param::width, 3.0) }, { valueEvent (Param::width, 2.0) } },
        { "Width 0.25 - 5", { valueEvent (Param::width, 0.25), modEvent (Param::width, -5.0) }, { valueEvent (Param::width, 0.0) } },
        { "Air 0.5 + 0.25", { valueEvent (Param::air, 0.5), modEvent (Param::air, 0.25, 100) },
          { valueEvent (Param::air, 0.5), valueEvent (Param::air, 0.75, 100) } },
        { "Output -6 + 3 dB", { valueEvent (Param::output, -6.0), modEvent (Param::output, 3.0) }, { valueEvent (Param::output, -3.0) } },
        { "Mono Maker 120 Hz + 1 kHz", { modEvent (Param::monoFreq, 1000.0, 200) }, { valueEvent (Param::monoFreq, 500.0, 200) } },
        { "Mono Maker 300 Hz - infinity",
          { valueEvent (Param::monoFreq, 300.0), modEvent (Param::monoFreq, -std::numeric_limits<double>::infinity()) },
          { valueEvent (Param::monoFreq, 300.0), valueEvent (Param::monoFreq, 20.0) } },
        { "Low Width 1 - 0.75, High Width 1.5 + 1", { modEvent (Param::lowWidth, -0.75), valueEvent (Param::highWidth, 1.5), modEvent (Param::highWidth, 1.0) },
          { valueEvent (Param::lowWidth, 0.25), valueEvent (Param::highWidth, 2.0) } },
        { "Low/Mid + 1 kHz (not modulatable)", { modEvent (Param::lowMidFreq, 1000.0) }, {} },
        { "Width + NaN", { modEvent (Param::width, std::numeric_limits<double>::quiet_NaN()) }, {} },
        { "Slope + 1 (not modulatable)", { modEvent (Param::slope, 1.0) }, {} },
        { "Bypass + 1 (not modulatable)", { modEvent (Param::bypass, 1.0) }, {} },
        { "Width + 0.5 for note 3", { modEvent (Param::width, 0.5, 0, 3) }, {} },
        { "an unknown ID", { { 0, 777, 1.0, true } }, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto a = activeInstance(), b = activeInstance();
        const auto [heard, wanted] = renderBoth (*a, { { 2, c.modulated } }, *b, { { 2, c.byValue } }, 60);
        EXPECT_EQ (host::firstDifference (heard, wanted).channel, -1) << host::firstDifference (heard, wanted);
    }
}

// Modulation 0 is no modulation: sent for every modulatable parameter in every block,
// the output is the unmodulated one bit for bit; and once a modulation is taken back to
// 0 and Width's glide has ended, the sound is the unmodulated sound again.
TEST_F (ClapModulation, ZeroModulationIsNoModulation)
{
    std::vector<ClapHost::ParamEvent> zeros;
    for (const auto& row : params::all())
        if (row.isModulatable)
            zeros.push_back ({ 0, row.clapId, 0.0, true });
    Script everyBlock;
    for (int block = 0; block < 12; ++block)
        everyBlock[block] = zeros;
    auto a = activeInstance(), b = activeInstance();
    const auto [withZeros, without] = renderBoth (*a, everyBlock, *b, {}, 12);
    EXPECT_EQ (host::firstDifference (withZeros, without).channel, -1) << host::firstDifference (withZeros, without);

    auto c = activeInstance(), d = activeInstance();
    const auto [backToZero, never] = renderBoth (
        *c, { { 1, { modEvent (Param::width, 0.7), modEvent (Param::air, 0.4) } }, { 3, { modEvent (Param::width, 0.0), modEvent (Param::air, 0.0) } } },
        *d, {}, 12);
    EXPECT_NE (host::firstDifference (backToZero, never).channel, -1);
    // From block 6 on (Width's and Air's 30 ms glides end within block 6).
    const juce::AudioBuffer<float> late (const_cast<float* const*> (backToZero.getArrayOfReadPointers()), 2, 6 * blockSize, 6 * blockSize);
    const juce::AudioBuffer<float> lateNever (const_cast<float* const*> (never.getArrayOfReadPointers()), 2, 6 * blockSize, 6 * blockSize);
    EXPECT_EQ (host::firstDifference (late, lateNever).channel, -1) << host::firstDifference (late, lateNever);
}

// The host's modulation stands until the host changes it (CLAP's rule): through a
// restored state, a preset loaded and a reset it stays on top of the new value, and
// the value the host reads is the new value alone.
TEST_F (ClapModulation, ModulationOutlivesRestoresPresetsAndResets)
{
    juce::MemoryBlock state;
    {
        ClapHost other (host::clapLibrary());
        other.flush ({ valueEvent (Param::width, 1.25) });
        state = *other.saveState();
    }
    auto modulated = activeInstance(), byValue = activeInstance();
    const auto input = host::stereoTestSignal (20 * blockSize);
    auto heard = input, wanted = input;
    for (int block = 0; block < 20; ++block)
    {
        std::vector<ClapHost::ParamEvent> forModulated, forValue;
        if (block == 1)
        {
            forModulated = { modEvent (Param::width, 0.5) };
            forValue = { valueEvent (Param::width, 1.5) };
        }
        if (block == 5)
        {
            ASSERT_TRUE (modulated->loadState (state));
            ASSERT_TRUE (byValue->loadState (state));
            forValue = { valueEvent (Param::width, 1.75) };
        }
        if (block == 10)
        {
            ASSERT_TRUE (modulated->loadPreset (clap12::locationPlugin, nullptr, "Master Gentle Width")); // Width 1.15, Air 0.20
            ASSERT_TRUE (byValue->loadPreset (clap12::locationPlugin, nullptr, "Master Gentle Width"));
            forValue = { valueEvent (Param::width, 1.65) };
        }
        if (block == 15)
            for (auto* clap : { modulated.get(), byValue.get() })
            {
                const host::ClapAudioThread audio;
                clap->plugin->reset (clap->plugin);
            }
        modulated->process (heard, block * blockSize, blockSize, forModulated);
        byValue->process (wanted, block * blockSize, blockSize, forValue);
        if (block == 9)
        {
            EXPECT_EQ (modulated->value (idOf (Param::width)), 1.25);
        }
    }
    EXPECT_EQ (host::firstDifference (heard, wanted).channel, -1) << host::firstDifference (heard, wanted);
    EXPECT_FLOAT_EQ ((float) modulated->value (idOf (Param::width)), 1.15f);
}

using ClapSleep = ClapSound;

namespace
{
std::vector<ClapHost::ParamEvent> valuesOf (const std::vector<std::pair<Param, float>>& values)
{
    std::vector<ClapHost::ParamEvent> events;
    for (auto [p, v] : values)
        events.push_back (valueEvent (p, v));
    return events;
}
} // namespace

// After sound, silence: the plug-in answers CONTINUE while anything of it still moves,
// then, once every sample in and out has been 0 for half a second with the chain at
// rest, SLEEP (also to a host that calls on), with the silent output marked constant.
// The sound that wakes it plays as on an instance that starts fresh on the values it
// then has, bit for bit: values the host changed during the sleep do not glide, and
// what the filters held when a bypass stopped them is gone.
TEST_F (ClapSleep, SleepsOnceSilenceHasSettledAndWakesAsAFreshInstance)
{
    using Values = std::vector<std::pair<Param, float>>;
    struct Case
    {
        const char* what;
        Values before, midway, whileAsleep;
    };
    const Case cases[] = {
        { "defaults", {}, {}, {} },
        { "values changed while asleep",
          { { Param::width, 2.0f }, { Param::monoGuard, 1.0f }, { Param::monoFreq, 300.0f }, { Param::slope, 2.0f }, { Param::air, 1.0f } },
          {},
          { { Param::width, 0.5f }, { Param::monoFreq, 200.0f }, { Param::monoGuard, 0.0f }, { Param::output, -6.0f } } },
        { "bypassed while sound played, back on while asleep", {}, { { Param::bypass, 1.0f } }, { { Param::bypass, 0.0f } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto clap = activeInstance (valuesOf (c.before));
        auto sound = host::stereoTestSignal (256 * 188);
        for (int start = 0; start < sound.getNumSamples(); start += 256)
            ASSERT_EQ (clap->process (sound, start, 256, start == 256 * 94 ? valuesOf (c.midway) : std::vector<ClapHost::ParamEvent>()),
                       CLAP_PROCESS_CONTINUE);

        // Silence, until it may sleep: not before half a second, at most a few seconds
        // later (Mono Maker's glide and the Mono Guard's followers come to rest).
        juce::AudioBuffer<float> silence (2, 256);
        int silentSamples = 0;
        clap_process_status status = CLAP_PROCESS_CONTINUE;
        while (status == CLAP_PROCESS_CONTINUE && silentSamples < 10 * 48000)
        {
            silence.clear();
            status = clap->process (silence, 0, 256);
            silentSamples += 256;
        }
        ASSERT_EQ (status, CLAP_PROCESS_SLEEP);
        EXPECT_GE (silentSamples, 24000);
        EXPECT_LE (silentSamples, 3 * 48000);
        EXPECT_EQ (clap->outputConstantMask, 3u);
        EXPECT_EQ (silence.getMagnitude (0, 256), 0.0f);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (clap->process (silence, 0, 256), CLAP_PROCESS_SLEEP);

        // Asleep, the host changes values through a flush, then sound comes.
        clap->flush (valuesOf (c.whileAsleep));
        Values now = c.before;
        now.insert (now.end(), c.midway.begin(), c.midway.end());
        now.insert (now.end(), c.whileAsleep.begin(), c.whileAsleep.end());
        auto fresh = activeInstance (valuesOf (now));
        auto woken = host::stereoTestSignal (256 * 94), wanted = woken;
        for (int start = 0; start < woken.getNumSamples(); start += 256)
        {
            const auto awake = clap->process (woken, start, 256);
            fresh->process (wanted, start, 256);
            if (start == 0)
            {
                EXPECT_EQ (awake, CLAP_PROCESS_CONTINUE);
                EXPECT_EQ (clap->outputConstantMask, 0u);
            }
        }
        EXPECT_EQ (host::firstDifference (woken, wanted).channel, -1) << host::firstDifference (woken, wanted);
    }
}

// The tail: a tenth of a second (as the VST3 edition reports) in samples at the rate of
// the activation, on the main thread and the audio thread alike.
TEST_F (ClapSound, TheTailIsATenthOfASecondAtTheActiveRate)
{
    ClapHost clap (host::clapLibrary());
    const auto* tail = clap.extension<clap12::clap_plugin_tail_t> (clap12::extTail);
    ASSERT_NE (tail, nullptr);
    EXPECT_EQ (tail->get (clap.plugin), 4410u); // before any activation: the chain's 44.1 kHz
    for (const double rate : { 48000.0, 96000.0, 44100.0 })
    {
        ASSERT_TRUE (clap.activate (rate, 512));
        EXPECT_EQ (tail->get (clap.plugin), (std::uint32_t) (rate / 10.0)) << rate;
        const host::ClapAudioThread audio;
        EXPECT_EQ (tail->get (clap.plugin), (std::uint32_t) (rate / 10.0)) << rate;
        clap.deactivate();
    }
}

// A host's value between a parameter's steps (Width 1.234, where Width moves in
// hundredths): what plays is the value the plug-in reports (get_value) and the state it
// saves holds, bit for bit against an instance given the reported value, and an
// instance that loads the saved state plays the same. A parameter without steps (Mono
// Maker) keeps the host's value.
TEST_F (ClapSound, AValueBetweenStepsPlaysAsTheHostReadsItAndASaveKeepsIt)
{
    struct Case
    {
        Param param;
        double hostValue;
        float reported; // on the parameter's step
    };
    const Case cases[] = {
        { Param::width, 1.234, 1.23f },  { Param::width, 0.996, 1.0f },    { Param::air, 0.456, 0.46f },
        { Param::output, 1.23, 1.2f },   { Param::output, -11.96, -12.0f }, { Param::monoFreq, 150.3, 150.3f },
    };
    for (const auto& c : cases)
    {
        const auto name = params::info (c.param).id + std::string (" at ") + std::to_string (c.hostValue);
        double readBack = 0.0;
        {
            ClapHost probe (host::clapLibrary());
            probe.flush ({ valueEvent (c.param, c.hostValue) });
            readBack = probe.value (idOf (c.param));
        }
        EXPECT_FLOAT_EQ ((float) readBack, c.reported) << name;

        // Set inside a block of a running instance: it plays as the value it reports.
        auto set = activeInstance();
        const auto [played, asReported] = renderBoth (*set, { { 2, { valueEvent (c.param, c.hostValue, 100) } } },
                                                      *activeInstance(), { { 2, { valueEvent (c.param, readBack, 100) } } }, 8);
        EXPECT_EQ (set->value (idOf (c.param)), readBack) << name;
        EXPECT_EQ (host::firstDifference (played, asReported).channel, -1) << name << ": " << host::firstDifference (played, asReported);

        // The state it saves holds that value, and an instance that loads it plays it.
        const auto saved = set->saveState();
        ASSERT_TRUE (saved.has_value());
        ClapHost restored (host::clapLibrary());
        ASSERT_TRUE (restored.loadState (*saved));
        EXPECT_EQ (restored.value (idOf (c.param)), readBack) << name;
        ASSERT_TRUE (restored.activate (sampleRate, blockSize));
        const auto [fromState, fromValue] = renderBoth (restored, {}, *activeInstance ({ valueEvent (c.param, readBack) }), {}, 8);
        EXPECT_EQ (host::firstDifference (fromState, fromValue).channel, -1) << name << ": " << host::firstDifference (fromState, fromValue);
    }
}
