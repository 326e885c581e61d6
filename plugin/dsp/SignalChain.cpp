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
static_assert (BandEdges::stepSamples == CrossoverGlide::stepSamples, "the width bands' edges step on Mono Maker's grid");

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

// The band widths' targets are the rows' raw values only where their bands are not
// empty and the split has landed (setBandTargets).
constexpr ControlRule controlRules[] = {
    { Control::bypass, Param::bypass, 0.005, plainTarget },
    { Control::width, Param::width, 0.03, plainTarget },
    { Control::air, Param::air, 0.03, plainTarget },
    { Control::gain, Param::output, 0.03, gainTarget },
    { Control::delta, Param::delta, 0.02, switchTarget },
    { Control::monoCheck, Param::monoCheck, 0.02, switchTarget },
    { Control::lowWidth, Param::lowWidth, 0.03, plainTarget },
    { Control::midWidth, Param::midWidth, 0.03, plainTarget },
    { Control::highWidth, Param::highWidth, 0.03, plainTarget },
};

constexpr Control bandWidthControls[numWidthBands] = { Control::lowWidth, Control::midWidth, Control::highWidth };

bool isBandWidth (Control c) noexcept
{
    return c == Control::lowWidth || c == Control::midWidth || c == Control::highWidth;
}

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

// The widths the bands play at for these settings (an empty band at the width of the
// band above it).
std::array<float, numWidthBands> playedWidths (const ChainInputs& inputs) noexcept
{
    return bandWidthTargets ({ inputs[Param::lowWidth], inputs[Param::midWidth], inputs[Param::highWidth] },
                             emptyBands (inputs[Param::monoFreq], inputs[Param::lowMidFreq], inputs[Param::midHighFreq]));
}

// Steps are taken on a local copy, which the compiler keeps in registers; stepping the
// member itself would send every sample's value through memory. A settled control's
// row is written once: while `held` says the whole row already holds `value` (its
// bits), the row stays as it is.
void fillSmoothed (juce::SmoothedValue<float>& smoother, float* out, int numSamples, HeldRow& held) noexcept
{
    if (! smoother.isSmoothing())
    {
        const float value = smoother.getTargetValue();
        if (! held.holds (value))
        {
            std::fill (out, out + maxRun, value);
            held = { true, value };
        }
        return;
    }
    held.whole = false;
    auto local = smoother;
    for (int i = 0; i < numSamples; ++i)
        out[i] = local.getNextValue();
    smoother = local;
}
} // namespace

SignalChain::SignalChain (AnalysisFeed& analysisFeed)
    : feed (analysisFeed), kernel (std::make_unique<ChainKernel>())
{
    bandRun.before = &guardBefore;
}

SignalChain::~SignalChain() = default;

void SignalChain::prepare (double newSampleRate, const ChainInputs& inputs) noexcept
{
    // A host that reports no usable rate gets the rate assumed before preparation.
    sampleRate = std::isfinite (newSampleRate) && newSampleRate > 0.0 ? newSampleRate : 44100.0;

    setUpAirSplit (airLowpass, airHighpass, sampleRate);

    for (const auto& rule : controlRules)
        smooth[(std::size_t) rule.control].reset (sampleRate, rule.rampSeconds);
    guard.prepare (sampleRate, false);
    history.prepare ((int) std::ceil (warmUpPeriods * sampleRate / lowestCrossoverHz));

    reset (inputs);
}

void SignalChain::reset (const ChainInputs& inputs) noexcept
{
    restartSound (inputs);
    feed.prepare (sampleRate);
    publishBands();
}

void SignalChain::restartSound (const ChainInputs& inputs) noexcept
{
    glide.reset (sampleRate, inputs[Param::monoFreq]);
    for (const auto& rule : controlRules)
        smooth[(std::size_t) rule.control].setCurrentAndTargetValue (targetOf (rule, inputs));

    // The split settled on its settings where a band plays at another width than 1 or
    // the guard is on, else stopped.
    const auto widths = playedWidths (inputs);
    const bool needed = guardOn (inputs) || widths[0] != 1.0f || widths[1] != 1.0f || widths[2] != 1.0f;
    edges.reset (sampleRate, inputs[Param::lowMidFreq], inputs[Param::midHighFreq], needed);
    split.reset();
    split.setup (edges.lowMidOmega(), edges.midHighOmega());
    setBandTargets (inputs, true);
    guard.reset (guardOn (inputs) && edges.landed());
    targetsLanded = edges.landed();

    for (auto* bank : { &airLowpass, &airHighpass })
        for (auto& section : *bank)
            section.reset();

    crossover.reset();
    lastSlopeIndex = -1;
    warmNewSlope = false;
    filtersIdle = false;
    history.clear();
    fade = {};
}

bool SignalChain::isAtRest() const noexcept
{
    const auto& bypass = smooth[(std::size_t) Control::bypass];
    if (! bypass.isSmoothing() && bypass.getCurrentValue() >= bypassSettled)
        return true;
    for (const auto& smoother : smooth)
        if (smoother.isSmoothing())
            return false;
    // A split that landed during the last block has the widths and the guard set going
    // with the next one.
    return ! glide.isGliding() && ! fade.running() && edges.isSettled() && edges.landed() == targetsLanded
        && guard.isAtRest();
}

bool SignalChain::bandsNeeded (const ChainInputs& inputs) const noexcept
{
    if (guardOn (inputs) || ! guard.isIdle())
        return true;
    const auto widths = playedWidths (inputs);
    for (int k = 0; k < numWidthBands; ++k)
    {
        const auto& smoother = smooth[(std::size_t) bandWidthControls[k]];
        if (widths[(std::size_t) k] != 1.0f || smoother.isSmoothing() || smoother.getCurrentValue() != 1.0f)
            return true;
    }
    return false;
}

// The bands' widths glide to the widths they play at once the split has landed on its
// settings, and wait at 1 until then.
void SignalChain::setBandTargets (const ChainInputs& inputs, bool snap) noexcept
{
    const auto widths = playedWidths (inputs);
    for (int k = 0; k < numWidthBands; ++k)
    {
        auto& smoother = smooth[(std::size_t) bandWidthControls[k]];
        const float target = edges.landed() ? widths[(std::size_t) k] : 1.0f;
        if (snap)
            smoother.setCurrentAndTargetValue (target);
        else
            setSmoothedTarget (smoother, target);
    }
}

void SignalChain::publishBands() noexcept
{
    float lowest = 1.0f;
    for (int k = 0; k < numWidthBands; ++k)
    {
        const float g = guard.takeLowestGain (k);
        feed.bandGuardGain[(std::size_t) k].store (g, std::memory_order_relaxed);
        lowest = std::min (lowest, g);
    }
    feed.guardGain.store (lowest, std::memory_order_relaxed);
    // Where the splits stand, in hertz, from their prewarped frequencies.
    const auto hertz = [this] (double omega) { return (float) (std::atan (omega) * sampleRate / 3.141592653589793); };
    feed.lowMidEdgeHz.store (edges.running() ? hertz (edges.lowMidOmega()) : 0.0f, std::memory_order_relaxed);
    feed.midHighEdgeHz.store (edges.running() ? hertz (edges.midHighOmega()) : 0.0f, std::memory_order_relaxed);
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

int SignalChain::warmUpSamples (double lowestHz) const noexcept
{
    const double wanted = std::ceil (warmUpPeriods * sampleRate / lowestHz);
    return (int) std::min (wanted, (double) history.available());
}

// With the width bands' split running, it warms too (on the controls of the sample the
// filters restart on), over as many periods of the lower of Mono Maker and Low/Mid
// (rate x omega / pi, which is its frequency or above it).
void SignalChain::warmFromHistory (bool withAir, const SampleControls* treeControls) noexcept
{
    double lowest = glide.getFrequency();
    if (treeControls != nullptr)
        lowest = std::min (lowest, sampleRate * edges.lowMidOmega() / 3.141592653589793);
    history.visitNewest (warmUpSamples (lowest), [this, withAir, treeControls] (const float* l, const float* r, int n)
                         { kernel->warm (l, r, n, withAir, treeControls); });
}

void SignalChain::process (float* left, float* right, int numSamples, const ChainInputs& inputs) noexcept
{
    const ScopedFlushDenormals flushDenormals;

    auto& bypass = smooth[(std::size_t) Control::bypass];
    setSmoothedTarget (bypass, targetOf (controlRules[(std::size_t) Control::bypass], inputs));
    guard.setOn (guardOn (inputs) && edges.landed());
    if (! bypass.isSmoothing() && bypass.getCurrentValue() >= bypassSettled)
    {
        history.write (left, right, numSamples);
        filtersIdle = true;
        guard.pause();
        return; // settled bypass: untouched audio, idle filters, analysis unchanged
    }

    glide.setTarget (inputs[Param::monoFreq]);
    for (const auto& rule : controlRules)
        if (! isBandWidth (rule.control))
            setSmoothedTarget (smooth[(std::size_t) rule.control], targetOf (rule, inputs));

    // The width bands: whether the split runs, where it goes, what the widths glide to.
    if (edges.setTargets (inputs[Param::lowMidFreq], inputs[Param::midHighFreq], bandsNeeded (inputs)))
    {
        split.reset();
        split.setup (edges.lowMidOmega(), edges.midHighOmega());
    }
    guard.setOn (guardOn (inputs) && edges.landed());
    setBandTargets (inputs, false);
    targetsLanded = edges.landed();
    const bool bandsRun = edges.running();

    updateSlope (slopeIndexOf (inputs[Param::slope]));

    auto taps = feed.startBlock();
    kernel->load (crossover, fade, airLowpass, airHighpass, bandsRun ? &split : nullptr);
    if (warmNewSlope)
    {
        warmFromHistory (false);
        warmNewSlope = false;
    }
    for (int start = 0; start < numSamples;)
    {
        int n = std::min (maxRun, numSamples - start);
        bool restart = false;
        if (filtersIdle)
        {
            // The samples that still skip the filters make a run of their own; on the
            // first that does not, they restart, warmed on the input they missed.
            auto probe = bypass;
            int skipped = 0;
            while (skipped < n && probe.getNextValue() >= bypassSettled)
                ++skipped;
            if (skipped == 0)
                restart = true;
            else
                n = skipped;
        }

        // Every smoother steps once per sample, bypassed or not.
        for (std::size_t c = 0; c < numControls; ++c)
            fillSmoothed (smooth[c], controlRun.values[c], n, heldRows[c]);
        if (restart)
        {
            // Before this run's grid steps: the warm-up takes the frequencies and
            // coefficients of the sample before, and the split the run's first controls.
            kernel->clearFilters();
            SampleControls first;
            for (std::size_t c = 0; c < numControls; ++c)
                first.values[c] = controlRun.values[c][0];
            warmFromHistory (true, bandsRun ? &first : nullptr);
            filtersIdle = false;
        }

        // The glide steps on its grid, bypassed samples or not: at each grid point of
        // the run, while it moves, the crossover takes the coefficients of its new
        // frequency from that sample on, and so does the width bands' split while its
        // edges move. The split's weight against the plain sound moves on every sample,
        // after the sample's grid step.
        int done = 0;   // samples of the run the glide's grid has passed
        int faded = 0;  // samples of the run given the split's weight
        const auto fadeUpTo = [this, &faded, bandsRun] (int end) noexcept
        {
            if (! bandsRun || edges.fadeStands())
            {
                // The same weight on every sample up to the next grid step.
                std::fill (bandRun.amount + faded, bandRun.amount + std::max (faded, end),
                           bandsRun ? (float) edges.fadeAmount() : 0.0f);
                faded = std::max (faded, end);
                return;
            }
            for (; faded < end; ++faded)
                bandRun.amount[faded] = (float) edges.advanceFade();
        };
        for (int at = glide.atGridPoint() ? 0 : glide.samplesToGridPoint(); at < n && (glide.isGliding() || edges.mayStep());
             at += CrossoverGlide::stepSamples)
        {
            glide.advance (at - done);
            done = at;
            if (glide.step())
            {
                crossover.setup (sampleRate, glide.getFrequency(), lastSlopeIndex);
                kernel->addCoefficientSwitch (crossover, at);
            }
            fadeUpTo (at);
            if (edges.step())
            {
                split.setup (edges.lowMidOmega(), edges.midHighOmega());
                kernel->addTreeSwitch (split, at);
            }
        }
        glide.advance (n - done);
        fadeUpTo (n);

        history.write (left + start, right + start, n);
        bandRun.guard = bandsRun && ! guard.isIdle() ? &guard : nullptr;
        kernel->run (left + start, right + start, n, controlRun, taps, bandsRun ? &bandRun : nullptr);
        // Within a block the bypass weight only rises or only falls: skipped samples
        // end a run, or (handled above) begin one.
        if (controlRun.values[(std::size_t) Control::bypass][n - 1] >= bypassSettled)
            filtersIdle = true;
        start += n;
    }
    kernel->store (crossover, fade, airLowpass, airHighpass, bandsRun ? &split : nullptr);

    feed.writeBlock (left, right, numSamples, taps);
    publishBands();
}
} // namespace VTX
