// The MONO readout, the Mono Guard's readout and the width trace, in the rendered window
// with material played through the processor.
#include "EditorFixture.h"
#include "../ui/Render.h"

#include "ui/FreqGraph.h"
#include "ui/Palette.h"
#include "ui/ScopeView.h"
#include "ui/StereoAnalysis.h"

#include <gtest/gtest.h>

using namespace VTX;
using namespace VTX::test;

namespace
{
// Stereo material from its mid and side: L = m + s, R = m - s. The side is white
// noise of `sideAmount` times the mid's level, high-passed at `sideAboveHz` (two
// second-order sections) when that is above 0.
struct Material
{
    float mid = 0.2f, sideAmount = 1.0f, sideAboveHz = 0.0f;
    bool antiPhase = false; // R = -L instead

    void play (WidenerProcessor& p, double seconds, int seed = 9) const
    {
        const double rate = 48000.0;
        p.prepareToPlay (rate, 512);
        juce::Random random (seed);
        juce::IIRFilter h1, h2;
        h1.setCoefficients (juce::IIRCoefficients::makeHighPass (rate, sideAboveHz > 0.0f ? sideAboveHz : 20.0f));
        h2.setCoefficients (juce::IIRCoefficients::makeHighPass (rate, sideAboveHz > 0.0f ? sideAboveHz : 20.0f));
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        for (int done = 0; done < (int) (seconds * rate); done += 512)
        {
            for (int i = 0; i < 512; ++i)
            {
                const float m = mid * (random.nextFloat() * 2.0f - 1.0f);
                float s = sideAmount * mid * (random.nextFloat() * 2.0f - 1.0f);
                if (sideAboveHz > 0.0f)
                    s = h2.processSingleSampleRaw (h1.processSingleSampleRaw (s));
                buffer.setSample (0, i, antiPhase ? m : m + s);
                buffer.setSample (1, i, antiPhase ? -m : m - s);
            }
            p.processBlock (buffer, midi);
        }
    }
};

bool bluish (juce::Colour c)
{
    return c.getBlue() > c.getRed() + 15 && c.getBlue() >= c.getGreen();
}

// How close a pixel is to a colour, in the largest channel difference.
int distance (juce::Colour a, juce::Colour b)
{
    return std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()) });
}

// Pixels of the area within 40 of the colour, in each channel.
int pixelsNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    return render::count (image, area, [colour] (juce::Colour c) { return distance (c, colour) < 40; });
}

void feedBlock (AnalysisFeed& feed, const std::vector<float>& l, const std::vector<float>& r)
{
    feed.writeBlock (l.data(), r.data(), (int) l.size(), feed.startBlock());
}
} // namespace

// The readout's arithmetic on known signals, through a feed as the audio thread writes it.
TEST (MonoReadout, IdenticalUncorrelatedAntiPhaseAndSilence)
{
    struct Case
    {
        const char* what;
        float sideSign; // R = sign x L, or independent noise for 0
        float expected;
        const char* text;
    };
    const juce::String minus = juce::String::charToString ((juce::juce_wchar) 0x2212);
    const Case cases[] = { { "identical", 1.0f, 0.0f, "MONO 0.0 dB" },
                           { "uncorrelated", 0.0f, -3.0103f, "MONO -3.0 dB" },
                           { "anti-phase", -1.0f, -1000.0f, "MONO < -20 dB" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        AnalysisFeed feed;
        feed.prepare (48000.0);
        StereoAnalysis analysis (feed);
        juce::Random random (4);
        for (int block = 0; block < 60; ++block)
        {
            std::vector<float> l (512), r (512);
            for (int i = 0; i < 512; ++i)
            {
                l[(size_t) i] = random.nextFloat() - 0.5f;
                r[(size_t) i] = c.sideSign != 0.0f ? c.sideSign * l[(size_t) i] : random.nextFloat() - 0.5f;
            }
            feedBlock (feed, l, r);
            if (block % 3 == 2)
                analysis.update();
        }
        ASSERT_TRUE (analysis.monoLossDb().has_value());
        if (c.expected > -100.0f)
            EXPECT_NEAR (*analysis.monoLossDb(), c.expected, 0.1f);
        else
            EXPECT_LT (*analysis.monoLossDb(), -20.0f);
        EXPECT_EQ (StereoAnalysis::monoText (analysis.monoLossDb()), juce::String (c.text).replace ("-", minus));
    }

    // Silence: a dash, also after sound once the 300 ms have passed.
    AnalysisFeed feed;
    feed.prepare (48000.0);
    StereoAnalysis analysis (feed);
    EXPECT_FALSE (analysis.update()); // nothing written yet
    std::vector<float> loud (4800, 0.3f), quiet (4800, 0.0f);
    feedBlock (feed, loud, loud);
    analysis.update();
    EXPECT_TRUE (analysis.monoLossDb().has_value());
    for (int i = 0; i < 4; ++i)
    {
        feedBlock (feed, quiet, quiet);
        analysis.update();
    }
    EXPECT_FALSE (analysis.monoLossDb().has_value());
    EXPECT_EQ (StereoAnalysis::monoText (std::nullopt), "MONO " + juce::String::charToString ((juce::juce_wchar) 0x2014));

    EXPECT_EQ (StereoAnalysis::monoColour (-2.9f), Col::text);
    EXPECT_EQ (StereoAnalysis::monoColour (-4.0f), StereoAnalysis::amber);
    EXPECT_EQ (StereoAnalysis::monoColour (-7.0f), StereoAnalysis::red);
    EXPECT_EQ (StereoAnalysis::monoColour (std::nullopt), Col::text);
}

// The band the readout names: the one that loses the most, once it loses 1 dB more than
// the whole output, kept while 0.5 dB more, replaced by one that loses 0.5 dB more still.
TEST (MonoReadout, NamesTheBandThatLosesClearlyMore)
{
    using Losses = std::array<std::optional<float>, 3>;
    constexpr float none = 99.0f; // a band that does not count
    struct Case { const char* what; float whole; std::array<float, 3> bands; std::optional<int> named, expected; };
    const Case cases[] = {
        { "all alike", -1.0f, { -1.2f, -1.5f, -1.8f }, {}, {} },
        { "one clearly worse", -1.0f, { -1.2f, -1.5f, -2.5f }, {}, 2 },
        { "kept while 0.5 dB worse", -1.0f, { -1.2f, -1.5f, -1.6f }, 2, 2 },
        { "let go within 0.5 dB", -1.0f, { -1.2f, -1.3f, -1.4f }, 2, {} },
        { "not replaced by one a little worse", -1.0f, { -1.2f, -4.3f, -4.0f }, 2, 2 },
        { "replaced by one 0.5 dB worse", -1.0f, { -1.2f, -4.6f, -4.0f }, 2, 1 },
        { "the named band no longer counts", -1.0f, { -3.0f, -1.0f, none }, 2, 0 },
        { "no band counts", -3.0f, { none, none, none }, 1, {} },
        { "side only", -0.5f, { -1.0f, -std::numeric_limits<float>::infinity(), -1.0f }, {}, 1 },
        { "anti-phase everywhere", -std::numeric_limits<float>::infinity(),
          { -std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), none }, {}, {} },
    };
    for (const auto& c : cases)
    {
        Losses losses;
        for (size_t b = 0; b < 3; ++b)
            if (c.bands[b] != none)
                losses[b] = c.bands[b];
        EXPECT_EQ (StereoAnalysis::bandToName (c.whole, losses, c.named), c.expected) << c.what;
    }
    EXPECT_EQ (StereoAnalysis::monoName ({}), "MONO");
    EXPECT_EQ (StereoAnalysis::monoName (2), "MONO HIGH");
}

// Through a feed: mid mostly at 200 Hz, side only between 6 and 9 kHz, where it is the
// high band's, or the mid band's once Mid/High stands above it; an empty band says
// nothing; noise whose mid and side are alike everywhere names no band.
TEST (MonoReadout, SpeaksOfTheBandThatFoldsWorst)
{
    struct Case { const char* what; float monoHz, lowMidHz, midHighHz; bool sideEverywhere; std::optional<int> named; };
    const Case cases[] = {
        { "side in the high band", 120.0f, 600.0f, 4000.0f, false, 2 },
        { "side in the mid band", 120.0f, 600.0f, 12000.0f, false, 1 },
        { "the mid band empty, side above it", 120.0f, 3000.0f, 2000.0f, false, 2 },
        { "alike everywhere", 120.0f, 600.0f, 4000.0f, true, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        AnalysisFeed feed;
        feed.prepare (48000.0);
        StereoAnalysis analysis (feed);
        analysis.setBandEdges (c.monoHz, c.lowMidHz, c.midHighHz);
        juce::Random random (6);
        juce::IIRFilter filters[4];
        for (int k = 0; k < 4; ++k)
            filters[k].setCoefficients (k < 2 ? juce::IIRCoefficients::makeHighPass (48000.0, 6000.0)
                                              : juce::IIRCoefficients::makeLowPass (48000.0, 9000.0));
        int n = 0;
        for (int block = 0; block < 30; ++block)
        {
            std::vector<float> l (1600), r (1600);
            for (size_t i = 0; i < l.size(); ++i, ++n)
            {
                const float m = c.sideEverywhere ? 0.2f * (random.nextFloat() - 0.5f)
                                                 : 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 200.0 * n / 48000.0)
                                                       + 0.05f * (random.nextFloat() - 0.5f);
                float s = 0.2f * (random.nextFloat() - 0.5f);
                if (! c.sideEverywhere)
                    for (auto& f : filters)
                        s = f.processSingleSampleRaw (s);
                l[i] = m + s;
                r[i] = m - s;
            }
            feedBlock (feed, l, r);
            analysis.update();
        }
        const auto reading = analysis.monoReading();
        ASSERT_TRUE (reading.lossDb && analysis.monoLossDb());
        EXPECT_EQ (reading.band, c.named);
        if (c.named)
        {
            EXPECT_LT (*reading.lossDb, *analysis.monoLossDb() - 1.0f);
            EXPECT_EQ (reading.lossDb, analysis.bandLossDb (*c.named));
        }
        else
        {
            EXPECT_EQ (reading.lossDb, analysis.monoLossDb());
        }
        EXPECT_EQ (analysis.bandLossDb (1).has_value(), c.lowMidHz < c.midHighHz);
    }

    // A sine at 300 Hz: the mid and high bands are silent and say nothing.
    AnalysisFeed feed;
    feed.prepare (48000.0);
    StereoAnalysis analysis (feed);
    for (int block = 0; block < 12; ++block)
    {
        std::vector<float> l (1600), r (1600);
        for (size_t i = 0; i < l.size(); ++i)
            l[i] = r[i] = 0.3f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 300.0 * (double) (block * 1600 + (int) i) / 48000.0);
        feedBlock (feed, l, r);
        analysis.update();
    }
    EXPECT_TRUE (analysis.bandLossDb (0).has_value());
    EXPECT_FALSE (analysis.bandLossDb (1).has_value());
    EXPECT_FALSE (analysis.bandLossDb (2).has_value());
}

// GUARD names the band the guard holds most, by the feed's readouts per band.
TEST (GuardReadout, NamesTheBandHeldMost)
{
    struct Case { const char* what; std::array<float, 3> gains; std::optional<int> band; const char* name; };
    const Case cases[] = {
        { "not acting", { 1.0f, 1.0f, 1.0f }, {}, "GUARD" },
        { "the mid band", { 1.0f, 0.5f, 0.7f }, 1, "GUARD MID" },
        { "two alike: the lower", { 0.8f, 1.0f, 0.8f }, 0, "GUARD LOW" },
        { "the high band, fully", { 1.0f, 1.0f, 0.0f }, 2, "GUARD HIGH" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        AnalysisFeed feed;
        feed.prepare (48000.0);
        StereoAnalysis analysis (feed);
        for (size_t b = 0; b < 3; ++b)
            feed.bandGuardGain[b].store (c.gains[b]);
        feed.guardGain.store (*std::min_element (c.gains.begin(), c.gains.end()));
        EXPECT_EQ (analysis.update(), c.band.has_value());
        EXPECT_EQ (analysis.guardBand(), c.band);
        EXPECT_EQ (StereoAnalysis::guardName (analysis.guardBand()), c.name);
        EXPECT_EQ (StereoAnalysis::guardText (analysis.guardDb()).isNotEmpty(), c.band.has_value());
    }
}

// The readout's colours in the rendered window: the panel's text for identical
// channels, amber between -3 and -6 dB, red below; and GUARD while the guard acts.
TEST_F (EditorFixture, MonoReadoutColoursInTheWindow)
{
    struct Case
    {
        const char* what;
        Material material;
        juce::Colour colour;
    };
    const Case cases[] = {
        { "identical", { 0.3f, 0.0f }, Col::text },
        { "side 1.35 x mid", { 0.2f, 1.35f }, StereoAnalysis::amber },
        { "anti-phase", { 0.3f, 0.0f, 0.0f, true }, StereoAnalysis::red },
    };
    auto& scope = child<ScopeView> ("scopeView");
    const auto monoBox = editor->getLocalArea (&scope, ScopeView::layoutFor (scope.getLocalBounds().toFloat()).monoBox.toNearestInt());
    const auto guardBox = editor->getLocalArea (&scope, ScopeView::layoutFor (scope.getLocalBounds().toFloat()).guardBox.toNearestInt());
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.material.play (*processor, 0.5);
        editor->timerCallback();
        const auto image = renderWindow (*editor);
        writePng (image, testOutputFolder().getChildFile (juce::String ("mono-readout-") + juce::String (c.what).replace (" ", "-") + ".png"));
        EXPECT_GT (pixelsNear (image, monoBox, c.colour), 12);
        for (auto other : { Col::text, StereoAnalysis::amber, StereoAnalysis::red })
        {
            if (other != c.colour)
            {
                EXPECT_LT (pixelsNear (image, monoBox, other), 4);
            }
        }
        EXPECT_EQ (pixelsNear (image, guardBox, Col::gold), 0); // the guard is off
    }

    // The guard on, side twice the mid at Width 2: the readout says so, in gold.
    setParameter ("width", 2.0f);
    setParameter ("monoGuard", 1.0f);
    Material { 0.1f, 2.0f }.play (*processor, 0.5);
    editor->timerCallback();
    EXPECT_LT (scope.guardDb, -6.0f);
    EXPECT_TRUE (StereoAnalysis::guardText (scope.guardDb).startsWith ("GUARD "));
    // It holds the fold-down to about -3 dB.
    ASSERT_TRUE (scope.monoLossDb.has_value());
    EXPECT_NEAR (*scope.monoLossDb, -3.0f, 0.3f);
    const auto image = renderWindow (*editor);
    writePng (image, testOutputFolder().getChildFile ("mono-readout-guard.png"));
    EXPECT_GT (pixelsNear (image, guardBox, Col::gold), 12);
}

// Side only above 1 kHz: the trace lies low below it and rises above it, in the
// rendered window, at 100 % and 200 %.
TEST_F (EditorFixture, WidthTraceShowsWhereTheSideIs)
{
    Material { 0.2f, 1.5f, 1000.0f }.play (*processor, 0.6);
    editor->timerCallback();

    auto& graph = child<FreqGraph> ("freqGraph");
    const auto& share = graph.sideShare;
    for (int k = 0; k < StereoAnalysis::numBands; ++k)
    {
        const float f = StereoAnalysis::bandCentre (k);
        SCOPED_TRACE (f);
        ASSERT_GE (share[(size_t) k], 0.0f);
        if (f < 400.0f)
        {
            EXPECT_LT (share[(size_t) k], 0.02f);
        }
        if (f > 2500.0f)
        {
            EXPECT_GT (share[(size_t) k], 0.4f);
        }
    }

    for (float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        editor->chooseWindowScale (scale);
        const auto image = renderWindow (*editor);
        writePng (image, testOutputFolder().getChildFile (scale == 1.0f ? "width-trace.png" : "width-trace-200.png"));

        // In the window's pixels: the upper 60 % of the plot between 30 and 300 Hz holds
        // no trace; between 2.5 and 10 kHz it does.
        const auto plot = FreqGraph::plotFor (graph.getLocalBounds().toFloat());
        auto columns = [&] (float lowHz, float highHz) {
            const juce::Rectangle<float> area (plot.xOf (lowHz), plot.top + 0.1f * plot.height, plot.xOf (highHz) - plot.xOf (lowHz),
                                               0.3f * plot.height);
            return editor->getLocalArea (&graph, area).toNearestInt(); // through the canvas's scaling
        };
        const auto low = columns (30.0f, 300.0f), high = columns (2500.0f, 10000.0f);
        const int lowCount = render::count (image, low, bluish), highCount = render::count (image, high, bluish);
        std::printf ("[ trace ] %.0f %%: trace pixels in the upper plot, 30-300 Hz %d of %d, 2.5-10 kHz %d of %d\n",
                     scale * 100.0f, lowCount, low.getWidth() * low.getHeight(), highCount, high.getWidth() * high.getHeight());
        EXPECT_EQ (lowCount, 0);
        EXPECT_GT (highCount, high.getWidth() * high.getHeight() / 20);
    }
}
