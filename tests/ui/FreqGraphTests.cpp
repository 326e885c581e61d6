#include "Render.h"
#include "ui/FreqGraph.h"
#include "ui/Palette.h"
#include "ui/StereoAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace VTX;
using namespace VTX::test;

namespace
{
using H = FreqGraph::Handle;

juce::MouseEvent eventAt (juce::Component& c, float x, float downX)
{
    const juce::Point<float> position (x, 60.0f), down (downX, 60.0f);
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, {},
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &c, &c, now, down, now, 1, false);
}

FreqGraph::Settings settingsWith (float mono, float lowMid = 600.0f, float midHigh = 4000.0f,
                                  std::array<float, 3> widths = { 1.0f, 1.0f, 1.0f }, int slopeIndex = 1)
{
    FreqGraph::Settings s;
    s.monoFreq = mono;
    s.lowMidFreq = lowMid;
    s.midHighFreq = midHigh;
    s.bandWidths = widths;
    s.slopeIndex = slopeIndex;
    return s;
}

juce::Image graphImage (int w, int h, const FreqGraph::Settings& s)
{
    FreqGraph graph;
    graph.setSize (w, h);
    graph.setSettings (s);
    return render::component (graph);
}

juce::Image graphImage (int w, int h, float freq, int slopeIndex = 1)
{
    return graphImage (w, h, settingsWith (freq, 600.0f, 4000.0f, { 1.0f, 1.0f, 1.0f }, slopeIndex));
}

bool brightGold (juce::Colour c)
{
    return c.getRed() > 150 && c.getGreen() > 120 && c.getBlue() < 90;
}

// The empty band's mark (0xffff9f1a), told from the gold of Mono Maker and the air zone
// by its green.
bool amberish (juce::Colour c)
{
    return c.getRed() > 140 && c.getGreen() > c.getRed() / 2 && c.getGreen() < c.getRed() * 7 / 10 && c.getBlue() < 80;
}

// The calls a graph makes to its callbacks, as text.
struct Calls
{
    explicit Calls (FreqGraph& graph)
    {
        graph.onDragStart = [this] (H h) { log.push_back ("begin " + name (h)); };
        graph.onFreqChange = [this] (H h, float f) { log.push_back (name (h) + " " + std::to_string ((int) f)); };
        graph.onDragEnd = [this] (H h) { log.push_back ("end " + name (h)); };
        graph.onFreqTyped = [this] (H h, float f) { log.push_back ("typed " + name (h) + " " + std::to_string ((int) f)); };
    }
    static std::string name (H h) { return h == H::monoMaker ? "mono" : h == H::lowMid ? "lowMid" : "midHigh"; }
    std::vector<std::string> log;
};
} // namespace

TEST (FreqGraph, logAxisAndAirZoneIn352Pixels)
{
    const auto plot = FreqGraph::plotFor ({ 0.0f, 0.0f, 352.0f, 192.0f });
    EXPECT_FLOAT_EQ (plot.left, 16.0f);
    EXPECT_FLOAT_EQ (plot.right(), 336.0f);
    EXPECT_FLOAT_EQ (plot.top, 12.0f);
    EXPECT_FLOAT_EQ (plot.bottom(), 166.0f);
    EXPECT_NEAR (plot.airStart(), 271.78f, 0.01f);

    struct Case { float hertz, x; };
    for (const auto c : { Case { 20.0f, 16.0f }, Case { 200.0f, 122.67f }, Case { 2000.0f, 229.33f },
                          Case { 20000.0f, 336.0f }, Case { 5.0f, 16.0f }, Case { 40000.0f, 336.0f },
                          Case { std::nanf (""), 16.0f } })
    {
        EXPECT_NEAR (plot.xOf (c.hertz), c.x, 0.01f) << c.hertz;
        if (c.hertz >= 20.0f && c.hertz <= 20000.0f)
        {
            EXPECT_NEAR (plot.hertzAt (c.x), c.hertz, c.hertz * 1e-3f) << c.x;
        }
    }

    // +7 dB at the top (a band at width 2 is +6.02 dB), -36 dB at the bottom; the handles'
    // row where a split's two sides cross, at -6.02 dB.
    struct Level { float dB, y; };
    for (const auto c : { Level { 7.0f, 12.0f }, Level { 0.0f, 37.07f }, Level { -36.0f, 166.0f },
                          Level { -48.2f, 166.0f }, Level { 10.0f, 12.0f } })
        EXPECT_NEAR (plot.yOf (c.dB), c.y, 0.01f) << c.dB;
    EXPECT_NEAR (plot.handleY(), 58.63f, 0.01f);

    // Grid lines at the whole-pixel part of each x, and the air zone's tint from 271.78.
    const auto image = graphImage (352, 192, 120.0f);
    render::snapshot (image, "graph_352x192");
    const auto red = [&] (int x) { return image.getPixelAt (x, 13).getRed(); };
    for (const int x : { 16, 122, 229, 336 })
        EXPECT_GT (red (x), red (x + 2) + 10) << x;
    EXPECT_GT (red (273), red (268) + 6);
    EXPECT_GT (red (300), red (268) + 6);
    EXPECT_EQ (red (338), 0);
}

// A press or drag's value for each handle: the axis's inverse in whole hertz, within the
// handle's own range.
TEST (FreqGraph, pointerPositionToEachHandlesValue)
{
    const juce::Rectangle<float> bounds (0.0f, 0.0f, 352.0f, 192.0f);
    struct Case { float x; H handle; float hertz; };
    for (const auto c : { Case { 99.0f, H::monoMaker, 120.0f }, Case { 16.0f, H::monoMaker, 20.0f },
                          Case { 3.0f, H::monoMaker, 20.0f }, Case { -40.0f, H::monoMaker, 20.0f },
                          Case { 17.0f, H::monoMaker, 20.0f }, Case { 60.0f, H::monoMaker, 52.0f },
                          Case { 200.0f, H::monoMaker, 500.0f }, Case { 1000.0f, H::monoMaker, 500.0f },
                          Case { 16.0f, H::lowMid, 150.0f }, Case { 200.0f, H::lowMid, 1062.0f },
                          Case { 336.0f, H::lowMid, 3000.0f }, Case { 99.0f, H::midHigh, 1000.0f },
                          Case { 280.0f, H::midHigh, 5971.0f }, Case { 336.0f, H::midHigh, 16000.0f } })
        EXPECT_FLOAT_EQ (FreqGraph::frequencyAt (bounds, c.x, c.handle), c.hertz) << c.x << " " << (int) c.handle;

    // A graph too narrow for a plot still gives a value in range, never a NaN.
    for (const auto c : { Case { 5.0f, H::monoMaker, 20.0f }, Case { 16.0f, H::monoMaker, 20.0f },
                          Case { 25.0f, H::monoMaker, 500.0f }, Case { 25.0f, H::midHigh, 16000.0f } })
        EXPECT_FLOAT_EQ (FreqGraph::frequencyAt ({ 0.0f, 0.0f, 20.0f, 50.0f }, c.x, c.handle), c.hertz) << c.x;
}

// Which handle a press takes: the nearest of those that reach the pointer's frequency;
// on two handles at one spot, the drag's direction chooses.
TEST (FreqGraph, aPressTakesTheNearestHandleThatReachesIt)
{
    const juce::Rectangle<float> bounds (0.0f, 0.0f, 520.0f, 192.0f);
    const auto plot = FreqGraph::plotFor (bounds);
    struct Case { const char* what; FreqGraph::Settings settings; float hertz; H handle; std::optional<H> orUpper; };
    const Case cases[] = {
        { "below the crossover", settingsWith (120.0f), 50.0f, H::monoMaker, {} },
        { "nearer Low/Mid", settingsWith (120.0f), 300.0f, H::lowMid, {} },
        { "nearer Mono Maker", settingsWith (120.0f), 200.0f, H::monoMaker, {} },
        { "Low/Mid nearer, out of its reach", settingsWith (400.0f, 150.0f), 60.0f, H::monoMaker, {} },
        { "nearer Mid/High", settingsWith (120.0f), 2000.0f, H::midHigh, {} },
        { "above every range", settingsWith (120.0f), 19000.0f, H::midHigh, {} },
        { "Low/Mid out of the top of its range", settingsWith (120.0f, 2800.0f, 16000.0f), 5000.0f, H::midHigh, {} },
        { "Mono Maker on Low/Mid", settingsWith (300.0f, 300.0f), 310.0f, H::monoMaker, H::lowMid },
        { "the splits on one spot", settingsWith (120.0f, 2000.0f, 2000.0f), 2000.0f, H::lowMid, H::midHigh },
        { "crossed splits, Low/Mid above", settingsWith (120.0f, 2500.0f, 1500.0f), 2600.0f, H::lowMid, {} },
        { "crossed splits, Mid/High below", settingsWith (120.0f, 2500.0f, 1500.0f), 1400.0f, H::midHigh, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto press = FreqGraph::handleAt (bounds, c.settings, plot.xOf (c.hertz));
        EXPECT_EQ (press.handle, c.handle);
        EXPECT_EQ (press.orUpper, c.orUpper);
        if (c.orUpper)
        {
            EXPECT_EQ (press.pick (-3.0f), c.handle);
            EXPECT_EQ (press.pick (3.0f), *c.orUpper);
        }
    }
}

// Each drag is one gesture on the handle it took; a press on two handles waits for the
// drag's direction, and without a drag makes none; the picture follows the settings
// pushed in, not the mouse.
TEST (FreqGraph, eachDragIsOneGestureOnItsHandle)
{
    FreqGraph graph;
    graph.setSize (352, 192);
    const auto plot = FreqGraph::plotFor ({ 0.0f, 0.0f, 352.0f, 192.0f });
    const auto xOf = [&plot] (float hertz) { return plot.xOf (hertz); };

    {
        Calls calls (graph);
        graph.mouseDown (eventAt (graph, 99.0f, 99.0f));
        graph.mouseDrag (eventAt (graph, 200.0f, 99.0f));
        graph.mouseDrag (eventAt (graph, 10.0f, 99.0f));
        graph.mouseUp (eventAt (graph, 10.0f, 99.0f));
        EXPECT_EQ (calls.log, (std::vector<std::string> { "begin mono", "mono 120", "mono 500", "mono 20", "end mono" }));
        EXPECT_FLOAT_EQ (graph.settings().monoFreq, 120.0f);
    }
    {
        // Past Mono Maker and Mid/High alike: a handle passes the others.
        Calls calls (graph);
        graph.mouseDown (eventAt (graph, xOf (700.0f), xOf (700.0f)));
        graph.mouseDrag (eventAt (graph, xOf (5000.0f), xOf (700.0f)));
        graph.mouseDrag (eventAt (graph, xOf (100.0f), xOf (700.0f)));
        graph.mouseUp (eventAt (graph, xOf (100.0f), xOf (700.0f)));
        ASSERT_EQ (calls.log.size(), 5u);
        EXPECT_EQ (calls.log.front(), "begin lowMid");
        EXPECT_EQ (calls.log[2], "lowMid 3000");
        EXPECT_EQ (calls.log[3], "lowMid 150");
        EXPECT_EQ (calls.log.back(), "end lowMid");
    }

    graph.setSettings (settingsWith (120.0f, 2000.0f, 2000.0f));
    const float spot = xOf (2000.0f);
    for (const float dx : { -20.0f, 20.0f })
    {
        Calls calls (graph);
        graph.mouseDown (eventAt (graph, spot, spot));
        graph.mouseDrag (eventAt (graph, spot + 0.5f * dx / std::abs (dx), spot)); // not yet
        graph.mouseDrag (eventAt (graph, spot + dx, spot));
        graph.mouseUp (eventAt (graph, spot + dx, spot));
        const std::string taken = dx < 0.0f ? "lowMid" : "midHigh";
        ASSERT_EQ (calls.log.size(), 3u) << dx;
        EXPECT_EQ (calls.log.front(), "begin " + taken);
        EXPECT_EQ (calls.log.back(), "end " + taken);
    }
    {
        Calls calls (graph);
        graph.mouseDown (eventAt (graph, spot, spot));
        graph.mouseUp (eventAt (graph, spot, spot));
        EXPECT_TRUE (calls.log.empty());
    }

    FreqGraph unwired; // empty callbacks are skipped
    unwired.setSize (352, 192);
    unwired.mouseDown (eventAt (unwired, 99.0f, 99.0f));
    unwired.mouseDrag (eventAt (unwired, 150.0f, 99.0f));
    unwired.mouseUp (eventAt (unwired, 150.0f, 99.0f));
}

TEST (FreqGraph, readoutTextsAndBoxes)
{
    struct Text { H handle; float hertz; const char* text; };
    // The host's text for the value, step for step.
    for (const auto c : { Text { H::monoMaker, 120.0f, "120 Hz" }, Text { H::monoMaker, 37.5f, "37.5 Hz" },
                          Text { H::monoMaker, 42.3f, "42.5 Hz" }, Text { H::monoMaker, 120.4f, "120 Hz" },
                          Text { H::monoMaker, 281.504f, "280 Hz" }, Text { H::monoMaker, 499.6f, "500 Hz" },
                          Text { H::lowMid, 600.0f, "600 Hz" }, Text { H::lowMid, 1234.0f, "1235 Hz" },
                          Text { H::midHigh, 4000.0f, "4000 Hz" }, Text { H::midHigh, 16000.0f, "16000 Hz" } })
        EXPECT_EQ (FreqGraph::readoutText (c.handle, c.hertz), c.text) << c.hertz;

    // On the bottom row, centred on its handle where there is room; kept inside the plot
    // and 2 px apart in the handles' order along the axis, however close or crossed.
    const auto plot = FreqGraph::plotFor ({ 0.0f, 0.0f, 352.0f, 192.0f });
    struct Boxes { const char* what; FreqGraph::Settings s; std::array<float, 3> x; };
    const Boxes cases[] = {
        { "defaults", settingsWith (120.0f), { plot.xOf (120.0f) - 30.0f, plot.xOf (600.0f) - 30.0f, plot.xOf (4000.0f) - 30.0f } },
        { "the left edge", settingsWith (20.0f, 150.0f, 4000.0f), { 16.0f, plot.xOf (150.0f) - 30.0f, plot.xOf (4000.0f) - 30.0f } },
        { "the right edge", settingsWith (120.0f, 3000.0f, 16000.0f), { plot.xOf (120.0f) - 30.0f, 214.0f, 276.0f } },
        { "three on one spot", settingsWith (500.0f, 500.0f, 1000.0f), { 0.0f, 0.0f, 0.0f } },
        { "crossed splits", settingsWith (120.0f, 2500.0f, 2400.0f), { plot.xOf (120.0f) - 30.0f, 0.0f, 0.0f } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto boxes = FreqGraph::readoutBoxes (plot, c.s);
        std::array<int, 3> order { 0, 1, 2 };
        std::stable_sort (order.begin(), order.end(), [&] (int a, int b) {
            return plot.xOf (c.s.frequencyOf ((H) a)) < plot.xOf (c.s.frequencyOf ((H) b));
        });
        for (int i = 0; i < 3; ++i)
        {
            const auto& box = boxes[(size_t) i];
            EXPECT_FLOAT_EQ (box.getY(), 139.0f);
            EXPECT_FLOAT_EQ (box.getWidth(), 60.0f);
            EXPECT_FLOAT_EQ (box.getHeight(), 18.0f);
            EXPECT_GE (box.getX(), plot.left);
            EXPECT_LE (box.getRight(), plot.right());
            if (c.x[(size_t) i] > 0.0f)
            {
                EXPECT_NEAR (box.getX(), c.x[(size_t) i], 0.01f) << i;
            }
        }
        for (int k = 1; k < 3; ++k)
            EXPECT_GE (boxes[(size_t) order[(size_t) k]].getX(), boxes[(size_t) order[(size_t) k - 1]].getRight() + 2.0f - 1e-3f);
    }

    // Mono Maker's box at the plot's left edge, Mid/High's at its right edge: the outline
    // (gold, metal) on the edge, the text inside light.
    struct Edge { FreqGraph::Settings s; H handle; float x; int outlineRed; };
    for (const auto c : { Edge { settingsWith (20.0f), H::monoMaker, 16.0f, 200 },
                          Edge { settingsWith (120.0f, 600.0f, 16000.0f), H::midHigh, 276.0f, 120 } })
    {
        SCOPED_TRACE ((int) c.handle);
        const auto image = graphImage (352, 192, c.s);
        const auto box = FreqGraph::readoutBoxes (plot, c.s)[(size_t) c.handle];
        EXPECT_FLOAT_EQ (box.getX(), c.x);
        const int edge = c.handle == H::monoMaker ? (int) box.getX() : (int) box.getRight() - 1;
        EXPECT_GT (image.getPixelAt (edge, 148).getRed(), c.outlineRed);
        EXPECT_LT (image.getPixelAt (c.handle == H::monoMaker ? edge + 3 : edge - 3, 148).getRed(), 60);
        EXPECT_GT (render::count (image, { (int) box.getX() + 4, 142, 52, 12 }, [] (juce::Colour p) { return p.getBlue() > 150; }), 10);
    }
}

// A click on a readout opens its box for a typed value, read by the parameter's own rule
// and kept to its range; a text without a value sets nothing.
TEST (FreqGraph, readoutsTakeTypedValues)
{
    FreqGraph graph;
    graph.setSize (520, 192);
    graph.setSettings (settingsWith (120.0f, 600.0f, 4000.0f));
    Calls calls (graph);
    struct Case { H handle; const char* typed; const char* heard; };
    const Case cases[] = {
        { H::lowMid, "1500", "typed lowMid 1500" }, { H::midHigh, "8000 Hz", "typed midHigh 8000" },
        { H::midHigh, "50000", "typed midHigh 16000" }, { H::monoMaker, "87", "typed mono 87" },
        { H::lowMid, "abc", nullptr }, { H::lowMid, "", nullptr },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        auto& box = graph.readout (c.handle);
        EXPECT_TRUE (box.isEditableOnSingleClick());
        const auto boxes = FreqGraph::readoutBoxes (FreqGraph::plotFor (graph.getLocalBounds().toFloat()), graph.settings());
        EXPECT_EQ (box.getBounds(), boxes[(size_t) c.handle].getSmallestIntegerContainer());
        box.showEditor();
        auto* field = box.getCurrentTextEditor();
        ASSERT_NE (field, nullptr);
        // The field opens on the value's text.
        EXPECT_EQ (field->getText(), FreqGraph::readoutText (c.handle, graph.settings().frequencyOf (c.handle)));
        field->setText (c.typed, false);
        box.hideEditor (false);
        if (c.heard == nullptr)
        {
            EXPECT_TRUE (calls.log.empty());
        }
        else
        {
            ASSERT_EQ (calls.log.size(), 1u);
            EXPECT_EQ (calls.log.back(), c.heard);
        }
        calls.log.clear();
        EXPECT_TRUE (box.getText().isEmpty());
    }
}

TEST (FreqGraph, monoLabelOnlyWithRoomLeftOfTheCrossover)
{
    // Tall enough that the curves stay clear of the label row (rows 16 to 32).
    struct Case { float hertz; bool shown; };
    for (const auto c : { Case { 66.0f, false }, Case { 68.0f, true }, Case { 120.0f, true }, Case { 20.0f, false } })
    {
        const auto image = graphImage (352, 400, c.hertz);
        const int xc = (int) FreqGraph::plotFor ({ 0.0f, 0.0f, 352.0f, 400.0f }).xOf (c.hertz);
        const int labelPixels = render::count (image, { 17, 16, juce::jmax (xc - 19, 0), 16 }, brightGold);
        EXPECT_EQ (labelPixels > 10, c.shown) << c.hertz;
    }
}

TEST (FreqGraph, bandShapes)
{
    struct Case { float f, fc; int slope; float low, high; };
    for (const auto c : { Case { 120.0f, 120.0f, 1, 0.5f, 0.5f }, Case { 120.0f, 120.0f, 2, 0.5f, 0.5f },
                          Case { 240.0f, 120.0f, 0, 0.2f, 0.8f },              // 12 dB/oct: r = 4
                          Case { 200.0f, 100.0f, 2, 1.0f / 257.0f, 256.0f / 257.0f },
                          Case { 200.0f, 100.0f, 7, 1.0f / 257.0f, 256.0f / 257.0f }, // other indices: 48 dB/oct
                          Case { 50.0f, 100.0f, 1, 16.0f / 17.0f, 1.0f / 17.0f },
                          Case { 100.0f, 5.0f, 1, 1.0f / 626.0f, 625.0f / 626.0f } }) // a crossover below 20 Hz counts as 20
    {
        EXPECT_NEAR (FreqGraph::lowBand (c.f, c.fc, c.slope), c.low, 1e-6f) << c.f << " " << c.fc << " " << c.slope;
        EXPECT_NEAR (FreqGraph::highBand (c.f, c.fc, c.slope), c.high, 1e-6f) << c.f << " " << c.fc << " " << c.slope;
    }

    // At 48 dB/oct and 100 Hz the low band at 200 Hz (-48.2 dB) lies on the bottom edge;
    // the low line runs gold at 0 dB on the left, the high line in metal on the right.
    const auto image = graphImage (352, 192, 100.0f, 2);
    render::snapshot (image, "graph_352x192_48dB_100Hz");
    const auto plot = FreqGraph::plotFor ({ 0.0f, 0.0f, 352.0f, 192.0f });
    EXPECT_TRUE (brightGold (image.getPixelAt (30, (int) plot.yOf (0.0f))));
    EXPECT_TRUE (brightGold (image.getPixelAt ((int) plot.xOf (200.0f), 165)));
    for (const int x : { 200, 300, 333 }) // the pinned run reaches the right edge
        EXPECT_TRUE (brightGold (image.getPixelAt (x, 165))) << x;
    EXPECT_FALSE (brightGold (image.getPixelAt (340, 165)));
    const auto high = image.getPixelAt (320, (int) plot.yOf (0.0f));
    EXPECT_TRUE (render::greyish (high) && high.getRed() > 120) << high.toDisplayString (true);
}

// The wide band's level is Mono Maker's high band where the widths are 1, each band's
// width inside it, and an empty band's that of the band above.
TEST (FreqGraph, theWideLevelFollowsEachBandsWidth)
{
    const auto neutral = settingsWith (120.0f);
    for (const float f : { 30.0f, 120.0f, 600.0f, 4000.0f, 15000.0f })
        EXPECT_NEAR (FreqGraph::wideLevel (f, neutral), FreqGraph::highBand (f, 120.0f, 1), 1e-6f) << f;

    struct Case { const char* what; FreqGraph::Settings s; float f, level; };
    const Case cases[] = {
        { "inside the low band", settingsWith (60.0f, 1000.0f, 8000.0f, { 0.5f, 1.0f, 2.0f }), 250.0f, 0.5f },
        { "inside the mid band", settingsWith (60.0f, 500.0f, 10000.0f, { 0.5f, 1.5f, 2.0f }), 2200.0f, 1.5f },
        { "inside the high band", settingsWith (60.0f, 600.0f, 1000.0f, { 0.5f, 1.0f, 2.0f }), 12000.0f, 2.0f },
        { "a band at 0", settingsWith (60.0f, 600.0f, 1000.0f, { 1.0f, 1.0f, 0.0f }), 15000.0f, 0.0f },
        { "the low band empty: the mid band's", settingsWith (400.0f, 200.0f, 10000.0f, { 0.0f, 1.5f, 1.0f }), 1600.0f, 1.5f },
        { "the mid band empty: the high band's", settingsWith (60.0f, 3000.0f, 1000.0f, { 1.0f, 0.0f, 2.0f }), 5000.0f, 2.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (FreqGraph::wideLevel (c.f, c.s), c.level, 0.03f * juce::jmax (c.level, 1.0f)) << c.what;
}

// The bands as the sound plays them: each band's edges, the empty one by the sound's rule.
TEST (FreqGraph, bandsAsTheSoundPlaysThem)
{
    struct Case { const char* what; FreqGraph::Settings s; std::array<float, 3> from, to; std::optional<int> empty; };
    const Case cases[] = {
        { "defaults", settingsWith (120.0f), { 120.0f, 600.0f, 4000.0f }, { 600.0f, 4000.0f, 20000.0f }, {} },
        { "Low/Mid on Mono Maker", settingsWith (300.0f, 300.0f), { 300.0f, 300.0f, 4000.0f }, { 300.0f, 4000.0f, 20000.0f }, 0 },
        { "Low/Mid below Mono Maker", settingsWith (400.0f, 200.0f), { 400.0f, 400.0f, 4000.0f }, { 400.0f, 4000.0f, 20000.0f }, 0 },
        { "Low/Mid on Mid/High", settingsWith (120.0f, 2000.0f, 2000.0f), { 120.0f, 2000.0f, 2000.0f }, { 2000.0f, 2000.0f, 20000.0f }, 1 },
        { "Low/Mid above Mid/High", settingsWith (120.0f, 2500.0f, 1500.0f), { 120.0f, 1500.0f, 1500.0f }, { 1500.0f, 1500.0f, 20000.0f }, 1 },
        { "just apart", settingsWith (299.0f, 300.0f, 1000.0f), { 299.0f, 300.0f, 1000.0f }, { 300.0f, 1000.0f, 20000.0f }, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto b = FreqGraph::bandsOf (c.s);
        for (size_t i = 0; i < 3; ++i)
        {
            EXPECT_FLOAT_EQ (b.from[i], c.from[i]) << i;
            EXPECT_FLOAT_EQ (b.to[i], c.to[i]) << i;
        }
        EXPECT_EQ (b.emptyBand(), c.empty);
    }
}

// In the picture: each band's wide line at its width's level (0 dB at 1, +6 dB at 2), the
// bands shaded in turn; an empty band unshaded, its split's handle, readout and name in
// amber; no amber where no band is empty.
TEST (FreqGraph, eachBandShowsItsWidthAndAnEmptyBandIsMarked)
{
    const juce::Rectangle<float> bounds (0.0f, 0.0f, 520.0f, 192.0f);
    const auto plot = FreqGraph::plotFor (bounds);
    const auto wide = settingsWith (60.0f, 500.0f, 5000.0f, { 0.5f, 1.0f, 2.0f });
    const auto image = graphImage (520, 192, wide);
    render::snapshot (image, "graph_bands");

    // The brightest grey pixel of a column, off the row of the bands' names, is the wide line.
    const int nameRow = (int) plot.yOf (0.0f) + 4;
    const auto lineRow = [&image, &plot, nameRow] (float hertz) {
        const int x = (int) plot.xOf (hertz);
        int best = -1, bestLevel = 0;
        for (int y = (int) plot.top; y < (int) plot.bottom(); ++y)
        {
            if (y >= nameRow && y < nameRow + 14)
                continue;
            const auto c = image.getPixelAt (x, y);
            if (render::greyish (c) && c.getRed() > bestLevel)
            {
                best = y;
                bestLevel = c.getRed();
            }
        }
        return best;
    };
    struct Level { float hertz, dB; };
    for (const auto c : { Level { 180.0f, -6.02f }, Level { 1500.0f, 0.0f }, Level { 14000.0f, 6.02f } })
        EXPECT_NEAR (lineRow (c.hertz), plot.yOf (c.dB), 2.0f) << c.hertz;

    // Neighbouring bands in two shades, low against the plot below Mono Maker's fill.
    const auto brightness = [&image, &plot] (float hertz) { return image.getPixelAt ((int) plot.xOf (hertz), (int) plot.yOf (-18.0f)).getBrightness(); };
    EXPECT_GT (std::abs (brightness (300.0f) - brightness (1500.0f)), 0.01f);
    EXPECT_EQ (render::count (image, image.getBounds(), amberish), 0);

    // The mid band empty: its split's handle and readout and the band's name in amber.
    const auto crossed = settingsWith (120.0f, 2500.0f, 1500.0f);
    const auto marked = graphImage (520, 192, crossed);
    render::snapshot (marked, "graph_mid_empty");
    const int x = (int) plot.xOf (2500.0f), y = (int) plot.handleY();
    EXPECT_GT (render::count (marked, { x - 6, y - 6, 13, 13 }, amberish), 12);
    EXPECT_LT (render::count (marked, { x - 1, y - 1, 3, 3 }, amberish), 9); // hollow
    const auto box = FreqGraph::readoutBoxes (plot, crossed)[(size_t) H::lowMid].toNearestInt();
    EXPECT_GT (render::count (marked, box, amberish), 40);
    EXPECT_GT (render::count (marked, { x - 40, nameRow, 80, 14 }, amberish), 20);
    // Where the mid band stood (between the crossed splits) the high band is shaded.
    const auto crossedShade = marked.getPixelAt ((int) plot.xOf (1800.0f), (int) plot.yOf (-18.0f)).getBrightness();
    EXPECT_NEAR (crossedShade, marked.getPixelAt ((int) plot.xOf (3000.0f), (int) plot.yOf (-18.0f)).getBrightness(), 0.004f);
}
