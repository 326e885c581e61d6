#pragma once

#include "BandSplit.h"

namespace VTX
{
// The Mono Guard: holds each width band's side within that band's mid, so the output
// folds to mono losing at most 3 dB in every band, and a band whose side is within its
// mid keeps its width whatever the others do. It only ever narrows (a gain of at most 1
// on a band's side).
//
// - Each band's mid and side (the side at its band's width, before the guard) are
//   squared and summed over 16-sample chunks on a grid that runs on across blocks;
//   after each chunk two energy followers per band take the chunk's mean (5 ms), and
//   the band's side gain aims at sqrt (mid / side) where its side follower is above its
//   mid follower, else at exactly 1, falling by at most a full step in 5 ms and rising
//   by at most that in 200 ms, in a straight line over each chunk.
// - What a band's side takes is 1 - fade x (1 - delta) x (1 - gain): the switch fades
//   it over 20 ms, and Delta (the chain's delta amount) plays without it; the
//   followers hold over a chunk that ends while Delta plays.
// - It works in the chain's mix, before the bypass crossfade, on the bands as they are
//   mixed, so the crossfade weights it as it weights the rest of the sound; samples
//   that skip the filters make no bands and are not measured (the chunk grid counts
//   the samples it is given).
//
// Plain, portable C++ in double precision, the same bits on every architecture.
// Audio thread only, apart from prepare; nothing here allocates, locks or waits.
class MonoGuard
{
public:
    static constexpr int chunkSamples = 16;
    static constexpr double followSeconds = 0.005;  // the energy followers' time constant
    static constexpr double attackSeconds = 0.005;  // the gain's fastest fall, 1 to 0
    static constexpr double releaseSeconds = 0.2;   // the gain's fastest rise, 0 to 1
    static constexpr double switchSeconds = 0.02;

    // Coefficients for the rate, then reset.
    void prepare (double sampleRate, bool on) noexcept;

    // Followers fresh, gains 1, the switch settled on `on`.
    void reset (bool on) noexcept;

    void setOn (bool on) noexcept { target = on ? 1.0 : 0.0; }

    // Off and settled: every band's side takes exactly 1 and nothing is measured.
    bool isIdle() const noexcept { return amount == 0.0 && target == 0.0; }

    // Nothing left to do on silence: idle, or the switch settled, every band's gain back
    // at exactly 1 and its followers back at silence (they start afresh with the sound).
    bool isAtRest() const noexcept;

    // A block the chain skipped (settled bypass): the followers start afresh after it.
    void pause() noexcept;

    // One sample: the bands' mid and side; `hold` keeps the followers if this sample
    // ends a chunk (Delta playing, or no band signal made). Writes the gain each band's
    // side takes (exactly 1.0f where the guard leaves it alone).
    void processSample (const float (&mid)[numWidthBands], const float (&side)[numWidthBands], float delta, bool hold,
                        float (&applied)[numWidthBands]) noexcept;

    // processSample on each sample of a run in turn (Delta playing holds the followers):
    // the same gains, in less time.
    void processRun (const float (*mid)[numWidthBands], const float (*side)[numWidthBands], const float* delta, int n,
                     float (*applied)[numWidthBands]) noexcept;

    // A band's smallest applied gain since the last call (1: none), and starts again.
    float takeLowestGain (int band) noexcept;

    // For tests: a band's side gain as the guard has reached it (before the switch's
    // fade and Delta's weight).
    double sideGain (int band) const noexcept { return bands[band].gain; }

private:
    // One band's followers and gain: MonoGuard's rule for one side and one mid.
    struct Band
    {
        double midFollower = 0.0, sideFollower = 0.0;
        bool fresh = true;
        double gain = 1.0, gainStep = 0.0, rampTo = 1.0;
        double sums[2][4] {}; // [mid, side] partial sums of the chunk, by position & 3
        double lowest = 1.0;

        void restart() noexcept;
        void measureChunk (const float (*mid)[numWidthBands], const float (*side)[numWidthBands], int k) noexcept;
        void endOfChunk (bool hold, double follow, double attackStep, double releaseStep) noexcept;
    };

    void step (const float (&mid)[numWidthBands], const float (&side)[numWidthBands], float delta, bool hold,
               float (&applied)[numWidthBands]) noexcept;
    bool settledAtOne() const noexcept;

    Band bands[numWidthBands];
    int position = 0; // samples of the present chunk done

    double follow = 0.0676, attackStep = 1.0 / 220.5, releaseStep = 1.0 / 8820.0, switchStep = 1.0 / 882.0;
    double amount = 0.0, target = 0.0; // the switch's fade, 0 to 1
};
} // namespace VTX
