#include "AudioTestUtils.h"
#include "dsp/CrossoverGlide.h"

#include <gtest/gtest.h>

using namespace VTX;
using namespace VTX::test;

namespace
{
constexpr double fs = 48000.0;

struct SlopeRow
{
    int slopeIndex;
    int sections;
    bool invertHigh;
    double octaveDownDb; // what the filter gives one octave past the crossover
};

const SlopeRow slopes[] = {
    { 0, 1, true, 14.0 },
    { 1, 2, false, 24.6 },
    { 2, 4, false, 48.2 },
};

struct Bands
{
    std::vector<float> low, high, sum;
};

// A sine through a crossover settled at fc; the left channel's bands after a warm-up.
Bands measureBands (int slopeIndex, double fc, double freq, int warmUp, int length)
{
    StereoCrossover x;
    x.setup (fs, fc, slopeIndex);
    std::vector<float> in ((size_t) (warmUp + length));
    sine (in.data(), (int) in.size(), freq, fs, 0.5f);
    Bands b;
    for (int i = 0; i < (int) in.size(); ++i)
    {
        const auto out = x.processSample (in[(size_t) i], in[(size_t) i]);
        EXPECT_EQ (out.lowL, out.lowR);
        EXPECT_EQ (out.highL, out.highR);
        if (i >= warmUp)
        {
            b.low.push_back (out.lowL);
            b.high.push_back (out.highL);
            b.sum.push_back (out.lowL + out.highL);
        }
    }
    return b;
}

BiquadCoefficients at (const RampedBiquad& s) { return s.coefficients(); }

void expectCoefficientsEq (const BiquadCoefficients& a, const BiquadCoefficients& b)
{
    EXPECT_EQ (a.b0, b.b0);
    EXPECT_EQ (a.b1, b.b1);
    EXPECT_EQ (a.b2, b.b2);
    EXPECT_EQ (a.a1, b.a1);
    EXPECT_EQ (a.a2, b.a2);
}

BiquadCoefficients lerp (const BiquadCoefficients& a, const BiquadCoefficients& b, double t)
{
    return { a.b0 + t * (b.b0 - a.b0), a.b1 + t * (b.b1 - a.b1), a.b2 + t * (b.b2 - a.b2),
             a.a1 + t * (b.a1 - a.a1), a.a2 + t * (b.a2 - a.a2) };
}
} // namespace

TEST (Crossover, LowPlusHighIsAllPassAndOctaveAttenuationMatchesSlope)
{
    const double fc = 200.0;
    const int warmUp = 24000, length = 48000; // whole periods of every integer frequency
    for (const auto& row : slopes)
    {
        SCOPED_TRACE (row.slopeIndex);
        for (double freq : { 20.0, 50.0, 100.0, 200.0, 400.0, 1000.0, 5000.0, 15000.0 })
        {
            const auto b = measureBands (row.slopeIndex, fc, freq, warmUp, length);
            EXPECT_NEAR (toDb (amplitudeAt (b.sum.data(), length, freq, fs) / 0.5), 0.0, 0.01) << freq << " Hz";
        }

        const auto above = measureBands (row.slopeIndex, fc, 2.0 * fc, warmUp, length);
        EXPECT_NEAR (toDb (amplitudeAt (above.low.data(), length, 2.0 * fc, fs) / 0.5), -row.octaveDownDb, 0.1);
        const auto below = measureBands (row.slopeIndex, fc, 0.5 * fc, warmUp, length);
        EXPECT_NEAR (toDb (amplitudeAt (below.high.data(), length, 0.5 * fc, fs) / 0.5), -row.octaveDownDb, 0.1);
    }
}

TEST (Crossover, SetupPicksTableAndLoadsFirstCoefficientsAtOnce)
{
    struct Case { int slopeIndex; int sections; bool invertHigh; std::vector<double> q; };
    const Case cases[] = {
        { -3, 1, true, { 0.5 } },
        { 0, 1, true, { 0.5 } },
        { 1, 2, false, { 0.70710678, 0.70710678 } },
        { 2, 4, false, { 0.5411961, 1.30656296, 0.5411961, 1.30656296 } },
        { 9, 4, false, { 0.5411961, 1.30656296, 0.5411961, 1.30656296 } },
    };
    const double f = 300.0, w0 = 2.0 * M_PI * f / fs;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.slopeIndex);
        StereoCrossover x;
        x.setup (fs, f, c.slopeIndex);
        EXPECT_EQ (x.numStages, c.sections);
        EXPECT_EQ (x.invertHigh, c.invertHigh);
        for (int s = 0; s < StereoCrossover::maxStages; ++s)
            for (int ch = 0; ch < 2; ++ch)
                for (const auto* section : { &x.lowpass[(size_t) ch][(size_t) s], &x.highpass[(size_t) ch][(size_t) s] })
                {
                    EXPECT_EQ (section->rampLength, 0);
                    if (s >= c.sections)
                    {
                        EXPECT_EQ (section->b0, 0.0); // untouched
                        continue;
                    }
                    // Q back from a2 = (1 - alpha) / (1 + alpha), alpha = sin(w0) / 2Q.
                    const double alpha = (1.0 - section->a2) / (1.0 + section->a2);
                    EXPECT_NEAR (std::sin (w0) / (2.0 * alpha), c.q[(size_t) s], 1e-9) << "section " << s;
                }
        // Low-pass unity at DC, high-pass unity at Nyquist.
        const auto& lp = x.lowpass[0][0];
        const auto& hp = x.highpass[0][0];
        EXPECT_NEAR ((lp.b0 + lp.b1 + lp.b2) / (1.0 + lp.a1 + lp.a2), 1.0, 1e-12);
        EXPECT_NEAR ((hp.b0 - hp.b1 + hp.b2) / (1.0 - hp.a1 + hp.a2), 1.0, 1e-12);
    }
}

TEST (Crossover, RampMovesLinearlyOver64SamplesAndRestartsFromWhereItIs)
{
    const auto A = makeBiquadPair (0.01, 0.7).lowpass;
    const auto B = makeBiquadPair (0.05, 1.3).lowpass;
    const auto C = makeBiquadPair (0.02, 0.5).lowpass;

    RampedBiquad s;
    s.setCoefficients (A);
    s.rampTo (B);
    expectCoefficientsEq (at (s), A); // nothing moves before the first sample

    // The first sample already runs on t = 1/64: with zero state y = b0 x.
    EXPECT_EQ (s.process (1.0f), (float) lerp (A, B, 1.0 / 64.0).b0);
    expectCoefficientsEq (at (s), lerp (A, B, 1.0 / 64.0));

    for (int k = 2; k <= 20; ++k)
        s.process (0.0f);
    EXPECT_EQ (s.rampPos, 20);
    const auto reached = lerp (A, B, 20.0 / 64.0);
    expectCoefficientsEq (at (s), reached);

    // A new target mid-ramp: a full 64-sample ramp from the coefficients reached.
    s.rampTo (C);
    EXPECT_EQ (s.rampPos, 0);
    EXPECT_EQ (s.rampLength, 64);
    for (int k = 1; k <= 64; ++k)
    {
        s.process (0.0f);
        if (k == 1 || k == 33 || k == 63)
            expectCoefficientsEq (at (s), lerp (reached, C, k / 64.0));
    }
    expectCoefficientsEq (at (s), C); // exactly the target on the 64th sample
    s.process (0.0f);
    expectCoefficientsEq (at (s), C);
    EXPECT_EQ (s.rampPos, 64);

    // reset stops a running ramp where it is and keeps the coefficients in use.
    s.rampTo (A);
    s.process (0.5f);
    const auto midway = at (s);
    s.reset();
    EXPECT_EQ (s.z1, 0.0);
    EXPECT_EQ (s.z2, 0.0);
    EXPECT_EQ (s.rampLength, 0);
    s.process (0.5f);
    expectCoefficientsEq (at (s), midway);

    // setCoefficients cuts a ramp short.
    s.rampTo (B);
    s.process (0.0f);
    s.setCoefficients (C);
    s.process (0.0f);
    expectCoefficientsEq (at (s), C);

    // A section that never got coefficients is silent.
    RampedBiquad fresh;
    EXPECT_EQ (fresh.process (0.7f), 0.0f);
}

// Every setup loads the coefficients of its frequency at once and keeps the states:
// nothing in between two frequencies is ever a filter of its own.
TEST (Crossover, SetupLoadsAtOnceKeepsStatesAndResetClearsAllSixteen)
{
    StereoCrossover x;
    x.setup (fs, 80.0, 2);
    juce::Random random (5);
    auto run = [&] (int n)
    {
        for (int i = 0; i < n; ++i)
        {
            const float v = random.nextFloat() - 0.5f;
            const auto out = x.processSample (v, v);
            ASSERT_EQ (out.lowL, out.lowR);
            ASSERT_EQ (out.highL, out.highR);
        }
    };
    run (500);
    const double z1 = x.lowpass[0][3].z1;
    x.setup (fs, 400.0, 2);
    EXPECT_EQ (x.lowpass[0][3].z1, z1);
    StereoCrossover fresh;
    fresh.setup (fs, 400.0, 2);
    for (int ch = 0; ch < 2; ++ch)
        for (int s = 0; s < 4; ++s)
        {
            EXPECT_EQ (x.lowpass[(size_t) ch][(size_t) s].rampLength, 0);
            expectCoefficientsEq (at (x.lowpass[(size_t) ch][(size_t) s]), at (fresh.lowpass[(size_t) ch][(size_t) s]));
            expectCoefficientsEq (at (x.highpass[(size_t) ch][(size_t) s]), at (fresh.highpass[(size_t) ch][(size_t) s]));
        }
    run (100);

    // Stale higher sections of a shorter slope are cleared too.
    x.setup (fs, 150.0, 0);
    run (10);
    const double kept = x.lowpass[1][0].b0;
    x.reset();
    for (const auto* bank : { &x.lowpass, &x.highpass })
        for (const auto& cascade : *bank)
            for (const auto& s : cascade)
            {
                EXPECT_EQ (s.z1, 0.0);
                EXPECT_EQ (s.z2, 0.0);
                EXPECT_EQ (s.rampLength, 0);
                EXPECT_EQ (s.rampPos, 0);
            }
    EXPECT_EQ (x.lowpass[1][0].b0, kept);
}

// The glide law, step by step: 16-sample grid, 1/32 octave per period of the
// frequency, exact landing, half-hertz dead band while settled.
TEST (Crossover, GlideStepsOnItsGridAndLandsExactly)
{
    CrossoverGlide g;
    g.reset (fs, 500.0);
    EXPECT_FALSE (g.isGliding());
    EXPECT_FALSE (g.step());

    g.setTarget (20.0);
    ASSERT_TRUE (g.atGridPoint());
    ASSERT_TRUE (g.step());
    EXPECT_DOUBLE_EQ (g.getFrequency(), 500.0 / std::exp2 (500.0 * 16.0 / (32.0 * fs)));
    g.advance (5);
    EXPECT_EQ (g.samplesToGridPoint(), 11);
    g.advance (11 + 3 * 16);
    EXPECT_TRUE (g.atGridPoint());

    // Down to 20 Hz in about 2.2 s, landing on 20 exactly; up again alike.
    for (const double to : { 20.0, 500.0 })
    {
        g.setTarget (to);
        int steps = 0;
        while (g.step())
            ++steps;
        EXPECT_EQ (g.getFrequency(), to);
        EXPECT_NEAR (steps * 16.0 / fs, 32.0 / std::log (2.0) * (1.0 / 20.0 - 1.0 / 500.0), 0.01);
    }

    // Settled: half a hertz is noise, 0.51 Hz a move; while gliding every target counts.
    g.setTarget (500.5);
    EXPECT_FALSE (g.isGliding());
    g.setTarget (499.49);
    EXPECT_TRUE (g.isGliding());
    g.setTarget (499.8);
    EXPECT_EQ (g.getTarget(), 499.8);
    for (const double bad : { 0.0, -5.0, std::nan (""), HUGE_VAL })
    {
        g.setTarget (bad);
        EXPECT_EQ (g.getTarget(), 499.8);
    }
}

// The processor moves the crossover only when Mono Maker has moved by more than half a hertz.
TEST (Crossover, HalfHertzThresholdInTheProcessor)
{
    struct Case { float to; bool changes; };
    for (const auto c : { Case { 120.5f, false }, Case { 119.5f, false }, Case { 120.51f, true }, Case { 119.49f, true } })
    {
        SCOPED_TRACE (c.to);
        WidenerProcessor moved, still;
        for (auto* p : { &moved, &still })
        {
            // The raw value is what the audio thread reads; storing it directly gives an
            // exact plain value that a normalised round trip would not.
            p->apvts.getRawParameterValue ("monoFreq")->store (120.0f);
            p->prepareToPlay (fs, 512);
        }
        auto a = noise (2, 48000, 11);
        auto b = a;
        process (moved, a, 512);
        process (still, b, 512);
        moved.apvts.getRawParameterValue ("monoFreq")->store (c.to);
        a = noise (2, 48000, 12);
        b = a;
        process (moved, a, 512);
        process (still, b, 512);
        EXPECT_EQ (! bitIdentical (a.getReadPointer (0), b.getReadPointer (0), a.getNumSamples()), c.changes);
    }
}
