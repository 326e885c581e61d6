#include "FreqGraph.h"

#include "Palette.h"
#include "StereoAnalysis.h"
#include "state/Parameters.h"

#include <algorithm>
#include <cmath>

namespace VTX
{
namespace
{
// A frequency on the axis: below 20 Hz (or not a number) counts as 20 Hz, above
// 20 kHz as 20 kHz.
float onAxis (float hertz) noexcept
{
    if (! (hertz > 20.0f))
        return 20.0f;
    return juce::jmin (hertz, 20000.0f);
}

double bandRatio (float hertz, float crossover, int slopeIndex)
{
    const double p = slopeIndex == 0 ? 2.0 : slopeIndex == 1 ? 4.0 : 8.0;
    return std::pow ((double) hertz / (double) onAxis (crossover), p);
}

float toDecibels (float magnitude) noexcept
{
    return 20.0f * std::log10 (juce::jmax (magnitude, 0.0001f));
}
// One band's line and the area under it, built point by point. Inside a run of
// points at the same height (a band pinned to the bottom edge of the plot) the points
// in between add nothing to the picture but stroke and edge-table work, so only the
// run's ends are kept.
struct Curve
{
    juce::Path line, area;
    juce::Point<float> last, held;
    bool started = false, holding = false;

    void begin (int points, float left, float bottom)
    {
        line.preallocateSpace (3 * (points + 1));
        area.preallocateSpace (3 * (points + 4));
        area.startNewSubPath (left, bottom);
    }

    void add (float x, float y)
    {
        if (! started)
        {
            line.startNewSubPath (x, y);
            area.lineTo (x, y);
            last = { x, y };
            started = true;
            return;
        }
        if (y == last.y)
        {
            held = { x, y };
            holding = true;
            return;
        }
        flush();
        line.lineTo (x, y);
        area.lineTo (x, y);
        last = { x, y };
    }

    void end (float right, float bottom)
    {
        flush();
        area.lineTo (right, bottom);
        area.closeSubPath();
    }

private:
    void flush()
    {
        if (! holding)
            return;
        line.lineTo (held);
        area.lineTo (held);
        holding = false;
    }
};
} // namespace

FreqGraph::FreqGraph() = default;
FreqGraph::~FreqGraph() = default;

float FreqGraph::Plot::xOf (float hertz) const noexcept
{
    return left + width * std::log10 (onAxis (hertz) / 20.0f) / 3.0f;
}

float FreqGraph::Plot::yOf (float decibels) const noexcept
{
    return top + height * juce::jlimit (0.0f, 1.0f, (3.0f - decibels) / 39.0f);
}

float FreqGraph::Plot::airStart() const noexcept
{
    return left + width * 2.3979399f / 3.0f; // log10 (5000 / 20) / 3 of the width
}

FreqGraph::Plot FreqGraph::plotFor (juce::Rectangle<float> b)
{
    const float width = juce::jmax (b.getWidth() - 32.0f, 0.0f);
    // 12 px above, 12 below, and 14 more below for the frequency labels.
    const float height = juce::jmax (juce::jmax (b.getHeight() - 24.0f, 0.0f) - 14.0f, 0.0f);
    return { b.getX() + 16.0f, b.getY() + 12.0f, width, height };
}

float FreqGraph::traceY (const Plot& plot, float share) noexcept
{
    return plot.bottom() - plot.height * juce::jlimit (0.0f, 1.0f, share);
}

float FreqGraph::frequencyAt (juce::Rectangle<float> bounds, float x)
{
    const auto plot = plotFor (bounds);
    // A plot of no width still answers: left of its edge 20 Hz, right of it 500 Hz.
    const float offset = x - plot.left;
    const float t = plot.width > 0.0f ? offset / plot.width : (offset > 0.0f ? 1.0f : 0.0f);
    if (! (t >= 0.0f))
        return 20.0f;
    const float f = std::round (20.0f * std::pow (10.0f, 3.0f * juce::jmin (t, 1.0f)));
    return juce::jlimit (20.0f, 500.0f, f);
}

juce::String FreqGraph::readoutText (float hertz)
{
    // The text the knob and the host show for the value, so the three never disagree
    // (half hertz below 50 Hz, 5 Hz steps from 200 Hz up).
    const float shown = std::isfinite (hertz) ? hertz : onAxis (hertz);
    return params::valueToText (Param::monoFreq, shown);
}

juce::Rectangle<float> FreqGraph::readoutBox (const Plot& plot, float xc)
{
    const float x = plot.left > xc - 30.0f ? plot.left : juce::jmin (plot.right() - 60.0f, xc - 30.0f);
    return { x, plot.bottom() - 27.0f, 60.0f, 18.0f };
}

float FreqGraph::lowBand (float hertz, float crossover, int slopeIndex)
{
    return (float) (1.0 / (1.0 + bandRatio (hertz, crossover, slopeIndex)));
}

float FreqGraph::highBand (float hertz, float crossover, int slopeIndex)
{
    const double r = bandRatio (hertz, crossover, slopeIndex);
    return (float) (r / (1.0 + r));
}

void FreqGraph::sendFrequency (const juce::MouseEvent& e)
{
    if (onFreqChange)
        onFreqChange (frequencyAt (getLocalBounds().toFloat(), e.position.x));
}

void FreqGraph::mouseDown (const juce::MouseEvent& e)
{
    if (onDragStart)
        onDragStart();
    sendFrequency (e);
}

void FreqGraph::mouseDrag (const juce::MouseEvent& e)
{
    sendFrequency (e);
}

void FreqGraph::mouseUp (const juce::MouseEvent&)
{
    if (onDragEnd)
        onDragEnd();
}

void FreqGraph::paintTrace (juce::Graphics& g, const Plot& plot)
{
    static_assert (numTraceBands == StereoAnalysis::numBands, "one trace point per band");
    if (std::none_of (sideShare.begin(), sideShare.end(), [] (float s) { return s >= 0.0f; }))
        return;

    // Each run of bands with something to show, as a filled area from the bottom.
    juce::Path area, line;
    for (int k = 0; k < numTraceBands;)
    {
        if (! (sideShare[(size_t) k] >= 0.0f))
        {
            ++k;
            continue;
        }
        const float x0 = plot.xOf (StereoAnalysis::bandCentre (k));
        area.startNewSubPath (x0, plot.bottom());
        bool first = true;
        float x = x0;
        for (; k < numTraceBands && sideShare[(size_t) k] >= 0.0f; ++k)
        {
            x = plot.xOf (StereoAnalysis::bandCentre (k));
            const float y = traceY (plot, sideShare[(size_t) k]);
            area.lineTo (x, y);
            if (first)
                line.startNewSubPath (x, y);
            else
                line.lineTo (x, y);
            first = false;
        }
        area.lineTo (x, plot.bottom());
        area.closeSubPath();
    }
    g.setColour (Col::side.withAlpha (0.22f));
    g.fillPath (area);
    g.setColour (Col::side.withAlpha (0.7f));
    g.strokePath (line, juce::PathStrokeType (1.2f));

    // Side as strong as mid: where the Mono Guard holds it.
    const float half = traceY (plot, 0.5f);
    juce::Path rule, dots;
    rule.startNewSubPath (plot.left, half);
    rule.lineTo (plot.right(), half);
    const float dashes[] = { 2.0f, 3.0f };
    juce::PathStrokeType (1.0f).createDashedStroke (dots, rule, dashes, 2);
    g.setColour (Col::side.withAlpha (0.35f));
    g.fillPath (dots);
}

void FreqGraph::paint (juce::Graphics& g)
{
    using namespace VTX;

    static constexpr float gridF[] = { 20.0f, 50.0f, 100.0f, 200.0f, 500.0f,
                                       1000.0f, 2000.0f, 5000.0f, 10000.0f, 20000.0f };
    static const char* const gridLabels[] = { "20", "50", "100", "200", "500", "1k", "2k", "5k", "10k", "20k" };
    static constexpr float levelLines[] = { -12.0f, -24.0f };

    const auto plot = plotFor (getLocalBounds().toFloat());
    const float left = plot.left, top = plot.top, right = plot.right(), bottom = plot.bottom();
    const float plotW = plot.width, plotH = plot.height;

    const float x5k = plot.airStart();
    g.setColour (Col::gold.withAlpha (0.06f));
    g.fillRect (x5k, top, right - x5k, plotH);

    g.setFont (makeFont (9.5f, true, 0.05f));
    for (size_t i = 0; i < std::size (gridF); ++i)
    {
        const float xi = plot.xOf (gridF[i]);
        g.setColour (Col::metalDark.withAlpha (0.12f));
        g.drawVerticalLine ((int) xi, top, bottom);
        g.setColour (Col::metalDark.withAlpha (0.75f));
        g.drawText (gridLabels[i], juce::Rectangle<float> (xi - 18.0f, bottom + 2.0f, 36.0f, 12.0f),
                    juce::Justification::centred, true);
    }

    g.setColour (Col::metalDark.withAlpha (0.12f));
    for (const float dB : levelLines)
        g.drawHorizontalLine ((int) plot.yOf (dB), left, right);

    paintTrace (g, plot);

    // One point per plot pixel: the shape is a display formula, not the audio filters.
    const int n = juce::jmax ((int) plotW, 2);
    Curve low, high;
    low.begin (n, left, bottom);
    high.begin (n, left, bottom);
    for (int j = 0; j <= n; ++j)
    {
        const float f = 20.0f * std::pow (10.0f, 3.0f * (float) j / (float) n);
        const float xj = left + (float) j * plotW / (float) n;
        const double r = bandRatio (f, freq, slopeIndex); // one power for both bands
        low.add (xj, plot.yOf (toDecibels ((float) (1.0 / (1.0 + r)))));
        high.add (xj, plot.yOf (toDecibels ((float) (r / (1.0 + r)))));
    }
    low.end (right, bottom);
    high.end (right, bottom);
    auto& lowLine = low.line;
    auto& highLine = high.line;
    auto& lowArea = low.area;
    auto& highArea = high.area;

    g.setGradientFill (juce::ColourGradient::vertical (Col::metalLight.withAlpha (0.16f), top,
                                                       Col::metalLight.withAlpha (0.02f), bottom));
    g.fillPath (highArea);
    g.setGradientFill (juce::ColourGradient::vertical (Col::gold.withAlpha (0.45f), top,
                                                       Col::gold.withAlpha (0.06f), bottom));
    g.fillPath (lowArea);

    g.setColour (Col::metalLight.withAlpha (0.85f));
    g.strokePath (highLine, juce::PathStrokeType (1.6f));
    g.setColour (Col::goldBright);
    g.strokePath (lowLine, juce::PathStrokeType (2.0f));

    const float xc = plot.xOf (freq);
    g.setFont (makeFont (11.0f, true, 0.3f));
    if (xc - left > 56.0f)
    {
        g.setColour (Col::goldBright.withAlpha (0.9f));
        g.drawText ("MONO", juce::Rectangle<float> (left, top + 4.0f, xc - left, 16.0f), juce::Justification::centred, true);
    }
    g.setColour (Col::metalLight.withAlpha (0.75f));
    g.drawText ("WIDE", juce::Rectangle<float> (xc + 6.0f, top + 4.0f, x5k - xc - 12.0f, 16.0f),
                juce::Justification::centred, true);
    g.setColour (Col::gold.withAlpha (0.9f));
    g.drawText ("AIR", juce::Rectangle<float> (x5k, top + 4.0f, right - x5k, 16.0f), juce::Justification::centred, true);

    g.setColour (Col::goldBright);
    g.drawVerticalLine ((int) xc, top, bottom);

    // The handle sits where both curves cross, at -6.02 dB (9.02 / 39 of the height).
    const juce::Point<float> handle (xc, top + 0.23128207f * plotH);
    g.setColour (Col::goldBright.withAlpha (0.3f));
    g.fillEllipse (juce::Rectangle<float> (20.0f, 20.0f).withCentre (handle));
    g.setColour (Col::goldBright);
    g.fillEllipse (juce::Rectangle<float> (12.0f, 12.0f).withCentre (handle));
    g.setColour (Col::bg);
    g.fillEllipse (juce::Rectangle<float> (5.0f, 5.0f).withCentre (handle));

    const auto box = readoutBox (plot, xc);
    g.setColour (Col::bg.withAlpha (0.9f));
    g.fillRoundedRectangle (box, 4.0f);
    g.setColour (Col::gold);
    g.drawRoundedRectangle (box.getX() + 0.5f, box.getY() + 0.5f, 59.0f, 17.0f, 4.0f, 1.0f);
    g.setColour (Col::text);
    g.setFont (makeFont (11.0f, true, 0.05f));
    g.drawText (readoutText (freq), box, juce::Justification::centred, true);
}
} // namespace VTX
