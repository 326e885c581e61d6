#pragma once

// The plainest rendering of the signal chain: one sample at a time through the
// RampedBiquad, StereoCrossover and BandSplit objects, every smoother stepped where the
// chain steps it, no SIMD, no per-run buffers. The benchmark measures the plug-in
// against it, and the tests use it as the oracle that the chain must match bit for bit.
// It shares only the sections, the mix steps (ChainMix.h) and the Mono Guard per band
// (MonoGuard) with the plug-in; the width bands' edges, their park, fades and waits
// are written out again here.

#include "dsp/MonoGuard.h"
#include "dsp/BandSplit.h"
#include "dsp/ChainControls.h"
#include "dsp/ChainMix.h"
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
        // The band widths' targets are the widths their bands play at once the split has
        // landed, 1 until then (bandTargets): these are only their ramps.
        { Control::lowWidth, 0.03, [] (const ChainInputs& in) { return in[Param::lowWidth]; } },
        { Control::midWidth, 0.03, [] (const ChainInputs& in) { return in[Param::midWidth]; } },
        { Control::highWidth, 0.03, [] (const ChainInputs& in) { return in[Param::highWidth]; } },
    };
    static constexpr Control bandControls[3] = { Control::lowWidth, Control::midWidth, Control::highWidth };

    // The widths the bands play at: an empty band (the low band where Low/Mid is at or
    // below Mono Maker, the mid band where Low/Mid is at or above Mid/High) at the width
    // of the band above.
    static std::array<float, 3> playedWidths (const ChainInputs& in)
    {
        std::array<float, 3> w { in[Param::lowWidth], in[Param::midWidth], in[Param::highWidth] };
        if (in[Param::lowMidFreq] >= in[Param::midHighFreq])
            w[1] = w[2];
        if (in[Param::lowMidFreq] <= in[Param::monoFreq])
            w[0] = w[1];
        return w;
    }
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

        // The width bands' split: settled on its settings where a band plays at another
        // width than 1 or the guard is on, else stopped at the park.
        const auto widths = playedWidths (in);
        const bool needed = in[Param::monoGuard] > 0.5f || widths[0] != 1.0f || widths[1] != 1.0f || widths[2] != 1.0f;
        bandsNeeded = bandsLanded = needed;
        bandPhase = needed ? BandPhase::running : BandPhase::stopped;
        bandFade = needed ? bandFadeSamples : 0;
        lowMid = { needed ? std::min (in[Param::lowMidFreq], in[Param::midHighFreq]) : 0.0 };
        midHigh = { needed ? (double) in[Param::midHighFreq] : 0.0 };
        lowMid.omega = lowMid.target = needed ? targetOmega (lowMid.targetHz) : parkOmega;
        midHigh.omega = midHigh.target = needed ? targetOmega (midHigh.targetHz) : parkOmega;
        bandSplit.reset();
        bandSplit.setup (lowMid.omega, midHigh.omega);
        for (int k = 0; k < 3; ++k)
            controlSmooth[(std::size_t) bandControls[k]].setCurrentAndTargetValue (bandsLanded ? widths[(size_t) k] : 1.0f);
        bandGuard.prepare (fs, in[Param::monoGuard] > 0.5f && bandsLanded);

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
        const bool guardParam = in[Param::monoGuard] > 0.5f;
        bandGuard.setOn (guardParam && bandsLanded);
        if (! bypassSmooth.isSmoothing() && bypassSmooth.getCurrentValue() >= bypassSettled)
        {
            for (int i = 0; i < numSamples; ++i)
                remember (left[i], right[i]);
            filtersIdle = true;
            bandGuard.pause();
            return;
        }

        // Mono Maker's new target, unless it is within half a hertz of a settled glide.
        const double monoFreq = in[Param::monoFreq];
        if (glideFreq != glideTarget || std::abs (monoFreq - glideFreq) > 0.5)
            glideTarget = monoFreq;
        for (const auto& source : controlSources)
            if (source.control != Control::lowWidth && source.control != Control::midWidth && source.control != Control::highWidth)
                setSmoothedTarget (controlSmooth[(std::size_t) source.control], source.target (in));

        // The width bands: needed while a band plays at another width than 1, a band's
        // width is not settled at exactly 1, or the guard is on or fading.
        const auto widths = playedWidths (in);
        bool needed = guardParam || ! bandGuard.isIdle();
        for (int k = 0; k < 3; ++k)
        {
            const auto& smoother = controlSmooth[(std::size_t) bandControls[k]];
            needed = needed || widths[(size_t) k] != 1.0f || smoother.isSmoothing() || smoother.getCurrentValue() != 1.0f;
        }
        setBandTargets (in[Param::lowMidFreq], in[Param::midHighFreq], needed);
        bandGuard.setOn (guardParam && bandsLanded);
        for (int k = 0; k < 3; ++k)
            setSmoothedTarget (controlSmooth[(std::size_t) bandControls[k]], bandsLanded ? widths[(size_t) k] : 1.0f);
        const bool bandsRun = bandPhase != BandPhase::stopped;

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
            // crossover, the air split and the width bands' split start cleared, run over
            // the last three periods of input first (with the coefficients they hold; the
            // split on this sample's controls, over three periods of the lower of Mono
            // Maker and fs x omega / pi of Low/Mid), and a slope fade ends.
            if (b < bypassSettled && filtersIdle)
            {
                crossover.reset();
                for (auto& s : airLowpass)
                    s.reset();
                for (auto& s : airHighpass)
                    s.reset();
                bandSplit.reset();
                fadePos = fadeLength;
                warmUp (true, bandsRun ? &c : nullptr);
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
            // On the same grid the width bands' splits step, while the split runs and is
            // faded in: at most one octave of omega per 32 periods of fs x omega / pi,
            // held to the pace of 4 kHz, landing on the target.
            if (glidePhase == 0 && bandPhase == BandPhase::running)
            {
                const bool moved = stepEdge (lowMid) | stepEdge (midHigh);
                if (bandsNeeded && lowMid.omega == lowMid.target && midHigh.omega == midHigh.target)
                    bandsLanded = true;
                if (moved)
                    bandSplit.setup (lowMid.omega, midHigh.omega);
            }
            glidePhase = (glidePhase + 1) % 16;

            // The split's weight against the plain sound on this sample, then its fade's
            // step: in over 256 samples from the park, out over 256 once parked again and
            // not needed.
            if (bandPhase == BandPhase::running && ! bandsNeeded && lowMid.omega == parkOmega && midHigh.omega == parkOmega)
                bandPhase = BandPhase::fadingOut;
            const float amount = (float) ((double) bandFade / (double) bandFadeSamples);
            if (bandPhase == BandPhase::fadingIn && ++bandFade == bandFadeSamples)
                bandPhase = BandPhase::running;
            else if (bandPhase == BandPhase::fadingOut && --bandFade == 0)
                bandPhase = BandPhase::stopped;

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
                if (bandsRun)
                {
                    // The mix's mid and side through the split, each band's side at its
                    // width and its guard's gain, against the plain mid and side by the
                    // split's weight.
                    float M, S;
                    midAndSide (bands, split, c, M, S);
                    const auto b3 = bandSplit.processSample (S, M);
                    float sides[3], gains[3] = { 1.0f, 1.0f, 1.0f };
                    bandSides (b3.side, c, sides);
                    if (! bandGuard.isIdle())
                    {
                        const float d = c.values[(std::size_t) Control::delta];
                        bandGuard.processSample (b3.mid, sides, d, d > 0.0f, gains);
                    }
                    mixBands (b3.mid, sides, gains, amount, M, S);
                    finishSample (M, S, dryL, dryR, c, outL, outR);
                }
                else
                {
                    mixSample (bands, split, dryL, dryR, c, outL, outR);
                }
            }

            if (! std::isfinite (outL) || ! std::isfinite (outR))
            {
                crossover.reset();
                fadePos = fadeLength;
                for (auto& s : airLowpass)
                    s.reset();
                for (auto& s : airHighpass)
                    s.reset();
                if (bandsRun)
                    bandSplit.reset();
                outL = outR = 0.0f;
            }
            else
            {
                if (std::abs (outL) < flushBelow)
                    outL = 0.0f;
                if (std::abs (outR) < flushBelow)
                    outR = 0.0f;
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
        guardGain = 1.0f;
        for (int k = 0; k < 3; ++k)
            guardGain = std::min (guardGain, bandGuardGain[(size_t) k] = bandGuard.takeLowestGain (k));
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

    // The crossover (and with withAir the air split on its high bands, and with tree the
    // width bands' split on the mix's mid and side at those controls) over the newest
    // ceil (3 x fs / f) samples of the history, as many as it holds, oldest first,
    // outputs thrown away; f Mono Maker's frequency, or with the split the lower of it
    // and fs x omega / pi of Low/Mid.
    void warmUp (bool withAir, const SampleControls* tree = nullptr)
    {
        const double f = tree != nullptr ? std::min (glideFreq, fs * lowMid.omega / 3.141592653589793) : glideFreq;
        const int n = (int) std::min (std::ceil (3.0 * fs / f), (double) historyFilled);
        const int size = (int) history[0].size();
        for (int k = 0; k < n; ++k)
        {
            const int at = ((historyPos - n + k) % size + size) % size;
            const auto x = crossover.processSample (history[0][(size_t) at], history[1][(size_t) at]);
            if (withAir)
            {
                const float bands[] = { x.lowL, x.highL, x.lowR, x.highR };
                const float split[] = { airLowpass[1].process (airLowpass[0].process (x.highL)),
                                        airHighpass[1].process (airHighpass[0].process (x.highL)),
                                        airLowpass[3].process (airLowpass[2].process (x.highR)),
                                        airHighpass[3].process (airHighpass[2].process (x.highR)) };
                if (tree != nullptr)
                {
                    float M, S;
                    midAndSide (bands, split, *tree, M, S);
                    bandSplit.processSample (S, M);
                }
            }
        }
    }

    // The width bands' edges, written out: each split's prewarped frequency omega =
    // tan (pi f / fs), from sin and cos of w0 = f x 6.283185307179586 / fs.
    struct Edge
    {
        double targetHz = 0.0; // the setting its target stands for (0: the park)
        double omega = 1.0, target = 1.0;
    };
    static constexpr double parkOmega = 2048.0;
    static constexpr int bandFadeSamples = 256;
    enum class BandPhase { stopped, fadingIn, running, fadingOut };

    double omegaOf (double hz) const
    {
        const double w0 = hz * 6.283185307179586 / fs;
        return std::sin (w0) / (1.0 + std::cos (w0));
    }

    double targetOmega (double hz) const { return omegaOf (std::min (hz, 0.45 * fs)); }

    static void setEdge (Edge& e, double hz, double omega)
    {
        // A settled split ignores a setting within half a hertz of its own.
        if (e.omega == e.target && std::abs (hz - e.targetHz) <= 0.5)
            return;
        e.targetHz = hz;
        e.target = omega;
    }

    bool stepEdge (Edge& e) const
    {
        if (e.omega == e.target)
            return false;
        const double ratio = std::exp2 (std::min (fs * e.omega / 3.141592653589793, 4000.0) * 16.0 / (32.0 * fs));
        e.omega = e.target > e.omega ? std::min (e.target, e.omega * ratio) : std::max (e.target, e.omega / ratio);
        return true;
    }

    // Once per processed block: a stopped split that is needed starts from the park on
    // cleared sections, fading in; one fading out that is needed again fades back in;
    // while it runs its edges go to Low/Mid (the lower of Low/Mid and Mid/High) and
    // Mid/High, at most 0.45 x fs, when needed, else to the park; it has landed while
    // needed and at its targets.
    void setBandTargets (double lowMidHz, double midHighHz, bool needed)
    {
        if (needed && bandPhase == BandPhase::stopped)
        {
            lowMid.omega = midHigh.omega = parkOmega;
            bandPhase = BandPhase::fadingIn;
            bandFade = 0;
            bandsLanded = false;
            bandSplit.reset();
            bandSplit.setup (parkOmega, parkOmega);
        }
        else if (needed && bandPhase == BandPhase::fadingOut)
        {
            bandPhase = BandPhase::fadingIn;
        }
        bandsNeeded = needed;
        if (bandPhase == BandPhase::stopped)
            return;
        const double lowHz = needed ? std::min (lowMidHz, midHighHz) : 0.0, highHz = needed ? midHighHz : 0.0;
        setEdge (lowMid, lowHz, needed ? targetOmega (lowHz) : parkOmega);
        setEdge (midHigh, highHz, needed ? targetOmega (highHz) : parkOmega);
        if (! needed)
            bandsLanded = false;
        else if (bandPhase == BandPhase::running && lowMid.omega == lowMid.target && midHigh.omega == midHigh.target)
            bandsLanded = true;
    }

    // Published analysis, as the chain publishes it.
    std::array<float, scopeSize> scopeL {}, scopeR {};
    int scopeWritePos = 0;
    float correlation = 0.0f;
    int scopeUpdateCounter = 0;
    float guardGain = 1.0f;
    std::array<float, 3> bandGuardGain { 1.0f, 1.0f, 1.0f };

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
    BandSplit bandSplit;
    Edge lowMid, midHigh;
    BandPhase bandPhase = BandPhase::stopped;
    int bandFade = 0; // samples of the fade in done
    bool bandsNeeded = false, bandsLanded = false;
    MonoGuard bandGuard;
    int scopeIndex = 0;
    std::uint32_t scopeSampleCounter = 0;
    float corrLL = 0.0f, corrRR = 0.0f, corrLR = 0.0f, corrCoeff = 0.999f;
    int scopeBlockCount = 0;
};
} // namespace VTX::test
