#include "PluginEditor.h"
#include "PluginProcessor.h"

#include <benchmark/benchmark.h>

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
    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g (image);
        editor.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (0, 0));
    }
}
BENCHMARK (editorPaintWhole)->Unit (benchmark::kMillisecond);
