// Cost per stereo sample of the signal chain at 48 kHz in 512-sample blocks, for the
// plug-in's processBlock and for the plain scalar rendering in ScalarChain.h, measured
// in the same run. After the run the ratios between the cases are printed as well.
//
// Every case copies the same 512-sample input into the block before processing it, so
// the copy (a few dozen nanoseconds) is part of every figure alike.
#include "PluginProcessor.h"
#include "ScalarChain.h"
#include "state/Parameters.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

using namespace VTX;
using namespace VTX::test;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

// Blocks in one cycle of the decaying case: a short burst, then silence long enough for
// every filter state to fall through the tiny and denormal ranges to zero.
constexpr int decayCycleBlocks = 512;
constexpr int burstBlocks = 4;

const char* const slopeNames[] = { "12dB", "24dB", "48dB" };

// Mid noise with a side of a tenth of its level: L = m + s, R = m - s.
juce::AudioBuffer<float> safeBlock (int seed)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (2, blockSize);
    for (int i = 0; i < blockSize; ++i)
    {
        const float m = 0.5f * (random.nextFloat() * 2.0f - 1.0f), s = 0.05f * (random.nextFloat() * 2.0f - 1.0f);
        buffer.setSample (0, i, m + s);
        buffer.setSample (1, i, m - s);
    }
    return buffer;
}

juce::AudioBuffer<float> noiseBlock (int seed)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (2, blockSize);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (ch, i, 0.5f * (random.nextFloat() * 2.0f - 1.0f));
    return buffer;
}

void copyBlock (const juce::AudioBuffer<float>& from, juce::AudioBuffer<float>& to)
{
    for (int ch = 0; ch < 2; ++ch)
        std::memcpy (to.getWritePointer (ch), from.getReadPointer (ch), sizeof (float) * blockSize);
}

void setParam (WidenerProcessor& p, const char* id, float value)
{
    auto* param = p.apvts.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

void countSamples (benchmark::State& state)
{
    // Seconds per stereo sample; the report shows it with its SI prefix (ns).
    state.counters["per_sample"] = benchmark::Counter ((double) state.iterations() * blockSize,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

enum class Load
{
    signal,    // fresh noise in every block, all controls settled
    automated, // as signal, and monoFreq gets a new value before every block
    decaying,  // a burst of noise, then silence, over and over
    fading     // as signal, and the slope changes every other block, so a slope fade
               // (20 ms, 960 samples) is under way nearly all the time
};

// The Mono Guard's cases (at their slope, 48 dB/oct in the table below): the signal
// case's noise at Width 1 (left and right independent: the side as strong as the mid,
// so the guard acts now and then), the same at Width 2 (it acts all the time), and mid
// noise with a side a tenth as strong at Width 2 (it never acts: a gain of exactly 1).
enum class Material
{
    noise,
    wide,
    safe
};

// The width bands' cases: the signal case's noise with the low band at 0.60 and the high
// band at 1.30 (the split runs), also with the guard on, and with Low/Mid moved before
// every block (a triangle between 300 Hz and 1.2 kHz: the split's edges never land).
enum class Bands
{
    neutral,
    active,
    moving
};

void runProcessor (benchmark::State& state, Load load, bool guard = false, Material material = Material::noise,
                   Bands bands = Bands::neutral)
{
    const int slope = (int) state.range (0);
    WidenerProcessor p;
    setParam (p, "slope", (float) slope);
    setParam (p, "monoGuard", guard ? 1.0f : 0.0f);
    setParam (p, "width", material == Material::noise ? 1.0f : 2.0f);
    if (bands != Bands::neutral)
    {
        setParam (p, "lowWidth", 0.6f);
        setParam (p, "highWidth", 1.3f);
    }
    p.prepareToPlay (rate, blockSize);

    const auto input = material == Material::safe ? safeBlock (1) : noiseBlock (1);
    juce::AudioBuffer<float> silence (2, blockSize);
    silence.clear();
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    // The host's automation lands in the raw value the audio thread reads; a triangle
    // between 60 and 300 Hz, a new value every block, so the crossover's glide never
    // lands and it takes fresh coefficients every 16 samples.
    auto* monoFreq = p.apvts.getRawParameterValue (VTX::params::id (VTX::Param::monoFreq));
    auto* slopeValue = p.apvts.getRawParameterValue (VTX::params::id (VTX::Param::slope));
    auto* lowMid = p.apvts.getRawParameterValue (VTX::params::id (VTX::Param::lowMidFreq));
    int block = 0;
    for (auto _ : state)
    {
        if (bands == Bands::moving)
        {
            const int phase = block % 200;
            lowMid->store (300.0f + 9.0f * (float) (phase < 100 ? phase : 200 - phase));
        }
        if (load == Load::automated)
        {
            const int phase = block % 200;
            monoFreq->store (60.0f + 2.4f * (float) (phase < 100 ? phase : 200 - phase));
        }
        // Between this case's slope and the next one up (48 dB/oct: down to 12).
        if (load == Load::fading && block % 2 == 0)
            slopeValue->store ((float) ((slope + (block / 2) % 2) % 3));
        const bool burst = load != Load::decaying || block % decayCycleBlocks < burstBlocks;
        copyBlock (burst ? input : silence, buffer);
        p.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getWritePointer (0));
        benchmark::ClobberMemory();
        ++block;
    }
    countSamples (state);
}

void processBlockSettled (benchmark::State& state) { runProcessor (state, Load::signal); }
void processBlockAutomated (benchmark::State& state) { runProcessor (state, Load::automated); }
void processBlockDecaying (benchmark::State& state) { runProcessor (state, Load::decaying); }
void processBlockSlopeFading (benchmark::State& state) { runProcessor (state, Load::fading); }
void processBlockGuarded (benchmark::State& state) { runProcessor (state, Load::signal, true); }
void processBlockWide (benchmark::State& state) { runProcessor (state, Load::signal, false, Material::wide); }
void processBlockWideGuarded (benchmark::State& state) { runProcessor (state, Load::signal, true, Material::wide); }
void processBlockSafe (benchmark::State& state) { runProcessor (state, Load::signal, false, Material::safe); }
void processBlockSafeGuarded (benchmark::State& state) { runProcessor (state, Load::signal, true, Material::safe); }
void processBlockBands (benchmark::State& state) { runProcessor (state, Load::signal, false, Material::noise, Bands::active); }
void processBlockBandsGuarded (benchmark::State& state) { runProcessor (state, Load::signal, true, Material::noise, Bands::active); }
void processBlockBandsMoving (benchmark::State& state) { runProcessor (state, Load::signal, false, Material::noise, Bands::moving); }

// A settled bypass: the blocks pass untouched, no filter runs; what it costs is the
// chain's copy of the input into its history.
void processBlockBypassed (benchmark::State& state)
{
    WidenerProcessor p;
    setParam (p, "slope", (float) state.range (0));
    setParam (p, "bypass", 1.0f);
    p.prepareToPlay (rate, blockSize);
    const auto input = noiseBlock (1);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (auto _ : state)
    {
        copyBlock (input, buffer);
        p.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getWritePointer (0));
        benchmark::ClobberMemory();
    }
    countSamples (state);
}

// The one block in which the filters start again, at Mono Maker 20 Hz (the longest
// warm-up: three periods, 7200 samples at 48 kHz) and at the default 120 Hz: leaving a
// settled bypass (the crossover and the air split run over the history first), or a
// slope change (the new crossover does). Only that block is timed; the blocks between
// (bypass coming on and settling, or the slope fade running out) are not.
enum class Restart
{
    bypass,
    slope
};

void runRestart (benchmark::State& state, Restart what)
{
    const int slope = (int) state.range (0);
    const float monoFreq = (float) state.range (1);
    WidenerProcessor p;
    setParam (p, "slope", (float) slope);
    setParam (p, "monoFreq", monoFreq);
    p.prepareToPlay (rate, blockSize);
    const auto input = noiseBlock (1);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    auto* bypass = p.apvts.getRawParameterValue (VTX::params::id (VTX::Param::bypass));
    auto* slopeValue = p.apvts.getRawParameterValue (VTX::params::id (VTX::Param::slope));
    const auto block = [&]
    {
        copyBlock (input, buffer);
        p.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getWritePointer (0));
        benchmark::ClobberMemory();
    };
    for (int i = 0; i < 20; ++i) // the history fills
        block();
    int changes = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        if (what == Restart::bypass)
        {
            bypass->store (1.0f);
            block(); // the crossfade into bypass
            block(); // settled: the filters stand
            bypass->store (0.0f);
        }
        else
        {
            for (int i = 0; i < 3; ++i) // the last fade runs out (960 samples)
                block();
            slopeValue->store ((float) ((slope + 1 + changes++ % 2) % 3));
        }
        state.ResumeTiming();
        block();
    }
    state.counters["per_block"] = benchmark::Counter ((double) state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void processBlockLeavingBypass (benchmark::State& state) { runRestart (state, Restart::bypass); }
void processBlockSlopeChange (benchmark::State& state) { runRestart (state, Restart::slope); }

void scalarBaselineSettled (benchmark::State& state)
{
    auto params = VTX::params::defaults();
    params[VTX::Param::slope] = (float) state.range (0);
    VTX::test::ScalarChain chain;
    chain.prepare (rate, params);

    const auto input = noiseBlock (1);
    juce::AudioBuffer<float> buffer (2, blockSize);
    for (auto _ : state)
    {
        copyBlock (input, buffer);
        chain.process (buffer.getWritePointer (0), buffer.getWritePointer (1), blockSize, params);
        benchmark::DoNotOptimize (buffer.getWritePointer (0));
        benchmark::ClobberMemory();
    }
    countSamples (state);
}

void slopeArgs (benchmark::internal::Benchmark* b)
{
    b->ArgName ("slope")->DenseRange (0, 2);
}
} // namespace

BENCHMARK (scalarBaselineSettled)->Apply (slopeArgs);
BENCHMARK (processBlockSettled)->Apply (slopeArgs);
BENCHMARK (processBlockAutomated)->Apply (slopeArgs);
BENCHMARK (processBlockDecaying)->Apply (slopeArgs);
BENCHMARK (processBlockSlopeFading)->Apply (slopeArgs);
BENCHMARK (processBlockBypassed)->ArgName ("slope")->Arg (2);
BENCHMARK (processBlockLeavingBypass)->ArgNames ({ "slope", "monoFreq" })->ArgsProduct ({ { 0, 2 }, { 20, 120 } });
BENCHMARK (processBlockSlopeChange)->ArgNames ({ "slope", "monoFreq" })->ArgsProduct ({ { 0, 2 }, { 20, 120 } });
// The Mono Guard at 48 dB/oct, on against off on the same material.
BENCHMARK (processBlockGuarded)->ArgName ("slope")->Arg (2);
BENCHMARK (processBlockWide)->ArgName ("slope")->Arg (2);
BENCHMARK (processBlockWideGuarded)->ArgName ("slope")->Arg (2);
BENCHMARK (processBlockSafe)->ArgName ("slope")->Arg (2);
BENCHMARK (processBlockSafeGuarded)->ArgName ("slope")->Arg (2);
// The width bands at every slope against the settled case (their split off); the guard
// on them, and their edges moving, at 48 dB/oct.
BENCHMARK (processBlockBands)->Apply (slopeArgs);
BENCHMARK (processBlockBandsGuarded)->ArgName ("slope")->Arg (2);
BENCHMARK (processBlockBandsMoving)->ArgName ("slope")->Arg (2);

namespace
{
// The console report, then the ratios between the cases of this same run. With
// repetitions the medians are compared.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    RatioReporter() : benchmark::ConsoleReporter (OO_Tabular) {}

    void ReportRuns (const std::vector<Run>& runs) override
    {
        benchmark::ConsoleReporter::ReportRuns (runs);
        for (const auto& run : runs)
        {
            const auto it = run.counters.find ("per_sample");
            if (it == run.counters.end() || run.error_occurred)
                continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Iteration && medians.count (run.run_name.str()) == 0)
                values[run.run_name.str()] = it->second.value;
            else if (median)
            {
                values[run.run_name.str()] = it->second.value;
                medians[run.run_name.str()] = true;
            }
        }
    }

    void Finalize() override
    {
        benchmark::ConsoleReporter::Finalize();
        std::printf ("\nRatios of the time per stereo sample:\n");
        for (int slope = 0; slope < 3; ++slope)
        {
            const std::string arg = "/slope:" + std::to_string (slope);
            const double baseline = get ("scalarBaselineSettled" + arg);
            const double settled = get ("processBlockSettled" + arg);
            const double automated = get ("processBlockAutomated" + arg);
            const double decaying = get ("processBlockDecaying" + arg);
            const double fading = get ("processBlockSlopeFading" + arg);
            if (baseline > 0.0 && settled > 0.0)
                std::printf ("  %s  baseline/settled %.2fx (speed-up)", slopeNames[slope], baseline / settled);
            if (settled > 0.0 && automated > 0.0)
                std::printf ("  automated/settled %.2fx", automated / settled);
            if (settled > 0.0 && decaying > 0.0)
                std::printf ("  decaying/settled %.2fx", decaying / settled);
            if (settled > 0.0 && fading > 0.0)
                std::printf ("  fading/settled %.2fx", fading / settled);
            std::printf ("\n");
        }
        const double settled = get ("processBlockSettled/slope:2"), guarded = get ("processBlockGuarded/slope:2");
        const double wide = get ("processBlockWide/slope:2"), wideGuarded = get ("processBlockWideGuarded/slope:2");
        const double safe = get ("processBlockSafe/slope:2"), safeGuarded = get ("processBlockSafeGuarded/slope:2");
        if (settled > 0.0 && guarded > 0.0)
            std::printf ("  48dB  Mono Guard on/off: noise %.2fx", guarded / settled);
        if (wide > 0.0 && wideGuarded > 0.0)
            std::printf ("  Width 2 (acting) %.2fx", wideGuarded / wide);
        if (safe > 0.0 && safeGuarded > 0.0)
            std::printf ("  safe, Width 2 (gain 1) %.2fx", safeGuarded / safe);
        std::printf ("\n");
        std::printf ("  width bands active/settled:");
        for (int slope = 0; slope < 3; ++slope)
        {
            const std::string arg = "/slope:" + std::to_string (slope);
            const double active = get ("processBlockBands" + arg), plain = get ("processBlockSettled" + arg);
            if (active > 0.0 && plain > 0.0)
                std::printf ("  %s %.2fx", slopeNames[slope], active / plain);
        }
        const double bands = get ("processBlockBands/slope:2");
        const double bandsGuarded = get ("processBlockBandsGuarded/slope:2"), bandsMoving = get ("processBlockBandsMoving/slope:2");
        if (bands > 0.0 && bandsGuarded > 0.0)
            std::printf ("  48dB  guard on the bands/bands %.2fx", bandsGuarded / bands);
        if (bands > 0.0 && bandsMoving > 0.0)
            std::printf ("  edges moving/bands %.2fx", bandsMoving / bands);
        std::printf ("\n");
    }

private:
    double get (const std::string& name) const
    {
        const auto it = values.find (name);
        return it == values.end() ? 0.0 : it->second;
    }

    std::map<std::string, double> values;
    std::map<std::string, bool> medians;
};
} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();
    return 0;
}
