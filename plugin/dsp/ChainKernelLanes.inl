// The lane-parallel sample loop, included once by each instruction-set unit with its
// own vector type V, inside namespace VTX. Everything here has internal linkage and
// calls nothing outside this file, ChainMix.h, the unit's Quad helpers and the
// compiler's intrinsics, so the wide-instruction copy can never be picked by the linker
// for code that runs on a processor without those instructions.
//
// Arithmetic matches the scalar sections and the chain step for step: double lanes in
// the sections, rounding to float between sections, float everywhere else, the same
// operation order, and no contraction into fused multiply-adds (the units are built
// with -ffp-contract=off).
//
// V provides: load/store of 4 doubles, broadcast, +, -, *, fromFloat4 (widen 4 floats),
// toFloat4 (round 4 doubles to float). The including unit also provides the type Quad
// of 4 floats with quadLoad, quadStore (16-byte aligned), quadSetr (four values in lane
// order), quadZero, quadSplat, quadAdd, quadMul, quadXor (bitwise) and quadOdds (lanes
// 1, 1, 3, 3); on x86-64 these are the SSE intrinsics (ChainKernelQuadSse.h).
//
// Controls: the functions below render `numSamples` samples from `left`/`right`,
// whose sample i reads column `first + i` of the run's controls.

namespace
{
template <typename V>
struct StageRegs
{
    V b0, b1, b2, a1, a2, z1, z2;
    int rampPos, rampLength;

    void loadFrom (const LaneStage& s) noexcept
    {
        b0 = V::load (s.b0);
        b1 = V::load (s.b1);
        b2 = V::load (s.b2);
        a1 = V::load (s.a1);
        a2 = V::load (s.a2);
        z1 = V::load (s.z1);
        z2 = V::load (s.z2);
        rampPos = s.rampPos;
        rampLength = s.rampLength;
    }

    void storeTo (LaneStage& s) const noexcept
    {
        b0.store (s.b0);
        b1.store (s.b1);
        b2.store (s.b2);
        a1.store (s.a1);
        a2.store (s.a2);
        z1.store (s.z1);
        z2.store (s.z2);
        s.rampPos = rampPos;
        s.rampLength = rampLength;
    }

    // New coefficients (a gliding crossover's), state kept; a ramp would stop.
    void takeCoefficients (const LaneCoefficients& c) noexcept
    {
        b0 = V::load (c.b0);
        b1 = V::load (c.b1);
        b2 = V::load (c.b2);
        a1 = V::load (c.a1);
        a2 = V::load (c.a2);
        rampPos = rampLength = 0;
    }

    // The guard's reset: state cleared, a running ramp stops where it is.
    void clear() noexcept
    {
        z1 = V::broadcast (0.0);
        z2 = V::broadcast (0.0);
        rampPos = 0;
        rampLength = 0;
    }

    // One sample through the section; returns y in double, not yet rounded.
    V process (const LaneStage& ramp, V x) noexcept
    {
        if (rampPos < rampLength)
        {
            ++rampPos;
            const V t = V::broadcast ((double) rampPos / (double) rampLength);
            b0 = lerp (ramp, 0, t);
            b1 = lerp (ramp, 1, t);
            b2 = lerp (ramp, 2, t);
            a1 = lerp (ramp, 3, t);
            a2 = lerp (ramp, 4, t);
        }

        const V y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }

    static V lerp (const LaneStage& ramp, int k, V t) noexcept
    {
        const V s = V::load (ramp.start[k]);
        return s + t * (V::load (ramp.target[k]) - s);
    }
};

// A crossover position's coefficients as they stand, and put back.
inline LaneCoefficients coefficientsOf (const LaneStage& stage) noexcept
{
    LaneCoefficients c;
    for (int lane = 0; lane < 4; ++lane)
    {
        c.b0[lane] = stage.b0[lane];
        c.b1[lane] = stage.b1[lane];
        c.b2[lane] = stage.b2[lane];
        c.a1[lane] = stage.a1[lane];
        c.a2[lane] = stage.a2[lane];
    }
    return c;
}

inline void setCoefficients (LaneStage& stage, const LaneCoefficients& c) noexcept
{
    for (int lane = 0; lane < 4; ++lane)
    {
        stage.b0[lane] = c.b0[lane];
        stage.b1[lane] = c.b1[lane];
        stage.b2[lane] = c.b2[lane];
        stage.a1[lane] = c.a1[lane];
        stage.a2[lane] = c.a2[lane];
    }
}

inline bool isFinite (float x) noexcept { return __builtin_isfinite (x); }
inline float magnitude (float x) noexcept { return __builtin_fabsf (x); }
inline float larger (float a, float b) noexcept { return a < b ? b : a; }

// The analysis accumulators of the written output pairs.
struct TapState
{
    float peak, corrLL, corrRR, corrLR, pole, k;

    explicit TapState (const ChainTaps& t) noexcept
        : peak (t.peak), corrLL (t.corrLL), corrRR (t.corrRR), corrLR (t.corrLR), pole (t.corrCoeff), k (1.0f - t.corrCoeff) {}

    void storeTo (ChainTaps& t) const noexcept
    {
        t.peak = peak;
        t.corrLL = corrLL;
        t.corrRR = corrRR;
        t.corrLR = corrLR;
    }

    void add (float outL, float outR) noexcept
    {
        peak = larger (peak, larger (magnitude (outL), magnitude (outR)));
        corrLL = pole * corrLL + k * outL * outL;
        corrRR = pole * corrRR + k * outR * outR;
        corrLR = pole * corrLR + k * outL * outR;
    }
};

// The crossover's four cascades of one stereo sample in lane order (low L, high L,
// low R, high R), the high bands negated where the crossover asks for it.
template <typename V, int numStages>
inline Quad crossoverBands (StageRegs<V> (&regs)[(std::size_t) numStages], const LaneStage* stages, Quad highSign, float dryL, float dryR) noexcept
{
    V x = V::fromFloat4 (quadSetr (dryL, dryL, dryR, dryR));
    for (int s = 0; s < numStages - 1; ++s)
        x = V::fromFloat4 (V::toFloat4 (regs[s].process (stages[s], x)));
    return quadXor (V::toFloat4 (regs[numStages - 1].process (stages[numStages - 1], x)), highSign);
}

// Negating the high bands is a sign flip, exact in any precision.
inline Quad highBandSign (bool invertHigh) noexcept
{
    return invertHigh ? quadSetr (0.0f, -0.0f, 0.0f, -0.0f) : quadZero();
}

// The width bands of one sample: the split's input from the mix's mid and side, and its
// outputs into the mix: from the f2 pair's second position (mid band of the side, high
// band of the side, mid band of the mid, high band of the mid) and the all-pass
// position (low band of the side, -, low band of the mid, -).
inline Quad treeInput (const float* bands, const float* split, float w, float a) noexcept
{
    float M, S;
    midAndSide (bands, split, w, a, M, S);
    return quadSetr (S, S, M, M);
}

// The bands of a sample as the mix takes them: the side's and the mid's, the sides at
// their widths.
inline void bandsOf (const float* pair2Out, const float* allpassOut, const SampleControls& c, float (&midBands)[3],
                     float (&sides)[3]) noexcept
{
    const float sideBands[3] = { allpassOut[0], pair2Out[0], pair2Out[1] };
    midBands[0] = allpassOut[2];
    midBands[1] = pair2Out[2];
    midBands[2] = pair2Out[3];
    bandSides (sideBands, c, sides);
}

inline void bandsMix (const float* pair2Out, const float* allpassOut, const SampleControls& c, const BandRun& run,
                      int index, float& M, float& S) noexcept
{
    const float sideBands[3] = { allpassOut[0], pair2Out[0], pair2Out[1] };
    const float midBands[3] = { allpassOut[2], pair2Out[2], pair2Out[3] };
    float sides[3];
    bandSides (sideBands, c, sides);
    float gains[3];
    const float* guard = nullptr;
    if (run.guard != nullptr)
    {
        guardBands (*run.guard, midBands, sides, c.values[(std::size_t) Control::delta], gains);
        guard = gains;
    }
    mixBands (midBands, sides, guard, run.amount[index], M, S);
}

// A gliding split's coefficient switches, as a position meets them: the set in effect at
// sample `first` of the run (a run handed over halfway has passed some), then each at
// its sample.
struct TreeSwitches
{
    int index = 0, next = -1;

    void start (const LaneState& state, int first) noexcept
    {
        index = 0;
        next = state.treeSwitches > 0 ? state.treeFirst : -1;
        while (index < state.treeSwitches && next <= first)
        {
            ++index;
            next += glideStepSamples;
        }
        if (index >= state.treeSwitches)
            next = -1;
    }

    // The set a position of the tree takes ([0] the f1 pair's, [1] the f2 pair's, [2]
    // the f2 all-pass's).
    static int pairOf (int treePosition) noexcept { return treePosition < 2 ? 0 : (treePosition < 4 ? 1 : 2); }

    void advance (const LaneState& state) noexcept
    {
        ++index;
        next = index < state.treeSwitches ? next + glideStepSamples : -1;
    }
};

// One sample at a time through every section: the general path, which handles samples
// that skip the filters (bypass at bypassSettled or more), runs after a guard hit and
// runs a slope fade. With fadeStages > 0 the previous slope's crossover (fadeFrom,
// that many sections per cascade) runs beside the new one while the fade lasts, and
// the bands move linearly from its output to the new one's: on the k-th filtered
// sample of the fade, t = k / fadeLength and bands = (1 - t) x old + t x new. With
// `bands` the width bands' split runs on the mix's mid and side, and its bands are
// mixed (bandsMix) before the mix's end (finishSample).
template <typename V, int numStages, int fadeStages, bool bands>
void renderPerSample (LaneState& state, float* left, float* right, int numSamples,
                      const ControlRun& ctl, int first, ChainTaps& taps) noexcept
{
    constexpr int oldStages = fadeStages > 0 ? fadeStages : 1;
    constexpr int treeCount = bands ? treeStages : 1;
    StageRegs<V> xo[(std::size_t) numStages];
    StageRegs<V> old[(std::size_t) oldStages];
    StageRegs<V> air[2];
    StageRegs<V> tree[(std::size_t) treeCount];
    for (int s = 0; s < numStages; ++s)
        xo[s].loadFrom (state.crossover[s]);
    if (fadeStages > 0)
        for (int s = 0; s < fadeStages; ++s)
            old[s].loadFrom (state.fadeFrom[s]);
    for (int s = 0; s < 2; ++s)
        air[s].loadFrom (state.air[s]);
    if (bands)
        for (int s = 0; s < treeStages; ++s)
            tree[s].loadFrom (state.tree[s]);

    const Quad highSign = highBandSign (state.invertHigh);
    const Quad oldHighSign = highBandSign (state.fadeInvertHigh);
    int fadePos = state.fadePos;
    const int fadeLength = state.fadeLength;

    TapState tap (taps);
    bool guardHit = state.guardHit;

    // The coefficient switches of a gliding crossover: the one in effect at this
    // piece's first sample (a run handed over here halfway has passed some), then each
    // at its sample.
    int switchIndex = 0, nextSwitch = state.glideFirst;
    while (switchIndex < state.glideSwitches && nextSwitch <= first)
    {
        ++switchIndex;
        nextSwitch += glideStepSamples;
    }
    if (switchIndex > 0)
        for (int s = 0; s < numStages; ++s)
            xo[s].takeCoefficients (state.glideSets[switchIndex - 1][s]);
    if (switchIndex >= state.glideSwitches)
        nextSwitch = -1;

    TreeSwitches treeSwitch;
    if (bands)
    {
        treeSwitch.start (state, first);
        if (treeSwitch.index > 0)
            for (int s = 0; s < treeStages; ++s)
                tree[s].takeCoefficients (state.treeSets[treeSwitch.index - 1][TreeSwitches::pairOf (s)]);
    }

    for (int i = 0; i < numSamples; ++i)
    {
        const float dryL = left[i];
        const float dryR = right[i];
        const auto controls = controlsAt (ctl, first + i);
        float outL, outR;

        if (first + i == nextSwitch)
        {
            for (int s = 0; s < numStages; ++s)
                xo[s].takeCoefficients (state.glideSets[switchIndex][s]);
            ++switchIndex;
            nextSwitch = switchIndex < state.glideSwitches ? nextSwitch + glideStepSamples : -1;
        }
        if (bands && first + i == treeSwitch.next)
        {
            for (int s = 0; s < treeStages; ++s)
                tree[s].takeCoefficients (state.treeSets[treeSwitch.index][TreeSwitches::pairOf (s)]);
            treeSwitch.advance (state);
        }

        if (controls.values[(std::size_t) Control::bypass] >= bypassSettled)
        {
            // Fully bypassed: the filters hold their state and ramps, a fade holds too.
            outL = dryL;
            outR = dryR;
        }
        else
        {
            Quad xbands = crossoverBands<V, numStages> (xo, state.crossover, highSign, dryL, dryR);
            if (fadeStages > 0 && fadePos < fadeLength)
            {
                const Quad before = crossoverBands<V, oldStages> (old, state.fadeFrom, oldHighSign, dryL, dryR);
                ++fadePos;
                const float t = (float) fadePos / (float) fadeLength;
                xbands = quadAdd (quadMul (quadSplat (1.0f - t), before), quadMul (quadSplat (t), xbands));
            }

            // (highL, highL, highR, highR) into (low-pass L, high-pass L, low-pass R, high-pass R).
            V u = V::fromFloat4 (quadOdds (xbands));
            u = V::fromFloat4 (V::toFloat4 (air[0].process (state.air[0], u)));
            const Quad split = V::toFloat4 (air[1].process (state.air[1], u));

            alignas (16) float bandv[4], splitv[4];
            quadStore (bandv, xbands);
            quadStore (splitv, split);
            if (bands)
            {
                float M, S;
                midAndSide (bandv, splitv, controls, M, S);
                const Quad t1 = V::toFloat4 (tree[0].process (state.tree[0], V::fromFloat4 (quadSetr (S, S, M, M))));
                const Quad t2 = V::toFloat4 (tree[1].process (state.tree[1], V::fromFloat4 (t1)));
                const Quad t3 = V::toFloat4 (tree[2].process (state.tree[2], V::fromFloat4 (quadOdds (t2))));
                const Quad t4 = V::toFloat4 (tree[3].process (state.tree[3], V::fromFloat4 (t3)));
                const Quad t5 = V::toFloat4 (tree[4].process (state.tree[4], V::fromFloat4 (t2)));
                alignas (16) float pair2Out[4], allpassOut[4];
                quadStore (pair2Out, t4);
                quadStore (allpassOut, t5);
                bandsMix (pair2Out, allpassOut, controls, *state.bandRun, first + i, M, S);
                finishSample (M, S, dryL, dryR, controls, outL, outR);
            }
            else
            {
                mixSample (bandv, splitv, dryL, dryR, controls, outL, outR);
            }
        }

        if (! (isFinite (outL) && isFinite (outR)))
        {
            // The guard clears the crossover, the air split and the width bands' split; a
            // fade in progress ends there, its old sections are of no more use.
            for (int s = 0; s < numStages; ++s)
                xo[s].clear();
            air[0].clear();
            air[1].clear();
            if (bands)
                for (int s = 0; s < treeStages; ++s)
                    tree[s].clear();
            fadePos = fadeLength;
            guardHit = true;
            outL = 0.0f;
            outR = 0.0f;
        }
        else
        {
            flushTiny (outL, outR);
        }

        left[i] = outL;
        right[i] = outR;
        tap.add (outL, outR);
    }

    for (int s = 0; s < numStages; ++s)
        xo[s].storeTo (state.crossover[s]);
    if (fadeStages > 0)
        for (int s = 0; s < fadeStages; ++s)
            old[s].storeTo (state.fadeFrom[s]);
    for (int s = 0; s < 2; ++s)
        air[s].storeTo (state.air[s]);
    if (bands)
        for (int s = 0; s < treeStages; ++s)
            tree[s].storeTo (state.tree[s]);

    state.fadePos = fadePos;
    state.guardHit = guardHit;
    tap.storeTo (taps);
}

// The state a section would have if the guard had cleared it right after the sample
// with index `index` of the run: the coefficients it had reached on that sample (a
// running ramp is evaluated there exactly as process() evaluates it), state and ramp 0.
inline void clearAfter (LaneStage& stage, int rampPosAtStart, int index) noexcept
{
    if (rampPosAtStart < stage.rampLength)
    {
        const int pos = rampPosAtStart + index + 1 < stage.rampLength ? rampPosAtStart + index + 1 : stage.rampLength;
        const double t = (double) pos / (double) stage.rampLength;
        for (int lane = 0; lane < 4; ++lane)
        {
            stage.b0[lane] = stage.start[0][lane] + t * (stage.target[0][lane] - stage.start[0][lane]);
            stage.b1[lane] = stage.start[1][lane] + t * (stage.target[1][lane] - stage.start[1][lane]);
            stage.b2[lane] = stage.start[2][lane] + t * (stage.target[2][lane] - stage.start[2][lane]);
            stage.a1[lane] = stage.start[3][lane] + t * (stage.target[3][lane] - stage.start[3][lane]);
            stage.a2[lane] = stage.start[4][lane] + t * (stage.target[4][lane] - stage.start[4][lane]);
        }
    }
    for (int lane = 0; lane < 4; ++lane)
        stage.z1[lane] = stage.z2[lane] = 0.0;
    stage.rampPos = stage.rampLength = 0;
}

// Positions from, from + 1 ... from + count - 1 over a run, staggered: in one step
// position from + k works on sample t - k.
template <int from, int count, typename Step>
__attribute__ ((always_inline)) inline void staggerPositions (Step& step, int numSamples) noexcept
{
    constexpr int span = count - 1; // the last position's lag behind the first
    const int lastStep = numSamples + span;
    // Filling: only the first positions have samples yet.
    for (int t = 0; t < span && t < lastStep; ++t)
    {
#pragma GCC unroll 8
        for (int k = 0; k < count; ++k)
            if (t - k >= 0 && t - k < numSamples)
                step (from + k, t - k);
    }
    // Every position busy.
    for (int t = span; t < numSamples; ++t)
    {
#pragma GCC unroll 8
        for (int k = 0; k < count; ++k)
            step (from + k, t - k);
    }
    // Draining: the last positions finish the run.
    for (int t = numSamples > span ? numSamples : span; t < lastStep; ++t)
    {
#pragma GCC unroll 8
        for (int k = 0; k < count; ++k)
            if (t - k >= 0 && t - k < numSamples)
                step (from + k, t - k);
    }
}

// The mixing pass of a staggered run, over all of its samples at once: the filters'
// outputs of the run (sectionOut) through the mix into the run's own scratch, each
// sample by exactly the operations mixSample (or, with the width bands, bandSides,
// mixBands and finishSample) does in the same order, written out again here as plain
// loops over arrays without a branch or a call, so that the compiler runs several
// samples side by side in its vector registers (GCC and clang keep the operations and
// their order; nothing is fused, see above). The selections of mixBands are both
// sides computed and one taken, the same bits.
//
// Then, if every output is finite: the tiny-value flush, the output written and the
// analysis accumulators, and true. Otherwise nothing is written and false: the caller's
// sample-by-sample loop renders the run and stops at the first non-finite output.
template <int numStages, bool bands, bool guarded>
bool mixRun (LaneState& state, float* left, float* right, int numSamples, const ControlRun& ctl, int first,
             ChainTaps& taps) noexcept
{
    // The positions' outputs in sectionOut, as renderStaggered lays them out.
    constexpr int crossoverOut = numStages - 1, airOut = numStages + 1, treeFirst = numStages + 2;
    const auto column = [&ctl, first] (Control c) noexcept { return ctl.values[(std::size_t) c] + first; };
    const float* __restrict bypass = column (Control::bypass);
    const float* __restrict width = column (Control::width);
    const float* __restrict airAmount = column (Control::air);
    const float* __restrict gain = column (Control::gain);
    const float* __restrict delta = column (Control::delta);
    const float* __restrict mono = column (Control::monoCheck);
    const float* __restrict dryL = left;
    const float* __restrict dryR = right;
    float* __restrict outL = state.mixL;
    float* __restrict outR = state.mixR;
    float* __restrict midOf = state.mixM;
    float* __restrict sideOf = state.mixS;

    if constexpr (bands)
    {
        // The split's input (side, side, mid, mid) was kept by its first position; its
        // outputs are the f2 pair's second position and the all-pass position's.
        const float* __restrict plainM = state.treeM;
        const float* __restrict plainS = state.treeS;
        const float (*__restrict pair2)[4] = state.sectionOut[treeFirst + 3];
        const float (*__restrict allpass)[4] = state.sectionOut[treeFirst + 4];
        const float* __restrict lowWidth = column (Control::lowWidth);
        const float* __restrict midWidth = column (Control::midWidth);
        const float* __restrict highWidth = column (Control::highWidth);
        const float* __restrict amount = state.bandRun->amount + first;
        const float (*__restrict guard)[numWidthBands] = state.bandGain;
        for (int i = 0; i < numSamples; ++i)
        {
            const float side0 = lowWidth[i] * allpass[i][0];
            const float side1 = midWidth[i] * pair2[i][0];
            const float side2 = highWidth[i] * pair2[i][1];
            const float bandMid = (allpass[i][2] + pair2[i][2]) + pair2[i][3];
            const float bandSide = guarded ? (guard[i][0] * side0 + guard[i][1] * side1) + guard[i][2] * side2
                                           : (side0 + side1) + side2;
            const float M = plainM[i], S = plainS[i], t = amount[i];
            const float fadedM = M + t * (bandMid - M), fadedS = S + t * (bandSide - S);
            midOf[i] = t == 1.0f ? bandMid : (t != 0.0f ? fadedM : M);
            sideOf[i] = t == 1.0f ? bandSide : (t != 0.0f ? fadedS : S);
        }
    }
    else
    {
        const float (*__restrict xbands)[4] = state.sectionOut[crossoverOut];
        const float (*__restrict split)[4] = state.sectionOut[airOut];
        for (int i = 0; i < numSamples; ++i)
        {
            const float lowL = xbands[i][0], lowR = xbands[i][2];
            const float midL = split[i][0], airL = split[i][1], midR = split[i][2], airR = split[i][3];
            const float w = width[i], a = airAmount[i];
            const float ML = 0.5f * (lowL + lowR);
            midOf[i] = ML + 0.5f * ((midL + airL) + (midR + airR));
            sideOf[i] = w * 0.5f * (midL - midR) + w * (1.0f + a) * 0.5f * (airL - airR);
        }
    }

    int nonFinite = 0;
    for (int i = 0; i < numSamples; ++i)
    {
        const float M = midOf[i], S = sideOf[i];
        const float b = bypass[i], g = gain[i], d = delta[i], m = mono[i];
        const float L1 = M + S;
        const float R1 = M - S;
        const float L2 = (L1 - d * dryL[i]) * g;
        const float R2 = (R1 - d * dryR[i]) * g;
        const float C = 0.5f * (L2 + R2);
        const float L3 = L2 + m * (C - L2);
        const float R3 = R2 + m * (C - R2);
        const float l = (1.0f - b) * L3 + b * dryL[i];
        const float r = (1.0f - b) * R3 + b * dryR[i];
        outL[i] = l;
        outR[i] = r;
        // Not finite: NaN fails the comparison, an infinity is above the largest float.
        nonFinite |= (int) ! (__builtin_fabsf (l) <= __FLT_MAX__) | (int) ! (__builtin_fabsf (r) <= __FLT_MAX__);
    }
    if (nonFinite != 0)
        return false;

    // The flush, the output and the peak: for magnitudes (never negative, never NaN
    // here) the order of the floats is that of their bits as unsigned integers, so the
    // largest is taken on the bits, in any order, the same as larger() in turn.
    unsigned int peakBits = __builtin_bit_cast (unsigned int, taps.peak);
    float* __restrict writeL = left;
    float* __restrict writeR = right;
    for (int i = 0; i < numSamples; ++i)
    {
        const float l = __builtin_fabsf (outL[i]) < flushBelow ? 0.0f : outL[i];
        const float r = __builtin_fabsf (outR[i]) < flushBelow ? 0.0f : outR[i];
        outL[i] = l;
        outR[i] = r;
        writeL[i] = l;
        writeR[i] = r;
        const unsigned int bitsL = __builtin_bit_cast (unsigned int, __builtin_fabsf (l));
        const unsigned int bitsR = __builtin_bit_cast (unsigned int, __builtin_fabsf (r));
        const unsigned int larger = bitsL < bitsR ? bitsR : bitsL;
        peakBits = peakBits < larger ? larger : peakBits;
    }
    taps.peak = __builtin_bit_cast (float, peakBits);

    // The correlation's smoothers wait on themselves from sample to sample; their
    // products do not.
    const float pole = taps.corrCoeff, k = 1.0f - taps.corrCoeff;
    float corrLL = taps.corrLL, corrRR = taps.corrRR, corrLR = taps.corrLR;
    for (int i = 0; i < numSamples; ++i)
    {
        const float l = outL[i], r = outR[i];
        corrLL = pole * corrLL + k * l * l;
        corrRR = pole * corrRR + k * r * r;
        corrLR = pole * corrLR + k * l * r;
    }
    taps.corrLL = corrLL;
    taps.corrRR = corrRR;
    taps.corrLR = corrLR;
    return true;
}

// The mix's mid and side of every sample of a run (midAndSide's operations in its
// order, in a loop the compiler vectorises), the width bands' split's input.
template <int numStages>
void plainMidAndSide (LaneState& state, int numSamples, const ControlRun& ctl, int first) noexcept
{
    const float (*__restrict xbands)[4] = state.sectionOut[numStages - 1];
    const float (*__restrict split)[4] = state.sectionOut[numStages + 1];
    const float* __restrict width = ctl.values[(std::size_t) Control::width] + first;
    const float* __restrict airAmount = ctl.values[(std::size_t) Control::air] + first;
    float* __restrict midOf = state.treeM;
    float* __restrict sideOf = state.treeS;
    for (int i = 0; i < numSamples; ++i)
    {
        const float lowL = xbands[i][0], lowR = xbands[i][2];
        const float midL = split[i][0], airL = split[i][1], midR = split[i][2], airR = split[i][3];
        const float w = width[i], a = airAmount[i];
        const float ML = 0.5f * (lowL + lowR);
        midOf[i] = ML + 0.5f * ((midL + airL) + (midR + airR));
        sideOf[i] = w * 0.5f * (midL - midR) + w * (1.0f + a) * 0.5f * (airL - airR);
    }
}

// One staggered pass of renderStaggered over a run: positions from ... from + count - 1
// (see there), with their own registers. Each pass is a function of its own, so that
// the compiler allocates registers for the positions it runs alone: with both passes'
// positions in one function it kept the split's section states on the stack.
template <typename V, int numStages, bool gliding, bool bands, int from, int count>
__attribute__ ((noinline)) void staggeredPass (LaneState& state, const float* left, const float* right, int numSamples) noexcept
{
    constexpr int airFirst = numStages, treeFirst = numStages + 2;
    constexpr int positions = treeFirst + (bands ? treeStages : 0);
    static_assert (from >= 0 && count > 0 && from + count <= positions, "positions of the run");
    LaneStage* stages[(std::size_t) count];
    for (int j = 0; j < count; ++j)
    {
        const int s = from + j;
        stages[j] = s < airFirst ? &state.crossover[s] : (s < treeFirst ? &state.air[s - airFirst] : &state.tree[s - treeFirst]);
    }

    StageRegs<V> regs[(std::size_t) count];
    for (int j = 0; j < count; ++j)
        regs[j].loadFrom (*stages[j]);

    const Quad highSign = highBandSign (state.invertHigh);
    auto& out = state.sectionOut;

    // A gliding crossover's coefficient switches, followed by each crossover position
    // on its own, as each reaches the sample of the next one; a gliding split's alike.
    int switchIndex[(std::size_t) count], nextSwitch[(std::size_t) count];
    const bool treeGliding = bands && state.treeSwitches > 0;
    for (int j = 0; j < count; ++j)
    {
        const int s = from + j;
        switchIndex[j] = 0;
        nextSwitch[j] = -1;
        if (gliding && s < numStages)
            nextSwitch[j] = state.glideFirst;
        if (treeGliding && s >= treeFirst)
            nextSwitch[j] = state.treeFirst;
    }

    // Position k on sample i.
    const auto step = [&] (int k, int i) __attribute__ ((always_inline))
    {
        const int j = k - from;
        if (gliding && k < numStages && i == nextSwitch[j])
        {
            regs[j].takeCoefficients (state.glideSets[switchIndex[j]][k]);
            ++switchIndex[j];
            nextSwitch[j] = switchIndex[j] < state.glideSwitches ? nextSwitch[j] + glideStepSamples : -1;
        }
        if (bands && k >= treeFirst && i == nextSwitch[j])
        {
            regs[j].takeCoefficients (state.treeSets[switchIndex[j]][TreeSwitches::pairOf (k - treeFirst)]);
            ++switchIndex[j];
            nextSwitch[j] = switchIndex[j] < state.treeSwitches ? nextSwitch[j] + glideStepSamples : -1;
        }
        V x;
        if (k == 0)
            x = V::fromFloat4 (quadSetr (left[i], left[i], right[i], right[i]));
        else if (k == airFirst)
            x = V::fromFloat4 (quadOdds (quadLoad (out[numStages - 1][i])));
        else if (bands && k == treeFirst)
            x = V::fromFloat4 (quadSetr (state.treeS[i], state.treeS[i], state.treeM[i], state.treeM[i]));
        else if (bands && k == treeFirst + 2)
            x = V::fromFloat4 (quadOdds (quadLoad (out[treeFirst + 1][i])));
        else if (bands && k == treeFirst + 4)
            x = V::fromFloat4 (quadLoad (out[treeFirst + 1][i]));
        else
            x = V::fromFloat4 (quadLoad (out[k - 1][i]));

        Quad y = V::toFloat4 (regs[j].process (*stages[j], x));
        if (k == numStages - 1)
            y = quadXor (y, highSign);
        quadStore (out[k][i], y);
    };

    staggerPositions<from, count> (step, numSamples);

    for (int j = 0; j < count; ++j)
        regs[j].storeTo (*stages[j]);
}

// The common case, a run in which every sample goes through the filters. The section
// positions are staggered by one sample each: in one step position k works on sample
// t - k, so the positions of one step are independent of each other and their
// recurrences overlap instead of waiting for the previous position's output. Each
// section still sees its samples in order and computes exactly what renderPerSample
// computes. The mixing pass then runs over the filtered run; a non-finite output there
// puts the sections into the state the guard would have left and hands the rest of the
// run to renderPerSample. With `bands` the width bands' split's positions follow
// the air split's: the first takes the mix's mid and side of its sample, the next
// the branches of the one before.
template <typename V, int numStages, bool gliding, bool bands>
void renderStaggered (LaneState& state, float* left, float* right, int numSamples,
                      const ControlRun& ctl, int first, ChainTaps& taps) noexcept
{
    constexpr int airFirst = numStages, treeFirst = numStages + 2;
    constexpr int positions = treeFirst + (bands ? treeStages : 0);
    LaneStage* stages[(std::size_t) positions];
    for (int s = 0; s < numStages; ++s)
        stages[s] = &state.crossover[s];
    stages[airFirst] = &state.air[0];
    stages[airFirst + 1] = &state.air[1];
    if constexpr (bands)
        for (int s = 0; s < treeStages; ++s)
            stages[treeFirst + s] = &state.tree[s];

    // Kept for a guard hit, after which the rest of the run starts again from the
    // coefficients the run started on (renderPerSample then takes the switches already
    // passed) and from the ramps' positions.
    int rampPosAtStart[(std::size_t) positions];
    LaneCoefficients startCoefficients[(std::size_t) positions];
    const bool treeGliding = bands && state.treeSwitches > 0;
    for (int s = 0; s < positions; ++s)
    {
        rampPosAtStart[s] = stages[s]->rampPos;
        if ((gliding && s < numStages) || (treeGliding && s >= treeFirst))
            startCoefficients[s] = coefficientsOf (*stages[s]);
    }

    auto& out = state.sectionOut;

    // The crossover's and the air split's positions over the run, then the width bands'
    // split's over it: two passes, each with fewer sections live at once.
    staggeredPass<V, numStages, gliding, bands, 0, treeFirst> (state, left, right, numSamples);
    if constexpr (bands)
    {
        plainMidAndSide<numStages> (state, numSamples, ctl, first);
        staggeredPass<V, numStages, gliding, bands, treeFirst, positions - treeFirst> (state, left, right, numSamples);
    }

    // The guard's pass over the run's bands, before the mix.
    const bool guarded = bands && state.bandRun->guard != nullptr;
    if (guarded)
    {
        guardBandsCopy (*state.bandRun->guard, *state.bandRun->before);
        // bandsOf on every sample, as a loop over the run's rows.
        const float (*__restrict pair2)[4] = out[treeFirst + 3];
        const float (*__restrict allpass)[4] = out[treeFirst + 4];
        const float* __restrict lowWidth = ctl.values[(std::size_t) Control::lowWidth] + first;
        const float* __restrict midWidth = ctl.values[(std::size_t) Control::midWidth] + first;
        const float* __restrict highWidth = ctl.values[(std::size_t) Control::highWidth] + first;
        float (*__restrict mids)[numWidthBands] = state.bandMid;
        float (*__restrict sides)[numWidthBands] = state.bandSide;
        for (int i = 0; i < numSamples; ++i)
        {
            mids[i][0] = allpass[i][2];
            mids[i][1] = pair2[i][2];
            mids[i][2] = pair2[i][3];
            sides[i][0] = lowWidth[i] * allpass[i][0];
            sides[i][1] = midWidth[i] * pair2[i][0];
            sides[i][2] = highWidth[i] * pair2[i][1];
        }
        guardBandsRun (*state.bandRun->guard, state.bandMid, state.bandSide, ctl.values[(std::size_t) Control::delta] + first,
                       numSamples, state.bandGain);
    }

    // The mix of the whole run at once; only a run with a non-finite output takes the
    // sample-by-sample loop below, which stops at it.
    if (guarded ? mixRun<numStages, bands, true> (state, left, right, numSamples, ctl, first, taps)
                : mixRun<numStages, bands, false> (state, left, right, numSamples, ctl, first, taps))
        return;

    TapState tap (taps);
    for (int i = 0; i < numSamples; ++i)
    {
        const float dryL = left[i];
        const float dryR = right[i];
        const auto controls = controlsAt (ctl, first + i);
        float outL, outR;
        if (bands)
        {
            float M = state.treeM[i], S = state.treeS[i];
            float midBands[3], sides[3];
            bandsOf (out[treeFirst + 3][i], out[treeFirst + 4][i], controls, midBands, sides);
            mixBands (midBands, sides, guarded ? state.bandGain[i] : nullptr, state.bandRun->amount[first + i], M, S);
            finishSample (M, S, dryL, dryR, controls, outL, outR);
        }
        else
        {
            mixSample (out[numStages - 1][i], out[airFirst + 1][i], dryL, dryR, controls, outL, outR);
        }

        if (! (isFinite (outL) && isFinite (outR)))
        {
            left[i] = 0.0f;
            right[i] = 0.0f;
            tap.add (0.0f, 0.0f);
            tap.storeTo (taps);

            for (int s = 0; s < positions; ++s)
                if ((gliding && s < numStages) || (treeGliding && s >= treeFirst))
                    setCoefficients (*stages[s], startCoefficients[s]);
            for (int s = 0; s < positions; ++s)
                clearAfter (*stages[s], rampPosAtStart[s], i);
            state.guardHit = true;
            // The guard as it stood after this sample.
            if (guarded)
            {
                guardBandsCopy (*state.bandRun->before, *state.bandRun->guard);
                guardBandsRun (*state.bandRun->guard, state.bandMid, state.bandSide,
                               ctl.values[(std::size_t) Control::delta] + first, i + 1, state.bandGain);
            }

            const int next = i + 1;
            renderPerSample<V, numStages, 0, bands> (state, left + next, right + next, numSamples - next, ctl, first + next, taps);
            return;
        }

        flushTiny (outL, outR);
        left[i] = outL;
        right[i] = outR;
        tap.add (outL, outR);
    }
    tap.storeTo (taps);
}

template <typename V, int numStages, bool bands>
void renderRunOf (LaneState& state, float* left, float* right, int numSamples, const ControlRun& ctl, ChainTaps& taps) noexcept
{
    if (state.fadePos < state.fadeLength)
    {
        switch (state.fadeStages)
        {
            case 1: renderPerSample<V, numStages, 1, bands> (state, left, right, numSamples, ctl, 0, taps); return;
            case 2: renderPerSample<V, numStages, 2, bands> (state, left, right, numSamples, ctl, 0, taps); return;
            default: renderPerSample<V, numStages, 4, bands> (state, left, right, numSamples, ctl, 0, taps); return;
        }
    }

    // (An int that the compiler reduces in vector registers; a bool it did not.)
    const float* bypass = ctl.values[(std::size_t) Control::bypass];
    int skipping = 0;
    for (int i = 0; i < numSamples; ++i)
        skipping |= (int) ! (bypass[i] < bypassSettled);
    const bool allFiltered = skipping == 0;

    // A settled crossover's runs check for no coefficient switch.
    if (allFiltered && state.glideSwitches > 0)
        renderStaggered<V, numStages, true, bands> (state, left, right, numSamples, ctl, 0, taps);
    else if (allFiltered)
        renderStaggered<V, numStages, false, bands> (state, left, right, numSamples, ctl, 0, taps);
    else
        renderPerSample<V, numStages, 0, bands> (state, left, right, numSamples, ctl, 0, taps);
}

template <typename V, int numStages>
void renderRun (LaneState& state, float* left, float* right, int numSamples, const ControlRun& ctl, ChainTaps& taps) noexcept
{
    if (state.bands)
        renderRunOf<V, numStages, true> (state, left, right, numSamples, ctl, taps);
    else
        renderRunOf<V, numStages, false> (state, left, right, numSamples, ctl, taps);
}

// The sections alone over samples that have passed, their outputs thrown away, so
// that they stand in the state that processing those samples gives: the crossover's
// positions in use, with `withAir` the air split's two after them (fed the high
// bands, as in a run), and with `withTree` the width bands' split after those, on the
// mix's mid and side at `treeControls`. Staggered as renderStaggered is, at most
// maxRun samples; each section computes exactly what renderPerSample would. No
// coefficient switch, no mix, no guard: a non-finite input leaves non-finite states,
// and the first output after them trips the guard as any would.
template <typename V, int numStages, bool withAir, bool withTree>
void warmStaggered (LaneState& state, const float* left, const float* right, int numSamples,
                    const SampleControls* treeControls) noexcept
{
    static_assert (withAir || ! withTree, "the split takes the mix's mid and side, which need the air split");
    constexpr int airFirst = numStages, treeFirst = numStages + 2;
    constexpr int positions = numStages + (withAir ? 2 : 0) + (withTree ? treeStages : 0);
    LaneStage* stages[(std::size_t) positions];
    for (int s = 0; s < numStages; ++s)
        stages[s] = &state.crossover[s];
    if constexpr (withAir)
    {
        stages[airFirst] = &state.air[0];
        stages[airFirst + 1] = &state.air[1];
    }
    if constexpr (withTree)
        for (int s = 0; s < treeStages; ++s)
            stages[treeFirst + s] = &state.tree[s];

    StageRegs<V> regs[(std::size_t) positions];
    for (int s = 0; s < positions; ++s)
        regs[s].loadFrom (*stages[s]);

    const Quad highSign = highBandSign (state.invertHigh);
    auto& out = state.sectionOut;

    const auto step = [&] (int k, int i) noexcept
    {
        V x;
        if (k == 0)
            x = V::fromFloat4 (quadSetr (left[i], left[i], right[i], right[i]));
        else if (withAir && k == airFirst)
            x = V::fromFloat4 (quadOdds (quadLoad (out[numStages - 1][i])));
        else if (withTree && k == treeFirst)
            x = V::fromFloat4 (treeInput (out[numStages - 1][i], out[airFirst + 1][i],
                                          treeControls->values[(std::size_t) Control::width],
                                          treeControls->values[(std::size_t) Control::air]));
        else if (withTree && k == treeFirst + 2)
            x = V::fromFloat4 (quadOdds (quadLoad (out[treeFirst + 1][i])));
        else if (withTree && k == treeFirst + 4)
            x = V::fromFloat4 (quadLoad (out[treeFirst + 1][i]));
        else
            x = V::fromFloat4 (quadLoad (out[k - 1][i]));

        Quad y = V::toFloat4 (regs[k].process (*stages[k], x));
        if (k == numStages - 1)
            y = quadXor (y, highSign);
        quadStore (out[k][i], y);
    };

    const int lastStep = numSamples + positions - 1;
    for (int t = 0; t < positions - 1 && t < lastStep; ++t)
    {
#pragma GCC unroll 16
        for (int k = 0; k < positions; ++k)
            if (t - k >= 0 && t - k < numSamples)
                step (k, t - k);
    }
    for (int t = positions - 1; t < numSamples; ++t)
    {
#pragma GCC unroll 16
        for (int k = 0; k < positions; ++k)
            step (k, t - k);
    }
    for (int t = numSamples > positions - 1 ? numSamples : positions - 1; t < lastStep; ++t)
    {
#pragma GCC unroll 16
        for (int k = 0; k < positions; ++k)
            if (t - k >= 0 && t - k < numSamples)
                step (k, t - k);
    }

    for (int s = 0; s < positions; ++s)
        regs[s].storeTo (*stages[s]);
}

template <typename V, int numStages>
void warmSlope (LaneState& state, const float* left, const float* right, int numSamples, bool withAir,
                const SampleControls* treeControls) noexcept
{
    if (treeControls != nullptr)
        warmStaggered<V, numStages, true, true> (state, left, right, numSamples, treeControls);
    else if (withAir)
        warmStaggered<V, numStages, true, false> (state, left, right, numSamples, nullptr);
    else
        warmStaggered<V, numStages, false, false> (state, left, right, numSamples, nullptr);
}

template <typename V>
void warmAnySlope (LaneState& state, const float* left, const float* right, int numSamples, bool withAir,
                   const SampleControls* treeControls) noexcept
{
    switch (state.numStages)
    {
        case 1: warmSlope<V, 1> (state, left, right, numSamples, withAir, treeControls); break;
        case 2: warmSlope<V, 2> (state, left, right, numSamples, withAir, treeControls); break;
        default: warmSlope<V, 4> (state, left, right, numSamples, withAir, treeControls); break;
    }
}

template <typename V>
void renderAnySlope (LaneState& state, float* left, float* right, int numSamples,
                     const ControlRun& ctl, ChainTaps& taps) noexcept
{
    switch (state.numStages)
    {
        case 1: renderRun<V, 1> (state, left, right, numSamples, ctl, taps); break;
        case 2: renderRun<V, 2> (state, left, right, numSamples, ctl, taps); break;
        default: renderRun<V, 4> (state, left, right, numSamples, ctl, taps); break;
    }
}
} // namespace
