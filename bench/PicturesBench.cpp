#include "ui/EditorPictures.h"

#include <benchmark/benchmark.h>

using namespace VTX;

// The editor's shared pictures: what the first window of a process pays to make the
// pictures of one resolution it shows (the metal, the two logos and the two knob frames
// of a new instance's knobs: decoded at 1x, drawn at 2x), what every later window pays
// to get them, and what a knob pays for a frame it has not shown lately (a drag's step).
// Counters: pixel bytes held afterwards, pictures made per iteration.

namespace
{
using VTX::EditorPictures;

EditorPictures::Resolution resolutionArg (const benchmark::State& state)
{
    return state.range (0) == 2 ? EditorPictures::Resolution::x2 : EditorPictures::Resolution::x1;
}

void requestAll (EditorPictures::Resolution resolution)
{
    benchmark::DoNotOptimize (EditorPictures::panelMetal (resolution));
    benchmark::DoNotOptimize (EditorPictures::wideLogo (resolution));
    benchmark::DoNotOptimize (EditorPictures::shortLogo (resolution));
    // A new instance's knobs: Air at its start, the other three at mid-travel.
    const auto strip = EditorPictures::knobStrip (resolution);
    benchmark::DoNotOptimize (strip.frame (0));
    benchmark::DoNotOptimize (strip.frame (64));
}

void report (benchmark::State& state, int madeBefore)
{
    state.counters["held_bytes"] = (double) EditorPictures::heldBytes();
    state.counters["made"] = benchmark::Counter ((double) (EditorPictures::makeCount() - madeBefore),
                                                 benchmark::Counter::kAvgIterations);
}
} // namespace

// Nothing made yet: the first window.
static void picturesFirstWindow (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto resolution = resolutionArg (state);
    const int before = EditorPictures::makeCount();
    for (auto _ : state)
    {
        state.PauseTiming();
        EditorPictures::release();
        state.ResumeTiming();
        requestAll (resolution);
    }
    report (state, before);
}
BENCHMARK (picturesFirstWindow)->ArgName ("x")->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);

// Everything made: every later window of any instance.
static void picturesLaterWindow (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto resolution = resolutionArg (state);
    requestAll (resolution);
    const int before = EditorPictures::makeCount();
    for (auto _ : state)
        requestAll (resolution);
    report (state, before);
    EditorPictures::release();
}
BENCHMARK (picturesLaterWindow)->ArgName ("x")->Arg (1)->Arg (2);

// A knob turned frame by frame through its whole travel, each frame new: at 1x a
// frame copied from its decoded group (a group decoded every 16 frames), at 2x a frame
// drawn.
static void pictureKnobFrameStep (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    EditorPictures::release();
    const auto strip = EditorPictures::knobStrip (resolutionArg (state));
    const int before = EditorPictures::makeCount();
    int frame = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (strip.frame (frame));
        frame = (frame + 1) % strip.count();
    }
    report (state, before);
    EditorPictures::release();
}
BENCHMARK (pictureKnobFrameStep)->ArgName ("x")->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
