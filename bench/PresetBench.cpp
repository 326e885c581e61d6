#include "PluginProcessor.h"
#include "TempFolder.h"
#include "state/PresetManager.h"
#include "ui/PresetBar.h"

#include <benchmark/benchmark.h>

using namespace VTX;

// One click on "<" in the preset bar from "Init (Neutral)" over a preset folder that
// holds only broken user presets (the argument: how many). The step passes over all
// of them and lands on the last factory preset.
static void presetStepOverBrokenFiles (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto folder = test::makeTempFolder ("halcyra-bench-presets");
    for (int i = 0; i < (int) state.range (0); ++i)
        folder.getChildFile ("b" + juce::String (i) + ".hlcp").replaceWithText ("<broken\n");

    WidenerProcessor processor;
    PresetManager presets (processor.apvts, folder);
    PresetBar bar (presets);
    for (auto _ : state)
    {
        state.PauseTiming();
        presets.applyFactoryPreset (0);
        bar.selectCurrentPresetInBox();
        state.ResumeTiming();
        bar.stepPreset (-1);
    }
    folder.deleteRecursively();
}
BENCHMARK (presetStepOverBrokenFiles)->ArgName ("broken")->Arg (200)->Arg (2000)->Unit (benchmark::kMillisecond);
