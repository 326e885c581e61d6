#pragma once

#include "AirSplit.h"
#include "BandSplit.h"
#include "ChainControls.h"
#include "StereoCrossover.h"

namespace VTX
{
class MonoGuard;
// Four sections of one cascade position side by side, one per double lane. The
// crossover packs (low L, high L, low R, high R); the air split packs (low-pass L,
// high-pass L, low-pass R, high-pass R). The four always ramp together, so one ramp
// counter serves all of them.
struct LaneStage
{
    alignas (32) double b0[4], b1[4], b2[4], a1[4], a2[4];
    alignas (32) double z1[4], z2[4];
    alignas (32) double start[5][4], target[5][4];
    int rampPos = 0, rampLength = 0;
};

// The coefficients of one crossover position's four lanes.
struct LaneCoefficients
{
    alignas (32) double b0[4], b1[4], b2[4], a1[4], a2[4];
};

// How often a gliding crossover takes new coefficients, in samples.
constexpr int glideStepSamples = 16;
constexpr int maxGlideSwitches = maxRun / glideStepSamples + 1;

// The width bands' split in lanes: five positions. [0] and [1] the f1 pair's two
// sections on side and mid (low-pass side, high-pass side, low-pass mid, high-pass
// mid); [2] and [3] the f2 pair's two on the high branches (low-pass side, high-pass
// side, low-pass mid, high-pass mid, each fed its high branch); [4] the f2 all-pass on
// the low branches, in lanes 0 and 2, beside two silent sections (all coefficients 0,
// outputs unused).
constexpr int treeStages = 5;

// The Mono Guard per band on one sample of the mix (MonoGuard::processSample, with Delta
// playing holding its followers). Out of line, in the library's own instructions: the
// lane units call this, never the guard's inline members.
void guardBands (MonoGuard& guard, const float (&mid)[numWidthBands], const float (&side)[numWidthBands], float delta,
                 float (&gains)[numWidthBands]) noexcept;
// The same over a run (MonoGuard::processRun).
void guardBandsRun (MonoGuard& guard, const float (*mid)[numWidthBands], const float (*side)[numWidthBands],
                    const float* delta, int n, float (*gains)[numWidthBands]) noexcept;
// `to` becomes what `from` is.
void guardBandsCopy (const MonoGuard& from, MonoGuard& to) noexcept;

// The width bands' part of one run, from the chain: the split's weight against the
// plain sound on each sample, the Mono Guard per band (nullptr while it is idle), and a
// guard of the same kind where the kernel keeps the guard as it stood before its pass
// over a run (a non-finite output inside the run takes it back there).
struct BandRun
{
    alignas (16) float amount[maxRun];
    MonoGuard* guard = nullptr;
    MonoGuard* before = nullptr;
};

// Rows a position's outputs in LaneState::sectionOut are padded by: at exactly 4 KiB
// apart, a position's load matched the low address bits of another position's store a
// few steps earlier, which the processor takes for a dependence and waits on.
constexpr int sectionOutPad = 3;

struct LaneState
{
    LaneStage crossover[StereoCrossover::maxStages];
    LaneStage air[2];
    int numStages = 2;
    bool invertHigh = false;
    bool guardHit = false; // a non-finite output cleared the state during the last runs

    // A slope fade: the previous crossover's positions, while fadePos < fadeLength.
    LaneStage fadeFrom[StereoCrossover::maxStages];
    int fadeStages = 2;
    bool fadeInvertHigh = false;
    int fadePos = 0, fadeLength = 0;

    // The width bands' split, while it runs (bands), and this run's weights and guard;
    // the bands' mid, side (at their widths) and guard gains of a run, for the guard's
    // pass over it. Audio thread scratch.
    LaneStage tree[treeStages];
    bool bands = false;
    const BandRun* bandRun = nullptr;
    float bandMid[maxRun][numWidthBands], bandSide[maxRun][numWidthBands], bandGain[maxRun][numWidthBands];

    // Float outputs of every section position for one run, as the next position reads
    // them: the crossover positions, then the two air positions, then the split's.
    // Audio thread scratch.
    alignas (16) float sectionOut[StereoCrossover::maxStages + 2 + treeStages][maxRun + sectionOutPad][4];

    // The mixing pass's mid, side and outputs of one run. Audio thread scratch.
    alignas (32) float mixM[maxRun], mixS[maxRun], mixL[maxRun], mixR[maxRun];
    // The plain mix's mid and side of one run, the width bands' split's input.
    alignas (32) float treeM[maxRun], treeS[maxRun];

    // While Mono Maker glides: the crossover's coefficients that take over inside the
    // next run, set j from its sample glideFirst + j x glideStepSamples on.
    LaneCoefficients glideSets[maxGlideSwitches][StereoCrossover::maxStages];
    int glideSwitches = 0, glideFirst = 0;

    // While a split of the width bands glides: the f1 pair's ([0], lanes low-pass,
    // high-pass, low-pass, high-pass), the f2 pair's ([1]) and the f2 all-pass's ([2],
    // lanes all-pass, silent, all-pass, silent) coefficients that take over inside the
    // next run, set j from its sample treeFirst + j x glideStepSamples on.
    LaneCoefficients treeSets[maxGlideSwitches][3];
    int treeSwitches = 0, treeFirst = 0;
};

using RunFunction = void (*) (LaneState&, float* left, float* right, int numSamples,
                              const ControlRun&, ChainTaps&);

// One instantiation per instruction set, each in its own translation unit: SSE2 and
// AVX on x86-64, the portable one on every other processor.
void runSse2 (LaneState&, float*, float*, int, const ControlRun&, ChainTaps&) noexcept;
void runAvx (LaneState&, float*, float*, int, const ControlRun&, ChainTaps&) noexcept;
void runPortable (LaneState&, float*, float*, int, const ControlRun&, ChainTaps&) noexcept;

using WarmFunction = void (*) (LaneState&, const float* left, const float* right, int numSamples, bool withAir,
                               const SampleControls* treeControls);

void warmSse2 (LaneState&, const float*, const float*, int, bool, const SampleControls*) noexcept;
void warmAvx (LaneState&, const float*, const float*, int, bool, const SampleControls*) noexcept;
void warmPortable (LaneState&, const float*, const float*, int, bool, const SampleControls*) noexcept;

// The per-sample part of the signal chain with the crossover's four cascades and the
// air split's four chains running side by side in SIMD lanes. It computes exactly what
// the RampedBiquad and StereoCrossover objects and the chain's float arithmetic compute
// one by one (no fused multiply-add anywhere), in a fraction of the time.
//
// Per block: load() copies the sections in, run() processes consecutive runs of
// samples in place (with the coefficient switches of a gliding Mono Maker), store()
// writes the sections back. Audio thread only; nothing here
// allocates, locks or waits.
class ChainKernel
{
public:
    enum class Isa
    {
#if defined(__x86_64__) || defined(__i386__)
        sse2, // always present on x86-64
        avx   // chosen at run time when the processor and the OS support it
#else
        portable // every other processor (aarch64: NEON), the only one there
#endif
    };

    ChainKernel() noexcept;

    static bool isSupported (Isa isa) noexcept;

    // Chooses the instruction set; an unsupported one leaves the choice unchanged.
    void setIsa (Isa isa) noexcept;
    Isa getIsa() const noexcept { return isa; }

    // With `split` (while the width bands' split runs) its sections too: the runs then
    // split and mix the bands, each run's weights and guard taken from its BandRun.
    void load (const StereoCrossover& crossover, const CrossoverFade& fade, const AirSections& airLowpass,
               const AirSections& airHighpass, const BandSplit* split = nullptr) noexcept;

    // Coefficients the crossover's sections in use take over inside the next run: the
    // first call's from sample `first` of the run, each further call's 16 samples after
    // the one before (as StereoCrossover::setup left them); states and everything else
    // stay. The run uses them up.
    void addCoefficientSwitch (const StereoCrossover& crossover, int first) noexcept;

    // The same for a gliding split of the width bands (BandSplit::setup left them).
    void addTreeSwitch (const BandSplit& split, int first) noexcept;

    // Per sample: bypass branch, crossover (fading from the previous slope's while a
    // fade runs), air split, the mix (mixSample), non-finite guard, tiny-value flush,
    // then the block peak and the correlation accumulators of the written values. At
    // most maxRun samples, sample i reading controls column i. While the split runs,
    // the mix's mid and side go through it and the bands' widths, the guard per band and
    // the split's weight (mixBands) on the way: `bands` must then be given.
    void run (float* left, float* right, int numSamples, const ControlRun& controls, ChainTaps& taps,
              const BandRun* bands = nullptr) noexcept;

    // The filters after samples that skipped them (a settled bypass): the crossover in
    // use, the air split and the width bands' split cleared, a slope fade ended.
    // Coefficients stay.
    void clearFilters() noexcept;

    // The crossover's sections in use (and with `withAir` the air split after them, and
    // with `treeControls`, while the split runs, the width bands' split on the mix's mid
    // and side at those controls) run over numSamples samples of earlier input, outputs
    // discarded: they take the state those samples leave. Between runs, with the
    // coefficients they hold.
    void warm (const float* left, const float* right, int numSamples, bool withAir,
               const SampleControls* treeControls = nullptr) noexcept;

    // A non-finite output during the runs cleared the crossover (all 16 sections, and its
    // next setup is immediate) and the air split, as reset() on the objects would, and
    // ended a fade.
    void store (StereoCrossover& crossover, CrossoverFade& fade, AirSections& airLowpass, AirSections& airHighpass,
                BandSplit* split = nullptr) noexcept;

private:
    LaneState lanes;
#if defined(__x86_64__) || defined(__i386__)
    Isa isa = Isa::sse2;
#else
    Isa isa = Isa::portable;
#endif
    RunFunction runFunction = nullptr;
    WarmFunction warmFunction = nullptr;
};
} // namespace VTX
