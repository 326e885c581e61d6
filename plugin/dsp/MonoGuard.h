#pragma once

#include "ChainControls.h"

namespace VTX
{
// The Mono Guard: holds the side of the chain's output so that its short-term energy
// never exceeds the mid's, so the output folds to mono losing at most 3 dB. It only
// ever narrows (a gain of at most 1 on the side) and works on the output in place,
// after the chain's mix; below the crossover the output's side is already nothing, so
// the gain is on the side above it.
//
// How it works, the same at every sample rate (all times in seconds):
// - The output's mid m = L + R and side s = L - R (before the guard) are squared and
//   summed over chunks of 16 samples on a grid that runs on across blocks, so the
//   result never depends on where a host cuts its blocks.
// - After each chunk two energy followers, one for the mid and one for the side, take
//   the chunk's mean with a time constant of 5 ms (coefficient T / (tau + T) for a
//   chunk of T seconds: no library transcendental, the same bits on every processor).
// - The side's gain aims at sqrt (mid / side) when the side follower is above the mid
//   follower and at exactly 1 otherwise. It attacks in about 5 ms (down by at most
//   1 / (5 ms x rate) per sample) and releases in about 200 ms (up by at most
//   1 / (200 ms x rate) per sample), moving in a straight line over each chunk, so it
//   never steps, follows the dips of its aim and lets go slowly. Material whose side
//   stays within its mid keeps a gain of exactly 1 and passes bit for bit.
// - The switch fades the guard's effect in or out over 20 ms. While it is off and
//   settled the guard does nothing at all (not even measure); when it comes on, the
//   followers start from the first chunk's own energies.
// - Its effect is weighted by the chain's bypass crossfade (none on the dry signal)
//   and steps aside while Delta plays (the followers hold while Delta is on, so they
//   measure the sound, not the difference).
//
// Plain, portable C++ in double precision, no SIMD intrinsics, compiled like the rest
// of the DSP library with -ffp-contract=off: the same output on every architecture.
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

    // Followers fresh, gain 1, the switch settled on `on`.
    void reset (bool on) noexcept;

    // The switch, once per block.
    void setOn (bool on) noexcept { target = on ? 1.0 : 0.0; }

    // Off and settled: process would change nothing and measure nothing.
    bool isIdle() const noexcept { return amount == 0.0 && target == 0.0; }

    // Nothing left to do on silence: idle, or the switch settled, the gain back at
    // exactly 1 and the followers back at silence (they start afresh with the sound).
    bool isAtRest() const noexcept
    {
        return isIdle() || (amount == target && fresh && gain == 1.0 && rampTo == 1.0);
    }

    // A block the chain skipped (settled bypass): the followers start afresh when sound
    // comes back.
    void pause() noexcept;

    // n samples in place. bypass and delta are the chain's per-sample control values of
    // the same samples (bypass weight, delta amount). Answers whether any sample was
    // changed. With `taps` (the analysis accumulators as they stood before these
    // samples): where it changed any, *taps is then what the kernel's arithmetic
    // (TapState::add) gives over the guarded samples; else it is left as it was.
    bool process (float* left, float* right, int n, const float* bypass, const float* delta,
                  ChainTaps* taps = nullptr) noexcept;

    // The smallest gain the guard put on the side since the last call (1: none), and
    // starts again.
    float takeLowestGain() noexcept
    {
        const auto g = (float) lowest;
        lowest = 1.0;
        return g;
    }

    // For tests: the side gain the guard has reached (before the switch's fade and the
    // weights), and the followers.
    double sideGain() const noexcept { return gain; }
    double midEnergy() const noexcept { return midFollower; }
    double sideEnergy() const noexcept { return sideFollower; }

private:
    void endOfChunk (bool holdFollowers) noexcept;

    double follow = 0.0676;                            // the followers' coefficient per chunk
    double attackStep = 1.0 / 220.5, releaseStep = 1.0 / 8820.0; // largest gain changes per sample
    double switchStep = 1.0 / 882.0;          // the switch's fade per sample

    double amount = 0.0, target = 0.0; // the switch's fade, 0 to 1
    double midFollower = 0.0, sideFollower = 0.0;
    bool fresh = true; // the followers start from the next chunk's energies

    double gain = 1.0, gainStep = 0.0; // the side gain at the present chunk's start, its step per sample
    double rampTo = 1.0;               // the gain the present chunk ramps to
    int position = 0;                  // samples of the present chunk done
    double sums[2][4] {};              // [mid, side] partial sums of the present chunk, by position & 3

    double lowest = 1.0;
};
} // namespace VTX
