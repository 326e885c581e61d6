// Bypass and Slope switched while a sine plays, through the signal chain on its own.
// (The editions run the reported cases through their hosts.)
#include "AudioTestUtils.h"
#include "dsp/AnalysisFeed.h"
#include "dsp/SignalChain.h"
#include "../support/SwitchMoves.h"

#include <gtest/gtest.h>

using namespace VTX;
using namespace VTX::test;

namespace
{
moves::Signal renderThroughChain (const switches::Case& c, const moves::Signal& in, bool atEverySample)
{
    AnalysisFeed feed;
    SignalChain chain (feed);
    auto inputs = params::defaults();
    inputs[Param::monoFreq] = c.monoFreq;
    inputs[Param::slope] = (float) c.slopeIndex;
    chain.prepare (c.sampleRate, inputs);
    const auto process = [&] (float* l, float* r, int n, const switches::Values& v)
    {
        inputs[Param::bypass] = v.bypass;
        inputs[Param::slope] = v.slope;
        chain.process (l, r, n, inputs);
    };
    return atEverySample ? switches::renderAtEverySample (c, in, process) : switches::render (c, in, process);
}

double excessDb (const switches::Case& c, bool atEverySample = false)
{
    const auto in = switches::input (c);
    return switches::peakExcessDb (c, in, renderThroughChain (c, in, atEverySample));
}
} // namespace

// The reported cases: leaving bypass resumed stale filters (+2.5 dB), a new slope
// started on cleared sections (+2.2 dB).
TEST (SwitchMove, ReportedCasesNeitherBurstNorSwell)
{
    for (const auto& c : switches::reported (48000.0, { 64, 512 }))
    {
        const double db = excessDb (c);
        EXPECT_LE (db, switches::allowedPeakExcessDb) << c.describe();
        std::printf ("%s: %+.3f dB\n", c.describe().c_str(), db);
    }
}

// Every slope at Mono Maker's lowest, a low, the default and its highest setting, sines
// below, just above and well above the crossover, mono and stereo: Bypass on and off,
// and a change to each other slope, in blocks of 512 with the switch at a block
// boundary and inside a block; the slowest crossover at every rate.
TEST (SwitchMove, NoSettingBurstsOrSwells)
{
    std::vector<switches::Case> cases;
    for (const int slope : { 0, 1, 2 })
        for (const float monoFreq : { 20.0f, 45.0f, 120.0f, 500.0f })
            for (const double ratio : { 0.5, 1.5, 4.0 })
                for (const bool stereo : { false, true })
                {
                    const int offset = stereo ? 100 : 0;
                    cases.push_back ({ 48000.0, monoFreq, slope, slope, monoFreq * ratio, stereo, switches::Switch::bypass, 512, offset });
                    for (const int other : { 0, 1, 2 })
                        if (other != slope)
                            cases.push_back ({ 48000.0, monoFreq, slope, other, monoFreq * ratio, stereo, switches::Switch::slope, 512, offset });
                }
    for (const double rate : { 44100.0, 96000.0, 192000.0 })
    {
        cases.push_back ({ rate, 20.0f, 2, 2, 30.0, false, switches::Switch::bypass, 256, 7 });
        cases.push_back ({ rate, 20.0f, 1, 2, 30.0, false, switches::Switch::slope, 256, 7 });
    }

    double worst = -100.0;
    for (const auto& c : cases)
    {
        const double db = excessDb (c, c.offset != 0);
        EXPECT_LE (db, switches::allowedPeakExcessDb) << c.describe();
        worst = std::max (worst, db);
    }
    std::printf ("%zu cases, worst peak %+.3f dB over the input's\n", cases.size(), worst);
}
