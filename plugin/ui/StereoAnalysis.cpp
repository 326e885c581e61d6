/*
 * Turns the samples in the feed's rings into the MONO reading, the guard reading and the side's
 * share per third of an octave. update() drives it: it takes the guard's gains, works out how many
 * samples are new, then runs readMonoWindow, analyseSpectrum and chooseReading in that order. The
 * first opens a chunk for this update, the second transforms the newest samples and has readBands
 * fill in that same chunk, and the last weighs the bands' losses against the whole output's. The
 * static functions turn results into texts and a colour.
 */
#include "StereoAnalysis.h"

#include "Palette.h"
#include "WidthBands.h"
#include "state/Parameters.h"

#include <algorithm>
#include <cmath>

namespace VTX
{
namespace
{
constexpr double silentEnergy = 1.0e-10; // -100 dB: the readout shows a dash
constexpr float lowestShown = -20.0f;    // below this: "< -20 dB"
constexpr float guardShownBelow = -0.1f; // the guard's narrowing is shown from 0.1 dB

// A width band counts for the readout when it holds this share of the output's energy
// (-40 dB): a band of hiss under a mix says nothing of how the mix folds.
constexpr double countingShare = 1.0e-4;
// How much more than the whole output a band must lose to be named, to stay named, and
// another band more than the named one to take its place (dB): the readout's text never
// flickers between bands that lose alike.
constexpr float nameBelowWholeDb = 1.0f, keepBelowWholeDb = 0.5f, replaceBelowNamedDb = 0.5f;
} // namespace

StereoAnalysis::StereoAnalysis (const AnalysisFeed& f)
    : feed (f), buffer ((size_t) fftSize), twiddles ((size_t) fftSize / 2), reversed ((size_t) fftSize), window ((size_t) fftSize)
{
    // Factors of the forward transform's last stage. Smaller stages step through the same table: a
    // stage of size 8 takes every 1024th entry.
    for (int i = 0; i < fftSize / 2; ++i)
        twiddles[(size_t) i] = std::polar (1.0f, (float) (-2.0 * juce::MathConstants<double>::pi * i / fftSize));
    for (int i = 0; i < fftSize; ++i)
    {
        // The index with its 13 bits mirrored: 1 becomes 4096 and 4096 becomes 1.
        int r = 0;
        for (int b = 0; b < fftOrder; ++b)
            r |= ((i >> b) & 1) << (fftOrder - 1 - b);
        reversed[(size_t) i] = r;
        // A Hann window, 0 at sample 0 and 1 at sample 4096, to limit how far a strong tone leaks
        // into distant bins.
        window[(size_t) i] = (float) (0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * i / fftSize));
    }
    share.fill (-1.0f);
    // What was written before now does not count as new, though the first transform still reaches
    // back to it in the ring.
    lastCount = feed.fullCount.load (std::memory_order_acquire);
    setBandEdges (params::info (Param::monoFreq).defaultValue, params::info (Param::lowMidFreq).defaultValue,
                  params::info (Param::midHighFreq).defaultValue);
}

void StereoAnalysis::setBandEdges (float monoHz, float lowMidHz, float midHighHz) noexcept
{
    // Chunks already in the window keep the sums made with the old edges, so a moved edge takes
    // full effect only once they have aged out.
    monoEdge = monoHz;
    lowMidEdge = lowMidHz;
    midHighEdge = midHighHz;
}

std::optional<float> StereoAnalysis::bandLossDb (int band) const noexcept
{
    const auto b = (size_t) band;
    // The range is tested first because the later terms index by band. The widths of 1 are
    // placeholders, as only the empty flags are read, and the negated comparisons also turn away
    // NaN.
    if (band < 0 || band >= numWidthBands
        || WidthBands::of (monoEdge, lowMidEdge, midHighEdge, { 1.0f, 1.0f, 1.0f }).empty[b]
        || ! (widthMid[b] + widthSide[b] >= countingShare * spectrumEnergy) || ! (spectrumEnergy > 0.0))
        return std::nullopt;
    // Back from the FFT's units towards a mean square (within the window's constant), for
    // the silence threshold.
    const double scale = (double) fftSize * (double) fftSize;
    // The scale cancels out of the loss ratio; it matters only to the silence test in monoLossOf.
    return monoLossOf (widthMid[b] / scale, widthSide[b] / scale);
}

juce::String StereoAnalysis::guardName (std::optional<int> band)
{
    return band ? juce::String ("GUARD ") + WidthBands::name (*band) : juce::String ("GUARD");
}

juce::String StereoAnalysis::monoName (std::optional<int> band)
{
    return band ? juce::String ("MONO ") + WidthBands::name (*band) : juce::String ("MONO");
}

float StereoAnalysis::bandCentre (int band) noexcept
{
    return (float) (1000.0 * std::exp2 ((band - 17) / 3.0));
}

std::optional<float> StereoAnalysis::monoLossOf (double midEnergy, double sideEnergy) noexcept
{
    const double total = midEnergy + sideEnergy;
    // A NaN or infinite energy reads as silence, not as a number.
    if (! std::isfinite (total) || ! (total > silentEnergy))
        return std::nullopt;
    // Side without mid folds to nothing; monoText shows this as below -20 dB and monoColour as
    // red.
    if (! (midEnergy > 0.0))
        return -std::numeric_limits<float>::infinity();
    // Equal energies of mid and side give 10 log10 (0.5), about -3.0 dB.
    return (float) (10.0 * std::log10 (midEnergy / total));
}

juce::String StereoAnalysis::monoText (std::optional<float> loss)
{
    if (! loss)
        return juce::String ("MONO ") + juce::String::charToString ((juce::juce_wchar) 0x2014);
    if (*loss < lowestShown)
        return juce::String ("MONO < ") + juce::String::charToString ((juce::juce_wchar) 0x2212) + "20 dB";
    const float shown = std::round (*loss * 10.0f) / 10.0f;
    // A loss of -0.04 dB rounds to zero and is caught here, so no minus sign stands before 0.0.
    if (shown > -0.05f)
        return "MONO 0.0 dB";
    return juce::String ("MONO ") + juce::String::charToString ((juce::juce_wchar) 0x2212) + juce::String (-shown, 1) + " dB";
}

juce::Colour StereoAnalysis::monoColour (std::optional<float> loss)
{
    // By the value as shown, to a tenth of a decibel: "-3.0 dB" is still the panel's text.
    const float shown = loss ? std::round (*loss * 10.0f) / 10.0f : 0.0f;
    // -3.04 dB rounds to -3.0 and keeps the text colour, while -3.06 dB rounds to -3.1 and turns
    // amber.
    if (! loss || shown >= -3.0f)
        return Col::text;
    return shown >= -6.0f ? amber : red;
}

juce::String StereoAnalysis::guardText (float db)
{
    if (! (db < guardShownBelow))
        return {};
    return juce::String ("GUARD ") + juce::String::charToString ((juce::juce_wchar) 0x2212) + juce::String (-db, 1) + " dB";
}

bool StereoAnalysis::update()
{
    const auto toDb = [] (float gain) {
        return gain > 0.0f && gain < 1.0f ? (float) (20.0 * std::log10 ((double) gain)) : (gain <= 0.0f ? -100.0f : 0.0f);
    };
    // A gain of 0.5 becomes about -6.0 dB; zero or less becomes -100 dB, and 1 or more becomes 0
    // dB.
    const float newGuard = toDb (feed.guardGain.load (std::memory_order_relaxed));
    std::optional<int> newBand;
    if (guardText (newGuard).isNotEmpty())
    {
        // The band the guard held most, by its own readout (the smallest gain).
        float lowest = 2.0f;
        // The strict comparison keeps the lowest band when several have the same gain.
        for (int b = 0; b < numWidthBands; ++b)
            if (const float g = feed.bandGuardGain[(size_t) b].load (std::memory_order_relaxed); g < lowest)
            {
                lowest = g;
                newBand = b;
            }
    }
    // Settled before the early returns below, so a change of the guard is reported even when no
    // samples have arrived.
    bool changed = newGuard != guard || newBand != guardIn;
    guard = newGuard;
    guardIn = newBand;

    const double rate = feed.sampleRate.load (std::memory_order_relaxed);
    // The acquire load comes before the ring is read, so those reads cannot be moved ahead of it.
    const std::uint32_t count = feed.fullCount.load (std::memory_order_acquire);
    // lastCount stays as it was here, so samples written before the rate is known still count as
    // new later.
    if (! (rate > 0.0))
        return changed;

    // A new rate: everything starts afresh.
    std::uint32_t fresh = count - lastCount;
    // Chunks and smoothed energies were measured in samples and bins of the old rate, and cannot
    // be mixed with new ones.
    if (rate != lastRate)
    {
        numChunks = 0;
        newestChunk = -1;
        bandMid.fill (0.0);
        bandSide.fill (0.0);
        shownBand.reset();
        lastRate = rate;
    }
    lastCount = count;
    if (fresh == 0)
        return changed;

    // Only the ring's length can still be read, so the count is capped here; analyseSpectrum gets
    // the uncapped one, because its smoothing depends on the time passed.
    readMonoWindow (count, std::min (fresh, (std::uint32_t) AnalysisFeed::fullSize), rate);
    analyseSpectrum (count, fresh, rate);
    chooseReading();
    return true;
}

std::optional<int> StereoAnalysis::bandToName (float wholeDb, const std::array<std::optional<float>, numWidthBands>& bandsDb,
                                               std::optional<int> named) noexcept
{
    std::optional<int> worst;
    for (int b = 0; b < numWidthBands; ++b)
        if (bandsDb[(size_t) b] && (! worst || *bandsDb[(size_t) b] < *bandsDb[(size_t) *worst]))
            worst = b;
    const auto lossOf = [&bandsDb] (int b) { return *bandsDb[(size_t) b]; };
    // A band that no longer counts loses its name; past this point a named band has a loss, and so
    // worst is set too.
    if (named && (*named < 0 || *named >= numWidthBands || ! bandsDb[(size_t) *named]))
        named.reset();

    // With the whole output at -1.0 dB, a band is first named below -2.0 dB and keeps its name
    // while below -1.5 dB. If it stands at -2.2 dB, another band must fall below -2.7 dB to
    // replace it.
    if (named && lossOf (*named) < wholeDb - keepBelowWholeDb)
        return lossOf (*worst) < lossOf (*named) - replaceBelowNamedDb ? worst : named;
    if (worst && lossOf (*worst) < wholeDb - nameBelowWholeDb)
        return worst;
    return std::nullopt;
}

void StereoAnalysis::chooseReading()
{
    reading = { monoLoss, std::nullopt };
    if (! monoLoss)
    {
        // Silence forgets the name, so afterwards a band must again pass the stricter limit for
        // being named.
        shownBand.reset();
        return;
    }
    std::array<std::optional<float>, numWidthBands> losses;
    for (int b = 0; b < numWidthBands; ++b)
        losses[(size_t) b] = bandLossDb (b);
    shownBand = bandToName (*monoLoss, losses, shownBand);
    if (shownBand)
        reading = { losses[(size_t) *shownBand], shownBand };
}

void StereoAnalysis::readMonoWindow (std::uint32_t end, std::uint32_t n, double rate)
{
    Chunk c;
    // Compared by inequality because the counter may wrap past zero between start and end.
    for (std::uint32_t k = end - n; k != end; ++k)
    {
        // The mask stands in for a modulo, which needs fullSize to be a power of two.
        const auto slot = (std::size_t) (k & (std::uint32_t) (AnalysisFeed::fullSize - 1));
        const double l = feed.fullL[slot].load (std::memory_order_relaxed);
        const double r = feed.fullR[slot].load (std::memory_order_relaxed);
        const double m = 0.5 * (l + r), s = 0.5 * (l - r);
        c.mid += m * m;
        c.side += s * s;
    }
    c.samples = n;
    newestChunk = (newestChunk + 1) % maxChunks;
    chunks[(size_t) newestChunk] = c;
    numChunks = std::min (numChunks + 1, maxChunks);

    // The newest chunks that make up the last 300 ms.
    const double wanted = windowSeconds * rate;
    double mid = 0.0, side = 0.0, samples = 0.0;
    // Takes whole chunks until 300 ms are covered: at 48 kHz that is 14400 samples, or 18 updates
    // of 800. The window may overrun by part of a chunk, and falls short while too few are stored.
    for (int i = 0; i < numChunks && samples < wanted; ++i)
    {
        const auto& chunk = chunks[(size_t) ((newestChunk - i + maxChunks) % maxChunks)];
        mid += chunk.mid;
        side += chunk.side;
        samples += chunk.samples;
    }
    monoLoss = samples > 0.0 ? monoLossOf (mid / samples, side / samples) : std::nullopt;
}

void StereoAnalysis::transform()
{
    auto* x = buffer.data();
    // Swapping only when i is the smaller index exchanges each pair once; without the test the
    // second swap would undo the first.
    for (int i = 0; i < fftSize; ++i)
        if (i < reversed[(size_t) i])
            std::swap (x[i], x[reversed[(size_t) i]]);
    // Joins transforms of half the size in place, from pairs up to the full length. The result is
    // not normalised, which is why thresholds on it carry a factor of fftSize squared.
    for (int size = 2; size <= fftSize; size *= 2)
    {
        const int half = size / 2, stride = fftSize / size;
        for (int start = 0; start < fftSize; start += size)
            for (int j = 0; j < half; ++j)
            {
                const auto t = twiddles[(size_t) (j * stride)] * x[start + j + half];
                x[start + j + half] = x[start + j] - t;
                x[start + j] += t;
            }
    }
}

void StereoAnalysis::analyseSpectrum (std::uint32_t end, std::uint32_t fresh, double rate)
{
    // The newest fftSize samples, mid as the real part and side as the imaginary part of
    // one complex transform; samples before the stream's start are silence.
    const std::uint32_t available = std::min (end, (std::uint32_t) AnalysisFeed::fullSize);
    for (int i = 0; i < fftSize; ++i)
    {
        const auto back = (std::uint32_t) (fftSize - i);
        float m = 0.0f, s = 0.0f;
        if (back <= available)
        {
            const auto slot = (std::size_t) ((end - back) & (std::uint32_t) (AnalysisFeed::fullSize - 1));
            const float l = feed.fullL[slot].load (std::memory_order_relaxed);
            const float r = feed.fullR[slot].load (std::memory_order_relaxed);
            m = 0.5f * (l + r);
            s = 0.5f * (l - r);
        }
        // One bad sample would spread to every bin and then stay in the smoothed energies.
        if (! (std::isfinite (m) && std::isfinite (s)))
            m = s = 0.0f;
        buffer[(size_t) i] = { window[(size_t) i] * m, window[(size_t) i] * s };
    }
    transform();

    const double binHz = rate / fftSize;
    // The decay follows the samples passed, not the number of calls: 800 new samples at 48 kHz
    // keep about 0.946 of the old value.
    const double smoothing = std::exp (-(double) fresh / (windowSeconds * rate));
    const double floor = 1.0e-13 * (double) fftSize * (double) fftSize;
    for (int band = 0; band < numBands; ++band)
    {
        const double centre = bandCentre (band);
        const double low = centre * std::exp2 (-1.0 / 6.0), high = centre * std::exp2 (1.0 / 6.0);
        if (low >= 0.5 * rate)
        {
            share[(size_t) band] = -1.0f;
            continue;
        }
        // The lower edge is included and the upper one left out, so neighbouring bands share no
        // bin. At 48 kHz the 1 kHz band, 891 to 1122 Hz, takes bins 153 to 191.
        int first = (int) std::ceil (low / binHz), last = (int) std::ceil (high / binHz) - 1;
        first = std::max (first, 1);
        last = std::min (last, fftSize / 2 - 1);
        if (last < first) // narrower than a bin: the bin nearest the centre
            first = last = juce::jlimit (1, fftSize / 2 - 1, (int) std::lround (centre / binHz));

        double mid = 0.0, side = 0.0;
        for (int k = first; k <= last; ++k)
        {
            // Mid and side are both real signals, so the mirrored bin's conjugate is M - iS where
            // this bin is M + iS; their sum and difference separate the two.
            const auto z = buffer[(size_t) k], w = std::conj (buffer[(size_t) (fftSize - k)]);
            const auto mk = 0.5f * (z + w);                          // the mid's bin
            const auto sk = std::complex<float> (0.0f, -0.5f) * (z - w); // the side's bin
            mid += (double) std::norm (mk);
            side += (double) std::norm (sk);
        }
        const double bins = last - first + 1;
        bandMid[(size_t) band] = smoothing * bandMid[(size_t) band] + (1.0 - smoothing) * mid / bins;
        bandSide[(size_t) band] = smoothing * bandSide[(size_t) band] + (1.0 - smoothing) * side / bins;
        const double total = bandMid[(size_t) band] + bandSide[(size_t) band];
        share[(size_t) band] = total > floor ? (float) (bandSide[(size_t) band] / total) : -1.0f;
    }
    // Needs the transform still in the buffer and the chunk that readMonoWindow opened.
    readBands();
}

void StereoAnalysis::readBands()
{
    // Each width band's bins of this update's transform, from its lower edge up to (not
    // with) its upper one, the high band up to the rate's half, into the update's chunk
    // (weighted by the samples it stands for); then the sums over the chunks of the
    // MONO window.
    const double binHz = lastRate / fftSize;
    const auto bands = WidthBands::of (monoEdge, lowMidEdge, midHighEdge, { 1.0f, 1.0f, 1.0f });
    const auto binAt = [binHz] (double hertz) { return juce::jlimit (1, fftSize / 2, (int) std::ceil (hertz / binHz)); };
    auto& chunk = chunks[(size_t) newestChunk];
    chunk.bandMid.fill (0.0);
    chunk.bandSide.fill (0.0);
    chunk.spectrum = 0.0;
    // The position carries over from one call of sum to the next, so the bands must be summed in
    // rising order; no bin is counted twice, and an empty band adds nothing.
    int bin = 1;
    const auto sum = [&] (int end, double* m, double* s) {
        for (; bin < end; ++bin)
        {
            const auto z = buffer[(size_t) bin], w = std::conj (buffer[(size_t) (fftSize - bin)]);
            // The side's factor of -i is left out here, since it does not change the magnitude.
            const double mk = (double) std::norm (0.5f * (z + w)), sk = (double) std::norm (0.5f * (z - w));
            chunk.spectrum += mk + sk;
            if (m != nullptr)
            {
                *m += mk;
                *s += sk;
            }
        }
    };
    sum (binAt (bands.from[0]), nullptr, nullptr); // below Mono Maker
    for (int b = 0; b < numWidthBands; ++b)
        sum (b + 1 == numWidthBands ? fftSize / 2 : binAt (bands.to[(size_t) b]), &chunk.bandMid[(size_t) b],
             &chunk.bandSide[(size_t) b]);
    // Updates differ in length, so each counts by its samples; the division by their total below
    // makes this a weighted mean.
    const double weight = chunk.samples;
    for (int b = 0; b < numWidthBands; ++b)
    {
        chunk.bandMid[(size_t) b] *= weight;
        chunk.bandSide[(size_t) b] *= weight;
    }
    chunk.spectrum *= weight;

    widthMid.fill (0.0);
    widthSide.fill (0.0);
    spectrumEnergy = 0.0;
    double samples = 0.0;
    // The same walk as in readMonoWindow, so the bands' losses and the whole output's cover the
    // same updates.
    for (int i = 0; i < numChunks && samples < windowSeconds * lastRate; ++i)
    {
        const auto& c = chunks[(size_t) ((newestChunk - i + maxChunks) % maxChunks)];
        for (int b = 0; b < numWidthBands; ++b)
        {
            widthMid[(size_t) b] += c.bandMid[(size_t) b];
            widthSide[(size_t) b] += c.bandSide[(size_t) b];
        }
        spectrumEnergy += c.spectrum;
        samples += c.samples;
    }
    if (samples > 0.0)
    {
        for (int b = 0; b < numWidthBands; ++b)
        {
            widthMid[(size_t) b] /= samples;
            widthSide[(size_t) b] /= samples;
        }
        spectrumEnergy /= samples;
    }
}
} // namespace VTX
