#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "PaintLoop.h"
#include "ConfigHome.h"
#include "TempFolder.h"
#include "state/WindowSettings.h"
#include "ui/EditorPictures.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace VTX;

// The whole window: constructing it (the four pictures are shared by the process and
// decoded by its first window only) and painting it once with the software renderer
// at 820 x 570.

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
        : folder (VTX::test::makeTempFolder ("halcyra-bench-config")),
          home (folder.getFullPathName().toRawUTF8())
    {
        WindowSettings().writeScale ((float) percent / 100.0f);
    }
    ~WindowSizeFolder() { folder.deleteRecursively(); }

    juce::File folder;
    VTX::test::ScopedConfigHome home;
};
} // namespace

// The first window of a process: nothing decoded yet.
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
        WidenerEditor editor (processor);
        benchmark::DoNotOptimize (&editor);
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
    for (auto _ : state)
    {
        WidenerEditor editor (second);
        benchmark::DoNotOptimize (&editor);
    }
}
BENCHMARK (windowOpenSecond)->ArgName ("percent")->Arg (100)->Arg (200)->Unit (benchmark::kMillisecond);

// Decoded picture bytes held by the process with 1 or 10 windows open (of as many
// instances) at 100 % or 200 %: counter decoded_bytes.
static void windowsDecodedBytes (benchmark::State& state)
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
        }
    }
    state.counters["decoded_bytes"] = (double) EditorPictures::decodedBytes();
    editors.clear();
}
BENCHMARK (windowsDecodedBytes)->ArgNames ({ "windows", "percent" })->ArgsProduct ({ { 1, 10 }, { 100, 200 } })
    ->Iterations (1)->Unit (benchmark::kMillisecond);
