#include "Render.h"
#include "ui/FreqGraph.h"
#include "ui/Palette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace VTX;
using namespace VTX::test;

namespace
{
juce::MouseEvent eventAt (juce::Component& c, float x)
{
    const juce::Point<float> position (x, 60.0f);
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, {},
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &c, &c, now, position, now, 1, false);
}

juce::Image graphImage (int w, int h, float freq, int slopeIndex = 1)
{
    FreqGraph graph;
    graph.setSize (w, h);
    graph.freq = freq;
    graph.slopeIndex = slopeIndex;
    return render::component (graph);
}

bool brightGold (juce::Colour c)
{
    return c.getRed() > 150 && c.getGreen() > 120 && c.getBlue() < 90;
}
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
        EXPECT_NEAR (plot.xOf (c.hertz), c.x, 0.01f) << c.hertz;

    struct Level { float dB, y; };
    for (const auto c : { Level { 3.0f, 12.0f }, Level { -36.0f, 166.0f }, Level { -48.2f, 166.0f }, Level { 10.0f, 12.0f } })
        EXPECT_NEAR (plot.yOf (c.dB), c.y, 0.01f) << c.dB;

    // Grid lines at the whole-pixel part of each x, and the air zone's tint from 271.78.
    const auto image = graphImage (352, 192, 120.0f);
    render::snapshot (image, "graph_352x192");
    const auto red = [&] (int x) { return image.getPixelAt (x, 13).getRed(); };
    for (const int x : { 16, 122, 229, 336 })
        EXPECT_GT (red (x), red (x + 2) + 10) << x;
    EXPECT_EQ (red (270), 0);
    EXPECT_GT (red (273), 8);
    EXPECT_GT (red (300), 8);
    EXPECT_EQ (red (338), 0);
}

TEST (FreqGraph, clickPositionToCrossover)
{
    const juce::Rectangle<float> bounds (0.0f, 0.0f, 352.0f, 192.0f);
    struct Case { float x, hertz; };
    for (const auto c : { Case { 99.0f, 120.0f }, Case { 16.0f, 20.0f }, Case { 3.0f, 20.0f }, Case { -40.0f, 20.0f },
                          Case { 17.0f, 20.0f }, Case { 60.0f, 52.0f }, Case { 200.0f, 500.0f }, Case { 1000.0f, 500.0f } })
        EXPECT_FLOAT_EQ (FreqGraph::frequencyAt (bounds, c.x), c.hertz) << c.x;

    // A graph too narrow for a plot still gives a value in range, never a NaN.
    for (const auto c : { Case { 5.0f, 20.0f }, Case { 16.0f, 20.0f }, Case { 25.0f, 500.0f } })
        EXPECT_FLOAT_EQ (FreqGraph::frequencyAt ({ 0.0f, 0.0f, 20.0f, 50.0f }, c.x), c.hertz) << c.x;
}

TEST (FreqGraph, oneDragIsOneGesture)
{
    FreqGraph graph;
    graph.setSize (352, 192);
    std::vector<std::string> calls;
    graph.onDragStart = [&] { calls.push_back ("begin"); };
    graph.onFreqChange = [&] (float f) { calls.push_back (std::to_string ((int) f)); };
    graph.onDragEnd = [&] { calls.push_back ("end"); };

    graph.mouseDown (eventAt (graph, 99.0f));
    graph.mouseDrag (eventAt (graph, 200.0f));
    graph.mouseDrag (eventAt (graph, 10.0f));
    graph.mouseUp (eventAt (graph, 10.0f));

    EXPECT_EQ (calls, (std::vector<std::string> { "begin", "120", "500", "20", "end" }));
    EXPECT_FLOAT_EQ (graph.freq, 120.0f); // the picture follows the parameter, not the mouse

    FreqGraph unwired; // empty callbacks are skipped
    unwired.setSize (352, 192);
    unwired.mouseDown (eventAt (unwired, 99.0f));
    unwired.mouseDrag (eventAt (unwired, 150.0f));
    unwired.mouseUp (eventAt (unwired, 150.0f));
}

TEST (FreqGraph, readoutTextAndBox)
{
    struct Text { float hertz; const char* text; };
    // The knob's and the host's text for the value, step for step.
    for (const auto c : { Text { 120.0f, "120 Hz" }, Text { 37.5f, "37.5 Hz" }, Text { 42.3f, "42.5 Hz" },
                          Text { 120.4f, "120 Hz" }, Text { 281.504f, "280 Hz" }, Text { 283.0f, "285 Hz" },
                          Text { 499.6f, "500 Hz" } })
        EXPECT_EQ (FreqGraph::readoutText (c.hertz), c.text) << c.hertz;

    const auto plot = FreqGraph::plotFor ({ 0.0f, 0.0f, 352.0f, 192.0f });
    struct Box { float hertz, x; };
    for (const auto c : { Box { 20.0f, 16.0f }, Box { 30.0f, 16.0f }, Box { 120.0f, 69.003f }, Box { 20000.0f, 276.0f } })
    {
        const auto box = FreqGraph::readoutBox (plot, plot.xOf (c.hertz));
        EXPECT_NEAR (box.getX(), c.x, 0.01f) << c.hertz;
        EXPECT_FLOAT_EQ (box.getY(), 139.0f);
        EXPECT_FLOAT_EQ (box.getWidth(), 60.0f);
        EXPECT_FLOAT_EQ (box.getHeight(), 18.0f);
    }

    // The gold outline sits on the plot's edge at either end; the text inside is light.
    struct Edge { float hertz; int outlineX, insideX; };
    for (const auto c : { Edge { 20.0f, 16, 19 }, Edge { 20000.0f, 335, 332 } })
    {
        const auto image = graphImage (352, 192, c.hertz);
        EXPECT_GT (image.getPixelAt (c.outlineX, 148).getRed(), 200) << c.hertz;
        EXPECT_LT (image.getPixelAt (c.insideX, 148).getRed(), 60) << c.hertz;
        const int boxX = c.hertz < 100.0f ? 16 : 276;
        EXPECT_GT (render::count (image, { boxX + 4, 142, 52, 12 }, [] (juce::Colour p) { return p.getBlue() > 150; }), 10);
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
