#include "dsp/AnalysisFeed.h"
#include "ui/EditorPictures.h"
#include "ui/FreqGraph.h"
#include "ui/LookAndFeel.h"
#include "ui/ScopeView.h"
#include "ui/StereoAnalysis.h"
#include "PaintLoop.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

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
    // The editor's frames: the first paint decodes the frame, every later one finds it.
    look.knobStrip = EditorPictures::knobStrip();
    if (! look.knobStrip.frame (80).isValid())
    {
        state.SkipWithError ("the knob frames did not decode");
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
    EditorPictures::release();
}
BENCHMARK (paintKnob)->Unit (benchmark::kMicrosecond);

// One frame of the editor's width view at 30 frames per second with sound playing at
// 48 kHz: 1600 new samples (what the audio thread wrote in a 30th of a second, not
// counted), the editor's analysis of them (the MONO window, the FFT and the bands),
// and a repaint of the graph with its trace and of the scope with its readouts at
// 100 % (argument 1) or 200 % (argument 2, the window's canvas scaled as the window
// scales it). Its time x 30 is the share of one core the width view costs the editor.
static void widthViewFrame (benchmark::State& state)
{
    const int scale = (int) state.range (0);
    juce::ScopedJuceInitialiser_GUI juce;
    VTX::AnalysisFeed feed;
    feed.prepare (48000.0);
    VTX::StereoAnalysis analysis (feed);
    FreqGraph graph;
    graph.setSize (520, 192);
    ScopeView scope (feed);
    scope.setSize (232, 192);
    auto graphImage = canvas (520 * scale, 192 * scale), scopeImage = canvas (232 * scale, 192 * scale);

    juce::Random random (3);
    std::vector<float> l (1600), r (1600);
    for (auto _ : state)
    {
        state.PauseTiming();
        for (size_t i = 0; i < l.size(); ++i)
        {
            const float m = 0.3f * (random.nextFloat() - 0.5f), s = 0.2f * (random.nextFloat() - 0.5f);
            l[i] = m + s;
            r[i] = m - s;
        }
        feed.writeBlock (l.data(), r.data(), (int) l.size(), feed.startBlock());
        state.ResumeTiming();

        analysis.update();
        graph.sideShare = analysis.sideShare();
        scope.monoLossDb = analysis.monoLossDb();
        scope.guardDb = analysis.guardDb();
        {
            juce::Graphics g (graphImage);
            g.addTransform (juce::AffineTransform::scale ((float) scale));
            graph.paintEntireComponent (g, false);
        }
        {
            juce::Graphics g (scopeImage);
            g.addTransform (juce::AffineTransform::scale ((float) scale));
            scope.paintEntireComponent (g, false);
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK (widthViewFrame)->ArgName ("scale")->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);

// The editor's analysis alone, per frame as above.
static void widthAnalysisFrame (benchmark::State& state)
{
    VTX::AnalysisFeed feed;
    feed.prepare (48000.0);
    VTX::StereoAnalysis analysis (feed);
    juce::Random random (3);
    std::vector<float> l (1600), r (1600);
    for (auto _ : state)
    {
        state.PauseTiming();
        for (size_t i = 0; i < l.size(); ++i)
        {
            l[i] = random.nextFloat() - 0.5f;
            r[i] = random.nextFloat() - 0.5f;
        }
        feed.writeBlock (l.data(), r.data(), (int) l.size(), feed.startBlock());
        state.ResumeTiming();
        benchmark::DoNotOptimize (analysis.update());
    }
}
BENCHMARK (widthAnalysisFrame)->Unit (benchmark::kMicrosecond);

// One step of a knob dragged through its travel at 100 % (argument 1) or 200 %
// (argument 2, the 2x frames in a canvas scaled as the window scales it): the knob
// moved on by one frame and painted, every step a frame the knob has not shown, one
// step per 16 ms (the pointer's events at 60 Hz; the wait is not counted), painted as
// the look paints a dragged knob. Its time is what a drag's frame costs the message
// thread; stand_ins the share of steps that showed the 1x frame while the 2x one was
// being drawn ahead.
static void knobDragStep (benchmark::State& state)
{
    const int scale = (int) state.range (0);
    juce::ScopedJuceInitialiser_GUI juce;
    EditorPictures::release();
    VTX::LookAndFeel look;
    look.knobStrip = EditorPictures::knobStrip (scale == 2 ? EditorPictures::Resolution::x2 : EditorPictures::Resolution::x1);
    juce::Slider slider;
    auto image = canvas (140 * scale, 114 * scale);
    constexpr float start = 1.25f * juce::MathConstants<float>::pi, end = 2.75f * juce::MathConstants<float>::pi;
    int frame = 0, standIns = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        juce::Thread::sleep (16);
        frame = (frame + 1) % look.knobStrip.count();
        const float position = (float) frame / (float) (look.knobStrip.count() - 1);
        standIns += look.knobStrip.frameWithoutWaiting (VTX::LookAndFeel::knobFrameIndex (look.knobStrip, position)).exact ? 0 : 1;
        state.ResumeTiming();
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale ((float) scale));
        look.drawKnob (g, 0, 0, 140, 114, position, start, end, slider, true);
    }
    // Steps that showed a stand-in (the 1x frame) for a 2x frame still being drawn.
    state.counters["stand_ins"] = benchmark::Counter ((double) standIns, benchmark::Counter::kAvgIterations);
    look.knobStrip = {};
    EditorPictures::release();
}
BENCHMARK (knobDragStep)->ArgName ("scale")->Arg (1)->Arg (2)->Iterations (120)->Unit (benchmark::kMicrosecond);
