#include "BinaryData.h"
#include "dsp/AnalysisFeed.h"
#include "ui/FreqGraph.h"
#include "ui/LookAndFeel.h"
#include "ui/ScopeView.h"
#include "PaintLoop.h"

#include <benchmark/benchmark.h>

#include <cmath>

using namespace VTX;

// Paint cost of the editor's busiest components with the software renderer, at the
// sizes the window gives them. Each iteration is one repaint into a reused image.
namespace
{
juce::Image canvas (int w, int h)
{
    return juce::Image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
}
} // namespace

static void paintScope (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    VTX::AnalysisFeed feed;
    juce::Random random (7);
    for (size_t i = 0; i < (size_t) VTX::AnalysisFeed::scopeSize; ++i)
    {
        const float mid = 0.6f * std::sin (0.05f * (float) i), side = 0.3f * (random.nextFloat() - 0.5f);
        feed.scopeL[i].store (mid + side);
        feed.scopeR[i].store (mid - side);
    }
    feed.scopeWritePos.store (517);
    feed.correlation.store (0.7f);

    ScopeView scope (feed);
    scope.setSize (232, 192);
    paintEveryIteration (state, scope);
}
BENCHMARK (paintScope)->Unit (benchmark::kMicrosecond);

static void paintGraph (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    FreqGraph graph;
    graph.setSize (520, 192);
    paintEveryIteration (state, graph);
}
BENCHMARK (paintGraph)->Unit (benchmark::kMicrosecond);

static void paintKnob (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    VTX::LookAndFeel look;
    // The embedded strip, decoded once as the editor does; a paint only picks a frame.
    look.knobStrip = juce::ImageFileFormat::loadFrom (BinaryData::knob_strip_png, (size_t) BinaryData::knob_strip_pngSize);
    if (! look.knobStrip.isValid())
    {
        state.SkipWithError ("knob strip did not decode");
        return;
    }
    juce::Slider slider;
    auto image = canvas (140, 114);
    constexpr float start = 1.25f * juce::MathConstants<float>::pi, end = 2.75f * juce::MathConstants<float>::pi;
    for (auto _ : state)
    {
        juce::Graphics g (image);
        look.drawRotarySlider (g, 0, 0, 140, 114, 0.63f, start, end, slider);
    }
    look.knobStrip = {};
}
BENCHMARK (paintKnob)->Unit (benchmark::kMicrosecond);
