#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace VTX
{
// The interactive picture of the mono-maker split: the display magnitudes of the
// crossover's low band (made mono, gold) and high band (kept wide, metal) on a
// logarithmic axis from 20 Hz to 20 kHz, the MONO / WIDE / AIR zones, and a marker
// with a readout at the crossover; behind the curves, the width trace: the side's share
// of the output's energy per third of an octave, pushed in by the editor (sideShare),
// filled from the bottom (0, mono) towards the top (1, side only), a dotted line at
// half height where the side has the mid's energy. Clicking or dragging sets a new crossover
// through the callbacks; the graph never changes `freq` itself, it draws what the
// editor pushes back from the parameter. Knows nothing of the processor. Message
// thread only.
class FreqGraph : public juce::Component
{
public:
    FreqGraph();
    ~FreqGraph() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    std::function<void()> onDragStart;          // at mouse-down, before the first value
    std::function<void()> onDragEnd;            // at mouse-up
    std::function<void (float)> onFreqChange;   // each new crossover in hertz, 20 to 500

    float freq = 120.0f; // crossover to draw, in hertz
    int slopeIndex = 1;  // 0 = 12, 1 = 24, anything else = 48 dB/oct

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
        float xOf (float hertz) const noexcept;  // log axis, 20 Hz at left, 20 kHz at right
        float yOf (float decibels) const noexcept; // +3 dB at top, -36 dB at bottom
        float airStart() const noexcept;         // x of 5 kHz
    };
    static Plot plotFor (juce::Rectangle<float> bounds);

    // Where the width trace puts a share: 0 at the plot's bottom, 1 at its top.
    static float traceY (const Plot& plot, float share) noexcept;

    // The crossover a click at component x gives: the inverse of the axis, in whole
    // hertz, kept to the parameter's 20..500 Hz.
    static float frequencyAt (juce::Rectangle<float> bounds, float x);

    // The readout: Mono Maker's own text for the value (as the knob and the host show
    // it) and its box, which stays inside the plot.
    static juce::String readoutText (float hertz);
    static juce::Rectangle<float> readoutBox (const Plot& plot, float crossoverX);

    // Display magnitudes (linear) of the two bands for a crossover and slope index.
    static float lowBand (float hertz, float crossover, int slopeIndex);
    static float highBand (float hertz, float crossover, int slopeIndex);

private:
    void sendFrequency (const juce::MouseEvent& e);
    void paintTrace (juce::Graphics& g, const Plot& plot);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FreqGraph)
};
} // namespace VTX
