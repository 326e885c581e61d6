#include "AudioTestUtils.h"

#include <gtest/gtest.h>

#include <functional>

using namespace VTX;
using namespace VTX::test;

namespace
{
constexpr double fs = 48000.0;

struct Setting
{
    const char* id;
    float value;
};

// A processor prepared with its settings already in place, so no smoother ramps.
std::unique_ptr<WidenerProcessor> preparedWith (std::initializer_list<Setting> settings, double rate = fs)
{
    auto p = std::make_unique<WidenerProcessor>();
    for (const auto& s : settings)
        setParam (*p, s.id, s.value);
    p->prepareToPlay (rate, 512);
    return p;
}

struct AnalysisSnapshot
{
    std::vector<float> l, r;
    int writePos;
    float correlation;
    int counter;

    bool operator== (const AnalysisSnapshot& o) const
    {
        return l == o.l && r == o.r && writePos == o.writePos
               && std::memcmp (&correlation, &o.correlation, sizeof (float)) == 0 && counter == o.counter;
    }
};

AnalysisSnapshot snapshot (const WidenerProcessor& p)
{
    AnalysisSnapshot s;
    for (int i = 0; i < VTX::AnalysisFeed::scopeSize; ++i)
    {
        s.l.push_back (p.analysisFeed().scopeL[(size_t) i].load());
        s.r.push_back (p.analysisFeed().scopeR[(size_t) i].load());
    }
    s.writePos = p.analysisFeed().scopeWritePos.load();
    s.correlation = p.analysisFeed().correlation.load();
    s.counter = p.analysisFeed().scopeUpdateCounter.load();
    return s;
}

float rms (const float* x, int n)
{
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += (double) x[i] * x[i];
    return (float) std::sqrt (sum / n);
}
} // namespace

// The plug-in's SIMD chain against the plain scalar rendering, under automation of
// every parameter, slope and bypass changes, odd block sizes, non-finite input and a
// new preparation at other rates: the same samples and the same analysis, bit for bit.
TEST (Chain, MatchesScalarRenderingBitForBitUnderAutomation)
{
    WidenerProcessor p;
    ScalarChain ref;
    juce::Random random (2024);
    juce::MidiBuffer midi;
    const int blockSizes[] = { 0, 1, 3, 6, 63, 64, 100, 255, 256, 257, 512, 777, 1024, 3000 };

    for (double rate : { 48000.0, 44100.0, 96000.0, 8000.0 })
    {
        SCOPED_TRACE (rate);
        p.prepareToPlay (rate, 512);
        ref.prepare (rate, rawParams (p));

        for (int block = 0; block < 300; ++block)
        {
            auto maybe = [&] (double chance) { return random.nextDouble() < chance; };
            // Every parameter of the table now and then: numbers anywhere in their range,
            // choices to any index, switches flipped.
            for (const auto& row : VTX::params::all())
            {
                if (! maybe (row.type == VTX::ParameterType::continuous ? 0.2 : 0.05))
                    continue;
                const float now = rawValue (p, row.param);
                setParam (p, row.id, row.type == VTX::ParameterType::toggle ? 1.0f - now : randomValue (row, random));
            }
            // Mono Maker also in small moves, within and past the half hertz that a
            // settled crossover ignores.
            if (maybe (0.2))
                setParam (p, "monoFreq", juce::jlimit (20.0f, 500.0f, rawValue (p, VTX::Param::monoFreq) + random.nextFloat() - 0.5f));

            const int n = blockSizes[random.nextInt ((int) std::size (blockSizes))];
            auto buffer = noise (2, n, block + (int) rate);
            if (n > 0 && maybe (0.03))
            {
                const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 3.0e38f };
                buffer.setSample (random.nextInt (2), random.nextInt (n), bad[random.nextInt (3)]);
            }
            auto expected = buffer;

            p.processBlock (buffer, midi);
            ref.process (expected.getWritePointer (0), expected.getWritePointer (1), n, rawParams (p));

            for (int ch = 0; ch < 2; ++ch)
                ASSERT_TRUE (bitIdentical (buffer.getReadPointer (ch), expected.getReadPointer (ch), n))
                    << "block " << block << " channel " << ch << " size " << n;
            ASSERT_EQ (p.analysisFeed().scopeWritePos.load(), ref.scopeWritePos) << block;
            ASSERT_EQ (p.analysisFeed().correlation.load(), ref.correlation) << block;
            ASSERT_EQ (p.analysisFeed().scopeUpdateCounter.load(), ref.scopeUpdateCounter) << block;
        }
        for (int i = 0; i < VTX::AnalysisFeed::scopeSize; ++i)
        {
            ASSERT_EQ (p.analysisFeed().scopeL[(size_t) i].load(), ref.scopeL[(size_t) i]) << i;
            ASSERT_EQ (p.analysisFeed().scopeR[(size_t) i].load(), ref.scopeR[(size_t) i]) << i;
        }
    }
}

// Settled monitoring and level controls against an instance at defaults, same input.
TEST (Chain, SettledControlsAgainstDefaultInstance)
{
    using Expect = std::function<std::pair<float, float> (float defL, float defR, float dryL, float dryR)>;
    struct Case { const char* what; std::vector<Setting> settings; Expect expect; };
    const float minus12 = std::pow (10.0f, -0.6f);
    const Case cases[] = {
        { "mono check", { { "monoCheck", 1.0f } },
          [] (float l, float r, float, float) { return std::pair { 0.5f * (l + r), 0.5f * (l + r) }; } },
        { "delta", { { "delta", 1.0f } },
          [] (float l, float r, float dl, float dr) { return std::pair { l - dl, r - dr }; } },
        { "delta at -12 dB", { { "delta", 1.0f }, { "output", -12.0f } },
          [=] (float l, float r, float dl, float dr) { return std::pair { (l - dl) * minus12, (r - dr) * minus12 }; } },
        { "output -12 dB", { { "output", -12.0f } },
          [=] (float l, float r, float, float) { return std::pair { l * minus12, r * minus12 }; } },
        { "output +12 dB", { { "output", 12.0f } },
          [] (float l, float r, float, float) { return std::pair { l * 3.9810717f, r * 3.9810717f }; } },
    };
    EXPECT_NEAR (minus12, 0.2512f, 1e-4f);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto p = std::make_unique<WidenerProcessor>();
        for (const auto& s : c.settings)
            setParam (*p, s.id, s.value);
        p->prepareToPlay (fs, 512);
        auto def = preparedWith ({});

        const auto dry = noise (2, 24000, 3);
        auto out = dry, ref = dry;
        process (*p, out, 512);
        process (*def, ref, 512);
        float worst = 0.0f;
        for (int i = 0; i < dry.getNumSamples(); ++i)
        {
            const auto [l, r] = c.expect (ref.getSample (0, i), ref.getSample (1, i), dry.getSample (0, i), dry.getSample (1, i));
            worst = std::max ({ worst, std::abs (out.getSample (0, i) - l), std::abs (out.getSample (1, i) - r) });
        }
        EXPECT_LT (worst, 2e-6f);
    }
}

TEST (Chain, WidthZeroMakesBothChannelsIdentical)
{
    auto p = preparedWith ({ { "width", 0.0f }, { "air", 1.0f } });
    auto buffer = noise (2, 24000, 4);
    process (*p, buffer, 480);
    EXPECT_TRUE (bitIdentical (buffer.getReadPointer (0), buffer.getReadPointer (1), buffer.getNumSamples()));
    EXPECT_GT (rms (buffer.getReadPointer (0), buffer.getNumSamples()), 0.1f);
}

TEST (Chain, SettledBypassIsBitIdenticalAndLeavesAnalysisAlone)
{
    auto p = preparedWith ({});
    auto warm = noise (2, 4096, 5);
    process (*p, warm, 512);
    setParam (*p, "bypass", 1.0f);
    auto ramp = noise (2, 512, 6);
    process (*p, ramp, 512); // the 5 ms crossfade
    const auto before = snapshot (*p);

    const auto input = noise (2, 8192, 7);
    auto output = input;
    for (int blockSize : { 512, 1, 100 })
        process (*p, output, blockSize);
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_TRUE (bitIdentical (input.getReadPointer (ch), output.getReadPointer (ch), input.getNumSamples()));
    EXPECT_TRUE (snapshot (*p) == before);
}

// The 5 ms ramp at 48 kHz is 240 samples of b = k / 240 on the dry signal.
TEST (Chain, BypassRampIsTheLinearCrossfade)
{
    auto p = preparedWith ({});
    auto twin = preparedWith ({});
    auto a = noise (2, 4096, 8);
    auto b = a;
    process (*p, a, 512);
    process (*twin, b, 512);

    setParam (*p, "bypass", 1.0f);
    const auto dry = noise (2, 512, 9);
    auto out = dry, processed = dry;
    process (*p, out, 512);
    process (*twin, processed, 512);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
        {
            const float w = std::min (1.0f, (float) (i + 1) / 240.0f);
            const float expected = (1.0f - w) * processed.getSample (ch, i) + w * dry.getSample (ch, i);
            if (i >= 239)
                ASSERT_EQ (out.getSample (ch, i), dry.getSample (ch, i)) << i; // fully dry, filters idle
            else
                ASSERT_NEAR (out.getSample (ch, i), expected, 1e-5f) << i;
        }

    // Switching back: processing resumes from the first sample of the new ramp.
    setParam (*p, "bypass", 0.0f);
    auto back = noise (2, 512, 10);
    const auto backDry = back;
    process (*p, back, 512);
    EXPECT_NE (back.getSample (0, 0), backDry.getSample (0, 0));
}

// One bad input sample gives one silent output sample; the sound comes back on the next
// (the guard clears the air split as well as the crossover).
TEST (Chain, NonFiniteInputSilencesOneSampleOnly)
{
    struct Case { const char* what; int channel; float value; };
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        { "NaN left", 0, std::numeric_limits<float>::quiet_NaN() },
        { "+inf right", 1, inf },
        { "-inf left", 0, -inf },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto p = preparedWith ({ { "air", 0.5f } });
        auto warm = noise (2, 48000, 12);
        process (*p, warm, 512);

        const int bad = 100;
        auto input = noise (2, 3 * 512, 13);
        input.setSample (c.channel, bad, c.value);
        auto output = input;
        process (*p, output, 512);
        EXPECT_EQ (output.getSample (0, bad), 0.0f);
        EXPECT_EQ (output.getSample (1, bad), 0.0f);

        // From the next sample on: what a freshly prepared instance makes of the rest.
        auto fresh = preparedWith ({ { "air", 0.5f } });
        const int rest = input.getNumSamples() - bad - 1;
        juce::AudioBuffer<float> tail (2, rest);
        for (int ch = 0; ch < 2; ++ch)
            tail.copyFrom (ch, 0, input, ch, bad + 1, rest);
        process (*fresh, tail, 512);
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_TRUE (bitIdentical (output.getReadPointer (ch) + bad + 1, tail.getReadPointer (ch), rest));
        EXPECT_GT (rms (tail.getReadPointer (0), rest), 0.1f);
    }
}

// Outputs below 1e-7 in magnitude are written as 0. The last sample of a bypass ramp is
// the dry sample itself, which shows the flush on exact values.
TEST (Chain, TinyOutputsAreFlushed)
{
    struct Case { float in, out; };
    const Case cases[] = { { 5e-8f, 0.0f }, { -5e-8f, 0.0f }, { 9.99e-8f, 0.0f },
                           { 1e-7f, 1e-7f }, { -1e-7f, -1e-7f }, { 0.25f, 0.25f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.in);
        auto p = preparedWith ({});
        setParam (*p, "bypass", 1.0f);
        juce::AudioBuffer<float> block (2, 240);
        block.clear();
        block.setSample (0, 239, c.in);
        block.setSample (1, 239, -c.in);
        process (*p, block, 240);
        EXPECT_EQ (block.getSample (0, 239), c.out);
        EXPECT_EQ (block.getSample (1, 239), -c.out);
        for (int i = 0; i < 239; ++i)
            ASSERT_EQ (block.getSample (0, i), 0.0f);
    }

    // A processed signal that stays below the threshold comes out as exact silence.
    auto p = preparedWith ({});
    juce::AudioBuffer<float> dc (2, 48000);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (dc.getWritePointer (ch), 5e-8f, dc.getNumSamples());
    process (*p, dc, 512);
    EXPECT_EQ (dc.findMinMax (0, 0, dc.getNumSamples()), juce::Range<float> (0.0f, 0.0f));
    EXPECT_EQ (dc.findMinMax (1, 0, dc.getNumSamples()), juce::Range<float> (0.0f, 0.0f));
}

TEST (Chain, OnlyTheFirstTwoChannelsAreProcessed)
{
    auto p = preparedWith ({ { "width", 2.0f } });
    const auto mono = noise (1, 2048, 14);
    auto monoOut = mono;
    process (*p, monoOut, 512);
    EXPECT_TRUE (bitIdentical (mono.getReadPointer (0), monoOut.getReadPointer (0), 2048));

    auto q = preparedWith ({ { "width", 2.0f } });
    auto twin = preparedWith ({ { "width", 2.0f } });
    const auto three = noise (3, 2048, 15);
    auto out3 = three;
    juce::AudioBuffer<float> out2 (2, 2048);
    out2.copyFrom (0, 0, three, 0, 0, 2048);
    out2.copyFrom (1, 0, three, 1, 0, 2048);
    process (*q, out3, 512);
    process (*twin, out2, 512);
    EXPECT_TRUE (bitIdentical (out3.getReadPointer (2), three.getReadPointer (2), 2048));
    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_TRUE (bitIdentical (out3.getReadPointer (ch), out2.getReadPointer (ch), 2048));
        EXPECT_FALSE (bitIdentical (out3.getReadPointer (ch), three.getReadPointer (ch), 2048));
    }
}

// With every smoother settled the crossover frequency is fixed, so where the host cuts
// its blocks changes nothing, analysis included.
TEST (Chain, SettledOutputDoesNotDependOnBlockCuts)
{
    const std::initializer_list<Setting> settings { { "monoFreq", 180.0f }, { "slope", 2.0f }, { "width", 1.6f }, { "air", 0.7f } };
    auto whole = preparedWith (settings);
    auto cut = preparedWith (settings);
    const auto input = noise (2, 96000, 16);
    auto a = input, b = input;
    process (*whole, a, 96000);

    juce::Random random (17);
    juce::MidiBuffer midi;
    for (int start = 0; start < b.getNumSamples();)
    {
        const int n = std::min (random.nextInt (1000), b.getNumSamples() - start);
        juce::AudioBuffer<float> block (b.getArrayOfWritePointers(), 2, start, n);
        cut->processBlock (block, midi);
        start += n;
    }
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_TRUE (bitIdentical (a.getReadPointer (ch), b.getReadPointer (ch), a.getNumSamples()));
    auto sa = snapshot (*whole), sb = snapshot (*cut);
    sa.counter = sb.counter = 0; // counts blocks, so it depends on the cuts by design
    EXPECT_TRUE (sa == sb);
}

// The air split sits at 5 kHz, or at 0.45 x the rate where 5 kHz would be at or above
// that: a side-only sine at the split frequency gets 0.5 + 0.5 x 2 = 1.5 at air 1.
TEST (Chain, AirSplitFrequencyAndLowRateGuard)
{
    struct Case { double rate, splitHz; };
    for (const auto c : { Case { 48000.0, 5000.0 }, Case { 44100.0, 5000.0 }, Case { 11025.0, 4961.25 },
                          Case { 10000.0, 4500.0 }, Case { 8000.0, 3600.0 } })
    {
        SCOPED_TRACE (c.rate);
        auto p = preparedWith ({ { "air", 1.0f } }, c.rate);
        const int n = (int) c.rate * 4;
        juce::AudioBuffer<float> buffer (2, n);
        sine (buffer.getWritePointer (0), n, c.splitHz, c.rate, 0.25f);
        juce::FloatVectorOperations::negate (buffer.getWritePointer (1), buffer.getReadPointer (0), n);
        process (*p, buffer, 512);
        const int tail = n / 2;
        const float inRms = 0.25f / std::sqrt (2.0f);
        EXPECT_NEAR (toDb (rms (buffer.getReadPointer (0) + n - tail, tail) / inRms), toDb (1.5), 0.05);

        // Stays stable on broadband input.
        auto wide = noise (2, n, 18);
        process (*p, wide, 512);
        EXPECT_LT (wide.getMagnitude (0, n), 5.0f);
        EXPECT_GT (rms (wide.getReadPointer (0), n), 0.1f);
    }
}

// Switching the slope while sound plays fades from the previous crossover to the new
// one: the output never steps further from one sample to the next than the settled
// signal does on its own. (Loading the new sections at once on cleared state gave
// steps of almost four times that.)
TEST (Chain, SlopeChangesWhileSoundPlaysDoNotClick)
{
    const int n = 2 * 48000;
    juce::AudioBuffer<float> input (2, n);
    for (int i = 0; i < n; ++i)
    {
        const double t = i / fs;
        input.setSample (0, i, (float) (0.4 * std::sin (twoPi * 200.0 * t) + 0.2 * std::sin (twoPi * 7000.0 * t)));
        input.setSample (1, i, (float) (0.4 * std::sin (twoPi * 330.0 * t) + 0.2 * std::sin (twoPi * 7000.0 * t + 1.0)));
    }
    const auto largestStep = [] (const juce::AudioBuffer<float>& b, int from)
    {
        float step = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = from + 1; i < b.getNumSamples(); ++i)
                step = std::max (step, std::abs (b.getSample (ch, i) - b.getSample (ch, i - 1)));
        return step;
    };

    float settled = 0.0f;
    for (float slope : { 0.0f, 1.0f, 2.0f })
    {
        auto p = preparedWith ({ { "width", 1.0f }, { "air", 1.0f }, { "slope", slope } });
        auto out = input;
        process (*p, out, 512);
        settled = std::max (settled, largestStep (out, n / 2));
    }

    auto p = preparedWith ({ { "width", 1.0f }, { "air", 1.0f } });
    auto out = input;
    juce::MidiBuffer midi;
    const float slopes[] = { 0.0f, 2.0f, 1.0f, 0.0f, 1.0f, 2.0f };
    for (int start = 0, block = 0; start < n; start += 512, ++block)
    {
        if (block % 5 == 4) // 40 changes, every 53 ms
            setParam (*p, "slope", slopes[(block / 5) % 6]);
        juce::AudioBuffer<float> view (out.getArrayOfWritePointers(), 2, start, std::min (512, n - start));
        p->processBlock (view, midi);
    }
    const float switching = largestStep (out, 4800);
    std::cout << "[ steps    ] settled " << settled << ", switching " << switching << " (" << switching / settled << "x)\n";
    EXPECT_LE (switching, settled);
}
