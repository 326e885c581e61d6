#include "PluginProcessor.h"

#include <benchmark/benchmark.h>

// Cost of one 512-sample stereo block through the processor at 48 kHz.
static void processBlockDefault (benchmark::State& state)
{
    WidenerProcessor p;
    p.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::Random random (1);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
            buffer.setSample (ch, i, random.nextFloat() - 0.5f);
    juce::MidiBuffer midi;
    for (auto _ : state)
    {
        p.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    state.SetItemsProcessed (state.iterations() * 512);
}
BENCHMARK (processBlockDefault);

BENCHMARK_MAIN();
