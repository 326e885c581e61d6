#include "AudioTestUtils.h"
#include "dsp/ChainKernel.h"
#include "dsp/ChainMix.h"

#include <gtest/gtest.h>

using namespace VTX;
using namespace VTX::test;

namespace
{
struct Sections
{
    StereoCrossover crossover;
    CrossoverFade fade;
    AirSections airLowpass, airHighpass;
};

// Sections mid-way through their life: running state, and a crossover ramp in progress.
Sections sectionsInUse (int slopeIndex, int seed)
{
    Sections s;
    const auto air = makeBiquadPair (31415.926535897932 / 48000.0, 0.70710678);
    for (auto& b : s.airLowpass)
        b.setCoefficients (air.lowpass);
    for (auto& b : s.airHighpass)
        b.setCoefficients (air.highpass);
    s.crossover.setup (48000.0, 150.0, slopeIndex);
    juce::Random random (seed);
    for (int i = 0; i < 300; ++i)
    {
        const auto bands = s.crossover.processSample (random.nextFloat() - 0.5f, random.nextFloat() - 0.5f);
        s.airLowpass[1].process (s.airLowpass[0].process (bands.highL));
        s.airHighpass[1].process (s.airHighpass[0].process (bands.highL));
        s.airLowpass[3].process (s.airLowpass[2].process (bands.highR));
        s.airHighpass[3].process (s.airHighpass[2].process (bands.highR));
    }
    // The kernel runs any section's ramp; the crossover itself no longer starts one.
    StereoCrossover to;
    to.setup (48000.0, 400.0, slopeIndex);
    for (int ch = 0; ch < 2; ++ch)
        for (int k = 0; k < s.crossover.numStages; ++k)
        {
            s.crossover.lowpass[(size_t) ch][(size_t) k].rampTo (to.lowpass[(size_t) ch][(size_t) k].coefficients());
            s.crossover.highpass[(size_t) ch][(size_t) k].rampTo (to.highpass[(size_t) ch][(size_t) k].coefficients());
        }
    for (int i = 0; i < 10; ++i)
        s.crossover.processSample (0.1f, -0.2f);
    return s;
}

// Per-sample controls are kept by control, in the order of Control.
struct SampleRun
{
    std::vector<float> left, right;
    std::array<std::vector<float>, numControls> controls;

    std::vector<float>& operator[] (Control c) { return controls[(size_t) c]; }

    SampleControls at (size_t i) const
    {
        SampleControls c;
        for (size_t k = 0; k < numControls; ++k)
            c.values[k] = controls[k][i];
        return c;
    }

    // Samples [from, from + n) as one run of the kernel's controls.
    void fill (ControlRun& run, int from, int n) const
    {
        for (size_t k = 0; k < numControls; ++k)
            std::copy (controls[k].begin() + from, controls[k].begin() + from + n, run.values[k]);
    }
};

// One sample's value of the bypass weight. `mode` (0 to 7, drawn once per sample)
// picks the case: with bypassVaries some samples skip the filters; without, every
// sample is filtered (the kernel's staggered path).
float drawBypass (juce::Random& random, int mode, bool bypassVaries)
{
    if (bypassVaries)
        return mode == 0 ? 1.0f : (mode == 1 ? 0.9995f : (mode == 2 ? random.nextFloat() : 0.0f));
    return mode == 0 ? 0.99899f : (mode == 2 ? 0.998f * random.nextFloat() : 0.0f);
}

// Any other control only scales or mixes what the filters gave, in the mix step the
// kernel shares with the scalar rendering: a value from 0 to 2, a quarter of them 0
// (a switch off, a closed gain).
float drawControl (juce::Random& random)
{
    return random.nextInt (4) == 0 ? 0.0f : 2.0f * random.nextFloat();
}

// A NaN input trips the guard in mid-run, and an infinity at `infinityAt`.
SampleRun randomRun (int n, int seed, bool bypassVaries, int infinityAt)
{
    juce::Random random (seed);
    SampleRun r;
    for (int i = 0; i < n; ++i)
    {
        r.left.push_back (random.nextFloat() - 0.5f);
        r.right.push_back (random.nextFloat() - 0.5f);
        const int mode = random.nextInt (8);
        for (size_t k = 0; k < numControls; ++k)
            r.controls[k].push_back ((Control) k == Control::bypass ? drawBypass (random, mode, bypassVaries) : drawControl (random));
    }
    r.left[(size_t) n / 3] = std::numeric_limits<float>::quiet_NaN();
    r[Control::bypass][(size_t) n / 3] = 0.0f;
    // Also while the crossover ramp of sectionsInUse is still running (at 20).
    r.right[(size_t) infinityAt] = std::numeric_limits<float>::infinity();
    r[Control::bypass][(size_t) infinityAt] = 0.0f;
    return r;
}

// The chain's per-sample steps on the objects, one at a time.
void renderScalar (Sections& s, SampleRun& r, ChainTaps& taps)
{
    for (size_t i = 0; i < r.left.size(); ++i)
    {
        const float dryL = r.left[i], dryR = r.right[i];
        const auto controls = r.at (i);
        float outL = dryL, outR = dryR;
        if (controls.values[(size_t) Control::bypass] < bypassSettled)
        {
            auto x = s.crossover.processSample (dryL, dryR);
            if (s.fade.running())
            {
                const auto o = s.fade.from.processSample (dryL, dryR);
                const float t = (float) ++s.fade.position / (float) s.fade.length;
                x = { (1.0f - t) * o.lowL + t * x.lowL, (1.0f - t) * o.highL + t * x.highL,
                      (1.0f - t) * o.lowR + t * x.lowR, (1.0f - t) * o.highR + t * x.highR };
            }
            const float bands[] = { x.lowL, x.highL, x.lowR, x.highR };
            const float split[] = { s.airLowpass[1].process (s.airLowpass[0].process (x.highL)),
                                    s.airHighpass[1].process (s.airHighpass[0].process (x.highL)),
                                    s.airLowpass[3].process (s.airLowpass[2].process (x.highR)),
                                    s.airHighpass[3].process (s.airHighpass[2].process (x.highR)) };
            mixSample (bands, split, dryL, dryR, controls, outL, outR);
        }
        if (! std::isfinite (outL) || ! std::isfinite (outR))
        {
            s.crossover.reset();
            s.fade.position = s.fade.length;
            for (auto* bank : { &s.airLowpass, &s.airHighpass })
                for (auto& section : *bank)
                    section.reset();
            outL = outR = 0.0f;
        }
        outL = std::abs (outL) < 1e-7f ? 0.0f : outL;
        outR = std::abs (outR) < 1e-7f ? 0.0f : outR;
        r.left[i] = outL;
        r.right[i] = outR;
        taps.peak = std::max ({ taps.peak, std::abs (outL), std::abs (outR) });
        const float k = 1.0f - taps.corrCoeff;
        taps.corrLL = taps.corrCoeff * taps.corrLL + k * outL * outL;
        taps.corrRR = taps.corrCoeff * taps.corrRR + k * outR * outR;
        taps.corrLR = taps.corrCoeff * taps.corrLR + k * outL * outR;
    }
}

void expectSameSection (const RampedBiquad& a, const RampedBiquad& b)
{
    EXPECT_EQ (std::memcmp (&a, &b, sizeof (RampedBiquad)), 0);
}

void expectSameSections (const Sections& a, const Sections& b)
{
    EXPECT_EQ (a.fade.position, b.fade.position);
    for (int ch = 0; ch < 2; ++ch)
        for (int s = 0; s < StereoCrossover::maxStages; ++s)
        {
            expectSameSection (a.crossover.lowpass[(size_t) ch][(size_t) s], b.crossover.lowpass[(size_t) ch][(size_t) s]);
            expectSameSection (a.crossover.highpass[(size_t) ch][(size_t) s], b.crossover.highpass[(size_t) ch][(size_t) s]);
            expectSameSection (a.fade.from.lowpass[(size_t) ch][(size_t) s], b.fade.from.lowpass[(size_t) ch][(size_t) s]);
            expectSameSection (a.fade.from.highpass[(size_t) ch][(size_t) s], b.fade.from.highpass[(size_t) ch][(size_t) s]);
        }
    for (size_t i = 0; i < 4; ++i)
    {
        expectSameSection (a.airLowpass[i], b.airLowpass[i]);
        expectSameSection (a.airHighpass[i], b.airHighpass[i]);
    }
}
} // namespace

// Each instruction set's lanes against the objects run one by one: outputs, taps and
// every field of every section afterwards, across ramps, the guard, the bypass branch
// and slope fades (one that ends on its own, one the guard ends).
TEST (ChainKernel, EveryInstructionSetMatchesTheScalarSections)
{
#if defined(__x86_64__) || defined(__i386__)
    for (auto isa : { ChainKernel::Isa::sse2, ChainKernel::Isa::avx })
#else
    for (auto isa : { ChainKernel::Isa::portable })
#endif
    {
        if (! ChainKernel::isSupported (isa))
        {
            std::cout << "[ skipped  ] AVX lanes: not supported here\n";
            continue;
        }
        for (int slope = 0; slope < 3; ++slope)
        for (bool bypassVaries : { true, false })
        for (int fadeLength : { 0, 150, 400 })
        {
            SCOPED_TRACE (testing::Message() << "isa " << (int) isa << " slope " << slope << " bypass varies " << bypassVaries
                                             << " fade " << fadeLength);
            auto expected = sectionsInUse (slope, slope + 1);
            if (fadeLength > 0)
            {
                expected.fade.from = sectionsInUse ((slope + 1) % 3, slope + 5).crossover;
                expected.fade.length = fadeLength;
            }
            auto actual = expected;
            SampleRun scalar = randomRun (700, slope + 10, bypassVaries, fadeLength > 0 ? 650 : 20);
            SampleRun lanes = scalar;

            ChainTaps scalarTaps { 0.0f, 0.1f, 0.2f, 0.05f, 0.99f };
            ChainTaps laneTaps = scalarTaps;
            renderScalar (expected, scalar, scalarTaps);

            ChainKernel kernel;
            kernel.setIsa (isa);
            ASSERT_EQ (kernel.getIsa(), isa);
            kernel.load (actual.crossover, actual.fade, actual.airLowpass, actual.airHighpass);
            // In uneven runs of up to maxRun samples, as the chain cuts long blocks.
            const int cuts[] = { 0, 1, 64, 300, 556, 700 };
            auto run = std::make_unique<ControlRun>();
            for (int c = 0; c + 1 < (int) std::size (cuts); ++c)
            {
                const int from = cuts[c], n = cuts[c + 1] - cuts[c];
                lanes.fill (*run, from, n);
                kernel.run (lanes.left.data() + from, lanes.right.data() + from, n, *run, laneTaps);
            }
            kernel.store (actual.crossover, actual.fade, actual.airLowpass, actual.airHighpass);

            EXPECT_EQ (lanes.left, scalar.left);
            EXPECT_EQ (lanes.right, scalar.right);
            EXPECT_EQ (laneTaps.peak, scalarTaps.peak);
            EXPECT_EQ (laneTaps.corrLL, scalarTaps.corrLL);
            EXPECT_EQ (laneTaps.corrRR, scalarTaps.corrRR);
            EXPECT_EQ (laneTaps.corrLR, scalarTaps.corrLR);
            expectSameSections (actual, expected);
        }
    }
}

// The warm-up of restarting filters: each instruction set's lanes, cleared or not, run
// over earlier input (in pieces longer than a run) against the objects fed the same
// samples one by one: every field of every section afterwards, a ramp in progress
// included.
TEST (ChainKernel, WarmingMatchesTheScalarSections)
{
#if defined(__x86_64__) || defined(__i386__)
    for (auto isa : { ChainKernel::Isa::sse2, ChainKernel::Isa::avx })
#else
    for (auto isa : { ChainKernel::Isa::portable })
#endif
    {
        if (! ChainKernel::isSupported (isa))
            continue;
        for (int slope = 0; slope < 3; ++slope)
        for (bool withAir : { false, true })
        for (bool cleared : { false, true })
        {
            SCOPED_TRACE (testing::Message() << "isa " << (int) isa << " slope " << slope << " air " << withAir << " cleared " << cleared);
            auto expected = sectionsInUse (slope, slope + 20);
            auto actual = expected;
            const auto history = randomRun (601, slope + 30, false, 5);
            std::vector<float> left (history.left), right (history.right);
            left[200] = right[5] = 0.25f; // finite: the run's NaN and infinity are for the guard


            if (cleared)
            {
                expected.crossover.reset();
                for (auto* bank : { &expected.airLowpass, &expected.airHighpass })
                    for (auto& section : *bank)
                        section.reset();
                expected.fade.position = expected.fade.length;
            }
            for (size_t i = 0; i < left.size(); ++i)
            {
                const auto x = expected.crossover.processSample (left[i], right[i]);
                if (withAir)
                {
                    expected.airLowpass[1].process (expected.airLowpass[0].process (x.highL));
                    expected.airHighpass[1].process (expected.airHighpass[0].process (x.highL));
                    expected.airLowpass[3].process (expected.airLowpass[2].process (x.highR));
                    expected.airHighpass[3].process (expected.airHighpass[2].process (x.highR));
                }
            }

            ChainKernel kernel;
            kernel.setIsa (isa);
            kernel.load (actual.crossover, actual.fade, actual.airLowpass, actual.airHighpass);
            if (cleared)
                kernel.clearFilters();
            kernel.warm (left.data(), right.data(), 1, withAir);
            kernel.warm (left.data() + 1, right.data() + 1, (int) left.size() - 1, withAir);
            kernel.store (actual.crossover, actual.fade, actual.airLowpass, actual.airHighpass);
            expectSameSections (actual, expected);
        }
    }
}
