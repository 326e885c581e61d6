#pragma once

#include "WidthBands.h"
#include "state/Parameters.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <optional>

namespace VTX
{
// The interactive picture of the splits: the display magnitudes of Mono Maker's low band
// (made mono, gold) and of the wide band above it (metal), the wide band's level in each
// width band standing for that band's width (0 dB at 1, +6 dB at 2, the bottom at 0), on
// a logarithmic axis from 20 Hz to 20 kHz; the three width bands shaded (an empty band is
// not, and its name marks the split that empties it), each named with its width; the MONO
// and AIR zones; a handle with a readout at each of the three splits (Mono Maker, Low/Mid,
// Mid/High). Behind the bands, the width trace: the side's share of the output's energy
// per third of an octave, pushed in by the editor (sideShare), filled from the bottom (0,
// mono) towards the top (1, side only), a dotted line at half height where the side has
// the mid's energy.
//
// A press takes one handle (handleAt) and moves it to the pointer, a drag carries it on,
// each as one gesture through the callbacks; a click on a readout opens it for a typed
// value instead (Return sets it, Escape or a click elsewhere leaves it). The graph never
// changes its settings itself: it draws what the editor pushes back from the parameters
// (setSettings). A handle passes the others freely, within its own range: the band
// between two crossed splits is empty while they stay crossed. Knows nothing of the
// processor. Message thread only.
class FreqGraph : public juce::Component
{
public:
    // Each handle is one parameter: Mono Maker's crossover and the width bands' splits,
    // in the order of their frequencies when no band is empty.
    enum class Handle
    {
        monoMaker,
        lowMid,
        midHigh
    };
    static constexpr int numHandles = 3;
    static Param parameterOf (Handle h) noexcept;

    FreqGraph();
    ~FreqGraph() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    std::function<void (Handle)> onDragStart;          // before the drag's first value
    std::function<void (Handle)> onDragEnd;            // at mouse-up, after its last
    std::function<void (Handle, float)> onFreqChange;  // each value of a drag, in hertz, in the handle's range
    std::function<void (Handle, float)> onFreqTyped;   // a value typed into the handle's readout, in its range

    // What the graph draws, in the parameters' units.
    struct Settings
    {
        float monoFreq = 120.0f;
        int slopeIndex = 1; // 0 = 12, 1 = 24, anything else = 48 dB/oct
        float lowMidFreq = 600.0f, midHighFreq = 4000.0f;
        std::array<float, numWidthBands> bandWidths { 1.0f, 1.0f, 1.0f };

        float frequencyOf (Handle h) const noexcept;
        Settings withFrequency (Handle h, float hertz) const noexcept;
        bool operator== (const Settings& other) const noexcept;
        bool operator!= (const Settings& other) const noexcept { return ! (*this == other); }
    };

    // Repaints, and moves the readouts, only when something differs.
    void setSettings (const Settings& newSettings);
    const Settings& settings() const noexcept { return current; }

    // The width trace, band k at StereoAnalysis::bandCentre (k): the side's share, 0 to
    // 1, below 0 where there is nothing to show. All below 0: no trace.
    static constexpr int numTraceBands = 31;
    std::array<float, numTraceBands> sideShare = makeEmptyTrace();
    static std::array<float, numTraceBands> makeEmptyTrace() noexcept
    {
        std::array<float, numTraceBands> t {};
        t.fill (-1.0f);
        return t;
    }

    // The plot inside the component's bounds and its two axes.
    struct Plot
    {
        float left, top, width, height;
        float right() const noexcept { return left + width; }
        float bottom() const noexcept { return top + height; }
        float xOf (float hertz) const noexcept;    // log axis, 20 Hz at left, 20 kHz at right
        float hertzAt (float x) const noexcept;    // its inverse, 20 Hz to 20 kHz
        float yOf (float decibels) const noexcept; // +7 dB at top, -36 dB at bottom
        float airStart() const noexcept;           // x of 5 kHz
        float handleY() const noexcept;            // the handles' row: -6.02 dB, where a split's two sides cross
    };
    static Plot plotFor (juce::Rectangle<float> bounds);

    // Where the width trace puts a share: 0 at the plot's bottom, 1 at its top.
    static float traceY (const Plot& plot, float share) noexcept;

    // The value a press or drag at component x gives the handle: the inverse of the
    // axis, in whole hertz, kept to the handle's parameter range.
    static float frequencyAt (juce::Rectangle<float> bounds, float x, Handle h = Handle::monoMaker);

    // Which handle a press at component x takes: of the handles whose range holds the
    // pointer's frequency (all of them when none does), the one nearest in x. When the
    // nearest two stand on one spot (within 3 px), neither yet: the lower one goes with
    // a drag to the left, the upper one with a drag to the right (pick).
    struct Press
    {
        Handle handle;
        std::optional<Handle> orUpper; // set when the press stands on two handles at once
        Handle pick (float dragX) const noexcept { return orUpper && dragX > 0.0f ? *orUpper : handle; }
    };
    static Press handleAt (juce::Rectangle<float> bounds, const Settings& s, float x);

    // The width bands as the sound plays them (WidthBands) for these settings.
    using Bands = WidthBands;
    static Bands bandsOf (const Settings& s) noexcept;

    // The level of the wide band at `hertz`: Mono Maker's high band times the width
    // bands' widths weighted by their display magnitudes (fourth-order splits, which sum
    // to 1), so it is Mono Maker's high band wherever the widths are 1.
    static float wideLevel (float hertz, const Settings& s) noexcept;

    // A readout's text: the parameter's own text for the value (as the host shows it).
    static juce::String readoutText (Handle h, float hertz);
    // The three readouts' boxes on the plot's bottom row, in the order of Handle: each
    // centred on its handle where it can be, kept inside the plot and apart from the
    // others, in the handles' order along the axis.
    static std::array<juce::Rectangle<float>, numHandles> readoutBoxes (const Plot& plot, const Settings& s);
    static constexpr float readoutWidth = 60.0f, readoutHeight = 18.0f;

    // Display magnitudes (linear) of Mono Maker's two bands for a crossover and slope index.
    static float lowBand (float hertz, float crossover, int slopeIndex);
    static float highBand (float hertz, float crossover, int slopeIndex);

    // The typed-value box of a handle's readout (component ID "monoReadout",
    // "lowMidReadout", "midHighReadout").
    juce::Label& readout (Handle h) noexcept { return readouts[(size_t) h]; }

private:
    void sendFrequency (const juce::MouseEvent& e);
    void placeReadouts();
    void readoutTyped (Handle h);
    void paintTrace (juce::Graphics& g, const Plot& plot);
    void paintBands (juce::Graphics& g, const Plot& plot, const Bands& bands);
    void paintBandNames (juce::Graphics& g, const Plot& plot, const Bands& bands);
    void paintHandles (juce::Graphics& g, const Plot& plot, const Bands& bands);

    Settings current;
    std::array<juce::Label, numHandles> readouts;

    // The press in progress: the handle it took, none while it waits for the drag's
    // direction, and whether its gesture has begun.
    std::optional<Press> press;
    std::optional<Handle> dragging;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FreqGraph)
};
} // namespace VTX
