#pragma once

// The plainest rendering of the signal chain: one sample at a time through the
// RampedBiquad and StereoCrossover objects, every smoother stepped where the chain
// steps it, no SIMD, no per-run buffers. The benchmark measures the plug-in against
// it, and the tests use it as the oracle that the chain must match bit for bit. It
// shares only the sections, the mix step (mixSample) and the Mono Guard (MonoGuard,
// fed one sample at a time here, a run at a time in the chain) with the plug-in.

#include "dsp/ChainControls.h"
#include "dsp/ChainMix.h"
#include "dsp/MonoGuard.h"
#include "dsp/RampedBiquad.h"
#include "dsp/SmoothedTarget.h"
#include "dsp/StereoCrossover.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace VTX::test
{
class ScalarChain
{
public:
    static constexpr int scopeSize = 1024;

    // The per-sample controls, one row per control in the order of Control: how long
    // each glides and the value it glides to, written out here rather than taken from
    // the chain, so that matching the reference checks the chain's own rules.
    struct ControlSource
    {
        Control control;
        double rampSeconds;
        float (*target) (const ChainInputs& in);
    };

    static constexpr ControlSource controlSources[] = {
        { Control::bypass, 0.005, [] (const ChainInputs& in) { return in[Param::bypass]; } },
        { Control::width, 0.03, [] (const ChainInputs& in) { return in[Param::width]; } },
        { Control::air, 0.03, [] (const ChainInputs& in) { return in[Param::air]; } },
        { Control::gain, 0.03, [] (const ChainInputs& in) { return juce::Decibels::decibelsToGain (in[Param::output]); } },
        { Control::delta, 0.02, [] (const ChainInputs& in) { return in[Param::delta] > 0.5f ? 1.0f : 0.0f; } },
        { Control::monoCheck, 0.02, [] (const ChainInputs& in) { return in[Param::monoCheck] > 0.5f ? 1.0f : 0.0f; } },
    };
    static_assert (oneRowPerControl (controlSources), "one source per control, in the order of Control");

    void prepare (double sampleRate, const ChainInputs& in)
    {
        fs = sampleRate;
        const double airHz = 5000.0 < 0.45 * fs ? 5000.0 : 0.45 * fs;
        const double w0 = airHz == 5000.0 ? 31415.926535897932 / fs : airHz * 6.283185307179586 / fs;
        const auto pair = makeBiquadPair (w0, 0.70710678);
        for (int i = 0; i < 4; ++i)
        {
            airLowpass[(size_t) i].setCoefficients (pair.lowpass);
            airLowpass[(size_t) i].reset();
            airHighpass[(size_t) i].setCoefficients (pair.highpass);
            airHighpass[(size_t) i].reset();
        }

        glideFreq = glideTarget = in[Param::monoFreq];
        glidePhase = 0;
        for (const auto& source : controlSources)
        {
            auto& smoother = controlSmooth[(std::size_t) source.control];
            smoother.reset (fs, source.rampSeconds);
            smoother.setCurrentAndTargetValue (source.target (in));
        }

        crossover.reset();
        lastSlopeIndex = -1;
        fadePos = fadeLength = 0;
        filtersIdle = false;
        history[0].assign ((size_t) std::ceil (3.0 * fs / 20.0), 0.0f);
        history[1].assign (history[0].size(), 0.0f);
        historyPos = historyFilled = 0;
        monoGuard.prepare (fs, in[Param::monoGuard] > 0.5f);

        scopeSampleCounter = 0;
        scopeIndex = 0;
        corrLL = corrRR = corrLR = 0.0f;
        scopeBlockCount = 0;
        scopeUpdateCounter = 0;
        corrCoeff = (float) std::exp (-1.0 / (0.3 * fs));
    }

    void process (float* left, float* right, int numSamples, const ChainInputs& in)
    {
        juce::ScopedNoDenormals noDenormals;

        auto& bypassSmooth = controlSmooth[(std::size_t) Control::bypass];
        setSmoothedTarget (bypassSmooth, controlSources[(std::size_t) Control::bypass].target (in));
        monoGuard.setOn (in[Param::monoGuard] > 0.5f);
        if (! bypassSmooth.isSmoothing() && bypassSmooth.getCurrentValue() >= bypassSettled)
        {
            for (int i = 0; i < numSamples; ++i)
                remember (left[i], right[i]);
            filtersIdle = true;
            monoGuard.pause();
            return;
        }

        // Mono Maker's new target, unless it is within half a hertz of a settled glide.
        const double monoFreq = in[Param::monoFreq];
        if (glideFreq != glideTarget || std::abs (monoFreq - glideFreq) > 0.5)
            glideTarget = monoFreq;
        for (const auto& source : controlSources)
            setSmoothedTarget (controlSmooth[(std::size_t) source.control], source.target (in));

        int slopeIndex = in[Param::slope] >= 2.0f ? 2 : (in[Param::slope] >= 1.0f ? 1 : 0);
        // A slope change while playing fades from the previous crossover over 20 ms; one
        // that comes during a fade waits for its end. The new slope starts on cleared
        // state at the glide's present frequency and runs over the last three periods
        // of input first. While the filters stand idle there is nothing to fade from:
        // their restart warms the new sections.
        if (slopeIndex != lastSlopeIndex && fadePos >= fadeLength)
        {
            const bool fadeFromOld = lastSlopeIndex >= 0 && ! filtersIdle;
            if (fadeFromOld)
            {
                fadeFrom = crossover;
                fadePos = 0;
                fadeLength = std::max (1, (int) (0.02 * fs));
            }
            lastSlopeIndex = slopeIndex;
            crossover.reset();
            crossover.setup (fs, glideFreq, lastSlopeIndex);
            if (fadeFromOld)
                warmUp (false);
        }

        float peak = 0.0f;
        for (int i = 0; i < numSamples; ++i)
        {
            const float dryL = left[i], dryR = right[i];
            float outL, outR;

            // Every smoother steps once per sample, bypassed or not.
            SampleControls c {};
            for (std::size_t k = 0; k < numControls; ++k)
                c.values[k] = controlSmooth[k].getNextValue();
            const float b = c.values[(std::size_t) Control::bypass];

            // The first sample through the filters after samples that skipped them: the
            // crossover and the air split start cleared, run over the last three periods
            // of input first (with the coefficients they hold), and a slope fade ends.
            if (b < bypassSettled && filtersIdle)
            {
                crossover.reset();
                for (auto& s : airLowpass)
                    s.reset();
                for (auto& s : airHighpass)
                    s.reset();
                fadePos = fadeLength;
                warmUp (true);
                filtersIdle = false;
            }

            // Every 16 samples the crossover's frequency moves by at most 1/32 octave
            // per period of itself (16 x f / (32 x fs) octaves), landing on the target,
            // and the crossover takes the coefficients of where it is.
            if (glidePhase == 0 && glideFreq != glideTarget)
            {
                const double ratio = std::exp2 (glideFreq * 16.0 / (32.0 * fs));
                glideFreq = glideTarget > glideFreq ? std::min (glideTarget, glideFreq * ratio)
                                                    : std::max (glideTarget, glideFreq / ratio);
                crossover.setup (fs, glideFreq, lastSlopeIndex);
            }
            glidePhase = (glidePhase + 1) % 16;

            if (b >= bypassSettled)
            {
                outL = dryL;
                outR = dryR;
                filtersIdle = true;
            }
            else
            {
                auto x = crossover.processSample (dryL, dryR);
                if (fadePos < fadeLength)
                {
                    const auto o = fadeFrom.processSample (dryL, dryR);
                    ++fadePos;
                    const float t = (float) fadePos / (float) fadeLength;
                    x.lowL = (1.0f - t) * o.lowL + t * x.lowL;
                    x.highL = (1.0f - t) * o.highL + t * x.highL;
                    x.lowR = (1.0f - t) * o.lowR + t * x.lowR;
                    x.highR = (1.0f - t) * o.highR + t * x.highR;
                }
                const float bands[] = { x.lowL, x.highL, x.lowR, x.highR };
                const float split[] = { airLowpass[1].process (airLowpass[0].process (x.highL)),
                                        airHighpass[1].process (airHighpass[0].process (x.highL)),
                                        airLowpass[3].process (airLowpass[2].process (x.highR)),
                                        airHighpass[3].process (airHighpass[2].process (x.highR)) };
                mixSample (bands, split, dryL, dryR, c, outL, outR);
            }

            if (! std::isfinite (outL) || ! std::isfinite (outR))
            {
                crossover.reset();
                fadePos = fadeLength;
                for (auto& s : airLowpass)
                    s.reset();
                for (auto& s : airHighpass)
                    s.reset();
                outL = outR = 0.0f;
            }
            else
            {
                if (std::abs (outL) < flushBelow)
                    outL = 0.0f;
                if (std::abs (outR) < flushBelow)
                    outR = 0.0f;
            }

            if (! monoGuard.isIdle())
            {
                const float guardBypass = c.values[(std::size_t) Control::bypass];
                const float guardDelta = c.values[(std::size_t) Control::delta];
                monoGuard.process (&outL, &outR, 1, &guardBypass, &guardDelta);
            }

            left[i] = outL;
            right[i] = outR;
            remember (dryL, dryR);

            peak = std::max (peak, std::max (std::abs (outL), std::abs (outR)));
            const float k = 1.0f - corrCoeff;
            corrLL = corrCoeff * corrLL + k * outL * outL;
            corrRR = corrCoeff * corrRR + k * outR * outR;
            corrLR = corrCoeff * corrLR + k * outL * outR;
            if (scopeSampleCounter++ % 4 == 0)
            {
                scopeL[(size_t) scopeIndex] = outL;
                scopeR[(size_t) scopeIndex] = outR;
                scopeIndex = (scopeIndex + 1) % scopeSize;
            }
        }

        scopeWritePos = scopeIndex;
        if (! (std::isfinite (corrLL) && std::isfinite (corrRR) && std::isfinite (corrLR)))
            corrLL = corrRR = corrLR = 0.0f;
        const float d = std::sqrt (corrLL * corrRR);
        correlation = d > 1e-9f ? juce::jlimit (-1.0f, 1.0f, corrLR / d) : 0.0f;
        guardGain = monoGuard.takeLowestGain();
        if (peak > 1e-4f)
        {
            scopeBlockCount += 1;
            if (scopeBlockCount > 7)
            {
                scopeBlockCount = 0;
                ++scopeUpdateCounter;
            }
        }
    }

    // The input history: every sample, processed or skipped.
    void remember (float l, float r)
    {
        history[0][(size_t) historyPos] = l;
        history[1][(size_t) historyPos] = r;
        historyPos = (historyPos + 1) % (int) history[0].size();
        historyFilled = std::min (historyFilled + 1, (int) history[0].size());
    }

    // The crossover (and with withAir the air split on its high bands) over the newest
    // ceil (3 x fs / f) samples of the history, as many as it holds, oldest first,
    // outputs thrown away.
    void warmUp (bool withAir)
    {
        const int n = (int) std::min (std::ceil (3.0 * fs / glideFreq), (double) historyFilled);
        const int size = (int) history[0].size();
        for (int k = 0; k < n; ++k)
        {
            const int at = ((historyPos - n + k) % size + size) % size;
            const auto x = crossover.processSample (history[0][(size_t) at], history[1][(size_t) at]);
            if (withAir)
            {
                airLowpass[1].process (airLowpass[0].process (x.highL));
                airHighpass[1].process (airHighpass[0].process (x.highL));
                airLowpass[3].process (airLowpass[2].process (x.highR));
                airHighpass[3].process (airHighpass[2].process (x.highR));
            }
        }
    }

    // Published analysis, as the chain publishes it.
    std::array<float, scopeSize> scopeL {}, scopeR {};
    int scopeWritePos = 0;
    float correlation = 0.0f;
    int scopeUpdateCounter = 0;
    float guardGain = 1.0f;

    double fs = 44100.0;
    StereoCrossover crossover;
    double glideFreq = 120.0, glideTarget = 120.0; // the crossover's frequency and where it goes
    int glidePhase = 0;
    int lastSlopeIndex = -1;
    StereoCrossover fadeFrom;
    int fadePos = 0, fadeLength = 0;
    bool filtersIdle = false; // samples skipped the filters since they last ran
    std::array<std::vector<float>, 2> history; // the last ceil (3 x fs / 20 Hz) input samples
    int historyPos = 0, historyFilled = 0;
    std::array<RampedBiquad, 4> airLowpass, airHighpass;
    std::array<juce::SmoothedValue<float>, numControls> controlSmooth; // by Control
    MonoGuard monoGuard;
    int scopeIndex = 0;
    std::uint32_t scopeSampleCounter = 0;
    float corrLL = 0.0f, corrRR = 0.0f, corrLR = 0.0f, corrCoeff = 0.999f;
    int scopeBlockCount = 0;
};
} // namespace VTX::test
