#include "PluginProcessor.h"
#include "TempFolder.h"
#include "state/PresetManager.h"
#include "state/XmlInput.h"
#include "ui/PresetBar.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace VTX;

namespace
{
// The largest file a preset may be, refused only at its end: 16 attributes with names
// of their own on each of many elements, then a 17th on the last one.
std::string largeBrokenPreset()
{
    std::string text = "<PARAMS>";
    for (int i = 0; text.size() < maxXmlDocumentBytes - 400; ++i)
    {
        text += "<e";
        for (int k = 0; k < 16; ++k)
            text += " a" + std::to_string (16 * i + k) + "=\"\"";
        text += "/>";
    }
    text += "<e";
    for (int k = 0; k < 17; ++k)
        text += " b" + std::to_string (k) + "=\"\"";
    return text + "/></PARAMS>";
}
} // namespace

// One click on "<" in the preset bar from "Init (Neutral)" over a preset folder that
// holds only broken user presets (the first argument: how many). The step passes over
// all of them and lands on the last factory preset. The files hold "<broken", or
// (large:1) are as large as a preset may be and refused only at their end.
static void presetStepOverBrokenFiles (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto folder = test::makeTempFolder ("halcyra-bench-presets");
    const std::string text = state.range (1) != 0 ? largeBrokenPreset() : std::string ("<broken\n");
    for (int i = 0; i < (int) state.range (0); ++i)
        folder.getChildFile ("b" + juce::String (i) + ".hlcp").replaceWithData (text.data(), text.size());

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
BENCHMARK (presetStepOverBrokenFiles)
    ->ArgNames ({ "broken", "large" })
    ->Args ({ 200, 0 })
    ->Args ({ 2000, 0 })
    ->Args ({ 2000, 1 })
    ->Unit (benchmark::kMillisecond);
