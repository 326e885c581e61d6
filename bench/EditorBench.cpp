#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "PaintLoop.h"
#include "ConfigHome.h"
#include "state/WindowSettings.h"
#include "ui/EditorPictures.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace VTX;

// The whole window: constructing it (the pictures are shared by the process and made
// by its first window only) and painting it once with the software renderer at
// 820 x 570.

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

//==============================================================================
// Windows at a remembered size (100 % or 200 %, the argument), with the size file in
// a configuration folder of the benchmark's own.

namespace
{
struct WindowSizeFolder
{
    explicit WindowSizeFolder (int percent)
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("halcyra-bench-config", {})),
          home (folder.getFullPathName().toRawUTF8())
    {
        folder.createDirectory();
        WindowSettings().writeScale ((float) percent / 100.0f);
    }
    ~WindowSizeFolder() { folder.deleteRecursively(); }

    juce::File folder;
    VTX::test::ScopedConfigHome home;
};

// A window painted whole once, as it is when it first shows.
void paintOnce (WidenerEditor& editor)
{
    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    editor.paintEntireComponent (g, true);
    benchmark::DoNotOptimize (image.getPixelAt (0, 0));
}

// A window constructed and painted once, as a host's first look at it: the pictures
// of its size are made when it is constructed, its knobs' frames when it paints.
void openAndPaint (WidenerProcessor& processor)
{
    WidenerEditor editor (processor);
    paintOnce (editor);
}
} // namespace

// The first window of a process: nothing made yet.
static void windowOpenFirst (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const WindowSizeFolder size ((int) state.range (0));
    WidenerProcessor processor;
    for (auto _ : state)
    {
        state.PauseTiming();
        EditorPictures::release();
        state.ResumeTiming();
        openAndPaint (processor);
    }
}
BENCHMARK (windowOpenFirst)->ArgName ("percent")->Arg (100)->Arg (200)->Unit (benchmark::kMillisecond);

// A second window while the first is open (another instance's): the pictures are shared.
static void windowOpenSecond (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const WindowSizeFolder size ((int) state.range (0));
    WidenerProcessor first, second;
    WidenerEditor open (first);
    paintOnce (open);
    for (auto _ : state)
        openAndPaint (second);
}
BENCHMARK (windowOpenSecond)->ArgName ("percent")->Arg (100)->Arg (200)->Unit (benchmark::kMillisecond);

// Picture bytes held by the process with 1 or 10 windows open (of as many instances)
// at 100 % or 200 %, each painted once: counter held_bytes. (What they cost in
// resident memory, backing images and all: bench/editor-memory.sh.)
static void windowsHeldBytes (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const WindowSizeFolder size ((int) state.range (1));
    const auto windows = (size_t) state.range (0);
    EditorPictures::release();
    std::vector<std::unique_ptr<WidenerProcessor>> processors;
    std::vector<std::unique_ptr<WidenerEditor>> editors;
    for (auto _ : state)
    {
        while (editors.size() < windows)
        {
            processors.push_back (std::make_unique<WidenerProcessor>());
            editors.push_back (std::make_unique<WidenerEditor> (*processors.back()));
            paintOnce (*editors.back());
        }
    }
    state.counters["held_bytes"] = (double) EditorPictures::heldBytes();
    editors.clear();
}
BENCHMARK (windowsHeldBytes)->ArgNames ({ "windows", "percent" })->ArgsProduct ({ { 1, 10 }, { 100, 200 } })
    ->Iterations (1)->Unit (benchmark::kMillisecond);
