// The width bands' own parts, without the chain: the split's law at band widths 0, 1
// and 2, the edges' glide in and out of the park, empty bands, split moves, and the
// Mono Guard per band.
#include "AudioTestUtils.h"
#include "dsp/AnalysisFeed.h"
#include "dsp/BandEdges.h"
#include "dsp/MonoGuard.h"
#include "dsp/BandSplit.h"
#include "dsp/SignalChain.h"
#include "../support/BandMoves.h"

#include <gtest/gtest.h>

#include <complex>
#include <cstdio>

using namespace VTX;
using namespace VTX::test;

namespace
{
constexpr double fs = 48000.0;

using Widths = std::array<float, numWidthBands>;

// The bands on their own, as the chain runs them: mid and side of a stereo input (no
// Mono Maker band below), the split's edges stepping on a 16-sample grid, each band's
// side at its width and guard gain, and the plain input passed on while the split
// does not run.
struct BandRender
{
    BandSplit split;
    BandEdges edges;
    MonoGuard guard;
    double rate = fs;
    int phase = 0;
    int runSamples = 0, lastRun = -1; // samples processed, and the last one the split ran on

    void prepare (double sampleRate, double lowMid, double midHigh, bool needed, bool guardOn = false)
    {
        rate = sampleRate;
        edges.reset (rate, lowMid, midHigh, needed || guardOn);
        split.reset();
        split.setup (edges.lowMidOmega(), edges.midHighOmega());
        guard.prepare (rate, guardOn);
        phase = 0;
    }

    void process (float* left, float* right, int n, double lowMid, double midHigh, const Widths& widths, bool guardOn = false,
                  bool forced = false)
    {
        bool needed = guardOn || forced;
        for (float w : widths)
            needed = needed || w != 1.0f;
        guard.setOn (guardOn && edges.landed());
        if (edges.setTargets (lowMid, midHigh, needed))
        {
            split.reset();
            split.setup (edges.lowMidOmega(), edges.midHighOmega());
        }
        for (int i = 0; i < n; ++i)
        {
            if (phase == 0 && edges.running() && edges.step())
                split.setup (edges.lowMidOmega(), edges.midHighOmega());
            phase = (phase + 1) % 16;
            ++runSamples;
            if (! edges.running())
                continue;
            lastRun = runSamples - 1;
            const float amount = (float) edges.advanceFade();
            const float m = 0.5f * (left[i] + right[i]), s = 0.5f * (left[i] - right[i]);
            const auto b = split.processSample (s, m);
            float sideW[numWidthBands], applied[numWidthBands] = { 1.0f, 1.0f, 1.0f };
            for (int k = 0; k < numWidthBands; ++k)
                sideW[k] = (edges.landed() ? widths[(size_t) k] : 1.0f) * b.side[k];
            if (! guard.isIdle())
                guard.processSample (b.mid, sideW, 0.0f, false, applied);
            const float bandSide = (applied[0] * sideW[0] + applied[1] * sideW[1]) + applied[2] * sideW[2];
            const float bandMid = (b.mid[0] + b.mid[1]) + b.mid[2];
            const float side = s + amount * (bandSide - s), mid = m + amount * (bandMid - m);
            left[i] = mid + side;
            right[i] = mid - side;
        }
    }
};

// Mid and side responses at one frequency, from sines of the same phase in mid and
// side (a hard-left source): the output's side over its mid, as a complex ratio. At
// equal widths w it is w exactly, whatever the all-pass did to both.
std::complex<double> sideOverMid (double hz, const Widths& widths, double lowMid = 600.0, double midHigh = 4000.0)
{
    BandRender r;
    r.prepare (fs, lowMid, midHigh, true);
    const int n = (int) fs; // one second: whole periods of every probe below
    std::vector<float> l ((size_t) n), rr ((size_t) n, 0.0f);
    sine (l.data(), n, hz, fs, 0.5f);
    r.process (l.data(), rr.data(), n, lowMid, midHigh, widths);
    // The second half, past the filters' onset.
    const int from = n / 2;
    std::complex<double> mid, side;
    for (int i = from; i < n; ++i)
    {
        const std::complex<double> ph = std::polar (1.0, -twoPi * hz * i / fs);
        mid += 0.5 * ((double) l[(size_t) i] + rr[(size_t) i]) * ph;
        side += 0.5 * ((double) l[(size_t) i] - rr[(size_t) i]) * ph;
    }
    return side / mid;
}
bands::Excursion excursion (const moves::Signal& in, const moves::Signal& out, double sineHz,
                           int from = (int) (moves::warmUpSeconds * fs))
{
    return bands::excursion (in, out, sineHz, fs, from);
}
} // namespace

// Each band at 0 removes its side, at 2 doubles it, and leaves the others as they
// were: the side over the mid at each band's centre, in dB, and its phase (the mid and
// side of the output stay in phase, so a panned source keeps its place).
TEST (WidthBands, EachBandScalesItsOwnSide)
{
    struct Case
    {
        Widths widths;
        double lowDb, midDb, highDb; // expected side over mid at 268, 1549 and 8944 Hz
    };
    constexpr double removed = -100.0; // below -24 dB
    const Case cases[] = {
        { { 1.0f, 1.0f, 1.0f }, 0.0, 0.0, 0.0 },
        { { 0.0f, 1.0f, 1.0f }, removed, 0.0, 0.0 },
        { { 1.0f, 0.0f, 1.0f }, 0.0, removed, 0.0 },
        { { 1.0f, 1.0f, 0.0f }, 0.0, 0.0, removed },
        { { 2.0f, 1.0f, 1.0f }, 6.02, 0.0, 0.0 },
        { { 1.0f, 2.0f, 1.0f }, 0.0, 6.02, 0.0 },
        { { 1.0f, 1.0f, 2.0f }, 0.0, 0.0, 6.02 },
        { { 0.5f, 0.5f, 0.5f }, -6.02, -6.02, -6.02 },
    };
    for (const auto& c : cases)
    {
        const double expected[] = { c.lowDb, c.midDb, c.highDb };
        const double probes[] = { 268.0, 1549.0, 8944.0 }; // the bands' geometric centres (120 Hz, 600 Hz, 4 kHz, 20 kHz)
        for (int k = 0; k < 3; ++k)
        {
            const auto ratio = sideOverMid (probes[k], c.widths);
            const double db = toDb (std::abs (ratio)), degrees = std::arg (ratio) * 180.0 / 3.141592653589793;
            SCOPED_TRACE (testing::Message() << "widths " << c.widths[0] << " " << c.widths[1] << " " << c.widths[2] << " at "
                                             << probes[k] << " Hz: " << db << " dB, " << degrees << " degrees");
            if (expected[k] == removed)
                EXPECT_LT (db, -24.0);
            else
            {
                EXPECT_NEAR (db, expected[k], 0.4);
                EXPECT_NEAR (degrees, 0.0, 0.01);
            }
        }
    }
}

// The split comes in from its park and goes back to it without a click: while it does
// not run the output is the input bit for bit; where it starts and where it stops the
// output is within a hair of the input (the parked split is as good as no filter);
// meanwhile each channel of a stereo sine keeps its level within 0.5 dB (both mid and
// side go through the all-pass as it glides in and out); it lands on the settings and
// stops once parked again.
TEST (WidthBands, GlidesInFromItsParkAndOutAgainWithoutAClick)
{
    const int n = (int) fs, block = 64, engageAt = 4800, releaseAt = 28800;
    double worstStart = -200.0, worstStop = -200.0, loudest = -100.0, quietest = 100.0;
    for (const double sineHz : { 200.0, 750.0, 4800.0, 12000.0, 16000.0 })
    {
        SCOPED_TRACE (sineHz);
        BandRender r;
        r.prepare (fs, 600.0, 4000.0, false);
        ASSERT_FALSE (r.edges.running());
        ASSERT_EQ (r.edges.lowMidOmega(), BandEdges::parkOmega);

        const moves::Case c { fs, 1, sineHz, true, 0.0f, 0.0f, moves::Move::jump, block };
        const auto in = moves::input (c);
        auto out = in;
        int landed = -1, stopped = -1;
        for (int start = 0; start < n; start += block)
        {
            const bool needed = start >= engageAt && start < releaseAt;
            r.process (out.left.data() + start, out.right.data() + start, block, 600.0, 4000.0, { 1.0f, 1.0f, 1.0f }, false, needed);
            if (landed < 0 && r.edges.landed())
                landed = start + block;
            if (stopped < 0 && start >= releaseAt && ! r.edges.running())
                stopped = start + block;
        }
        // 256 samples of fade, 12.9 octaves of omega at 4 kHz's pace, 4 kHz to 600 Hz by
        // Mono Maker's law: 175 ms; the same back.
        EXPECT_NEAR ((landed - engageAt) / fs, 0.175, 0.005);
        EXPECT_NEAR ((stopped - releaseAt) / fs, 0.175, 0.005);
        EXPECT_EQ (r.edges.lowMidOmega(), BandEdges::parkOmega);

        EXPECT_TRUE (bitIdentical (out.left.data(), in.left.data(), engageAt));
        EXPECT_TRUE (bitIdentical (out.left.data() + stopped, in.left.data() + stopped, n - stopped));
        EXPECT_TRUE (bitIdentical (out.right.data() + stopped, in.right.data() + stopped, n - stopped));

        // The largest difference from the input over 16 samples, against the input's peak.
        const auto differenceDb = [&] (int from)
        {
            float diff = 0.0f;
            for (int i = from; i < from + 16; ++i)
                diff = std::max ({ diff, std::abs (out.left[(size_t) i] - in.left[(size_t) i]),
                                   std::abs (out.right[(size_t) i] - in.right[(size_t) i]) });
            return toDb (diff / moves::amplitude);
        };
        worstStart = std::max (worstStart, differenceDb (engageAt));
        worstStop = std::max (worstStop, differenceDb (r.lastRun - 15));
        const auto e = excursion (in, out, sineHz, engageAt - 2400);
        loudest = std::max (loudest, e.loudestDb);
        quietest = std::min (quietest, e.quietestDb);
    }
    std::printf ("[ bands ] the split against the input: %.1f dB in its first 16 samples, %.1f dB in its last; "
                 "the channels' levels %+.2f to %+.2f dB\n", worstStart, worstStop, loudest, quietest);
    EXPECT_LT (worstStart, -50.0);
    EXPECT_LT (worstStop, -50.0);
    EXPECT_LE (loudest, 0.5);
    EXPECT_GE (quietest, -0.5);
}

// An empty band: Low/Mid at or below Mono Maker empties the low band, Low/Mid at or
// above Mid/High the mid band; the empty band plays at the width of the band above,
// and Low/Mid glides to Mid/High, so the split is two bands and nothing faults.
TEST (WidthBands, AnEmptyBandPlaysAtTheWidthOfTheBandAbove)
{
    struct Case
    {
        float mono, lowMid, midHigh;
        bool lowEmpty, midEmpty;
        Widths widths, played;
    };
    const Case cases[] = {
        { 120.0f, 600.0f, 4000.0f, false, false, { 0.0f, 2.0f, 0.5f }, { 0.0f, 2.0f, 0.5f } },
        { 300.0f, 300.0f, 4000.0f, true, false, { 0.0f, 2.0f, 0.5f }, { 2.0f, 2.0f, 0.5f } },
        { 500.0f, 150.0f, 4000.0f, true, false, { 0.0f, 2.0f, 0.5f }, { 2.0f, 2.0f, 0.5f } },
        { 120.0f, 2000.0f, 2000.0f, false, true, { 0.0f, 2.0f, 0.5f }, { 0.0f, 0.5f, 0.5f } },
        { 120.0f, 3000.0f, 1000.0f, false, true, { 0.0f, 2.0f, 0.5f }, { 0.0f, 0.5f, 0.5f } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.mono << " " << c.lowMid << " " << c.midHigh);
        const auto empty = emptyBands (c.mono, c.lowMid, c.midHigh);
        EXPECT_EQ (empty.low, c.lowEmpty);
        EXPECT_EQ (empty.mid, c.midEmpty);
        EXPECT_EQ (bandWidthTargets (c.widths, empty), c.played);
    }

    // Low/Mid 3 kHz above Mid/High 1 kHz: two bands split at 1 kHz.
    BandEdges edges;
    edges.reset (fs, 3000.0, 1000.0, true);
    EXPECT_EQ (edges.lowMidOmega(), BandEdges::omegaOf (fs, 1000.0));
    const Widths played = bandWidthTargets ({ 0.0f, 2.0f, 1.0f }, emptyBands (120.0f, 3000.0f, 1000.0f));
    EXPECT_LT (toDb (std::abs (sideOverMid (250.0, played, 3000.0, 1000.0))), -24.0);
    EXPECT_NEAR (toDb (std::abs (sideOverMid (4000.0, played, 3000.0, 1000.0))), 0.0, 0.1);
}

// Where 16 kHz is out of reach of the rate, Mid/High stands at 0.45 x the rate.
TEST (WidthBands, SplitsStayBelowNyquist)
{
    for (double rate : { 8000.0, 22050.0, 32000.0, 44100.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        BandEdges edges;
        edges.reset (rate, 3000.0, 16000.0, true);
        EXPECT_EQ (edges.midHighOmega(), BandEdges::omegaOf (rate, std::min (16000.0, 0.45 * rate)));
        EXPECT_EQ (edges.lowMidOmega(), BandEdges::omegaOf (rate, std::min (3000.0, 0.45 * rate)));
        BandSplit split;
        split.setup (edges.lowMidOmega(), edges.midHighOmega());
        float peak = 0.0f;
        for (int i = 0; i < (int) rate; ++i)
        {
            const float x = i == 0 ? 1.0f : 0.0f;
            const auto b = split.processSample (x, x);
            for (int k = 0; k < numWidthBands; ++k)
            {
                ASSERT_TRUE (std::isfinite (b.side[k]));
                peak = std::max ({ peak, std::abs (b.side[k]), std::abs (b.mid[k]) });
            }
        }
        EXPECT_LT (peak, 2.0f);
    }
}

// The splits moved while a sine plays, through the chain, with the bands at their most
// different (0, 1, 0 and 1, 0, 1): no move, however fast, makes the output louder than
// the input by more than 0.5 dB, and mono material keeps its level within 0.5 dB (the
// bands sum to the pairs' all-pass while they move). Sines of a whole number of
// samples per period, so a window of one period measures their level exactly.
TEST (WidthBands, SplitMovesNeverBurst)
{
    double loudest = -100.0, quietestMono = 0.0;
    const Widths patterns[] = { { 0.0f, 1.0f, 0.0f }, { 1.0f, 0.0f, 1.0f } };
    for (const int edge : { 0, 1 })
        for (const auto& widths : patterns)
            for (const double sineHz : { 200.0, 1500.0, 4800.0, 12000.0 })
                for (const bool stereo : { false, true })
                    for (const auto& [from, to] : edge == 0 ? std::vector<std::pair<float, float>> { { 3000.0f, 150.0f }, { 150.0f, 3000.0f } }
                                                            : std::vector<std::pair<float, float>> { { 16000.0f, 1000.0f }, { 1000.0f, 16000.0f } })
                        for (const auto move : { moves::Move::jump, moves::Move::ramp10, moves::Move::drag })
                            for (const int block : move == moves::Move::jump ? std::vector<int> { 1, 4096 } : std::vector<int> { 256 })
                            {
                                const moves::Case c { fs, 1, sineHz, stereo, from, to, move, block };
                                const auto in = moves::input (c);
                                const auto param = edge == 0 ? Param::lowMidFreq : Param::midHighFreq;
                                auto inputs = params::defaults();
                                inputs[Param::lowWidth] = widths[0];
                                inputs[Param::midWidth] = widths[1];
                                inputs[Param::highWidth] = widths[2];
                                inputs[param] = from;
                                AnalysisFeed feed;
                                SignalChain chain (feed);
                                chain.prepare (fs, inputs);
                                const auto out = moves::render (c, in, [&] (float* l, float* r, int n, float value)
                                {
                                    inputs[param] = value;
                                    chain.process (l, r, n, inputs);
                                });
                                const auto e = excursion (in, out, sineHz);
                                const auto what = [&] { return testing::Message() << (edge == 0 ? "Low/Mid " : "Mid/High ") << widths[0] << " "
                                                                                  << widths[1] << " " << widths[2] << ", " << c.describe() << ": "
                                                                                  << e.loudestDb << " to " << e.quietestDb << " dB"; };
                                EXPECT_LE (e.loudestDb, 0.5) << what();
                                loudest = std::max (loudest, e.loudestDb);
                                if (! stereo)
                                {
                                    EXPECT_GE (e.quietestDb, -0.5) << what();
                                    quietestMono = std::min (quietestMono, e.quietestDb);
                                }
                            }
    std::printf ("[ bands ] split moves: at most %+.2f dB over the input, mono material down to %+.2f dB\n", loudest, quietestMono);
}

// With every band back at 1 and the guard off, the split glides out, fades out and
// stops, and the chain sounds again exactly as one that never left the neutral
// settings; an empty band's width changes nothing at all, bit for bit.
TEST (WidthBands, BackAtNeutralTheSoundIsTheEarlierOneBitForBit)
{
    const auto input = noise (2, 3 * (int) fs, 21);
    auto neutral = params::defaults();
    AnalysisFeed plainFeed, movedFeed;
    SignalChain plain (plainFeed), moved (movedFeed);
    plain.prepare (fs, neutral);
    moved.prepare (fs, neutral);
    auto a = input, b = input;
    for (int start = 0, block = 0; start < a.getNumSamples(); start += 480, ++block)
    {
        auto inputs = neutral;
        if (block >= 20 && block < 60) // 0.2 s to 0.6 s
        {
            inputs[Param::lowWidth] = 0.3f;
            inputs[Param::highWidth] = 1.7f;
            inputs[Param::lowMidFreq] = 900.0f;
        }
        plain.process (a.getWritePointer (0, start), a.getWritePointer (1, start), 480, neutral);
        moved.process (b.getWritePointer (0, start), b.getWritePointer (1, start), 480, inputs);
    }
    // The split stops at the latest 0.5 s after the widths are back: 30 ms of widths,
    // the glide out, the fade.
    const int from = (int) (1.1 * fs), n = a.getNumSamples() - from;
    EXPECT_FALSE (bitIdentical (a.getReadPointer (0, (int) (0.4 * fs)), b.getReadPointer (0, (int) (0.4 * fs)), 480));
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_TRUE (bitIdentical (a.getReadPointer (ch, from), b.getReadPointer (ch, from), n)) << ch;
    EXPECT_EQ (movedFeed.lowMidEdgeHz.load(), 0.0f);

    // Low/Mid at Mono Maker empties the low band: its width plays at the mid band's, 1.
    auto empty = neutral;
    empty[Param::monoFreq] = 300.0f;
    empty[Param::lowMidFreq] = 300.0f;
    auto widened = empty;
    widened[Param::lowWidth] = 0.0f;
    AnalysisFeed f1, f2;
    SignalChain one (f1), two (f2);
    one.prepare (fs, empty);
    two.prepare (fs, widened);
    auto c = input, d = input;
    for (int start = 0; start < c.getNumSamples(); start += 512)
    {
        const int len = std::min (512, c.getNumSamples() - start);
        one.process (c.getWritePointer (0, start), c.getWritePointer (1, start), len, empty);
        two.process (d.getWritePointer (0, start), d.getWritePointer (1, start), len, widened);
    }
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_TRUE (bitIdentical (c.getReadPointer (ch), d.getReadPointer (ch), c.getNumSamples())) << ch;
}

// A wide cymbal band no longer narrows a safe mid band: through the chain with the
// guard on, the high band's side (twice its mid) is held at its mid, while the mid band,
// whose side is a fifth of its mid, keeps its gain of exactly 1 throughout, and its side
// within 0.1 dB (the high band's skirt at 1.5 kHz, -34 dB, takes the high band's gain).
TEST (WidthBands, TheGuardHoldsEachBandWithinItsOwnMid)
{
    const int n = (int) fs;
    std::vector<float> l ((size_t) n), rr ((size_t) n);
    for (int i = 0; i < n; ++i)
    {
        const double t = i / fs;
        const double m = 0.2 * std::sin (twoPi * 1500.0 * t) + 0.1 * std::sin (twoPi * 9600.0 * t);
        const double s = 0.04 * std::sin (twoPi * 1500.0 * t + 0.7) + 0.2 * std::sin (twoPi * 9600.0 * t + 1.1);
        l[(size_t) i] = (float) (m + s);
        rr[(size_t) i] = (float) (m - s);
    }
    auto inputs = params::defaults();
    inputs[Param::monoGuard] = 1.0f;
    AnalysisFeed feed;
    SignalChain chain (feed);
    chain.prepare (fs, inputs);
    float lowestMidBand = 1.0f, lowestHighBand = 1.0f;
    for (int start = 0; start < n; start += 64)
    {
        chain.process (l.data() + start, rr.data() + start, 64, inputs);
        lowestMidBand = std::min (lowestMidBand, feed.bandGuardGain[1].load());
        lowestHighBand = std::min (lowestHighBand, feed.bandGuardGain[2].load());
        EXPECT_EQ (feed.guardGain.load(), std::min ({ feed.bandGuardGain[0].load(), feed.bandGuardGain[1].load(),
                                                      feed.bandGuardGain[2].load() }));
    }
    EXPECT_EQ (lowestMidBand, 1.0f);
    EXPECT_LT (lowestHighBand, 0.6f);

    // Each band's side over its mid in the second half second, from the output's own
    // components at 1.5 and 9.6 kHz.
    const int from = n / 2, count = n / 2;
    std::vector<float> mid ((size_t) count), side ((size_t) count);
    for (int i = 0; i < count; ++i)
    {
        mid[(size_t) i] = 0.5f * (l[(size_t) (from + i)] + rr[(size_t) (from + i)]);
        side[(size_t) i] = 0.5f * (l[(size_t) (from + i)] - rr[(size_t) (from + i)]);
    }
    const auto ratioDb = [&] (double hz)
    { return toDb (amplitudeAt (side.data(), count, hz, fs) / amplitudeAt (mid.data(), count, hz, fs)); };
    EXPECT_NEAR (ratioDb (1500.0), toDb (0.2), 0.1);
    EXPECT_NEAR (ratioDb (9600.0), 0.0, 0.3);
}
