#pragma once

#include "AirSplit.h"
#include "BandEdges.h"
#include "MonoGuard.h"
#include "BandSplit.h"
#include "ChainControls.h"
#include "ChainKernel.h"
#include "CrossoverGlide.h"
#include "InputHistory.h"
#include "StereoCrossover.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <memory>

namespace VTX
{
class AnalysisFeed;
class ChainKernel;

// Everything that happens to the audio, in place on two channels: the crossover at
// the Mono Maker frequency, the mono fold of the low band, the 5 kHz air split,
// mid/side with Width and Air, the width bands (BandSplit, BandEdges: their widths and
// the Mono Guard per band, MonoGuard), Delta, the output gain, Mono Check, the bypass
// crossfade, the non-finite guard and the tiny-value flush; and the analysis feed it
// writes from the output.
//
// Rules it owns:
// - Every control glides, with its target taken once per block from the inputs: one
//   linear smoother each (5 ms bypass, 30 ms Width, Air and output gain, 20 ms for the
//   two monitoring switches), and Mono Maker by CrossoverGlide's law, the crossover
//   taking fresh coefficients of the glided frequency every 16 samples.
// - A slope change loads the new sections at once, cleared and then run over the
//   newest input (warmUpSamples), and while sound plays the previous crossover runs on
//   beside them for 20 ms while the bands fade from its output to the new one's, so
//   the change neither clicks nor swells. A change that comes during a fade waits for
//   its end. In the first block after prepare or reset, and while the filters are
//   idle, there is nothing to fade from, and the new slope simply starts.
// - Bypass settled at 1 passes whole blocks untouched: no filter runs, no smoother
//   target moves, the analysis stays as it was, the Mono Guard starts afresh after it;
//   only the input goes into the history. On the first sample through the filters
//   after samples that skipped them, the crossover and the air split start again,
//   cleared and run over the newest input, so leaving bypass never bursts.
// - The width bands' split runs only while a band's width is not settled at exactly 1
//   or the Mono Guard is on or fading (BandEdges): otherwise the kernel runs without it
//   and the output is exactly that of the chain before the bands. Its edges step on
//   the glide's grid; the bands' widths wait at 1 until the split has landed on its
//   settings, and so does the guard, which acts per band in the kernel's mix, before
//   Delta and the bypass crossfade, on the bands' mid and side.
//
// Audio thread only, apart from prepare (called while no block runs). Nothing here
// allocates, locks or waits once constructed.
// A row of a ControlRun that holds one value in every sample (a settled control's), so
// that the next run at that value need not write it again.
struct HeldRow
{
    bool whole = false;
    float value = 0.0f;

    // The same bits: 0.0f and -0.0f differ here, as they may in the mix.
    bool holds (float v) const noexcept
    {
        return whole && __builtin_memcmp (&v, &value, sizeof v) == 0;
    }
};

class SignalChain
{
public:
    explicit SignalChain (AnalysisFeed& feed);
    ~SignalChain();

    // Everything rate-dependent for the new rate (a rate that is not finite and
    // positive counts as 44.1 kHz), then reset.
    void prepare (double sampleRate, const ChainInputs& inputs) noexcept;

    // Smoothers snap to the inputs' targets, filter states and ramps are cleared, the
    // crossover loads its coefficients at once in the next block; the feed restarts
    // its decimation and counters.
    void reset (const ChainInputs& inputs) noexcept;

    // The sound's memory only, for sound that starts again after silence: everything
    // reset does but the analysis feed's restart, so the editor's meters run on.
    void restartSound (const ChainInputs& inputs) noexcept;

    // One block in place. The inputs are this block's parameter values, read once.
    void process (float* left, float* right, int numSamples, const ChainInputs& inputs) noexcept;

    // Whether nothing of the chain's own still moves: every smoother, Mono Maker's glide
    // and the slope fade settled and the Mono Guard at rest (off, or on with its gain at
    // exactly 1 and its followers back at silence); or the bypass settled, where the
    // chain passes blocks untouched. With silent input the output is then silence, and
    // stays silence until the input changes.
    bool isAtRest() const noexcept;

    double getSampleRate() const noexcept { return sampleRate; }

    // Filters that start again (leaving a settled bypass, a new slope's sections) first
    // run over the newest ceil (warmUpPeriods x rate / f) input samples, f the
    // crossover's present frequency. Its slowest section (Q 1.31 at 48 dB/oct) loses
    // 21 dB a period; over the switch table (SwitchMove.*) one period still swelled
    // by +1.1 dB, two by +0.15 dB, three by at most +0.02 dB.
    static constexpr double warmUpPeriods = 3.0;

private:
    void updateSlope (int slopeIndex) noexcept;

    // The samples restarting filters run over at the crossover's present frequency: the
    // newest of the history, as many as warmUpPeriods periods hold.
    int warmUpSamples (double lowestHz) const noexcept;
    void warmFromHistory (bool withAir, const SampleControls* treeControls = nullptr) noexcept;

    // Length of a slope fade.
    static constexpr double slopeFadeSeconds = 0.02;

    AnalysisFeed& feed;
    double sampleRate = 44100.0;

    StereoCrossover crossover;
    CrossoverGlide glide; // the crossover's frequency
    int lastSlopeIndex = -1; // -1: the next block sets the crossover up on cleared state
    bool warmNewSlope = false; // the sections of a new slope run over the history first
    bool filtersIdle = false;  // samples skipped the filters since they last ran
    bool targetsLanded = false; // whether the split had landed when the widths' and the guard's targets were set
    InputHistory history;      // the input, every sample, processed or skipped
    CrossoverFade fade;      // from the previous slope's crossover, while it runs
    AirSections airLowpass;  // low-pass: left first, left second, right first, right second
    AirSections airHighpass; // high-pass, same order

    std::array<juce::SmoothedValue<float>, numControls> smooth; // the per-sample controls

    BandSplit split;  // the width bands' split, its sections (while it runs)
    BandEdges edges;  // where its two splits stand, and whether it runs
    MonoGuard guard;  // the Mono Guard, per band
    MonoGuard guardBefore; // the kernel's copy of it before a run

    std::unique_ptr<ChainKernel> kernel; // the sample loop, with its SIMD lanes and scratch
    ControlRun controlRun {};            // the per-sample control values of one run
    std::array<HeldRow, numControls> heldRows {}; // which rows of controlRun hold one value throughout
    BandRun bandRun {};                  // the split's weights and the guard of one run

    void setBandTargets (const ChainInputs& inputs, bool snap) noexcept;
    bool bandsNeeded (const ChainInputs& inputs) const noexcept;
    void publishBands() noexcept;
};
} // namespace VTX
