/*
 * Processes stereo audio in place: the low band is summed to mono, the high band is split again
 * into a middle and an air part whose side signals are scaled, then delta, gain, mono check and
 * bypass are blended in. prepare() must run before process(), since it sets the filter
 * coefficients, the ramps and the averaging constant. Filter, smoother and meter state carries
 * over from one process() call to the next, so results depend on the block boundaries as well as
 * the samples. The scope ring, correlation and update counter are plain members, read after a
 * call.
 */
#pragma once

// The plainest rendering of the signal chain: one sample at a time through the
// RampedBiquad and StereoCrossover objects, every smoother stepped where the chain
// steps it, no SIMD, no per-run buffers. The benchmark measures the plug-in against
// it, and the tests use it as the oracle that processBlock must match bit for bit.

#include "dsp/RampedBiquad.h"
#include "dsp/SmoothedTarget.h"
#include "dsp/StereoCrossover.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cmath>
#include <cstdint>

// Raw parameter values. The output is in decibels, monoCheck and delta count as on above 0.5, and
// bypass is used directly as the dry share of the mix.
struct ChainParams
{
    float bypass = 0.0f, monoFreq = 120.0f, slope = 1.0f, width = 1.0f;
    float air = 0.0f, output = 0.0f, monoCheck = 0.0f, delta = 0.0f;
};

class ScalarChain
{
public:
    static constexpr int scopeSize = 1024;

    void prepare (double sampleRate, const ChainParams& p)
    {
        fs = sampleRate;
        // The split stays below 0.45 of the sample rate: at 8000 Hz it falls to 3600 Hz, at 48000
        // Hz it is 5000 Hz.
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

        // Each smoother starts at its target, so the first block has no ramp. At 48 kHz the bypass
        // ramp of 0.005 s lasts 240 samples.
        bypassSmooth.reset (fs, 0.005);
        bypassSmooth.setCurrentAndTargetValue (p.bypass);
        monoFreqSmooth.reset (fs, 0.03);
        monoFreqSmooth.setCurrentAndTargetValue (p.monoFreq);
        widthSmooth.reset (fs, 0.03);
        widthSmooth.setCurrentAndTargetValue (p.width);
        airSmooth.reset (fs, 0.03);
        airSmooth.setCurrentAndTargetValue (p.air);
        outputGainSmooth.reset (fs, 0.03);
        outputGainSmooth.setCurrentAndTargetValue (juce::Decibels::decibelsToGain (p.output));
        monoCheckSmooth.reset (fs, 0.02);
        monoCheckSmooth.setCurrentAndTargetValue (p.monoCheck > 0.5f ? 1.0f : 0.0f);
        deltaSmooth.reset (fs, 0.02);
        deltaSmooth.setCurrentAndTargetValue (p.delta > 0.5f ? 1.0f : 0.0f);

        crossover.reset();
        lastCrossoverFreq = -1.0f;
        lastSlopeIndex = -1;

        scopeSampleCounter = 0;
        scopeIndex = 0;
        corrLL = corrRR = corrLR = 0.0f;
        scopeBlockCount = 0;
        scopeUpdateCounter = 0;
        // One-pole averaging with a time constant of 0.3 s, which is 14400 samples at 48 kHz.
        corrCoeff = (float) std::exp (-1.0 / (0.3 * fs));
    }

    void process (float* left, float* right, int numSamples, const ChainParams& p)
    {
        juce::ScopedNoDenormals noDenormals;

        setSmoothedTarget (bypassSmooth, p.bypass);
        // Once bypass has settled, the input is left untouched and filters, meters and the other
        // smoothers' targets freeze. Those smoothers ramp to newer values only after bypass is
        // released.
        if (! bypassSmooth.isSmoothing() && bypassSmooth.getCurrentValue() >= 0.999f)
            return;

        // Picks one of three indices by threshold: 0.5 gives 0, 1.5 gives 1, 2.0 gives 2.
        int slopeIndex = p.slope >= 2.0f ? 2 : (p.slope >= 1.0f ? 1 : 0);
        if (slopeIndex != lastSlopeIndex)
        {
            // A negative frequency forces the branch below that resets the crossover as well as
            // setting it up for the new slope.
            lastCrossoverFreq = -1.0f;
            lastSlopeIndex = slopeIndex;
        }

        setSmoothedTarget (monoFreqSmooth, p.monoFreq);
        setSmoothedTarget (widthSmooth, p.width);
        setSmoothedTarget (airSmooth, p.air);
        setSmoothedTarget (outputGainSmooth, juce::Decibels::decibelsToGain (p.output));
        setSmoothedTarget (monoCheckSmooth, p.monoCheck > 0.5f ? 1.0f : 0.0f);
        setSmoothedTarget (deltaSmooth, p.delta > 0.5f ? 1.0f : 0.0f);

        // Read once per block, before the smoother advances, so the crossover follows a frequency
        // ramp in block-sized steps. Moves of 0.5 or less since the last setup are ignored, and
        // larger ones keep the filter state.
        const float f = monoFreqSmooth.getCurrentValue();
        if (lastCrossoverFreq < 0.0f)
        {
            crossover.reset();
            crossover.setup (fs, f, slopeIndex);
            lastCrossoverFreq = f;
        }
        else if (std::abs (f - lastCrossoverFreq) > 0.5f)
        {
            crossover.setup (fs, f, slopeIndex);
            lastCrossoverFreq = f;
        }

        float peak = 0.0f;
        for (int i = 0; i < numSamples; ++i)
        {
            const float dryL = left[i], dryR = right[i];
            float outL, outR;

            const float b = bypassSmooth.getNextValue();
            if (b >= 0.999f)
            {
                // The ramps keep advancing while the dry signal passes, so they stay aligned with
                // the sample count. The filters are not fed here.
                monoFreqSmooth.getNextValue();
                widthSmooth.getNextValue();
                airSmooth.getNextValue();
                outputGainSmooth.getNextValue();
                monoCheckSmooth.getNextValue();
                deltaSmooth.getNextValue();
                outL = dryL;
                outR = dryR;
            }
            else
            {
                monoFreqSmooth.getNextValue();
                const auto bands = crossover.processSample (dryL, dryR);
                const float ML = 0.5f * (bands.lowL + bands.lowR);
                const float midL = airLowpass[1].process (airLowpass[0].process (bands.highL));
                const float airL = airHighpass[1].process (airHighpass[0].process (bands.highL));
                const float midR = airLowpass[3].process (airLowpass[2].process (bands.highR));
                const float airR = airHighpass[3].process (airHighpass[2].process (bands.highR));
                const float w = widthSmooth.getNextValue();
                const float a = airSmooth.getNextValue();
                const float M = ML + 0.5f * ((midL + airL) + (midR + airR));
                // Width scales both side parts, air only the upper one. With midL 0.4, midR 0.2,
                // no low or air signal and w = 2, M is 0.3 and S is 0.2, giving 0.5 and 0.1.
                // Regrouping these float terms can change the rounding and so break an exact
                // comparison.
                const float S = w * 0.5f * (midL - midR) + w * (1.0f + a) * 0.5f * (airL - airR);
                const float L1 = M + S, R1 = M - S;
                const float g = outputGainSmooth.getNextValue();
                const float d = deltaSmooth.getNextValue();
                // At d = 1 the dry input is fully subtracted, before the gain, leaving only what
                // the processing changed.
                const float L2 = (L1 - d * dryL) * g, R2 = (R1 - d * dryR) * g;
                const float m = monoCheckSmooth.getNextValue();
                const float C = 0.5f * (L2 + R2);
                const float L3 = L2 + m * (C - L2), R3 = R2 + m * (C - R2);
                outL = (1.0f - b) * L3 + b * dryL;
                outR = (1.0f - b) * R3 + b * dryR;
            }

            if (! std::isfinite (outL) || ! std::isfinite (outR))
            {
                // Recursive filters would carry a non-finite value into later samples, so all of
                // them are reset and this sample is silenced.
                crossover.reset();
                for (auto& s : airLowpass)
                    s.reset();
                for (auto& s : airHighpass)
                    s.reset();
                outL = outR = 0.0f;
            }
            else
            {
                if (std::abs (outL) < 1e-7f)
                    outL = 0.0f;
                if (std::abs (outR) < 1e-7f)
                    outR = 0.0f;
            }

            left[i] = outL;
            right[i] = outR;

            peak = std::max (peak, std::max (std::abs (outL), std::abs (outR)));
            const float k = 1.0f - corrCoeff;
            corrLL = corrCoeff * corrLL + k * outL * outL;
            corrRR = corrCoeff * corrRR + k * outR * outR;
            corrLR = corrCoeff * corrLR + k * outL * outR;
            // Keeps every fourth sample, so the ring of 1024 spans 4096. The count runs on across
            // blocks, and its unsigned wrap keeps the spacing because 2^32 is divisible by 4.
            if (scopeSampleCounter++ % 4 == 0)
            {
                scopeL[(size_t) scopeIndex] = outL;
                scopeR[(size_t) scopeIndex] = outR;
                scopeIndex = (scopeIndex + 1) % scopeSize;
            }
        }

        scopeWritePos = scopeIndex;
        // Squares of huge but finite outputs can overflow, and the running averages would never
        // recover from that.
        if (! (std::isfinite (corrLL) && std::isfinite (corrRR) && std::isfinite (corrLR)))
            corrLL = corrRR = corrLR = 0.0f;
        const float d = std::sqrt (corrLL * corrRR);
        // Opposite channels give -1, identical ones 1. The threshold avoids dividing by zero and
        // reports silence as 0.
        correlation = d > 1e-9f ? juce::jlimit (-1.0f, 1.0f, corrLR / d) : 0.0f;
        // Every eighth block that peaks above the threshold advances the counter. Quieter blocks
        // neither count nor clear the tally.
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

    // Published analysis, as the processor publishes it.
    std::array<float, scopeSize> scopeL {}, scopeR {};
    // The slot to be written next, updated at the end of a block, while scopeIndex moves within
    // it.
    int scopeWritePos = 0;
    float correlation = 0.0f;
    int scopeUpdateCounter = 0;

    double fs = 44100.0;
    StereoCrossover crossover;
    // Negative means the crossover needs a reset and a setup in the next block that is processed.
    float lastCrossoverFreq = -1.0f;
    int lastSlopeIndex = -1;
    // Elements 0 and 1 are cascaded for the left channel, 2 and 3 for the right.
    std::array<RampedBiquad, 4> airLowpass, airHighpass;
    juce::SmoothedValue<float> bypassSmooth, monoFreqSmooth, widthSmooth, airSmooth, outputGainSmooth,
        monoCheckSmooth, deltaSmooth;
    int scopeIndex = 0;
    std::uint32_t scopeSampleCounter = 0;
    float corrLL = 0.0f, corrRR = 0.0f, corrLR = 0.0f, corrCoeff = 0.999f;
    int scopeBlockCount = 0;
};
