// Cost per stereo sample of the width bands' own parts, one sample at a time as the
// reference chain runs them (the chain's lanes run the split's sections side by side):
// the split of side and mid, and the Mono Guard per band on its bands.
#include "dsp/MonoGuard.h"
#include "dsp/BandEdges.h"
#include "dsp/BandSplit.h"

#include <benchmark/benchmark.h>

#include <juce_core/juce_core.h>

#include <vector>

namespace
{
constexpr int blockSize = 512;

std::vector<float> noise (int seed)
{
    juce::Random random (seed);
    std::vector<float> v (blockSize);
    for (auto& x : v)
        x = 0.5f * (random.nextFloat() * 2.0f - 1.0f);
    return v;
}

void perSample (benchmark::State& state)
{
    state.counters["per_sample"] = benchmark::Counter ((double) state.iterations() * blockSize,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void bandSplitScalar (benchmark::State& state)
{
    VTX::BandSplit split;
    split.setup (VTX::BandEdges::omegaOf (48000.0, 600.0), VTX::BandEdges::omegaOf (48000.0, 4000.0));
    const auto side = noise (1), mid = noise (2);
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int i = 0; i < blockSize; ++i)
        {
            const auto b = split.processSample (side[(size_t) i], mid[(size_t) i]);
            sum += (b.side[0] + b.side[1] + b.side[2]) + (b.mid[0] + b.mid[1] + b.mid[2]);
        }
        benchmark::DoNotOptimize (sum);
    }
    perSample (state);
}

void bandGuardScalar (benchmark::State& state)
{
    VTX::MonoGuard guard;
    guard.prepare (48000.0, true);
    const auto side = noise (1), mid = noise (2);
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int i = 0; i < blockSize; ++i)
        {
            const float m[3] = { mid[(size_t) i], 0.5f * mid[(size_t) i], 0.25f * mid[(size_t) i] };
            const float s[3] = { side[(size_t) i], 2.0f * side[(size_t) i], 0.1f * side[(size_t) i] };
            float applied[3];
            guard.processSample (m, s, 0.0f, false, applied);
            sum += applied[0] + applied[1] + applied[2];
        }
        benchmark::DoNotOptimize (sum);
    }
    perSample (state);
}
} // namespace

BENCHMARK (bandSplitScalar);
BENCHMARK (bandGuardScalar);
