// The lane-parallel sample loop, included once by each instruction-set unit with its
// own vector type V. Everything here has internal linkage and calls nothing outside
// this file and the compiler's intrinsics, so the wide-instruction copy can never be
// picked by the linker for code that runs on a processor without those instructions.
//
// Arithmetic matches the scalar sections and the chain step for step: double lanes in
// the sections, rounding to float between sections, float everywhere else, the same
// operation order, and no contraction into fused multiply-adds (the units are built
// with -ffp-contract=off).
//
// V provides: load/store of 4 doubles, broadcast, +, -, *, fromFloat4 (widen 4 floats),
// toFloat4 (round 4 doubles to float).

namespace
{
using chainlanes::LaneStage;
using chainlanes::LaneState;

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

inline bool isFinite (float x) noexcept { return __builtin_isfinite (x); }
inline float magnitude (float x) noexcept { return __builtin_fabsf (x); }
inline float larger (float a, float b) noexcept { return a < b ? b : a; }

template <typename V, int numStages>
void renderLanes (LaneState& state, float* left, float* right, int numSamples,
                  const ChainControls& ctl, ChainTaps& taps) noexcept
{
    StageRegs<V> xo[numStages];
    StageRegs<V> air[2];
    for (int s = 0; s < numStages; ++s)
        xo[s].loadFrom (state.crossover[s]);
    for (int s = 0; s < 2; ++s)
        air[s].loadFrom (state.air[s]);

    // Negating the high bands is a sign flip, exact in any precision.
    const __m128 highSign = state.invertHigh ? _mm_setr_ps (0.0f, -0.0f, 0.0f, -0.0f) : _mm_setzero_ps();

    float peak = taps.peak;
    float corrLL = taps.corrLL, corrRR = taps.corrRR, corrLR = taps.corrLR;
    const float pole = taps.corrCoeff;
    const float k = 1.0f - pole;
    bool guardHit = state.guardHit;

    for (int i = 0; i < numSamples; ++i)
    {
        const float dryL = left[i];
        const float dryR = right[i];
        const float b = ctl.bypass[i];
        float outL, outR;

        if (b >= 0.999f)
        {
            // Fully bypassed: the filters hold their state and ramps.
            outL = dryL;
            outR = dryR;
        }
        else
        {
            V x = V::fromFloat4 (_mm_setr_ps (dryL, dryL, dryR, dryR));
            for (int s = 0; s < numStages - 1; ++s)
                x = V::fromFloat4 (V::toFloat4 (xo[s].process (state.crossover[s], x)));
            const __m128 bands = _mm_xor_ps (V::toFloat4 (xo[numStages - 1].process (state.crossover[numStages - 1], x)), highSign);

            // (highL, highL, highR, highR) into (low-pass L, high-pass L, low-pass R, high-pass R).
            V u = V::fromFloat4 (_mm_shuffle_ps (bands, bands, _MM_SHUFFLE (3, 3, 1, 1)));
            u = V::fromFloat4 (V::toFloat4 (air[0].process (state.air[0], u)));
            const __m128 split = V::toFloat4 (air[1].process (state.air[1], u));

            alignas (16) float bandv[4], splitv[4];
            _mm_store_ps (bandv, bands);
            _mm_store_ps (splitv, split);
            const float lowL = bandv[0], lowR = bandv[2];
            const float midL = splitv[0], airL = splitv[1], midR = splitv[2], airR = splitv[3];

            const float w = ctl.width[i];
            const float a = ctl.air[i];
            const float g = ctl.gain[i];
            const float d = ctl.delta[i];
            const float m = ctl.monoCheck[i];

            const float ML = 0.5f * (lowL + lowR);
            const float M = ML + 0.5f * ((midL + airL) + (midR + airR));
            const float S = w * 0.5f * (midL - midR) + w * (1.0f + a) * 0.5f * (airL - airR);
            const float L1 = M + S;
            const float R1 = M - S;
            const float L2 = (L1 - d * dryL) * g;
            const float R2 = (R1 - d * dryR) * g;
            const float C = 0.5f * (L2 + R2);
            const float L3 = L2 + m * (C - L2);
            const float R3 = R2 + m * (C - R2);
            outL = (1.0f - b) * L3 + b * dryL;
            outR = (1.0f - b) * R3 + b * dryR;
        }

        if (! (isFinite (outL) && isFinite (outR)))
        {
            for (int s = 0; s < numStages; ++s)
                xo[s].clear();
            air[0].clear();
            air[1].clear();
            guardHit = true;
            outL = 0.0f;
            outR = 0.0f;
        }
        else
        {
            if (magnitude (outL) < 1.0e-7f)
                outL = 0.0f;
            if (magnitude (outR) < 1.0e-7f)
                outR = 0.0f;
        }

        left[i] = outL;
        right[i] = outR;

        peak = larger (peak, larger (magnitude (outL), magnitude (outR)));
        corrLL = pole * corrLL + k * outL * outL;
        corrRR = pole * corrRR + k * outR * outR;
        corrLR = pole * corrLR + k * outL * outR;
    }

    for (int s = 0; s < numStages; ++s)
        xo[s].storeTo (state.crossover[s]);
    for (int s = 0; s < 2; ++s)
        air[s].storeTo (state.air[s]);

    state.guardHit = guardHit;
    taps.peak = peak;
    taps.corrLL = corrLL;
    taps.corrRR = corrRR;
    taps.corrLR = corrLR;
}

template <typename V>
void renderAnySlope (LaneState& state, float* left, float* right, int numSamples,
                     const ChainControls& ctl, ChainTaps& taps) noexcept
{
    switch (state.numStages)
    {
        case 1: renderLanes<V, 1> (state, left, right, numSamples, ctl, taps); break;
        case 2: renderLanes<V, 2> (state, left, right, numSamples, ctl, taps); break;
        default: renderLanes<V, 4> (state, left, right, numSamples, ctl, taps); break;
    }
}
} // namespace
