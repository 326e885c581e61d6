// Mono Maker moved while a sine plays, through the signal chain on its own: every
// case of the table at every rate and slope. (The editions run a part of the same
// table through their hosts.)
#include "AudioTestUtils.h"
#include "dsp/AnalysisFeed.h"
#include "dsp/SignalChain.h"
#include "../support/MonoMakerMoves.h"

#include <gtest/gtest.h>

using namespace VTX;
using namespace VTX::test;

namespace
{
struct RateAndSlope
{
    double sampleRate;
    int slopeIndex;
};

void PrintTo (const RateAndSlope& r, std::ostream* os)
{
    *os << r.sampleRate << " Hz, " << (12 << r.slopeIndex) << " dB/oct";
}

class MonoMakerMove : public testing::TestWithParam<RateAndSlope>
{
};

moves::Signal renderThroughChain (const moves::Case& c, const moves::Signal& in)
{
    AnalysisFeed feed;
    SignalChain chain (feed);
    auto inputs = params::defaults(); // Width 1, Air 0, 0 dB, switches off
    inputs[Param::slope] = (float) c.slopeIndex;
    inputs[Param::monoFreq] = c.fromHz;
    chain.prepare (c.sampleRate, inputs);
    return moves::render (c, in, [&] (float* l, float* r, int n, float monoFreq)
    {
        inputs[Param::monoFreq] = monoFreq;
        chain.process (l, r, n, inputs);
    });
}
} // namespace

TEST_P (MonoMakerMove, NeverBurstsNorDips)
{
    const auto [rate, slope] = GetParam();
    double worstPeak = -100.0, worstDip = 0.0;
    for (const auto& c : moves::table (rate, slope))
    {
        const auto in = moves::input (c);
        const auto v = moves::judge (c, in, renderThroughChain (c, in));
        EXPECT_TRUE (moves::passes (v)) << c.describe() << ": peak " << v.peakExcessDb << " dB over the input's, level down to "
                                        << v.lowestLevelDb << " dB";
        worstPeak = std::max (worstPeak, v.peakExcessDb);
        worstDip = std::min (worstDip, v.lowestLevelDb);
    }
    RecordProperty ("worstPeakExcessDb", std::to_string (worstPeak));
    RecordProperty ("worstDipDb", std::to_string (worstDip));
    std::printf ("worst peak %+.2f dB over the input's, level down to %+.2f dB\n", worstPeak, worstDip);
}

INSTANTIATE_TEST_SUITE_P (EveryRateAndSlope, MonoMakerMove,
                          testing::Values (RateAndSlope { 44100.0, 0 }, RateAndSlope { 44100.0, 1 }, RateAndSlope { 44100.0, 2 },
                                           RateAndSlope { 48000.0, 0 }, RateAndSlope { 48000.0, 1 }, RateAndSlope { 48000.0, 2 },
                                           RateAndSlope { 96000.0, 0 }, RateAndSlope { 96000.0, 1 }, RateAndSlope { 96000.0, 2 },
                                           RateAndSlope { 192000.0, 0 }, RateAndSlope { 192000.0, 1 }, RateAndSlope { 192000.0, 2 }),
                          [] (const testing::TestParamInfo<RateAndSlope>& row)
                          {
                              return std::to_string ((int) row.param.sampleRate) + "Hz_" + std::to_string (12 << row.param.slopeIndex)
                                     + "dBoct";
                          });

// Static settings sound as they always have: once the glide has landed, the crossover
// holds exactly the coefficients of the setting, as a chain prepared on it does, and
// the two render the same samples bit for bit.
TEST (MonoMakerMove, LandsOnTheSettingsOwnCoefficients)
{
    for (const int slope : { 0, 1, 2 })
    {
        SCOPED_TRACE (slope);
        auto inputs = params::defaults();
        inputs[Param::slope] = (float) slope;
        inputs[Param::monoFreq] = 500.0f;
        AnalysisFeed movedFeed, settledFeed;
        SignalChain moved (movedFeed), settled (settledFeed);
        moved.prepare (48000.0, inputs);
        inputs[Param::monoFreq] = 87.3f;
        settled.prepare (48000.0, inputs);

        // Let both run on silence until the glide has landed, then on the same noise.
        std::vector<float> l (4800), r (4800);
        for (int block = 0; block < 40; ++block)
        {
            std::fill (l.begin(), l.end(), 0.0f);
            std::fill (r.begin(), r.end(), 0.0f);
            moved.process (l.data(), r.data(), 4800, inputs);
            settled.process (l.data(), r.data(), 4800, inputs);
        }
        auto a = noise (2, 48000, 9);
        auto b = a;
        moved.process (a.getWritePointer (0), a.getWritePointer (1), 48000, inputs);
        settled.process (b.getWritePointer (0), b.getWritePointer (1), 48000, inputs);
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_TRUE (bitIdentical (a.getReadPointer (ch), b.getReadPointer (ch), 48000));
    }
}
