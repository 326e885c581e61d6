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

// One sample at a time through every section: the general path, which handles samples
// that skip the filters (bypass at bypassSettled or more), runs after a guard hit and
// runs a slope fade. With fadeStages > 0 the previous slope's crossover (fadeFrom,
// that many sections per cascade) runs beside the new one while the fade lasts, and
// the bands move linearly from its output to the new one's: on the k-th filtered
// sample of the fade, t = k / fadeLength and bands = (1 - t) x old + t x new.
template <typename V, int numStages, int fadeStages>
void renderPerSample (LaneState& state, float* left, float* right, int numSamples,
                      const ControlRun& ctl, int first, ChainTaps& taps) noexcept
{
    constexpr int oldStages = fadeStages > 0 ? fadeStages : 1;
    StageRegs<V> xo[(std::size_t) numStages];
    StageRegs<V> old[(std::size_t) oldStages];
    StageRegs<V> air[2];
    for (int s = 0; s < numStages; ++s)
        xo[s].loadFrom (state.crossover[s]);
    if (fadeStages > 0)
        for (int s = 0; s < fadeStages; ++s)
            old[s].loadFrom (state.fadeFrom[s]);
    for (int s = 0; s < 2; ++s)
        air[s].loadFrom (state.air[s]);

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

        if (controls.values[(std::size_t) Control::bypass] >= bypassSettled)
        {
            // Fully bypassed: the filters hold their state and ramps, a fade holds too.
            outL = dryL;
            outR = dryR;
        }
        else
        {
            Quad bands = crossoverBands<V, numStages> (xo, state.crossover, highSign, dryL, dryR);
            if (fadeStages > 0 && fadePos < fadeLength)
            {
                const Quad before = crossoverBands<V, oldStages> (old, state.fadeFrom, oldHighSign, dryL, dryR);
                ++fadePos;
                const float t = (float) fadePos / (float) fadeLength;
                bands = quadAdd (quadMul (quadSplat (1.0f - t), before), quadMul (quadSplat (t), bands));
            }

            // (highL, highL, highR, highR) into (low-pass L, high-pass L, low-pass R, high-pass R).
            V u = V::fromFloat4 (quadOdds (bands));
            u = V::fromFloat4 (V::toFloat4 (air[0].process (state.air[0], u)));
            const Quad split = V::toFloat4 (air[1].process (state.air[1], u));

            alignas (16) float bandv[4], splitv[4];
            quadStore (bandv, bands);
            quadStore (splitv, split);
            mixSample (bandv, splitv, dryL, dryR, controls, outL, outR);
        }

        if (! (isFinite (outL) && isFinite (outR)))
        {
            // The guard clears the crossover and the air split; a fade in progress ends
            // there, its old sections are of no more use.
            for (int s = 0; s < numStages; ++s)
                xo[s].clear();
            air[0].clear();
            air[1].clear();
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

// The common case, a run in which every sample goes through the filters. The section
// positions are staggered by one sample each: in one step position k works on sample
// t - k, so the positions of one step are independent of each other and their
// recurrences overlap instead of waiting for the previous position's output. Each
// section still sees its samples in order and computes exactly what renderPerSample
// computes. The mixing pass then runs over the filtered run; a non-finite output there
// puts the sections into the state the guard would have left and hands the rest of the
// run to renderPerSample.
template <typename V, int numStages, bool gliding>
void renderStaggered (LaneState& state, float* left, float* right, int numSamples,
                      const ControlRun& ctl, int first, ChainTaps& taps) noexcept
{
    constexpr int positions = numStages + 2;
    LaneStage* stages[(std::size_t) positions];
    for (int s = 0; s < numStages; ++s)
        stages[s] = &state.crossover[s];
    stages[numStages] = &state.air[0];
    stages[numStages + 1] = &state.air[1];

    StageRegs<V> regs[(std::size_t) positions];
    int rampPosAtStart[(std::size_t) positions];
    for (int s = 0; s < positions; ++s)
    {
        regs[s].loadFrom (*stages[s]);
        rampPosAtStart[s] = stages[s]->rampPos;
    }

    const Quad highSign = highBandSign (state.invertHigh);
    auto& out = state.sectionOut;

    // A gliding crossover's coefficient switches, followed by each crossover position
    // on its own, as each reaches the sample of the next one. The coefficients the run
    // starts on are kept for a guard hit, after which the rest of the run starts again
    // from them (renderPerSample then takes the switches already passed).
    int switchIndex[(std::size_t) numStages], nextSwitch[(std::size_t) numStages];
    LaneCoefficients startCoefficients[(std::size_t) numStages];
    for (int s = 0; s < numStages; ++s)
    {
        switchIndex[s] = 0;
        nextSwitch[s] = gliding ? state.glideFirst : -1;
        if (gliding)
            startCoefficients[s] = coefficientsOf (state.crossover[s]);
    }

    // Position k on sample i.
    const auto step = [&] (int k, int i) noexcept
    {
        if (gliding && k < numStages && i == nextSwitch[k])
        {
            regs[k].takeCoefficients (state.glideSets[switchIndex[k]][k]);
            ++switchIndex[k];
            nextSwitch[k] = switchIndex[k] < state.glideSwitches ? nextSwitch[k] + glideStepSamples : -1;
        }
        V x;
        if (k == 0)
            x = V::fromFloat4 (quadSetr (left[i], left[i], right[i], right[i]));
        else if (k == numStages)
        {
            const Quad bands = quadLoad (out[numStages - 1][i]);
            x = V::fromFloat4 (quadOdds (bands));
        }
        else
            x = V::fromFloat4 (quadLoad (out[k - 1][i]));

        Quad y = V::toFloat4 (regs[k].process (*stages[k], x));
        if (k == numStages - 1)
            y = quadXor (y, highSign);
        quadStore (out[k][i], y);
    };

    const int lastStep = numSamples + positions - 1;
    // Filling: only the first positions have samples yet.
    for (int t = 0; t < positions - 1 && t < lastStep; ++t)
    {
#pragma GCC unroll 8
        for (int k = 0; k < positions; ++k)
            if (t - k >= 0 && t - k < numSamples)
                step (k, t - k);
    }
    // Every position busy.
    for (int t = positions - 1; t < numSamples; ++t)
    {
#pragma GCC unroll 8
        for (int k = 0; k < positions; ++k)
            step (k, t - k);
    }
    // Draining: the last positions finish the run.
    for (int t = numSamples > positions - 1 ? numSamples : positions - 1; t < lastStep; ++t)
    {
#pragma GCC unroll 8
        for (int k = 0; k < positions; ++k)
            if (t - k >= 0 && t - k < numSamples)
                step (k, t - k);
    }

    for (int s = 0; s < positions; ++s)
        regs[s].storeTo (*stages[s]);

    TapState tap (taps);
    for (int i = 0; i < numSamples; ++i)
    {
        const float dryL = left[i];
        const float dryR = right[i];
        float outL, outR;
        mixSample (out[numStages - 1][i], out[numStages + 1][i], dryL, dryR, controlsAt (ctl, first + i), outL, outR);

        if (! (isFinite (outL) && isFinite (outR)))
        {
            left[i] = 0.0f;
            right[i] = 0.0f;
            tap.add (0.0f, 0.0f);
            tap.storeTo (taps);

            if (gliding)
                for (int s = 0; s < numStages; ++s)
                    setCoefficients (state.crossover[s], startCoefficients[s]);
            for (int s = 0; s < positions; ++s)
                clearAfter (*stages[s], rampPosAtStart[s], i);
            state.guardHit = true;

            const int next = i + 1;
            renderPerSample<V, numStages, 0> (state, left + next, right + next, numSamples - next, ctl, first + next, taps);
            return;
        }

        flushTiny (outL, outR);
        left[i] = outL;
        right[i] = outR;
        tap.add (outL, outR);
    }
    tap.storeTo (taps);
}

template <typename V, int numStages>
void renderRun (LaneState& state, float* left, float* right, int numSamples, const ControlRun& ctl, ChainTaps& taps) noexcept
{
    if (state.fadePos < state.fadeLength)
    {
        switch (state.fadeStages)
        {
            case 1: renderPerSample<V, numStages, 1> (state, left, right, numSamples, ctl, 0, taps); return;
            case 2: renderPerSample<V, numStages, 2> (state, left, right, numSamples, ctl, 0, taps); return;
            default: renderPerSample<V, numStages, 4> (state, left, right, numSamples, ctl, 0, taps); return;
        }
    }

    const float* bypass = ctl.values[(std::size_t) Control::bypass];
    bool allFiltered = true;
    for (int i = 0; i < numSamples; ++i)
        allFiltered &= bypass[i] < bypassSettled;

    // A settled crossover's runs check for no coefficient switch.
    if (allFiltered && state.glideSwitches > 0)
        renderStaggered<V, numStages, true> (state, left, right, numSamples, ctl, 0, taps);
    else if (allFiltered)
        renderStaggered<V, numStages, false> (state, left, right, numSamples, ctl, 0, taps);
    else
        renderPerSample<V, numStages, 0> (state, left, right, numSamples, ctl, 0, taps);
}

// The sections alone over samples that have passed, their outputs thrown away, so
// that they stand in the state that processing those samples gives: the crossover's
// positions in use, and with `withAir` the air split's two after them (fed the high
// bands, as in a run). Staggered as renderStaggered is, at most maxRun samples; each
// section computes exactly what renderPerSample would. No coefficient switch, no mix,
// no guard: a non-finite input leaves non-finite states, and the first output after
// them trips the guard as any would.
template <typename V, int numStages, bool withAir>
void warmStaggered (LaneState& state, const float* left, const float* right, int numSamples) noexcept
{
    constexpr int positions = numStages + (withAir ? 2 : 0);
    LaneStage* stages[(std::size_t) positions];
    for (int s = 0; s < numStages; ++s)
        stages[s] = &state.crossover[s];
    if (withAir)
    {
        stages[numStages] = &state.air[0];
        stages[positions - 1] = &state.air[1];
    }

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
        else if (k == numStages)
            x = V::fromFloat4 (quadOdds (quadLoad (out[numStages - 1][i])));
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
#pragma GCC unroll 8
        for (int k = 0; k < positions; ++k)
            if (t - k >= 0 && t - k < numSamples)
                step (k, t - k);
    }
    for (int t = positions - 1; t < numSamples; ++t)
    {
#pragma GCC unroll 8
        for (int k = 0; k < positions; ++k)
            step (k, t - k);
    }
    for (int t = numSamples > positions - 1 ? numSamples : positions - 1; t < lastStep; ++t)
    {
#pragma GCC unroll 8
        for (int k = 0; k < positions; ++k)
            if (t - k >= 0 && t - k < numSamples)
                step (k, t - k);
    }

    for (int s = 0; s < positions; ++s)
        regs[s].storeTo (*stages[s]);
}

template <typename V>
void warmAnySlope (LaneState& state, const float* left, const float* right, int numSamples, bool withAir) noexcept
{
    switch (state.numStages)
    {
        case 1:
            withAir ? warmStaggered<V, 1, true> (state, left, right, numSamples) : warmStaggered<V, 1, false> (state, left, right, numSamples);
            break;
        case 2:
            withAir ? warmStaggered<V, 2, true> (state, left, right, numSamples) : warmStaggered<V, 2, false> (state, left, right, numSamples);
            break;
        default:
            withAir ? warmStaggered<V, 4, true> (state, left, right, numSamples) : warmStaggered<V, 4, false> (state, left, right, numSamples);
            break;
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
