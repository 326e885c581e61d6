#pragma once

#include "dsp/AnalysisFeed.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <complex>
#include <cstdint>
#include <optional>
#include <vector>

namespace VTX
{
// The editor's own analysis of the output, from the samples the audio thread hands on
// through the analysis feed (its full-rate rings): the MONO readout (how much level the
// output loses when folded to mono over the last 300 ms) and the width by frequency
// (the side's share of the energy per third of an octave from 20 Hz to 20 kHz, from an
// FFT of the newest 8192 samples, smoothed over about 300 ms). All of it is computed
// here, on the message thread, in update(); the audio thread does nothing for it but
// write its samples. Message thread only.
class StereoAnalysis
{
public:
    static constexpr int numBands = 31; // third octaves, 19.7 Hz to 20.2 kHz
    static constexpr int fftOrder = 13;
    static constexpr int fftSize = 1 << fftOrder;
    static constexpr double windowSeconds = 0.3;

    explicit StereoAnalysis (const AnalysisFeed& feed);

    // Takes what the feed wrote since the last call. Answers whether anything it shows
    // may have changed.
    bool update();

    // The MONO readout: 10 log10 (E[m^2] / (E[m^2] + E[s^2])) of the output's last
    // 300 ms, m = (L + R) / 2, s = (L - R) / 2; none for silence.
    std::optional<float> monoLossDb() const noexcept { return monoLoss; }

    // The side's share of each band's energy, E[s^2] / (E[m^2] + E[s^2]), 0 (mono) to 1
    // (side only; 0.5 where the side has the mid's energy); below 0 where the band is
    // silent or beyond the rate's reach.
    const std::array<float, numBands>& sideShare() const noexcept { return share; }

    // How far the Mono Guard held the side down in the newest block, in dB (0: it did
    // not act).
    float guardDb() const noexcept { return guard; }

    // The centre of band k (k from 0): 1 kHz x 2^((k - 17) / 3).
    static float bandCentre (int band) noexcept;

    // The readout's arithmetic and texts: the loss for energies of mid and side (none
    // when both are below -100 dB), "MONO 0.0 dB", "MONO < -20 dB", "MONO" and a dash
    // for silence; its colour: the panel's text to -3 dB, amber to -6 dB, red below.
    static std::optional<float> monoLossOf (double midEnergy, double sideEnergy) noexcept;
    static juce::String monoText (std::optional<float> lossDb);
    static juce::Colour monoColour (std::optional<float> lossDb);
    static juce::String guardText (float guardDb); // "GUARD -4.1 dB"; empty when it did not act

    static inline const juce::Colour amber { 0xffff9f1au };
    static inline const juce::Colour red { 0xffff4a3du };

private:
    void readMonoWindow (std::uint32_t end, std::uint32_t count, double rate);
    void analyseSpectrum (std::uint32_t end, std::uint32_t fresh, double rate);
    void transform();

    const AnalysisFeed& feed;
    std::uint32_t lastCount = 0;
    double lastRate = 0.0;

    // The MONO window: the energies of each update's new samples, newest last.
    struct Chunk
    {
        double mid = 0.0, side = 0.0;
        std::uint32_t samples = 0;
    };
    static constexpr int maxChunks = 128;
    std::array<Chunk, maxChunks> chunks {};
    int newestChunk = -1, numChunks = 0;
    std::optional<float> monoLoss;

    std::vector<std::complex<float>> buffer, twiddles;
    std::vector<int> reversed;
    std::vector<float> window;
    std::array<double, numBands> bandMid {}, bandSide {};
    std::array<float, numBands> share {};
    float guard = 0.0f;
};
} // namespace VTX
