#include "SignalChain.h"

#include "AnalysisFeed.h"
#include "ChainKernel.h"
#include "FlushDenormals.h"
#include "SmoothedTarget.h"

#include <algorithm>
#include <cmath>

namespace VTX
{
namespace
{
static_assert (CrossoverGlide::stepSamples == glideStepSamples, "the kernel switches coefficients on the glide's grid");

// The lowest frequency Mono Maker's crossover stands at: the history holds the
// warm-up of this one.
constexpr double lowestCrossoverHz = 20.0;

float plainTarget (float raw) noexcept { return raw; }
float switchTarget (float raw) noexcept { return raw > 0.5f ? 1.0f : 0.0f; }
float gainTarget (float decibels) noexcept { return juce::Decibels::decibelsToGain (decibels); }

// Where each per-sample control comes from, how long it glides, and what its target
// is in terms of the block's input. One row per control, in the order of Control.
struct ControlRule
{
    Control control;
    Param input;
    double rampSeconds;
    float (*target) (float raw) noexcept;
};

constexpr ControlRule controlRules[] = {
    { Control::bypass, Param::bypass, 0.005, plainTarget },
    { Control::width, Param::width, 0.03, plainTarget },
    { Control::air, Param::air, 0.03, plainTarget },
    { Control::gain, Param::output, 0.03, gainTarget },
    { Control::delta, Param::delta, 0.02, switchTarget },
    { Control::monoCheck, Param::monoCheck, 0.02, switchTarget },
};

static_assert (oneRowPerControl (controlRules), "one rule per control, in the order of Control");

float targetOf (const ControlRule& rule, const ChainInputs& inputs) noexcept
{
    return rule.target (inputs[rule.input]);
}

int slopeIndexOf (float raw) noexcept
{
    // Truncation clamped to 0..2, written so that no float value can overflow an int.
    return raw >= 2.0f ? 2 : (raw >= 1.0f ? 1 : 0);
}

bool guardOn (const ChainInputs& inputs) noexcept
{
    return inputs[Param::monoGuard] > 0.5f;
}

// Steps are taken on a local copy, which the compiler keeps in registers; stepping the
// member itself would send every sample's value through memory.
void fillSmoothed (juce::SmoothedValue<float>& smoother, float* out, int numSamples) noexcept
{
    if (! smoother.isSmoothing())
    {
        std::fill (out, out + numSamples, smoother.getTargetValue());
        return;
    }
    auto local = smoother;
    for (int i = 0; i < numSamples; ++i)
        out[i] = local.getNextValue();
    smoother = local;
}
} // namespace

SignalChain::SignalChain (AnalysisFeed& analysisFeed)
    : feed (analysisFeed), kernel (std::make_unique<ChainKernel>())
{
}

SignalChain::~SignalChain() = default;

void SignalChain::prepare (double newSampleRate, const ChainInputs& inputs) noexcept
{
    // A host that reports no usable rate gets the rate assumed before preparation.
    sampleRate = std::isfinite (newSampleRate) && newSampleRate > 0.0 ? newSampleRate : 44100.0;

    setUpAirSplit (airLowpass, airHighpass, sampleRate);

    for (const auto& rule : controlRules)
        smooth[(std::size_t) rule.control].reset (sampleRate, rule.rampSeconds);
    monoGuard.prepare (sampleRate, guardOn (inputs));
    history.prepare ((int) std::ceil (warmUpPeriods * sampleRate / lowestCrossoverHz));

    reset (inputs);
}

void SignalChain::reset (const ChainInputs& inputs) noexcept
{
    restartSound (inputs);
    feed.prepare (sampleRate);
}

void SignalChain::restartSound (const ChainInputs& inputs) noexcept
{
    glide.reset (sampleRate, inputs[Param::monoFreq]);
    for (const auto& rule : controlRules)
        smooth[(std::size_t) rule.control].setCurrentAndTargetValue (targetOf (rule, inputs));

    for (auto* bank : { &airLowpass, &airHighpass })
        for (auto& section : *bank)
            section.reset();

    crossover.reset();
    lastSlopeIndex = -1;
    warmNewSlope = false;
    filtersIdle = false;
    history.clear();
    fade = {};
    monoGuard.reset (guardOn (inputs));
}

bool SignalChain::isAtRest() const noexcept
{
    const auto& bypass = smooth[(std::size_t) Control::bypass];
    if (! bypass.isSmoothing() && bypass.getCurrentValue() >= bypassSettled)
        return true;
    for (const auto& smoother : smooth)
        if (smoother.isSmoothing())
            return false;
    return ! glide.isGliding() && ! fade.running() && monoGuard.isAtRest();
}

// A slope change (or the first block) sets the crossover up at once on cleared state,
// at the frequency the glide stands at.
void SignalChain::updateSlope (int slopeIndex) noexcept
{
    if (slopeIndex == lastSlopeIndex || fade.running())
        return; // a change that comes during a fade waits for its end

    // After skipped samples the sections in use are stale: nothing to fade from, and
    // the restart of the filters warms the new ones.
    if (lastSlopeIndex >= 0 && ! filtersIdle)
    {
        // The sections in use, state and all, become the ones faded from.
        fade.from = crossover;
        fade.position = 0;
        fade.length = std::max (1, (int) (slopeFadeSeconds * sampleRate));
        warmNewSlope = true;
    }
    lastSlopeIndex = slopeIndex;
    crossover.reset();
    crossover.setup (sampleRate, glide.getFrequency(), lastSlopeIndex);
}

int SignalChain::warmUpSamples() const noexcept
{
    const double wanted = std::ceil (warmUpPeriods * sampleRate / glide.getFrequency());
    return (int) std::min (wanted, (double) history.available());
}

void SignalChain::warmFromHistory (bool withAir) noexcept
{
    history.visitNewest (warmUpSamples(), [this, withAir] (const float* l, const float* r, int n)
                         { kernel->warm (l, r, n, withAir); });
}

void SignalChain::process (float* left, float* right, int numSamples, const ChainInputs& inputs) noexcept
{
    const ScopedFlushDenormals flushDenormals;

    auto& bypass = smooth[(std::size_t) Control::bypass];
    setSmoothedTarget (bypass, targetOf (controlRules[(std::size_t) Control::bypass], inputs));
    monoGuard.setOn (guardOn (inputs));
    if (! bypass.isSmoothing() && bypass.getCurrentValue() >= bypassSettled)
    {
        history.write (left, right, numSamples);
        filtersIdle = true;
        monoGuard.pause();
        return; // settled bypass: untouched audio, idle filters, analysis unchanged
    }

    glide.setTarget (inputs[Param::monoFreq]);
    for (const auto& rule : controlRules)
        setSmoothedTarget (smooth[(std::size_t) rule.control], targetOf (rule, inputs));

    updateSlope (slopeIndexOf (inputs[Param::slope]));

    auto taps = feed.startBlock();
    kernel->load (crossover, fade, airLowpass, airHighpass);
    if (warmNewSlope)
    {
        warmFromHistory (false);
        warmNewSlope = false;
    }
    for (int start = 0; start < numSamples;)
    {
        int n = std::min (maxRun, numSamples - start);
        if (filtersIdle)
        {
            // The samples that still skip the filters make a run of their own; on the
            // first that does not, they restart, warmed on the input they missed.
            auto probe = bypass;
            int skipped = 0;
            while (skipped < n && probe.getNextValue() >= bypassSettled)
                ++skipped;
            if (skipped == 0)
            {
                kernel->clearFilters();
                warmFromHistory (true);
                filtersIdle = false;
            }
            else
            {
                n = skipped;
            }
        }

        // The glide steps on its grid, bypassed samples or not: at each grid point of
        // the run, while it moves, the crossover takes the coefficients of its new
        // frequency from that sample on.
        int done = 0; // samples of the run the glide's grid has passed
        for (int at = glide.atGridPoint() ? 0 : glide.samplesToGridPoint(); at < n && glide.isGliding();
             at += CrossoverGlide::stepSamples)
        {
            glide.advance (at - done);
            done = at;
            glide.step();
            crossover.setup (sampleRate, glide.getFrequency(), lastSlopeIndex);
            kernel->addCoefficientSwitch (crossover, at);
        }
        glide.advance (n - done);

        // Every smoother steps once per sample, bypassed or not.
        for (std::size_t c = 0; c < numControls; ++c)
            fillSmoothed (smooth[c], controlRun.values[c], n);
        ChainTaps guarded = taps;
        history.write (left + start, right + start, n);
        kernel->run (left + start, right + start, n, controlRun, taps);
        // Within a block the bypass weight only rises or only falls: skipped samples
        // end a run, or (handled above) begin one.
        if (controlRun.values[(std::size_t) Control::bypass][n - 1] >= bypassSettled)
            filtersIdle = true;
        if (! monoGuard.isIdle()
            && monoGuard.process (left + start, right + start, n, controlRun.values[(std::size_t) Control::bypass],
                                  controlRun.values[(std::size_t) Control::delta], &guarded))
            taps = guarded;
        start += n;
    }
    kernel->store (crossover, fade, airLowpass, airHighpass);

    feed.writeBlock (left, right, numSamples, taps);
    feed.guardGain.store (monoGuard.takeLowestGain(), std::memory_order_relaxed);
}
} // namespace VTX
