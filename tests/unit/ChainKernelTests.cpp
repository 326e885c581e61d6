#include "AudioTestUtils.h"
#include "dsp/BandEdges.h"
#include "dsp/MonoGuard.h"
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
    BandSplit split; // the width bands' split, in use where the case runs it
    MonoGuard guard;
};

// The width bands' split gliding: new prewarped frequencies on every 16th sample from
// sample 5 on, both splits a little lower each time.
constexpr int firstTreeSwitch = 5;

std::pair<double, double> treeOmegasAt (int switchIndex)
{
    const double f = std::pow (0.99, switchIndex);
    return { BandEdges::omegaOf (48000.0, 700.0) * f, BandEdges::omegaOf (48000.0, 5000.0) * f };
}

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

    // The split with running state, the guard acting on its bands.
    s.split.setup (BandEdges::omegaOf (48000.0, 700.0), BandEdges::omegaOf (48000.0, 5000.0));
    s.guard.prepare (48000.0, true);
    for (int i = 0; i < 300; ++i)
    {
        const auto b = s.split.processSample (random.nextFloat() - 0.5f, 0.1f * (random.nextFloat() - 0.5f));
        float gains[3];
        s.guard.processSample (b.mid, b.side, 0.0f, false, gains);
    }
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

// The chain's per-sample steps on the objects, one at a time; with `amounts` the width
// bands' split runs, its weight against the plain sound on sample i amounts[i], gliding
// as treeOmegasAt says.
void renderScalar (Sections& s, SampleRun& r, ChainTaps& taps, const std::vector<float>* amounts = nullptr)
{
    for (size_t i = 0; i < r.left.size(); ++i)
    {
        const float dryL = r.left[i], dryR = r.right[i];
        const auto controls = r.at (i);
        float outL = dryL, outR = dryR;
        if (amounts != nullptr && (int) i >= firstTreeSwitch && ((int) i - firstTreeSwitch) % 16 == 0)
        {
            const auto [low, high] = treeOmegasAt (((int) i - firstTreeSwitch) / 16);
            s.split.setup (low, high);
        }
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
            if (amounts != nullptr)
            {
                float M, S;
                midAndSide (bands, split, controls, M, S);
                const auto b = s.split.processSample (S, M);
                float sides[3], gains[3];
                bandSides (b.side, controls, sides);
                const float d = controls.values[(size_t) Control::delta];
                s.guard.processSample (b.mid, sides, d, d > 0.0f, gains);
                mixBands (b.mid, sides, gains, (*amounts)[i], M, S);
                finishSample (M, S, dryL, dryR, controls, outL, outR);
            }
            else
            {
                mixSample (bands, split, dryL, dryR, controls, outL, outR);
            }
        }
        if (! std::isfinite (outL) || ! std::isfinite (outR))
        {
            if (amounts != nullptr)
                s.split.reset();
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
    for (size_t t = 0; t < 2; ++t)
    {
        const auto& x = a.split.trees[t];
        const auto& y = b.split.trees[t];
        for (size_t k = 0; k < 2; ++k)
        {
            expectSameSection (x.lowpass1[k], y.lowpass1[k]);
            expectSameSection (x.highpass1[k], y.highpass1[k]);
            expectSameSection (x.lowpass2[k], y.lowpass2[k]);
            expectSameSection (x.highpass2[k], y.highpass2[k]);
        }
        expectSameSection (x.allpass2, y.allpass2);
    }
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ (a.guard.sideGain (k), b.guard.sideGain (k));
}

// The split's weight of each sample: fading in, out, or all of it.
std::vector<float> splitWeights (int n, int seed)
{
    juce::Random random (seed);
    std::vector<float> w;
    for (int i = 0; i < n; ++i)
        w.push_back (i < 100 ? (float) i / 256.0f : (i < 600 ? 1.0f : (random.nextInt (3) == 0 ? 0.0f : random.nextFloat())));
    return w;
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
        for (bool bands : { false, true })
        {
            SCOPED_TRACE (testing::Message() << "isa " << (int) isa << " slope " << slope << " bypass varies " << bypassVaries
                                             << " fade " << fadeLength << " bands " << bands);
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
            const auto weights = splitWeights (700, slope + 40);
            renderScalar (expected, scalar, scalarTaps, bands ? &weights : nullptr);

            ChainKernel kernel;
            kernel.setIsa (isa);
            ASSERT_EQ (kernel.getIsa(), isa);
            kernel.load (actual.crossover, actual.fade, actual.airLowpass, actual.airHighpass, bands ? &actual.split : nullptr);
            // In uneven runs of up to maxRun samples, as the chain cuts long blocks, the
            // split's switches of each run given as the chain gives them.
            const int cuts[] = { 0, 1, 64, 300, 556, 700 };
            auto run = std::make_unique<ControlRun>();
            auto bandRun = std::make_unique<BandRun>();
            bandRun->guard = &actual.guard;
            MonoGuard before;
            bandRun->before = &before;
            BandSplit coefficients;
            for (int c = 0; c + 1 < (int) std::size (cuts); ++c)
            {
                const int from = cuts[c], n = cuts[c + 1] - cuts[c];
                lanes.fill (*run, from, n);
                std::copy (weights.begin() + from, weights.begin() + from + n, bandRun->amount);
                for (int at = from; bands && at < from + n; ++at)
                    if (at >= firstTreeSwitch && (at - firstTreeSwitch) % 16 == 0)
                    {
                        const auto [low, high] = treeOmegasAt ((at - firstTreeSwitch) / 16);
                        coefficients.setup (low, high);
                        kernel.addTreeSwitch (coefficients, at - from);
                    }
                kernel.run (lanes.left.data() + from, lanes.right.data() + from, n, *run, laneTaps, bandRun.get());
            }
            kernel.store (actual.crossover, actual.fade, actual.airLowpass, actual.airHighpass, bands ? &actual.split : nullptr);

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
        for (int with : { 0, 1, 2 }) // the crossover; and the air split; and the width bands' split
        for (bool cleared : { false, true })
        {
            const bool withAir = with > 0, withTree = with > 1;
            SCOPED_TRACE (testing::Message() << "isa " << (int) isa << " slope " << slope << " with " << with << " cleared " << cleared);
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
                expected.split.reset();
                expected.fade.position = expected.fade.length;
            }
            const auto controls = history.at (3); // Width and Air for the split's mid and side
            for (size_t i = 0; i < left.size(); ++i)
            {
                const auto x = expected.crossover.processSample (left[i], right[i]);
                if (withAir)
                {
                    const float bands[] = { x.lowL, x.highL, x.lowR, x.highR };
                    const float split[] = { expected.airLowpass[1].process (expected.airLowpass[0].process (x.highL)),
                                            expected.airHighpass[1].process (expected.airHighpass[0].process (x.highL)),
                                            expected.airLowpass[3].process (expected.airLowpass[2].process (x.highR)),
                                            expected.airHighpass[3].process (expected.airHighpass[2].process (x.highR)) };
                    if (withTree)
                    {
                        float M, S;
                        midAndSide (bands, split, controls, M, S);
                        expected.split.processSample (S, M);
                    }
                }
            }

            ChainKernel kernel;
            kernel.setIsa (isa);
            kernel.load (actual.crossover, actual.fade, actual.airLowpass, actual.airHighpass, &actual.split);
            if (cleared)
                kernel.clearFilters();
            kernel.warm (left.data(), right.data(), 1, withAir, withTree ? &controls : nullptr);
            kernel.warm (left.data() + 1, right.data() + 1, (int) left.size() - 1, withAir, withTree ? &controls : nullptr);
            kernel.store (actual.crossover, actual.fade, actual.airLowpass, actual.airHighpass, &actual.split);
            expectSameSections (actual, expected);
        }
    }
}
