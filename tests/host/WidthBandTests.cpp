// The width bands from outside, in each edition as its host sets them: VST3 through
// JUCE's hosting and LV2 through lilv (one value per block), CLAP through the project's
// host (the settings as events, the moves at their samples inside blocks). Each band at
// 0 and at 2, the Mono Guard per band, and the splits moved while a sine plays.
#include "ClapHost.h"
#include "ExpectedParameters.h"
#include "HostFixture.h"
#include "LilvHost.h"
#include "Lv2Fixture.h"

#include "state/Parameters.h"
#include "../support/BandMoves.h"

#include <functional>
#include <map>

using namespace VTX;
using namespace VTX::test;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

using Settings = std::vector<std::pair<Param, float>>;

enum class Edition
{
    vst3,
    lv2,
    clap
};

const char* nameOf (Edition e)
{
    return e == Edition::vst3 ? "VST3" : (e == Edition::lv2 ? "LV2" : "CLAP");
}

// Renders `in` through an edition: the settings before the first sample, then before
// each block of `block` samples the value `at (sample)` of `moving` (the value for the
// block's last sample, as a host hands one per block; CLAP gets every change as an
// event at its sample).
moves::Signal render (Edition edition, const moves::Signal& in, const Settings& settings, int block,
                      Param moving = Param::count, const std::function<float (int)>& at = {})
{
    const int n = (int) in.left.size();
    juce::AudioBuffer<float> buffer (2, n);
    buffer.copyFrom (0, 0, in.left.data(), n);
    buffer.copyFrom (1, 0, in.right.data(), n);

    if (edition == Edition::vst3)
    {
        auto vst3 = host::createVst3Instance (host::vst3Bundle(), rate, block);
        EXPECT_NE (vst3, nullptr);
        if (vst3 == nullptr)
            return {};
        const auto set = [&vst3] (Param p, float value)
        {
            auto* expected = dynamic_cast<juce::RangedAudioParameter*> (host::expectedParameters()[(int) p]);
            host::findParameter (*vst3, params::info (p).name)->setValueNotifyingHost (expected->convertTo0to1 (value));
        };
        for (const auto& [p, v] : settings)
            set (p, v);
        vst3->prepareToPlay (rate, block);
        juce::MidiBuffer midi;
        for (int start = 0; start < n; start += block)
        {
            const int len = std::min (block, n - start);
            if (moving != Param::count)
                set (moving, at (start + len - 1));
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, start, len);
            vst3->processBlock (view, midi);
        }
        vst3->releaseResources();
    }
    else if (edition == Edition::lv2)
    {
        host::LilvHost lv2 (host::lv2Bundle(), rate);
        EXPECT_TRUE (lv2.ok());
        for (const auto& [p, v] : settings)
            lv2.set (params::id (p), v);
        for (int start = 0; start < n; start += block)
        {
            const int len = std::min (block, n - start);
            if (moving != Param::count)
                lv2.set (params::id (moving), at (start + len - 1));
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, start, len);
            lv2.process (view, len);
        }
    }
    else
    {
        host::ClapHost clap (host::clapLibrary());
        EXPECT_TRUE (clap.ok());
        EXPECT_TRUE (clap.activate (rate, (std::uint32_t) block));
        std::vector<host::ClapHost::ParamEvent> first;
        for (const auto& [p, v] : settings)
            first.push_back ({ 0, params::info (p).clapId, (double) v });
        float previous = moving != Param::count ? at (0) : 0.0f;
        if (moving != Param::count)
            first.push_back ({ 0, params::info (moving).clapId, (double) previous });
        for (int start = 0; start < n; start += block)
        {
            const int len = std::min (block, n - start);
            auto events = start == 0 ? first : std::vector<host::ClapHost::ParamEvent> {};
            for (int i = 0; moving != Param::count && i < len; ++i)
            {
                const float v = at (start + i);
                if (v != previous)
                    events.push_back ({ (std::uint32_t) i, params::info (moving).clapId, (double) v });
                previous = v;
            }
            clap.process (buffer, start, len, events);
        }
        clap.deactivate();
    }
    return { { buffer.getReadPointer (0), buffer.getReadPointer (0) + n }, { buffer.getReadPointer (1), buffer.getReadPointer (1) + n } };
}

bool available (Edition e)
{
    return e == Edition::vst3 || (e == Edition::lv2 ? host::lv2Bundle() != juce::File() : host::clapLibrary() != juce::File());
}

// A band at 0 removes its side, at 2 doubles it, and the other bands stay as they were:
// the side over the mid of a hard-left source's tones at the bands' centres, against the
// same at every width 1 (where Mono Maker's crossover already takes 0.35 dB of the side
// at the low band's centre).
void expectEachBandScalesItsOwnSide (Edition edition)
{
    struct Case
    {
        Param band;
        float width;
        double expectedDb[3]; // at the low, mid and high band's centre; -100: under -24 dB
    };
    const Case cases[] = {
        { Param::lowWidth, 0.0f, { -100.0, 0.0, 0.0 } },
        { Param::midWidth, 0.0f, { 0.0, -100.0, 0.0 } },
        { Param::highWidth, 0.0f, { 0.0, 0.0, -100.0 } },
        { Param::lowWidth, 2.0f, { 6.02, 0.0, 0.0 } },
        { Param::midWidth, 2.0f, { 0.0, 6.02, 0.0 } },
        { Param::highWidth, 2.0f, { 0.0, 0.0, 6.02 } },
    };
    const auto in = bands::hardLeftTones (rate, 2.0);
    const auto neutral = render (edition, in, {}, blockSize);
    for (const auto& c : cases)
    {
        const auto out = render (edition, in, { { c.band, c.width } }, blockSize);
        for (int k = 0; k < 3; ++k)
        {
            const double db = bands::sideOverMidDb (out, bands::centres[k], rate)
                              - bands::sideOverMidDb (neutral, bands::centres[k], rate);
            SCOPED_TRACE (testing::Message() << nameOf (edition) << " " << params::id (c.band) << " " << c.width << " at "
                                             << bands::centres[k] << " Hz: " << db << " dB");
            if (c.expectedDb[k] == -100.0)
                EXPECT_LT (db, -24.0);
            else
                EXPECT_NEAR (db, c.expectedDb[k], 0.4);
        }
    }
}

// The guard per band: a wide high band (side twice its mid at 9.6 kHz) is held at its
// mid, a safe mid band (side a fifth of its mid at 1.5 kHz) keeps its width. Over the
// second of two: a guard switched on at the first sample (CLAP's first event) waits for
// the split to glide in from its park.
void expectTheGuardHoldsEachBand (Edition edition)
{
    const int n = 2 * (int) rate;
    moves::Signal in { std::vector<float> ((size_t) n), std::vector<float> ((size_t) n) };
    for (int i = 0; i < n; ++i)
    {
        const double t = i / rate;
        const double m = 0.2 * std::sin (6.283185307179586 * 1500.0 * t) + 0.1 * std::sin (6.283185307179586 * 9600.0 * t);
        const double s = 0.04 * std::sin (6.283185307179586 * 1500.0 * t + 0.7)
                         + 0.2 * std::sin (6.283185307179586 * 9600.0 * t + 1.1);
        in.left[(size_t) i] = (float) (m + s);
        in.right[(size_t) i] = (float) (m - s);
    }
    for (const bool guard : { false, true })
    {
        const auto out = render (edition, in, { { Param::monoGuard, guard ? 1.0f : 0.0f } }, blockSize);
        SCOPED_TRACE (testing::Message() << nameOf (edition) << (guard ? ", guard on" : ", guard off"));
        EXPECT_NEAR (bands::sideOverMidDb (out, 1500.0, rate), 20.0 * std::log10 (0.2), 0.1);
        EXPECT_NEAR (bands::sideOverMidDb (out, 9600.0, rate), guard ? 0.0 : 20.0 * std::log10 (2.0), 0.3);
    }
}

// The splits moved while sines play, the bands at their most different (0, 1, 0):
// the output never louder than the input by more than 0.5 dB, mono material never
// quieter by more than 0.5 dB.
void expectSplitMovesNeverBurst (Edition edition)
{
    for (const auto param : { Param::lowMidFreq, Param::midHighFreq })
        for (const double sineHz : { 200.0, 4800.0 })
            for (const bool stereo : { false, true })
                for (const auto move : { moves::Move::jump, moves::Move::ramp100 })
                    for (const bool down : { true, false })
                    {
                        const float low = param == Param::lowMidFreq ? 150.0f : 1000.0f;
                        const float high = param == Param::lowMidFreq ? 3000.0f : 16000.0f;
                        const moves::Case c { rate, 1, sineHz, stereo, down ? high : low, down ? low : high, move, blockSize };
                        const auto in = moves::input (c);
                        const auto out = render (edition, in, { { Param::lowWidth, 0.0f }, { Param::highWidth, 0.0f }, { param, c.fromHz } },
                                                 blockSize, param, [&c] (int sample) { return moves::valueAt (c, sample); });
                        const auto e = bands::excursion (in, out, sineHz, rate, (int) (moves::warmUpSeconds * rate));
                        SCOPED_TRACE (testing::Message() << nameOf (edition) << " " << params::id (param) << ", " << c.describe()
                                                         << ": " << e.loudestDb << " to " << e.quietestDb << " dB");
                        EXPECT_LE (e.loudestDb, bands::allowedExcursionDb);
                        if (! stereo)
                        {
                            EXPECT_GE (e.quietestDb, -bands::allowedExcursionDb);
                        }
                    }
}
} // namespace

TEST (WidthBandsVst3, EachBandScalesItsOwnSide) { expectEachBandScalesItsOwnSide (Edition::vst3); }
TEST (WidthBandsVst3, TheGuardHoldsEachBand) { expectTheGuardHoldsEachBand (Edition::vst3); }
TEST (WidthBandsVst3, SplitMovesNeverBurst) { expectSplitMovesNeverBurst (Edition::vst3); }

TEST (WidthBandsLv2, EachBandScalesItsOwnSide)
{
    if (! available (Edition::lv2))
        GTEST_SKIP() << "no LV2 bundle given (--lv2-bundle=)";
    expectEachBandScalesItsOwnSide (Edition::lv2);
}
TEST (WidthBandsLv2, TheGuardHoldsEachBand)
{
    if (! available (Edition::lv2))
        GTEST_SKIP() << "no LV2 bundle given (--lv2-bundle=)";
    expectTheGuardHoldsEachBand (Edition::lv2);
}
TEST (WidthBandsLv2, SplitMovesNeverBurst)
{
    if (! available (Edition::lv2))
        GTEST_SKIP() << "no LV2 bundle given (--lv2-bundle=)";
    expectSplitMovesNeverBurst (Edition::lv2);
}

TEST (WidthBandsClap, EachBandScalesItsOwnSide)
{
    if (! available (Edition::clap))
        GTEST_SKIP() << "no CLAP library given (--clap=)";
    expectEachBandScalesItsOwnSide (Edition::clap);
}
TEST (WidthBandsClap, TheGuardHoldsEachBand)
{
    if (! available (Edition::clap))
        GTEST_SKIP() << "no CLAP library given (--clap=)";
    expectTheGuardHoldsEachBand (Edition::clap);
}
TEST (WidthBandsClap, SplitMovesNeverBurstWithEventsInsideBlocks)
{
    if (! available (Edition::clap))
        GTEST_SKIP() << "no CLAP library given (--clap=)";
    expectSplitMovesNeverBurst (Edition::clap);
}
