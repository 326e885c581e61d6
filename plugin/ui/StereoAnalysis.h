#pragma once

#include "dsp/AnalysisFeed.h"
#include "dsp/BandSplit.h"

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

    // The MONO readout's loss of the whole output: 10 log10 (E[m^2] / (E[m^2] + E[s^2]))
    // of its last 300 ms, m = (L + R) / 2, s = (L - R) / 2; none for silence.
    std::optional<float> monoLossDb() const noexcept { return monoLoss; }

    // Where the width bands lie, for what the readout says of them (the parameters'
    // values; the low band from Mono Maker to Low/Mid, the mid band to Mid/High, the high
    // band above; an empty band by the sound's rule is left out). Read by the next update.
    void setBandEdges (float monoHz, float lowMidHz, float midHighHz) noexcept;

    // Each width band's loss, as monoLossDb for the band's part of the spectrum (the
    // FFT's bins between its edges, in each update's transform, over the updates of the
    // last 300 ms as for the whole output); none for a band that is
    // empty, silent, or holds less than 1/10000 of the output's energy (-40 dB).
    std::optional<float> bandLossDb (int band) const noexcept;

    // What the MONO readout shows: the loss of the width band that loses the most, named,
    // where it loses clearly more than the whole output (1 dB more to be named, still
    // named while 0.5 dB more, and another band named in its place when that one loses
    // 0.5 dB more still), else the whole output's, unnamed.
    struct MonoReading
    {
        std::optional<float> lossDb; // none: silence
        std::optional<int> band;     // none: the whole output
    };
    MonoReading monoReading() const noexcept { return reading; }

    // That rule: the band to name for the whole output's loss and the bands' (none for a
    // band that does not count), given the band named until now.
    static std::optional<int> bandToName (float wholeDb, const std::array<std::optional<float>, numWidthBands>& bandsDb,
                                          std::optional<int> named) noexcept;

    // The side's share of each band's energy, E[s^2] / (E[m^2] + E[s^2]), 0 (mono) to 1
    // (side only; 0.5 where the side has the mid's energy); below 0 where the band is
    // silent or beyond the rate's reach.
    const std::array<float, numBands>& sideShare() const noexcept { return share; }

    // How far the Mono Guard held the side down in the newest block, in dB (0: it did
    // not act), in the width band where it held it most; and that band while the
    // readout shows it (the lowest of bands held alike).
    float guardDb() const noexcept { return guard; }
    std::optional<int> guardBand() const noexcept { return guardIn; }

    // The centre of band k (k from 0): 1 kHz x 2^((k - 17) / 3).
    static float bandCentre (int band) noexcept;

    // The readout's arithmetic and texts: the loss for energies of mid and side (none
    // when both are below -100 dB), "MONO 0.0 dB", "MONO < -20 dB", "MONO" and a dash
    // for silence; its colour: the panel's text to -3 dB, amber to -6 dB, red below.
    static std::optional<float> monoLossOf (double midEnergy, double sideEnergy) noexcept;
    static juce::String monoText (std::optional<float> lossDb);
    static juce::String monoName (std::optional<int> band); // "MONO", or "MONO HIGH" for the band
    static juce::Colour monoColour (std::optional<float> lossDb);
    static juce::String guardText (float guardDb); // "GUARD -4.1 dB"; empty when it did not act
    static juce::String guardName (std::optional<int> band); // "GUARD", or "GUARD LOW" for the band

    static inline const juce::Colour amber { 0xffff9f1au };
    static inline const juce::Colour red { 0xffff4a3du };

private:
    void readMonoWindow (std::uint32_t end, std::uint32_t count, double rate);
    void analyseSpectrum (std::uint32_t end, std::uint32_t fresh, double rate);
    void transform();
    void readBands();
    void chooseReading();

    const AnalysisFeed& feed;
    std::uint32_t lastCount = 0;
    double lastRate = 0.0;

    // The MONO window: the energies of each update's new samples, newest last.
    struct Chunk
    {
        double mid = 0.0, side = 0.0;
        std::uint32_t samples = 0;
        // The width bands' and the whole spectrum's energies in the update's transform,
        // times its samples.
        std::array<double, numWidthBands> bandMid {}, bandSide {};
        double spectrum = 0.0;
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
    std::optional<int> guardIn;

    // The width bands: their edges, and their mid and side energies over the MONO
    // window beside the whole spectrum's (in the FFT's units, per sample).
    float monoEdge, lowMidEdge, midHighEdge;
    std::array<double, numWidthBands> widthMid {}, widthSide {};
    double spectrumEnergy = 0.0;
    MonoReading reading;
    std::optional<int> shownBand;
};
} // namespace VTX
