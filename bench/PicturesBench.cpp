#include "ui/EditorPictures.h"

#include <benchmark/benchmark.h>

using namespace VTX;

// The editor's shared pictures: what the first window of a process pays to decode the
// four pictures of one resolution, and what every later window pays to get them.
// Counters: decoded pixel bytes held afterwards, decodes per request of the four.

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
    benchmark::DoNotOptimize (EditorPictures::knobStrip (resolution));
    benchmark::DoNotOptimize (EditorPictures::wideLogo (resolution));
    benchmark::DoNotOptimize (EditorPictures::shortLogo (resolution));
}

void report (benchmark::State& state, int decodesBefore)
{
    state.counters["decoded_bytes"] = (double) EditorPictures::decodedBytes();
    state.counters["decodes"] = benchmark::Counter ((double) (EditorPictures::decodeCount() - decodesBefore),
                                                    benchmark::Counter::kAvgIterations);
}
} // namespace

// Nothing decoded yet: the first window.
static void picturesFirstWindow (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto resolution = resolutionArg (state);
    const int before = EditorPictures::decodeCount();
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

// Everything decoded: every later window of any instance.
static void picturesLaterWindow (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto resolution = resolutionArg (state);
    requestAll (resolution);
    const int before = EditorPictures::decodeCount();
    for (auto _ : state)
        requestAll (resolution);
    report (state, before);
}
BENCHMARK (picturesLaterWindow)->ArgName ("x")->Arg (1)->Arg (2);
