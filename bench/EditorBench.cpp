#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "PaintLoop.h"

#include <benchmark/benchmark.h>

using namespace VTX;

// The whole window: constructing it (decoding the four embedded pictures dominates)
// and painting it once with the software renderer at 820 x 570.

static void editorConstruct (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    WidenerProcessor processor;
    for (auto _ : state)
    {
        WidenerEditor editor (processor);
        benchmark::DoNotOptimize (&editor);
    }
}
BENCHMARK (editorConstruct)->Unit (benchmark::kMillisecond);

static void editorPaintWhole (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    WidenerProcessor processor;
    WidenerEditor editor (processor);
    paintEveryIteration (state, editor);
}
BENCHMARK (editorPaintWhole)->Unit (benchmark::kMillisecond);
