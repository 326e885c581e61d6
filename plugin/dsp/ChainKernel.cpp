/*
 * Gathers the crossover, air split and width-band filters into four-lane stages, hands runs of
 * samples to the lane loop for the chosen instruction set, and scatters the results back into the
 * filter objects. Within a block, load fills the shared lane state, coefficient switches are
 * queued ahead of the run that takes them, run or warm advances the lanes, and store writes them
 * back. Between load and store the lanes hold the live filter state and the objects are stale
 * copies. The gather and scatter helpers come in pairs that must agree on which section sits in
 * which lane.
 */
#include "ChainKernel.h"

#include "MonoGuard.h"

#include <algorithm>
#include <cassert>

namespace VTX
{
namespace
{

// Leaves the ramp counters out: the stage has one pair for all four lanes, which loadStage sets.
void loadLane (LaneStage& stage, int lane, const RampedBiquad& s) noexcept
{
    stage.b0[lane] = s.b0;
    stage.b1[lane] = s.b1;
    stage.b2[lane] = s.b2;
    stage.a1[lane] = s.a1;
    stage.a2[lane] = s.a2;
    stage.z1[lane] = s.z1;
    stage.z2[lane] = s.z2;
    for (int k = 0; k < 5; ++k)
    {
        stage.start[k][lane] = s.start[(std::size_t) k];
        stage.target[k][lane] = s.target[(std::size_t) k];
    }
}

// The ramp's start and target are not written back, so the section keeps those it had. The stage's
// shared ramp counter goes to each section, which keeps the four in step for the next loadStage.
void storeLane (const LaneStage& stage, int lane, RampedBiquad& s) noexcept
{
    s.b0 = stage.b0[lane];
    s.b1 = stage.b1[lane];
    s.b2 = stage.b2[lane];
    s.a1 = stage.a1[lane];
    s.a2 = stage.a2[lane];
    s.z1 = stage.z1[lane];
    s.z2 = stage.z2[lane];
    s.rampPos = stage.rampPos;
    s.rampLength = stage.rampLength;
}

// The four sections of one position are only ever set, ramped and cleared together
// (StereoCrossover::setup and reset, the air split's load in prepareToPlay), so they
// share one ramp counter.
void loadStage (LaneStage& stage, const RampedBiquad* const (&sections)[4]) noexcept
{
    for (int lane = 0; lane < 4; ++lane)
    {
        loadLane (stage, lane, *sections[lane]);
        assert (sections[lane]->rampPos == sections[0]->rampPos
                && sections[lane]->rampLength == sections[0]->rampLength);
    }
    // Lane 0's counter stands for all four; where assertions are compiled out, a section ramping
    // differently would silently follow it.
    stage.rampPos = sections[0]->rampPos;
    stage.rampLength = sections[0]->rampLength;
}

void storeStage (const LaneStage& stage, RampedBiquad* const (&sections)[4]) noexcept
{
    for (int lane = 0; lane < 4; ++lane)
        storeLane (stage, lane, *sections[lane]);
}

// The crossover's used positions: (low L, high L, low R, high R) each.
void loadCrossover (LaneStage (&stages)[StereoCrossover::maxStages], const StereoCrossover& crossover) noexcept
{
    for (int s = 0; s < crossover.numStages; ++s)
    {
        const auto i = (std::size_t) s;
        const RampedBiquad* const sections[4] = { &crossover.lowpass[0][i], &crossover.highpass[0][i],
                                                  &crossover.lowpass[1][i], &crossover.highpass[1][i] };
        loadStage (stages[s], sections);
    }
}

// Goes by the crossover's own numStages, so the number of positions in use must not change between
// load and store, or lanes that were never loaded would be written into the object.
void storeCrossover (const LaneStage (&stages)[StereoCrossover::maxStages], StereoCrossover& crossover) noexcept
{
    for (int s = 0; s < crossover.numStages; ++s)
    {
        const auto i = (std::size_t) s;
        RampedBiquad* const sections[4] = { &crossover.lowpass[0][i], &crossover.highpass[0][i],
                                            &crossover.lowpass[1][i], &crossover.highpass[1][i] };
        storeStage (stages[s], sections);
    }
}

// The split's positions: see treeStages. The last position's lanes 1 and 3 are silent
// sections of the kernel's own.
const RampedBiquad silentSection {};

// Load and store share this one mapping, so their lane orders cannot drift apart; the template
// parameters differ in constness alone. Section s of the f1 pair goes to stage s and that of the
// f2 pair to stage 2 + s, so s = 1 fills stages 1 and 3. Stage 4 is handled apart, because its
// silent lanes must not be stored.
template <typename Split, typename Section>
void forEachTreeStage (Split& split, void (*visit) (LaneStage&, Section* const (&)[4]), LaneStage (&stages)[treeStages]) noexcept
{
    auto& side = split.trees[0];
    auto& mid = split.trees[1];
    for (int s = 0; s < 2; ++s)
    {
        const auto i = (std::size_t) s;
        Section* const first[4] = { &side.lowpass1[i], &side.highpass1[i], &mid.lowpass1[i], &mid.highpass1[i] };
        Section* const second[4] = { &side.lowpass2[i], &side.highpass2[i], &mid.lowpass2[i], &mid.highpass2[i] };
        visit (stages[s], first);
        visit (stages[2 + s], second);
    }
}

void loadTreeStage (LaneStage& stage, const RampedBiquad* const (&sections)[4]) noexcept { loadStage (stage, sections); }
// Needed because the visitor's pointer type takes a non-const stage, which storeStage's signature
// does not match.
void storeTreeStage (LaneStage& stage, RampedBiquad* const (&sections)[4]) noexcept { storeStage (stage, sections); }

// The silent sections pass through loadStage's assertion too, so the all-passes have to arrive
// with the ramp counters of a default-constructed section.
void loadTreeAllpass (LaneStage& stage, const BandSplit& split) noexcept
{
    const RampedBiquad* const sections[4] = { &split.trees[0].allpass2, &silentSection, &split.trees[1].allpass2,
                                              &silentSection };
    loadStage (stage, sections);
}

// Writes lanes 0 and 2 alone: the other two came from silentSection, which is const and shared by
// all kernels.
void storeTreeAllpass (const LaneStage& stage, BandSplit& split) noexcept
{
    storeLane (stage, 0, split.trees[0].allpass2);
    storeLane (stage, 2, split.trees[1].allpass2);
}

void coefficientsInto (LaneCoefficients& c, const RampedBiquad* const (&sections)[4]) noexcept
{
    for (int lane = 0; lane < 4; ++lane)
    {
        c.b0[lane] = sections[lane]->b0;
        c.b1[lane] = sections[lane]->b1;
        c.b2[lane] = sections[lane]->b2;
        c.a1[lane] = sections[lane]->a1;
        c.a2[lane] = sections[lane]->a2;
    }
}

void clearStage (LaneStage& stage) noexcept
{
    for (int lane = 0; lane < 4; ++lane)
        stage.z1[lane] = stage.z2[lane] = 0.0;
    stage.rampPos = stage.rampLength = 0;
}

#if defined(__x86_64__) || defined(__i386__)
bool cpuHasAvx() noexcept
{
    // Also checks that the OS saves the wide registers (OSXSAVE and XCR0).
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx");
}
#endif
} // namespace

#if defined(__x86_64__) || defined(__i386__)
ChainKernel::ChainKernel() noexcept
{
    // SSE2 first, so that both function pointers are set even where the AVX call is then refused
    // and changes nothing.
    setIsa (Isa::sse2);
    setIsa (Isa::avx);
}

bool ChainKernel::isSupported (Isa wanted) noexcept
{
    // The processor is asked once, on the first call. The constructor already gets here through
    // setIsa, so later calls just read the stored answer.
    static const bool avx = cpuHasAvx();
    return wanted == Isa::sse2 || avx;
}

void ChainKernel::setIsa (Isa wanted) noexcept
{
    if (! isSupported (wanted))
        return;
    isa = wanted;
    // Both pointers change together, so run and warm use the same instruction set. The filter
    // state lies in plain arrays, so it needs no conversion when the set changes.
    runFunction = wanted == Isa::avx ? &runAvx : &runSse2;
    warmFunction = wanted == Isa::avx ? &warmAvx : &warmSse2;
}
#else
// Other processors have the portable lanes only (the compiler's vector types).
ChainKernel::ChainKernel() noexcept { setIsa (Isa::portable); }

bool ChainKernel::isSupported (Isa wanted) noexcept { return wanted == Isa::portable; }

void ChainKernel::setIsa (Isa wanted) noexcept
{
    if (! isSupported (wanted))
        return;
    isa = wanted;
    runFunction = &runPortable;
    warmFunction = &warmPortable;
}
#endif

void ChainKernel::load (const StereoCrossover& crossover, const CrossoverFade& fade, const AirSections& airLowpass,
                        const AirSections& airHighpass, const BandSplit* split) noexcept
{
    lanes.bands = split != nullptr;
    if (split != nullptr)
    {
        forEachTreeStage<const BandSplit, const RampedBiquad> (*split, &loadTreeStage, lanes.tree);
        loadTreeAllpass (lanes.tree[4], *split);
    }
    lanes.numStages = crossover.numStages;
    lanes.invertHigh = crossover.invertHigh;
    // Cleared per load, so store reacts to a non-finite output of this block's runs and not to an
    // earlier one.
    lanes.guardHit = false;
    loadCrossover (lanes.crossover, crossover);

    lanes.fadePos = fade.position;
    lanes.fadeLength = fade.length;
    // Without a running fade the old slope's lanes keep stale contents; store asks the same
    // question before it copies them back.
    if (fade.running())
    {
        lanes.fadeStages = fade.from.numStages;
        lanes.fadeInvertHigh = fade.from.invertHigh;
        loadCrossover (lanes.fadeFrom, fade.from);
    }

    // Each air bank holds the left channel's two sections at 0 and 1 and the right's at 2 and 3,
    // so position s = 1 takes entries 1 and 3.
    for (int s = 0; s < 2; ++s)
    {
        const auto i = (std::size_t) s;
        const RampedBiquad* const sections[4] = { &airLowpass[i], &airHighpass[i],
                                                  &airLowpass[i + 2], &airHighpass[i + 2] };
        loadStage (lanes.air[s], sections);
    }
}

void ChainKernel::addCoefficientSwitch (const StereoCrossover& crossover, int first) noexcept
{
    // The first call since the last run fixes the offset; `first` is ignored in later calls. With
    // first = 5 the sets take over at samples 5, 21, 37 and so on.
    if (lanes.glideSwitches == 0)
        lanes.glideFirst = first;
    // There is room for 256 / 16 + 1 = 17 sets. Even with first = 0 the set at index 16 would
    // start at sample 256, just past the longest run, so dropping further ones loses nothing.
    if (lanes.glideSwitches >= maxGlideSwitches)
        return;
    auto& set = lanes.glideSets[lanes.glideSwitches++];
    for (int s = 0; s < crossover.numStages; ++s)
    {
        const auto i = (std::size_t) s;
        const RampedBiquad* const sections[4] = { &crossover.lowpass[0][i], &crossover.highpass[0][i],
                                                  &crossover.lowpass[1][i], &crossover.highpass[1][i] };
        for (int lane = 0; lane < 4; ++lane)
        {
            set[s].b0[lane] = sections[lane]->b0;
            set[s].b1[lane] = sections[lane]->b1;
            set[s].b2[lane] = sections[lane]->b2;
            set[s].a1[lane] = sections[lane]->a1;
            set[s].a2[lane] = sections[lane]->a2;
        }
    }
}

void guardBands (MonoGuard& guard, const float (&mid)[numWidthBands], const float (&side)[numWidthBands], float delta,
                 float (&gains)[numWidthBands]) noexcept
{
    // The followers are held as soon as delta is above 0, not just at its full weight.
    guard.processSample (mid, side, delta, delta > 0.0f, gains);
}

void guardBandsRun (MonoGuard& guard, const float (*mid)[numWidthBands], const float (*side)[numWidthBands],
                    const float* delta, int n, float (*gains)[numWidthBands]) noexcept
{
    guard.processRun (mid, side, delta, n, gains);
}

void guardBandsCopy (const MonoGuard& from, MonoGuard& to) noexcept
{
    to = from;
}

void ChainKernel::addTreeSwitch (const BandSplit& split, int first) noexcept
{
    if (lanes.treeSwitches == 0)
        lanes.treeFirst = first;
    if (lanes.treeSwitches >= maxGlideSwitches)
        return;
    auto& set = lanes.treeSets[lanes.treeSwitches++];
    // One section's coefficients stand for both sections of its pair and for both trees. This
    // relies on BandSplit::setup giving side and mid the same coefficients; if they ever differed,
    // mid would need lanes of its own here.
    const auto& t = split.trees[0];
    const RampedBiquad* const pair1[4] = { &t.lowpass1[0], &t.highpass1[0], &t.lowpass1[0], &t.highpass1[0] };
    const RampedBiquad* const pair2[4] = { &t.lowpass2[0], &t.highpass2[0], &t.lowpass2[0], &t.highpass2[0] };
    const RampedBiquad* const allpass[4] = { &t.allpass2, &silentSection, &t.allpass2, &silentSection };
    coefficientsInto (set[0], pair1);
    coefficientsInto (set[1], pair2);
    coefficientsInto (set[2], allpass);
}

void ChainKernel::run (float* left, float* right, int numSamples, const ControlRun& controls, ChainTaps& taps,
                       const BandRun* bands) noexcept
{
    // Scratch rows and control columns hold maxRun samples, so the caller has to cut longer
    // blocks: 600 samples become runs of 256, 256 and 88.
    assert (numSamples <= maxRun);
    assert (! lanes.bands || bands != nullptr);
    lanes.bandRun = bands;
    if (numSamples > 0)
        runFunction (lanes, left, right, numSamples, controls, taps);
    // Dropped even after an empty run, so queued switches never carry over into a later run, where
    // their offsets would be wrong.
    lanes.glideSwitches = 0;
    lanes.treeSwitches = 0;
}

void ChainKernel::clearFilters() noexcept
{
    for (int s = 0; s < lanes.numStages; ++s)
        clearStage (lanes.crossover[s]);
    clearStage (lanes.air[0]);
    clearStage (lanes.air[1]);
    for (auto& stage : lanes.tree)
        clearStage (stage);
    // Position equal to length marks the fade as finished; store hands that position back to the
    // fade object.
    lanes.fadePos = lanes.fadeLength;
}

void ChainKernel::warm (const float* left, const float* right, int numSamples, bool withAir,
                        const SampleControls* treeControls) noexcept
{
    // The bands' split is fed from the mix, which comes after the air split, so it cannot be
    // warmed without the air sections.
    const SampleControls* tree = lanes.bands && withAir ? treeControls : nullptr;
    // Cut into pieces the scratch rows can hold; the filter state carries on in the lanes from one
    // piece to the next.
    for (int start = 0; start < numSamples; start += maxRun)
        warmFunction (lanes, left + start, right + start, std::min (maxRun, numSamples - start), withAir, tree);
}

void ChainKernel::store (StereoCrossover& crossover, CrossoverFade& fade, AirSections& airLowpass,
                         AirSections& airHighpass, BandSplit* split) noexcept
{
    if (split != nullptr && lanes.bands)
    {
        // Reset comes before the copy: the lanes already hold the state built up since the kernel
        // cleared them, and resetting afterwards would wipe it.
        if (lanes.guardHit)
            split->reset();
        forEachTreeStage<BandSplit, RampedBiquad> (*split, &storeTreeStage, lanes.tree);
        storeTreeAllpass (lanes.tree[4], *split);
    }
    if (lanes.guardHit)
    {
        // The sections not in use are cleared too, and the next setup loads at once.
        crossover.reset();
        for (auto* bank : { &airLowpass, &airHighpass })
            for (auto& section : *bank)
                section.reset();
    }
    storeCrossover (lanes.crossover, crossover);

    // Has to be asked before the position is updated below. The answer then matches the one in
    // load, and a fade that ended during this block still gets its sections written back.
    if (fade.running())
        storeCrossover (lanes.fadeFrom, fade.from);
    fade.position = lanes.fadePos;

    for (int s = 0; s < 2; ++s)
    {
        const auto i = (std::size_t) s;
        RampedBiquad* const sections[4] = { &airLowpass[i], &airHighpass[i], &airLowpass[i + 2], &airHighpass[i + 2] };
        storeStage (lanes.air[s], sections);
    }
}
} // namespace VTX
