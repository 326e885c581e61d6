#include "AudioTestUtils.h"

#include "dsp/BandEdges.h"
#include "dsp/BandSplit.h"
#include "dsp/MonoGuard.h"
#include "dsp/StereoCrossover.h"
#include "state/HostState.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>

using namespace VTX;
using namespace VTX::test;

namespace
{
constexpr double fs = 48000.0;

double rms (const float* x, int n)
{
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += (double) x[i] * x[i];
    return std::sqrt (sum / n);
}

// Stereo material from an independent mid and side: L = m + s, R = m - s, each
// uniform noise of the given amplitude.
juce::AudioBuffer<float> midSideNoise (int samples, float mid, float side, int seed)
{
    auto m = noise (1, samples, seed, mid);
    auto s = noise (1, samples, seed + 7919, side);
    juce::AudioBuffer<float> out (2, samples);
    for (int i = 0; i < samples; ++i)
    {
        out.setSample (0, i, m.getSample (0, i) + s.getSample (0, i));
        out.setSample (1, i, m.getSample (0, i) - s.getSample (0, i));
    }
    return out;
}

std::unique_ptr<WidenerProcessor> preparedWith (float width, bool guard, double rate = fs)
{
    auto p = std::make_unique<WidenerProcessor>();
    setParam (*p, "width", width);
    setParam (*p, "monoGuard", guard ? 1.0f : 0.0f);
    p->prepareToPlay (rate, 512);
    return p;
}

// Side energy over mid energy of the output in samples [start, start + n), in dB.
double sideOverMidDb (const juce::AudioBuffer<float>& out, int start, int n)
{
    double mm = 0.0, ss = 0.0;
    for (int i = start; i < start + n; ++i)
    {
        const double l = out.getSample (0, i), r = out.getSample (1, i);
        mm += (l + r) * (l + r);
        ss += (l - r) * (l - r);
    }
    return 10.0 * std::log10 (ss / mm);
}

struct WindowRange
{
    double highest = -1000.0, lowest = 1000.0;
};

// Every 50 ms window of the output from 50 ms on, one every 5 ms.
WindowRange windowsAfter50ms (const juce::AudioBuffer<float>& out, double rate)
{
    const int window = (int) (0.05 * rate), hop = (int) (0.005 * rate);
    WindowRange range;
    for (int start = window; start + window <= out.getNumSamples(); start += hop)
    {
        const double db = sideOverMidDb (out, start, window);
        range.highest = std::max (range.highest, db);
        range.lowest = std::min (range.lowest, db);
    }
    return range;
}
} // namespace

TEST (MonoGuard, IsASoundSwitchOffByDefaultWithItsOwnNumbers)
{
    const auto& row = params::info (Param::monoGuard);
    EXPECT_STREQ (row.id, "monoGuard");
    EXPECT_STREQ (row.name, "Mono Guard");
    EXPECT_EQ (row.type, ParameterType::toggle);
    EXPECT_EQ (row.kind, ParameterKind::sound);
    EXPECT_EQ (row.defaultValue, 0.0f);
    EXPECT_EQ (row.clapId, 9u);
    EXPECT_EQ (row.lv2Port, 12u);
    EXPECT_TRUE (params::appliedFromPresets (Param::monoGuard));
    EXPECT_FALSE (params::savedAsOff (Param::monoGuard));
    EXPECT_EQ (params::valueToText (Param::monoGuard, 1.0f), "On");

    WidenerProcessor p;
    EXPECT_EQ (p.getParameters()[(int) Param::monoGuard]->getName (100), "Mono Guard");
    EXPECT_TRUE (p.getParameters()[(int) Param::monoGuard]->isAutomatable());
    EXPECT_EQ (rawValue (p, Param::monoGuard), 0.0f);
}

// Side twice the mid at Width 2 (four times the mid after Width): after 50 ms every
// 50 ms window of the output holds no more side energy than mid energy, within 0.2 dB,
// each band being held at its own mid.
TEST (MonoGuard, HoldsTheSideWithinTheMid)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        auto p = preparedWith (2.0f, true, rate);
        auto buffer = midSideNoise ((int) (2.0 * rate), 0.1f, 0.2f, 31);
        process (*p, buffer, 512);
        const auto range = windowsAfter50ms (buffer, rate);
        std::printf ("[ guard ] %.0f Hz noise, side 2 x mid, Width 2: side - mid over 50 ms windows %+.3f to %+.3f dB\n",
                     rate, range.lowest, range.highest);
        EXPECT_LE (range.highest, 0.2);
        EXPECT_GE (range.lowest, -1.5); // it holds the side at the mid, it does not mute it
        EXPECT_LT (p->analysisFeed().guardGain.load(), 0.3f);
    }

    // Two sines in the mid band, the side's four times the mid's after Width 2, in
    // 64-sample blocks.
    auto p = preparedWith (2.0f, true);
    juce::AudioBuffer<float> buffer (2, (int) fs * 2);
    std::vector<float> m ((size_t) buffer.getNumSamples()), s ((size_t) buffer.getNumSamples());
    sine (m.data(), (int) m.size(), 1100.0, fs, 0.2f);
    sine (s.data(), (int) s.size(), 1250.0, fs, 0.4f);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        buffer.setSample (0, i, m[(size_t) i] + s[(size_t) i]);
        buffer.setSample (1, i, m[(size_t) i] - s[(size_t) i]);
    }
    process (*p, buffer, 64);
    const auto range = windowsAfter50ms (buffer, fs);
    std::printf ("[ guard ] sines, side 2 x mid, Width 2: side - mid over 50 ms windows %+.3f to %+.3f dB\n", range.lowest,
                 range.highest);
    EXPECT_LE (range.highest, 0.2);
    EXPECT_GE (range.lowest, -1.5);
}

// Side a tenth of the mid at Width 2: the guard gives every band a gain of exactly 1,
// and the sound is what it is without it but for the width bands' all-pass, which the
// guard's bands bring in (each channel's level within 0.01 dB).
TEST (MonoGuard, SafeMaterialKeepsEveryBandsWidth)
{
    for (int blockSize : { 1, 64, 512, 4096 })
    {
        SCOPED_TRACE (blockSize);
        auto on = preparedWith (2.0f, true);
        auto off = preparedWith (2.0f, false);
        auto a = midSideNoise ((int) fs * 3, 0.4f, 0.04f, 5);
        auto b = a;
        process (*on, a, blockSize);
        process (*off, b, blockSize);
        EXPECT_EQ (on->analysisFeed().guardGain.load(), 1.0f);
        for (auto& g : on->analysisFeed().bandGuardGain)
            EXPECT_EQ (g.load(), 1.0f);
        for (int ch = 0; ch < 2; ++ch)
        {
            const int from = (int) fs, n = 2 * (int) fs;
            const double level = toDb (rms (a.getReadPointer (ch) + from, n) / rms (b.getReadPointer (ch) + from, n));
            EXPECT_NEAR (level, 0.0, 0.01) << ch;
        }
    }
}

// The gain the guard puts on each band's side, straight on the class fed the split's
// bands: through wide material, safe material, a NaN, silence, and the switch turned
// off and on while sound plays, it never exceeds 1 and never moves by more per sample
// than the attack's ramp and the switch's fade allow together.
TEST (MonoGuard, GainNeverStepsNorWidens)
{
    const int n = (int) fs * 3;
    auto input = midSideNoise (n, 0.1f, 0.25f, 77);
    auto safe = midSideNoise (n, 0.4f, 0.04f, 78);
    for (int i = 0; i < (int) (0.4 * fs); ++i) // safe first, then wide
        for (int ch = 0; ch < 2; ++ch)
            input.setSample (ch, i, safe.getSample (ch, i));
    for (int i = (int) (1.2 * fs); i < (int) (1.4 * fs); ++i) // silence
        for (int ch = 0; ch < 2; ++ch)
            input.setSample (ch, i, 0.0f);
    input.setSample (0, (int) (0.9 * fs), std::numeric_limits<float>::quiet_NaN());

    BandSplit split;
    split.setup (BandEdges::omegaOf (fs, 600.0), BandEdges::omegaOf (fs, 4000.0));
    MonoGuard guard;
    guard.prepare (fs, true);
    const double bound = 1.0 / (MonoGuard::attackSeconds * fs) + 1.0 / (MonoGuard::switchSeconds * fs);
    double largestStep = 0.0, largestGain = 0.0, smallestGain = 1.0;
    float previous[3] = { 1.0f, 1.0f, 1.0f };
    for (int i = 0; i < n; ++i)
    {
        // Off from 1.0 s to 1.1 s and from 2.0 s to 2.5 s, switched at block starts.
        const double t = i / fs;
        if (i % 480 == 0)
            guard.setOn (! ((t >= 1.0 && t < 1.1) || (t >= 2.0 && t < 2.5)));
        const float l = input.getSample (0, i), r = input.getSample (1, i);
        auto b = split.processSample (2.0f * 0.5f * (l - r), 0.5f * (l + r));
        if (! std::isfinite (b.side[0] + b.side[1] + b.side[2] + b.mid[0] + b.mid[1] + b.mid[2]))
        {
            split.reset(); // the chain's non-finite guard
            b = {};
        }
        float gains[3];
        guard.processSample (b.mid, b.side, 0.0f, false, gains);
        for (int k = 0; k < 3; ++k)
        {
            largestGain = std::max (largestGain, (double) gains[k]);
            smallestGain = std::min (smallestGain, (double) gains[k]);
            largestStep = std::max (largestStep, std::abs ((double) gains[k] - previous[k]));
            previous[k] = gains[k];
        }
    }
    std::printf ("[ guard ] side gains %.4f to %.6f, largest step per sample %.6f (bound %.6f)\n", smallestGain, largestGain,
                 largestStep, bound);
    EXPECT_LE (largestGain, 1.0);
    EXPECT_LT (smallestGain, 0.5); // it did act
    EXPECT_LE (largestStep, bound + 1.0e-6);
}

// Below Mono Maker the output stays mono, with the guard as without it, but for the
// trace its moving gain leaves: a gain that follows the material's energy within 5 ms
// spreads the side it multiplies over the spectrum, also below the crossover. Material
// with nothing below 240 Hz (mid and side noise through two 48 dB/oct high-passes),
// side twice the mid at Width 2, Mono Maker 120 Hz: the output's side below 60 Hz
// (through two 48 dB/oct low-passes), against all of its side. Measured: about
// 173 dB under it with the guard off, 65 dB with it acting (its low band's gain moves
// with the side from Mono Maker to 600 Hz; 73 dB with one gain on the whole side).
TEST (MonoGuard, LeavesOnlyATraceOfSideBelowMonoMaker)
{
    const int n = (int) fs * 2;
    const auto withoutBass = [n] (int seed, float amplitude)
    {
        auto x = noise (1, n, seed, amplitude);
        StereoCrossover first, second;
        first.setup (fs, 240.0, 2);
        second.setup (fs, 240.0, 2);
        for (int i = 0; i < n; ++i)
        {
            const float v = first.processSample (x.getSample (0, i), 0.0f).highL;
            x.setSample (0, i, second.processSample (v, 0.0f).highL);
        }
        return x;
    };
    const auto m = withoutBass (41, 0.3f), s = withoutBass (42, 0.6f);

    for (bool guard : { false, true })
    {
        SCOPED_TRACE (guard);
        auto p = preparedWith (2.0f, guard);
        juce::AudioBuffer<float> buffer (2, n);
        for (int i = 0; i < n; ++i)
        {
            buffer.setSample (0, i, m.getSample (0, i) + s.getSample (0, i));
            buffer.setSample (1, i, m.getSample (0, i) - s.getSample (0, i));
        }
        process (*p, buffer, 512);

        StereoCrossover first, second;
        first.setup (fs, 60.0, 2);
        second.setup (fs, 60.0, 2);
        double below = 0.0, all = 0.0;
        for (int i = 0; i < n; ++i)
        {
            const float side = 0.5f * (buffer.getSample (0, i) - buffer.getSample (1, i));
            const float low = second.processSample (first.processSample (side, 0.0f).lowL, 0.0f).lowL;
            if (i >= n / 4)
            {
                below += (double) low * low;
                all += (double) side * side;
            }
        }
        const double db = 10.0 * std::log10 (below / all + 1.0e-300);
        std::printf ("[ guard ] %s: side below 60 Hz %.1f dB under all of the side\n", guard ? "acting" : "off", -db);
        EXPECT_LT (db, guard ? -60.0 : -120.0);
        if (guard)
        {
            EXPECT_LT (p->analysisFeed().guardGain.load(), 0.6f); // it acted
        }
    }
}

// States and preset files of earlier releases name no Mono Guard: they bring it back off.
TEST (MonoGuard, EarlierStatesAndPresetsRestoreItOff)
{
    WidenerProcessor source;
    setParam (source, "monoGuard", 1.0f);
    setParam (source, "width", 1.5f);
    juce::MemoryBlock saved;
    source.getStateInformation (saved);

    WidenerProcessor restored;
    restored.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (rawValue (restored, Param::monoGuard), 1.0f);

    // The same state without the guard's element, as 1.2.0 saved it.
    auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (xml, nullptr);
    for (auto* child : xml->getChildIterator())
        if (child->getStringAttribute ("id") == "monoGuard")
        {
            xml->removeChildElement (child, true);
            break;
        }
    juce::MemoryBlock old;
    juce::AudioProcessor::copyXmlToBinary (*xml, old);
    restored.setStateInformation (old.getData(), (int) old.getSize());
    EXPECT_EQ (rawValue (restored, Param::monoGuard), 0.0f);
    EXPECT_FLOAT_EQ (rawValue (restored, Param::width), 1.5f);

    // Every factory preset sets it, off unless it names it ("Wide Mix Guarded").
    for (int i = 0; i < (int) PresetManager::factory().size(); ++i)
    {
        const auto& preset = PresetManager::factory()[(size_t) i];
        setParam (restored, "monoGuard", 1.0f - preset.valueOf (Param::monoGuard));
        restored.presetManager.applyFactoryPreset (i);
        EXPECT_EQ (rawValue (restored, Param::monoGuard), preset.valueOf (Param::monoGuard)) << preset.name;
    }
}

// A run gives each band's side the gains sample-by-sample processing gives, bit for
// bit, on material the guard acts on in every band: runs of every length (chunks
// that start inside a run and end in the next), Delta playing in stretches (the
// followers hold), the switch fading off and on again between them.
TEST (MonoGuard, ARunGivesTheGainsOfSampleBySample)
{
    constexpr int n = 48000;
    juce::Random random (11);
    std::vector<float> mid ((size_t) n * numWidthBands), side ((size_t) n * numWidthBands), delta ((size_t) n);
    for (int i = 0; i < n; ++i)
    {
        for (int k = 0; k < numWidthBands; ++k)
        {
            // The side swells above the mid and falls below it, band by band.
            const float swell = 1.0f + 0.9f * (float) std::sin (6.2831853 * (i + 3000 * k) / 9000.0);
            mid[(size_t) (i * numWidthBands + k)] = 0.3f * (random.nextFloat() * 2.0f - 1.0f);
            side[(size_t) (i * numWidthBands + k)] = 0.3f * swell * (random.nextFloat() * 2.0f - 1.0f);
        }
        delta[(size_t) i] = (i / 4001) % 3 == 2 ? 1.0f : 0.0f;
    }
    const auto rows = [] (std::vector<float>& v, int at) { return reinterpret_cast<float (*)[numWidthBands]> (v.data()) + at; };

    MonoGuard bySample, byRun;
    bySample.prepare (fs, true);
    byRun.prepare (fs, true);
    std::vector<float> expected ((size_t) n * numWidthBands), got ((size_t) n * numWidthBands);
    bool acted = false;
    for (int start = 0, len = 1; start < n; start += len, len = 1 + (len * 7 + 5) % 256)
    {
        len = std::min (len, n - start);
        const bool on = start < 20000 || start > 24000;
        bySample.setOn (on);
        byRun.setOn (on);
        for (int i = start; i < start + len; ++i)
        {
            float applied[numWidthBands];
            const float (&m)[numWidthBands] = *rows (mid, i);
            const float (&s)[numWidthBands] = *rows (side, i);
            bySample.processSample (m, s, delta[(size_t) i], delta[(size_t) i] > 0.0f, applied);
            for (int k = 0; k < numWidthBands; ++k)
            {
                expected[(size_t) (i * numWidthBands + k)] = applied[k];
                acted |= applied[k] < 0.9f;
            }
        }
        byRun.processRun (rows (mid, start), rows (side, start), delta.data() + start, len, rows (got, start));
        for (int k = 0; k < numWidthBands; ++k)
            ASSERT_EQ (bySample.takeLowestGain (k), byRun.takeLowestGain (k)) << start << " " << k;
    }
    EXPECT_TRUE (acted);
    EXPECT_EQ (std::memcmp (expected.data(), got.data(), expected.size() * sizeof (float)), 0);
    for (int k = 0; k < numWidthBands; ++k)
        EXPECT_EQ (bySample.sideGain (k), byRun.sideGain (k)) << k;
}
