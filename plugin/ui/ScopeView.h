#pragma once

#include "dsp/AnalysisFeed.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <optional>

namespace VTX
{
// The goniometer (mid up, side across; left and right on the upper diagonals) with
// the newest 360 output points as fading gold dots, and under it the correlation
// meter from -1 to +1; beside the correlation readout, in the corners below the
// circle, the MONO readout (left) and, while the Mono Guard acts, by how much it holds
// the side down (right), each naming the width band it speaks of where it names one,
// both pushed in by the editor from its StereoAnalysis. Reads only the audio thread's
// analysis feed, without a lock: the write position and the correlation once per paint, then the ring slots behind it
// (a slot overwritten meanwhile only shows a newer point). Message thread only; the
// editor repaints it when the feed's update counter moves.
class ScopeView : public juce::Component
{
public:
    explicit ScopeView (const AnalysisFeed& feed);
    ~ScopeView() override;

    void paint (juce::Graphics& g) override;

    // Where the parts go inside bounds.
    struct Layout
    {
        juce::Rectangle<float> inner;  // bounds less 10 px on every side
        juce::Rectangle<float> circle; // the scope face
        float meterY, meterH;          // the bar, at the bottom of the inner area
        float textY, textH;            // the row of labels and readout above the bar
        juce::Rectangle<float> monoBox, guardBox; // the MONO and GUARD readouts (two lines), beside the circle's foot
    };
    static Layout layoutFor (juce::Rectangle<float> bounds);

    // Where a point (left, right sample) lands, relative to the circle's centre and in
    // units of its radius: mid up, side to the right; pulled onto the edge beyond it.
    static juce::Point<float> pointOffset (float left, float right);

    static juce::String correlationText (float correlation);

    // What the two readouts show; the editor sets them and repaints when they change.
    std::optional<float> monoLossDb; // none: silence
    std::optional<int> monoBand;     // the width band MONO names, none for the whole output
    float guardDb = 0.0f;            // 0: the guard does not act
    std::optional<int> guardBand;    // the width band GUARD names

    const AnalysisFeed& feed;
    float displayCorrelation = 0.0f; // smoothed by 0.3 of the distance on every paint

    static constexpr int pointsShown = 360;
    static constexpr int newestBright = 24; // the newest points drawn in goldBright

private:
    // The 2.2 px dot's coverage, rasterised once for a quarter-pixel grid of centre
    // offsets. A paint blends the 360 dots into one layer around the circle by hand and
    // draws that layer once, instead of filling 360 paths through the renderer.
    static constexpr int dotSteps = 4, dotImageSize = 5;
    std::array<std::array<juce::uint8, dotImageSize * dotImageSize>, dotSteps * dotSteps> dotCoverage {};
    juce::Image dotLayer; // made again only when the circle's size changes

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScopeView)
};
} // namespace VTX
