#include "FreqGraph.h"

#include "KnobTexts.h"
#include "Palette.h"
#include "StereoAnalysis.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace VTX
{
namespace
{
// The level axis, in dB: 1 dB above a band at width 2 (+6.02 dB) at the top.
constexpr float topDecibels = 7.0f, bottomDecibels = -36.0f;

// Two handles closer than this (in pixels) stand on one spot for a press.
constexpr float sameSpotPixels = 3.0f;
// A press on one spot waits for a drag this long (pixels) to choose its handle.
constexpr float chooseAfterPixels = 2.0f;
// Between two readouts on the bottom row, at least this much (pixels).
constexpr float readoutGap = 2.0f;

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

// A fourth-order split's low-pass display magnitude, 1 / (1 + (f / fc)^4); its
// high-pass is 1 minus it.
double splitLow (double hertz, double crossover) noexcept
{
    const double x = hertz / crossover, x2 = x * x;
    return 1.0 / (1.0 + x2 * x2);
}

float toDecibels (float magnitude) noexcept
{
    return 20.0f * std::log10 (juce::jmax (magnitude, 0.0001f));
}

// The wide band's level at f from Mono Maker's high band and the width bands.
struct WideShape
{
    double lowMid, midHigh;
    std::array<float, numWidthBands> widths;

    WideShape (const FreqGraph::Settings& s, const FreqGraph::Bands& b) noexcept
        : lowMid (onAxis (juce::jmin (s.lowMidFreq, s.midHighFreq))), midHigh (onAxis (s.midHighFreq)), widths (b.width)
    {
    }

    double operator() (double hertz) const noexcept
    {
        const double l1 = splitLow (hertz, lowMid), l2 = splitLow (hertz, midHigh);
        return widths[0] * l1 + (1.0 - l1) * (widths[1] * l2 + widths[2] * (1.0 - l2));
    }
};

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

const juce::String componentIds[FreqGraph::numHandles] = { "monoReadout", "lowMidReadout", "midHighReadout" };
} // namespace

Param FreqGraph::parameterOf (Handle h) noexcept
{
    switch (h)
    {
        case Handle::lowMid: return Param::lowMidFreq;
        case Handle::midHigh: return Param::midHighFreq;
        case Handle::monoMaker: break;
    }
    return Param::monoFreq;
}

FreqGraph::Settings FreqGraph::Settings::withFrequency (Handle h, float hertz) const noexcept
{
    auto s = *this;
    (h == Handle::lowMid ? s.lowMidFreq : h == Handle::midHigh ? s.midHighFreq : s.monoFreq) = hertz;
    return s;
}

float FreqGraph::Settings::frequencyOf (Handle h) const noexcept
{
    switch (h)
    {
        case Handle::lowMid: return lowMidFreq;
        case Handle::midHigh: return midHighFreq;
        case Handle::monoMaker: break;
    }
    return monoFreq;
}

bool FreqGraph::Settings::operator== (const Settings& o) const noexcept
{
    return monoFreq == o.monoFreq && slopeIndex == o.slopeIndex && lowMidFreq == o.lowMidFreq
           && midHighFreq == o.midHighFreq && bandWidths == o.bandWidths;
}

FreqGraph::FreqGraph()
{
    for (int i = 0; i < numHandles; ++i)
    {
        auto& box = readouts[(size_t) i];
        box.setComponentID (componentIds[i]);
        box.setEditable (true, false, false);
        box.setJustificationType (juce::Justification::centred);
        // The graph paints the readout; the box only shows its field while a value is typed.
        box.setColour (juce::Label::textColourId, juce::Colours::transparentBlack);
        box.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
        box.setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
        box.setTitle (params::info (parameterOf ((Handle) i)).name);
        // The box holds no text of its own (a text would repaint the graph with every
        // value): its field opens on the value's text, all of it selected.
        box.onEditorShow = [this, h = (Handle) i] {
            if (auto* field = readouts[(size_t) h].getCurrentTextEditor())
            {
                field->setText (readoutText (h, current.frequencyOf (h)), false);
                field->selectAll();
            }
        };
        box.onTextChange = [this, h = (Handle) i] { readoutTyped (h); };
        addAndMakeVisible (box);
    }
}

FreqGraph::~FreqGraph() = default;

float FreqGraph::Plot::xOf (float hertz) const noexcept
{
    return left + width * std::log10 (onAxis (hertz) / 20.0f) / 3.0f;
}

float FreqGraph::Plot::hertzAt (float x) const noexcept
{
    const float offset = x - left;
    const float t = width > 0.0f ? offset / width : (offset > 0.0f ? 1.0f : 0.0f);
    if (! (t >= 0.0f))
        return 20.0f;
    return 20.0f * std::pow (10.0f, 3.0f * juce::jmin (t, 1.0f));
}

float FreqGraph::Plot::yOf (float decibels) const noexcept
{
    return top + height * juce::jlimit (0.0f, 1.0f, (topDecibels - decibels) / (topDecibels - bottomDecibels));
}

float FreqGraph::Plot::airStart() const noexcept
{
    return left + width * 2.3979399f / 3.0f; // log10 (5000 / 20) / 3 of the width
}

float FreqGraph::Plot::handleY() const noexcept
{
    return yOf (-6.0206f);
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

float FreqGraph::frequencyAt (juce::Rectangle<float> bounds, float x, Handle h)
{
    const auto& row = params::info (parameterOf (h));
    return juce::jlimit (row.minimum, row.maximum, std::round (plotFor (bounds).hertzAt (x)));
}

FreqGraph::Press FreqGraph::handleAt (juce::Rectangle<float> bounds, const Settings& s, float x)
{
    const auto plot = plotFor (bounds);
    const float hertz = plot.hertzAt (x);
    const auto reaches = [hertz] (Handle h) {
        const auto& row = params::info (parameterOf (h));
        return hertz >= row.minimum && hertz <= row.maximum;
    };
    const Handle all[] = { Handle::monoMaker, Handle::lowMid, Handle::midHigh };
    const bool anyReaches = std::any_of (std::begin (all), std::end (all), reaches);

    std::optional<Handle> nearest, second;
    const auto distance = [&] (Handle h) { return std::abs (plot.xOf (s.frequencyOf (h)) - x); };
    for (const auto h : all)
    {
        if (anyReaches && ! reaches (h))
            continue;
        if (! nearest || distance (h) < distance (*nearest))
        {
            second = nearest;
            nearest = h;
        }
        else if (! second || distance (h) < distance (*second))
            second = h;
    }
    if (second && std::abs (plot.xOf (s.frequencyOf (*nearest)) - plot.xOf (s.frequencyOf (*second))) <= sameSpotPixels)
        return { std::min (*nearest, *second), std::max (*nearest, *second) };
    return { *nearest, std::nullopt };
}

FreqGraph::Bands FreqGraph::bandsOf (const Settings& s) noexcept
{
    return WidthBands::of (s.monoFreq, s.lowMidFreq, s.midHighFreq, s.bandWidths);
}

float FreqGraph::wideLevel (float hertz, const Settings& s) noexcept
{
    const WideShape wide (s, bandsOf (s));
    return (float) ((double) highBand (hertz, s.monoFreq, s.slopeIndex) * wide ((double) onAxis (hertz)));
}

juce::String FreqGraph::readoutText (Handle h, float hertz)
{
    // The text the knob and the host show for the value, so they never disagree (half
    // hertz below 50 Hz, 5 Hz steps from 200 Hz up).
    const float shown = std::isfinite (hertz) ? hertz : onAxis (hertz);
    return params::valueToText (parameterOf (h), shown);
}

std::array<juce::Rectangle<float>, FreqGraph::numHandles> FreqGraph::readoutBoxes (const Plot& plot, const Settings& s)
{
    // Along the axis in the handles' order of frequency (ties in the order of Handle).
    std::array<int, numHandles> order { 0, 1, 2 };
    std::array<float, numHandles> x {};
    for (int i = 0; i < numHandles; ++i)
        x[(size_t) i] = plot.xOf (s.frequencyOf ((Handle) i));
    std::stable_sort (order.begin(), order.end(), [&x] (int a, int b) { return x[(size_t) a] < x[(size_t) b]; });

    const float lowest = plot.left, highest = juce::jmax (plot.right() - readoutWidth, plot.left);
    std::array<float, numHandles> left {};
    for (int i = 0; i < numHandles; ++i)
        left[(size_t) i] = juce::jlimit (lowest, highest, x[(size_t) i] - 0.5f * readoutWidth);
    // Pushed apart to the right, then back from the plot's right edge, then kept at its
    // left edge: in a plot too narrow for three they overlap rather than leave it.
    for (int k = 1; k < numHandles; ++k)
        left[(size_t) order[(size_t) k]] = juce::jmax (left[(size_t) order[(size_t) k]],
                                                       left[(size_t) order[(size_t) k - 1]] + readoutWidth + readoutGap);
    left[(size_t) order.back()] = juce::jmin (left[(size_t) order.back()], highest);
    for (int k = numHandles - 2; k >= 0; --k)
        left[(size_t) order[(size_t) k]] = juce::jmin (left[(size_t) order[(size_t) k]],
                                                       left[(size_t) order[(size_t) k + 1]] - readoutWidth - readoutGap);
    std::array<juce::Rectangle<float>, numHandles> boxes;
    for (int i = 0; i < numHandles; ++i)
        boxes[(size_t) i] = { juce::jmax (left[(size_t) i], lowest), plot.bottom() - 27.0f, readoutWidth, readoutHeight };
    return boxes;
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

void FreqGraph::setSettings (const Settings& s)
{
    if (s == current)
        return;
    current = s;
    placeReadouts();
    repaint();
}

void FreqGraph::resized()
{
    placeReadouts();
}

void FreqGraph::placeReadouts()
{
    const auto boxes = readoutBoxes (plotFor (getLocalBounds().toFloat()), current);
    for (int i = 0; i < numHandles; ++i)
        readouts[(size_t) i].setBounds (boxes[(size_t) i].getSmallestIntegerContainer());
}

void FreqGraph::readoutTyped (Handle h)
{
    auto& box = readouts[(size_t) h];
    const auto typed = box.getText();
    // Empty again; a value the text holds comes back as the parameter's.
    box.setText ({}, juce::dontSendNotification);
    const auto p = parameterOf (h);
    if (onFreqTyped && params::readsAsValue (p, typed))
        onFreqTyped (h, params::textToValue (p, typed));
}

void FreqGraph::sendFrequency (const juce::MouseEvent& e)
{
    if (dragging && onFreqChange)
        onFreqChange (*dragging, frequencyAt (getLocalBounds().toFloat(), e.position.x, *dragging));
}

void FreqGraph::mouseDown (const juce::MouseEvent& e)
{
    dragging.reset();
    press = handleAt (getLocalBounds().toFloat(), current, e.position.x);
    if (press->orUpper)
        return; // on two handles: the drag's direction chooses
    dragging = press->handle;
    if (onDragStart)
        onDragStart (*dragging);
    sendFrequency (e);
}

void FreqGraph::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging && press)
    {
        const float dx = e.position.x - e.mouseDownPosition.x;
        if (std::abs (dx) < chooseAfterPixels)
            return;
        dragging = press->pick (dx);
        if (onDragStart)
            onDragStart (*dragging);
    }
    sendFrequency (e);
}

void FreqGraph::mouseUp (const juce::MouseEvent&)
{
    if (dragging && onDragEnd)
        onDragEnd (*dragging);
    dragging.reset();
    press.reset();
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

void FreqGraph::paintBands (juce::Graphics& g, const Plot& plot, const Bands& bands)
{
    // Every other band shaded in metal, so each edge shows (the plain ones cost no fill);
    // an empty band is not drawn, and its neighbours take turns again.
    int drawn = 0;
    for (int b = 0; b < numWidthBands; ++b)
    {
        const float x0 = plot.xOf (bands.from[(size_t) b]), x1 = plot.xOf (bands.to[(size_t) b]);
        if (bands.empty[(size_t) b] || ! (x1 > x0))
            continue;
        if (drawn++ % 2 == 0)
        {
            g.setColour (Col::metalLight.withAlpha (0.07f));
            g.fillRect (x0, plot.top, x1 - x0, plot.height);
        }
    }
}

void FreqGraph::paintBandNames (juce::Graphics& g, const Plot& plot, const Bands& bands)
{
    // Each band's name and width under the 0 dB line, on the band clear of its handles,
    // centred where nothing else stands (else beside what does), or the width alone when
    // the whole does not fit; an empty band's name, amber on a dark ground, above the
    // split that empties it, before all others.
    g.setFont (makeFont (10.0f, true, 0.1f));
    const auto font = g.getCurrentFont();
    const float rowY = plot.yOf (0.0f) + 4.0f, rowH = 14.0f;
    constexpr float clearOfHandles = 9.0f;
    std::vector<juce::Rectangle<float>> taken;
    const auto place = [&] (const juce::String& text, float centre, float from, float to) -> std::optional<juce::Rectangle<float>> {
        const float w = font.getStringWidthFloat (text) + 6.0f;
        if (to - from < w)
            return std::nullopt;
        std::vector<float> tries { centre - 0.5f * w };
        for (const auto& other : taken)
        {
            tries.push_back (other.getRight() + 4.0f);
            tries.push_back (other.getX() - 4.0f - w);
        }
        for (const float x : tries)
        {
            const juce::Rectangle<float> box (juce::jlimit (from, to - w, x), rowY, w, rowH);
            if (std::none_of (taken.begin(), taken.end(), [&box] (const auto& other) { return other.intersects (box); }))
            {
                taken.push_back (box);
                return box;
            }
        }
        return std::nullopt;
    };

    if (const auto empty = bands.emptyBand())
    {
        const auto text = juce::String (WidthBands::name (*empty)) + " EMPTY";
        if (const auto box = place (text, plot.xOf (current.lowMidFreq), plot.left, plot.right()))
        {
            g.setColour (Col::bg.withAlpha (0.85f));
            g.fillRoundedRectangle (*box, 3.0f);
            g.setColour (StereoAnalysis::amber);
            g.drawText (text, *box, juce::Justification::centred, false);
        }
    }
    const auto& row = params::info (Param::lowWidth);
    g.setColour (Col::metalLight.withAlpha (0.8f));
    for (int b = 0; b < numWidthBands; ++b)
    {
        if (bands.empty[(size_t) b])
            continue;
        const float x0 = plot.xOf (bands.from[(size_t) b]) + clearOfHandles;
        const float x1 = plot.xOf (bands.to[(size_t) b]) - (b + 1 < numWidthBands ? clearOfHandles : 0.0f);
        const auto width = knobTexts::percent.show (row, current.bandWidths[(size_t) b]);
        const auto whole = juce::String (WidthBands::name (b)) + " " + width;
        const float centre = 0.5f * (x0 + x1);
        for (const auto& text : { whole, width })
            if (const auto box = place (text, centre, x0, x1))
            {
                g.drawText (text, *box, juce::Justification::centred, false);
                break;
            }
    }
}

void FreqGraph::paintHandles (juce::Graphics& g, const Plot& plot, const Bands& bands)
{
    const float y = plot.handleY();
    const auto emptyBand = bands.emptyBand();

    // The splits: dashed lines, metal handles; the one that empties a band in amber, hollow.
    for (const auto h : { Handle::lowMid, Handle::midHigh })
    {
        const float x = plot.xOf (current.frequencyOf (h));
        const bool marks = emptyBand && h == Handle::lowMid;
        const auto colour = marks ? StereoAnalysis::amber : Col::metalLight;
        juce::Path line, dashes;
        line.startNewSubPath (x, plot.top);
        line.lineTo (x, plot.bottom());
        const float pattern[] = { 3.0f, 3.0f };
        juce::PathStrokeType (1.0f).createDashedStroke (dashes, line, pattern, 2);
        g.setColour (colour.withAlpha (0.55f));
        g.fillPath (dashes);

        const juce::Point<float> centre (x, y);
        g.setColour (colour.withAlpha (0.25f));
        g.fillEllipse (juce::Rectangle<float> (18.0f, 18.0f).withCentre (centre));
        g.setColour (colour);
        if (marks)
            g.drawEllipse (juce::Rectangle<float> (9.0f, 9.0f).withCentre (centre), 2.0f);
        else
        {
            g.fillEllipse (juce::Rectangle<float> (11.0f, 11.0f).withCentre (centre));
            g.setColour (Col::bg);
            g.fillEllipse (juce::Rectangle<float> (4.0f, 4.0f).withCentre (centre));
        }
    }

    // Mono Maker's, on top: where its two curves cross.
    const float xc = plot.xOf (current.monoFreq);
    g.setColour (Col::goldBright);
    g.drawVerticalLine ((int) xc, plot.top, plot.bottom());
    const juce::Point<float> handle (xc, y);
    g.setColour (Col::goldBright.withAlpha (0.3f));
    g.fillEllipse (juce::Rectangle<float> (20.0f, 20.0f).withCentre (handle));
    g.setColour (Col::goldBright);
    g.fillEllipse (juce::Rectangle<float> (12.0f, 12.0f).withCentre (handle));
    g.setColour (Col::bg);
    g.fillEllipse (juce::Rectangle<float> (5.0f, 5.0f).withCentre (handle));

    // The readouts, Mono Maker's outlined in gold, the splits' in metal (amber where one
    // empties a band).
    const auto boxes = readoutBoxes (plot, current);
    g.setFont (makeFont (11.0f, true, 0.05f));
    for (int i = 0; i < numHandles; ++i)
    {
        const auto h = (Handle) i;
        const auto& box = boxes[(size_t) i];
        const auto outline = h == Handle::monoMaker                ? Col::gold
                             : emptyBand && h == Handle::lowMid ? StereoAnalysis::amber
                                                                  : Col::metalDark.withAlpha (0.8f);
        g.setColour (Col::bg.withAlpha (0.9f));
        g.fillRoundedRectangle (box, 4.0f);
        g.setColour (outline);
        g.drawRoundedRectangle (box.getX() + 0.5f, box.getY() + 0.5f, box.getWidth() - 1.0f, box.getHeight() - 1.0f, 4.0f, 1.0f);
        if (! readouts[(size_t) i].isBeingEdited())
        {
            g.setColour (Col::text);
            g.drawText (readoutText (h, current.frequencyOf (h)), box, juce::Justification::centred, true);
        }
    }
}

void FreqGraph::paint (juce::Graphics& g)
{
    static constexpr float gridF[] = { 20.0f, 50.0f, 100.0f, 200.0f, 500.0f,
                                       1000.0f, 2000.0f, 5000.0f, 10000.0f, 20000.0f };
    static const char* const gridLabels[] = { "20", "50", "100", "200", "500", "1k", "2k", "5k", "10k", "20k" };
    static constexpr float levelLines[] = { -12.0f, -24.0f };

    const auto plot = plotFor (getLocalBounds().toFloat());
    const float left = plot.left, top = plot.top, right = plot.right(), bottom = plot.bottom();
    const float plotW = plot.width, plotH = plot.height;
    const auto bands = bandsOf (current);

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
    paintBands (g, plot, bands);

    // One point per plot pixel: the shape is a display formula, not the audio filters.
    const int n = juce::jmax ((int) plotW, 2);
    const WideShape wide (current, bands);
    Curve low, high;
    low.begin (n, left, bottom);
    high.begin (n, left, bottom);
    for (int j = 0; j <= n; ++j)
    {
        const float f = 20.0f * std::pow (10.0f, 3.0f * (float) j / (float) n);
        const float xj = left + (float) j * plotW / (float) n;
        const double r = bandRatio (f, current.monoFreq, current.slopeIndex); // one power for both bands
        low.add (xj, plot.yOf (toDecibels ((float) (1.0 / (1.0 + r)))));
        high.add (xj, plot.yOf (toDecibels ((float) (r / (1.0 + r) * wide ((double) f)))));
    }
    low.end (right, bottom);
    high.end (right, bottom);

    g.setGradientFill (juce::ColourGradient::vertical (Col::metalLight.withAlpha (0.16f), top,
                                                       Col::metalLight.withAlpha (0.02f), bottom));
    g.fillPath (high.area);
    g.setGradientFill (juce::ColourGradient::vertical (Col::gold.withAlpha (0.45f), top,
                                                       Col::gold.withAlpha (0.06f), bottom));
    g.fillPath (low.area);

    g.setColour (Col::metalLight.withAlpha (0.85f));
    g.strokePath (high.line, juce::PathStrokeType (1.6f));
    g.setColour (Col::goldBright);
    g.strokePath (low.line, juce::PathStrokeType (2.0f));

    const float xc = plot.xOf (current.monoFreq);
    g.setFont (makeFont (11.0f, true, 0.3f));
    if (xc - left > 56.0f)
    {
        g.setColour (Col::goldBright.withAlpha (0.9f));
        g.drawText ("MONO", juce::Rectangle<float> (left, top + 4.0f, xc - left, 16.0f), juce::Justification::centred, true);
    }
    g.setColour (Col::gold.withAlpha (0.9f));
    g.drawText ("AIR", juce::Rectangle<float> (x5k, top + 4.0f, right - x5k, 16.0f), juce::Justification::centred, true);

    paintBandNames (g, plot, bands);
    paintHandles (g, plot, bands);
}
} // namespace VTX
